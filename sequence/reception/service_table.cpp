// The table of the time services and the choice of the one a byte belongs to.
#include "service_table.h"

#include "acts_reception.h"
#include "europe_reception.h"
#include "usno_reception.h"

namespace sequence {

ServiceTable::ServiceTable(const ServiceTable& other) {
    for (const std::unique_ptr<ServiceReception>& service : other.services_) services_.push_back(service->Clone());
}

ServiceTable& ServiceTable::operator=(const ServiceTable& other) {
    // The temporary is a full set of clones and is then moved in, so a Clone that throws leaves
    // this table as it was. Pointers from an earlier ReaderOf dangle afterwards.
    if (this != &other) *this = ServiceTable(other);
    return *this;
}

ServiceReception* ServiceTable::ReaderOf(const ReceivedBytes& bytes) {
    ServiceReception* reader = nullptr;
    LineEnd strongest = LineEnd::kNone;
    for (const std::unique_ptr<ServiceReception>& service : services_) {
        const LineEnd end = service->Ends(bytes);
        // Strictly greater, so a tie stays with the earlier service and kNone never selects one:
        // kAnyByte, kItsLength, kItsLength in table order gives the second.
        if (end > strongest) {
            reader = service.get();
            strongest = end;
        }
    }
    return reader;
}

bool ServiceTable::AnyLineCaptured() const {
    for (const std::unique_ptr<ServiceReception>& service : services_) {
        if (service->LineCaptured()) return true;
    }
    return false;
}

void ServiceTable::ForgetLines() {
    for (const std::unique_ptr<ServiceReception>& service : services_) service->ForgetLines();
}

// The constructor clones these temporaries, so each call returns a table with fresh state of its
// own.
ServiceTable StandardServices() { return ServiceTable(ActsReception(), EuropeReception(), UsnoReception()); }

}  // namespace sequence
