// The display tree: groups, images, sprites, texts and shapes placed in the 320x480 content area. A parent
// owns its children; child order is drawing order (the last child is on top). Everything else refers to
// objects through handles (handle.hpp), which notice when an object is removed.
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/geometry.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/input.hpp"

namespace engine {

class Engine;
class Group;

namespace detail {
class Core;
class FrameComposer;
class InputRouter;
struct DrawContext;
struct TextureEntry;
}  // namespace detail

// Where an image file is looked up.
enum class Folder { Resource, Documents };

// Images that the frames to come show, at first, only whole, untinted and upright at a size in points of
// their own (the start-up's pictures drawn a point wide to have them ready, the title's scenery at its size):
// loaded with it, each is made into that one copy as soon as it is decoded and gives its pixels back, its
// file kept to decode them again for any other draw. Decoded one after another, they are then never all held
// at once. One drawn at its own size in pixels keeps its pixels: they are what the frame draws.
struct ImageCopies {
    struct Copy {
        std::string path;
        double width = 0, height = 0;  // points
    };
    std::vector<Copy> images;
    void add(std::string path, double width, double height) {
        images.push_back({std::move(path), width, height});
    }
};

enum class DisplayKind { Group, Image, Sprite, Text, EmbossedText, Rect, RoundedRect, Circle, Line };

class DisplayObject {
  public:
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    // Placement and look, read and written directly (transitions write them too).
    double x = 0, y = 0;
    double xScale = 1, yScale = 1;
    double rotation = 0;  // degrees, clockwise on screen
    double alpha = 1;     // multiplies down the tree
    bool isVisible = true;
    // Which point of the object's box sits at (x, y): 0 left/top .. 1 right/bottom. Groups sit at their
    // origin unless they anchor their children.
    double anchorX = 0.5, anchorY = 0.5;
    Color fill;  // fill of shapes, colour of texts, tint multiplying images and sprites (white: none)
    std::string name;

    virtual DisplayKind kind() const = 0;
    // Size in the object's own units, before xScale and yScale.
    virtual double width() const;
    virtual double height() const;

    Engine& engine() const;
    Group* parent() const { return parent_; }
    DisplayHandle handle() const { return DisplayHandle(anchor_); }

    // Removes the object and everything under it: cancels the transitions running on any of them (their
    // onCancel runs, their onComplete never does), releases the touch focus held by any of them, and makes
    // every handle to them invalid. The memory is given back at the end of the frame, so calling this from
    // the object's own listener is safe. No-op for the engine's root groups and for an object already
    // removed.
    void removeSelf();
    // Moves the object to the top (last child) or bottom (first child) of its parent.
    void toFront();
    void toBack();
    // Position among the parent's children, 1 for the bottom one; 0 without a parent.
    int indexInParent() const;

    // The object's own box, in its own coordinates (the anchor point is the origin).
    virtual Bounds localBounds() const;
    // Object coordinates to content coordinates and back, through every ancestor's transform.
    Affine localTransform() const;
    Affine contentTransform() const;
    Point localToContent(double lx = 0, double ly = 0) const;
    Point contentToLocal(double cx, double cy) const;
    // The axis-aligned box the object covers in content coordinates.
    Bounds contentBounds() const;
    // Alpha times every ancestor's alpha; whether it and every ancestor are visible and it is on the tree.
    double effectiveAlpha() const;
    bool visibleInTree() const;

    // Touch listener: see Engine for how touches are routed. Replaces any earlier one.
    void setTouchListener(TouchListener listener) { touch_ = std::move(listener); }
    void clearTouchListener() { touch_ = nullptr; }
    bool hasTouchListener() const { return static_cast<bool>(touch_); }

    // The game's own typed fields: one T per object, created (value-initialised) on first use.
    template <class T>
    T& data() {
        if (T* found = findData<T>()) return *found;
        auto box = std::make_unique<DataBox<T>>();
        T& value = box->value;
        data_.push_back(DataSlot{std::type_index(typeid(T)), std::move(box)});
        return value;
    }
    template <class T>
    T* findData() const {
        for (const auto& slot : data_)
            if (slot.type == std::type_index(typeid(T)))
                return &static_cast<DataBox<T>*>(slot.value.get())->value;
        return nullptr;
    }

  protected:
    explicit DisplayObject(detail::Core& core);

    // Draws the object; `world` maps its coordinates to content, `alpha` is the effective alpha of its
    // parent.
    virtual void draw(detail::DrawContext& dc, const Affine& world, float alpha) = 0;

    detail::Core& core() const { return *core_; }

  private:
    friend class Group;
    friend class Engine;
    friend class detail::Core;
    friend class detail::FrameComposer;
    friend class detail::InputRouter;

    struct DataBase {
        virtual ~DataBase() = default;
    };
    template <class T>
    struct DataBox : DataBase {
        T value{};
    };
    struct DataSlot {
        std::type_index type;
        std::unique_ptr<DataBase> value;
    };

    detail::Core* core_;
    Group* parent_ = nullptr;
    std::shared_ptr<detail::Anchor> anchor_;
    TouchListener touch_;
    std::vector<DataSlot> data_;
};

// The handle of an object the caller holds by reference, typed as it is.
template <class T>
Handle<T> handleOf(T& object) {
    return Handle<T>(object.handle().anchor());
}

// A rectangular object whose width and height are set by the game.
class SizedObject : public DisplayObject {
  public:
    double width() const override { return width_; }
    double height() const override { return height_; }
    virtual void setSize(double w, double h) {
        width_ = w;
        height_ = h;
    }
    void setWidth(double w) { setSize(w, height_); }
    void setHeight(double h) { setSize(width_, h); }
    Bounds localBounds() const override;

  protected:
    SizedObject(detail::Core& core, double w, double h) : DisplayObject(core), width_(w), height_(h) {}

  private:
    double width_, height_;
};

// ---- Images and sprites
// ------------------------------------------------------------------------------------

// How an image's pixels meet what is drawn under them. Normal paints over it by the pixels' alpha; Add adds
// the colour (times its alpha) to it, so glows brighten whatever is behind them and never darken it.
enum class BlendMode { Normal, Add };

// An image file drawn scaled into its box (from its larger source, with the engine's filtering). A missing
// file logs one line and draws nothing; the object keeps its size.
class Image : public SizedObject {
  public:
    Image(detail::Core& core, std::string path, Folder folder, double w, double h);
    DisplayKind kind() const override { return DisplayKind::Image; }
    BlendMode blendMode = BlendMode::Normal;
    const std::string& path() const { return path_; }
    Folder folder() const { return folder_; }
    bool loaded() const;

  protected:
    void draw(detail::DrawContext& dc, const Affine& world, float alpha) override;

  private:
    std::string path_;
    Folder folder_;
    std::shared_ptr<const detail::TextureEntry> texture_;
};

// A grid of equal frames in one image file, numbered from 1 left to right, top to bottom.
struct ImageSheet {
    std::string path;
    int frameWidth = 0, frameHeight = 0;  // source pixels
    int frameCount = 0;                   // 0: every whole frame of the grid
    Folder folder = Folder::Resource;
};

// Which frames a sprite loops through and how fast.
struct SpriteSequence {
    int start = 1;         // first frame, 1-based
    int count = 0;         // 0: every frame from start to the end of the sheet
    double timeMs = 1000;  // one pass through the frames
    int loopCount = 0;     // 0: forever; else stops on the last frame after that many passes
};

// An animated image: shows one frame of its sheet at its size, stepping through the sequence while playing.
class Sprite : public SizedObject {
  public:
    Sprite(detail::Core& core, ImageSheet sheet, SpriteSequence sequence);
    DisplayKind kind() const override { return DisplayKind::Sprite; }
    BlendMode blendMode = BlendMode::Normal;

    void play();   // no-op while playing
    void pause();  // keeps the current frame
    bool isPlaying() const;
    // The frame shown now, 1-based within the sequence.
    int frame() const;
    // Jumps to a frame of the sequence (clamped); a playing sprite goes on from there.
    void setFrame(int frame);
    void setSequence(SpriteSequence sequence);
    int frameCountInSequence() const { return count_; }
    const ImageSheet& sheet() const { return sheet_; }

  protected:
    void draw(detail::DrawContext& dc, const Affine& world, float alpha) override;

  private:
    double elapsedMs() const;

    ImageSheet sheet_;
    SpriteSequence sequence_;
    std::shared_ptr<const detail::TextureEntry> texture_;
    int columns_ = 1, count_ = 1;
    bool playing_ = false;
    double startedAt_ = 0;  // frame time at which the current play began, shifted by the frames already shown
    double pausedElapsed_ = 0;
};

// ---- Text
// --------------------------------------------------------------------------------------------------

enum class TextAlign { Left, Center };

struct TextParams {
    std::string text;
    double x = 0, y = 0;
    std::string face;   // a face name from fonts/faces.json, a font file path, or empty for the default face
    double size = 14;   // points
    double width = 0;   // box width to wrap in; 0: no box, lines end only at '\n'
    double height = 0;  // box height to centre in; 0: as tall as the text
    TextAlign align = TextAlign::Left;
    Color color;  // white unless given
};

// A string in one face and size, laid out in lines ('\n' breaks, words wrapped to the box width). Rasterised
// at the window's scale; the raster is kept until the string, face, size, box or alignment change (colour and
// alpha changes are free).
class Text : public DisplayObject {
  public:
    Text(detail::Core& core, const TextParams& params);
    ~Text() override;
    DisplayKind kind() const override { return DisplayKind::Text; }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::string& face() const { return face_; }
    double size() const { return size_; }
    void setFont(std::string face, double size);
    void setBox(double width, double height = 0);
    void setAlign(TextAlign align);
    TextAlign align() const { return align_; }

    double width() const override;
    double height() const override;
    Bounds localBounds() const override;
    // The lines as laid out (after wrapping).
    std::vector<std::string> lines() const;

  protected:
    void draw(detail::DrawContext& dc, const Affine& world, float alpha) override;
    void drawRaster(detail::DrawContext& dc, const Affine& world, Color color, float alpha, double dx,
                    double dy);

  private:
    struct Layout;
    const Layout& layout() const;
    void invalidate();

    std::string text_;
    std::string face_;
    double size_;
    double boxWidth_, boxHeight_;
    TextAlign align_;
    mutable std::unique_ptr<Layout> layout_;
};

// Text drawn over a light copy offset down-right and a dark copy offset up-left.
class EmbossedText : public Text {
  public:
    EmbossedText(detail::Core& core, const TextParams& params) : Text(core, params) {}
    DisplayKind kind() const override { return DisplayKind::EmbossedText; }

    Color highlight{1, 1, 1, 0.8f};
    Color shadow{0, 0, 0, 0.8f};
    double offset = 1;  // points

  protected:
    void draw(detail::DrawContext& dc, const Affine& world, float alpha) override;
};

// ---- Shapes
// ------------------------------------------------------------------------------------------------

enum class GradientDirection { TopToBottom, LeftToRight };

struct Gradient {
    Color from, to;
    GradientDirection direction = GradientDirection::TopToBottom;
};

// A filled shape with an optional stroke centred on its edge.
class Shape : public SizedObject {
  public:
    Color strokeColor;
    double strokeWidth = 0;
    // A linear gradient replaces the flat fill (fill still tints it); clearGradient() returns to the flat
    // fill.
    void setGradient(Gradient gradient) {
        gradient_ = gradient;
        hasGradient_ = true;
    }
    void clearGradient() { hasGradient_ = false; }
    bool hasGradient() const { return hasGradient_; }
    const Gradient& gradient() const { return gradient_; }

  protected:
    using SizedObject::SizedObject;
    // Fill colour at a point of the box (u, v in 0..1 across and down).
    Color fillAt(double u, double v) const;

  private:
    Gradient gradient_;
    bool hasGradient_ = false;
};

class Rect : public Shape {
  public:
    Rect(detail::Core& core, double w, double h) : Shape(core, w, h) {}
    DisplayKind kind() const override { return DisplayKind::Rect; }

  protected:
    void draw(detail::DrawContext& dc, const Affine& world, float alpha) override;
};

class RoundedRect : public Shape {
  public:
    RoundedRect(detail::Core& core, double w, double h, double radius)
        : Shape(core, w, h), cornerRadius(radius) {}
    DisplayKind kind() const override { return DisplayKind::RoundedRect; }
    double cornerRadius;

  protected:
    void draw(detail::DrawContext& dc, const Affine& world, float alpha) override;
};

// A circle; its box is the diameter square, so setSize changes the radius too (to half the smaller side).
class Circle : public Shape {
  public:
    Circle(detail::Core& core, double radius) : Shape(core, 2 * radius, 2 * radius) {}
    DisplayKind kind() const override { return DisplayKind::Circle; }
    double radius() const { return std::min(width(), height()) / 2; }
    void setRadius(double r) { setSize(2 * r, 2 * r); }

  protected:
    void draw(detail::DrawContext& dc, const Affine& world, float alpha) override;
};

// A polyline through points given in its own coordinates; it sits at its origin (no anchor).
class Line : public DisplayObject {
  public:
    Line(detail::Core& core, std::vector<Point> points);
    DisplayKind kind() const override { return DisplayKind::Line; }

    Color strokeColor;
    double strokeWidth = 1;
    void append(Point p) { points_.push_back(p); }
    const std::vector<Point>& points() const { return points_; }
    Bounds localBounds() const override;
    double width() const override { return localBounds().width(); }
    double height() const override { return localBounds().height(); }

  protected:
    void draw(detail::DrawContext& dc, const Affine& world, float alpha) override;

  private:
    std::vector<Point> points_;
};

// ---- Groups
// ------------------------------------------------------------------------------------------------

// Holds children in drawing order. Its box is the union of its children's boxes; it sits at its origin unless
// anchorChildren is set, in which case its anchor places that box (as a phone engine's anchored group does).
class Group : public DisplayObject {
  public:
    explicit Group(detail::Core& core) : DisplayObject(core) {}
    ~Group() override;
    DisplayKind kind() const override { return DisplayKind::Group; }

    bool anchorChildren = false;

    int numChildren() const { return static_cast<int>(children_.size()); }
    // The child at a 1-based position, or an empty handle when there is none.
    DisplayHandle child(int index) const;
    // Moves an object (with its subtree, transitions and listeners) from wherever it is to the top of this
    // group, or to a 1-based position (clamped). Inserting a group into itself or its own subtree is an
    // error.
    void insert(DisplayHandle object);
    void insert(int index, DisplayHandle object);
    // Removes every child, as removeSelf does for each.
    void removeAll();

    // New objects, each put on top of this group.
    Handle<Group> newGroup();
    // An image at a size in points; 0x0 takes the file's own pixel size.
    Handle<Image> newImage(const std::string& path, double w = 0, double h = 0,
                           Folder folder = Folder::Resource);
    Handle<Sprite> newSprite(const ImageSheet& sheet, const SpriteSequence& sequence = {});
    Handle<Text> newText(const TextParams& params);
    // A single-line text at (x, y) in a face and size, the common case.
    Handle<Text> newText(std::string text, double x, double y, std::string face, double size);
    Handle<EmbossedText> newEmbossedText(const TextParams& params);
    Handle<Rect> newRect(double x, double y, double w, double h);
    Handle<RoundedRect> newRoundedRect(double x, double y, double w, double h, double radius);
    Handle<Circle> newCircle(double x, double y, double radius);
    // A line through content points given in this group's coordinates; the line sits at the first point.
    Handle<Line> newLine(std::vector<Point> points);

    Bounds localBounds() const override;
    double width() const override { return localBounds().width(); }
    double height() const override { return localBounds().height(); }
    // The box of the children in the group's own coordinates, before any anchoring.
    Bounds childrenBounds() const;

    const std::vector<std::unique_ptr<DisplayObject>>& children() const { return children_; }

  protected:
    void draw(detail::DrawContext& dc, const Affine& world, float alpha) override;

  private:
    friend class DisplayObject;
    friend class Engine;
    friend class detail::Core;
    friend class detail::InputRouter;

    template <class T, class... Args>
    Handle<T> adopt(Args&&... args);
    std::unique_ptr<DisplayObject> release(DisplayObject* child);
    void place(int index, std::unique_ptr<DisplayObject> child);
    // The shift that anchored children get, in the group's own coordinates.
    Point childOffset() const;

    std::vector<std::unique_ptr<DisplayObject>> children_;
};

}  // namespace engine
