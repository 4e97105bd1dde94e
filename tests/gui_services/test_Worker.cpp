#include "GuiTestUtil.h"

#include "gui/services/CxCommWaitWindow.h"
#include "gui/services/Worker.h"

#include "core/WorkProgress.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs the test's own event loop, as the program runs its one loop, until the job has finished: the
// work's reports and end must reach the GUI thread from there, without a loop of the job's own. False
// when the job did not finish in time.
bool RunUntilFinished(WorkJob& job, int timeoutMs = 10000)
{
    QEventLoop loop;
    bool finished = false;
    const auto connection = QObject::connect(&job, &WorkJob::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (job.IsRunning())
        loop.exec();
    QObject::disconnect(connection);
    return finished;
}

// What the work's steps would put up on the wait window need a widget to stand over.
class WorkJobTest : public ::testing::Test
{
protected:
    QWidget owner;
    WorkJob job;
};

TEST_F(WorkJobTest, RunsTheWorkOnAnotherThreadAndFinishesWhenItIsDone)
{
    const auto gui = std::this_thread::get_id();
    std::thread::id seen;
    std::atomic<bool> done{false};
    ASSERT_TRUE(job.Start(&owner, [&](WorkProgress&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        seen = std::this_thread::get_id();
        done = true;
    }));
    EXPECT_TRUE(job.IsRunning());
    EXPECT_FALSE(done) << "Start does not wait for the work";
    ASSERT_TRUE(RunUntilFinished(job));
    EXPECT_TRUE(done);
    EXPECT_NE(seen, gui);
    EXPECT_FALSE(job.IsRunning());
}

TEST_F(WorkJobTest, ReportsArriveInOrderOnTheGuiThreadFromItsOwnLoopBeforeTheEnd)
{
    struct Arrival
    {
        std::string line;
        int percent;
        bool onGuiThread;
        int loopLevel;
    };
    std::vector<Arrival> arrivals;
    std::size_t arrivedBeforeEnd = 0;
    QObject::connect(&job, &WorkJob::reported, [&](const std::string& line, int percent) {
        arrivals.push_back(
            {line, percent, QThread::currentThread() == qApp->thread(), QThread::currentThread()->loopLevel()});
    });
    QObject::connect(&job, &WorkJob::finished, [&] { arrivedBeforeEnd = arrivals.size(); });

    constexpr int kReports = 300;
    ASSERT_TRUE(job.Start(&owner, [](WorkProgress& progress) {
        for (int i = 0; i < kReports; ++i)
            progress.Report("line " + std::to_string(i), i % 2 ? -1 : i / 3);
    }));
    ASSERT_TRUE(RunUntilFinished(job));

    ASSERT_EQ(arrivals.size(), static_cast<std::size_t>(kReports));
    EXPECT_EQ(arrivedBeforeEnd, arrivals.size()) << "every report comes before the end";
    for (int i = 0; i < kReports; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(arrivals[i].line, "line " + std::to_string(i));
        EXPECT_EQ(arrivals[i].percent, i % 2 ? -1 : i / 3);
        EXPECT_TRUE(arrivals[i].onGuiThread);
        // The test's loop only: a loop of the job's own inside it would make this 2.
        EXPECT_EQ(arrivals[i].loopLevel, 1);
    }
}

TEST_F(WorkJobTest, TheWorksExceptionReachesTheEndOnTheGuiThread)
{
    struct End
    {
        bool onGuiThread;
        std::string what; // empty: no exception
    };
    std::vector<End> ends;
    QObject::connect(&job, &WorkJob::finished, [&](std::exception_ptr error) {
        End end{QThread::currentThread() == qApp->thread(), {}};
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::runtime_error& thrown) {
                end.what = thrown.what();
            } catch (...) {
                end.what = "another exception";
            }
        }
        ends.push_back(end);
    });

    ASSERT_TRUE(job.Start(&owner, [](WorkProgress&) { throw std::runtime_error("helper vanished"); }));
    ASSERT_TRUE(RunUntilFinished(job));
    // And the next run is not disturbed by it.
    ASSERT_TRUE(job.Start(&owner, [](WorkProgress&) {}));
    ASSERT_TRUE(RunUntilFinished(job));

    ASSERT_EQ(ends.size(), 2u);
    EXPECT_TRUE(ends[0].onGuiThread);
    EXPECT_EQ(ends[0].what, "helper vanished");
    EXPECT_TRUE(ends[1].onGuiThread);
    EXPECT_EQ(ends[1].what, "");
}

TEST_F(WorkJobTest, TheWaitWindowStandsOverTheOwnerUntilTheEnd)
{
    QWidget* ownerWhileReporting = nullptr;
    QString textWhileReporting;
    bool waitUpAtTheEnd = true;
    QObject::connect(&job, &WorkJob::reported, [&] {
        if (CxCommWaitWindow* wait = CurrentWaitWindow()) {
            ownerWhileReporting = wait->owner();
            textWhileReporting = wait->message();
        }
    });
    QObject::connect(&job, &WorkJob::finished, [&] { waitUpAtTheEnd = CurrentWaitWindow() != nullptr; });

    ASSERT_TRUE(job.Start(&owner, [](WorkProgress& progress) {
        progress.Step("Loading ACT! Notes...");
        progress.Report("", -1);
    }));
    ASSERT_TRUE(RunUntilFinished(job));
    EXPECT_EQ(ownerWhileReporting, &owner);
    EXPECT_EQ(textWhileReporting, QStringLiteral("Loading ACT! Notes..."));
    EXPECT_FALSE(waitUpAtTheEnd);
}

// Cancel reaches the work through its progress; the job still ends by `finished`, and the next run starts
// without the old request.
TEST_F(WorkJobTest, CancelAsksTheWorkToStopAndTheNextRunStartsAfresh)
{
    std::atomic<bool> started{false};
    std::atomic<int> rounds{0};
    const auto untilCancelled = [&](WorkProgress& progress) {
        started = true;
        while (!progress.CancelRequested() && rounds < 100000) {
            ++rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    job.Cancel(); // nothing runs: no request is kept
    ASSERT_TRUE(job.Start(&owner, untilCancelled));
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 5000));
    job.Cancel();
    ASSERT_TRUE(RunUntilFinished(job));
    EXPECT_LT(rounds.load(), 100000) << "the work saw the request";

    bool sawRequest = true;
    ASSERT_TRUE(job.Start(&owner, [&](WorkProgress& progress) { sawRequest = progress.CancelRequested(); }));
    ASSERT_TRUE(RunUntilFinished(job));
    EXPECT_FALSE(sawRequest);
}

// Only work started as stoppable offers the user to stop it: its wait window has a Cancel button, which a
// click or Esc presses while every other input is dropped; the load and the deletion have neither.
TEST_F(WorkJobTest, OnlyAStoppableJobsWaitWindowCancelsByButtonOrEscape)
{
    enum class Press
    {
        Click,
        Escape
    };
    const struct
    {
        const char* name;
        WorkJob::Stoppable stoppable;
        Press press;
        bool cancels;
    } cases[] = {
        {"stoppable, click", WorkJob::Stoppable::Yes, Press::Click, true},
        {"stoppable, Esc", WorkJob::Stoppable::Yes, Press::Escape, true},
        {"not stoppable, Esc", WorkJob::Stoppable::No, Press::Escape, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> started{false};
        std::atomic<bool> release{false};
        std::atomic<bool> sawRequest{false};
        ASSERT_TRUE(job.Start(
            &owner,
            [&](WorkProgress& progress) {
                started = true;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!release && !progress.CancelRequested() && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                sawRequest = progress.CancelRequested();
            },
            c.stoppable));
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 5000));
        CxCommWaitWindow* wait = CurrentWaitWindow();
        ASSERT_NE(wait, nullptr);
        QPushButton* cancel = wait->cancelButton();
        EXPECT_EQ(cancel != nullptr, c.cancels);
        if (cancel) {
            EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
            EXPECT_TRUE(wait->rect().contains(cancel->geometry())) << "the button is not cut off";
        } else {
            EXPECT_EQ(wait->size(), QSize(CxCommWaitWindow::kWidth, CxCommWaitWindow::kHeight));
        }
        if (c.press == Press::Click && cancel)
            QTest::mouseClick(cancel, Qt::LeftButton);
        else
            QTest::keyClick(wait, Qt::Key_Escape);
        if (cancel) {
            EXPECT_FALSE(cancel->isEnabled()) << "a second press asks nothing more";
        }
        // The work that cannot stop ends on its own.
        if (!c.cancels)
            QTimer::singleShot(50, [&] { release = true; });
        ASSERT_TRUE(RunUntilFinished(job));
        EXPECT_EQ(sawRequest.load(), c.cancels);
        EXPECT_EQ(CurrentWaitWindow(), nullptr);
    }
}

TEST_F(WorkJobTest, ASecondStartWhileTheFirstRunsIsRefused)
{
    std::atomic<bool> release{false};
    std::atomic<int> runs{0};
    ASSERT_TRUE(job.Start(&owner, [&](WorkProgress&) {
        ++runs;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }));
    EXPECT_FALSE(job.Start(&owner, [&](WorkProgress&) { ++runs; }));
    release = true;
    ASSERT_TRUE(RunUntilFinished(job));
    EXPECT_EQ(runs, 1);
}

TEST_F(WorkJobTest, TimersKeepFiringWhileTheWorkRuns)
{
    std::atomic<int> ticks{0};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);

    // The work waits for the GUI thread's timer: it ends only when the GUI thread keeps running.
    std::atomic<bool> sawTicks{false};
    ASSERT_TRUE(job.Start(&owner, [&](WorkProgress&) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (ticks < 5 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        sawTicks = ticks >= 5;
    }));
    ASSERT_TRUE(RunUntilFinished(job));
    EXPECT_TRUE(sawTicks);
}

TEST_F(WorkJobTest, InputArrivingDuringTheWorkIsDroppedNotReplayedAfterwards)
{
    QLineEdit edit;
    edit.show();
    // Made here: an input event needs the GUI thread's input devices.
    auto keyX = [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"); };

    QKeyEvent* duringWork = keyX();
    ASSERT_TRUE(job.Start(&owner, [&](WorkProgress&) { QCoreApplication::postEvent(&edit, duringWork); }));
    ASSERT_TRUE(RunUntilFinished(job));
    EXPECT_EQ(edit.text(), "");

    // Afterwards input reaches the window again.
    QCoreApplication::postEvent(&edit, keyX());
    EXPECT_TRUE(guitest::WaitFor([&] { return edit.text() == "x"; }, 2000));
}

// A box raised while the work runs (the error box of an exception in an event handler, say) must take
// its answer, or the program would wait for it forever.
TEST_F(WorkJobTest, AMessageBoxRaisedDuringTheWorkCanBeAnswered)
{
    const struct
    {
        const char* name;
        void (*answer)(QMessageBox& box);
    } cases[] = {
        {"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
        {"click", [](QMessageBox& box) { QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton); }},
    };
    for (const auto& c : cases) {
        std::atomic<bool> answered{false};
        QTimer::singleShot(0, [&] {
            QMessageBox box(QMessageBox::Critical, "Velloran", "Something went wrong.", QMessageBox::Ok);
            QTimer::singleShot(50, &box, [&box, &c] { c.answer(box); });
            // Should the input not get through, the box still goes, and the test fails below.
            QTimer::singleShot(3000, &box, [&box] { box.done(-1); });
            answered = box.exec() != -1;
        });
        ASSERT_TRUE(job.Start(&owner, [&](WorkProgress&) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!answered && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }));
        ASSERT_TRUE(RunUntilFinished(job));
        EXPECT_TRUE(answered) << c.name;
    }
}

// The window that owns a job may go while its work runs (a test's fixture, the end of the program): the
// work is waited for, and neither the wait window nor the dropping of input outlives the job.
TEST_F(WorkJobTest, AJobDestroyedWhileItsWorkRunsWaitsForItAndLeavesNothingBehind)
{
    auto doomed = std::make_unique<WorkJob>();
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    ASSERT_TRUE(doomed->Start(&owner, [&](WorkProgress&) {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        done = true;
    }));
    ASSERT_TRUE(guitest::WaitFor([&] { return started.load(); }));
    doomed.reset();
    EXPECT_TRUE(done);
    EXPECT_EQ(CurrentWaitWindow(), nullptr);

    QLineEdit edit;
    edit.show();
    QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    EXPECT_TRUE(guitest::WaitFor([&] { return edit.text() == "x"; }, 2000));
}

} // namespace
