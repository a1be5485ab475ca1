#pragma once

#include <QDialog>

#include <vector>

#include "export/AviEncoders.h"
#include "export/ExportSettings.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

// "AVI Encoder Settings": frame size, the pixel format (shown, fixed at 24 bits), the
// video and audio encoders and the target file. OK stores the choices in the
// settings; Cancel leaves them as they were.
class CAviSettingsDlg : public QDialog {
public:
    static constexpr const char* kNone = "<None>";

    // The encoder lists are those of AviEncoders unless given.
    CAviSettingsDlg(ExportSettings& settings, QWidget* parent,
                    const std::vector<AviEncoder>* videoEncoders = nullptr,
                    const std::vector<AviEncoder>* audioEncoders = nullptr);

    void accept() override;

    QLineEdit* WidthEdit() const { return m_pWidth; }
    QLineEdit* HeightEdit() const { return m_pHeight; }
    QLineEdit* TargetEdit() const { return m_pTarget; }
    QComboBox* VideoList() const { return m_pVideo; }
    QComboBox* AudioList() const { return m_pAudio; }
    QRadioButton* Radio16() const { return m_p16Bit; }

    // A number as strtol reads it in base 10: leading blanks, a sign, the digits up to
    // the first other character; 0 when there are none.
    static int ReadNumber(const QString& text);

private:
    // Lists the encoders sorted by name plus "<None>", and selects the stored one, or
    // "<None>" when it is not there any more.
    static void FillCompressorList(QComboBox* list, const std::vector<AviEncoder>& encoders,
                                   const std::string& current);
    // The element name of the selected entry; empty for "<None>".
    static std::string ReadSelectedCompressor(const QComboBox* list);

    ExportSettings& m_settings;
    QLineEdit* m_pWidth;
    QLineEdit* m_pHeight;
    QRadioButton* m_p16Bit;
    QRadioButton* m_p24Bit;
    QComboBox* m_pVideo;
    QComboBox* m_pAudio;
    QLineEdit* m_pTarget;
};
