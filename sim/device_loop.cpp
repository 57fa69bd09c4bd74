#include "sim/device_loop.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace velstro::sim {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Before hanging up, the host gets to read what was sent: closing the master
// throws away whatever the slave has not read yet.
constexpr auto kDrainGrace = 5ms;  // for the kernel to pass written bytes on
constexpr auto kDrainTick = 2ms;   // how often the unread count is looked at
constexpr auto kDrainLimit = 3s;   // a host reading nothing is not waited for longer

int UnreadByHost(int heldSlave) {
    int count = 0;
    if (heldSlave < 0 || ::ioctl(heldSlave, FIONREAD, &count) != 0) return 0;
    return count;
}

// The wait until `due`, to the microsecond: a paced byte lasts 260 us, and a
// wait rounded up to whole milliseconds would slow every echo fourfold.
// Null (no time limit) when nothing is due; at most a second.
const timespec* PollTimeout(std::optional<Clock::time_point> due, Clock::time_point now,
                            timespec& out) {
    if (!due) return nullptr;
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*due - now).count();
    ns = std::clamp<decltype(ns)>(ns, 0, 1'000'000'000);
    out.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    out.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    return &out;
}

}  // namespace

void Device::Loop::Run() {
    while (ending_ == Ending::kNone) {
        if (device_.stopRequested_) {
            ending_ = Ending::kStopped;
            break;
        }
        Clock::time_point now = Clock::now();
        Turn(now);
        if (!WriteWire(now)) {
            ending_ = Ending::kHostLeft;
            break;
        }
        if (hangingUp_ && DrainedForHangUp(now)) {
            ending_ = Ending::kHungUp;
            break;
        }
        if (device_.config_.once) ReleaseSlaveWhenDone();

        std::optional<Clock::time_point> due = NextDue(now);
        pollfd fds[4] = {
            {pty().master(), static_cast<short>(POLLIN | (wire_.empty() ? 0 : POLLOUT)), 0},
            {device_.wakeup_.Descriptor(), POLLIN, 0},
            {pty().hostNotices(), POLLIN, 0},
            {stopFd_, POLLIN, 0},
        };
        // A negative descriptor is left out by poll itself.
        const nfds_t count = stopFd_ >= 0 ? 4 : 3;
        timespec wait{};
        if (::ppoll(fds, count, PollTimeout(due, now, wait), nullptr) < 0) {
            if (errno == EINTR) continue;
            ending_ = Ending::kStopped;
            break;
        }
        if (fds[1].revents != 0) device_.wakeup_.Drain();
        if (fds[2].revents != 0) HostsChanged(pty().TakeHostNotices());
        if (count == 4 && fds[3].revents != 0) ending_ = Ending::kStopped;
        if ((fds[0].revents & POLLIN) != 0) {
            if (!ReadLine(Clock::now())) ending_ = Ending::kHostLeft;
        } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            // Only possible once our own slave descriptor is gone: every host
            // has closed the port. Never spin on it.
            ending_ = Ending::kHostLeft;
        }
    }

    std::vector<JobReport> ended;
    {
        platform::MutexLock lock(device_.mutex_);
        switch (ending_) {
            case Ending::kHungUp:
                device_.model_.EndJob(JobEnd::kHungUp);
                break;
            case Ending::kHostLeft:
                device_.model_.EndJob(JobEnd::kAbandoned);
                break;
            default:
                device_.model_.EndJob(JobEnd::kStopped);
                break;
        }
        ended = device_.model_.TakeEndedJobs();
    }
    pty().Close();
    device_.Publish(std::move(ended));
    {
        platform::MutexLock lock(device_.mutex_);
        device_.status_.running = false;
        device_.status_.ended = true;
        device_.status_.hungUp = ending_ == Ending::kHungUp;
    }
    device_.changed_.NotifyAll();
}

void Device::Loop::Turn(Clock::time_point now) {
    std::vector<JobReport> ended;
    {
        platform::MutexLock lock(device_.mutex_);
        // Once the hang-up is under way, the device hears no more.
        while (!hangingUp_ && !input_.empty() && input_.front().due <= now) {
            device_.model_.OnByte(input_.front().byte, input_.front().due);
            input_.pop_front();
        }
        ReleaseOutput(now);
        ended = device_.model_.TakeEndedJobs();
    }
    if (!ended.empty()) {
        device_.Publish(std::move(ended));
    } else if (stepped_) {
        device_.changed_.NotifyAll();
    }
}

void Device::Loop::ReleaseOutput(Clock::time_point now) {
    std::deque<Output>& box = device_.model_.outbox();
    nextOutput_.reset();
    stepped_ = false;
    while (!box.empty() && !hangingUp_) {
        const Output out = box.front();
        if (out.kind == Output::Kind::kStep) {
            box.pop_front();  // first: the step may end the job
            device_.model_.OnStepReached(out.step);
            device_.status_.reached = out.step;
            stepped_ = true;
            continue;
        }
        if (out.kind == Output::Kind::kHangUp) {
            box.pop_front();
            hangingUp_ = true;
            hangUpLimit_ = now + kDrainLimit;
            continue;
        }
        // Paced, a byte reaches the host once its last bit is out.
        Clock::time_point slot =
            paced() ? outPacer_.Next(out.notBefore) + outPacer_.ByteTime() : out.notBefore;
        if (slot > now) {
            nextOutput_ = slot;
            break;
        }
        if (paced()) outPacer_.Reserve(out.notBefore);
        wire_.push_back(out.byte);
        box.pop_front();
    }
}

bool Device::Loop::WriteWire(Clock::time_point now) {
    if (wire_.empty()) return true;
    ssize_t n = ::write(pty().master(), wire_.data(), wire_.size());
    if (n > 0) {
        wire_.erase(wire_.begin(), wire_.begin() + n);
        lastWrite_ = now;
        return true;
    }
    return n < 0 && (errno == EAGAIN || errno == EINTR);
}

bool Device::Loop::ReadLine(Clock::time_point now) {
    std::uint8_t buffer[4096];
    ssize_t n = ::read(pty().master(), buffer, sizeof buffer);
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    if (n == 0) return false;
    bytesSinceNotices_ += static_cast<std::size_t>(n);
    for (ssize_t i = 0; i < n; ++i) {
        // Paced, a byte counts as received once its last bit is in.
        Clock::time_point due = paced() ? inPacer_.Reserve(now) + inPacer_.ByteTime() : now;
        input_.push_back({buffer[i], due});
    }
    return true;
}

// When a new host has the line already, the bytes read since the notices were
// last taken may be the new host's first probes, which a reset would throw
// away: a job begun since then is the new host's own and goes on. A job begun
// before may hold both hosts' bytes: it gives way to the next probe that
// comes, as after a pause. With nothing read meanwhile it ends at once.
void Device::Loop::HostsChanged(Pty::HostsSeen seen) {
    const bool bytesCame = bytesSinceNotices_ > 0;
    bytesSinceNotices_ = 0;
    if (seen == Pty::HostsSeen::kAllLeft || (seen == Pty::HostsSeen::kReplaced && !bytesCame)) {
        HostLeft();
    } else if (seen == Pty::HostsSeen::kReplaced) {
        platform::MutexLock lock(device_.mutex_);
        if (device_.model_.jobNumber() == jobBegunAtNotices_) device_.model_.NewHostCame();
    }
    platform::MutexLock lock(device_.mutex_);
    jobBegunAtNotices_ = device_.model_.jobBegun() ? device_.model_.jobNumber() : 0;
}

// The last host closed the port: the job it left cannot go on, and the next
// host starts afresh, as after a new job's first probe. A hang-up under way
// goes on as configured.
void Device::Loop::HostLeft() {
    if (hangingUp_) return;
    // What the old host wrote and the device has not read yet is no start of
    // the next job.
    ::tcflush(pty().master(), TCIFLUSH);
    input_.clear();
    wire_.clear();
    std::vector<JobReport> ended;
    {
        platform::MutexLock lock(device_.mutex_);
        device_.model_.outbox().clear();
        device_.model_.EndJob(JobEnd::kAbandoned);
        ended = device_.model_.TakeEndedJobs();
    }
    if (!ended.empty()) device_.Publish(std::move(ended));
}

// A `once` device lets go of its slave when its job is done and said, so that
// the master reports the host closing the port; not while a hang-up is to come.
void Device::Loop::ReleaseSlaveWhenDone() {
    if (hangingUp_ || !wire_.empty() || pty().heldSlave() < 0) return;
    platform::MutexLock lock(device_.mutex_);
    if (device_.status_.jobsCompleted > 0 && device_.model_.outbox().empty()) {
        pty().ReleaseSlave();
    }
}

bool Device::Loop::DrainedForHangUp(Clock::time_point now) const {
    if (!wire_.empty()) return false;
    if (now >= hangUpLimit_) return true;
    return now >= lastWrite_ + kDrainGrace && UnreadByHost(device_.pty_->heldSlave()) == 0;
}

std::optional<Clock::time_point> Device::Loop::NextDue(Clock::time_point now) const {
    std::optional<Clock::time_point> due = nextOutput_;
    if (!hangingUp_ && !input_.empty()) {
        due = due ? std::min(*due, input_.front().due) : input_.front().due;
    }
    if (hangingUp_) due = now + kDrainTick;
    return due;
}

}  // namespace velstro::sim
