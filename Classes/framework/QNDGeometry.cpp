#include "framework/QNDGeometry.h"

#include <algorithm>
#include <cmath>

#include "framework/GLUtils.h"

namespace quandor {

namespace {

constexpr double kPi = 3.14159265;

// Degrees to radians in double, rounded to single precision.
float ToRadians(float degrees) { return static_cast<float>(degrees * kPi / 180.0); }

}  // namespace

// ---- QNDVector2

void QNDVector2::CopyFromQNDVector2(const QNDVector2* v) {
  if (!v) return;
  x = v->x;
  y = v->y;
}

float QNDVector2::GetMagnitude() const {
  double dx = x, dy = y;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

void QNDVector2::DoNormalize() {
  float m = GetMagnitude();
  if (m == 0) m = 0.0001f;
  x /= m;
  y /= m;
}

void QNDVector2::SetMagnitude(float m) {
  DoNormalize();
  Multiply(m);
}

QNDVector2* QNDVector2::GetNormalized() {
  DoNormalize();
  return this;
}

float QNDVector2::Dot(const QNDVector2* v) const { return x * v->x + y * v->y; }

float QNDVector2::DotProduct(const QNDVector2* a, const QNDVector2* b) { return a->Dot(b); }

QNDVector2* QNDVector2::Add(const QNDVector2* v) {
  x += v->x;
  y += v->y;
  return this;
}

QNDVector2* QNDVector2::Subtract(const QNDVector2* v) {
  x -= v->x;
  y -= v->y;
  return this;
}

QNDVector2* QNDVector2::Multiply(float s) {
  x *= s;
  y *= s;
  return this;
}

void QNDVector2::MoveVector(QNDVector2* v, const QNDVector2* target, float distance) {
  QNDVector2 step(target->x - v->x, target->y - v->y);
  step.DoNormalize();
  v->x += step.x * distance;
  v->y += step.y * distance;
}

float QNDVector2::GetDistance(const QNDVector2* a, const QNDVector2* b) {
  return QNDVector2(b->x - a->x, b->y - a->y).GetMagnitude();
}

void QNDVector2::MultiplyRotateMatrix(QNDVector2* v, float degrees) {
  float r = ToRadians(degrees);
  float c = std::cos(r), s = std::sin(r);
  float nx = v->x * c - v->y * s;
  float ny = v->x * s + v->y * c;
  v->x = nx;
  v->y = ny;
}

void QNDVector2::RotateVector(float degrees) { MultiplyRotateMatrix(this, degrees); }

void QNDVector2::GetPointAtDistance(QNDVector2* out, const QNDVector2* direction, float d) const {
  out->x = x + d * direction->x;
  out->y = y + d * direction->y;
}

int QNDVector2::GetRotation(QNDVector2* v) {
  DoNormalize();
  v->DoNormalize();
  // Two normalised float vectors can give a dot product just past ±1, where
  // the arc cosine has no value.
  double dot = std::clamp(static_cast<double>(Dot(v)), -1.0, 1.0);
  int angle = static_cast<int>(std::lround(std::acos(dot) * 180.0 / kPi));
  if ((y >= 0 && v->y < 0) || (y <= 0 && v->y > 0)) angle = 360 - angle;
  return angle;
}

// ---- QNDRectangle

void QNDRectangle::CreateFrom(float px, float py, float w, float h) {
  x = px;
  y = py;
  width = w;
  height = h;
}

void QNDRectangle::CopyFromRectangle(const QNDRectangle* r) {
  if (r) CreateFrom(r->x, r->y, r->width, r->height);
}

// ---- QNDPolygon

QNDPolygon::QNDPolygon() { EnsureLists(); }

QNDPolygon::~QNDPolygon() { Dealloc(); }

void QNDPolygon::EnsureLists() {
  if (!vertices_) vertices_ = engine::Array::createRetained();
  if (!baseVertices_) baseVertices_ = engine::Array::createRetained();
  if (!origin_) origin_ = new QNDVector2();
}

QNDVector2* QNDPolygon::At(const engine::Array* list, std::size_t i) {
  return list ? static_cast<QNDVector2*>(list->objectAtIndex(i)) : nullptr;
}

void QNDPolygon::AddVertex(float x, float y) {
  EnsureLists();
  auto* current = new QNDVector2(x, y);
  auto* base = new QNDVector2(x, y);
  vertices_->addObject(current);
  baseVertices_->addObject(base);
  current->release();
  base->release();
}

void QNDPolygon::RemoveVertex(std::size_t i) {
  if (i >= GetVertexCount()) return;
  vertices_->removeObjectAtIndex(i);
  baseVertices_->removeObjectAtIndex(i);
}

void QNDPolygon::SetX(std::size_t i, float x) {
  if (i >= GetVertexCount()) return;
  At(vertices_, i)->x = x;
  At(baseVertices_, i)->x = x;
}

void QNDPolygon::SetY(std::size_t i, float y) {
  if (i >= GetVertexCount()) return;
  At(vertices_, i)->y = y;
  At(baseVertices_, i)->y = y;
}

void QNDPolygon::Set(std::size_t i, float x, float y) {
  SetX(i, x);
  SetY(i, y);
}

float QNDPolygon::GetX(std::size_t i) const {
  QNDVector2* v = At(vertices_, i);
  return v ? v->x : 0;
}

float QNDPolygon::GetY(std::size_t i) const {
  QNDVector2* v = At(vertices_, i);
  return v ? v->y : 0;
}

QNDVector2* QNDPolygon::Get(std::size_t i) const { return At(vertices_, i); }

std::size_t QNDPolygon::GetVertexCount() const { return vertices_ ? vertices_->count() : 0; }

void QNDPolygon::MoveX(float dx) { MovePosition(dx, 0); }

void QNDPolygon::MoveY(float dy) { MovePosition(0, dy); }

void QNDPolygon::MovePosition(float dx, float dy) {
  for (std::size_t i = 0; i < GetVertexCount(); ++i) {
    for (QNDVector2* v : {At(vertices_, i), At(baseVertices_, i)}) {
      v->x += dx;
      v->y += dy;
    }
  }
}

void QNDPolygon::FlipHorizontal() {
  for (std::size_t i = 0; i < GetVertexCount(); ++i) {
    At(vertices_, i)->x = -At(vertices_, i)->x;
    At(baseVertices_, i)->x = -At(baseVertices_, i)->x;
  }
}

void QNDPolygon::FlipVertical() {
  for (std::size_t i = 0; i < GetVertexCount(); ++i) {
    At(vertices_, i)->y = -At(vertices_, i)->y;
    At(baseVertices_, i)->y = -At(baseVertices_, i)->y;
  }
}

void QNDPolygon::SetOrigin(float x, float y) {
  EnsureLists();
  origin_->x = x;
  origin_->y = y;
}

void QNDPolygon::SetOrigin(std::size_t i, float dx, float dy) {
  QNDVector2* base = At(baseVertices_, i);
  if (!base) return;
  SetOrigin(base->x + dx, base->y + dy);
}

void QNDPolygon::RotatePolygon(float degrees) {
  EnsureLists();
  rotation_ = degrees;
  double r = degrees * kPi / 180.0;
  double c = std::cos(r), s = std::sin(r);
  double ox = origin_->x, oy = origin_->y;
  for (std::size_t i = 0; i < GetVertexCount(); ++i) {
    QNDVector2* base = At(baseVertices_, i);
    double dx = base->x - ox, dy = base->y - oy;
    QNDVector2* current = At(vertices_, i);
    current->x = static_cast<float>(ox + dx * c - dy * s);
    current->y = static_cast<float>(oy + dx * s + dy * c);
  }
}

QNDPolygon* QNDPolygon::Clone() const {
  auto* copy = new QNDPolygon();
  for (std::size_t i = 0; i < GetVertexCount(); ++i) copy->AddVertex(GetX(i), GetY(i));
  return copy;
}

bool QNDPolygon::IsPointInPolygon(float x, float y) const {
  std::size_t n = GetVertexCount();
  if (n == 0) return false;
  bool inside = false;
  const QNDVector2* p = At(vertices_, n - 1);
  for (std::size_t i = 0; i < n; ++i) {
    const QNDVector2* c = At(vertices_, i);
    // The half-open span (lower end excluded, upper end included) also rules
    // out horizontal edges, so the division below never divides by zero.
    if ((y > c->y && y <= p->y) || (y > p->y && y <= c->y)) {
      if (x > c->x + (y - c->y) / (p->y - c->y) * (p->x - c->x)) inside = !inside;
    }
    p = c;
  }
  return inside;
}

bool QNDPolygon::IsPolygonColliding(const QNDPolygon* other) const {
  for (std::size_t i = 0; i < GetVertexCount(); ++i)
    if (other->IsPointInPolygon(GetX(i), GetY(i))) return true;
  for (std::size_t i = 0; i < other->GetVertexCount(); ++i)
    if (IsPointInPolygon(other->GetX(i), other->GetY(i))) return true;
  return false;
}

bool QNDPolygon::IsPolygonInPolygon(const QNDPolygon* other) const {
  for (std::size_t i = 0; i < GetVertexCount(); ++i)
    if (!other->IsPointInPolygon(GetX(i), GetY(i))) return false;
  return true;
}

bool QNDPolygon::IsPointInsideRadius(float x, float y, float r) const {
  for (std::size_t i = 0; i < GetVertexCount(); ++i)
    if (std::fabs(GetX(i) - x) < r && std::fabs(GetY(i) - y) < r) return true;
  return false;
}

void QNDPolygon::DrawPolygon() const {
  GLUtils::DrawPolygon(vertices_, static_cast<int>(GetVertexCount()), 0, 0, 0, 1, false);
}

void QNDPolygon::Dealloc() {
  if (vertices_) vertices_->removeAllObjects();
  if (baseVertices_) baseVertices_->removeAllObjects();
  engine::safeRelease(vertices_);
  engine::safeRelease(baseVertices_);
  engine::safeRelease(origin_);
  vertices_ = nullptr;
  baseVertices_ = nullptr;
  origin_ = nullptr;
  rotation_ = 0;
}

}  // namespace quandor
