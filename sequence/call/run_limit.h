// How long a run (or each call after the first) may last.
#pragma once

namespace sequence {

// Seconds since the start of the run, or of each call after the first, since that call's start.
inline constexpr float kRunLimit = 50.0f;

}  // namespace sequence
