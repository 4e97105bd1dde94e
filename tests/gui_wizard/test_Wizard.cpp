/*
 * Drives the main wizard window through its fixture: it opens the window, fills the source page,
 * clicks buttons by object name, then checks page visibility, button states, captions, shown
 * messages and the saved settings file. A hook on the cleanup session records which kind of
 * utility reaches its Load, so tests can tell which kinds a load actually ran. The kRows table
 * gives, for each of the three pages, what the navigation buttons and step label must show, and
 * ExpectRow checks the window against one row. Tests that need a loadable database skip when
 * FillDemoSource returns false.
 */
#include "WizardFixture.h"

#include "gui/pages/Actclean.h"
#include "gui/pages/Actdata.h"
#include "gui/pages/Actsource.h"
#include "gui/services/Seams.h"
#include "gui/services/Shell.h"

#include "ACT/CxACTAddr.h"
#include "ACT/CxACTNote.h"
#include "core/Settings.h"
#include "misc/CxIniUtil.h"
#include "platform/Platform.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <string>
#include <vector>

using namespace wizardtest;
using testutil::readFile;
using testutil::writeFile;

namespace {

// Leading part of the load-failure message; the no-kind test shows the reason appended after a
// blank line.
constexpr const char* kLoadFailed = "Can not retrieve your ACT! information. Please make sure that you entered "
                                    "the correct ACT! access options.";

// One row of the page state table: the page index, whether Prev and Next are enabled, the Cancel
// caption and the step label text.
struct PageRow
{
    int page;
    bool prevEnabled;
    bool nextEnabled;
    const char* cancelCaption;
    const char* stepText;
};

// Page 1 is the only page with both Prev and Next enabled; on page 2 both are disabled and Cancel
// reads Finish.
const PageRow kRows[] = {
    {0, false, true, "&Cancel", "Please select enter your ACT! data access information"},
    {1, true, true, "&Cancel", "Please select the duplicate items that you want to delete."},
    {2, false, false, "&Finish", "Deleting duplicate items now."},
};

// Checks each button and the label against the row, then that only the page with the row's index
// is visible; `when` labels failures through SCOPED_TRACE.
void ExpectRow(TfmMain* main, const PageRow& row, const char* when)
{
    SCOPED_TRACE(when);
    // An ASSERT failure returns from this void helper, so nothing below dereferences a null
    // window.
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetCurrentPage(), row.page);
    EXPECT_EQ(Child<QPushButton>(main, "btnPrev")->isEnabled(), row.prevEnabled);
    EXPECT_EQ(Child<QPushButton>(main, "btnNext")->isEnabled(), row.nextEnabled);
    EXPECT_EQ(Child<QPushButton>(main, "btnCancel")->text().toStdString(), row.cancelCaption);
    EXPECT_EQ(Child<QLabel>(main, "lblStep")->text().toStdString(), row.stepText);
    // The array order must match the page indexes 0, 1 and 2.
    const QWidget* pages[] = {main->GetSourcePage(), main->GetDataPage(), main->GetCleanPage()};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pages[i]->isVisible(), i == row.page) << "page " << i;
}

// Which kinds' utilities got as far as their Load.
struct LoadRecorder
{
    std::vector<std::string> kinds;
    // The hook captures this, so the recorder must outlive every load run after Install; the kind
    // is told apart by dynamic_cast on the base utility.
    void Install()
    {
        CleanupSession::SetBeforeLoadHook([this](CxACTBaseUtil& util) {
            if (dynamic_cast<CxACTAddrUtil*>(&util))
                kinds.push_back("Addr");
            else if (dynamic_cast<CxACTNoteUtil*>(&util))
                kinds.push_back("Note");
            else
                kinds.push_back("other");
        });
    }
};

class MainWindowTest : public WizardTest
{
protected:
    // The load the source page runs, from the settings, without its wait window.
    bool LoadSelectedKinds()
    {
        // A local progress object, so no wait window appears; the result is whether the load
        // reports Loaded.
        WorkProgress quiet;
        // The request is built from AppSettings as it is now, so tests set AppFlag before calling.
        return main->GetSession().LoadSelectedKinds(LoadRequest::FromSettings(AppSettings), quiet).Loaded();
    }
};

TEST_F(MainWindowTest, StartsOnTheSourcePageWithItsWindowAndButtons)
{
    OpenMain();
    EXPECT_EQ(main->windowTitle().toStdString(), "Velloran - Remove Duplicates in ACT!");
    EXPECT_EQ(main->size(), QSize(794, 594));
    // It may grow, never shrink below where it starts.
    EXPECT_EQ(main->minimumSize(), QSize(794, 594));
    EXPECT_GT(main->maximumSize().width(), 794);
    EXPECT_GT(main->maximumSize().height(), 594);
    EXPECT_EQ(Child<QPushButton>(main, "btnHelp")->text().toStdString(), "&Help");
    EXPECT_EQ(Child<QPushButton>(main, "btnDebug")->text().toStdString(), "&Troubleshooting");
    EXPECT_EQ(Child<QPushButton>(main, "btnPrev")->text().toStdString(), "<  &Prev");
    EXPECT_EQ(Child<QPushButton>(main, "btnNext")->text().toStdString(), "&Next  >");
    ExpectRow(main, kRows[0], "start");
    // Keyboard focus starts in the pad name field.
    EXPECT_EQ(main->focusWidget(), Child<QLineEdit>(main, "edtPadName"));
    // MainWindow() returns the open window here and null once it is destroyed.
    EXPECT_EQ(MainWindow(), main.data());
    // No utility or duplicate list exists before the first load.
    EXPECT_EQ(main->GetAddrUtil(), nullptr);
    EXPECT_EQ(main->GetAddrDupList(), nullptr);

    // Left to right in the bottom band.
    const char* order[] = {"btnHelp", "btnDebug", "btnPrev", "btnNext", "btnCancel"};
    // Each button's x in window coordinates must lie right of its left neighbour's.
    for (int i = 1; i < 5; ++i)
        EXPECT_LT(Child<QPushButton>(main, order[i - 1])->mapTo(main, QPoint()).x(),
                  Child<QPushButton>(main, order[i])->mapTo(main, QPoint()).x());
}

TEST_F(MainWindowTest, ReadsItsSettingsFromTheDataFolderAndFillsTheSourcePage)
{
    // The settings file has to exist before OpenMain, because the window reads it when it opens.
    std::filesystem::create_directories(home.dataFolder());
    // The checks below show that AppFlag 5 ticks the address and task boxes and leaves the date
    // and note boxes unticked.
    writeFile(home.settingsFile(), "[Velloran]\nPadName=/db/Sales.pad\nUserName=Ann\nAppFlag=5\n");
    OpenMain();
    EXPECT_EQ(std::string(SettingsFile.GetPath()), home.settingsFile());
    EXPECT_EQ(Child<QLineEdit>(main, "edtPadName")->text().toStdString(), "/db/Sales.pad");
    EXPECT_EQ(Child<QLineEdit>(main, "edtACTUserName")->text().toStdString(), "Ann");
    EXPECT_TRUE(Child<QCheckBox>(main, "cbAddr")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(main, "cbDate")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(main, "cbTask")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(main, "cbNote")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(main, "cbACTSaveUser")->isChecked());
}

TEST_F(MainWindowTest, ClosingSavesTheSettingsAndDestroysTheWindow)
{
    OpenMain();
    // With no kind ticked Next stores the values, then fails to load and stays.
    FillSource("/db/Kept.pad", "Bob", "secret", 0);
    Click("btnNext");
    WaitForLoad();
    Click("btnCancel");
    // Closing defers the deletion; delivering DeferredDelete events destroys the window, so the
    // guarded pointer becomes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.isNull());
    EXPECT_EQ(MainWindow(), nullptr);

    // Reads the file written on close directly, not through the window.
    CxIniUtil file("", "x");
    file.SetPath(home.settingsFile().c_str());
    char text[256];
    file.ReadString("Velloran", "PadName", text, sizeof(text), "");
    EXPECT_STREQ(text, "/db/Kept.pad");
    file.ReadString("Velloran", "UserName", text, sizeof(text), "");
    EXPECT_STREQ(text, "Bob");
    // The fourth FillSource argument, 0, is what gets stored as AppFlag.
    EXPECT_EQ(file.ReadInt("Velloran", "AppFlag", -1), 0);
    // Expects an empty stored password rather than the "?" fallback.
    file.ReadString("Velloran", "Password", text, sizeof(text), "?");
    EXPECT_STREQ(text, "");
}

TEST_F(MainWindowTest, HelpOpensTheHelpFileBesideTheProgram)
{
    OpenMain();
    Click("btnHelp");
    std::string folder;
    ASSERT_TRUE(platform::programFolder(folder));
    ASSERT_FALSE(ShellOpenedTargets().isEmpty());
    // Help goes through the shell service, whose recorded targets the test reads; the last one
    // must be the help page in the program folder.
    EXPECT_EQ(ShellOpenedTargets().back().toStdString(), folder + "Velloran.html");
    EXPECT_TRUE(std::filesystem::exists(folder + "Velloran.html")) << "the build copies it beside the program";
}

TEST_F(MainWindowTest, NoKindTickedFailsTheLoadWithoutRunningAHelper)
{
    OpenMain();
    LoadRecorder recorder;
    recorder.Install();
    FillSource("/db/Some.pad", "Ann", "pw", 0);
    Click("btnNext");
    WaitForLoad();

    // The kinds check stops the load before any utility's Load runs, even though the utilities are
    // still created (see the end of this test).
    EXPECT_TRUE(recorder.kinds.empty());
    ASSERT_EQ(seams::ShownMessages().size(), 1u);
    EXPECT_EQ(seams::ShownMessages()[0].text.toStdString(),
              std::string(kLoadFailed) + "\n\nNo kind of records is ticked: choose at least one.");
    EXPECT_EQ(seams::ShownMessages()[0].caption.toStdString(), "Error");
    EXPECT_EQ(seams::ShownMessages()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(seams::ShownMessages()[0].buttons, QMessageBox::Ok);
    // After the failure the window stays on page 0 with Prev disabled.
    EXPECT_EQ(main->GetCurrentPage(), 0);
    EXPECT_TRUE(main->GetSourcePage()->isVisible());
    EXPECT_FALSE(Child<QPushButton>(main, "btnPrev")->isEnabled());
    // The load is over: the page's own step text again.
    EXPECT_EQ(Child<QLabel>(main, "lblStep")->text().toStdString(), kRows[0].stepText);
    // The failed attempt's (empty) data stays until the next load.
    EXPECT_NE(main->GetAddrUtil(), nullptr);
    EXPECT_NE(main->GetNoteDupList(), nullptr);
}

TEST_F(MainWindowTest, OnlyTheTickedKindsAreLoaded)
{
    OpenMain();
    LoadRecorder recorder;
    recorder.Install();
    // Only the note bit is set, so only the note utility loads.
    AppSettings.AppFlag = KIND_NOTE;
    LoadSelectedKinds();
    EXPECT_EQ(recorder.kinds, std::vector<std::string>({"Note"}));

    recorder.kinds.clear();
    // The extra 64 bit loads nothing of its own, and Addr is recorded before Note.
    AppSettings.AppFlag = KIND_NOTE | KIND_ADDR | 64;
    LoadSelectedKinds();
    EXPECT_EQ(recorder.kinds, std::vector<std::string>({"Addr", "Note"}));
}

TEST_F(MainWindowTest, WithoutADataFolderNothingIsLoaded)
{
    OpenMain();
    LoadRecorder recorder;
    recorder.Install();
    // A data home below a plain file cannot be created.
    writeFile(home.path() + "/blocker", "");
    // Points the data folder below a plain file, so it cannot be created; the documents folder
    // stays as it was.
    platform::setUserFoldersForTesting(home.path() + "/blocker/data", home.documents());
    // A non-zero mask, so it is the missing folder that stops this load and not the kinds check.
    AppSettings.AppFlag = 15;
    EXPECT_FALSE(LoadSelectedKinds());
    EXPECT_TRUE(recorder.kinds.empty());
}

// Walks Next and Prev across all three pages and checks each step against kRows; clicks on
// disabled buttons must change nothing.
TEST_F(MainWindowTest, PagesFollowTheStateTable)
{
    OpenMain();
    // Only notes are ticked; the test is skipped when no demo source can be filled.
    if (!FillDemoSource(KIND_NOTE))
        GTEST_SKIP() << "the stand-in helpers are not built";
    ExpectRow(main, kRows[0], "start");
    Click("btnPrev");
    ExpectRow(main, kRows[0], "Prev is disabled on page 0");
    Click("btnNext");
    WaitForLoad();
    ExpectRow(main, kRows[1], "Next from page 0");
    Click("btnPrev");
    ExpectRow(main, kRows[0], "Prev from page 1");
    Click("btnNext");
    WaitForLoad();
    ExpectRow(main, kRows[1], "Next again");
    Click("btnNext");
    ExpectRow(main, kRows[2], "Next from page 1");
    // On page 2 both clicks are ignored.
    Click("btnNext");
    Click("btnPrev");
    ExpectRow(main, kRows[2], "both disabled on page 2");
    // SetPage jumps straight to page 0 without any button.
    main->SetPage(0);
    ExpectRow(main, kRows[0], "Back to First Step");
    Click("btnNext");
    WaitForLoad();
    ExpectRow(main, kRows[1], "Next after going back");
    // Jumping to page 2 turns Cancel into Finish.
    main->SetPage(2);
    Click("btnCancel");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.isNull()) << "Finish closes the program";
    // Only the questions before the deletions.
    for (const seams::ShownMessage& message : seams::ShownMessages())
        EXPECT_EQ(message.caption.toStdString(), "Confirmation");
}

TEST_F(MainWindowTest, PrevKeepsTheEnteredValuesAndNextLoadsAgain)
{
    OpenMain();
    if (!FillDemoSource(KIND_NOTE))
        GTEST_SKIP() << "the stand-in helpers are not built";
    // Unticked before Next, so the test can check that Prev keeps this state too.
    Child<QCheckBox>(main, "cbACTSaveUser")->setChecked(false);
    LoadRecorder recorder;
    recorder.Install();
    Click("btnNext");
    WaitForLoad();
    ASSERT_EQ(main->GetCurrentPage(), 1);
    // Kept to compare identity after going back.
    const CxACTNoteUtil* firstLoad = main->GetNoteUtil();
    Click("btnPrev");

    EXPECT_EQ(Child<QLineEdit>(main, "edtPadName")->text().toStdString(), DemoPad());
    EXPECT_EQ(Child<QLineEdit>(main, "edtACTUserName")->text().toStdString(), kDemoUser);
    EXPECT_EQ(Child<QLineEdit>(main, "edtACTPassword")->text().toStdString(), kDemoPassword);
    EXPECT_FALSE(Child<QCheckBox>(main, "cbACTSaveUser")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(main, "cbNote")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(main, "cbAddr")->isChecked());
    EXPECT_EQ(main->GetNoteUtil(), firstLoad) << "going back keeps the loaded data";

    Click("btnNext");
    WaitForLoad();
    EXPECT_EQ(main->GetCurrentPage(), 1);
    // The second Next runs the load again, so the hook sees the note utility twice.
    EXPECT_EQ(recorder.kinds, std::vector<std::string>({"Note", "Note"}));
}

} // namespace
