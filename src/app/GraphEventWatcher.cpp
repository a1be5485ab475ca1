#include "app/GraphEventWatcher.h"

GraphEventWatcher::GraphEventWatcher(std::function<void()> onEvent, QObject* parent)
    : QObject(parent), m_onEvent(std::move(onEvent)) {}

GraphEventWatcher::~GraphEventWatcher() { DropNotifier(); }

void GraphEventWatcher::Watch(int fd) {
    if (fd < 0) fd = -1;
    if (fd == m_nFd) return;
    DropNotifier();
    m_nFd = fd;
    if (fd < 0) return;
    m_pNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, [this] {
        m_bInHandler = true;
        m_onEvent();
        m_bInHandler = false;
    });
}

void GraphEventWatcher::DropNotifier() {
    if (!m_pNotifier) return;
    // Off the dispatcher at once; the object itself may be in the middle of
    // reporting (the handler can close the graph), so it goes later then.
    m_pNotifier->setEnabled(false);
    if (m_bInHandler) {
        m_pNotifier->deleteLater();
    } else {
        delete m_pNotifier;
    }
    m_pNotifier = nullptr;
    m_nFd = -1;
}
