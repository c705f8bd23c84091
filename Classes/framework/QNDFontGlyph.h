// The display object the font manager draws every glyph with: a still
// QNDBasicObject over the font texture, seen through the font manager's glyph
// interface. The font manager makes one per font unless another maker is set
// (QNDFontManager::SetGlyphObjectMaker).
//
// The texture is borrowed (the texture cache owns it); the glyph owns its
// display object. Main thread only.
#pragma once

#include "framework/QNDFontManager.h"

namespace quandor {

class QNDBasicObject;
class QNDTexture2D;

class QNDFontGlyph : public QNDFontGlyphObject {
 public:
  // A still image of texture at 10 x 10 (InitializeSimple(0, 0, 10, 10)); a
  // texture whose image did not load hides it, as for any display object.
  explicit QNDFontGlyph(QNDTexture2D* texture);
  ~QNDFontGlyph() override;

  // A new glyph for texture with a count of one, for the caller to own.
  static QNDFontGlyphObject* Make(QNDTexture2D* texture);

  // The draw rectangle; the object's own size stays as it was made, so the
  // rotation centre does not move from glyph to glyph.
  void SetGlyphRect(float x, float y, float width, float height) override;
  void SetPosition(float x, float y) override;
  void SetRotationCenter(float x, float y) override;
  void SetRotation(float degrees) override;
  float GetYScale() const override;
  void SetAlpha(float alpha) override;
  float GetAlpha() const override;
  void Draw() override;

  // The display object itself (owned by the glyph), for scaling or tinting.
  QNDBasicObject* GetObject() const { return object_; }

 private:
  QNDBasicObject* object_;
};

}  // namespace quandor
