#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "doc/CMovieDoc.h"
#include "support/ScriptedPrompt.h"
#include "video/CMovieView.h"
#include "video/FakeMediaGraph.h"
#include "video/FakeViewFrame.h"

// The application of a view test program. Never destroyed: the pointing device that
// mouse events create belongs to it, and tearing both down among the other statics at
// exit crashes.
inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "view_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A view of the given size on fake graphs with a recording frame, a real document and
// a scripted prompt; the "video file" is a real file on disk that the fake graph never
// reads.
class FakeGraphViewTest : public ::testing::Test {
protected:
    FakeGraphViewTest(int width, int height) {
        view.SetGraphFactory([this] { return std::make_unique<FakeMediaGraph>(script); });
        view.AttachFrame(&frame);
        view.resize(width, height);
        clipPath = MakeFile("clip.avi");
    }

    std::string MakeFile(const std::string& name) {
        std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path) << "not read by the fake graph";
        return path;
    }

    void Open() {
        view.OpenVideo(clipPath);
        ASSERT_TRUE(view.IsVideoLoaded());
    }

    QApplication& app = TestApplication();
    QTemporaryDir dir;
    std::string clipPath;
    ScriptedPrompt prompt;
    CMovieDoc doc{prompt};
    FakeViewFrame frame;
    FakeGraphScript script;
    CMovieView view{doc, prompt};
};
