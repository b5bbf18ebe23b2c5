// Reading numbers from text, checked integer arithmetic, and the print form
// of a single-precision number.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform.h"

namespace platform {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void Overflow(const std::string& what) { throw Fault("Overflow", "a number out of range: " + what); }

template <typename Int>
Int RoundTo(double value, const char* type) {
    const double rounded = std::nearbyint(value);  // the default mode rounds halves to even
    if (!(rounded >= std::numeric_limits<Int>::min() && rounded <= std::numeric_limits<Int>::max())) {
        Overflow(std::to_string(value) + " does not fit " + type);
    }
    return static_cast<Int>(rounded);
}

// Seven significant digits are all a single-precision number has to show.
constexpr int kSignificantDigits = 7;

}  // namespace

int32_t DigitsValue(const std::string& text, size_t most) {
    if (text.empty() || text.size() > most) return -1;
    int32_t value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

double NumberValue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    bool any_digit = false;
    while (i < text.size() && IsDigit(text[i])) { number += text[i++]; any_digit = true; }
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && IsDigit(text[i])) { number += text[i++]; any_digit = true; }
    }
    if (!any_digit) return 0.0;
    // An exponent continues the number only when at least one digit follows it.
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) exponent += text[j++];
            number += exponent;
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

int16_t RoundToInt16(double value) { return RoundTo<int16_t>(value, "16 bits"); }
int32_t RoundToInt32(double value) { return RoundTo<int32_t>(value, "32 bits"); }

int16_t Add16(int32_t a, int32_t b) {
    const int32_t sum = a + b;
    if (sum < std::numeric_limits<int16_t>::min() || sum > std::numeric_limits<int16_t>::max()) {
        Overflow(std::to_string(a) + " + " + std::to_string(b) + " leaves 16 bits");
    }
    return static_cast<int16_t>(sum);
}

int32_t Add32(int64_t a, int64_t b) {
    const int64_t sum = a + b;
    if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max()) {
        Overflow(std::to_string(a) + " + " + std::to_string(b) + " leaves 32 bits");
    }
    return static_cast<int32_t>(sum);
}

std::string NumberText(float value) {
    if (std::isnan(value)) return " NaN ";
    const std::string sign = std::signbit(value) && value != 0.0f ? "-" : " ";
    if (std::isinf(value)) return sign + "Inf ";
    if (value == 0.0f) return " 0 ";

    // Round to seven significant digits: d.dddddde±x.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, std::fabs(static_cast<double>(value)));
    const std::string scientific = buffer;
    const size_t e = scientific.find('e');
    std::string digits = scientific.substr(0, 1) + scientific.substr(2, e - 2);
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int count = static_cast<int>(digits.size());

    std::string body;
    if (exponent >= 0 && exponent < kSignificantDigits) {
        // Fixed point with the integer part in front: 1234.5, 1000000.
        const size_t whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            body = digits + std::string(whole - digits.size(), '0');
        } else {
            body = digits.substr(0, whole) + "." + digits.substr(whole);
        }
    } else if (exponent < 0 && -exponent - 1 + count <= kSignificantDigits) {
        // Fixed point with no 0 before the point: .05, .0012345.
        body = std::string(".").append(static_cast<size_t>(-exponent - 1), '0').append(digits);
    } else {
        char power[16];
        std::snprintf(power, sizeof power, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        body = digits.substr(0, 1);
        if (count > 1) body.append(".").append(digits, 1);
        body.append(power);
    }
    return std::string(sign).append(body).append(" ");
}

}  // namespace platform
