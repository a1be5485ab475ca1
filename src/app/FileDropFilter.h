#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>

class QMimeData;

// Lets files be dropped on a window (installed on it as an event filter): a drag that
// carries a local file is accepted, and the first such file of a drop goes to the
// handler once the drop is over, so that the handler may ask the user things.
class FileDropFilter : public QObject {
public:
    using Handler = std::function<void(const std::string& path)>;

    FileDropFilter(Handler handler, QObject* parent);

    // The first local file a drag carries; none for text, web addresses and the like.
    static std::optional<std::string> DroppedFile(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler m_handler;
};
