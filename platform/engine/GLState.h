// Small helpers over GL state that the drawing code shares.
// Main thread only, with the GL view's context current.
#pragma once

#include <cstdint>

#include "engine/GL.h"
#include "engine/Geometry.h"

namespace engine {

class Texture2D;

// Flags for enableVertexAttribs.
enum : unsigned {
  kVertexAttribFlagNone = 0,
  kVertexAttribFlagPosition = 1u << 0,
  kVertexAttribFlagColor = 1u << 1,
  kVertexAttribFlagTexCoords = 1u << 2,
  kVertexAttribFlagPosColorTex =
      kVertexAttribFlagPosition | kVertexAttribFlagColor | kVertexAttribFlagTexCoords,
};
// Enables exactly the flagged vertex attribute arrays (locations 0, 1, 2) and
// disables the others.
void enableVertexAttribs(unsigned flags);

// Binds a GL texture name on a texture unit (0 or 1), then leaves unit 0
// active.
void bindTexture2D(GLuint name);
void bindTexture2DN(GLuint unit, GLuint name);

// The blend function in force (the director sets ONE, ONE_MINUS_SRC_ALPHA).
void blendFunc(GLenum source, GLenum destination);

// Draw calls (glDrawArrays, glDrawElements) made by the engine's drawing
// helpers (textured quads, quad batches, primitives) since the program
// started, for benchmarks that count them per frame. noteDrawCall() adds one;
// each helper calls it beside its GL draw call.
std::uint64_t drawCallCount();
void noteDrawCall();

// Scissor test, rectangle in window pixels from the bottom-left corner.
void enableScissor(int x, int y, int width, int height);
void disableScissor();
bool isScissorEnabled();

// One vertex of a textured quad: position, premultiplied colour, texture
// coordinates.
struct QuadVertex {
  GLfloat x, y, z;
  GLfloat r, g, b, a;
  GLfloat s, t;
};
// Draws four vertices as a triangle strip with the texture's program (its
// built-in uniforms set) and the texture bound on unit 0. Nothing is drawn
// for a null texture or one without program.
void drawTexturedQuad(Texture2D* texture, const QuadVertex vertices[4]);
// The whole texture into the rectangle dest (window pixels under the current
// model-view), tinted by a premultiplied colour. Row 0 of the image lands at
// the top of dest.
void drawTextureInRect(Texture2D* texture, const Rect& dest, float r = 1, float g = 1, float b = 1,
                       float a = 1);

}  // namespace engine
