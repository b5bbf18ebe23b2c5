// The time services whose lines a call reads, in the order the call loop asks
// them which one a byte belongs to.
#pragma once

#include <concepts>
#include <memory>
#include <vector>

#include "service_reception.h"

namespace sequence {

// The services of a call, each with its state of the call. Copied, each
// service is copied with its state.
class ServiceTable {
public:
    ServiceTable() = default;
    // The services, first to last, each as it is given.
    template <std::derived_from<ServiceReception>... Services>
        requires(sizeof...(Services) > 0)
    explicit ServiceTable(const Services&... services) {
        (services_.push_back(services.Clone()), ...);
    }
    ServiceTable(const ServiceTable& other);
    ServiceTable& operator=(const ServiceTable& other);
    ServiceTable(ServiceTable&&) noexcept = default;
    ServiceTable& operator=(ServiceTable&&) noexcept = default;
    ~ServiceTable() = default;

    // The service whose line the byte just received ends (LineEnd), or
    // nothing when it ends none.
    ServiceReception* ReaderOf(const ReceivedBytes& bytes);

    // Whether any service has captured a line of the call.
    bool AnyLineCaptured() const;

    // Every service forgets the lines it holds.
    void ForgetLines();

private:
    std::vector<std::unique_ptr<ServiceReception>> services_;
};

// The services the program reads: ACTS, the European code, and the Naval
// Observatory, which follows every byte, last.
ServiceTable StandardServices();

}  // namespace sequence
