/*
 * Marks the idle work due when an event filter on the whole application sees input, a close or an
 * application state change, and runs that work from the dispatcher's aboutToBlock signal. The work
 * runs at most once each time the loop is about to wait. MarkDue and the filter share m_bDue with
 * the run, and m_bRunning keeps a nested loop from starting the work again.
 */
#include "app/IdlePass.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>

IdlePass::IdlePass(std::function<void()> work, QObject* parent)
    : QObject(parent), m_work(std::move(work)) {
    QCoreApplication::instance()->installEventFilter(this);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &IdlePass::OnAboutToBlock);
}

IdlePass::~IdlePass() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool IdlePass::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::Drop:
        case QEvent::Close:
        case QEvent::ApplicationStateChange:
            m_bDue = true;
            break;
        default:
            break;
    }
    // Never consumes the event: the filter only observes it.
    return QObject::eventFilter(watched, event);
}

void IdlePass::OnAboutToBlock() {
    // A modal dialog opened by the work runs its own loop, which comes back here.
    if (!m_bDue || m_bRunning) return;
    // The flag is cleared before the work runs, so a mark made during the work brings another run
    // at the next wait.
    m_bDue = false;
    m_bRunning = true;
    ++m_nRuns;
    m_work();
    m_bRunning = false;
}
