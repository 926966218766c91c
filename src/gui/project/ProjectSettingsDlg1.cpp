/*
 * First page of the three-page project settings dialog: simulation and grid fields, the choice of
 * pedotransfer source, one row per input raster and pool file, and an editable soil texture table.
 * OnInitDialog copies the record that m_pSettings points at into the edit texts and into the local
 * m_soilRows copy, and the list and row edits then work only on that copy. ReadPage writes the
 * texts and rows back into a given record. StorePage and OnNext each apply ReadPage to a copy and
 * commit only on success; OnNext also requires CheckInputsPage to pass. m_inputs ties each file
 * row's label, edit and record field together, and its order decides which group a row appears in.
 */
#include "gui/project/ProjectSettingsDlg1.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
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

// Filter of the Load button's dialog; its description already holds the pattern.
const FileFilter kSettingsFilter{"Ostrel Project Settings File (*.qxps)", "*.qxps"};
// Used by every Browse button; "*.*" lets the dialog list files with or without an extension.
const FileFilter kAllFiles{"All Files (*.*)", "*.*"};

// Bold label for the headings inside the input groups.
QLabel* Caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// A small square grid of `cells` x `cells` pixels: one of the pictures of spatial scales.
QPixmap GridPicture(int cells) {
    constexpr int kSize = 24;
    // One pixel larger than the grid, so the last line, at coordinate 24, is not cut off.
    QPixmap pixmap(kSize + 1, kSize + 1);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(0, 0, kSize, kSize), QColor(214, 232, 200));
    painter.setPen(QColor(80, 110, 70));
    for (int i = 0; i <= cells; ++i) {
        // The callers pass 2, 4 and 8, which all divide 24 evenly. With 8 cells the lines fall at
        // 0, 3, 6 and so on up to 24.
        const int at = i * kSize / cells;
        painter.drawLine(at, 0, at, kSize);
        painter.drawLine(0, at, kSize, at);
    }
    return pixmap;
}

}  // namespace

CProjectSettingsDlg1::CProjectSettingsDlg1(QWidget* parent) : CProjectSettingsPage(parent) {
    setObjectName("CProjectSettingsDlg1");
    // The soil table starts as zeros and keeps them until OnInitDialog copies a record on page 1,
    // Default is pressed, or a settings file is loaded.
    std::memset(static_cast<void*>(m_soilRows), 0, sizeof m_soilRows);

    using PS = ProjectSettings;
    // Turns a pointer to one of the record's path arrays into an accessor. Each row can then reach
    // its field in whatever record it is handed, the stored one or a copy.
    auto member = [](char (PS::*field)[kPathSize]) {
        return std::function<PathRef(PS&)>([field](PS& s) -> PathRef { return s.*field; });
    };
    // Order matters here. The fifteen plain inputs come first, because BuildInputsGroup stops at
    // the first soil carbon pool. Each entry's index also becomes its edit and Browse object names
    // and its OnBrowse argument.
    m_inputs = {
        {"Sand (%)", "Select Sand File", member(&PS::sandFile), InputKind::Sand},
        {"Silt (%)", "Select Silt File", member(&PS::siltFile), InputKind::Silt},
        {"Clay (%)", "Select Clay File", member(&PS::clayFile), InputKind::Clay},
        {"OM (%)", "Select Organic Matter File", member(&PS::organicMatterFile),
         InputKind::OrganicMatter},
        {"Land Cover", "Select Land Cover File", member(&PS::landCoverFile),
         InputKind::LandCover},
        {"LAI ", "Select LAI File", member(&PS::laiFile), InputKind::LeafAreaIndex},
        {"Watershed Boundary.", "Select Watershed Mask File", member(&PS::watershedFile),
         InputKind::Watershed},
        {"DEM", "Select DEM File", member(&PS::demFile), InputKind::Elevation},
        {"Slope (degree)", "Select Slope File", member(&PS::slopeFile), InputKind::Slope},
        {"Aspect", "Select Aspect File", member(&PS::aspectFile), InputKind::Aspect},
        {"Meteo. Data", "Select Base Climate File", member(&PS::climateFile),
         InputKind::ClimateStation},
        {"Soil Texture", "Select Soil Texture File", member(&PS::soilTextureFile),
         InputKind::SoilTexture},
        {"Initial WT", "Select Soil Initial Z File", member(&PS::initWaterTableFile),
         InputKind::InitialWaterTable},
        {"Initial Ts", "Select Soil Initial Temp File", member(&PS::initSoilTempFile),
         InputKind::InitialSoilTemperature},
        {"Profile Depth", "Select Soil Depth File", member(&PS::soilDepthFile),
         InputKind::SoilDepth},
    };
    const char* carbonLabels[kSoilCarbonPools] = {"C-cd", "C-ssd", "C-smd", "C-fmd", "C-fsd",
                                                  "C-m",  "C-s",   "C-p",   "C-sm"};
    // The index is captured by value, so each row reaches its own array element; the dialog titles
    // count the pools from 1.
    for (int i = 0; i < kSoilCarbonPools; ++i)
        m_inputs.push_back({carbonLabels[i], QString("Select Soil Carbon Pool%1 File").arg(i + 1),
                            [i](PS& s) -> PathRef { return s.soilCarbonFiles[i]; },
                            InputKind::SoilCarbonPool});
    const char* biomassLabels[kBiomassPools] = {"Wood", "Cr. Root", "Foliage", "Fine Root"};
    for (int i = 0; i < kBiomassPools; ++i)
        m_inputs.push_back({biomassLabels[i], QString("Select Biomass Pool%1 File").arg(i + 1),
                            [i](PS& s) -> PathRef { return s.biomassFiles[i]; },
                            InputKind::BiomassPool});

    QPushButton* notes = MakeButton("Any Notes?", "anyNotes");
    QPushButton* next = MakeButton("Next >", "next");
    QPushButton* cancel = MakeButton("Cancel", "cancel");
    next->setToolTip("Next");
    // Pressing Enter in an edit field triggers Next.
    next->setDefault(true);
    connect(notes, &QPushButton::clicked, this, &CProjectSettingsPage::OnAnyNotes);
    connect(next, &QPushButton::clicked, this, &CProjectSettingsDlg1::OnNext);
    connect(cancel, &QPushButton::clicked, this, &CProjectSettingsPage::OnCancel);

    auto* left = new QVBoxLayout;
    left->addWidget(BuildSimulationGroup());
    left->addWidget(BuildPedotransferGroup());
    left->addStretch(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addLayout(left, 0);
    top->addWidget(BuildInputsGroup(), 1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(12);
    bottom->addWidget(BuildSoilGroup(), 0);
    bottom->addWidget(BuildPoolsGroup(), 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(notes);
    buttons->addStretch(1);
    buttons->addWidget(next);
    buttons->addWidget(cancel);

    auto* body = new QVBoxLayout;
    body->setSpacing(10);
    body->addLayout(top);
    body->addLayout(bottom, 1);
    // The body and the button row are handed to the page base, which arranges them.
    SetPageLayout(body, buttons);
    setWindowTitle("Project Settings: Step 1 of 3");
}

QWidget* CProjectSettingsDlg1::BuildSimulationGroup() {
    auto* group = new QGroupBox("Simulation Settings:", this);
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(10);
    // Places a label and its edit in neighbouring columns starting at column `c`; the left block
    // uses columns 0 and 1, the right block columns 2 and 3.
    auto row = [&](int r, int c, const QString& label, QLineEdit*& edit, const char* name) {
        edit = MakeEdit(name, 9);
        auto* text = new QLabel(label, group);
        text->setBuddy(edit);
        grid->addWidget(text, r, c);
        grid->addWidget(edit, r, c + 1);
    };
    row(0, 0, "Start Day in Year               [1,366]:", m_startDay, "startDay");
    row(1, 0, "End Day in Year                [1,366]:", m_endDay, "endDay");
    row(2, 0, "NPP Multiplication Factor [20-20000]:", m_nppFactor, "nppFactor");
    row(3, 0, "Initital Snow Equivalent Water (m)", m_initSwe, "initSnowSwe");
    row(4, 0, "Initital Snow Density (kg /m^3)", m_initDensity, "initSnowDensity");
    row(0, 2, "Lines (# of rows):", m_lines, "lines");
    row(1, 2, "Pixels (# of columns):", m_pixels, "pixels");
    row(2, 2, "Vertical Pixel Resolution: ", m_vertRes, "vertResolution");
    row(3, 2, "Horizontal Pixel Resolution:", m_horzRes, "horzResolution");
    grid->setColumnMinimumWidth(2, 0);
    grid->addItem(new QSpacerItem(12, 1), 0, 2);

    // Beside the resolutions: the caption and pictures of grids from coarse to fine.
    auto* scales = new QHBoxLayout;
    scales->setSpacing(6);
    scales->addWidget(new QLabel("Possible Spatial Scales", group));
    for (int cells : {2, 4, 8}) {
        auto* picture = new QLabel(group);
        picture->setPixmap(GridPicture(cells));
        scales->addWidget(picture);
    }
    scales->addStretch(1);
    // Row 4, columns 2 and 3: beside the snow density row and under the horizontal resolution row.
    grid->addLayout(scales, 4, 2, 1, 2);

    // The corners: latitude and longitude side by side.
    auto* corners = new QGridLayout;
    corners->setHorizontalSpacing(8);
    auto corner = [&](int r, const QString& latLabel, QLineEdit*& lat, const char* latName,
                      QLineEdit*& lon, const char* lonName) {
        lat = MakeEdit(latName, 11);
        lon = MakeEdit(lonName, 11);
        corners->addWidget(new QLabel(latLabel, group), r, 0);
        corners->addWidget(lat, r, 1);
        corners->addWidget(new QLabel("Longi:", group), r, 2, Qt::AlignRight);
        corners->addWidget(lon, r, 3);
    };
    corner(0, "UL Corner:   Lat", m_ulLat, "ulLatitude", m_ulLon, "ulLongitude");
    corner(1, "LR Corner Lat:", m_lrLat, "lrLatitude", m_lrLon, "lrLongitude");
    corners->setColumnStretch(1, 1);
    corners->setColumnStretch(3, 1);
    // The corner block spans all four columns, below both blocks of rows.
    grid->addLayout(corners, 5, 0, 1, 4);
    return group;
}

QWidget* CProjectSettingsDlg1::BuildPedotransferGroup() {
    auto* group = new QGroupBox("Source of Pedo Transfer Functions", this);
    m_useSoilFile = new QRadioButton("Use existing soil text file", group);
    m_useSoilFile->setObjectName("useSoilFile");
    m_usePedotransfer = new QRadioButton(
        "Determine soil hydraulic properties using PTFs developed by (Rawls et al 1982)", group);
    m_usePedotransfer->setObjectName("usePedotransfer");
    // The button group makes the two radio buttons exclusive; neither is checked until
    // OnInitDialog sets them from the record.
    auto* choice = new QButtonGroup(group);
    choice->addButton(m_useSoilFile);
    choice->addButton(m_usePedotransfer);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(m_useSoilFile);
    auto* orLabel = new QLabel("OR", group);
    orLabel->setContentsMargins(24, 0, 0, 0);
    layout->addWidget(orLabel);
    layout->addWidget(m_usePedotransfer);
    return group;
}

QWidget* CProjectSettingsDlg1::BuildInputsGroup() {
    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(4);
    grid->addWidget(Caption("SPATIAL DATA SETS (in Binary format)", group), 0, 0, 1, 3);
    int r = 1;
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        InputRow& input = m_inputs[i];
        // Rows from the first soil carbon pool onward belong to BuildPoolsGroup.
        if (input.kind == InputKind::SoilCarbonPool) break;
        AddInputRow(grid, group, r, i, 44);
        // The label and the edit share the kind's description as their tool tip; the Browse button
        // has none.
        const QString tip = QString::fromUtf8(InfoOf(input.kind).description);
        input.labelWidget->setToolTip(tip);
        input.edit->setToolTip(tip);
        ++r;
    }
    grid->setColumnStretch(2, 1);
    // A stretching empty row below the last input keeps the rows packed at the top.
    grid->setRowStretch(r, 1);
    return group;
}

QWidget* CProjectSettingsDlg1::BuildPoolsGroup() {
    auto* group = new QGroupBox("Initial Carbon Pools", this);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(4);
    int r = 0;
    for (std::size_t i = 0; i < m_inputs.size(); ++i) {
        InputRow& input = m_inputs[i];
        // Only pool rows are placed here; the plain inputs were placed by BuildInputsGroup.
        if (input.kind != InputKind::SoilCarbonPool && input.kind != InputKind::BiomassPool)
            continue;
        // The biomass heading is inserted before the row labelled "Wood", so changing that label
        // would drop the heading.
        if (input.kind == InputKind::BiomassPool && input.label == "Wood") {
            grid->addWidget(Caption("Biomass Pools", group), r, 0, 1, 3);
            ++r;
        }
        // Pool edits are given 26 where the input rows get 44; the pools group shares the bottom
        // line with the soil table.
        AddInputRow(grid, group, r, i, 26);
        ++r;
    }
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(r, 1);
    return group;
}

void CProjectSettingsDlg1::AddInputRow(QGridLayout* grid, QWidget* group, int row,
                                       std::size_t index, int editChars) {
    InputRow& input = m_inputs[index];
    // Object names carry the index into m_inputs, and the click lambda captures that index by
    // value, so each Browse button opens the dialog for its own row.
    input.edit = MakeEdit(QString("path%1").arg(index), editChars);
    input.labelWidget = new QLabel(input.label, group);
    QPushButton* browse = MakeButton("Browse", QString("browse%1").arg(index));
    browse->setMinimumWidth(72);
    connect(browse, &QPushButton::clicked, this, [this, index] { OnBrowse(int(index)); });
    // Columns are label, Browse button and path edit; column 2 is the one that stretches.
    grid->addWidget(input.labelWidget, row, 0);
    grid->addWidget(browse, row, 1);
    grid->addWidget(input.edit, row, 2);
}

QWidget* CProjectSettingsDlg1::BuildSoilGroup() {
    auto* outer = new QWidget(this);
    auto* layout = new QHBoxLayout(outer);
    // No margins, so the soil group lines up with the pools group beside it.
    layout->setContentsMargins(0, 0, 0, 0);

    auto* group = new QGroupBox(
        "Default Soil Texture Specific Hydraulic Parameters based on Campbell and Norman "
        "(1992):",
        outer);
    m_soilList = new QTreeWidget(group);
    m_soilList->setObjectName("soilList");
    m_soilList->setRootIsDecorated(false);
    m_soilList->setUniformRowHeights(true);
    m_soilList->setAllColumnsShowFocus(true);
    m_soilList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_soilList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_soilList->setAlternatingRowColors(true);
    QStringList headings;
    // Column 0 is the texture id; columns from 1 on show the row's values through
    // SoilListColumnAt's member pointers.
    for (int c = 0; c < kSoilListColumns; ++c) headings << SoilListColumnAt(c).heading;
    m_soilList->setHeaderLabels(headings);
    m_soilList->header()->setStretchLastSection(false);
    m_soilList->header()->setDefaultAlignment(Qt::AlignCenter);
    connect(m_soilList, &QTreeWidget::currentItemChanged, this,
            &CProjectSettingsDlg1::OnCurrentRowChanged);
    // A click calls SelectRow even on the row that is already current, where currentItemChanged
    // does not fire. Clicking that row again therefore refills the edits from the stored values
    // and discards any unapplied typing.
    connect(m_soilList, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { SelectRow(m_soilList->indexOfTopLevelItem(item)); });

    QPushButton* defaults = MakeButton("Default", "defaultTable");
    QPushButton* load = MakeButton("Load  .qxp file", "loadSettings");
    load->setToolTip("Load Ostrel Project Settings from file");
    connect(defaults, &QPushButton::clicked, this, &CProjectSettingsDlg1::OnDefaultTable);
    connect(load, &QPushButton::clicked, this, &CProjectSettingsDlg1::OnLoadSettingsFile);

    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(defaults);
    listButtons->addWidget(load);
    listButtons->addStretch(1);
    auto* box = new QVBoxLayout(group);
    box->addWidget(m_soilList, 1);
    box->addLayout(listButtons);
    box->addWidget(BuildModifyGroup());
    layout->addWidget(group, 1);
    return outer;
}

QWidget* CProjectSettingsDlg1::BuildModifyGroup() {
    auto* group = new QGroupBox("Modify Selected Soil Hydraulic Parameters:", this);
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(6);
    // The ten headings match list columns 1 to 10: edit i shows and edits column i + 1.
    const char* headings[10] = {"Ks  Dec. Rate", "Ks(H)",      "Soil B",     "Suction Head",
                                "Ks(V)",         "Soil Depth", "Wilting Pt", "Field Cap.",
                                "Porosity",      "Maxi. Soil G"};
    for (int i = 0; i < 10; ++i) {
        auto* label = new QLabel(headings[i], group);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        if (i == 0)
            label->setToolTip(
                "Decay rate of hydraulic conductivity porosity decay rate with depth");
        m_rowEdits[i] = MakeEdit(QString("soilValue%1").arg(i), 8);
        grid->addWidget(label, 0, i);
        grid->addWidget(m_rowEdits[i], 1, i);
        grid->setColumnStretch(i, 1);
    }
    QPushButton* reset = MakeButton("Reset To Deaults", "resetRow");
    QPushButton* edit = MakeButton("Edit This Line", "editRow");
    connect(reset, &QPushButton::clicked, this, &CProjectSettingsDlg1::OnResetRow);
    connect(edit, &QPushButton::clicked, this, &CProjectSettingsDlg1::OnEditRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(reset);
    buttons->addWidget(edit);
    grid->addLayout(buttons, 2, 0, 1, 10);
    return group;
}

void CProjectSettingsDlg1::OnInitDialog() {
    setWindowTitle("Project Settings: Step 1 of 3");
    // The record is copied only while this is page 1. Otherwise the fields keep their text, and
    // only the list and row edits are refreshed from m_soilRows.
    if (m_pSettings && m_nPage == 1) {
        const ProjectSettings& s = *m_pSettings;
        m_startDay->setText(FormatInt(s.startDay));
        m_endDay->setText(FormatInt(s.endDay));
        m_nppFactor->setText(FormatInt(s.nppFactor));
        m_lines->setText(FormatInt(s.lines));
        m_pixels->setText(FormatInt(s.pixels));
        m_vertRes->setText(FormatInt(s.vertResolution));
        m_horzRes->setText(FormatInt(s.horzResolution));
        // Floats show six decimals, so 0.25 appears as "0.250000".
        m_initSwe->setText(FormatFloat(s.initSnowSwe));
        m_initDensity->setText(FormatFloat(s.initSnowDensity));
        m_ulLat->setText(FormatFloat(s.ulLatitude));
        m_ulLon->setText(FormatFloat(s.ulLongitude));
        m_lrLat->setText(FormatFloat(s.lrLatitude));
        m_lrLon->setText(FormatFloat(s.lrLongitude));
        // Both buttons are set so that exactly one is checked: a nonzero value selects the
        // pedotransfer functions, zero selects the soil file.
        m_usePedotransfer->setChecked(s.usePedotransfer != 0);
        m_useSoilFile->setChecked(s.usePedotransfer == 0);
        ProjectSettings& record = *m_pSettings;
        for (InputRow& input : m_inputs) input.edit->setText(PathText(input.field(record)));
        // From here on the table works on this copy; the record sees the rows again only through
        // ReadPage.
        std::memcpy(static_cast<void*>(m_soilRows), s.soilTextures, sizeof m_soilRows);
    }
    FillSoilList();
    FillRowEdits();
}

void CProjectSettingsDlg1::FillSoilList() {
    // clear() and setCurrentItem emit currentItemChanged. While m_filling is set,
    // OnCurrentRowChanged ignores those signals, so a refill cannot change m_nCurRow or the edits.
    m_filling = true;
    m_soilList->clear();
    for (int r = 0; r < kSoilTextureRows; ++r) {
        // The items are created first and filled afterwards, with every column right-aligned.
        auto* item = new QTreeWidgetItem(m_soilList);
        for (int c = 0; c < kSoilListColumns; ++c) item->setTextAlignment(c, Qt::AlignRight);
    }
    for (int r = 0; r < kSoilTextureRows; ++r) FillSoilListRow(r);
    int width = 0;
    for (int c = 0; c < kSoilListColumns; ++c) {
        m_soilList->resizeColumnToContents(c);
        // Each column gets eight pixels of padding, and the sum of the widths sets the list's
        // minimum width.
        m_soilList->setColumnWidth(c, m_soilList->columnWidth(c) + 8);
        width += m_soilList->columnWidth(c);
    }
    // Room for all twelve rows and every column, without scrolling.
    const int frame = 2 * m_soilList->frameWidth();
    // For example, a 24-pixel header, 12 rows of 18 pixels and a 1-pixel frame give a minimum
    // height of 24 + 216 + 2 + 2 = 244.
    m_soilList->setMinimumSize(width + frame + 2,
                               m_soilList->header()->sizeHint().height() +
                                   kSoilTextureRows * m_soilList->sizeHintForRow(0) + frame + 2);
    // Clearing the list lost the current item, so it is restored from m_nCurRow.
    if (m_nCurRow >= 0) m_soilList->setCurrentItem(m_soilList->topLevelItem(m_nCurRow));
    m_filling = false;
    // New values can widen the columns: an open page grows so that nothing is clipped.
    if (isVisible()) FitToScreen();
}

void CProjectSettingsDlg1::FillSoilListRow(int r) {
    QTreeWidgetItem* item = m_soilList->topLevelItem(r);
    const SoilTextureRow& row = m_soilRows[r];
    // Column 0 is shown as an integer, the rest with six decimals.
    item->setText(0, FormatInt(row.textureId));
    for (int c = 1; c < kSoilListColumns; ++c)
        item->setText(c, FormatDouble(row.*(SoilListColumnAt(c).member)));
}

void CProjectSettingsDlg1::FillRowEdits() {
    // With no row selected, the edits keep whatever text they hold.
    if (m_nCurRow < 0) return;
    const SoilTextureRow& row = m_soilRows[m_nCurRow];
    for (int i = 0; i < 10; ++i)
        m_rowEdits[i]->setText(FormatDouble(row.*(SoilListColumnAt(i + 1).member)));
}

void CProjectSettingsDlg1::SelectRow(int row) {
    // -1 is allowed and clears the current item; any other out-of-range index is ignored.
    if (row < -1 || row >= kSoilTextureRows) return;
    m_nCurRow = row;
    // Guarded so that OnCurrentRowChanged does not also run and the edits are filled only once.
    m_filling = true;
    m_soilList->setCurrentItem(row >= 0 ? m_soilList->topLevelItem(row) : nullptr);
    m_filling = false;
    FillRowEdits();
}

void CProjectSettingsDlg1::OnCurrentRowChanged() {
    // A click or Up / Down in the list: the row that became current fills the edit fields.
    if (m_filling) return;
    const int row = m_soilList->indexOfTopLevelItem(m_soilList->currentItem());
    // A cleared current item leaves m_nCurRow and the edits unchanged.
    if (row < 0) return;
    m_nCurRow = row;
    FillRowEdits();
}

void CProjectSettingsDlg1::OnEditRow() {
    if (m_nCurRow < 0) return;
    SoilTextureRow& row = m_soilRows[m_nCurRow];
    QTreeWidgetItem* item = m_soilList->topLevelItem(m_nCurRow);
    for (int i = 0; i < 10; ++i) {
        // A text that does not parse leaves the stored value as it was, while the cell still shows
        // the text; "1.5x" stores 1.5 and shows "1.5x". Changes stay in m_soilRows until ReadPage
        // copies them to a record.
        ParseDouble(m_rowEdits[i]->text(), row.*(SoilListColumnAt(i + 1).member));
        item->setText(i + 1, m_rowEdits[i]->text());  // shown as typed
    }
}

void CProjectSettingsDlg1::OnResetRow() {
    if (m_nCurRow < 0) return;
    // The row index selects which default row is copied back; the list cell and the edits are then
    // refreshed from it.
    ResetSoilRowToDefault(m_soilRows[m_nCurRow], m_nCurRow);
    FillSoilListRow(m_nCurRow);
    FillRowEdits();
}

void CProjectSettingsDlg1::OnDefaultTable() {
    // Replaces every row; the current row stays selected and its edits show the new defaults.
    LoadDefaultSoilTable(m_soilRows);
    FillSoilList();
    FillRowEdits();
}

void CProjectSettingsDlg1::OnBrowse(int index) {
    // Indexes outside m_inputs are ignored.
    if (index < 0 || index >= int(m_inputs.size())) return;
    InputRow& input = m_inputs[std::size_t(index)];
    const std::optional<QString> path =
        CurrentPlatform().GetOpenFileName(this, input.browseTitle, kAllFiles);
    // A cancelled dialog leaves the edit as it was.
    if (path) input.edit->setText(*path);
}

void CProjectSettingsDlg1::OnLoadSettingsFile() {
    const std::optional<QString> path = CurrentPlatform().GetOpenFileName(
        this, "Select Ostrel Project Settings File", kSettingsFilter);
    if (!path) return;
    ProjectSettings loaded;
    // Starts from all zero bytes, so any field the reader does not set is zero.
    std::memset(static_cast<void*>(&loaded), 0, sizeof loaded);
    if (!ReadSettingsFile(path->toStdString(), loaded)) {
        // On failure the record, the settings path and the water model all stay as they were.
        ShowMessage("Error Reading Ostrel Project Settings File.");
        return;
    }
    // The whole record is replaced, including the fields of the later pages.
    if (m_pSettings) *m_pSettings = loaded;
    m_strSettingsPath = path->toStdString();
    // The water model is read again from the same file.
    if (m_pWaterModel) *m_pWaterModel = ReadProjectWaterModel(this, m_strSettingsPath, false);
    const int page = m_nPage;
    // OnInitDialog copies the record only on page 1, so the page number is forced to 1 for the
    // refresh and restored afterwards.
    m_nPage = 1;
    OnInitDialog();
    m_nPage = page;
}

bool CProjectSettingsDlg1::ReadPage(ProjectSettings& s, std::set<std::string>* unparsed) {
    auto integer = [&](QLineEdit* edit, int32_t& field, const char* name) {
        // A text that does not parse leaves `field` as it was. When a set is given, the field's
        // name is also recorded for the checks.
        if (!ParseInt(edit->text(), field) && unparsed) unparsed->insert(name);
    };
    auto real = [&](QLineEdit* edit, float& field, const char* name) {
        if (!ParseFloat(edit->text(), field) && unparsed) unparsed->insert(name);
    };
    integer(m_startDay, s.startDay, "startDay");
    integer(m_endDay, s.endDay, "endDay");
    integer(m_nppFactor, s.nppFactor, "nppFactor");
    integer(m_lines, s.lines, "lines");
    integer(m_pixels, s.pixels, "pixels");
    integer(m_vertRes, s.vertResolution, "vertResolution");
    integer(m_horzRes, s.horzResolution, "horzResolution");
    real(m_initSwe, s.initSnowSwe, "initSnowSwe");
    real(m_initDensity, s.initSnowDensity, "initSnowDensity");
    real(m_ulLat, s.ulLatitude, "ulLatitude");
    real(m_ulLon, s.ulLongitude, "ulLongitude");
    real(m_lrLat, s.lrLatitude, "lrLatitude");
    real(m_lrLon, s.lrLongitude, "lrLongitude");
    s.usePedotransfer = m_usePedotransfer->isChecked() ? 1 : 0;
    // StorePath decides for each row whether the text is accepted. The first refusal stops reading
    // and returns false, leaving `s` partly updated, which is why both callers read into a copy.
    for (InputRow& input : m_inputs)
        if (!StorePath(input.field(s), input.edit, input.label)) return false;
    // The edited soil rows return to a record only here.
    std::memcpy(static_cast<void*>(s.soilTextures), m_soilRows, sizeof m_soilRows);
    return true;
}

bool CProjectSettingsDlg1::StorePage() {
    if (!m_pSettings) return true;
    // Works on a copy, so a refused path leaves the stored record untouched. Unlike OnNext, no
    // checks are run, and texts that do not parse keep the old values.
    ProjectSettings record = *m_pSettings;
    if (!ReadPage(record, nullptr)) return false;
    *m_pSettings = record;
    return true;
}

void CProjectSettingsDlg1::OnNext() {
    if (!m_pSettings) return;
    // The page's values are judged as typed; the record changes only when they pass.
    ProjectSettings record = *m_pSettings;
    std::set<std::string> unparsed;
    // A refused path ends here without changing the record.
    if (!ReadPage(record, &unparsed)) return;
    // CheckInputsPage sees both the copy and the names of fields that did not parse. If it returns
    // a message, the message is shown and the page stays open.
    if (const std::optional<std::string> message = CheckInputsPage(record, unparsed)) {
        ShowMessage(QString::fromStdString(*message));
        return;
    }
    *m_pSettings = record;
    // Only after the checks pass is the record replaced and the next page requested.
    Leave(m_nPage + 1);
}

}  // namespace ostrel::gui
