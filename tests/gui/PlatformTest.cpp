// The platform layer's file dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>

#include "gui/platform/Platform.h"

namespace ostrel::gui::test {
namespace {

// The names the dialog's list shows for its current directory, once the model has read it.
QStringList ListedNames(QFileDialog& dialog, int expected) {
    // The list is found by its object name, which exists only in the widget-based dialog; without
    // it the result is empty, so the caller's checks fail instead of waiting.
    auto* view = dialog.findChild<QListView*>("listView");
    if (!view) return {};
    QStringList names;
    // The model reads the directory in the background, so the rows are counted again after each
    // event pass until `expected` names appear or 5000 ms pass; a short list is still returned.
    QDeadlineTimer deadline(5000);
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        names.clear();
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            names << view->model()->index(r, 0, root).data().toString();
    } while (names.size() < expected && !deadline.hasExpired());
    return names;
}

TEST(FileDialogFilter, AllFilesListsFilesWithAndWithoutAnExtension) {
    QTemporaryDir dir;
    // Both files stay empty; "dem" has no extension, and the test expects it listed under "*.*" as
    // well.
    for (const char* name : {"dem", "dem.bin"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QFileDialog dialog;
    // The widget-based dialog is needed so that the combo box and list view can be found as child
    // widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    ApplyFileFilter(dialog, FileFilter{"All Files (*.*)", "*.*"});
    dialog.setDirectory(dir.path());

    EXPECT_EQ(dialog.findChild<QComboBox*>("fileTypeCombo")->currentText(), "All Files (*.*)");
    const QStringList names = ListedNames(dialog, 2);
    EXPECT_TRUE(names.contains("dem")) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains("dem.bin")) << names.join(", ").toStdString();
}

}  // namespace
}  // namespace ostrel::gui::test
