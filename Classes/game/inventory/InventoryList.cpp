/*
 * Shared helpers for the inventory tabs: scrolling, downloaded pictures, the player header and
 * switching tabs. A scrolling tab sets a limit in scaled units, feeds swipes into the velocity and
 * calls Step as it draws. Picture helpers work on a path without extension, which serves both as
 * the file's stem and as the texture cache's key, so a picture and its path have to be kept
 * together until release. The header creates its parts as the layout names them, and tolerates
 * parts that were never created.
 */
#include "game/inventory/InventoryList.h"

#include <cmath>
#include <cstdio>

#include "engine/Log.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBMFontLabel.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDScreenManager.h"
#include "framework/QNDTextureCache.h"
#include "game/inventory/InventoryAchievementScreen.h"
#include "game/inventory/InventoryCollectablesScreen.h"
#include "game/inventory/InventoryCustomizeScreen.h"
#include "game/inventory/InventoryOverviewScreen.h"
#include "game/lobby/ProfilePicLoader.h"
#include "game/session/GVBUserData.h"
#include "game/session/GameUtil.h"
#include "game/startup/StartupLights.h"

namespace gvb {

// The second check overrides the first rather than multiplying it: with both flags set the factor
// is 4, not 8, before the resolution handler is applied.
float InventoryScaleFactor() {
  quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  float factor = 1;
  if (e->getIsHDDisplay()) factor = 2;
  if (e->getIsHDIpad()) factor = 4;
  return factor * e->getResolutionHandler();
}

// One call is one animation step. Velocity loses a tenth each time, so a speed of 10 moves the
// list 10, then 9, then 8.1, approaching 100 in total.
void InventoryScroll::Step() {
  offset += velocity;
  velocity *= 0.9f;
  // A list shorter than its clip has a negative limit: it rests at 0 rather
  // than settling between 0 and the limit.
  const float bottom = limit > 0 ? limit : 0;
  // Past either end the list springs back by 9% of the overshoot per step: -100 becomes -91, and
  // 200 with a limit of 100 becomes 191. Overshooting is allowed, so offset is not confined to the
  // range.
  if (offset < 0) offset += (0 - offset) * 0.9f / 10;
  if (offset > bottom) offset += (bottom - offset) * 0.9f / 10;
}

// Equals the height of all rows minus the clip, scaled. Six rows of 80 in a clip of 300 at scale 2
// give (400 - 220) * 2 = 360; two rows give -280, which Step treats as 0.
float RowListScrollLimit(float rowHeight, int rows, float clipHeight, float scale) {
  return (rowHeight * static_cast<float>(rows - 1) - (clipHeight - rowHeight)) * scale;
}

// Maps a fraction from 0 to 1 onto the frames, with the last one reserved for full. With 21 frames
// a step is 5 percent, so 0.5 gives frame 10 and 1.0 gives frame 20. Fewer than two frames return
// early, which also avoids dividing by zero; values outside the range end on the first or last
// frame.
int LevelBarFrame(float progression, int frameCount) {
  if (frameCount < 2) return 0;
  const int p = static_cast<int>(std::floor(progression * 100));
  const double step = 100.0 / static_cast<double>(frameCount - 1);
  int frame = static_cast<int>(std::floor(static_cast<double>(p) / step));
  if (frame < 0) frame = 0;
  if (frame > frameCount - 1) frame = frameCount - 1;
  return frame;
}

bool InventoryRectContains(const engine::Rect& rect, int x, int y) {
  return rect.containsPoint(engine::Point(static_cast<float>(x), static_cast<float>(y)));
}

// Keeps the part after the last slash and cuts it at its last dot: "x/rooms/den.v2.png" becomes
// "den.v2". The extension is left off because LoadInventoryPicture adds ".png" itself. An address
// ending in a slash, or a name such as ".png", leaves nothing and gives an empty path, which the
// loader refuses.
std::string InventoryPicturePath(const std::string& folder, const std::string& url) {
  std::string name = url;
  const std::size_t slash = name.rfind('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  if (name == "." || name == "..") return "";
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  if (name.empty()) return "";
  return quandor::QNDFileSaverAdapter::GetFilePathInDocuments("Assets/" + folder + "/" + name);
}

// The frame has to be loaded first, because the texture is looked up by the name that the frame
// sets.
void ShowInventoryFrame(quandor::QNDBasicObject* object, const std::string& frame) {
  object->LoadFrameWithName(frame);
  object->SetTexture(quandor::QNDTextureCache::GetTextureWithName(object->GetTextureName()));
}

// The caller owns the returned reference.
quandor::QNDBasicObject* NewInventoryFrameObject(const std::string& frame) {
  auto* o = new quandor::QNDBasicObject();
  ShowInventoryFrame(o, frame);
  return o;
}

// On failure the object is left unchanged. On success the texture stays in the cache under path,
// and the caller has to give it back with ReleaseInventoryPicture.
bool LoadInventoryPicture(quandor::QNDBasicObject* object, const std::string& path) {
  if (!object || path.empty() || !quandor::QNDFileSaverAdapter::FileExistAtPath(path + ".png")) return false;
  quandor::QNDTexture2D* texture = quandor::QNDTextureCache::LoadTexture(path, false, "png");
  if (!texture || !texture->getTexture()) {
    // The failed cache entry is dropped along with the file, so the next call stops at the
    // existence check instead of trying the same data again.
    quandor::QNDTextureCache::UnloadTexture(path);
    engine::log("Inventory: the picture %s.png does not load; deleted", path.c_str());
    std::remove((path + ".png").c_str());
    return false;
  }
  // Half the pixel size: a 256 by 128 picture is shown as 128 by 64.
  const float w = static_cast<float>(texture->getTexture()->pixelsWide()) / 2;
  const float h = static_cast<float>(texture->getTexture()->pixelsHigh()) / 2;
  object->SetAnimated(false);
  object->InitializeSimple(0, 0, w, h, texture);
  return true;
}

void ReleaseInventoryPicture(const std::string& path) {
  if (!path.empty()) quandor::QNDTextureCache::UnloadTexture(path);
}

// Loads into a new object first, so a failure leaves the old picture and its path in place. Both
// references change together, because the path is needed later to unload the texture.
bool ReplaceInventoryPicture(quandor::QNDBasicObject*& picture, std::string& picturePath,
                             const std::string& path) {
  auto* loaded = new quandor::QNDBasicObject();
  if (!LoadInventoryPicture(loaded, path)) {
    loaded->release();
    return false;
  }
  if (picture) {
    ReleaseInventoryPicture(picturePath);
    picture->release();
  }
  picture = loaded;
  picturePath = path;
  return true;
}

// ---- The player header.

InventoryPlayerHeader::~InventoryPlayerHeader() {
  engine::safeRelease(levelBar_);
  engine::safeRelease(picture_);
  engine::safeRelease(levelLabel_);
}

quandor::QNDBasicObject* InventoryPlayerHeader::Create(const std::string& frameName, const std::string& type,
                                                       int x, int y, int w, int h) {
  const std::string name = LayoutObjectName(frameName);
  GVBUserData* record = GVBUserData::GetInstance();
  LevelManager* levels = record ? record->GetLevelmanager() : nullptr;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (type == "Level" && name == "LevelBarAnimation") {
    engine::safeRelease(levelBar_);
    levelBar_ = new quandor::QNDBasicObject();
    // The animation serves as a set of still pictures: it is started so that its frames are known,
    // stopped, and then set to the frame for the player's progress. Without a level manager the
    // progress is 0, and the label below shows level 1.
    levelBar_->PlayAnimationWithName(frameName, 0.1f);
    levelBar_->SetTexture(quandor::QNDTextureCache::GetTextureWithName(levelBar_->GetTextureName()));
    levelBar_->Pause();
    levelBar_->SetAnimated(false);
    const int frames = static_cast<int>(levelBar_->GetMaxFrames());
    levelBar_->SetCurrentFrame(
        static_cast<float>(LevelBarFrame(levels ? levels->GetLevelProgressionXp() : 0, frames)));
    levelBar_->SetCenter(fx, fy);
    return levelBar_;
  }
  if (type == "ProfilePic") {
    engine::safeRelease(picture_);
    picture_ = new ProfilePicLoader(static_cast<float>(w), static_cast<float>(h), false);
    picture_->SetCenter(fx, fy);
    picture_->SetObjectName(name);
    return picture_;
  }
  if (type == "Text" && frameName.find("LevelTextBox") != std::string::npos) {
    engine::safeRelease(levelLabel_);
    levelLabel_ =
        new quandor::QNDBMFontLabel("tahomaBDoutlined_56", 256, quandor::QNDBMFontLabel::kAlignCenter);
    levelLabel_->SetScalingFactor(0.8f);
    levelLabel_->SetText(std::to_string(levels ? levels->GetCurrentLevel() : 1));
    levelLabel_->SetOrigin(engine::Point(fx, fy));
    return levelLabel_;
  }
  return nullptr;
}

// The icon and the profile picture exclude each other: the same session flag hides the one and
// lets Draw show the other. The picture's image is set only if its file exists.
void InventoryPlayerHeader::Load(quandor::QNDBasicObject* fbIcon) {
  GameUtil* state = GameUtil::GetInstance();
  if (fbIcon) fbIcon->SetVisible(!state->getFacebookLoggingIn());
  if (picture_ && state->getFacebookLoggingIn()) {
    const std::string icon = state->IconPath();
    if (quandor::QNDFileSaverAdapter::FileExistAtPath(icon)) picture_->SetImage(icon);
  }
}

void InventoryPlayerHeader::Draw() {
  if (levelBar_) levelBar_->Draw();
  if (picture_ && GameUtil::GetInstance()->getFacebookLoggingIn()) picture_->Draw();
  if (levelLabel_) levelLabel_->Draw();
}

// ---- Tabs.

void OpenInventoryTab(InventoryTab tab) {
  quandor::QNDScreenManager* manager = quandor::EngineUtils::GetInstance()->screenManager;
  if (!manager) return;
  switch (tab) {
    case InventoryTab::Overview:
      manager->AddScreen(new InventoryOverviewScreen());
      break;
    case InventoryTab::Achievements:
      manager->AddScreen(new InventoryAchievementScreen());
      break;
    case InventoryTab::Collectibles:
      manager->AddScreen(new InventoryCollectablesScreen());
      break;
    case InventoryTab::Customize:
      manager->AddScreen(new InventoryCustomizeScreen());
      break;
  }
}

}  // namespace gvb
