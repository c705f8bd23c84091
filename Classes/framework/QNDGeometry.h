// The framework's small geometry values: a 2-D vector, an axis-aligned
// rectangle and a rotatable polygon. All three are engine reference-counted
// objects, so engine arrays can hold them; `new` gives the creator a count of
// one. Angles are in degrees.
//
// Not thread-safe: one thread at a time (normally the main thread).
#pragma once

#include <cstddef>

#include "engine/Array.h"
#include "engine/Object.h"

namespace quandor {

class QNDVector2 : public engine::Object {
 public:
  QNDVector2() = default;
  QNDVector2(float px, float py) : x(px), y(py) {}

  void SetX(float v) { x = v; }
  void SetY(float v) { y = v; }
  void CopyFromQNDVector2(const QNDVector2* v);

  // sqrt(x² + y²), computed in double.
  float GetMagnitude() const;
  // Divides both components by the magnitude; a zero magnitude counts as
  // 0.0001, so (0, 0) stays (0, 0).
  void DoNormalize();
  // Normalises, then multiplies by m.
  void SetMagnitude(float m);
  // Normalises this vector in place and returns it.
  QNDVector2* GetNormalized();

  float Dot(const QNDVector2* v) const;
  static float DotProduct(const QNDVector2* a, const QNDVector2* b);

  // Change this vector in place and return it.
  QNDVector2* Add(const QNDVector2* v);
  QNDVector2* Subtract(const QNDVector2* v);
  QNDVector2* Multiply(float s);

  // v += normalise(target − v) · distance.
  static void MoveVector(QNDVector2* v, const QNDVector2* target, float distance);
  // The length of b − a.
  static float GetDistance(const QNDVector2* a, const QNDVector2* b);
  // Rotates v counter-clockwise in place by the angle.
  static void MultiplyRotateMatrix(QNDVector2* v, float degrees);
  // The same on this vector.
  void RotateVector(float degrees);
  // out = this + d · direction.
  void GetPointAtDistance(QNDVector2* out, const QNDVector2* direction, float d) const;
  // The angle from this vector to v in whole degrees, 0 to 360: the rounded
  // arc cosine of the normalised vectors' dot product, turned into 360 − angle
  // when this y ≥ 0 and v.y < 0, or this y ≤ 0 and v.y > 0. Normalises both
  // vectors in place.
  int GetRotation(QNDVector2* v);

  float x = 0;
  float y = 0;
};

class QNDRectangle : public engine::Object {
 public:
  QNDRectangle() = default;
  QNDRectangle(float px, float py, float w, float h) : x(px), y(py), width(w), height(h) {}

  void CreateFrom(float px, float py, float w, float h);
  void CopyFromRectangle(const QNDRectangle* r);

  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// A polygon kept twice: its base vertices (the unrotated shape) and its
// current vertices (the base turned about the origin by the rotation).
// Vertex operations with an index out of range do nothing (readers give 0 or
// null).
class QNDPolygon : public engine::Object {
 public:
  QNDPolygon();
  ~QNDPolygon() override;

  // Appends (x, y) to both the current and the base vertices.
  void AddVertex(float x, float y);
  // Removes vertex i from both lists.
  void RemoveVertex(std::size_t i);
  // Change vertex i in both lists.
  void SetX(std::size_t i, float x);
  void SetY(std::size_t i, float y);
  void Set(std::size_t i, float x, float y);

  // Read the current vertices. Get returns the vertex itself (owned by the
  // polygon), or null.
  float GetX(std::size_t i) const;
  float GetY(std::size_t i) const;
  QNDVector2* Get(std::size_t i) const;
  std::size_t GetVertexCount() const;

  // Move every vertex of both lists.
  void MoveX(float dx);
  void MoveY(float dy);
  void MovePosition(float dx, float dy);
  // Negate every x (or y) of both lists.
  void FlipHorizontal();
  void FlipVertical();

  // Sets the rotation pivot.
  void SetOrigin(float x, float y);
  // Sets the pivot to base vertex i plus (dx, dy); nothing when i is out of range.
  void SetOrigin(std::size_t i, float dx, float dy);
  const QNDVector2* GetOrigin() const { return origin_; }

  // Stores the rotation and sets each current vertex to
  // pivot + R · (base vertex − pivot), in double precision.
  void RotatePolygon(float degrees);
  float GetRotation() const { return rotation_; }

  // A new polygon (count one, owned by the caller) whose vertices are this
  // polygon's current vertices.
  QNDPolygon* Clone() const;

  // Even-odd crossing test over the current vertices; false without vertices.
  bool IsPointInPolygon(float x, float y) const;
  // True when a vertex of either polygon lies in the other.
  bool IsPolygonColliding(const QNDPolygon* other) const;
  // True when every vertex of this polygon lies in the other (also when this
  // one has none).
  bool IsPolygonInPolygon(const QNDPolygon* other) const;
  // True when a current vertex lies strictly inside the square of half-side r
  // around (x, y).
  bool IsPointInsideRadius(float x, float y, float r) const;

  // Draws the closed outline through the current vertices in opaque black,
  // in window pixels under the current model-view matrix; fewer than two
  // vertices draw nothing. Main thread, with the GL view's context current.
  void DrawPolygon() const;

  // Empties and releases both lists and the origin; the polygon is then empty
  // and may be filled again.
  void Dealloc();

 private:
  void EnsureLists();
  static QNDVector2* At(const engine::Array* list, std::size_t i);

  engine::Array* vertices_ = nullptr;
  engine::Array* baseVertices_ = nullptr;
  QNDVector2* origin_ = nullptr;
  float rotation_ = 0;
};

}  // namespace quandor
