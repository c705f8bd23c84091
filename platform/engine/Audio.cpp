// The audio engine and its recording backend.
#include "engine/Audio.h"

#include <algorithm>
#include <cstdio>

#include "engine/Log.h"

namespace engine {

namespace {
float clampVolume(float v) {
  // NaN fails every comparison, so the negated test catches it here; std::min would pass it on.
  // -0.5 gives 0 and 1.7 gives 1.
  if (!(v >= 0)) return 0;  // also NaN
  return std::min(v, 1.0f);
}
}  // namespace

std::string AudioCall::text() const {
  std::string t = op;
  // The four named calls print their file even when it is empty, so a missing path shows as a
  // trailing space. Other calls leave file empty and add nothing.
  if (!file.empty() || op == "playMusic" || op == "playEffect" || op == "preloadEffect" ||
      op == "unloadEffect")
    t += " " + file;
  if (op == "playMusic" || op == "playEffect") t += loop ? " loop=1" : " loop=0";
  if (op == "musicVolume" || op == "effectsVolume") {
    char buf[32];
    // %g drops trailing zeros: 0.5 prints as 0.5 and 1.0 as 1.
    std::snprintf(buf, sizeof buf, " %g", volume);
    t += buf;
  }
  if (op == "playEffect" || op == "stopEffect") t += " id=" + std::to_string(id);
  return t;
}

void RecordingAudioBackend::playMusic(const std::string& path, bool loop) {
  // The braces fill AudioCall in field order: op, file, loop, volume, id. Shorter lists leave the
  // remaining fields at their defaults.
  calls_.push_back({"playMusic", path, loop, 0, 0});
  musicLoaded_ = musicPlaying_ = true;
}
void RecordingAudioBackend::stopMusic() {
  calls_.push_back({"stopMusic"});
  musicLoaded_ = musicPlaying_ = false;
}
void RecordingAudioBackend::pauseMusic() {
  calls_.push_back({"pauseMusic"});
  musicPlaying_ = false;
}
void RecordingAudioBackend::resumeMusic() {
  calls_.push_back({"resumeMusic"});
  // Resuming after a pause plays again, but after a stop or shut down nothing is loaded and the
  // state stays silent.
  musicPlaying_ = musicLoaded_;
}
void RecordingAudioBackend::setMusicVolume(float volume) {
  calls_.push_back({"musicVolume", "", false, volume, 0});
}
bool RecordingAudioBackend::playEffect(const std::string& path, bool loop, unsigned id) {
  calls_.push_back({"playEffect", path, loop, 0, id});
  // Reporting success makes AudioEngine::playEffect hand out a real id, as if the effect had
  // played.
  return true;
}
void RecordingAudioBackend::stopEffect(unsigned id) { calls_.push_back({"stopEffect", "", false, 0, id}); }
void RecordingAudioBackend::pauseAllEffects() { calls_.push_back({"pauseAllEffects"}); }
void RecordingAudioBackend::resumeAllEffects() { calls_.push_back({"resumeAllEffects"}); }
void RecordingAudioBackend::stopAllEffects() { calls_.push_back({"stopAllEffects"}); }
void RecordingAudioBackend::setEffectsVolume(float volume) {
  calls_.push_back({"effectsVolume", "", false, volume, 0});
}
void RecordingAudioBackend::preloadEffect(const std::string& path) {
  calls_.push_back({"preloadEffect", path});
}
void RecordingAudioBackend::unloadEffect(const std::string& path) {
  calls_.push_back({"unloadEffect", path});
}
void RecordingAudioBackend::shutDown() {
  calls_.push_back({"shutDown"});
  musicLoaded_ = musicPlaying_ = false;
}

std::vector<std::string> RecordingAudioBackend::callTexts() const {
  std::vector<std::string> out;
  out.reserve(calls_.size());
  for (const auto& c : calls_) out.push_back(c.text());
  return out;
}

AudioEngine& AudioEngine::instance() {
  // Never deleted, so the engine stays usable by code that runs during static destruction.
  static auto* engine = new AudioEngine();
  return *engine;
}

// backend_ holds a backend from here on; the forwarding methods below rely on that and do not test
// for null.
AudioEngine::AudioEngine() : backend_(new RecordingAudioBackend()) {}

// Only the volumes pass to the new backend. Music and effects that were playing end with the old
// one and are not restarted.
void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
  if (backend_) backend_->shutDown();
  backend_ = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
  // A fresh backend plays at full volume; carry over volumes the game lowered.
  if (musicVolume_ != 1) backend_->setMusicVolume(musicVolume_);
  if (effectsVolume_ != 1) backend_->setEffectsVolume(effectsVolume_);
}

bool AudioEngine::useDeviceBackend(AudioBackendFactory make) {
  std::string why;
  // make runs while the old backend is still in place; setBackend shuts that one down afterwards.
  // With a null make, why stays empty.
  auto device = make ? make(&why) : nullptr;
  if (!device) {
    log("Audio: no audio device (%s); recording audio calls instead", why.c_str());
    setBackend(nullptr);
    return false;
  }
  setBackend(std::move(device));
  return true;
}

RecordingAudioBackend* AudioEngine::recording() {
  // The pointer is borrowed: setBackend, useDeviceBackend and shutDown all destroy the backend it
  // points to.
  return dynamic_cast<RecordingAudioBackend*>(backend_.get());
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) { backend_->playMusic(path, loop); }
void AudioEngine::stopBackgroundMusic() { backend_->stopMusic(); }
void AudioEngine::pauseBackgroundMusic() { backend_->pauseMusic(); }
void AudioEngine::resumeBackgroundMusic() { backend_->resumeMusic(); }
bool AudioEngine::isBackgroundMusicPlaying() const { return backend_->isMusicPlaying(); }
void AudioEngine::setBackgroundMusicVolume(float volume) {
  musicVolume_ = clampVolume(volume);
  backend_->setMusicVolume(musicVolume_);
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop) {
  // The id is used up even when the backend refuses: if the first effect fails, the caller gets 0
  // and the next effect gets 2.
  unsigned id = nextId_++;
  return backend_->playEffect(path, loop, id) ? id : 0;
}
void AudioEngine::stopEffect(unsigned id) {
  // 0 is what a failed playEffect returned, so callers can pass its result back unchecked.
  if (id != 0) backend_->stopEffect(id);
}
void AudioEngine::pauseAllEffects() { backend_->pauseAllEffects(); }
void AudioEngine::resumeAllEffects() { backend_->resumeAllEffects(); }
void AudioEngine::stopAllEffects() { backend_->stopAllEffects(); }
void AudioEngine::setEffectsVolume(float volume) {
  effectsVolume_ = clampVolume(volume);
  backend_->setEffectsVolume(effectsVolume_);
}
void AudioEngine::preloadEffect(const std::string& path) { backend_->preloadEffect(path); }
void AudioEngine::unloadEffect(const std::string& path) { backend_->unloadEffect(path); }

void AudioEngine::shutDown() {
  backend_->shutDown();
  // The new backend starts at full volume, so resetting the fields is enough and no volume call is
  // sent. setBackend(nullptr), by contrast, keeps the lowered volumes. Calls recorded so far go
  // away with the old backend.
  musicVolume_ = effectsVolume_ = 1;
  backend_ = std::make_unique<RecordingAudioBackend>();
}

}  // namespace engine
