// What the program proposes and remembers about files: the raw file dialog's first answer
// (.hdr sidecar, the project's grid and output types, the last structure used), recent files
// reopened with their structure, projects opened, remembered and reopened at start.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>

#include "MapFixture.h"
#include "ModalScript.h"
#include "gui/app/RawFileStructures.h"
#include "gui/project/RawFileDlg.h"
#include "project/OutputCatalogue.h"

namespace ostrel::gui::test {
namespace {

// What the raw file dialog showed when it opened.
struct Proposal {
    QString header, pixels, lines, noData;
    int type = -1;
};

// Answers the next raw file dialog with its proposal changed by `edit`, or cancels it.
void AnswerRawDialog(Proposal& seen, const std::function<void(CRawFileDlg&)>& edit = nullptr) {
    WhenModal([&seen, edit] {
        auto* dialog = qobject_cast<CRawFileDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = {dialog->HeaderEdit()->text(), dialog->PixelsEdit()->text(),
                dialog->LinesEdit()->text(), dialog->NoDataEdit()->text()};
        for (int code = 0; code < 6; ++code)
            if (dialog->TypeButton(code)->isChecked()) seen.type = code;
        if (!edit) {
            dialog->reject();
            return;
        }
        edit(*dialog);
        dialog->accept();
    });
}

struct ProposalCase {
    const char* name;
    const char* file;  // in the temporary directory
    const char* sidecar;  // .hdr text beside it; empty for none
    bool project;         // a project of 30 x 20 with its outputs in the directory
    Proposal expected;
};

class RawProposal : public MapWindows, public ::testing::WithParamInterface<ProposalCase> {};

TEST_P(RawProposal, DialogStartsFromTheBestSource) {
    const ProposalCase& c = GetParam();
    if (c.project) DefineProject(30, 20);
    // The structure given last: 12 x 7 int16 with 4 header bytes and a fill of -1.
    app.SetLastStructure(RawFileLayout{4, 12, 7, 2, 0, 0, -1.0});
    WriteRaster(Path(c.file), std::vector<uint8_t>(100));
    if (*c.sidecar) {
        std::ofstream(QFileInfo(Path(c.file)).absolutePath().toStdString() + "/" +
                      QFileInfo(Path(c.file)).completeBaseName().toStdString() + ".hdr")
            << c.sidecar;
    }
    Proposal seen;
    AnswerRawDialog(seen);
    platform.files.push_back(Path(c.file));
    app.OnFileOpen();
    EXPECT_EQ(seen.header, c.expected.header);
    EXPECT_EQ(seen.pixels, c.expected.pixels);
    EXPECT_EQ(seen.lines, c.expected.lines);
    EXPECT_EQ(seen.type, c.expected.type);
    EXPECT_EQ(seen.noData, c.expected.noData);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RawProposal,
    ::testing::Values(
        // A big-endian .hdr cannot be opened as it is, but still knows the structure.
        ProposalCase{"BigEndianHdr", "b.bin",
                     "NROWS 9\nNCOLS 11\nNBITS 32\nPIXELTYPE FLOAT\nBYTEORDER M\nSKIPBYTES 16\nNODATA -5\n",
                     true, {"16", "11", "9", "-5", 4}},
        // A day file of the project's NPP: the grid, float32 and the output's fill.
        ProposalCase{"ProjectOutput", "Daily_NPP104.bin", "", true, {"0", "30", "20", "-999", 4}},
        // Another file with a project: the grid, the rest from the last structure.
        ProposalCase{"ProjectGrid", "other.raw", "", true, {"0", "30", "20", "-1", 2}},
        ProposalCase{"LastUsed", "other.raw", "", false, {"4", "12", "7", "-1", 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapWindows, RecentFilesReopenWithTheirStructure) {
    WriteRaster(Path("a.raw"), Grid<int16_t>(6, 5, [](int x, int y) { return x * y; }), 8);
    Proposal seen;
    AnswerRawDialog(seen, [](CRawFileDlg& dialog) {
        dialog.HeaderEdit()->setText("8");
        dialog.PixelsEdit()->setText("6");
        dialog.LinesEdit()->setText("5");
        dialog.TypeButton(2)->setChecked(true);
        dialog.NoDataEdit()->setText("-7");
    });
    platform.files.push_back(Path("a.raw"));
    app.OnFileOpen();
    ASSERT_NE(app.ActiveDocument(), nullptr);
    // The answer is the next proposal, and kept in the user settings with the recent file.
    EXPECT_EQ(app.LastStructure().pixels, 6);
    const auto kept = ReadStructure(platform.UserSettings(), "Recent File Structures/File1");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->layout.headerBytes, 8);
    EXPECT_EQ(kept->layout.typeCode, 2);
    EXPECT_EQ(kept->layout.noData, -7.0);
    app.MainFrame()->mdiArea()->closeAllSubWindows();
    Process();

    // A daily map opened by its command comes back with its title and day.
    DefineProject(6, 5);
    WriteRaster(Path("Daily_NPP101.bin"), Grid<float>(6, 5, [](int x, int) { return x; }));
    ASSERT_TRUE(app.OnMapCommand(CommandId::DailyNpp, 101));
    app.MainFrame()->mdiArea()->closeAllSubWindows();
    Process();
    ASSERT_EQ(app.RecentFiles().size(), 2);

    // Any dialog shown while the recent files reopen is a question asked (and closed).
    bool asked = false;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            asked = true;
            modal->close();
        }
    });
    watch.start();
    COstrelChildFrame* npp = app.OpenRecentFile(0);
    ASSERT_NE(npp, nullptr);
    EXPECT_EQ(npp->GetDocument()->m_nDay, 101);
    EXPECT_EQ(npp->GetDocument()->m_map.m_strTitle, "Daily NPP (g C/m^2/day)");
    COstrelChildFrame* raw = app.OpenRecentFile(1);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->GetDocument()->m_map.GetHeaderBytes(), 8);
    EXPECT_EQ(raw->GetDocument()->m_map.GetDataType(), 2);
    EXPECT_EQ(raw->GetDocument()->m_map.GetNoData(), -7.0);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(platform.messages.isEmpty());
}

// A project saved as a file: opened from the File menu, listed among the recent projects,
// named in the title and reopened when the program starts again, while it exists.
TEST(Projects, OpenRememberAndReopenAtStart) {
    ScriptedPlatform platform;
    QTemporaryDir dir;
    ProjectSettings saved = MakeStartupSettings();
    saved.pixels = 30;
    saved.lines = 20;
    saved.startDay = 5;
    saved.endDay = 9;
    const QString first = dir.filePath("first.qxps");
    const QString second = dir.filePath("second.qxps");
    ASSERT_TRUE(WriteSettingsFile(first.toStdString(), saved));
    saved.endDay = 12;
    ASSERT_TRUE(WriteSettingsFile(second.toStdString(), saved));
    {
        COstrelApp app;
        ASSERT_TRUE(app.InitInstance({"ostrel"}, false));
        EXPECT_FALSE(app.IsProjectDefined());
        platform.files = {first};
        app.OnOpenProject();
        EXPECT_TRUE(app.State() == COstrelApp::ProjectState::AllReady());
        EXPECT_EQ(app.Settings().endDay, 9);
        ASSERT_TRUE(app.OpenProject(second));
        EXPECT_EQ(app.Settings().endDay, 12);
        EXPECT_EQ(app.RecentProjects(), (QStringList{second, first}));
        app.MainFrame()->UpdateCommandUI();
        EXPECT_EQ(app.MainFrame()->windowTitle(), QString(kProgramTitle) + " - second.qxps");
        // The recent entry opens the first project again.
        QMenu* recent = app.MainFrame()->PopupMenu("Recent Projects");
        ASSERT_NE(recent, nullptr);
        emit recent->aboutToShow();
        QAction* entry = recent->findChild<QAction*>("recentProject2");
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        EXPECT_EQ(app.Settings().endDay, 9);
        EXPECT_EQ(app.SettingsPath(), first.toStdString());
        EXPECT_TRUE(platform.messages.isEmpty());
    }
    {   // The next start reopens the project used last.
        COstrelApp app;
        ASSERT_TRUE(app.InitInstance({"ostrel"}, false));
        EXPECT_TRUE(app.IsProjectDefined());
        EXPECT_EQ(app.SettingsPath(), first.toStdString());
        EXPECT_EQ(app.RecentProjects(), (QStringList{first, second}));
    }
    ASSERT_TRUE(QFile::remove(first));
    {   // Gone: the program starts without a project; its recent entry is dropped when used.
        COstrelApp app;
        ASSERT_TRUE(app.InitInstance({"ostrel"}, false));
        EXPECT_FALSE(app.IsProjectDefined());
        EXPECT_TRUE(platform.messages.isEmpty());
        app.OpenRecentProject(0);
        EXPECT_FALSE(app.IsProjectDefined());
        ASSERT_EQ(platform.messages.size(), 1);
        EXPECT_TRUE(platform.messages[0].startsWith("Error Reading Ostrel Project Settings File."));
        EXPECT_EQ(app.RecentProjects(), QStringList{second});
    }
}

TEST(Projects, UnreadableFileChangesNothing) {
    ScriptedPlatform platform;
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.qxps");
    std::ofstream(bad.toStdString()) << "not a project";
    COstrelApp app;
    ASSERT_TRUE(app.InitInstance({"ostrel"}, false));
    EditProjectSettings(app, [](ProjectSettings& s) { s.pixels = 77; });
    EXPECT_FALSE(app.OpenProject(bad));
    EXPECT_EQ(app.Settings().pixels, 77);
    EXPECT_FALSE(app.IsProjectDefined());
    EXPECT_TRUE(app.RecentProjects().isEmpty());
    EXPECT_EQ(platform.messages.size(), 1);
}

}  // namespace
}  // namespace ostrel::gui::test
