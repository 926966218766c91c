// The day list of a daily output greys the days without a file and says why in its status
// line and tool tips: the retention interval deleted them, or the run has not completed them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QStandardItemModel>
#include <QStatusBar>

#include "MapFixture.h"
#include "ModalScript.h"
#include "gui/viewer/SelectSimDayDlg.h"
#include "project/CompletedDays.h"
#include "project/OutputCatalogue.h"

namespace ostrel::gui::test {
namespace {

class DayList : public MapWindows {
protected:
    // Days 100..105 of the base flow kept every 2 days: the run wrote 100, 102 and 104 and deleted
    // the others; its record says days through 103 are complete (104 was being written).
    void SetUp() override {
        MapWindows::SetUp();
        DefineProject(4, 3, 100, 105);
        EditProjectSettings(app, [&](ProjectSettings& s) {
            SetPathField(s.outputDir, dir.path().toStdString());
            SetPathField(s.outputPaths[kSlotBaseflow], Path("Base_Flow.bin").toStdString());
            s.baseflowInterval = 2;
        });
        for (int day : {100, 102, 104})
            WriteRaster(Path(qPrintable(QString("Base_Flow%1.bin").arg(day))), std::vector<float>(12, 1.f));
        ASSERT_FALSE(WriteCompletedDays(app.Settings(), {100, 103}));
    }
};

TEST_F(DayList, GreysTheDaysWithoutAFile) {
    QList<bool> enabled;
    QStringList tips;
    QString status;
    int current = -1;
    WhenModal([&] {
        auto* dialog = qobject_cast<CSelectSimDayDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* model = qobject_cast<QStandardItemModel*>(dialog->DayBox()->model());
        ASSERT_NE(model, nullptr);
        for (int i = 0; i < model->rowCount(); ++i) {
            enabled << model->item(i)->isEnabled();
            tips << model->item(i)->toolTip();
        }
        current = dialog->DayBox()->currentIndex();
        status = dialog->StatusLine()->findChild<QLabel*>("dayStatusText")->text();
        dialog->DayBox()->setCurrentIndex(2);
        dialog->accept();
    });
    ASSERT_TRUE(app.OnMapCommand(CommandId::BaseFlow));
    EXPECT_EQ(enabled, (QList<bool>{true, false, true, false, false, false}));
    EXPECT_EQ(current, 0);
    EXPECT_EQ(tips[0], "");
    EXPECT_EQ(tips[1], "Deleted by the retention rule (interval 2).");
    EXPECT_EQ(tips[4], "Not complete: the run's last complete day is 103.");
    EXPECT_EQ(status,
              "A file is kept every 2 days (retention interval 2). The run has completed days "
              "100-103. Greyed days have no file.");
    ASSERT_NE(app.ActiveDocument(), nullptr);
    EXPECT_EQ(app.ActiveDocument()->m_nDay, 102);
}

TEST_F(DayList, AMissingDayIsExplained) {
    EXPECT_FALSE(app.OnMapCommand(CommandId::BaseFlow, 101));
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_TRUE(platform.messages[0].endsWith(
        "Base_Flow101.bin does not exist.\nDeleted by the retention rule (interval 2)."));
}

TEST_F(DayList, NoDayWithAFileOffersNoOk) {
    ASSERT_FALSE(WriteCompletedDays(app.Settings(), {100, 99}));
    bool okEnabled = true;
    WhenModal([&] {
        auto* dialog = qobject_cast<CSelectSimDayDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        okEnabled = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
        dialog->reject();
    });
    EXPECT_FALSE(app.OnMapCommand(CommandId::BaseFlow));
    EXPECT_FALSE(okEnabled);
}

}  // namespace
}  // namespace ostrel::gui::test
