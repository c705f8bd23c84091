// The game's particle emitter: the framework emitter placed at (0, 0), whose
// emission source is moved in design points.
// Main thread only.
#pragma once

#include <string>

#include "framework/QNDParticleEmitter.h"

namespace gvb {

class BingoParticleEmitter : public quandor::QNDParticleEmitter {
 public:
  // The emitter for name + ".plist", then SetPosition(0, 0).
  explicit BingoParticleEmitter(const std::string& name);

  engine::ParticleSystemQuad* getParticleSystem() const { return system_; }
  // Where new particles start, in design points: the system's source becomes
  // (x · k, y · k), k = the resolution scale, doubled on HD displays.
  void SetSourcePosition(float x, float y);
};

}  // namespace gvb
