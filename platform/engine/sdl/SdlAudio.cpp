// The SDL2_mixer audio backend of the desktop host.
#include "engine/sdl/SdlAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <map>
#include <string>

#include "engine/Audio.h"
#include "engine/Log.h"

namespace engine {

namespace {

int mixVolume(float v) { return static_cast<int>(v * MIX_MAX_VOLUME + 0.5f); }

class SdlMixerBackend : public AudioBackend {
 public:
  ~SdlMixerBackend() override { shutDown(); }
  const char* name() const override { return "sdl-mixer"; }

  void playMusic(const std::string& path, bool loop) override {
    // The old track goes first, so a failed load leaves music_ null and the other music calls
    // treat it as silence.
    freeMusic();
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
      log("Audio: cannot load music %s: %s", path.c_str(), Mix_GetError());
      return;
    }
    // -1 repeats forever; 0 plays the track once.
    if (Mix_PlayMusic(music_, loop ? -1 : 0) != 0)
      log("Audio: cannot play music %s: %s", path.c_str(), Mix_GetError());
  }
  void stopMusic() override { freeMusic(); }
  void pauseMusic() override {
    if (music_) Mix_PauseMusic();
  }
  void resumeMusic() override {
    if (music_) Mix_ResumeMusic();
  }
  // Mix_PlayingMusic() still reports a paused track as playing, so the pause state has to be asked
  // for separately.
  bool isMusicPlaying() const override { return music_ && Mix_PlayingMusic() && !Mix_PausedMusic(); }
  void setMusicVolume(float volume) override { Mix_VolumeMusic(mixVolume(volume)); }

  // Plays on the first free channel. When none is free the channel count is doubled, say from 16
  // to 32, and the play is tried once more. False means nothing was started and no id was
  // recorded.
  bool playEffect(const std::string& path, bool loop, unsigned id) override {
    Mix_Chunk* chunk = load(path);
    if (!chunk) return false;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
      // All channels busy: open more and try once again.
      Mix_AllocateChannels(Mix_AllocateChannels(-1) * 2);
      channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0) {
      log("Audio: cannot play effect %s: %s", path.c_str(), Mix_GetError());
      return false;
    }
    // Volume belongs to the channel, not the chunk, and newly opened channels start at full
    // volume, so it is set for each effect.
    Mix_Volume(channel, mixVolume(effectsVolume_));
    // The two maps are written together. An effect that ended by itself keeps its entry here until
    // it is stopped, while idOnChannel_ names the latest user of the channel.
    channelOfId_[id] = channel;
    idOnChannel_[channel] = id;
    return true;
  }
  void stopEffect(unsigned id) override {
    auto it = channelOfId_.find(id);
    if (it == channelOfId_.end()) return;
    int channel = it->second;
    channelOfId_.erase(it);
    // The channel may have been reused by a later effect; stop only our own.
    auto on = idOnChannel_.find(channel);
    // If effect 7 ended on channel 3 and effect 9 then took that channel, idOnChannel_[3] is 9, so
    // stopping 7 leaves 9 playing.
    if (on != idOnChannel_.end() && on->second == id) {
      idOnChannel_.erase(on);
      Mix_HaltChannel(channel);
    }
  }
  void pauseAllEffects() override { Mix_Pause(-1); }
  void resumeAllEffects() override { Mix_Resume(-1); }
  void stopAllEffects() override {
    Mix_HaltChannel(-1);
    channelOfId_.clear();
    idOnChannel_.clear();
  }
  void setEffectsVolume(float volume) override {
    // Remembered as well as applied, because the call below reaches only the channels open now;
    // playEffect() uses it for later ones.
    effectsVolume_ = volume;
    Mix_Volume(-1, mixVolume(volume));
  }
  void preloadEffect(const std::string& path) override { load(path); }
  void unloadEffect(const std::string& path) override {
    auto it = chunks_.find(path);
    if (it == chunks_.end()) return;
    // A chunk must not be freed while a channel plays it.
    for (int c = 0, n = Mix_AllocateChannels(-1); c < n; ++c)
      if (Mix_GetChunk(c) == it->second) Mix_HaltChannel(c);
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
  }

  void shutDown() override {
    // The destructor calls this too, so the flag makes a second call do nothing and keeps the SDL
    // shutdown calls balanced with the start-up.
    if (!open_) return;
    open_ = false;
    // Channels stop before their chunks are freed, and chunks and music are freed before the
    // device closes.
    Mix_HaltChannel(-1);
    freeMusic();
    for (auto& c : chunks_) Mix_FreeChunk(c.second);
    chunks_.clear();
    channelOfId_.clear();
    idOnChannel_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  // Returns the cached chunk or loads and caches it; chunks_ owns it until unloadEffect() or
  // shutDown(). A failure is not cached, so the next call tries the file again.
  Mix_Chunk* load(const std::string& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
      log("Audio: cannot load effect %s: %s", path.c_str(), Mix_GetError());
      return nullptr;
    }
    chunks_[path] = chunk;
    return chunk;
  }
  void freeMusic() {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
  }

  Mix_Music* music_ = nullptr;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::map<unsigned, int> channelOfId_;
  std::map<int, unsigned> idOnChannel_;
  float effectsVolume_ = 1;
  // Starts true because createSdlMixerBackend() constructs the backend only after the device has
  // opened.
  bool open_ = true;
};

}  // namespace

std::unique_ptr<AudioBackend> createSdlMixerBackend(std::string* why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (why) *why = SDL_GetError();
    return nullptr;
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    // The error text is copied before the clean-up calls, which could replace it.
    if (why) *why = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(16);
  return std::make_unique<SdlMixerBackend>();
}

bool useSdlMixer() { return AudioEngine::instance().useDeviceBackend(createSdlMixerBackend); }

}  // namespace engine
