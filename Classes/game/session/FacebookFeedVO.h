// The texts of one social-network feed post, with its placeholders ({player}, {position}, ...).
// One record of the game-data sheet "feeds" (ZPGameDataManager::GetVOArray).
//
// A key that the record lacks reads as 0, false or "". Main thread.
#pragma once

#include <string>

#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class FacebookFeedVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  const std::string& getId() const { return id_; }
  const std::string& getName() const { return name_; }
  const std::string& getLink() const { return link_; }
  const std::string& getPicture() const { return picture_; }
  const std::string& getCaption() const { return caption_; }
  const std::string& getDescription() const { return description_; }
  const std::string& getActions() const { return actions_; }

 private:
  std::string id_;
  std::string name_;
  std::string link_;
  std::string picture_;
  std::string caption_;
  std::string description_;
  std::string actions_;
};

}  // namespace gvb
