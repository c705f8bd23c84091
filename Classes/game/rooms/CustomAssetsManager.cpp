/*
 * Turns enabled "customAssets" records into queued holders and installs them one after another.
 * InitAssetDownload fills the queue, StartHead begins the front holder's transfer, and the
 * download callbacks only post internal notifications. Their handlers, DownloadComplete and
 * DownloadFail, check and install the file, store its version and then report success or failure
 * to the base queue. The handlers find their asset through Head(), so they rely on a single
 * transfer running at a time.
 */
#include "game/rooms/CustomAssetsManager.h"

#include <cstdlib>

#include "engine/Log.h"
#include "framework/MD5.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "game/session/CustomAssetsVO.h"
#include "publisher/gamedata/ZPGameDataManager.h"

namespace gvb {

using quandor::QNDFileSaverAdapter;
using quandor::QNDNotificationCenter;
using quandor::QNDString;
using quandor::QNDUserDefaults;

namespace {

CustomAssetsManager* instance = nullptr;

// Trailing slashes are cut because InitAssetDownload joins the base and a record's URL with its
// own "/".
std::string defaultBase() {
  std::string base = QND_ASSET_SERVER_URL;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

std::string& assetBase() {
  static std::string base = defaultBase();
  return base;
}

std::string documents(const std::string& relative) {
  return QNDFileSaverAdapter::GetFilePathInDocuments(relative);
}

// Null or an object of another class gives "", which equals no staging path, so DownloadComplete
// ignores such a notification.
std::string textOf(engine::Object* object) {
  auto* text = dynamic_cast<engine::String*>(object);
  return text ? text->text() : "";
}

void postText(const char* name, const std::string& text) {
  auto* string = new QNDString(text, QNDString::Kind::String);  // any thread: not autoreleased
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(name, string);
  string->release();
}

}  // namespace

// ---- AssetDownloadHolder

AssetDownloadHolder::AssetDownloadHolder(const std::string& url, const std::string& stagingPath,
                                         const std::string& id, float version, const std::string& hashKey)
    : url_(url), stagingPath_(stagingPath), id_(id), version_(version), hashKey_(hashKey) {}

AssetDownloadHolder::~AssetDownloadHolder() { setDownloader(nullptr); }

// The old downloader loses its delegate before its reference is dropped, so one kept alive
// elsewhere cannot call back. Setting the same downloader again returns early; otherwise a running
// transfer would be cut off from its delegate.
void AssetDownloadHolder::setDownloader(quandor::RemoteDownloader* downloader) {
  if (downloader_ == downloader) return;
  if (downloader_) downloader_->setResponseDelegate(nullptr);
  engine::assignRetained(downloader_, downloader);
}

// ---- CustomAssetsManager

CustomAssetsManager* CustomAssetsManager::GetInstance() {
  if (!instance) instance = new CustomAssetsManager();
  return instance;
}

void CustomAssetsManager::discardForTesting() {
  if (!instance) return;
  instance->release();
  instance = nullptr;
}

CustomAssetsManager::CustomAssetsManager() : DownloadQueue(kNoMoreFiles) {
  records_ = engine::Array::createRetained();
  QNDNotificationCenter* centre = QNDNotificationCenter::sharedNotificationCenter();
  centre->addObserver(this, ENGINE_OBJECT_HANDLER(CustomAssetsManager::DownloadComplete), kInternalCompleted);
  centre->addObserver(this, ENGINE_OBJECT_HANDLER(CustomAssetsManager::DownloadFail), kInternalFailed);
}

CustomAssetsManager::~CustomAssetsManager() {
  QNDNotificationCenter* centre = QNDNotificationCenter::sharedNotificationCenter();
  centre->removeObserver(this, kInternalCompleted);
  centre->removeObserver(this, kInternalFailed);
  // The holders go with the queue and detach their downloaders first.
  queue_->removeAllObjects();
  engine::safeRelease(records_);
}

// Null is ignored, so records_ stays a valid array for the loops over it and a missing sheet keeps
// the earlier records. The elements must be CustomAssetsVO, since they are cast without a check.
void CustomAssetsManager::setCustomAssetsVOArray(engine::Array* records) {
  if (records) engine::assignRetained(records_, records);
}

void CustomAssetsManager::setAssetsToDownload(engine::Array* assets) {
  if (assets) engine::assignRetained(queue_, assets);
}

// Stored as given, without the trimming the default gets, so pass it without a trailing "/".
void CustomAssetsManager::SetAssetBaseURL(const std::string& base) { assetBase() = base; }

const std::string& CustomAssetsManager::GetAssetBaseURL() { return assetBase(); }

void CustomAssetsManager::InitAssetDownload() {
  setCustomAssetsVOArray(
      zephrin::ZPGameDataManager::GetInstance()->GetVOArray<CustomAssetsVO>("customAssets"));
  for (engine::Object* o : *records_) {
    auto* record = static_cast<CustomAssetsVO*>(o);
    if (!record->getIsEnabled()) continue;
    QNDFileSaverAdapter::CreateFolderInPath(documents(kFolder));
    // Only the last path component is kept, so "a/x.png" and "b/x.png" share one place, and the
    // second is not queued while the first is waiting.
    const std::string name = QNDString::getLastPathComponent(record->getUrl());
    AddFilesToDownload(GetAssetBaseURL() + "/" + record->getUrl(), GetAssetFullPath(name), record->getId(),
                       record->getVersion(), record->getHashKey());
  }
  InitDownLoad();
}

// With -1 for a record never installed, even version 0 counts as newer.
long CustomAssetsManager::InstalledVersion(const std::string& id) {
  const std::string text = QNDUserDefaults::standardUserDefaults()->getString(id);
  return text.empty() ? -1 : std::strtol(text.c_str(), nullptr, 10);
}

void CustomAssetsManager::AddFilesToDownload(const std::string& url, const std::string& documentsPath,
                                             const std::string& id, float version,
                                             const std::string& hashKey) {
  // A file in place whose version is current is kept; a newer version replaces it.
  if (QNDFileSaverAdapter::FileExistAtPath(documentsPath) && !(version > InstalledVersion(id))) return;
  // The part of the path below "Assets/" is reused below "Download/":
  // "Assets/CustomResource/x.png" is staged as "Download/CustomResource/x.png". A path that yields
  // no such part is not queued.
  std::string relative;
  if (!AssetRelativePath(documentsPath, &relative)) return;
  const std::string staging = documents("Download/" + relative);
  // Two holders with one staging path would write the same file, so the entry already queued wins,
  // whatever the version of the new one.
  for (engine::Object* o : *queue_)
    if (static_cast<AssetDownloadHolder*>(o)->getStagingPath() == staging) return;
  QNDFileSaverAdapter::CreateFolderInPath(QNDString::getStringByRemovingLastPathComponent(staging));
  auto* holder = new AssetDownloadHolder(url, staging, id, version, hashKey);
  queue_->addObject(holder);
  holder->release();
}

bool CustomAssetsManager::IsAssetEnabled(const std::string& id) const {
  for (engine::Object* o : *records_) {
    auto* record = static_cast<CustomAssetsVO*>(o);
    if (record->getId() == id) return record->getIsEnabled();
  }
  return false;
}

std::string CustomAssetsManager::GetAssetFullPath(const std::string& name) const {
  return documents(std::string(kFolder) + "/" + name);
}

bool CustomAssetsManager::StartHead(engine::Object* head) {
  auto* holder = static_cast<AssetDownloadHolder*>(head);
  // Compared again here because an unpacked zip is no longer at its place and so passes the file
  // check in AddFilesToDownload, and because an earlier entry may have installed this id
  // meanwhile. False means no transfer was started.
  if (!(holder->getVersion() > InstalledVersion(holder->getId()))) return false;
  auto* downloader = new quandor::RemoteDownloader(this);
  holder->setDownloader(downloader);
  downloader->release();
  // Must precede StartDownload: DownloadFail ignores failures while no transfer is marked as
  // running, so one reported at once would be lost.
  SetTransferRunning();
  downloader->StartDownload(holder->getURL(), holder->getStagingPath(), false);
  return true;
}

void CustomAssetsManager::DownloadCompleted(const std::string& filePath) {
  postText(kInternalCompleted, filePath);
}

void CustomAssetsManager::DownloadFailed(const std::string& filePath) {
  engine::log("customAsset failed : %s", filePath.c_str());
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(kInternalFailed);
}

bool CustomAssetsManager::IsMD5HashCheckSuccess() {
  auto* head = static_cast<AssetDownloadHolder*>(Head());
  if (!head) return false;
  const std::string digest = MD5::digestFile(head->getStagingPath());
  engine::log("hashkey %s", digest.c_str());
  // The comparison is exact, including letter case. The mismatching file is removed so that it
  // cannot be taken for the result of the next attempt.
  if (!head->getHashKey().empty() && digest != head->getHashKey()) {
    QNDFileSaverAdapter::RemoveFileInDocuments(head->getStagingPath());
    return false;
  }
  return true;
}

void CustomAssetsManager::DownloadComplete(engine::Object* path) {
  auto* head = static_cast<AssetDownloadHolder*>(Head());
  // A completion whose path is not the current head's belongs to another transfer and is dropped
  // before any state changes.
  if (!head || head->getStagingPath() != textOf(path)) return;
  TransferEnded();
  if (!IsMD5HashCheckSuccess()) {
    HeadFailedOnce();
    return;
  }
  // Cutting the "Download/" prefix gives the path shared by both folders: "CustomResource/a.zip"
  // is moved to "Assets/CustomResource/a.zip" and unpacked into the folder that holds it.
  const std::string relative = head->getStagingPath().substr(documents("Download/").size());
  const std::string placed = "Assets/" + relative;
  bool installed = QNDFileSaverAdapter::SaveFileToDocumentsFromDownloads(relative);
  if (installed && QNDString::getFileExtensionFromPath(relative) == "zip") {
    installed = QNDFileSaverAdapter::ExtractFilesIn(
        documents(placed), documents(QNDString::getStringByRemovingLastPathComponent(placed)));
    // The archive goes whether or not unpacking worked; the result stays in installed, so a failed
    // extraction still counts as a failed attempt below.
    QNDFileSaverAdapter::RemoveFileInDocuments(placed);
    if (installed) engine::log("CustomAssetsManager::ExtractFiles Completed");
  }
  if (!installed) {
    QNDFileSaverAdapter::RemoveFileInDocuments(head->getStagingPath());
    HeadFailedOnce();
    return;
  }
  QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
  // Written only after the files are in place, so a run that ends earlier still sees the old
  // version and fetches again. Version 3 is stored as "3": a record at 3 is then passed over, one
  // at 4 is fetched.
  settings->setObject(QNDString::createWithLong(static_cast<long>(head->getVersion())), head->getId());
  settings->synchronize();
  postText(kCompleted, documents(placed));
  // Comes last because head is only borrowed from the queue and must not be read once the queue
  // may have dropped it.
  HeadSucceeded();
}

// The failure notification carries no path, so the running flag decides whether it concerns the
// head; one arriving after the transfer has ended is ignored.
void CustomAssetsManager::DownloadFail(engine::Object*) {
  if (!Head() || !getTransferRunning()) return;
  TransferEnded();
  HeadFailedOnce();
}

// Posts for each failed attempt, not just the final one, so an asset that is dropped after two
// repeats is reported three times. The path is read before HeadFailed, which may remove the head.
void CustomAssetsManager::HeadFailedOnce() {
  postText(kFailed, static_cast<AssetDownloadHolder*>(Head())->getStagingPath());
  HeadFailed();
}

}  // namespace gvb
