/*
 * Parses a table notation into DataValue trees by recursive descent. readDataTable checks the size
 * and starts a Reader, whose methods share one position that moves forward through the text:
 * readTable loops over entries, readEntry tells fields from list values, and readValue picks the
 * reader for a value and goes back into readTable for a nested one. A failure travels up as a
 * ReadError holding a byte offset, and only fail turns it into a line and column.
 */
#include "legacy/tablereader.hpp"

#include <limits>

namespace wf {

const DataValue* DataValue::at(std::size_t position) const {
    // Position 0 has to be refused as well, since the subtraction below would wrap around.
    if (position < 1 || position > list.size()) return nullptr;
    return &list[position - 1];
}

const DataValue* DataValue::field(std::string_view name) const {
    // A linear search is enough to be exact, because readEntry keeps at most one field of a name.
    for (const auto& [key, value] : fields)
        if (key == name) return &value;
    return nullptr;
}

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isNameChar(char c) {
    return isNameStart(c) || isDigit(c);
}

// A short, printable picture of what stands at the place reading stopped.
std::string sample(std::string_view rest) {
    std::string out;
    for (char c : rest.substr(0, 12)) {
        if (c == '\n' || c == '\r') break;
        // Plain char may be signed, so the byte is widened as unsigned before the comparison.
        // Bytes outside printable ASCII show as '?', one for each byte of a UTF-8 character.
        const auto u = static_cast<unsigned char>(c);
        out.push_back(u >= 0x20 && u < 0x7f ? c : '?');
    }
    return out;
}

// A failed read; the reader stops at the first one.
struct ReadError {
    std::size_t offset;
    std::string what;
};

// Holds a view of the text and a reference to the limits, so both must outlive it. It serves for
// one readAll, as the position is never reset.
class Reader {
  public:
    Reader(std::string_view text, const TableLimits& limits) : text_(text), limits_(limits) {}

    DataTableResult readAll() {
        skipSpace();
        if (atEnd()) return fail(ReadError{pos_, "the file holds no table"});
        if (peek() != '{') return fail(expected("'{' to open the table"));
        DataValue table;
        if (auto e = readTable(table, 1)) return fail(*e);
        skipSpace();
        if (!atEnd()) return fail(ReadError{pos_, "text after the table's closing brace"});
        return {std::move(table), {}};
    }

  private:
    bool atEnd() const { return pos_ >= text_.size(); }
    // Must not be called at the end of the text; callers test atEnd first.
    char peek() const { return text_[pos_]; }
    void skipSpace() {
        while (!atEnd() && isSpace(peek()))
            ++pos_;
    }
    ReadError expected(const std::string& what) const {
        if (atEnd()) return {pos_, "expected " + what + ", found the end of the file"};
        return {pos_, "expected " + what + ", found \"" + sample(text_.substr(pos_)) + "\""};
    }

    DataTableResult fail(const ReadError& e) const {
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < e.offset && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return {std::nullopt,
                "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + e.what};
    }

    // At '{'. Reads through the matching '}'.
    std::optional<ReadError> readTable(DataValue& table, int depth) {
        // Checked before the brace is consumed, so the limit also bounds the recursion. The
        // outermost table has depth 1; with a limit of 8 the ninth nested brace is refused.
        if (depth > limits_.maxDepth)
            return ReadError{pos_, "tables nested deeper than " + std::to_string(limits_.maxDepth)};
        table.kind = DataValue::Kind::table;
        ++pos_;
        std::size_t entries = 0;
        while (true) {
            skipSpace();
            if (atEnd()) return expected("an entry or '}'");
            if (peek() == '}') {
                ++pos_;
                return std::nullopt;
            }
            // Counted before the entry is read, so nil entries and repeated names use up the limit
            // too.
            if (++entries > limits_.maxEntries)
                return ReadError{pos_,
                                 "a table of more than " + std::to_string(limits_.maxEntries) + " entries"};
            if (auto e = readEntry(table, depth)) return e;
            skipSpace();
            if (atEnd()) return expected("',' or '}'");
            // A closing brace is left for the next turn of the loop, which also lets "{1,}" pass.
            // "{1 2}" fails here for want of a comma, and "{,}" fails in readValue.
            if (peek() == ',') {
                ++pos_;
            } else if (peek() != '}') {
                return expected("',' or '}'");
            }
        }
    }

    std::optional<ReadError> readEntry(DataValue& table, int depth) {
        // Anything that cannot begin a name must be a list value. A word needs a look past it,
        // since "=" decides whether it is a field.
        if (!isNameStart(peek())) {
            DataValue value;
            if (auto e = readValue(value, depth)) return e;
            table.list.push_back(std::move(value));
            return std::nullopt;
        }
        const std::size_t start = pos_;
        while (!atEnd() && isNameChar(peek()))
            ++pos_;
        const std::string_view word = text_.substr(start, pos_ - start);
        if (word.size() > limits_.maxText)
            return ReadError{start, "a name longer than " + std::to_string(limits_.maxText) + " characters"};
        skipSpace();
        const bool isField = !atEnd() && peek() == '=';
        if (word == "nil") {
            if (isField) return ReadError{start, "nil cannot name a field"};
            // The nil takes up a position so that later ones keep their numbers: in "{1, nil, 3}"
            // the 3 is at position 3.
            table.list.emplace_back();
            return std::nullopt;
        }
        // A bare word is neither a value nor a field: an expression or a call, which the reader never runs.
        if (!isField)
            return ReadError{start,
                             "\"" + sample(word) + "\" is not a value; expected '=' after a field name"};
        ++pos_;
        skipSpace();
        if (atEnd()) return expected("a value");
        DataValue value;
        if (auto e = readValue(value, depth)) return e;
        std::string name(word);
        // A nil field is an absent one; a repeated name keeps the last value, as the notation means it.
        for (auto it = table.fields.begin(); it != table.fields.end(); ++it) {
            if (it->name == name) {
                table.fields.erase(it);
                break;
            }
        }
        // Since the earlier field was erased, a repeated name moves to the end: "{a=1, b=2, a=3}"
        // gives b, then a with 3. "{a=1, a=nil}" leaves no field.
        if (!value.isNil()) table.fields.push_back({std::move(name), std::move(value)});
        return std::nullopt;
    }

    std::optional<ReadError> readValue(DataValue& value, int depth) {
        const char c = peek();
        if (c == '{') return readTable(value, depth + 1);
        if (c == '"') return readText(value);
        if (c == '-' || isDigit(c)) return readNumber(value);
        if (isNameStart(c)) {
            const std::size_t start = pos_;
            while (!atEnd() && isNameChar(peek()))
                ++pos_;
            if (text_.substr(start, pos_ - start) == "nil") {
                value = DataValue{};
                return std::nullopt;
            }
            // Steps back to the start of the word, so that the error points at it and quotes it.
            pos_ = start;
        }
        return expected("a value (a table, a text, a whole number or nil)");
    }

    std::optional<ReadError> readText(DataValue& value) {
        const std::size_t start = pos_;
        ++pos_;
        std::string text;
        while (true) {
            if (atEnd()) return ReadError{start, "a text that is never closed"};
            const char c = peek();
            if (c == '"') break;
            // No escapes and no line breaks: a text is exactly what stands between its quotation marks.
            if (c == '\\') return ReadError{pos_, "a backslash inside a text"};
            // The cast keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative and
            // being refused.
            if (static_cast<unsigned char>(c) < 0x20)
                return ReadError{pos_, "a control character inside a text"};
            // Tested before the byte is added, so a text of exactly maxText bytes is accepted.
            if (text.size() == limits_.maxText)
                return ReadError{start,
                                 "a text longer than " + std::to_string(limits_.maxText) + " characters"};
            text.push_back(c);
            ++pos_;
        }
        ++pos_;
        value.kind = DataValue::Kind::text;
        value.text = std::move(text);
        return std::nullopt;
    }

    std::optional<ReadError> readNumber(DataValue& value) {
        const std::size_t start = pos_;
        const bool negative = peek() == '-';
        if (negative) ++pos_;
        if (atEnd() || !isDigit(peek())) return ReadError{start, "a minus sign without a whole number"};
        std::int64_t n = 0;
        constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
        while (!atEnd() && isDigit(peek())) {
            const int digit = peek() - '0';
            // Tests the next step without performing it, as signed overflow is undefined. With n
            // at 922337203685477580, a further 7 gives the largest value and passes, while an 8 is
            // refused.
            if (n > (kMax - digit) / 10) return ReadError{start, "a number too large"};
            n = n * 10 + digit;
            ++pos_;
        }
        // Fractions, exponents, hexadecimal and names glued to a number are not whole numbers.
        if (!atEnd() && (isNameChar(peek()) || peek() == '.'))
            return ReadError{start, "\"" + sample(text_.substr(start)) + "\" is not a whole number"};
        value.kind = DataValue::Kind::number;
        // The digits are held to the positive maximum, so negating cannot overflow; the lowest
        // 64-bit value itself is refused as too large.
        value.number = negative ? -n : n;
        return std::nullopt;
    }

    std::string_view text_;
    const TableLimits& limits_;
    std::size_t pos_ = 0;
};

}  // namespace

// The size is checked before any parsing, so an oversized text costs nothing more and its error
// carries no line or column.
DataTableResult readDataTable(std::string_view text, const TableLimits& limits) {
    if (text.size() > limits.maxBytes)
        return {std::nullopt, "the file is " + std::to_string(text.size()) + " bytes, more than the " +
                                  std::to_string(limits.maxBytes) + " allowed"};
    return Reader(text, limits).readAll();
}

}  // namespace wf
