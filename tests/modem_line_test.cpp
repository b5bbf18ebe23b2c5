// The emulator's poor line on request: bit errors in what the time service
// sends (never in the modem's own words), jitter of the on-time markers
// that leaves the lines where they were, and lines spoilt at a fixed pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <regex>
#include <string_view>
#include <vector>

#include "emulated_modem.h"
#include "service_writers.h"

namespace {

using modem::ModemOptions;
using testing_support::kCharacter;
using testing_support::Modem;
using testing_support::Sent;

// By their names in the table of services.
constexpr std::string_view kServices[] = {"usno", "acts", "europe"};

ModemOptions Impaired(std::string_view service, double bit_error_rate, double jitter, uint64_t seed = 7, int spoil_every = 0) {
    ModemOptions options = testing_support::Unpaced(modem::Scenario::kAnswer, 0.3);
    options.service = modem::FindService(service);
    options.character_time = kCharacter;
    options.line_delay = 0.010;
    options.impairments.bit_error_rate = bit_error_rate;
    options.impairments.jitter = jitter;
    options.impairments.seed = seed;
    options.impairments.spoil_every = spoil_every;
    return options;
}

// A whole call to until; with echo, the computer sends each marker back as it arrives.
std::vector<Sent> Call(const ModemOptions& options, double until, bool echo = false) {
    Modem m(options);
    m.Type("ATE0\r");
    m.Type("ATDT1\r", 0.0);
    m.RunUntil(until, echo);
    return m.History();
}

std::string Bytes(const std::vector<Sent>& sent) {
    std::string all;
    for (const Sent& s : sent) all += s.bytes;
    return all;
}

TEST(LineImpairments, BitErrorsFlipWhatTheServiceSendsAndNothingElse) {
    for (std::string_view service : kServices) {
        SCOPED_TRACE(service);
        const std::vector<Sent> clean = Call(Impaired(service, 0, 0), 80.0);
        const std::string meant = Bytes(clean);
        const size_t service_from = meant.find("CONNECT 1200\r\n") + 14;
        ASSERT_NE(service_from, std::string::npos + 14);
        ASSERT_GT(meant.size(), service_from + 1500);
        EXPECT_EQ(Bytes(Call(Impaired(service, 0, 0, 8), 80.0)), meant) << "at rate 0 the seed changes nothing";

        for (double rate : {1.0, 0.05}) {
            SCOPED_TRACE(rate);
            const std::vector<Sent> noisy = Call(Impaired(service, rate, 0), 80.0);
            ASSERT_EQ(noisy.size(), clean.size());
            for (size_t i = 0; i < clean.size(); ++i) {
                EXPECT_EQ(noisy[i].at, clean[i].at) << "a bit error moved byte " << i;
                EXPECT_EQ(noisy[i].marker, clean[i].marker) << "the log says what was meant";
            }
            const std::string crossed = Bytes(noisy);
            ASSERT_EQ(crossed.size(), meant.size());
            EXPECT_EQ(crossed.substr(0, service_from), meant.substr(0, service_from)) << "the modem's own results";
            size_t flipped = 0;
            for (size_t i = service_from; i < meant.size(); ++i) {
                flipped += static_cast<size_t>(std::popcount(static_cast<unsigned char>(meant[i] ^ crossed[i])));
            }
            const double bits = 8.0 * static_cast<double>(meant.size() - service_from);
            if (rate == 1.0) {
                EXPECT_EQ(static_cast<double>(flipped), bits);
            } else {
                EXPECT_NEAR(static_cast<double>(flipped) / bits, rate, rate * 0.25);
                EXPECT_EQ(Bytes(Call(Impaired(service, rate, 0), 80.0)), crossed) << "the same seed, the same errors";
                EXPECT_NE(Bytes(Call(Impaired(service, rate, 0, 8), 80.0)), crossed);
            }
        }
    }
}

TEST(LineImpairments, JitterShiftsTheMarkersAndLeavesTheLinesAlone) {
    const double sigma = 0.002;
    for (std::string_view service : kServices) {
        SCOPED_TRACE(service);
        const std::vector<Sent> steady = Call(Impaired(service, 0, 0), 240.0, true);
        const std::vector<Sent> shaky = Call(Impaired(service, 0, sigma), 240.0, true);
        ASSERT_EQ(shaky.size(), steady.size());
        if (service != "usno") {
            EXPECT_NE(Bytes(steady).find('#'), std::string::npos) << "calibrated";
        }
        std::vector<double> shifts;
        bool in_marker = false;  // from a marker to the end of its line
        double shift = 0;
        for (size_t i = 0; i < steady.size(); ++i) {
            ASSERT_EQ(shaky[i].bytes, steady[i].bytes) << i;
            // What each marker says, loop-back measurements included: jitter does not enter them.
            EXPECT_EQ(shaky[i].marker, steady[i].marker) << i;
            const char first = steady[i].bytes[0];
            if (first == '*' || first == '#') {
                in_marker = true;
                shift = shaky[i].at - steady[i].at;
                shifts.push_back(shift);
            }
            if (in_marker) {
                EXPECT_NEAR(shaky[i].at - steady[i].at, shift, 1e-9) << "the line end moves with its marker, byte " << i;
            } else {
                EXPECT_NEAR(shaky[i].at, steady[i].at, 1e-9) << "a line moved, byte " << i;
            }
            if (steady[i].bytes.back() == '\n') in_marker = false;
        }
        ASSERT_GT(shifts.size(), 200u);
        const auto count = [&](auto predicate) { return std::count_if(shifts.begin(), shifts.end(), predicate); };
        const long late = count([](double s) { return s > 1e-9; });
        const long early = count([](double s) { return s < -1e-9; });
        const long outliers = count([&](double s) { return std::fabs(s) > 3 * sigma; });
        std::vector<double> sizes;
        for (double s : shifts) sizes.push_back(std::fabs(s));
        std::nth_element(sizes.begin(), sizes.begin() + static_cast<long>(sizes.size() / 2), sizes.end());
        const double n = static_cast<double>(shifts.size());
        EXPECT_GT(late, n * 0.3);
        EXPECT_LT(late, n * 0.7);
        // About one in ten drawn five times wider: some 6 % beyond three deviations, not 0.3 %.
        EXPECT_GT(outliers, 2);
        EXPECT_LT(outliers, n * 0.15);
        if (service == "usno") {
            // USNO's marker follows the line by a third of a second: it may come early as well.
            EXPECT_GT(early, n * 0.3);
            EXPECT_GT(sizes[sizes.size() / 2], 0.4 * sigma);
            EXPECT_LT(sizes[sizes.size() / 2], 1.2 * sigma);
        } else {
            // ACTS and Europe send the marker right after the line: never before its last byte has left.
            EXPECT_EQ(early, 0);
        }
    }
}

// A far end told to send chosen markers early sends those, with their lines, early by as much, and nothing
// else: the other markers, what every line says and the loop-back's measure stay as they were.
TEST(LineImpairments, ChosenMarkersLeaveEarlyWithTheirLines) {
    for (std::string_view service : kServices) {
        SCOPED_TRACE(service);
        const std::vector<Sent> steady = Call(Impaired(service, 0, 0), 40.0, true);
        ModemOptions options = Impaired(service, 0, 0);
        options.impairments.early_markers = {2, 5};
        options.impairments.early_by = 0.008;
        const std::vector<Sent> early = Call(options, 40.0, true);
        ASSERT_EQ(early.size(), steady.size());
        EXPECT_EQ(Bytes(early), Bytes(steady));
        std::vector<double> marker_shifts;
        for (size_t i = 0; i < steady.size(); ++i) {
            const char first = steady[i].bytes[0];
            if (first == '*' || first == '#') marker_shifts.push_back(early[i].at - steady[i].at);
        }
        ASSERT_GT(marker_shifts.size(), 6u);
        for (size_t n = 0; n < marker_shifts.size(); ++n) {
            EXPECT_NEAR(marker_shifts[n], n == 1 || n == 4 ? -0.008 : 0.0, 1e-9) << "marker " << n + 1;
        }
    }
}

// Every third time-code line has its first character, a digit of its date, made a letter: nothing moves
// and nothing else changes, so that a receiver sees a line that fails its checks with its marker in place.
TEST(LineImpairments, SpoilEveryThirdLineChangesOnlyItsFirstDigit) {
    for (std::string_view service : kServices) {
        SCOPED_TRACE(service);
        const std::vector<Sent> clean = Call(Impaired(service, 0, 0), 40.0);
        const std::vector<Sent> spoilt = Call(Impaired(service, 0, 0, 7, 3), 40.0);
        ASSERT_EQ(spoilt.size(), clean.size());
        for (size_t i = 0; i < clean.size(); ++i) {
            EXPECT_EQ(spoilt[i].at, clean[i].at) << i;
            EXPECT_EQ(spoilt[i].marker, clean[i].marker) << i;
        }
        const std::string meant = Bytes(clean), crossed = Bytes(spoilt);
        ASSERT_EQ(crossed.size(), meant.size());
        // Where each line begins: its MJD, or the European local date.
        const std::regex line_start(service == "usno"   ? "\\d{5} \\d{3} \\d{6} UTC"
                                    : service == "acts" ? "\\d{5} \\d\\d-\\d\\d-\\d\\d "
                                                                : "\\d{4}-\\d\\d-\\d\\d \\d\\d");
        std::vector<size_t> starts;
        for (auto it = std::sregex_iterator(meant.begin(), meant.end(), line_start); it != std::sregex_iterator(); ++it) {
            starts.push_back(static_cast<size_t>(it->position()));
        }
        ASSERT_GE(starts.size(), 30u);
        std::string expected = meant;
        for (size_t n = 2; n < starts.size(); n += 3) {
            expected[starts[n]] = crossed[starts[n]];
            EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(crossed[starts[n]]))) << "line " << n + 1;
        }
        EXPECT_EQ(crossed, expected) << "only the first character of every third line";
    }
}

}  // namespace
