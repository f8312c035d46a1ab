/*
 * Keeps the tree of display objects and turns it into textured quads and coloured triangles for a
 * DrawContext. A group owns its children through unique pointers, while each child keeps a plain
 * pointer back to its parent; release() and place() keep the two in step, and reordering,
 * inserting and removing go through them. Drawing runs from a group down to its children, handing
 * on a combined transform and alpha, and contentTransform() and effectiveAlpha() climb the parents
 * to get the same results for one object. Sprites choose their frame from the core's frame time
 * when asked, and shapes are traced as outlines, then filled and stroked.
 */
#include "engine/core/display.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/detail/core.hpp"

namespace engine {

using detail::DrawContext;
using detail::toSdl;

// ---- DisplayObject
// -----------------------------------------------------------------------------------------

DisplayObject::DisplayObject(detail::Core& core) : core_(&core), anchor_(std::make_shared<detail::Anchor>()) {
    // The anchor is shared and can outlive the object, so it carries a plain pointer back that the
    // destructor has to clear.
    anchor_->object = this;
}

DisplayObject::~DisplayObject() {
    // Whoever still holds the anchor now finds null instead of a dangling pointer.
    anchor_->object = nullptr;
}

Engine& DisplayObject::engine() const {
    return core_->engine;
}

double DisplayObject::width() const {
    return 0;
}
double DisplayObject::height() const {
    return 0;
}

// The anchor is the fraction of the size that lies before the origin: with a width of 100, anchorX
// 0.5 gives -50 to 50 and anchorX 0 gives 0 to 100.
Bounds DisplayObject::localBounds() const {
    const double w = width(), h = height();
    return {-anchorX * w, -anchorY * h, (1 - anchorX) * w, (1 - anchorY) * h};
}

// Ownership passes from the parent to the core's retire(). An object without a parent, such as a
// root group, is left alone.
void DisplayObject::removeSelf() {
    if (!parent_) return;
    core_->retire(parent_->release(this));
}

void DisplayObject::toFront() {
    if (!parent_) return;
    Group* p = parent_;
    // release() clears parent_, hence the local copy. The two arguments may be evaluated in either
    // order: the index may still count this object, and place() then clamps it to the end.
    p->place(p->numChildren() + 1, p->release(this));
}

void DisplayObject::toBack() {
    if (!parent_) return;
    Group* p = parent_;
    p->place(1, p->release(this));
}

// Positions count from 1, as in child() and insert(), which leaves 0 free to mean "no parent".
int DisplayObject::indexInParent() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i) + 1;
    return 0;
}

// The rightmost factor acts first, so a point is scaled, then rotated, then moved to x, y. Another
// order would let the scale or rotation affect the position.
Affine DisplayObject::localTransform() const {
    return Affine::translate(x, y) * Affine::rotate(rotation) * Affine::scale(xScale, yScale);
}

Affine DisplayObject::contentTransform() const {
    Affine m = localTransform();
    for (const Group* p = parent_; p; p = p->parent_) {
        const Point off = p->childOffset();
        // Each ancestor first shifts its children by childOffset() and then applies its own
        // transform. Group::draw() composes the same way, and the two must agree or converted
        // points would miss what is drawn.
        m = p->localTransform() * Affine::translate(off.x, off.y) * m;
    }
    return m;
}

Point DisplayObject::localToContent(double lx, double ly) const {
    return contentTransform().apply(Point{lx, ly});
}

Point DisplayObject::contentToLocal(double cx, double cy) const {
    return contentTransform().inverse().apply(Point{cx, cy});
}

Bounds DisplayObject::contentBounds() const {
    return contentTransform().apply(localBounds());
}

double DisplayObject::effectiveAlpha() const {
    double a = alpha;
    for (const Group* p = parent_; p; p = p->parent_)
        a *= p->alpha;
    return a;
}

// An object outside the tree is never visible: the climb ends at the top of its detached branch,
// which is neither the stage nor the overlay.
bool DisplayObject::visibleInTree() const {
    const DisplayObject* o = this;
    for (; o->parent_; o = o->parent_)
        if (!o->isVisible) return false;
    // Only the engine's root groups have no parent while on the tree.
    return o->isVisible && (o == core_->stage.get() || o == core_->overlay.get());
}

// ---- Group
// -------------------------------------------------------------------------------------------------

Group::~Group() {
    // Children go top first, the reverse of how they were built.
    while (!children_.empty())
        children_.pop_back();
}

DisplayHandle Group::child(int index) const {
    if (index < 1 || index > numChildren()) return {};
    return children_[index - 1]->handle();
}

// Hands the child to the caller, with its parent link cleared. Dropping the result destroys the
// child, so it must go on to place() or retire().
std::unique_ptr<DisplayObject> Group::release(DisplayObject* child) {
    auto it =
        std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) throw std::logic_error("object is not a child of this group");
    std::unique_ptr<DisplayObject> out = std::move(*it);
    children_.erase(it);
    out->parent_ = nullptr;
    return out;
}

void Group::place(int index, std::unique_ptr<DisplayObject> child) {
    // Positions out of range are pulled in rather than refused: in a group of 3, index 0 becomes 1
    // and index 9 becomes 4, just past the last child.
    const int at = std::clamp(index, 1, numChildren() + 1);
    child->parent_ = this;
    children_.insert(children_.begin() + (at - 1), std::move(child));
}

void Group::insert(DisplayHandle object) {
    insert(numChildren() + 1, std::move(object));
}

void Group::insert(int index, DisplayHandle object) {
    DisplayObject* o = object.get();
    if (!o) throw std::logic_error("inserting a removed display object");
    if (o->core_ != core_) throw std::logic_error("inserting a display object of another engine");
    // The walk starts at this group itself, so it also refuses putting a group into itself. Either
    // case would make a cycle of owners that the loops over parent_ could never leave.
    for (const DisplayObject* p = this; p; p = p->parent_)
        if (p == o) throw std::logic_error("inserting a group into its own subtree");
    if (!o->parent_) throw std::logic_error("the engine's root groups cannot be moved");
    // All checks come before the release, so a refused insert leaves the tree as it was. The index
    // counts positions after the object has left its old place: in A, B, C, inserting A at 2 gives
    // B, A, C.
    place(index, o->parent_->release(o));
}

void Group::removeAll() {
    // Ends because removeSelf() takes the child out of children_ on each pass; going from the back
    // avoids shifting the rest.
    while (!children_.empty())
        children_.back()->removeSelf();
}

template <class T, class... Args>
Handle<T> Group::adopt(Args&&... args) {
    // The object is complete before it joins the group, so a constructor that throws leaves the
    // children untouched. The reference stays valid after the move, since only the owning pointer
    // moves.
    auto object = std::make_unique<T>(*core_, std::forward<Args>(args)...);
    T& ref = *object;
    place(numChildren() + 1, std::move(object));
    return handleOf(ref);
}

Handle<Group> Group::newGroup() {
    return adopt<Group>();
}

Handle<Image> Group::newImage(const std::string& path, double w, double h, Folder folder) {
    return adopt<Image>(path, folder, w, h);
}

Handle<Sprite> Group::newSprite(const ImageSheet& sheet, const SpriteSequence& sequence) {
    return adopt<Sprite>(sheet, sequence);
}

Handle<Text> Group::newText(const TextParams& params) {
    return adopt<Text>(params);
}

Handle<Text> Group::newText(std::string text, double px, double py, std::string face, double size) {
    TextParams params;
    params.text = std::move(text);
    params.x = px;
    params.y = py;
    params.face = std::move(face);
    params.size = size;
    return adopt<Text>(params);
}

Handle<EmbossedText> Group::newEmbossedText(const TextParams& params) {
    return adopt<EmbossedText>(params);
}

Handle<Rect> Group::newRect(double px, double py, double w, double h) {
    auto r = adopt<Rect>(w, h);
    r->x = px;
    r->y = py;
    return r;
}

Handle<RoundedRect> Group::newRoundedRect(double px, double py, double w, double h, double radius) {
    auto r = adopt<RoundedRect>(w, h, radius);
    r->x = px;
    r->y = py;
    return r;
}

Handle<Circle> Group::newCircle(double px, double py, double radius) {
    auto c = adopt<Circle>(radius);
    c->x = px;
    c->y = py;
    return c;
}

Handle<Line> Group::newLine(std::vector<Point> points) {
    // Taken as a copy, because the loop below overwrites the first point. Points (10, 20) and (30,
    // 20) become (0, 0) and (20, 0) with the line placed at 10, 20, so it turns and scales about
    // its first point.
    const Point origin = points.empty() ? Point{} : points.front();
    for (Point& p : points)
        p = {p.x - origin.x, p.y - origin.y};
    auto l = adopt<Line>(std::move(points));
    l->x = origin.x;
    l->y = origin.y;
    return l;
}

// The box is in the children's coordinates, before childOffset() shifts them. Hidden children
// count too, although draw() skips them.
Bounds Group::childrenBounds() const {
    Bounds b = Bounds::none();
    for (const auto& c : children_)
        b = b.united(c->localTransform().apply(c->localBounds()));
    return b;
}

// With anchorChildren set, moves the children so that the anchor point of their joint box falls on
// the group's origin. Children spanning x 10 to 30 with anchorX 0.5 give -(10 + 10) = -20, so they
// end up at -10 to 10. It is worked out afresh on each call, so moving one child can shift its
// siblings.
Point Group::childOffset() const {
    if (!anchorChildren) return {};
    const Bounds b = childrenBounds();
    if (b.empty()) return {};
    return {-(b.xMin + anchorX * b.width()), -(b.yMin + anchorY * b.height())};
}

Bounds Group::localBounds() const {
    const Bounds b = childrenBounds();
    if (b.empty()) return b;
    const Point off = childOffset();
    return {b.xMin + off.x, b.yMin + off.y, b.xMax + off.x, b.yMax + off.y};
}

// The world transform passed in already includes this group's own local transform; only the offset
// and each child's transform are added here. A group whose combined alpha is 0 skips its whole
// subtree.
void Group::draw(DrawContext& dc, const Affine& world, float parentAlpha) {
    const float a = parentAlpha * static_cast<float>(alpha);
    if (a <= 0) return;
    const Point off = childOffset();
    const Affine inner = world * Affine::translate(off.x, off.y);
    for (std::size_t i = 0; i < children_.size(); ++i) {
        DisplayObject& c = *children_[i];
        if (!c.isVisible) continue;
        detail::FrameComposer::drawObject(c, dc, inner * c.localTransform(), a);
    }
}

// ---- Sized objects, images, sprites
// ------------------------------------------------------------------------

Bounds SizedObject::localBounds() const {
    return {-anchorX * width_, -anchorY * height_, (1 - anchorX) * width_, (1 - anchorY) * height_};
}

Image::Image(detail::Core& core, std::string path, Folder folder, double w, double h)
    : SizedObject(core, w, h), path_(std::move(path)), folder_(folder) {
    texture_ = core.textures->get(path_, folder_);
    // The texture's size is used only when neither dimension was given. Without a texture the size
    // stays as passed, and draw() puts out nothing.
    if (texture_ && w <= 0 && h <= 0) setSize(texture_->width, texture_->height);
}

bool Image::loaded() const {
    return texture_ != nullptr;
}

void Image::draw(DrawContext& dc, const Affine& world, float parentAlpha) {
    const float a = parentAlpha * static_cast<float>(alpha);
    if (!texture_ || a <= 0) return;
    dc.image(*texture_, world, localBounds(), SDL_FRect{0, 0, 1, 1}, toSdl(fill, a), blendMode);
}

Sprite::Sprite(detail::Core& core, ImageSheet sheet, SpriteSequence sequence)
    : SizedObject(core, sheet.frameWidth, sheet.frameHeight), sheet_(std::move(sheet)) {
    // The texture must be fetched before setSequence(), which reads its size to count the sheet's
    // columns and rows.
    texture_ = core.textures->get(sheet_.path, sheet_.folder);
    setSequence(sequence);
}

// Fits the sequence to the frames the sheet really has and rewinds it, leaving it playing or
// paused as it was. A 256 x 128 texture with 64 x 64 frames has 4 columns and 2 rows, so 8 frames;
// starting at 3 leaves 6, and a count of 10 or of 0 both become 6. Keeping the total at least 1
// gives the clamp on start a valid range.
void Sprite::setSequence(SpriteSequence sequence) {
    int total = std::max(1, sheet_.frameCount);
    if (texture_ && sheet_.frameWidth > 0 && sheet_.frameHeight > 0) {
        columns_ = std::max(1, texture_->width / sheet_.frameWidth);
        const int rows = std::max(1, texture_->height / sheet_.frameHeight);
        total = sheet_.frameCount > 0 ? std::min(sheet_.frameCount, columns_ * rows) : columns_ * rows;
    }
    sequence.start = std::clamp(sequence.start, 1, total);
    const int available = total - sequence.start + 1;
    count_ = sequence.count > 0 ? std::min(sequence.count, available) : available;
    sequence_ = sequence;
    // Both clocks are reset because elapsedMs() reads one while playing and the other while
    // paused.
    pausedElapsed_ = 0;
    startedAt_ = core().frameTime;
}

double Sprite::elapsedMs() const {
    return playing_ ? core().frameTime - startedAt_ : pausedElapsed_;
}

void Sprite::play() {
    if (playing_) return;
    // Backdates the start so that the time already played still counts: paused after 300 ms and
    // resumed at frame time 1000, the start becomes 700, and at 1050 the elapsed time is 350.
    startedAt_ = core().frameTime - pausedElapsed_;
    playing_ = true;
}

void Sprite::pause() {
    if (!playing_) return;
    pausedElapsed_ = core().frameTime - startedAt_;
    playing_ = false;
}

bool Sprite::isPlaying() const {
    if (!playing_) return false;
    if (sequence_.loopCount <= 0 || sequence_.timeMs <= 0) return true;
    // Past the last loop this turns false while playing_ stays true, so play() then changes
    // nothing; setFrame() or setSequence() winds the clock back.
    return elapsedMs() < sequence_.loopCount * sequence_.timeMs;
}

int Sprite::frame() const {
    if (count_ <= 1 || sequence_.timeMs <= 0) return 1;
    const double perFrame = sequence_.timeMs / count_;
    // The small addition keeps a time exactly on a frame boundary, as setFrame() produces, from
    // rounding down to the frame before. With 8 frames in 800 ms, 950 ms gives index 9: frame 2 of
    // the second loop, or frame 8 held if loopCount is 1.
    const auto index = static_cast<long long>(std::floor(elapsedMs() / perFrame + 1e-9));
    if (sequence_.loopCount > 0 && index >= static_cast<long long>(sequence_.loopCount) * count_)
        return count_;
    return static_cast<int>(index % count_) + 1;
}

// Moves the clock to the start of the frame within the first loop, so loops already played no
// longer count. At 100 ms a frame, frame 4 sets the elapsed time to 300.
void Sprite::setFrame(int f) {
    const int clamped = std::clamp(f, 1, count_);
    const double elapsed = sequence_.timeMs > 0 ? (clamped - 1) * (sequence_.timeMs / count_) : 0;
    if (playing_)
        startedAt_ = core().frameTime - elapsed;
    else
        pausedElapsed_ = elapsed;
}

void Sprite::draw(DrawContext& dc, const Affine& world, float parentAlpha) {
    const float a = parentAlpha * static_cast<float>(alpha);
    if (!texture_ || a <= 0 || sheet_.frameWidth <= 0 || sheet_.frameHeight <= 0) return;
    // Both the sequence start and the frame count from 1, the sheet cell from 0. With 4 columns,
    // start 4 and frame 2 give cell 4, which is column 0 of row 1. The checks above match those in
    // setSequence() under which columns_ is worked out.
    const int index = sequence_.start - 1 + frame() - 1;
    const float tw = static_cast<float>(texture_->width), th = static_cast<float>(texture_->height);
    const float u = static_cast<float>((index % columns_) * sheet_.frameWidth) / tw;
    const float v = static_cast<float>((index / columns_) * sheet_.frameHeight) / th;
    const SDL_FRect uv{u, v, static_cast<float>(sheet_.frameWidth) / tw,
                       static_cast<float>(sheet_.frameHeight) / th};
    dc.image(*texture_, world, localBounds(), uv, toSdl(fill, a), blendMode);
}

// ---- Shapes
// ------------------------------------------------------------------------------------------------

Color Shape::fillAt(double u, double v) const {
    if (!hasGradient_) return fill;
    const double t = gradient_.direction == GradientDirection::TopToBottom ? v : u;
    auto mix = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
    const Color& f = gradient_.from;
    const Color& g = gradient_.to;
    // The fill tints the gradient channel by channel, so a white opaque fill shows the gradient
    // unchanged and the fill's alpha fades all of it.
    return {mix(f.r, g.r) * fill.r, mix(f.g, g.g) * fill.g, mix(f.b, g.b) * fill.b, mix(f.a, g.a) * fill.a};
}

namespace {

// How many points trace a circle or ellipse (ellipse) or each rounded corner at the output scale.
int segmentsFor(const Bounds& b, double radius, bool ellipse, double scale) {
    // Follows the size on the output, within limits: an ellipse 100 wide takes 50 points at scale
    // 1 and 100 at scale 2. A corner of radius 20 at scale 2 takes 20 steps, and one of radius 4
    // at scale 1 is raised from 2 to 3.
    if (ellipse) return std::clamp(static_cast<int>(std::max(b.width(), b.height()) / 2 * scale), 16, 128);
    return radius <= 0 ? 0 : std::clamp(static_cast<int>(radius * scale / 2), 3, 24);
}

// A closed outline around the box: an ellipse, four corners, or corners rounded with `segments` steps each (a
// radius of 0 still gives that many points, so that two outlines can be joined point by point).
std::vector<Point> outline(const Bounds& b, double radius, bool ellipse, int segments) {
    std::vector<Point> pts;
    const double w = b.width(), h = b.height();
    if (ellipse) {
        const double rx = w / 2, ry = h / 2, cx = b.xMin + rx, cy = b.yMin + ry;
        pts.reserve(segments);
        for (int i = 0; i < segments; ++i) {
            const double t = 2 * std::numbers::pi * i / segments;
            pts.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
        }
        return pts;
    }
    if (segments <= 0) return {{b.xMin, b.yMin}, {b.xMax, b.yMin}, {b.xMax, b.yMax}, {b.xMin, b.yMax}};
    // Capped at half the shorter side, so that opposite corners meet at most and never cross.
    const double r = std::clamp(radius, 0.0, std::min(w, h) / 2);
    const Point centres[] = {{b.xMax - r, b.yMin + r},
                             {b.xMax - r, b.yMax - r},
                             {b.xMin + r, b.yMax - r},
                             {b.xMin + r, b.yMin + r}};
    // Goes clockwise from the top right corner, in the order of the centres, each a quarter turn
    // on from the last. Both ends of each arc are included, which gives 4 * (segments + 1) points,
    // 16 for 3 segments; the straight edges come from joining one arc's end to the next one's
    // start.
    for (int corner = 0; corner < 4; ++corner) {
        const double start = -std::numbers::pi / 2 + corner * std::numbers::pi / 2;
        for (int i = 0; i <= segments; ++i) {
            const double t = start + (std::numbers::pi / 2) * i / segments;
            pts.push_back({centres[corner].x + r * std::cos(t), centres[corner].y + r * std::sin(t)});
        }
    }
    return pts;
}

void fillOutline(DrawContext& dc, const Affine& world, const Bounds& box, const std::vector<Point>& pts,
                 const std::function<Color(double, double)>& colorAt, float alpha) {
    // A box without width or height would also make uvOf() divide by zero.
    if (pts.size() < 3 || box.width() <= 0 || box.height() <= 0) return;
    auto uvOf = [&box](Point p) {
        return Point{(p.x - box.xMin) / box.width(), (p.y - box.yMin) / box.height()};
    };
    // Triangle indices count from this base, so the vertices must be added right after it and in
    // the order the triangles assume.
    const int base = dc.use(nullptr);
    const Point centre{(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2};
    if (pts.size() == 4) {
        for (const Point& p : pts) {
            const Point uv = uvOf(p);
            dc.vertex(world.apply(p), toSdl(colorAt(uv.x, uv.y), alpha));
        }
        dc.triangle(base, base + 1, base + 2);
        dc.triangle(base, base + 2, base + 3);
        return;
    }
    // Other outlines become a fan around the centre, which fits because the outlines made here are
    // convex. The modulo closes it: with 16 points the last triangle joins point 16 back to point
    // 1.
    dc.vertex(world.apply(centre), toSdl(colorAt(0.5, 0.5), alpha));
    for (const Point& p : pts) {
        const Point uv = uvOf(p);
        dc.vertex(world.apply(p), toSdl(colorAt(uv.x, uv.y), alpha));
    }
    const int n = static_cast<int>(pts.size());
    for (int i = 0; i < n; ++i)
        dc.triangle(base, base + 1 + i, base + 1 + (i + 1) % n);
}

// A band between two outlines with the same number of points.
void fillRing(DrawContext& dc, const Affine& world, const std::vector<Point>& outer,
              const std::vector<Point>& inner, SDL_Color color) {
    // Points are paired by index, so outlines of different lengths cannot be joined and nothing is
    // drawn.
    if (outer.size() != inner.size() || outer.size() < 3) return;
    const int base = dc.use(nullptr);
    const int n = static_cast<int>(outer.size());
    for (int i = 0; i < n; ++i) {
        dc.vertex(world.apply(outer[i]), color);
        dc.vertex(world.apply(inner[i]), color);
    }
    // Outer points sit at even offsets and inner ones at odd, and each step fills the quad between
    // pair i and pair j. With 4 points, the last step uses offsets 6, 0, 7 and 7, 0, 1 to close
    // the band.
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        dc.triangle(base + 2 * i, base + 2 * j, base + 2 * i + 1);
        dc.triangle(base + 2 * i + 1, base + 2 * j, base + 2 * j + 1);
    }
}

Bounds grown(const Bounds& b, double d) {
    return {b.xMin - d, b.yMin - d, b.xMax + d, b.yMax + d};
}

void drawShape(const Shape& shape, DrawContext& dc, const Affine& world, float alpha, double radius,
               bool ellipse, const std::function<Color(double, double)>& colorAt) {
    const Bounds box = shape.localBounds();
    const double half = shape.strokeWidth / 2;
    // One count, taken from the stroke's outer edge, serves all three outlines, since fillRing()
    // needs equal numbers of points. A plain rectangle without a stroke gets 0 and is drawn from 4
    // points; with a stroke 10 wide at scale 1 it gets 3 steps a corner, all falling on the same
    // spot.
    const int segments =
        segmentsFor(grown(box, std::max(0.0, half)), radius + std::max(0.0, half), ellipse, dc.scale);
    fillOutline(dc, world, box, outline(box, radius, ellipse, segments), colorAt, alpha);
    if (half > 0) {
        // The stroke straddles the edge, half outside and half inside, and is drawn over the fill.
        // The inward half stops at the middle of the box: a 100 x 6 box with half 5 shrinks by 3
        // to height 0 instead of turning inside out.
        const Bounds in = grown(box, -std::min(half, std::min(box.width(), box.height()) / 2));
        // A radius of 0 stays 0 on the outside, so square shapes keep square stroke corners;
        // rounded ones grow by half to keep the band evenly wide.
        fillRing(dc, world, outline(grown(box, half), radius > 0 ? radius + half : 0, ellipse, segments),
                 outline(in, std::max(0.0, radius - half), ellipse, segments),
                 toSdl(shape.strokeColor, alpha));
    }
}

}  // namespace

void Rect::draw(DrawContext& dc, const Affine& world, float parentAlpha) {
    const float a = parentAlpha * static_cast<float>(alpha);
    if (a <= 0) return;
    drawShape(*this, dc, world, a, 0, false, [this](double u, double v) { return fillAt(u, v); });
}

void RoundedRect::draw(DrawContext& dc, const Affine& world, float parentAlpha) {
    const float a = parentAlpha * static_cast<float>(alpha);
    if (a <= 0) return;
    drawShape(*this, dc, world, a, cornerRadius, false, [this](double u, double v) { return fillAt(u, v); });
}

void Circle::draw(DrawContext& dc, const Affine& world, float parentAlpha) {
    const float a = parentAlpha * static_cast<float>(alpha);
    if (a <= 0) return;
    // The ellipse is traced in the shape's box, so the radius passed here is unused and stays 0.
    drawShape(*this, dc, world, a, 0, true, [this](double u, double v) { return fillAt(u, v); });
}

Line::Line(detail::Core& core, std::vector<Point> points) : DisplayObject(core), points_(std::move(points)) {}

Bounds Line::localBounds() const {
    Bounds b = Bounds::none();
    for (const Point& p : points_)
        b = b.united(Bounds{p.x, p.y, p.x, p.y});
    // Returns before growing, so that a line without points keeps its empty bounds whatever its
    // stroke width.
    if (b.empty()) return b;
    return grown(b, strokeWidth / 2);
}

void Line::draw(DrawContext& dc, const Affine& world, float parentAlpha) {
    const float a = parentAlpha * static_cast<float>(alpha);
    if (a <= 0 || strokeWidth <= 0 || points_.size() < 2) return;
    const SDL_Color color = toSdl(strokeColor, a);
    const double half = strokeWidth / 2;
    for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
        const Point p = points_[i], q = points_[i + 1];
        const double dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
        // Repeated points have no direction, and the normal below would divide by zero.
        if (len <= 0) continue;
        // The normal is scaled to half the stroke: from (0, 0) to (10, 0) with a width of 4 it is
        // (0, 2), giving corners at y 2 and -2. It is taken before the world transform, so the
        // stroke scales with the line.
        const double nx = -dy / len * half, ny = dx / len * half;
        const int base = dc.use(nullptr);
        dc.vertex(world.apply(Point{p.x + nx, p.y + ny}), color);
        dc.vertex(world.apply(Point{q.x + nx, q.y + ny}), color);
        dc.vertex(world.apply(Point{q.x - nx, q.y - ny}), color);
        dc.vertex(world.apply(Point{p.x - nx, p.y - ny}), color);
        dc.triangle(base, base + 1, base + 2);
        dc.triangle(base, base + 2, base + 3);
    }
}

}  // namespace engine
