// A display object showing TrueType text; the keyboard text field derives it.
//
// The text is drawn by an engine TrueType label inside the object's own
// transform (in PostDraw), centred on the object's rotation centre (the middle
// of its dimensions); the object's own quad is never drawn.
//
// Font file: the font name + ".ttf" (a name starting with "/" is a file on
// disk, any other a packaged asset). A font that cannot be opened is logged
// and the engine's default font is used instead.
//
// Font sizes are design points × a device factor (4 on HD tablets, 2 on other
// HD displays, 1 otherwise); the constructor also multiplies by the
// resolution scale. Dimensions are design points, × 2 on HD displays and × the
// resolution scale in the label.
//
// Owns its engine label. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Geometry.h"
#include "engine/TTFLabel.h"
#include "engine/TextLayout.h"
#include "framework/QNDBasicObject.h"

namespace quandor {

class QNDTTFLabel : public QNDBasicObject {
 public:
  // alignment: 0 left, 1 centre, 2 right (the engine's TextAlignment values).
  // The engine label starts with a long placeholder text in a 64 x 32 box;
  // the object's dimensions are then 0 x 0, on parallax layer 0.
  QNDTTFLabel(const std::string& fontName, float size, int alignment);
  ~QNDTTFLabel() override;

  // The text last given to setText ("Label" at creation).
  virtual const std::string& getText() const;
  // "" clears the label; the text it already has changes nothing; any other
  // text is stored and shown.
  virtual void setText(const std::string& text);
  // Rotations of the text about the x and y axes, in degrees (0 at creation).
  virtual float getRotationXAxis() const;
  virtual void setRotationXAxis(float degrees);
  virtual float getRotationYAxis() const;
  virtual void setRotationYAxis(float degrees);

  // Draws the text (when the label is visible) under the object's transform,
  // turned about the x and then the y axis and scaled by the object's scales.
  void PostDraw() override;
  // The engine label's visible flag only.
  void SetVisible(bool visible) override;
  bool IsVisible() const override;

  // The font name (+ ".ttf" unless it already ends in ".ttf" or ".otf") and
  // the size × the device factor; the resolution scale is not applied here.
  void SetFont(const std::string& fontName, float size);
  // The object's rectangle := (0, 0, width, height) with the rotation centre in
  // its middle; the label's box := the size × 2 on HD × the resolution scale,
  // text centred vertically; quad offset (0, 0).
  void SetDimensions(const engine::Size& size);
  // 0 top, 1 centre, 2 bottom (the engine's VerticalTextAlignment values).
  void SetVerticalAlignment(int alignment);
  using QNDBasicObject::SetCenter;
  void SetCenter(const engine::Point& centre) { SetCenter(centre.x, centre.y); }

  // Colour as 0..1 (opacity unchanged), colour and opacity as bytes, colour
  // and opacity as 0..1, colour as bytes (opacity unchanged).
  void SetColor(float r, float g, float b);
  void SetColor(const engine::Color3B& colour, uint8_t opacity);
  void SetColor(float r, float g, float b, float a);
  void SetColor(const engine::Color3B& colour);
  // Opacity 0..1 of the text.
  void SetAlpha(float alpha);

  engine::TTFLabel* getEngineLabel() const { return label_; }
  // The size in pixels of the label's rendered texture.
  engine::Size GetTextureSize() const;

  // The device factor for font sizes.
  static float FontSizeFactor();

 private:
  engine::TTFLabel* label_ = nullptr;
  std::string text_ = "Label";
  float rotationX_ = 0, rotationY_ = 0;
};

}  // namespace quandor
