/*
 * Lays out a text in output pixels, rasters it once in white and shows that texture tinted. The
 * setters drop the cached layout when a value really changes, and layout() rebuilds it on demand,
 * also after a change of output scale, so size queries, bounds and drawing share one result.
 * draw() goes through drawRaster(), which fills the layout's texture on first use; the embossed
 * variant draws that same raster three times. A texture belongs to its layout and goes when the
 * layout is replaced.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/detail/core.hpp"
#include "engine/core/display.hpp"

namespace engine {

using detail::DrawContext;

// The lines of a text as laid out at one output scale, and their raster once drawn.
struct Text::Layout {
    double scale = 0;
    TTF_Font* font = nullptr;
    std::vector<std::string> lines;
    std::vector<int> lineWidths;  // pixels
    int lineSkip = 0, fontHeight = 0;
    int pixelWidth = 0, pixelHeight = 0;  // the raster
    int blockHeight = 0;                  // the lines alone
    double width = 0, height = 0;         // points
    detail::SdlPtr<SDL_Texture> texture;
    // True after the first attempt, even a failed one, so a text that cannot be rastered is not
    // tried again on each draw; a new layout starts at false.
    bool rastered = false;
};

namespace {

// Gives 0 without a font, so wrapLines() then finds every candidate narrow enough and breaks only
// at newlines.
int measure(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    if (!font || s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Splits at '\n', then wraps each paragraph at spaces so that no line is wider than `wrap` pixels (a single
// word wider than that keeps a line of its own).
std::vector<std::string> wrapLines(TTF_Font* font, const std::string& text, int wrap) {
    std::vector<std::string> out;
    std::size_t from = 0;
    // Ends after the paragraph with no newline behind it, so there is at least one line: an empty
    // text gives one empty line, and "a\n" gives "a" and an empty one.
    while (true) {
        const std::size_t nl = text.find('\n', from);
        const std::string para = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
        if (wrap <= 0) {
            out.push_back(para);
        } else {
            std::string line;
            std::size_t pos = 0;
            bool first = true;
            // `<=` lets an empty paragraph or a trailing space yield an empty word. Spaces in a
            // row do so too, which keeps them: "a  b" splits into "a", "" and "b" and is joined
            // back whole if it fits.
            while (pos <= para.size()) {
                const std::size_t sp = para.find(' ', pos);
                const std::string word =
                    para.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
                const std::string candidate = first ? word : line + " " + word;
                if (first || measure(font, candidate) <= wrap) {
                    line = candidate;
                } else {
                    out.push_back(line);
                    line = word;
                }
                first = false;
                if (sp == std::string::npos) break;
                pos = sp + 1;
            }
            out.push_back(line);
        }
        if (nl == std::string::npos) break;
        from = nl + 1;
    }
    return out;
}

}  // namespace

Text::Text(detail::Core& core, const TextParams& params)
    : DisplayObject(core),
      text_(params.text),
      face_(params.face),
      size_(params.size),
      boxWidth_(std::max(0.0, params.width)),
      boxHeight_(std::max(0.0, params.height)),
      align_(params.align) {
    x = params.x;
    y = params.y;
    fill = params.color;
}

Text::~Text() = default;

void Text::invalidate() {
    layout_.reset();
}

void Text::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    invalidate();
}

void Text::setFont(std::string face, double size) {
    if (face == face_ && size == size_) return;
    face_ = std::move(face);
    size_ = size;
    invalidate();
}

void Text::setBox(double width, double height) {
    // Clamped before the comparison, so passing -5 for a side already at 0 counts as no change and
    // keeps the layout.
    width = std::max(0.0, width);
    height = std::max(0.0, height);
    if (width == boxWidth_ && height == boxHeight_) return;
    boxWidth_ = width;
    boxHeight_ = height;
    invalidate();
}

void Text::setAlign(TextAlign align) {
    if (align == align_) return;
    align_ = align;
    invalidate();
}

const Text::Layout& Text::layout() const {
    const double scale = core().outputScale();
    if (layout_ && layout_->scale == scale) return *layout_;
    auto l = std::make_unique<Layout>();
    l->scale = scale;
    // Whole pixels, at least 1: size 12.5 at scale 1.5 is 18.75 and opens the font at 19.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(size_ * scale)));
    l->font = core().fonts->open(face_, pixelSize);
    const int wrap = boxWidth_ > 0 ? static_cast<int>(std::lround(boxWidth_ * scale)) : 0;
    l->lines = wrapLines(l->font, text_, wrap);
    int widest = 0;
    for (const auto& line : l->lines) {
        l->lineWidths.push_back(measure(l->font, line));
        widest = std::max(widest, l->lineWidths.back());
    }
    if (l->font) {
        l->lineSkip = TTF_FontLineSkip(l->font);
        l->fontHeight = TTF_FontHeight(l->font);
    }
    // The last line adds its full height instead of a skip: 3 lines with skip 20 and height 18
    // make 58. The subtraction relies on wrapLines() never returning an empty list.
    l->blockHeight = l->lineSkip * static_cast<int>(l->lines.size() - 1) + l->fontHeight;
    l->pixelWidth = wrap > 0 ? wrap : widest;
    l->pixelHeight = boxHeight_ > 0 ? static_cast<int>(std::lround(boxHeight_ * scale)) : l->blockHeight;
    // A set box is reported exactly as given; only a free side is converted back from pixels, so
    // 151 pixels at scale 2 give 75.5 points.
    l->width = boxWidth_ > 0 ? boxWidth_ : widest / scale;
    l->height = boxHeight_ > 0 ? boxHeight_ : l->blockHeight / scale;
    layout_ = std::move(l);
    return *layout_;
}

double Text::width() const {
    return layout().width;
}
double Text::height() const {
    return layout().height;
}

Bounds Text::localBounds() const {
    const Layout& l = layout();
    return {-anchorX * l.width, -anchorY * l.height, (1 - anchorX) * l.width, (1 - anchorY) * l.height};
}

std::vector<std::string> Text::lines() const {
    return layout().lines;
}

void Text::drawRaster(DrawContext& dc, const Affine& world, Color color, float a, double dx, double dy) {
    // Called for its effect: layout_ must exist and match the current scale before it is
    // dereferenced.
    layout();
    Layout& l = *layout_;
    if (!l.rastered) {
        l.rastered = true;
        if (!l.font || l.pixelWidth <= 0 || l.pixelHeight <= 0) return;
        ++core().textRasters;
        detail::SdlPtr<SDL_Surface> canvas(
            SDL_CreateRGBSurfaceWithFormat(0, l.pixelWidth, l.pixelHeight, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!canvas) return;
        // Lines are drawn white on clear white and tinted when drawn, so a colour change costs no new raster
        // and blending lines that touch leaves no dark fringe.
        SDL_FillRect(canvas.get(), nullptr, 0x00FFFFFF);
        // A box taller than the lines centres them in it.
        const int top = boxHeight_ > 0 ? (l.pixelHeight - l.blockHeight) / 2 : 0;
        for (std::size_t i = 0; i < l.lines.size(); ++i) {
            if (l.lines[i].empty()) continue;
            detail::SdlPtr<SDL_Surface> line(
                TTF_RenderUTF8_Blended(l.font, l.lines[i].c_str(), SDL_Color{255, 255, 255, 255}));
            if (!line) continue;
            // Where the skip is smaller than a rendered line's height, lines overlap; blending
            // keeps the clear pixels of one from wiping out the one above.
            SDL_SetSurfaceBlendMode(line.get(), SDL_BLENDMODE_BLEND);
            const int left = align_ == TextAlign::Center ? (l.pixelWidth - l.lineWidths[i]) / 2 : 0;
            SDL_Rect to{left, top + static_cast<int>(i) * l.lineSkip, line->w, line->h};
            SDL_BlitSurface(line.get(), nullptr, canvas.get(), &to);
        }
        l.texture = core().textures->readableFromSurface(canvas.get());
    }
    if (!l.texture) return;
    const Bounds box = localBounds();
    dc.raster(l.texture.get(), world * Affine::translate(dx, dy), box, detail::toSdl(color, a));
}

void Text::draw(DrawContext& dc, const Affine& world, float parentAlpha) {
    const float a = parentAlpha * static_cast<float>(alpha);
    if (a <= 0) return;
    drawRaster(dc, world, fill, a, 0, 0);
}

void EmbossedText::draw(DrawContext& dc, const Affine& world, float parentAlpha) {
    const float a = parentAlpha * static_cast<float>(alpha);
    if (a <= 0) return;
    // The fill comes last so that it covers both shifted copies, leaving just their edges: with
    // offset 1 they lie at (1, 1) and (-1, -1).
    drawRaster(dc, world, highlight, a, offset, offset);
    drawRaster(dc, world, shadow, a, -offset, -offset);
    drawRaster(dc, world, fill, a, 0, 0);
}

}  // namespace engine
