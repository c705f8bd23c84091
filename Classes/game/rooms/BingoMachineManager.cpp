/*
 * Fetches the room list, builds a BingoMachines object for each record and passes download results
 * back to the rooms. InitBingoMachineManager stores the base URL and sends the request;
 * ServerResponseSuccess fills ordered_ and machines_ with the same room objects, starts icon
 * downloads and announces completion. Later results arrive as notifications whose object is the
 * room, and the handlers call the matching method on it. The busy_ flag is shared with the rooms:
 * they set it when a bundle download starts, and it can be recomputed from their states.
 */
#include "game/rooms/BingoMachineManager.h"

#include <json/json.h>

#include <map>
#include <set>
#include <string>

#include "engine/Log.h"
#include "framework/EngineUtils.h"
#include "framework/JSONRPCClient.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/ZPGenericUtils.h"
#include "game/session/TournamentVO.h"
#include "publisher/gamedata/ZPGameDataManager.h"
#include "publisher/userdata/ZPUserDataManager.h"

namespace gvb {

using quandor::QNDNotificationCenter;

namespace {

BingoMachineManager* instance = nullptr;

std::string quoted(const std::string& text) { return Json::valueToQuotedString(text.c_str()); }

struct Observed {
  const char* name;
  void (BingoMachineManager::*handler)(engine::Object*);
};

// One table drives both adding and removing observers, so an entry added here is also unregistered
// in the destructor.
const Observed kObserved[] = {
    {BingoMachineManager::kDownloadCompleted, &BingoMachineManager::DownloadCompleted},
    {BingoMachineManager::kDownloadFailed, &BingoMachineManager::DownloadFailed},
    {BingoMachineManager::kIconDownloadCompleted, &BingoMachineManager::IconDownloadCompleted},
    {BingoMachineManager::kIconDownloadFailed, &BingoMachineManager::IconDownloadFailed},
};

}  // namespace

BingoMachineManager* BingoMachineManager::GetInstance() {
  if (!instance) instance = new BingoMachineManager();
  return instance;
}

void BingoMachineManager::discardForTesting() {
  if (!instance) return;
  // The destructor removes the observers, so later download notifications no longer reach the old
  // manager.
  instance->release();
  instance = nullptr;
}

BingoMachineManager::BingoMachineManager() {
  machines_ = engine::Dictionary::createRetained();
  ordered_ = engine::Array::createRetained();
  for (const Observed& o : kObserved)
    QNDNotificationCenter::sharedNotificationCenter()->addObserver(
        this, static_cast<engine::ObjectHandler>(o.handler), o.name);
}

BingoMachineManager::~BingoMachineManager() {
  for (const Observed& o : kObserved)
    QNDNotificationCenter::sharedNotificationCenter()->removeObserver(this, o.name);
  engine::safeRelease(machines_);
  engine::safeRelease(ordered_);
}

void BingoMachineManager::setMachines(engine::Dictionary* machines) {
  engine::assignRetained(machines_, machines);
}

void BingoMachineManager::InitBingoMachineManager(const std::string& baseURL) {
  if (initialised_) {
    QNDNotificationCenter::sharedNotificationCenter()->postNotification(kInitCompleted);
    return;
  }
  // Must be stored before the reply arrives, because each room puts this base in front of its
  // asset and icon paths while reading its record.
  baseURL_ = baseURL;
  quandor::QNDFileSaverAdapter::CreateFolderInPath(
      quandor::QNDFileSaverAdapter::GetFilePathInDocuments(kFolder));
  quandor::EngineUtils* display = quandor::EngineUtils::GetInstance();
  // Converts pixels to points: an HD window of 1536 by 2048 is sent as "768x1024", a non-HD one
  // unchanged.
  const int scale = display->getIsHDDisplay() ? 2 : 1;
  char size[32];
  std::snprintf(size, sizeof size, "%dx%d", display->windowWidth / scale, display->windowHeight / scale);
  quandor::ZPGenericUtils* device = quandor::ZPGenericUtils::GetInstance();
  quandor::JSONRPCClient::CallServerMethodWithParams(
      this, ENGINE_OBJECT_HANDLER(BingoMachineManager::ServerResponseSuccess), this,
      ENGINE_OBJECT_HANDLER(BingoMachineManager::ServerResponseFailure), kConfigMethod, quoted(size),
      quoted(device->GetOS()), quoted(device->GetVersionName()),
      quoted(zephrin::ZPUserDataManager::GetInstance()->GetUserIdWithPrefix()), "__null__");
}

void BingoMachineManager::ServerResponseSuccess(engine::Object* reply) {
  auto* result = dynamic_cast<engine::Dictionary*>(reply);
  auto* list = result ? dynamic_cast<engine::Array*>(result->objectForKey("machines")) : nullptr;
  if (!list) {
    engine::log("BingoMachineManager: the room list reply has no \"machines\" array");
    ServerResponseFailure(reply);
    return;
  }
  // Set only once a usable list is there, so after a failure InitBingoMachineManager can send the
  // request again.
  initialised_ = true;
  std::map<int, TournamentVO*> categories;
  engine::Array* records =
      zephrin::ZPGameDataManager::GetInstance()->GetVOArray<TournamentVO>("tournamentCategoriesMobile");
  for (engine::Object* o : *records) {
    auto* category = static_cast<TournamentVO*>(o);
    // emplace keeps the first record when two share an id.
    categories.emplace(category->getId(), category);
  }
  // Rooms may name the same icon file, which they stage in one place: only the
  // first of them fetches it, so that no two downloads write one file.
  std::set<std::string> iconsFetched;
  for (engine::Object* element : *list) {
    auto* record = dynamic_cast<engine::Dictionary*>(element);
    if (!record) continue;
    auto* room = new BingoMachines();  // autoreleased; the containers keep it
    room->InitWithDictionary(record);
    // The staged icon path is made here, and the duplicate test below compares that path, so this
    // must come first.
    room->CreateIconFolderAndFileURL();
    const bool iconWanted = room->getCurrentIconVersion() < room->getIconVersion();
    // If two rooms want the same staged file, the first insert succeeds and downloads while the
    // second fails and is skipped. A room whose icon is current never enters the set, so it cannot
    // block another room's download.
    if (!iconWanted || iconsFetched.insert(room->GetDownloadedIconPath()).second) room->DownloadIcon();
    ordered_->addObject(room);
    auto found = categories.find(room->GetCategory());
    // Must follow the reading of the record, since SetVOVariables clears the room's category. A
    // room with an unknown category keeps null.
    room->setTournamentVO(found == categories.end() ? nullptr : found->second);
    // Rooms sharing a name all stay in ordered_, but the name leads to just one of them.
    machines_->setObject(room, room->GetName());
  }
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(kInitCompleted);
}

void BingoMachineManager::ServerResponseFailure(engine::Object*) {
  QNDNotificationCenter::sharedNotificationCenter()->postNotification(kInitFailed);
}

bool BingoMachineManager::RefereshAndUpdateState() {
  // Rebuilds the flag from the rooms' states instead of trusting its old value, so a flag left set
  // by a finished transfer is corrected.
  busy_ = false;
  for (engine::Object* o : *ordered_) {
    int state = static_cast<BingoMachines*>(o)->getMachineStatus();
    if (state == BingoMachines::kDownloading || state == BingoMachines::kCopying) busy_ = true;
  }
  return busy_;
}

BingoMachines* BingoMachineManager::GetMachineAtIndex(int index) const {
  // The negative test comes first because a negative index cast to size_t would become a huge
  // number.
  if (index < 0 || static_cast<std::size_t>(index) >= ordered_->count()) return nullptr;
  return static_cast<BingoMachines*>(ordered_->objectAtIndex(index));
}

BingoMachines* BingoMachineManager::GetMachineWithName(const std::string& name) const {
  return dynamic_cast<BingoMachines*>(machines_->objectForKey(name));
}

void BingoMachineManager::DownloadCompleted(engine::Object* room) {
  // Cleared before the room is told, because a bundle that fails its check can start a new
  // download at once and set the flag again; clearing afterwards would wipe that out.
  busy_ = false;
  if (auto* machine = dynamic_cast<BingoMachines*>(room)) machine->MachineDownloadCompleted();
}

void BingoMachineManager::DownloadFailed(engine::Object* room) {
  // Same order as above: MachineDownloadFailed may retry immediately and set the flag for the new
  // transfer.
  busy_ = false;
  if (auto* machine = dynamic_cast<BingoMachines*>(room)) machine->MachineDownloadFailed();
}

void BingoMachineManager::IconDownloadCompleted(engine::Object* room) {
  // The flag is left alone, as icon transfers do not count as bundle downloads.
  if (auto* machine = dynamic_cast<BingoMachines*>(room)) machine->IconDownloadCompleted();
}

void BingoMachineManager::IconDownloadFailed(engine::Object* room) {
  if (auto* machine = dynamic_cast<BingoMachines*>(room)) machine->IconDownloadFailed();
}

}  // namespace gvb
