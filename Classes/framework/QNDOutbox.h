// A persistent outbox: uploads that must not be lost, delivered one at a time.
//
// Each item is a dictionary of framework strings (the owner's form) with an
// id. The items are stored in the settings store under the owner's key as an
// array of those dictionaries, oldest first, exactly as the owner gave them;
// the outbox's own bookkeeping (ids and refusal counts) is stored beside them
// under the key + ".outbox". Every change is written at once (the settings
// store writes atomically), so items outlive a crash or a kill.
//
// Delivery: once Start has been called, the outbox hands the oldest item to
// the owner's post function and waits for the owner's verdict (Finish). At
// most one post is in flight. The verdict decides:
// - Delivered: the item leaves the outbox and the next one goes at once;
// - Failed (no answer, a server error): the item stays first and goes again
//   after a back-off (firstRetrySeconds, doubling, at most maxRetrySeconds);
// - Refused (the receiver rejected this item itself): the item's refusal
//   count grows (stored, so it counts across restarts); at maxRefusals the
//   item is dropped with a log line so it no longer blocks the ones behind
//   it; before that it goes again after the back-off.
// A post with no verdict after postTimeoutSeconds counts as Failed; its late
// verdict is ignored.
//
// Cap: at most maxItems are kept; adding beyond that drops the oldest item
// that is not in flight, with a log line.
//
// Batches (maxBatch > 1): a post carries the oldest batchCount() items (at
// most maxBatch); the post function is given the first, the owner reads the
// others from payloads(). Delivered removes the whole batch. A refused batch
// of several items is split: the next post, at once, carries half as many,
// so a single item the receiver rejects is isolated and set aside as above
// without holding back the others; a delivery restores full batches.
// With postOnAdd false, Add never posts: only Start (and the outbox's own
// retries and follow-ups) do, so the owner decides when uploads happen.
//
// Journal (journalFile set): the items live in a file of their own in the
// documents folder instead of the settings store (see QNDOutboxJournal): each
// change appends a record, and the file is rewritten with the live items
// (atomically) at load and when removed items outnumber them. Payloads then
// keep texts only: each value comes back as a framework string of its text.
// Items stored in the settings store under storeKey by an outbox without a
// journal are moved into the journal at the first load (and leave the store).
//
// Threads: main thread only (the owner hands items over from other threads
// through a notification). The outbox is an engine object so that its timers
// can call it; its owner holds the one reference and must keep it alive while
// a post may finish.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"

namespace quandor {

class QNDTimer;
class QNDOutboxJournal;

class QNDOutbox : public engine::Object {
 public:
  enum class Verdict { Delivered, Refused, Failed };

  struct Options {
    std::string storeKey;               // settings-store key of the items; required
    std::string logName = "QNDOutbox";  // prefix of the log lines, in brackets
    int firstRetrySeconds = 30;
    int maxRetrySeconds = 600;
    int postTimeoutSeconds = 120;
    std::size_t maxItems = 200;
    int maxRefusals = 3;
    std::size_t maxBatch = 1;
    bool postOnAdd = true;
    std::string journalFile;  // file name in the documents folder; "" keeps the settings store
  };

  // Starts delivering payload (the item's dictionary, not to be changed) under
  // id. The owner answers with Finish(attempt, verdict) on the main thread,
  // later or from inside the call.
  using PostFunction = std::function<void(const std::string& id, engine::Dictionary* payload, int attempt)>;
  // Called when a start finds nothing to send (for the owner's log line).
  using EmptyFunction = std::function<void()>;

  // Loads the stored items (see Reload). Nothing is posted before Start.
  QNDOutbox(Options options, PostFunction post, EmptyFunction empty = nullptr);
  ~QNDOutbox() override;

  // Appends payload (retained) under id, or under a new unique id when id is
  // "", and stores the outbox. Returns false, changing nothing, for a null
  // payload or an id already waiting. When the outbox was empty, started and
  // idle, the item is posted at once.
  bool Add(engine::Dictionary* payload, const std::string& id = "");

  // Allows delivery and, when no post is in flight, posts the oldest item now,
  // cutting short a waiting back-off; with nothing to send, calls the empty
  // function.
  void Start();

  // The verdict on post attempt (the number the post function was given).
  // False, changing nothing, when that post is not the one in flight (a late
  // verdict after its time-out, or none in flight).
  bool Finish(int attempt, Verdict verdict);
  // Finish for the post in flight, whichever it is; false when none is.
  bool FinishCurrent(Verdict verdict);

  // Rebuilds the items from the settings store: entries that are not
  // dictionaries are dropped; items without stored bookkeeping (stored by an
  // older version, or by hand) get new ids and no refusals. A post in flight
  // is forgotten (its verdict is then ignored).
  void Reload();

  bool started() const { return started_; }
  bool inFlight() const { return inFlight_; }
  // The number of items the post in flight carries (0 when none).
  std::size_t batchCount() const { return inFlight_ ? batch_ : 0; }
  std::size_t count() const { return items_->count(); }
  // The payloads, oldest first. Owned by the outbox; do not change.
  engine::Array* payloads() const { return items_; }
  const std::string& idAt(std::size_t index) const { return ids_.at(index); }
  int refusalsAt(std::size_t index) const { return refusals_.at(index); }
  // The back-off the last failure or refusal set, in seconds; 0 after a
  // delivery.
  int retrySeconds() const { return retrySeconds_; }

 private:
  void postFirst();
  void save();
  void loadJournal();
  void rewriteJournal();
  void removeAt(std::size_t index);
  void scheduleRetry();
  void cancelTimer(QNDTimer*& timer);
  void RetryTimerFired();
  void PostTimedOut();
  std::string newId();

  Options options_;
  PostFunction post_;
  EmptyFunction empty_;
  engine::Array* items_;  // retained dictionaries, oldest first
  std::vector<std::string> ids_;
  std::vector<int> refusals_;
  bool started_ = false;
  bool inFlight_ = false;
  int attempt_ = 0;  // number of the last post
  int retrySeconds_ = 0;
  std::size_t batch_ = 0;                      // items in the post in flight
  std::size_t batchLimit_ = 0;                 // the size of the next batch (0: maxBatch)
  QNDTimer* retryTimer_ = nullptr;             // retained
  QNDTimer* timeoutTimer_ = nullptr;           // retained
  std::unique_ptr<QNDOutboxJournal> journal_;  // null without a journal file
  std::string pending_;                        // journal records not yet written
  std::size_t deadRecords_ = 0;                // records in the journal beyond the live items
  bool journalBroken_ = false;                 // a write failed: rewrite at the next save
};

}  // namespace quandor
