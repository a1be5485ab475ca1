#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "platform/Prompt.h"

// A Prompt for benchmarks: messages go to the console; questions are declined.
class ConsolePrompt : public Prompt {
public:
    Answer MessageBox(const std::string& text, Buttons buttons) override {
        std::printf("message: %s\n", text.c_str());
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
    std::optional<std::string> ChooseFile(const FileRequest&) override { return std::nullopt; }
};
