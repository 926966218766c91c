// The raw file structure dialog: defaults, range checks that keep it open, the decimals rule
// and the byte order that cannot be changed.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <optional>

#include "ScriptedPlatform.h"
#include "gui/project/RawFileDlg.h"

namespace ostrel::gui::test {
namespace {

// A default RawFileLayout gives 0 header bytes, 5300 by 4300 pixels and type 0, and only byte
// order 0 can be chosen.
TEST(RawFileDlg, DefaultsCaptionAndFixedByteOrder) {
    CRawFileDlg dialog("npp.bin", RawFileLayout());
    EXPECT_EQ(dialog.windowTitle(), "Raw File Specification for: npp.bin");
    EXPECT_EQ(dialog.HeaderEdit()->text(), "0");
    EXPECT_EQ(dialog.PixelsEdit()->text(), "5300");
    EXPECT_EQ(dialog.LinesEdit()->text(), "4300");
    EXPECT_TRUE(dialog.TypeButton(0)->isChecked());
    EXPECT_EQ(dialog.TypeButton(5)->text(), "Double");
    EXPECT_TRUE(dialog.ByteOrderButton(0)->isChecked());
    EXPECT_FALSE(dialog.ByteOrderButton(1)->isEnabled());
}

// The fill field: empty is no fill, a number is the fill, anything else keeps the dialog open.
TEST(RawFileDlg, NoDataValueIsOptional) {
    // ScriptedPlatform collects the message texts the dialog shows, so each rejection is checked
    // by its exact wording.
    ScriptedPlatform platform;
    const struct {
        const char* text;
        std::optional<double> fill;
        bool accepted;
    } cases[] = {{"", std::nullopt, true}, {" -999 ", -999.0, true}, {"1e30", 1e30, true},
                 {"none", std::nullopt, false}, {"nan", std::nullopt, false}};
    // Each case builds a new dialog and clears the messages first, so a message from one case is
    // never counted in the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        platform.messages.clear();
        CRawFileDlg dialog("x.bin", RawFileLayout());
        EXPECT_TRUE(dialog.NoDataEdit()->text().isEmpty());
        dialog.NoDataEdit()->setText(c.text);
        // accept() runs the dialog's checks without exec(); result() then tells whether it closed
        // as accepted or stayed open.
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(platform.messages, QStringList{"Please enter a number, or leave the field empty."});
            continue;
        }
        // The spaced " -999 " comes back as -999.0, and the empty field as no fill at all.
        EXPECT_EQ(dialog.Result().noData, c.fill);
    }
    // A known fill is written into the field in its short form: -9999.0 shows as "-9999".
    RawFileLayout known;
    known.noData = -9999.0;
    EXPECT_EQ(CRawFileDlg("x.bin", known).NoDataEdit()->text(), "-9999");
}

struct RawCase {
    const char* name;
    const char* header;
    const char* pixels;
    const char* lines;
    int type;
    // A null message means the case must be accepted with no message shown.
    const char* message;  // nullptr: accepted
    int decimals;
};
class RawFileDlgOk : public ::testing::TestWithParam<RawCase> {};

TEST_P(RawFileDlgOk, RangesAndDecimals) {
    const RawCase& c = GetParam();
    ScriptedPlatform platform;
    CRawFileDlg dialog("x.bin", RawFileLayout());
    dialog.HeaderEdit()->setText(c.header);
    dialog.PixelsEdit()->setText(c.pixels);
    dialog.LinesEdit()->setText(c.lines);
    // The index of the type button is the type code that Result() reports, as checked below.
    dialog.TypeButton(c.type)->setChecked(true);
    dialog.accept();
    if (c.message) {
        EXPECT_EQ(platform.messages, QStringList{c.message});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        return;
    }
    EXPECT_TRUE(platform.messages.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Result().typeCode, c.type);
    // Type codes 4 and 5 give 2 decimals and code 3 gives none, whatever the header size, as the
    // 512-byte double case shows.
    EXPECT_EQ(dialog.Result().decimals, c.decimals);
    EXPECT_EQ(dialog.Result().byteOrder, 0);
}

// The bound cases sit on or just past their limits: 0 pixels is below 1, 100000 pixels is accepted
// as the top, and 10001 header bytes is above 10000; text that is not a number gets its own
// message.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawFileDlgOk,
    ::testing::Values(
        RawCase{"ZeroPixels", "0", "0", "10", 0, "Please enter an integer between 1 and 100000.", 0},
        RawCase{"MostPixels", "0", "100000", "10", 1, nullptr, 0},
        RawCase{"HeaderTooLarge", "10001", "5", "5", 0,
                "Please enter an integer between 0 and 10000.", 0},
        RawCase{"LinesNotANumber", "0", "5", "many", 0, "Please enter an integer.", 0},
        RawCase{"DoubleHasTwoDecimals", "512", "5", "5", 5, nullptr, 2},
        RawCase{"FloatHasTwoDecimals", "0", "5", "5", 4, nullptr, 2},
        RawCase{"IntegerHasNone", "0", "5", "5", 3, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::gui::test
