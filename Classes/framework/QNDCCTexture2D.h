// The engine texture that display objects draw from: the engine's texture
// with the framework's textured-quad routines. The framework's texture cache
// has the engine's texture cache make every texture of this class.
//
// Both routines draw one quad as a triangle strip under the current
// model-view matrix (the caller pushed the object's transform), in window
// pixels, with the texture's shader program:
//  - rect is the source rectangle in texture pixels, x and y from the image's
//    top-left corner; a frame stored rotated in its sheet (rotated = true)
//    occupies rect.height x rect.width pixels of the image, turned a quarter
//    clockwise, and is shown upright;
//  - origin is the quad's lower-left corner; the quad is rect.width * scaleX
//    by rect.height * scaleY;
//  - the flips mirror the quad about its own centre lines (same footprint);
//  - alpha is not read: colour (premultiplied, r·a, g·a, b·a, a) carries it;
//  - skew pulls the corners inward by the four parameters (1.0 each is the
//    plain quad); it is applied only without flips.
// Afterwards texture unit 0 is the active unit. GL thread (main) only.
#pragma once

#include "engine/GL.h"
#include "engine/GLState.h"
#include "engine/Primitives.h"
#include "engine/Texture2D.h"

namespace quandor {

class QNDRectangle;
class QNDVector2;

// How far the corners of a skewed quad come in: 1.0 each leaves the quad as it is.
struct QNDSkewParams {
  float p1 = 1.0f, p2 = 1.0f, p3 = 1.0f, p4 = 1.0f;
};

class QNDCCTexture2D : public engine::Texture2D {
 public:
  // A new texture (count one) for the engine's texture cache to load into.
  static engine::Texture2D* CreateForCache();

  void drawStretchedTextureAtPosition(const QNDRectangle& rect, const QNDVector2& origin, float scaleX,
                                      float scaleY, bool flipX, bool flipY, float alpha, bool skew,
                                      const QNDSkewParams& skewParams, bool rotated,
                                      const engine::Color4F& colour);
  // The same, multiplied by the alpha of the mask texture (GL name maskName,
  // bound on unit 1 to "u_clearTexture") sampled at the same coordinates.
  void drawStretchedTextureAtPositionWithMask(const QNDRectangle& rect, const QNDVector2& origin,
                                              float scaleX, float scaleY, bool flipX, bool flipY, float alpha,
                                              bool skew, const QNDSkewParams& skewParams, bool rotated,
                                              const engine::Color4F& colour, GLuint maskName);

  // Gives the texture the engine's "ShaderPositionTextureColor" program.
  void SetShaderProgram();

  // The four vertices the routines would submit (positions, colour, texture
  // coordinates), in strip order; for checking the geometry without drawing.
  static void BuildQuad(float pixelsWide, float pixelsHigh, float maxS, float maxT, const QNDRectangle& rect,
                        const QNDVector2& origin, float scaleX, float scaleY, bool flipX, bool flipY,
                        bool skew, const QNDSkewParams& skewParams, bool rotated,
                        const engine::Color4F& colour, engine::QuadVertex out[4]);

 private:
  void drawQuad(const QNDRectangle& rect, const QNDVector2& origin, float scaleX, float scaleY, bool flipX,
                bool flipY, bool skew, const QNDSkewParams& skewParams, bool rotated,
                const engine::Color4F& colour, GLuint maskName);
};

}  // namespace quandor
