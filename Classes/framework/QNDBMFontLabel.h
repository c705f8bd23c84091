// A display object showing bitmap-font text: the game's usual label for
// amounts, names, timers and counters.
//
// The text is drawn by an engine bitmap-font label inside the object's own
// transform (in PostDraw); the object's own quad is never drawn. The object's
// rectangle is the label's content size, and the object is kept centred on
// its origin, so the text's anchor lands on the origin: centred text is
// centred on it, left-aligned text starts at it, right-aligned text ends at
// it (vertically centred in each case).
//
// Font file: the font name + "-hd.fnt" on HD displays, else + ".fnt", in the
// BMFont text format (a name starting with "/" is a file on disk, any other a
// packaged asset). A font that cannot be read or parsed is logged and gives a
// label that measures 0 x 0 and draws nothing.
//
// Widths are design points, turned into font pixels by × 2 on HD displays and
// × the resolution scale. Scales given to the label are multiplied by the
// resolution scale (so the HD font shows at the window's size); the scale
// getters divide it out again.
//
// Owns its engine label. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/BMFontLabel.h"
#include "engine/Geometry.h"
#include "engine/TextLayout.h"
#include "framework/QNDBasicObject.h"

namespace quandor {

class QNDBMFontLabel : public QNDBasicObject {
 public:
  static constexpr int kAlignLeft = 0;
  static constexpr int kAlignCenter = 1;
  static constexpr int kAlignRight = 2;

  // Empty text, no wrapping width. The alignment is centre and the engine
  // label keeps its centred anchor.
  explicit QNDBMFontLabel(const std::string& fontName);
  // text wrapped at width design points (0: no wrapping), aligned with
  // SetAlignment(alignment).
  QNDBMFontLabel(const std::string& fontName, const std::string& text, float width, int alignment);
  // The same with an empty text.
  QNDBMFontLabel(const std::string& fontName, float width, int alignment);
  ~QNDBMFontLabel() override;

  // Rotations of the text about the x and y axes, in degrees (0 at creation).
  virtual float getRotationXAxis() const;
  virtual void setRotationXAxis(float degrees);
  virtual float getRotationYAxis() const;
  virtual void setRotationYAxis(float degrees);

  // Draws the text (when the text is visible) under the object's transform,
  // turned about the x and then the y axis.
  void PostDraw() override;
  // Shows or hides the text; the object's own quad stays hidden either way.
  void SetVisible(bool visible) override;
  // Whether the text is shown.
  bool IsVisible() const override;
  // The label's and the object's scale := scale × the resolution scale.
  void SetScalingFactor(float scale) override;
  void SetScaleX(float scale) override;
  void SetScaleY(float scale) override;
  // SetScalingFactor(scale), keeping the centre where it was.
  void SetScaleFromCenter(float scale) override;

  // Sets the text, refreshes the size and centres the object on the origin.
  void SetText(const std::string& text);
  const std::string& GetText() const;
  // 0 anchors the label at (0, 0.5), 1 at (0.5, 0.5), 2 at (1, 0.5) and sets
  // the label's line alignment to match; any other value changes nothing but
  // the size refresh.
  void SetAlignment(int alignment);
  int GetAlignment() const { return alignment_; }
  // The wrapping width in design points (scaled as in the constructor).
  void SetWidth(float width);
  // Lets lines break inside words.
  void SetLineBreakWithoutSpace(bool on);
  // The object's rectangle := (0, 0, content width, content height), the
  // rotation centre its middle, the quad offset (0, 0).
  void SetDimensions();

  // Remembers the origin and centres the object on it.
  void SetOrigin(const engine::Point& origin);
  const engine::Point& GetOrigin() const { return origin_; }
  // Move the origin and the object together.
  void MoveX(float dx);
  void MoveY(float dy);

  // The object's scales divided by the resolution scale.
  float GetXScale() const;
  float GetYScale() const;
  float GetScale() const;

  // Changes only the text-visible flag.
  void SetVisiblity(bool visible);

  // Opacity 0..255 of the text.
  void SetAlpha(int alpha);
  int GetAlpha() const;
  void SetColorRGB(uint8_t r, uint8_t g, uint8_t b);
  // Colour and opacity as bytes.
  void SetColor(const engine::Color3B& colour, uint8_t opacity);
  // Colour and opacity as 0..1, turned into bytes (× 255).
  void SetColor(float r, float g, float b, float a);

  // The label's content size in font pixels.
  engine::Size GetSize() const;
  // The text's rectangle in design points (k = the resolution scale, × 2 on
  // HD displays): the content size × the label's scale ÷ k, vertically
  // centred on the origin; horizontally centred on it, ending at it (right
  // aligned) or starting at it (left aligned).
  engine::Rect GetLabelRect() const;

  // The engine label (owned by this object).
  engine::BMFontLabel* getEngineLabel() const { return label_; }

 private:
  void create(const std::string& fontName, const std::string& text, float width);
  float pixelWidth(float width) const;

  engine::BMFontLabel* label_ = nullptr;
  engine::Point origin_;
  bool textVisible_ = true;
  int alignment_ = kAlignCenter;
  float rotationX_ = 0, rotationY_ = 0;
};

}  // namespace quandor
