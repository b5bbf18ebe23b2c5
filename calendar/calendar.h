// Date and time arithmetic on date strings (MM-DD-YYYY), time strings
// (HH:MM:SS), Julian day numbers, seconds since 1980 and Modified Julian
// Dates, with the measurement of elapsed time and pauses.
//
// Fields are read at fixed positions as numbers and rounded to 16 bits; a
// field whose value does not fit 16 bits (a year of 32768 or more) is the
// "Overflow" fault rather than a wrapped year. Routines that meet a year out
// of their range print their message and end the program with status 0.
#pragma once

#include <cstdint>
#include <string>

namespace calendar {

// The month (characters 1-2), day (4-5) and year (7 to the end) fields.
int16_t DateMonth(const std::string& date);
int16_t DateDay(const std::string& date);
int16_t DateYear(const std::string& date);

// Julian day number, Gregorian calendar: 01-01-1980 is 2444240. Ends the
// program with "Date2Julian: Year is less than 1583" for earlier years.
int32_t Date2Julian(const std::string& date);

// "Monday" to "Sunday"; ends the program as Date2Julian does.
std::string Date2DayName(const std::string& date);

// Seconds from 01-01-1980 00:00:00 to the local moment given, days of 86400
// seconds. Ends the program with "TimeDate2Second: not in range 1980 to 2047"
// for other years.
int32_t TimeDate2Second(const std::string& time, const std::string& date);

// The years whose dates TimeDate2Second counts, first and last included: a
// moment of another year is not one the calendar computes with.
inline constexpr int16_t kFirstSecondsYear = 1980;
inline constexpr int16_t kLastSecondsYear = 2047;

// 1 while daylight-saving time is in effect at the clock's present local
// moment (after 02:00:00 on the first Sunday of April, before 02:00:00 on the
// last Sunday of October), else 0. The two variables are scratch: on return
// they hold the clock's date and time as read.
int16_t IsDaylightTime(std::string& date, std::string& time);

// The calendar date ("M-D-YYYY", no leading zeros) of a Modified Julian Date
// (0 is 11-17-1858); Julian calendar before 10-15-1582, no year 0.
void Mjd2Date(const int32_t& mjd, std::string& date);

// A stamp for elapsed times: seconds on the monotonic clock, which neither
// midnight nor the program's own setting of the clock moves.
using Stamp = double;
Stamp TakeStamp();

// Seconds that really passed since stamp, single precision.
float ElapsedSince(const Stamp& stamp);

// Returns once more than seconds have passed; the periodic tick is served
// meanwhile. Zero or less returns at the next reading of the clock.
void Delay(const float& seconds);

}  // namespace calendar
