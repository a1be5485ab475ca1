#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "app/IFrameOwner.h"

// One QApplication for a whole test program (offscreen platform).
inline QApplication& EnsureQtApp() {
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Lets the event loop run (and wait, so that it reaches its idle point) for a moment.
inline void RunEventLoopFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop (graph events, the idle pass) until done holds or timeoutMs
// have passed.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        RunEventLoopFor(5);
    }
    return true;
}

// The centre of a slider's handle at its current position (clicks beside it on the
// same line land in the groove).
inline QPoint SliderHandleCentre(QSlider* slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.tickPosition = slider->tickPosition();
    option.subControls = QStyle::SC_All;
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

// A frame owner that records the commands it receives and answers updates from a
// table; ids in unhandled have no handler at all.
class RecordingOwner : public IFrameOwner {
public:
    void OnCommand(int commandId) override { commands.push_back(commandId); }
    bool OnUpdateCommand(int commandId, CommandUpdate* update) override {
        updates.push_back(commandId);
        if (unhandled.count(commandId)) return false;
        if (auto it = states.find(commandId); it != states.end()) *update = it->second;
        return true;
    }
    bool CanCloseFrame() override {
        ++closeQuestions;
        return bCanClose;
    }

    std::vector<int> commands;
    std::vector<int> updates;
    std::map<int, CommandUpdate> states;
    std::set<int> unhandled;
    bool bCanClose = true;
    int closeQuestions = 0;
};
