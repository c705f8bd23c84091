/*
 * Shows the players of a round as a scrolling list. SetObject and SetFrame first store the
 * layout's template positions and the visible area; ShowLeaderBoard then builds rows from the
 * round state, ranked ids first with place and reward, followed by the ids of the player map. Rows
 * are not edited when ranks change but thrown away and rebuilt, which also picks up pictures
 * downloaded since. Draw does the scrolling as well, moving every row by the current offset on
 * each frame.
 */
#include "game/roundscreen/LeaderBoard.h"

#include <cctype>

#include "engine/Dictionary.h"
#include "engine/Log.h"
#include "framework/EngineUtils.h"
#include "framework/GLUtils.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDNotificationCenter.h"
#include "framework/QNDString.h"
#include "framework/QNDTextureCache.h"
#include "framework/QNDUtils.h"
#include "game/lobby/ProfilePicLoader.h"
#include "game/rooms/DownloadManager.h"
#include "game/rooms/RoomNotifications.h"
#include "game/round/PlayingUserInfo.h"
#include "game/round/QNDGVBGameManager.h"
#include "game/round/RoundNotifications.h"
#include "game/session/GameUtil.h"
#include "game/session/RewardVO.h"

namespace gvb {

namespace {

using quandor::QNDBMFontLabel;
using quandor::QNDFileSaverAdapter;
using quandor::QNDNotificationCenter;

constexpr const char* kFont = "tahomaBD_56";
constexpr const char* kSocialFolder = "Assets/FBPic";
constexpr const char* kAvatarFolder = "Assets/AvatarPic";

QNDNotificationCenter* centre() { return QNDNotificationCenter::sharedNotificationCenter(); }

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

bool allDigits(const std::string& s) {
  if (s.empty()) return false;
  // The unsigned type matters: passing a negative char to isdigit is undefined behaviour, and
  // bytes of non-ASCII text can be negative.
  for (unsigned char c : s)
    if (!std::isdigit(c)) return false;
  return true;
}

// An id from another player that can name one file in a folder: letters,
// digits and "_-.@" only, and no "..".
bool isSafeFileId(const std::string& id) {
  // The id becomes part of a file path in PictureFor. A single dot is accepted, so the pair needs
  // its own test: "a.b" passes and "a..b" is refused. An empty id is refused too.
  if (id.empty() || id.find("..") != std::string::npos) return false;
  for (unsigned char c : id)
    if (!std::isalnum(c) && c != '_' && c != '-' && c != '.' && c != '@') return false;
  return true;
}

// The caller owns the label. Its starting text "0" stays visible until SetText is called, which is
// what the coin and energy labels show on rows that never get SetFigures.
QNDBMFontLabel* makeLabel(float scale, int alignment) {
  auto* label = new QNDBMFontLabel(kFont, "0", 100, alignment);
  label->SetScalingFactor(scale);
  label->SetColor(0, 0, 0, 1);
  return label;
}

// The reward of the place at index (0: first).
RewardVO* placeReward(int index) {
  GameUtil* state = GameUtil::GetInstance();
  switch (index) {
    case 0:
      return state->GetRewardWinner1();
    case 1:
      return state->GetRewardWinner2();
    case 2:
      return state->GetRewardWinner3();
    default:
      return state->GetRewardWinnerRest();
  }
}

// Device factor: 4 on HD tablets, else 2 on HD displays, else 1.
float displayFactor(bool tabletOnly) {
  const quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  const bool hdTablet = e->getIsHDDisplay() && e->getIsIPad();
  // In this mode only HD tablets are doubled. SetSwipeSpeed multiplies by 2 again, so on HD
  // displays its total is 4 or 2, the same as the other mode returns.
  if (tabletOnly) return hdTablet ? 2.0f : 1.0f;
  return hdTablet ? 4.0f : (e->getIsHDDisplay() ? 2.0f : 1.0f);
}

}  // namespace

// ---- Row.

LeaderBoardPicture LeaderBoardCell::PictureFor(const PlayingUserInfo& player) {
  LeaderBoardPicture p;
  const std::string& id = player.getId();
  if (!player.getHasUnderscoreId() && player.getAvatar() == 0) {
    if (!isSafeFileId(id)) return p;
    p.file = std::string(kSocialFolder) + "/" + id + "-hd.jpeg";
    p.download = allDigits(id);
    p.scale = 1.1f;
  } else if (player.getAvatar() != -1) {
    p.file = std::string(kAvatarFolder) + "/" + std::to_string(player.getAvatar()) + "-hd.png";
    p.scale = 0.5f;
  }
  return p;
}

LeaderBoardCell::LeaderBoardCell(const PlayingUserInfo* player, const std::string& baseFrame,
                                 float pictureWidth, float pictureHeight, float pictureX, float pictureY,
                                 const std::string& rankHolderFrame)
    : playerId_(player->getId()),
      name_(makeLabel(0.25f, QNDBMFontLabel::kAlignLeft)),
      coins_(makeLabel(0.3f, QNDBMFontLabel::kAlignCenter)),
      energy_(makeLabel(0.3f, QNDBMFontLabel::kAlignCenter)),
      rank_(makeLabel(0.3f, QNDBMFontLabel::kAlignCenter)),
      picture_(new ProfilePicLoader(pictureWidth, pictureHeight + 5, false)),
      rankHolder_(new quandor::QNDBasicObject()) {
  if (!baseFrame.empty()) {
    LoadFrameWithName(baseFrame);
    SetTexture(quandor::QNDTextureCache::GetTextureWithName(GetTextureName()));
  }
  // Name and rank are filled here; the rank and its holder stay hidden until ShowRank, which also
  // replaces this number with the place in the list.
  name_->SetText(player->getFirstName());
  rank_->SetText(std::to_string(player->getLeaderBoardIndex()));
  rank_->SetVisible(false);
  if (!rankHolderFrame.empty()) {
    rankHolder_->LoadFrameWithName(rankHolderFrame);
    rankHolder_->SetTexture(quandor::QNDTextureCache::GetTextureWithName(rankHolder_->GetTextureName()));
  }
  rankHolder_->SetVisible(false);
  picture_->SetCenter(pictureX, pictureY);
  engine::log("friend id %s", playerId_.c_str());

  const LeaderBoardPicture p = PictureFor(*player);
  // Everything but the picture is already set up, so leaving early still gives a complete row.
  if (p.file.empty()) return;
  const std::string folder = p.file.substr(0, p.file.rfind('/'));
  // The parent folder comes first, because the picture folder is created inside it.
  QNDFileSaverAdapter::CreateFolderInPath(QNDFileSaverAdapter::GetFilePathInDocuments("Assets"));
  QNDFileSaverAdapter::CreateFolderInPath(QNDFileSaverAdapter::GetFilePathInDocuments(folder));
  const std::string path = QNDFileSaverAdapter::GetFilePathInDocuments(p.file);
  // Queuing does not wait for the file. If it is not on disk yet, the test below fails and this
  // row stays without a picture; a row built later finds it.
  if (p.download) {
    engine::log("filename to download %s", path.c_str());
    DownloadManager* queue = DownloadManager::GetInstance();
    queue->AddFilesToDownload(GameUtil::SocialPictureUrl(playerId_), path, DownloadHolder::kAnySize);
    queue->InitDownLoad();
  } else if (folder == std::string(kAvatarFolder)) {
    engine::log("filename to load %s", path.c_str());
  }
  if (QNDFileSaverAdapter::FileExistAtPath(path)) {
    picture_->SetImage(path);
    picture_->SetScaleY(p.scale);
    if (quandor::QNDBasicObject* shown = picture_->GetPicture()) shown->SetScaleX(p.scale);
  }
}

// Each of these was created in the constructor's initialiser list and is owned by the row, so none
// can be null.
LeaderBoardCell::~LeaderBoardCell() {
  for (quandor::QNDBasicObject* o :
       std::initializer_list<quandor::QNDBasicObject*>{name_, coins_, energy_, rank_, picture_, rankHolder_})
    o->release();
}

void LeaderBoardCell::UpdatePositions(float offset, const engine::Point& name, const engine::Point& coins,
                                      const engine::Point& energy, const engine::Point& picture,
                                      const engine::Point& rank) {
  // The name takes its x from the row itself and not from the template, so the row's SetCenter
  // must run before this method, as place() does. The other parts keep their template x and move
  // only in y.
  name_->SetOrigin(engine::Point(GetX() + 2, name.y - offset));
  coins_->SetOrigin(engine::Point(coins.x, coins.y - offset));
  energy_->SetOrigin(engine::Point(energy.x, energy.y - offset));
  rank_->SetOrigin(engine::Point(rank.x, rank.y - offset));
  rankHolder_->SetCenter(rank.x, rank.y - offset);
  picture_->SetCenter(picture.x, picture.y - offset);
}

// Place counts from 1. The number turns white because it is drawn on top of the holder, which
// becomes visible with it.
void LeaderBoardCell::ShowRank(int place) {
  rankHolder_->SetVisible(true);
  rank_->SetVisible(true);
  rank_->SetText(std::to_string(place));
  rank_->SetColor(1, 1, 1, 1);
}

void LeaderBoardCell::SetFigures(const std::string& coins, const std::string& energy) {
  coins_->SetText(coins);
  energy_->SetText(energy);
}

void LeaderBoardCell::Draw() {
  QNDBasicObject::Draw();
  name_->Draw();
  coins_->Draw();
  energy_->Draw();
  picture_->Draw();
  // The holder is drawn before the number so that it lies behind it.
  if (rankHolder_->IsVisible()) rankHolder_->Draw();
  if (rank_->IsVisible()) rank_->Draw();
}

// ---- List.

LeaderBoard::LeaderBoard(QNDGVBGameManager* session) : session_(session), rows_(new engine::Array()) {
  // The notification centre calls back into this object, so each of the three registrations has a
  // matching removal in the destructor.
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(LeaderBoard::PlayerLeaderBoardUpdate),
                        RoundNotifications::kPlayerRankUpdate);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(LeaderBoard::LoadProfilePic),
                        RoomNotifications::kQueueCompleted);
  centre()->addObserver(this, ENGINE_OBJECT_HANDLER(LeaderBoard::LoadGuestPic),
                        RoomNotifications::kQueueNoMoreFiles);
}

LeaderBoard::~LeaderBoard() {
  centre()->removeObserver(this, RoundNotifications::kPlayerRankUpdate);
  centre()->removeObserver(this, RoomNotifications::kQueueCompleted);
  centre()->removeObserver(this, RoomNotifications::kQueueNoMoreFiles);
  rows_->release();
  engine::safeRelease(toggle_);
}

QNDGVBGameManager* LeaderBoard::session() const {
  return session_ ? session_ : QNDGVBGameManager::GetInstance();
}

// Template parts by name: "Base", "PlayerName", "CoinTextBox",
// "EnergyTextBox", "Image", "RankTextBox", "RankHolder".
void LeaderBoard::SetObject(const std::string& name, int x, int y, int width, int height) {
  const engine::Point at(static_cast<float>(x), static_cast<float>(y));
  if (contains(name, "Base")) {
    baseFrame_ = name;
    base_ = at;
  } else if (contains(name, "PlayerName")) {
    nameFrame_ = name;
    namePoint_ = at;
  } else if (contains(name, "CoinTextBox")) {
    coinFrame_ = name;
    coinPoint_ = at;
  } else if (contains(name, "EnergyTextBox")) {
    energyFrame_ = name;
    energyPoint_ = at;
  } else if (contains(name, "Image")) {
    imageFrame_ = name;
    picturePoint_ = at;
    pictureX_ = at.x;
    pictureY_ = at.y;
    engine::log("x is %d   y is %d", x, y);
    pictureWidth_ = static_cast<float>(width);
    pictureHeight_ = static_cast<float>(height);
  } else if (contains(name, "RankTextBox")) {
    rankFrame_ = name;
    rankPoint_ = at;
  } else if (contains(name, "RankHolder")) {
    rankHolderFrame_ = name;
    rankHolderY_ = at.y;
  }
}

void LeaderBoard::SetFrame(const std::string& name, int x, int y, int width, int height) {
  LoadFrameWithName(name);
  SetTexture(quandor::QNDTextureCache::GetTextureWithName(GetTextureName()));
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  SetCenter(fx, fy);
  // Frame sizes are twice the layout units, so half the size centred on the point is the visible
  // area. For y = 200 and height = 400 it runs from 100 to 300. The same rectangle clips the
  // drawing, tests touches and sets the scroll limit.
  clip_ = engine::Rect(fx - width / 4.0f, fy - height / 4.0f, width / 2.0f, height / 2.0f);
}

void LeaderBoard::SetToggleButton(quandor::QNDBasicObject* button) {
  engine::assignRetained(toggle_, button);
}

// Also serves as a refresh: calling it while shown rebuilds the rows from the current round state.
// Without a player map, no row can be built.
void LeaderBoard::ShowLeaderBoard() {
  shown_ = true;
  engine::Array* ranks = session()->GetBingoGameData()->GetRanks();
  engine::Dictionary* players = session()->GetBingoGameData()->GetPlayers();
  ArrangePlayer(ranks, players ? players->allKeys() : std::vector<std::string>());
}

// Arranging nothing empties the list and frees the rows with their pictures.
// PlayerLeaderBoardUpdate then does nothing until the list is shown again.
void LeaderBoard::HideLeaderBoard() {
  shown_ = false;
  ArrangePlayer(nullptr, {});
}

bool LeaderBoard::ContainsPoint(float x, float y) const { return clip_.containsPoint(engine::Point(x, y)); }

// Sets the speed rather than adding to it, so the latest swipe movement replaces what was left of
// the previous one.
void LeaderBoard::SetSwipeSpeed(int speed) {
  scrollVelocity_ = static_cast<float>(speed) * displayFactor(true) *
                    quandor::EngineUtils::GetInstance()->getResolutionHandler() * 2.0f;
}

void LeaderBoard::place(LeaderBoardCell* row, float offset) const {
  row->SetCenter(base_.x, base_.y - offset);
  row->UpdatePositions(offset, namePoint_, coinPoint_, energyPoint_, picturePoint_, rankPoint_);
}

// Rebuilds all rows. The scroll offset is not reset, so a refresh keeps the reader's position.
void LeaderBoard::ArrangePlayer(engine::Array* rankedIds, const std::vector<std::string>& allIds) {
  rows_->removeAllObjects();
  engine::Dictionary* players = session()->GetBingoGameData()->GetPlayers();
  auto playerOf = [players](const std::string& id) -> PlayingUserInfo* {
    return players ? dynamic_cast<PlayingUserInfo*>(players->objectForKey(id)) : nullptr;
  };
  // Counts the rows added so far and drives everything tied to position: offset, place and reward.
  // It grows only when a row is added, so an id without a player leaves no gap in the list.
  int a = 0;
  auto addRow = [&](PlayingUserInfo* player) {
    auto* row = new LeaderBoardCell(player, baseFrame_, pictureWidth_, pictureHeight_, pictureX_, pictureY_,
                                    rankHolderFrame_);
    rowHeight_ = row->GetHeight();
    row->SetOffset(rowHeight_ * static_cast<float>(a));
    place(row, row->GetOffset());
    rows_->addObject(row);
    // The array keeps the row alive, so the pointer returned below stays valid until the rows are
    // next cleared.
    row->release();
    return row;
  };
  if (rankedIds) {
    for (engine::Object* o : *rankedIds) {
      auto* id = dynamic_cast<quandor::QNDString*>(o);
      PlayingUserInfo* player = id ? playerOf(id->stringValue()) : nullptr;
      if (!player) {
        engine::log("LeaderBoard: ranked player %s not in the room, row skipped",
                    id ? id->stringValue().c_str() : "?");
        continue;
      }
      LeaderBoardCell* row = addRow(player);
      // Position 0 is shown as place 1, while placeReward takes the position itself.
      row->ShowRank(a + 1);
      RewardVO* reward = placeReward(a);
      row->SetFigures(quandor::QNDUtils::FormatNumberWithComma(reward ? reward->getCoins() : 0),
                      quandor::QNDUtils::FormatNumberWithComma(reward ? reward->getEnergy() : 0));
      ++a;
    }
  }
  for (const std::string& id : allIds) {
    if (PlayingUserInfo* player = playerOf(id)) {
      addRow(player);
      ++a;
    }
  }
  const float last = rows_->count() ? static_cast<LeaderBoardCell*>(rows_->lastObject())->GetOffset() : 0;
  // The offset at which the last row reaches the bottom of the visible area. Ten rows of height 40
  // put the last one at 360; with an area 200 high that gives 360 - (200 - 40) = 200, before the
  // display factors are applied.
  scrollLimit_ = (last - (clip_.size.height - rowHeight_)) * displayFactor(false) *
                 quandor::EngineUtils::GetInstance()->getResolutionHandler();
}

// One step per drawn frame. A velocity of 20 moves the list by 20, 18, 16.2 and so on, nearly 200
// in total. Past either end, 9% of the excess is taken back each frame: with a limit of 100, an
// offset of 150 becomes 145.5, and -50 becomes -45.5. The list can thus overshoot and glide back.
void LeaderBoard::Scroll() {
  scrollOffset_ += scrollVelocity_;
  scrollVelocity_ *= 0.9f;
  if (scrollOffset_ < 0)
    scrollOffset_ -= scrollOffset_ * 0.09f;
  else if (scrollOffset_ > scrollLimit_)
    scrollOffset_ -= (scrollOffset_ - scrollLimit_) * 0.09f;
}

void LeaderBoard::Draw() {
  if (!shown_) return;
  QNDBasicObject::Draw();
  // Drawn before clipping starts, so the button may lie outside the row area.
  if (toggle_) toggle_->Draw();
  quandor::GLUtils::EnableClippingInRect(clip_.origin.x, clip_.origin.y, clip_.size.width, clip_.size.height);
  Scroll();
  for (engine::Object* o : *rows_) {
    auto* row = static_cast<LeaderBoardCell*>(o);
    // Row offsets stay fixed; the scroll is subtracted only when placing, so no rounding error
    // builds up in the rows.
    place(row, row->GetOffset() - scrollOffset_);
    row->Draw();
  }
  quandor::GLUtils::DisableClipping();
}

void LeaderBoard::refresh() {
  ShowLeaderBoard();
  GameUtil::GetInstance()->PlayAudioEffects("winCommon.mp3", false);
}

// Ignored while the list is hidden or empty, so neither rows nor sound are produced for a panel
// that is not on screen.
void LeaderBoard::PlayerLeaderBoardUpdate(engine::Object*) {
  if (rows_->count() > 0 && shown_) refresh();
}

void LeaderBoard::LoadProfilePic(engine::Object*) {
  // Spreads out the rebuilds while many pictures arrive. Counting from 0, the first 21
  // notifications only raise the counter, and the 22nd resets it and refreshes. The refresh goes
  // through PlayerLeaderBoardUpdate, so a hidden list is still not rebuilt.
  if (downloads_ > 20) {
    downloads_ = 0;
    PlayerLeaderBoardUpdate(nullptr);
  } else {
    ++downloads_;
  }
}

}  // namespace gvb
