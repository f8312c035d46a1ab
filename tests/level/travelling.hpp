// Every field that travels with a piece, written out here by hand and apart from the game's own list, so a
// test can load a record with a value of its own in each field and name the one that did not arrive.
#pragma once

#include <string>

#include "level/boardmodel.hpp"

namespace wf::test {

struct TravellingField {
    const char* name;
    int (*get)(const TravellingFields&);  // the field as a number: a code's character, a count, a flag
    bool code;                            // a one-letter code, shown in the state as a string
};

inline const TravellingField kTravellingFields[] = {
    {"ctypeid", [](const TravellingFields& f) -> int { return f.ctypeid; }, true},
    {"special", [](const TravellingFields& f) -> int { return f.special; }, true},
    {"eng", [](const TravellingFields& f) -> int { return f.eng; }, true},
    {"istwirl", [](const TravellingFields& f) -> int { return f.istwirl; }, true},
    {"isicing", [](const TravellingFields& f) -> int { return f.isicing; }, true},
    {"islock", [](const TravellingFields& f) -> int { return f.islock; }, true},
    {"ismystery", [](const TravellingFields& f) -> int { return f.ismystery; }, true},
    {"iskey", [](const TravellingFields& f) -> int { return f.iskey; }, true},
    {"iskeyhole", [](const TravellingFields& f) -> int { return f.iskeyhole; }, true},
    {"isbear", [](const TravellingFields& f) -> int { return f.isbear; }, true},
    {"isegg", [](const TravellingFields& f) -> int { return f.isegg; }, true},
    {"isparrot", [](const TravellingFields& f) -> int { return f.isparrot; }, true},
    {"isorb", [](const TravellingFields& f) -> int { return f.isorb; }, true},
    {"isorbkey", [](const TravellingFields& f) -> int { return f.isorbkey; }, true},
    {"isworm", [](const TravellingFields& f) -> int { return f.isworm; }, false},
    {"ispest", [](const TravellingFields& f) -> int { return f.ispest; }, false},
    {"iscrawler", [](const TravellingFields& f) -> int { return f.iscrawler; }, false},
    {"isfrozen", [](const TravellingFields& f) -> int { return f.isfrozen; }, false},
    {"isimmune", [](const TravellingFields& f) -> int { return f.isimmune; }, false},
};

// Two records, `which` 0 or 1, that differ in every field: the first has every field set, the second all but
// its special and its immunity. Swapped, they make no combination (only the first carries a special), and
// both are slimed, so neither joins a run.
inline TravellingFields loadedRecord(int which) {
    TravellingFields f;
    const bool first = which == 0;
    f.ctypeid = first ? 'e' : 'f';
    f.special = first ? specials::linecandy : specials::none;
    f.eng = first ? 'a' : 'b';
    f.istwirl = first ? '1' : '2';
    f.isicing = first ? '1' : '2';
    f.islock = first ? '1' : '2';
    f.ismystery = first ? 'm' : 'n';
    f.iskey = first ? '1' : '2';
    f.iskeyhole = first ? 'c' : 'd';
    f.isbear = first ? 'b' : 'c';
    f.isegg = first ? '1' : '2';
    f.isparrot = first ? '1' : '2';
    f.isorb = first ? 't' : 'u';
    f.isorbkey = first ? '1' : '2';
    f.isworm = first ? 2 : 3;
    f.ispest = first ? 4 : 5;
    f.iscrawler = first ? 6 : 7;
    f.isfrozen = first ? 1 : 2;
    f.isimmune = first;
    return f;
}

}  // namespace wf::test
