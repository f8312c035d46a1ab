// A reader for the notation the level tables are written in, for tables that come from outside the game: it
// only builds data (nested lists and records of whole numbers and texts) and never runs anything the text
// holds. The notation: a table is written between braces and holds entries separated by commas (a comma may
// follow the last one); an entry is a value alone, the next list position counting from 1, or a field, a name
// of letters, digits and underscores, "=" and a value; a value is a table, a text between double quotation
// marks, a whole number with an optional minus sign, or nil (an empty list position). Spaces, tabs and line
// breaks may stand between any two parts. Anything else, and anything past the limits, is refused with the
// place where reading stopped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

// What a table from outside may be. The shipped tables stay well inside these: some 60 KB, four levels of
// nesting, a hundred entries to a list and texts of a few characters.
struct TableLimits {
    std::size_t maxBytes = 256 * 1024;  // the whole text
    int maxDepth = 8;                   // tables inside tables, the outermost counting 1
    std::size_t maxEntries = 1000;      // entries of one table, list positions and fields together
    std::size_t maxText = 256;          // bytes of one text or field name
};

// One value read from a table: nil, a whole number, a text or a table of list positions and named fields.
struct DataValue {
    enum class Kind { nil, number, text, table };
    // A named field. A type of its own, not a pair: a pair of a type still being defined is not portable
    // (the standard library may ask whether it can be built before the type is complete).
    struct Field;

    Kind kind = Kind::nil;
    std::int64_t number = 0;
    std::string text;
    std::vector<DataValue> list;  // a table's positions 1, 2, ... (nil kept)
    std::vector<Field> fields;    // a table's named fields in the order read

    bool isNil() const { return kind == Kind::nil; }
    bool isNumber() const { return kind == Kind::number; }
    bool isText() const { return kind == Kind::text; }
    bool isTable() const { return kind == Kind::table; }
    // The value at a 1-based list position, or nullptr past the end.
    const DataValue* at(std::size_t position) const;
    // The named field, or nullptr when the table has none of that name.
    const DataValue* field(std::string_view name) const;
};

struct DataValue::Field {
    std::string name;
    DataValue value;
};

// A table, or why there is none.
struct DataTableResult {
    std::optional<DataValue> table;
    std::string error;  // empty when a table was read
    explicit operator bool() const { return table.has_value(); }
};

// Reads `text` as exactly one table (spaces around it allowed). The error names the line and column where
// reading stopped and what was wrong there.
DataTableResult readDataTable(std::string_view text, const TableLimits& limits = {});

}  // namespace wf
