/*
 * Shows a CAllControlsSheet as four tabs, each built by a Create*Page method from one page's
 * fields, keeping pointers to the editable controls. StoreFields copies those controls back into
 * the pages, and accept runs it before the sheet's Validate, so a refusal judges the new entries
 * and the dialog stays open on the refused tab. The hypermedia mode works differently: SetSeekMode
 * writes it to the page as soon as a radio is clicked, not on OK. Run turns exec's result into a
 * Prompt answer.
 */
#include "app/CAllControlsSheetDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/CommandIcons.h"
#include "doc/CAllControlsSheet.h"
#include "model/CItemList.h"

namespace {

QLabel* WrappedLabel(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(true);
    return label;
}

// The statistics are only shown: the box is disabled so its value cannot be edited.
QLineEdit* NumberBox(const char* objectName, int32_t value, QWidget* parent) {
    auto* box = new QLineEdit(QString::number(value), parent);
    box->setObjectName(objectName);
    box->setEnabled(false);
    return box;
}

// Offers the names of a list's records, in list order.
void AddNames(QComboBox* box, const CItemList* names) {
    // A null list adds nothing and leaves the box empty.
    if (!names) return;
    for (int32_t i = 0; i < names->GetCount(); ++i) {
        box->addItem(QString::fromStdString(names->GetAt(i)->GetName()));
    }
}

}  // namespace

CAllControlsSheetDialog::CAllControlsSheetDialog(CAllControlsSheet& sheet, Prompt& prompt,
                                                 QWidget* parent)
    : QDialog(parent), m_sheet(sheet), m_prompt(prompt) {
    setObjectName("SequencePropertiesSheet");
    setWindowTitle(CAllControlsSheet::kTitle);
    setWindowIcon(ProgramIcon());
    auto* layout = new QVBoxLayout(this);
    m_pTabs = new QTabWidget(this);
    // Tab indexes follow this order, and accept uses a refusal's page number as a tab index, so
    // the two must agree.
    m_pTabs->addTab(CreateRenamePage(), CRenamePage::kCaption);
    m_pTabs->addTab(CreateStatisticsPage(), CStatisticsPage::kCaption);
    m_pTabs->addTab(CreateHypermediaPage(), CHypermediaPage::kCaption);
    m_pTabs->addTab(CreateEffectPage(), CVisualEffectPage::kCaption);
    m_pTabs->setCurrentIndex(0);
    layout->addWidget(m_pTabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QWidget* CAllControlsSheetDialog::CreateRenamePage() {
    const CRenamePage& page = m_sheet.m_renamePage;
    // The page is created without a parent; addTab in the constructor reparents it to the tab
    // widget.
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->addWidget(
        WrappedLabel("The edit box below presents the default name for this "
                     "sequence. If needed, type-in the preferred name.",
                     widget));
    m_pName = new QLineEdit(QString::fromStdString(page.m_strName), widget);
    m_pName->setObjectName("Name");
    layout->addWidget(m_pName);
    layout->addWidget(WrappedLabel("Enter here if you wish any extra description :", widget));
    m_pDescription = new QLineEdit(QString::fromStdString(page.m_strDescription), widget);
    m_pDescription->setObjectName("Description");
    layout->addWidget(m_pDescription);
    m_pSaveInterpolated = new QCheckBox("Save also Interpolated in-between frames", widget);
    m_pSaveInterpolated->setObjectName("SaveInterpolated");
    m_pSaveInterpolated->setChecked(page.m_bSaveInterpolated);
    layout->addWidget(m_pSaveInterpolated);
    layout->addStretch();
    return widget;
}

QWidget* CAllControlsSheetDialog::CreateStatisticsPage() {
    const CStatisticsPage& page = m_sheet.m_statisticsPage;
    auto* widget = new QWidget;
    auto* layout = new QGridLayout(widget);
    layout->addWidget(WrappedLabel("Here are a couple of statistics over this sequence.", widget),
                      0, 0, 1, 2);
    layout->addWidget(new QLabel("This sequence starts at frame :", widget), 1, 0);
    // StoreFields reads none of these three boxes, so the statistics page never changes the sheet.
    layout->addWidget(NumberBox("StartFrame", page.m_nStartFrame, widget), 1, 1);
    layout->addWidget(new QLabel("This sequence ends at frame :", widget), 2, 0);
    layout->addWidget(NumberBox("EndFrame", page.m_nEndFrame, widget), 2, 1);
    layout->addWidget(new QLabel("Amount of keyframes recorded :", widget), 3, 0);
    layout->addWidget(NumberBox("KeyframeCount", page.m_nKeyframeCount, widget), 3, 1);
    layout->setRowStretch(4, 1);
    return widget;
}

QWidget* CAllControlsSheetDialog::CreateHypermediaPage() {
    const CHypermediaPage& page = m_sheet.m_hypermediaPage;
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);

    auto* urlFrame = new QGroupBox(widget);
    auto* urlLayout = new QVBoxLayout(urlFrame);
    urlLayout->addWidget(WrappedLabel(
        "Please type-in any *.html, *.rm or *.smi hypermedia link, so at run-time mouse-click "
        "interaction on the hotspot of this sequence will bring you there.",
        urlFrame));
    m_pUrlMode = new QRadioButton("Hypermedia URL link / Hypermedia Playfile link", urlFrame);
    m_pUrlMode->setObjectName("UrlMode");
    urlLayout->addWidget(m_pUrlMode);
    m_pUrl = new QComboBox(urlFrame);
    m_pUrl->setObjectName("Url");
    m_pUrl->setEditable(true);
    // Typed URLs stay in the edit text and are not added to the preset entries.
    m_pUrl->setInsertPolicy(QComboBox::NoInsert);
    AddNames(m_pUrl, page.m_pPresets);
    // This is set after the presets, so the stored URL is the text shown even when it matches none
    // of them.
    m_pUrl->setEditText(QString::fromStdString(page.m_strURL));
    urlLayout->addWidget(m_pUrl);
    layout->addWidget(urlFrame);

    auto* seekFrame = new QGroupBox(widget);
    auto* seekLayout = new QVBoxLayout(seekFrame);
    seekLayout->addWidget(WrappedLabel(
        "Or enter the frame of the video where at run-time mouse-click interaction on the "
        "hotspot of this sequence will bring you.",
        seekFrame));
    auto* seekRow = new QHBoxLayout;
    m_pSeekMode = new QRadioButton("Go to frame #", seekFrame);
    m_pSeekMode->setObjectName("SeekMode");
    seekRow->addWidget(m_pSeekMode);
    m_pFrameText = new QLineEdit(QString::fromStdString(page.m_strFrameText), seekFrame);
    m_pFrameText->setObjectName("FrameText");
    seekRow->addWidget(m_pFrameText);
    seekLayout->addLayout(seekRow);
    layout->addWidget(seekFrame);
    layout->addStretch();

    // The two radios sit in different frames: one group keeps them exclusive.
    auto* group = new QButtonGroup(widget);
    group->addButton(m_pUrlMode);
    group->addButton(m_pSeekMode);
    // clicked fires only on a user click, so the setChecked calls inside SetSeekMode do not loop
    // back here.
    connect(m_pUrlMode, &QRadioButton::clicked, this, [this] { SetSeekMode(false); });
    connect(m_pSeekMode, &QRadioButton::clicked, this, [this] { SetSeekMode(true); });
    // This sets the radios and enables the matching control from the stored mode; it needs every
    // control of this page to exist already.
    SetSeekMode(page.m_bSeekMode);
    return widget;
}

QWidget* CAllControlsSheetDialog::CreateEffectPage() {
    const CVisualEffectPage& page = m_sheet.m_effectPage;
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    auto* group = new QGroupBox("Visual effect", widget);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(WrappedLabel(
        "Select the visual effect filter to be applied during the encoding process so your "
        "hypervideo clip comes already with hotspots inside.",
        group));
    m_pEffect = new QComboBox(group);
    m_pEffect->setObjectName("Effect");
    AddNames(m_pEffect, page.m_pNames);
    // An index the list does not have leaves no entry chosen, and the index as it was.
    m_pEffect->setCurrentIndex(page.m_nEffectIndex < m_pEffect->count() ? page.m_nEffectIndex : -1);
    groupLayout->addWidget(m_pEffect);
    layout->addWidget(group);
    layout->addStretch();
    return widget;
}

void CAllControlsSheetDialog::SetSeekMode(bool bSeekMode) {
    // The mode goes into the page at once, so it stays even when the dialog is then cancelled.
    m_sheet.m_hypermediaPage.m_bSeekMode = bSeekMode;
    m_pSeekMode->setChecked(bSeekMode);
    m_pUrlMode->setChecked(!bSeekMode);
    // Only the control of the chosen mode is editable: the frame text in seek mode, the URL box
    // otherwise.
    m_pFrameText->setEnabled(bSeekMode);
    m_pUrl->setEnabled(!bSeekMode);
}

void CAllControlsSheetDialog::StoreFields() {
    m_sheet.m_renamePage.m_strName = m_pName->text().toStdString();
    m_sheet.m_renamePage.m_strDescription = m_pDescription->text().toStdString();
    m_sheet.m_renamePage.m_bSaveInterpolated = m_pSaveInterpolated->isChecked();
    // The editable box's currentText is whatever was typed, a preset or not.
    m_sheet.m_hypermediaPage.m_strURL = m_pUrl->currentText().toStdString();
    m_sheet.m_hypermediaPage.m_strFrameText = m_pFrameText->text().toStdString();
    // currentIndex is -1 only when nothing is chosen, as when a stored 7 met three names; then
    // m_nEffectIndex keeps 7.
    if (m_pEffect->currentIndex() >= 0)
        m_sheet.m_effectPage.m_nEffectIndex = m_pEffect->currentIndex();
}

void CAllControlsSheetDialog::accept() {
    // Storing first lets Validate judge the entries as typed.
    StoreFields();
    if (auto refusal = m_sheet.Validate()) {
        // The refusal's page number picks the tab, so the user lands on the page of the refused
        // entry.
        m_pTabs->setCurrentIndex(refusal->nPage);
        m_prompt.Message(refusal->strMessage);
        return;
    }
    // Only a passing validation closes the dialog as accepted, which is what Run reports as Ok.
    QDialog::accept();
}

Prompt::Answer CAllControlsSheetDialog::Run() {
    // The Cancel button, Escape and closing the window all end exec as rejected.
    return exec() == QDialog::Accepted ? Prompt::Answer::Ok : Prompt::Answer::Cancel;
}
