/*
 * Writes a benchmark's input bytes to a file under /tmp and returns its path, ready to hand to the
 * engine or a child program.
 */
#include "bench/bench_util.h"

#include <unistd.h>

#include <fstream>

namespace velstro::bench {

std::string WriteTemp(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // The process id in the name keeps benchmarks running at once from sharing a file.
    std::string path = "/tmp/velstro-bench-" + std::to_string(::getpid()) + "-" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace velstro::bench
