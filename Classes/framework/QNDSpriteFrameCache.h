// Sprite sheets: frames read from sheet description files, grouped into named
// animations, for display objects to show.
//
// A sheet file is JSON: "meta"."image" names the sheet image (its base name,
// extension and "-hd" removed, is the texture name of the animations the file
// creates) and "frames" is an array of objects with "filename" ("<animation
// path>/<frame name>.<ext>"), "frame" {x, y, w, h} (pixels, y from the image
// top), "sourceSize" {w, h}, "spriteSourceSize" {x, y} (the trimmed frame's
// top-left inside the untrimmed source) and "rotated" (stored a quarter turn
// clockwise). Other keys are ignored.
//
// On HD displays (and with automatic non-retina textures) the file is
// "<sheet>-hd.json" and every number is halved as it is read, so frames hold
// design texels; otherwise "<sheet>.json" as it stands.
//
// Names: the animation is the text before the last "/" or "\" (the whole
// name without separator; "QNDDefaultRootFolder" when that text is empty), the
// frame the text after it. So "Lobby_00/PlayBtn.png" is frame PlayBtn of
// animation Lobby_00, and "Coin.png" a one-frame animation Coin.
//
// Ownership: the cache owns the animations, an animation its frames; display
// objects borrow them. Main thread only.
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/String.h"
#include "framework/QNDGeometry.h"

namespace quandor {

// The animation and frame parts of a name, as described above.
std::string GetAnimationNameFromPath(const std::string& name);
std::string GetFrameNameFromPath(const std::string& name);

class QNDSpriteFrame : public engine::Object {
 public:
  QNDSpriteFrame();
  ~QNDSpriteFrame() override;

  void InitializeSpriteFrameWithRect(const QNDRectangle& rect, const engine::Size& sourceSize,
                                     const engine::Point& offset, bool rotated);
  // True when name equals the frame's name.
  bool CheckFrameName(const std::string& name) const;

  // The rectangle in the sheet (owned), y from the image top.
  QNDRectangle* getRect() const { return rect_; }
  bool isRotated() const { return rotated_; }
  // The trimmed frame's lower-left offset inside its source size.
  const engine::Point& getOffset() const { return offset_; }
  const engine::Size& getSourceSize() const { return sourceSize_; }
  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }

 private:
  QNDRectangle* rect_;
  bool rotated_ = false;
  engine::Point offset_;
  engine::Size sourceSize_;
  std::string name_;
};

class QNDSpriteAnimation : public engine::Object {
 public:
  QNDSpriteAnimation();
  ~QNDSpriteAnimation() override;

  size_t count() const;
  // The frame at i (borrowed), or null when i is not below count().
  QNDSpriteFrame* FrameAtIndex(int i) const;
  // The index of the first frame of that name, or -1.
  int FrameIndexWithName(const std::string& name) const;
  // Appends frame, taking over the caller's reference.
  void AddFramesToAnimation(QNDSpriteFrame* frame);

  float getSourceWidth() const { return sourceWidth_; }
  void setSourceWidth(float w) { sourceWidth_ = w; }
  float getSourceHeight() const { return sourceHeight_; }
  void setSourceHeight(float h) { sourceHeight_ = h; }
  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  // The sheet image's base name (retained engine string).
  engine::String* getTextureName() const { return textureName_; }
  void setTextureName(const std::string& name);

 private:
  engine::Array* frames_;
  std::string name_;
  engine::String* textureName_ = nullptr;
  float sourceWidth_ = 0, sourceHeight_ = 0;
};

class QNDSpriteFrameCache : public engine::Object {
 public:
  static QNDSpriteFrameCache* GetInstance();

  // Reads the sheet's frames once (a second load prints "\n<file> was already
  // loaded" and changes nothing). The file resolves as the file operations do
  // (a "/" path on disk, otherwise a packaged asset). An unreadable file is
  // logged (" file <path> does not exists") and changes nothing. A parse or
  // type error stops the reading, logged with the file and the message: the
  // frames read so far stay, and the file is recorded when at least one frame
  // was.
  void LoadSpriteFramesFromFile(const std::string& sheetName, bool keepPlain);
  void LoadSpriteFramesFromFile(const engine::String* sheetName, bool keepPlain);
  // The animation (borrowed), or null.
  QNDSpriteAnimation* SpriteAnimationByName(const std::string& name) const;
  QNDSpriteAnimation* SpriteAnimationByName(const engine::String* name) const;
  // Whether the name's animation exists and holds a frame of the name's frame part.
  bool ContainsSpriteFramesWithName(const std::string& name) const;
  // When that sheet file was loaded: removes every animation it created
  // (other sheets' frames in them included) and forgets the file.
  void RemoveSpriteAnimationByName(const std::string& sheetName, bool keepPlain);
  // Empties both tables.
  void PurgeCachedData();
  // Releases the animations table (the cache then holds none).
  void Dealloc();

  // The file name that a sheet name is read from, by the display facts.
  static std::string SheetFileName(const std::string& sheetName, bool keepPlain);
  // Whether that file was read (and recorded).
  bool IsFileLoaded(const std::string& fileName) const;

 private:
  QNDSpriteFrameCache();
  ~QNDSpriteFrameCache() override;
  engine::Dictionary* animations_;
  engine::Dictionary* loadedFiles_;
};

}  // namespace quandor
