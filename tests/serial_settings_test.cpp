// The serial settings string: every field read, and what the line cannot do refused.
#include <gtest/gtest.h>

#include "platform.h"
#include "portable/serial_settings.h"

namespace {

TEST(SerialSettings, ReadsEveryFieldAndRefusesWhatTheLineCannotDo) {
    const platform::SerialSettings s = platform::ParseSerialSettings("COM2:1200,N,8,1,RB128,TB128,CS0,DS0");
    EXPECT_EQ(s.port, 2);
    EXPECT_EQ(s.speed, 1200);
    EXPECT_EQ(s.parity, 'N');
    EXPECT_EQ(s.data_bits, 8);
    EXPECT_EQ(s.stop_bits, 1);
    EXPECT_EQ(s.receive_buffer, 128);
    EXPECT_EQ(s.transmit_buffer, 128);
    for (const char* refused : {"COM3:1200,N,8,1,CS0,DS0", "COM:1200", "LPT1:", "COM1:1200,N,8,1,CS1000,DS0",
                                "COM1:1200,N,8,1,CS0", "COM1:1200,M,8,1,CS0,DS0", "COM1:1200,N,9,1,CS0,DS0",
                                "COM1:12x0,N,8,1,CS0,DS0", "COM1:1200,N,8,3,CS0,DS0", "COM1:1200,N,8,1,LF,CS0,DS0",
                                "COM1:1200,N,8,1,RB,CS0,DS0"}) {
        EXPECT_THROW(platform::ParseSerialSettings(refused), platform::Fault) << refused;
    }
}

}  // namespace
