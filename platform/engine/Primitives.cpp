// Points, lines, polygons and circles in the uniform-colour program.
#include "engine/Primitives.h"

#include <cmath>
#include <vector>

#include "engine/GL.h"
#include "engine/GLState.h"
#include "engine/ShaderProgram.h"

namespace engine {

namespace {

// Uses the uniform-colour program with its MVP, colour and point size set;
// false when the program cannot be had.
bool prepare(const Color4F& color, float pointSize) {
  GLProgram* p = ShaderCache::instance().programForKey(kShaderPositionUColor);
  if (!p) return false;
  p->use();
  p->setUniformsForBuiltins();
  // Multiplies colour by alpha for the ONE source factor: red (1,0,0) at alpha 0.5 is sent as
  // (0.5,0,0,0.5).
  p->setUniformLocationWith4f(p->getUniformLocationForName("u_color"), color.r * color.a, color.g * color.a,
                              color.b * color.a, color.a);
  p->setUniformLocationWith1f(p->getUniformLocationForName("u_pointSize"), pointSize);
  enableVertexAttribs(kVertexAttribFlagPosition);
  return true;
}

void submit(GLenum mode, const std::vector<GLfloat>& xy) {
  // Passes the vector's own memory, tightly packed as x,y pairs. GL reads it during glDrawArrays,
  // so a temporary is enough, but a buffer bound to GL_ARRAY_BUFFER would turn the address into an
  // offset.
  glVertexAttribPointer(kVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, 0, xy.data());
  glDrawArrays(mode, 0, static_cast<GLsizei>(xy.size() / 2));
  noteDrawCall();
}

std::vector<GLfloat> flatten(const Point* points, size_t count) {
  std::vector<GLfloat> xy;
  xy.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    xy.push_back(points[i].x);
    xy.push_back(points[i].y);
  }
  return xy;
}

}  // namespace

void drawPoint(const Point& p, float size, const Color4F& color) { drawPoints(&p, 1, size, color); }

void drawPoints(const Point* points, size_t count, float size, const Color4F& color) {
  if (!points || count == 0 || !prepare(color, size)) return;
  submit(GL_POINTS, flatten(points, count));
}

void drawLine(const Point& from, const Point& to, float width, const Color4F& color) {
  if (!prepare(color, 1)) return;
  // Starts at 1 to 1 so that the clamp still has usable bounds if the query writes nothing.
  GLfloat range[2] = {1, 1};
  glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, range);
  float w = width < range[0] ? range[0] : (width > range[1] ? range[1] : width);
  glLineWidth(w);
  submit(GL_LINES, {from.x, from.y, to.x, to.y});
  // Line width is global GL state; left wide, it would thicken outlines from drawPoly() and
  // drawCircle(), which do not set it.
  glLineWidth(1);
}

void drawPoly(const Point* points, size_t count, bool closed, const Color4F& color) {
  if (!points || count < 2 || !prepare(color, 1)) return;
  submit(closed ? GL_LINE_LOOP : GL_LINE_STRIP, flatten(points, count));
}

void drawSolidPoly(const Point* points, size_t count, const Color4F& color) {
  if (!points || count < 3 || !prepare(color, 1)) return;
  submit(GL_TRIANGLE_FAN, flatten(points, count));
}

void drawCircle(const Point& centre, float radius, float angle, unsigned segments, bool lineToCentre,
                const Color4F& color) {
  if (segments < 3 || !prepare(color, 1)) return;
  std::vector<GLfloat> xy;
  const double step = 2.0 * 3.14159265358979323846 / segments;
  // The loop includes i == segments, which repeats the start point and closes the strip: 4
  // segments give 5 points a quarter turn apart.
  for (unsigned i = 0; i <= segments; ++i) {
    double a = angle + step * i;
    xy.push_back(static_cast<GLfloat>(centre.x + radius * std::cos(a)));
    xy.push_back(static_cast<GLfloat>(centre.y + radius * std::sin(a)));
  }
  // The strip has just come back to the start angle, so one more point at the centre draws the
  // radius line from there.
  if (lineToCentre) {
    xy.push_back(centre.x);
    xy.push_back(centre.y);
  }
  submit(GL_LINE_STRIP, xy);
}

}  // namespace engine
