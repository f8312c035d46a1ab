/*
 * Builds three things from one fixed table of image paths: the list of files to decode, the sizes
 * at which their copies are kept, and a group of tiny images. `spawnall` hands the first two to
 * the engine in a single preload call and only then creates the images, which stay in `group_`.
 * Because all three walk the same table, a path added there is decoded, sized and drawn with no
 * other change. The title scene's pictures are loaded along with them but not drawn here.
 */
#include "app/preloadassets.hpp"

#include <string>
#include <vector>

#include "app/game.hpp"
#include "engine/platform/platform.hpp"

namespace wf {
namespace {

// Each image's side in points: its copy at this size is all that the frames draw of it until a screen shows
// it.
constexpr double kSide = 1;

}  // namespace

preloadassets::preloadassets(Game& game) : game_(game) {}

// The list is built on the first call and shared by later ones. Its views point at string
// literals, which live as long as the program, so callers need not keep the text alive. It has 78
// entries for 76 files: `movingimg/jelly.png` and `effects/ball.png` are each listed twice.
const std::vector<std::string_view>& preloadassets::images() {
    static const std::vector<std::string_view> list = {
        "movingimg/boneframe.png",
        "movingimg/candya.png",
        "movingimg/candya1.png",
        "movingimg/candya2.png",
        "movingimg/candyb.png",
        "movingimg/candyb1.png",
        "movingimg/candyb2.png",
        "movingimg/candyc.png",
        "movingimg/candyc1.png",
        "movingimg/candyc2.png",
        "movingimg/candyd.png",
        "movingimg/candyd1.png",
        "movingimg/candyd2.png",
        "movingimg/candye.png",
        "movingimg/candye1.png",
        "movingimg/candye2.png",
        "movingimg/candyf.png",
        "movingimg/candyf1.png",
        "movingimg/candyf2.png",
        "movingimg/candyam.png",
        "movingimg/candybm.png",
        "movingimg/candycm.png",
        "movingimg/candydm.png",
        "movingimg/candyem.png",
        "movingimg/candyfm.png",
        "movingimg/cat_body.png",
        "movingimg/cat_face1.png",
        "movingimg/cat_jump.png",
        "movingimg/cat_jump_shadow.png",
        "movingimg/cat_tail.png",
        "movingimg/dracula.png",
        "movingimg/dracula_eyes.png",
        "movingimg/draculaout.png",
        "movingimg/egga.png",
        "movingimg/eggb.png",
        "movingimg/eggc.png",
        "movingimg/eggd.png",
        "movingimg/egge.png",
        "movingimg/eggf.png",
        "movingimg/jelly2.png",
        "movingimg/jelly.png",
        "movingimg/twirl2.png",
        "movingimg/icing2.png",
        "movingimg/net2.png",
        "movingimg/parrotshadow.png",
        "movingimg/parrotface4.png",
        "movingimg/worm3.png",
        "movingimg/worm2.png",
        "movingimg/worm1.png",
        "movingimg/pestbubbles.png",
        "movingimg/pestwing.png",
        "movingimg/pestframe2.png",
        "movingimg/pestglow.png",
        "movingimg/splat1.png",
        "movingimg/splat2.png",
        "movingimg/splat3.png",
        "movingimg/splat4.png",
        "movingimg/dynamite2.png",
        "movingimg/key.png",
        "movingimg/key2.png",
        "movingimg/keyhole.png",
        "movingimg/orb.png",
        "movingimg/orbbubble.png",
        "movingimg/orb2.png",
        "effects/fireball_medium.png",
        "effects/fireball3.png",
        "effects/flame_sparks.png",
        "effects/smoke.png",
        "effects/ball.png",
        "effects/berry.png",
        "effects/colored_stars.png",
        "effects/snow.png",
        "movingimg/iceframe4.png",
        "movingimg/fan.png",
        "movingimg/jelly.png",
        "effects/ball.png",
        "effects/rays.png",
        "effects/bricks.png",
    };
    return list;
}

std::vector<std::string> preloadassets::files() {
    // Repeated paths are passed on as they are: six title pictures and 78 table entries give 84
    // paths.
    std::vector<std::string> files = {
        "menuscreen/layer1.jpg", "menuscreen/landscapesmoke3.png",
        "menuscreen/house3.png", "menuscreen/foreground.png",
        "menuscreen/logo.png",   "movingimg/bat_film3.png",
    };
    for (std::string_view path : images())
        files.emplace_back(path);
    return files;
}

engine::ImageCopies preloadassets::copies() {
    engine::ImageCopies copies;
    for (std::string_view path : images())
        copies.add(std::string(path), kSide, kSide);
    // Only three of the six title pictures get a size here; the logo, the smoke and the bat film
    // are loaded without one. `menuscreen/layer1.jpg`, for example, is entered at 443 by 570.
    for (const Scenery& s : kScenery)
        copies.add(s.path, s.width, s.height);
    return copies;
}

void preloadassets::spawnall() {
    engine::Engine& engine = game_.platform().engine();
    // Decoded together on worker threads, so that neither the images below nor the title scene built
    // after the sounds wait for a file. The images keep only the copy drawn below until a screen shows them:
    // all of their pixels at once would be the peak of the game's memory.
    engine.preloadTextures(files(), engine::Folder::Resource, copies());

    group_ = engine.stage().newGroup();
    // The paths and `kSide` must stay the same as in `copies()`, so that what is drawn here is the
    // copy the preload made.
    for (std::string_view path : images()) {
        auto image = group_->newImage(std::string(path), kSide, kSide);
        image->x = 0;
        image->y = 0;
    }
    group_->alpha = 0.01;
}

}  // namespace wf
