// Shared GL state helpers and textured quads.
#include "engine/GLState.h"

#include "engine/ShaderProgram.h"
#include "engine/Texture2D.h"

namespace engine {

namespace {
// Main thread only, like every GL call it counts.
std::uint64_t gDrawCalls = 0;
}  // namespace

// Nothing resets the count, so a per-frame figure comes from subtracting two readings.
std::uint64_t drawCallCount() { return gDrawCalls; }

void noteDrawCall() { ++gDrawCalls; }

// Entry i of locations pairs with entry i of bits. Flags 5 (position and texture coordinates)
// enables entries 0 and 2 and disables entry 1, so an array left on by an earlier draw cannot be
// read by the next one.
void enableVertexAttribs(unsigned flags) {
  const GLuint locations[] = {kVertexAttribPosition, kVertexAttribColor, kVertexAttribTexCoords};
  const unsigned bits[] = {kVertexAttribFlagPosition, kVertexAttribFlagColor, kVertexAttribFlagTexCoords};
  for (int i = 0; i < 3; ++i) {
    if (flags & bits[i])
      glEnableVertexAttribArray(locations[i]);
    else
      glDisableVertexAttribArray(locations[i]);
  }
}

void bindTexture2D(GLuint name) { bindTexture2DN(0, name); }

void bindTexture2DN(GLuint unit, GLuint name) {
  // glBindTexture acts on the active unit, so the unit has to be selected first.
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, name);
  if (unit != 0) glActiveTexture(GL_TEXTURE0);
}

void blendFunc(GLenum source, GLenum destination) { glBlendFunc(source, destination); }

void enableScissor(int x, int y, int width, int height) {
  glEnable(GL_SCISSOR_TEST);
  // GL rejects a negative width or height and would keep the previous rectangle. Clamped to 0,
  // such a size gives an empty rectangle that clips everything.
  glScissor(x, y, width < 0 ? 0 : width, height < 0 ? 0 : height);
}

void disableScissor() { glDisable(GL_SCISSOR_TEST); }

bool isScissorEnabled() { return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }

void drawTexturedQuad(Texture2D* texture, const QuadVertex vertices[4]) {
  if (!texture || !texture->shaderProgram() || !vertices) return;
  GLProgram* program = texture->shaderProgram();
  // GL sends uniform values to the program in use, so this must come before the built-in uniforms
  // are set.
  program->use();
  program->setUniformsForBuiltins();
  bindTexture2D(texture->name());
  enableVertexAttribs(kVertexAttribFlagPosColorTex);
  // A vertex is 9 floats, 36 bytes: position at byte 0, colour at 12, texture coordinates at 28.
  // The pointers refer to client memory, so no buffer may be bound to GL_ARRAY_BUFFER here.
  const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
  glVertexAttribPointer(kVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, &vertices[0].x);
  glVertexAttribPointer(kVertexAttribColor, 4, GL_FLOAT, GL_FALSE, stride, &vertices[0].r);
  glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride, &vertices[0].s);
  // The strip forms triangles from vertices 0, 1, 2 and 1, 2, 3, so the corners must come in
  // zigzag order, as drawTextureInRect lays them out.
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  noteDrawCall();
}

void drawTextureInRect(Texture2D* texture, const Rect& dest, float r, float g, float b, float a) {
  if (!texture) return;
  float x0 = dest.minX(), y0 = dest.minY(), x1 = dest.maxX(), y1 = dest.maxY();
  float s = texture->maxS(), t = texture->maxT();
  // Bottom edge of dest takes t = maxT (the image's bottom row).
  const QuadVertex v[4] = {
      {x0, y0, 0, r, g, b, a, 0, t},
      {x1, y0, 0, r, g, b, a, s, t},
      {x0, y1, 0, r, g, b, a, 0, 0},
      {x1, y1, 0, r, g, b, a, s, 0},
  };
  drawTexturedQuad(texture, v);
}

}  // namespace engine
