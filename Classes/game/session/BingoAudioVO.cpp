/*
 * Reads one sound entry by key, then derives its looping flag.
 */
#include "game/session/BingoAudioVO.h"

namespace gvb {

void BingoAudioVO::SetVOVariables() {
  SetVOVariable(&name_, "name");
  SetVOVariable(&shouldLoop_, "shouldLoop");
  SetVOVariable(&playOnce_, "playOnce");
  // Must follow the playOnce read above.
  isLoopingEntry_ = playOnce_.empty();
}

}  // namespace gvb
