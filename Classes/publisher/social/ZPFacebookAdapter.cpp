#include "publisher/social/ZPFacebookAdapter.h"

#include "engine/Dictionary.h"
#include "framework/QNDString.h"

namespace zephrin {

namespace {

engine::Array* idArray(const std::vector<std::string>& ids) {
  engine::Array* out = engine::Array::create();
  for (const std::string& id : ids) out->addObject(quandor::QNDString::createWithString(id));
  return out;
}

}  // namespace

ZPFacebookAdapter* ZPFacebookAdapter::GetInstance() {
  static ZPFacebookAdapter* instance = new ZPFacebookAdapter();
  return instance;
}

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

engine::Array* ZPFacebookAdapter::getInvitedFriends() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return idArray(invited_);
}

engine::Array* ZPFacebookAdapter::getGiftedFriends() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return idArray(gifted_);
}

void ZPFacebookAdapter::SetInvitedFriends(std::vector<std::string> ids) {
  std::lock_guard<std::mutex> lock(mutex_);
  invited_ = std::move(ids);
}

std::vector<std::string> ZPFacebookAdapter::AddGiftedFriends(const std::vector<std::string>& ids) {
  std::lock_guard<std::mutex> lock(mutex_);
  gifted_.insert(gifted_.end(), ids.begin(), ids.end());
  return gifted_;
}

void ZPFacebookAdapter::ClearAppRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.clear();
}

void ZPFacebookAdapter::AddAppRequest(const std::string& name, const std::string& id,
                                      const std::string& message, const std::string& requestId) {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.push_back(Request{name, id, message, requestId});
}

void ZPFacebookAdapter::SetImagePath(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  imagePath_ = path;
}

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

}  // namespace zephrin
