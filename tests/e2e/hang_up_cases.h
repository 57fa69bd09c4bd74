#pragma once

#include <string>
#include <vector>

#include "engine/upload_job.h"
#include "sim/step.h"

namespace velstro::test {

// A device that goes away in the middle of a job, at each step where the
// host waits differently: each layer (the engine over the real port, the
// command-line program) runs the same rows and checks its own outcome.
struct HangUpCase {
    const char* name;
    sim::StepPoint at;
    int phase;                          // where the job stops
    std::vector<std::string> messages;  // what the person is shown
};

inline const std::vector<HangUpCase>& HangUpCases() {
    static const std::vector<HangUpCase> cases = {
        {"InTheLoader",
         {sim::Step::kLoader, 700},
         kPhaseSendingLoader,
         {"[E-90]  Upload in compleat !"}},
        {"BeforeReady",
         {sim::Step::kBeforeReady, 0},
         kPhaseSendingApplication,
         {"[E-91]  Port connection lost !"}},
        {"InTheImage",
         {sim::Step::kFrame, 200},
         kPhaseSendingApplication,
         {"[E-91]  Port connection lost !"}},
    };
    return cases;
}

}  // namespace velstro::test
