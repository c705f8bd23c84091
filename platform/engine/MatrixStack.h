// The model-view matrix stack and the projection matrix that the shaders'
// built-in MVP uniform is made from.
//  - The director loads an orthographic projection in window pixels (origin at
//    the bottom-left, y up, near/far -1024/1024, so layer depths and x/y
//    rotations are not clipped) and resets the model-view to identity before
//    the running scene draws.
//  - Angles are in degrees; rotate() turns counter-clockwise about the given
//    axis when looking down it toward the origin (as glRotate does).
//  - Matrices are column-major, as GL takes them.
// Main thread only.
#pragma once

namespace engine {

struct Mat4 {
  float m[16];
  static Mat4 identity();
  static Mat4 orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);
  Mat4 operator*(const Mat4& rhs) const;
  // Transforms the point (x, y, z, 1); returns x, y, z after the divide by w.
  void transformPoint(float x, float y, float z, float out[3]) const;
};

namespace matrix {

// Saves the current model-view matrix.
void push();
// Restores the last saved model-view matrix. A pop without a push logs a line
// and leaves the current matrix as it is.
void pop();
// Current model-view matrix := identity.
void loadIdentity();
// Current model-view matrix := current * transform.
void translate(float x, float y, float z);
void rotate(float degrees, float axisX, float axisY, float axisZ);
void scale(float x, float y, float z);
// The current model-view matrix, the projection, and projection * model-view.
const Mat4& modelView();
void setModelView(const Mat4& m);
const Mat4& projection();
void setProjection(const Mat4& m);
Mat4 modelViewProjection();
// How many matrices push() has saved.
int depth();
// Empties the stack and resets both matrices to identity.
void reset();

}  // namespace matrix
}  // namespace engine
