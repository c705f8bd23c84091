/*
 * Turns a source rectangle and a placement into four strip vertices and submits them with the
 * texture's program. Both public draw routines go through drawQuad, which differs between them
 * only by the mask name, 0 meaning no mask. BuildQuad does the geometry without touching GL: it
 * settles the corner positions first and the texture coordinates second, joining them by index.
 * Mirroring and skewing therefore change positions only, while rotation in the sheet changes
 * coordinates only.
 */
#include "framework/QNDCCTexture2D.h"

#include "engine/ShaderProgram.h"
#include "framework/QNDGeometry.h"

namespace quandor {

namespace {
const char* const kMaskSampler = "u_clearTexture";

// How far a skewed corner comes in along one side of the given size.
float inset(float p, float size) { return (1.0f - p) * size / 2.0f; }
}  // namespace

engine::Texture2D* QNDCCTexture2D::CreateForCache() { return new QNDCCTexture2D(); }

// drawQuad draws nothing while the texture has no program, so one has to be in place before
// drawing.
void QNDCCTexture2D::SetShaderProgram() {
  setShaderProgram(engine::ShaderCache::instance().programForKey(engine::kShaderPositionTextureColor));
}

// Index order is the same in each array: 0 lower left, 1 lower right, 2 upper left, 3 upper right,
// as seen without flips.
void QNDCCTexture2D::BuildQuad(float pixelsWide, float pixelsHigh, float maxS, float maxT,
                               const QNDRectangle& rect, const QNDVector2& origin, float scaleX, float scaleY,
                               bool flipX, bool flipY, bool skew, const QNDSkewParams& k, bool rotated,
                               const engine::Color4F& c, engine::QuadVertex out[4]) {
  const float x0 = origin.x, y0 = origin.y;
  const float w = rect.width * scaleX, h = rect.height * scaleY;
  float px[4], py[4];
  // p3 narrows the bottom edge and p4 the top edge, while p1 shortens the left side and p2 the
  // right. With both scales 1, a width of 100 and p3 = 0.5, inset gives 0.5 * 100 / 2 = 25, so the
  // bottom corners each move 25 inward. When a flip is set the skew parameters are ignored and the
  // plain branch runs.
  if (skew && !flipX && !flipY) {
    const float a = rect.width * scaleY, b = rect.height * scaleX;
    px[0] = x0 + inset(k.p3, a), py[0] = y0 + inset(k.p1, b);
    px[1] = x0 + w - inset(k.p3, a), py[1] = y0 + inset(k.p2, b);
    px[2] = x0 + inset(k.p4, a), py[2] = y0 + h - inset(k.p1, b);
    px[3] = x0 + w - inset(k.p4, a), py[3] = y0 + h - inset(k.p2, b);
  } else {
    // Left and right, bottom and top of the strip, swapped by the flips.
    const float l = flipX ? x0 + w : x0, r = flipX ? x0 : x0 + w;
    const float bo = flipY ? y0 + h : y0, t = flipY ? y0 : y0 + h;
    px[0] = l, py[0] = bo;
    px[1] = r, py[1] = bo;
    px[2] = l, py[2] = t;
    px[3] = r, py[3] = t;
  }

  // Dividing by the image size gives a fraction of the image, and maxS and maxT scale it so that
  // the image's far edges land on those values rather than on 1.
  const float s0 = rect.x / pixelsWide * maxS, t0 = rect.y / pixelsHigh * maxT;
  float s[4], tc[4];
  if (rotated) {
    // The region is rect.height wide and rect.width high in the image, turned
    // a quarter clockwise: the quad's left edge reads the region's top row.
    const float s1 = (rect.x + rect.height) / pixelsWide * maxS;
    // Width and height trade places here. For x 10, y 20, width 40, height 20 in a 100 x 100 image
    // with maxS and maxT 1, s runs from 0.1 to 0.3 and t from 0.2 to 0.6.
    const float t1 = (rect.y + rect.width) / pixelsHigh * maxT;
    s[0] = s0, tc[0] = t0;
    s[1] = s0, tc[1] = t1;
    s[2] = s1, tc[2] = t0;
    s[3] = s1, tc[3] = t1;
  } else {
    const float s1 = (rect.x + rect.width) / pixelsWide * maxS;
    const float t1 = (rect.y + rect.height) / pixelsHigh * maxT;
    // t grows downward from the image's top while y grows upward, so the bottom corners take the
    // larger t1. The same rectangle unrotated gives s from 0.1 to 0.5 and t from 0.2 to 0.4.
    s[0] = s0, tc[0] = t1;
    s[1] = s1, tc[1] = t1;
    s[2] = s0, tc[2] = t0;
    s[3] = s1, tc[3] = t0;
  }
  for (int i = 0; i < 4; ++i) out[i] = {px[i], py[i], 0, c.r, c.g, c.b, c.a, s[i], tc[i]};
}

void QNDCCTexture2D::drawQuad(const QNDRectangle& rect, const QNDVector2& origin, float scaleX, float scaleY,
                              bool flipX, bool flipY, bool skew, const QNDSkewParams& skewParams,
                              bool rotated, const engine::Color4F& colour, GLuint maskName) {
  engine::GLProgram* program = shaderProgram();
  // The size test also protects BuildQuad, which divides by both dimensions.
  if (!program || name() == 0 || pixelsWide() <= 0 || pixelsHigh() <= 0) return;
  engine::QuadVertex v[4];
  BuildQuad(static_cast<float>(pixelsWide()), static_cast<float>(pixelsHigh()), maxS(), maxT(), rect, origin,
            scaleX, scaleY, flipX, flipY, skew, skewParams, rotated, colour, v);
  if (maskName != 0) {
    // A uniform is set on the program in use, so this precedes the sampler assignment. The value 1
    // given to the sampler is the texture unit, matching the unit the mask is bound to below.
    program->use();
    program->setUniformLocationWith1i(program->getUniformLocationForName(kMaskSampler), 1);
    engine::bindTexture2DN(1, maskName);
  }
  engine::drawTexturedQuad(this, v);
  // The mask binding works on unit 1; later code that binds a texture without choosing a unit
  // relies on unit 0 being active.
  glActiveTexture(GL_TEXTURE0);
}

void QNDCCTexture2D::drawStretchedTextureAtPosition(const QNDRectangle& rect, const QNDVector2& origin,
                                                    float scaleX, float scaleY, bool flipX, bool flipY,
                                                    float /*alpha*/, bool skew,
                                                    const QNDSkewParams& skewParams, bool rotated,
                                                    const engine::Color4F& colour) {
  drawQuad(rect, origin, scaleX, scaleY, flipX, flipY, skew, skewParams, rotated, colour, 0);
}

void QNDCCTexture2D::drawStretchedTextureAtPositionWithMask(const QNDRectangle& rect,
                                                            const QNDVector2& origin, float scaleX,
                                                            float scaleY, bool flipX, bool flipY,
                                                            float /*alpha*/, bool skew,
                                                            const QNDSkewParams& skewParams, bool rotated,
                                                            const engine::Color4F& colour, GLuint maskName) {
  drawQuad(rect, origin, scaleX, scaleY, flipX, flipY, skew, skewParams, rotated, colour, maskName);
}

}  // namespace quandor
