/*
 * Builds the RealG2 settings dialog from widgets placed in dialog units. It moves values between
 * public fields and controls through UpdateData. The owner sets the fields before showing the
 * dialog, and the first show event copies them into the controls. OK validates width, height and
 * file-name length through ReadNumber and Refuse, and writes the fields only when every check
 * passes. It then reads the radio groups and slider and closes. The browse button asks the Prompt
 * for a save path and puts it into the file field.
 */
#include "app/CRealSettingsDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <cerrno>
#include <cstdlib>

#include "app/DialogUnits.h"
#include "platform/Prompt.h"

namespace {

// Shown when the text is not a whole number, as opposed to a number outside the allowed range.
constexpr const char* kNotANumber = "Please enter an integer.";

QLabel* Label(const char* text, Qt::Alignment alignment, const QRect& geometry, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(alignment);
    label->setGeometry(geometry);
    return label;
}

// A group box with its radio buttons, one under the other, valued 0, 1, 2... in order.
QButtonGroup* RadioGroup(QDialog* dialog, const char* title, const QRect& box,
                         const std::array<const char*, 4>& texts, const std::array<int, 4>& tops,
                         int left, const std::array<int, 4>& widths) {
    // The buttons are children of the dialog, not of the group box, so their geometry is in dialog
    // coordinates like the box's.
    auto* frame = new QGroupBox(title, dialog);
    frame->setGeometry(DialogUnits(dialog, box.x(), box.y(), box.width(), box.height()));
    auto* group = new QButtonGroup(dialog);
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(texts[std::size_t(i)], dialog);
        button->setGeometry(
            DialogUnits(dialog, left, tops[std::size_t(i)], widths[std::size_t(i)], 8 + 2));
        // The id is the button's index, which is what checkedId later reports as the quality
        // value.
        group->addButton(button, i);
    }
    return group;
}

}  // namespace

CRealSettingsDlg::CRealSettingsDlg(Prompt& prompt, QWidget* parent)
    : QDialog(parent), m_prompt(prompt) {
    setObjectName("RealSettingsDialog");
    setWindowTitle(kTitle);
    setFixedSize(DialogUnits(this, 0, 0, 308, 143).size());

    auto* settings = new QGroupBox("Video and audio settings", this);
    settings->setGeometry(DialogUnits(this, 7, 7, 242, 67));
    auto* widthLabel =
        Label("&Width", Qt::AlignRight | Qt::AlignVCenter, DialogUnits(this, 10, 18, 24, 14), this);
    m_pWidth = new QLineEdit(this);
    m_pWidth->setGeometry(DialogUnits(this, 37, 19, 29, 12));
    widthLabel->setBuddy(m_pWidth);
    auto* heightLabel =
        Label("&Height", Qt::AlignRight | Qt::AlignVCenter, DialogUnits(this, 8, 37, 26, 14), this);
    m_pHeight = new QLineEdit(this);
    m_pHeight->setGeometry(DialogUnits(this, 37, 38, 29, 12));
    heightLabel->setBuddy(m_pHeight);
    // Both groups have four choices, so ids run from 0 to 3.
    m_pImageQuality = RadioGroup(this, "Image quality", QRect(72, 15, 81, 54),
                                 {"Normal", "Smooth", "Sharp", "Slide show"}, {26, 36, 47, 58}, 77,
                                 {70, 70, 70, 70});
    m_pAudioQuality = RadioGroup(this, "Audio quality", QRect(158, 14, 87, 55),
                                 {"Voice", "Voice and bground", "Music", "Stereo music"},
                                 {25, 36, 46, 57}, 163, {70, 74, 70, 70});

    auto* streaming = new QGroupBox("Streaming settings", this);
    streaming->setGeometry(DialogUnits(this, 7, 77, 242, 58));
    // On screen in three columns of two; the engine numbers xDSL / Cable 2.
    struct Box {
        const char* text;
        int x, y;
    };
    // The array order is the engine's audience order, the same order AudienceFields and Audiences
    // use. The x and y values only decide where each box appears, so xDSL / Cable, at index 2,
    // sits in the third column.
    const std::array<Box, 6> boxes = {Box{"28k Modem", 15, 91},     Box{"56k Modem", 15, 104},
                                      Box{"xDSL / Cable", 152, 91}, Box{"Single ISDN", 87, 91},
                                      Box{"Dual ISDN", 87, 104},    Box{"Corporate LAN", 152, 104}};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // Box i is matched to field i by UpdateData, so this order and AudienceFields must stay in
        // step.
        m_pAudiences[i] = new QCheckBox(boxes[i].text, this);
        m_pAudiences[i]->setGeometry(DialogUnits(this, boxes[i].x, boxes[i].y, 62, 10));
    }
    Label("Target File Name :", Qt::AlignRight | Qt::AlignVCenter,
          DialogUnits(this, 8, 117, 60, 14), this);
    m_pFile = new QLineEdit(this);
    m_pFile->setGeometry(DialogUnits(this, 72, 117, 156, 13));
    auto* browse = new QPushButton("...", this);
    browse->setGeometry(DialogUnits(this, 230, 117, 15, 13));
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });

    // Vertical, "high" (1) at the top and "low" (25) at the bottom; the arrow keys move
    // the handle the way they point.
    m_pKeyframeSlider = new QSlider(Qt::Vertical, this);
    m_pKeyframeSlider->setObjectName("KeyframeRate");
    m_pKeyframeSlider->setGeometry(DialogUnits(this, 249, 43, 21, 87));
    m_pKeyframeSlider->setRange(kHighKeyframeRate, kLowKeyframeRate);
    // Inverted appearance puts the minimum of 1 at the top, and inverted controls keep the arrow
    // keys moving the handle in the direction they point.
    m_pKeyframeSlider->setInvertedAppearance(true);
    m_pKeyframeSlider->setInvertedControls(true);
    m_pKeyframeSlider->setTickPosition(QSlider::TicksBothSides);
    m_pKeyframeSlider->setTickInterval(1);
    // Page Up and Page Down move the rate by 5.
    m_pKeyframeSlider->setPageStep(5);
    Label("high", Qt::AlignLeft | Qt::AlignTop, DialogUnits(this, 272, 47, 16, 10), this);
    Label("low", Qt::AlignLeft | Qt::AlignTop, DialogUnits(this, 272, 117, 16, 10), this);
    auto* rate = Label("Keyframe rate", Qt::AlignCenter, DialogUnits(this, 270, 75, 36, 17), this);
    rate->setWordWrap(true);

    auto* ok = new QPushButton("OK", this);
    ok->setGeometry(DialogUnits(this, 251, 10, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(DialogUnits(this, 251, 27, 50, 14));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CRealSettingsDlg::showEvent(QShowEvent* event) {
    // Every opening starts from the fields, "Smooth", "Voice and bground" and the
    // highest keyframe rate.
    if (!m_bShown) {
        m_bShown = true;
        UpdateData(false);
        m_pKeyframeSlider->setValue(kHighKeyframeRate);
        m_pImageQuality->button(1)->setChecked(true);
        m_pAudioQuality->button(1)->setChecked(true);
        // The width field is focused with its text selected, so typing replaces it.
        m_pWidth->setFocus();
        m_pWidth->selectAll();
    }
    QDialog::showEvent(event);
}

std::array<bool*, 6> CRealSettingsDlg::AudienceFields() {
    // These pointers are into this object, so the array is valid only while the dialog exists.
    return {&m_b28kModem,   &m_b56kModem, &m_bXdslCable,
            &m_bSingleIsdn, &m_bDualIsdn, &m_bCorporateLan};
}

std::array<bool, 6> CRealSettingsDlg::Audiences() const {
    return {m_b28kModem, m_b56kModem, m_bXdslCable, m_bSingleIsdn, m_bDualIsdn, m_bCorporateLan};
}

void CRealSettingsDlg::Refuse(QLineEdit* edit, const std::string& message) {
    m_prompt.Message(message);
    // The offending field is focused and selected, so the user can retype at once.
    edit->setFocus();
    edit->selectAll();
}

bool CRealSettingsDlg::ReadNumber(QLineEdit* edit, int low, int high, int* value) {
    // Blanks, a sign and digits, and nothing after them but blanks.
    const std::string text = edit->text().toStdString();
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    // strtol skips leading blanks and takes an optional sign. errno is reset first because strtol
    // sets it only on overflow, which it then clamps to LONG_MAX or LONG_MIN.
    const long number = std::strtol(start, &end, 10);
    // If no digit was read, end stays at start. An empty field is refused this way.
    const bool bDigits = end != start;
    while (*end == ' ' || *end == '\t') ++end;
    // Examples: " 320 " is accepted as 320, while "32x" and "" get kNotANumber.
    if (!bDigits || *end != '\0') {
        Refuse(edit, kNotANumber);
        return false;
    }
    // An overflow or a value out of range, such as "-5" against low 0, gets the "between low and
    // high" message.
    if (errno == ERANGE || number < low || number > high) {
        Refuse(edit, "Please enter an integer between " + std::to_string(low) + " and " +
                         std::to_string(high) + ".");
        return false;
    }
    *value = int(number);
    return true;
}

bool CRealSettingsDlg::UpdateData(bool bSave) {
    const std::array<bool*, 6> audiences = AudienceFields();
    // In this direction no check is made; the fields are written straight into the controls.
    if (!bSave) {
        m_pWidth->setText(QString::number(m_nWidth));
        m_pHeight->setText(QString::number(m_nHeight));
        for (std::size_t i = 0; i < audiences.size(); ++i)
            m_pAudiences[i]->setChecked(*audiences[i]);
        m_pFile->setText(QString::fromStdString(m_strFile));
        return true;
    }
    // Nothing is kept until every control is right.
    int width = 0, height = 0;
    // Width is checked before height, so only the first bad field is reported and focused.
    if (!ReadNumber(m_pWidth, 0, kRealMaxWidth, &width) ||
        !ReadNumber(m_pHeight, 0, kRealMaxHeight, &height))
        return false;
    // QString::size counts UTF-16 code units, not bytes of the stored string.
    if (m_pFile->text().size() > kMaxFileChars) {
        Refuse(m_pFile,
               "Please enter no more than " + std::to_string(kMaxFileChars) + " characters.");
        return false;
    }
    // Assignments start only after every check, so a refusal leaves all fields unchanged.
    m_nWidth = width;
    m_nHeight = height;
    for (std::size_t i = 0; i < audiences.size(); ++i) *audiences[i] = m_pAudiences[i]->isChecked();
    m_strFile = m_pFile->text().toStdString();
    return true;
}

void CRealSettingsDlg::accept() {
    // On a refusal the dialog stays open, because QDialog::accept is never reached.
    if (!UpdateData(true)) return;
    // checkedId is -1 when no button is checked; max turns that into choice 0.
    m_nImageQuality = std::max(0, m_pImageQuality->checkedId());
    m_nAudioQuality = std::max(0, m_pAudioQuality->checkedId());
    m_nKeyframeStep = m_pKeyframeSlider->value();
    QDialog::accept();
}

void CRealSettingsDlg::OnBrowse() {
    const Prompt::FileRequest request{
        .bOpen = false,
        .strTitle = "Save As",
        .strDefaultExtension = "rm",
        .strFileName = kDefaultFile,
        .filters = {{"RealG2 Files (*.rm)", "*.rm"}, {"All Files (*.*)", "*.*"}},
        .bMustExist = false,
        .bOverwritePrompt = true,
    };
    // Only the file name changes: what was typed in the other fields stays.
    if (const std::optional<std::string> path = m_prompt.ChooseFile(request)) {
        // The field is set as well as the edit, although the next OK reads the edit again anyway.
        m_strFile = *path;
        m_pFile->setText(QString::fromStdString(m_strFile));
    }
}
