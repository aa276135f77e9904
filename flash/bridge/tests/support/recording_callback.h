// A host callback object that writes down every call as a line of text
// ("OnProgress 42", "OnNotify alpha beta 5") with the thread it came on, so
// tests compare what the bridge did with a list of expected lines.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "swfbridge/swfbridge.h"

class RecordingCallback : public FlashClientCallback {
public:
    void OnStarted() override { Add("OnStarted"); }
    void OnClosed() override { Add("OnClosed"); }
    void OnNewFrame() override { Add("OnNewFrame"); }
    void OnPaused() override { Add("OnPaused"); }
    void OnResumed() override { Add("OnResumed"); }
    void OnProgress(int value) override { Add("OnProgress " + std::to_string(value)); }
    void OnTime(int value) override { Add("OnTime " + std::to_string(value)); }
    void OnDuration(int value) override { Add("OnDuration " + std::to_string(value)); }
    void OnConfig(int width, int height) override {
        Add("OnConfig " + std::to_string(width) + " " + std::to_string(height));
    }
    void OnMode(int value) override { Add("OnMode " + std::to_string(value)); }
    void OnNotify(const char* first, const char* second, int value) override {
        Add(std::string("OnNotify ") + first + " " + second + " " + std::to_string(value));
    }
    void OnExtOn(int id, const char* first, const char* second) override {
        Add("OnExtOn " + std::to_string(id) + " " + first + " " + second);
    }
    void OnExtOff(int id) override { Add("OnExtOff " + std::to_string(id)); }
    void OnGetText(const char* id, const char* text) override {
        Add(std::string("OnGetText ") + id + " " + text);
    }
    void OnCanPause(bool can) override { Add(std::string("OnCanPause ") + (can ? "1" : "0")); }
    void OnCanSkip(bool can) override { Add(std::string("OnCanSkip ") + (can ? "1" : "0")); }
    void OnCanSetVolume(bool can) override {
        Add(std::string("OnCanSetVolume ") + (can ? "1" : "0"));
    }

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
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
        threads_.clear();
    }

private:
    void Add(const std::string& call) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (call == "OnNewFrame") {
            ++newFrames_;
        } else {
            calls_.push_back(call);
            threads_.push_back(std::this_thread::get_id());
        }
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> calls_;
    std::vector<std::thread::id> threads_;
    int newFrames_ = 0;
};
