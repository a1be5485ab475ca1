#pragma once

#include <QObject>
#include <functional>

// Runs the idle work once each time the event loop is about to wait, and only when
// something happened since the last run: user input, a command, a media event. It
// never posts events or starts timers, so a program with nothing to do sleeps.
class IdlePass : public QObject {
    Q_OBJECT
public:
    // Watches the application's input and its event dispatcher (both must exist).
    explicit IdlePass(std::function<void()> work, QObject* parent = nullptr);
    ~IdlePass() override;

    void MarkDue() { m_bDue = true; }
    bool IsDue() const { return m_bDue; }
    int RunCount() const { return m_nRuns; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnAboutToBlock();

    std::function<void()> m_work;
    bool m_bDue = true;  // the first idle phase brings every item up to date
    bool m_bRunning = false;
    int m_nRuns = 0;
};
