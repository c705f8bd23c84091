// The chat log of the chat popup: the room's recent lines in a clipped,
// swipe-scrolled window over a half-dark backdrop, newest line at the top.
//
// Lines are bitmap-font labels ("tahoma_56", 1000 points wide, left-aligned),
// at most kMaxLines; an eleventh drops the oldest from the window and from the
// session state's chat history, so both keep ten. A line is word-wrapped at
// spaces against the wrap width (pixels, measured with a TrueType "arial" 15
// label): continuation lines are indented by nine spaces, and text after the
// last space is dropped (callers end their lines with a space).
//
// At construction every line of the session state's chat history is shown
// (oldest first) without being recorded again.
//
// Owns its labels, backdrop and measuring label. Main thread only (GL when
// drawn; measuring needs no GL).
#pragma once

#include <string>

#include "engine/Array.h"
#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/Primitives.h"

namespace quandor {
class QNDBMFontLabel;
class QNDTTFLabel;
class ScreenFader;
}  // namespace quandor

namespace gvb {

class ChatWindow : public engine::Object {
 public:
  static constexpr int kMaxLines = 10;
  static constexpr const char* kIndent = "         ";  // nine spaces

  // rect in design points; wrapWidth in pixels.
  ChatWindow(const engine::Rect& rect, float wrapWidth);
  ~ChatWindow() override;

  // Records the line in the session state's chat history, then shows it.
  void AddText(const std::string& text, const engine::Color4F& color);
  // Shows the line without recording it.
  void AddToChatWindow(const std::string& text, const engine::Color4F& color);
  // The word-wrapped form of text (see the header comment).
  std::string AppendNextLineCharacter(const std::string& text);
  // True when text measured with the measuring label, plus 200 × the
  // resolution scale, is wider than limit pixels.
  bool CheckTextWidthWith(const std::string& text, float limit);
  // A swipe step: scrolls only while the lines are taller than the window.
  void ChatSwipeUpdate(float dy);
  // Moves the clip rectangle to the initial one moved by (dx, dy).
  void UpdateClipRect(float dx, float dy);
  // 1, 2 on HD displays, 4 on HD tablets; × the resolution scale.
  float gethdFactor() const { return hdFactor_; }
  // One frame: scroll physics, then the backdrop and lines inside the clip.
  void Draw();

  // State, for tests.
  engine::Array* GetLines() const { return lines_; }  // QNDBMFontLabel, oldest first
  float GetContentHeight() const { return contentHeight_; }
  float GetDroppedHeight() const { return droppedHeight_; }
  float GetOffset() const { return offset_; }
  float GetVelocity() const { return velocity_; }
  float GetWindowHeight() const { return windowHeight_; }
  const engine::Rect& GetClipRect() const { return clipRect_; }

 private:
  float lineX_;
  float windowHeight_;
  float lowerBound_ = 0;
  float contentHeight_ = 0;
  float droppedHeight_ = 0;
  float wrapWidth_;
  float velocity_ = 0, offset_ = 0;
  float hdFactor_ = 1;
  engine::Rect initialRect_, clipRect_;
  engine::Array* lines_;
  quandor::ScreenFader* backdrop_;
  quandor::QNDTTFLabel* measure_;
};

}  // namespace gvb
