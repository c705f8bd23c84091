// Batched textured quads: one indexed triangle list per draw call.
#include "engine/QuadBatch.h"

#include <algorithm>

#include "engine/ShaderProgram.h"

namespace engine {

// Draws quads straight from the caller's vector, without buffer objects. After binding the
// texture's program and texture, it builds one index pattern for up to 16384 quads and reuses it
// for each run, moving only the attribute pointers between draw calls.
void drawQuads(Texture2D* texture, const std::vector<QuadVertex>& vertices) {
  if (!texture || !texture->shaderProgram() || vertices.size() < 4) return;
  GLProgram* program = texture->shaderProgram();
  program->use();
  program->setUniformsForBuiltins();
  bindTexture2D(texture->name());
  enableVertexAttribs(kVertexAttribFlagPosColorTex);
  // With buffer 0 bound, the pointers given to GL below are read as client memory addresses, not
  // as offsets into a buffer.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

  // 16-bit indices reach 65536 vertices: draw in runs of at most 16384 quads.
  constexpr std::size_t kQuadsPerRun = 16384;
  const std::size_t quads = vertices.size() / 4;
  std::vector<GLushort> indices;
  indices.reserve(std::min(quads, kQuadsPerRun) * 6);
  for (std::size_t q = 0; q < std::min(quads, kQuadsPerRun); ++q) {
    auto b = static_cast<GLushort>(q * 4);
    // Both triangles wind the same way, so face culling treats them alike. Quad 1 gives 4, 5, 6
    // and 6, 5, 7.
    const GLushort tri[6] = {b,
                             static_cast<GLushort>(b + 1),
                             static_cast<GLushort>(b + 2),
                             static_cast<GLushort>(b + 2),
                             static_cast<GLushort>(b + 1),
                             static_cast<GLushort>(b + 3)};
    indices.insert(indices.end(), tri, tri + 6);
  }
  const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
  // Indices restart at 0 in each run: 20000 quads draw as 16384 and then 3616, the second run
  // starting at vertex 65536.
  for (std::size_t first = 0; first < quads; first += kQuadsPerRun) {
    const QuadVertex* v = &vertices[first * 4];
    std::size_t n = std::min(kQuadsPerRun, quads - first);
    glVertexAttribPointer(kVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, &v->x);
    glVertexAttribPointer(kVertexAttribColor, 4, GL_FLOAT, GL_FALSE, stride, &v->r);
    glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride, &v->s);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, indices.data());
    noteDrawCall();
  }
}

}  // namespace engine
