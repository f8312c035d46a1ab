// The soak: the bot plays every level of the table in the medium and the expert mode, up to 200 moves each,
// on a headless game of its own, and the level must neither crash nor stop taking moves for a minute of
// virtual time while it is still running. One ctest case per level and mode, so `ctest -j` spreads them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "tools/bot/bot.hpp"

namespace wf::bot {

void PrintTo(Outcome outcome, std::ostream* out) {
    *out << outcomeName(outcome);
}

namespace {

// Level and mode pairs that still soft-lock for a reason being mended elsewhere, each with that reason. The
// case is skipped, and named, until the mend lands.
struct KnownFailure {
    int level;
    const char* mode;
    const char* reason;
};
const std::vector<KnownFailure> kKnownFailures = {};

#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers a move costs many times its plain time; a shorter soak still walks every level.
constexpr int kMoves = 60;
#else
constexpr int kMoves = 200;
#endif

class Soak : public ::testing::TestWithParam<std::tuple<int, std::string>> {};

TEST_P(Soak, PlaysWithoutASoftLock) {
    const auto& [number, mode] = GetParam();
    for (const KnownFailure& known : kKnownFailures)
        if (known.level == number && mode == known.mode) GTEST_SKIP() << known.reason;
    PlayOptions options;
    options.level = number;
    options.mode = mode;
    options.seed = static_cast<unsigned>(number);
    options.maxMoves = kMoves;
    const PlayResult result = playHeadless(options, WF_ASSETS_DIR);
    EXPECT_NE(result.outcome, Outcome::softlock) << result.detail << " after " << result.moves << " moves";
    // Every level takes moves: one that ends before the first would be a level nobody can play.
    EXPECT_GT(result.moves, 0) << outcomeName(result.outcome);
}

INSTANTIATE_TEST_SUITE_P(Levels, Soak,
                         ::testing::Combine(::testing::Range(1, 61), ::testing::Values("3", "5")),
                         [](const ::testing::TestParamInfo<Soak::ParamType>& param) {
                             return "level" + std::to_string(std::get<0>(param.param)) + "_mode" +
                                    std::get<1>(param.param);
                         });

}  // namespace
}  // namespace wf::bot
