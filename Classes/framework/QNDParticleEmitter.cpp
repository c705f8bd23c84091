/*
 * Loads a particle system from a property list and draws it from within a display object. Both the
 * object and the system have a scale, so the scale setters write to both, and PostDraw recomputes
 * the system's on parallax layers. Time reaches the system through updateWithDelta or Update,
 * separately from drawing.
 */
#include "framework/QNDParticleEmitter.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"
#include "framework/EngineUtils.h"
#include "framework/QNDAssetFile.h"

namespace quandor {

namespace {

// The disk path of the list; for a packaged list its texture file is copied
// beside it first.
std::string listPath(const std::string& file) {
  std::string path = QNDAssetFile::DiskPath(file);
  std::string asset;
  if (!path.empty() && QNDAssetFile::AssetNameOfCopy(path, &asset)) {
    // The list is read here just to learn its texture's name; a list that cannot be read or names
    // no texture leaves the path unchanged.
    if (engine::Dictionary* dict = engine::PropertyList::dictionaryFromFile(path)) {
      std::string texture = engine::PropertyList::stringForKey(dict, "textureFileName");
      if (!texture.empty()) QNDAssetFile::DiskPathBeside(path, texture);
    }
  }
  return path;
}

}  // namespace

QNDParticleEmitter::QNDParticleEmitter(const std::string& name) {
  create(name);
  SetPosition(100, 100);
}

// The flag's value is not read; it merely selects the constructor that leaves the position alone.
QNDParticleEmitter::QNDParticleEmitter(const std::string& name, bool) { create(name); }

void QNDParticleEmitter::create(const std::string& name) {
  const std::string file = name + ".plist";
  system_ = engine::ParticleSystemQuad::createFromFile(listPath(file));
  // The destructor gives this reference back.
  system_->retain();
  if (!system_->loaded())
    engine::log("QNDParticleEmitter: the particle list %s could not be used; the emitter draws nothing",
                file.c_str());
  active_ = system_->isActive();
}

QNDParticleEmitter::~QNDParticleEmitter() { engine::safeRelease(system_); }

void QNDParticleEmitter::PreDraw() { visible_ = false; }

void QNDParticleEmitter::PostDraw() {
  if (objectLayer_ != 0) {
    // Computed from the object's own scale at each draw, so the zoom does not pile up: scale 2 at
    // zoom 1.5 gives 3 every time.
    const float zoom = EngineUtils::GetInstance()->getScreenZoomFactor();
    system_->setScaleX(scaleX_ * zoom);
    system_->setScaleY(scaleY_ * zoom);
  }
  system_->visit();
  engine::Director::instance().setAlphaBlending(true);
}

void QNDParticleEmitter::SetScalingFactor(float scale) {
  QNDBasicObject::SetScalingFactor(scale);
  system_->setScale(scale);
}

void QNDParticleEmitter::SetScaleX(float scale) {
  QNDBasicObject::SetScaleX(scale);
  system_->setScaleX(scale);
}

void QNDParticleEmitter::SetScaleY(float scale) {
  QNDBasicObject::SetScaleY(scale);
  system_->setScaleY(scale);
}

// Works through alpha because PreDraw clears the visible flag at each draw, so a flag set here
// would not last.
void QNDParticleEmitter::SetVisible(bool visible) { SetAlpha(visible ? 1.0f : 0.0f); }

bool QNDParticleEmitter::getActive() const { return active_; }

void QNDParticleEmitter::SetPosition(float x, float y) {
  QNDBasicObject::SetPosition(x, y);
  const float k = EngineUtils::GetInstance()->getResolutionHandler();
  const engine::Size& content = system_->getContentSize();
  // Depends on the content size, not on x and y: content 64 by 32 with k = 2 gives (64, 32).
  system_->setPosition(engine::Point(content.width / 2 * k, content.height / 2 * k));
}

void QNDParticleEmitter::setActive(bool active) {
  active_ = active;
  if (active)
    system_->resetSystem();
  else
    system_->stopSystem();
}

// Leaves active_ alone, so getActive still reports the last setActive.
void QNDParticleEmitter::stopParticleEmitter() { system_->stopSystem(); }

void QNDParticleEmitter::updateWithDelta(float seconds) { system_->update(seconds); }

void QNDParticleEmitter::Update(double value) { system_->update(static_cast<float>(value)); }

void QNDParticleEmitter::SetAngle(float degrees) { system_->setAngle(degrees); }

void QNDParticleEmitter::setLayer() { SetObjectLayer(1); }

}  // namespace quandor
