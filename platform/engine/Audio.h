// The audio engine: one background-music track and any number of sound
// effects, played through a backend.
//
// Backends:
//  - A device backend, made by a factory the host hands to useDeviceBackend():
//    the desktop host's SDL2_mixer (engine/sdl/SdlAudio.h, library
//    platform_engine_sdl, which the shipping library does not link). When the
//    factory makes none it logs one line and records calls instead; it never
//    fails hard.
//  - The recording backend (tests, and the default until a host chooses):
//    plays nothing and keeps every call in order.
//
// Files are played from the path as given (the caller resolves package names).
// A file that cannot be loaded is logged and plays nothing; playEffect then
// returns 0. Volumes are clamped to 0..1.
//
// Threads: main thread only, like the rest of the frame loop.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

// What a backend is asked to do. The engine keeps the volumes and hands out
// the effect ids; a backend only carries the calls out.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // A short name for log lines and tests: "sdl-mixer", "recording".
  virtual const char* name() const = 0;

  virtual void playMusic(const std::string& path, bool loop) = 0;
  virtual void stopMusic() = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  // True while music plays (not paused, not stopped, not finished).
  virtual bool isMusicPlaying() const = 0;
  virtual void setMusicVolume(float volume) = 0;

  // Starts the effect under the engine's id; false when it cannot play.
  virtual bool playEffect(const std::string& path, bool loop, unsigned id) = 0;
  // Ids that never played or have finished are ignored.
  virtual void stopEffect(unsigned id) = 0;
  virtual void pauseAllEffects() = 0;
  virtual void resumeAllEffects() = 0;
  virtual void stopAllEffects() = 0;
  virtual void setEffectsVolume(float volume) = 0;
  // Loads the effect so that its first play does not wait for the file.
  virtual void preloadEffect(const std::string& path) = 0;
  virtual void unloadEffect(const std::string& path) = 0;

  // Stops everything and frees what the backend holds.
  virtual void shutDown() = 0;
};

// One call as the recording backend saw it.
struct AudioCall {
  std::string op;     // "playMusic", "stopMusic", "pauseMusic", "resumeMusic",
                      // "musicVolume", "playEffect", "stopEffect", "pauseAllEffects",
                      // "resumeAllEffects", "stopAllEffects", "effectsVolume",
                      // "preloadEffect", "unloadEffect", "shutDown"
  std::string file;   // play and preload calls
  bool loop = false;  // play calls
  float volume = 0;   // volume calls
  unsigned id = 0;    // effect calls

  // A compact form for tests, e.g. "playEffect popup.wav loop=0 id=1",
  // "musicVolume 0.5", "stopAllEffects".
  std::string text() const;
};

// Plays nothing; keeps each call in order (every call above except the
// isMusicPlaying query) and models the music state (playing after play and
// resume, not after pause, stop or shut down).
class RecordingAudioBackend : public AudioBackend {
 public:
  const char* name() const override { return "recording"; }
  void playMusic(const std::string& path, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  bool isMusicPlaying() const override { return musicPlaying_; }
  void setMusicVolume(float volume) override;
  bool playEffect(const std::string& path, bool loop, unsigned id) override;
  void stopEffect(unsigned id) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void stopAllEffects() override;
  void setEffectsVolume(float volume) override;
  void preloadEffect(const std::string& path) override;
  void unloadEffect(const std::string& path) override;
  void shutDown() override;

  const std::vector<AudioCall>& calls() const { return calls_; }
  // The calls' text() forms, in order.
  std::vector<std::string> callTexts() const;
  void clear() { calls_.clear(); }

 private:
  std::vector<AudioCall> calls_;
  bool musicLoaded_ = false;
  bool musicPlaying_ = false;
};

// Makes a backend that plays on a device, or returns nullptr when the device
// cannot be opened; then *why (when given) says what failed.
using AudioBackendFactory = std::unique_ptr<AudioBackend> (*)(std::string* why);

class AudioEngine {
 public:
  // The process-wide engine, created on first use with a recording backend.
  static AudioEngine& instance();

  // Replaces the backend (the old one is shut down first). nullptr installs a
  // fresh recording backend.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  // Switches to the backend that make() returns; when it returns none, logs
  // "Audio: no audio device (<reason>); recording audio calls instead" and
  // installs a recording backend. True when make()'s backend is in use.
  bool useDeviceBackend(AudioBackendFactory make);
  AudioBackend& backend() { return *backend_; }
  // The recording backend in use, or nullptr when another backend plays.
  RecordingAudioBackend* recording();

  // Background music. Playing a new track replaces the current one.
  void playBackgroundMusic(const std::string& path, bool loop);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  bool isBackgroundMusicPlaying() const;
  float getBackgroundMusicVolume() const { return musicVolume_; }
  void setBackgroundMusicVolume(float volume);

  // Sound effects. playEffect returns the effect's id (1, 2, ... never
  // repeated in a process), or 0 when it could not play.
  unsigned playEffect(const std::string& path, bool loop = false);
  void stopEffect(unsigned id);
  void pauseAllEffects();
  void resumeAllEffects();
  void stopAllEffects();
  float getEffectsVolume() const { return effectsVolume_; }
  void setEffectsVolume(float volume);
  void preloadEffect(const std::string& path);
  void unloadEffect(const std::string& path);

  // Stops everything and shuts the backend down; later calls go to a fresh
  // recording backend. Volumes return to 1.
  void shutDown();

 private:
  AudioEngine();
  std::unique_ptr<AudioBackend> backend_;
  float musicVolume_ = 1;
  float effectsVolume_ = 1;
  unsigned nextId_ = 1;
};

}  // namespace engine
