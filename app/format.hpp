// Text formatters for the HUD and the panels.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace wf {

// Seconds as HH:MM:SS, each part two digits; hours wrap at 100 (100 hours read 00:00:00). Negative input,
// which no caller passes, reads as 0.
std::string FormatTime(std::int64_t seconds);

// Thousands separators in the whole part of a number: 1234567 -> "1,234,567", -1000 -> "-1,000",
// 1234.5 -> "1,234.5". Text that does not start with digits comes back unchanged.
std::string comma_value(std::string_view number);
template <std::integral T>
std::string comma_value(T number) {
    return comma_value(std::string_view(std::to_string(number)));
}
// A fractional number in its shortest decimal text (up to 14 significant digits) first.
std::string comma_value(double number);

}  // namespace wf
