// The distributed run's command line for a project: quoting of project paths for a shell.
#include <gtest/gtest.h>

#include <QAction>

#include "ScriptedPlatform.h"
#include "gui/app/DistributedRunCommand.h"
#include "gui/app/MainFrame.h"
#include "gui/app/OstrelApp.h"

namespace ostrel::gui {
namespace {

// Expected quoting: a plain path passes unchanged; a space, quote, $ or * puts the whole path in
// single quotes, each embedded quote becoming '\'' (close, escaped quote, reopen); an empty path
// becomes '' so it stays one argument.
TEST(DistributedRunCommand, QuotesOnlyWhatAShellWouldSplitOrExpand) {
    const struct {
        const char* path;
        const char* quoted;
    } cases[] = {
        {"/data/run-1/p.qxps", "/data/run-1/p.qxps"},
        {"/data/my project/p.qxps", "'/data/my project/p.qxps'"},
        {"/data/it's/$HOME*.qxps", "'/data/it'\\''s/$HOME*.qxps'"},
        {"", "''"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShellQuoted(c.path), c.quoted) << c.path;
    // The climate step runs first, and the run step only if it succeeds (&&); both use the same
    // process count and quoted path.
    EXPECT_EQ(DistributedRunCommand("/shared/a b.qxps", 4),
              "mpirun -np 4 ostrel-cli climate '/shared/a b.qxps' && "
              "mpirun -np 4 ostrel-cli run '/shared/a b.qxps'");
}

TEST(DistributedRunCommand, RunMenuCopiesItForTheSavedProjectOnly) {
    test::ScriptedPlatform platform;
    COstrelApp app;
    ASSERT_TRUE(app.InitInstance({"ostrel"}, false));
    QAction* copy = app.MainFrame()->Action("copyDistributedRun");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), "Copy &Distributed Run Command");
    copy->trigger();  // no project yet: a message, nothing copied
    EXPECT_TRUE(platform.clipboardText.isEmpty());
    ASSERT_EQ(platform.messages.size(), 1);

    // Giving the project a settings path makes the action copy rather than refuse.
    app.SetProject(app.Settings(), "/shared/p 1.qxps", {.defined = true});
    copy->trigger();
    EXPECT_EQ(platform.clipboardText,
              "mpirun -np 2 ostrel-cli climate '/shared/p 1.qxps' && "
              "mpirun -np 2 ostrel-cli run '/shared/p 1.qxps'");
    // A successful copy also reports a message, so the count rises from 1 to 2.
    EXPECT_EQ(platform.messages.size(), 2);
}

}  // namespace
}  // namespace ostrel::gui
