// test-labels: threading
// The SDK adapters' Java calls: exact class, method, signature and arguments,
// what an empty key or token silences, and the modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnalyticsRecorder.h"
#include "publisher/analytics/ZPSDKAdapters.h"
#include "publisher/analytics/ZPSocialAppEvents.h"

namespace {

using testsupport::AnalyticsFake;

// One Java call flattened to text, so that a whole recorded sequence can be compared with a single
// EXPECT_EQ.
struct Call {
  std::string className, method, signature, args;
  bool operator==(const Call& o) const {
    return className == o.className && method == o.method && signature == o.signature && args == o.args;
  }
};

// gtest prints a mismatch through this operator; without it a failed comparison would show raw
// bytes instead of the calls.
std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << c.className << "." << c.method << c.signature << " " << c.args;
}

// Turns the registry's log into Call values in the order the calls were made. Arguments are joined
// by one space, so LogRevenueEvent("p.x", 2.5f) reads "s:p.x d:2.5".
std::vector<Call> recorded() {
  std::vector<Call> out;
  for (const shell::JavaCall& c : shell::JavaRegistry::calls()) {
    std::string args;
    for (const shell::JavaValue& v : c.args) args += (args.empty() ? "" : " ") + v.describe();
    out.push_back({c.className, c.method, c.signature, args});
  }
  return out;
}

class SDKAdapters : public testsupport::AnalyticsFixture {
 protected:
  // The log is cleared after the base fixture has set up, so calls made during that set-up cannot
  // show up in a test's expected list.
  void SetUp() override {
    AnalyticsFixture::SetUp();
    shell::JavaRegistry::clearCalls();
  }
};

// The caller holds the reference from new and gives it back with release().
template <class T>
T* make() {
  return new T();
}

TEST_F(SDKAdapters, JavaCallsWithExactSignatures) {
  const std::string F = AnalyticsFake::kPublisherFlurryClass, A = AnalyticsFake::kAdjustClass,
                    K = AnalyticsFake::kKontagentClass, S = AnalyticsFake::kSocialClass;
  // Initialize leaves no entry for Flurry or Adjust in the expected list, while Kontagent's shows
  // up as SetAPIKey.
  auto* flurry = make<zephrin::ZPFlurryAdapter>();
  flurry->Initialize("KEY");
  flurry->StartSession();
  flurry->SetUserID("u1");
  flurry->LogRevenueEvent("p.x", 2.5f);
  flurry->LogEconomyEvent("a", "b", 1.0f);
  // The keys are passed out of alphabetical order: the two Java arrays must keep the given order
  // and stay paired by index.
  flurry->LogCustomEvent("ev", {{"k2", "v2"}, {"k1", "v1"}});
  auto* adjust = make<zephrin::ZPAdjustAdapter>();
  adjust->Initialize("tok", 1);
  adjust->StartSession();
  adjust->TrackRevenue(1.5f);
  adjust->TrackEvent("e1");
  // The third argument must not reach Java; the expected signature carries only the amount and the
  // event name.
  adjust->TrackRevenueWithEvent(2.0f, "e2", "unused");
  auto* kont = make<zephrin::ZPKontagentAdapter>();
  // Mode 0 makes the later StartSession call StartTestSession.
  kont->Initialize("kk", 0);
  kont->StartSession();
  kont->LogEvent("1", "2", "3", "4", "5", "6", "7");
  kont->StopSession();
  zephrin::ZPSocialAppEvents::Shared()->FbLogPurchase(3.0, "USD", "p.y");
  // The Java side takes the parameter arrays first, then name and value, unlike the C++ argument
  // order.
  zephrin::ZPSocialAppEvents::Shared()->FbLogEvent("n", 0.5, {{"a", "1"}});
  const std::string seven =
      "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/"
      "String;Ljava/lang/String;)V";
  // Comparing the full vector also catches extra, missing or reordered calls. Floats and doubles
  // both print as "d:", so only the signature tells F from D.
  EXPECT_EQ(recorded(),
            (std::vector<Call>{
                {F, "StartSession", "()V", ""},
                {F, "SetUserID", "(Ljava/lang/String;)V", "s:u1"},
                {F, "LogRevenueEvent", "(Ljava/lang/String;D)V", "s:p.x d:2.5"},
                {F, "LogEconomyEvent", "(Ljava/lang/String;Ljava/lang/String;D)V", "s:a s:b d:1"},
                {F, "LogCustomEvent", "(Ljava/lang/String;[Ljava/lang/String;[Ljava/lang/String;)V",
                 "s:ev a:[k2,k1] a:[v2,v1]"},
                {A, "StartSession", "()V", ""},
                {A, "TrackRevenue", "(F)V", "d:1.5"},
                {A, "TrackEvent", "(Ljava/lang/String;)V", "s:e1"},
                {A, "TrackRevenueWithEvent", "(FLjava/lang/String;)V", "d:2 s:e2"},
                {K, "SetAPIKey", "(Ljava/lang/String;)V", "s:kk"},
                {K, "StartTestSession", "()V", ""},
                {K, "LogEvent", seven, "s:1 s:2 s:3 s:4 s:5 s:6 s:7"},
                {K, "StopSession", "()V", ""},
                {S, "FbLogPurchase", "(DLjava/lang/String;Ljava/lang/String;)V", "d:3 s:USD s:p.y"},
                {S, "FbLogEvent", "([Ljava/lang/String;[Ljava/lang/String;Ljava/lang/String;D)V",
                 "a:[a] a:[1] s:n d:0.5"},
            }));
  flurry->release();
  adjust->release();
  kont->release();
}

TEST_F(SDKAdapters, AnEmptyKeyOrTokenSilencesFlurryAndAdjust) {
  auto* flurry = make<zephrin::ZPFlurryAdapter>();
  flurry->Initialize("");
  flurry->StartSession();
  flurry->LogRevenueEvent("p", 1);
  auto* adjust = make<zephrin::ZPAdjustAdapter>();
  // Mode 1 is given here, so the empty token is the only thing that can silence the adapter.
  adjust->Initialize("", 1);
  adjust->StartSession();
  adjust->TrackEvent("e");
  EXPECT_FALSE(flurry->GetSessionStarted());
  EXPECT_FALSE(adjust->GetSessionStarted());
  EXPECT_TRUE(shell::JavaRegistry::calls().empty());
  flurry->release();
  adjust->release();
}

TEST_F(SDKAdapters, ModesAndSessions) {
  auto* adjust = make<zephrin::ZPAdjustAdapter>();
  adjust->Initialize("t", 1);
  // A second Initialize does not replace the mode: GetMode still gives the 1 of the first.
  adjust->Initialize("t", 0);
  EXPECT_EQ(adjust->GetMode(), 1);
  auto* production = make<zephrin::ZPKontagentAdapter>();
  production->Initialize("k", 1);
  production->StartSession();
  EXPECT_EQ(fakes().kontagent.count("StartProductionSession"), 1u);
  // Destruction stops a running session.
  production->release();
  EXPECT_EQ(fakes().kontagent.count("StopSession"), 1u);
  auto* test = make<zephrin::ZPKontagentAdapter>();
  test->StartSession();  // mode never set: a test session
  EXPECT_EQ(fakes().kontagent.count("StartTestSession"), 1u);
  test->StopSession();
  test->release();
  // The total of two is one stop from releasing the production adapter and one from the explicit
  // StopSession; releasing an already stopped adapter adds none.
  EXPECT_EQ(fakes().kontagent.count("StopSession"), 2u);
  adjust->release();
}

TEST_F(SDKAdapters, AMissingJavaMethodGivesTheDefault) {
  // Without the fakes every lookup of a Java method fails: a getter then gives an empty string,
  // and Initialize must still keep its key.
  fakes_.reset();  // nothing registered
  auto* kont = make<zephrin::ZPKontagentAdapter>();
  EXPECT_EQ(kont->GetKontagentSenderId(), "");
  kont->Initialize("k", 1);  // logged, the key still stored
  EXPECT_EQ(kont->GetLoggingKey(), "k");
  kont->release();
}

}  // namespace
