/*
 * Converts an emission point from design points to the particle system's scale: with a resolution
 * scale of 1.5 on an HD display k is 3, so (10, 20) becomes (30, 60).
 */
#include "game/widgets/BingoParticleEmitter.h"

#include "framework/EngineUtils.h"

namespace gvb {

BingoParticleEmitter::BingoParticleEmitter(const std::string& name) : quandor::QNDParticleEmitter(name) {
  SetPosition(0, 0);
}

void BingoParticleEmitter::SetSourcePosition(float x, float y) {
  quandor::EngineUtils* e = quandor::EngineUtils::GetInstance();
  const float k = e->getResolutionHandler() * (e->getIsHDDisplay() ? 2.0f : 1.0f);
  system_->setSourcePosition(engine::Point(x * k, y * k));
}

}  // namespace gvb
