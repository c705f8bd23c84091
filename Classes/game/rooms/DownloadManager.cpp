/*
 * Fetches queued files one after another, with the first holder in the queue as the only one being
 * worked on. StartDownload() passes that head to StartHead(), which starts its downloader; the
 * holder's callback posts the staging path, and the manager's handlers match it to the head again.
 * Each handled result ends in HeadSucceeded() or HeadFailed(), and both call StartDownload(), so
 * the queue drives itself until it is empty or paused. The transfer flag ties these steps
 * together: it must be set before a transfer starts and cleared before the next start is tried.
 */
#include "game/rooms/DownloadManager.h"

#include <sys/stat.h>

#include "engine/Log.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/ZipArchive.h"
#include "game/rooms/RoomNotifications.h"
#include "publisher/startup/ZPNetworkManager.h"

namespace gvb {

using quandor::QNDFileSaverAdapter;
using quandor::QNDNotificationCenter;
using quandor::QNDString;

namespace {

// Posts a path from any thread: the string is made with new, not autoreleased.
void postPath(const char* name, const std::string& path) {
  auto* text = new QNDString(path, QNDString::Kind::String);
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(name, text);
  text->release();
}

// A null or non-string object gives an empty text, which HeadFor() then compares like any other
// path.
std::string textOf(engine::Object* object) {
  auto* text = dynamic_cast<engine::String*>(object);
  return text ? text->text() : "";
}

DownloadManager* generalQueue = nullptr;

}  // namespace

// ---- DownloadQueue

DownloadQueue::DownloadQueue(const char* noMoreFilesName) : noMoreFilesName_(noMoreFilesName) {
  queue_ = engine::Array::createRetained();
}

DownloadQueue::~DownloadQueue() { engine::safeRelease(queue_); }

bool DownloadQueue::AssetRelativePath(const std::string& documentsPath, std::string* relative) {
  const std::string assets = QNDFileSaverAdapter::GetFilePathInDocuments("Assets/");
  // The order of the two tests matters: substr() runs only once the prefix has matched, so the
  // path is at least as long as the prefix and substr() cannot throw.
  if (documentsPath.compare(0, assets.size(), assets) != 0 ||
      !quandor::ZipArchive::StaysInsideFolder(documentsPath.substr(assets.size()))) {
    engine::log("DownloadQueue: %s is not a file of the documents folder's Assets", documentsPath.c_str());
    return false;
  }
  *relative = documentsPath.substr(assets.size());
  return true;
}

void DownloadQueue::InitDownLoad() {
  // Files added during a run need no second call, as the next StartDownload() reaches them. After
  // the queue has run empty this must be called again, because adding a file does not start
  // anything.
  if (running_) return;
  running_ = true;
  StartDownload();
}

void DownloadQueue::PauseDownload() { paused_ = true; }

void DownloadQueue::ResumeDownload() {
  if (!paused_) return;
  // Both flags are cleared before the start: with paused_ still set, StartDownload() would only
  // record the request again.
  paused_ = false;
  if (startRequested_) {
    startRequested_ = false;
    StartDownload();
  }
}

void DownloadQueue::StartDownload() {
  if (paused_) {
    startRequested_ = true;
    return;
  }
  // Keeps transfers sequential when a start arrives from elsewhere, such as a resume during a
  // transfer; the end of that transfer starts the next file.
  if (transferRunning_) return;
  // True from StartHead() means the head stays queued, started or waiting, so the loop must end.
  // False drops it and tries the next one.
  while (engine::Object* head = Head()) {
    if (StartHead(head)) return;
    DropHead();
  }
  // Cleared before the post, so a listener finds the queue stopped and can add files and call
  // InitDownLoad() again.
  running_ = false;
  engine::log("No More Files to download");
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(noMoreFilesName_);
}

void DownloadQueue::DropHead() {
  if (!queue_->empty()) queue_->removeObjectAtIndex(0);
  failureCount_ = 0;
}

void DownloadQueue::HeadSucceeded() {
  DropHead();
  StartDownload();
}

void DownloadQueue::HeadFailed() {
  // With kMaxFailures at 2, the counts 1 and 2 keep the head for another try and the count 3 drops
  // it, so a file gets three attempts in all.
  if (++failureCount_ > kMaxFailures) DropHead();
  StartDownload();
}

// ---- DownloadHolder

DownloadHolder::DownloadHolder(const std::string& url, const std::string& stagingPath,
                               unsigned long expectedSize, const DownloadQueueNames& names)
    : url_(url), stagingPath_(stagingPath), expectedSize_(expectedSize), names_(names) {}

DownloadHolder::~DownloadHolder() { setDownloader(nullptr); }

void DownloadHolder::setDownloader(quandor::RemoteDownloader* downloader) {
  // Without this return, setting the current downloader again would clear the delegate of the one
  // that is kept.
  if (downloader_ == downloader) return;
  if (downloader_) downloader_->setResponseDelegate(nullptr);
  engine::assignRetained(downloader_, downloader);
}

void DownloadHolder::Start() {
  // The new object's own reference is given up once the member has retained it, so the holder
  // keeps it alive during the transfer. On a retry this also detaches and releases the downloader
  // of the previous attempt.
  auto* downloader = new quandor::RemoteDownloader(this);
  setDownloader(downloader);
  downloader->release();
  downloader->StartDownload(url_, stagingPath_, false);
}

void DownloadHolder::DownloadCompleted(const std::string& filePath) {
  if (expectedSize_ != kAnySize && expectedSize_ != 0) {
    struct stat st {};
    const bool readable = ::stat(filePath.c_str(), &st) == 0;
    if (readable) engine::log("st.st_size:[%lld]\n", static_cast<long long>(st.st_size));
    // A truncated transfer is caught here: with 5000 bytes expected, a file of 4999 counts as a
    // failed attempt although the downloader reported completion.
    if (!readable || static_cast<unsigned long>(st.st_size) != expectedSize_) {
      postPath(names_.internalFailed, filePath);
      return;
    }
  }
  postPath(names_.internalCompleted, filePath);
}

void DownloadHolder::DownloadFailed(const std::string& filePath) {
  postPath(names_.internalFailed, filePath);
}

// ---- DownloadManager

const DownloadQueueNames DownloadManager::kNames = {
    RoomNotifications::kQueueInternalCompleted, RoomNotifications::kQueueInternalFailed,
    RoomNotifications::kQueueCompleted, RoomNotifications::kQueueFailed,
    RoomNotifications::kQueueNoMoreFiles};

DownloadManager* DownloadManager::GetInstance() {
  if (!generalQueue) generalQueue = new DownloadManager(kNames);
  return generalQueue;
}

void DownloadManager::discardForTesting() {
  if (!generalQueue) return;
  generalQueue->release();
  generalQueue = nullptr;
}

// The names are kept by reference, here and in the holders, so the struct passed in must outlive
// them all; kNames is static. Observing only its own internal names keeps a queue from handling
// another queue's results.
DownloadManager::DownloadManager(const DownloadQueueNames& names)
    : DownloadQueue(names.noMoreFiles), names_(names) {
  QNDFileSaverAdapter::CreateFolderInPath(QNDFileSaverAdapter::GetFilePathInDocuments("Assets"));
  QNDFileSaverAdapter::CreateFolderInPath(QNDFileSaverAdapter::GetFilePathInDocuments("Download"));
  QNDNotificationCenter* centre = QNDNotificationCenter::sharedNotificationCenter();
  centre->addObserver(this, ENGINE_OBJECT_HANDLER(DownloadManager::DownloadCompleted),
                      names.internalCompleted);
  centre->addObserver(this, ENGINE_OBJECT_HANDLER(DownloadManager::DownloadFailed), names.internalFailed);
}

DownloadManager::~DownloadManager() {
  QNDNotificationCenter* centre = QNDNotificationCenter::sharedNotificationCenter();
  centre->removeObserver(this, names_.internalCompleted);
  centre->removeObserver(this, names_.internalFailed);
  // A pending timer still targets this object, so it is stopped before its reference is given up.
  if (offlineTimer_) {
    offlineTimer_->invalidate();
    offlineTimer_->release();
  }
}

void DownloadManager::setFilesToDownload(engine::Array* files) {
  // Null is ignored because the queue is used everywhere without a null check. The array must hold
  // only DownloadHolder objects, as its elements are cast without a test.
  if (files) engine::assignRetained(queue_, files);
}

DownloadHolder* DownloadManager::MakeHolder(const std::string& url, const std::string& staging,
                                            unsigned long size) {
  return new DownloadHolder(url, staging, size, names_);
}

void DownloadManager::AddFilesToDownload(const std::string& url, const std::string& documentsPath,
                                         unsigned long expectedSize) {
  if (QNDFileSaverAdapter::FileExistAtPath(documentsPath)) return;
  std::string relative;
  if (!AssetRelativePath(documentsPath, &relative)) return;
  // Staging mirrors the final layout: "Assets/a/b.png" is fetched to "Download/a/b.png", so the
  // final path can be derived from the staging path later.
  const std::string staging = QNDFileSaverAdapter::GetFilePathInDocuments("Download/" + relative);
  // Duplicates are judged by staging path, not by URL, so a second URL for the same file is
  // ignored. HeadFor() relies on the path to identify a file.
  for (engine::Object* o : *queue_)
    if (static_cast<DownloadHolder*>(o)->getStagingPath() == staging) return;
  QNDFileSaverAdapter::CreateFolderInPath(QNDString::getStringByRemovingLastPathComponent(staging));
  DownloadHolder* holder = MakeHolder(url, staging, expectedSize);
  queue_->addObject(holder);
  holder->release();
}

bool DownloadManager::StartHead(engine::Object* head) {
  if (offlineTimer_) return true;  // a start is already arranged
  // Being offline is not counted as a failure: the head keeps its place and its attempts while the
  // timer runs.
  if (!zephrin::ZPNetworkManager::GetInstance()->UpdateNetworkStatus()) {
    quandor::QNDTimer* timer = quandor::QNDTimer::setTimerWithDurationInMainThread(
        kOfflineRetrySeconds, this, ENGINE_VOID_HANDLER(DownloadManager::RetryStart), false);
    engine::assignRetained(offlineTimer_, timer);
    return true;
  }
  // Set before Start(), so that a result handled during that call is not overwritten by a late
  // true, which would block all further starts.
  SetTransferRunning();
  static_cast<DownloadHolder*>(head)->Start();
  return true;
}

void DownloadManager::RetryStart() {
  // The timer must be gone before the start, since StartHead() does nothing while one is set and
  // the queue would stall.
  engine::safeRelease(offlineTimer_);
  offlineTimer_ = nullptr;
  StartDownload();
}

// Results are accepted only for the current head; a notification for another path, or with an
// empty queue, gives null and is ignored by both handlers.
DownloadHolder* DownloadManager::HeadFor(engine::Object* path) const {
  auto* head = static_cast<DownloadHolder*>(Head());
  return head && head->getStagingPath() == textOf(path) ? head : nullptr;
}

void DownloadManager::DownloadCompleted(engine::Object* path) {
  DownloadHolder* head = HeadFor(path);
  if (!head) return;
  // Has to come before either outcome below, because StartDownload() returns at once while a
  // transfer is marked as running.
  TransferEnded();
  const std::string downloads = QNDFileSaverAdapter::GetFilePathInDocuments("Download/");
  const std::string relative = head->getStagingPath().substr(downloads.size());
  // A file that cannot be moved into place counts as a failed attempt. The head has not been
  // dropped yet, so DownloadFailed() still matches the path and the file is fetched again.
  if (!QNDFileSaverAdapter::SaveFileToDocumentsFromDownloads(relative)) {
    DownloadFailed(path);
    return;
  }
  postPath(names_.publicCompleted, QNDFileSaverAdapter::GetFilePathInDocuments("Assets/" + relative));
  // Drops the queue's reference to the head, so head must not be used after this call.
  HeadSucceeded();
}

void DownloadManager::DownloadFailed(engine::Object* path) {
  if (!HeadFor(path)) return;
  TransferEnded();
  // Posted for every failed attempt, not just the last, so listeners may hear of the same file up
  // to three times.
  postPath(names_.publicFailed, textOf(path));
  HeadFailed();
}

}  // namespace gvb
