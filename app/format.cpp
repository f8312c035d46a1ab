#include "app/format.hpp"

#include <cctype>
#include <cstdio>

namespace wf {

std::string FormatTime(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    // Each part is written after a "0" and cut to its last two characters, so hours past 99 wrap.
    auto two = [](std::int64_t part) {
        std::string text = "0" + std::to_string(part);
        return text.substr(text.size() - 2);
    };
    return two(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

std::string comma_value(std::string_view number) {
    std::string text(number);
    const std::size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
    // Commas go into the leading run of digits only; a fraction after the point is never touched.
    for (;;) {
        std::size_t end = start;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        if (end - start < 4) break;
        text.insert(end - 3, 1, ',');
    }
    return text;
}

std::string comma_value(double number) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14g", number);
    return comma_value(std::string_view(buffer));
}

}  // namespace wf
