/*
 * Keeps one retained dictionary for the whole process and looks up entries of its "content"
 * dictionary. A "content" of another type counts as missing: the cast gives null, and so does the
 * lookup.
 */
#include "game/session/GameData.h"

#include "engine/ThreadCheck.h"

namespace gvb {

GameData::GameData() : gameData_(engine::Dictionary::createRetained()) {}

GameData* GameData::GetInstance() {
  QND_ASSERT_MAIN_THREAD();
  static GameData* instance = new GameData();
  return instance;
}

void GameData::setGameData(engine::Dictionary* gameData) { engine::assignRetained(gameData_, gameData); }

engine::Object* GameData::GetSheetData(const std::string& name) const {
  auto* content = gameData_ ? dynamic_cast<engine::Dictionary*>(gameData_->objectForKey("content")) : nullptr;
  return content ? content->objectForKey(name) : nullptr;
}

void GameData::StoreGameData(engine::Dictionary* /*dictionary*/) { gameDataLoaded_ = true; }

}  // namespace gvb
