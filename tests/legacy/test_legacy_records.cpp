// A superseded table's record on today's board scene: one that breaks a level rule of the board in use is
// refused before play, as any record from outside the table is. Virtual time only.
#include <gtest/gtest.h>

#include "legacy/oldlevels.hpp"
#include "level/levelrecord.hpp"
#include "tests/level/scenefixture.hpp"

namespace wf {
namespace {

TEST_F(LevelSceneTest, ASupersededRecordThatBreaksALevelRuleIsRefusedBeforePlay) {
    // The second level of the newest superseded table leaves its whole top row live under the HUD in use.
    const LevelRecord superseded = oldLevelTable(TableRevision::copy2)[1].asLevelRecord();
    ASSERT_NO_FATAL_FAILURE(
        expectRefusedBeforePlay({{"a superseded record under the HUD", superseded, "3"}}));
}

}  // namespace
}  // namespace wf
