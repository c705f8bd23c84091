#include "framework/QNDGameScreen.h"

#include <cstdio>

#include "engine/Audio.h"
#include "engine/Dictionary.h"
#include "engine/Log.h"
#include "engine/String.h"
#include "framework/EngineUtils.h"
#include "framework/QNDBasicObject.h"
#include "framework/QNDFileSaverAdapter.h"
#include "framework/QNDJSONParser.h"
#include "framework/QNDLoadingScreen.h"
#include "framework/QNDSpriteFrameCache.h"
#include "framework/QNDString.h"
#include "framework/QNDTextureCache.h"

namespace quandor {

namespace {

// The text before the last "/" or "\", or "" when there is none.
std::string folderOfLayout(const std::string& path) {
  std::size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) return "";
  return path.substr(0, cut);
}

std::string sheetName(const std::string& folder, const std::string& screenName, int index) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "_%02d", index);
  std::string sheet = folder;
  if (!sheet.empty() && sheet.back() != '/') sheet += '/';
  return sheet + screenName + suffix;
}

std::string frameName(const std::string& screenName, int index, const std::string& name) {
  char part[16];
  std::snprintf(part, sizeof part, "_%02d/", index);
  return screenName + part + name;
}

// The text of a string value, or nullptr when the value is not a string.
const engine::String* textOf(engine::Object* value) { return dynamic_cast<engine::String*>(value); }

int intOf(engine::Object* value) {
  const engine::String* s = textOf(value);
  return s ? s->intValue() : 0;
}

}  // namespace

QNDGameScreen::QNDGameScreen()
    : layoutTextures_(engine::Array::createRetained()), layoutObjects_(engine::Array::createRetained()) {}

QNDGameScreen::~QNDGameScreen() {
  for (engine::Object* name : *layoutTextures_)
    QNDTextureCache::UnloadTexture(static_cast<engine::String*>(name));
  QNDTextureCache::CleanUpTextures();
  layoutObjects_->release();
  layoutTextures_->release();
  for (QNDTexture2D*& slot : preloaded_) slot = nullptr;
}

void QNDGameScreen::LoadContent() { DisableZoom(); }

void QNDGameScreen::Draw() { DisplayContainer::Draw(); }

void QNDGameScreen::HandleTouchMoveAtX(int x, int y) {
  HandleScreenScrolling(static_cast<float>(x), static_cast<float>(y));
}

void QNDGameScreen::HandleTouchEndAtX(int, int) {
  lastScrollX_ = 0;
  lastScrollY_ = 0;
  scrollMoveCount_ = 0;
}

void QNDGameScreen::HandlePinchZoom(float zoom, engine::Point centre, int) {
  if (!zoomEnabled_) return;
  EngineUtils* e = EngineUtils::GetInstance();
  e->setScreenZoomFactor(zoom);
  e->setCameraX(EngineUtils::FollowValue(e->getCameraX(), zoom * centre.x, 20));
  e->setCameraY(EngineUtils::FollowValue(e->getCameraY(), zoom * centre.y, 20));
  ClampCamera();
}

void QNDGameScreen::HandleScreenScrolling(float x, float y) {
  if (!scrollEnabled_) return;
  float previousX = lastScrollX_, previousY = lastScrollY_;
  lastScrollX_ = x;
  lastScrollY_ = y;
  ++scrollMoveCount_;
  if (scrollMoveCount_ <= 2) return;
  EngineUtils* e = EngineUtils::GetInstance();
  e->setCameraX(e->getCameraX() - (x - previousX));
  e->setCameraY(e->getCameraY() - (y - previousY));
  ClampCamera();
}

void QNDGameScreen::HandleHomeButton() {
  PauseAllSoundEffects();
  PauseBackgroundMusic();
}

void QNDGameScreen::RevealScreen() {
  engine::log("[QNDGameScreen] Screen Revealed ....");
  QNDLoadingScreen::GetInstance()->RevealScreen(this);
  revealed_ = true;
}

void QNDGameScreen::EnableZoom() {
  zoomEnabled_ = true;
  scrollEnabled_ = true;
}

std::string QNDGameScreen::GetDeviceName() {
  EngineUtils* e = EngineUtils::GetInstance();
  if (e->getIsIPad()) return "iPad";
  if (e->getIsIPhone5()) return "iPhone5";
  return "iPhone4";
}

std::string QNDGameScreen::GetLayoutFileName(const std::string& path) {
  return path + "_layout_" + GetDeviceName() + ".json";
}

bool QNDGameScreen::refuseLayout(const std::string& file, const std::string& why) {
  engine::log("ERROR: Layout %s %s; nothing laid out.", file.c_str(), why.c_str());
  return false;
}

void QNDGameScreen::LayoutScreen(const std::string& path, int sheetCount) {
  layoutObjects_->removeAllObjects();
  const std::string file = GetLayoutFileName(path);
  const std::string text = QNDFileSaverAdapter::GetFileFileContent(file);
  if (text.empty()) {
    refuseLayout(file, "could not be read");
    return;
  }
  auto* top = dynamic_cast<engine::Dictionary*>(QNDJSONParser::ParseData(text));
  if (!top) {
    refuseLayout(file, "is not a JSON object");
    return;
  }
  const engine::String* screenName = textOf(top->objectForKey("screenName"));
  auto* objects = dynamic_cast<engine::Array*>(top->objectForKey("objects"));
  if (!screenName || !objects) {
    refuseLayout(file, "lacks \"screenName\" or the \"objects\" array");
    return;
  }
  if (objects->count() > kMaxLayoutObjects) {
    char why[96];
    std::snprintf(why, sizeof why, "lists %zu objects, more than the %zu a screen holds", objects->count(),
                  kMaxLayoutObjects);
    refuseLayout(file, why);
    return;
  }

  const std::string folder = folderOfLayout(path);
  for (int i = 0; i < sheetCount; ++i) {
    const std::string sheet = sheetName(folder, screenName->text(), i);
    layoutTextures_->addObject(engine::String::create(sheet));
    QNDTexture2D* texture = QNDTextureCache::LoadTexture(sheet, false, "png");
    if (!texture || !texture->getTexture())
      engine::log("ERROR: Layout %s: the sheet image %s.png could not be loaded.", file.c_str(),
                  sheet.c_str());
    QNDSpriteFrameCache::GetInstance()->LoadSpriteFramesFromFile(sheet, false);
  }

  for (engine::Object* element : *objects) {
    auto* object = dynamic_cast<engine::Dictionary*>(element);
    const engine::String* name = object ? textOf(object->objectForKey("name")) : nullptr;
    const engine::String* type = object ? textOf(object->objectForKey("type")) : nullptr;
    if (!name || !type) {
      engine::log("ERROR: Layout %s: an object without \"name\" or \"type\" is skipped.", file.c_str());
      continue;
    }
    QNDBasicObject* made =
        layOutObject(screenName->text(), name->text(), type->text(), intOf(object->objectForKey("x")),
                     intOf(object->objectForKey("y")), intOf(object->objectForKey("w")),
                     intOf(object->objectForKey("h")), sheetCount);
    if (made)
      layoutObjects_->addObject(made);
    else
      engine::log("ERROR: Layout Object %s could not be found.", name->getCString());
  }
  engine::log("Number of LayoutOut objects : %d", static_cast<int>(layoutObjects_->count()));
}

QNDBasicObject* QNDGameScreen::layOutObject(const std::string& screenName, const std::string& name,
                                            const std::string& type, int x, int y, int w, int h,
                                            int sheetCount) {
  if (sheetCount < 1) return CreateCustomObject(frameName(screenName, 0, name), type, x, y, w, h);
  QNDSpriteFrameCache* sheets = QNDSpriteFrameCache::GetInstance();
  const bool plain = type == "bo";
  for (int i = 0; i < sheetCount; ++i) {
    const std::string frame = frameName(screenName, i, name);
    const bool hasFrame = sheets->ContainsSpriteFramesWithName(frame);
    const bool hasAnimation = !hasFrame && sheets->SpriteAnimationByName(frame);
    if (plain) {
      if (hasFrame) return CreateBasicObject(frame, static_cast<float>(x), static_cast<float>(y), false);
      if (hasAnimation) return CreateBasicObject(frame, static_cast<float>(x), static_cast<float>(y), true);
    } else if (hasFrame || hasAnimation || i == sheetCount - 1) {
      return CreateCustomObject(frame, type, x, y, w, h);
    }
  }
  return nullptr;
}

QNDBasicObject* QNDGameScreen::CreateBasicObject(const std::string& name, float x, float y, bool animated) {
  auto* object = new QNDBasicObject();
  if (animated)
    object->PlayAnimationWithName(name, 0.5f, -1);
  else
    object->LoadFrameWithName(name);
  object->SetTexture(QNDTextureCache::GetTextureWithName(object->GetTextureName()));
  object->SetCenter(x, y);
  object->SetObjectName(QNDString::getLastPathComponent(name));
  addDisplayChild(object);
  return object;
}

QNDBasicObject* QNDGameScreen::GetLayoutObjectByName(const std::string& name) const {
  for (engine::Object* o : *layoutObjects_) {
    auto* object = static_cast<QNDBasicObject*>(o);
    if (object->GetObjectName() == name) return object;
  }
  engine::log("ERROR: Could not find Layout Object by name %s", name.c_str());
  return nullptr;
}

std::size_t QNDGameScreen::GetLayoutObjectCount() const { return layoutObjects_->count(); }

QNDBasicObject* QNDGameScreen::GetLayoutObjectAtIndex(std::size_t index) const {
  return static_cast<QNDBasicObject*>(layoutObjects_->objectAtIndex(index));
}

bool QNDGameScreen::SetPreloadedTexture(std::size_t index, QNDTexture2D* texture) {
  if (index >= kMaxPreloadedTextures) return false;
  preloaded_[index] = texture;
  return true;
}

QNDTexture2D* QNDGameScreen::GetPreloadedTexture(std::size_t index) const {
  return index < kMaxPreloadedTextures ? preloaded_[index] : nullptr;
}

float QNDGameScreen::ScreenToWorldX(float x) const {
  EngineUtils* e = EngineUtils::GetInstance();
  return (e->getCameraX() + x) / e->getScreenZoomFactor();
}

float QNDGameScreen::ScreenToWorldY(float y) const {
  EngineUtils* e = EngineUtils::GetInstance();
  return (e->getCameraY() + y) / e->getScreenZoomFactor();
}

float QNDGameScreen::WorldToScreenX(float x) const {
  EngineUtils* e = EngineUtils::GetInstance();
  return e->getScreenZoomFactor() * x - e->getCameraX();
}

float QNDGameScreen::WorldToScreenY(float y) const {
  EngineUtils* e = EngineUtils::GetInstance();
  return e->getScreenZoomFactor() * y - e->getCameraY();
}

float QNDGameScreen::Clamp(float value, float low, float high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

void QNDGameScreen::ClampCamera() {
  EngineUtils* e = EngineUtils::GetInstance();
  const float zoom = e->getScreenZoomFactor();
  const float worldW = e->getWorldWidth(), worldH = e->getWorldHeight();
  // The upper bound divides by the world size; an unset world keeps the
  // camera at the origin instead of producing NaN.
  const float maxX = worldW > 0 ? (zoom - e->designWidth / worldW) * worldW : 0;
  const float maxY = worldH > 0 ? (zoom - e->designHeight / worldH) * worldH : 0;
  e->setCameraX(Clamp(e->getCameraX(), 0, maxX));
  e->setCameraY(Clamp(e->getCameraY(), 0, maxY));
}

void QNDGameScreen::PlayBackgroundMusic(const std::string& file, bool loop) {
  engine::AudioEngine::instance().playBackgroundMusic(file, loop);
}
unsigned QNDGameScreen::PlaySoundEffectSimple(const std::string& file, bool loop) {
  return engine::AudioEngine::instance().playEffect(file, loop);
}
void QNDGameScreen::StopSoundEffectWithID(unsigned id) { engine::AudioEngine::instance().stopEffect(id); }
void QNDGameScreen::StopAllSoundEffects() { engine::AudioEngine::instance().stopAllEffects(); }
void QNDGameScreen::StopBackgroundMusic() { engine::AudioEngine::instance().stopBackgroundMusic(); }
void QNDGameScreen::PauseBackgroundMusic() { engine::AudioEngine::instance().pauseBackgroundMusic(); }
void QNDGameScreen::ResumeBackgroundMusic() { engine::AudioEngine::instance().resumeBackgroundMusic(); }
bool QNDGameScreen::IsBackgroundMusicPlaying() const {
  return engine::AudioEngine::instance().isBackgroundMusicPlaying();
}
void QNDGameScreen::PauseAllSoundEffects() { engine::AudioEngine::instance().pauseAllEffects(); }
void QNDGameScreen::ResumeAllSoundEffects() { engine::AudioEngine::instance().resumeAllEffects(); }

void QNDGameScreen::ApplyObjectScaleFromCenter(QNDBasicObject* object, float scale) {
  if (object) object->SetScaleFromCenter(scale);
}

void QNDGameScreen::TranslateObjectForiPad(QNDBasicObject* object) {
  if (!object) return;
  object->SetPosition(object->GetX() * 1.2f, static_cast<float>(object->GetY() * 1.0666666666666667));
}

engine::Point QNDGameScreen::convertViewPointToOpenGL(const engine::Point& p) {
  EngineUtils* e = EngineUtils::GetInstance();
  const bool tablet = e->getIsIPad();
  if (e->getQNDUIInterfaceOrientation() == 1) {
    if (tablet) return engine::Point(p.x / 2, (1024 - p.y) / 2);
    return engine::Point(p.x, 480 - p.y);
  }
  if (tablet) return engine::Point((768 - p.y) / 2, (1024 - p.x) / 2);
  return engine::Point(320 - p.y, 480 - p.x);
}

void QNDGameScreen::TouchBegan(engine::Touch* touch) {
  if (!touch) return;
  engine::Point p = convertViewPointToOpenGL(touch->locationInView());
  HandleTouchAtX(static_cast<int>(p.x), static_cast<int>(p.y));
}

void QNDGameScreen::TouchMoved(engine::Touch* touch) {
  if (!touch) return;
  engine::Point p = convertViewPointToOpenGL(touch->locationInView());
  HandleTouchMoveAtX(static_cast<int>(p.x), static_cast<int>(p.y));
}

void QNDGameScreen::TouchEnded(engine::Touch* touch) {
  if (!touch) return;
  engine::Point p = convertViewPointToOpenGL(touch->locationInView());
  HandleTouchEndAtX(static_cast<int>(p.x), static_cast<int>(p.y));
}

}  // namespace quandor
