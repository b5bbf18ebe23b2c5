// The call loop's handling of the service's bytes: which service's line a
// byte ends, and its marker passed on to the chains and the samples.
#include "reception.h"

#include <optional>

#include "platform.h"

namespace sequence {

CodeHandled TimeCodeHandling(Reception& reception, platform::SerialPort& port, SampleSet& samples, double delay,
                             double start_time) {
    ReceivedBytes& bytes = reception.bytes;
    // Stamped before anything else is done with the byte, so that neither the work below nor an echo delays it.
    const double arrival = platform::MonotonicSeconds();
    bytes.RecentBytes[bytes.BytesArrived++ % kRecentBytes] = {bytes.LastReceived, arrival};
    const bool measured_before = reception.markers.MeasuredMarkerSeen;
    ServiceReception* const reader = reception.services.ReaderOf(bytes);
    const std::optional<OnTimeMarker> marker =
        reader ? reader->Marker(bytes, reception.markers, reception.loopback, port, arrival) : std::nullopt;
    // After the byte's own marker was handled: an echo's lateness tells on the markers after it, never on its own.
    EchoTimed(reception.loopback, bytes, arrival);
    // The '*' samples taken before it were advanced by the service's assumed delay, not the line's: once
    // '#' markers come, a frame of them must not mix with those.
    if (!measured_before && reception.markers.MeasuredMarkerSeen && !samples.Offsets.empty()) DropSamples(samples);
    CodeHandled handled;
    if (marker) {
        const ChainNews news = ChainMarker(reception.Chains, reception.ChainsStarted, *marker);
        handled.service_answered = news.whole_line;
        if (news.leap != 0) MoveChainsSamples(samples, news.chain, news.leap);
        if (news.sample) TakeSample(samples, news, delay);
    }
    handled.has_its_markers = CallHasItsMarkers(samples, start_time);
    return handled;
}

}  // namespace sequence
