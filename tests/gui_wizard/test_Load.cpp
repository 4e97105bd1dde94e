/*
 * Drives the wizard's first Next through real loads run by helper programs. The cases are: the
 * demo database, a relative PAD path, a wrong password, a helper that cannot be started, and a
 * helper that hangs. seams::ShownMessages gives the messages the wizard showed, which tests
 * compare word for word. CleanupSession's before-load hook changes the helper one kind uses, and
 * the Addr runner's wait timeout is shortened for the hang cases and restored in TearDown. Tests
 * that need the demo database skip when the helpers are not built.
 */
#include "WizardFixture.h"

#include "gui/pages/Actsource.h"
#include "gui/services/CxCommWaitWindow.h"
#include "gui/services/Seams.h"

#include "ACT/CxACTAddr.h"
#include "ACT/CxACTCommon.h"
#include "ACT/CxACTDate.h"
#include "ACT/CxACTNote.h"
#include "ACT/CxACTTask.h"
#include "core/Settings.h"
#include "misc/CxList.h"
#include "platform/Platform.h"
#include "platform/Process.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <string>

using namespace wizardtest;

namespace {

// The first part of every load failure message. After a blank line come the kinds that failed and
// their reason.
constexpr const char* kLoadFailed = "Can not retrieve your ACT! information. Please make sure that you entered "
                                    "the correct ACT! access options.";

class LoadTest : public WizardTest
{
protected:
    void TearDown() override
    {
        // The runner's timeout outlives the test, so it is set back to the default to keep a
        // shortened wait from reaching later tests.
        GetHelperRunner(ACTKind::Addr).SetWaitTimeout(CxACTDataReader::kDefaultWaitTimeout);
        WizardTest::TearDown();
    }
};

TEST_F(LoadTest, AllFourKindsFromTheDemoDatabaseReachTheReviewPage)
{
    SKIP_WITHOUT_HELPERS();
    OpenMain();
    FillDemoSource(KIND_ADDR | KIND_DATE | KIND_TASK | KIND_NOTE);
    Click("btnNext");
    WaitForLoad();

    EXPECT_TRUE(seams::ShownMessages().empty());
    // Page 1 follows the source page; reaching it means every chosen kind loaded.
    ASSERT_EQ(main->GetCurrentPage(), 1);
    EXPECT_EQ(main->GetAddrUtil()->GetRecordCount(), 40u);
    EXPECT_EQ(main->GetDateUtil()->GetRecordCount(), 15u);
    EXPECT_GE(main->GetTaskUtil()->GetRecordCount(), 15u);
    EXPECT_EQ(main->GetNoteUtil()->GetRecordCount(), 15u);
    // Their content is the review page's grouping pass, tested with the pages.
    for (CxList* list :
         {main->GetAddrDupList(), main->GetDateDupList(), main->GetTaskDupList(), main->GetNoteDupList()})
        EXPECT_NE(list, nullptr);
}

// The helpers run in the program folder; a PAD path typed relative to the user's own folder must still
// name the database there.
TEST_F(LoadTest, ARelativePadPathIsTakenInTheCurrentFolder)
{
    SKIP_WITHOUT_HELPERS();
    const QFileInfo pad(QString::fromStdString(DemoPad()));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(pad.dir().absolutePath() + QStringLiteral("/..")));
    OpenMain();
    FillSource((pad.dir().dirName() + QStringLiteral("/") + pad.fileName()).toStdString(), kDemoUser, kDemoPassword,
               KIND_ADDR | KIND_NOTE);
    Click("btnNext");
    WaitForLoad();
    // Restores the folder before the assertions, so an ASSERT that returns early cannot leave it
    // changed.
    QDir::setCurrent(before);

    EXPECT_TRUE(seams::ShownMessages().empty());
    ASSERT_EQ(main->GetCurrentPage(), 1);
    EXPECT_EQ(main->GetAddrUtil()->GetRecordCount(), 40u);
    EXPECT_EQ(main->GetNoteUtil()->GetRecordCount(), 15u);
}

TEST_F(LoadTest, AWrongPasswordShowsTheFailureMessageAndStays)
{
    SKIP_WITHOUT_HELPERS();
    OpenMain();
    FillSource(DemoPad(), kDemoUser, "not the password", KIND_ADDR | KIND_NOTE);
    Click("btnNext");
    WaitForLoad();

    ASSERT_EQ(seams::ShownMessages().size(), 1u);
    // One reason, with every kind it stopped.
    EXPECT_EQ(seams::ShownMessages()[0].text.toStdString(),
              std::string(kLoadFailed) + "\n\nContacts, Notes: Login failed: unknown user or wrong password.");
    EXPECT_EQ(main->GetCurrentPage(), 0);
    EXPECT_EQ(main->GetAddrUtil()->GetRecordCount(), 0u);
}

TEST_F(LoadTest, OneFailedKindFailsTheLoadButTheOthersStillLoad)
{
    SKIP_WITHOUT_HELPERS();
    OpenMain();
    // Runs for each kind before its load. Only contacts get a helper name that does not exist, so
    // notes still use the real helper.
    CleanupSession::SetBeforeLoadHook([](CxACTBaseUtil& util) {
        if (util.GetKind() == ACTKind::Addr)
            util.SetHelperName("velloran-no-such-helper");
    });
    FillDemoSource(KIND_ADDR | KIND_NOTE);
    Click("btnNext");
    WaitForLoad();

    EXPECT_EQ(main->GetCurrentPage(), 0);
    ASSERT_EQ(seams::ShownMessages().size(), 1u);
    std::string reason = platform::systemErrorText(ENOENT);
    // Trailing dots and whitespace are cut from the system's error text, because the expected
    // message adds its own final period.
    while (!reason.empty() && (reason.back() == '.' || std::isspace(static_cast<unsigned char>(reason.back()))))
        reason.pop_back();
    EXPECT_EQ(seams::ShownMessages()[0].text.toStdString(),
              std::string(kLoadFailed) + "\n\nContacts: The helper velloran-no-such-helper" +
                  platform::kExecutableSuffix + " cannot be started: " + reason + ".");
    // Notes loaded although the failed contacts keep the wizard on page 0.
    EXPECT_EQ(main->GetNoteUtil()->GetRecordCount(), 15u);
}

TEST_F(LoadTest, AHangingHelperDoesNotFreezeTheWindow)
{
    OpenMain();
    GetHelperRunner(ACTKind::Addr).SetWaitTimeout(800);
    CleanupSession::SetBeforeLoadHook([](CxACTBaseUtil& util) { util.SetHelperName(VELLORAN_HANG_HELPER); });
    FillSource("/db/Hang.pad", "Ann", "pw", KIND_ADDR);

    int ticks = 0;
    QTimer ticker;
    // The timer counts event-loop turns every 20 ms. At least 10 ticks over a wait of 800 ms or
    // more shows the window kept handling events during the load.
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    QElapsedTimer clock;
    clock.start();
    Click("btnNext");
    // Timed up to the end of Next alone, which must return before the helper's 800 ms timeout.
    const qint64 nextTook = clock.elapsed();
    WaitForLoad();
    const qint64 elapsed = clock.elapsed();

    EXPECT_LT(nextTook, 800) << "Next does not wait for the load";
    EXPECT_GE(elapsed, 800) << "the runner waited for the helper";
    EXPECT_LT(elapsed, 3500) << "and gave up after its time-out";
    EXPECT_GE(ticks, 10) << "the window kept handling its events meanwhile";
    EXPECT_EQ(main->GetCurrentPage(), 0);
    ASSERT_EQ(seams::ShownMessages().size(), 1u);
    EXPECT_EQ(seams::ShownMessages()[0].text.toStdString(),
              std::string(kLoadFailed) + "\n\nContacts: The helper " VELLORAN_HANG_HELPER +
                  platform::kExecutableSuffix + " did not finish within 1 second; it may still be running.");
}

// While a load runs the wizard stays where it is, showing that it loads: neither the user's clicks and keys
// nor a page asked for in code move it, and no second load starts.
TEST_F(LoadTest, NothingMovesTheWizardWhileALoadRuns)
{
    OpenMain();
    GetHelperRunner(ACTKind::Addr).SetWaitTimeout(800);
    // Counts the hook's calls. Exactly one proves that no input started a second load.
    std::atomic<int> loads{0};
    CleanupSession::SetBeforeLoadHook([&loads](CxACTBaseUtil& util) {
        ++loads;
        util.SetHelperName(VELLORAN_HANG_HELPER);
    });
    FillSource("/db/Hang.pad", "Ann", "pw", KIND_ADDR);
    Click("btnNext");
    ASSERT_TRUE(main->GetSourcePage()->IsLoading());

    const std::string loading = "Loading ACT! information, please wait ...";
    EXPECT_EQ(Child<QLabel>(main, "lblStep")->text().toStdString(), loading);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Each of the following tries to move the wizard or change its input during the load: a second
    // Next, keys in the user box, SetPage in code, and Exchange(true), which must refuse.
    Click("btnNext");
    QTest::keyClick(Child<QLineEdit>(main, "edtACTUserName"), Qt::Key_X);
    QTest::keyClick(Child<QLineEdit>(main, "edtACTUserName"), Qt::Key_Return);
    main->SetPage(2);
    main->SetPage(0);
    EXPECT_FALSE(main->GetSourcePage()->Exchange(true));
    // The user name is unchanged, so the typed X never reached the box.
    EXPECT_EQ(Child<QLineEdit>(main, "edtACTUserName")->text().toStdString(), "Ann");
    EXPECT_EQ(main->GetCurrentPage(), 0);
    EXPECT_EQ(Child<QLabel>(main, "lblStep")->text().toStdString(), loading);
    EXPECT_TRUE(main->GetSourcePage()->IsLoading());

    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(main->GetCurrentPage(), 0);
    EXPECT_EQ(seams::ShownMessages().size(), 1u);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Input reaches the page again.
    QTest::keyClick(Child<QLineEdit>(main, "edtACTUserName"), Qt::Key_X);
    // Once the load ends, the same key reaches the box.
    EXPECT_EQ(Child<QLineEdit>(main, "edtACTUserName")->text().toStdString(), "Annx");
}

// Closing frees what the load is working on: both windows refuse while it runs, and the close asked
// for happens once it is over.
TEST_F(LoadTest, ClosingDuringALoadWaitsForItsEndAndThenCloses)
{
    OpenMain();
    GetHelperRunner(ACTKind::Addr).SetWaitTimeout(1500);
    CleanupSession::SetBeforeLoadHook([](CxACTBaseUtil& util) { util.SetHelperName(VELLORAN_HANG_HELPER); });
    FillSource("/db/Hang.pad", "Ann", "pw", KIND_ADDR);

    bool waitSeen = false;
    // The flags start opposite to their expected values, so the test fails if the timer never
    // runs.
    bool waitClosed = true;
    bool mainClosed = true;
    // Fires 500 ms into the 1500 ms hang. It sends a close request to the wait window and records
    // whether it was accepted, then asks the main window to close.
    QTimer::singleShot(500, [&] {
        if (CxCommWaitWindow* wait = CurrentWaitWindow()) {
            waitSeen = true;
            QCloseEvent request;
            QCoreApplication::sendEvent(wait, &request);
            waitClosed = request.isAccepted();
        }
        mainClosed = main->close();
    });
    bool mainAtTheEnd = false;
    std::size_t messagesAtTheEnd = 0;
    // Records, at the end of the load, whether the main window still exists and how many messages
    // had been shown.
    QObject::connect(main->GetSourcePage(), &TfmACTSource::loadFinished, [&] {
        mainAtTheEnd = !main.isNull();
        messagesAtTheEnd = seams::ShownMessages().size();
    });
    Click("btnNext");
    // Waits up to 10 seconds for the close that was put off until the load ended to destroy the
    // main window, which nulls the QPointer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return main.isNull(); }, 10000));

    EXPECT_TRUE(waitSeen);
    EXPECT_FALSE(waitClosed);
    EXPECT_FALSE(mainClosed);
    EXPECT_TRUE(mainAtTheEnd) << "the load ran to its end";
    EXPECT_EQ(messagesAtTheEnd, 1u) << "and reported it";
}

} // namespace
