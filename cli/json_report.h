#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace velstro::cli {

// The JSON line of a job that ends before it runs (a usage error, a trace
// that cannot be created): its result alone, as the job would tell it.
class JsonReport {
  public:
    using Clock = std::chrono::steady_clock;

    JsonReport(std::FILE* out, Clock::time_point start) : out_(out), start_(start) {}

    // outcome and reason as in JobResult.
    void Result(int exitStatus, const std::string& outcome, const std::string& reason = "");

  private:
    std::FILE* out_;
    Clock::time_point start_;
};

}  // namespace velstro::cli
