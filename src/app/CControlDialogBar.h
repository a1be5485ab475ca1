#pragma once

#include <QDockWidget>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "app/CKeyframeStrip.h"
#include "app/CSequenceCombo.h"
#include "app/CTrackSlider.h"

// The control bar docked at the bottom of the main frame: the step buttons and the
// step box, the frame box, the rate slider, the position and marks sliders and the
// sequence selector. It holds no playback logic: it reports what the user did
// (commands by id, slider gestures, rate changes) and shows what it is told.
class CControlDialogBar : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kSliderMax = 32767;
    static constexpr int kTickInterval = 600;
    static constexpr int kRateSliderMax = 10;
    static constexpr int kRateSliderStart = 5;

    explicit CControlDialogBar(QWidget* parent = nullptr);

    // The playback rate for a position of the rate slider.
    static float RateForPosition(int position) {
        return 0.1f + 0.19f * static_cast<float>(position);
    }

    // Positions outside the sliders' range leave them where they are.
    void SetPositionSlider(int position);
    void SetMarksSlider(int position);
    void SetPositionSelection(int start, int end);
    void SetFrameNumber(long frame);
    // Puts the last frame number given back into the frame box.
    void RevertFrameBox();
    void SetRatePosition(int position);
    std::string GetStepBoxText() const { return m_pStepBox->text().toStdString(); }
    std::string GetFrameBoxText() const { return m_pFrameBox->text().toStdString(); }

    CTrackSlider* PositionSlider() const { return m_pPositionSlider; }
    CKeyframeStrip* KeyframeStrip() const { return m_pKeyframeStrip; }
    CTrackSlider* MarksSlider() const { return m_pMarksSlider; }
    CTrackSlider* RateSlider() const { return m_pRateSlider; }
    CSequenceCombo* SequenceCombo() const { return m_pSequenceCombo; }
    QLineEdit* StepBox() const { return m_pStepBox; }
    QLineEdit* FrameBox() const { return m_pFrameBox; }
    QPushButton* BackButton() const { return m_pBackButton; }
    QPushButton* ForwardButton() const { return m_pForwardButton; }

signals:
    // A command of the bar's controls: the step buttons, the frame box losing the
    // focus, a new choice in the sequence selector.
    void command(int commandId);
    // Slider gestures; bWithinMarks tells the marks slider from the position slider.
    void stepBackward(bool bWithinMarks);
    void stepForward(bool bWithinMarks);
    void trackSlider(int position, bool bWithinMarks);
    void releaseSlider(int position, bool bWithinMarks);
    void rateChosen(float rate);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The document's handler of the frame box reads it and goes there.
    void GoToTypedFrame();
    void OnHorizontalScroll(ScrollCode code, bool bMarks);
    void OnVerticalScroll(ScrollCode code);

    QPushButton* m_pBackButton = nullptr;
    QPushButton* m_pForwardButton = nullptr;
    QLineEdit* m_pStepBox = nullptr;
    QLineEdit* m_pFrameBox = nullptr;
    CTrackSlider* m_pPositionSlider = nullptr;
    CKeyframeStrip* m_pKeyframeStrip = nullptr;
    CTrackSlider* m_pMarksSlider = nullptr;
    CTrackSlider* m_pRateSlider = nullptr;
    CSequenceCombo* m_pSequenceCombo = nullptr;
    // The last position each horizontal slider reported (position, marks).
    QString m_strShownFrame;  // the last frame number given, also while typing
    int m_nLastPosition[2] = {-1, -1};
};
