// The social network's adapter: each operation is one static method of the
// Java class "com/quandor/qndjavalib/ZPFacebookManager" through the engine's
// bridge to Java (a method the bridge cannot find is skipped, with false, 0,
// empty text or an empty array as the result). Results the Java side makes
// later come back through the native callbacks (ZPFacebookNatives.h), which
// keep the lists here: the friends invited last, the friends gifted so far,
// the pending app requests, and the path of the last profile image.
//
// Threads: the operations run on the main thread. The callbacks change the
// lists on the Java side's threads, under the adapter's lock; the getters run
// on the main thread and return a copy made under that lock (autoreleased),
// never the live list, so a reader never sees a list half changed and never
// shares one with another thread.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"

namespace zephrin {

class ZPFacebookAdapter : public engine::Object {
 public:
  // The one adapter, made at first use (any thread) and never freed.
  static ZPFacebookAdapter* GetInstance();

  // Main thread. Copies: app requests as dictionaries {"name", "id",
  // "message", "request_id"}, the ids as framework strings.
  virtual engine::Array* getAppRequests() const;
  virtual engine::Array* getInvitedFriends() const;
  virtual engine::Array* getGiftedFriends() const;

  // Any thread: the callbacks' changes.
  void SetInvitedFriends(std::vector<std::string> ids);
  // Appends; returns the whole list after the change.
  std::vector<std::string> AddGiftedFriends(const std::vector<std::string>& ids);
  void ClearAppRequests();
  void AddAppRequest(const std::string& name, const std::string& id, const std::string& message,
                     const std::string& requestId);
  void SetImagePath(const std::string& path);
  std::string GetImagePath() const;

  // ---- The bridge's operations.
  static constexpr const char* kJavaClass = "com/quandor/qndjavalib/ZPFacebookManager";
  bool IsLoggedIn();
  bool IsCachedTokenLoaded();
  // The outcome arrives as "FBSessionLoginSuccess" or "FBSessionLoginFail".
  bool OpenSessionWithAllowLoginUI(bool allow);
  void CloseSession();
  void SetPermissions(const std::vector<std::string>& permissions);
  bool HasGranted(const std::string& permission);
  void GetUserPermission(const std::string& permission, bool flag);
  // Without a cached token: permissions "public_profile", "email",
  // "user_likes" and a session with login UI; with one, a session without.
  bool DoSingleSignOn();
  void PopulateUserDetails();
  std::string GetUserID();
  std::string GetUserName();
  std::string GetFirstName();
  std::string GetLastName();
  std::string GetEmail();
  std::string GetGender();
  void PopulateFriendsDetails();
  void PopulatePlayingFriendsDetails();
  void PopulateNonPlayingFriendsDetails();
  int GetNonPlayingFriendsCount();
  std::string GetNonPlayingFriendsName(int index);
  std::string GetNonPlayingFriendsID(int index);
  void SaveNonPlayingFriendsData() {}
  // The Java array's texts; the friends count becomes its length.
  std::vector<std::string> GetFriendsName();
  std::vector<std::string> GetFriendsData();
  int GetFriendsCount() const { return friendsCount_; }
  // The name is not passed; the path arrives through "FBUserImageReceivedNotification".
  void SaveUserProfilePicture(const std::string& name);
  void SaveFriendsProfilePicture();
  // The dictionary's keys in its key order and their texts, as two arrays.
  void PublishToFeedInBackground(engine::Dictionary* feed);
  void PublishToFeed(engine::Dictionary* feed);
  void PostOpenGraphStoryBoardInFB(const std::string& appNamespace, const std::string& baseUrl,
                                   const std::string& objectType, const std::string& action,
                                   const std::string& actionSuffix, const std::string& imageUrl);
  void PostCustomOpenGraphStoryBoardInFB(const std::string& appNamespace, const std::string& objectType,
                                         const std::string& action, const std::string& objectUrl);
  void PostOpenGraphStoryExplicit(const std::string& appNamespace, const std::string& objectType,
                                  const std::string& action, const std::string& objectUrl,
                                  const std::string& fourth);
  void InviteFriends(const std::string& message);
  void SendRequest(const std::string& message);
  void SendRequestToSelectedFriends(const std::string& message, const std::vector<std::string>& ids);
  void SendGiftRequest(const std::string& title, const std::string& message,
                       const std::vector<std::string>& ids);
  void GetAllAppRequests();
  int GetAppRequestCount();
  void ClearApprequest(const std::string&, const std::string&) {}
  void GetUserPageLikes();
  bool GetUserPageLikeStatus(const std::string& pageId);
  // x and y in design points, turned into window pixels.
  void ShowFBLikeButton(const std::string& page, float x, float y);
  void HideFBLikeButton();
  void FbLogActivateApp() {}
  void FbLogPurchase(double amount, const std::string& currency, const std::string& productId);
  void FbLogEvent(const std::string& name, double value, engine::Dictionary* parameters);
  void InitializeFBAdBanner(const std::string& first, const std::string& second);
  void InitializeFBInterstitial(const std::string& first, const std::string& second);
  void ShowFBBanner(bool show);
  void HideFBBanner();
  void ShowFBInterstitial();

  // Tests: every list empty.
  void ResetForTesting();

 private:
  ZPFacebookAdapter() = default;
  struct Request {
    std::string name, id, message, requestId;
  };
  mutable std::mutex mutex_;
  std::vector<std::string> invited_;
  std::vector<std::string> gifted_;
  std::vector<Request> requests_;
  std::string imagePath_;
  int friendsCount_ = 0;
};

// A copy of the last profile image's path.
std::string ZPGetImagePathJni();
// The bridge functions without an adapter operation.
int ZPGetFriendsCountJni();
void ZPSendRequestForGiftJNI(const std::string& first, const std::string& second);
// The third text is ZPGetGiftableFriendsList(), always empty.
void ZPSendGiftRequestJNI(const std::string& first, const std::string& second);
std::string ZPGetGiftableFriendsList();
void ZPClearOneGiftRequestJNI(const std::string& requestId);
void ZPRemoveImageJni(const std::string& path);

}  // namespace zephrin
