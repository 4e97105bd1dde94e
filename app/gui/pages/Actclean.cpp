/*
 * A wizard page that deletes the ticked records and logs each one. Exchange(false) clears the log,
 * locks the Back link and starts tmStart. About a second later tmStartTimer calls RunCleaning,
 * which takes the review's plan and hands it to m_submit; the job calls CleanupSession::Delete,
 * and its reported lines and percentages reach the log and the bar. When the job ends,
 * CleaningDone logs every record with its outcome and a summary, writes the log through the
 * session, shows the outcome and calls EndRun. Lines are collected in m_pendingLog for the edit
 * and in m_logText for the written copy. FlushLog moves the collected lines into memLog in one
 * insertion.
 */
#include "gui/pages/Actclean.h"

#include "gui/pages/RecordText.h"
#include "gui/services/Diagnostics.h"
#include "gui/services/LinkLabel.h"
#include "gui/services/Seams.h"

#include "ACT/CxACTAddr.h"
#include "ACT/CxACTDate.h"
#include "ACT/CxACTNote.h"
#include "ACT/CxACTTask.h"
#include "core/Settings.h"
#include "core/DateText.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStringList>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

constexpr int kClientWidth = 792;
constexpr int kClientHeight = 366;
// The wait between Exchange(false) and the run. The timer repeats by default, so tmStartTimer
// stops it first to make it fire only once.
constexpr int kStartDelayMs = 1000;

// Frames the log: it comes after the header line and before the summary.
const char* const kSeparator = "================================================================================";
// Gives a blank line. AddLine turns this CR LF into one line feed and then adds its own, so the
// log gets "\n\n".
const char* const kLineBreak = "\r\n";

// The share of the bar that the plan of the ticked records takes; the session's work fills it up to the
// share it reports last, and the log of the records the rest.
constexpr int kPlannedPercent = 10;

// A date with its time, as the calendar's lists show them; "N/A" for no date.
std::string WhenText(double date)
{
    // Any value below 0.001, 0 among them, counts as no date.
    return date < 0.001 ? std::string("N/A") : DateTimeText(date);
}

// A note on one log line: each line break becomes a blank.
std::string OneLine(const char* text)
{
    std::string line;
    // A null note reads as empty. In a CR LF pair the CR is skipped and the LF becomes the blank,
    // so "a\r\nb" gives "a b" and not "a  b". A lone CR or LF each becomes one blank.
    for (const char* at = text ? text : ""; *at; ++at) {
        if (*at == '\r' && at[1] == '\n')
            continue;
        line += *at == '\r' || *at == '\n' ? ' ' : *at;
    }
    return line;
}

// "Contacts: 3 deleted, 1 not deleted" per kind with ticked records, for the messages after a run.
QString OutcomeLines(const DeletionOutcome& outcome)
{
    QStringList lines;
    for (const RecordKind kind : kAllRecordKinds) {
        const KindDeletion& run = outcome.kinds[kind];
        // A kind with no items (none ticked, or none reached) gets no line at all.
        if (run.items.empty())
            continue;
        QStringList parts;
        for (const DeletionResult result :
             {DeletionResult::Deleted, DeletionResult::NotDeleted, DeletionResult::Unknown}) {
            const int count = run.Count(result);
            // "deleted" is shown even at 0; the other results appear only when they occurred. A
            // kind with 2 not deleted and nothing else reads "0 deleted, 2 not deleted", in
            // DeletionResultWord's words.
            if (count > 0 || result == DeletionResult::Deleted)
                parts.append(QStringLiteral("%1 %2").arg(count).arg(QLatin1String(DeletionResultWord(result))));
        }
        lines.append(QStringLiteral("    %1: %2").arg(QLatin1String(KindInfo(kind).title), parts.join(QStringLiteral(", "))));
    }
    // Empty when no kind had items; EndRun tests for that before it adds the outcome block to the
    // report.
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TfmACTClean::TfmACTClean(CleanupSession* session, QWidget* parent) : QWidget(parent), m_pSession(session)
{
    setObjectName(QStringLiteral("fmACTClean"));
    resize(kClientWidth, kClientHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 6);
    layout->setSpacing(6);

    memLog = new QPlainTextEdit(this);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    memLog->setTabChangesFocus(true);
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    memLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab stops every eight characters, as in a plain edit control.
    memLog->setTabStopDistance(8 * memLog->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    memLog->setAccessibleName(QStringLiteral("Log"));
    memLog->setAccessibleDescription(
        QStringLiteral("Every record handed to ACT! for deletion, with what became of it"));
    // Stretch 1: the log takes all the height that the bar and the link row leave.
    layout->addWidget(memLog, 1);

    pbDel = new QProgressBar(this);
    pbDel->setObjectName(QStringLiteral("pbDel"));
    pbDel->setRange(0, 100);
    pbDel->setValue(0);
    pbDel->setTextVisible(true);
    pbDel->setAccessibleName(QStringLiteral("Progress"));
    layout->addWidget(pbDel);

    auto* row = new QHBoxLayout;
    lblBack = new LinkLabel(QStringLiteral("Back to First Step"), QColor(0x00, 0x00, 0xFF), this);
    lblBack->setObjectName(QStringLiteral("lblBack"));
    lblBack->setAccessibleDescription(QStringLiteral("Back to the login, to check the database again"));
    connect(lblBack, &LinkLabel::activated, this, &TfmACTClean::lblBackClick);
    row->addWidget(lblBack);
    row->addStretch(1);
    layout->addLayout(row);

    // Repeating by default: tmStartTimer stops it before anything else, and hideEvent stops it
    // when the page is left before it fires.
    tmStart = new QTimer(this);
    tmStart->setObjectName(QStringLiteral("tmStart"));
    tmStart->setInterval(kStartDelayMs);
    connect(tmStart, &QTimer::timeout, this, &TfmACTClean::tmStartTimer);
    // An empty line only moves the bar. Each line is flushed at once, so the edit shows the job's
    // progress while it runs. A negative percent leaves the bar as it is (SetProgress).
    connect(&m_submit, &WorkJob::reported, this, [this](const std::string& line, int percent) {
        if (!line.empty()) {
            AddLogLine(line.c_str());
            FlushLog();
        }
        SetProgress(percent);
    });
    // The job's end arrives with its exception, or a null pointer when it ran through.
    connect(&m_submit, &WorkJob::finished, this, &TfmACTClean::CleaningDone);
}

bool TfmACTClean::Exchange(bool save)
{
    // The page has nothing to save: going on from it always succeeds.
    if (save)
        return true;
    memLog->clear();
    m_pendingLog.clear();
    m_logText.clear();
    AddLogLine("Start deleting duplicate records ...");
    AddLogLine(kSeparator);
    AddLogLine(kLineBreak);
    FlushLog();
    // The counters feed the getters and count only the records logged as deleted in this run.
    m_nAddrDeleted = m_nDateDeleted = m_nTaskDeleted = m_nNoteDeleted = 0;
    // Going back while the run is pending or under way would let the next load free the records it
    // works on; the link waits for the end of the run.
    m_bRunning = true;
    lblBack->setEnabled(false);
    // The run begins at the timer's tick, not here, so the page is drawn before the work starts.
    tmStart->start();
    pbDel->setValue(0);
    return true;
}

void TfmACTClean::tmStartTimer()
{
    // workStarted goes out before the plan is read, so that the data stays while the run uses it.
    tmStart->stop();
    emit workStarted();
    // Code that throws while m_bRunning is still true, such as Plan or m_submit.Start, ends the
    // run through EndRun. That logs the failure, unlocks the link and shows the report.
    std::exception_ptr failure;
    try {
        RunCleaning();
    } catch (...) {
        // What the end of a run threw is not this run's to report again.
        if (!m_bRunning)
            throw;
        failure = std::current_exception();
    }
    if (failure)
        EndRun(failure);
}

// The order matters: the failure is logged first, then the link and workEnded free the page, and
// the blocking bug report comes only after that.
void TfmACTClean::EndRun(std::exception_ptr failure)
{
    if (failure) {
        LogFailure("Deleting the duplicate items", failure);
        FlushLog();
    }
    m_bRunning = false;
    lblBack->setEnabled(true);
    emit workEnded();
    if (failure) {
        // The report of the error says first what the user needs to know of the data.
        QString text = QStringLiteral("The deletion stopped with an unexpected error.");
        const QString outcomes = OutcomeLines(m_outcome);
        // The outcome of each kind shows what the helpers had done before the error, as far as
        // m_outcome recorded it.
        if (!outcomes.isEmpty())
            text += QStringLiteral("\n\nWhat became of the ticked records:\n") + outcomes;
        if (!m_outcome.backupFolder.empty())
            text += QStringLiteral("\n\nThe backup of the records to delete is in\n%1\ndeletions.csv there lists "
                                   "each record with what became of it.")
                        .arg(QString::fromStdString(m_outcome.backupFolder));
        else
            text += QStringLiteral("\n\nNo backup was made, and no record was handed to the helpers.");
        ShowBugReport(window(), text);
    }
}

void TfmACTClean::lblBackClick()
{
    // The link is disabled for the run as well; this check also covers an activation that comes in
    // anyway.
    if (m_bRunning)
        return;
    emit backRequested();
}

void TfmACTClean::RunCleaning()
{
    // A fresh outcome, so nothing of an earlier run is logged or reported again.
    m_outcome = DeletionOutcome();
    // The ticks the review page committed, of the chosen kinds.
    m_plan = m_pSession->GetReview().Plan(AppSettings.AppFlag);
    // The bar shows kPlannedPercent as soon as the plan is taken, before the job reports anything.
    SetProgress(kPlannedPercent);

    if (m_plan.Empty()) {
        // Nothing ticked: the run ends here, with no job. The log gets a summary with every count
        // at 0, the bar goes to 100 and the link is unlocked.
        CleaningDone(nullptr);
        return;
    }
    // The helpers run for minutes on large databases: off the GUI thread, so the windows stay drawn.
    m_submit.Start(parentWidget(), [this](WorkProgress& progress) { m_pSession->Delete(m_plan, progress, m_outcome); });
}

void TfmACTClean::CleaningDone(std::exception_ptr error)
{
    // Everything the end of the run does is caught and handed to EndRun, so the link is always
    // unlocked and workEnded is always sent, even when logging or writing fails.
    std::exception_ptr failure;
    try {
        // The outcome is marked as failed before it is logged, so the log and the written copy
        // both show the run's end.
        if (error)
            m_outcome.Fail("The run ended with an unexpected error.");
        LogRecordsAndSummary();
        SetProgress(100);
        std::string logError;
        // The log is written even after a failure. If writing fails, the reason goes into the
        // page's log only, since m_logText has been handed over by then.
        if (!m_pSession->WriteLog(m_logText, logError)) {
            AddMessageLine(logError);
            FlushLog();
        }
        // The job's error is thrown again here, so EndRun reports it with the bug report instead
        // of the outcome message.
        if (error)
            std::rethrow_exception(error);
        ShowRunOutcome();
    } catch (...) {
        failure = std::current_exception();
    }
    EndRun(failure);
}

void TfmACTClean::ShowRunOutcome()
{
    // A failed backup takes precedence: in that case nothing was submitted, so no record counts
    // are shown.
    if (!m_outcome.backupFailure.empty()) {
        QString next;
        // With no backup root, the documents folder itself could not be found or used.
        if (m_outcome.backupRoot.empty())
            next = QStringLiteral("The backup goes to a folder in your documents folder: make sure you have one and "
                                  "may write in it, then go back to the first step and try again.");
        else
            next = QStringLiteral("Free some space on the drive of this folder, or make sure you may create folders "
                                  "and files in it, then go back to the first step and try again:\n") +
                   QString::fromStdString(m_outcome.backupRoot);
        seams::ShowMessage(this, QMessageBox::Critical, QStringLiteral("Error"),
                           QStringLiteral("Nothing was deleted: the backup of the records to delete could not be "
                                          "written.\n\n") +
                               QString::fromStdString(m_outcome.backupFailure) + QStringLiteral("\n\n") + next,
                           QMessageBox::Ok);
    } else if (m_outcome.AnyNotDeleted()) {
        // When every ticked record is known to be deleted, no message is shown; the log and its
        // summary say it.
        QString text = QStringLiteral("Not every ticked record is known to be deleted:\n") + OutcomeLines(m_outcome) +
                       QStringLiteral("\n\nThe log on this page says why for each record.");
        // backupFolder ends in the separator, so appending "log.txt" gives the file inside it.
        if (!m_outcome.backupFolder.empty())
            text += QStringLiteral(" deletions.csv in the backup folder lists what became of each record, and a copy "
                                   "of the log is in\n") +
                    QString::fromStdString(m_outcome.backupFolder + "log.txt");
        seams::ShowMessage(this, QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok);
    }
}

void TfmACTClean::LogRecordsAndSummary()
{
    // In the order of the kinds.
    const PerKind<std::int32_t*> counters{{&m_nAddrDeleted, &m_nDateDeleted, &m_nTaskDeleted, &m_nNoteDeleted}};
    using Logger = void (*)(TfmACTClean*, const void*);
    const PerKind<Logger> loggers{{
        [](TfmACTClean* page, const void* r) { page->LogContact(static_cast<const ContactRecord*>(r)); },
        [](TfmACTClean* page, const void* r) { page->LogEvent(static_cast<const CalendarRecord*>(r)); },
        [](TfmACTClean* page, const void* r) { page->LogTask(static_cast<const TaskRecord*>(r)); },
        [](TfmACTClean* page, const void* r) { page->LogNote(static_cast<const NoteRecord*>(r)); },
    }};
    // Kinds are logged in the order of the kinds, and each record in the order the session
    // recorded it, with its fields and then its outcome.
    for (const RecordKind kind : kAllRecordKinds) {
        const KindDeletion& run = m_outcome.kinds[kind];
        for (const KindDeletion::Item& item : run.items) {
            loggers[kind](this, item.record);
            // Only a Deleted result increases the kind's counter, so the summary's "deleted"
            // figure is the count of those lines.
            EndRecord(item.result, run.Reason(item), *counters[kind]);
        }
    }

    AddLogLine(kSeparator);
    AddLogLine("Deleting duplicates finished:");
    for (const RecordKind kind : kAllRecordKinds) {
        // snprintf cuts a longer line to 127 characters instead of writing past the buffer.
        char line[128];
        std::snprintf(line, sizeof line, "\t%d duplicate %s items deleted.", *counters[kind],
                      KindInfo(kind).item);
        AddLogLine(line);
        const KindDeletion& run = m_outcome.kinds[kind];
        // "deleted" is logged for every kind, even at 0; the not-deleted and unknown lines appear
        // only when their count is above 0.
        if (const int notDeleted = run.Count(DeletionResult::NotDeleted)) {
            std::snprintf(line, sizeof line, "\t%d duplicate %s items not deleted.", notDeleted, KindInfo(kind).item);
            AddLogLine(line);
        }
        if (const int unknown = run.Count(DeletionResult::Unknown)) {
            std::snprintf(line, sizeof line, "\t%d duplicate %s items may or may not be deleted.", unknown,
                          KindInfo(kind).item);
            AddLogLine(line);
        }
    }
    // A kind's failure is a message of the program, in UTF-8, so it goes through AddMessageLine
    // and not AddLogLine.
    for (const RecordKind kind : kAllRecordKinds) {
        const std::string& failure = m_outcome.kinds[kind].failure;
        if (!failure.empty())
            AddMessageLine(std::string("Deleting ") + KindInfo(kind).item + " items failed: " + failure);
    }
    AddLogLine(kLineBreak);
    FlushLog();
}

void TfmACTClean::SetProgress(int percent)
{
    // Negative means "unchanged", as WorkProgress::Report defines it; an equal value is skipped so
    // the bar is not redrawn for nothing.
    if (percent >= 0 && percent != pbDel->value())
        pbDel->setValue(percent);
}

void TfmACTClean::LogContact(const ContactRecord* record)
{
    AddLogLine("Deleting contact item ...");
    FieldLine("Record ID", record->RecordID);
    FieldLine("Display Name", record->FullName);
    FieldLine("Company", record->Company);
    FieldLine("Title", record->Title);
    FieldLine("Email", record->BusinessEmail);
    FieldLine("Phone", record->BusinessPhone);
}

void TfmACTClean::LogEvent(const CalendarRecord* record)
{
    AddLogLine("Deleting calendar item ...");
    FieldLine("Record ID", record->RecordID);
    FieldLine("Subject", record->Regarding);
    FieldLine("Location", record->Location);
    // The temporary string lives until the end of the full call, and FieldLine copies it into its
    // own buffer before then.
    FieldLine("Start Time", WhenText(record->StartTime).c_str());
    FieldLine("End Time", WhenText(record->EndTime).c_str());
    FieldLine("All Day Event", pagetext::YesNo(record->IsTimeless));
}

void TfmACTClean::LogTask(const TaskRecord* record)
{
    AddLogLine("Deleting todo or opportunity item ...");
    FieldLine("Record ID", record->RecordID);
    FieldLine("Subject", record->Regarding);
    FieldLine("Priority", pagetext::Priority(record->Priority));
    FieldLine("Due Date", DateTextOrNA(record->DueDate).c_str());
}

void TfmACTClean::LogNote(const NoteRecord* record)
{
    AddLogLine("Deleting note item ...");
    FieldLine("Record ID", record->RecordID);
    // Whole, unlike the other field lines: a note is known by its text, and the log is what a restore
    // has to go by.
    const std::string text = OneLine(record->NoteText);
    // Through AddLogLine and not FieldLine, so the text is not cut at kFieldLineSize.
    AddLogLine(("\tNote Text: " + (text.empty() ? std::string("<empty>") : text)).c_str());
}

void TfmACTClean::FieldLine(const char* label, const char* value)
{
    // At most kFieldLineSize - 1 characters; anything longer is cut. FormatFieldLine fails only
    // without a label, and each caller passes one.
    char line[kFieldLineSize];
    if (FormatFieldLine(line, sizeof line, 1, label, value))
        AddLogLine(line);
}

void TfmACTClean::EndRecord(DeletionResult result, std::string_view reason, std::int32_t& counter)
{
    // Each record's block ends with one of three result lines, in the same order as
    // DeletionResult's cases.
    switch (result) {
    case DeletionResult::Deleted:
        AddLogLine("Deletion succeeded.");
        ++counter;
        break;
    case DeletionResult::NotDeleted:
        AddLogLine("Deletion failed.");
        break;
    case DeletionResult::Unknown:
        AddLogLine("Whether it was deleted is unknown.");
        break;
    }
    // The reason is the program's own text, in UTF-8, so it goes through AddMessageLine, indented
    // like a field line.
    if (!reason.empty())
        AddMessageLine("\tReason: " + std::string(reason));
    AddLogLine(kLineBreak);
}

bool TfmACTClean::FormatFieldLine(char* out, std::size_t size, int indent, const char* label, const char* value)
{
    // Nothing is written when there is no output, no size or no label; a null or empty value is
    // allowed.
    if (!out || size == 0 || !label || !*label)
        return false;
    char prefix[16] = "";
    // The tab count is clamped to the prefix: zero or negative indent gives none, and 20 gives 15.
    // Example: indent 1, label "Subject", value "" gives "\tSubject: <empty>".
    const std::size_t tabs =
        indent > 0 ? std::min<std::size_t>(static_cast<std::size_t>(indent), sizeof prefix - 1) : 0;
    std::memset(prefix, '\t', tabs);
    prefix[tabs] = '\0';
    if (!value || !*value)
        value = "<empty>";
    // A line longer than the buffer is cut at its end, never written past it.
    std::snprintf(out, size, "%s%s: %s", prefix, label, value);
    return true;
}

void TfmACTClean::AddLogLine(const char* text)
{
    // A null text gives an empty line. The CRM's fields are decoded in the local 8-bit encoding.
    AddLine(QString::fromLocal8Bit(text ? text : ""));
}

void TfmACTClean::AddMessageLine(const std::string& text)
{
    AddLine(QString::fromStdString(text));
}

void TfmACTClean::AddLine(QString line)
{
    // CR LF inside a line becomes LF, and one LF is added at the end. A line holding "\r\n"
    // therefore spans two lines, and kLineBreak alone makes a blank one.
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    line += QLatin1Char('\n');
    m_pendingLog += line;
    // toStdString gives UTF-8, so m_logText is in one encoding whichever method added the line.
    m_logText += line.toStdString();
}

void TfmACTClean::FlushLog()
{
    if (m_pendingLog.isEmpty())
        return;
    // One insertion per flush: appending a million short lines one by one would take minutes.
    QTextCursor cursor(memLog->document());
    // The pending text goes at the document's end, whatever the cursor of the edit is at.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(m_pendingLog);
    m_pendingLog.clear();
    // The newest lines in sight, as each appended line scrolls a memo.
    memLog->moveCursor(QTextCursor::End);
    memLog->ensureCursorVisible();
}

void TfmACTClean::hideEvent(QHideEvent* event)
{
    // The page was left before its run began: nothing was logged or marked, and nothing may be, since
    // a load that follows frees the records while its wait runs the timers.
    if (isHidden() && tmStart->isActive()) {
        // The link is unlocked and the flag cleared, so the page can be entered again; the next
        // Exchange(false) starts the timer afresh.
        tmStart->stop();
        m_bRunning = false;
        lblBack->setEnabled(true);
    }
    QWidget::hideEvent(event);
}
