// The limited-time events: fetched from the backend ("TimeEventData.getEvents")
// once the player's id is known, each event's resource downloaded into the
// documents folder's "LtemResources" (emptied by every InitWithPlatform, so
// resources are fetched afresh once per launch), verified by MD5 and unpacked,
// and its offer then enabled by its availability (InAppOfferVO).
//
// A resource that fails (no answer, 404, wrong type, bad checksum, a zip that
// does not unpack) is tried again after a back-off that doubles from
// RetryDelaySeconds(), at most kMaxAttempts times in all; then it is given up
// for the run (logged), and the other events go on.
//
// Ownership: a process-wide singleton made on first use; it retains the
// fetched events. Main thread only.
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"

namespace zephrin {

class LTEMEventVO;

class LTEventManager : public engine::Object {
 public:
  static constexpr const char* kResourceFolder = "LtemResources";
  static constexpr const char* kGetEventsMethod = "TimeEventData.getEvents";
  static constexpr int kMaxAttempts = 4;
  static constexpr int kRetryDelaySeconds = 2;

  static LTEventManager* GetInstance();

  // Event type (text) -> array of that type's events.
  virtual engine::Dictionary* getEvents() const { return events_; }
  virtual void setEvents(engine::Dictionary* events);
  // eventId -> event, for every event whose resource arrived.
  virtual engine::Dictionary* getEnabledEvents() const { return enabledEvents_; }
  virtual void setEnabledEvents(engine::Dictionary* events);
  virtual std::string getUserID() const { return userID_; }
  virtual void setUserID(const std::string& id) { userID_ = id; }
  virtual std::string getPlatform() const { return platform_; }
  virtual void setPlatform(const std::string& platform) { platform_ = platform; }
  virtual std::string getVersion() const { return version_; }
  virtual void setVersion(const std::string& version) { version_ = version; }

  // The address that a resource URL starting with "/" is resolved against
  // (the asset server; no trailing "/").
  const std::string& getResourceBase() const { return resourceBase_; }
  void setResourceBase(const std::string& base);

  // Keeps the prefixed user id, the platform and the version; removes and
  // makes again the resource folder.
  void InitWithPlatform(const std::string& platform, const std::string& version);
  // Asks the backend for the events of type with [type, user id, platform,
  // version], each sent as a JSON string.
  void GetEvents(const std::string& type);
  // Documents path of "LtemResources" + "/" + name.
  static std::string ResourceFullPath(const std::string& name);
  // The enabled event with that id, or null.
  LTEMEventVO* GetEventData(const std::string& eventId) const;
  // Starts the resource download of every event of type.
  void InitDownloadManager(const std::string& type);
  void RemoveEvent(LTEMEventVO* event);

  // JSON-RPC outcomes of GetEvents.
  void GetEventSucess(engine::Object* reply);
  void GetEventFailed(engine::Object* reply);
  // Resource outcomes (the events' notifications).
  void DownloadCompleted(engine::Object* event);
  void DownloadFailed(engine::Object* event);

  // The first back-off, in seconds (tests shorten it; 0 retries at the next
  // delivery).
  static int RetryDelaySeconds();
  static void SetRetryDelaySecondsForTesting(int seconds);
  // Drops the instance and its events (tests).
  static void discardForTesting();

 private:
  LTEventManager();
  ~LTEventManager() override;
  void retryLater(LTEMEventVO* event);

 public:
  // Starts the downloads whose back-off has passed (the retry timers call it).
  void RetryDueForTicket();

 private:
  engine::Dictionary* events_ = nullptr;         // retained
  engine::Dictionary* enabledEvents_ = nullptr;  // retained
  engine::Array* retries_ = nullptr;             // retained: events waiting for a retry timer
  std::string userID_;
  std::string platform_;
  std::string version_;
  std::string resourceBase_;
};

}  // namespace zephrin
