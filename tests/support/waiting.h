// Time bounds of tests and waiting for the event that proves a thing, both
// stretched on a slow build.
#pragma once

#include <functional>

namespace testing_support {

// A time bound of a test, stretched by the factor that VEREVO_TEST_TIME_SCALE
// holds (default 1): a slow build, such as the sanitizers', sets it so that
// no bound fails for want of speed alone. Every wait of the tests applies it.
double Scaled(double seconds);

// Waits until condition holds or the time (scaled) runs out, looking again
// every interval seconds (a condition that asks another process, such as
// chronyc, wants a longer one); true when it holds.
bool WaitUntil(const std::function<bool()>& condition, double seconds, double interval = 0.002);

}  // namespace testing_support
