// The error-report queue: reports from anywhere in the game, delivered one at
// a time as HTTP form posts to the publisher's error tracker, through a
// persistent outbox (quandor::QNDOutbox).
//
// Every queued report is mirrored in the settings store under
// "ZPInhouseErrorTrackerQueue" (written at each change), so reports queued
// before the tracker is ready, or before the application stops, survive until
// a later launch. A report leaves the queue (and the stored copy) when the
// tracker accepted it (any reply other than the form client's "ERROR"). After
// "ERROR" it stays at the head and the chain is tried again after a back-off
// (30 s, doubling, at most 10 minutes), or sooner when Initialize runs again;
// but a report the tracker refused with a client error (HTTP 4xx other than
// 408 and 429) kMaxRefusals times, counted across restarts, is dropped with a
// log line so that it no longer blocks the reports behind it. At most one post
// is in flight at any time; at most kMaxQueued reports are kept (beyond that
// the oldest waiting one is dropped).
//
// The stored copy holds each text in its JSON-escaped form, so texts with
// quotes, backslashes or control bytes keep the settings file readable and
// come back unchanged after a restart.
//
// The tracker is the sink of quandor::QNDErrorReporter, the road by which the
// lower layers report: a reported message that is a JSON object's text is
// queued in the dictionary form's field order, any other in the text form's.
// It initialises itself when the user-data manager announces the player's id
// ("ZPLoadingEvents::UserIDFetchCompleted"): user id without prefix, the
// social network's application id, platform and version name.
//
// Threads: TrackErrorMessage may be called from any thread (it only posts a
// notification); everything else runs on the main thread. Create the tracker
// on the main thread (GetInstance at launch) before any thread reports and
// before the player's id is fetched.
#pragma once

#include <cstddef>
#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "framework/QNDHTTPClient.h"
#include "framework/QNDOutbox.h"
#include "publisher/errors/ErrorTrackerNotifications.h"

namespace zephrin {

// One report: its form fields and the post that delivers it.
class ZPInhouseErrorQueueObject : public engine::Object {
 public:
  // Takes a reference of its own on params (framework strings of the string
  // kind, in form order).
  explicit ZPInhouseErrorQueueObject(engine::Dictionary* params);
  ~ZPInhouseErrorQueueObject() override;

  virtual engine::Dictionary* getParams() const { return params_; }
  virtual void setParams(engine::Dictionary* params);
  virtual quandor::QNDHTTPClient* getPostDataConnection() const { return postDataConnection_; }
  virtual void setPostDataConnection(quandor::QNDHTTPClient* client);

  // Main thread. Adds "app_id", "user_id", "version" and "platform" to the
  // params and starts the form post to address, whose reply is posted as
  // "ZPInhouseErrorEvents::ErrorTrackingCalled". Keeps the client until the
  // next post or the report's end.
  void CallToServer(const std::string& address, const std::string& appId, const std::string& userId,
                    const std::string& platform, const std::string& version, const std::string& userAgent);

  // key=value pairs joined by "&" in the dictionary's order, each value
  // percent-encoded (every byte but A-Z a-z 0-9 - . _ ~). "" for an empty or
  // null dictionary. Pure.
  static std::string GetAsURLParam(engine::Dictionary* params);

 private:
  engine::Dictionary* params_ = nullptr;
  quandor::QNDHTTPClient* postDataConnection_ = nullptr;
};

class ZPInhouseErrorTracker : public engine::Object {
 public:
  static constexpr const char* kQueueKey = "ZPInhouseErrorTrackerQueue";
  static constexpr const char* kAddToQueue = ErrorTrackerNotifications::kAddToQueue;
  static constexpr const char* kCallErrorTracking = ErrorTrackerNotifications::kCallErrorTracking;
  static constexpr const char* kErrorTrackingCalled = ErrorTrackerNotifications::kErrorTrackingCalled;
  static constexpr int kFirstRetrySeconds = 30;
  static constexpr int kMaxRetrySeconds = 600;
  static constexpr int kMaxRefusals = 3;
  static constexpr std::size_t kMaxQueued = 200;

  // Main thread, on first use: sets the address (the build's error tracker
  // address), takes the user agent from the file saver, restores the stored
  // queue and registers for the three notifications. Never destroyed.
  static ZPInhouseErrorTracker* GetInstance();

  // Main thread. Stores the four values, marks the tracker ready and starts
  // the chain when no post is in flight (an empty queue logs the
  // no-more-errors line).
  void Initialize(const std::string& userId, const std::string& appId, const std::string& platform,
                  const std::string& version);
  // Any thread. Queues a report with "error_message", "error_tag" and
  // "owner_id", in that order; it joins the queue at the next delivery.
  void TrackErrorMessage(const std::string& tag, const std::string& message, const std::string& ownerId);
  // Any thread. The same with "error_tag", "owner_id", then "error_message" =
  // the dictionary's compact JSON text.
  void TrackErrorMessage(const std::string& tag, engine::Dictionary* message, const std::string& ownerId);

  // Notification handlers (main thread).
  void AddToQueue(engine::Object* report);
  void ProcessFirstQueuedObject(engine::Object* unused);
  void TrackCompleted(engine::Object* reply);
  // "ZPLoadingEvents::UserIDFetchCompleted": Initialize with the player's id
  // (ZPUserDataManager::GetUserId), the social network's application id, the
  // platform and the version name (ZPGenericUtils).
  void UserIDFetched(engine::Object* unused);

  // Rebuilds the in-memory queue from the settings store (an absent or
  // unusable entry becomes an empty array).
  void RestoreQueue();

  // The outbox's verdict on a form post's outcome: the reply text and the HTTP
  // status. Pure.
  static quandor::QNDOutbox::Verdict VerdictOf(const std::string& reply, long status);

  const std::string& getTrackerAddress() const { return address_; }
  void setTrackerAddress(const std::string& address) { address_ = address; }
  bool getReady() const { return ready_; }
  bool getInFlight() const { return outbox_->inFlight(); }
  // The stored form of the queued reports, oldest first (owned by the outbox).
  engine::Array* getQueue() const { return outbox_->payloads(); }

 private:
  ZPInhouseErrorTracker();
  ~ZPInhouseErrorTracker() override;
  // Any thread: a report of these texts, in the dictionary form's field order
  // or the text form's.
  void queue(const std::string& tag, const std::string& message, const std::string& ownerId,
             bool dictionaryOrder);
  void post(engine::Dictionary* params);
  // The outbox's post function: sends the stored report.
  void send(engine::Dictionary* stored);

  std::string address_;
  std::string appId_, userId_, userAgent_, platform_, version_;
  bool ready_ = false;
  quandor::QNDOutbox* outbox_ = nullptr;          // retained
  ZPInhouseErrorQueueObject* sending_ = nullptr;  // retained: the last report posted
};

}  // namespace zephrin
