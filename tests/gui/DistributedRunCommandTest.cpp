// The distributed run's command line for a project: quoting of project paths for a shell.
#include <gtest/gtest.h>

#include "gui/app/DistributedRunCommand.h"

namespace ostrel::gui {
namespace {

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
    EXPECT_EQ(DistributedRunCommand("/shared/a b.qxps", 4),
              "mpirun -np 4 ostrel-cli climate '/shared/a b.qxps' && "
              "mpirun -np 4 ostrel-cli run '/shared/a b.qxps'");
}

}  // namespace
}  // namespace ostrel::gui
