/*
 * Exercises the wizard's cleaning page end to end. Each test loads records into the fixture
 * database, ticks or unticks rows in the list models, runs the cleaning with RunCleaning, and then
 * checks what the page left behind: the log memo text, the progress bar's valueChanged sequence,
 * the database rows, the backup folder's files, and the messages or dialogs recorded through
 * seams. Expected logs are assembled from line lists with StartLines, SummaryLines, Join and
 * LogOf, so a whole log can be compared exactly. The CleanPage fixture installs a before-submit
 * hook on CleanupSession, before the run starts, to count submits or make one fail. Removed diffs
 * two ReadAllRows snapshots, taken before and after the run, to name the deleted Record IDs.
 */
#include "PagesFixture.h"

#include "gui/pages/DupListModel.h"
#include "gui/services/Seams.h"

#include "ACT/CxACTAddr.h"
#include "ACT/CxACTDate.h"
#include "ACT/CxACTNote.h"
#include "ACT/CxACTParamParser.h"
#include "ACT/CxACTTask.h"
#include "core/RestoreCsv.h"
#include "core/Settings.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>

namespace pagetest {
namespace {

using Ids = std::vector<std::string>;
// Bitmask of all four record kinds, so that Load reads contacts, calendar, tasks and notes alike.
constexpr int kAllKinds = KIND_ADDR | KIND_DATE | KIND_TASK | KIND_NOTE;
// Eighty '=' characters: the separator the page writes after the opening line and before the
// summary.
const QString kSeparator = QString(80, QLatin1Char('='));

// The memo text that a sequence of AddLogLine calls leaves: each text on a line of its own, and the
// text "\r\n" a line break of its own on top of that.
QString LogOf(const std::vector<std::string>& lines)
{
    QString text;
    for (const std::string& line : lines)
        text += QString::fromStdString(line == "\r\n" ? "\n" : line) + QLatin1Char('\n');
    return text;
}

std::vector<std::string> StartLines()
{
    // The opening block of every run, written before any backup or submit. A run that never starts
    // leaves exactly these lines.
    return {"Start deleting duplicate records ...", kSeparator.toStdString(), "\r\n"};
}

std::vector<std::string> SummaryLines(int contacts, int events, int tasks, int notes)
{
    // The summary closes every run. It always lists the four kinds in this fixed order. Tests that
    // expect "not deleted" lines insert them at index 3, right after the contact line, and just
    // before the trailing "\r\n".
    return {kSeparator.toStdString(),
            "Deleting duplicates finished:",
            "\t" + std::to_string(contacts) + " duplicate contact items deleted.",
            "\t" + std::to_string(events) + " duplicate calendar items deleted.",
            "\t" + std::to_string(tasks) + " duplicate task items deleted.",
            "\t" + std::to_string(notes) + " duplicate note items deleted.",
            "\r\n"};
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    // Keeps the parts in the given order, so a whole expected log can be written as consecutive
    // blocks.
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The rows of a CSV file as RFC 4180 reads them.
std::vector<std::vector<std::string>> ReadCsv(const std::string& path)
{
    std::string problem;
    // readCsv reports a parse error through `problem`. An empty string means every row was read.
    auto rows = testutil::readCsv(path, problem);
    EXPECT_EQ(problem, "") << path;
    return rows;
}

// The bar only moves forward and reaches 100 once, when everything is over.
void ExpectBarRisesTo100AtTheEnd(const QSignalSpy& bar)
{
    std::vector<int> values;
    for (const auto& args : bar)
        values.push_back(args.at(0).toInt());
    // Asserted first, so that back() below is never called on an empty list.
    ASSERT_FALSE(values.empty());
    // is_sorted allows repeats, so 0, 50, 50, 100 passes. The count check then rejects a bar that
    // reaches 100 early, such as 50, 100, 100.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(values.back(), 100);
    EXPECT_EQ(std::count(values.begin(), values.end(), 100), 1);
}

// What a table lost between two readings: its Record IDs, and whether every other row is unchanged.
Ids Removed(const TableRows& before, const TableRows& after, const std::string& table)
{
    Ids removed;
    const auto& old = before.at(table);
    const auto& now = after.at(table);
    // Rows are keyed by Record ID. Removed IDs come out in the old reading's iteration order, and
    // the tests' expected Ids vectors are written in that order.
    for (const auto& [id, row] : old) {
        const auto kept = now.find(id);
        if (kept == now.end())
            removed.push_back(id);
        else
            EXPECT_EQ(kept->second, row) << table << " " << id << " changed";
    }
    // The loop only walks the old IDs, so added rows are caught here instead. Example: 3 rows
    // before, 3 after and 1 removed gives 3 != 4 and fails.
    EXPECT_EQ(old.size(), now.size() + removed.size()) << table << " gained rows";
    return removed;
}

// Fixture that adds submit counting and a shared refused-submit scenario to the page tests. The
// hook it installs captures `this`, so the counts stay readable after the run.
class CleanPage : public PagesTest
{
protected:
    // Counts the submits and fails the test run's first `failAt`-th one with an exception.
    void CountSubmits(int failAt = 0)
    {
        // Reset on each call. With the default failAt of 0 the pre-incremented count, which is at
        // least 1, never matches, so the hook only counts.
        m_submits = 0;
        m_failAt = failAt;
        // The hook receives the util about to be submitted. Throwing from it stands in for a
        // submit that fails with an exception.
        CleanupSession::SetBeforeSubmitHook([this](CxACTBaseUtil&) {
            if (++m_submits == m_failAt)
                throw std::runtime_error("submit failed in a test");
        });
    }
    // A contact and a note, each with a duplicate, whose submits the CRM refuses at login once `refuse` has
    // run before each: nothing is deleted, and the log, deletions.csv and the warning say so of every
    // record, with the helper's reason followed by `reasonAfter`.
    void ExpectARefusedRunDeletesNothing(const std::function<void(CxACTBaseUtil&)>& refuse,
                                         const std::string& reasonAfter)
    {
        TestData data;
        data.contacts = {Contact("c1", "Ann Lee", "ann@example.com"), Contact("c2", "Ann Lee", "ann@example.com")};
        data.notes = {Note("n1", "same"), Note("n2", "same")};
        // Only contacts and notes are loaded, so at most two kinds can be submitted and each has
        // exactly one duplicate to delete.
        ASSERT_TRUE(Load(data, KIND_ADDR | KIND_NOTE));
        // The hook replaces any counting hook, so the caller's `refuse` runs before every submit
        // of this run.
        CleanupSession::SetBeforeSubmitHook(refuse);
        const TableRows before = ReadAllRows(pad);
        // Clears the recorded messages, so the warning counted below can only come from this run.
        seams::ClearRecorded();

        RunCleaning();
        // The entire database must match the snapshot, not just the two duplicates.
        EXPECT_EQ(ReadAllRows(pad), before);
        const QString log = LogText();
        const std::string why = "Login failed: unknown user or wrong password.";
        EXPECT_FALSE(log.contains(QStringLiteral("Deletion succeeded.")));
        // Exactly two failure blocks are expected, one for c2 and one for n2.
        EXPECT_EQ(log.count(QString::fromStdString("Deletion failed.\n\tReason: " + why + reasonAfter + "\n")), 2);
        std::vector<std::string> ending = SummaryLines(0, 0, 0, 0);
        // Inserted at index 3, right after the contact summary line, because the not-deleted
        // counts follow their kind's deleted count.
        ending.insert(ending.begin() + 3, "\t1 duplicate contact items not deleted.");
        // Inserted before the final "\r\n": the note count, then one failure line per kind, in
        // submit order.
        ending.insert(ending.end() - 1,
                      {"\t1 duplicate note items not deleted.", "Deleting contact items failed: " + why,
                       "Deleting note items failed: " + why});
        EXPECT_TRUE(log.endsWith(LogOf(ending))) << log.toStdString();
        EXPECT_EQ(Clean()->GetAddrDeleted(), 0);
        // Columns are kind, record_id, kept_record_id, outcome and reason. The reason holds no
        // comma or quote, so it appears unquoted.
        EXPECT_EQ(testutil::readFile(Clean()->GetBackupFolder() + "deletions.csv"),
                  "kind,record_id,kept_record_id,outcome,reason\ncontacts,c2,c1,not deleted," + why + reasonAfter +
                      "\nnotes,n2,n1,not deleted," + why + reasonAfter + "\n");

        std::vector<seams::ShownMessage> warnings;
        // Other messages may be shown during the run, so only those captioned "Warning" are
        // counted.
        for (const auto& message : seams::ShownMessages())
            if (message.caption == QLatin1String("Warning"))
                warnings.push_back(message);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].icon, QMessageBox::Warning);
        // The warning names log.txt inside the backup folder, so the full log can be found after
        // the run.
        EXPECT_TRUE(warnings[0].text.contains(QString::fromStdString(Clean()->GetBackupFolder() + "log.txt")));
        EXPECT_TRUE(warnings[0].text.contains(QStringLiteral("    Contacts: 0 deleted, 1 not deleted\n")))
            << warnings[0].text.toStdString();
    }

    // Number of submits seen by the counting hook during the current run.
    int m_submits = 0;
    // The 1-based submit that throws; 0 means none does.
    int m_failAt = 0;
};

// With one record of each kind there are no duplicates, so the run logs only its frame and zero
// counts.
TEST_F(CleanPage, EmptyListsLogTheFrameAndFourZerosAndSubmitNothing)
{
    TestData data;
    data.contacts = {Contact("c1", "Ann Lee", "ann@example.com")};
    data.events = {Event("e1", "Board", 1, 2)};
    data.tasks = {Task("t1", "Call", 1, 0)};
    data.notes = {Note("n1", "text")};
    ASSERT_TRUE(Load(data, kAllKinds));
    CountSubmits();
    QSignalSpy bar(Child<QProgressBar>(Clean(), "pbDel"), &QProgressBar::valueChanged);

    RunCleaning();
    EXPECT_EQ(LogText(), LogOf(Join({StartLines(), SummaryLines(0, 0, 0, 0)})));
    EXPECT_EQ(Child<QProgressBar>(Clean(), "pbDel")->value(), 100);
    EXPECT_EQ(m_submits, 0);
    // Without deletions no backup folder is created, and GetBackupFolder stays empty.
    EXPECT_TRUE(Clean()->GetBackupFolder().empty()) << "nothing to delete, nothing to back up";
    // Each util is still in load mode, because nothing was switched to submitting.
    for (CxACTBaseUtil* util : std::initializer_list<CxACTBaseUtil*>{main->GetAddrUtil(), main->GetDateUtil(),
                                                                     main->GetTaskUtil(), main->GetNoteUtil()})
        EXPECT_EQ(util->GetRunMode(), RUN_MODE_LOAD);
}

// Each kind has one pair. The second record of each pair is deleted and the first is kept, as the
// Record ID lines show.
TEST_F(CleanPage, LogsEveryKindFieldByFieldMovesTheBarAndDeletesInTheDatabase)
{
    TestData data;
    ContactRecord contact = Contact("c2", "Ann Lee", "ann@example.com");
    contact.Title = "Buyer";
    contact.BusinessPhone = "555-0100";
    // Only c1 has a company, and c2 is the record logged, so the company line reads "<empty>".
    data.contacts = {Contact("c1", "Ann Lee", "ann@example.com", "Acme"), contact};
    const double start = Ole(2008, 3, 5, 14, 7, 9);
    const double end = Ole(2008, 3, 5, 16, 30, 0);
    // Only e1 has a location, so the deleted e2 logs "<empty>". The times come out as MM/DD/YYYY
    // HH:MM:SS, for example 14:07:09.
    data.events = {Event("e1", "Board", start, end, false, "Room 1"), Event("e2", "Board", start, end, false)};
    // Priority 0 is logged as "High", matching the task cases further down.
    data.tasks = {Task("t1", "Call", 0, Ole(2008, 3, 5)), Task("t2", "Call", 0, Ole(2008, 3, 5))};
    data.notes = {Note("n1", "Met at the fair."), Note("n2", "Met at the fair.")};
    ASSERT_TRUE(Load(data, kAllKinds));
    const TableRows before = ReadAllRows(pad);
    CountSubmits();
    QSignalSpy bar(Child<QProgressBar>(Clean(), "pbDel"), &QProgressBar::valueChanged);

    RunCleaning();
    ASSERT_FALSE(Clean()->GetBackupFolder().empty());
    // All four "Submitting" lines precede the per-record blocks, so every kind is handed over
    // before any outcome is logged.
    EXPECT_EQ(
        LogText(),
        LogOf(Join({StartLines(),
                    {"Backup of the records to delete: " + Clean()->GetBackupFolder(), "\r\n",
                     "Submitting 1 contact items to the ACT! database ...",
                     "Submitting 1 calendar items to the ACT! database ...",
                     "Submitting 1 task items to the ACT! database ...",
                     "Submitting 1 note items to the ACT! database ..."},
                    {"Deleting contact item ...", "\tRecord ID: c2", "\tDisplay Name: Ann Lee", "\tCompany: <empty>",
                     "\tTitle: Buyer", "\tEmail: ann@example.com", "\tPhone: 555-0100", "Deletion succeeded.", "\r\n"},
                    {"Deleting calendar item ...", "\tRecord ID: e2", "\tSubject: Board", "\tLocation: <empty>",
                     "\tStart Time: 03/05/2008 14:07:09", "\tEnd Time: 03/05/2008 16:30:00", "\tAll Day Event: No",
                     "Deletion succeeded.", "\r\n"},
                    {"Deleting todo or opportunity item ...", "\tRecord ID: t2", "\tSubject: Call", "\tPriority: High",
                     "\tDue Date: 03/05/2008", "Deletion succeeded.", "\r\n"},
                    {"Deleting note item ...", "\tRecord ID: n2", "\tNote Text: Met at the fair.", "Deletion succeeded.",
                     "\r\n"},
                    SummaryLines(1, 1, 1, 1)})));
    ExpectBarRisesTo100AtTheEnd(bar);
    // One submit per kind that has something to delete: four here.
    EXPECT_EQ(m_submits, 4);
    EXPECT_EQ(Clean()->GetAddrDeleted(), 1);

    const TableRows after = ReadAllRows(pad);
    EXPECT_EQ(Removed(before, after, "contacts"), (Ids{"c2"}));
    EXPECT_EQ(Removed(before, after, "calendar"), (Ids{"e2"}));
    EXPECT_EQ(Removed(before, after, "tasks"), (Ids{"t2"}));
    EXPECT_EQ(Removed(before, after, "notes"), (Ids{"n2"}));
}

TEST_F(CleanPage, AnUntickedDuplicateIsSkippedButCountsForTheBar)
{
    TestData data;
    data.contacts = {Contact("c1", "Ann Lee", "ann@example.com"), Contact("c2", "Ann Lee", "ann@example.com"),
                     Contact("c3", "Ann Lee", "ann@example.com")};
    ASSERT_TRUE(Load(data, KIND_ADDR));
    // Unticks row 0 of the contact list. Since only c3 ends up deleted, row 0 holds c2 here.
    SetTick(TfmACTData::kAddr, 0, false);
    const TableRows before = ReadAllRows(pad);
    QSignalSpy bar(Child<QProgressBar>(Clean(), "pbDel"), &QProgressBar::valueChanged);

    RunCleaning();
    // The skipped row still counts toward the bar's total, so the bar still ends at 100 exactly
    // once.
    ExpectBarRisesTo100AtTheEnd(bar);
    EXPECT_EQ(LogText().count(QStringLiteral("Deleting contact item ...")), 1);
    EXPECT_TRUE(LogText().contains(QStringLiteral("\t1 duplicate contact items deleted.")));
    EXPECT_EQ(Removed(before, ReadAllRows(pad), "contacts"), (Ids{"c3"}));
}

TEST_F(CleanPage, ARecordTickedInTheFullViewIsDeletedLikeADuplicate)
{
    TestData data;
    data.notes = {Note("n1", "alpha"), Note("n2", "beta"), Note("n3", "alpha")};
    ASSERT_TRUE(Load(data, KIND_NOTE));
    // Switches the note list to its full view, where rows follow the load order n1, n2, n3. That
    // is why rows 1 and 2 are n2 and n3.
    ClickBox("cbNoteAll");
    // n2 ("beta") has no duplicate, but ticking it in the full view is enough for it to be deleted
    // and counted.
    SetTick(TfmACTData::kNote, 1, true);
    SetTick(TfmACTData::kNote, 2, true);
    const TableRows before = ReadAllRows(pad);

    RunCleaning();
    EXPECT_TRUE(LogText().contains(QStringLiteral("\tNote Text: beta\n")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("\t2 duplicate note items deleted.")));
    EXPECT_EQ(Removed(before, ReadAllRows(pad), "notes"), (Ids{"n2", "n3"}));
}

// A note is known by its text: the log keeps all of it, on one line.
TEST_F(CleanPage, ANoteIsLoggedWholeOnOneLine)
{
    std::string text;
    std::string shown;
    // Builds 400 characters of letters 'a' + i % 26. Every 50th position (i = 49, 99, 149, ...) is
    // instead a line break, cycling through "\r\n", "\n" and "\r" by i / 50 % 3.
    for (int i = 0; i < 400; ++i) {
        const char* breaks[] = {"\r\n", "\n", "\r"};
        const std::string piece = i % 50 == 49 ? breaks[i / 50 % 3] : std::string(1, static_cast<char>('a' + i % 26));
        text += piece;
        // The expected log text replaces each break, including the two-character "\r\n", with a
        // single space.
        shown += i % 50 == 49 ? " " : piece;
    }
    TestData data;
    data.notes = {Note("n1", text.c_str()), Note("n2", text.c_str())};
    ASSERT_TRUE(Load(data, KIND_NOTE));

    RunCleaning();
    const QString block = QStringLiteral("\tRecord ID: n2\n\tNote Text: ") + QString::fromStdString(shown) +
                          "\nDeletion succeeded.\n";
    EXPECT_TRUE(LogText().contains(block)) << LogText().toStdString();
}

TEST_F(CleanPage, TaskLinesShowPriorityAndDueDateAsTheListDoes)
{
    // Priority 0 shows as High, 1 as Normal, 2 as Low, and 5 or -1 as Normal. Due dates in 1930
    // and 2031 are still printed, while due values of 0, 0.0005 and -10 print "N/A".
    const struct
    {
        const char* id;
        std::int32_t priority;
        double due;
        const char* priorityText;
        const char* dueText;
    } cases[] = {
        {"in-range", 0, Ole(2030, 12, 31), "High", "12/31/2030"},
        {"after-2030", 2, Ole(2031, 1, 1), "Low", "01/01/2031"},
        {"before-1931", 1, Ole(1930, 12, 31), "Normal", "12/31/1930"},
        {"none", 5, 0, "Normal", "N/A"},
        {"below-0.001", -1, 0.0005, "Normal", "N/A"},
        {"negative", 0, -10, "High", "N/A"},
    };
    TestData data;
    for (const auto& c : cases)
        data.tasks.push_back(Task(c.id, c.id, c.priority, c.due));
    ASSERT_TRUE(Load(data, KIND_TASK));
    // None of the six tasks has a duplicate, so the full view is shown and every row is ticked.
    ClickBox("cbTaskAll");
    // Queues a Yes for the confirmation box that btnSelAll asks, so the selection goes ahead
    // without user input.
    seams::QueueMessageAnswer(QMessageBox::Yes);
    Click("btnSelAll", Data());

    RunCleaning();
    const QString log = LogText();
    for (const auto& c : cases) {
        const QString block = QStringLiteral("Deleting todo or opportunity item ...\n\tRecord ID: %1\n\tSubject: %1\n"
                                             "\tPriority: %2\n\tDue Date: %3\nDeletion succeeded.\n")
                                  .arg(QLatin1String(c.id), QLatin1String(c.priorityText), QLatin1String(c.dueText));
        EXPECT_TRUE(log.contains(block)) << c.id << "\n" << log.toStdString();
    }
    EXPECT_TRUE(log.contains(QStringLiteral("\t6 duplicate task items deleted.")));
}

TEST_F(CleanPage, CalendarLinesAreCutToTheirBuffer)
{
    // 255 characters each, longer than what fits on a log line together with its label.
    const std::string subject(255, 's');
    const std::string location(255, 'l');
    TestData data;
    const double day = Ole(2008, 3, 5);
    data.events = {Event("e1", subject.c_str(), day, day, true, location.c_str()),
                   Event("e2", subject.c_str(), day, day, true, location.c_str())};
    ASSERT_TRUE(Load(data, KIND_DATE));

    RunCleaning();
    const QString log = LogText();
    // A line holds at most 255 characters, label included. "\tSubject: " takes 10 of them, leaving
    // 245 's'. "\tLocation: " takes 11, leaving 244 'l'.
    const QString subjectLine = QString::fromStdString(("\tSubject: " + subject).substr(0, 255));
    const QString locationLine = QString::fromStdString(("\tLocation: " + location).substr(0, 255));
    // The cut subject must be followed directly by the next field, so nothing beyond the cut is
    // written.
    EXPECT_TRUE(log.contains(subjectLine + "\n\tLocation: ")) << log.toStdString();
    EXPECT_TRUE(log.contains(locationLine +
                             "\n\tStart Time: 03/05/2008 00:00:00\n\tEnd Time: 03/05/2008 00:00:00\n\tAll Day Event: Yes\n"));
}

// FormatFieldLine writes indent tabs, "label: " and the value into a buffer of `size` bytes,
// terminator included. A null or empty value becomes "<empty>". A null or empty label writes
// nothing and returns false.
TEST(FormatFieldLine, BuildsCutsAndSkips)
{
    const struct
    {
        const char* name;
        int indent;
        const char* label;
        const char* value;
        std::size_t size;
        bool written;
        // Example for the "cut" case: size 12 leaves room for 11 characters, so "\tTitle: " (8)
        // plus "Bos" (3).
        const char* line;
    } cases[] = {
        {"plain", 1, "Company", "Acme", 256, true, "\tCompany: Acme"},
        {"empty value", 1, "Company", "", 256, true, "\tCompany: <empty>"},
        {"null value", 1, "Company", nullptr, 256, true, "\tCompany: <empty>"},
        {"no indent", 0, "Title", "Boss", 256, true, "Title: Boss"},
        {"two tabs", 2, "Title", "Boss", 256, true, "\t\tTitle: Boss"},
        {"cut", 1, "Title", "Boss of all", 12, true, "\tTitle: Bos"},
        {"empty label", 1, "", "Acme", 256, false, "untouched"},
        {"null label", 1, nullptr, "Acme", 256, false, "untouched"},
    };
    for (const auto& c : cases) {
        char buffer[300];
        // The '#' fill shows any byte written past `size`, which the last check below reads.
        std::memset(buffer, '#', sizeof buffer);
        // Preset text, so the skipped cases can show that the buffer was left untouched.
        std::snprintf(buffer, sizeof buffer, "untouched");
        EXPECT_EQ(TfmACTClean::FormatFieldLine(buffer, c.size, c.indent, c.label, c.value), c.written) << c.name;
        EXPECT_STREQ(buffer, c.line) << c.name;
        // Nothing beyond the buffer's size is written.
        EXPECT_EQ(buffer[c.size], '#') << c.name;
    }
}

TEST_F(CleanPage, ARecordWithoutEntryFailsAndItsKindIsNotSubmitted)
{
    TestData data;
    data.contacts = {Contact("c1", "Ann Lee", "ann@example.com"), Contact("c2", "Ann Lee", "ann@example.com")};
    data.notes = {Note("n1", "same"), Note("n2", "same")};
    ASSERT_TRUE(Load(data, KIND_ADDR | KIND_NOTE));
    // Clearing the entry of row 0 means that record cannot be marked for deletion, so the contact
    // kind is never submitted.
    static_cast<ContactRecord*>(Model(TfmACTData::kAddr)->RecordAt(0))->pEntry = nullptr;
    const TableRows before = ReadAllRows(pad);
    CountSubmits();

    RunCleaning();
    EXPECT_TRUE(LogText().contains(QStringLiteral("\tPhone: <empty>\nDeletion failed.\n\tReason: It could not be "
                                                  "marked for deletion, so it was not handed to the helper.\n")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("\t0 duplicate contact items deleted.\n"
                                                  "\t1 duplicate contact items not deleted.\n")));
    // Only the note kind reaches a submit, so the contact util stays in load mode while the note
    // util is switched to submit.
    EXPECT_EQ(m_submits, 1);
    EXPECT_EQ(main->GetAddrUtil()->GetRunMode(), RUN_MODE_LOAD);
    EXPECT_EQ(main->GetNoteUtil()->GetRunMode(), RUN_MODE_SUBMIT);
    const TableRows after = ReadAllRows(pad);
    EXPECT_TRUE(Removed(before, after, "contacts").empty());
    EXPECT_EQ(Removed(before, after, "notes"), (Ids{"n2"}));
}

// Set by RecordDialog: the object name of the last dialog shown through seams, and the text of its
// lblWhat label.
QString g_shownDialog;
QString g_shownWhat;
int RecordDialog(QWidget* dialog)
{
    g_shownDialog = dialog->objectName();
    const auto* what = dialog->findChild<QLabel*>(QStringLiteral("lblWhat"));
    g_shownWhat = what ? what->text() : QString();
    // Returning Rejected closes the dialog at once, so the test never waits on user input.
    return QDialog::Rejected;
}

// True while a visible top-level window named CxCommWaitWindow exists. Used to check that the wait
// window was closed after a failure.
bool WaitWindowShown()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("CxCommWaitWindow") && window->isVisible())
            return true;
    return false;
}

TEST_F(CleanPage, AnExceptionStopsTheRunAndOpensTheBugReport)
{
    TestData data;
    data.contacts = {Contact("c1", "Ann Lee", "ann@example.com"), Contact("c2", "Ann Lee", "ann@example.com")};
    data.notes = {Note("n1", "same"), Note("n2", "same")};
    ASSERT_TRUE(Load(data, KIND_ADDR | KIND_NOTE));
    const TableRows before = ReadAllRows(pad);
    // The first submit throws. Only one submit is ever seen, so the exception ends the run before
    // the note kind is submitted.
    CountSubmits(1);
    g_shownDialog.clear();
    seams::SetDialogHandler(RecordDialog);
    seams::ClearRecorded();

    RunCleaning();
    // The exception opens the TfmDump dialog, which RecordDialog rejects.
    EXPECT_EQ(g_shownDialog, QStringLiteral("TfmDump"));
    EXPECT_EQ(m_submits, 1);
    EXPECT_FALSE(WaitWindowShown());
    // Nothing was submitted, and the log says so rather than stopping half-way.
    const std::string why = "The run ended with an unexpected error (submit failed in a test).";
    EXPECT_TRUE(LogText().contains(QString::fromStdString("Deletion failed.\n\tReason: " + why + "\n")));
    std::vector<std::string> ending = SummaryLines(0, 0, 0, 0);
    ending.insert(ending.begin() + 3, "\t1 duplicate contact items not deleted.");
    ending.insert(ending.end() - 1, {"\t1 duplicate note items not deleted.", "Deleting contact items failed: " + why,
                                     "Deleting note items failed: " + why});
    EXPECT_TRUE(LogText().endsWith(LogOf(ending))) << LogText().toStdString();
    EXPECT_FALSE(LogText().contains(QStringLiteral("Deletion succeeded.")));
    // The error report says what became of the records, and where their backup is.
    const std::string folder = Clean()->GetBackupFolder();
    ASSERT_FALSE(folder.empty());
    // The report lists per-kind outcomes with four-space indents, in the order contacts, then
    // notes.
    EXPECT_TRUE(g_shownWhat.contains(QStringLiteral("    Contacts: 0 deleted, 1 not deleted\n    Notes: 0 deleted, 1 not "
                                                    "deleted")))
        << g_shownWhat.toStdString();
    EXPECT_TRUE(g_shownWhat.contains(QString::fromStdString(folder))) << g_shownWhat.toStdString();
    const std::string notDeleted = ",not deleted," + why + "\n";
    EXPECT_EQ(testutil::readFile(folder + "deletions.csv"), "kind,record_id,kept_record_id,outcome,reason\n"
                                                            "contacts,c2,c1" + notDeleted + "notes,n2,n1" + notDeleted);
    const TableRows after = ReadAllRows(pad);
    EXPECT_TRUE(Removed(before, after, "contacts").empty());
    EXPECT_TRUE(Removed(before, after, "notes").empty());
    // After the failure the back link is enabled again, so the user can leave the page.
    EXPECT_TRUE(Child<QLabel>(Clean(), "lblBack")->isEnabled());
}

TEST_F(CleanPage, StartsAfterASecondAndGoesBackOnlyOnceTheRunIsOver)
{
    TestData data;
    data.contacts = {Contact("c1", "Ann Lee", "ann@example.com"), Contact("c2", "Ann Lee", "ann@example.com")};
    ASSERT_TRUE(Load(data, KIND_ADDR));
    // Moving to page 2 starts a one-second single-run timer rather than running at once. The
    // checks below see the page in that waiting state.
    Click("btnNext");
    ASSERT_EQ(main->GetCurrentPage(), 2);
    auto* timer = Child<QTimer>(Clean(), "tmStart");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_EQ(LogText(), LogOf(StartLines()));
    EXPECT_EQ(Child<QProgressBar>(Clean(), "pbDel")->value(), 0);
    EXPECT_FALSE(Child<QPushButton>(main, "btnNext")->isEnabled());
    // While on this page the cancel button reads "&Finish", and Next is disabled.
    EXPECT_EQ(Child<QPushButton>(main, "btnCancel")->text(), QStringLiteral("&Finish"));

    // Going back now would let the next load free the records the run is about to work on.
    auto* back = Child<QLabel>(Clean(), "lblBack");
    EXPECT_EQ(back->text(), QStringLiteral("Back to First Step"));
    // Clicking back while the run is still pending leaves the page where it is.
    Clean()->lblBackClick();
    EXPECT_EQ(main->GetCurrentPage(), 2);

    // Waits up to ten seconds for the timer to fire and the run to finish.
    QTRY_VERIFY_WITH_TIMEOUT(!Clean()->IsRunning(), 10000);
    EXPECT_FALSE(timer->isActive());
    QTest::mouseClick(back, Qt::LeftButton);
    // After the run the same click goes to page 0, and the buttons return to their first-page
    // state.
    EXPECT_EQ(main->GetCurrentPage(), 0);
    EXPECT_FALSE(Child<QPushButton>(main, "btnPrev")->isEnabled());
    EXPECT_EQ(Child<QPushButton>(main, "btnCancel")->text(), QStringLiteral("&Cancel"));
}

TEST_F(CleanPage, LeavingBeforeTheRunBeginsDeletesNothing)
{
    TestData data;
    data.contacts = {Contact("c1", "Ann Lee", "ann@example.com"), Contact("c2", "Ann Lee", "ann@example.com")};
    ASSERT_TRUE(Load(data, KIND_ADDR));
    const TableRows before = ReadAllRows(pad);
    CountSubmits();
    Click("btnNext");
    ASSERT_EQ(main->GetCurrentPage(), 2);
    // Leaving the page before the timer fires stops the timer, so no run can start later.
    main->SetPage(0);
    EXPECT_FALSE(Clean()->IsRunning());
    // The event loop goes on while the next load runs, where a pending run would find its records freed.
    EXPECT_FALSE(Child<QTimer>(Clean(), "tmStart")->isActive());

    Click("btnNext");
    WaitForLoad();
    ASSERT_EQ(main->GetCurrentPage(), 1);
    // Back at page 1 after a fresh load, the log still holds only the opening lines, and nothing
    // was submitted or deleted.
    EXPECT_EQ(LogText(), LogOf(StartLines()));
    EXPECT_EQ(m_submits, 0);
    EXPECT_TRUE(Removed(before, ReadAllRows(pad), "contacts").empty());
}

TEST_F(CleanPage, TheBackupHoldsExactlyTheDeletedRecordsAndTheRecordThatStays)
{
    // The company holds a comma, quotes and a line break, so the CSV backup must quote it. The
    // dates and the bool are set so every field type is exported.
    ContactRecord rich = Contact("c1", "Ann Lee", "ann@example.com", "Acme, \"Best\"\nInc");
    rich.Birthday = Ole(1970, 5, 17);
    rich.CreateDate = Ole(2008, 3, 5, 14, 7, 9);
    rich.IsPrivate = true;
    rich.FirstName = "Ann";
    ContactRecord copy = rich;
    copy.RecordID = "c2";
    ContactRecord third = rich;
    third.RecordID = "c3";
    TestData data;
    data.contacts = {rich, copy, third, Contact("c4", "Bob Ray", "bob@example.com")};
    data.notes = {Note("n1", "same"), Note("n2", "same")};
    ASSERT_TRUE(Load(data, KIND_ADDR | KIND_NOTE));
    // The group's first record and one copy go; the other copy stays in its place. Bob has no copy.
    ClickBox("cbAddrAll");
    SetTick(TfmACTData::kAddr, 0, true);
    SetTick(TfmACTData::kAddr, 1, true);
    SetTick(TfmACTData::kAddr, 3, true);
    const TableRows before = ReadAllRows(pad);

    RunCleaning();
    // c3 is unticked and stays as the kept record of the group, so both c1 and c2 may go.
    EXPECT_EQ(Removed(before, ReadAllRows(pad), "contacts"), (Ids{"c1", "c2", "c4"}));
    const std::string folder = Clean()->GetBackupFolder();
    ASSERT_FALSE(folder.empty());
    // The backup folder is a subfolder of "Velloran Backups" under the home's Documents folder,
    // with access for the owner only.
    EXPECT_EQ(folder.rfind(testutil::nativePath(home.file("Documents") + "/Velloran Backups/"), 0), 0u) << folder;
    EXPECT_TRUE(testutil::ownerOnly(folder));

    // c2 and c1 both name c3 as the kept record. c4 has no copy, so its kept_record_id is empty.
    EXPECT_EQ(testutil::readFile(folder + "deletions.csv"),
              "kind,record_id,kept_record_id,outcome,reason\ncontacts,c2,c3,deleted,\ncontacts,c1,c3,deleted,\n"
              "contacts,c4,,deleted,\nnotes,n2,n1,deleted,\n");
    // log.txt holds exactly the memo text.
    EXPECT_EQ(testutil::readFile(folder + "log.txt"), LogText().toStdString());
    for (const char* id : {"c1", "c2", "c4", "n2"})
        EXPECT_TRUE(LogText().contains(QStringLiteral("\tRecord ID: %1\n").arg(QLatin1String(id)))) << id;

    // Every stored field, as the database held it before the run.
    const auto rows = ReadCsv(folder + "contacts.csv");
    // One header row plus the three deleted contacts.
    ASSERT_EQ(rows.size(), 4u);
    std::vector<const FieldDesc*> fields;
    std::vector<std::string> names;
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < ContactFields().count; ++i) {
        // Fields for which IsHeaderWord returns true are skipped, so the header must match the
        // labels of the remaining fields.
        if (IsHeaderWord(ContactFields().fields[i]))
            continue;
        fields.push_back(&ContactFields().fields[i]);
        names.push_back(ContactFields().fields[i].name);
        const RestoreColumn* column = RestoreColumnOf(RecordKind::Contacts, names.back());
        ASSERT_NE(column, nullptr) << names.back();
        labels.push_back(column->label);
    }
    EXPECT_EQ(rows[0], labels);
    const std::map<std::string, std::string> dates = {{"Birthday", "1970-05-17T00:00:00"},
                                                      {"CreateDate", "2008-03-05T14:07:09"}};
    for (std::size_t r = 1; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), names.size());
        const std::string& id = rows[r][0];
        // The stored row reads "name=value" pairs separated by '|'. The leading '|' lets "|Name="
        // match whole names only. Example: for "|Title=Buyer", `from` is at + 5 + 2, which points
        // at "Buyer".
        const std::string stored = "|" + before.at("contacts").at(id);
        for (std::size_t f = 0; f < names.size(); ++f) {
            std::string expected;
            if (fields[f]->type == FieldType::Date) {
                const auto date = dates.find(names[f]);
                // Dates come out in ISO form. c4 never set Birthday or CreateDate, so those are
                // empty for it.
                expected = date != dates.end() && id != "c4" ? date->second : "";
            } else {
                const std::size_t at = stored.find("|" + names[f] + "=");
                ASSERT_NE(at, std::string::npos) << names[f];
                const std::size_t from = at + names[f].size() + 2;
                expected = stored.substr(from, stored.find('|', from) - from);
                if (fields[f]->type == FieldType::Bool)
                    expected = expected == "0" ? "No" : "Yes";
            }
            EXPECT_EQ(rows[r][f], expected) << id << " " << names[f];
        }
    }
    // The first data row is a copy of the rich contact, and its company reads back with its comma,
    // quotes and line break intact.
    EXPECT_EQ(rows[1][std::find(names.begin(), names.end(), "Company") - names.begin()], "Acme, \"Best\"\nInc");
    for (const char* file : {"deletions.csv", "contacts.csv", "notes.csv", "log.txt"})
        EXPECT_TRUE(testutil::ownerOnly(folder + file)) << file;
    // No calendar record was deleted, so no calendar file is written.
    EXPECT_FALSE(std::filesystem::exists(folder + "calendar.csv")) << "no deletions, no file";
}

TEST_F(CleanPage, ASubmitTheCrmRefusesDeletesNothingAndSaysWhy)
{
    // The CRM refuses the submits' login; the check after them logs in as the load did.
    ExpectARefusedRunDeletesNothing([](CxACTBaseUtil& util) { util.SetPassword("changed"); }, "");
}

// The password changed after the load: the check after each submit is refused at the same login, and the
// submit's own report says that it never reached a record.
TEST_F(CleanPage, APasswordChangedAfterTheLoadDeletesNothingAndSaysSo)
{
    // Changes the stored password in the database itself, through SQLite, before each submit, so
    // the check after the submit is refused as well, and the helper adds the sentence passed
    // below.
    ExpectARefusedRunDeletesNothing(
        [this](CxACTBaseUtil&) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(DatabaseOf(pad).c_str(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, "UPDATE users SET password = 'changed'", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        },
        " The helper stopped before it reached any record: none was deleted.");
}

TEST_F(CleanPage, WithoutABackupNothingIsSubmitted)
{
    TestData data;
    data.contacts = {Contact("c1", "Ann Lee", "ann@example.com"), Contact("c2", "Ann Lee", "ann@example.com")};
    ASSERT_TRUE(Load(data, KIND_ADDR));
    // No folder can be made where a file stands.
    testutil::writeFile(home.file("Documents") + "/Velloran Backups", "");
    const TableRows before = ReadAllRows(pad);
    CountSubmits();
    seams::ClearRecorded();

    RunCleaning();
    // Without a backup the run submits nothing and the database is unchanged. The failure is
    // logged per record and per kind.
    EXPECT_EQ(m_submits, 0);
    EXPECT_EQ(ReadAllRows(pad), before);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Deletion failed.")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("\t0 duplicate contact items deleted.")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Deleting contact items failed: No backup of its records could be "
                                                  "written, so nothing was deleted: ")));
    const auto& shown = seams::ShownMessages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().caption.toStdString(), "Error");
    EXPECT_EQ(shown.back().icon, QMessageBox::Critical);
    EXPECT_TRUE(shown.back().text.startsWith(QStringLiteral("Nothing was deleted: the backup")));
    // The error message ends with the native path of the folder that could not be made.
    EXPECT_TRUE(shown.back().text.endsWith(QStringLiteral("then go back to the first step and try again:\n") +
                                           QString::fromStdString(testutil::nativePath(home.file("Documents") +
                                                                                       "/Velloran Backups"))))
        << shown.back().text.toStdString();
}

TEST_F(CleanPage, TheLogAndTheBarFollowTheWorkWhileTheHelperRuns)
{
    TestData data;
    data.contacts = {Contact("c1", "Ann Lee", "ann@example.com"), Contact("c2", "Ann Lee", "ann@example.com")};
    ASSERT_TRUE(Load(data, KIND_ADDR));
    auto* bar = Child<QProgressBar>(Clean(), "pbDel");
    int barDuringSubmit = -1;
    QString logDuringSubmit;
    // The hook runs on the submitting thread. A BlockingQueuedConnection runs the lambda on the
    // bar's thread and blocks until it returns, so the bar and the log are read on the GUI thread
    // while the submit waits.
    CleanupSession::SetBeforeSubmitHook([&](CxACTBaseUtil&) {
        // On the submitting thread: ask the GUI thread what it shows now.
        QMetaObject::invokeMethod(
            bar,
            [&] {
                barDuringSubmit = bar->value();
                logDuringSubmit = LogText();
            },
            Qt::BlockingQueuedConnection);
    });

    RunCleaning();
    // Strictly between 0 and 100: the bar has moved before the submit but is not yet finished.
    EXPECT_GT(barDuringSubmit, 0);
    EXPECT_LT(barDuringSubmit, 100);
    EXPECT_TRUE(logDuringSubmit.contains(QStringLiteral("Backup of the records to delete: ")));
    EXPECT_TRUE(logDuringSubmit.contains(QStringLiteral("Submitting 1 contact items to the ACT! database ...")));
}

TEST_F(CleanPage, TheLogTakesNoTypingAndTabLeavesIt)
{
    TestData data;
    data.notes = {Note("n1", "same"), Note("n2", "same")};
    ASSERT_TRUE(Load(data, KIND_NOTE));
    RunCleaning();
    // The window must be active for the key clicks below to reach the focused widget.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    auto* log = Child<QPlainTextEdit>(Clean(), "memLog");
    const QString text = log->toPlainText();
    log->setFocus();
    QTest::keyClicks(log, "typed");
    QTest::keyClick(log, Qt::Key_Delete);
    QTest::keyClick(log, Qt::Key_Backspace);
    // Typing, Delete and Backspace leave the memo text unchanged.
    EXPECT_EQ(log->toPlainText(), text);
    // Tab moves the focus on instead of inserting a tab, and the next stop is the back link.
    QTest::keyClick(log, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), log);
    // Reached by Tab from the log, the link goes back with Enter.
    EXPECT_EQ(QApplication::focusWidget(), Child<QLabel>(Clean(), "lblBack"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(main->GetCurrentPage(), 0);
}

} // namespace
} // namespace pagetest
