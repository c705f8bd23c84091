// One quest tag: a record of the game-data sheet "questTags" ("id",
// "description"). The session state keeps them by id. Main thread only.
#pragma once

#include <string>

#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class QuestTagsVO : public zephrin::ZPBasicVO {
 public:
  void SetVOVariables() override;
  void SetVODictionary() override {}

  const std::string& getId() const { return id_; }
  const std::string& getDescription() const { return description_; }

 private:
  std::string id_;
  std::string description_;
};

}  // namespace gvb
