/*
 * Builds and runs the third wizard page, which holds a minimum and maximum land cover value for
 * each vegetation type and a table of biological parameters with one column per vegetation class.
 * The table is edited in the working copy m_params, and its selected row m_nCurRow feeds the edit
 * fields. Nothing reaches the shared record until StorePage copies the table into vegParams along
 * with the ranges. m_filling marks list changes made by code, so the currentItemChanged handler
 * leaves m_nCurRow alone during them. Finish checks the ranges on a copy, stores the page, offers
 * to save and then leaves with page 4.
 */
#include "gui/project/ProjectSettingsDlg2.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstring>

#include "gui/platform/Platform.h"
#include "gui/project/DialogText.h"
#include "gui/project/ProjectWaterModel.h"
#include "project/DefaultTables.h"
#include "project/SettingsChecks.h"
#include "project/SettingsLabels.h"

namespace ostrel::gui {

namespace {
const FileFilter kSettingsFilter{"Ostrel Project Settings File (*.qxps)", "*.qxps"};

// Builds the name for an unparsed range field: "landCoverRanges.", then the key of the row's class
// column, then ".max" or ".min". ReadRanges collects these names for CheckVegetationPage.
std::string RangeFieldName(const LandCoverRangeRow& row, bool maximum) {
    return std::string("landCoverRanges.") + VegClassKey(row.classColumn) +
           (maximum ? ".max" : ".min");
}
}  // namespace

CProjectSettingsDlg2::CProjectSettingsDlg2(QWidget* parent) : CProjectSettingsPage(parent) {
    setObjectName("CProjectSettingsDlg2");
    // Zeroed so the list has defined values even if OnInitDialog runs without a record, or on
    // another page, and so never copies values in.
    std::memset(m_params, 0, sizeof m_params);

    // Vegetation type classification.
    auto* ranges = new QGroupBox("Vegetation Type Classification:", this);
    auto* grid = new QGridLayout(ranges);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    auto* minHeading = new QLabel("Minimum Land Cover Value:", ranges);
    auto* maxHeading = new QLabel("Maximum Land Cover Value:", ranges);
    grid->addWidget(new QLabel("Vegetation Types:", ranges), 0, 0);
    grid->addWidget(minHeading, 0, 1, Qt::AlignHCenter);
    grid->addWidget(maxHeading, 0, 3, Qt::AlignHCenter);
    // Grid row 0 holds the headings, so range row r goes to grid row r + 1, with the minimum in
    // column 1, the "through to" text in column 2 and the maximum in column 3.
    for (int r = 0; r < kLandCoverRangeRows; ++r) {
        const LandCoverRangeRow& row = LandCoverRangeRowAt(r);
        m_minEdits[r] = MakeEdit(QString("rangeMin%1").arg(r), 6);
        m_maxEdits[r] = MakeEdit(QString("rangeMax%1").arg(r), 6);
        m_minEdits[r]->setMaximumWidth(m_minEdits[r]->minimumWidth() + 10);
        m_maxEdits[r]->setMaximumWidth(m_maxEdits[r]->minimumWidth() + 10);
        m_minEdits[r]->setAlignment(Qt::AlignRight);
        m_maxEdits[r]->setAlignment(Qt::AlignRight);
        auto* label = new QLabel(row.label, ranges);
        label->setBuddy(m_minEdits[r]);
        grid->addWidget(label, r + 1, 0);
        grid->addWidget(m_minEdits[r], r + 1, 1, Qt::AlignHCenter);
        grid->addWidget(new QLabel("through to", ranges), r + 1, 2, Qt::AlignCenter);
        grid->addWidget(m_maxEdits[r], r + 1, 3, Qt::AlignHCenter);
    }
    grid->setRowStretch(kLandCoverRangeRows + 1, 1);

    // The parameter list.
    auto* params = new QGroupBox("Biological Parameters Based On Vegetation Type:", this);
    m_list = new QTreeWidget(params);
    m_list->setObjectName("parameterList");
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    QStringList headings{"Parameter Name"};
    for (int c = 0; c < kVegClasses; ++c) headings << VegClassColumnHeading(c);
    m_list->setHeaderLabels(headings);
    m_list->header()->setStretchLastSection(false);
    // Handles selection moves made by the keyboard or the user. While FillList or SelectRow has
    // m_filling set, it returns at once. A cleared current item gives index -1, which is ignored,
    // so m_nCurRow keeps the last row.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] {
        if (m_filling) return;
        const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
        if (row < 0) return;
        m_nCurRow = row;
        FillRowEdits();
    });
    // A click on a row fills the edit fields from it, also when it is the selected row
    // already (what was typed there and not taken over with "Edit This Line" is dropped).
    connect(m_list, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { SelectRow(m_list->indexOfTopLevelItem(item)); });
    QPushButton* loadDefaults = MakeButton("Load All Default Values", "loadDefaults");
    connect(loadDefaults, &QPushButton::clicked, this, &CProjectSettingsDlg2::OnLoadDefaults);
    auto* paramsLayout = new QVBoxLayout(params);
    paramsLayout->addWidget(m_list, 1);
    auto* paramButtons = new QHBoxLayout;
    paramButtons->addStretch(1);
    paramButtons->addWidget(loadDefaults);
    paramsLayout->addLayout(paramButtons);

    // Editing the selected row.
    auto* modify = new QGroupBox("Modify Selected Biological Parameters:", this);
    auto* modifyGrid = new QGridLayout(modify);
    modifyGrid->setHorizontalSpacing(6);
    // Edit c shows and takes column c of the selected m_params row, which the list displays in
    // column c + 1.
    for (int c = 0; c < kVegClasses; ++c) {
        auto* label = new QLabel(VegClassEditLabel(c), modify);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        m_valueEdits[c] = MakeEdit(QString("value%1").arg(c), 9);
        modifyGrid->addWidget(label, 0, c);
        modifyGrid->addWidget(m_valueEdits[c], 1, c);
        modifyGrid->setColumnStretch(c, 1);
    }
    QPushButton* reset = MakeButton("Reset To Default", "resetRow");
    QPushButton* edit = MakeButton("Edit This Line", "editRow");
    connect(reset, &QPushButton::clicked, this, &CProjectSettingsDlg2::OnResetRow);
    connect(edit, &QPushButton::clicked, this, &CProjectSettingsDlg2::OnEditRow);
    auto* modifyButtons = new QHBoxLayout;
    modifyButtons->addStretch(1);
    modifyButtons->addWidget(reset);
    modifyButtons->addWidget(edit);
    modifyGrid->addLayout(modifyButtons, 2, 0, 1, kVegClasses);

    // Bottom buttons.
    QPushButton* notes = MakeButton("Any Notes?", "anyNotes");
    QPushButton* save = MakeButton("Save", "save");
    QPushButton* back = MakeButton("< Back", "back");
    QPushButton* finish = MakeButton("Finish", "finish");
    QPushButton* cancel = MakeButton("Cancel", "cancel");
    notes->setToolTip("Any Notes? ");
    save->setToolTip("Save Ostrel Project Settings to file");
    back->setToolTip("Back");
    finish->setToolTip("Finish");
    finish->setDefault(true);
    connect(notes, &QPushButton::clicked, this, &CProjectSettingsPage::OnAnyNotes);
    connect(save, &QPushButton::clicked, this, &CProjectSettingsDlg2::OnSave);
    connect(back, &QPushButton::clicked, this, &CProjectSettingsDlg2::OnBack);
    connect(finish, &QPushButton::clicked, this, &CProjectSettingsDlg2::OnFinish);
    connect(cancel, &QPushButton::clicked, this, &CProjectSettingsPage::OnCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(notes);
    buttons->addWidget(save);
    buttons->addStretch(1);
    buttons->addWidget(back);
    buttons->addWidget(finish);
    buttons->addWidget(cancel);

    auto* right = new QVBoxLayout;
    right->addWidget(modify);
    right->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(12);
    bottom->addWidget(ranges, 0);
    bottom->addLayout(right, 1);

    auto* body = new QVBoxLayout;
    body->setSpacing(10);
    body->addWidget(params, 1);
    body->addLayout(bottom);
    SetPageLayout(body, buttons);
    setWindowTitle("Project Settings: Step 3 of 3");
}

void CProjectSettingsDlg2::OnInitDialog() {
    setWindowTitle("Project Settings: Step 3 of 3");
    // Values are copied in only when there is a record and the page is 3. The list and edits are
    // refilled from m_params either way, so otherwise they show the working copy already held.
    if (m_pSettings && m_nPage == 3) {
        const ProjectSettings& s = *m_pSettings;
        for (int r = 0; r < kLandCoverRangeRows; ++r) {
            const LandCoverRangeRow& row = LandCoverRangeRowAt(r);
            m_minEdits[r]->setText(FormatInt(s.landCoverRanges[row.minIndex]));
            m_maxEdits[r]->setText(FormatInt(s.landCoverRanges[row.maxIndex]));
        }
        std::memcpy(m_params, s.vegParams, sizeof m_params);
    }
    FillList();
    FillRowEdits();
}

void CProjectSettingsDlg2::FillList() {
    // With m_filling set, neither clear nor the restoring setCurrentItem reaches the selection
    // handler, so m_nCurRow survives the rebuild and the old row is selected again. Items are
    // created first with their label and right-aligned value columns, and then FillListRow writes
    // the values.
    m_filling = true;
    m_list->clear();
    for (int r = 0; r < kVegParamRows; ++r) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, VegParamLabel(r));
        for (int c = 1; c <= kVegClasses; ++c) item->setTextAlignment(c, Qt::AlignRight);
    }
    for (int r = 0; r < kVegParamRows; ++r) FillListRow(r);
    ResizeColumns();
    if (m_nCurRow >= 0) m_list->setCurrentItem(m_list->topLevelItem(m_nCurRow));
    m_filling = false;
}

void CProjectSettingsDlg2::FillListRow(int r) {
    QTreeWidgetItem* item = m_list->topLevelItem(r);
    // Column 0 holds the label, so class c sits in list column c + 1.
    for (int c = 0; c < kVegClasses; ++c) item->setText(c + 1, FormatDouble(m_params[r][c]));
}

void CProjectSettingsDlg2::ResizeColumns() {
    int width = 0;
    // Column 0 is set to Interactive while every column is fitted to its contents and padded by 10
    // pixels, then set to Stretch so it takes the spare width. The summed width plus the frame,
    // the scroll bar and 2 pixels becomes the minimum width.
    m_list->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    for (int c = 0; c <= kVegClasses; ++c) {
        m_list->resizeColumnToContents(c);
        m_list->setColumnWidth(c, m_list->columnWidth(c) + 10);
        width += m_list->columnWidth(c);
    }
    // Every class column visible, and about twenty of the 36 rows.
    const int frame = 2 * m_list->frameWidth();
    const int scrollBar = m_list->verticalScrollBar()->sizeHint().width();
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->setMinimumSize(width + frame + scrollBar + 2,
                           m_list->header()->sizeHint().height() +
                               20 * m_list->sizeHintForRow(0) + frame);
}

void CProjectSettingsDlg2::FillRowEdits() {
    // With no row selected, the edits keep their current text.
    if (m_nCurRow < 0) return;
    for (int c = 0; c < kVegClasses; ++c)
        m_valueEdits[c]->setText(FormatDouble(m_params[m_nCurRow][c]));
}

void CProjectSettingsDlg2::SelectRow(int row) {
    // A row of -1 is accepted and clears the selection; other values outside the table are
    // ignored. The handler is muted while selecting and FillRowEdits is called directly instead,
    // which also refills the edits when the row is unchanged.
    if (row < -1 || row >= kVegParamRows) return;
    m_nCurRow = row;
    m_filling = true;
    m_list->setCurrentItem(row >= 0 ? m_list->topLevelItem(row) : nullptr);
    m_filling = false;
    FillRowEdits();
}

void CProjectSettingsDlg2::OnEditRow() {
    if (m_nCurRow < 0) return;
    QTreeWidgetItem* item = m_list->topLevelItem(m_nCurRow);
    for (int c = 0; c < kVegClasses; ++c) {
        // ParseDouble's result is not checked. The list cell gets the typed text and keeps it
        // until FillList or FillListRow redraws the row from m_params.
        ParseDouble(m_valueEdits[c]->text(), m_params[m_nCurRow][c]);
        item->setText(c + 1, m_valueEdits[c]->text());  // shown as typed
    }
}

void CProjectSettingsDlg2::OnResetRow() {
    if (m_nCurRow < 0) return;
    // Resets only the selected row of the working copy, then redraws that list row and the edits.
    ResetVegParamRowToDefault(m_params[m_nCurRow], m_nCurRow);
    FillListRow(m_nCurRow);
    FillRowEdits();
}

void CProjectSettingsDlg2::OnLoadDefaults() {
    // Replaces the whole working table. FillList keeps the selected row, and FillRowEdits then
    // refills its edits.
    LoadDefaultVegParams(m_params);
    FillList();
    FillRowEdits();
}

// Each range row gives two indices into landCoverRanges. When unparsed is given, the names of
// fields whose text fails ParseInt go into it, and the set keeps each name only once.
void CProjectSettingsDlg2::ReadRanges(ProjectSettings& s, std::set<std::string>* unparsed) {
    for (int r = 0; r < kLandCoverRangeRows; ++r) {
        const LandCoverRangeRow& row = LandCoverRangeRowAt(r);
        if (!ParseInt(m_minEdits[r]->text(), s.landCoverRanges[row.minIndex]) && unparsed)
            unparsed->insert(RangeFieldName(row, false));
        if (!ParseInt(m_maxEdits[r]->text(), s.landCoverRanges[row.maxIndex]) && unparsed)
            unparsed->insert(RangeFieldName(row, true));
    }
}

// Always succeeds. The ranges are read straight into the shared record without checks or
// collecting failures, and the whole working table replaces vegParams. So Back and Save never stop
// on this page's values.
bool CProjectSettingsDlg2::StorePage() {
    if (!m_pSettings) return true;
    ReadRanges(*m_pSettings, nullptr);
    std::memcpy(m_pSettings->vegParams, m_params, sizeof m_params);
    return true;
}

// Dereferences m_pSettings, so callers must check for a record first, as OnSave does. A dismissed
// dialog returns false with no message, and a failed write shows a message and keeps the old path.
// Only a successful write sets m_strSettingsPath, which OnFinish later compares against.
bool CProjectSettingsDlg2::SaveSettings() {
    const std::optional<QString> path = CurrentPlatform().GetSaveFileName(
        this, "Saving Ostrel Project Settings File", kSettingsFilter, "qxps");
    if (!path) return false;
    if (!WriteSettingsFile(path->toStdString(), *m_pSettings)) {
        ShowMessage("Error Writing Ostrel Project Settings File.");
        return false;
    }
    m_strSettingsPath = path->toStdString();
    // The water model goes beside the settings file; one the user chose before the project
    // had a file is kept from now on.
    if (m_pWaterModel) KeepProjectWaterModel(this, m_strSettingsPath, *m_pWaterModel);
    return true;
}

void CProjectSettingsDlg2::OnSave() {
    if (!m_pSettings) return;
    StorePage();
    SaveSettings();
}

void CProjectSettingsDlg2::OnBack() {
    // StorePage accepts any input and handles a missing record, so no check is needed before
    // leaving.
    StorePage();
    Leave(2);
}

void CProjectSettingsDlg2::OnFinish() {
    if (!m_pSettings) return;
    // The check runs on a copy, so a refused page changes nothing in the shared record.
    ProjectSettings record = *m_pSettings;
    std::set<std::string> unparsed;
    ReadRanges(record, &unparsed);
    if (const std::optional<std::string> message = CheckVegetationPage(record, unparsed)) {
        ShowMessage(QString::fromStdString(*message));
        return;
    }
    // Reads the page again, this time into the shared record, together with the parameter table.
    StorePage();

    // Offer to save unless the record is exactly what the current settings file holds.
    bool same = false;
    if (!m_strSettingsPath.empty()) {
        ProjectSettings onDisk;
        // Zeroed before reading so that fields the read leaves unset still compare from a known
        // state. A failed read or an empty path counts as different and leads to the prompt.
        std::memset(static_cast<void*>(&onDisk), 0, sizeof onDisk);
        same = ReadSettingsFile(m_strSettingsPath, onDisk) && SettingsEqual(onDisk, *m_pSettings);
    }
    if (!same) {
        const int answer = CurrentPlatform().MessageBox(
            this, "Save Ostrel Project Settings?", kProgramTitle, Buttons::YesNo, Icon::Question);
        // After Yes the save runs, and a dismissed or failed save still leaves the page. After No
        // the remembered path is cleared, so the next Finish asks again even without changes.
        if (answer == kYes) {
            OnSave();
        } else {
            m_strSettingsPath.clear();
        }
    }
    Leave(4);
}

}  // namespace ostrel::gui
