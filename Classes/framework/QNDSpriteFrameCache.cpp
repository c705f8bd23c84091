/*
 * Turns sheet descriptions into frames grouped under animation names, and answers lookups by those
 * names. Loading picks the file and the divisor from the same display test, parses the text, then
 * adds each frame to a found or newly created animation. Two tables work together: one maps
 * animation names to animations, the other maps each file read to the names it created. The second
 * table stops repeated loads and tells removal what to take out.
 */
#include "framework/QNDSpriteFrameCache.h"

#include <cstdio>

#include "engine/Log.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDJson.h"
#include "framework/QNDString.h"
#include "framework/QNDTextureCache.h"
#include "framework/QNDUtils.h"

namespace quandor {

namespace {
const char* const kDefaultRootFolder = "QNDDefaultRootFolder";

// Whether sheet values are halved: HD displays, or generated half-size
// textures unless the caller keeps the plain sheet.
bool halvesValues(bool keepPlain) {
  // keepPlain only overrides the automatic half-size textures; an HD display halves the values
  // whatever the caller asks.
  QNDDisplayFacts facts = QNDUtils::GetDisplayFacts();
  return facts.hdDisplay || (facts.autoNonRetinaTextures && !keepPlain);
}

float number(const QNDJson::Object& object, const char* key, float divisor) {
  // Division happens in float, so an odd pixel value keeps its half: 129 with divisor 2 gives
  // 64.5.
  return static_cast<float>(object.getNumber(key).getValue()) / divisor;
}
}  // namespace

// A name without a separator comes back whole, so "Coin" is both animation and frame. Only a name
// such as "/Coin", with nothing before its last separator, falls back to the default folder.
std::string GetAnimationNameFromPath(const std::string& name) {
  std::string animation = QNDString::getStringByRemovingLastPathComponent(name);
  return animation.empty() ? kDefaultRootFolder : animation;
}

std::string GetFrameNameFromPath(const std::string& name) { return QNDString::getLastPathComponent(name); }

// ---------------------------------------------------------------------------
// QNDSpriteFrame

QNDSpriteFrame::QNDSpriteFrame() : rect_(new QNDRectangle()) {}

QNDSpriteFrame::~QNDSpriteFrame() { rect_->release(); }

void QNDSpriteFrame::InitializeSpriteFrameWithRect(const QNDRectangle& rect, const engine::Size& sourceSize,
                                                   const engine::Point& offset, bool rotated) {
  // The values are copied into the frame's own rectangle, because the loader passes a local one
  // that ends with its loop pass.
  rect_->CopyFromRectangle(&rect);
  sourceSize_ = sourceSize;
  offset_ = offset;
  rotated_ = rotated;
}

bool QNDSpriteFrame::CheckFrameName(const std::string& name) const { return name_ == name; }

// ---------------------------------------------------------------------------
// QNDSpriteAnimation

QNDSpriteAnimation::QNDSpriteAnimation() : frames_(engine::Array::createRetained()) {}

QNDSpriteAnimation::~QNDSpriteAnimation() {
  frames_->release();
  engine::safeRelease(textureName_);
}

size_t QNDSpriteAnimation::count() const { return frames_->count(); }

QNDSpriteFrame* QNDSpriteAnimation::FrameAtIndex(int i) const {
  // The check must come before the cast, which would turn a negative index into a huge unsigned
  // one.
  if (i < 0) return nullptr;
  return static_cast<QNDSpriteFrame*>(frames_->objectAtIndex(static_cast<size_t>(i)));
}

// Linear search in the order the frames were added, so the earliest of two frames with the same
// name is found.
int QNDSpriteAnimation::FrameIndexWithName(const std::string& name) const {
  int index = 0;
  for (engine::Object* o : *frames_) {
    if (static_cast<QNDSpriteFrame*>(o)->CheckFrameName(name)) return index;
    ++index;
  }
  return -1;
}

void QNDSpriteAnimation::AddFramesToAnimation(QNDSpriteFrame* frame) {
  if (!frame) return;
  // The array takes its own reference first; the release then gives up the one handed over by the
  // caller, leaving the array as holder.
  frames_->addObject(frame);
  frame->release();
}

void QNDSpriteAnimation::setTextureName(const std::string& name) {
  auto* text = new engine::String(name);
  engine::assignRetained(textureName_, text);
  // The member now holds its own reference, so the one from new is dropped.
  text->release();
}

// ---------------------------------------------------------------------------
// QNDSpriteFrameCache

QNDSpriteFrameCache* QNDSpriteFrameCache::GetInstance() {
  static QNDSpriteFrameCache* instance = new QNDSpriteFrameCache();
  return instance;
}

QNDSpriteFrameCache::QNDSpriteFrameCache()
    : animations_(engine::Dictionary::createRetained()), loadedFiles_(engine::Dictionary::createRetained()) {}

QNDSpriteFrameCache::~QNDSpriteFrameCache() {
  engine::safeRelease(animations_);
  engine::safeRelease(loadedFiles_);
}

// The suffix is part of the key under which a load is recorded, so loading and removal must use
// the same keepPlain to meet the same entry.
std::string QNDSpriteFrameCache::SheetFileName(const std::string& sheetName, bool keepPlain) {
  return sheetName + (halvesValues(keepPlain) ? "-hd.json" : ".json");
}

bool QNDSpriteFrameCache::IsFileLoaded(const std::string& fileName) const {
  return loadedFiles_->hasKey(fileName);
}

void QNDSpriteFrameCache::LoadSpriteFramesFromFile(const engine::String* sheetName, bool keepPlain) {
  LoadSpriteFramesFromFile(sheetName ? sheetName->text() : std::string(), keepPlain);
}

void QNDSpriteFrameCache::LoadSpriteFramesFromFile(const std::string& sheetName, bool keepPlain) {
  engine::log("[QND]LoadSpritesFromFile, filename = %s", sheetName.c_str());
  const std::string file = SheetFileName(sheetName, keepPlain);
  if (IsFileLoaded(file)) {
    std::printf("\n%s was already loaded", file.c_str());
    return;
  }
  engine::log("[QND] file_path = %s", file.c_str());
  const std::string text = QNDFileSaverAdapter::GetFileFileContent(file);
  if (text.empty()) {
    engine::log(" file %s does not exists", file.c_str());
    return;
  }
  // Dealloc leaves this table null, so a later load has to create it again.
  if (!animations_) animations_ = engine::Dictionary::createRetained();

  // Same test as the file name, so "-hd" numbers are halved and plain ones are taken as they
  // stand.
  const float d = halvesValues(keepPlain) ? 2.0f : 1.0f;
  engine::Array* created = engine::Array::create();
  int framesRead = 0;
  bool failed = false;
  QNDJson::Root document;
  try {
    document.parse(text);
  } catch (const QNDJson::JsonError& e) {
    // What was linked before the error is read below, up to the first frame
    // that the cut left incomplete.
    engine::log("[QND] sheet %s does not parse: %s", file.c_str(), e.what());
    // Reading still goes on below; the flag keeps the same failure from being logged twice and
    // makes recording depend on the frames read.
    failed = true;
  }
  try {
    const QNDJson::Object& root = document.getObject();
    const QNDJson::Array& frames = root.getValue("frames").toArray();
    for (int i = 0; i < frames.getChildCount(); ++i) {
      const QNDJson::Object& item = frames.getValue(i).toObject();
      // The extension goes before the name is split, so "Lobby_00/PlayBtn.png" yields the frame
      // name PlayBtn.
      const std::string path =
          QNDString::getStringByDeletingPathExtension(item.getString("filename").getValue());
      const QNDJson::Object& frame = item.getObject("frame");
      const QNDJson::Object& source = item.getObject("sourceSize");
      const QNDJson::Object& trimmed = item.getObject("spriteSourceSize");
      const bool rotated = item.getValue("rotated").toBoolean().getValue();
      const float w = number(frame, "w", d), h = number(frame, "h", d);
      const float sourceW = number(source, "w", d), sourceH = number(source, "h", d);
      QNDRectangle rect(number(frame, "x", d), number(frame, "y", d), w, h);
      // The sheet measures y downwards from the source's top, while the offset is measured upwards
      // from its bottom. With a source height of 100, a frame height of 60 and a trimmed y of 10,
      // the offset is 100 - (60 + 10) = 30.
      engine::Point offset(number(trimmed, "x", d), sourceH - (h + number(trimmed, "y", d)));

      auto* spriteFrame = new QNDSpriteFrame();
      spriteFrame->InitializeSpriteFrameWithRect(rect, engine::Size(sourceW, sourceH), offset, rotated);
      spriteFrame->setName(GetFrameNameFromPath(path));

      const std::string animationName = GetAnimationNameFromPath(path);
      // An animation already created, even by another sheet, is extended; it keeps the texture
      // name and source size from its first frame.
      auto* animation = static_cast<QNDSpriteAnimation*>(animations_->objectForKey(animationName));
      if (!animation) {
        std::string image;
        try {
          image = root.getObject("meta").getString("image").getValue();
        } catch (...) {
          // No animation holds the frame yet, so it must be released here before the error travels
          // to the outer handler.
          spriteFrame->release();
          throw;
        }
        animation = new QNDSpriteAnimation();
        animation->setTextureName(QNDTextureCache::GetBaseName(image));
        animation->setSourceWidth(sourceW);
        animation->setSourceHeight(sourceH);
        animation->setName(animationName);
        animations_->setObject(animation, animationName);
        animation->release();
        // Only names created by this load are noted, so removing this sheet leaves alone an
        // animation that it merely extended.
        created->addObject(engine::String::create(animationName));
      }
      animation->AddFramesToAnimation(spriteFrame);
      ++framesRead;
    }
  } catch (const QNDJson::JsonError& e) {
    if (!failed) engine::log("[QND] sheet %s stops at frame %d: %s", file.c_str(), framesRead, e.what());
    failed = true;
  }
  // A failed load without a single frame stays unrecorded, so a later call tries the file again. A
  // partly read sheet is recorded, and so is a valid one with no frames.
  if (!failed || framesRead > 0) loadedFiles_->setObject(created, file);
}

QNDSpriteAnimation* QNDSpriteFrameCache::SpriteAnimationByName(const std::string& name) const {
  return animations_ ? static_cast<QNDSpriteAnimation*>(animations_->objectForKey(name)) : nullptr;
}

QNDSpriteAnimation* QNDSpriteFrameCache::SpriteAnimationByName(const engine::String* name) const {
  return name ? SpriteAnimationByName(name->text()) : nullptr;
}

bool QNDSpriteFrameCache::ContainsSpriteFramesWithName(const std::string& name) const {
  // Both parts come from the same split that loading uses; the name is expected without its
  // extension, since stored frame names have none.
  QNDSpriteAnimation* animation = SpriteAnimationByName(GetAnimationNameFromPath(name));
  return animation && animation->FrameIndexWithName(GetFrameNameFromPath(name)) >= 0;
}

void QNDSpriteFrameCache::RemoveSpriteAnimationByName(const std::string& sheetName, bool keepPlain) {
  const std::string file = SheetFileName(sheetName, keepPlain);
  auto* names = static_cast<engine::Array*>(loadedFiles_->objectForKey(file));
  if (!names) return;
  if (animations_) {
    for (engine::Object* o : *names) animations_->removeObjectForKey(static_cast<engine::String*>(o)->text());
  }
  // The names array is borrowed from this entry, so the entry goes only after the loop has
  // finished with it.
  loadedFiles_->removeObjectForKey(file);
}

void QNDSpriteFrameCache::PurgeCachedData() {
  if (animations_) animations_->removeAllObjects();
  // Forgetting the files as well lets the next load read them again instead of stopping at the
  // already-loaded check.
  loadedFiles_->removeAllObjects();
}

void QNDSpriteFrameCache::Dealloc() {
  engine::safeRelease(animations_);
  animations_ = nullptr;
}

}  // namespace quandor
