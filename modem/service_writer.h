// What one far-end time service writes on the line and when: the text of its
// lines, where and when their on-time marker goes, and how it measures the
// line from the marker's echo. TimeService does the rest, the same for all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "civil_time.h"
#include "service_clock.h"

namespace modem {

// The second that a line stands for, as the service writes it.
struct LineMoment {
    int64_t tick;               // the service's tick that the line announces
    UtcSecond label;            // its UTC label
    const ServiceClock& clock;  // for what the line says of leap seconds
    double advance;             // seconds: how early the service sends the on-time moment, assumed or measured
    char marker;                // the on-time marker the line ends with
};

class ServiceWriter {
public:
    virtual ~ServiceWriter() = default;

    // What a new call hears once, before its first line, each line with its line end; empty for none.
    virtual std::string CallHeader() const { return {}; }
    // The line of a second up to, not including, its on-time marker.
    virtual std::string LineText(const LineMoment& moment) const = 0;
    // The monotonic second at which the marker of the line for second (the tick's beginning, moved as far
    // as the far end sends this line early) is due to begin to leave, with the line's advance.
    virtual double MarkerDueAt(double second, double advance, double character_time) const = 0;
    // The monotonic second at which the line begins to leave: tick_begins is when its tick begins,
    // marker_due when its marker is due.
    virtual double LineDueAt(double tick_begins, double marker_due, double character_time) const = 0;
    // The marker, '*' while the advance is assumed and '#' once the loop-back has measured it.
    virtual char Marker(bool calibrated) const { return calibrated ? '#' : '*'; }
    // Which byte of the marker and the CR LF after it is the one on time: 0 the marker, 1 the CR.
    virtual size_t OnTimeByte() const { return 0; }
    // What the log adds to a marker's line about the line's advance.
    virtual std::string AdvanceNote(double advance) const = 0;

    // Whether the service measures the line from the echoes of its markers.
    virtual bool MeasuresLine() const = 0;
    // The advance that the service assumes before it has measured the line.
    virtual double AssumedAdvance() const = 0;
    // The moment from which the service times the echo of a marker that began to leave at marker_left.
    virtual double EchoTimedFrom(double marker_left, double /*character_time*/) const { return marker_left; }
};

}  // namespace modem
