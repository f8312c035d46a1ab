// Texts drawn from glyph images instead of a TrueType face: a glyph set is made from one sheet of equal cells
// or from one image file per glyph, described by a small JSON file; a bitmap text is a display group holding
// one image per glyph, so the game can move, fade, mark and remove it like any group.
//
// Descriptor, with paths relative to the descriptor's own folder and sizes in source pixels:
//   {"sheet": "digits.png", "cell": [24, 32], "chars": "0123456789", "advance": {"1": 16},
//    "lineHeight": 36, "spacing": 2, "space": 12}
//   {"glyphs": {"A": {"image": "a.png", "width": 20, "height": 32, "advance": 22}}, "lineHeight": 36}
// "advance" (how far the pen moves after a glyph) defaults to the glyph's width, "lineHeight" to the tallest
// glyph, "spacing" (added after every glyph) to 0, "space" (the advance of a space that has no glyph) to half
// the line height.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/display.hpp"
#include "engine/core/handle.hpp"

namespace engine {

struct Glyph {
    std::string image;  // its own file, or empty when it is a frame of the set's sheet
    int frame = 0;      // 1-based frame of the sheet
    double width = 0, height = 0, advance = 0;  // source pixels
};

class GlyphSet {
  public:
    // A sheet of equal cells read left to right, top to bottom, one character of `chars` (UTF-8) per cell.
    static GlyphSet fromSheet(const ImageSheet& sheet, std::string_view chars);
    // Reads a descriptor from a file (a path in `root`). Nothing (logged) when it is missing, does not parse
    // or names no glyph.
    static std::optional<GlyphSet> load(const std::filesystem::path& root, const std::string& descriptor);
    // Reads a descriptor's text; `folder` is where its image paths are relative to.
    static std::optional<GlyphSet> parse(std::string_view json, const std::string& folder);

    // Adds or replaces one glyph.
    void add(char32_t c, Glyph glyph);
    const Glyph* find(char32_t c) const;
    std::size_t size() const { return glyphs_.size(); }

    const ImageSheet& sheet() const { return sheet_; }
    double lineHeight() const { return lineHeight_; }
    double spacing() const { return spacing_; }
    double spaceAdvance() const { return space_ > 0 ? space_ : lineHeight_ / 2; }
    void setLineHeight(double h) { lineHeight_ = h; }
    void setSpacing(double s) { spacing_ = s; }
    void setSpaceAdvance(double s) { space_ = s; }

  private:
    ImageSheet sheet_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    double lineHeight_ = 0, spacing_ = 0, space_ = 0;
};

// One glyph of a laid-out text: its box in the text group's coordinates.
struct GlyphPlacement {
    char32_t c = 0;
    const Glyph* glyph = nullptr;
    double x = 0, y = 0, width = 0, height = 0;  // top-left corner and size, in points
};

struct BitmapTextLayout {
    std::vector<GlyphPlacement> glyphs;
    double width = 0, height = 0;  // the box of all lines
};

// Lays a text out: `size` is the line height in points; lines break at '\n'; Left starts every line at the
// box's left edge, Center centres each line in the box; the box is centred on the origin. A character the set
// has no glyph for takes the space's advance and draws nothing.
BitmapTextLayout layoutBitmapText(const GlyphSet& glyphs, std::string_view text, double size,
                                  TextAlign align = TextAlign::Left);

struct BitmapTextParams {
    std::string text;
    double x = 0, y = 0;  // where the centre of the text's box goes
    double size = 16;     // line height in points
    TextAlign align = TextAlign::Left;
    Color color{1, 1, 1, 1};  // tints every glyph
};

// Draws a text as a new group on top of `parent`, one image per glyph. The parent owns the group.
Handle<Group> newBitmapText(Group& parent, const GlyphSet& glyphs, const BitmapTextParams& params);
// Replaces the words of a bitmap text, keeping its place, size, alignment and colour. No-op for a removed
// group or one that is not a bitmap text.
void setBitmapText(const Handle<Group>& text, std::string_view words);
// The words a bitmap text shows; empty for anything else.
std::string bitmapTextString(const Handle<Group>& text);
// Takes a bitmap text down: its glyph images, then the group itself. Safe on a group that is already gone.
void deleteBitmapText(const Handle<Group>& text);

}  // namespace engine
