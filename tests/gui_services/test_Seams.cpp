/*
 * Checks the seams behind message boxes, file dialogs and shell opening. With nothing queued, a
 * message box answers Ok or its first button, and a file dialog answers empty. Queued answers are
 * used once, in order, and each call is recorded for the test to inspect. Shell opening refuses
 * null or empty targets and records the rest.
 */
#include "gui/services/Seams.h"
#include "gui/services/Shell.h"

#include <gtest/gtest.h>

namespace {

// Clears the seams' records before and after each test, so one test's recordings cannot reach the
// next.
class SeamsTest : public ::testing::Test
{
protected:
    void SetUp() override { seams::ClearRecorded(); }
    void TearDown() override { seams::ClearRecorded(); }
};

TEST_F(SeamsTest, UnansweredMessageTakesOkOrTheFirstButton)
{
    using SB = QMessageBox::StandardButton;
    const struct
    {
        const char* name;
        QMessageBox::StandardButtons buttons;
        SB expected;
    } cases[] = {
        {"ok alone", QMessageBox::Ok, QMessageBox::Ok},
        {"ok and cancel", QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok},
        {"yes, no, cancel", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes},
        {"no and cancel", QMessageBox::No | QMessageBox::Cancel, QMessageBox::No},
    };
    // The "no and cancel" case has no Ok button, so the answer is No, the first of the buttons
    // offered.
    for (const auto& c : cases)
        EXPECT_EQ(seams::ShowMessage(nullptr, QMessageBox::Question, "Confirm", "?", c.buttons), c.expected) << c.name;
}

TEST_F(SeamsTest, QueuedAnswersAreUsedOnceInOrderAndEveryMessageIsRecorded)
{
    seams::QueueMessageAnswer(QMessageBox::Cancel);
    seams::QueueMessageAnswer(QMessageBox::No);
    const auto buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    EXPECT_EQ(seams::ShowMessage(nullptr, QMessageBox::Question, "Confirmation", "one", buttons), QMessageBox::Cancel);
    EXPECT_EQ(seams::ShowMessage(nullptr, QMessageBox::Question, "Confirmation", "two", buttons), QMessageBox::No);
    // Both queued answers are used up by now, so this box falls back to Ok.
    EXPECT_EQ(seams::ShowMessage(nullptr, QMessageBox::Warning, "Error", "three", QMessageBox::Ok), QMessageBox::Ok);

    const auto& shown = seams::ShownMessages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "one");
    EXPECT_EQ(shown[0].caption, "Confirmation");
    EXPECT_EQ(shown[0].buttons, buttons);
    EXPECT_EQ(shown[2].icon, QMessageBox::Warning);
    EXPECT_EQ(shown[2].caption, "Error");
}

TEST_F(SeamsTest, FileDialogTakesQueuedPathsThenCancels)
{
    seams::QueueFileDialogAnswer("/tmp/Demo.pad");
    EXPECT_EQ(seams::GetOpenFileName(nullptr, "ACT! Database File (*.pad)", "/start/x.pad"), "/tmp/Demo.pad");
    // No path is left in the queue, so the dialog answers with an empty string, as if cancelled,
    // and is still recorded.
    EXPECT_EQ(seams::GetOpenFileName(nullptr, "ACT! Database File (*.pad)", ""), QString());

    const auto& shown = seams::ShownFileDialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].filter, "ACT! Database File (*.pad)");
    EXPECT_EQ(shown[0].initialFile, "/start/x.pad");
}

TEST_F(SeamsTest, ShellOpenRefusesEmptyTargetsAndRecordsTheRestInOrder)
{
    // Null and empty targets return false and are not recorded, which is why only two targets
    // appear below.
    EXPECT_FALSE(ShellOpen(nullptr));
    EXPECT_FALSE(ShellOpen(""));
    // The target need not exist to be accepted and recorded.
    EXPECT_TRUE(ShellOpen("/no/such/Velloran.chm"));
    OpenHomePage();

    const QStringList& opened = ShellOpenedTargets();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], "/no/such/Velloran.chm");
    // The home page is the help page beside the program, at its top.
    EXPECT_TRUE(opened[1].startsWith("file://")) << opened[1].toStdString();
    EXPECT_TRUE(opened[1].endsWith("/Velloran.html")) << opened[1].toStdString();

    seams::ClearRecorded();
    EXPECT_TRUE(ShellOpenedTargets().isEmpty());
}

} // namespace
