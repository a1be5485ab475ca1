#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Prompt.h"

// A Prompt for tests: records every text it is shown and answers from queues. A
// question (anything but a plain OK box), a file dialog or a modal dialog that the
// test did not queue an answer for fails the test.
class ScriptedPrompt : public Prompt {
public:
    Answer MessageBox(const std::string& text, Buttons buttons) override {
        shown.push_back(text);
        if (buttons == Buttons::Ok) return Answer::Ok;
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return Answer::Cancel;
        }
        Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::optional<std::string> ChooseFile(const FileRequest& request) override {
        fileRequests.push_back(request);
        if (files.empty()) {
            ADD_FAILURE() << "unexpected file dialog: " << request.strTitle;
            return std::nullopt;
        }
        std::optional<std::string> file = files.front();
        files.pop_front();
        return file;
    }

    Answer RunDialog(ModalDialog& dialog) override {
        shownDialogs.push_back(dialog.GetTitle());
        if (dialogs.empty()) {
            ADD_FAILURE() << "unexpected dialog: " << dialog.GetTitle();
            return Answer::Cancel;
        }
        std::function<Answer(ModalDialog&)> user = std::move(dialogs.front());
        dialogs.pop_front();
        return user(dialog);
    }

    std::optional<int> AskNumber(const NumberRequest& request) override {
        numberRequests.push_back(request);
        if (numbers.empty()) {
            ADD_FAILURE() << "unexpected number dialog: " << request.strTitle;
            return std::nullopt;
        }
        std::optional<int> number = numbers.front();
        numbers.pop_front();
        return number;
    }

    std::vector<std::string> shown;            // every message and question, in order
    std::deque<Answer> answers;                // answers to questions, in order
    std::deque<std::optional<std::string>> files;  // file dialog results (nullopt: cancel)
    std::vector<FileRequest> fileRequests;
    // What the user does in each modal dialog: edits its fields, returns Ok or Cancel.
    std::deque<std::function<Answer(ModalDialog&)>> dialogs;
    std::vector<std::string> shownDialogs;
    std::deque<std::optional<int>> numbers;  // number dialog results (nullopt: cancel)
    std::vector<NumberRequest> numberRequests;
};
