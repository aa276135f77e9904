// Test equipment: a host callback object that turns each call into a line
// of text ("OnProgress 42", "OnNotify alpha beta 5", "OnCanSkip 1") for a
// subclass to keep or print. OnNewFrame, which comes with every update,
// goes to NewFrame instead.
#pragma once

#include <string>

#include "swfbridge/swfbridge.h"

class TextCallback : public FlashClientCallback {
public:
    void OnStarted() override { Line("OnStarted"); }
    void OnClosed() override { Line("OnClosed"); }
    void OnNewFrame() override { NewFrame(); }
    void OnPaused() override { Line("OnPaused"); }
    void OnResumed() override { Line("OnResumed"); }
    void OnProgress(int value) override { Line("OnProgress " + std::to_string(value)); }
    void OnTime(int value) override { Line("OnTime " + std::to_string(value)); }
    void OnDuration(int value) override { Line("OnDuration " + std::to_string(value)); }
    void OnConfig(int width, int height) override {
        Line("OnConfig " + std::to_string(width) + " " + std::to_string(height));
    }
    void OnMode(int value) override { Line("OnMode " + std::to_string(value)); }
    void OnNotify(const char* first, const char* second, int value) override {
        Line(std::string("OnNotify ") + first + " " + second + " " + std::to_string(value));
    }
    void OnExtOn(int id, const char* first, const char* second) override {
        Line("OnExtOn " + std::to_string(id) + " " + first + " " + second);
    }
    void OnExtOff(int id) override { Line("OnExtOff " + std::to_string(id)); }
    void OnGetText(const char* id, const char* text) override {
        Line(std::string("OnGetText ") + id + " " + text);
    }
    void OnCanPause(bool can) override { Line(std::string("OnCanPause ") + (can ? "1" : "0")); }
    void OnCanSkip(bool can) override { Line(std::string("OnCanSkip ") + (can ? "1" : "0")); }
    void OnCanSetVolume(bool can) override {
        Line(std::string("OnCanSetVolume ") + (can ? "1" : "0"));
    }

protected:
    ~TextCallback() = default;
    virtual void Line(const std::string& call) = 0;
    virtual void NewFrame() {}
};
