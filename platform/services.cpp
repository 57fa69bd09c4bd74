/*
 * Keeps one process-wide Services, built with RealServices on first use; InstallServices replaces
 * it whole.
 */
#include "platform/services.h"

#include <utility>

namespace velstro::platform {

namespace {
Services& Slot() {
    static Services services = RealServices();
    return services;
}
}  // namespace

void InstallServices(Services services) {
    Slot() = std::move(services);
}

const Services& CurrentServices() {
    return Slot();
}

}  // namespace velstro::platform
