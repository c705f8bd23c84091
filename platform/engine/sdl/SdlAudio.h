// The desktop host's audio over SDL2_mixer. Part of platform_engine_sdl, which
// only the desktop host, the tests and the benchmarks link.
// Main thread only, like the audio engine.
#pragma once

#include <memory>
#include <string>

#include "engine/Audio.h"

namespace engine {

// The SDL2_mixer backend ("sdl-mixer"), or nullptr when SDL's audio or the
// device cannot be opened; then *why (when given) says what failed.
std::unique_ptr<AudioBackend> createSdlMixerBackend(std::string* why = nullptr);

// AudioEngine::instance().useDeviceBackend(createSdlMixerBackend): true when
// SDL2_mixer plays; otherwise the engine logs why and records calls instead.
bool useSdlMixer();

}  // namespace engine
