/*
 * Couples an engine bitmap-font label with a display object so that the two agree on size and
 * scale. Every constructor goes through create, which resolves the font file, takes hold of the
 * label and sets the starting state. Setters that can change the text's extent refresh the object
 * through SetDimensions, and origin_ remembers where the text is anchored. Scales are stored
 * already multiplied by the resolution scale, so the getters divide by it. textVisible_ decides
 * whether anything is drawn, while visible_ is kept false.
 */
#include "framework/QNDBMFontLabel.h"

#include "engine/BMFont.h"
#include "engine/Log.h"
#include "engine/MatrixStack.h"
#include "framework/EngineUtils.h"
#include "framework/QNDAssetFile.h"

namespace quandor {

namespace {

float resolutionScale() { return EngineUtils::GetInstance()->getResolutionHandler(); }

// The disk path of the font file, with its page images beside it.
std::string fontPath(const std::string& fontName) {
  const bool hd = EngineUtils::GetInstance()->getIsHDDisplay();
  std::string file = fontName + (hd ? "-hd.fnt" : ".fnt");
  std::string path = QNDAssetFile::DiskPath(file);
  std::string asset;
  if (!path.empty() && QNDAssetFile::AssetNameOfCopy(path, &asset)) {
    // A packaged font: its pages must be copied beside it before the label
    // loads them at its first draw.
    if (engine::BMFont* font = engine::BMFont::cached(path)) {
      for (const std::string& page : font->pages()) {
        std::string pageAsset;
        // Called for its side effect: the page's path is turned back into its package name, and
        // DiskPath makes the copy if there is none yet.
        if (QNDAssetFile::AssetNameOfCopy(page, &pageAsset)) QNDAssetFile::DiskPath(pageAsset);
      }
    }
  }
  if (path.empty()) engine::log("QNDBMFontLabel: no font file %s", file.c_str());
  return path;
}

}  // namespace

QNDBMFontLabel::QNDBMFontLabel(const std::string& fontName) {
  create(fontName, "", 0);
  // Sets only the line alignment, not through SetAlignment, so the anchor stays as the engine
  // label created it.
  label_->setAlignment(engine::TextAlignment::Center);
  SetDimensions();
}

QNDBMFontLabel::QNDBMFontLabel(const std::string& fontName, const std::string& text, float width,
                               int alignment) {
  // A width of 0 stays 0 after conversion, so it still means no wrapping.
  create(fontName, text, pixelWidth(width));
  SetAlignment(alignment);
}

QNDBMFontLabel::QNDBMFontLabel(const std::string& fontName, float width, int alignment)
    : QNDBMFontLabel(fontName, "", width, alignment) {}

void QNDBMFontLabel::create(const std::string& fontName, const std::string& text, float width) {
  std::string path = fontPath(fontName);
  label_ = engine::BMFontLabel::create(path, text, width);
  // This reference is the object's own; the destructor gives it back.
  label_->retain();
  if (!label_->hasFont())
    engine::log("QNDBMFontLabel: font \"%s\" could not be loaded; the label shows no text", fontName.c_str());
  SetDimensions();
  textVisible_ = true;
  visible_ = false;
  rotationX_ = rotationY_ = 0;
  // Needs label_ to be set already, since it scales the label as well as the object. Even a scale
  // of 1 must be applied, to bring in the resolution scale.
  SetScalingFactor(1.0f);
  origin_ = engine::Point(0, 0);
}

QNDBMFontLabel::~QNDBMFontLabel() { engine::safeRelease(label_); }

// A width of 100 on an HD display with a resolution scale of 1.5 gives 100 × 2 × 1.5 = 300 font
// pixels.
float QNDBMFontLabel::pixelWidth(float width) const {
  const float hd = EngineUtils::GetInstance()->getIsHDDisplay() ? 2.0f : 1.0f;
  return width * hd * resolutionScale();
}

float QNDBMFontLabel::getRotationXAxis() const { return rotationX_; }
void QNDBMFontLabel::setRotationXAxis(float degrees) { rotationX_ = degrees; }
float QNDBMFontLabel::getRotationYAxis() const { return rotationY_; }
void QNDBMFontLabel::setRotationYAxis(float degrees) { rotationY_ = degrees; }

void QNDBMFontLabel::PostDraw() {
  if (!textVisible_) return;
  // The push and pop keep the two rotations from reaching whatever is drawn next. The base class's
  // PostDraw runs inside them, so it is turned as well.
  engine::matrix::push();
  engine::matrix::rotate(rotationX_, 1, 0, 0);
  engine::matrix::rotate(rotationY_, 0, 1, 0);
  QNDBasicObject::PostDraw();
  label_->visit();
  engine::matrix::pop();
}

void QNDBMFontLabel::SetVisible(bool visible) {
  textVisible_ = visible;
  visible_ = false;
}

bool QNDBMFontLabel::IsVisible() const { return textVisible_; }

void QNDBMFontLabel::SetVisiblity(bool visible) { textVisible_ = visible; }

void QNDBMFontLabel::SetScalingFactor(float scale) {
  // The label and the base class get the same product. With a resolution scale of 0.5, a scale of
  // 2 is stored as 1, and GetScale returns 1 / 0.5 = 2.
  const float s = scale * resolutionScale();
  label_->setScale(s);
  QNDBasicObject::SetScalingFactor(s);
}

void QNDBMFontLabel::SetScaleX(float scale) {
  const float s = scale * resolutionScale();
  label_->setScaleX(s);
  QNDBasicObject::SetScaleX(s);
}

void QNDBMFontLabel::SetScaleY(float scale) {
  const float s = scale * resolutionScale();
  label_->setScaleY(s);
  QNDBasicObject::SetScaleY(s);
}

void QNDBMFontLabel::SetScaleFromCenter(float scale) {
  // The centre is read before the scale changes, then put back.
  const float cx = GetCenterX(), cy = GetCenterY();
  SetScalingFactor(scale);
  SetCenter(cx, cy);
}

float QNDBMFontLabel::GetXScale() const { return QNDBasicObject::GetXScale() / resolutionScale(); }
float QNDBMFontLabel::GetYScale() const { return QNDBasicObject::GetYScale() / resolutionScale(); }
float QNDBMFontLabel::GetScale() const { return QNDBasicObject::GetScale() / resolutionScale(); }

void QNDBMFontLabel::SetText(const std::string& text) {
  label_->setString(text);
  // New text can change the content size, so the rectangle is refreshed before the object is
  // centred on the origin again.
  SetDimensions();
  SetCenter(origin_.x, origin_.y);
}

const std::string& QNDBMFontLabel::GetText() const { return label_->getString(); }

void QNDBMFontLabel::SetAlignment(int alignment) {
  switch (alignment) {
    case kAlignLeft:
      label_->setAnchorPoint(engine::Point(0, 0.5f));
      break;
    case kAlignCenter:
      label_->setAnchorPoint(engine::Point(0.5f, 0.5f));
      break;
    case kAlignRight:
      label_->setAnchorPoint(engine::Point(1, 0.5f));
      break;
    // An unknown value leaves alignment_, the anchor and the line alignment alone, so only 0, 1
    // and 2 reach the cast below.
    default:
      SetDimensions();
      return;
  }
  alignment_ = alignment;
  label_->setAlignment(static_cast<engine::TextAlignment>(alignment));
  SetDimensions();
}

void QNDBMFontLabel::SetWidth(float width) {
  label_->setWidth(pixelWidth(width));
  SetDimensions();
}

void QNDBMFontLabel::SetLineBreakWithoutSpace(bool on) {
  label_->setLineBreakWithoutSpace(on);
  SetDimensions();
}

void QNDBMFontLabel::SetDimensions() {
  const engine::Size& content = label_->getContentSize();
  SetRect(0, 0, content.width, content.height);
  SetRotationCenter(content.width / 2, content.height / 2);
  SetQuadOffset(0, 0);
}

void QNDBMFontLabel::SetOrigin(const engine::Point& origin) {
  origin_ = origin;
  SetCenter(origin_.x, origin_.y);
}

void QNDBMFontLabel::MoveX(float dx) {
  // The origin moves too; otherwise the next SetText would centre the object on its old place and
  // undo the move.
  origin_.x += dx;
  QNDBasicObject::MoveX(dx);
}

void QNDBMFontLabel::MoveY(float dy) {
  origin_.y += dy;
  QNDBasicObject::MoveY(dy);
}

void QNDBMFontLabel::SetAlpha(int alpha) {
  // Clamped before narrowing, because a plain cast to a byte would turn 300 into 44.
  label_->setOpacity(static_cast<uint8_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha));
}

int QNDBMFontLabel::GetAlpha() const { return label_->getOpacity(); }

void QNDBMFontLabel::SetColorRGB(uint8_t r, uint8_t g, uint8_t b) {
  label_->setColor(engine::Color3B(r, g, b));
}

void QNDBMFontLabel::SetColor(const engine::Color3B& colour, uint8_t opacity) {
  label_->setColor(colour);
  label_->setOpacity(opacity);
}

void QNDBMFontLabel::SetColor(float r, float g, float b, float a) {
  auto byte = [](float v) {
    float c = v < 0 ? 0 : v > 1 ? 1 : v;
    // Adding 0.5 rounds to the nearest byte: 0.5 becomes 128, and 1 becomes 255.
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
  };
  SetColor(engine::Color3B(byte(r), byte(g), byte(b)), byte(a));
}

engine::Size QNDBMFontLabel::GetSize() const { return label_->getContentSize(); }

engine::Rect QNDBMFontLabel::GetLabelRect() const {
  EngineUtils* e = EngineUtils::GetInstance();
  // Undoes both the HD factor and the resolution scale within the label's scale. On HD with a
  // resolution scale of 0.5, k is 1; content 200 pixels wide at a given scale of 1 has label scale
  // 0.5, so w is 100 design points.
  const float k = resolutionScale() * (e->getIsHDDisplay() ? 2.0f : 1.0f);
  const engine::Size& content = label_->getContentSize();
  const float w = content.width * label_->getScaleX() / k;
  const float h = content.height * label_->getScaleY() / k;
  float x;
  // The origin is the text's anchor, so x depends on the alignment. For origin x 300 and w 100,
  // centred text starts at 250, right-aligned at 200 and left-aligned at 300.
  if (alignment_ == kAlignCenter)
    x = origin_.x - w / 2;
  else if (alignment_ == kAlignRight)
    x = origin_.x - w;
  else
    x = origin_.x;
  return engine::Rect(x, origin_.y - h / 2, w, h);
}

}  // namespace quandor
