#include "app/GVBGameLayer.h"

#include "game/round/QNDGVBGameManager.h"

namespace gvb {

namespace {
std::function<void()>& framePump() {
  static std::function<void()> pump;
  return pump;
}
}  // namespace

void GVBGameLayer::SetFramePump(std::function<void()> pump) { framePump() = std::move(pump); }

void GVBGameLayer::DrawFrame() {
  if (framePump()) framePump()();
  // The game-server session pumps its client once it exists; the layer never
  // makes it.
  if (QNDGVBGameManager* session = QNDGVBGameManager::Existing()) session->UpdateEvent();
  quandor::QNDGameLayer::DrawFrame();
}

}  // namespace gvb
