// The social network's adapter: here, the lists that the social network's
// native callbacks keep (ZPFacebookNatives.h): the friends invited last, the
// friends gifted so far, the pending app requests, and the path of the last
// profile image.
//
// Threads: the callbacks change the lists on the Java side's threads, under
// the adapter's lock; the getters run on the main thread and return a copy
// made under that lock (autoreleased), never the live list, so a reader never
// sees a list half changed and never shares one with another thread.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Array.h"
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
};

// A copy of the last profile image's path.
std::string ZPGetImagePathJni();

}  // namespace zephrin
