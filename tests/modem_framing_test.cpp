// The 8N1 framing of the emulator's modem pair: characters into bits with
// their timing, and bits back into characters, a misframed one included.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framing.h"

namespace {

using modem::CharacterStart;
using modem::FrameReceiver;
using modem::FrameSender;
using modem::ReceivedCharacter;

constexpr double kBit = 1.0 / 1200;

struct Wire {
    std::vector<int> bits;
    std::vector<CharacterStart> starts;
};

// Runs the sender for count bits, bit n leaving at n bit times.
Wire Send(FrameSender& sender, int count) {
    Wire wire;
    for (int n = 0; n < count; ++n) {
        std::optional<CharacterStart> started;
        wire.bits.push_back(sender.NextBit(n * kBit, started));
        if (started) wire.starts.push_back(*started);
    }
    return wire;
}

std::vector<ReceivedCharacter> Receive(const std::vector<int>& bits) {
    FrameReceiver receiver;
    std::vector<ReceivedCharacter> characters;
    for (size_t n = 0; n < bits.size(); ++n) {
        if (auto character = receiver.Bit(bits[n], static_cast<double>(n) * kBit)) characters.push_back(*character);
    }
    return characters;
}

TEST(Framing, ACharacterIsAStartBitItsDataLeastSignificantFirstAndAStopBit) {
    FrameSender sender;
    sender.Queue('A', 0);  // 0x41
    const Wire wire = Send(sender, 12);
    EXPECT_EQ(wire.bits, (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1})) << "marks after the stop bit";
}

TEST(Framing, EveryByteComesBackWithItsTimes) {
    FrameSender sender;
    std::string bytes;
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    for (char byte : bytes) sender.Queue(byte, 0);
    const Wire wire = Send(sender, 256 * 10 + 3);
    const std::vector<ReceivedCharacter> got = Receive(wire.bits);
    ASSERT_EQ(got.size(), bytes.size());
    ASSERT_EQ(wire.starts.size(), bytes.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].byte, bytes[i]) << i;
        EXPECT_FALSE(got[i].framing_error) << i;
        // Back to back: each begins ten bits after the one before, and is complete nine bits after its start.
        EXPECT_NEAR(wire.starts[i].at, static_cast<double>(i) * 10 * kBit, 1e-12) << i;
        EXPECT_NEAR(got[i].start, wire.starts[i].at, 1e-12) << i;
        EXPECT_NEAR(got[i].end - got[i].start, 9 * kBit, 1e-12) << i;
    }
}

TEST(Framing, ACharacterDueLaterWaitsInMarksForItsBit) {
    FrameSender sender;
    sender.Queue('x', 5.5 * kBit);
    sender.Queue('y', 0);  // due already, but behind x
    const Wire wire = Send(sender, 30);
    ASSERT_EQ(wire.starts.size(), 2u);
    EXPECT_EQ(wire.starts[0].byte, 'x');
    EXPECT_NEAR(wire.starts[0].at, 6 * kBit, 1e-12) << "the first bit at or after it is due";
    EXPECT_NEAR(wire.starts[0].due, 5.5 * kBit, 1e-12);
    EXPECT_NEAR(wire.starts[1].at, 16 * kBit, 1e-12);
    for (int n = 0; n < 6; ++n) EXPECT_EQ(wire.bits[static_cast<size_t>(n)], 1) << n;
}

TEST(Framing, AStopBitThatIsASpaceIsAFramingErrorAndTheNextStartBitIsFoundAgain) {
    // 'U' (0x55) with its stop bit a space, a mark, then 'U' again.
    std::vector<int> bits{1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1};
    const std::vector<ReceivedCharacter> got = Receive(bits);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].framing_error);
    EXPECT_EQ(got[1].byte, 'U');
    EXPECT_FALSE(got[1].framing_error);
}

}  // namespace
