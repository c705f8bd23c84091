// What the inventory's screens share: the scrolling list's state and its
// arithmetic, the player header (level bar, level number, profile picture),
// the tabs between the screens, and the seam to the out-of-coins cart.
//
// Scrolling: a swipe sets the velocity (dy times the scale factor); each
// frame the offset moves by the velocity, the velocity decays by 0.9 and an
// offset outside [0, limit] springs back by 0.9 / 10 of the distance. The
// list is drawn clipped to its rectangle and translated by (0, offset). A
// list shorter than its clip (a negative limit) rests at 0.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/Array.h"
#include "engine/Geometry.h"
#include "framework/QNDBasicObject.h"

namespace quandor {
class QNDBMFontLabel;
}  // namespace quandor

namespace gvb {

class ProfilePicLoader;

// 1; 2 on an HD display; 4 on an HD tablet; times the resolution factor.
float InventoryScaleFactor();

struct InventoryScroll {
  float scaleFactor = 1;
  float limit = 0;
  float velocity = 0;
  float offset = 0;
  void Swipe(int dy) { velocity = static_cast<float>(dy) * scaleFactor; }
  // One frame of motion (see the header note).
  void Step();
};

// (rowHeight × (rows − 1) − (clipHeight − rowHeight)) × scale: the limit of
// a list of rows one below the other.
float RowListScrollLimit(float rowHeight, int rows, float clipHeight, float scale);
// The level bar's frame for an experience progression in [0, 1] and an
// animation of frameCount frames: ⌊p / (100 / (F − 1))⌋ with p = ⌊100 ×
// progression⌋, kept inside [0, F − 1]; 0 when the animation has fewer than
// two frames (the formula would divide by zero).
int LevelBarFrame(float progression, int frameCount);
// Whether the touch (x, y) lies in the rectangle, edges included (the
// rectangle's containsPoint for integer touch coordinates).
bool InventoryRectContains(const engine::Rect& rect, int x, int y);
// The documents path "Assets/<folder>/<N>" where N is the last path component
// of url without its extension ("" when the url names no file).
std::string InventoryPicturePath(const std::string& folder, const std::string& url);
// Shows the still sheet frame on object, its texture taken from the cache.
void ShowInventoryFrame(quandor::QNDBasicObject* object, const std::string& frame);
// A new object (one count, the caller's) showing the frame.
quandor::QNDBasicObject* NewInventoryFrameObject(const std::string& frame);
// Loads the documents picture path + ".png" into object at half its pixel
// size. A file that is missing gives false; one that does not load is
// deleted (so the next download fetches it again) and gives false. On
// success the object holds one texture-cache count of the picture, given
// back by ReleaseInventoryPicture.
bool LoadInventoryPicture(quandor::QNDBasicObject* object, const std::string& path);
void ReleaseInventoryPicture(const std::string& path);
// Loads the picture path into a new object; when it loads, it takes the
// place of picture (whose picture count is given back and which is released)
// and picturePath becomes path. False, both unchanged, when it does not load.
bool ReplaceInventoryPicture(quandor::QNDBasicObject*& picture, std::string& picturePath,
                             const std::string& path);

// The header the overview and the achievements tab share.
class InventoryPlayerHeader {
 public:
  ~InventoryPlayerHeader();
  // Takes the layout objects "Level"/"LevelBarAnimation", "ProfilePic" and the
  // "LevelTextBox" text; the result is owned by the header (null: not one of
  // them).
  quandor::QNDBasicObject* Create(const std::string& frameName, const std::string& type, int x, int y, int w,
                                  int h);
  // The profile picture shows the player's icon when logged in to the social
  // network and the file exists; the layout's "FbIcon" object (a display
  // child of the screen) shows only when not logged in.
  void Load(quandor::QNDBasicObject* fbIcon);
  // Level bar, then the profile picture (logged in), then the level number.
  void Draw();
  quandor::QNDBasicObject* GetLevelBar() const { return levelBar_; }
  quandor::QNDBMFontLabel* GetLevelLabel() const { return levelLabel_; }

 private:
  quandor::QNDBasicObject* levelBar_ = nullptr;  // owned
  ProfilePicLoader* picture_ = nullptr;          // owned
  quandor::QNDBMFontLabel* levelLabel_ = nullptr;
};

enum class InventoryTab { Overview, Achievements, Collectibles, Customize };

// Pushes a new screen of that tab on the screen manager (nothing without one).
void OpenInventoryTab(InventoryTab tab);

}  // namespace gvb
