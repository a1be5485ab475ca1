// The idle pass and the watch on the media graph's event descriptor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <QWidget>

#include "app/AppTestSupport.h"
#include "app/GraphEventWatcher.h"
#include "app/IdlePass.h"

namespace {

class IdlePassTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureQtApp(); }

    void SetUp() override { ASSERT_EQ(pipe(m_fds), 0); }
    void TearDown() override {
        for (int fd : m_fds) {
            if (fd >= 0) close(fd);
        }
    }

    void Signal(const char* events) { ASSERT_GT(write(m_fds[1], events, strlen(events)), 0); }
    // Takes one event off the queue, as the view does for each activation.
    void PopOne() {
        char c;
        ASSERT_EQ(read(m_fds[0], &c, 1), 1);
        m_popped += c;
    }

    int m_fds[2] = {-1, -1};
    std::string m_popped;
};

TEST_F(IdlePassTest, RunsOncePerIdlePhaseAndOnlyAfterSomethingHappened) {
    int runs = 0;
    IdlePass idle([&] { ++runs; });
    RunEventLoopFor(30);
    EXPECT_EQ(runs, 1);  // the first idle phase
    RunEventLoopFor(30);
    EXPECT_EQ(runs, 1);  // nothing happened: no work, however often the loop waits

    idle.MarkDue();  // a command
    RunEventLoopFor(30);
    EXPECT_EQ(runs, 2);

    QWidget window;
    window.show();  // the program may become active: that counts
    RunEventLoopFor(30);
    int shown = runs;
    window.update();
    window.resize(300, 200);
    RunEventLoopFor(30);
    EXPECT_EQ(runs, shown);  // painting and resizing are not input
    QTest::keyClick(&window, Qt::Key_A);
    QTest::mouseClick(&window, Qt::LeftButton);
    RunEventLoopFor(30);
    EXPECT_EQ(runs, shown + 1);
}

TEST_F(IdlePassTest, EachQueuedMediaEventIsHandledWithoutInputThenTheIdlePassRuns) {
    int runs = 0;
    IdlePass idle([&] { ++runs; });
    RunEventLoopFor(20);
    ASSERT_EQ(runs, 1);
    GraphEventWatcher watcher([&] {
        PopOne();
        idle.MarkDue();
    });
    watcher.Watch(m_fds[0]);
    Signal("abc");
    RunEventLoopFor(50);
    EXPECT_EQ(m_popped, "abc");
    EXPECT_GT(runs, 1);
    int afterEvents = runs;
    RunEventLoopFor(30);
    EXPECT_EQ(runs, afterEvents);  // quiet again

    watcher.Watch(-1);  // the graph went away
    Signal("d");
    RunEventLoopFor(30);
    EXPECT_EQ(m_popped, "abc");
    watcher.Watch(m_fds[0]);  // a new graph
    RunEventLoopFor(30);
    EXPECT_EQ(m_popped, "abcd");
}

TEST_F(IdlePassTest, HandlerMayCloseTheGraphWhileReporting) {
    int calls = 0;
    GraphEventWatcher watcher([&] {
        ++calls;
        PopOne();
        // An error event: the view releases the graph, which drops the watch first.
        watcher.Watch(-1);
        close(m_fds[0]);
        m_fds[0] = -1;
    });
    watcher.Watch(m_fds[0]);
    Signal("ee");
    RunEventLoopFor(50);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(watcher.WatchedDescriptor(), -1);
}

}  // namespace
