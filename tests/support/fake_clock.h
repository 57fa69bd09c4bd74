#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>

namespace velstro::test {

// A calendar clock that moves only when told: by whole seconds, or by the
// 10 ms that each empty read of a scripted port lasts.
class FakeClock {
  public:
    std::time_t Now() const { return kBase + static_cast<std::time_t>(ms_.load() / 1000); }
    void AdvanceMs(std::int64_t ms) { ms_.fetch_add(ms); }
    void AdvanceSeconds(int s) { ms_.fetch_add(std::int64_t{s} * 1000); }
    // Puts the clock just after a second boundary, as a fresh reading would be.
    void Reset() { ms_.store(0); }
    std::int64_t Ms() const { return ms_.load(); }

  private:
    static constexpr std::time_t kBase = 1'800'000'000;
    std::atomic<std::int64_t> ms_{0};
};

}  // namespace velstro::test
