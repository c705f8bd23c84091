/*
 * Drives the process-wide audio engine and checks what reaches the backend behind it. Most tests
 * use a recording backend, which turns each call into a line of text that can be compared; one
 * plays through SDL's mixer on the dummy device, and another makes the device fail to open. Since
 * the engine is a singleton, its backend, volumes and music state would leak from one test to the
 * next, so the fixture shuts it down before and after each. Shutting down also puts a recording
 * backend back in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Audio.h"
#include "engine/sdl/SdlAudio.h"

namespace {

// Puts a fresh recording backend in place for each test.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::AudioEngine::instance().shutDown();
    // recording() gives null while another kind of backend is in use, so the assertion after it
    // confirms that the shutdown really brought the recorder back.
    rec_ = engine::AudioEngine::instance().recording();
    ASSERT_NE(rec_, nullptr);
  }
  void TearDown() override { engine::AudioEngine::instance().shutDown(); }
  // Borrowed from the engine. Tests that replace the backend ask recording() for the new one and
  // do not read through this pointer again.
  engine::RecordingAudioBackend* rec_ = nullptr;
};

TEST_F(AudioTest, RecordsEveryCallInOrder) {
  auto& a = engine::AudioEngine::instance();
  a.preloadEffect("bingo.mp3");
  a.playBackgroundMusic("lobby.mp3", true);
  unsigned first = a.playEffect("popup.wav", false);
  unsigned second = a.playEffect("coinCount1.mp3", true);
  a.setBackgroundMusicVolume(0.1f);
  a.setEffectsVolume(0.5f);
  a.stopEffect(first);
  a.pauseAllEffects();
  a.resumeAllEffects();
  a.pauseBackgroundMusic();
  a.resumeBackgroundMusic();
  a.stopAllEffects();
  a.unloadEffect("bingo.mp3");
  a.stopBackgroundMusic();
  EXPECT_NE(first, 0u);
  EXPECT_EQ(second, first + 1);
  // The ids are put in at run time because the engine promises here only that they are non-zero
  // and consecutive, not where they start.
  const std::vector<std::string> expected = {
      "preloadEffect bingo.mp3",
      "playMusic lobby.mp3 loop=1",
      "playEffect popup.wav loop=0 id=" + std::to_string(first),
      "playEffect coinCount1.mp3 loop=1 id=" + std::to_string(second),
      "musicVolume 0.1",
      "effectsVolume 0.5",
      "stopEffect id=" + std::to_string(first),
      "pauseAllEffects",
      "resumeAllEffects",
      "pauseMusic",
      "resumeMusic",
      "stopAllEffects",
      "unloadEffect bingo.mp3",
      "stopMusic",
  };
  EXPECT_EQ(rec_->callTexts(), expected);
}

TEST_F(AudioTest, MusicStateFollowsTheCalls) {
  auto& a = engine::AudioEngine::instance();
  struct Step {
    const char* call;
    bool playingAfter;
  };
  // The steps run on one engine, each from the state the last one left. A resume counts only after
  // a pause: before the first play, or after a stop, it starts nothing.
  const std::vector<Step> steps = {
      {"resume", false},  // nothing loaded yet
      {"play", true},    {"pause", false}, {"resume", true},    {"stop", false},
      {"resume", false}, {"play", true},   {"shutDown", false},
  };
  for (const auto& s : steps) {
    std::string c = s.call;
    if (c == "play") a.playBackgroundMusic("m.mp3", false);
    if (c == "pause") a.pauseBackgroundMusic();
    if (c == "resume") a.resumeBackgroundMusic();
    if (c == "stop") a.stopBackgroundMusic();
    if (c == "shutDown") a.shutDown();
    EXPECT_EQ(a.isBackgroundMusicPlaying(), s.playingAfter) << "after " << c;
  }
}

TEST_F(AudioTest, VolumesAreClampedAndCarriedToANewBackend) {
  auto& a = engine::AudioEngine::instance();
  struct Case {
    float in, out;
  };
  // Values outside 0 to 1 go to the nearer end, so -1 gives 0 and 2 gives 1. NaN needs its own
  // care, as each ordered comparison with it is false and a plain range check can let it through;
  // it must come out as 0.
  for (const Case& c : std::vector<Case>{{0.3f, 0.3f}, {-1, 0}, {2, 1}, {NAN, 0}, {0, 0}}) {
    a.setBackgroundMusicVolume(c.in);
    a.setEffectsVolume(c.in);
    EXPECT_FLOAT_EQ(a.getBackgroundMusicVolume(), c.out) << c.in;
    EXPECT_FLOAT_EQ(a.getEffectsVolume(), c.out) << c.in;
  }
  a.setBackgroundMusicVolume(0.2f);
  a.setEffectsVolume(1);
  a.setBackend(nullptr);  // a fresh recording backend
  auto* fresh = a.recording();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, rec_);
  // Only the music volume is passed on to the new backend. The effects volume is 1, the default,
  // so no call is made for it.
  EXPECT_EQ(fresh->callTexts(), (std::vector<std::string>{"musicVolume 0.2"}));
  a.shutDown();
  EXPECT_FLOAT_EQ(a.getBackgroundMusicVolume(), 1);
}

// playEffect returns 0 when it fails, so callers may hand that 0 back. It must not reach the
// backend.
TEST_F(AudioTest, StoppingEffectZeroDoesNothing) {
  engine::AudioEngine::instance().stopEffect(0);
  EXPECT_TRUE(rec_->calls().empty());
}

// A short mono 16-bit WAV of silence.
std::string silentWav(int samples) {
  // Writes the low byte first, as WAV requires: 22050 is 0x5622 and becomes 22 56 00 00.
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string data(static_cast<size_t>(samples) * 2, '\0');
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for
  // the data chunk's head make 36, plus the samples. The byte rate of 44100 is 22050 samples of 2
  // bytes on one channel.
  return "RIFF" + le32(36 + data.size()) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) + le32(22050) +
         le32(44100) + le16(2) + le16(16) + "data" + le32(data.size()) + data;
}

// Sets an environment variable for the scope of the object.
struct EnvScope {
  EnvScope(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv, which may invalidate the pointer getenv gave. had_
    // tells a variable that was set but empty from one that was not set, so the destructor can
    // restore either.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value, 1);
  }
  ~EnvScope() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST_F(AudioTest, SdlMixerPlaysOnTheDummyDevice) {
  // Must be set before useSdlMixer() opens the device, since SDL reads the driver's name from the
  // environment at that point.
  EnvScope driver("SDL_AUDIODRIVER", "dummy");
  testsupport::TempDir dir;
  // 22050 * 2 samples at 22050 Hz make two seconds of silence.
  ASSERT_TRUE(testsupport::writeFile(dir.file("beep.wav"), silentWav(22050 * 2)));
  auto& a = engine::AudioEngine::instance();
  a.setEffectsVolume(0.5f);
  ASSERT_TRUE(engine::useSdlMixer());
  EXPECT_STREQ(a.backend().name(), "sdl-mixer");
  EXPECT_EQ(a.recording(), nullptr);

  a.preloadEffect(dir.file("beep.wav"));
  unsigned id = a.playEffect(dir.file("beep.wav"), true);
  EXPECT_NE(id, 0u);
  a.stopEffect(id);
  a.stopEffect(id);  // a second stop of the same id is ignored
  a.pauseAllEffects();
  a.resumeAllEffects();

  testsupport::LogCapture logs;
  EXPECT_EQ(a.playEffect(dir.file("missing.wav"), false), 0u);
  EXPECT_TRUE(logs.contains("Audio: cannot load effect " + dir.file("missing.wav")));
  a.playBackgroundMusic(dir.file("beep.wav"), true);
  EXPECT_TRUE(a.isBackgroundMusicPlaying());
  a.pauseBackgroundMusic();
  EXPECT_FALSE(a.isBackgroundMusicPlaying());
  a.resumeBackgroundMusic();
  EXPECT_TRUE(a.isBackgroundMusicPlaying());
  a.stopBackgroundMusic();
  EXPECT_FALSE(a.isBackgroundMusicPlaying());
  // Music that cannot be loaded leaves nothing playing and is logged.
  a.playBackgroundMusic(dir.file("missing.ogg"), false);
  EXPECT_FALSE(a.isBackgroundMusicPlaying());
  EXPECT_TRUE(logs.contains("Audio: cannot load music"));
  a.unloadEffect(dir.file("beep.wav"));
  a.shutDown();
  EXPECT_NE(a.recording(), nullptr);
}

TEST_F(AudioTest, NoAudioDeviceFallsBackToRecording) {
  EnvScope driver("SDL_AUDIODRIVER", "no-such-driver");
  testsupport::LogCapture logs;
  auto& a = engine::AudioEngine::instance();
  // The failure is reported by the return value, but the engine stays usable: the effect below
  // still gets a non-zero id and is the one call recorded.
  EXPECT_FALSE(engine::useSdlMixer());
  ASSERT_NE(a.recording(), nullptr);
  EXPECT_TRUE(logs.contains("Audio: no audio device ("));
  EXPECT_TRUE(logs.contains("recording audio calls instead"));
  EXPECT_NE(a.playEffect("popup.wav"), 0u);
  EXPECT_EQ(a.recording()->calls().size(), 1u);
}

}  // namespace
