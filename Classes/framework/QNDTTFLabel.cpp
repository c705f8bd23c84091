/*
 * Shows text through an engine TrueType label held inside a display object, turning the object's
 * design values into what the label takes. Font sizes pass through FontSizeFactor, box sizes
 * through the scale in SetDimensions, and 0..1 colours through byteOf. The constructor creates and
 * retains the label, and the setters then write to it directly. The text is also kept here so that
 * setText can skip unchanged input. The two rotations live only here until PostDraw applies them.
 */
#include "framework/QNDTTFLabel.h"

#include "engine/Log.h"
#include "engine/MatrixStack.h"
#include "framework/EngineUtils.h"
#include "framework/QNDAssetFile.h"

namespace quandor {

namespace {

const char* const kStartText = "LabelLabelLabelLabelLabelLabelLabelLabelLabelLabelLabelLabelLabelLabelLabel";

// The length test must come first: sizes are unsigned, so for a text shorter than the suffix the
// subtraction would wrap to a huge offset. Letter case counts, so ".TTF" does not match ".ttf".
bool endsWith(const std::string& text, const char* suffix) {
  const std::string s(suffix);
  return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

// The disk path of a font file; "" (logged) sends the engine label to its
// default font.
std::string fontPath(const std::string& file) {
  std::string path = QNDAssetFile::DiskPath(file);
  if (path.empty()) engine::log("QNDTTFLabel: no font file %s; the default font is used", file.c_str());
  return path;
}

// Clamps before scaling, so 1.2 gives 255 instead of overflowing the byte. Adding 0.5 makes the
// cast round to the nearest value: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t byteOf(float v) {
  float c = v < 0 ? 0 : v > 1 ? 1 : v;
  return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

engine::TextAlignment horizontal(int alignment) {
  if (alignment == 0) return engine::TextAlignment::Left;
  if (alignment == 2) return engine::TextAlignment::Right;
  return engine::TextAlignment::Center;
}

}  // namespace

float QNDTTFLabel::FontSizeFactor() {
  EngineUtils* e = EngineUtils::GetInstance();
  // Tested before the general HD check, so a tablet that answers yes to both gets 4 and not 2.
  if (e->getIsHDIpad()) return 4.0f;
  if (e->getIsHDDisplay()) return 2.0f;
  return 1.0f;
}

QNDTTFLabel::QNDTTFLabel(const std::string& fontName, float size, int alignment) {
  // With size 20, a resolution scale of 1.5 and a factor of 2 the label gets a 60 point font.
  const float fontSize = size * EngineUtils::GetInstance()->getResolutionHandler() * FontSizeFactor();
  label_ = engine::TTFLabel::create(kStartText, fontPath(fontName + ".ttf"), fontSize, engine::Size(64, 32),
                                    horizontal(alignment));
  // Balanced by the safeRelease in the destructor. SetDimensions below already writes to the
  // label, so the label must exist before that call.
  label_->retain();
  visible_ = false;
  SetObjectLayer(0);
  SetDimensions(engine::Size(0, 0));
}

QNDTTFLabel::~QNDTTFLabel() { engine::safeRelease(label_); }

const std::string& QNDTTFLabel::getText() const { return text_; }

void QNDTTFLabel::setText(const std::string& text) {
  if (text.empty()) {
    text_.clear();
    label_->setString("");
    return;
  }
  if (text == text_) return;
  text_ = text;
  label_->setString(text_);
}

float QNDTTFLabel::getRotationXAxis() const { return rotationX_; }
void QNDTTFLabel::setRotationXAxis(float degrees) { rotationX_ = degrees; }
float QNDTTFLabel::getRotationYAxis() const { return rotationY_; }
void QNDTTFLabel::setRotationYAxis(float degrees) { rotationY_ = degrees; }

void QNDTTFLabel::PostDraw() {
  if (!label_->isVisible()) return;
  // The push and pop pair keeps the turns and the scale from reaching whatever is drawn next. The
  // visibility test returns before the push, so the matrix stack stays balanced.
  engine::matrix::push();
  engine::matrix::rotate(rotationX_, 1, 0, 0);
  engine::matrix::rotate(rotationY_, 0, 1, 0);
  engine::matrix::scale(scaleX_, scaleY_, 1);
  label_->visit();
  engine::matrix::pop();
}

void QNDTTFLabel::SetVisible(bool visible) { label_->setVisible(visible); }

bool QNDTTFLabel::IsVisible() const { return label_->isVisible(); }

void QNDTTFLabel::SetFont(const std::string& fontName, float size) {
  std::string file = fontName;
  if (!endsWith(file, ".ttf") && !endsWith(file, ".otf")) file += ".ttf";
  label_->setFontName(fontPath(file));
  label_->setFontSize(size * FontSizeFactor());
}

void QNDTTFLabel::SetDimensions(const engine::Size& size) {
  SetRect(0, 0, size.width, size.height);
  SetRotationCenter(size.width / 2, size.height / 2);
  EngineUtils* e = EngineUtils::GetInstance();
  // For 100 x 40 on an HD display with a resolution scale of 1.5, k is 3 and the label's box is
  // 300 x 120, while the object's own rectangle stays 100 x 40.
  const float k = (e->getIsHDDisplay() ? 2.0f : 1.0f) * e->getResolutionHandler();
  label_->setDimensions(engine::Size(size.width * k, size.height * k));
  // Each call puts the text back to the vertical centre, so call SetVerticalAlignment after
  // SetDimensions.
  label_->setVerticalAlignment(engine::VerticalTextAlignment::Center);
  SetQuadOffset(0, 0);
}

void QNDTTFLabel::SetVerticalAlignment(int alignment) {
  engine::VerticalTextAlignment v = engine::VerticalTextAlignment::Center;
  if (alignment == 0) v = engine::VerticalTextAlignment::Top;
  if (alignment == 2) v = engine::VerticalTextAlignment::Bottom;
  label_->setVerticalAlignment(v);
}

void QNDTTFLabel::SetColor(float r, float g, float b) {
  SetColor(engine::Color3B(byteOf(r), byteOf(g), byteOf(b)));
}

void QNDTTFLabel::SetColor(const engine::Color3B& colour, uint8_t opacity) {
  label_->setColor(colour);
  label_->setOpacity(opacity);
}

void QNDTTFLabel::SetColor(float r, float g, float b, float a) {
  SetColor(engine::Color3B(byteOf(r), byteOf(g), byteOf(b)), byteOf(a));
}

void QNDTTFLabel::SetColor(const engine::Color3B& colour) { label_->setColor(colour); }

void QNDTTFLabel::SetAlpha(float alpha) { label_->setOpacity(byteOf(alpha)); }

engine::Size QNDTTFLabel::GetTextureSize() const { return label_->textureSize(); }

}  // namespace quandor
