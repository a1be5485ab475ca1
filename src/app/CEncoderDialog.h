#pragma once

#include <QDialog>
#include <QImage>

#include <atomic>
#include <functional>
#include <string>

#include "export/AviExport.h"

class CMovieView;
class QPushButton;
class QSlider;

// The view's effects, as an export burns them in.
ExportEffectRunner ViewEffectRunner(CMovieView& view);

// The preview of an export: the newest frame stretched over the area, with its number.
class CExportPreview : public QWidget {
public:
    explicit CExportPreview(QWidget* parent);
    void ShowFrame(const Surface& frame, int frameNumber);
    const QImage& Picture() const { return m_picture; }
    int FrameNumber() const { return m_nFrame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    int m_nFrame = -1;
};

// What the encoder dialogs share: the preview, the progress slider, "Init encoding"
// and "Encode", and Escape, which during an encode is a cancel request for the export
// rather than the dialog's Cancel. The derived dialogs say what the two buttons do.
class CEncoderDialog : public QDialog, public IExportMonitor {
public:
    static constexpr int kSliderMax = 32767;
    static constexpr const char* kEscapeNote = "When the encoding engine\n is started,press ESC to end.";

    CEncoderDialog(const QString& title, int frameCount, QWidget* parent);

    // Moves the progress slider to frame of the frame count (nothing when it is 0).
    void SetProgress(int frame);
    bool IsInitialized() const { return m_bInitialized; }
    bool IsEncoding() const { return m_bEncoding; }
    CExportPreview* Preview() const { return m_pPreview; }
    QSlider* ProgressSlider() const { return m_pSlider; }
    QPushButton* InitButton() const { return m_pInitButton; }
    QPushButton* EncodeButton() const { return m_pEncodeButton; }

    virtual void OnInitEncoding() = 0;
    virtual void OnEncode() = 0;

    // IExportMonitor: the frame count comes from the view; each frame moves the slider
    // and the preview, and lets the window answer (Escape, repaints).
    void SetFrameCount(int) override {}
    void ShowFrame(const Surface& frame, int frameNumber) override;

protected:
    // Runs work with the buttons off and Escape counted as cancel requests.
    void RunEncoding(const std::function<void()>& work);
    // The completion message: format with its "%s" replaced by the written file's path.
    static std::string CompletedMessage(const char* format, const std::string& path);
    std::atomic<int>* CancelRequests() { return &m_nCancelRequests; }

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    bool m_bInitialized = false;
    int m_nFrameCount = 0;

private:
    CExportPreview* m_pPreview;
    QSlider* m_pSlider;
    QPushButton* m_pInitButton;
    QPushButton* m_pEncodeButton;
    bool m_bEncoding = false;
    std::atomic<int> m_nCancelRequests{0};
};
