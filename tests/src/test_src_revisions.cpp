// The two older revisions of the board scene, `level - Copy (2)` and `level - Copy`, beside the board scene
// in use: where they differ (one table, each row observed in all three scenes), that making them changes
// nothing of the board scene's, that the options panel a revision opens and the effects of its turns hold
// the revision and never the board scene, that the `revision` command frees whatever is up, and each played
// headless on a level of its own superseded table to its completion panel and to its game-over panel.
// Virtual time only.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/gameconfig.hpp"
#include "app/shown.hpp"
#include "audio/keysound.hpp"
#include "effects/animate.hpp"
#include "legacy/oldlevels.hpp"
#include "level/boardpiece.hpp"
#include "level/candyrules.hpp"
#include "level/hintsearch.hpp"
#include "level/hud.hpp"
#include "level/revisions.hpp"
#include "level/swipe.hpp"
#include "screens/about.hpp"
#include "screens/choosemain.hpp"
#include "screens/exitdialog.hpp"
#include "screens/levelchoose.hpp"
#include "screens/leveloptions.hpp"
#include "screens/mainscreen.hpp"
#include "src/revisioncommand.hpp"
#include "tests/audio/fakeport.hpp"
#include "tests/level/scenefixture.hpp"

namespace wf {
namespace {

enum Scene { kBoard, kCopy2, kCopy };
constexpr Scene kScenes[] = {kBoard, kCopy2, kCopy};

std::vector<LevelRecord> currentForm(TableRevision revision) {
    std::vector<LevelRecord> out;
    for (const OldLevelRecord& record : oldLevelTable(revision))
        out.push_back(record.asLevelRecord());
    return out;
}

// Every text under a group, depth first, in drawing order.
std::vector<std::string> textsUnder(engine::Group& group) {
    std::vector<std::string> out;
    for (int i = 1; i <= group.numChildren(); ++i) {
        engine::DisplayHandle child = group.child(i);
        if (auto text = child.as<engine::Text>()) out.push_back(text->text());
        if (auto inner = child.as<engine::Group>())
            for (std::string& t : textsUnder(*inner))
                out.push_back(std::move(t));
    }
    return out;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : "|") + p;
    return out;
}

class RevisionTest : public LevelSceneTest {
  public:
    using LevelSceneTest::advance;
    using LevelSceneTest::board;
    using LevelSceneTest::engine;
    using LevelSceneTest::game_;
    using LevelSceneTest::key;
    using LevelSceneTest::tapAt;
    void runFrame() { engine().runFrame(); }
    level& scene(Scene which) {
        switch (which) {
            case kCopy2:
                return game_->get<levelCopy2Scene>();
            case kCopy:
                return game_->get<levelCopyScene>();
            case kBoard:
                break;
        }
        return game_->get<level>();
    }
    test::FakePort& listen() {
        auto port = std::make_unique<test::FakePort>();
        test::FakePort& raw = *port;
        game_->get<keysound>().attachPort(std::move(port));
        game_->get<keysound>().preloadDefaults();
        return raw;
    }
    void startAndPlay(level& s, const std::string& mode, int id) {
        ASSERT_TRUE(s.jumpstart(mode, id));
        advance(600);
        tapAt(kPlayX, kPlayY);
        advance(1600);
    }
    // Runs virtual time until nothing holds the board, no swap, refill or match is pending and the board has
    // judged the turn.
    bool settle(level& s, double limitMs = 20000) {
        for (double t = 0; t < limitMs; t += 100) {
            advance(100);
            const LevelStatus& st = s.getlevelstatus();
            if (st.animationcount == 0 && !st.swapping && !st.cascading && !st.gotmatch &&
                st.cascadecount == 0 && s.settled())
                return true;
        }
        return false;
    }
    void swipeCell(level& s, int cell, SwipeDirection d) {
        const engine::Point p = s.pieceAt(cell)->localToContent();
        const double dx = d == SwipeDirection::left ? -25 : d == SwipeDirection::right ? 25 : 0;
        const double dy = d == SwipeDirection::up ? -25 : d == SwipeDirection::down ? 25 : 0;
        swipe(p.x, p.y, p.x + dx, p.y + dy);
    }
    // The first possible move the hint search finds, as a swipe of its piece towards the cells it joins.
    bool playHint(level& s) {
        const std::optional<Hint> hint = findhint(s.cells());
        if (!hint) return false;
        const BoardGrid& g = s.cells().grid;
        for (SwipeDirection d :
             {SwipeDirection::right, SwipeDirection::down, SwipeDirection::left, SwipeDirection::up}) {
            const int to = partnerCell(g, hint->cell, d);
            if (to == 0 || !canSwipe(s.cells()[hint->cell], d)) continue;
            BoardCells copy = s.cells();
            std::swap(copy[hint->cell].ctypeid, copy[to].ctypeid);
            const bool special = s.cells()[hint->cell].special != specials::none;
            if (special || firstrunofthree(copy) != 0) {
                swipeCell(s, hint->cell, d);
                return true;
            }
        }
        return false;
    }
    // Plays until the level has left "playing" (and its encore), at most `moves` moves.
    void playOut(level& s, int moves) {
        for (int n = 0; n < moves && s.getlevelstatus().status == "playing"; ++n) {
            if (!playHint(s)) {
                advance(6000);  // the search without a move reshuffles the board
                continue;
            }
            ASSERT_TRUE(settle(s));
        }
        for (int t = 0; t < 10000 && s.getlevelstatus().status == "encore"; t += 100)
            advance(100);
    }
    std::vector<std::string> buttons(level& s) {
        std::vector<std::string> ids;
        for (const auto& child : s.endpanel()->children())
            if (const ObjectFields* f = findFields(*child); f && f->isbutton) ids.push_back(f->id);
        return ids;
    }
    // Starts and plays `record` on a quiet board in which moving the bottom candy of column 4 left makes a
    // run of three `kind` across columns 1 to 3 of the bottom row.
    void prepareBottomRun(level& s, const LevelRecord& record, char kind = 'a') {
        s.settable({record});
        startAndPlay(s, "3", 1);
        layQuietBoard(s);
        for (int column : {1, 2, 4})
            s.setcandy(s.cells().grid.cellAt(column, 1), kind);
    }
    void swipeBottomRun(level& s) { swipeCell(s, s.cells().grid.cellAt(4, 1), SwipeDirection::left); }
    // Every plain candy from a pattern in which no swap makes a run: along a row the kinds step by one, up a
    // column by two.
    void layQuietBoard(level& s) {
        for (int cell = 1; cell <= s.cells().count(); ++cell) {
            const int c = s.cells().grid.columnOf(cell), r = s.cells().grid.rowOf(cell);
            s.setcandy(cell, kinds::candykinds[static_cast<std::size_t>((c + 2 * r) % 6)]);
        }
    }
};

// A plain level of the given limits and goals, for the rows that need one.
LevelRecord plainLevel(int movesleft, int expires, int scorecap) {
    LevelRecord r;
    r.id = "1";
    r.movesleft = movesleft;
    r.expires = expires;
    r.scorecap = scorecap;
    // The top row stays out of the board, clear of the HUD's lowest boxes.
    for (int column = 1; column <= 9; ++column)
        r.blackhole.push_back(column * 11);
    return r;
}

TEST_F(RevisionTest, MakingBothRevisionsLeavesTheBoardSceneAndItsHooksAsTheyWere) {
    // Either order of making: the board scene first or last.
    for (const bool boardFirst : {true, false}) {
        SCOPED_TRACE(boardFirst ? "board scene made first" : "revisions made first");
        TearDown();
        SetUp();
        test::FakePort& port = listen();
        if (boardFirst) {
            ASSERT_TRUE(board().jumpstart("3", 1));
        }
        level& copy2 = scene(kCopy2);
        level& copy = scene(kCopy);
        ASSERT_TRUE(copy2.jumpstart("1", 2));
        ASSERT_TRUE(copy.jumpstart("5", 3));
        if (!boardFirst) {
            ASSERT_TRUE(board().jumpstart("3", 1));
        }
        EXPECT_NE(&board(), &copy2);
        EXPECT_NE(&board(), &copy);

        // The match sound follows the board scene's cascade step, never a revision's.
        board().getlevelstatus().matchpitch = 2;
        copy2.getlevelstatus().matchpitch = 4;
        copy.getlevelstatus().matchpitch = 0;
        game_->get<keysound>().match();
        ASSERT_FALSE(port.plays.empty());
        EXPECT_EQ(port.plays.back().clip, "match3");

        // "level" is the board scene's entry; each revision reports under its own name.
        const engine::Json state = platform_->state();
        EXPECT_EQ(state["level"]["levelmodelabel"], "Medium");
        EXPECT_EQ(state["level"]["levelid"], 1);
        EXPECT_EQ(state["level - Copy (2)"]["levelmodelabel"], "RELAX");
        EXPECT_EQ(state["level - Copy (2)"]["levelid"], 2);
        EXPECT_EQ(state["level - Copy"]["levelmodelabel"], "EXPERT");
        EXPECT_EQ(state["level - Copy"]["levelid"], 3);

        // Freeing a revision leaves the board scene's level running.
        copy2.free();
        EXPECT_EQ(board().getlevelstatus().status, "playing");
        EXPECT_TRUE(platform_->state()["level - Copy (2)"].is_null());
        EXPECT_EQ(platform_->state()["level"]["levelid"], 1);
    }
}

TEST_F(RevisionTest, TheOptionsPanelARevisionOpensHoldsTheRevisionAndLeavesTheBoardSceneAlone) {
    for (const Scene which : {kCopy2, kCopy}) {
        SCOPED_TRACE(which);
        TearDown();
        SetUp();
        installMenus(*game_);
        level& s = scene(which);
        s.settable(currentForm(TableRevision::copy));
        startAndPlay(s, "3", 2);
        ASSERT_TRUE(s.getlevelstatus().hastimer);
        key("back");
        const int expires = s.currentlevel().expires;
        advance(3000);
        // The revision is marked and its clock stands still; the board scene, which runs no level, is
        // neither marked nor given a status without cells.
        EXPECT_EQ(s.getlevelstatus().status, "options");
        EXPECT_EQ(s.currentlevel().expires, expires);
        EXPECT_DOUBLE_EQ(s.settingsbutton()->alpha, 0.5);
        EXPECT_EQ(board().getlevelstatus().status, "");
        EXPECT_TRUE(platform_->state()["level"].is_null());
    }
}

// Where an effect of a revision's turn shows on the display: a frame of it is running.
struct EffectCase {
    const char* what;
    // Lays the level (its record) and the board so that swiping the bottom run sets the effect off.
    std::function<void(RevisionTest&, level&)> prepare;
    // True for a frame in which the effect is under way.
    std::function<bool(RevisionTest&, level&)> running;
};

// The eye ball's bloom: a group on the top level with the open bloom image of its kind.
bool blooming(engine::Group& stage) {
    for (const auto& child : stage.children()) {
        auto* group = dynamic_cast<engine::Group*>(child.get());
        if (!group || group->numChildren() != 2) continue;
        auto open = group->child(2).as<engine::Image>();
        if (open && open->path().size() > 6 &&
            open->path().compare(open->path().size() - 6, 6, "bb.png") == 0)
            return true;
    }
    return false;
}

// The owl's landing flight: its group animates from the moment it sets off for a candy until it lands.
bool owlflying(level& s) {
    for (const auto& group : s.getlevelgroups())
        if (const OwlGroupFields* owl = group ? group->findData<OwlGroupFields>() : nullptr;
            owl && owl->animating)
            return true;
    return false;
}

TEST_F(RevisionTest, ARevisionsEffectsHoldTheRevisionAndNeverTheBoardScene) {
    const EffectCase cases[] = {
        {"the eye ball's bloom",
         [](RevisionTest& t, level& s) {
             LevelRecord r = plainLevel(-1, -1, 100000);
             r.bear = {12};  // column 2, row 1: the run's middle
             t.prepareBottomRun(s, r);
             // The eye ball's candy keeps its kind; the run is made of that kind around it.
             const char kind = s.cells()[12].ctypeid;
             for (int column : {1, 4})
                 s.setcandy(s.cells().grid.cellAt(column, 1), kind);
         },
         [](RevisionTest& t, level&) { return blooming(t.engine().stage()); }},
        {"the owl's landing",
         [](RevisionTest& t, level& s) {
             LevelRecord r = plainLevel(-1, -1, 100000);
             r.parrot = {.start = 12, .skips = 2};
             t.prepareBottomRun(s, r);
         },
         [](RevisionTest&, level& s) { return owlflying(s); }},
    };
    for (const Scene which : {kCopy2, kCopy}) {
        for (const EffectCase& c : cases) {
            SCOPED_TRACE(std::string(which == kCopy2 ? "copy2: " : "copy: ") + c.what);
            TearDown();
            SetUp();
            board();  // made first, as in the game: "the" board scene is there to be found
            level& s = scene(which);
            c.prepare(*this, s);
            swipeBottomRun(s);
            int frames = 0, unheld = 0, boardheld = 0;
            for (int frame = 0; frame < 600; ++frame) {
                runFrame();
                boardheld += board().getlevelstatus().animationcount != 0;
                if (!c.running(*this, s)) continue;
                ++frames;
                unheld += s.getlevelstatus().animationcount == 0;
            }
            EXPECT_GT(frames, 30) << "the effect ran";
            EXPECT_EQ(unheld, 0) << "frames of the effect in which the revision was not held";
            EXPECT_EQ(boardheld, 0) << "frames in which the board scene was held";
            EXPECT_TRUE(settle(s));
            EXPECT_EQ(board().getlevelstatus().animationcount, 0);
        }
    }
}

// What is up when the command comes.
struct UpCase {
    const char* what;
    std::function<void(RevisionTest&)> open;
    double settleMs = 1200;  // the time it is given before the command
};

TEST_F(RevisionTest, TheRevisionCommandFreesWhateverIsUpAsTheLevelChooserDoes) {
    const UpCase cases[] = {
        {"the main screen", [](RevisionTest& t) { t.game_->get<mainscreen>().show(); }},
        {"the about panel over the main screen",
         [](RevisionTest& t) {
             t.game_->get<mainscreen>().show();
             t.game_->get<about>().display();
         }},
        {"the exit dialog over the main screen",
         [](RevisionTest& t) {
             t.game_->get<mainscreen>().show();
             t.game_->get<exitdialog>().show();
         }},
        {"the mode chooser", [](RevisionTest& t) { t.game_->get<choosemain>().show(); }},
        {"the level chooser", [](RevisionTest& t) { t.game_->get<levelchoose>().show("3", 1, ""); }},
        {"the board scene's level", [](RevisionTest& t) { t.startAndPlay(t.board(), "3", 1); }},
        {"the other revision's level", [](RevisionTest& t) { t.startAndPlay(t.scene(kCopy), "3", 1); }},
        {"the options panel on its way home",
         [](RevisionTest& t) {
             t.startAndPlay(t.board(), "3", 1);
             t.key("back");
             t.advance(1000);
             for (const auto& child : t.game_->get<leveloptions>().group()->children())
                 if (const ObjectFields* f = findFields(*child); f && f->id == "home") {
                     const engine::Point p = child->localToContent();
                     t.tapAt(p.x, p.y);
                 }
         },
         400},  // flown up: the board slides away, and the main screen is due in 500 ms
    };
    for (const UpCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        installMenus(*game_);
        c.open(*this);
        advance(c.settleMs);
        ASSERT_FALSE(game_->get<ShownScreens>().names().empty());
        const engine::Json answer = startrevision(*game_, {"copy2", "3", "2"});
        EXPECT_EQ(answer, engine::Json({{"ok", true}}));
        const std::vector<std::string> alone{"level - Copy (2)"};
        EXPECT_EQ(game_->get<ShownScreens>().names(), alone);
        EXPECT_FALSE(game_->get<gameconfig>().getAppConfig().modaled);
        EXPECT_EQ(board().getlevelstatus().status, "");
        EXPECT_EQ(scene(kCopy).getlevelstatus().status, "");
        // No way out that was on its way opens a screen over the revision.
        advance(3000);
        EXPECT_EQ(game_->get<ShownScreens>().names(), alone);
        EXPECT_EQ(scene(kCopy2).getlevelstatus().status, "playing");
    }
}

// What one row observes in a scene: a short text the three scenes' expectations are written against.
struct DifferenceRow {
    const char* what;
    std::function<std::string(RevisionTest&, level&)> observe;
    const char* expected[3];  // the board scene, `level - Copy (2)`, `level - Copy`
};

TEST_F(RevisionTest, TheRevisionsDifferFromTheBoardSceneWhereTheirTablesSay) {
    const DifferenceRow rows[] = {
        {"the HUD title of level 2 in mode 1",
         [](RevisionTest&, level& s) {
             s.jumpstart("1", 2);
             return textsUnder(*s.getlevelgroups()[6]).at(0);
         },
         {"Relax - Level 2", "RELAX - LEVEL 2", "RELAX - LEVEL 2"}},
        {"the groups handed out, the last one",
         [](RevisionTest&, level& s) {
             s.jumpstart("3", 1);
             const auto groups = s.getlevelgroups();
             return std::to_string(groups.size()) + (groups.back() == s.objectivepanel() ? " panel" : " ?");
         },
         {"25 panel", "24 panel", "24 panel"}},
        {"the status record's slime and crawler fields",
         [](RevisionTest&, level& s) {
             s.jumpstart("3", 2);
             const engine::Json st = s.state();
             return std::string(st.contains("frozencount") ? "frozencount " : "") +
                    (st.contains("crawlerexlude") ? "crawlerexlude " : "") +
                    (st["cells"][0].contains("isfrozen") ? "isfrozen" : "") + ".";
         },
         {"frozencount crawlerexlude isfrozen.", ".", "."}},
        {"the memory line under the HUD, numbers as N, and its size",
         [](RevisionTest&, level& s) {
             s.jumpstart("3", 1);
             auto hud = s.getlevelgroups()[0];
             for (int i = 1; i <= hud->numChildren(); ++i)
                 if (auto text = hud->child(i).as<engine::Text>();
                     text && text->text().rfind("MEMORY", 0) == 0)
                     return std::regex_replace(text->text(), std::regex("[0-9]+(\\.[0-9]+)?"), "N") + " @" +
                            std::to_string(static_cast<int>(text->size()));
             return std::string("none");
         },
         {"none", "MEMORY = N KB fps:N TEXTURE = N MB ts N @11", "MEMORY = N KB fps:N TEXTURE = N MB @15"}},
        {"the objective lines of a level with two cats and one net and no score goal",
         [](RevisionTest&, level& s) {
             LevelRecord r = plainLevel(-1, -1, -1);
             r.ing = {9, 20};
             r.lock = {40};
             s.settable({r});
             s.jumpstart("3", 1);
             std::vector<std::string> lines;
             double first = 0;
             for (int i = 1; i <= s.objectivepanel()->numChildren(); ++i) {
                 auto text = s.objectivepanel()->child(i).as<engine::Text>();
                 if (!text || text->anchorX != 0) continue;
                 if (lines.empty()) first = text->y;
                 lines.push_back(text->text());
             }
             return joined(lines) + " @" + std::to_string(static_cast<int>(first));
         },
         {"1. Bring down 2 cats.|2. Free 1 item from web. @-142",
          "1. Bring down 2 Candy canes.|2. Free 1 item from net. @-124",
          "1. Bring down 2 Candy canes.|2. Free 1 item from net. @-124"}},
        {"the first shown scores as the roller closes a gap of 1000",
         [](RevisionTest& t, level& s) {
             t.startAndPlay(s, "3", 1);
             s.getlevelstatus().scorebuffer += 1000;
             std::vector<std::string> seen;
             for (int frame = 0; frame < 200 && seen.size() < 3; ++frame) {
                 t.runFrame();
                 const std::string shown = std::to_string(s.getlevelstatus().score);
                 if (shown != "0" && (seen.empty() || seen.back() != shown)) seen.push_back(shown);
             }
             return joined(seen);
         },
         {"400|640|784", "400|640|784", "200|360|488"}},
        {"a swap that makes no run: where the piece ends, the moves",
         [](RevisionTest& t, level& s) {
             s.settable({plainLevel(20, -1, 100000)});
             t.startAndPlay(s, "3", 1);
             t.layQuietBoard(s);
             const int cell = 50;
             auto piece = s.pieceAt(cell);
             t.swipeCell(s, cell, SwipeDirection::right);
             if (!t.settle(s)) return std::string("unsettled");
             const std::string where = s.pieceAt(cell) == piece        ? "back"
                                       : s.pieceAt(cell + 11) == piece ? "moved"
                                                                       : "lost";
             return where + " " + std::to_string(s.getlevelstatus().moves) + " " +
                    std::to_string(s.currentlevel().movesleft);
         },
         {"back 0 20", "moved 0 20", "moved 0 20"}},
        {"a refill: any piece below its cell on the way",
         [](RevisionTest& t, level& s) {
             t.prepareBottomRun(s, plainLevel(-1, -1, 100000));
             t.swipeBottomRun(s);
             double deepest = 0;
             for (int frame = 0; frame < 120; ++frame) {
                 t.runFrame();
                 for (int cell = 1; cell <= s.cells().count(); ++cell)
                     if (auto piece = s.pieceAt(cell))
                         deepest = std::max(deepest, piece->y - piecefields(*piece).origy);
             }
             return std::string(deepest > 0.5 ? "below" : "never below");
         },
         {"below", "never below", "never below"}},
        {"the level clock running out: message, box, panel image, buttons",
         [](RevisionTest& t, level& s) {
             s.settable({plainLevel(-1, 3, 100000)});
             t.startAndPlay(s, "3", 1);
             t.advance(5000);
             std::string image;
             for (const auto& child : s.endpanel()->children())
                 if (auto picture = dynamic_cast<engine::Image*>(child.get()); picture && image.empty())
                     image = picture->path();
             const std::vector<std::string> texts = textsUnder(*s.endpanel());
             return (texts.empty() ? std::string("?") : texts[0]) + "|" +
                    textsUnder(*s.hudbox(HudBox::timeleft)).at(0) + "|" + image + "|" + joined(t.buttons(s));
         },
         {"You ran out of time.|Expired|skins/exitbox.png|home|level|restart|fb|insta",
          "YOU RAN OUT OF TIME.|EXPIRED|skins/bigwhitebox.png|home|level|restart|fb",
          "YOU RAN OUT OF TIME.|EXPIRED|skins/bigwhitebox.png|home|level|restart|fb"}},
        {"a crate beside a run: what sounds, and where it goes",
         [](RevisionTest& t, level& s) {
             LevelRecord r = plainLevel(-1, -1, 100000);
             r.twirl = {24};  // column 3, row 2: above the run's last cell
             t.prepareBottomRun(s, r);
             test::FakePort& port = t.listen();
             engine::DisplayHandle crate = s.pieceAt(24);
             t.swipeBottomRun(s);
             double lowest = crate->y;
             for (int frame = 0; frame < 90 && crate; ++frame) {
                 t.runFrame();
                 if (crate) lowest = std::max(lowest, crate->y);
             }
             t.settle(s);
             std::string heard;
             for (const auto& play : port.plays)
                 if (play.clip == "brick" || play.clip == "drums") heard += play.clip + " ";
             return heard + (lowest > 400 ? "to the foot" : "in place");
         },
         {"brick in place", "drums to the foot", "drums to the foot"}},
        {"the pieces as made: a cat, a pie, a flask, an eye ball, a Dracula",
         [](RevisionTest& t, level& s) {
             LevelRecord r = plainLevel(-1, -1, 100000);
             r.ing = {9};
             r.icing = {30};
             r.mystery = {40};
             r.bear = {50};
             s.settable({r});
             s.jumpstart("3", 1);
             test::FakePort& port = t.listen();
             s.setcandy(60, 'b', specials::dracula);
             auto first = [&](int cell) { return s.pieceAt(cell)->child(1); };
             auto path = [&](int cell) {
                 auto image = first(cell).as<engine::Image>();
                 return image ? image->path() : std::string("no image");
             };
             const auto eye = first(50).as<engine::Image>();
             std::string hoho;
             for (const auto& play : port.plays)
                 if (play.clip == "hoho") hoho = "hoho ";
             return "cat " + std::to_string(s.pieceAt(9)->numChildren()) + " " + path(9) + "|pie " +
                    path(30) + "|flask " + std::to_string(s.pieceAt(40)->numChildren()) + "|eye " +
                    (eye ? "image " + std::to_string(static_cast<int>(eye->width())) : "group") + "|" + hoho +
                    (first(60).as<engine::Sprite>()  ? "sprite"
                     : first(60).as<engine::Group>() ? "group"
                                                     : path(60));
         },
         {"cat 3 movingimg/cat_tail.png|pie movingimg/icing2.png|flask 2|eye group|group",
          "cat 1 movingimg/ing.png|pie movingimg/icing.png|flask 1|eye image 36|hoho sprite",
          "cat 1 movingimg/ing.png|pie movingimg/icing.png|flask 1|eye image 36|hoho sprite"}},
        {"a goal box ticked: its children",
         [](RevisionTest& t, level& s) {
             s.settable({plainLevel(-1, -1, 100)});
             t.startAndPlay(s, "3", 1);
             s.getlevelstatus().scorebuffer = 500;
             t.advance(200);
             auto box = s.hudbox(HudBox::scorecap);
             const ObjectFields* f = findFields(*box->child(box->numChildren()));
             return std::to_string(box->numChildren()) + (f && f->id == "tick" ? " tick last" : " ?");
         },
         {"5 tick last", "4 tick last", "4 tick last"}},
        {"runs of three e and of three d: bells and ghosts",
         [](RevisionTest& t, level& s) {
             s.settable({plainLevel(-1, -1, 100000)});
             t.startAndPlay(s, "3", 1);
             test::FakePort& port = t.listen();
             std::string heard;
             for (char kind : {'e', 'd'}) {
                 t.layQuietBoard(s);
                 for (int column : {1, 2, 4})
                     s.setcandy(s.cells().grid.cellAt(column, 1), kind);
                 const std::size_t from = port.plays.size();
                 t.swipeBottomRun(s);
                 t.settle(s);
                 int bells = 0, ghosts = 0;
                 for (std::size_t i = from; i < port.plays.size(); ++i) {
                     bells += port.plays[i].clip == "bell";
                     ghosts += port.plays[i].clip.rfind("ghost", 0) == 0;
                 }
                 heard += std::string(1, kind) + ": " + std::to_string(bells) + " bells " +
                          std::to_string(ghosts) + " ghosts" + (kind == 'e' ? "|" : "");
             }
             return heard;
         },
         {"e: 0 bells 0 ghosts|d: 0 bells 3 ghosts", "e: 3 bells 0 ghosts|d: 0 bells 0 ghosts",
          "e: 3 bells 0 ghosts|d: 0 bells 0 ghosts"}},
        {"a pie beside a run: what sounds",
         [](RevisionTest& t, level& s) {
             LevelRecord r = plainLevel(-1, -1, 100000);
             r.icing = {24};  // column 3, row 2: above the run's last cell
             t.prepareBottomRun(s, r);
             test::FakePort& port = t.listen();
             t.swipeBottomRun(s);
             t.settle(s);
             std::string heard;
             for (const auto& play : port.plays)
                 if (play.clip == "broom" || play.clip == "rose")
                     heard += (heard.empty() ? "" : " ") + play.clip;
             return heard + (s.cells()[24].isicing == '\0' ? " gone" : " stays");
         },
         {"broom gone", "rose gone", "rose gone"}},
        {"a cat on a bottom cell when a run goes: sound and its cell's flash",
         [](RevisionTest& t, level& s) {
             LevelRecord r = plainLevel(-1, -1, 100000);
             r.ing = {78};  // column 8, row 1
             t.prepareBottomRun(s, r);
             test::FakePort& port = t.listen();
             t.swipeBottomRun(s);
             t.advance(300);
             std::string heard;
             for (const auto& play : port.plays)
                 if (play.clip == "catscream" || play.clip == "wrapper") heard += play.clip + " ";
             auto pulp = s.getlevelgroups()[3]->child(78).as<engine::Group>();
             return heard + (pulp->child(2)->alpha > 0.5 ? "flash" : "dark");
         },
         {"catscream dark", "wrapper flash", "wrapper flash"}},
        {"a Dracula swapped with a candy: what sounds first",
         [](RevisionTest& t, level& s) {
             s.settable({plainLevel(-1, -1, 100000)});
             t.startAndPlay(s, "3", 1);
             t.layQuietBoard(s);
             s.setcandy(50, 'a', specials::dracula);
             test::FakePort& port = t.listen();
             t.swipeCell(s, 50, SwipeDirection::right);
             t.advance(300);
             std::string heard;
             for (const auto& play : port.plays)
                 if (play.clip == "howl" || play.clip == "vacuum")
                     heard += (heard.empty() ? "" : " ") + play.clip;
             return heard;
         },
         {"howl vacuum", "vacuum", "vacuum"}},
        {"the owl's face a second after the level start: how far it turned",
         [](RevisionTest& t, level& s) {
             LevelRecord r = plainLevel(-1, -1, 100000);
             r.parrot = {.start = 50, .skips = 2};
             s.settable({r});
             s.jumpstart("3", 1);
             engine::DisplayHandle face = attachment(*s.pieceAt(50), attachments::owl);
             if (!face) return std::string("no face");
             const double from = face->rotation;
             t.advance(1000);
             return std::to_string(static_cast<int>(face->rotation - from));
         },
         {"0", "50", "50"}},
        {"a wrappercandy set off by a run: holds on the board as the pass begins",
         [](RevisionTest& t, level& s) {
             t.prepareBottomRun(s, plainLevel(-1, -1, 100000));
             // The run starts from a wrappercandy in column 1.
             s.setcandy(s.cells().grid.cellAt(1, 1), 'a', specials::wrappercandy);
             t.swipeBottomRun(s);
             for (int frame = 0; frame < 60 && s.getlevelstatus().swapping; ++frame)
                 t.runFrame();
             return std::to_string(s.getlevelstatus().animationcount);
         },
         // The run's other two candies and the two above the run's first two cells leave; the board scene's
         // wrappercandy holds the board once more while it turns.
         {"5", "4", "4"}},
        {"an eye ball in a run: what sounds by 0.5 s and by 1.5 s",
         [](RevisionTest& t, level& s) {
             LevelRecord r = plainLevel(-1, -1, 100000);
             r.bear = {12};  // column 2, row 1: the run's middle
             s.settable({r});
             t.startAndPlay(s, "3", 1);
             t.layQuietBoard(s);
             const char kind = s.cells()[12].ctypeid;
             for (int column : {1, 4})
                 s.setcandy(s.cells().grid.cellAt(column, 1), kind);
             test::FakePort& port = t.listen();
             t.swipeBottomRun(s);
             auto heard = [&] {
                 std::string out;
                 for (const auto& play : port.plays)
                     if (play.clip == "pop" || play.clip == "rose")
                         out += (out.empty() ? "" : " ") + play.clip;
                 return out;
             };
             t.advance(500);
             const std::string early = heard();
             t.advance(1000);
             return early + "|" + heard();
         },
         {"pop rose|pop rose", "pop|pop rose", "pop|pop rose"}},
        {"a Dracula spent with a candy: its exit",
         [](RevisionTest& t, level& s) {
             s.settable({plainLevel(-1, -1, 100000)});
             t.startAndPlay(s, "3", 1);
             t.layQuietBoard(s);
             s.setcandy(50, 'a', specials::dracula);
             engine::DisplayHandle dracula = s.pieceAt(50);
             test::FakePort& port = t.listen();
             t.swipeCell(s, 50, SwipeDirection::right);
             double largest = 1;
             for (int frame = 0; frame < 180 && dracula; ++frame) {
                 t.runFrame();
                 if (dracula) largest = std::max(largest, dracula->xScale);
             }
             std::string heard;
             for (const auto& play : port.plays)
                 if (play.clip == "draculaout") heard = "draculaout ";
             return heard + (largest >= 3.99 ? "swirl" : "no swirl");
         },
         {"draculaout no swirl", "swirl", "swirl"}},
        {"a cat swapped into a run: a meow",
         [](RevisionTest& t, level& s) {
             LevelRecord r = plainLevel(-1, -1, 100000);
             r.ing = {23};  // column 3, row 1
             s.settable({r});
             t.startAndPlay(s, "3", 1);
             t.layQuietBoard(s);
             for (int cell : {1, 12, 24})  // columns 1 and 2 of the bottom row, and above the cat
                 s.setcandy(cell, 'a');
             test::FakePort& port = t.listen();
             t.swipeCell(s, 23, SwipeDirection::up);
             t.settle(s);
             std::string heard;
             for (const auto& play : port.plays)
                 if (play.clip == "meow") heard = "meow";
             return heard + (s.cells()[23].eng == '\0' ? " matched" : " ?");
         },
         {"meow matched", " matched", " matched"}},
        {"a record with a slimed cell and a pest, in mode 5: the cells, the clock and the goal",
         [](RevisionTest&, level& s) {
             LevelRecord r = plainLevel(30, 120, 5000);
             r.frozen = {30};
             r.pest = {.cell = 40, .hits = 2, .seconds = 10};
             s.settable({r});
             if (!s.jumpstart("5", 1)) return std::string("refused");
             const BoardCell& slimed = s.cells()[30];
             const BoardCell& pest = s.cells()[40];
             return std::string(slimed.isfrozen != 0 ? "slimed" : "plain") + " " +
                    (pest.ispest != 0 ? "pest" : "plain") + " " + std::to_string(s.currentlevel().expires) +
                    " " + std::to_string(s.currentlevel().scorecap);
         },
         // The board scene's pest rule takes the clock and, in mode 5, the score goal; the revisions scale
         // both.
         {"slimed pest -1 -1", "plain plain 102 5750", "plain plain 102 5750"}},
        {"the Score box and the HUD title: children, label colour, value and title sizes",
         [](RevisionTest&, level& s) {
             s.jumpstart("3", 1);
             auto box = s.hudbox(HudBox::score);
             auto value = box->child(2).as<engine::Text>();
             auto label = box->child(box->numChildren()).as<engine::Text>();
             auto title = s.getlevelgroups()[6]->child(1).as<engine::Text>();
             const engine::Color c = label->fill;
             auto tenths = [](float v) { return std::to_string(static_cast<int>(v * 10 + 0.5f)); };
             return std::to_string(box->numChildren()) + " label " + tenths(c.r) + tenths(c.g) + tenths(c.b) +
                    " value " + std::to_string(static_cast<int>(value->size())) + " title " +
                    std::to_string(static_cast<int>(title->size()));
         },
         {"4 label 111 value 13 title 18", "3 label 800 value 10 title 15", "3 label 800 value 10 title 15"}},
        {"two dynamites: paused and resumed as the options panel would, then at the completion",
         [](RevisionTest& t, level& s) {
             LevelRecord r = plainLevel(-1, -1, 100);
             r.bomb = {52, 63};  // columns 5 and 6, clear of the run's refill
             t.prepareBottomRun(s, r);
             auto timers = [&] {
                 std::string out;
                 for (int cell : {52, 63}) {
                     const engine::TimerHandle& timer = fields(*s.pieceAt(cell)).bombtimer;
                     out += !timer.running() ? "none " : timer.paused() ? "held " : "counting ";
                 }
                 return out;
             };
             s.pausetime();
             s.pausetime();
             const std::string paused = timers() + (s.levelClock().running() ? "clock" : "no clock");
             s.resumetime();
             const std::string resumed = timers();
             t.swipeBottomRun(s);  // the run's points meet the goal of 100
             t.settle(s);
             for (int i = 0; i < 50 && s.getlevelstatus().status == "encore"; ++i)
                 t.advance(100);
             return paused + "|" + resumed + "|" + s.getlevelstatus().status + " " + timers();
         },
         {"held held no clock|counting counting |completed held held ",
          "held held no clock|counting counting |completed counting counting ",
          "held held no clock|counting counting |completed counting counting "}},
        {"a new candy's fall: whether nine tenths of the way come early or late in the move",
         [](RevisionTest& t, level& s) {
             t.prepareBottomRun(s, plainLevel(-1, -1, 100000));
             const int cell = 10;  // the top live cell of column 1, where the column's new candy lands
             const engine::Handle<engine::Group> before = s.pieceAt(cell);
             t.swipeBottomRun(s);
             for (int frame = 0; frame < 120 && s.pieceAt(cell) == before; ++frame)
                 t.runFrame();
             const engine::Handle<engine::Group> fresh = s.pieceAt(cell);
             if (!fresh || fresh == before) return std::string("no new candy");
             const double home = piecefields(*fresh).origy, from = fresh->y;
             std::vector<double> ys;
             for (int frame = 0; frame < 60; ++frame) {
                 t.runFrame();
                 ys.push_back(fresh->y);
             }
             std::size_t most = ys.size(), last = 0;
             for (std::size_t i = 0; i < ys.size(); ++i) {
                 if (most == ys.size() && (ys[i] - from) >= 0.9 * (home - from)) most = i;
                 if (i > 0 && ys[i] != ys[i - 1]) last = i;
             }
             return std::string(2 * most < last ? "early" : "late");
         },
         // Out-bounce covers nine tenths a third of the way through; in-out bounce only past three fifths,
         // and the board scene's linear fall past the cell and back past half.
         {"late", "late", "early"}},
    };
    for (const DifferenceRow& row : rows) {
        for (Scene which : kScenes) {
            SCOPED_TRACE(std::string(row.what) + " in scene " + std::to_string(which));
            TearDown();
            SetUp();
            EXPECT_EQ(row.observe(*this, scene(which)), row.expected[which]);
        }
    }
}

TEST_F(RevisionTest, EachRevisionPlaysALevelOfItsOwnTableFromTheObjectivePanelToTheCompletionPanel) {
    struct Case {
        Scene scene;
        TableRevision table;
    };
    for (const Case c : {Case{kCopy2, TableRevision::copy2}, Case{kCopy, TableRevision::copy}}) {
        SCOPED_TRACE(c.scene);
        TearDown();
        SetUp();
        // The board scene is made first: the revision still plays with its own swap and refill.
        board();
        level& s = scene(c.scene);
        s.settable(currentForm(c.table));
        ASSERT_TRUE(s.jumpstart("3", 1));  // a score goal of 10,000 and no limits
        advance(600);
        const std::vector<std::string> objective = textsUnder(*s.objectivepanel());
        ASSERT_GE(objective.size(), 3u);
        EXPECT_EQ(objective[0], "MEDIUM Level - 1");
        EXPECT_EQ(objective[2], "1. Must score 10,000 points.");
        tapAt(kPlayX, kPlayY);
        advance(1600);
        playOut(s, 300);
        ASSERT_EQ(s.getlevelstatus().status, "completed");
        advance(2800 + 700 + 6 * 300 + 1000);  // the tilt and spins, the panel, the six ticks, the roll
        const std::vector<std::string> texts = textsUnder(*s.endpanel());
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[0], "MEDIUM Level-1 completed");
        // The title in dark red and the score in green, both at 18.
        auto title = s.endpanel()->child(3).as<engine::Text>();
        auto score = s.endpanel()->child(4).as<engine::Text>();
        ASSERT_TRUE(title && score);
        EXPECT_EQ(title->fill, (engine::Color{0.8f, 0, 0, 1}));
        EXPECT_EQ(score->fill, (engine::Color{0, 0.6f, 0, 1}));
        EXPECT_EQ(title->size(), 18);
        EXPECT_EQ(score->size(), 18);
        EXPECT_EQ(texts[1],
                  game_->get<gameconfig>().comma_value(s.getlevelstatus().scorebuffer) + " points.");
        EXPECT_EQ(texts[2].rfind("LEVEL STATISTICS \n-------------------------\nSCORE : ", 0), 0u)
            << texts[2];
        EXPECT_NE(texts[2].find("\nMOVES : 0 left -1\n"), std::string::npos) << texts[2];
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "REACHED 10,000 PTS."), 1);
        EXPECT_EQ(buttons(s), (std::vector<std::string>{"home", "level", "restart", "nextlevel", "fb"}));
        EXPECT_EQ(game_->get<gameconfig>().openLevelMenuStats().progress("3", 2).unlocked, "T");
        // The board scene was never started by any of it.
        EXPECT_EQ(board().getlevelstatus().status, "");

        // The restart button leads into the revision's own level start.
        engine::DisplayHandle restart;
        for (const auto& child : s.endpanel()->children())
            if (const ObjectFields* f = findFields(*child); f && f->id == "restart")
                restart = child->handle();
        ASSERT_TRUE(restart);
        const engine::Point p = restart->localToContent();
        tapAt(p.x, p.y);
        advance(400);
        EXPECT_EQ(s.getlevelstatus().status, "playing");
        EXPECT_EQ(s.getlevelstatus().levelid, 1);
        EXPECT_EQ(s.getlevelstatus().scorebuffer, 0);
        EXPECT_EQ(board().getlevelstatus().status, "");
    }
}

// The completion panel's art, skins/optionsback.png (600 x 860, drawn 300 x 450 from x 10): its face starts
// 52.65 pixels in and the cobweb in each upper corner spreads 79.15 pixels across it, 78.4 of them along its
// flattest thread, so in content points the webs end at x 10 + (52.65 + 78.4) / 2 = 75.5 and at 244.5.
constexpr double kLeftWebEnd = 75.5, kRightWebEnd = 244.5;

TEST_F(RevisionTest, TheCompletionTitleFitsBetweenTheCobwebsAndTheStatisticsEndAboveTheButtons) {
    struct Case {
        Scene scene;
        const char* mode;
        int id;
        const char* title;
    };
    const Case cases[] = {
        {kBoard, "3", 2, "Medium Level-2 completed"},   {kBoard, "5", 60, "Expert Level-60 completed"},
        {kBoard, "1", 1, "Relax Level-1 completed"},    {kCopy2, "3", 2, "MEDIUM Level-2 completed"},
        {kCopy2, "3", 60, "MEDIUM Level-60 completed"}, {kCopy, "5", 60, "EXPERT Level-60 completed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TearDown();
        SetUp();
        board();
        level& s = scene(c.scene);
        std::vector<LevelRecord> table(static_cast<std::size_t>(c.id), plainLevel(-1, -1, 2000));
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i].id = std::to_string(i + 1);
        s.settable(table);
        startAndPlay(s, c.mode, c.id);
        playOut(s, 300);
        ASSERT_EQ(s.getlevelstatus().status, "completed");
        advance(2800 + 700 + 6 * 300 + 1000);  // the tilt and spins, the panel, the six ticks, the roll

        auto title = s.endpanel()->child(3).as<engine::Text>();
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), c.title);
        const engine::Bounds t = title->contentBounds();
        EXPECT_GE(t.xMin, kLeftWebEnd);
        EXPECT_LE(t.xMax, kRightWebEnd);
        EXPECT_GE(title->size(), 17);  // still a heading beside the 18-point score line
        EXPECT_DOUBLE_EQ(title->y, -180);

        std::vector<engine::Bounds> buttonTops, bonusLines;
        engine::DisplayHandle stats;
        for (const auto& child : s.endpanel()->children()) {
            const ObjectFields* f = findFields(*child);
            if (f && f->isbutton) buttonTops.push_back(child->contentBounds());
            if (auto* text = dynamic_cast<const engine::Text*>(child.get());
                text && text->text().rfind("LEVEL STATISTICS", 0) == 0)
                stats = child->handle();
            if (auto* line = dynamic_cast<const engine::Group*>(child.get());
                line && line->numChildren() == 3)
                bonusLines.push_back(child->contentBounds());
        }
        ASSERT_FALSE(buttonTops.empty());
        ASSERT_EQ(bonusLines.size(), 1u);  // the score goal's
        if (c.scene == kBoard) {
            EXPECT_FALSE(stats);
            continue;
        }
        ASSERT_TRUE(stats);
        const engine::Bounds block = stats->contentBounds();
        for (const engine::Bounds& button : buttonTops)
            EXPECT_LE(block.yMax, button.yMin);
        // The block stays below the bonus lines: four of them, the most a level has, end at y 225.5, and the
        // rate banner 50 points under the last, with its 2-point stroke, at 276.5.
        EXPECT_GE(block.yMin, bonusLines[0].yMax);
        EXPECT_GE(block.yMin, 276.5);
    }
}

TEST_F(RevisionTest, EachRevisionEndsALevelOfItsOwnTableInItsGameOverPanel) {
    // `level - Copy` runs out of time on a timed level, `level - Copy (2)` out of moves on one without a
    // clock.
    struct Case {
        Scene scene;
        TableRevision table;
        int levelid;
        const char* message;
    };
    for (const Case c : {Case{kCopy2, TableRevision::copy2, 11, "YOU RAN OUT OF SWAPS."},
                         Case{kCopy, TableRevision::copy, 2, "YOU RAN OUT OF TIME."}}) {
        SCOPED_TRACE(c.scene);
        TearDown();
        SetUp();
        level& s = scene(c.scene);
        s.settable(currentForm(c.table));
        startAndPlay(s, "3", c.levelid);
        const int expires = s.currentlevel().expires;
        if (expires > 0)
            advance(1000.0 * expires + 2000);
        else
            playOut(s, 200);
        ASSERT_EQ(s.getlevelstatus().status, "gameover");
        const std::vector<std::string> texts = textsUnder(*s.endpanel());
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[0], c.message);
        auto message = s.endpanel()->child(3).as<engine::Text>();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->fill, (engine::Color{0.8f, 0, 0, 1}));
        EXPECT_EQ(message->size(), 20);
        EXPECT_EQ(texts[1], "MEDIUM Level - " + std::to_string(c.levelid));
        if (expires > 0) {
            EXPECT_EQ(textsUnder(*s.hudbox(HudBox::timeleft)).at(0), "EXPIRED");
        } else {
            EXPECT_EQ(s.currentlevel().movesleft, 0);
            // The warnings of the last moves turned the box red and its label itself yellow.
            auto box = s.hudbox(HudBox::movesleft);
            ASSERT_EQ(box->numChildren(), 3);
            EXPECT_EQ(box->child(1)->fill, (engine::Color{1, 0, 0, 1}));
            EXPECT_EQ(box->child(3)->fill, (engine::Color{1, 1, 0, 1}));
            EXPECT_EQ(box->child(3).as<engine::Text>()->text(), "Moves Left");
        }
        EXPECT_EQ(buttons(s), (std::vector<std::string>{"home", "level", "restart", "fb"}));
        EXPECT_EQ(game_->get<gameconfig>().openLevelMenuStats().progress("3", c.levelid).score, 0);
    }
}

}  // namespace
}  // namespace wf
