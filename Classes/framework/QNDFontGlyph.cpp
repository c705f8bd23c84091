/*
 * Forwards the font manager's glyph calls to one display object that is reused for glyph after
 * glyph. The rectangle and position persist between calls, so both must be set before Draw.
 */
#include "framework/QNDFontGlyph.h"

#include "framework/QNDBasicObject.h"

namespace quandor {

QNDFontGlyph::QNDFontGlyph(QNDTexture2D* texture) : object_(new QNDBasicObject()) {
  object_->InitializeSimple(0, 0, 10, 10, texture);
}

// Gives back the count that new gave the constructor.
QNDFontGlyph::~QNDFontGlyph() { object_->release(); }

QNDFontGlyphObject* QNDFontGlyph::Make(QNDTexture2D* texture) { return new QNDFontGlyph(texture); }

void QNDFontGlyph::SetGlyphRect(float x, float y, float width, float height) {
  // Edits the object's own rectangle in place, so no new object is needed per glyph.
  object_->GetDrawRect()->CreateFrom(x, y, width, height);
}

void QNDFontGlyph::SetPosition(float x, float y) { object_->SetPosition(x, y); }

void QNDFontGlyph::SetRotationCenter(float x, float y) { object_->SetRotationCenter(x, y); }

void QNDFontGlyph::SetRotation(float degrees) { object_->SetRotation(degrees); }

float QNDFontGlyph::GetYScale() const { return object_->GetYScale(); }

void QNDFontGlyph::SetAlpha(float alpha) { object_->SetAlpha(alpha); }

float QNDFontGlyph::GetAlpha() const { return object_->GetAlpha(); }

void QNDFontGlyph::Draw() { object_->Draw(); }

}  // namespace quandor
