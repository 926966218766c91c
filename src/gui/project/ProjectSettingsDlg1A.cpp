/*
 * Builds and runs the second wizard page, which holds the output directory, a write interval for
 * each of 29 outputs and four annual-total flags. Each interval and flag is a table entry that
 * pairs a label with a pointer to a ProjectSettings member, so layout, filling and reading all
 * walk the same tables by index. OnInitDialog copies the shared record into the widgets. StorePage
 * reads the widgets into a copy and commits it only when StoreOutputsPage raises no refusal.
 * OnNext and OnBack both go through StorePage before Leave moves to page 3 or page 1.
 */
#include "gui/project/ProjectSettingsDlg1A.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/platform/Platform.h"
#include "gui/project/DialogText.h"
#include "project/SettingsChecks.h"

namespace ostrel::gui {

CProjectSettingsDlg1A::CProjectSettingsDlg1A(QWidget* parent) : CProjectSettingsPage(parent) {
    setObjectName("CProjectSettingsDlg1A");
    using PS = ProjectSettings;
    // The order here fixes the index ranges that the BuildGroup calls below take (0..8, 9..11,
    // 12..16, 17..28), so inserting or moving an entry shifts rows into another frame unless those
    // calls are changed to match.
    m_intervals = {
        // Water Fluxes (0..8)
        {"Evapotranspiration (ET)", &PS::etInterval},
        {"Total Evaporation", &PS::canopyEvapInterval},
        {"Eva. of Intercepted water", &PS::interceptedEvapInterval},
        {"Litter Evaporation", &PS::litterEvapInterval},
        {"Soil Evaporation", &PS::soilEvapInterval},
        {"Moss Transpiration", &PS::mossTranspInterval},
        {"Saturated Transpiron", &PS::satTranspInterval},
        {"UnSaturated Transpiron", &PS::unsatTranspInterval},
        {"Understory Transpiration", &PS::understoryTranspInterval},
        // Energy fluxes (9..11)
        {"Net Radiation", &PS::netRadiationInterval},
        {"Sensible Heat Flux", &PS::sensibleHeatInterval},
        {"Latent Heat Flux", &PS::latentHeatInterval},
        // Carbon Fluxes (12..16)
        {"Daily GPP", &PS::gppInterval},
        {"Daily NPP", &PS::nppInterval},
        {"Daily NEP", &PS::nepInterval},
        {"Daily Ra", &PS::raInterval},
        {"Daily Rh", &PS::rhInterval},
        // Soil Water (17..28)
        {"Total Surface Runoff", &PS::runoffTotalInterval},
        {"Daily Total BaseFlow", &PS::baseflowInterval},
        {"Total Base InFlow", &PS::inflowInterval},
        {"Total Base OutFlow", &PS::outflowInterval},
        {"Capillary Rise", &PS::capillaryRiseInterval},
        {"Percol. to Saturated Zone", &PS::percolationInterval},
        {"Saturation Deficit", &PS::satDeficitInterval},
        {"UnSaturated Storage", &PS::unsatStorageInterval},
        {"Water Table Depth", &PS::waterTableInterval},
        {"Snow Water Equ.", &PS::snowSweInterval},
        {"Snow Depth", &PS::snowDepthInterval},
        {"Snow Density", &PS::snowDensityInterval},
    };
    // Index 0 is the ET total, placed in the water frame; indices 1 to 3 go in the carbon frame.
    // The padding in the labels is shown as part of the check box text.
    m_totals = {
        {"Total/Summed ET            ", &PS::saveTotalEt},
        {"Total/Summed GPP   ", &PS::saveTotalGpp},
        {"Total/Summed NPP   ", &PS::saveTotalNpp},
        {"Total/Summed  NEP  ", &PS::saveTotalNep},
    };

    // The output directory.
    auto* dirLabel = new QLabel("Output Data Directory Path", this);
    dirLabel->setToolTip(
        "Directory to contain all output of the model's calculation. Must already exist.");
    m_outputDir = MakeEdit("outputDir", 40);
    m_outputDir->setToolTip(dirLabel->toolTip());
    dirLabel->setBuddy(m_outputDir);
    QPushButton* browse = MakeButton("Browse", "browse");
    connect(browse, &QPushButton::clicked, this, &CProjectSettingsDlg1A::OnBrowse);
    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(dirLabel);
    dirRow->addWidget(m_outputDir, 1);
    dirRow->addWidget(browse);

    auto* legend = new QLabel(
        "0 - no files generated\n1 - files generated daily\n"
        "2 - files generated every second day\nn - files generated every n'th day",
        this);
    legend->setObjectName("legend");
    legend->setFrameShape(QFrame::StyledPanel);
    legend->setContentsMargins(8, 6, 8, 6);

    auto* left = new QVBoxLayout;
    // The ET total sits right under the ET interval it depends on; the other totals
    // follow the carbon fluxes.
    left->addWidget(BuildGroup("Water Fluxes", 0, 9, 0, 1, 1));
    // With totals of 0, addTotals adds nothing, so totalsAfter here only has to be some value.
    // Together the four calls cover every interval index 0..28 and every total index 0..3 once,
    // and OnInitDialog relies on this because it dereferences each edit and box.
    left->addWidget(BuildGroup("Energy fluxes", 9, 3, 0, 0, 3));
    left->addStretch(1);
    auto* middle = new QVBoxLayout;
    // For example, intervals 12..16 fill grid rows 0..4. Because totalsAfter 5 is not below count
    // 5, the loop never inserts the totals, so totals 1..3 land after the loop in rows 5..7.
    middle->addWidget(BuildGroup("Carbon Fluxes", 12, 5, 1, 3, 5));
    middle->addWidget(legend);
    middle->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(BuildGroup("Soil Water ", 17, 12, 0, 0, 12));
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    columns->addLayout(left, 1);
    columns->addLayout(middle, 1);
    columns->addLayout(right, 1);

    QPushButton* notes = MakeButton("Any Notes?", "anyNotes");
    QPushButton* back = MakeButton("< Back", "back");
    QPushButton* next = MakeButton("Next >", "next");
    QPushButton* cancel = MakeButton("Cancel", "cancel");
    notes->setToolTip("Any Notes? ");
    back->setToolTip("Back");
    next->setToolTip("Next");
    next->setDefault(true);
    connect(notes, &QPushButton::clicked, this, &CProjectSettingsPage::OnAnyNotes);
    connect(back, &QPushButton::clicked, this, &CProjectSettingsDlg1A::OnBack);
    connect(next, &QPushButton::clicked, this, &CProjectSettingsDlg1A::OnNext);
    connect(cancel, &QPushButton::clicked, this, &CProjectSettingsPage::OnCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(notes);
    buttons->addStretch(1);
    buttons->addWidget(back);
    buttons->addWidget(next);
    buttons->addWidget(cancel);

    auto* body = new QVBoxLayout;
    body->setSpacing(10);
    body->addLayout(dirRow);
    body->addLayout(columns, 1);
    SetPageLayout(body, buttons);
    setWindowTitle("Project Settings: Step 2 of 3");
}

// Row counter r is captured by reference, so the check boxes and the interval rows share one
// running grid row. The test inside the loop fires only when totalsAfter is below count, and the
// test after the loop only when it is at or above count, so addTotals runs at most once. For the
// water frame (first 0, totalsAfter 1), the ET interval takes row 0, the ET check box takes row 1,
// and intervals 1..8 take rows 2..9.
QWidget* CProjectSettingsDlg1A::BuildGroup(const char* title, int first, int count,
                                           int firstTotal, int totals, int totalsAfter) {
    auto* group = new QGroupBox(title, this);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(4);
    int r = 0;
    auto addTotals = [&] {
        for (int t = firstTotal; t < firstTotal + totals; ++t) {
            TotalFlag& total = m_totals[std::size_t(t)];
            total.box = new QCheckBox(total.label, group);
            total.box->setObjectName(QString("total%1").arg(t));
            grid->addWidget(total.box, r++, 0, 1, 2);
        }
    };
    for (int i = first; i < first + count; ++i) {
        if (i - first == totalsAfter) addTotals();
        IntervalField& interval = m_intervals[std::size_t(i)];
        interval.edit = MakeEdit(QString("interval%1").arg(i), 5);
        // Caps the field at 20 pixels above its minimum width so it stays narrow when the frame
        // widens.
        interval.edit->setMaximumWidth(interval.edit->minimumWidth() + 20);
        interval.edit->setAlignment(Qt::AlignRight);
        auto* label = new QLabel(interval.label, group);
        label->setBuddy(interval.edit);
        grid->addWidget(label, r, 0);
        grid->addWidget(interval.edit, r, 1);
        ++r;
    }
    if (totalsAfter >= count) addTotals();
    grid->setColumnStretch(0, 1);
    return group;
}

void CProjectSettingsDlg1A::OnInitDialog() {
    setWindowTitle("Project Settings: Step 2 of 3");
    // Without a record, or when the current page is not 2, the widgets keep whatever they already
    // show. A flag shows as checked for any nonzero value.
    if (!m_pSettings || m_nPage != 2) return;
    const ProjectSettings& s = *m_pSettings;
    m_outputDir->setText(PathText(s.outputDir));
    for (IntervalField& interval : m_intervals)
        interval.edit->setText(FormatInt(s.*(interval.field)));
    for (TotalFlag& total : m_totals) total.box->setChecked(s.*(total.field) != 0);
}

void CProjectSettingsDlg1A::OnBrowse() {
    const std::optional<QString> folder =
        CurrentPlatform().BrowseForFolder(this, "Output Directory Name:");
    // An empty optional, as when the picker is dismissed, leaves the field as it was.
    if (folder) m_outputDir->setText(*folder);
}

bool CProjectSettingsDlg1A::ReadDirectoryAndFlags(ProjectSettings& s) {
    // A refused path returns before the flags are touched; the flags are stored as 1 or 0.
    if (!StorePath(s.outputDir, m_outputDir, "Output Data Directory Path")) return false;
    for (TotalFlag& total : m_totals) s.*(total.field) = total.box->isChecked() ? 1 : 0;
    return true;
}

void CProjectSettingsDlg1A::ReadIntervals(ProjectSettings& s) {
    // ParseInt's result is not checked here, so an interval whose text does not parse raises no
    // message at this step.
    for (IntervalField& interval : m_intervals) ParseInt(interval.edit->text(), s.*(interval.field));
}

// Works on a copy, so a refused directory or a refusal from StoreOutputsPage leaves the shared
// record as it was. With no record it reports success, so navigation still proceeds.
bool CProjectSettingsDlg1A::StorePage() {
    if (!m_pSettings) return true;
    ProjectSettings record = *m_pSettings;
    if (!ReadDirectoryAndFlags(record)) return false;
    ReadIntervals(record);
    if (const std::optional<std::string> refused = StoreOutputsPage(record)) {
        ShowMessage(QString::fromStdString(*refused));
        return false;
    }
    *m_pSettings = record;
    return true;
}

void CProjectSettingsDlg1A::OnNext() {
    if (!m_pSettings) return;
    // The directory and the four flags go into the record at once; the intervals and the
    // templates only when every check passes.
    if (!ReadDirectoryAndFlags(*m_pSettings)) return;
    // The checks run on a copy that already carries the directory and flags, so a failed check
    // leaves those in the shared record but not the intervals.
    ProjectSettings record = *m_pSettings;
    ReadIntervals(record);
    if (const std::optional<std::string> message = CheckOutputsPage(record)) {
        ShowMessage(QString::fromStdString(*message));
        return;
    }
    // StorePage reads the widgets again and applies StoreOutputsPage, which can still refuse; the
    // wizard moves to page 3 only after both pass.
    if (!StorePage()) return;
    Leave(3);
}

void CProjectSettingsDlg1A::OnBack() {
    // Going back also needs a page that StorePage accepts, so a bad directory keeps the user on
    // this page.
    if (!StorePage()) return;
    Leave(1);
}

}  // namespace ostrel::gui
