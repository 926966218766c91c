// The desktop's open dialog: "All Files (*.*)" lists every file on this platform, including
// headerless rasters without an extension.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>

#include "ModalScript.h"
#include "gui/platform/Platform.h"

namespace ostrel::gui::test {
namespace {

TEST(FileDialogFilter, AllFilesMatchesNamesWithoutExtension) {
    QtPlatform platform;
    QStringList modelFilters;
    QString shownFilter;
    WhenModal([&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (auto* model = dialog->findChild<QFileSystemModel*>()) modelFilters = model->nameFilters();
        shownFilter = dialog->selectedNameFilter();
        dialog->reject();
    });
    EXPECT_FALSE(platform.GetOpenFileName(nullptr, "Open", {"All Files (*.*)", "*.*"}));
    EXPECT_EQ(modelFilters, QStringList{"*"});
    EXPECT_TRUE(shownFilter.startsWith("All Files (*.*)"));
}

}  // namespace
}  // namespace ostrel::gui::test
