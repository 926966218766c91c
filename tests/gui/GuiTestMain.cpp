// The GUI tests run inside one QApplication (offscreen unless a display is asked for).
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

#include "ModalScript.h"

namespace {

// A test whose dialog never came leaves its script behind; it must not answer the next test.
class ModalScriptCleanup : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        ostrel::gui::test::CancelPendingModalScripts();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ModalScriptCleanup);
    return RUN_ALL_TESTS();
}
