#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "export/RealExport.h"

class Prompt;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QSlider;

// "RealG2 Encoder Settings": frame size, image and audio quality, the audiences to
// encode for, the keyframe rate (how many frames a hotspot and its image-map shape are
// held) and the target file. The fields hold the values; OK checks what was typed and
// keeps the dialog open, with the message and the offending field focused, until it
// is right.
class CRealSettingsDlg : public QDialog {
public:
    static constexpr const char* kTitle = "RealG2 Encoder Settings";
    static constexpr const char* kDefaultFile = "outputG2.rm";
    static constexpr int kMaxFileChars = 255;
    static constexpr int kHighKeyframeRate = 1;  // the top of the trackbar
    static constexpr int kLowKeyframeRate = 25;  // its bottom

    // Validation messages and the file dialog go through the prompt.
    CRealSettingsDlg(Prompt& prompt, QWidget* parent);

    // Set before the dialog is shown; they fill the controls.
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_b28kModem = true;
    bool m_b56kModem = false;
    bool m_bXdslCable = false;
    bool m_bSingleIsdn = false;
    bool m_bDualIsdn = false;
    bool m_bCorporateLan = false;
    std::string m_strFile;
    // Set by OK.
    int m_nImageQuality = 0;
    int m_nAudioQuality = 0;
    int m_nKeyframeStep = 0;

    // The audiences by engine index: 28k, 56k, xDSL / Cable, single ISDN, dual ISDN, LAN.
    std::array<bool, 6> Audiences() const;
    const std::string& GetFile() const { return m_strFile; }

    // "...": a save dialog for the target; the chosen path replaces the file name.
    void OnBrowse();
    // OK: the fields from the controls when they are valid, else the message.
    void accept() override;

    QLineEdit* WidthEdit() const { return m_pWidth; }
    QLineEdit* HeightEdit() const { return m_pHeight; }
    QLineEdit* FileEdit() const { return m_pFile; }
    QCheckBox* AudienceBox(int index) const { return m_pAudiences[std::size_t(index)]; }
    QButtonGroup* ImageQualityGroup() const { return m_pImageQuality; }
    QButtonGroup* AudioQualityGroup() const { return m_pAudioQuality; }
    QSlider* KeyframeSlider() const { return m_pKeyframeSlider; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The controls from the fields (bSave false) or the fields from the controls,
    // checked; false, with the message shown, at the first control that is not right.
    bool UpdateData(bool bSave);
    bool ReadNumber(QLineEdit* edit, int low, int high, int* value);
    void Refuse(QLineEdit* edit, const std::string& message);
    std::array<bool*, 6> AudienceFields();

    Prompt& m_prompt;
    QLineEdit* m_pWidth;
    QLineEdit* m_pHeight;
    QLineEdit* m_pFile;
    std::array<QCheckBox*, 6> m_pAudiences{};
    QButtonGroup* m_pImageQuality;
    QButtonGroup* m_pAudioQuality;
    QSlider* m_pKeyframeSlider;
    bool m_bShown = false;
};
