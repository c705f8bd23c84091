// One entry of a room's sound configuration: a looping (or single) track "name", or a track "playOnce" played
// once.
//
// A key that the record lacks reads as 0, false or "". Main thread.
#pragma once

#include <string>

#include "publisher/gamedata/ZPBasicVO.h"

namespace gvb {

class BingoAudioVO : public zephrin::ZPBasicVO {
 public:
  // Reads the members from the record, in key order.
  void SetVOVariables() override;
  void SetVODictionary() override {}

  const std::string& getName() const { return name_; }
  bool getShouldLoop() const { return shouldLoop_; }
  const std::string& getPlayOnce() const { return playOnce_; }

  // Set when "playOnce" is empty: the entry is a track that may loop.
  bool getIsLoopingEntry() const { return isLoopingEntry_; }
  // "name" for a looping entry, otherwise the "playOnce" track.
  const std::string& GetAudioName() const { return isLoopingEntry_ ? name_ : playOnce_; }
  // "shouldLoop" for a looping entry, otherwise false.
  bool ShouldLoopMusic() const { return isLoopingEntry_ && shouldLoop_; }

 private:
  std::string name_;
  bool shouldLoop_ = false;
  std::string playOnce_;
  bool isLoopingEntry_ = false;
};

}  // namespace gvb
