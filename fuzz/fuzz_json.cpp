// Any text through the JSON helper: it never crashes, a refusal always says why, and whatever it accepts
// nests no deeper than the limit, can be copied and dumped, and reads back as the same value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/json.hpp"

namespace {

// How deeply a value nests, the value itself counting 1 when it is an array or object; found without
// recursion, so the check itself cannot overflow the stack.
std::size_t depthOf(const engine::Json& root) {
    std::size_t deepest = 0;
    std::vector<std::pair<const engine::Json*, std::size_t>> todo{{&root, 0}};
    while (!todo.empty()) {
        const auto [value, above] = todo.back();
        todo.pop_back();
        if (!value->is_structured()) continue;
        deepest = std::max(deepest, above + 1);
        for (const engine::Json& child : *value)
            todo.emplace_back(&child, above + 1);
    }
    return deepest;
}

}  // namespace

// The first byte wraps the rest in that many arrays, so depths around the limit are one byte away.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t wrap = data[0];
    const std::string text = std::string(wrap, '[') +
                             std::string(reinterpret_cast<const char*>(data + 1), size - 1) +
                             std::string(wrap, ']');
    const engine::JsonResult parsed = engine::parseJson(text);
    if (!parsed) {
        if (parsed.error.empty()) __builtin_trap();
        return 0;
    }
    if (depthOf(*parsed.value) > engine::kMaxJsonDepth) __builtin_trap();
    const engine::Json copy = *parsed.value;
    const std::string compact = engine::dumpJson(copy);
    (void)engine::dumpJson(copy, 2);
    const engine::JsonResult again = engine::parseJson(compact);
    if (!again || engine::dumpJson(*again.value) != compact) __builtin_trap();
    return 0;
}
