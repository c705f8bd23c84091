// The client of the rewards club's backend: a membership known by e-mail,
// its points and its tier.
//
// Initialize loads the tier table and the membership and, for a new member
// or points earned while none was loaded, enrols or credits them with a
// signed write; AddPoints and AddPurchaseData report later with signed
// writes. Each signed write first asks the club's server time, then sends a
// data object and the MD5 of its fields joined by "|" and ended by the
// signing salt. Outcomes are posted as the ZRCEvents notifications.
//
// Settings (never in the source tree): the live and stage addresses and the
// signing salt come from the build (QND_ZRC_LIVE_URL, QND_ZRC_STAGE_URL,
// QND_ZRC_SALT) unless set here. An address must be HTTPS (verified) or plain
// HTTP to loopback; another is refused and Initialize fails. Without a salt
// nothing can be signed and Initialize fails. The salt, the signed texts and
// the member's personal data (e-mail, names, gender) are never logged.
//
// Points are never lost: points earned while a write is under way wait and go
// with the next write; a write that fails keeps them for the next one.
//
// Main thread only (replies arrive on it through the JSON-RPC client).
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Object.h"

namespace zephrin {

// 1 is the live backend; any other value the stage backend.
enum ZRCMode : int { ZRCModeStage = 0, ZRCModeLive = 1 };

class ZephRewardsClubManager : public engine::Object {
 public:
  // The one manager, made at first use and never destroyed.
  static ZephRewardsClubManager* GetInstance();

  // The tier table (retained): dictionaries with "id" and "max_points".
  virtual engine::Array* getTierInfoArray() const { return tiers_; }
  virtual void setTierInfoArray(engine::Array* tiers) { engine::assignRetained(tiers_, tiers); }

  // Starts the load chain: tier table, membership, and a set write when the
  // member is new or pending points wait. Refused (logged) when initialised;
  // fails at once ("ZRCEvents::OnInitializeFailed") when the chosen address
  // is not allowed or no salt is set. The total starts again from the
  // backend's, so a second run never counts the pending points twice.
  void Initialize(ZRCMode mode, const std::string& email, const std::string& socialId,
                  const std::string& firstName, const std::string& lastName, const std::string& gender,
                  double pendingPoints);
  // Lets Initialize run again; nothing else changes.
  void EnableReInit() { initialized_ = false; }
  bool IsZRCInitialized() const { return initialized_; }

  // When initialised: adds points to the total and to the points waiting to
  // be sent, checks for a tier upgrade, and runs the update write.
  void AddPoints(double points);
  // When initialised: stores the four texts and runs the purchase report.
  void AddPurchaseData(const std::string& appId, const std::string& item, const std::string& amount,
                       const std::string& platform);

  // When initialised: the tier computed afresh; 0 otherwise (logged).
  int GetTier();
  // The tier from the table: the last entry in table order whose
  // "max_points" the total reaches, plus one; 5 is returned as 4.
  int GetCurrentTier();
  // One step up when the total reaches "max_points" of the entry at the
  // current tier; posts "ZRCEvents::OnTierUpgrade" unless the step is from 4.
  void CheckForTierUpgrade();
  int GetCurrentTierField() const { return currentTier_; }
  double GetPoints();
  // "max_points" of entry index (0 when there is none); the table.
  double GetTierMaxPoints(int index);
  engine::Array* GetTierMaxPoints();
  // The welcome flag, cleared by reading it.
  bool IsWelcomePopupActive();
  double GetPendingPoints() const { return pending_; }

  // ---- Settings.
  static void SetEndpoints(const std::string& live, const std::string& stage);
  static void SetSigningSalt(const std::string& salt);
  // HTTPS, or HTTP to 127.0.0.1, localhost or [::1].
  static bool IsEndpointAllowed(const std::string& url);
  const std::string& GetEndpoint() const { return endpoint_; }

  // Tests: the manager as at creation (settings back to the build's).
  static void DiscardForTesting();

  // ---- Steps; the JSON-RPC client calls the callbacks with the reply.
  void GetZRCDataFromServer();
  void OnZRCDataReadFromServerSuccess(engine::Object* reply);
  void OnZRCDataReadFromServerFailed(engine::Object* reply);
  void GetUserDataFromServer();
  void OnUserDataReadFromServerSuccess(engine::Object* reply);
  void OnUserDataReadFromServerFailed(engine::Object* reply);
  void SaveUserDataToServer();
  void SaveUserDataToServerWithTime(engine::Object* reply);
  void OnSaveUserDataWriteToServerSuccess(engine::Object* reply);
  void OnSaveUserDataWriteToServerFailed(engine::Object* reply);
  void UpdateZRCInfoToServer();
  void UpdateZRCInfoToServerWithTime(engine::Object* reply);
  void OnUpdateZRCInfoToServerSuccess(engine::Object* reply);
  void OnUpdateZRCInfoToServerFailed(engine::Object* reply);
  void AddPurchaseDataToServer();
  void AddPurchaseDataToServerWithTime(engine::Object* reply);
  void OnAddPurchaseDataToServerSuccess(engine::Object* reply);
  void OnAddPurchaseDataToServerFailed(engine::Object* reply);
  void OnServerTimeReadFromServerFailed(engine::Object* reply);

 private:
  ZephRewardsClubManager() = default;
  void failInitialize(const char* line);
  void becomeInitialized();
  void askServerTime(engine::ObjectHandler withTime);

  std::string email_, firstName_, lastName_, gender_;
  double total_ = 0;
  std::string endpoint_;
  std::string socialId_;
  bool initialized_ = false;
  bool loading_ = false;
  bool welcome_ = false;
  int currentTier_ = 0;
  double joiningDate_ = 0;
  std::string purchaseAppId_, purchaseItem_, purchaseAmount_, purchasePlatform_;
  double pending_ = 0;
  // The pending points the write under way carries.
  double sending_ = 0;
  engine::Array* tiers_ = nullptr;
};

}  // namespace zephrin
