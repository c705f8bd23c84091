// The model-view stack and the projection.
#include "engine/MatrixStack.h"

#include <cmath>
#include <vector>

#include "engine/Log.h"

namespace engine {

// Builds and combines 4 x 4 matrices and keeps the current model-view, the projection and a stack
// of saved model-views in one shared State. Element (row, col) is m[col * 4 + row], so a
// translation sits in m[12] to m[14]. The transform functions multiply on the right, so the one
// called last acts on a point first. push and pop cover the model-view alone and leave the
// projection untouched.
Mat4 Mat4::identity() {
  Mat4 r{};
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
  return r;
}

// Maps each range onto -1 to 1. With left 0 and right 800, m[0] is 0.0025 and m[12] is -1, so x =
// 800 lands on 1. The two ends of a range must differ, as their difference is a divisor.
Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float nearZ, float farZ) {
  Mat4 r = identity();
  r.m[0] = 2.0f / (right - left);
  r.m[5] = 2.0f / (top - bottom);
  r.m[10] = -2.0f / (farZ - nearZ);
  r.m[12] = -(right + left) / (right - left);
  r.m[13] = -(top + bottom) / (top - bottom);
  r.m[14] = -(farZ + nearZ) / (farZ - nearZ);
  return r;
}

Mat4 Mat4::operator*(const Mat4& b) const {
  // The product is built in r and leaves both operands intact, so a caller can assign it back to
  // one of them.
  Mat4 r{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * b.m[col * 4 + k];
      r.m[col * 4 + row] = sum;
    }
  return r;
}

void Mat4::transformPoint(float x, float y, float z, float out[3]) const {
  float v[4];
  for (int row = 0; row < 4; ++row) v[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
  // When w is 0 the coordinates are returned undivided.
  float w = v[3] != 0 ? v[3] : 1.0f;
  out[0] = v[0] / w;
  out[1] = v[1] / w;
  out[2] = v[2] / w;
}

namespace matrix {
namespace {

struct State {
  Mat4 modelView = Mat4::identity();
  Mat4 projection = Mat4::identity();
  std::vector<Mat4> saved;
};

State& state() {
  // Never deleted, so the stack stays usable while other static objects are destroyed at exit.
  static State* s = new State();
  return *s;
}

}  // namespace

void push() { state().saved.push_back(state().modelView); }

void pop() {
  State& s = state();
  if (s.saved.empty()) {
    log("MatrixStack: pop without a matching push ignored");
    return;
  }
  s.modelView = s.saved.back();
  s.saved.pop_back();
}

void loadIdentity() { state().modelView = Mat4::identity(); }

void translate(float x, float y, float z) {
  Mat4 t = Mat4::identity();
  t.m[12] = x;
  t.m[13] = y;
  t.m[14] = z;
  // After translate(10, 0, 0) and then scale(2, 2, 1) from identity, a point at x = 3 is first
  // scaled to 6 and then moved to 16.
  state().modelView = state().modelView * t;
}

void rotate(float degrees, float ax, float ay, float az) {
  float len = std::sqrt(ax * ax + ay * ay + az * az);
  // An axis of zero length has no direction, so the matrix stays as it is.
  if (len == 0) return;
  ax /= len;
  ay /= len;
  az /= len;
  double rad = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
  float c = static_cast<float>(std::cos(rad));
  float s = static_cast<float>(std::sin(rad));
  float t = 1 - c;
  Mat4 r = Mat4::identity();
  // The formula holds only for a unit axis, hence the division by len above. For 90 degrees about
  // z, c is 0 and s is 1, so m[1] = 1 and m[4] = -1, which takes (1, 0) to (0, 1).
  r.m[0] = t * ax * ax + c;
  r.m[1] = t * ax * ay + s * az;
  r.m[2] = t * ax * az - s * ay;
  r.m[4] = t * ax * ay - s * az;
  r.m[5] = t * ay * ay + c;
  r.m[6] = t * ay * az + s * ax;
  r.m[8] = t * ax * az + s * ay;
  r.m[9] = t * ay * az - s * ax;
  r.m[10] = t * az * az + c;
  state().modelView = state().modelView * r;
}

void scale(float x, float y, float z) {
  Mat4 sc = Mat4::identity();
  sc.m[0] = x;
  sc.m[5] = y;
  sc.m[10] = z;
  state().modelView = state().modelView * sc;
}

// The reference follows the live matrix, so a caller who needs the value after further transforms
// must copy it.
const Mat4& modelView() { return state().modelView; }
void setModelView(const Mat4& m) { state().modelView = m; }
const Mat4& projection() { return state().projection; }
void setProjection(const Mat4& m) { state().projection = m; }
Mat4 modelViewProjection() { return state().projection * state().modelView; }
int depth() { return static_cast<int>(state().saved.size()); }

void reset() {
  State& s = state();
  s.saved.clear();
  s.modelView = Mat4::identity();
  s.projection = Mat4::identity();
}

}  // namespace matrix
}  // namespace engine
