/*
 * Checks the engine's JSON layer through three calls: parseJson on text, dumpJson back to text and
 * readJsonFile on a path. The two reading calls return a result that tests as true when it holds a
 * value and otherwise carries an error string, so the tests look at the value on success and
 * search the error for a telling phrase on failure. Text cases run from tables, with SCOPED_TRACE
 * naming the failing row. The file tests first build real files, links and a FIFO in a
 * ScratchFolder, which is removed when the test ends.
 */
#include "engine/net/json.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "scratch_folder.hpp"

namespace {

using engine::Json;
using wftest::ScratchFolder;
using wftest::writeFile;

TEST(Json, KeepsKeyOrderThroughParseAndDump) {
    // Stored files are compared and edited by hand; a sorted rewrite would reshuffle them on every save.
    const std::string text = R"({"zeta":1,"alpha":{"b":true,"a":null},"mid":[3,"x"]})";
    const auto parsed = engine::parseJson(text);
    ASSERT_TRUE(parsed) << parsed.error;
    EXPECT_EQ(engine::dumpJson(*parsed.value), text);
    // Iteration order is checked apart from the dump: a map sorted by key would begin with "alpha"
    // here.
    EXPECT_EQ(parsed.value->begin().key(), "zeta");
}

TEST(Json, BadTextComesBackAsAnErrorNamingTheFault) {
    struct Case {
        const char* text;
        const char* expectInError;
    };
    // Columns count from 1. In {"a": 1,} the brace is column 1, the key takes 2 to 4, the colon is
    // 5, the space 6, the number 7 and the comma 8, so the closing brace that cannot follow a
    // comma is column 9.
    const Case cases[] = {
        {"", "unexpected end of input"},
        {"   ", "unexpected end of input"},
        {"{\"a\": 1,}", "line 1, column 9"},
        {"{\n  \"a\": ,\n}", "line 2"},
        {"[1 2]", "expected ']'"},
        {"nul", "invalid literal"},
        {"{} trailing", "expected end of input"},
        {"\"bad \xff byte\"", "invalid string"},
        {"<html>503</html>", "invalid literal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = engine::parseJson(c.text);
        EXPECT_FALSE(result.value.has_value());
        EXPECT_NE(result.error.find(c.expectInError), std::string::npos) << result.error;
    }
}

TEST(Json, ScalarsAndEmptyContainersAreValues) {
    // A promotion file that is valid JSON but not an object is the caller's case to reject, not a parse
    // error.
    for (const char* text : {"0", "\"text\"", "null", "[]", "{}", " \n true \n"}) {
        SCOPED_TRACE(text);
        const auto result = engine::parseJson(text);
        EXPECT_TRUE(result) << result.error;
        EXPECT_TRUE(result.error.empty());
    }
}

// Wraps inside in depth pairs of brackets: nested(2, '[', ']', "1") gives [[1]]. An empty inside
// leaves the innermost container empty, which still counts as a level.
std::string nested(std::size_t depth, char open, char close, const std::string& inside) {
    return std::string(depth, open) + inside + std::string(depth, close);
}

TEST(Json, NestingPastTheDepthLimitIsRefusedAndEverythingWithinItCopiesAndDumps) {
    // Past the limit a value would crash the recursive copy and dump; within it both must still work.
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    // Taking the limit from the engine keeps the rows on either side of the boundary if the
    // constant changes; the phrase with 64 in it further down would have to change along with it.
    const std::size_t limit = engine::kMaxJsonDepth;
    const Case cases[] = {
        {"arrays at the limit", nested(limit, '[', ']', "1"), true},
        {"arrays one past", nested(limit + 1, '[', ']', ""), false},
        {"objects at the limit",
         [&] {
             std::string t;
             // Starts at 1 because the {} added after the loop is itself a level: with a limit of
             // 64, 63 wrappers and the empty object make exactly 64.
             for (std::size_t i = 1; i < limit; ++i)
                 t += "{\"k\":";
             return t + "{}" + std::string(limit - 1, '}');
         }(),
         true},
        {"objects one past",
         [&] {
             std::string t;
             // Starts at 0, so all 64 levels are wrappers and the empty array inside them is level
             // 65. Arrays and objects therefore have to share one depth count for this row to be
             // refused.
             for (std::size_t i = 0; i < limit; ++i)
                 t += "{\"k\":";
             return t + "[]" + std::string(limit, '}');
         }(),
         false},
        {"a deep member of a wide object", "{\"a\":1,\"deep\":" + nested(limit, '[', ']', "") + "}", false},
        {"very deep", nested(200000, '[', ']', ""), false},
        {"very deep and cut short", std::string(120000, '['), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = engine::parseJson(c.text);
        // ASSERT rather than EXPECT, because an accepted row goes on to dereference the value.
        ASSERT_EQ(result.value.has_value(), c.accepted) << result.error;
        if (!c.accepted) {
            EXPECT_NE(result.error.find("nested deeper than 64"), std::string::npos) << result.error;
            continue;
        }
        const Json copy = *result.value;
        EXPECT_EQ(copy, *result.value);
        // A byte-for-byte match works only because the accepted texts are written without spaces,
        // as dumpJson writes them by default.
        EXPECT_EQ(engine::dumpJson(copy), c.text);
    }
}

TEST(Json, FileReadTellsMissingFromFolderFromNotJson) {
    ScratchFolder folder;
    writeFile(folder / "good.json", R"({"music":"on","sound":"off"})");
    writeFile(folder / "broken.json", R"({"music":"on",)");
    writeFile(folder / "empty.json", "");
    std::filesystem::create_directory(folder / "folder.json");
    std::filesystem::create_directory_symlink(folder / "folder.json", folder / "link.json");
    // The target gone.json is not created, so the link itself exists but leads nowhere. That is
    // reported as a failure to open, apart from the "no such file" of a name that is not there at
    // all.
    std::filesystem::create_symlink(folder / "gone.json", folder / "dangling.json");
    ASSERT_EQ(::mkfifo((folder / "fifo.json").c_str(), 0600), 0);
    // Valid JSON either way; only the size decides.
    const std::string atLimit = "{}" + std::string(engine::kMaxJsonFileBytes - 2, ' ');
    // The two braces and 1048574 spaces make exactly 1048576 bytes, which is still accepted; the
    // one extra space in huge.json takes it over the limit.
    writeFile(folder / "at-limit.json", atLimit);
    writeFile(folder / "huge.json", atLimit + " ");

    for (const char* name : {"good.json", "at-limit.json"}) {
        SCOPED_TRACE(name);
        const auto good = engine::readJsonFile(folder / name);
        ASSERT_TRUE(good) << good.error;
        EXPECT_TRUE(good.value->is_object());
    }
    EXPECT_EQ((*engine::readJsonFile(folder / "good.json").value)["sound"], "off");

    struct Case {
        const char* name;
        const char* expectInError;
    };
    const Case cases[] = {
        {"missing.json", "no such file"},
        {"folder.json", "is a directory"},
        {"link.json", "is a directory"},
        {"dangling.json", "cannot open"},
        // A FIFO would block the reader until someone writes into it.
        {"fifo.json", "is not a regular file"},
        {"huge.json", "is larger than 1048576 bytes"},
        {"broken.json", "parse error"},
        {"empty.json", "unexpected end of input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = engine::readJsonFile(folder / c.name);
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find(c.expectInError), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.name), std::string::npos) << "the error should name the file";
    }
}

TEST(Json, FileWithoutReadPermissionIsAnError) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    ScratchFolder folder;
    writeFile(folder / "locked.json", "{}");
    // The permissions go after the write, which needs them. Removing the file at the end still
    // works, since on POSIX that depends on the folder's permissions and not on the file's.
    std::filesystem::permissions(folder / "locked.json", std::filesystem::perms::none);
    const auto result = engine::readJsonFile(folder / "locked.json");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("cannot open"), std::string::npos) << result.error;
}

TEST(Json, DumpIndentsOnRequestAndNeverThrowsOnBrokenText) {
    Json value = Json::object();
    // The literal is split because a hex escape takes every hex digit that follows, and b is one:
    // written together, \xffb would be a single escape too large for a char.
    value["name"] =
        "a\xff"
        "b";  // not UTF-8: only reachable by building a value by hand
    std::string out;
    ASSERT_NO_THROW(out = engine::dumpJson(value));
    // The lone 0xFF byte comes out as EF BF BD, the UTF-8 form of the replacement character
    // U+FFFD, and the letters around it are kept.
    EXPECT_EQ(out,
              "{\"name\":\"a\xEF\xBF\xBD"
              "b\"}");

    Json nested = {{"k", {1, 2}}};
    EXPECT_EQ(engine::dumpJson(nested, 2), "{\n  \"k\": [\n    1,\n    2\n  ]\n}");
}

}  // namespace
