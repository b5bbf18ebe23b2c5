// The table of the far-end services, each with the writer of its own file.
#include "service_writers.h"

#include "acts_writer.h"
#include "europe_writer.h"
#include "usno_writer.h"

namespace modem {
namespace {

constexpr ServiceEntry kServices[] = {
    {"usno", "USNO", UsnoWriter},
    {"acts", "NIST ACTS", ActsWriter},
    {"europe", "the European telephone time code (PTB)", EuropeWriter},
};

}  // namespace

std::span<const ServiceEntry> ServiceEntries() { return kServices; }

const ServiceWriter* FindService(std::string_view name) {
    for (const ServiceEntry& entry : kServices) {
        if (name == entry.name) return &entry.writer();
    }
    return nullptr;
}

const ServiceWriter& DefaultService() { return kServices[0].writer(); }

}  // namespace modem
