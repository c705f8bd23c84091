// A display object that draws one of the engine's particle systems inside its
// own transform (it draws no quad of its own), so particle effects take part
// in the framework's display lists.
//
// The system is read from the property list name + ".plist" (a name starting
// with "/" is a file on disk, any other a packaged asset; a texture file it
// names is found beside it). A list that cannot be read gives an emitter that
// draws nothing (logged), never a failure.
//
// Its clock is the owner: the system moves only when the owner calls
// updateWithDelta (its own scheduled update is not used). The particles draw
// whenever the owner draws the emitter, visible or not; the owner shows and
// hides the effect with setActive.
//
// Owns its particle system. Main thread only.
#pragma once

#include <string>

#include "engine/ParticleSystem.h"
#include "framework/QNDBasicObject.h"

namespace quandor {

class QNDParticleEmitter : public QNDBasicObject {
 public:
  // The system from name + ".plist", the object placed at (100, 100).
  explicit QNDParticleEmitter(const std::string& name);
  // The same without placing the object.
  QNDParticleEmitter(const std::string& name, bool flag);
  ~QNDParticleEmitter() override;

  // Clears the object's visible flag, so the base never draws a quad for the
  // emitter and never advances frame animation.
  void PreDraw() override;
  // On a parallax layer (layer not 0) the particles' scales become the
  // object's scales × the screen zoom; then the system draws, and the
  // director's alpha blending is switched back on.
  void PostDraw() override;
  // The object's scale and the particle system's matching scale.
  void SetScalingFactor(float scale) override;
  void SetScaleX(float scale) override;
  void SetScaleY(float scale) override;
  // Alpha 1 when true, else 0 (the particles still draw).
  void SetVisible(bool visible) override;

  // The flag last given to setActive (true while the new system runs).
  virtual bool getActive() const;

  // The object's position; the particle node then sits inside the object at
  // half its content size × the resolution scale.
  void SetPosition(float x, float y);
  // Stores the flag; true restarts the effect from nothing, false stops
  // emitting (particles alive live on).
  void setActive(bool active);
  void stopParticleEmitter();
  // Advances the system by seconds.
  void updateWithDelta(float seconds);
  // The same with the value as a float (nothing in the game calls it).
  void Update(double value);
  // The emission angle in degrees.
  void SetAngle(float degrees);
  // Puts the emitter on layer 1, so that the camera zoom applies to it.
  void setLayer();

  engine::ParticleSystemQuad* getEngineParticleSystem() const { return system_; }

 protected:
  engine::ParticleSystemQuad* system_ = nullptr;

 private:
  void create(const std::string& name);

  bool active_ = false;
};

}  // namespace quandor
