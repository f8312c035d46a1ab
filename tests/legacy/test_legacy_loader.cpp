// The network level loader and its table reader: well-formed tables read as data, hostile and broken text
// refused with the place where reading stopped, and the fetch from a loopback server: a whole level table,
// a missing file, an answer too big, a server too slow and one that is not there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game.hpp"
#include "engine/core/log.hpp"
#include "engine/net/loopback_server.hpp"
#include "legacy/loadlevelweb.hpp"
#include "legacy/oldlevels.hpp"
#include "legacy/tablereader.hpp"
#include "support/game_fixture.hpp"

namespace wf {
namespace {

using namespace std::chrono_literals;

// Tables inside one another, the outermost counted as the first level: nested(3) is {{{}}}.
std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '{') +
           std::string(static_cast<std::size_t>(depth), '}');
}

// A flat list in which a comma follows each entry, the last one too: listOf(3) is {1,1,1,}.
std::string listOf(std::size_t entries) {
    std::string text = "{";
    for (std::size_t i = 0; i < entries; ++i)
        text += "1,";
    return text + "}";
}

TEST(TableReader, ReadsTheNotationAsData) {
    const DataTableResult read = readDataTable(R"(
        {
          { id = "1", boardsize = {9, 11}, parrot = {nil, nil, {}, {}},
            pest = {0, 0, 0}, movesleft = -1, },
          {id="2",jelly={{13,2},{14,3}},scorecap=40000}
        }
    )");
    ASSERT_TRUE(read) << read.error;
    // Entries without a name go to list in their order and named ones go to fields. at() counts
    // positions from 1 and gives null past the end, as the last check shows; field() gives null
    // for a name that is not there.
    const DataValue& levels = *read.table;
    ASSERT_EQ(levels.list.size(), 2u);
    EXPECT_TRUE(levels.fields.empty());

    const DataValue& first = *levels.at(1);
    EXPECT_EQ(first.field("id")->text, "1");
    EXPECT_EQ(first.field("boardsize")->at(2)->number, 11);
    EXPECT_EQ(first.field("movesleft")->number, -1);
    const DataValue& parrot = *first.field("parrot");
    // The position has to be kept because the parrot entry is read by place: if nil were dropped,
    // the third value would move to the first place.
    ASSERT_EQ(parrot.list.size(), 4u) << "nil keeps its list position";
    EXPECT_TRUE(parrot.at(1)->isNil());
    EXPECT_TRUE(parrot.at(2)->isNil());
    EXPECT_TRUE(parrot.at(3)->isTable());
    EXPECT_TRUE(parrot.at(4)->list.empty());
    EXPECT_EQ(first.field("crawler"), nullptr) << "a field the text does not name is absent";

    const DataValue& second = *levels.at(2);
    EXPECT_EQ(second.field("jelly")->at(2)->at(2)->number, 3);
    EXPECT_EQ(second.field("scorecap")->number, 40000);
    EXPECT_EQ(levels.at(3), nullptr);
}

TEST(TableReader, SmallTablesReadAsWritten) {
    struct Case {
        const char* text;
        std::size_t positions, fields;
    };
    // Positions and names are counted apart, so {1, a = 2, 3} has two positions and one field. A
    // named nil leaves no field, while a nil without a name still takes a position, so {a = nil,
    // nil} gives one and none. The long number is the largest a signed 64-bit integer can hold.
    const Case cases[] = {
        {"{}", 0, 0},
        {"  \t\n{ }\r\n", 0, 0},
        {"{1,}", 1, 0},
        {"{1, a = 2, 3}", 2, 1},
        {"{a = 1, a = 2}", 0, 1},
        {"{a = nil, nil}", 1, 0},
        {"{\"\", \"Wolf's Bane\", -0, 9223372036854775807}", 4, 0},
        {"{_x1 = {}, B_2 = \"{not a table}\"}", 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DataTableResult read = readDataTable(c.text);
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(read.table->list.size(), c.positions);
        EXPECT_EQ(read.table->fields.size(), c.fields);
    }
    EXPECT_EQ(readDataTable("{a = 1, a = 2}").table->field("a")->number, 2)
        << "the last value of a name holds";
    EXPECT_EQ(readDataTable("{B_2 = \"{not a table}\"}").table->field("B_2")->text, "{not a table}");
}

TEST(TableReader, RefusesAnythingButOneTableOfData) {
    struct Case {
        const char* what;
        std::string text;
        // Only a part is compared, so the wording around it can change without breaking the test.
        const char* reason;  // a part of the error
    };
    // Code is refused by the grammar itself: a bare word is no value, so a call or a function
    // stops the reader at its first name and nothing is run. A comment fails at its minus signs,
    // as no digit follows the first. The number too large is one above the largest signed 64-bit
    // integer, and must be refused, not wrapped round.
    const Case cases[] = {
        {"empty", "", "no table"},
        {"only spaces", "  \n ", "no table"},
        {"two tables", "{}{}", "after the table"},
        {"text after the table", "{} x", "after the table"},
        {"a chunk that returns", "return {}", "'{'"},
        {"a call in a field", "{ x = os.execute(\"rm -rf /\") }", "expected a value"},
        {"a call as an entry", "{ print(\"hi\") }", "is not a value"},
        {"a function", "{ function() end }", "is not a value"},
        {"arithmetic", "{ 1 + 2 }", "',' or '}'"},
        {"concatenation", "{ \"a\" .. \"b\" }", "',' or '}'"},
        {"a variable", "{ a = b }", "expected a value"},
        {"a boolean", "{ a = true }", "expected a value"},
        {"a comment", "{ -- note\n 1 }", "minus sign"},
        {"a bracketed key", "{ [1] = 2 }", "expected a value"},
        {"a fraction", "{ 1.5 }", "not a whole number"},
        {"hexadecimal", "{ 0x10 }", "not a whole number"},
        {"a sign alone", "{ - }", "minus sign"},
        {"a number too large", "{ 9223372036854775808 }", "too large"},
        {"an open text", "{ \"unclosed }", "never closed"},
        {"an escape", "{ \"a\\\"b\" }", "backslash"},
        {"a line break in a text", "{ \"a\nb\" }", "control character"},
        {"a missing comma", "{ 1 2 }", "',' or '}'"},
        {"a lone comma", "{ , }", "expected a value"},
        {"nil as a name", "{ nil = 1 }", "cannot name"},
        {"a semicolon", "{ 1; 2 }", "',' or '}'"},
        {"unclosed", "{ {1, 2}, ", "the end of the file"},
        {"a stray closing brace", "}", "'{'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DataTableResult read = readDataTable(c.text);
        // A failed read gives no table at all, so entries read before the error cannot be taken
        // for a whole table.
        EXPECT_FALSE(read.table.has_value());
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
        // Searching backwards from position 0 can only match at the very start, so this checks
        // that the message begins with its place.
        EXPECT_EQ(read.error.rfind("line ", 0), 0u) << read.error;
    }
}

TEST(TableReader, ErrorsNameTheLineAndColumnWhereReadingStopped) {
    const DataTableResult read = readDataTable("{\n  1,\n  x = y\n}");
    EXPECT_EQ(read.error.substr(0, 18), "line 3, column 7: ") << read.error;
}

TEST(TableReader, EnforcesItsLimits) {
    // Small limits keep the texts short. The pairs below sit on each side of a limit, so a check
    // that is off by one fails in one of them.
    const TableLimits limits{.maxBytes = 4096, .maxDepth = 8, .maxEntries = 100, .maxText = 16};
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        const char* reason;
    };
    // Depth counts the outer table, so nested(8) just passes. The 2000 levels must give the same
    // error as nine, because the reader stops at the limit and does not follow the braces down.
    // Text length leaves out the quotes, and the same limit covers names. The big file is 4098
    // bytes: two braces around 4096 spaces.
    const Case cases[] = {
        {"as deep as allowed", nested(8), true, ""},
        {"one level too deep", nested(9), false, "deeper than 8"},
        {"far too deep", nested(2000), false, "deeper than 8"},
        {"as many entries as allowed", listOf(100), true, ""},
        {"one entry too many", listOf(101), false, "more than 100 entries"},
        {"as long a text as allowed", "{\"" + std::string(16, 'a') + "\"}", true, ""},
        {"a text too long", "{\"" + std::string(17, 'a') + "\"}", false, "longer than 16"},
        {"a name too long", "{" + std::string(17, 'n') + " = 1}", false, "longer than 16"},
        {"a file too big", "{" + std::string(4096, ' ') + "}", false, "more than the 4096"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DataTableResult read = readDataTable(c.text, limits);
        EXPECT_EQ(read.table.has_value(), c.ok) << read.error;
        if (!c.ok) {
            EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
        }
    }
}

// A level table written out in the notation, as the maker would put it on the server.
std::string writeTable(const std::vector<OldLevelRecord>& records) {
    // Writes a comma after each number, as in {3,7,}, which the reader accepts; an empty vector
    // gives {}.
    auto list = [](const std::vector<int>& cells) {
        std::string out = "{";
        for (int c : cells)
            out += std::to_string(c) + ",";
        return out + "}";
    };
    // A negative number stands for no value and is written as nil, which keeps the later parts of
    // the parrot entry in their places.
    auto maybe = [](int n) { return n < 0 ? std::string("nil") : std::to_string(n); };
    std::string out = "{\n";
    for (const OldLevelRecord& r : records) {
        // The board and tile sizes are fixed text and do not come from the record.
        out += "  {\n    id = \"" + r.id + "\",\n    boardsize = {9, 11}, tilesize = {34, 34},\n";
        out += "    blackhole = " + list(r.blackhole) + ",\n    jelly = {";
        for (const JellyCell& j : r.jelly)
            out += "{" + std::to_string(j.cell) + ", " + std::to_string(j.layers) + "}, ";
        out += "},\n    ing = " + list(r.ing) + ", twirl = " + list(r.twirl) + ", icing = " + list(r.icing) +
               ", lock = " + list(r.lock) + ", mystery = " + list(r.mystery) + ", worm = " + list(r.worm) +
               ",\n    key = {" + list(r.key.keyholes) + ", " + list(r.key.keys) +
               "}, bomb = " + list(r.bomb) + ", bear = " + list(r.bear) + ",\n    parrot = {" +
               maybe(r.parrot.start) + ", " + maybe(r.parrot.skips) + ", " + list(r.parrot.excluded) + ", " +
               list(r.parrot.included) + "},\n    egg = " + std::to_string(r.egg) + ", orb = {" +
               list(r.orb.orbkey) + ", " + list(r.orb.orbs) + "},\n";
        // A record without a pest gets no pest field at all, so the reader finds it absent and not
        // nil.
        if (r.pest)
            out += "    pest = {" + std::to_string(r.pest->cell) + ", " + std::to_string(r.pest->hits) +
                   ", " + std::to_string(r.pest->seconds) + "},\n";
        out += "    movesleft = " + std::to_string(r.movesleft) + ", expires = " + std::to_string(r.expires) +
               ", scorecap = " + std::to_string(r.scorecap) + "\n  },\n";
    }
    return out + "}\n";
}

// Runs the loader in a started game against a server in the same process, with the log lines
// caught so that a test can count them.
class NetworkLevelLoader : public testing::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // The sink writes into this object's list, so the one it replaces is kept and put back in
        // TearDown; left in place, it would write into a destroyed test.
        previousSink_ = engine::setLogSink([this](std::string_view line) { logged.emplace_back(line); });
    }
    void TearDown() override {
        engine::setLogSink(previousSink_);
        GameTest::TearDown();
    }
    // A game whose maker's server is the loopback server, or `url` when one is given.
    void start(const std::string& url = {}) {
        // The address is put in the options before the game starts. Tests therefore call start()
        // and not startGame(), and give the server its replies afterwards.
        options.serverUrl = url.empty() ? server.url("") : url;
        startGame();
    }
    loadlevelweb& loader() { return game().get<loadlevelweb>(); }
    // The failure, checked to be reported and logged once.
    std::string failure() {
        // Drops the lines of earlier loads, so that the count of one below belongs to this load
        // alone, also when a test calls this in a loop.
        logged.clear();
        const DataTableResult result = loader().load();
        EXPECT_FALSE(result.table.has_value());
        EXPECT_FALSE(result.error.empty());
        // One line for one failure: none would hide it from the log, and two would mean that it is
        // reported in two places.
        EXPECT_EQ(logged.size(), 1u);
        return result.error;
    }

    wftest::LoopbackServer server;
    std::vector<std::string> logged;
    engine::LogSink previousSink_;
};

TEST_F(NetworkLevelLoader, ReadsAWholeLevelTableFromTheServer) {
    start();
    // The game's own old levels are written out in the notation and served, so the test reads a
    // table of real size and shape without a data file.
    const std::vector<OldLevelRecord> records = game().get<levels_orig>().records();
    const std::string text = writeTable(records);
    server.on("/lwrf.txt", wftest::Reply(200, text));
    EXPECT_EQ(loader().url(), server.url("/lwrf.txt"));

    const double before = engine().nowMs();
    const DataTableResult result = loader().load();
    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(logged.empty());
    // The whole table comes with a single request.
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/lwrf.txt"});
    EXPECT_EQ(engine().nowMs(), before) << "the clock stands still while the request blocks";

    ASSERT_EQ(result.table->list.size(), records.size());
    // The table counts from 1 and the records from 0, so at(3) is records[2].
    const DataValue& third = *result.table->at(3);
    EXPECT_EQ(third.field("id")->text, "3");
    EXPECT_EQ(third.field("blackhole")->list.size(), records[2].blackhole.size());
    EXPECT_EQ(third.field("parrot")->at(1)->number, 50);
    EXPECT_EQ(third.field("parrot")->at(4)->list.size(), 4u);
    // The first level's parrot has a negative start, which writeTable turned into nil.
    EXPECT_TRUE(result.table->at(1)->field("parrot")->at(1)->isNil());
    EXPECT_EQ(third.field("scorecap")->number, 45000);
    // writeTable writes no field of this name, so the loader must not add one.
    EXPECT_EQ(third.field("frozen"), nullptr);
}

TEST_F(NetworkLevelLoader, ReturnsATableOfOtherContentAsRead) {
    start();
    server.on("/lwrf.txt", wftest::Reply(200, "{ greeting = \"not levels\" }"));
    // The loader checks the notation and not the meaning: any readable table is a success. A
    // caller must look for the level fields itself before it uses them.
    const DataTableResult result = loader().load();
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.table->field("greeting")->text, "not levels");
}

TEST_F(NetworkLevelLoader, RefusesWhatTheServerShouldNotHaveSent) {
    start();
    struct Case {
        const char* what;
        wftest::Reply reply;
        const char* reason;
    };
    // The first three replies arrive whole and are refused by the table reader. The next two hold
    // 300 KB of spaces and are stopped by the fetch, as the words of the error show; the one
    // without a length can only be found too big while its bytes come in. The last has a body that
    // would read as an empty table, so it is the status that refuses it.
    const Case cases[] = {
        {"code", wftest::Reply(200, "{ os.remove(\"levels.json\") }"), "is not a value"},
        {"broken syntax", wftest::Reply(200, "{ {id = \"1\", }"), "the end of the file"},
        {"too deep", wftest::Reply(200, nested(64)), "deeper than"},
        {"too big", wftest::Reply(200, "{" + std::string(300 * 1024, ' ') + "}"), "larger than allowed"},
        {"too big without a length",
         wftest::Reply(200, "{" + std::string(300 * 1024, ' ') + "}").framed(wftest::Framing::untilClose),
         "larger than allowed"},
        {"a server error", wftest::Reply(500, "{}"), "answered 500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round gives the same path a new reply, so the cases can share one server and one
        // game.
        server.on("/lwrf.txt", c.reply);
        const std::string error = failure();
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(NetworkLevelLoader, AMissingFileIsA404) {
    start();
    // No reply was set for the path, so the server answers 404 by itself. The log line must also
    // name the full address that was asked for.
    const std::string error = failure();
    EXPECT_NE(error.find("answered 404"), std::string::npos) << error;
    EXPECT_NE(logged.front().find(server.url("/lwrf.txt")), std::string::npos) << logged.front();
}

TEST_F(NetworkLevelLoader, ASlowServerRunsIntoTheTimeOut) {
    start();
    server.on("/lwrf.txt", wftest::Reply(200, "{}").after(5s));
    // Set before the load, and far below the server's five seconds, so the test ends by the
    // loader's own limit and does not wait for the answer.
    loader().setTimeout(200ms);
    const std::string error = failure();
    EXPECT_NE(error.find("timed out"), std::string::npos) << error;
}

TEST_F(NetworkLevelLoader, AServerThatIsNotThereCannotBeReached) {
    // Stays in scope until the load is over, as the address below is built from its port.
    wftest::ClosedPort closed;
    start("http://127.0.0.1:" + std::to_string(closed.port()));
    const std::string error = failure();
    EXPECT_NE(error.find("cannot be reached"), std::string::npos) << error;
}

}  // namespace
}  // namespace wf
