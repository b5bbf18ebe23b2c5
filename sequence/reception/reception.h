// The reception of a call: each byte received stamped on arrival, the line of
// whichever service answers recognised by its form, and each fresh on-time
// marker passed to the chains of agreeing markers and to the samples.
#pragma once

#include <vector>

#include "agreement.h"
#include "loopback.h"
#include "marker_count.h"
#include "samples.h"
#include "service_table.h"
#include "time_code.h"

namespace sequence {

// What a call has received of the service.
struct Reception {
    ReceivedBytes bytes;        // RxBuffer, the latest byte, its backlog and the arrival stamps
    ServiceTable services = StandardServices();  // the services whose lines it reads, each with its state
    MarkerCount markers;        // StarMarkers and MeasuredMarkerSeen
    Loopback loopback;          // the echoes of the markers and how late they left
    std::vector<Chain> Chains;  // the live chains of agreeing markers, oldest first
    int ChainsStarted = 0;      // chains the call has started, live or not: the latest one's id
};

// What the time-code handling of one byte found.
struct CodeHandled {
    bool service_answered = false;  // a whole valid line of the service's time came
    bool has_its_markers = false;   // the call has its markers
};

// Part of the call loop, once for each byte received (the one that
// reception's RxBuffer ends in): the byte's arrival stamped first and kept
// among the call's recent bytes; then handed to the service of reception's
// table whose line it ends (ServiceTable::ReaderOf), and the fresh on-time
// marker that service reads in it added to the chains and its sample, with
// delay (seconds), to samples; a marker's echo goes out on port. start_time:
// monotonic seconds at the start of the run or of the call.
CodeHandled TimeCodeHandling(Reception& reception, platform::SerialPort& port, SampleSet& samples, double delay,
                             double start_time);

}  // namespace sequence
