// Early markers and a loaded machine against the estimate.
#include "early_markers.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "calls.h"

namespace bench {
namespace {

// One far-end set-up to measure. Nothing derives count from early: early goes to the emulator as
// text and count is only printed, so a changed list needs its count changed by hand ("8,11,14,17"
// goes with 4).
struct EarlyRow {
    const char* markers;     // VEREVO_SAMPLES
    const char* early;       // which markers of the call, counted from 1: the eighth is the third sample
    int count;
    // The limit is strict, so a largest error equal to it counts as missed. The heading shows it
    // with no decimals, while the comparison uses the full value.
    double goal_ms;          // the largest error allowed
};

// The service's first three markers are '*', its '#' chain gives samples from the sixth on.
constexpr EarlyRow kRows[] = {
    {"8", "9", 1, 1.0},
    {"8", "8,9", 2, 1.0},
    {"8", "8,9,10", 3, 2.0},
    {"16", "8,11,14,17", 4, 1.0},
};

// A load of this process's own: a busy thread on every core but one, until it is told to stop.
class Load {
public:
    // hardware_concurrency() may return 0 when the count is unknown, so at least 2 is assumed and
    // one thread always starts; 8 cores give 7 threads.
    Load() {
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned n = 0; n + 1 < cores; ++n) {
            threads_.emplace_back([this] {
                // Relaxed order is enough because the flag guards no other data; the loop only has
                // to see the change eventually.
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    // The flag must be set before the joins, or they would wait for ever on threads that are still
    // spinning.
    ~Load() {
        stop_ = true;
        for (std::thread& thread : threads_) thread.join();
    }
    size_t Threads() const { return threads_.size(); }

private:
    // The threads read this through the captured this pointer, so the object must stay where it
    // was built; the atomic member rules out copies and moves.
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

}  // namespace

// Two services, four rows and five leads make 40 batches, so 20 calls a batch are 800 calls.
void PrintEarlyMarkers(const std::string& work, int calls, int parallel) {
    std::printf("far ends that send k markers e ms early, no jitter, %d calls each, %d at a time:\n", calls, parallel);
    const struct {
        const char* name;
        std::vector<std::string> modem;
    } services[] = {{"ACTS '#'", {"--service", "acts"}}, {"Europe '#'", {"--service", "europe"}}};
    for (const auto& service : services) {
        for (const EarlyRow& row : kRows) {
            for (const char* ms : {"2", "4", "8", "16", "24"}) {
                std::vector<std::string> options = service.modem;
                // The lead and the marker list form one argument, for example "4:8,9" for markers
                // 8 and 9 sent 4 ms early.
                options.insert(options.end(), {"--early", std::string(ms) + ":" + row.early});
                const std::vector<Call> done = Calls(work, options, calls, parallel, {{"VEREVO_SAMPLES", row.markers}});
                const std::vector<double> sizes = ErrorSizes(done);
                // Percentile needs at least one value, and the average below divides by this size.
                if (sizes.empty()) {
                    std::printf("  %-10s %d of %2s, %2s ms: no clock set (%d failed)\n", service.name, row.count,
                                row.markers, ms, Failed(done));
                    continue;
                }
                int apart = 0;
                for (const Call& call : done) apart += call.left_out_apart;
                const double largest = Percentile(sizes, 1.0);
                std::printf("  %-10s %d of %2s, %2s ms early: median %.3f ms, largest %.3f ms, %.2f markers left out "
                            "a call (%zu set, %d failed)  goal: < %.0f ms%s\n",
                            service.name, row.count, row.markers, ms, Percentile(sizes, 0.5), largest,
                            static_cast<double>(apart) / static_cast<double>(sizes.size()), sizes.size(), Failed(done),
                            row.goal_ms, largest < row.goal_ms ? "" : "  MISSED");
                std::fflush(stdout);
            }
        }
    }
}

void PrintLoaded(const std::string& work, int calls, int parallel) {
    // Being a named local, the load spins through both rounds and is stopped and joined on return.
    const Load load;
    std::printf("ACTS '#' at 8 markers, %zu busy threads of the benchmark's own on %u cores, %d calls, %d at a time, "
                "twice, the emulator at a real-time priority as a far end elsewhere (goal: p95 <= 0.150 ms each "
                "time):\n",
                load.Threads(), std::thread::hardware_concurrency(), calls, parallel);
    // Each round is judged alone. Calls numbers its seeds from 1000 every time, so both rounds
    // give the emulator the same seeds.
    for (int round = 1; round <= 2; ++round) {
        const std::vector<Call> done =
            Calls(work, {"--service", "acts", "--realtime"}, calls, parallel, {{"VEREVO_SAMPLES", "8"}});
        const std::vector<double> sizes = ErrorSizes(done);
        if (sizes.empty()) {
            std::printf("  run %d: no clock set (%d failed)\n", round, Failed(done));
            continue;
        }
        int late = 0, left_out = 0, apart = 0;
        std::vector<double> echoes;
        for (const Call& call : done) {
            late += call.late_echoes;
            left_out += call.left_out_late;
            apart += call.left_out_apart;
            // Echoes of all calls are pooled, so their p99 is over echoes, not over calls.
            echoes.insert(echoes.end(), call.echo_delays.begin(), call.echo_delays.end());
        }
        // With 200 clocks set the index is 0.95 * 199 + 0.5, cut to 189: the 190th smallest error,
        // with ten ranked above it.
        const double p95 = Percentile(sizes, 0.95);
        // Echo delays are in seconds, hence the factor 1e3; with none recorded, 0 is printed
        // because Percentile cannot take an empty list.
        std::printf("  run %d: p95 %.3f ms, median %.3f ms, largest %.3f ms; echoes: p99 %.3f ms, %d found late, "
                    "%d markers left out after them, %d standing apart (%zu set, %d failed)%s\n",
                    round, p95, Percentile(sizes, 0.5), Percentile(sizes, 1.0),
                    echoes.empty() ? 0.0 : Percentile(echoes, 0.99) * 1e3, late, left_out, apart, sizes.size(),
                    Failed(done), p95 <= 0.150 ? "" : "  MISSED");
        std::fflush(stdout);
    }
}

}  // namespace bench
