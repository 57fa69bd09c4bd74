/*
 * Forwards every engine::JobObserver event, unchanged, to each observer in a list. The engine can
 * then report to one object while several listeners see the same stream. Calls follow the vector's
 * order, so an earlier observer sees each event first. The shared_ptrs keep every observer alive
 * as long as this object.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/job_observer.h"

namespace velstro::cli {

// Tells each of several observers every event, in the order given.
class Observers final : public engine::JobObserver {
  public:
    explicit Observers(std::vector<std::shared_ptr<engine::JobObserver>> all)
        : all_(std::move(all)) {}

    void OnPortOpened(const std::string& path, const std::string& settings) override {
        for (auto& o : all_) o->OnPortOpened(path, settings);
    }
    void OnJobFiles(std::size_t loaderBytes, std::size_t imageBytes) override {
        for (auto& o : all_) o->OnJobFiles(loaderBytes, imageBytes);
    }
    void OnNotice(const std::string& text) override {
        for (auto& o : all_) o->OnNotice(text);
    }
    void OnPhase(int phase) override {
        for (auto& o : all_) o->OnPhase(phase);
    }
    void OnProgress(int progress) override {
        for (auto& o : all_) o->OnProgress(progress);
    }
    // The same data pointer goes to each observer in turn; no observer gets a copy.
    void OnWritten(const std::uint8_t* data, std::size_t count) override {
        for (auto& o : all_) o->OnWritten(data, count);
    }
    void OnRead(std::uint8_t byte) override {
        for (auto& o : all_) o->OnRead(byte);
    }
    void OnMessage(const std::string& text, engine::MessageKind kind) override {
        for (auto& o : all_) o->OnMessage(text, kind);
    }

  private:
    // Every entry is dereferenced on each event, so none may be null.
    std::vector<std::shared_ptr<engine::JobObserver>> all_;
};

}  // namespace velstro::cli
