// The display tree: ownership and handles, child order, placement, bounds, anchored groups and typed fields.
#include <string>
#include <vector>

#include "support.hpp"

namespace {

using engine::DisplayHandle;
using engine::Group;
using wftest::headless;
using wftest::ScratchDir;

// Child indexes run from 1 to numChildren() inclusive, so the result lists the children in drawing
// order, back first and front last.
std::vector<std::string> names(const Group& g) {
    std::vector<std::string> out;
    for (int i = 1; i <= g.numChildren(); ++i)
        out.push_back(g.child(i)->name);
    return out;
}

TEST(DisplayTree, ChildOrderFrontBackAndInsertAtIndex) {
    ScratchDir dir;
    auto e = headless(dir);
    auto g = e->stage().newGroup();
    for (const char* n : {"a", "b", "c", "d"})
        g->newRect(0, 0, 1, 1)->name = n;
    EXPECT_EQ(names(*g), (std::vector<std::string>{"a", "b", "c", "d"}));
    // The front is the end of the list, so "a" goes from index 1 to index 4 and the others each
    // move down one.
    g->child(1)->toFront();
    EXPECT_EQ(names(*g), (std::vector<std::string>{"b", "c", "d", "a"}));
    g->child(3)->toBack();
    EXPECT_EQ(names(*g), (std::vector<std::string>{"d", "b", "c", "a"}));
    // Inserting an object that is already a child moves it instead of listing it twice: "a" leaves
    // index 4 for index 2, and "b" and "c" shift up one.
    g->insert(2, g->child(4));
    EXPECT_EQ(names(*g), (std::vector<std::string>{"d", "a", "b", "c"}));
    EXPECT_EQ(g->child(2)->indexInParent(), 2);
    // An index outside 1..numChildren() gives an invalid handle and does not throw.
    EXPECT_FALSE(g->child(0).valid());
    EXPECT_FALSE(g->child(5).valid());

    // Moving into another group takes the object out of the first.
    auto other = e->stage().newGroup();
    other->insert(g->child(1));
    EXPECT_EQ(names(*g), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(other->numChildren(), 1);
    EXPECT_EQ(other->child(1)->parent(), other.get());
    // A root cannot become a child.
    EXPECT_THROW(g->insert(e->stage().handle()), std::logic_error);
    auto inner = g->newGroup();
    // The inner group is already a child of g, so putting g inside it would close a cycle in the
    // tree.
    EXPECT_THROW(inner->insert(g), std::logic_error);
}

TEST(DisplayTree, RemovedObjectsInvalidateTheirHandlesAndTheirSubtree) {
    ScratchDir dir;
    auto e = headless(dir);
    auto g = e->stage().newGroup();
    auto child = g->newRect(0, 0, 1, 1);
    auto grandChild = g->newGroup()->newCircle(0, 0, 3);
    DisplayHandle copy = child;
    EXPECT_TRUE(copy == child);
    // as<T>() is a checked cast: the right type yields the same object, and a wrong one yields an
    // invalid handle, not an exception.
    EXPECT_EQ(copy.as<engine::Rect>().get(), child.get());
    EXPECT_FALSE(copy.as<engine::Circle>().valid());
    // Removal invalidates every handle to the group and its descendants at once, copies included,
    // before any frame runs.
    g->removeSelf();
    EXPECT_FALSE(g.valid());
    EXPECT_FALSE(copy.valid());
    EXPECT_FALSE(grandChild.valid());
    EXPECT_EQ(copy.get(), nullptr);
    // Access through a dead handle throws, while valid() and get() can still be called on it.
    EXPECT_THROW(copy->x = 1, std::logic_error);
    EXPECT_EQ(e->stage().numChildren(), 0);
    e->runFrame();  // frees the memory; the handles stay safe to test
    EXPECT_FALSE(copy.valid());

    e->stage().removeSelf();  // the roots stay
    EXPECT_TRUE(e->stage().handle().valid());
}

TEST(DisplayTree, RemoveAllEmptiesAGroup) {
    ScratchDir dir;
    auto e = headless(dir);
    auto g = e->stage().newGroup();
    auto a = g->newRect(0, 0, 1, 1);
    auto b = g->newText(wftest::tp("x", 14));
    g->removeAll();
    EXPECT_EQ(g->numChildren(), 0);
    EXPECT_FALSE(a.valid());
    EXPECT_FALSE(b.valid());
    // Only the children are destroyed; the group itself stays usable.
    EXPECT_TRUE(g.valid());
}

TEST(DisplayTree, ContentPositionThroughScaledRotatedGroups) {
    ScratchDir dir;
    auto e = headless(dir);
    auto outer = e->stage().newGroup();
    outer->x = 100;
    outer->y = 50;
    outer->xScale = outer->yScale = 2;
    auto inner = outer->newGroup();
    inner->rotation = 90;
    inner->x = 10;
    auto r = inner->newRect(5, 0, 4, 2);
    struct Case {
        double lx, ly, cx, cy;
    };
    // The rect sits at (5, 0) of a group turned a quarter clockwise, at (10, 0) of a group scaled twice.
    const Case cases[] = {{0, 0, 120, 60}, {1, 0, 120, 62}, {0, 1, 118, 60}, {-2, -1, 122, 56}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lx << "," << c.ly);
        const auto p = r->localToContent(c.lx, c.ly);
        EXPECT_NEAR(p.x, c.cx, 1e-9);
        EXPECT_NEAR(p.y, c.cy, 1e-9);
        // The same pair is run backwards, so the inverse has to undo position, rotation and scale
        // together.
        const auto back = r->contentToLocal(c.cx, c.cy);
        EXPECT_NEAR(back.x, c.lx, 1e-9);
        EXPECT_NEAR(back.y, c.ly, 1e-9);
    }
    const auto b = r->contentBounds();  // 4x2 turned upright and doubled: 4 wide, 8 tall
    // After the turn the local half height of 1 spans x, 120 ± 2, and the half width of 2 spans y,
    // 60 ± 4.
    EXPECT_NEAR(b.xMin, 118, 1e-9);
    EXPECT_NEAR(b.xMax, 122, 1e-9);
    EXPECT_NEAR(b.yMin, 56, 1e-9);
    EXPECT_NEAR(b.yMax, 64, 1e-9);
}

TEST(DisplayTree, AnchorsPlaceTheBoxAndGroupsCanAnchorTheirChildren) {
    ScratchDir dir;
    auto e = headless(dir);
    auto r = e->stage().newRect(100, 100, 40, 20);
    struct Case {
        double ax, ay, xMin, yMin;
    };
    // The box minimum is position minus anchor times size: anchor (1, 1) gives 100 - 40 = 60 and
    // 100 - 20 = 80.
    const Case cases[] = {{0.5, 0.5, 80, 90}, {0, 0, 100, 100}, {1, 1, 60, 80}, {0, 1, 100, 80}};
    for (const auto& c : cases) {
        r->anchorX = c.ax;
        r->anchorY = c.ay;
        // No frame runs between changing the anchors and this call, so the bounds must reflect the
        // new values immediately.
        const auto b = r->contentBounds();
        EXPECT_NEAR(b.xMin, c.xMin, 1e-9);
        EXPECT_NEAR(b.yMin, c.yMin, 1e-9);
        EXPECT_NEAR(b.width(), 40, 1e-9);
    }

    auto g = e->stage().newGroup();
    auto left = g->newRect(10, 10, 20, 20);   // covers 0..20
    auto right = g->newRect(70, 30, 20, 20);  // covers 60..80, 20..40
    g->x = 160;
    g->y = 240;
    // Without anchoring the group sits at its origin.
    EXPECT_NEAR(left->localToContent().x, 170, 1e-9);
    // Anchoring shifts the children as well as the reported box. At 0.5 the middle of their joint
    // box, (40, 20), lands on the group's position, so the right rect's centre goes to 160 + 70 -
    // 40 = 190.
    g->anchorChildren = true;
    g->anchorX = g->anchorY = 0.5;
    const auto b = g->contentBounds();  // the 80x40 box of the children is centred on (160, 240)
    EXPECT_NEAR(b.xMin, 120, 1e-9);
    EXPECT_NEAR(b.xMax, 200, 1e-9);
    EXPECT_NEAR(b.yMin, 220, 1e-9);
    EXPECT_NEAR(b.yMax, 260, 1e-9);
    EXPECT_NEAR(right->localToContent().x, 190, 1e-9);
    // With anchor 0 the left edge of the joint box sits on the group's x.
    g->anchorX = 0;
    EXPECT_NEAR(g->contentBounds().xMin, 160, 1e-9);
}

TEST(DisplayTree, EffectiveAlphaAndVisibilityFollowTheAncestors) {
    ScratchDir dir;
    auto e = headless(dir);
    auto g = e->stage().newGroup();
    g->alpha = 0.5;
    auto inner = g->newGroup();
    inner->alpha = 0.5;
    auto t = inner->newRect(0, 0, 1, 1);
    t->alpha = 0.01;
    // The product down the tree: 0.5 * 0.5 * 0.01.
    EXPECT_NEAR(t->effectiveAlpha(), 0.0025, 1e-12);
    // Visibility depends on the isVisible flags, not on how faint the object is.
    EXPECT_TRUE(t->visibleInTree());
    // Hiding an ancestor hides the rect although the rect's own flag is untouched.
    g->isVisible = false;
    EXPECT_FALSE(t->visibleInTree());
    g->isVisible = true;
    g->removeSelf();
    EXPECT_FALSE(t.valid());
}

struct PieceFields {
    int id = 0;
    std::string hasbutton = "F";
};
struct TimerFields {
    std::vector<int> handles;
};

TEST(DisplayTree, ObjectsCarryTypedGameFields) {
    ScratchDir dir;
    auto e = headless(dir);
    auto a = e->stage().newImage("none.png", 10, 10);
    auto b = e->stage().newGroup();
    // findData only looks and returns null until data() has been called for that type on that
    // object.
    EXPECT_EQ(a->findData<PieceFields>(), nullptr);
    // The first data() call creates the record with its defaults; later calls return the same one,
    // so the id survives the next line.
    a->data<PieceFields>().id = 7;
    a->data<PieceFields>().hasbutton = "T";
    a->data<TimerFields>().handles.push_back(3);
    b->data<PieceFields>().id = 9;
    ASSERT_NE(a->findData<PieceFields>(), nullptr);
    EXPECT_EQ(a->findData<PieceFields>()->id, 7);
    EXPECT_EQ(a->data<PieceFields>().hasbutton, "T");
    EXPECT_EQ(a->data<TimerFields>().handles, std::vector<int>{3});
    EXPECT_EQ(b->data<PieceFields>().id, 9);
    // Records are kept per object and per type, so the timer fields on the image do not show up on
    // the group.
    EXPECT_EQ(b->findData<TimerFields>(), nullptr);
}

TEST(DisplayTree, ShapesSizesAreSettable) {
    ScratchDir dir;
    auto e = headless(dir);
    auto r = e->stage().newRect(0, 0, 10, 20);
    r->setSize(30, 40);
    EXPECT_DOUBLE_EQ(r->width(), 30);
    EXPECT_DOUBLE_EQ(r->contentBounds().height(), 40);
    auto c = e->stage().newCircle(0, 0, 5);
    c->setRadius(8);
    // The width is the diameter, 2 * 8.
    EXPECT_DOUBLE_EQ(c->contentBounds().width(), 16);
    auto l = e->stage().newLine({{10, 10}, {30, 10}, {30, 50}});
    l->strokeWidth = 2;
    // A line takes its position from its first point.
    EXPECT_DOUBLE_EQ(l->x, 10);
    const auto lb = l->contentBounds();
    // Half of the stroke width, 1, is added outside the points: 10 - 1, 30 + 1 and 50 + 1.
    EXPECT_NEAR(lb.xMin, 9, 1e-9);
    EXPECT_NEAR(lb.xMax, 31, 1e-9);
    EXPECT_NEAR(lb.yMax, 51, 1e-9);
}

}  // namespace
