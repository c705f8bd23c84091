// The round screen's ranking list, sharing its place with the called-number
// chart: the round's bingo winners in bingo order with their place and place
// reward, then every player of the room, each row with a name, coins and
// energy figures and a picture. The list scrolls vertically with a flick and
// springs back at its ends.
//
// Ownership: owns its rows, frame and template; players are looked up in the
// session's round state each time the list is arranged. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/Array.h"
#include "engine/Geometry.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDBasicObject.h"

namespace gvb {

class PlayingUserInfo;
class ProfilePicLoader;
class QNDGVBGameManager;

// Where a player's picture comes from (paths relative to the documents
// folder; empty when there is none).
struct LeaderBoardPicture {
  std::string file;
  bool download = false;  // fetch the social network's picture into file
  float scale = 1.0f;     // the scale the picture is shown at
};

// One row: the base frame with the name, coins, energy and rank labels, the
// picture and the rank holder (hidden unless ranked).
class LeaderBoardCell : public quandor::QNDBasicObject {
 public:
  LeaderBoardCell(const PlayingUserInfo* player, const std::string& baseFrame, float pictureWidth,
                  float pictureHeight, float pictureX, float pictureY, const std::string& rankHolderFrame);
  ~LeaderBoardCell() override;

  // The picture rule: a social-network player (no underscore id, avatar 0)
  // gets "Assets/FBPic/<id>-hd.jpeg", fetched for an all-digit id; an id
  // that is not one safe file name gets none. Avatar n gets
  // "Assets/AvatarPic/<n>-hd.png"; a guest (avatar -1) none.
  static LeaderBoardPicture PictureFor(const PlayingUserInfo& player);

  void UpdatePositions(float offset, const engine::Point& name, const engine::Point& coins,
                       const engine::Point& energy, const engine::Point& picture, const engine::Point& rank);
  // Shows the rank holder and the place in white.
  void ShowRank(int place);
  void SetFigures(const std::string& coins, const std::string& energy);
  void Draw() override;

  float GetOffset() const { return offset_; }
  void SetOffset(float offset) { offset_ = offset; }
  const std::string& GetPlayerId() const { return playerId_; }
  quandor::QNDBMFontLabel* GetNameLabel() const { return name_; }
  quandor::QNDBMFontLabel* GetCoinsLabel() const { return coins_; }
  quandor::QNDBMFontLabel* GetEnergyLabel() const { return energy_; }
  quandor::QNDBMFontLabel* GetRankLabel() const { return rank_; }
  quandor::QNDBasicObject* GetRankHolder() const { return rankHolder_; }
  ProfilePicLoader* GetPicture() const { return picture_; }

 private:
  std::string playerId_;
  quandor::QNDBMFontLabel* name_ = nullptr;
  quandor::QNDBMFontLabel* coins_ = nullptr;
  quandor::QNDBMFontLabel* energy_ = nullptr;
  quandor::QNDBMFontLabel* rank_ = nullptr;
  ProfilePicLoader* picture_ = nullptr;
  quandor::QNDBasicObject* rankHolder_ = nullptr;
  float offset_ = 0;
};

class LeaderBoard : public quandor::QNDBasicObject {
 public:
  // session: whose round state is listed (null: the process-wide session).
  explicit LeaderBoard(QNDGVBGameManager* session = nullptr);
  ~LeaderBoard() override;

  // One layout object of type "rank" (the row template).
  void SetObject(const std::string& name, int x, int y, int width, int height);
  // The "LeaderBoardBorder" frame; its rectangle is the clip rectangle.
  void SetFrame(const std::string& name, int x, int y, int width, int height);
  void SetToggleButton(quandor::QNDBasicObject* button);
  void ShowLeaderBoard();
  void HideLeaderBoard();
  bool ContainsPoint(float x, float y) const;
  void SetSwipeSpeed(int speed);
  // Ranked rows first (with place and reward), then every player; a ranked
  // id that is not among the room's players is left out.
  void ArrangePlayer(engine::Array* rankedIds, const std::vector<std::string>& allIds);
  // One scroll step: the offset moves by the velocity, which decays, and
  // springs back towards the limits.
  void Scroll();
  void Draw() override;

  // Notification handlers.
  void PlayerLeaderBoardUpdate(engine::Object*);
  void LoadProfilePic(engine::Object*);
  void LoadGuestPic(engine::Object*) {}

  bool IsShown() const { return shown_; }
  engine::Array* GetRows() const { return rows_; }
  float GetScrollOffset() const { return scrollOffset_; }
  void SetScrollOffset(float offset) { scrollOffset_ = offset; }
  float GetScrollVelocity() const { return scrollVelocity_; }
  float GetScrollLimit() const { return scrollLimit_; }
  float GetRowHeight() const { return rowHeight_; }
  const engine::Rect& GetClip() const { return clip_; }

 private:
  QNDGVBGameManager* session() const;
  void refresh();
  void place(LeaderBoardCell* row, float offset) const;

  QNDGVBGameManager* session_;
  bool shown_ = false;
  quandor::QNDBasicObject* toggle_ = nullptr;
  engine::Rect clip_;
  engine::Array* rows_;
  float scrollOffset_ = 0, scrollVelocity_ = 0, scrollLimit_ = 0, rowHeight_ = 0;
  std::string baseFrame_, nameFrame_, coinFrame_, energyFrame_, imageFrame_, rankFrame_, rankHolderFrame_;
  engine::Point base_, namePoint_, coinPoint_, energyPoint_, picturePoint_, rankPoint_;
  float pictureX_ = 0, pictureY_ = 0, pictureWidth_ = 0, pictureHeight_ = 0, rankHolderY_ = 0;
  int downloads_ = 0;
};

}  // namespace gvb
