// The computer's bytes on their way to the service over the line of bytes.
#include "byte_call_line.h"

#include <algorithm>

namespace modem {

void ByteCallLine::FromComputer(char byte, double now) {
    // Its last bit arrives at the far end a character and the line delay later.
    const double arrives =
        std::max(now + options_.character_time + options_.line_delay, uplink_free_ + options_.character_time);
    uplink_free_ = arrives;
    uplink_.emplace_back(arrives, byte);
}

void ByteCallLine::Advance(double now) {
    while (!uplink_.empty() && uplink_.front().first <= now) {
        to_service_(uplink_.front().second, uplink_.front().first);
        uplink_.pop_front();
    }
}

}  // namespace modem
