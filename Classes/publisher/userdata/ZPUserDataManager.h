// The owner of the player's identity and of the player's record on the backend.
//
// It holds the one record object, the player's ids and the server clock, and
// makes every backend call that reads or writes the record. The loading steps
// among them report to the step sequencer under "ZPLoadingEvents::BasicLoading"
// (or "ZPLoadingEvents::FBDataLoading" for the social sync); the saves report
// by notification ("ZPLoadingEvents::SaveModifiedDataCallCompleted",
// "ZPLoadingEvents::SaveOffsetDataCallCompleted", object: a bool framework
// string).
//
// Every id, platform and version travels as a JSON string, so an id made of
// digits keeps its leading zeros and its precision. The typed record
// dictionaries travel as JSON objects (ZPDynamoDBParser).
//
// Reading the record ("User.getData"): a reply whose "data" is missing or not
// an object, or whose entries decode to no record, fails the step and leaves
// the record as it was. An empty "data" is a new player, except when this run
// already loaded a record for the same player id: then it fails the step too,
// so a backend that lost or withheld the record never gets a blank one written
// over it.
//
// Offset calls ("User.setOffsetData", "User.updateOffSetData") never run two
// at a time: a call asked for while one is in flight waits, and runs when the
// reply arrives, with offsets computed then against the updated stored values.
// Each carries a call key as its last param, so the backend applies a call
// sent again (its reply lost) only once and answers it as the first time,
// marked "repeated". The key is made for the first offset call after a
// confirmed one, written to the settings at once ("ZP_OFFSET_CALL_KEY", so it
// outlives the local save and a restart), sent with every offset call until a
// success reply, then dropped. A repeated reply's echo is added to the stored
// values unless they were read from the backend since the key was made (they
// hold its offsets already).
//
// Error reports (QNDErrorReporter, no owner id): "ZPID Creation Failed",
// "APNS Key Saving Failed" and "User Data Read Failed" with the reply as
// details (a status text as it is, a reply object as its JSON text); "Save
// User Data Failed" / "Save Offset Data Failed" with "... for userID : <prefixed
// id>". The server time, the social sync, the offset update and the
// rewards-club calls fail without a report.
//
// Settings keys: "ZP_ID_KEY", "ZP_FB_ID_KEY", "vendorID", "advertiserID",
// "ZRC_OFFSET_POINTS", "USER_LOCAL_DATA_KEY", "ZP_OFFSET_CALL_KEY" (written);
// these but "USER_LOCAL_DATA_KEY", and "deviceId" (read).
//
// Threads: main thread only; replies arrive through the notification centre.
#pragma once

#include <functional>
#include <string>

#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "publisher/userdata/ZPUserData.h"

namespace zephrin {

// The social-network profile that the account sync sends.
struct ZPSocialProfile {
  std::string fbId, firstName, lastName, userName, gender, email;
};

class ZPUserDataManager : public engine::Object {
 public:
  static constexpr const char* kBasicLoading = "ZPLoadingEvents::BasicLoading";
  static constexpr const char* kFBDataLoading = "ZPLoadingEvents::FBDataLoading";
  static constexpr const char* kUserIDFetchCompleted = "ZPLoadingEvents::UserIDFetchCompleted";
  static constexpr const char* kSaveModifiedDataCallCompleted =
      "ZPLoadingEvents::SaveModifiedDataCallCompleted";
  static constexpr const char* kSaveOffsetDataCallCompleted = "ZPLoadingEvents::SaveOffsetDataCallCompleted";
  static constexpr const char* kLocalDataKey = "USER_LOCAL_DATA_KEY";
  // Inside the local copy: the changed fields the backend had not confirmed
  // when the copy was written, and the prefixed id of their player.
  static constexpr const char* kPendingFieldsKey = "pendingFields";
  static constexpr const char* kPendingOwnerKey = "pendingFor";

  // The process-wide manager, created on first use and never freed. It reads
  // the publisher id ("ZP_ID_KEY") and the offset points ("ZRC_OFFSET_POINTS").
  static ZPUserDataManager* GetInstance();

  virtual ZPUserData* getZPUserObject() const { return user_; }
  // Retains the new record and releases the old.
  virtual void setZPUserObject(ZPUserData* user);
  virtual const std::string& getPreFix() const { return prefix_; }
  virtual void setPreFix(const std::string& prefix) { prefix_ = prefix; }
  virtual const std::string& getFBSecretKey() const { return secretKey_; }
  virtual void setFBSecretKey(const std::string& key) { secretKey_ = key; }

  const std::string& GetZPID() const { return zpId_; }
  // The social id when there is one, else the publisher id.
  const std::string& GetUserId() const;
  // prefix + social id when there is one, else the publisher id: the key
  // under which every record call names the player.
  std::string GetUserIdWithPrefix() const;
  void SetFacebookID(const std::string& id) { socialId_ = id; }
  // Seconds: server time of the last "User.getServerTime" reply advanced by
  // the device's whole-second clock since.
  double GetCurrentServerTime() const;

  // Loading steps (each completes or fails its head; see the class note).
  // Reuses the stored publisher id while the device identifiers and the social
  // id it was issued with are unchanged; otherwise asks "User.getGameId".
  void GetGameIDFromServer();
  void SetAPNSKeyToServer();
  void GetServerTime();
  void GetUserDataFromServer();
  // "Device.syncToFacebook" with the profile from the provider (an empty
  // profile when none is installed).
  void SyncWithFb();
  void setSocialProfileProvider(std::function<ZPSocialProfile()> provider) { profileProvider_ = provider; }

  // "User.setData" with the typed form of dict. Until the first success of the
  // run, the platform and version facts ride along (the stored containers are
  // copied, never changed in place). The echo is merged into the stored values.
  // While a "User.setData" is in flight the fields wait (later ones replacing
  // earlier ones of the same key) and go out together when its reply arrives,
  // so no save is dropped.
  void SaveUserDataToServer(engine::Dictionary* dict);
  // "User.setOffsetData" with the typed form of dict; the accepted offsets are
  // added to the stored values. While an offset call is in flight the request
  // waits and is rebuilt from the record when its turn comes.
  void SaveOffsetUserDataToServer(engine::Dictionary* dict);
  // "User.updateOffSetData" [id, typed changed fields, typed offsets] for the
  // game record's combined save; the reply's "OFFSETDATA" is added to the
  // stored values. Waits like the other offset call; then asks the record for
  // fresh dictionaries through rebuild.
  void UpdateOffsetDataToServer(engine::Dictionary* changed, engine::Dictionary* offsets,
                                std::function<void()> rebuild);
  bool IsOffsetCallInFlight() const { return offsetInFlight_; }

  // When the record is initialised: its changed fields / its offsets to the
  // backend. Otherwise nothing.
  void SaveModifiedUserData();
  void SaveOffsetUserData();
  // The background copy: when the record is initialised, every member under
  // "USER_LOCAL_DATA_KEY" (with the unconfirmed changed fields and their
  // player's id, which the record puts back after its next load) and the
  // offset points under "ZRC_OFFSET_POINTS", then the settings file is written.
  void SaveUserDataToLocal();

  // Rewards-club points reported by the backend ("User.setRewardPoints",
  // "User.unsetRewardPoints"); both complete or fail the basic head.
  void AddZephRewardPoints(double points);
  void ResetZephRewardPoints();
  double GetZephRewardPoints() const { return rewardPoints_; }
  bool getSavedOnce() const { return savedOnce_; }

  // JSON-RPC callbacks.
  void GetGameIDSuccess(engine::Object* reply);
  void GetGameIDFailed(engine::Object* reply);
  void SetAPNSKeySuccess(engine::Object* reply);
  void SetAPNSKeyFailed(engine::Object* reply);
  void GetServerTimeSuccess(engine::Object* reply);
  void GetServerTimeFailed(engine::Object* reply);
  void GetUserDataSuccess(engine::Object* reply);
  void GetUserDataFailed(engine::Object* reply);
  void SyncWithFbSuccess(engine::Object* reply);
  void SyncWithFbFailed(engine::Object* reply);
  void SaveUserDataSuccess(engine::Object* reply);
  void SaveUserDataFailed(engine::Object* reply);
  void SaveOffsetDataSuccess(engine::Object* reply);
  void SaveOffsetDataFailed(engine::Object* reply);
  void UpdateOffsetDataSuccess(engine::Object* reply);
  void UpdateOffsetDataFailed(engine::Object* reply);
  void AddZephRewardPointsSuccess(engine::Object* reply);
  void AddZephRewardPointsFailed(engine::Object* reply);

  // For tests: forget the ids and flags of this run and read the settings
  // again, as a new start would.
  void ResetForTesting();

 private:
  ZPUserDataManager();
  void ZPIDFetchCompleted();
  void offsetCallEnded();
  // The pending offset call key, made and written when there is none.
  std::string offsetCallKey();
  // Drops the confirmed key; false when the reply's echo must not be added.
  bool takeOffsetEcho(engine::Object* reply);
  void setDataEnded();
  static void completeStep(const char* name);
  static void failStep(const char* name);
  static void postResult(const char* name, bool success);

  ZPUserData* user_ = nullptr;  // retained
  std::string prefix_;
  std::string secretKey_;
  bool savedOnce_ = false;
  double rewardPoints_ = 0;
  double offsetPoints_ = 0;
  double serverTime_ = 0;
  double localTimeAtFetch_ = 0;
  std::string zpId_;
  std::string socialId_;
  std::function<ZPSocialProfile()> profileProvider_;
  bool setDataInFlight_ = false;
  engine::Dictionary* waitingFields_ = nullptr;  // retained while a save waits
  bool offsetInFlight_ = false;
  bool pendingSaveOffset_ = false;
  std::function<void()> pendingUpdateOffset_;
  bool offsetKeyBaseRefreshed_ = false;  // stored values read afresh since the key was made
  bool loaded_ = false;                  // a record was loaded this run
  std::string loadedFor_;                // the prefixed id of the last record loaded this run
};

}  // namespace zephrin
