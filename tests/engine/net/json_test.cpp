#include "engine/net/json.hpp"

#include <gtest/gtest.h>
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
    EXPECT_EQ(parsed.value->begin().key(), "zeta");
}

TEST(Json, BadTextComesBackAsAnErrorNamingTheFault) {
    struct Case {
        const char* text;
        const char* expectInError;
    };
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

TEST(Json, FileReadTellsMissingFromFolderFromNotJson) {
    ScratchFolder folder;
    writeFile(folder / "good.json", R"({"music":"on","sound":"off"})");
    writeFile(folder / "broken.json", R"({"music":"on",)");
    writeFile(folder / "empty.json", "");
    std::filesystem::create_directory(folder / "folder.json");

    const auto good = engine::readJsonFile(folder / "good.json");
    ASSERT_TRUE(good) << good.error;
    EXPECT_EQ((*good.value)["sound"], "off");

    struct Case {
        const char* name;
        const char* expectInError;
    };
    const Case cases[] = {
        {"missing.json", "no such file"},
        {"folder.json", "is a directory"},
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
    std::filesystem::permissions(folder / "locked.json", std::filesystem::perms::none);
    const auto result = engine::readJsonFile(folder / "locked.json");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("cannot open"), std::string::npos) << result.error;
}

TEST(Json, DumpIndentsOnRequestAndNeverThrowsOnBrokenText) {
    Json value = Json::object();
    value["name"] =
        "a\xff"
        "b";  // not UTF-8: only reachable by building a value by hand
    std::string out;
    ASSERT_NO_THROW(out = engine::dumpJson(value));
    EXPECT_EQ(out,
              "{\"name\":\"a\xEF\xBF\xBD"
              "b\"}");

    Json nested = {{"k", {1, 2}}};
    EXPECT_EQ(engine::dumpJson(nested, 2), "{\n  \"k\": [\n    1,\n    2\n  ]\n}");
}

}  // namespace
