// The analytics SDK adapters: small bridges from the analytics hub to the
// static methods of the Java shell's SDK managers.
//  - ZPFlurryAdapter   -> "com/quandor/qndjavalib/ZPFlurryManager"
//  - ZPAdjustAdapter   -> "com/quandor/qndjavalib/ZPAdjustManager"
//  - ZPKontagentAdapter -> "com/quandor/qndjavalib/ZPKontagentManager"
//
// The Flurry key and the Adjust token never reach Java: they only switch their
// adapter on; with an empty key or token every call of that adapter does
// nothing. The Kontagent key is handed to Java ("SetAPIKey").
//
// Every Java method is looked up by name and signature at each call; a method
// the bridge does not have is skipped (its text result is ""). Nothing is
// reported to the caller.
//
// Created by the hub once and kept for the process. Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace zephrin {

// An ordered list of event parameters (keys and values are texts).
using AnalyticsParams = std::vector<std::pair<std::string, std::string>>;

class ZPFlurryAdapter : public engine::Object {
 public:
  static constexpr const char* kJavaClass = "com/quandor/qndjavalib/ZPFlurryManager";

  // Stores the key (may be empty, which silences the adapter).
  void Initialize(const std::string& key) { key_ = key; }
  const std::string& FlurryKey() const { return key_; }
  bool GetSessionStarted() const { return sessionStarted_; }

  // With a key: sets the session flag and calls "StartSession" "()V".
  void StartSession();
  // With a key: "SetUserID" "(Ljava/lang/String;)V".
  void SetUserID(const std::string& userId);
  // With a key: "LogRevenueEvent" "(Ljava/lang/String;D)V".
  void LogRevenueEvent(const std::string& productId, float amount);
  // With a key: "LogEconomyEvent" "(Ljava/lang/String;Ljava/lang/String;D)V".
  void LogEconomyEvent(const std::string& first, const std::string& second, float amount);
  // With a key: "LogCustomEvent" with the name, the keys and the values, each
  // list in the parameters' order.
  void LogCustomEvent(const std::string& name, const AnalyticsParams& params);

 private:
  std::string key_;
  bool sessionStarted_ = false;
};

class ZPAdjustAdapter : public engine::Object {
 public:
  static constexpr const char* kJavaClass = "com/quandor/qndjavalib/ZPAdjustManager";

  // Clears the session flag and stores the token; the mode only when not 0.
  void Initialize(const std::string& token, int mode);
  const std::string& AdjustKey() const { return token_; }
  int GetMode() const { return mode_; }
  bool GetSessionStarted() const { return sessionStarted_; }

  // With a token: sets the session flag and calls "StartSession" "()V".
  void StartSession();
  // With a token: "TrackRevenue" "(F)V".
  void TrackRevenue(float amount);
  // With a token: "TrackEvent" "(Ljava/lang/String;)V".
  void TrackEvent(const std::string& eventToken);
  // With a token: "TrackRevenueWithEvent" "(FLjava/lang/String;)V" with the
  // amount and the event token; the third text is not used.
  void TrackRevenueWithEvent(float amount, const std::string& eventToken, const std::string& unused);

 private:
  std::string token_;
  int mode_ = 0;
  bool sessionStarted_ = false;
};

class ZPKontagentAdapter : public engine::Object {
 public:
  static constexpr const char* kJavaClass = "com/quandor/qndjavalib/ZPKontagentManager";

  // Stops a running session first.
  ~ZPKontagentAdapter() override;

  // "SetAPIKey" with the key, stores it, and stores the mode when not 0.
  void Initialize(const std::string& key, int mode);
  // "SetAPIKey" with the key, and stores it.
  void SetLoggingKey(const std::string& key);
  const std::string& GetLoggingKey() const { return key_; }
  int GetMode() const { return mode_; }
  bool GetSessionStarted() const { return sessionStarted_; }
  // "GetSenderId" "()Ljava/lang/String;" ("" when the method is missing).
  std::string GetKontagentSenderId() const;
  // "GetAPIKey" "()Ljava/lang/String;" ("" when missing).
  std::string GetLoggingKeyJni() const;

  // Sets the session flag; mode 1 calls "StartProductionSession" "()V", any
  // other mode "StartTestSession" "()V".
  void StartSession();
  // Clears the session flag and calls "StopSession" "()V".
  void StopSession();
  // "LogEvent" with the seven texts in this order.
  void LogEvent(const std::string& st1, const std::string& st2, const std::string& st3,
                const std::string& name, const std::string& value, const std::string& level,
                const std::string& data);

 private:
  bool sessionStarted_ = false;
  std::string key_;
  int mode_ = 0;
};

}  // namespace zephrin
