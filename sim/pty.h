#pragma once

#include <optional>
#include <string>

#include "platform/unique_fd.h"

namespace velstro::sim {

// The two ends of a new pseudo-terminal, raw from the start: before the host
// configures its side, nothing may be echoed back or translated (a CR in the
// erase report must stay a CR). The master blocks.
struct RawPty {
    platform::UniqueFd master;
    std::string slavePath;
};

// Nothing when the pair cannot be made; `error` then says why.
std::optional<RawPty> OpenRawPty(std::string* error);

// A pseudo-terminal pair in raw mode: the device's end (the master) and the
// path of the end a host opens (the slave). The pair also holds a descriptor
// of its own on the slave, opened before any host, so that a host closing its
// port does not leave the master hung up: the device can serve the next job.
// Because of that descriptor the slave outlives each host, and so would a
// host's exclusive mode (TIOCEXCL) if the host ended without clearing it (a
// killed job): the pair watches hosts open and close the slave, and once the
// last has gone it clears the mode.
class Pty {
  public:
    // Nothing when the pair cannot be made; `error` then says why.
    static std::optional<Pty> Create(std::string* error);

    int master() const { return master_.get(); }
    // Our own slave descriptor, -1 once released. Never read: the host reads.
    int heldSlave() const { return heldSlave_.get(); }
    const std::string& slavePath() const { return slavePath_; }
    bool open() const { return master_.valid(); }

    // Readable when a host has opened or closed the slave since the last
    // TakeHostNotices; -1 when the watch could not be set.
    int hostNotices() const { return hostNotices_.get(); }
    // Takes the notices: whether every host closed the slave at some moment
    // since the last call, and whether one has it open again now (the next
    // job's host, at once after a cancelled one). Once none has, the
    // exclusive mode a killed host may have left is cleared, so that the next
    // host can open it. Hosts are counted by the kernel's notices, which run
    // two opens in a row together: the count holds for hosts that take the
    // line one after another, as the exclusive mode makes them.
    enum class HostsSeen { kNoChange, kAllLeft, kReplaced };
    HostsSeen TakeHostNotices();

    // Lets go of our own slave descriptor, so that the master reports a hang-up
    // as soon as the host closes its port.
    void ReleaseSlave() { heldSlave_.reset(); }

    // Closes both our descriptors: the host's next read sees the line hung up.
    void Close() {
        heldSlave_.reset();
        master_.reset();
    }

  private:
    Pty() = default;

    platform::UniqueFd master_;
    platform::UniqueFd heldSlave_;
    platform::UniqueFd hostNotices_;
    int hostsOpen_ = 0;  // the hosts that have the slave open now
    std::string slavePath_;
};

}  // namespace velstro::sim
