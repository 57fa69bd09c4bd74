#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace velstro::test {

// A runtime folder of the test's own for the life of the object, so that the
// port aliases of other programs (or other tests) are never in the way.
// Children started meanwhile inherit it.
class ScopedRuntimeDir {
public:
    ScopedRuntimeDir() {
        char dir[] = "/tmp/velstro-test-run-XXXXXX";
        if (::mkdtemp(dir) != nullptr) path_ = dir;
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (!path_.empty()) ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    ~ScopedRuntimeDir() {
        if (had_) {
            ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScopedRuntimeDir(const ScopedRuntimeDir&) = delete;
    ScopedRuntimeDir& operator=(const ScopedRuntimeDir&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string old_;
    bool had_ = false;
};

}  // namespace velstro::test
