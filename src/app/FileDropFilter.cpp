/*
 * Handles drag and drop for the object it watches. DroppedFile picks the first local file from a
 * drag's data, and eventFilter accepts only drags that carry one. A dropped file's path reaches
 * the handler later, through a queued call on the event loop.
 */
#include "app/FileDropFilter.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

FileDropFilter::FileDropFilter(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {}

std::optional<std::string> FileDropFilter::DroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return std::nullopt;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) return url.toLocalFile().toStdString();
    }
    return std::nullopt;
}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            // False leaves drags without a local file to the watched object itself; true, after
            // accepting, stops the event here.
            if (!DroppedFile(drag->mimeData())) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<std::string> path = DroppedFile(drop->mimeData());
            if (!path) return false;
            drop->acceptProposedAction();
            // Opening may show messages and dialogs: not inside the drop, which the
            // program the file came from is waiting on.
            QMetaObject::invokeMethod(
                this, [this, file = *path] { m_handler(file); }, Qt::QueuedConnection);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}
