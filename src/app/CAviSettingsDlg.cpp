/*
 * A fixed-size settings dialog whose controls are placed by DialogUnits rectangles. The
 * constructor shows the settings' size, pixel format, encoders and target, and accept reads them
 * back in; Cancel returns without touching the settings. The encoder lists come from AviEncoders
 * unless the caller passes its own.
 */
#include "app/CAviSettingsDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <climits>
#include <cstdlib>

#include "app/DialogUnits.h"

namespace {

QLabel* RightLabel(const char* text, const QRect& geometry, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(geometry);
    return label;
}

}  // namespace

CAviSettingsDlg::CAviSettingsDlg(ExportSettings& settings, QWidget* parent,
                                 const std::vector<AviEncoder>* videoEncoders,
                                 const std::vector<AviEncoder>* audioEncoders)
    : QDialog(parent), m_settings(settings) {
    setObjectName("AviSettingsDialog");
    setWindowTitle("AVI Encoder Settings");
    // The window is fixed at the size DialogUnits gives for a 277 by 119 rectangle.
    setFixedSize(DialogUnits(this, 0, 0, 277, 119).size());

    auto* widthLabel = RightLabel("&Width", DialogUnits(this, 27, 19, 42, 14), this);
    m_pWidth = new QLineEdit(QString::number(settings.nWidth), this);
    m_pWidth->setGeometry(DialogUnits(this, 71, 19, 42, 14));
    // The buddy lets the label's &W mnemonic put the focus in the width box.
    widthLabel->setBuddy(m_pWidth);
    auto* heightLabel = RightLabel("&Height", DialogUnits(this, 27, 38, 42, 14), this);
    m_pHeight = new QLineEdit(QString::number(settings.nHeight), this);
    m_pHeight->setGeometry(DialogUnits(this, 71, 38, 42, 14));
    heightLabel->setBuddy(m_pHeight);
    // Exports are written in 24 bits; the choice is shown, not offered.
    m_p16Bit = new QRadioButton("&16-Bit Per Pixel", this);
    m_p16Bit->setGeometry(DialogUnits(this, 129, 17, 87, 11));
    m_p24Bit = new QRadioButton("&24-Bit Per Pixel", this);
    m_p24Bit->setGeometry(DialogUnits(this, 129, 31, 87, 11));
    (settings.nPixelFormat == 0 ? m_p16Bit : m_p24Bit)->setChecked(true);
    m_p16Bit->setEnabled(false);
    m_p24Bit->setEnabled(false);

    RightLabel("Video Compressor", DialogUnits(this, 9, 65, 57, 12), this);
    m_pVideo = new QComboBox(this);
    m_pVideo->setGeometry(DialogUnits(this, 69, 65, 201, 12));
    RightLabel("Audio Compressor", DialogUnits(this, 9, 81, 57, 12), this);
    m_pAudio = new QComboBox(this);
    m_pAudio->setGeometry(DialogUnits(this, 69, 81, 201, 12));
    FillCompressorList(m_pVideo, videoEncoders ? *videoEncoders : AviEncoders(StreamPurpose::Video),
                       settings.strVideoCompressor);
    FillCompressorList(m_pAudio, audioEncoders ? *audioEncoders : AviEncoders(StreamPurpose::Audio),
                       settings.strAudioCompressor);
    RightLabel("Target File Name", DialogUnits(this, 9, 98, 57, 12), this);
    m_pTarget = new QLineEdit(QString::fromStdString(settings.strTargetPath), this);
    m_pTarget->setGeometry(DialogUnits(this, 69, 98, 201, 13));
    // The buttons come last in the tab order, the fields first.
    auto* ok = new QPushButton("OK", this);
    // OK is the default button, so Enter in a field accepts the dialog.
    ok->setGeometry(DialogUnits(this, 220, 7, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(DialogUnits(this, 220, 24, 50, 14));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_pWidth->setFocus();
}

void CAviSettingsDlg::FillCompressorList(QComboBox* list, const std::vector<AviEncoder>& encoders,
                                         const std::string& current) {
    // "<None>" sorts first, as '<' comes before every letter.
    list->addItem(kNone);
    for (const AviEncoder& encoder : encoders)
        list->addItem(QString::fromStdString(encoder.strDisplayName),
                      QString::fromStdString(encoder.strName));
    // Each entry keeps the encoder's name as its data and its display name as its text, so the
    // stored name is looked up by data; an empty or unknown name selects index 0.
    const int stored = current.empty() ? -1 : list->findData(QString::fromStdString(current));
    list->setCurrentIndex(stored >= 0 ? stored : 0);
}

std::string CAviSettingsDlg::ReadSelectedCompressor(const QComboBox* list) {
    // The "<None>" entry was added without data, so its data reads as an empty string.
    return list->currentData().toString().toStdString();
}

int CAviSettingsDlg::ReadNumber(const QString& text) {
    const long value = std::strtol(text.toStdString().c_str(), nullptr, 10);
    // strtol returns a long, and the clamp holds values beyond int's range at INT_MIN or INT_MAX
    // instead of cutting them, so "99999999999" gives INT_MAX where long is 64 bits.
    return int(std::clamp<long>(value, INT_MIN, INT_MAX));
}

void CAviSettingsDlg::accept() {
    m_settings.strVideoCompressor = ReadSelectedCompressor(m_pVideo);
    m_settings.strAudioCompressor = ReadSelectedCompressor(m_pAudio);
    m_settings.strTargetPath = m_pTarget->text().toStdString();
    m_settings.nHeight = ReadNumber(m_pHeight->text());
    m_settings.nWidth = ReadNumber(m_pWidth->text());
    // The format is stored as 1 whatever the radios show, which matches the fixed 24-bit choice.
    m_settings.nPixelFormat = 1;
    QDialog::accept();
}
