/*
 * Serves a ScriptedLine to the engine as a serial port. ReadByte answers from the read queue and
 * counts empty reads in a row on the line itself. Write records the bytes and their count, then
 * calls onWrite, through which a ScriptedDevice pushes replies. Close counts only once.
 */
#include "tests/support/scripted_port.h"

namespace velstro::test {

platform::ReadOutcome ScriptedPort::ReadByte(std::uint8_t& byte) {
    if (closed_.load()) return platform::ReadOutcome::kFailure;
    ScriptedLine& line = *line_;
    if (line.beforeRead) line.beforeRead(line);
    // Checked again because beforeRead may have closed the port.
    if (closed_.load()) return platform::ReadOutcome::kFailure;
    if (line.reads.empty()) {
        // With the default of 100000, the 100001st empty read in a row fails; the count lives on
        // the line, so it carries over to a reopened port.
        if (++line.idleReads > line.idleReadsBeforeFailure) return platform::ReadOutcome::kFailure;
        if (line.clock != nullptr) line.clock->AdvanceMs(10);
        return platform::ReadOutcome::kNoByte;
    }
    // Any queued entry resets the count, even a scripted NoByte.
    line.idleReads = 0;
    ScriptedRead next = line.reads.front();
    line.reads.pop_front();
    switch (next.kind) {
        case ScriptedRead::Kind::kFailure:
            return platform::ReadOutcome::kFailure;
        case ScriptedRead::Kind::kNoByte:
            if (line.clock != nullptr) line.clock->AdvanceMs(10);
            return platform::ReadOutcome::kNoByte;
        case ScriptedRead::Kind::kByte:
            byte = next.byte;
            return platform::ReadOutcome::kByte;
    }
    // Reached only for a Kind outside the three cases.
    return platform::ReadOutcome::kFailure;
}

bool ScriptedPort::Write(const std::uint8_t* data, std::size_t count) {
    if (closed_.load() || line_->failWrites) return false;
    line_->written.insert(line_->written.end(), data, data + count);
    line_->writeSizes.push_back(count);
    if (line_->onWrite) line_->onWrite(*line_, data, count);
    return true;
}

void ScriptedPort::Close() {
    // The exchange lets only the first Close count, even when two threads close at once.
    if (!closed_.exchange(true)) ++line_->closeCalls;
}

}  // namespace velstro::test
