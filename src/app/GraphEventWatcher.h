#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>

// Watches the media graph's event descriptor and calls the handler once per
// activation; the handler takes one event off the graph's queue, so a descriptor
// that stays readable brings the next one. No descriptor, no watch.
class GraphEventWatcher : public QObject {
    Q_OBJECT
public:
    explicit GraphEventWatcher(std::function<void()> onEvent, QObject* parent = nullptr);
    ~GraphEventWatcher() override;

    // Watches fd instead of the current descriptor (-1: none). Must be called before
    // the watched descriptor is closed.
    void Watch(int fd);
    int WatchedDescriptor() const { return m_nFd; }

private:
    void DropNotifier();

    std::function<void()> m_onEvent;
    QSocketNotifier* m_pNotifier = nullptr;
    int m_nFd = -1;
    bool m_bInHandler = false;
};
