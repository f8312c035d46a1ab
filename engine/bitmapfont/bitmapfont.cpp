/*
 * Turns descriptors into glyph sets and draws texts with them as display groups. Descriptor text
 * is checked and turned into glyphs in source pixels; the layout scales these to points and places
 * them around the origin, and fill() makes one display object per placement. The group carries its
 * own copy of the glyph set and the parameters as attached data, which is how later calls can
 * rebuild, read or take down a text from its handle alone.
 */
#include "engine/bitmapfont/bitmapfont.hpp"

#include <algorithm>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.hpp"

namespace engine {

namespace {

// Decodes UTF-8; a broken sequence yields U+FFFD for its first byte and decoding goes on after it.
std::vector<char32_t> decodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    // A character takes at least one byte, so the byte count is room enough.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits tell how many bytes follow: 0xC3 announces one. -1 marks a byte
        // that cannot start a sequence, such as a stray continuation byte.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut off by the end of the text is refused here, before the loop would read
        // past it.
        bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) ok = false;
            // Each following byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            c = (c << 6) | (next & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += 1 + static_cast<std::size_t>(extra);
    }
    return out;
}

std::string joinPath(const std::string& folder, const std::string& file) {
    if (folder.empty()) return file;
    return (std::filesystem::path(folder) / file).generic_string();
}

// What a bitmap text group keeps about itself, so its words can be changed later.
struct BitmapTextInfo {
    // Placements point at glyphs inside this set, so it must outlive the layout. Null once
    // deleteBitmapText() has run.
    std::shared_ptr<const GlyphSet> glyphs;
    BitmapTextParams params;
};

void fill(Group& group, const BitmapTextInfo& info) {
    const GlyphSet& set = *info.glyphs;
    const BitmapTextLayout layout =
        layoutBitmapText(set, info.params.text, info.params.size, info.params.align);
    for (const GlyphPlacement& g : layout.glyphs) {
        DisplayHandle made;
        // An empty image name marks a glyph cut from the sheet; then its frame number counts.
        if (g.glyph->image.empty()) {
            Handle<Sprite> sprite = group.newSprite(set.sheet(), SpriteSequence{g.glyph->frame, 1, 1000, 0});
            sprite->setSize(g.width, g.height);
            made = sprite;
        } else {
            made = group.newImage(g.glyph->image, g.width, g.height);
        }
        // The layout gives top-left corners, so the anchor has to sit there too.
        made->anchorX = 0;
        made->anchorY = 0;
        made->x = g.x;
        made->y = g.y;
        made->fill = info.params.color;
    }
}

}  // namespace

// Characters take frames in order from 1: with "0123456789", '0' is frame 1 and '9' frame 10. A
// repeated character still uses up a cell, and its last cell wins.
GlyphSet GlyphSet::fromSheet(const ImageSheet& sheet, std::string_view chars) {
    GlyphSet set;
    set.sheet_ = sheet;
    int frame = 1;
    for (char32_t c : decodeUtf8(chars)) {
        set.add(c, Glyph{"", frame++, static_cast<double>(sheet.frameWidth),
                         static_cast<double>(sheet.frameHeight), static_cast<double>(sheet.frameWidth)});
    }
    return set;
}

// The line height only grows here: replacing the tallest glyph with a shorter one leaves it as it
// was.
void GlyphSet::add(char32_t c, Glyph glyph) {
    lineHeight_ = std::max(lineHeight_, glyph.height);
    glyphs_[c] = std::move(glyph);
}

// The pointer stays good while other glyphs are added, since an unordered_map does not move its
// elements.
const Glyph* GlyphSet::find(char32_t c) const {
    auto it = glyphs_.find(c);
    return it == glyphs_.end() ? nullptr : &it->second;
}

std::optional<GlyphSet> GlyphSet::load(const std::filesystem::path& root, const std::string& descriptor) {
    std::ifstream in(root / descriptor, std::ios::binary);
    if (!in) {
        logLine("bitmap font: cannot read " + descriptor);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Image paths stay relative to the root: "fonts/gold.json" naming "digits.png" yields
    // "fonts/digits.png".
    const std::string folder = std::filesystem::path(descriptor).parent_path().generic_string();
    auto set = parse(text.str(), folder);
    if (!set) logLine("bitmap font: " + descriptor + " is not a glyph descriptor");
    return set;
}

std::optional<GlyphSet> GlyphSet::parse(std::string_view text, const std::string& folder) {
    using nlohmann::json;
    // With exceptions off, text that does not parse gives a discarded value, which is no object
    // and leaves by the next line.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    auto number = [&](const json& obj, const char* key, double fallback) {
        auto it = obj.find(key);
        return it != obj.end() && it->is_number() ? it->get<double>() : fallback;
    };

    GlyphSet set;
    if (auto sheet = doc.find("sheet"); sheet != doc.end()) {
        auto cell = doc.find("cell");
        auto chars = doc.find("chars");
        // The size is tested before the elements are read, because indexing a const JSON array
        // past its end is undefined.
        if (!sheet->is_string() || cell == doc.end() || !cell->is_array() || cell->size() != 2 ||
            !(*cell)[0].is_number_integer() || !(*cell)[1].is_number_integer() || chars == doc.end() ||
            !chars->is_string())
            return std::nullopt;
        const int w = (*cell)[0].get<int>(), h = (*cell)[1].get<int>();
        if (w <= 0 || h <= 0) return std::nullopt;
        set = fromSheet(ImageSheet{joinPath(folder, sheet->get<std::string>()), w, h, 0, Folder::Resource},
                        chars->get<std::string>());
        if (auto advances = doc.find("advance"); advances != doc.end() && advances->is_object()) {
            // An advance moves the pen without changing the drawn width: a 24-pixel cell with
            // advance 16 lets the next glyph overlap it by 8, before spacing. Unusable entries are
            // skipped, whereas a bad entry under "glyphs" rejects the whole descriptor.
            for (const auto& [key, value] : advances->items()) {
                const auto cs = decodeUtf8(key);
                if (cs.size() != 1 || !value.is_number()) continue;
                if (auto it = set.glyphs_.find(cs[0]); it != set.glyphs_.end())
                    it->second.advance = value.get<double>();
            }
        }
    } else if (auto glyphs = doc.find("glyphs"); glyphs != doc.end() && glyphs->is_object()) {
        for (const auto& [key, value] : glyphs->items()) {
            const auto cs = decodeUtf8(key);
            if (cs.size() != 1 || !value.is_object()) return std::nullopt;
            auto image = value.find("image");
            const double w = number(value, "width", 0), h = number(value, "height", 0);
            if (image == value.end() || !image->is_string() || w <= 0 || h <= 0) return std::nullopt;
            set.add(cs[0],
                    Glyph{joinPath(folder, image->get<std::string>()), 0, w, h, number(value, "advance", w)});
        }
    }
    if (set.size() == 0) return std::nullopt;
    // Read after the glyphs are in, as the fallback is the tallest height add() has seen.
    set.lineHeight_ = number(doc, "lineHeight", set.lineHeight_);
    set.spacing_ = number(doc, "spacing", 0);
    // 0 makes spaceAdvance() fall back to half the line height.
    set.space_ = number(doc, "space", 0);
    if (set.lineHeight_ <= 0) return std::nullopt;
    return set;
}

BitmapTextLayout layoutBitmapText(const GlyphSet& glyphs, std::string_view text, double size,
                                  TextAlign align) {
    BitmapTextLayout layout;
    if (glyphs.lineHeight() <= 0) return layout;
    // Source pixels to points: size 16 over a line height of 32 gives 0.5, so a 24-pixel glyph is
    // 12 points wide.
    const double scale = size / glyphs.lineHeight();

    // First pass in line coordinates (each line starting at 0), then the lines are placed in the box.
    struct LineSpan {
        // A half-open range into layout.glyphs: "AB\nC" gives 0 to 2 and 2 to 3, and an empty line
        // has first equal to end.
        std::size_t first = 0, end = 0;
        double width = 0;
    };
    std::vector<LineSpan> lines(1);
    double pen = 0;
    for (char32_t c : decodeUtf8(text)) {
        if (c == U'\n') {
            lines.back().end = layout.glyphs.size();
            lines.push_back(LineSpan{layout.glyphs.size(), 0, 0});
            pen = 0;
            continue;
        }
        const Glyph* g = glyphs.find(c);
        if (!g) {
            pen += (glyphs.spaceAdvance() + glyphs.spacing()) * scale;
            continue;
        }
        layout.glyphs.push_back(GlyphPlacement{c, g, pen, 0, g->width * scale, g->height * scale});
        // The width ends at the last glyph's edge, so trailing spaces and spacing do not push a
        // centred line off centre.
        lines.back().width = std::max(lines.back().width, pen + g->width * scale);
        pen += (g->advance + glyphs.spacing()) * scale;
    }
    lines.back().end = layout.glyphs.size();

    for (const LineSpan& line : lines)
        layout.width = std::max(layout.width, line.width);
    // Empty lines count too, so a closing '\n' adds one line of height.
    layout.height = static_cast<double>(lines.size()) * size;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const LineSpan& line = lines[n];
        // In a box 100 wide, a centred line of 60 starts at -50 + 20 = -30, a left-aligned one at
        // -50.
        const double left =
            -layout.width / 2 + (align == TextAlign::Center ? (layout.width - line.width) / 2 : 0);
        const double top = -layout.height / 2 + static_cast<double>(n) * size;
        for (std::size_t i = line.first; i < line.end; ++i) {
            GlyphPlacement& g = layout.glyphs[i];
            g.x += left;
            // Glyphs shorter than the line sit on its bottom, as letters sit on a baseline.
            g.y = top + size - g.height;
        }
    }
    return layout;
}

Handle<Group> newBitmapText(Group& parent, const GlyphSet& glyphs, const BitmapTextParams& params) {
    Handle<Group> group = parent.newGroup();
    group->x = params.x;
    group->y = params.y;
    BitmapTextInfo& info = group->data<BitmapTextInfo>();
    // The text gets its own copy of the set, so later changes to the caller's set do not reach it.
    info.glyphs = std::make_shared<const GlyphSet>(glyphs);
    info.params = params;
    fill(*group, info);
    return group;
}

void setBitmapText(const Handle<Group>& text, std::string_view words) {
    Group* group = text.get();
    if (!group) return;
    BitmapTextInfo* info = group->findData<BitmapTextInfo>();
    if (!info || !info->glyphs) return;
    // The words are copied before the old text is replaced, so they may be a view into it.
    info->params.text = std::string(words);
    group->removeAll();
    fill(*group, *info);
}

std::string bitmapTextString(const Handle<Group>& text) {
    Group* group = text.get();
    BitmapTextInfo* info = group ? group->findData<BitmapTextInfo>() : nullptr;
    return info && info->glyphs ? info->params.text : std::string();
}

void deleteBitmapText(const Handle<Group>& text) {
    Group* group = text.get();
    if (!group) return;
    group->removeAll();
    // Without its set the group no longer passes for a bitmap text in setBitmapText() or
    // bitmapTextString().
    if (BitmapTextInfo* info = group->findData<BitmapTextInfo>()) info->glyphs.reset();
    group->removeSelf();
}

}  // namespace engine
