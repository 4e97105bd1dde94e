#pragma once

#include <QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>

class QWidget;
class WorkProgress;

// Long work (a load, a submit) as a job: it runs on a worker thread under the wait window while the GUI
// thread goes on with its own event loop, painting and ticking the wait window but taking no user input
// (except in a modal dialog, which must stay answerable). What the work reports, and then its end, come
// back by signal on the GUI thread, in order; whoever started the job goes on from `finished`.
//
// Cancel asks the work to stop through its WorkProgress (CancelRequested); the work decides where it can
// stop short, and the job still ends with `finished`. Only a job started as Stoppable::Yes offers the user
// to cancel (a Cancel button on the wait window, and Esc): the similar-records pass, which leaves nothing
// half done. The session's load and deletion never stop short: a deletion stopped half-way would leave
// records whose fate nobody knows, so their wait window has no button and refuses to close (closing the
// main window waits for the work).
class WorkJob : public QObject
{
    Q_OBJECT
public:
    using Work = std::function<void(WorkProgress&)>;
    // Whether the user may cancel the work from the wait window.
    enum class Stoppable
    {
        No,
        Yes
    };

    explicit WorkJob(QObject* parent = nullptr);
    // Waits for a work still running: its thread may not outlive the job.
    ~WorkJob() override;

    // GUI thread. Starts `work` on the worker thread under the wait window over `owner`, which shows the
    // texts and follows the progress files the work names; `owner` must outlive the run. False, with
    // nothing started, while a run is under way.
    bool Start(QWidget* owner, Work work, Stoppable stoppable = Stoppable::No);
    // From the start until `finished` is emitted.
    bool IsRunning() const { return m_running.load(); }
    // Any thread. Asks the running work to stop where it can; nothing while none runs.
    void Cancel() { m_cancel = m_running.load(); }

signals:
    // A log line of the work (may be empty) and its share of the whole (0-100; negative: unchanged).
    void reported(const std::string& line, int percent);
    // After every report, the wait window stopped and input let through again. `error` is what the work
    // threw, null when it returned.
    void finished(std::exception_ptr error);

private:
    class Progress;
    class Thread;

    // GUI thread, queued by the worker after its last report.
    void End(std::exception_ptr error);

    std::unique_ptr<Thread> m_thread;
    std::unique_ptr<QObject> m_inputDropper;
    std::atomic<bool> m_running = false;
    std::atomic<bool> m_cancel = false;
};
