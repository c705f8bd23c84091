// The bingo rooms: the room list fetched once per run from the backend, kept
// in server order and by name, and the one bundle download (or packaged copy)
// that may run at a time.
//
// InitBingoMachineManager(base URL) calls "GameData.getBingoMachineConfig"
// with the window size in points ("%dx%d"), the device's OS, the
// application's version name and the prefixed player id (each sent as a JSON
// text). The reply's "machines" array holds one record per room (keys in
// BingoMachines.h; other keys are ignored, elements that are not records are
// skipped); "tournamentCategoriesMobile" records of the game data give each
// room its category by "category". On success "BingoMachinesEvents::InitCompleted"
// is posted; a failed call, or a reply without a "machines" array, posts
// "BingoMachinesEvents::InitFailed" and keeps no rooms. Each room fetches its
// icon when it needs it, except that rooms naming one icon file leave it to the
// first of them in the list for this run, so no two downloads share a file.
//
// The manager observes the rooms' download results and hands them to the
// room on the main thread (clearing the busy flag for bundles).
//
// Threads: main thread only.
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "game/rooms/BingoMachines.h"
#include "game/rooms/RoomNotifications.h"

namespace gvb {

class BingoMachineManager : public engine::Object {
 public:
  static constexpr const char* kConfigMethod = "GameData.getBingoMachineConfig";
  static constexpr const char* kInitCompleted = RoomNotifications::kInitCompleted;
  static constexpr const char* kInitFailed = RoomNotifications::kInitFailed;
  static constexpr const char* kDownloadCompleted = RoomNotifications::kDownloadCompleted;
  static constexpr const char* kDownloadFailed = RoomNotifications::kDownloadFailed;
  static constexpr const char* kIconDownloadCompleted = RoomNotifications::kIconDownloadCompleted;
  static constexpr const char* kIconDownloadFailed = RoomNotifications::kIconDownloadFailed;
  static constexpr const char* kEnterRoom = RoomNotifications::kEnterRoom;
  static constexpr const char* kReadyToUse = RoomNotifications::kReadyToUse;
  // Posted with the room when its bundle attempts are used up (it stays in state 0).
  static constexpr const char* kDownloadGaveUp = RoomNotifications::kDownloadGaveUp;
  static constexpr const char* kFolder = "Assets/BingoMachines/";

  // The process-wide manager, created on first use and never freed.
  static BingoMachineManager* GetInstance();
  // Drops the manager (its rooms, the busy flag) without touching files or
  // settings, so the next GetInstance() starts as a new run would. For tests
  // only, while no download runs; pointers to the old rooms become invalid.
  static void discardForTesting();

  virtual engine::Dictionary* getMachines() const { return machines_; }
  virtual void setMachines(engine::Dictionary* machines);  // retaining

  // Already initialised: posts kInitCompleted at once. Else keeps the base URL,
  // creates the documents folder "Assets/BingoMachines/" and calls the backend.
  void InitBingoMachineManager(const std::string& baseURL);
  // The backend's answers (reply: the "result", or the failure's status text).
  void ServerResponseSuccess(engine::Object* reply);
  void ServerResponseFailure(engine::Object* reply);

  // busy = some room is in state 1 or 5; returns it.
  bool RefereshAndUpdateState();
  bool getBusy() const { return busy_; }
  void setBusy(bool busy) { busy_ = busy; }
  bool getInitialised() const { return initialised_; }
  const std::string& GetBaseURL() const { return baseURL_; }

  // The rooms in server order (BingoMachines), and one by index or name (null when absent).
  engine::Array* GetMachinesInOrder() const { return ordered_; }
  BingoMachines* GetMachineAtIndex(int index) const;
  BingoMachines* GetMachineWithName(const std::string& name) const;

  // Notification handlers: the object is the room.
  void DownloadCompleted(engine::Object* room);
  void DownloadFailed(engine::Object* room);
  void IconDownloadCompleted(engine::Object* room);
  void IconDownloadFailed(engine::Object* room);

 private:
  BingoMachineManager();
  ~BingoMachineManager() override;

  std::string baseURL_;
  bool initialised_ = false;
  bool busy_ = false;
  engine::Dictionary* machines_ = nullptr;  // by name, retained
  engine::Array* ordered_ = nullptr;        // server order, retained
};

}  // namespace gvb
