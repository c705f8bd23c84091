// Quad particle systems read from property lists in the common particle
// format (the keys below, as particle design tools write them).
//
// Emitter: "emitterType" 0 (gravity) or 1 (radius); "maxParticles";
// "duration" in seconds (-1: forever); "angle"/"angleVariance" (degrees);
// "particleLifespan"/"particleLifespanVariance"; "startParticleSize",
// "finishParticleSize" (-1: keep the start size) and their "...Variance";
// "startColorRed/Green/Blue/Alpha", "finishColor...", and their
// "...VarianceRed/..." (0..1); "rotationStart"/"rotationEnd" and variances
// (degrees of spin, clockwise); "sourcePositionx/y" (the node's position) and
// "sourcePositionVariancex/y" (spread of the emission point);
// "blendFuncSource"/"blendFuncDestination" (GL blend factors).
// Gravity mode: "speed"/"speedVariance", "gravityx/y",
// "radialAcceleration"/"radialAccelVariance",
// "tangentialAcceleration"/"tangentialAccelVariance".
// Radius mode: "maxRadius"/"maxRadiusVariance" (start radius), "minRadius"/
// "minRadiusVariance" (end radius), "rotatePerSecond"/"rotatePerSecondVariance".
// Texture: "textureFileName" beside the list (never outside its folder), else
// "textureImageData" (base64 of a PNG, gzip- or zlib-compressed or plain).
//
// Behaviour:
//  - particles are emitted at maxParticles / particleLifespan per second while
//    the system is active, up to maxParticles alive; a new system is active;
//  - particles live in the node's own coordinates: each starts at the source
//    position (plus spread) of the moment it is emitted, so moving the source
//    leaves a trail, while moving or scaling the node moves them all;
//  - when the duration runs out the system stops emitting; particles alive
//    live on until their life ends;
//  - update(dt) is the only clock: nothing moves unless the owner calls it.
// Textures are premultiplied, so a source factor of GL_SRC_ALPHA is drawn as
// GL_ONE with premultiplied particle colours (the same picture). After drawing
// the engine's blend function (ONE, ONE_MINUS_SRC_ALPHA) is restored.
//
// A list that cannot be read, has no usable texture, or holds values out of
// range is logged; the system then stays empty or draws nothing, never fails.
// Random numbers come from the system's own generator with a fixed seed, so
// a run can be repeated. Main thread only; drawing needs the GL context.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/Dictionary.h"
#include "engine/GL.h"
#include "engine/Geometry.h"
#include "engine/Image.h"
#include "engine/Texture2D.h"
#include "engine/TransformNode.h"

namespace engine {

class ParticleSystemQuad : public TransformNode {
 public:
  enum class Mode { Gravity = 0, Radius = 1 };

  // A new, autoreleased system from the property list at path. When the file
  // cannot be read or is not a dictionary (logged), an empty system that never
  // emits; loaded() tells.
  static ParticleSystemQuad* createFromFile(const std::string& plistPath);
  // The same from a dictionary; textures named in it are found in folder.
  static ParticleSystemQuad* createFromDictionary(const Dictionary* dict, const std::string& folder);
  ~ParticleSystemQuad() override;

  bool loaded() const { return loaded_; }

  // Starts again from nothing: no particles, duration counted from 0, active.
  void resetSystem();
  // Stops emitting; particles alive live on.
  void stopSystem();
  bool isActive() const { return active_; }
  // Advances the system by dt seconds (negative dt is taken as 0).
  void update(float dt);

  void setAngle(float degrees) { angle_ = degrees; }
  float getAngle() const { return angle_; }
  // Where new particles start, in the node's coordinates.
  void setSourcePosition(const Point& p) { sourcePosition_ = p; }
  const Point& getSourcePosition() const { return sourcePosition_; }

  Mode getMode() const { return mode_; }
  int getTotalParticles() const { return maxParticles_; }
  std::size_t getParticleCount() const { return particles_.size(); }
  float getDuration() const { return duration_; }
  float getEmissionRate() const { return emissionRate_; }
  GLenum getBlendSource() const { return blendSource_; }
  GLenum getBlendDestination() const { return blendDestination_; }
  // The texture's source: the file path, "<embedded>" or "" for none.
  const std::string& textureSource() const { return textureSource_; }

  // One particle's place, size (pixels), premultiplied colour and spin, in
  // the node's coordinates.
  struct ParticleView {
    Point position;
    float size;
    float r, g, b, a;
    float rotation;
  };
  std::vector<ParticleView> particleViews() const;

  void draw() override;

 private:
  struct Particle {
    Point pos;  // gravity mode: current place; radius mode: the emission point
    Point dir;  // gravity mode: velocity
    float radialAccel, tangentialAccel;
    float angle, degreesPerSecond, radius, deltaRadius;  // radius mode (radians)
    float color[4], deltaColor[4];
    float size, deltaSize;
    float rotation, deltaRotation;
    float timeToLive;
    Point place;  // where it is drawn
  };

  ParticleSystemQuad() = default;
  void configure(const Dictionary* dict, const std::string& folder, const std::string& name);
  void emit();
  float rand11();
  bool loadTexture();

  bool loaded_ = false;
  bool active_ = false;
  Mode mode_ = Mode::Gravity;
  int maxParticles_ = 0;
  float duration_ = -1, elapsed_ = 0, emitCounter_ = 0, emissionRate_ = 0;
  float angle_ = 0, angleVar_ = 0;
  float life_ = 0, lifeVar_ = 0;
  float startSize_ = 0, startSizeVar_ = 0, endSize_ = -1, endSizeVar_ = 0;
  float startColor_[4] = {1, 1, 1, 1}, startColorVar_[4] = {0, 0, 0, 0};
  float endColor_[4] = {1, 1, 1, 1}, endColorVar_[4] = {0, 0, 0, 0};
  float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
  Point sourcePosition_, posVar_;
  float speed_ = 0, speedVar_ = 0;
  Point gravity_;
  float radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
  float startRadius_ = 0, startRadiusVar_ = 0, endRadius_ = 0, endRadiusVar_ = 0;
  float rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;
  GLenum blendSource_ = GL_ONE, blendDestination_ = GL_ONE_MINUS_SRC_ALPHA;

  std::vector<Particle> particles_;
  std::mt19937 random_{20140517u};

  std::string textureSource_;
  std::string texturePath_;  // file texture, loaded at the first draw
  Image embedded_;           // decoded embedded texture, uploaded at the first draw
  Texture2D* texture_ = nullptr;
  bool textureTried_ = false;
};

}  // namespace engine
