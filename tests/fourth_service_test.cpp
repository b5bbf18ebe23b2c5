// A fourth time service, its lines "T hh:mm:ss M" with the marker on the
// second, read by the call loop from the table of services that the run is
// handed: the service's own class and one line of that table are all it takes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "acts_reception.h"
#include "europe_reception.h"
#include "main_sequence.h"
#include "result_line.h"
#include "service_table.h"
#include "simulated_run.h"
#include "usno_reception.h"

namespace {

using namespace testing_support;
using sequence::LineEnd;
using sequence::OnTimeMarker;
using sequence::ReceivedBytes;

constexpr sequence::Service kTick{"TICK"};
// Its lines carry no date: they are of 23 January 1995.
constexpr int32_t kTickMjd = 49740;
// The line up to its marker, which ends it on the second.
constexpr std::string_view kTickForm = "T dd:dd:dd m";

class TickReception final : public sequence::CopiedAs<TickReception> {
public:
    LineEnd Ends(const ReceivedBytes& bytes) const override {
        const std::string_view buffer = bytes.RxBuffer;
        if (buffer.size() <= kTickForm.size() || buffer[buffer.size() - kTickForm.size() - 1] != '\n') {
            return LineEnd::kNone;
        }
        return sequence::HasForm(buffer.substr(buffer.size() - kTickForm.size()), kTickForm) ? LineEnd::kItsForm
                                                                                              : LineEnd::kNone;
    }

    std::optional<OnTimeMarker> Marker(const ReceivedBytes& bytes, sequence::MarkerCount&, sequence::Loopback&,
                                       platform::SerialPort&, double arrival) override {
        if (!sequence::IsFresh(bytes, arrival)) return std::nullopt;
        OnTimeMarker marker = sequence::MarkerArrivedAt(bytes.LastReceived, arrival);
        marker.service = kTick;
        marker.in_place = true;
        marker.counts = true;
        const std::string line = bytes.RxBuffer.substr(bytes.RxBuffer.size() - kTickForm.size());
        const int32_t hour = sequence::DigitsAt(line, 3, 2), minute = sequence::DigitsAt(line, 6, 2),
                      second = sequence::DigitsAt(line, 9, 2);
        if (sequence::IsTimeOfDay(kTickMjd, hour, minute, second)) {
            marker.line = sequence::TimeCode{kTick, kTickMjd, hour, minute, second, 0};
        }
        return marker;
    }
};

// A call of one marker, the clock two minutes behind the service: the third of its agreeing markers, at
// 8.0 s, sets it.
TEST(FourthService, ACallThroughItSetsTheClock) {
    sim::Reset("01-23-1995", "19:27:54");
    Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", "GMT0");
    sim::SetEnvironment("VEREVO_SAMPLES", "1");
    ModemAnswersOk();
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
    sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
    for (int i = 0; i < 6; ++i) {
        const std::string line = "T 19:30:0" + std::to_string(i) + " #\r\n";
        PeerSendLine(6.0 + i, line, kTickForm.size() - 1);
    }
    sequence::Run run;
    run.reception.services = sequence::ServiceTable(sequence::ActsReception(), sequence::EuropeReception(),
                                                    TickReception(), sequence::UsnoReception());
    sequence::Main(run);
    const auto settings = sim::ClockSettings();
    ASSERT_EQ(settings.size(), 1u) << sim::Console();
    EXPECT_EQ(settings[0].date, "01-23-1995");
    EXPECT_EQ(settings[0].time.substr(0, 8), "19:30:02");
    EXPECT_NEAR(settings[0].at, 8.0, 1e-3);
    EXPECT_NE(sequence::ResultFields(run).find(" service=TICK"), std::string::npos) << sequence::ResultFields(run);
}

}  // namespace
