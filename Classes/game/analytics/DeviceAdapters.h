// The game's own bridges to two Java manager classes.
//  - KontagentAdapter: "com/quandor/qndjavalib/ZPKontagentManager" (the game
//    does not use it; the hub's sink is the publisher's adapter).
//  - MiscAdapter: the device services of "com/corvessa/harlowtidebingo/MiscManager".
// A Java method the bridge does not have is skipped ("" for a text result).
// Singletons made on first use and never freed. Main thread only.
#pragma once

#include <string>

#include "engine/Object.h"

namespace gvb {

class KontagentAdapter : public engine::Object {
 public:
  static constexpr const char* kJavaClass = "com/quandor/qndjavalib/ZPKontagentManager";
  static KontagentAdapter* GetInstance();

  // "SetAPIKey" "(Ljava/lang/String;)V", then stores the key.
  void SetLoggingKey(const std::string& key);
  const std::string& GetLoggingKey() const { return key_; }
  void StartProductionSession();  // "StartProductionSession" "()V"
  void StartTestSession();        // "StartTestSession" "()V"
  void StopSession();             // "StopSession" "()V"
  // "LogEvent" with the seven texts in order.
  void LogEvent(const std::string& st1, const std::string& st2, const std::string& st3,
                const std::string& name, const std::string& value, const std::string& level,
                const std::string& data);
  std::string GetKontagentSenderId();  // "GetSenderId" "()Ljava/lang/String;"
  std::string GetLoggingKeyJni();      // "GetAPIKey" "()Ljava/lang/String;"

 private:
  std::string key_;
};

class MiscAdapter : public engine::Object {
 public:
  static constexpr const char* kJavaClass = "com/corvessa/harlowtidebingo/MiscManager";
  static MiscAdapter* GetInstance();
  // "GetDeviceID" "()Ljava/lang/String;".
  std::string GetIdentifierForVendor();
};

}  // namespace gvb
