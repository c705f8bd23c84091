// The publisher's analytics hub: one process-wide object holding up to six
// optional sinks (the in-house tracker, the Kontagent, Flurry and Adjust
// adapters, the advanced analytics manager and the social network's app
// events) and turning each tracked event into the calls of the sinks that
// exist. A tracker skips every sink that was never created, so it never fails.
//
// In-house events are nine texts (category, action, opt_label, opt_value1,
// opt_value2, opt_value3, coins, xp, other); Kontagent events seven (st1, st2,
// st3, name, value, level, data). Numbers travel as decimal text. The pack
// name of a product id is the text after its last "." (the whole id without
// one).
//
// Settings keys (texts): "IHA_User", "AAM_User", "FlurryKey", "AdjustKey",
// "KontagentKey". A re-initialiser's new id, key or token is stored there and
// used by the matching initialiser at the next launch.
//
// The one hub is always the game's variant (ZPBingoAnalyticsManager): the
// plain GetInstance creates that variant when no hub exists, so no caller
// ever holds a hub as a class it is not.
//
// Sinks are created at most once by the initialisers and live as long as the
// hub. Loading times use the engine's wall clock (engine/Clock.h).
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Object.h"
#include "publisher/PlatForm.h"
#include "publisher/analytics/ZPSDKAdapters.h"

namespace zephrin {

class ZPInHouseAnalytics;
class ZPAdvanceAnalyticsManager;
class ZPSocialAppEvents;

// 1 is production; any other value is test mode (only Kontagent tells them apart).
enum AnalyticsSDKMode : int { AnalyticsSDKModeTest = 0, AnalyticsSDKModeProduction = 1 };
// Any other value (the game passes 2) keeps the plain sink labels.
enum SinkType : int { SinkTypeFree = 0, SinkTypePaid = 1, SinkTypeUnlabelled = 2 };
enum SourceType : int { SourceTypeFree = 0, SourceTypePaid = 1, SourceTypeFreeOneTime = 2 };

class ZephrinAnalyticsManager : public engine::Object {
 public:
  static constexpr const char* kInHouseUserKey = "IHA_User";
  static constexpr const char* kAAMUserKey = "AAM_User";
  static constexpr const char* kFlurryKey = "FlurryKey";
  static constexpr const char* kAdjustKey = "AdjustKey";
  static constexpr const char* kKontagentKey = "KontagentKey";

  // The one hub, created as the game's variant when none exists. Never null.
  static ZephrinAnalyticsManager* GetInstance();
  // Releases the one hub, so the next GetInstance makes a new one. Tests only.
  static void DiscardSharedInstanceForTesting();

  // A hub of one's own (tests); the game uses GetInstance.
  ZephrinAnalyticsManager();
  ~ZephrinAnalyticsManager() override;

  // "iOS", "Android", "Amazon", "Windows"; "" for any other value.
  static std::string GetPlatform(int platform);
  // The pack name of a product id.
  static std::string PackName(const std::string& productId);

  // Sinks created from now on get this version. An in-house tracker made
  // before any version was known (its version empty) takes it too, so its
  // events do not go out without one.
  void SetVersion(const std::string& version);
  const std::string& GetVersion() const { return version_; }
  void SetInGameCurrencyNames(const std::string& primary, const std::string& secondary);

  void InitializeInHouseAnalytics(const std::string& appId, int platform, const std::string& url);
  void ReinitializeInHouseAnalyticsWithUser(const std::string& userId);
  void InitializeKontagent(int mode);
  void ReinitializeKontagent(const std::string& key, int mode);
  // Takes the installed social-network sink (ZPSocialAppEvents::Shared); the
  // app id is not used.
  void InitializeFBAnalytics(const std::string& appId);
  void InitializeFlurry(const std::string& defaultKey);
  void ReinitializeFlurry(const std::string& key);
  void InitializeAdjust(const std::string& defaultToken, int mode);
  void ReinitializeAdjust(const std::string& token, int mode);
  void InitializeAAM(const std::string& appId, int platform, const std::string& version, int intervalSeconds);
  void ReinitializeAAMWithUser(const std::string& userId);

  // Sets the session flag and starts the existing sinks' sessions (in-house,
  // Kontagent, Flurry, Adjust, advanced manager), then the social network's
  // activate-app call.
  void StartSession();
  // Clears the flag; stops the in-house and Kontagent sessions.
  void StopSession();
  bool GetSessionStarted() const { return sessionStarted_; }
  void SetUserIDToFlurry(const std::string& userId);
  std::string GetKontagentKey() const;
  std::string GetKontagentSenterId() const;

  // Forwarding trackers.
  void TrackKontagentEvent(const std::string& st1, const std::string& st2, const std::string& st3,
                           const std::string& name, const std::string& value, const std::string& level,
                           const std::string& data);
  void TrackInHouseEvent(const std::string& category, const std::string& action, const std::string& optLabel,
                         const std::string& optValue1, const std::string& optValue2,
                         const std::string& optValue3, const std::string& coins, const std::string& xp,
                         const std::string& other);
  void TrackGUIEvents(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                      const std::string& e, const std::string& f);
  void TrackFlurryEvent(const std::string& name, const AnalyticsParams& params);
  void TrackAdjustEvent(const std::string& eventToken);
  void TrackAAMEvent(const std::string& name);
  void TrackCustomActivityStart(const std::string& name);
  void TrackCustomActivityEnd(const std::string& name, long duration);

  // Game-event trackers.
  void TrackGameSessionStart(const std::string& room, const std::string& extra, const std::string& coins,
                             const std::string& xp, const std::string& other);
  void TrackGameSessionEnd(const std::string& room, const std::string& extra, const std::string& coins,
                           const std::string& xp, const std::string& other);
  void TrackGameSessionQuit(const std::string& room, const std::string& extra, const std::string& coins,
                            const std::string& xp, const std::string& other);
  void TrackStartGameLoading();
  void TrackLocalNotification(const std::string& text);
  void TrackProductLoadSuccess();
  void TrackProductLoadFailed();
  void TrackPurchaseValidationStart(const std::string& type, const std::string& product,
                                    const std::string& price, const std::string& transaction,
                                    const std::string& coins, const std::string& xp,
                                    const std::string& other);
  void TrackCheckoutInitiated(const std::string& product, const std::string& price);
  void TrackPurchaseCancel(const std::string& type, const std::string& product, const std::string& price,
                           const std::string& coins, const std::string& xp, const std::string& other,
                           const std::string& extra);
  void TrackPurchaseFailure(const std::string& type, const std::string& product, const std::string& price,
                            const std::string& reason, const std::string& coins, const std::string& xp,
                            const std::string& other, const std::string& extra);
  void TrackPurchaseSuccess(const std::string& type, const std::string& product, const std::string& price,
                            const std::string& transaction, const std::string& value,
                            const std::string& coins, const std::string& xp, const std::string& other);
  void TrackLevelUp(int level, int previousLevel, const std::string& coins, const std::string& xp,
                    const std::string& other);
  void TrackAchievementUnlocked(const std::string& achievement);
  void TrackTutorialStart();
  void TrackTutorialSkip();
  void TrackTutorialComplete(const std::string& step);
  void TrackFacebookInvite(const std::string& count);
  void TrackFacebookShare();
  void TrackFinishGameLoading();
  void TrackFBLoginSuccess();
  void TrackUserDataLoading();
  void TrackGameDataLoading();
  void TrackPrimarySink(const std::string& item, int64_t amount, const std::string& where,
                        const std::string& coins, const std::string& xp, const std::string& other,
                        int sinkType);
  void TrackSecondarySink(const std::string& item, int64_t amount, const std::string& where,
                          const std::string& coins, const std::string& xp, const std::string& other,
                          int sinkType);
  void TrackPrimarySource(const std::string& item, int64_t amount, int sourceType, const std::string& where,
                          const std::string& coins, const std::string& xp, const std::string& other);
  void TrackSecondarySource(const std::string& item, int64_t amount, int sourceType, const std::string& where,
                            const std::string& coins, const std::string& xp, const std::string& other);

  // The sinks (null until created).
  ZPInHouseAnalytics* GetInHouseAnalytics() const { return inHouse_; }
  ZPKontagentAdapter* GetKontagentAdapter() const { return kontagent_; }
  ZPAdjustAdapter* GetAdjustAdapter() const { return adjust_; }
  ZPFlurryAdapter* GetFlurryAdapter() const { return flurry_; }
  ZPAdvanceAnalyticsManager* GetAdvanceAnalyticsManager() const { return aam_; }
  ZPSocialAppEvents* GetSocialSink() const { return social_; }

 protected:
  // The one hub, or null before the first GetInstance.
  static ZephrinAnalyticsManager* Shared();
  // Makes hub (one reference, kept) the one hub; only when none exists.
  static void SetShared(ZephrinAnalyticsManager* hub);
  // The one hub as variant T, created as T when none exists; null (logged)
  // when it is of another class. Defined beside the variants.
  template <class T>
  static T* SharedAs(const char* name);

 private:
  void loadingStep(const char* label);
  void sink(const std::string& currency, const std::string& item, int64_t amount, const std::string& where,
            const std::string& coins, const std::string& xp, const std::string& other, int sinkType);
  void source(const std::string& currency, const std::string& item, int64_t amount, int sourceType,
              const std::string& where, const std::string& coins, const std::string& xp,
              const std::string& other);

  bool sessionStarted_ = false;
  ZPInHouseAnalytics* inHouse_ = nullptr;
  ZPKontagentAdapter* kontagent_ = nullptr;
  ZPAdjustAdapter* adjust_ = nullptr;
  ZPFlurryAdapter* flurry_ = nullptr;
  ZPAdvanceAnalyticsManager* aam_ = nullptr;
  ZPSocialAppEvents* social_ = nullptr;  // not owned
  int32_t loadingStart_ = 0;
  int32_t loadingStep_ = 0;
  std::string primaryName_ = "primary";
  std::string secondaryName_ = "secondary";
  std::string version_;
};

}  // namespace zephrin
