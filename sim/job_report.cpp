/*
 * Maps each JobEnd to the short lower-case word a report shows for it.
 */
#include "sim/job_report.h"

namespace velstro::sim {

std::string_view JobEndName(JobEnd end) {
    switch (end) {
        case JobEnd::kRunning:
            return "running";
        case JobEnd::kCompleted:
            return "completed";
        case JobEnd::kAbandoned:
            return "abandoned";
        case JobEnd::kHungUp:
            return "hung up";
        case JobEnd::kStopped:
            return "stopped";
    }
    // Reached only for a value outside the five named enumerators.
    return "?";
}

}  // namespace velstro::sim
