// The framework's display object: one textured quad that draws itself when
// its owner calls Draw() once per frame (it is not an engine scene node).
//
// It shows one rectangle of one framework texture: a cell of a regular grid
// over the texture (grid animation), or a frame of a sprite-sheet animation.
// It can be positioned, scaled, rotated, flipped, tinted, clipped, animated
// frame by frame, moved by a keyframe motion tween, dragged and hit-tested.
//
// Coordinates are design points, y up from the bottom of the design area; the
// position is the object's lower-left corner. Draw() turns them into window
// pixels with the engine-wide state (resolution scale, HD doubling, letterbox
// offsets, camera and zoom for objects on a parallax layer).
//
// Ownership: the object owns its vectors and rectangles (the Set... forms
// that take one retain it and release the one held before). Textures belong to
// the texture cache, animations and frames to the sheet cache; the object only
// borrows them. Main thread only.
#pragma once

#include <string>

#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/String.h"
#include "framework/QNDCCTexture2D.h"
#include "framework/QNDGeometry.h"
#include "framework/QNDTweener.h"

namespace quandor {

class QNDTexture2D;
class QNDSpriteAnimation;
class QNDSpriteFrame;

// One frame of a keyframe motion tween: the values it gives the object.
struct QNDMotionKeyframe {
  float x = 0, y = 0;  // centre, before the play offset is added
  float scaleX = 1, scaleY = 1;
  float rotation = 0;  // degrees, added to the rotation at the start
  float alpha = 1;
};

// What a display object reads of a keyframe motion tween.
class QNDMotionTweenSource {
 public:
  virtual ~QNDMotionTweenSource() = default;
  // Frames in the tween (the keyframes 0 .. count − 1).
  virtual int GetMotionFrameCount() const = 0;
  // Keyframe i, for 0 <= i < GetMotionFrameCount().
  virtual QNDMotionKeyframe GetMotionKeyframe(int i) const = 0;
};

class QNDBasicObject : public engine::Object, public QNDFollowable {
 public:
  // Initialize(0, 0, false, 0, 1, 0, 1).
  QNDBasicObject();
  ~QNDBasicObject() override;

  // ---- Overridable operations, in this order.
  // The frame counter (fractional; advanced by the speed).
  virtual float getCurrentFrame() const;
  // The clip rectangle that Clip() cuts to: left x, top y, right x + width,
  // bottom y + height, in design points.
  virtual void SetMaskRect(float x, float y, float width, float height);
  // Cuts the draw rectangle, size and quad offset to the mask rectangle.
  virtual void Clip();
  // Extra drawing inside the object's transform, before / after the quad.
  // Nothing in the base.
  virtual void PreDraw();
  // Applies a motion step, pushes the transform, PreDraw(), draws the quad
  // (when visible with alpha > 0 and a texture that loaded), PostDraw(), pops,
  // and then, when visible with alpha > 0, advances the animation (NextFrame()).
  virtual void Draw();
  virtual void PostDraw();
  // A debugging overlay: the object's area in a random faint colour.
  virtual void SpecDraw();
  // One animation step (speed frames, wrapping into the range and counting
  // loops; stops on the last frame when the loop limit is passed).
  virtual void NextFrame();
  // Hit test in design points (edges included; rotation honoured).
  virtual bool ContainsPoint(float x, float y);
  // Puts the centre of the scaled object at the point (SetCenterX, SetCenterY).
  void SetCenter(float cx, float cy) override;
  virtual void SetCenterX(float cx);
  virtual void SetCenterY(float cy);
  // Both scales.
  virtual void SetScalingFactor(float scale);
  virtual void SetScaleX(float scale);
  virtual void SetScaleY(float scale);
  // Scales about the current centre.
  virtual void SetScaleFromCenter(float scale);
  virtual void SetVisible(bool visible);
  virtual bool IsVisible() const;

  // ---- Set-up.
  // Size and draw-rectangle size w x h; animated, range start, range end,
  // speed and grid columns; endless loops; not rotated; rotation centre at
  // half the size.
  void Initialize(float width, float height, bool animated, int firstFrame, float frameCount, float speed,
                  int columns);
  // A still object showing the texture rectangle (x, y, w, h) at size w x h.
  void InitializeSimple(float x, float y, float width, float height, QNDTexture2D* texture);
  // A grid animation from the texel origin (baseX, baseY).
  void InitializeAnimationWithbaseX(float baseX, float baseY, float width, float height, int firstFrame,
                                    float frameCount, float speed, int columns, QNDTexture2D* texture);
  // Borrows the texture. One without engine texture (its image did not load)
  // hides the object, with the error report "Set_Texture_Error"; null only clears
  // the texture.
  void SetTexture(QNDTexture2D* texture);
  QNDTexture2D* GetTexture() const { return texture_; }
  // Draw rectangle and size.
  void SetRect(float x, float y, float width, float height);
  // Grid base; recomputes the draw rectangle.
  void SetBasePoint(float x, float y);

  // ---- Sheet frames and animations.
  // Shows the still frame "<animation>/<frame>" of the sheet cache; a missing
  // one writes "\nframe not found <name>" to the standard output and leaves
  // the object as it was.
  void LoadFrameWithName(const std::string& name);
  void LoadFrameWithName(const engine::String* name);
  // Plays the sheet animation from frame 0 at speed (frames per drawn frame),
  // endless. A missing one writes "\nanimation not found <name>" and clears
  // the animation, the rest unchanged.
  void PlayAnimationWithName(const std::string& name, float speed);
  void PlayAnimationWithName(const engine::String* name, float speed);
  // The same, then loopLimit loops (−1 endless) counted from 0.
  void PlayAnimationWithName(const std::string& name, float speed, int loopLimit);
  // The same over the frames [first, end).
  void PlayAnimationWithName(const std::string& name, float speed, int first, int end, int loopLimit);
  // Sets the frame counter (wrapped once into the range when animated) and
  // recomputes the draw rectangle.
  void SetCurrentFrame(float frame);
  // With a sheet animation SetCurrentFrame(index); otherwise sets the counter
  // and recomputes the grid cell.
  void SetFrame(float index);
  // Recomputes the draw rectangle for the current frame.
  void UpdateRect();
  void SetAnimated(bool animated) { animated_ = animated; }
  bool IsAnimated() const { return animated_; }
  void SetAnimReverse(bool reverse) { playReverse_ = reverse; }
  bool GetAnimReverse() const { return playReverse_; }
  void SetAnimSpeed(float speed) { animSpeed_ = speed; }
  float GetAnimSpeed() const { return animSpeed_; }
  void Pause() { animPaused_ = true; }
  void UnPause() { animPaused_ = false; }
  bool IsPaused() const { return animPaused_; }
  // The end of the frame range.
  float GetMaxFrames() const { return frameCount_; }
  float GetFrame() const { return currentFrame_; }
  int GetFirstFrame() const { return firstFrame_; }
  int GetLoopLimit() const { return loopLimit_; }
  int GetLoopsDone() const { return loopsDone_; }
  // The current sheet animation's texture name (borrowed), or null.
  engine::String* GetTextureName() const;
  QNDSpriteAnimation* GetCurrentSpriteAnimation() const { return currentAnimation_; }
  QNDSpriteFrame* GetCurrentSpriteFrame() const { return currentSpriteFrame_; }
  bool IsFrameRotated() const { return frameRotated_; }

  // ---- Geometry.
  void SetPosition(float x, float y);
  void SetX(float x);
  void SetY(float y);
  void MoveX(float dx);
  void MoveY(float dy);
  void MovePosition(float dx, float dy);
  float GetX() const;
  float GetY() const;
  // Unscaled size.
  float GetWidth() const;
  float GetHeight() const;
  // Draw rectangle times scale.
  float GetDrawRectWidth() const;
  float GetDrawRectHeight() const;
  float GetXScale() const { return scaleX_; }
  float GetYScale() const { return scaleY_; }
  // The mean of both scales.
  float GetScale() const;
  void SetRotation(float degrees) { rotation_ = degrees; }
  float GetRotation() const { return rotation_; }
  // The pivot, relative to the position; the quad origin becomes (−x, −y).
  void SetRotationCenter(float x, float y);
  void SetRotationCenter(QNDVector2* centre);
  QNDVector2* GetRotationCenter() const { return rotationCenter_; }
  QNDVector2* GetObjectLocation() const { return position_; }
  void SetObjectLocation(QNDVector2* position);
  QNDRectangle* GetDrawRect() const { return drawRect_; }
  void SetDrawRect(QNDRectangle* rect);
  // The frame's offset inside its source size (adjusted for flips).
  const engine::Point& GetQuadOffset() const { return quadOffset_; }
  void SetQuadOffset(float x, float y);
  // Centre of the scaled object: x + width · scale x / 2 (and y alike).
  float GetCenterX() const override;
  float GetCenterY() const override;
  // Parallax divisor: 0 fixed on the screen, n moves by 1/n of the camera.
  void SetObjectLayer(float layer) { objectLayer_ = layer; }
  float GetObjectLayer() const { return objectLayer_; }
  // The z of the draw translation (1 at creation).
  void SetLayerDepth(int depth) { layerDepth_ = depth; }
  int GetLayerDepth() const { return layerDepth_; }
  void SetColorWith(float r, float g, float b);
  void SetColor(float r, float g, float b, float a);
  float GetRed() const { return red_; }
  float GetGreen() const { return green_; }
  float GetBlue() const { return blue_; }
  void SetAlpha(float alpha) { alpha_ = alpha; }
  float GetAlpha() const { return alpha_; }
  void SetFlipHorizontal(bool flip) { flipHorizontal_ = flip; }
  bool GetFlipHorizontal() const { return flipHorizontal_; }
  void SetFlipVertical(bool flip) { flipVertical_ = flip; }
  bool GetFlipVertical() const { return flipVertical_; }
  // Widens the hit box by this much on each side.
  void SetTouchExtraOffsetX(float dx) { touchExtra_.x = dx; }
  void SetTouchExtraOffsetY(float dy) { touchExtra_.y = dy; }
  float GetTouchExtraOffsetX() const { return touchExtra_.x; }
  float GetTouchExtraOffsetY() const { return touchExtra_.y; }
  void SetObjectName(const std::string& name) { objectName_ = name; }
  const std::string& GetObjectName() const { return objectName_; }
  // x > 320, x + w < 0, y > 480 or y + h < 0.
  static bool IsRectangleOutsideScreen(float x, float y, float w, float h);

  // ---- Keyframe motion tweens (looked up by name in the motion-tween cache).
  // Nothing when the tween is missing. Otherwise keeps the rotation as the
  // base, starts at frame 0 with loopLimit loops (−1 endless), rotation
  // centre at half the size; the play offset stays as it was.
  void PlayMotionTweenWithName(const std::string& name, int loopLimit);
  // The same, with the offset that puts keyframe 0's centre on (x, y).
  void PlayMotionTweenWithName(const std::string& name, int loopLimit, float x, float y);
  // The same at the object's current centre.
  void PlayMotionTweenWithName(const std::string& name, int loopLimit, bool flag);
  void StopMotionTween() { motionTweening_ = false; }
  bool IsMotionTweening() const { return motionTweening_; }
  void PauseMotionTween() { motionPaused_ = true; }
  void ResumeMotionTween() { motionPaused_ = false; }
  // One motion step (Draw runs it while tweening).
  void ApplyMotionTween();
  int GetMotionFrame() const { return motionFrame_; }

  // Where the motion-tween cache is found: a function from a tween name to the
  // tween (borrowed), or null. Until one is installed no tween exists.
  using MotionTweenLookup = const QNDMotionTweenSource* (*)(const std::string& name);
  static void SetMotionTweenLookup(MotionTweenLookup lookup);

  // ---- Drag.
  // Stops any other object's drag, then becomes the engine-wide dragged
  // object with its (integer) centre as the return point.
  void StartDrag();
  // Follow-tweens back to the return point (divisor 10) and clears the drag.
  void StopDrag();

 protected:
  // The body of Draw(): maskName 0 draws the plain quad, another GL texture
  // name draws the quad masked by that texture's alpha.
  void DrawWithMask(GLuint maskName);

  // Mask rectangle.
  float maskLeft_ = 0, maskTop_ = 0, maskRight_ = 0, maskBottom_ = 0;
  bool playReverse_ = false;
  bool animated_ = false;
  bool visible_ = true;
  bool animPaused_ = false;
  bool flipHorizontal_ = false;
  bool flipVertical_ = false;
  bool skew_ = false;
  bool noOffset_ = false;
  bool frameRotated_ = false;
  bool motionPaused_ = false;
  bool motionTweening_ = false;
  int lastShownFrame_ = -1;
  int firstFrame_ = 0;
  int columns_ = 1;
  int layerDepth_ = 1;
  int loopsDone_ = 0;
  int loopLimit_ = -1;
  int motionFrame_ = 0;
  int motionLoopLimit_ = -1;
  int motionLoopsDone_ = 0;
  float alpha_ = 1.0f, red_ = 1.0f, green_ = 1.0f, blue_ = 1.0f;
  float rotation_ = 0;
  float currentFrame_ = 0;
  float frameCount_ = 1;
  float animSpeed_ = 0;
  float baseX_ = 0, baseY_ = 0;
  float objectLayer_ = 0;
  float scaleX_ = 1.0f, scaleY_ = 1.0f;
  float motionOffsetX_ = 0, motionOffsetY_ = 0;
  float motionBaseRotation_ = 0;
  long timeStamp_ = 0;
  std::string objectName_;
  std::string motionTweenName_;
  engine::Point quadOffset_;
  engine::Point touchExtra_;
  QNDVector2* position_;
  QNDVector2* screenPosition_;
  QNDVector2* quadOrigin_;
  QNDRectangle* size_;
  QNDRectangle* textureRect_;
  QNDVector2* rotationCenter_;
  QNDRectangle* drawRect_;
  QNDSkewParams* skewParams_;
  QNDSpriteAnimation* currentAnimation_ = nullptr;
  QNDSpriteFrame* currentSpriteFrame_ = nullptr;
  QNDTexture2D* texture_ = nullptr;

 private:
  void playAnimation(const std::string& name, float speed);
  bool startMotionTween(const std::string& name, int loopLimit, const QNDMotionTweenSource** tween);
};

}  // namespace quandor
