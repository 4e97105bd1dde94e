#include "Worker.h"

#include "CxCommWaitWindow.h"
#include "WaitWindow.h"

#include "core/WorkProgress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <thread>
#include <utility>

namespace {

// While work runs the wizard must not act on a click or a key: a click made during a long load would
// act on the page the load leaves behind. While installed, input is dropped, except input for a modal
// dialog (a message box raised meanwhile, an error box): that one must be answerable, or the program
// would wait for it forever; and input for the wait window, whose Cancel button stops work that can stop.
class InputDropper : public QObject
{
public:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        return event->isInputEvent() && !ForModalWindow(receiver);
    }

private:
    static bool ForModalWindow(QObject* receiver)
    {
        QWidget* widget = qobject_cast<QWidget*>(receiver);
        if (!widget) {
            // Input reaches a window first, then its widgets.
            if (auto* window = qobject_cast<QWindow*>(receiver)) {
                for (QWidget* topLevel : QApplication::topLevelWidgets())
                    if (topLevel->windowHandle() == window)
                        widget = topLevel;
            }
        }
        if (!widget)
            return false;
        if (qobject_cast<const CxCommWaitWindow*>(widget->window()))
            return true;
        const auto* dialog = qobject_cast<const QDialog*>(widget->window());
        return dialog && dialog->isModal();
    }
};

// Each step's text stays up a moment before the helper starts, so that the user can read it.
constexpr auto kPauseAfterStep = std::chrono::milliseconds(200);

} // namespace

// Worker thread: the wait window takes its calls from any thread; reports go to the job by queued call.
class WorkJob::Progress : public WorkProgress
{
public:
    explicit Progress(WorkJob* job) : m_job(job) {}

    void Step(const char* text) override
    {
        SetWaitWindowText(text);
        std::this_thread::sleep_for(kPauseAfterStep);
    }
    void WatchFile(const std::string& path) override { SetWaitWindowFile(path.c_str()); }
    void Report(const std::string& line, int percent) override
    {
        // Queued calls from one thread to one receiver arrive in order, and the end is queued last.
        QMetaObject::invokeMethod(
            m_job, [job = m_job, line, percent] { emit job->reported(line, percent); }, Qt::QueuedConnection);
    }
    bool CancelRequested() const override { return m_job->m_cancel; }

private:
    WorkJob* m_job;
};

class WorkJob::Thread : public QThread
{
public:
    Thread(WorkJob* job, Work work) : m_job(job), m_work(std::move(work)) {}

protected:
    void run() override
    {
        std::exception_ptr error;
        try {
            Progress progress(m_job);
            m_work(progress);
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            m_job, [job = m_job, error] { job->End(error); }, Qt::QueuedConnection);
    }

private:
    WorkJob* m_job;
    Work m_work;
};

WorkJob::WorkJob(QObject* parent) : QObject(parent), m_inputDropper(std::make_unique<InputDropper>()) {}

WorkJob::~WorkJob()
{
    if (m_thread)
        m_thread->wait();
    if (m_running) {
        QCoreApplication::instance()->removeEventFilter(m_inputDropper.get());
        StopWaitWindow();
    }
}

bool WorkJob::Start(QWidget* owner, Work work, Stoppable stoppable)
{
    if (m_running)
        return false;
    m_cancel = false;
    m_running = true;
    QCoreApplication::instance()->installEventFilter(m_inputDropper.get());
    std::function<void()> cancel;
    if (stoppable == Stoppable::Yes)
        cancel = [job = QPointer<WorkJob>(this)] {
            if (job)
                job->Cancel();
        };
    StartWaitWindow(owner, std::move(cancel));
    m_thread = std::make_unique<Thread>(this, std::move(work));
    m_thread->start();
    return true;
}

void WorkJob::End(std::exception_ptr error)
{
    // The worker has nothing left to do but return.
    m_thread->wait();
    m_thread.reset();
    QCoreApplication::instance()->removeEventFilter(m_inputDropper.get());
    StopWaitWindow();
    m_running = false;
    emit finished(error);
}
