// The emulator's modulated line, in-process: two V.22 modems of libspandsp
// between the Hayes modem and the time service. The modems train before
// CONNECT, carry the service's text unchanged on a clean circuit, a modem
// pair's delay later than the line of bytes, carry the echo back for the
// loop-back, and give NO CARRIER once the far end's carrier is gone.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "emulated_modem.h"
#include "service_writers.h"
#include "v22_line_factory.h"

namespace {

using modem::LineKind;
using modem::ModemOptions;
using modem::Scenario;
using testing_support::kCharacter;
using testing_support::Modem;
using testing_support::Sent;

constexpr double kConnectDelay = 2.0;

#define SKIP_WITHOUT_V22()                                                                           \
    if (!modem::V22LineBuilt()) GTEST_SKIP() << "verevo-modem was built without libspandsp: no --line v22"

ModemOptions Options(LineKind line, const char* service = "usno", Scenario scenario = Scenario::kAnswer) {
    ModemOptions options = testing_support::Unpaced(scenario, 0.3);
    options.connect_delay = kConnectDelay;
    options.character_time = kCharacter;
    options.service = modem::FindService(service);
    options.line = line;
    return options;
}

// A call's deliveries and log, from the dial command at 0 to until.
struct Call {
    std::vector<Sent> sent;
    std::string log;  // the log's lines, each "second text"
};

Call MakeCall(const ModemOptions& options, double until, bool echo = false, double hang_up_at = -1) {
    Call call;
    Modem m(options, [&call](double at, const std::string& text) { call.log += std::to_string(at) + " " + text + "\n"; });
    m.Type("ATE0\r");
    m.Type("ATDT1\r", 0.0);
    m.RunUntil(until, echo);
    if (hang_up_at >= 0) m.Device().PortClosed(hang_up_at);
    call.sent = m.History();
    return call;
}

std::string Text(const std::vector<Sent>& sent) {
    std::string all;
    for (const Sent& s : sent) all += s.bytes;
    return all;
}

// When the first byte of text arrives; negative when it never does.
double ArrivalOf(const std::vector<Sent>& sent, const std::string& text) {
    const size_t at = Text(sent).find(text);
    size_t offset = 0;
    for (const Sent& s : sent) {
        offset += s.bytes.size();
        if (at != std::string::npos && at < offset) return s.at;
    }
    return -1;
}

TEST(ModulatedLine, TrainsThenCarriesTheServiceUnchangedAModemPairsDelayLater) {
    SKIP_WITHOUT_V22();
    const Call bytes = MakeCall(Options(LineKind::kBytes), 14.0);
    const Call v22 = MakeCall(Options(LineKind::kV22), 14.0, false, 14.0);

    const double connect = ArrivalOf(v22.sent, "CONNECT 1200");
    EXPECT_GT(connect, kConnectDelay + 1.0) << "CONNECT before the modems have trained";
    EXPECT_LT(connect, kConnectDelay + 4.0);
    EXPECT_NE(v22.log.find("v22 calling modem trained"), std::string::npos) << v22.log;

    const std::string all = Text(v22.sent);
    const std::string service = all.substr(all.find("CONNECT 1200\r\n") + 14);
    ASSERT_GT(std::count(service.begin(), service.end(), '*'), 6) << service;
    EXPECT_NE(Text(bytes.sent).find(service), std::string::npos) << "changed on a clean circuit: " << service;

    // The same markers, later by what the modem pair adds to the line of bytes' character time.
    std::map<std::string, double> byte_markers;
    for (const Sent& s : bytes.sent) {
        if (!s.marker.empty()) byte_markers[s.marker] = s.at;
    }
    int compared = 0;
    for (const Sent& s : v22.sent) {
        if (s.marker.empty()) continue;
        ASSERT_EQ(byte_markers.count(s.marker), 1u) << s.marker;
        const double later = s.at - byte_markers[s.marker];
        EXPECT_GT(later, 0.013) << s.marker;
        EXPECT_LT(later, 0.018) << s.marker;
        ++compared;
    }
    EXPECT_GE(compared, 6);

    std::smatch figures;
    ASSERT_TRUE(std::regex_search(v22.log, figures,
                                  std::regex("v22 to computer: \\d+ characters unchanged, latency median (\\S+) ms .*, "
                                             "0 changed, 0 lost, 0 added")))
        << v22.log;
    EXPECT_NEAR(std::stod(figures[1].str()), 23.5, 1.5) << "from due to the stop bit, less the circuit's delay";
}

TEST(ModulatedLine, CarriesTheEchoBackForTheLoopBack) {
    SKIP_WITHOUT_V22();
    ModemOptions options = Options(LineKind::kV22, "acts");
    options.line_delay = 0.010;
    const Call call = MakeCall(options, 16.0, true);
    EXPECT_NE(Text(call.sent).find('#'), std::string::npos) << "never calibrated: " << call.log;
    std::smatch trip;
    ASSERT_TRUE(std::regex_search(call.log, trip, std::regex("loop-back: round trip (\\S+) s"))) << call.log;
    // Two line delays and the pair's latency each way.
    EXPECT_NEAR(std::stod(trip[1].str()), 0.020 + 2 * 0.0235, 0.003);
}

TEST(ModulatedLine, TheFarEndHangingUpIsNoCarrierOnceTheCarrierIsLost) {
    SKIP_WITHOUT_V22();
    const Call call = MakeCall(Options(LineKind::kV22, "usno", Scenario::kDrop), 10.0);
    const std::string all = Text(call.sent);
    const size_t result = all.find("\r\nNO CARRIER\r\n");
    ASSERT_NE(result, std::string::npos) << all;
    EXPECT_EQ(all.find('*'), std::string::npos) << "the carrier went before the first marker";
    EXPECT_EQ(result + 14, all.size()) << "nothing after NO CARRIER";
    std::smatch lost;
    ASSERT_TRUE(std::regex_search(call.log, lost, std::regex("(\\S+) v22 calling modem lost the carrier"))) << call.log;
    const double no_carrier = ArrivalOf(call.sent, "NO CARRIER");
    EXPECT_GE(no_carrier, std::stod(lost[1].str()));
    EXPECT_LT(no_carrier, std::stod(lost[1].str()) + 0.1);
}

TEST(ModulatedLine, AByteDuringTheTrainingAbandonsTheCall) {
    SKIP_WITHOUT_V22();
    Modem m(Options(LineKind::kV22));
    m.Type("ATE0\r");
    m.Type("ATDT1\r", 0.0);
    m.RunUntil(kConnectDelay + 0.5);
    m.Type("x", kConnectDelay + 0.5);
    m.RunUntil(8.0);
    EXPECT_EQ(Text(m.History()), "ATE0\r\r\nOK\r\n\r\nNO CARRIER\r\n");
}

}  // namespace
