// One bingo room ("bingo machine"): its record from the room list, the state
// of its art-and-sound bundle, its icon and its sounds.
//
// Bundle states (getMachineStatus):
//   0 needs the bundle (never installed, or a newer "assetVersion" exists)
//   1 downloading
//   2 downloaded and verified, not yet entered
//   3 ready
//   4 the last download failed (set on the download thread; the main thread
//     turns it back to 0 when the failure is delivered)
//   5 being copied from the application package
//
// Files (relative to the documents folder), for a bundle named by the last
// path component F of "assetUrl" and an icon named I (base B, extension E) of
// "iconUrl":
//   bundle staging  "Download/BingoMachines/F", bundle "Assets/BingoMachines/F"
//   (a zip is unpacked into "Assets/BingoMachines/" and then removed);
//   icon staging "Download/BingoMachines/B[-hd].E", icon "Assets/BingoMachines/B[-hd].E"
//   ("-hd" on HD displays), package-style icon "Assets/BingoMachines/I".
// A file name that would leave its folder ("", ".", "..") is never used: such
// a bundle counts as a failed download, such an icon is never fetched.
//
// Settings (the room's name followed by "Version", "Status", "_iconVersion"):
// the installed bundle version, the state and the installed icon version,
// written together by Save() and read back when the record is read. A state
// read back as 1, 4 or 5 (a transfer cut off by the end of the process) is 0.
// The bundle's version and state are recorded only after its files are in
// place.
//
// Attempts: a bundle download that fails or whose MD5 differs from
// "assetChecksum" is repeated at once, at most twice in a row; the third
// failure leaves the room in state 0 until the next UpdateProgress and posts
// "BingoMachinesEvents::BingoMachineDownloadGaveUp" with the room. A packaged
// copy whose MD5 differs is dropped, the room is treated as downloadable from
// then on and its download starts at once (the room is reported ready only
// once a bundle that matches is in place). An icon whose download fails or
// whose MD5 differs from "iconChecksum" is fetched again at most twice per
// run. A missing or empty file never matches, whatever the checksum.
//
// Threads: everything on the main thread, except DownloadCompleted and
// DownloadFailed (and the icon's callbacks), which run on the download thread
// and only set state 4 and post notifications. The state may be read from any
// thread.
#pragma once

#include <atomic>
#include <string>

#include "engine/Dictionary.h"
#include "framework/RemoteDownloader.h"
#include "game/session/TournamentVO.h"
#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class BingoMachines;

// What a room is told about its icon download, on the main thread.
class BingoIconDownloaderCallbackInterface {
 public:
  virtual ~BingoIconDownloaderCallbackInterface() = default;
  // The icon arrived in the staging path: check it and move it into place.
  virtual void IconDownloadCompleted() = 0;
  // The icon did not arrive.
  virtual void IconDownloadFailed() = 0;
};

// The delegate of a room's icon downloads. Owned by its room, which it does
// not retain.
class BingoMachineIcon : public engine::Object, public quandor::RemoteDownloaderResponse {
 public:
  explicit BingoMachineIcon(BingoMachines* room);
  // Detaches itself from its downloader first, so it is never called afterwards.
  ~BingoMachineIcon() override;

  virtual quandor::RemoteDownloader* getIconDownloader() const { return downloader_; }
  // Retains the new downloader, releases the old one.
  virtual void setIconDownloader(quandor::RemoteDownloader* downloader);

  // Download thread: log "Icon Downloading completed : %s" / "Icon Downloading
  // failed : %s" and post "BingoMachinesEvents::IconResourceDownloadCompleted"
  // / "BingoMachinesEvents::IconResourceDownloadFailed" with the room.
  void DownloadCompleted(const std::string& filePath) override;
  void DownloadFailed(const std::string& filePath) override;

 private:
  BingoMachines* room_;
  quandor::RemoteDownloader* downloader_ = nullptr;
};

class BingoMachines : public zephrin::ZPBasicVO,
                      public quandor::RemoteDownloaderResponse,
                      public BingoIconDownloaderCallbackInterface {
 public:
  enum State { kNeedsBundle = 0, kDownloading = 1, kVerified = 2, kReady = 3, kFailed = 4, kCopying = 5 };
  // Bundle attempts repeated after a failure, and icon fetches repeated per run.
  static constexpr int kMaxBundleRetries = 2;
  static constexpr int kMaxIconRetries = 2;

  // An empty room (autoreleased, like every value object).
  BingoMachines();
  ~BingoMachines() override;

  // Reads the record (see the class comment): "assetUrl" and "iconUrl" become
  // the manager's base URL followed by the record's path; the installed
  // versions and the state come from the settings store; then CheckAndUpdate.
  void SetVOVariables() override;
  void SetVODictionary() override {}
  virtual TournamentVO* getTournamentVO() const { return tournament_; }
  virtual void setTournamentVO(TournamentVO* tournament);  // retaining
  virtual quandor::RemoteDownloader* getDownloader() const { return downloader_; }
  virtual void setDownloader(quandor::RemoteDownloader* downloader);  // retaining
  // Download thread: log "Machine Downloaded complete : %s" and post
  // "BingoMachinesEvents::BingoMachinesDownloadCompleted" with the room; or set
  // state 4, log "Machine Downloaded failed : %s" and post
  // "BingoMachinesEvents::BingoMachinesResourceDownloadFailed" with the room.
  void DownloadCompleted(const std::string& url) override;
  void DownloadFailed(const std::string& url) override;

  // Unless a download runs, a newer "assetVersion" than the installed one
  // puts the room in state 0.
  void CheckAndUpdate();
  // One step of the bundle: state 0 starts the download (or the packaged
  // copy) unless another room's bundle is on its way; 2 becomes 3 (saved) and
  // enters; 3 enters: reads the sound configuration and posts
  // "BingoMachinesEvents::EnterRoom", then
  // "BingoMachinesEvents::BingoMachineReadyToUse", with the room; a lobby whose
  // "roomIncluded" is set also puts the room at "downloadableRoom" in state 3
  // for this run. 1, 4 and 5: nothing.
  void UpdateProgress();
  // The bundle arrived (or was copied): check its MD5, install it (unpack a
  // zip and remove it, or move the file into place), then state 2, record the
  // version, Save, and post "BingoMachinesEvents::BingoMachineReadyToUse".
  // A mismatch or an install that fails counts as a failed download.
  void MachineDownloadCompleted();
  // A failed attempt: state 0; repeated at once while attempts remain.
  void MachineDownloadFailed();
  // Writes the three settings and synchronises the store.
  void Save();

  // Makes the icon paths (and the staging folder).
  void CreateIconFolderAndFileURL();
  // Fetches the icon when the installed icon version is below "iconVersion".
  void DownloadIcon();
  // Icon results (main thread): a matching icon is moved into place and its
  // version saved; a mismatch or a failure fetches it again while fetches remain.
  void IconDownloadCompleted() override;
  void IconDownloadFailed() override;

  // Reads "Assets/BingoMachines/" + prefix + "SoundConfig.json" from the
  // documents folder: one BingoAudioVO per top-level key. A missing or
  // unreadable file leaves no entries.
  void ParseAudioDetails();
  // The entry of the screen key: none, or an empty audio name, stops the music;
  // the current track changes nothing; else it becomes the current track.
  void PlayBGM(const std::string& screenKey);
  // An entry with an audio name is an effect to play (with its loop flag).
  void PlayEffectsMusic(const std::string& key);
  // Forgets the current track and stops the background music.
  void StopBGM();
  // The current track's file ("" when none), and the audio entries.
  const std::string& getCurrentTrack() const { return currentTrack_; }
  engine::Dictionary* getAudioEntries() const { return audioEntries_; }

  // Record accessors.
  const std::string& GetId() const { return id_; }
  const std::string& GetName() const { return name_; }
  const std::string& GetPrefix() const { return prefix_; }
  const std::string& GetType() const { return type_; }
  int GetCategory() const { return category_; }
  bool GetIfIsLobby() const { return isLobby_; }
  bool GetEnableUnlock() const { return enableUnlock_; }
  bool GetIsBundled() const { return isBundled_; }
  bool GetRoomIncluded() const { return roomIncluded_; }
  int GetLevelRequired() const { return levelRequired_; }
  bool GetCommonAssetStatus() const { return commonAssetBundled_; }
  int GetDownloadableRoom() const { return downloadableRoom_; }
  const std::string& GetAssetURL() const { return assetUrl_; }
  const std::string& GetIconURL() const { return iconUrl_; }
  const std::string& GetAssetChecksum() const { return assetChecksum_; }
  const std::string& GetIconChecksum() const { return iconChecksum_; }
  float getAssetVersion() const { return assetVersion_; }
  float getIconVersion() const { return iconVersion_; }
  float getCurrentAssetVersion() const { return installedVersion_; }
  float getCurrentIconVersion() const { return installedIconVersion_; }
  int getMachineStatus() const { return state_.load(); }
  // For the lobby's included room and tests: the state, not saved.
  void setMachineStatus(int state) { state_ = state; }
  int getRetryCount() const { return retryCount_; }
  // The icon path, and the package-style icon path (relative to the documents folder).
  const std::string& GetDownloadedIconPath() const { return iconPath_; }
  const std::string& GetIconInAssetPAth() const { return iconPackagePath_; }
  // The download's progress in percent while in state 1; else 1.0.
  float GetProgression() const;

 private:
  // The bundle's paths; false (logged) when its file name is unusable.
  bool CreateBundlePaths();
  void StartIconDownload(bool cacheBust);
  void Enter();

  std::string id_, name_, prefix_, type_, assetUrl_, iconUrl_, assetChecksum_, iconChecksum_;
  int category_ = 0, levelRequired_ = 0, downloadableRoom_ = 0;
  bool enableUnlock_ = false, isBundled_ = false, roomIncluded_ = false, commonAssetBundled_ = false,
       isLobby_ = false;
  float assetVersion_ = 0, iconVersion_ = 0, installedVersion_ = 0, installedIconVersion_ = 0;
  std::atomic<int> state_{kNeedsBundle};
  int retryCount_ = 0;
  int iconRetries_ = 0;
  bool copiedFromPackage_ = false;  // the file to check came from the package
  std::string bundleFileName_, bundleStagingPath_, bundlePath_;
  std::string iconStagingPath_, iconPath_, iconPackagePath_;
  std::string currentTrack_;
  engine::Dictionary* audioEntries_ = nullptr;  // retained
  quandor::RemoteDownloader* downloader_ = nullptr;
  TournamentVO* tournament_ = nullptr;
  BingoMachineIcon* icon_ = nullptr;
};

}  // namespace gvb
