/*
 * Keeps a persistent queue of payloads and posts them from the front, in batches, until each is
 * delivered or refused too often. Items, ids and refusal counts are three lists in which one index
 * means one item, so they have to change together. A change is made in memory and then saved,
 * either as records appended to a journal file or as a whole in the settings store. Start or Add
 * leads to postFirst, which hands the front to the post function; the verdict comes back through
 * Finish, which goes on with the next batch or schedules a retry. Every post has an attempt
 * number, so a late verdict cannot settle a newer post.
 */
#include "framework/QNDOutbox.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "engine/Log.h"
#include "engine/String.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDOutboxJournal.h"
#include "framework/QNDString.h"
#include "framework/QNDTimer.h"
#include "framework/QNDUserDefaults.h"

namespace quandor {

namespace {

constexpr const char* kIdField = "id";
constexpr const char* kRefusalsField = "refusals";

// Null or an object of another type reads as empty text, so a damaged entry looks like a missing
// field to the callers.
std::string textOf(engine::Object* o) {
  auto* s = dynamic_cast<engine::String*>(o);
  return s ? s->text() : "";
}

std::string metaKey(const std::string& storeKey) { return storeKey + ".outbox"; }

// Removed items may pile up in the journal to this many (and as many as the
// live ones) before it is rewritten.
constexpr std::size_t kMinDeadRecords = 256;

QNDOutboxJournal::Item journalItem(const std::string& id, int refusals, engine::Dictionary* payload) {
  QNDOutboxJournal::Item item;
  item.id = id;
  item.refusals = refusals;
  if (payload)
    for (const auto& entry : *payload) item.fields.emplace_back(entry.first, textOf(entry.second));
  return item;
}

// A prefix that differs between processes, so ids made by one run do not
// meet those of an earlier run still waiting in the store.
const std::string& processPrefix() {
  static const std::string prefix = [] {
    std::random_device device;
    // Two draws are joined to seed all 64 bits, as one gives only 32. The result is printed as 16
    // hex digits, which with the terminator fill the 17 characters.
    std::mt19937_64 generator((static_cast<std::uint64_t>(device()) << 32) ^ device());
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return std::string(text);
  }();
  return prefix;
}

}  // namespace

QNDOutbox::QNDOutbox(Options options, PostFunction post, EmptyFunction empty)
    : options_(std::move(options)),
      post_(std::move(post)),
      empty_(std::move(empty)),
      items_(engine::Array::createRetained()) {
  // The journal has to exist before Reload, which chooses between journal and settings store by
  // it. Nothing is posted until Start is called.
  if (!options_.journalFile.empty())
    journal_ =
        std::make_unique<QNDOutboxJournal>(QNDFileSaverAdapter::GetFilePathInDocuments(options_.journalFile));
  Reload();
}

QNDOutbox::~QNDOutbox() {
  cancelTimer(retryTimer_);
  cancelTimer(timeoutTimer_);
  engine::safeRelease(items_);
}

// The counter is shared by all outboxes of the process. The loop is needed because callers may
// supply ids of their own and loaded items bring theirs.
std::string QNDOutbox::newId() {
  static std::atomic<unsigned long long> counter{0};
  std::string id;
  do {
    id = processPrefix() + "-" + std::to_string(++counter);
  } while (std::find(ids_.begin(), ids_.end(), id) != ids_.end());
  return id;
}

// Rebuilds the lists from storage. A post under way is forgotten: with inFlight_ cleared its
// verdict is turned away, and the next post gets a new attempt number. A waiting retry timer keeps
// running.
void QNDOutbox::Reload() {
  cancelTimer(timeoutTimer_);
  inFlight_ = false;
  batch_ = 0;
  items_->removeAllObjects();
  ids_.clear();
  refusals_.clear();
  if (journal_) {
    loadJournal();
    return;
  }
  QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
  auto* stored = dynamic_cast<engine::Array*>(settings->getObject(options_.storeKey));
  auto* meta = dynamic_cast<engine::Array*>(settings->getObject(metaKey(options_.storeKey)));
  if (stored) {
    for (engine::Object* o : *stored)
      if (auto* payload = dynamic_cast<engine::Dictionary*>(o)) items_->addObject(payload);
  }
  // The bookkeeping fits only when it was written with these very items.
  const bool metaFits =
      meta && stored && meta->count() == items_->count() && stored->count() == items_->count();
  // Stored entries that are not dictionaries were skipped above, which shifts the indexes. If 5
  // were stored and 4 kept, the bookkeeping does not fit and all 4 items start with new ids and no
  // refusals.
  for (std::size_t i = 0; i < items_->count(); ++i) {
    auto* entry = metaFits ? dynamic_cast<engine::Dictionary*>(meta->objectAtIndex(i)) : nullptr;
    std::string id = entry ? textOf(entry->objectForKey(kIdField)) : "";
    if (id.empty() || std::find(ids_.begin(), ids_.end(), id) != ids_.end()) id = newId();
    ids_.push_back(id);
    refusals_.push_back(entry ? std::max(0, std::atoi(textOf(entry->objectForKey(kRefusalsField)).c_str()))
                              : 0);
  }
  // Stores the ids just made, so that the items keep them at the next load.
  if (!stored || !metaFits) save();
}

void QNDOutbox::loadJournal() {
  QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
  pending_.clear();
  if (journal_->Exists()) {
    std::size_t skipped = 0;
    for (QNDOutboxJournal::Item& item : journal_->Load(&skipped)) {
      engine::Dictionary* payload = engine::Dictionary::create();
      for (const auto& field : item.fields)
        payload->setObject(QNDString::createWithString(field.second), field.first);
      items_->addObject(payload);
      ids_.push_back(item.id);
      refusals_.push_back(item.refusals);
    }
    if (skipped > 0)
      engine::log("[%s] %zu damaged or unfinished records skipped in %s", options_.logName.c_str(), skipped,
                  options_.journalFile.c_str());
    // Starts from a compact file: the removed, outdated and damaged records are gone before
    // anything new is appended.
    rewriteJournal();
    return;
  }
  // First start with a journal: take over the items the settings store holds.
  if (settings->getObject(options_.storeKey)) {
    // With journal_ empty, Reload takes the settings branch; otherwise it would come straight back
    // here. Its own save then goes to the settings store too.
    QNDOutboxJournal* journal = journal_.release();
    Reload();  // the settings store's form, bookkeeping included
    journal_.reset(journal);
    rewriteJournal();
    // The settings copy is deleted only after the journal was written, so a failed write does not
    // lose the items.
    if (!journalBroken_) {
      settings->RemoveObjectForKey(options_.storeKey);
      settings->RemoveObjectForKey(metaKey(options_.storeKey));
      settings->synchronize();
    }
    return;
  }
  rewriteJournal();
}

void QNDOutbox::rewriteJournal() {
  std::vector<QNDOutboxJournal::Item> live;
  live.reserve(items_->count());
  for (std::size_t i = 0; i < items_->count(); ++i)
    live.push_back(
        journalItem(ids_[i], refusals_[i], dynamic_cast<engine::Dictionary*>(items_->objectAtIndex(i))));
  // The live items already contain every change waiting in pending_; appending it later would
  // record those changes twice.
  pending_.clear();
  deadRecords_ = 0;
  const bool wasBroken = journalBroken_;
  journalBroken_ = !journal_->Rewrite(live);
  // Logged once: the items stay in memory and every later save tries again.
  if (journalBroken_ && !wasBroken)
    engine::log("[%s] cannot write %s", options_.logName.c_str(), journal_->path().c_str());
}

void QNDOutbox::save() {
  if (journal_) {
    // Waiting until the dead records match the live ones keeps rewrites rare for a long queue:
    // with 100 live items 256 dead records are enough, with 1000 live items it takes 1000. After a
    // failed write, each save tries the full rewrite again.
    if (journalBroken_ || (deadRecords_ >= kMinDeadRecords && deadRecords_ >= items_->count())) {
      rewriteJournal();
    } else if (!journal_->Append(pending_)) {
      engine::log("[%s] cannot append to %s", options_.logName.c_str(), journal_->path().c_str());
      rewriteJournal();  // a torn record must not stay before the next ones
    }
    pending_.clear();
    return;
  }
  engine::Array* stored = engine::Array::create();
  engine::Array* meta = engine::Array::create();
  for (std::size_t i = 0; i < items_->count(); ++i) {
    stored->addObject(items_->objectAtIndex(i));
    engine::Dictionary* entry = engine::Dictionary::create();
    entry->setObject(QNDString::createWithString(ids_[i]), kIdField);
    entry->setObject(QNDString::createWithInt(refusals_[i]), kRefusalsField);
    meta->addObject(entry);
  }
  QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
  settings->setObject(stored, options_.storeKey);
  settings->setObject(meta, metaKey(options_.storeKey));
  settings->synchronize();
}

// Changes memory and pending_ only; the caller must call save afterwards. This lets a whole batch
// be removed with a single write. The id is read before it is erased.
void QNDOutbox::removeAt(std::size_t index) {
  if (journal_) {
    pending_ += QNDOutboxJournal::RemoveRecord(ids_[index]);
    deadRecords_ += 2;  // the item's own record and its removal
  }
  items_->removeObjectAtIndex(index);
  ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(index));
  refusals_.erase(refusals_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool QNDOutbox::Add(engine::Dictionary* payload, const std::string& id) {
  if (!payload) return false;
  // Only waiting items are compared, so the id of an item already delivered or set aside is
  // accepted again.
  if (!id.empty() && std::find(ids_.begin(), ids_.end(), id) != ids_.end()) return false;
  // Worked out before the item is added, while empty() still tells whether the queue was idle. An
  // outbox waiting for a retry is not empty, so adding to it does not cut the wait short.
  const bool start = options_.postOnAdd && items_->empty() && started_ && !inFlight_;
  if (options_.maxItems > 0 && items_->count() >= options_.maxItems) {
    // The items in flight (always the first) stay until their verdict.
    const std::size_t oldest = inFlight_ ? batch_ : 0;
    // With a limit of 100 and 10 items in flight, the item at index 10 is dropped. If all 100 are
    // in flight, none is dropped and the outbox grows past its limit for a while.
    if (oldest < items_->count()) {
      engine::log("[%s] outbox full (%zu items): item %s dropped", options_.logName.c_str(), items_->count(),
                  ids_[oldest].c_str());
      removeAt(oldest);
    }
  }
  items_->addObject(payload);
  ids_.push_back(id.empty() ? newId() : id);
  refusals_.push_back(0);
  if (journal_) pending_ += QNDOutboxJournal::AddRecord(journalItem(ids_.back(), 0, payload));
  save();
  // Comes after save, because the post function may report its verdict before it returns.
  if (start) postFirst();
  return true;
}

// Also the way Finish moves on after an item leaves. Called during a retry wait it posts at once,
// and postFirst cancels the timer.
void QNDOutbox::Start() {
  started_ = true;
  if (inFlight_) return;
  if (items_->empty()) {
    if (empty_) empty_();
    return;
  }
  postFirst();
}

// Needs at least one item; every caller makes sure of that.
void QNDOutbox::postFirst() {
  cancelTimer(retryTimer_);
  inFlight_ = true;
  // A limit left by splitting a refused batch goes before maxBatch, and a maxBatch of 0 still
  // posts one item.
  const std::size_t limit = std::max<std::size_t>(1, batchLimit_ ? batchLimit_ : options_.maxBatch);
  batch_ = std::min(limit, items_->count());
  const int attempt = ++attempt_;
  // The timer is set before the post, so that a verdict given inside the call finds it and cancels
  // it.
  if (options_.postTimeoutSeconds > 0) {
    timeoutTimer_ = QNDTimer::setTimerWithDurationInMainThread(
        options_.postTimeoutSeconds, this, ENGINE_VOID_HANDLER(QNDOutbox::PostTimedOut), false);
    engine::safeRetain(timeoutTimer_);
  }
  // The post may finish from inside the call and so change the items: hand
  // it its own references.
  std::string id = ids_.front();
  auto* payload = static_cast<engine::Dictionary*>(items_->objectAtIndex(0));
  payload->retain();
  post_(id, payload, attempt);
  payload->release();
}

bool QNDOutbox::FinishCurrent(Verdict verdict) { return inFlight_ && Finish(attempt_, verdict); }

// Returns whether the verdict was accepted. If attempt 4 timed out and attempt 5 is under way, a
// late verdict for 4 returns false and changes nothing.
bool QNDOutbox::Finish(int attempt, Verdict verdict) {
  if (!inFlight_ || attempt != attempt_) return false;
  inFlight_ = false;
  cancelTimer(timeoutTimer_);
  if (items_->empty()) return true;  // reloaded meanwhile
  const std::size_t batch = std::min(batch_, items_->count());
  switch (verdict) {
    case Verdict::Delivered:
      retrySeconds_ = 0;
      batchLimit_ = 0;
      // Each removal moves the next item to the front, so index 0 is removed batch times.
      for (std::size_t i = 0; i < batch; ++i) removeAt(0);
      save();
      Start();
      break;
    case Verdict::Refused:
      if (batch > 1) {
        // Which item was refused is unknown: split the batch until it is.
        batchLimit_ = batch / 2;
        // Posted again at once, with no refusal counted: a batch of 8 shrinks to 4, 2 and 1 while
        // it keeps being refused. Only an item posted alone collects refusals.
        postFirst();
      } else if (++refusals_[0] >= options_.maxRefusals) {
        engine::log("[%s] item %s refused %d times: set aside", options_.logName.c_str(), ids_[0].c_str(),
                    refusals_[0]);
        removeAt(0);
        batchLimit_ = 0;  // the refused item is gone: full batches again
        save();
        Start();
      } else {
        if (journal_) {
          // Recording the count lets it survive a restart, so an item cannot escape maxRefusals
          // that way. The new record outdates an earlier one, hence the extra dead record.
          pending_ += QNDOutboxJournal::RefusalsRecord(ids_[0], refusals_[0]);
          ++deadRecords_;
        }
        save();
        scheduleRetry();
      }
      break;
    case Verdict::Failed:
      // A failure says nothing against the items, so they keep their places and refusal counts,
      // and a reduced batch limit stays.
      scheduleRetry();
      break;
  }
  return true;
}

// The wait doubles up to the maximum and starts over after a delivery: with a first wait of 5 and
// a maximum of 60 it runs 5, 10, 20, 40, 60, 60.
void QNDOutbox::scheduleRetry() {
  retrySeconds_ =
      retrySeconds_ == 0 ? options_.firstRetrySeconds : std::min(retrySeconds_ * 2, options_.maxRetrySeconds);
  cancelTimer(retryTimer_);
  retryTimer_ = QNDTimer::setTimerWithDurationInMainThread(
      retrySeconds_, this, ENGINE_VOID_HANDLER(QNDOutbox::RetryTimerFired), false);
  // The outbox keeps its own reference, so the pointer is still valid when cancelTimer uses it
  // later.
  engine::safeRetain(retryTimer_);
}

// Takes the member by reference to clear it, so cancelling twice or without a timer does no harm.
void QNDOutbox::cancelTimer(QNDTimer*& timer) {
  if (!timer) return;
  timer->invalidate();
  engine::safeRelease(timer);
  timer = nullptr;
}

void QNDOutbox::RetryTimerFired() {
  engine::safeRelease(retryTimer_);
  retryTimer_ = nullptr;
  if (!inFlight_ && !items_->empty()) postFirst();
}

void QNDOutbox::PostTimedOut() {
  // Dropped before Finish is called, which would otherwise invalidate the timer whose callback is
  // running.
  engine::safeRelease(timeoutTimer_);
  timeoutTimer_ = nullptr;
  if (!inFlight_) return;
  engine::log("[%s] no verdict on item %s after %d s: tried again later", options_.logName.c_str(),
              ids_.empty() ? "?" : ids_[0].c_str(), options_.postTimeoutSeconds);
  // The post itself is not stopped and may still get through, so the receiver can see an item
  // twice; the retry passes the same id again.
  Finish(attempt_, Verdict::Failed);
}

}  // namespace quandor
