// Keyframe motion tweens: frame-by-frame animations of one display object's
// position, scale, rotation and alpha, exported by the animation tool as
// motion XML, kept by name in the motion-tween cache. A display object plays
// one keyframe per drawn frame (QNDBasicObject::PlayMotionTweenWithName).
//
// Motion XML (UTF-8; other elements and attributes are ignored). With d = 2 on
// HD displays, else 1, and designH the engine-wide design height:
//   <Motion duration="N">            N frames
//   <Source x y rotation scaleX scaleY symbolName frameRate/>
//       frame 0: x / d, designH − y / d (the file's y runs down), −rotation,
//       the scales, alpha 1; a missing number reads as 0
//   <Keyframe index="i" x y rotation scaleX scaleY/>
//       frame i: x[0] + x / d, y[0] − y / d, rotation[0] − rotation, the
//       scales as given; what is absent, and the alpha, come from frame i − 1;
//       index 0 changes nothing
//   <Color alphaMultiplier="a"/>     alpha of the last keyframe read (absent or
//       empty: the frame before it)
// Frames are not interpolated: the tool exports one Keyframe per frame. A frame
// that the file skips holds the frame before it.
//
// A tween holds at most kMaxFrames frames: a longer duration is cut to it and
// keyframes outside 0 .. kMaxFrames − 1 are ignored (both logged). A file that
// cannot be read, does not parse, or gives no positive duration yields no
// tween.
//
// Positions are design points with y up; rotations degrees counter-clockwise.
// Main thread only (the display objects that read tweens draw there).
#pragma once

#include <array>
#include <string>

#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "engine/XmlParser.h"
#include "framework/QNDBasicObject.h"

namespace quandor {

class QNDMotionTween : public engine::Object, public QNDMotionTweenSource, private engine::XmlDelegate {
 public:
  static constexpr int kMaxFrames = 1000;

  QNDMotionTween();

  // Reads the motion file at path into this tween (a path starting with "/" is
  // a file on disk, any other a packaged asset). Returns this tween, or null:
  // when the path does not contain ".xml" (any letter case; nothing read), or
  // when the file cannot be read, does not parse (standard output: "Parsing
  // failed in QNDMotionTween") or gives no positive duration (logged).
  QNDMotionTween* LoadMotionFromFile(const std::string& path);

  // QNDMotionTweenSource: the duration, and frame i (0 <= i < duration).
  int GetMotionFrameCount() const override { return duration_; }
  QNDMotionKeyframe GetMotionKeyframe(int i) const override;

  int getDuration() const { return duration_; }
  const std::string& getSymbolName() const { return symbolName_; }
  int getSourceIndex() const { return sourceIndex_; }
  bool isEnded() const { return ended_; }
  // 1 / the source's frame rate (0 when it gave none); not used for playback.
  float getSecondsPerFrame() const { return secondsPerFrame_; }
  // The index of the last Keyframe element read.
  int getCurrentKeyframe() const { return currentKeyframe_; }

 private:
  void startElement(const std::string& name, const engine::XmlAttributes& attributes) override;
  void endElement(const std::string& name) override;
  void readSource(const engine::XmlAttributes& attributes);
  void readKeyframe(const engine::XmlAttributes& attributes);
  void readColor(const engine::XmlAttributes& attributes);
  // Copies frame from into every frame after it up to and including to.
  void holdFrame(int from, int to);

  std::array<float, kMaxFrames> x_{}, y_{}, scaleX_{}, scaleY_{}, rotation_{}, alpha_{};
  std::string symbolName_;
  int duration_ = 0;
  int sourceIndex_ = 0;
  bool ended_ = false;
  float secondsPerFrame_ = 0;
  int currentKeyframe_ = 0;
  // Frames filled so far (frame 0 by the source); -1 before the source.
  int lastFilled_ = -1;
  // The last Keyframe element was outside the table, so its Color is ignored.
  bool keyframeIgnored_ = false;
  bool outOfRangeLogged_ = false;
  float divisor_ = 1;
  float designHeight_ = 0;
};

class QNDMotionTweenCache : public engine::Object {
 public:
  // The singleton, made on first use; it becomes the display objects' source
  // of tweens by name.
  static QNDMotionTweenCache* GetInstance();

  // Reads name + ".xml" into a new tween and keeps it under name. True when
  // stored; a tween of that name already kept is then dropped, after the
  // standard output line "QNDMotionTweenCache: Overwriting an existing tween
  // animation!". False when the file yields no tween (see LoadMotionFromFile);
  // the cache is then unchanged, so a tween kept before stays.
  bool LoadMotionTween(const std::string& name);
  // The tween kept under name (borrowed), or null.
  QNDMotionTween* GetMotionTweenByName(const std::string& name) const;
  // Drops every tween (for tests and full reloads).
  void RemoveAllMotionTweens();

 private:
  QNDMotionTweenCache();
  ~QNDMotionTweenCache() override;

  engine::Dictionary* tweens_;
};

}  // namespace quandor
