// Any answer as the network level table: the reader never runs or crashes on it, a refusal says where and
// why, and a table it returns stays within the limits it was given.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "legacy/tablereader.hpp"

namespace {

// The depth of a table, and a check that no table holds more entries than allowed.
int walk(const wf::DataValue& value, const wf::TableLimits& limits) {
    if (!value.isTable()) {
        if (value.isText() && value.text.size() > limits.maxText) __builtin_trap();
        return 0;
    }
    if (value.list.size() + value.fields.size() > limits.maxEntries) __builtin_trap();
    int deepest = 0;
    for (std::size_t i = 1; i <= value.list.size(); ++i)
        deepest = std::max(deepest, walk(*value.at(i), limits));
    for (const auto& field : value.fields) {
        if (field.name.size() > limits.maxText || value.field(field.name) == nullptr) __builtin_trap();
        deepest = std::max(deepest, walk(field.value, limits));
    }
    return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The game's own limits, and tight ones that the fuzzer reaches easily.
    for (const wf::TableLimits& limits :
         {wf::TableLimits{},
          wf::TableLimits{.maxBytes = 512, .maxDepth = 3, .maxEntries = 6, .maxText = 8}}) {
        const wf::DataTableResult read = wf::readDataTable(text, limits);
        if (!read) {
            if (read.error.empty()) __builtin_trap();
            continue;
        }
        if (text.size() > limits.maxBytes || walk(*read.table, limits) > limits.maxDepth) __builtin_trap();
    }
    return 0;
}
