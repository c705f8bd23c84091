// The lobby's pure rules: the interstitial choice (never a modulo by zero)
// and the picture names profile pictures load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/lobby/ProfilePicLoader.h"
#include "game/lobby/RoomSelectionScreen.h"

namespace {

// Each row gives a candidate list, a random number and the expected pick, so the index is random %
// size: 2147483647 is odd and takes index 1 of two, while 12345 % 1 takes index 0 of one.
TEST(LobbyInterstitial, ChoosesByRandomModuloTheCandidatesAndNoneWithoutCandidates) {
  const std::vector<std::string> none, one = {"applovin"}, two = {"adcolonyInterstitial", "applovin"};
  struct Case {
    // Points into the vectors above, which outlive the table.
    const std::vector<std::string>* candidates;
    long random;
    std::string chosen;
  } cases[] = {
      {&none, 0, ""},
      {&none, 7, ""},  // no candidate: no ad, no division by zero
      {&one, 0, "applovin"},
      {&one, 12345, "applovin"},
      {&two, 0, "adcolonyInterstitial"},
      {&two, 1, "applovin"},
      {&two, 2, "adcolonyInterstitial"},
      {&two, 2147483647, "applovin"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gvb::ChooseLobbyInterstitial(*c.candidates, c.random), c.chosen)
        << c.candidates->size() << " candidates, random " << c.random;
}

// A dot counts as the start of an extension only after the last slash, so "dir.v2/pic" keeps its
// whole path as its name.
TEST(ProfilePicture, NameDropsTheExtensionAndEveryHdSuffix) {
  struct Case {
    const char* path;
    const char* name;
    const char* extension;
  } cases[] = {
      {"x-hd.png", "x", "png"},
      {"Assets/AvatarPic/av_1-hd.png", "Assets/AvatarPic/av_1", "png"},
      {"/docs/Assets/PlayerIcons/PI_42-hd.jpeg", "/docs/Assets/PlayerIcons/PI_42", "jpeg"},
      {"a-hd-hd.png", "a", "png"},
      {"plain", "plain", ""},
      {"dir.v2/pic", "dir.v2/pic", ""},
  };
  for (const Case& c : cases) {
    // Starts with a marker text, so the rows that expect an empty extension fail if PictureName
    // leaves the output untouched.
    std::string extension = "unset";
    EXPECT_EQ(gvb::ProfilePicLoader::PictureName(c.path, &extension), c.name) << c.path;
    EXPECT_EQ(extension, c.extension) << c.path;
  }
}

}  // namespace
