/*
 * Forwards analytics calls to static Java methods through the shell bridge, one adapter class per
 * SDK. The Flurry and Adjust adapters do nothing until a non-empty key or token is stored, so
 * Initialize has to come before their other calls. The Kontagent adapter has no such gate: it
 * passes its key on to Java and picks the session type from its mode. Session flags record that a
 * start was requested, not that Java carried it out.
 */
#include "publisher/analytics/ZPSDKAdapters.h"

#include "engine/Log.h"
#include "shell/JavaBridge.h"

namespace zephrin {

namespace {

// JNI signatures: the argument types stand in the brackets and the return type follows. They must
// match the Java methods exactly, because the lookup uses both name and signature.
constexpr const char* kVoid = "()V";
constexpr const char* kTakesText = "(Ljava/lang/String;)V";
constexpr const char* kGivesText = "()Ljava/lang/String;";
constexpr const char* kSevenTexts =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/"
    "String;Ljava/lang/String;)V";

}  // namespace

// ---- Flurry

void ZPFlurryAdapter::StartSession() {
  if (key_.empty()) return;
  sessionStarted_ = true;
  shell::callStaticVoidMethod(kJavaClass, "StartSession", kVoid);
}

void ZPFlurryAdapter::SetUserID(const std::string& userId) {
  if (key_.empty()) return;
  shell::callStaticVoidMethod(kJavaClass, "SetUserID", kTakesText, {userId});
}

void ZPFlurryAdapter::LogRevenueEvent(const std::string& productId, float amount) {
  if (key_.empty()) return;
  // Widened to double because the signature declares D; the value passed and the signature have to
  // agree.
  shell::callStaticVoidMethod(kJavaClass, "LogRevenueEvent", "(Ljava/lang/String;D)V",
                              {productId, static_cast<double>(amount)});
}

void ZPFlurryAdapter::LogEconomyEvent(const std::string& first, const std::string& second, float amount) {
  if (key_.empty()) return;
  shell::callStaticVoidMethod(kJavaClass, "LogEconomyEvent", "(Ljava/lang/String;Ljava/lang/String;D)V",
                              {first, second, static_cast<double>(amount)});
}

void ZPFlurryAdapter::LogCustomEvent(const std::string& name, const AnalyticsParams& params) {
  if (key_.empty()) return;
  // The pairs are split into two parallel arrays, so key i belongs to value i on the Java side.
  // Order and repeated keys are kept, and an empty list gives two empty arrays.
  std::vector<std::string> keys, values;
  for (const auto& [k, v] : params) {
    keys.push_back(k);
    values.push_back(v);
  }
  shell::callStaticVoidMethod(kJavaClass, "LogCustomEvent",
                              "(Ljava/lang/String;[Ljava/lang/String;[Ljava/lang/String;)V",
                              {name, shell::JavaValue(keys), shell::JavaValue(values)});
}

// ---- Adjust

void ZPAdjustAdapter::Initialize(const std::string& token, int mode) {
  sessionStarted_ = false;
  token_ = token;
  // Mode 0 means no change: after Initialize(token, 2), a later Initialize(token, 0) leaves the
  // mode at 2.
  if (mode != 0) mode_ = mode;
}

void ZPAdjustAdapter::StartSession() {
  if (token_.empty()) return;
  sessionStarted_ = true;
  shell::callStaticVoidMethod(kJavaClass, "StartSession", kVoid);
}

void ZPAdjustAdapter::TrackRevenue(float amount) {
  if (token_.empty()) return;
  // Passed as a float to match F, unlike the Flurry amounts, which go as double.
  shell::callStaticVoidMethod(kJavaClass, "TrackRevenue", "(F)V", {amount});
}

void ZPAdjustAdapter::TrackEvent(const std::string& eventToken) {
  if (token_.empty()) return;
  shell::callStaticVoidMethod(kJavaClass, "TrackEvent", kTakesText, {eventToken});
}

void ZPAdjustAdapter::TrackRevenueWithEvent(float amount, const std::string& eventToken, const std::string&) {
  if (token_.empty()) return;
  shell::callStaticVoidMethod(kJavaClass, "TrackRevenueWithEvent", "(FLjava/lang/String;)V",
                              {amount, eventToken});
}

// ---- Kontagent

ZPKontagentAdapter::~ZPKontagentAdapter() {
  // Java is told to stop only if a session is still marked as running, so an earlier StopSession
  // is not repeated.
  if (sessionStarted_) StopSession();
}

void ZPKontagentAdapter::SetLoggingKey(const std::string& key) {
  engine::log("kont-> ZPSetLoggingKeyJni");
  bool found = false;
  // Uses the call that reports whether the method was found, so that a missing one can be logged.
  // The key is stored below in either case.
  shell::callStaticMethod(kJavaClass, "SetAPIKey", kTakesText, {key}, &found);
  if (!found) engine::log("kont-> ZPSetLoggingKeyJni native not found");
  key_ = key;
}

void ZPKontagentAdapter::Initialize(const std::string& key, int mode) {
  // Goes through SetLoggingKey so that Java and key_ receive the same key. The session flag is
  // left alone, unlike in the Adjust adapter.
  SetLoggingKey(key);
  if (mode != 0) mode_ = mode;
}

std::string ZPKontagentAdapter::GetKontagentSenderId() const {
  return shell::callStaticStringMethod(kJavaClass, "GetSenderId", kGivesText);
}

std::string ZPKontagentAdapter::GetLoggingKeyJni() const {
  // Asks Java for its key, whereas GetLoggingKey returns the copy held here; the two can differ if
  // the "SetAPIKey" call was skipped.
  return shell::callStaticStringMethod(kJavaClass, "GetAPIKey", kGivesText);
}

void ZPKontagentAdapter::StartSession() {
  sessionStarted_ = true;
  // Only mode 1 starts a production session. The initial mode is 0, so without a mode set through
  // Initialize this starts a test session.
  if (mode_ == 1) {
    shell::callStaticVoidMethod(kJavaClass, "StartProductionSession", kVoid);
  } else {
    engine::log("kont-> ZPStartTestSessionJni");
    shell::callStaticVoidMethod(kJavaClass, "StartTestSession", kVoid);
  }
}

void ZPKontagentAdapter::StopSession() {
  sessionStarted_ = false;
  shell::callStaticVoidMethod(kJavaClass, "StopSession", kVoid);
}

void ZPKontagentAdapter::LogEvent(const std::string& st1, const std::string& st2, const std::string& st3,
                                  const std::string& name, const std::string& value, const std::string& level,
                                  const std::string& data) {
  // Sent whether or not a session is running. All seven arguments are texts, so a wrong order
  // would pass the signature check unnoticed.
  shell::callStaticVoidMethod(kJavaClass, "LogEvent", kSevenTexts, {st1, st2, st3, name, value, level, data});
}

}  // namespace zephrin
