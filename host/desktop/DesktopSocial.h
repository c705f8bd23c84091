// The desktop stand-in of the social network's manager
// ("com/quandor/qndjavalib/ZPFacebookManager") on the in-process Java
// registry, backed by the local world's social service (<world>/social/):
// login and session, the profile, friends, invitations and feed posts.
// Answers come from its own worker thread through the social network's
// natives' plain functions, as the Java side answers; a login is reported
// once (one success callback).
//
// The session lives in the world, so a later start finds the player logged in
// (IsLoggedIn and IsCashedTokenLoaded are true) and goes straight on.
//
// Threads: the registry's handlers run on the caller's thread; those with a
// result answer from what the stand-in holds, the others only queue work.
// Every member is thread-safe.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "WorkerQueue.h"

namespace host {

class DesktopSocial {
 public:
  // Reads the world's session (blocking, at most a few seconds), registers
  // the methods and starts the worker.
  explicit DesktopSocial(std::string worldUrl);
  ~DesktopSocial();
  DesktopSocial(const DesktopSocial&) = delete;
  DesktopSocial& operator=(const DesktopSocial&) = delete;

  bool waitIdle(int timeoutMs = 10000) const;

 private:
  struct Friend {
    std::string id, name;
  };
  void login();
  void loadProfile();
  void loadFriends();
  void invite(const std::string& message);
  void publish(const std::vector<std::string>& keys, const std::vector<std::string>& values);
  std::string profileField(const char* key) const;

  std::string worldUrl_;
  mutable std::mutex mutex_;
  bool loggedIn_ = false;
  std::string playerId_;
  std::vector<std::pair<std::string, std::string>> profile_;
  std::vector<Friend> friends_;
  WorkerQueue worker_;  // last
};

}  // namespace host
