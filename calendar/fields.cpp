// Fixed-position fields of date and time strings.
#include "fields.h"

#include "platform.h"

namespace calendar::fields {

std::string Right(const std::string& text, size_t count) {
    return text.size() <= count ? text : text.substr(text.size() - count);
}

int16_t Field(const std::string& text) { return platform::RoundToInt16(platform::NumberValue(text)); }

}  // namespace calendar::fields

namespace calendar {

int16_t DateMonth(const std::string& date) { return fields::Field(platform::Mid(date, 1, 2)); }
int16_t DateDay(const std::string& date) { return fields::Field(platform::Mid(date, 4, 2)); }
int16_t DateYear(const std::string& date) { return fields::Field(platform::Mid(date, 7)); }

}  // namespace calendar
