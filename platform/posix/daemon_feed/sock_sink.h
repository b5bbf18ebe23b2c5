// Samples for chronyd's refclock SOCK.
#pragma once

#include <memory>
#include <string>

#include "posix/daemon_feed/sample_sink.h"

namespace platform::posix {

// The sink of chronyd's SOCK socket at path, connected now: a socket that no
// chronyd listens on is a fault here.
std::unique_ptr<SampleSink> MakeSockSink(const std::string& path);

}  // namespace platform::posix
