#pragma once

#include <QDialog>

#include "platform/Prompt.h"

class CAllControlsSheet;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

// The window of the "Sequence properties" sheet: four tabs over the sheet's pages.
// The controls start from the pages' fields; OK writes them back, and stays open
// (after saying why) while an entry is longer than its page allows.
class CAllControlsSheetDialog : public QDialog {
    Q_OBJECT
public:
    // prompt: where a refusal is told.
    CAllControlsSheetDialog(CAllControlsSheet& sheet, Prompt& prompt, QWidget* parent = nullptr);

    // Shows the sheet modally; Ok after OK, Cancel otherwise.
    Prompt::Answer Run();
    // Copies the controls into the pages.
    void StoreFields();
    QTabWidget* Tabs() const { return m_pTabs; }
    QRadioButton* UrlModeButton() const { return m_pUrlMode; }
    QRadioButton* SeekModeButton() const { return m_pSeekMode; }

    void accept() override;

private:
    QWidget* CreateRenamePage();
    QWidget* CreateStatisticsPage();
    QWidget* CreateHypermediaPage();
    QWidget* CreateEffectPage();
    // Radio 1045 (URL) or 1046 (go to frame) and the controls each one enables.
    void SetSeekMode(bool bSeekMode);

    CAllControlsSheet& m_sheet;
    Prompt& m_prompt;
    QTabWidget* m_pTabs = nullptr;
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pDescription = nullptr;
    QCheckBox* m_pSaveInterpolated = nullptr;
    QComboBox* m_pUrl = nullptr;
    QLineEdit* m_pFrameText = nullptr;
    QRadioButton* m_pUrlMode = nullptr;
    QRadioButton* m_pSeekMode = nullptr;
    QComboBox* m_pEffect = nullptr;
};
