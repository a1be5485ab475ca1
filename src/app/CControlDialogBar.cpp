/*
 * A dock bar that turns playback controls into signals. The step buttons, the sequence box and a
 * typed frame emit command with an id; the position and marks sliders emit step, track and release
 * signals from their scroll codes; the rate slider emits rateChosen. The Set* methods go the other
 * way and show state set from outside. eventFilter watches the two number boxes, sending Enter and
 * focus loss to GoToTypedFrame and passing Space on, and m_strShownFrame holds the last frame set
 * so that an unedited box can show it again.
 */
#include "app/CControlDialogBar.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QRegularExpressionValidator>

#include "doc/CommandIds.h"

namespace {

CTrackSlider* MakeTrackSlider(QWidget* parent, const char* name) {
    auto* slider = new CTrackSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(0, CControlDialogBar::kSliderMax);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(CControlDialogBar::kTickInterval);
    // Page Up and Page Down move a fifth of the range.
    slider->setPageStep(CControlDialogBar::kSliderMax / 5);
    slider->setMinimumWidth(200);
    slider->setFocusPolicy(Qt::StrongFocus);
    slider->SetJumpOnClick(true);
    return slider;
}

// Frame numbers and step counts: digits only, so that Space stays the play key.
QLineEdit* MakeNumberBox(QWidget* parent, const QString& text, const char* name, const char* tip) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setToolTip(tip);
    // Up to ten digits, or an empty text, are allowed; signs, blanks and other characters are
    // refused.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,10}"), box));
    return box;
}

QPushButton* MakeStepButton(QWidget* parent, const char* text, const char* name, const char* tip) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    // The button is as wide as two arrow glyphs plus 12 pixels, and it never becomes a dialog's
    // default button.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance("<>") + 12);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CControlDialogBar::CControlDialogBar(QWidget* parent) : QDockWidget("Control bar", parent) {
    setObjectName("ControlBar");
    // The bar docks only at the top or the bottom, and its title bar runs down the left side.
    setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetVerticalTitleBar);

    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);

    // Left: the step buttons and step box above the frame box.
    auto* steps = new QHBoxLayout;
    steps->setSpacing(2);
    m_pBackButton = MakeStepButton(body, "<", "StepBackButton", "Step backward");
    m_pForwardButton = MakeStepButton(body, ">", "StepForwardButton", "Step forward");
    m_pStepBox = MakeNumberBox(body, "1", "StepBox", "Frames per step");
    m_pStepBox->setFixedWidth(m_pStepBox->fontMetrics().horizontalAdvance("00000") + 10);
    m_pStepBox->installEventFilter(this);
    steps->addWidget(m_pBackButton);
    steps->addWidget(m_pForwardButton);
    steps->addWidget(m_pStepBox);
    grid->addLayout(steps, 0, 0);
    m_pFrameBox =
        MakeNumberBox(body, "", "FrameBox", "Current frame; type a frame number to go there");
    m_pFrameBox->setAlignment(Qt::AlignCenter);
    m_pFrameBox->installEventFilter(this);
    grid->addWidget(m_pFrameBox, 1, 0);

    m_pRateSlider = new CTrackSlider(Qt::Vertical, body);
    m_pRateSlider->setObjectName("RateSlider");
    m_pRateSlider->setRange(0, kRateSliderMax);
    m_pRateSlider->setTickPosition(QSlider::TicksRight);
    m_pRateSlider->setTickInterval(2);
    m_pRateSlider->setPageStep(2);
    m_pRateSlider->setValue(kRateSliderStart);
    m_pRateSlider->setToolTip("Playback rate");
    m_pRateSlider->setMinimumHeight(60);
    // The rate slider fills column 1 over both rows, between the frame controls and the two
    // position sliders.
    grid->addWidget(m_pRateSlider, 0, 1, 2, 1);

    m_pPositionSlider = MakeTrackSlider(body, "PositionSlider");
    m_pPositionSlider->setToolTip("Position in the video");
    m_pMarksSlider = MakeTrackSlider(body, "MarksSlider");
    m_pMarksSlider->setToolTip("Position between the marks");
    // The keyframes of the current sequence show right under the position slider.
    m_pKeyframeStrip = new CKeyframeStrip(m_pPositionSlider, body);
    auto* position = new QVBoxLayout;
    position->setSpacing(0);
    position->addWidget(m_pPositionSlider);
    position->addWidget(m_pKeyframeStrip);
    grid->addLayout(position, 0, 2);
    grid->addWidget(m_pMarksSlider, 1, 2);
    // Only the slider column grows with the bar.
    grid->setColumnStretch(2, 1);

    m_pSequenceCombo = new CSequenceCombo(body);
    m_pSequenceCombo->setToolTip("Current sequence");
    // The combo starts with one entry, and that entry is chosen.
    m_pSequenceCombo->AddEntry("sequence 001");
    m_pSequenceCombo->SelectIndex(0);
    auto* sequenceLabel = new QLabel("Sequence:", body);
    sequenceLabel->setBuddy(m_pSequenceCombo);
    grid->addWidget(sequenceLabel, 0, 3, Qt::AlignBottom);
    grid->addWidget(m_pSequenceCombo, 1, 3, Qt::AlignTop);

    setWidget(body);

    connect(m_pBackButton, &QPushButton::clicked, this,
            [this] { emit command(cmd::kStepBackward); });
    connect(m_pForwardButton, &QPushButton::clicked, this,
            [this] { emit command(cmd::kStepForward); });
    // activated comes only from the user's choice, so selecting an entry by code sends no command.
    connect(m_pSequenceCombo, &QComboBox::activated, this,
            [this] { emit command(cmd::kSequenceSelector); });
    connect(m_pPositionSlider, &CTrackSlider::scrolled, this,
            [this](ScrollCode code) { OnHorizontalScroll(code, false); });
    connect(m_pMarksSlider, &CTrackSlider::scrolled, this,
            [this](ScrollCode code) { OnHorizontalScroll(code, true); });
    connect(m_pRateSlider, &CTrackSlider::scrolled, this, &CControlDialogBar::OnVerticalScroll);
}

bool CControlDialogBar::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the frame box counts as finishing the entry; after that the event is handled as
    // usual.
    if (watched == m_pFrameBox && event->type() == QEvent::FocusOut) GoToTypedFrame();
    const bool bBox = watched == m_pFrameBox || watched == m_pStepBox;
    const auto type = event->type();
    if (bBox && (type == QEvent::ShortcutOverride || type == QEvent::KeyPress)) {
        // Enter in a box finishes the entry; it does not start or stop a recording.
        auto* key = static_cast<QKeyEvent*>(event);
        // Space plays and pauses from the boxes too: the box lets the shortcut have it.
        if (type == QEvent::ShortcutOverride && key->key() == Qt::Key_Space &&
            key->modifiers() == Qt::NoModifier) {
            key->ignore();
            return true;
        }
        // On ShortcutOverride, accepting the event claims the key so that no Enter shortcut runs,
        // and returning false lets the event go on. On KeyPress the filter swallows the key, going
        // to the typed frame first when the key came to the frame box.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            key->accept();
            if (type == QEvent::KeyPress && watched == m_pFrameBox) GoToTypedFrame();
            return type == QEvent::KeyPress;
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

void CControlDialogBar::GoToTypedFrame() {
    // Frames went on while the box had the focus: what it shows untouched is an old
    // frame, and going there would jump back.
    if (!m_pFrameBox->isModified()) {
        RevertFrameBox();
        return;
    }
    emit command(cmd::kFrameNumberBox);
    // Clearing the flag keeps the focus loss after Enter from sending the frame again: that call
    // finds the box unmodified and shows the last frame set.
    m_pFrameBox->setModified(false);
}

void CControlDialogBar::OnHorizontalScroll(ScrollCode code, bool bMarks) {
    int position = (bMarks ? m_pMarksSlider : m_pPositionSlider)->sliderPosition();
    // Each slider keeps its own last position: index 0 for position, 1 for marks.
    int& last = m_nLastPosition[bMarks ? 1 : 0];
    switch (code) {
        case ScrollCode::LineBack:
            // A line step is reported as a step signal, not as a position.
            emit stepBackward(bMarks);
            break;
        case ScrollCode::LineForward:
            emit stepForward(bMarks);
            break;
        case ScrollCode::PageBack:
        case ScrollCode::PageForward:
            emit trackSlider(position, bMarks);
            break;
        case ScrollCode::ThumbTrack:
            // Dragging over the same position again seeks only once.
            if (position != last) emit trackSlider(position, bMarks);
            break;
        case ScrollCode::EndScroll:
            emit releaseSlider(position, bMarks);
            break;
        // These codes send nothing, but the last position below is still updated.
        case ScrollCode::ThumbPosition:
        case ScrollCode::ToStart:
        case ScrollCode::ToEnd:
            break;
    }
    // It is recorded for every code, so a drag after a page move compares with where the page left
    // the thumb.
    last = position;
}

void CControlDialogBar::OnVerticalScroll(ScrollCode code) {
    // Home and End move the thumb as far as it goes; the rate follows it there too,
    // so that the slider never shows a rate other than the one playing.
    if (code == ScrollCode::EndScroll || code == ScrollCode::ThumbPosition) return;
    emit rateChosen(RateForPosition(m_pRateSlider->sliderPosition()));
}

void CControlDialogBar::SetPositionSlider(int position) {
    // Out-of-range positions are ignored, not clamped: -1 leaves the thumb where it was.
    if (position >= m_pPositionSlider->minimum() && position <= m_pPositionSlider->maximum()) {
        m_pPositionSlider->setValue(position);
    }
}

void CControlDialogBar::SetMarksSlider(int position) {
    if (position >= m_pMarksSlider->minimum() && position <= m_pMarksSlider->maximum()) {
        m_pMarksSlider->setValue(position);
    }
}

void CControlDialogBar::SetPositionSelection(int start, int end) {
    m_pPositionSlider->SetSelection(start, end);
}

void CControlDialogBar::SetFrameNumber(long frame) {
    // The frame is kept even while the box has the focus, so that RevertFrameBox can show the
    // latest frame afterwards.
    m_strShownFrame = QString::number(frame);
    // While the box has the focus the user may be selecting or typing a frame number:
    // a new text would drop the selection and the typing would go after it.
    if (m_pFrameBox->hasFocus()) return;
    m_pFrameBox->setText(m_strShownFrame);
}

void CControlDialogBar::RevertFrameBox() {
    // Clearing the modified flag lets the next focus loss see an untouched box.
    m_pFrameBox->setText(m_strShownFrame);
    m_pFrameBox->setModified(false);
}

// There is no range check here; QSlider clamps the value to its range.
void CControlDialogBar::SetRatePosition(int position) { m_pRateSlider->setValue(position); }
