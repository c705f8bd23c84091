/*
 * Runs the social operations by calling static Java methods by name and JNI signature, and keeps
 * the few results that must outlive a callback. Most operations are a single bridge call whose
 * arguments have to match the signature text next to it in count, order and type. Results made
 * later are stored by the native callbacks through the setters here, and the array getters turn
 * them into engine objects. That stored state is shared between threads and guarded by mutex_,
 * while friendsCount_ stands outside the lock and belongs to the main thread.
 */
#include "publisher/social/ZPFacebookAdapter.h"

#include "engine/Dictionary.h"
#include "engine/Log.h"
#include "engine/String.h"
#include "engine/TextCodec.h"
#include "framework/EngineUtils.h"
#include "framework/QNDString.h"
#include "shell/JavaBridge.h"

namespace zephrin {

namespace {

// Gives a new autoreleased array on each call, so it belongs on the main thread. Order and
// duplicates are kept, and an empty list gives an empty array, not null.
engine::Array* idArray(const std::vector<std::string>& ids) {
  engine::Array* out = engine::Array::create();
  for (const std::string& id : ids) out->addObject(quandor::QNDString::createWithString(id));
  return out;
}

const char* const kCls = ZPFacebookAdapter::kJavaClass;
const char* const kText = "()Ljava/lang/String;";
// Two String arrays and no result: the keys, then the values. Both feed operations share it, so a
// change here changes the Java method looked up for each of them.
const char* const kFeedSig = "([Ljava/lang/String;[Ljava/lang/String;)V";

// For Java methods that return nothing, so sig has to end in V. With args left out, sig is "()V".
void call(const char* method, const char* sig, std::initializer_list<shell::JavaValue> args = {}) {
  shell::callStaticVoidMethod(kCls, method, sig, args);
}

// A dictionary's keys in key order and their texts.
void keysAndValues(engine::Dictionary* d, std::vector<std::string>& keys, std::vector<std::string>& values) {
  // A null dictionary leaves both lists empty, so callers may pass null and the Java call is still
  // made, with no entries.
  if (!d) return;
  for (const std::string& k : d->allKeys()) {
    // A value that is not an engine::String is sent as empty text instead of being skipped. Each
    // key adds exactly one value, so both lists keep the same length and index i in one belongs to
    // index i in the other.
    auto* v = dynamic_cast<engine::String*>(d->objectForKey(k));
    keys.push_back(k);
    values.push_back(v ? v->text() : std::string());
  }
}

}  // namespace

ZPFacebookAdapter* ZPFacebookAdapter::GetInstance() {
  // Initialization of a local static runs once even when threads race for it, which matters
  // because a callback on a Java thread may be the first caller.
  static ZPFacebookAdapter* instance = new ZPFacebookAdapter();
  return instance;
}

// Copies the list under the lock and builds the dictionaries after letting it go, so a callback
// adding requests waits only for the copy and not for the engine objects. The keys are those that
// readers of the dictionaries look up.
engine::Array* ZPFacebookAdapter::getAppRequests() const {
  std::vector<Request> requests;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests = requests_;
  }
  engine::Array* out = engine::Array::create();
  for (const Request& r : requests) {
    engine::Dictionary* d = engine::Dictionary::create();
    d->setObject(engine::String::create(r.name), "name");
    d->setObject(engine::String::create(r.id), "id");
    d->setObject(engine::String::create(r.message), "message");
    d->setObject(engine::String::create(r.requestId), "request_id");
    out->addObject(d);
  }
  return out;
}

// The array is built while the lock is held, since idArray reads the live list directly.
engine::Array* ZPFacebookAdapter::getInvitedFriends() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return idArray(invited_);
}

engine::Array* ZPFacebookAdapter::getGiftedFriends() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return idArray(gifted_);
}

// Replaces the whole list; an empty ids clears it. ids is taken by value so that a caller can move
// its list in without a copy.
void ZPFacebookAdapter::SetInvitedFriends(std::vector<std::string> ids) {
  std::lock_guard<std::mutex> lock(mutex_);
  invited_ = std::move(ids);
}

// Keeps duplicates: with A stored, adding B and A gives A, B, A.
std::vector<std::string> ZPFacebookAdapter::AddGiftedFriends(const std::vector<std::string>& ids) {
  std::lock_guard<std::mutex> lock(mutex_);
  gifted_.insert(gifted_.end(), ids.begin(), ids.end());
  // The copy returned is made before the lock is let go, so it holds this append and nothing added
  // later by another thread.
  return gifted_;
}

void ZPFacebookAdapter::ClearAppRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.clear();
}

// Adds in order of arrival and does not compare requestId with those stored, so the list starts
// afresh only after ClearAppRequests.
void ZPFacebookAdapter::AddAppRequest(const std::string& name, const std::string& id,
                                      const std::string& message, const std::string& requestId) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The values are matched to the fields of Request by position, and all four are texts, so
  // reordering the struct would mix them up without a compile error.
  requests_.push_back(Request{name, id, message, requestId});
}

void ZPFacebookAdapter::SetImagePath(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  imagePath_ = path;
}

// Returns by value so that the copy is made under the lock; a reference would let SetImagePath
// change the text while it is being read.
std::string ZPFacebookAdapter::GetImagePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return imagePath_;
}

void ZPFacebookAdapter::ResetForTesting() {
  std::lock_guard<std::mutex> lock(mutex_);
  invited_.clear();
  gifted_.clear();
  requests_.clear();
  imagePath_.clear();
}

std::string ZPGetImagePathJni() { return ZPFacebookAdapter::GetInstance()->GetImagePath(); }

bool ZPFacebookAdapter::IsLoggedIn() {
  engine::log("[QNDFB] ZPIsLoggedInJni");
  return shell::callStaticBooleanMethod(kCls, "IsLoggedIn", "()Z");
}

bool ZPFacebookAdapter::IsCachedTokenLoaded() {
  engine::log("[QNDFB] ZPIsCashedTokenLoadedJni");
  // The Java method is found by this exact text. If the spelling changed on this side alone, the
  // bridge would return false and DoSingleSignOn would take the login UI path each time.
  return shell::callStaticBooleanMethod(kCls, "IsCashedTokenLoaded", "()Z");
}

bool ZPFacebookAdapter::OpenSessionWithAllowLoginUI(bool allow) {
  engine::log("[QNDFB] OpenSessionWithAllowLoginUI");
  return shell::callStaticBooleanMethod(kCls, "OpenSessionWithAllowLoginUI", "(Z)Z", {allow});
}

void ZPFacebookAdapter::CloseSession() { call("CloseSession", "()V"); }

void ZPFacebookAdapter::SetPermissions(const std::vector<std::string>& permissions) {
  // Wrapping the vector in a JavaValue passes it as one String array, as the signature asks, and
  // not as separate texts.
  call("SetPermissions", "([Ljava/lang/String;)V", {shell::JavaValue(permissions)});
}

bool ZPFacebookAdapter::HasGranted(const std::string& permission) {
  return shell::callStaticBooleanMethod(kCls, "HasGranted", "(Ljava/lang/String;)Z", {permission});
}

void ZPFacebookAdapter::GetUserPermission(const std::string& permission, bool flag) {
  call("GetUserPermission", "(Ljava/lang/String;Z)V", {permission, flag});
}

// The result is only what the open call returns; the login outcome comes later as a notification.
bool ZPFacebookAdapter::DoSingleSignOn() {
  if (!IsCachedTokenLoaded()) {
    // The permissions go to the Java side before the session is opened, so that they are in place
    // when the login starts. With a cached token they are not sent again.
    SetPermissions({"public_profile", "email", "user_likes"});
    return OpenSessionWithAllowLoginUI(true);
  }
  return OpenSessionWithAllowLoginUI(false);
}

void ZPFacebookAdapter::PopulateUserDetails() { call("PopulateUserDetails", "()V"); }
// This and the other text getters ask the Java side on each call and keep nothing here.
std::string ZPFacebookAdapter::GetUserID() { return shell::callStaticStringMethod(kCls, "GetUserID", kText); }
std::string ZPFacebookAdapter::GetUserName() {
  return shell::callStaticStringMethod(kCls, "GetUserName", kText);
}
std::string ZPFacebookAdapter::GetFirstName() {
  return shell::callStaticStringMethod(kCls, "GetFirstName", kText);
}
std::string ZPFacebookAdapter::GetLastName() {
  return shell::callStaticStringMethod(kCls, "GetLastName", kText);
}
std::string ZPFacebookAdapter::GetEmail() { return shell::callStaticStringMethod(kCls, "GetEmail", kText); }
std::string ZPFacebookAdapter::GetGender() { return shell::callStaticStringMethod(kCls, "GetGender", kText); }
void ZPFacebookAdapter::PopulateFriendsDetails() { call("PopulateFriendsDetails", "()V"); }
void ZPFacebookAdapter::PopulatePlayingFriendsDetails() { call("PopulatePlayingFriendsDetails", "()V"); }
void ZPFacebookAdapter::PopulateNonPlayingFriendsDetails() {
  call("PopulateNonPlayingFriendsDetails", "()V");
}

int ZPFacebookAdapter::GetNonPlayingFriendsCount() {
  return shell::callStaticIntMethod(kCls, "GetNonPlayingFriendsCount", "()I");
}

// index goes to the Java side as given, with no range check here.
std::string ZPFacebookAdapter::GetNonPlayingFriendsName(int index) {
  return shell::callStaticStringMethod(kCls, "GetNonPlayingFriendsName", "(I)Ljava/lang/String;", {index});
}

std::string ZPFacebookAdapter::GetNonPlayingFriendsID(int index) {
  return shell::callStaticStringMethod(kCls, "GetNonPlayingFriendsID", "(I)Ljava/lang/String;", {index});
}

std::vector<std::string> ZPFacebookAdapter::GetFriendsName() {
  std::vector<std::string> names =
      shell::callStaticStringArrayMethod(kCls, "GetFriendsName", "()[Ljava/lang/String;");
  // Stored for GetFriendsCount(), which reads it without a bridge call and gives 0 until a list
  // has been fetched. An empty array, as from a method the bridge cannot find, sets it back to 0.
  friendsCount_ = static_cast<int>(names.size());
  return names;
}

std::vector<std::string> ZPFacebookAdapter::GetFriendsData() {
  std::vector<std::string> data =
      shell::callStaticStringArrayMethod(kCls, "GetFriendsData", "()[Ljava/lang/String;");
  // Writes the same field as GetFriendsName, so the count is that of whichever list was fetched
  // last.
  friendsCount_ = static_cast<int>(data.size());
  return data;
}

void ZPFacebookAdapter::SaveUserProfilePicture(const std::string&) { call("SaveUserProfilePicture", "()V"); }
void ZPFacebookAdapter::SaveFriendsProfilePicture() { call("SaveFriendsProfilePicture", "()V"); }

void ZPFacebookAdapter::PublishToFeedInBackground(engine::Dictionary* feed) {
  std::vector<std::string> keys, values;
  keysAndValues(feed, keys, values);
  call("PublishToFeedInBackground", kFeedSig, {shell::JavaValue(keys), shell::JavaValue(values)});
}

void ZPFacebookAdapter::PublishToFeed(engine::Dictionary* feed) {
  std::vector<std::string> keys, values;
  keysAndValues(feed, keys, values);
  call("PublishToFeed", kFeedSig, {shell::JavaValue(keys), shell::JavaValue(values)});
}

// Builds the graph path and the object's URL from the parts. With appNamespace "game", action
// "win" and actionSuffix "level", the path is "me/game:win" and actionType is "win_level"; with an
// empty suffix, actionType is "win". The suffix never enters the path.
void ZPFacebookAdapter::PostOpenGraphStoryBoardInFB(const std::string& appNamespace,
                                                    const std::string& baseUrl, const std::string& objectType,
                                                    const std::string& action,
                                                    const std::string& actionSuffix,
                                                    const std::string& imageUrl) {
  const std::string userName = GetUserName();
  const std::string graphPath = "me/" + appNamespace + ":" + action;
  const std::string actionType = actionSuffix.empty() ? action : action + "_" + actionSuffix;
  // baseUrl is joined as it stands, so it has to end in "/". The three values are percent-encoded
  // because a space or "&" in a player's name or an image URL would otherwise break up the query.
  const std::string objectUrl = baseUrl + "action/action.php?playerName=" + engine::percentEncode(userName) +
                                "&imageURL=" + engine::percentEncode(imageUrl) +
                                "&actionType=" + engine::percentEncode(actionType);
  call("ZPPublishOpenGraphStory", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
       {graphPath, objectType, objectUrl});
}

void ZPFacebookAdapter::PostCustomOpenGraphStoryBoardInFB(const std::string& appNamespace,
                                                          const std::string& objectType,
                                                          const std::string& action,
                                                          const std::string& objectUrl) {
  // Calls the same Java method as PostOpenGraphStoryBoardInFB, but the caller supplies the
  // finished objectUrl, which is passed on without encoding.
  call("ZPPublishOpenGraphStory", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
       {"me/" + appNamespace + ":" + action, objectType, objectUrl});
}

void ZPFacebookAdapter::PostOpenGraphStoryExplicit(const std::string& appNamespace,
                                                   const std::string& objectType, const std::string& action,
                                                   const std::string& objectUrl, const std::string& fourth) {
  call("ZPPublishOpenGraphStoryExplicit",
       "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
       {"me/" + appNamespace + ":" + action, objectType, objectUrl, fourth});
  engine::log("*********Inside jni publish Explicit");
  engine::log("*********Inside PostOpenGraphStoryExplicit");
}

void ZPFacebookAdapter::InviteFriends(const std::string& message) {
  call("Invite", "(Ljava/lang/String;)V", {message});
}

// The same as InviteFriends: both end in the Java method "Invite".
void ZPFacebookAdapter::SendRequest(const std::string& message) { InviteFriends(message); }

void ZPFacebookAdapter::SendRequestToSelectedFriends(const std::string& message,
                                                     const std::vector<std::string>& ids) {
  call("SendRequestToSelectedFriends", "(Ljava/lang/String;[Ljava/lang/String;)V",
       {message, shell::JavaValue(ids)});
}

void ZPFacebookAdapter::SendGiftRequest(const std::string& title, const std::string& message,
                                        const std::vector<std::string>& ids) {
  // ZPSendGiftRequestJNI uses the same Java name with a String as its third parameter. The
  // signature alone tells the two overloads apart.
  call("SendGiftRequest", "(Ljava/lang/String;Ljava/lang/String;[Ljava/lang/String;)V",
       {title, message, shell::JavaValue(ids)});
}

// Returns nothing itself; getAppRequests() reads what the callbacks have stored by then.
void ZPFacebookAdapter::GetAllAppRequests() { call("GetAllAppRequests", "()V"); }

// Asks the Java side and does not count requests_, so it may differ from the size of
// getAppRequests().
int ZPFacebookAdapter::GetAppRequestCount() {
  return shell::callStaticIntMethod(kCls, "GetAppRequestCount", "()I");
}

void ZPFacebookAdapter::GetUserPageLikes() { call("GetUserPageLikes", "()V"); }

bool ZPFacebookAdapter::GetUserPageLikeStatus(const std::string& pageId) {
  return shell::callStaticBooleanMethod(kCls, "GetUserLikeStatusOfPage", "(Ljava/lang/String;)Z", {pageId});
}

// Scales by twice the resolution factor, then adds the screen offset. With a factor of 1.5, an
// offset of 40 and x = 100.5, k is 3 and px is 40 + 301.5 = 341.5, cut to 341.
void ZPFacebookAdapter::ShowFBLikeButton(const std::string& page, float x, float y) {
  const quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  const float k = 2 * e->getResolutionHandler();
  const int px = static_cast<int>(static_cast<float>(e->getscreenWidthOffset()) + k * x);
  const int py = static_cast<int>(static_cast<float>(e->getscreenHeightOffset()) + k * y);
  call("ShowFBLikeButton", "(Ljava/lang/String;II)V", {page, px, py});
}

void ZPFacebookAdapter::HideFBLikeButton() { call("HideFBLikeButton", "()V"); }

void ZPFacebookAdapter::FbLogPurchase(double amount, const std::string& currency,
                                      const std::string& productId) {
  call("FbLogPurchase", "(DLjava/lang/String;Ljava/lang/String;)V", {amount, currency, productId});
}

// The Java method takes the arguments in another order than this one: keys, values, name, value.
// parameters may be null, which sends the event with no entries.
void ZPFacebookAdapter::FbLogEvent(const std::string& name, double value, engine::Dictionary* parameters) {
  std::vector<std::string> keys, values;
  keysAndValues(parameters, keys, values);
  call("FbLogEvent", "([Ljava/lang/String;[Ljava/lang/String;Ljava/lang/String;D)V",
       {shell::JavaValue(keys), shell::JavaValue(values), name, value});
}

void ZPFacebookAdapter::InitializeFBAdBanner(const std::string& first, const std::string& second) {
  call("InitializeFBAdBanner", "(Ljava/lang/String;Ljava/lang/String;)V", {first, second});
}

void ZPFacebookAdapter::InitializeFBInterstitial(const std::string& first, const std::string& second) {
  call("InitializeFBInterstitial", "(Ljava/lang/String;Ljava/lang/String;)V", {first, second});
}

void ZPFacebookAdapter::ShowFBBanner(bool show) { call("ShowFBBanner", "(Z)V", {show}); }
void ZPFacebookAdapter::HideFBBanner() { call("HideFBBanner", "()V"); }
void ZPFacebookAdapter::ShowFBInterstitial() { call("ShowFBInterstitial", "()V"); }

// Asks the Java side each time and leaves friendsCount_ alone, so it can differ from
// GetFriendsCount().
int ZPGetFriendsCountJni() { return shell::callStaticIntMethod(kCls, "GetFriendsCount", "()I"); }

void ZPSendRequestForGiftJNI(const std::string& first, const std::string& second) {
  call("SendRequestForGift", "(Ljava/lang/String;Ljava/lang/String;)V", {first, second});
}

std::string ZPGetGiftableFriendsList() { return std::string(); }

void ZPSendGiftRequestJNI(const std::string& first, const std::string& second) {
  // Picks the overload of "SendGiftRequest" that takes three texts, not the one with an id array
  // used by the adapter's SendGiftRequest.
  call("SendGiftRequest", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
       {first, second, ZPGetGiftableFriendsList()});
}

// Only tells the Java side; requests_ keeps its entries.
void ZPClearOneGiftRequestJNI(const std::string& requestId) {
  call("ClearOneGiftRequest", "(Ljava/lang/String;)V", {requestId});
}

void ZPRemoveImageJni(const std::string& path) { call("RemoveImage", "(Ljava/lang/String;)V", {path}); }

}  // namespace zephrin
