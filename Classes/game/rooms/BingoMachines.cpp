/*
 * Takes one room from its server record to an installed bundle and into play, and looks after its
 * icon and sounds. UpdateProgress drives the state: kNeedsBundle starts a copy or download,
 * kVerified becomes kReady and enters, kReady enters. Transfer results go out as notifications,
 * and the manager calls back into MachineDownloadCompleted or MachineDownloadFailed, which check,
 * install or retry. Files land in a staging folder and move to the assets folder only after their
 * checksum matches. Version and state are stored under keys that begin with the room's name, so a
 * later run can pick them up.
 */
#include "game/rooms/BingoMachines.h"

#include "engine/Audio.h"
#include "engine/Log.h"
#include "framework/MD5.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDUserDefaults.h"
#include "framework/QNDUtils.h"
#include "framework/ZipArchive.h"
#include "game/rooms/BingoMachineManager.h"
#include "game/session/BingoAudioVO.h"
#include "game/session/GameUtil.h"

namespace gvb {

using quandor::QNDFileSaverAdapter;
using quandor::QNDNotificationCenter;
using quandor::QNDString;
using quandor::QNDUserDefaults;

namespace {

// Relative to the documents folder. Files wait here until their checksum has been compared, so an
// incomplete one never replaces an installed one.
const char kStagingFolder[] = "Download/BingoMachines/";

std::string documents(const std::string& relative) {
  return QNDFileSaverAdapter::GetFilePathInDocuments(relative);
}

// A file name taken from a URL that can be used inside a folder.
bool usableFileName(const std::string& name) { return !name.empty() && name != "." && name != ".."; }

// The folder of a documents-relative path, created.
void createFolderOf(const std::string& relative) {
  QNDFileSaverAdapter::CreateFolderInPath(
      documents(QNDString::getStringByRemovingLastPathComponent(relative)));
}

float storedFloat(const std::string& key) {
  return quandor::StringToNumber<float>(QNDUserDefaults::standardUserDefaults()->getString(key));
}

// The file is there, not empty, and its MD5 is the checksum. A missing or
// empty file has no digest, so it never matches, not even an empty checksum.
bool matches(const std::string& path, const std::string& checksum) {
  const std::string digest = MD5::digestFile(path);
  return !digest.empty() && digest == checksum;
}

void post(const char* name, engine::Object* object) {
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(name, object);
}

}  // namespace

// ---- BingoMachineIcon

BingoMachineIcon::BingoMachineIcon(BingoMachines* room) : room_(room) {}

// Detaches the downloader first, so that a late result cannot call a destroyed delegate.
BingoMachineIcon::~BingoMachineIcon() { setIconDownloader(nullptr); }

void BingoMachineIcon::setIconDownloader(quandor::RemoteDownloader* downloader) {
  if (downloader_ == downloader) return;
  if (downloader_) downloader_->setResponseDelegate(nullptr);
  engine::assignRetained(downloader_, downloader);
}

void BingoMachineIcon::DownloadCompleted(const std::string& filePath) {
  engine::log("Icon Downloading completed : %s", filePath.c_str());
  // The room itself is the notification's object; the manager uses it to call that room's
  // IconDownloadCompleted.
  post(BingoMachineManager::kIconDownloadCompleted, room_);
}

void BingoMachineIcon::DownloadFailed(const std::string& filePath) {
  engine::log("Icon Downloading failed : %s", filePath.c_str());
  post(BingoMachineManager::kIconDownloadFailed, room_);
}

// ---- BingoMachines

BingoMachines::BingoMachines() = default;

BingoMachines::~BingoMachines() {
  // Goes through the setter because it also clears the downloader's delegate, which is this room.
  setDownloader(nullptr);
  if (icon_) icon_->release();
  engine::safeRelease(audioEntries_);
  engine::safeRelease(tournament_);
}

void BingoMachines::setTournamentVO(TournamentVO* tournament) {
  engine::assignRetained(tournament_, tournament);
}

void BingoMachines::setDownloader(quandor::RemoteDownloader* downloader) {
  if (downloader_ == downloader) return;
  // The old transfer has reported (or never will); it must not reach this room again.
  if (downloader_) downloader_->setResponseDelegate(nullptr);
  engine::assignRetained(downloader_, downloader);
}

void BingoMachines::SetVOVariables() {
  std::string assetPath, iconPath;
  SetVOVariable(&id_, "id");
  SetVOVariable(&name_, "name");
  SetVOVariable(&prefix_, "prefix");
  SetVOVariable(&category_, "category");
  SetVOVariable(&type_, "type");
  SetVOVariable(&enableUnlock_, "enableUnlock");
  SetVOVariable(&isBundled_, "isBundled");
  SetVOVariable(&levelRequired_, "levelRequired");
  SetVOVariable(&assetVersion_, "assetVersion");
  SetVOVariable(&iconVersion_, "iconVersion");
  SetVOVariable(&downloadableRoom_, "downloadableRoom");
  SetVOVariable(&assetPath, "assetUrl");
  SetVOVariable(&roomIncluded_, "roomIncluded");
  SetVOVariable(&iconPath, "iconUrl");
  SetVOVariable(&assetChecksum_, "assetChecksum");
  SetVOVariable(&iconChecksum_, "iconChecksum");
  SetVOVariable(&commonAssetBundled_, "commonAssetBundled");
  SetVOVariable(&isLobby_, "isLobby");

  // The paths in the record are relative; both URLs are the manager's base URL followed directly
  // by the path, with no separator added.
  const std::string& base = BingoMachineManager::GetInstance()->GetBaseURL();
  assetUrl_ = base + assetPath;
  iconUrl_ = base + iconPath;
  setDownloader(nullptr);
  setTournamentVO(nullptr);

  QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
  // Needs name_, read above, since the settings keys are built from it.
  installedVersion_ = storedFloat(name_ + "Version");
  int stored = quandor::StringToNumber<int>(settings->getString(name_ + "Status"));
  if (stored == kDownloading || stored == kFailed || stored == kCopying || stored < kNeedsBundle ||
      stored > kCopying) {
    // A transfer or copy that the end of the process cut off.
    stored = kNeedsBundle;
    settings->setInt(stored, name_ + "Status");
  }
  state_ = stored;
  installedIconVersion_ = storedFloat(name_ + "_iconVersion");
  // Runs after the stored state and version are loaded, so a room saved as ready still needs a
  // bundle when the server lists a newer one.
  CheckAndUpdate();
}

void BingoMachines::CheckAndUpdate() {
  // With 1.0 installed and 1.5 listed the room needs a bundle; with 1.5 installed and 1.0 listed
  // it keeps what it has. A running download is left undisturbed.
  if (state_ != kDownloading && installedVersion_ < assetVersion_) state_ = kNeedsBundle;
}

bool BingoMachines::CreateBundlePaths() {
  // For an asset URL ending in "/rome.zip" the installed path is "Assets/BingoMachines/rome.zip"
  // and the staged one "Download/BingoMachines/rome.zip".
  bundleFileName_ = QNDString::getLastPathComponent(assetUrl_);
  if (!usableFileName(bundleFileName_)) {
    engine::log("BingoMachines: unusable bundle name in %s", assetUrl_.c_str());
    return false;
  }
  bundlePath_ = std::string(BingoMachineManager::kFolder) + bundleFileName_;
  bundleStagingPath_ = kStagingFolder + bundleFileName_;
  createFolderOf(bundleStagingPath_);
  engine::log("asset downloaded to %s", documents(bundleStagingPath_).c_str());
  return true;
}

void BingoMachines::UpdateProgress() {
  BingoMachineManager* manager = BingoMachineManager::GetInstance();
  switch (state_.load()) {
    case kNeedsBundle: {
      // Only one bundle download runs at a time; the tile shows it is busy.
      if (!isBundled_ && manager->getBusy() && manager->RefereshAndUpdateState()) return;
      // An unusable name counts as a failed attempt. MachineDownloadFailed calls back into this
      // method, and the retry limit ends that recursion.
      if (!CreateBundlePaths()) {
        MachineDownloadFailed();
        return;
      }
      if (isBundled_) {
        state_ = kCopying;
        // The copy's outcome is not tested here: the checksum comparison in
        // MachineDownloadCompleted decides, and a missing or wrong file leads to a download
        // instead.
        QNDFileSaverAdapter::CopyFromAssets(bundleFileName_, bundleStagingPath_);
        copiedFromPackage_ = true;
        MachineDownloadCompleted();
        return;
      }
      auto* downloader = new quandor::RemoteDownloader(this);
      setDownloader(downloader);
      // setDownloader has retained it, so this drops the reference from new and leaves the room as
      // the owner.
      downloader->release();
      downloader->setResumeDownload(true);
      // State and busy flag are set before the transfer starts, so a result that comes at once is
      // not overwritten by them.
      state_ = kDownloading;
      manager->setBusy(true);
      downloader->StartDownload(assetUrl_, documents(bundleStagingPath_), false);
      return;
    }
    case kVerified:
      // Installing and entering are separate steps: after a download the room waits in kVerified
      // until UpdateProgress is called again.
      state_ = kReady;
      Save();
      Enter();
      return;
    case kReady:
      Enter();
      return;
    default:
      return;
  }
}

void BingoMachines::Enter() {
  GameUtil* session = GameUtil::GetInstance();
  session->SetTournamentVO(tournament_);
  session->setRoomPrefix(prefix_);
  session->setCommonAssetBundleStatus(commonAssetBundled_);
  if (isLobby_) {
    session->setActiveLobbyName(name_);
    session->setActiveLobbyPrefix(prefix_);
    if (roomIncluded_) {
      // downloadableRoom_ is used as a position in server order, not as a room id; a position out
      // of range gives null and is skipped.
      if (BingoMachines* included = BingoMachineManager::GetInstance()->GetMachineAtIndex(downloadableRoom_))
        included->setMachineStatus(kReady);
    }
  }
  // Session values and sounds are in place before the notifications go out, so a screen that
  // reacts to them finds this room's data.
  ParseAudioDetails();
  post(BingoMachineManager::kEnterRoom, this);
  post(BingoMachineManager::kReadyToUse, this);
}

void BingoMachines::DownloadCompleted(const std::string& url) {
  engine::log("Machine Downloaded complete : %s", url.c_str());
  post(BingoMachineManager::kDownloadCompleted, this);
}

void BingoMachines::DownloadFailed(const std::string& url) {
  // Short-lived: MachineDownloadFailed puts the room back to kNeedsBundle, the state from which
  // UpdateProgress can retry.
  state_ = kFailed;
  engine::log("Machine Downloaded failed : %s", url.c_str());
  post(BingoMachineManager::kDownloadFailed, this);
}

void BingoMachines::MachineDownloadCompleted() {
  const bool fromPackage = copiedFromPackage_;
  // Cleared at once, so that a download following a failed copy is not taken for another packaged
  // file.
  copiedFromPackage_ = false;
  const std::string staged = documents(bundleStagingPath_);
  if (!matches(staged, assetChecksum_)) {
    // A bad file is never resumed onto.
    QNDFileSaverAdapter::RemoveFileInDocuments(bundleStagingPath_);
    state_ = kNeedsBundle;
    if (fromPackage) {
      engine::log("BingoMachines: the packaged bundle of %s does not match; downloading it", name_.c_str());
      // Sends UpdateProgress down the download branch. With the flag still set it would copy the
      // same bad file again, without end. This switch does not use up a retry.
      isBundled_ = false;
      UpdateProgress();
    } else {
      MachineDownloadFailed();
    }
    return;
  }
  bool installed;
  // An archive is unpacked into the assets folder and its staged copy removed whether or not that
  // worked; any other file is moved as it is, by its path below the download folder.
  if (QNDString::getFileExtensionFromPath(bundleFileName_) == "zip") {
    installed = QNDFileSaverAdapter::ExtractFilesIn(staged, documents(BingoMachineManager::kFolder));
    QNDFileSaverAdapter::RemoveFileInDocuments(bundleStagingPath_);
  } else {
    installed = QNDFileSaverAdapter::SaveFileToDocumentsFromDownloads("BingoMachines/" + bundleFileName_);
  }
  if (!installed) {
    engine::log("BingoMachines: the bundle of %s could not be installed", name_.c_str());
    QNDFileSaverAdapter::RemoveFileInDocuments(bundleStagingPath_);
    state_ = kNeedsBundle;
    MachineDownloadFailed();
    return;
  }
  // State and version change only after the files are in place. If the process ends earlier, the
  // stored version is still the old one and the bundle is fetched again.
  state_ = kVerified;
  installedVersion_ = assetVersion_;
  retryCount_ = 0;
  Save();
  post(BingoMachineManager::kReadyToUse, this);
}

void BingoMachines::MachineDownloadFailed() {
  // Reset before the flag is recomputed and UpdateProgress is called, since that method does
  // nothing for a room in kFailed.
  state_ = kNeedsBundle;
  BingoMachineManager::GetInstance()->RefereshAndUpdateState();
  // A limit of N allows the first attempt and N retries; failure N + 1 resets the count and
  // announces that the room gave up, so a later request starts with a full set.
  if (++retryCount_ <= kMaxBundleRetries) {
    UpdateProgress();
    return;
  }
  retryCount_ = 0;
  post(BingoMachineManager::kDownloadGaveUp, this);
}

void BingoMachines::Save() {
  QNDUserDefaults* settings = QNDUserDefaults::standardUserDefaults();
  settings->setObject(QNDString::createWithFloat(installedVersion_), name_ + "Version");
  settings->setInt(state_, name_ + "Status");
  settings->setObject(QNDString::createWithFloat(installedIconVersion_), name_ + "_iconVersion");
  settings->synchronize();
}

float BingoMachines::GetProgression() const {
  // Every state but a running download reports 1.0, even a room that has no bundle yet, so callers
  // need the state to tell the two apart.
  if (state_ == kDownloading && downloader_) return downloader_->getProgress();
  return 1.0f;
}

// ---- Icons

void BingoMachines::CreateIconFolderAndFileURL() {
  // An unusable icon name empties all three paths, and DownloadIcon takes the empty staging path
  // as a sign to do nothing.
  const std::string iconName = QNDString::getLastPathComponent(iconUrl_);
  if (!usableFileName(iconName)) {
    iconPath_ = iconStagingPath_ = iconPackagePath_ = "";
    return;
  }
  iconPackagePath_ = std::string(BingoMachineManager::kFolder) + iconName;
  iconPath_ = quandor::QNDUtils::AppendSuffix(
      std::string(BingoMachineManager::kFolder) + QNDString::getStringByDeletingPathExtension(iconName),
      QNDString::getFileExtensionFromPath(iconName));
  // Swaps the leading folder: "Assets/BingoMachines/x.png" becomes "Download/BingoMachines/x.png".
  iconStagingPath_ = "Download/" + iconPath_.substr(std::string("Assets/").size());
  createFolderOf(iconStagingPath_);
}

void BingoMachines::DownloadIcon() {
  // An icon of the same or a newer version is kept.
  if (iconStagingPath_.empty() || installedIconVersion_ >= iconVersion_) return;
  StartIconDownload(false);
}

void BingoMachines::StartIconDownload(bool cacheBust) {
  // The icon delegate is created once and reused for retries; setting a new downloader on it cuts
  // off the previous one.
  if (!icon_) icon_ = new BingoMachineIcon(this);
  auto* downloader = new quandor::RemoteDownloader(icon_);
  icon_->setIconDownloader(downloader);
  downloader->release();
  downloader->StartDownload(iconUrl_, documents(iconStagingPath_), cacheBust);
}

void BingoMachines::IconDownloadCompleted() {
  // The checksum is tested first, so a file that does not match is never moved over the installed
  // icon. The path is passed without its "Download/" prefix, as for bundles.
  if (matches(documents(iconStagingPath_), iconChecksum_) &&
      QNDFileSaverAdapter::SaveFileToDocumentsFromDownloads(
          iconStagingPath_.substr(std::string("Download/").size()))) {
    installedIconVersion_ = iconVersion_;
    Save();
    return;
  }
  QNDFileSaverAdapter::RemoveFileInDocuments(iconStagingPath_);
  // Mismatches and failed transfers draw on one counter, so together they get at most
  // kMaxIconRetries further attempts.
  if (iconRetries_++ < kMaxIconRetries) StartIconDownload(false);
}

void BingoMachines::IconDownloadFailed() {
  if (iconRetries_++ < kMaxIconRetries) StartIconDownload(true);
}

// ---- Sounds

void BingoMachines::ParseAudioDetails() {
  // Starts empty and replaces the old entries even when the file is missing or unreadable, so
  // sounds from an earlier parse do not linger.
  engine::Dictionary* entries = engine::Dictionary::create();
  const std::string file = prefix_ + "SoundConfig.json";
  if (quandor::ZipArchive::StaysInsideFolder(file)) {
    const std::string text =
        QNDFileSaverAdapter::GetFileFileContent(documents(std::string(BingoMachineManager::kFolder) + file));
    auto* config =
        dynamic_cast<engine::Dictionary*>(text.empty() ? nullptr : quandor::QNDJSONParser::ParseData(text));
    if (config) {
      for (const auto& [key, value] : *config) {
        auto* record = dynamic_cast<engine::Dictionary*>(value);
        if (!record) continue;
        auto* entry = new BingoAudioVO();  // autoreleased; the dictionary keeps it
        entry->InitWithDictionary(record);
        entries->setObject(entry, key);
      }
    }
  }
  engine::assignRetained(audioEntries_, entries);
}

void BingoMachines::PlayBGM(const std::string& screenKey) {
  auto* entry = audioEntries_ ? dynamic_cast<BingoAudioVO*>(audioEntries_->objectForKey(screenKey)) : nullptr;
  // A screen without music of its own silences whatever is playing.
  if (!entry || entry->GetAudioName().empty()) {
    StopBGM();
    return;
  }
  // Moving between screens that share a track lets it play on instead of starting over.
  if (entry->GetAudioName() == currentTrack_) return;
  if (!quandor::ZipArchive::StaysInsideFolder(entry->GetAudioName())) return;
  GameUtil::GetInstance()->PlayAudioBg(documents(BingoMachineManager::kFolder + entry->GetAudioName()),
                                       entry->ShouldLoopMusic());
  currentTrack_ = entry->GetAudioName();
}

void BingoMachines::PlayEffectsMusic(const std::string& key) {
  auto* entry = audioEntries_ ? dynamic_cast<BingoAudioVO*>(audioEntries_->objectForKey(key)) : nullptr;
  // Unlike PlayBGM, a missing entry does nothing here and leaves the background music running.
  if (!entry || entry->GetAudioName().empty()) return;
  if (!quandor::ZipArchive::StaysInsideFolder(entry->GetAudioName())) return;
  GameUtil::GetInstance()->PlayAudioEffects(documents(BingoMachineManager::kFolder + entry->GetAudioName()),
                                            entry->ShouldLoopMusic());
}

void BingoMachines::StopBGM() {
  // Forgetting the name lets the next PlayBGM start the same track again; otherwise it would be
  // taken as still playing.
  currentTrack_.clear();
  engine::AudioEngine::instance().stopBackgroundMusic();
}

}  // namespace gvb
