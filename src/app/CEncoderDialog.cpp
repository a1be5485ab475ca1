/*
 * Builds the shared encoder dialog and its preview widget, and connects an export's per-frame
 * reports to the window. The export calls ShowFrame for each frame: it moves the progress slider
 * through SetProgress, copies the frame into the preview and lets the event loop run, so Escape
 * reaches keyPressEvent while the work is still going. RunEncoding wraps the derived dialog's
 * work. It sets the encoding flag, zeroes the cancel counter that keyPressEvent and closeEvent
 * raise, and keeps every push button off until the work returns. reject reads the same flag.
 */
#include "app/CEncoderDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include "app/DialogUnits.h"
#include "export/ExportFrameWork.h"
#include "platform/Surface.h"
#include "video/CMovieView.h"

// The lambda captures the view by reference, so the returned runner must not outlive it. Each call
// applies effect number to rect of the frame through the view, with true as the last argument.
ExportEffectRunner ViewEffectRunner(CMovieView& view) {
    return [&view](Surface& frame, const EffectLibrary::Rect& rect, int number) {
        view.ApplyEffect(&frame, rect, number, true);
    };
}

CExportPreview::CExportPreview(QWidget* parent) : QWidget(parent) {
    setObjectName("ExportPreview");
    // Opaque painting holds because paintEvent fills the whole rect black before it draws anything
    // else.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CExportPreview::ShowFrame(const Surface& frame, int frameNumber) {
    // Stretched over the whole area like the frame it stands for; a copy, as the
    // export reuses its frame.
    m_picture = const_cast<Surface&>(frame).Image().scaled(size(), Qt::IgnoreAspectRatio,
                                                           Qt::FastTransformation);
    m_nFrame = frameNumber;
    repaint();
}

void CExportPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_picture.isNull()) painter.drawImage(rect(), m_picture);
    // The number is drawn only when there is a picture and a real frame number; -1, the starting
    // value, hides it.
    if (m_nFrame != -1 && !m_picture.isNull()) {
        painter.setPen(Qt::white);
        painter.drawText(20, 20 + painter.fontMetrics().ascent(), QString("frame : %1").arg(m_nFrame));
    }
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

CEncoderDialog::CEncoderDialog(const QString& title, int frameCount, QWidget* parent)
    : QDialog(parent), m_nFrameCount(frameCount) {
    setWindowTitle(title);
    // Sizes and positions are in dialog units, so the layout scales with the font. The size is
    // fixed because every child has absolute geometry.
    setFixedSize(DialogUnits(this, 0, 0, 282, 180).size());
    auto* ok = new QPushButton("OK", this);
    ok->setGeometry(DialogUnits(this, 225, 7, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(DialogUnits(this, 225, 24, 50, 14));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_pPreview = new CExportPreview(this);
    m_pPreview->setGeometry(DialogUnits(this, 13, 13, 166, 115));
    auto* commands = new QGroupBox("Commands", this);
    commands->setGeometry(DialogUnits(this, 188, 46, 87, 66));
    m_pInitButton = new QPushButton("Init encoding", this);
    m_pInitButton->setGeometry(DialogUnits(this, 197, 59, 68, 19));
    connect(m_pInitButton, &QPushButton::clicked, this, [this] { OnInitEncoding(); });
    m_pEncodeButton = new QPushButton("Encode", this);
    m_pEncodeButton->setGeometry(DialogUnits(this, 198, 84, 68, 19));
    connect(m_pEncodeButton, &QPushButton::clicked, this, [this] { OnEncode(); });
    m_pSlider = new QSlider(Qt::Horizontal, this);
    m_pSlider->setObjectName("ExportProgress");
    m_pSlider->setGeometry(DialogUnits(this, 8, 139, 261, 16));
    m_pSlider->setRange(0, kSliderMax);
    m_pSlider->setTickPosition(QSlider::NoTicks);
    // The slider only shows progress: SetProgress moves it, and the user cannot.
    m_pSlider->setEnabled(false);
    auto* note = new QLabel(kEscapeNote, this);
    note->setAlignment(Qt::AlignCenter);
    note->setGeometry(DialogUnits(this, 184, 118, 91, 18));
    auto* zero = new QLabel("0 %", this);
    zero->setGeometry(DialogUnits(this, 13, 156, 13, 9));
    auto* hundred = new QLabel("100 %", this);
    hundred->setGeometry(DialogUnits(this, 255, 156, 20, 9));
    // Enter presses Init encoding, the step that has to come first.
    m_pInitButton->setDefault(true);
}

void CEncoderDialog::SetProgress(int frame) {
    // ExportProgressPosition maps frame of m_nFrameCount onto 0..kSliderMax. A negative result, as
    // with a frame count of 0, leaves the slider where it is.
    const int position = ExportProgressPosition(frame, m_nFrameCount, kSliderMax);
    if (position >= 0) m_pSlider->setValue(position);
}

void CEncoderDialog::ShowFrame(const Surface& frame, int frameNumber) {
    // A frame number below 0 updates only the preview, not the progress.
    if (frameNumber > -1) SetProgress(frameNumber);
    m_pPreview->ShowFrame(frame, frameNumber);
    // The export runs inside a button's handler: let the window repaint and hear
    // Escape between frames.
    QCoreApplication::processEvents();
}

void CEncoderDialog::RunEncoding(const std::function<void()>& work) {
    m_bEncoding = true;
    m_nCancelRequests = 0;
    // OK and Cancel are push buttons too, so neither can close the dialog while work runs.
    for (QPushButton* button : findChildren<QPushButton*>()) button->setEnabled(false);
    work();
    for (QPushButton* button : findChildren<QPushButton*>()) button->setEnabled(true);
    m_bEncoding = false;
}

std::string CEncoderDialog::CompletedMessage(const char* format, const std::string& path) {
    std::string text = format;
    text.replace(text.find("%s"), 2, path);
    return text;
}

void CEncoderDialog::keyPressEvent(QKeyEvent* event) {
    if (m_bEncoding && event->key() == Qt::Key_Escape) {
        // Escape only adds a request to the counter that the export reads through CancelRequests.
        // The key is not passed on, so QDialog never turns it into a reject.
        ++m_nCancelRequests;
        return;
    }
    QDialog::keyPressEvent(event);
}

void CEncoderDialog::closeEvent(QCloseEvent* event) {
    // Closing the window while encoding stops the export first; the file is closed.
    if (m_bEncoding) {
        m_nCancelRequests += 2;
        // The close event is ignored, so the window stays open until the export stops and
        // RunEncoding clears the flag.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CEncoderDialog::reject() {
    // During an encode, a reject from any source is dropped, so the dialog cannot close under the
    // running export.
    if (!m_bEncoding) QDialog::reject();
}
