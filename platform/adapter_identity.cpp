/*
 * Finds the machine's listed port that is the same device as the given name and returns that
 * entry's stable name and serial number; with no match, both stay empty.
 */
#include "platform/adapter_identity.h"

#include "platform/port_names.h"

namespace velstro::platform {

AdapterIdentity IdentifyAdapter(const std::string& port) {
    return IdentifyAdapter(port, ListSerialPorts());
}

AdapterIdentity IdentifyAdapter(const std::string& port, const std::vector<SerialPortInfo>& ports) {
    // One device under two names has one identity (see PortLook).
    const std::string identity = LookAtPort(port).identity;
    // A name that leads nowhere returns at once, so it cannot match listed ports whose identity is
    // also empty.
    if (identity.empty()) return {};
    for (const SerialPortInfo& info : ports) {
        if (LookAtPort(info.path).identity == identity) return {info.stableName, info.serialNumber};
    }
    return {};
}

}  // namespace velstro::platform
