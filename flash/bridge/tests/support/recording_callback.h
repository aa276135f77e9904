// A host callback object that writes down every call with the thread it
// came on, so tests compare what the bridge did with a list of lines.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "text_callback.h"

class RecordingCallback : public TextCallback {
public:
    // Calls other than OnNewFrame, in order.
    std::vector<std::string> Calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    std::vector<std::thread::id> Threads() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }
    int NewFrames() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return newFrames_;
    }
    // Waits until at least `count` calls (other than OnNewFrame) came.
    bool WaitForCalls(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return calls_.size() >= count; });
    }

protected:
    void Line(const std::string& call) override {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(call);
        threads_.push_back(std::this_thread::get_id());
        changed_.notify_all();
    }
    void NewFrame() override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++newFrames_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> calls_;
    std::vector<std::thread::id> threads_;
    int newFrames_ = 0;
};
