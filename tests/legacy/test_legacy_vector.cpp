// The 2D vector of the lightning bolt: every operation against worked values, in place and as a new vector.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "legacy/vector2d.hpp"

namespace wf {
namespace {

// Runs Vector2D operations on worked numbers: methods that change the vector itself, queries and
// class functions that must leave their operands alone, and division by zero. The in-place and
// class function tests walk a table of cases, call each op on known vectors and compare the
// outcome through expectVector. The angle used for rotation is pi / 2 radians, a quarter turn.
constexpr double kHalfTurn = std::numbers::pi / 2;

// The tolerance is needed for rotation: the cosine of pi / 2 comes out near 6e-17, not 0.
void expectVector(const Vector2D& v, double x, double y) {
    EXPECT_NEAR(v.x, x, 1e-12);
    EXPECT_NEAR(v.y, y, 1e-12);
}

TEST(Vector2DTest, InPlaceOperationsChangeTheVectorItself) {
    struct Case {
        const char* what;
        Vector2D start;
        std::function<void(Vector2D&)> op;
        double x, y;
    };
    // limit caps each component from above and not the length, so (5, -7) limited to 2 becomes (2,
    // -7). In the rotation of (1, 1), y must be 1 * 1 + 1 * 0 = 1 from the old x; the already
    // changed x of -1 would give -1.
    const Case cases[] = {
        {"normalize", {3, 4}, [](Vector2D& v) { v.normalize(); }, 0.6, 0.8},
        {"normalize zero", {0, 0}, [](Vector2D& v) { v.normalize(); }, 0, 0},
        {"normalize negative", {0, -5}, [](Vector2D& v) { v.normalize(); }, 0, -1},
        {"limit keeps the small and the negative", {5, -7}, [](Vector2D& v) { v.limit(2); }, 2, -7},
        {"limit both", {3, 9}, [](Vector2D& v) { v.limit(2); }, 2, 2},
        {"limit at the bound", {2, 1}, [](Vector2D& v) { v.limit(2); }, 2, 1},
        {"add",
         {1, 2},
         [](Vector2D& v) {
             v.add({3, -5});
         },
         4,
         -3},
        {"sub",
         {1, 2},
         [](Vector2D& v) {
             v.sub({3, -5});
         },
         -2,
         7},
        {"mult", {1.5, -2}, [](Vector2D& v) { v.mult(-2); }, -3, 4},
        {"div", {3, -9}, [](Vector2D& v) { v.div(3); }, 1, -3},
        {"rotate a quarter", {1, 0}, [](Vector2D& v) { v.rotate(kHalfTurn); }, 0, 1},
        {"rotate uses the old x for y", {1, 1}, [](Vector2D& v) { v.rotate(kHalfTurn); }, -1, 1},
        {"rotate back", {2, 3}, [](Vector2D& v) { v.rotate(-kHalfTurn); }, 3, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector2D v = c.start;
        c.op(v);
        expectVector(v, c.x, c.y);
    }
}

TEST(Vector2DTest, QueriesAndNewVectorsLeaveTheVectorAlone) {
    const Vector2D v(3, 4);
    EXPECT_DOUBLE_EQ(v.magnitude(), 5);
    EXPECT_DOUBLE_EQ(v.dot({2, -1}), 2);
    EXPECT_DOUBLE_EQ(Vector2D(1, 1).dist({4, 5}), 5);
    expectVector(Vector2D(2, 3).perpendicular(), 3, -2);
    Vector2D copy = v.copy();
    // Changing the copy and then finding v still at (3, 4) shows that the two share no state.
    copy.add({1, 1});
    expectVector(v, 3, 4);
    EXPECT_TRUE(v.equals({3, 4}));
    // A difference of one millionth already counts, so equals is far stricter than a drawing
    // tolerance.
    EXPECT_FALSE(v.equals({3, 4.000001}));
    EXPECT_FALSE(v.equals({4, 3}));
}

TEST(Vector2DTest, ClassOperationsMakeNewVectorsFromUnchangedArguments) {
    struct Case {
        const char* what;
        std::function<Vector2D(const Vector2D&, const Vector2D&)> op;
        double x, y;
    };
    // The unequal components of b tell the two quarter turns apart: Perpendicular gives (1, -2)
    // and Rotate gives (-1, 2).
    const Vector2D a(5, 5), b(2, 1);
    const Case cases[] = {
        {"Sub", [](const Vector2D& p, const Vector2D& q) { return Vector2D::Sub(p, q); }, 3, 4},
        {"Add", [](const Vector2D& p, const Vector2D& q) { return Vector2D::Add(p, q); }, 7, 6},
        {"Mult", [](const Vector2D& p, const Vector2D&) { return Vector2D::Mult(p, 0.5); }, 2.5, 2.5},
        {"Div", [](const Vector2D& p, const Vector2D&) { return Vector2D::Div(p, 2); }, 2.5, 2.5},
        {"Perpendicular", [](const Vector2D&, const Vector2D& q) { return Vector2D::Perpendicular(q); }, 1,
         -2},
        {"Rotate", [](const Vector2D&, const Vector2D& q) { return Vector2D::Rotate(q, kHalfTurn); }, -1, 2},
        {"Normalize", [](const Vector2D& p, const Vector2D&) { return Vector2D::Normalize(p); },
         std::sqrt(0.5), std::sqrt(0.5)},
        {"Normalize zero",
         [](const Vector2D&, const Vector2D&) {
             return Vector2D::Normalize({0, 0});
         },
         0, 0},
        {"Limit", [](const Vector2D& p, const Vector2D&) { return Vector2D::Limit(p, 3); }, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectVector(c.op(a, b), c.x, c.y);
        // Checked after each case because all cases share a and b.
        expectVector(a, 5, 5);
        expectVector(b, 2, 1);
    }
    EXPECT_DOUBLE_EQ(Vector2D::Dist({1, 1}, {4, 5}), 5);
    EXPECT_DOUBLE_EQ(Vector2D::Dist({4, 5}, {1, 1}), 5);
}

TEST(Vector2DTest, DivisionByZeroFollowsFloatingPointRules) {
    Vector2D v(1, 0);
    v.div(0);
    EXPECT_TRUE(std::isinf(v.x));
    EXPECT_TRUE(std::isnan(v.y));
    const Vector2D w = Vector2D::Div({-2, 3}, 0);
    // An infinity equals itself, so plain equality works here; a NaN does not, hence isnan above
    // for 0 / 0.
    EXPECT_EQ(w.x, -INFINITY);
    EXPECT_EQ(w.y, INFINITY);
}

}  // namespace
}  // namespace wf
