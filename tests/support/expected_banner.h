// The banner line and the empty line after it, as every run prints them first.
#pragma once

namespace testing_support {

inline constexpr const char* kBanner = "VE-REVO 1.1 - sets the clock from the U.S. Naval Observatory by modem\n\n";

}  // namespace testing_support
