#include "effects/animate.hpp"

#include "app/game.hpp"
#include "app/objectfields.hpp"
#include "engine/platform/platform.hpp"

namespace wf {

animate::animate(Game& game) : game_(game) {}

void animate::createParallax(engine::Group& group, const std::string& path, double w, double h, double x,
                             double y, double speed) {
    auto place = [&](const char* id, double at) {
        auto copy = group.newImage(path, w, h);
        copy->anchorX = 0;
        copy->anchorY = 0;
        copy->x = at;
        copy->y = 0;
        fields(*copy).id = id;
        copy->data<StripCopyFields>().rx = at;
    };
    place("first", w);
    place("second", 0);
    group.x = x;
    group.y = y;
    auto& strip = group.data<StripFields>();
    strip.speed = speed;
    strip.haba = w;
    strip.out = -w;
    strip.id = path;
    strip.rx = x;
    strip.inc = 0.005;
}

void animate::doparallax(engine::Group& strip) {
    const auto* fieldsOf = strip.findData<StripFields>();
    auto first = strip.child(1);
    auto second = strip.child(2);
    if (!fieldsOf || !first || !second) return;
    auto& lead = second->data<StripCopyFields>();
    auto& follow = first->data<StripCopyFields>();
    lead.rx -= fieldsOf->speed;
    // The copies overlap by one point so no seam of sky shows between them.
    follow.rx = lead.rx + fieldsOf->haba - 1;
    second->x = lead.rx;
    first->x = follow.rx;
    if (lead.rx <= fieldsOf->out) {
        lead.rx = follow.rx + fieldsOf->haba;
        second->toBack();
    }
}

engine::ImageSheet animate::createsheet(const std::string& path, int frames, double w, double h) {
    engine::ImageSheet sheet;
    sheet.path = path;
    sheet.frameCount = frames;
    // The sheet is drawn at a higher resolution than its size in points; frames are cut by the file's pixels.
    const auto size = game_.platform().engine().imagePixelSize(path);
    if (size && size->first > 0 && frames > 0) {
        sheet.frameWidth = size->first / frames;
        sheet.frameHeight = size->second;
    } else {
        sheet.frameWidth = static_cast<int>(w);
        sheet.frameHeight = static_cast<int>(h);
    }
    return sheet;
}

}  // namespace wf
