// `Vector2D`, the small two-dimensional vector of the lightning generator: instance operations that change
// the vector in place (lower case) and class operations that make a new one from their arguments (upper
// case). Angles are in radians, turning from the x axis towards the y axis. Division by zero and extreme
// values follow floating-point rules; nothing here reports an error.
#pragma once

namespace wf {

class Vector2D {
  public:
    double x = 0;
    double y = 0;

    Vector2D() = default;
    Vector2D(double x_, double y_) : x(x_), y(y_) {}

    // ---- Instance operations

    // A new vector with this one's components.
    Vector2D copy() const { return *this; }
    // The length, sqrt(x² + y²).
    double magnitude() const;
    // A new vector turned a quarter: (y, -x).
    Vector2D perpendicular() const { return {y, -x}; }
    // In place: divides both components by the magnitude; a zero vector stays as it is.
    void normalize();
    // In place: each component above m becomes m; smaller ones, negative ones included, stay.
    void limit(double m);
    // Exact equality of both components.
    bool equals(const Vector2D& o) const { return x == o.x && y == o.y; }
    // In place arithmetic.
    void add(const Vector2D& o);
    void sub(const Vector2D& o);
    void mult(double s);
    void div(double s);
    double dot(const Vector2D& o) const { return x * o.x + y * o.y; }
    // The distance from this vector's point to o's.
    double dist(const Vector2D& o) const;
    // In place: turns by angle a, both new components from the old ones.
    void rotate(double a);

    // ---- Class operations: each returns a new vector and changes none of its arguments.

    static Vector2D Perpendicular(const Vector2D& v) { return v.perpendicular(); }
    static Vector2D Rotate(const Vector2D& v, double a);
    static Vector2D Normalize(const Vector2D& v);
    static Vector2D Limit(const Vector2D& v, double m);
    static Vector2D Add(const Vector2D& a, const Vector2D& b) { return {a.x + b.x, a.y + b.y}; }
    static Vector2D Sub(const Vector2D& a, const Vector2D& b) { return {a.x - b.x, a.y - b.y}; }
    static Vector2D Mult(const Vector2D& v, double s) { return {v.x * s, v.y * s}; }
    static Vector2D Div(const Vector2D& v, double s) { return {v.x / s, v.y / s}; }
    static double Dist(const Vector2D& a, const Vector2D& b) { return a.dist(b); }
};

}  // namespace wf
