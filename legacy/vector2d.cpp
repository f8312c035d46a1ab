/*
 * Does the vector arithmetic on the two components directly, with no stored length. The class
 * forms copy their argument and run the in-place form on the copy, so the handling of a zero
 * vector or a limit is written once.
 */
#include "legacy/vector2d.hpp"

#include <cmath>

namespace wf {

double Vector2D::magnitude() const {
    return std::sqrt(x * x + y * y);
}

void Vector2D::normalize() {
    const double m = magnitude();
    // Without this test a zero vector would become 0/0, NaN in both components.
    if (m > 0) {
        x /= m;
        y /= m;
    }
}

void Vector2D::limit(double m) {
    // The cap works per component, not on the length: (5, -9) limited to 3 becomes (3, -9).
    if (x > m) x = m;
    if (y > m) y = m;
}

void Vector2D::add(const Vector2D& o) {
    x += o.x;
    y += o.y;
}

void Vector2D::sub(const Vector2D& o) {
    x -= o.x;
    y -= o.y;
}

void Vector2D::mult(double s) {
    x *= s;
    y *= s;
}

void Vector2D::div(double s) {
    x /= s;
    y /= s;
}

double Vector2D::dist(const Vector2D& o) const {
    const double dx = o.x - x, dy = o.y - y;
    return std::sqrt(dx * dx + dy * dy);
}

void Vector2D::rotate(double a) {
    const double c = std::cos(a), s = std::sin(a);
    const double nx = c * x - s * y;
    const double ny = s * x + c * y;
    x = nx;
    y = ny;
}

Vector2D Vector2D::Rotate(const Vector2D& v, double a) {
    Vector2D r = v;
    r.rotate(a);
    return r;
}

Vector2D Vector2D::Normalize(const Vector2D& v) {
    Vector2D r = v;
    r.normalize();
    return r;
}

Vector2D Vector2D::Limit(const Vector2D& v, double m) {
    Vector2D r = v;
    r.limit(m);
    return r;
}

}  // namespace wf
