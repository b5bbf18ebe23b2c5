// The far-end services that the emulator can play, by the name that --service takes.
#pragma once

#include <span>
#include <string_view>

#include "service_writer.h"

namespace modem {

struct ServiceEntry {
    const char* name;                   // as --service takes it
    const char* title;                  // as --version lists it
    const ServiceWriter& (*writer)();   // the service's writer
};

// Every service, the default first.
std::span<const ServiceEntry> ServiceEntries();
// The writer of the service called name; null when there is none of that name.
const ServiceWriter* FindService(std::string_view name);
// The writer of the service played unless --service says otherwise.
const ServiceWriter& DefaultService();

}  // namespace modem
