// The three pages of the project settings wizard: what they show, the messages of their
// checks in order, how they store the record, and the Cancel question.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QTreeWidget>
#include <cstring>
#include <functional>

#include "ScriptedPlatform.h"
#include "WizardFixture.h"
#include "gui/project/ProjectSettingsDlg1.h"
#include "gui/project/ProjectSettingsDlg1A.h"
#include "gui/project/ProjectSettingsDlg2.h"
#include "project/OutputCatalogue.h"

namespace ostrel::gui::test {
namespace {

template <typename Page>
struct Opened {
    // The fields are set before OnInitDialog because that call reads them to fill the page.
    // settings is held by pointer, so it must outlive this object.
    explicit Opened(ProjectSettings& settings, int pageNumber, std::string path = {}) {
        page.m_pSettings = &settings;
        page.m_nPage = pageNumber;
        page.m_strSettingsPath = path;
        page.OnInitDialog();
    }
    // The template keyword is needed because page's type depends on the template parameter.
    QLineEdit* Edit(const char* name) { return page.template findChild<QLineEdit*>(name); }
    Page page;
};

// Compares through SettingsEqual.
bool SameBytes(const ProjectSettings& a, const ProjectSettings& b) { return SettingsEqual(a, b); }

// ---------------------------------------------------------------- page 1

TEST(WizardPage1, FreshProjectShowsZerosAndEmptyPathsAndIsRefusedWithFirstMessage) {
    ScriptedPlatform platform;
    // ZeroRecord is a fully zeroed record, used here as a project that has never been set.
    ProjectSettings record = ZeroRecord();
    Opened<CProjectSettingsDlg1> p(record, 1);
    EXPECT_EQ(p.page.windowTitle(), "Project Settings: Step 1 of 3");
    EXPECT_EQ(p.Edit("startDay")->text(), "0");
    EXPECT_EQ(p.Edit("ulLatitude")->text(), "0.000000");
    for (const auto& input : p.page.InputRows()) EXPECT_EQ(input.edit->text(), "");
    auto* list = p.page.findChild<QTreeWidget*>("soilList");
    // The soil list always has 12 rows, even in a zeroed record.
    ASSERT_EQ(list->topLevelItemCount(), 12);
    EXPECT_EQ(list->topLevelItem(11)->text(0), "0");
    EXPECT_EQ(list->topLevelItem(11)->text(2), "0.000000");
    EXPECT_EQ(list->headerItem()->text(2), "Ks(horizontal");

    // Only the first failing check is reported; the page stays on 1 and nothing is written into
    // the record.
    p.page.OnNext();
    EXPECT_EQ(platform.messages, QStringList{"Invalid Day Start."});
    EXPECT_EQ(p.page.m_nPage, 1);
    EXPECT_TRUE(SameBytes(record, ZeroRecord()));
}

struct Page1Case {
    const char* name;
    std::function<void(Opened<CProjectSettingsDlg1>&, ProjectOnDisk&)> edit;
    // The lambda's argument types are deduced, which lets cases written as auto& receive the
    // Opened page and the project.
    const char* message;  // nullptr: the page is left
};

class WizardPage1Checks : public ::testing::TestWithParam<Page1Case> {};

TEST_P(WizardPage1Checks, MessageOfFirstFailingCheck) {
    ScriptedPlatform platform;
    // ProjectOnDisk supplies a record whose files exist, so a case fails only on the field it
    // edits. record is a copy, so comparing it with project.settings shows whether anything was
    // stored.
    ProjectOnDisk project;
    ProjectSettings record = project.settings;
    Opened<CProjectSettingsDlg1> p(record, 1);
    GetParam().edit(p, project);
    p.page.OnNext();
    if (GetParam().message) {
        EXPECT_EQ(platform.messages, QStringList{GetParam().message});
        EXPECT_EQ(p.page.m_nPage, 1);
        EXPECT_TRUE(SameBytes(record, project.settings));  // nothing stored on refusal
    } else {
        EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join("|").toStdString();
        EXPECT_EQ(p.page.m_nPage, 2);
    }
}

// Finds the edit by its object name and replaces its text.
void Set(Opened<CProjectSettingsDlg1>& p, const char* name, const char* text) {
    p.Edit(name)->setText(text);
}
// Finds a path row by its exact label text; nullptr when no row carries that label.
QLineEdit* PathEdit(Opened<CProjectSettingsDlg1>& p, const char* label) {
    for (const auto& input : p.page.InputRows())
        if (input.label == label) return input.edit;
    return nullptr;
}

// The last argument turns each case's name into its test name, so names must be unique
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, WizardPage1Checks,
    ::testing::Values(
        Page1Case{"Valid", [](auto&, auto&) {}, nullptr},
        Page1Case{"EndBeforeStart",
                  [](auto& p, auto&) { Set(p, "startDay", "200"); Set(p, "endDay", "199"); },
                  "Invalid Day End."},
        Page1Case{"Day366Both",
                  [](auto& p, auto&) { Set(p, "startDay", "366"); Set(p, "endDay", "366"); },
                  nullptr},
        Page1Case{"UnparsedStartDayFailsAlthoughRecordIsValid",
                  [](auto& p, auto&) { Set(p, "startDay", "first"); }, "Invalid Day Start."},
        Page1Case{"LargestGrid",
                  [](auto& p, auto& project) {
                      // 4800 by 5700 is accepted as a grid size, so the first raster check is the
                      // one that fails; 5701 pixels in the next case is rejected by the grid check
                      // itself.
                      Set(p, "lines", "4800");
                      Set(p, "pixels", "5700");
                      // the rasters no longer fit: the first raster check speaks
                      (void)project;
                  },
                  "Invalid Land Cover Data File."},
        Page1Case{"TooManyPixels", [](auto& p, auto&) { Set(p, "pixels", "5701"); },
                  "Invalid Number of Data Pixels."},
        Page1Case{"NegativeDensityBeforeSwe",
                  [](auto& p, auto&) {
                      // Both values are invalid, but only one message appears: the one from the
                      // density check, which runs before the SWE check.
                      Set(p, "initSnowDensity", "-1");
                      Set(p, "initSnowSwe", "-1");
                  },
                  "Invalid Initial Snow Depth Valvue."},
        Page1Case{"DemOneByteShort",
                  [](auto& p, auto& project) {
                      // 23 bytes, one fewer than the 24-byte rasters that pass in the pedotransfer
                      // case.
                      PathEdit(p, "DEM")->setText(
                          QString::fromStdString(project.File("short.bin", 23)));
                  },
                  "Invalid DEM Data File."},
        Page1Case{"DirectoryAsRaster",
                  [](auto& p, auto& project) {
                      // A directory in place of a raster file is refused like a missing one.
                      PathEdit(p, "Slope (degree)")->setText(project.dir.path());
                  },
                  "Invalid Slope Data File."},
        Page1Case{"EmptySandSkippedWithSoilFileRadio", [](auto&, auto&) {}, nullptr},
        Page1Case{"EmptySandRefusedWithPedotransferRadio",
                  [](auto& p, auto&) {
                      // With the pedotransfer choice the empty sand path is checked and refused;
                      // the case before it passes with the same empty path.
                      p.page.template findChild<QRadioButton*>("usePedotransfer")->setChecked(true);
                  },
                  "Invalid Sand Data File."},
        Page1Case{"WrongSizeSandRefusedWhenGiven",
                  [](auto& p, auto& project) {
                      // A sand path that is given is size-checked even under the soil-file choice;
                      // 6 bytes is refused.
                      PathEdit(p, "Sand (%)")->setText(
                          QString::fromStdString(project.File("sand.bin", 6)));
                  },
                  "Invalid Sand Data File."},
        Page1Case{"SoilTextureRequiredWithPedotransfer",
                  [](auto& p, auto& project) {
                      p.page.template findChild<QRadioButton*>("usePedotransfer")->setChecked(true);
                      // substr(0, 2) makes the names "Sa.bin", "Si.bin", "Cl.bin" and "OM.bin"; at
                      // 24 bytes each they pass, so the soil texture check is reached.
                      for (const char* label : {"Sand (%)", "Silt (%)", "Clay (%)", "OM (%)"})
                          PathEdit(p, label)->setText(QString::fromStdString(
                              project.File(std::string(label).substr(0, 2) + ".bin", 24)));
                      PathEdit(p, "Soil Texture")->clear();
                  },
                  "Invalid Soil Texture Data File."},
        Page1Case{"PathLongerThanAFieldIsRefusedNotCut",
                  [](auto& p, auto&) { PathEdit(p, "DEM")->setText(QString(300, 'd')); },
                  "The path of \"DEM\" is 300 bytes long; a project path holds at most 259 "
                  "bytes."},
        Page1Case{"MissingBiomassPool",
                  [](auto& p, auto&) { PathEdit(p, "Fine Root")->clear(); },
                  "Invalid Biomass Pool Data File."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WizardPage1, LeavingStoresParsedValuesAndTheSoilTable) {
    ScriptedPlatform platform;
    ProjectOnDisk project;
    ProjectSettings record = project.settings;
    Opened<CProjectSettingsDlg1> p(record, 1);
    Set(p, "initSnowSwe", "0.25");
    p.page.findChild<QRadioButton*>("usePedotransfer")->setChecked(false);
    p.page.SelectRow(2);
    // soilValue1 is the Ks(horizontal) edit. OnEditRow puts its value into the working row of the
    // selected row 2, and OnNext then stores the table.
    p.page.findChild<QLineEdit*>("soilValue1")->setText("12.5");  // Ks(H)
    p.page.OnEditRow();
    p.page.OnNext();
    ASSERT_EQ(p.page.m_nPage, 2);
    EXPECT_FLOAT_EQ(record.initSnowSwe, 0.25f);
    EXPECT_DOUBLE_EQ(record.soilTextures[2].ksHorizontal, 12.5);
    EXPECT_EQ(record.usePedotransfer, 0);
}

TEST(WizardPage1, PathsInAnotherEncodingKeepTheirBytesUnlessRetyped) {
    ScriptedPlatform platform;
    // The single Yes answers the Cancel question, so the page's values are stored without checks.
    platform.answers = {kYes};  // "Keep current settings?"
    ProjectOnDisk project;
    // Latin-1 bytes, as a settings file written elsewhere may hold them.
    SetPathField(project.settings.sandFile, "/data/d\xE9p\xF4t/sand.bin");
    SetPathField(project.settings.demFile, "/data/\xE9l\xE9vation.bin");
    ProjectSettings record = project.settings;
    Opened<CProjectSettingsDlg1> p(record, 1);
    PathEdit(p, "DEM")->setText("/data/dem.bin");
    p.page.OnCancel();
    ASSERT_EQ(p.page.m_nPage, 0);
    EXPECT_EQ(PathField(record.sandFile), "/data/d\xE9p\xF4t/sand.bin");
    EXPECT_EQ(PathField(record.demFile), "/data/dem.bin");
    // Putting the old DEM path back shows that nothing but that path changed in the whole record.
    SetPathField(record.demFile, PathField(project.settings.demFile));
    EXPECT_TRUE(SameBytes(record, project.settings));
}

TEST(WizardPage1, SoilTableEditing) {
    ScriptedPlatform platform;
    ProjectSettings record = ZeroRecord();
    Opened<CProjectSettingsDlg1> p(record, 1);
    auto* list = p.page.findChild<QTreeWidget*>("soilList");
    auto* ksH = p.page.findChild<QLineEdit*>("soilValue1");

    // Without a selected row, "Edit This Line" and "Reset To Deaults" change nothing.
    ksH->setText("5");
    // With no row selected, both buttons leave every row as it was, so the typed 5 goes nowhere.
    p.page.OnEditRow();
    p.page.OnResetRow();
    for (const SoilTextureRow& row : p.page.m_soilRows) EXPECT_EQ(row.ksHorizontal, 0.0);

    // "Default" replaces the table, texture codes included.
    p.page.OnDefaultTable();
    EXPECT_EQ(list->topLevelItem(0)->text(0), "10");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "0.070000");
    EXPECT_EQ(list->topLevelItem(11)->text(9), "0.830000");

    // Selecting fills the edits; an edit is stored and shown as typed; a reset restores.
    p.page.SelectRow(1);
    // Edit n shows list column n+1, because column 0 holds the texture code, so soilValue2 is the
    // Soil B column 3.
    EXPECT_EQ(p.page.findChild<QLineEdit*>("soilValue2")->text(), "10.400000");  // Soil B
    // The trailing space still parses as 11.25, while the list shows the text exactly as typed.
    p.page.findChild<QLineEdit*>("soilValue2")->setText("11.25 ");
    p.page.findChild<QLineEdit*>("soilValue3")->setText("not a number");
    p.page.OnEditRow();
    EXPECT_DOUBLE_EQ(p.page.m_soilRows[1].soilB, 11.25);
    EXPECT_DOUBLE_EQ(p.page.m_soilRows[1].suctionHead, 0.49);  // unparsed: unchanged
    EXPECT_EQ(list->topLevelItem(1)->text(3), "11.25 ");
    // The reset takes the default table's row of the same index, both value and displayed text.
    p.page.OnResetRow();
    EXPECT_DOUBLE_EQ(p.page.m_soilRows[1].soilB, 10.4);
    EXPECT_EQ(list->topLevelItem(1)->text(3), "10.400000");

    // Up and Down in the list move the selection and refill the edits.
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(5));
    EXPECT_EQ(p.page.m_nCurRow, 5);
    EXPECT_EQ(p.page.findChild<QLineEdit*>("soilValue0")->text(), "0.038000");
}

TEST(WizardPage1, LoadSettingsFile) {
    ScriptedPlatform platform;
    ProjectOnDisk project;
    const std::string good = project.Path("good.qxps");
    ASSERT_TRUE(WriteSettingsFile(good, project.settings));
    // A file cut to 32503 bytes cannot be read as a settings file.
    const std::string shortFile = project.File("short.qxps", 32503);

    ProjectSettings record = ZeroRecord();
    Opened<CProjectSettingsDlg1> p(record, 1, "/old/path.qxps");
    platform.files = {QString::fromStdString(shortFile)};
    // On the failed read, the record and the current path stay as they were and one message is
    // shown.
    p.page.OnLoadSettingsFile();
    EXPECT_EQ(platform.fileDialogTitles.last(), "Select Ostrel Project Settings File");
    EXPECT_EQ(platform.messages, QStringList{"Error Reading Ostrel Project Settings File."});
    EXPECT_TRUE(SameBytes(record, ZeroRecord()));
    EXPECT_EQ(p.page.m_strSettingsPath, "/old/path.qxps");

    platform.files = {QString::fromStdString(good)};
    // A good file replaces the whole record, the current path and the shown values, including the
    // soil list.
    p.page.OnLoadSettingsFile();
    EXPECT_TRUE(SameBytes(record, project.settings));
    EXPECT_EQ(p.page.m_strSettingsPath, good);
    EXPECT_EQ(p.Edit("startDay")->text(), "152");
    EXPECT_EQ(p.page.findChild<QTreeWidget*>("soilList")->topLevelItem(0)->text(0), "10");
}

TEST(WizardPage1, BrowseReplacesOnlyItsRowAndCancelKeepsIt) {
    ScriptedPlatform platform;
    ProjectSettings record = ZeroRecord();
    Opened<CProjectSettingsDlg1> p(record, 1);
    PathEdit(p, "Land Cover")->setText("typed.bin");
    // The second queued entry is "", so the second browse counts as cancelled and keeps the first
    // result.
    platform.files = {"/data/dem.bin", ""};
    const auto& rows = p.page.InputRows();
    int dem = -1;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].label == "DEM") dem = int(i);
    p.page.OnBrowse(dem);
    p.page.OnBrowse(dem);  // cancelled
    EXPECT_EQ(platform.fileDialogTitles, (QStringList{"Select DEM File", "Select DEM File"}));
    EXPECT_EQ(PathEdit(p, "DEM")->text(), "/data/dem.bin");
    EXPECT_EQ(PathEdit(p, "Land Cover")->text(), "typed.bin");
    // The titles follow the row labels; the last row is the fourth biomass pool.
    EXPECT_EQ(rows.back().browseTitle, "Select Biomass Pool4 File");
}

TEST(WizardPage1, GrowsWhenNewTableValuesWidenTheSoilList) {
    ScriptedPlatform platform;
    // A page opened on a zero table, then given the default table, ends as wide as a page
    // that opens on the default table (the wider numbers must not be clipped).
    ProjectSettings zeros = ZeroRecord();
    Opened<CProjectSettingsDlg1> grown(zeros, 1);
    grown.page.show();
    // The default table is given after the page is shown, which is what must widen it.
    grown.page.OnDefaultTable();

    ProjectSettings defaults = ZeroRecord();
    LoadDefaultSoilTable(defaults.soilTextures);
    Opened<CProjectSettingsDlg1> reopened(defaults, 1);
    reopened.page.show();
    EXPECT_EQ(grown.page.size(), reopened.page.size());
}

// ---------------------------------------------------------------- page 2

QLineEdit* Interval(Opened<CProjectSettingsDlg1A>& p, const char* label) {
    // Labels must match exactly, trailing spaces included.
    for (const auto& interval : p.page.Intervals())
        if (QString(interval.label) == label) return interval.edit;
    return nullptr;
}
QCheckBox* Total(Opened<CProjectSettingsDlg1A>& p, const char* label) {
    for (const auto& total : p.page.Totals())
        if (QString(total.label) == label) return total.box;
    return nullptr;
}

TEST(WizardPage2, ShowsLastFailingMessageAndKeepsDirectoryAndFlags) {
    ScriptedPlatform platform;
    ProjectOnDisk project;
    ProjectSettings record = project.settings;
    Opened<CProjectSettingsDlg1A> p(record, 2);
    EXPECT_EQ(p.page.windowTitle(), "Project Settings: Step 2 of 3");
    // Both intervals are invalid, but the message is the one for the later check, unlike page 1.
    // The directory and the total flags are still stored, while intervals and output templates are
    // not.
    Interval(p, "Litter Evaporation")->setText("-1");
    Interval(p, "Water Table Depth")->setText("-2");
    Total(p, "Total/Summed GPP   ")->setChecked(true);
    p.page.OutputDirEdit()->setText("/somewhere/else");
    p.page.OnNext();
    EXPECT_EQ(platform.messages, QStringList{"Invalid Soil Water Table Interval."});
    EXPECT_EQ(p.page.m_nPage, 2);
    EXPECT_EQ(PathField(record.outputDir), "/somewhere/else");
    EXPECT_EQ(record.saveTotalGpp, 1);
    EXPECT_EQ(record.litterEvapInterval, 1);  // intervals are not stored on refusal
    EXPECT_EQ(PathField(record.outputPaths[kSlotNpp]),
              PathField(project.settings.outputPaths[kSlotNpp]));
}

struct Page2Case {
    const char* name;
    std::function<void(Opened<CProjectSettingsDlg1A>&)> edit;
    const char* message;
};
class WizardPage2Checks : public ::testing::TestWithParam<Page2Case> {};

TEST_P(WizardPage2Checks, Message) {
    ScriptedPlatform platform;
    ProjectOnDisk project;
    ProjectSettings record = project.settings;
    Opened<CProjectSettingsDlg1A> p(record, 2);
    GetParam().edit(p);
    p.page.OnNext();
    if (GetParam().message) {
        EXPECT_EQ(platform.messages, QStringList{GetParam().message});
        EXPECT_EQ(p.page.m_nPage, 2);
    } else {
        EXPECT_TRUE(platform.messages.isEmpty()) << platform.messages.join("|").toStdString();
        EXPECT_EQ(p.page.m_nPage, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WizardPage2Checks,
    ::testing::Values(
        Page2Case{"TotalNppNeedsDailyNpp",
                  [](auto& p) {
                      // A total needs its daily output every day: an interval of 2 here (0 for ET
                      // below) is refused.
                      Total(p, "Total/Summed NPP   ")->setChecked(true);
                      Interval(p, "Daily NPP")->setText("2");
                  },
                  "NPP interval must be 1 to save total NPP."},
        Page2Case{"TotalEtNeedsDailyEt",
                  [](auto& p) {
                      Total(p, "Total/Summed ET            ")->setChecked(true);
                      Interval(p, "Evapotranspiration (ET)")->setText("0");
                  },
                  "ET interval must be 1 to save total ET."},
        Page2Case{"NegativeNetRadiationAccepted",
                  [](auto& p) { Interval(p, "Net Radiation")->setText("-3"); }, nullptr},
        Page2Case{"EmptyDirectory", [](auto& p) { p.page.OutputDirEdit()->clear(); },
                  "Invalid Output Data Directory"},
        Page2Case{"DirectoryCheckOnlyWhenAllElsePassed",
                  [](auto& p) {
                      // Both are invalid, but only the interval message shows: the directory is
                      // checked only once every interval has passed.
                      p.page.OutputDirEdit()->clear();
                      Interval(p, "UnSaturated Transpiron")->setText("-1");
                  },
                  "Invalid Canopy Unsaturated Transpiration Interval."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WizardPage2, NextStoresIntervalsAndBuildsTemplates) {
    ScriptedPlatform platform;
    ProjectOnDisk project;
    ProjectSettings record = project.settings;
    Opened<CProjectSettingsDlg1A> p(record, 2);
    // A negative net radiation interval is accepted and stored, while the unparsed GPP text leaves
    // the stored 1.
    Interval(p, "Net Radiation")->setText("-3");
    Interval(p, "Daily GPP")->setText("seven");  // does not parse: unchanged
    p.page.OnNext();
    ASSERT_EQ(p.page.m_nPage, 3);
    EXPECT_EQ(record.netRadiationInterval, -3);
    EXPECT_EQ(record.gppInterval, 1);
    const std::string dir = project.dir.path().toStdString();
    // Leaving builds each output template from the directory plus a subdirectory and a file name,
    // for example carbonflux/Daily_NPP.bin and climate/Climate_Rad_r.bin.
    EXPECT_EQ(PathField(record.outputPaths[kSlotNpp]), dir + "/carbonflux/Daily_NPP.bin");
    EXPECT_EQ(PathField(record.outputPaths[kSlotRadDirect]), dir + "/climate/Climate_Rad_r.bin");
}

TEST(WizardPage2, BackWithEmptyDirectoryKeepsTemplates) {
    ScriptedPlatform platform;
    ProjectOnDisk project;
    ProjectSettings record = project.settings;
    SetPathField(record.outputPaths[kSlotNpp], "/kept/Daily_NPP.bin");
    Opened<CProjectSettingsDlg1A> p(record, 2);
    // Back runs no checks and stores the intervals; with the directory empty, the existing
    // templates are left as they were.
    p.page.OutputDirEdit()->clear();
    Interval(p, "Daily Rh")->setText("4");
    p.page.OnBack();
    EXPECT_EQ(p.page.m_nPage, 1);
    EXPECT_TRUE(platform.messages.isEmpty());
    EXPECT_EQ(PathField(record.outputPaths[kSlotNpp]), "/kept/Daily_NPP.bin");
    EXPECT_EQ(record.rhInterval, 4);
}

TEST(WizardPage2, BrowseUsesFolderPicker) {
    ScriptedPlatform platform;
    ProjectSettings record = ZeroRecord();
    Opened<CProjectSettingsDlg1A> p(record, 2);
    // Both results come from the folder picker; the second is cancelled and keeps /data/out.
    platform.files = {"/data/out", ""};
    p.page.OnBrowse();
    p.page.OnBrowse();
    EXPECT_EQ(platform.fileDialogTitles.first(), "Output Directory Name:");
    EXPECT_EQ(p.page.OutputDirEdit()->text(), "/data/out");
}

// ---------------------------------------------------------------- page 3

void SetRange(Opened<CProjectSettingsDlg2>& p, int row, const char* minimum, const char* maximum) {
    // false selects a row's minimum edit and true its maximum.
    p.page.RangeEdit(row, false)->setText(minimum);
    p.page.RangeEdit(row, true)->setText(maximum);
}

TEST(WizardPage3, FreshProjectRefusedAndDefaultsLeaveRanges) {
    ScriptedPlatform platform;
    ProjectSettings record = ZeroRecord();
    Opened<CProjectSettingsDlg2> p(record, 3);
    EXPECT_EQ(p.page.windowTitle(), "Project Settings: Step 3 of 3");
    auto* list = p.page.findChild<QTreeWidget*>("parameterList");
    // The parameter list always has 36 rows.
    ASSERT_EQ(list->topLevelItemCount(), 36);
    EXPECT_EQ(list->topLevelItem(8)->text(0), "Vmax at 25 0^C");
    EXPECT_EQ(list->topLevelItem(8)->text(1), "0.000000");
    // Defaults fill the parameter table but leave the range edits at 0, so Finish still refuses,
    // with the conifer minimum checked first.
    p.page.OnLoadDefaults();
    EXPECT_EQ(list->topLevelItem(8)->text(1), "20.000000");
    EXPECT_EQ(list->topLevelItem(5)->text(6), "-25.000000");
    EXPECT_EQ(p.page.RangeEdit(0, false)->text(), "0");
    p.page.OnFinish();
    EXPECT_EQ(platform.messages, QStringList{"Invalid Conifer Minimum."});
    EXPECT_EQ(p.page.m_nPage, 3);
}

TEST(WizardPage3, ParameterTableEditing) {
    ScriptedPlatform platform;
    ProjectSettings record = ZeroRecord();
    Opened<CProjectSettingsDlg2> p(record, 3);
    auto* list = p.page.findChild<QTreeWidget*>("parameterList");

    // Without a selected row, "Edit This Line" and "Reset To Default" change nothing.
    p.page.ValueEdit(0)->setText("5");
    p.page.OnEditRow();
    p.page.OnResetRow();
    for (const auto& row : p.page.m_params)
        for (double value : row) EXPECT_EQ(value, 0.0);

    // A row is edited as typed, a text that does not parse leaves its value, a reset
    // brings back the default row of the same index.
    p.page.SelectRow(17);
    // List column 1+index shows value index. Text that parses is stored as a number but displayed
    // as typed; "none" leaves 0.
    p.page.ValueEdit(kDeciduous)->setText("0.5 ");
    p.page.ValueEdit(kWater)->setText("none");
    p.page.OnEditRow();
    EXPECT_DOUBLE_EQ(p.page.m_params[17][kDeciduous], 0.5);
    EXPECT_EQ(p.page.m_params[17][kWater], 0.0);
    EXPECT_EQ(list->topLevelItem(17)->text(1 + kDeciduous), "0.5 ");
    // Reset loads default row 17 into the working table, the edits and the list.
    p.page.OnResetRow();
    EXPECT_DOUBLE_EQ(p.page.m_params[17][kDeciduous], 0.429);
    EXPECT_EQ(p.page.ValueEdit(kDeciduous)->text(), "0.429000");
    EXPECT_EQ(list->topLevelItem(17)->text(1 + kWater), "0.010000");

    // A click on the selected row refills the edits from the working table.
    p.page.ValueEdit(kConifer)->setText("typed, not taken over");
    // A click refills the edits from the working table and discards the unsaved typed text.
    emit list->itemClicked(list->topLevelItem(17), 0);
    EXPECT_EQ(p.page.ValueEdit(kConifer)->text(), "0.076000");

    // Up and Down move the selection and refill the edits; the stored table is untouched
    // until the page is left.
    list->setCurrentItem(list->topLevelItem(18));
    EXPECT_EQ(p.page.m_nCurRow, 18);
    EXPECT_EQ(p.page.ValueEdit(kConifer)->text(), "0.000000");
    EXPECT_EQ(record.vegParams[17][kDeciduous], 0.0);
}

struct RangeCase {
    const char* name;
    int row;
    const char* minimum;
    const char* maximum;
    const char* message;
};
class WizardPage3Ranges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(WizardPage3Ranges, Message) {
    ScriptedPlatform platform;
    // kNo is consumed only when Finish passes the checks and offers the save.
    platform.answers = {kNo};  // the save offer after a passing Finish
    ProjectOnDisk project;
    ProjectSettings record = project.settings;
    Opened<CProjectSettingsDlg2> p(record, 3);
    const RangeCase& c = GetParam();
    SetRange(p, c.row, c.minimum, c.maximum);
    p.page.OnFinish();
    if (c.message) {
        EXPECT_EQ(platform.messages, QStringList{c.message});
        EXPECT_EQ(p.page.m_nPage, 3);
    } else {
        EXPECT_EQ(platform.messages, QStringList{"Save Ostrel Project Settings?"});
        EXPECT_EQ(p.page.m_nPage, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WizardPage3Ranges,
    ::testing::Values(RangeCase{"WaterZeroPasses", 6, "0", "0", nullptr},
                      RangeCase{"UrbanZeroRefused", 7, "0", "0", "Invalid Urban Minimum."},
                      RangeCase{"AgriculturalReversed", 3, "28", "23",
                                "Invalid Agricultural Maximum."},
                      RangeCase{"WetlandsIsPasture", 4, "5", "4", "Invalid Pasture Maximum."},
                      RangeCase{"UnparsedMinimum", 1, "x", "8", "Invalid Decidious Minimum."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WizardPage3, RangesAreStoredInTheirStorageOrder) {
    ScriptedPlatform platform;
    platform.answers = {kNo};
    ProjectOnDisk project;
    ProjectSettings record = project.settings;
    Opened<CProjectSettingsDlg2> p(record, 3, "/some/file.qxps");
    // Row 3 entered as minimum 23 and maximum 28.
    SetRange(p, 3, "23", "28");
    p.page.OnFinish();
    ASSERT_EQ(p.page.m_nPage, 4);
    int32_t at29872 = 0, at29876 = 0;
    // The two stored ints are read straight from the record's bytes. The maximum, 28, is at the
    // lower offset 29872 and the minimum, 23, at 29876.
    std::memcpy(&at29872, reinterpret_cast<const char*>(&record) + 29872, 4);
    std::memcpy(&at29876, reinterpret_cast<const char*>(&record) + 29876, 4);
    EXPECT_EQ(at29872, 28);
    EXPECT_EQ(at29876, 23);
    // Answering No to the save offer empties the current settings path.
    EXPECT_EQ(p.page.m_strSettingsPath, "");  // "No" empties the current path
}

TEST(WizardPage3, FinishAsksOnlyWhenTheRecordDiffersFromItsFile) {
    ScriptedPlatform platform;
    ProjectOnDisk project;
    const std::string file = project.Path("project.qxps");
    ASSERT_TRUE(WriteSettingsFile(file, project.settings));

    ProjectSettings unchanged = project.settings;
    Opened<CProjectSettingsDlg2> same(unchanged, 3, file);
    // A record equal to its file's contents finishes with no question and keeps the path.
    same.page.OnFinish();
    EXPECT_EQ(same.page.m_nPage, 4);
    EXPECT_TRUE(platform.messages.isEmpty());
    EXPECT_EQ(same.page.m_strSettingsPath, file);

    // An edited parameter: the save is offered; "Yes" saves through the save dialog.
    ProjectSettings edited = project.settings;
    Opened<CProjectSettingsDlg2> changed(edited, 3, file);
    changed.page.SelectRow(0);
    changed.page.ValueEdit(0)->setText("11");
    changed.page.OnEditRow();
    const std::string saved = project.Path("saved.qxps");
    platform.answers = {kYes};
    platform.files = {QString::fromStdString(saved)};
    // Yes leads to the save dialog; the file is written and the current path becomes the saved
    // file.
    changed.page.OnFinish();
    EXPECT_EQ(platform.messages, QStringList{"Save Ostrel Project Settings?"});
    EXPECT_EQ(platform.fileDialogTitles, QStringList{"Saving Ostrel Project Settings File"});
    EXPECT_EQ(changed.page.m_strSettingsPath, saved);
    ProjectSettings onDisk = ZeroRecord();
    ASSERT_TRUE(ReadSettingsFile(saved, onDisk));
    EXPECT_EQ(onDisk.vegParams[0][0], 11.0);
}

TEST(WizardPage3, SaveWritesOutOfRangeValuesUnchecked) {
    ScriptedPlatform platform;
    ProjectOnDisk project;
    ProjectSettings record = project.settings;
    Opened<CProjectSettingsDlg2> p(record, 3);
    SetRange(p, 7, "0", "-4");
    const std::string saved = project.Path("unchecked.qxps");
    platform.files = {QString::fromStdString(saved)};
    // A plain save runs no range checks, so a maximum of -4 is written as it is.
    p.page.OnSave();
    EXPECT_TRUE(platform.messages.isEmpty());
    ProjectSettings onDisk = ZeroRecord();
    ASSERT_TRUE(ReadSettingsFile(saved, onDisk));
    EXPECT_EQ(onDisk.landCoverRanges[kUrbanMax], -4);
    EXPECT_EQ(p.page.m_strSettingsPath, saved);

    // A failed write is reported and keeps the current path.
    platform.files = {QString::fromStdString(project.Path("no/such/dir/x.qxps"))};
    // The directory does not exist, so the write fails with one message and the path stays the
    // last good save.
    p.page.OnSave();
    EXPECT_EQ(platform.messages, QStringList{"Error Writing Ostrel Project Settings File."});
    EXPECT_EQ(p.page.m_strSettingsPath, saved);
}

// ---------------------------------------------------------------- Cancel on every page

template <typename Page>
void CheckCancel(int pageNumber, const std::function<void(Page&)>& edit,
                 const std::function<bool(const ProjectSettings&)>& editStored) {
    // One project serves all four blocks; each block starts with its own platform and a fresh copy
    // of the record.
    ProjectOnDisk project;
    {   // Cancel: stay.
        ScriptedPlatform platform;
        // Cancel on the question leaves the page and the record untouched.
        platform.answers = {kCancel};
        ProjectSettings record = project.settings;
        Opened<Page> p(record, pageNumber, "/p.qxps");
        edit(p.page);
        p.page.OnCancel();
        EXPECT_EQ(platform.messages, QStringList{"Keep current settings?"});
        EXPECT_EQ(p.page.m_nPage, pageNumber);
        EXPECT_TRUE(SameBytes(record, project.settings));
    }
    {   // Yes: the page's values are stored without checks; the project stays defined.
        ScriptedPlatform platform;
        // Yes stores the page's values unchecked, returns page 0 and keeps the path.
        platform.answers = {kYes};
        ProjectSettings record = project.settings;
        Opened<Page> p(record, pageNumber, "/p.qxps");
        edit(p.page);
        p.page.OnCancel();
        EXPECT_EQ(p.page.m_nPage, 0);
        EXPECT_TRUE(editStored(record));
        EXPECT_EQ(p.page.m_strSettingsPath, "/p.qxps");
    }
    {   // No, confirmed: the whole record is zeroed and the path emptied.
        ScriptedPlatform platform;
        // No then Yes zeroes the record, empties the path and returns page -1; these two blocks
        // make no edit.
        platform.answers = {kNo, kYes};
        ProjectSettings record = project.settings;
        Opened<Page> p(record, pageNumber, "/p.qxps");
        p.page.OnCancel();
        EXPECT_EQ(platform.messages, (QStringList{"Keep current settings?", kClearProjectQuestion}));
        EXPECT_EQ(p.page.m_nPage, -1);
        EXPECT_TRUE(SameBytes(record, ZeroRecord()));
        EXPECT_EQ(p.page.m_strSettingsPath, "");
    }
    {   // No, then No to clearing: the page stays with the project as it was.
        ScriptedPlatform platform;
        // No then No changes nothing and stays on the page.
        platform.answers = {kNo, kNo};
        ProjectSettings record = project.settings;
        Opened<Page> p(record, pageNumber, "/p.qxps");
        p.page.OnCancel();
        EXPECT_EQ(p.page.m_nPage, pageNumber);
        EXPECT_TRUE(SameBytes(record, project.settings));
        EXPECT_EQ(p.page.m_strSettingsPath, "/p.qxps");
    }
}

TEST(WizardCancel, Page1) {
    CheckCancel<CProjectSettingsDlg1>(
        1, [](CProjectSettingsDlg1& page) { page.findChild<QLineEdit*>("startDay")->setText("400"); },
        [](const ProjectSettings& s) { return s.startDay == 400; });
}
TEST(WizardCancel, Page2) {
    CheckCancel<CProjectSettingsDlg1A>(
        2, [](CProjectSettingsDlg1A& page) { page.Intervals()[0].edit->setText("-5"); },
        [](const ProjectSettings& s) { return s.etInterval == -5; });
}
TEST(WizardCancel, Page3) {
    CheckCancel<CProjectSettingsDlg2>(
        3, [](CProjectSettingsDlg2& page) { page.RangeEdit(0, false)->setText("-7"); },
        [](const ProjectSettings& s) { return s.landCoverRanges[kConiferMin] == -7; });
}

TEST(WizardCancel, EscapeAsksTheSameQuestion) {
    ScriptedPlatform platform;
    platform.answers = {kCancel};
    ProjectSettings record = ZeroRecord();
    Opened<CProjectSettingsDlg1A> p(record, 2);
    // reject(), as Escape would trigger, asks the same question as Cancel, and the Cancel answer
    // keeps page 2.
    p.page.reject();
    EXPECT_EQ(platform.messages, QStringList{"Keep current settings?"});
    EXPECT_EQ(p.page.m_nPage, 2);
}

}  // namespace
}  // namespace ostrel::gui::test
