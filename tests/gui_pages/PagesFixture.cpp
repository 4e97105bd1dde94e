/*
 * Builds the shared fixture for the page tests. Free helpers make records, write them with the
 * helper schema into a fresh SQLite database plus a PAD file naming it, and read every row back as
 * text for later comparison. PagesTest drives the wizard's main window. OpenMain runs startup and
 * shows the window, LoadDatabase fills the source page and waits for the review page, and
 * RunCleaning moves on and waits for the run. TearDown waits for pending work, closes the window
 * and flushes deferred deletes so each test starts with no window.
 */
#include "PagesFixture.h"

#include "HelperDb.h"

#include "gui/pages/Actsource.h"
#include "gui/pages/DupListModel.h"
#include "gui/services/Seams.h"

#include "core/Startup.h"
#include "misc/CxDateTime.h"
#include "misc/CxList.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace pagetest {

// m_dataFolder is built from m_dir.path(), which works only because m_dir is declared before
// m_dataFolder and members initialise in declaration order.
TempHome::TempHome() : m_dataFolder(testutil::useHome(m_dir.path())) {}

namespace {


// One prepared statement serves every record. The first failing bind-and-step returns false and
// leaves the open transaction to the caller. An empty vector returns true once the statement
// prepares.
template <class Record> bool InsertAll(helper::Database& db, helper::Kind kind, const std::vector<Record>& records)
{
    helper::Statement insert(db);
    if (!insert.Prepare(helper::InsertRecordSql(kind)))
        return false;
    for (const Record& record : records) {
        const int bound = helper::BindRecord(insert.get(), kind, &record);
        // BindRecord returns how many parameters it bound. Task rows take one more, the source, at
        // the next index.
        if (kind == helper::Kind::Tasks)
            sqlite3_bind_text(insert.get(), bound + 1, helper::kSourceTodo, -1, SQLITE_STATIC);
        if (insert.Step() != SQLITE_DONE)
            return false;
        // Returns the statement to its start so the next record can be bound and stepped.
        insert.Reset();
    }
    return true;
}

} // namespace

// A failed conversion fails the test but still returns 0. The date counts days with the time as a
// fraction, so 9:00 adds 9/24 = 0.375 to the day's value.
double Ole(int year, int month, int day, int hour, int minute, int second)
{
    SystemTime time;
    time.wYear = static_cast<std::uint16_t>(year);
    time.wMonth = static_cast<std::uint16_t>(month);
    time.wDay = static_cast<std::uint16_t>(day);
    time.wHour = static_cast<std::uint16_t>(hour);
    time.wMinute = static_cast<std::uint16_t>(minute);
    time.wSecond = static_cast<std::uint16_t>(second);
    double date = 0;
    EXPECT_TRUE(SystemTimeToVariantTime(time, &date));
    return date;
}

ContactRecord Contact(const char* id, const char* fullName, const char* email, const char* company)
{
    // Blank zeroes every field, and Set stores kept copies, so the record's pointers stay valid
    // after this returns.
    auto record = Blank<ContactRecord>();
    Set(record.RecordID, id);
    Set(record.FullName, fullName);
    Set(record.BusinessEmail, email);
    Set(record.Company, company);
    return record;
}

CalendarRecord Event(const char* id, const char* regarding, double start, double end, bool timeless,
                     const char* location)
{
    auto record = Blank<CalendarRecord>();
    Set(record.RecordID, id);
    Set(record.Regarding, regarding);
    Set(record.Location, location);
    record.StartTime = start;
    record.EndTime = end;
    record.IsTimeless = timeless;
    return record;
}

TaskRecord Task(const char* id, const char* regarding, std::int32_t priority, double dueDate)
{
    auto record = Blank<TaskRecord>();
    Set(record.RecordID, id);
    Set(record.Regarding, regarding);
    record.Priority = priority;
    record.DueDate = dueDate;
    return record;
}

NoteRecord Note(const char* id, const char* text)
{
    auto record = Blank<NoteRecord>();
    Set(record.RecordID, id);
    Set(record.NoteText, text);
    return record;
}

std::string WriteDatabase(const std::string& folder, const TestData& data)
{
    std::filesystem::create_directories(folder);
    const std::string database = folder + "/Test.sqlite";
    const std::string padPath = folder + "/Test.pad";
    helper::Database db;
    // The && chain stops at the first failing step. Because COMMIT comes before the PAD file, a
    // PAD file exists only for a committed database. The users row matches kUser and kPassword.
    const bool written =
        db.Open(database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) && db.Exec("BEGIN") && helper::CreateSchema(db) &&
        db.Exec("INSERT INTO users (name, password) VALUES ('Demo', 'demo')") &&
        InsertAll(db, helper::Kind::Contacts, data.contacts) && InsertAll(db, helper::Kind::Calendar, data.events) &&
        InsertAll(db, helper::Kind::Tasks, data.tasks) && InsertAll(db, helper::Kind::Notes, data.notes) &&
        db.Exec("COMMIT") && helper::WritePadFile(padPath, "Test.sqlite");
    // The PAD path is returned even after a failure, so the test goes on and fails again at the
    // load.
    EXPECT_TRUE(written) << db.Error();
    return padPath;
}

std::string DatabaseOf(const std::string& padPath)
{
    std::string database;
    std::string error;
    // On failure the test fails and the empty path is returned.
    EXPECT_TRUE(helper::ResolvePad(padPath, database, error)) << error;
    return database;
}

TableRows ReadAllRows(const std::string& padPath)
{
    TableRows rows;
    sqlite3* db = nullptr;
    // Opened read-only, so reading back cannot change the rows under test.
    if (sqlite3_open_v2(DatabaseOf(padPath).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open the database";
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here too.
        sqlite3_close(db);
        return rows;
    }
    for (const char* table : {"contacts", "calendar", "tasks", "notes"}) {
        sqlite3_stmt* select = nullptr;
        const std::string sql = std::string("SELECT * FROM \"") + table + "\" ORDER BY rowid";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db);
            // A table that cannot be prepared is left out of the result, and the test fails.
            continue;
        }
        // Created before stepping, so an empty table shows up as an empty map rather than no
        // entry.
        auto& tableRows = rows[table];
        while (sqlite3_step(select) == SQLITE_ROW) {
            std::string id;
            std::string text;
            for (int c = 0; c < sqlite3_column_count(select); ++c) {
                const char* name = sqlite3_column_name(select, c);
                const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(select, c));
                const std::string valueText = value ? value : "<null>";
                if (std::strcmp(name, "RecordID") == 0)
                    id = valueText;
                // For example, RecordID c1 with FullName Ann Lee adds "RecordID=c1|" and
                // "FullName=Ann Lee|" in column order, and NULL reads "<null>".
                text += std::string(name) + "=" + valueText + "|";
            }
            // A later row with the same Record ID replaces the earlier one.
            tableRows[id] = text;
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return rows;
}

void PagesTest::SetUp()
{
    // Clears messages and any dialog handler a previous test left behind.
    seams::ClearRecorded();
    seams::SetDialogHandler(nullptr);
}

void PagesTest::TearDown()
{
    // A window closes only once its work is over.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !main || !main->IsWorking(); }, 30000));
    if (main)
        main->close();
    // Widgets scheduled with deleteLater are destroyed now rather than during the next test, which
    // also lets the QPointer main turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Hooks are static, so a hook one test sets would otherwise reach the next.
    CleanupSession::SetBeforeSubmitHook(nullptr);
    seams::SetDialogHandler(nullptr);
}

TfmMain* PagesTest::OpenMain()
{
    // StartUp runs only while there is no window. A window deleted earlier leaves main null, so a
    // new one is created.
    if (!main) {
        EXPECT_EQ(StartUp(StartUpRole::Wizard), StartUpResult::Ready);
        main = new TfmMain;
        main->show();
    }
    return main;
}

bool PagesTest::LoadDatabase(const std::string& padPath, int kinds)
{
    OpenMain();
    pad = padPath;
    Child<QLineEdit>(main, "edtPadName")->setText(QString::fromStdString(pad));
    Child<QLineEdit>(main, "edtACTUserName")->setText(QString::fromLatin1(kUser));
    Child<QLineEdit>(main, "edtACTPassword")->setText(QString::fromLatin1(kPassword));
    const char* boxes[] = {"cbAddr", "cbDate", "cbTask", "cbNote"};
    for (int i = 0; i < 4; ++i)
        Child<QCheckBox>(main, boxes[i])->setChecked(kinds & (1 << i));
    Click("btnNext");
    // Page 1 is the review page. A window that closed during the load counts as not loaded.
    const bool loaded = WaitForLoad() && main && main->GetCurrentPage() == 1;
    // A load that fails where it should not says why in the test's output.
    if (!loaded)
        for (const seams::ShownMessage& message : seams::ShownMessages())
            std::fprintf(stderr, "shown: %s: %s\n", qPrintable(message.caption), qPrintable(message.text));
    return loaded;
}

bool PagesTest::Load(const TestData& data, int kinds)
{
    return LoadDatabase(WriteDatabase(home.file("db"), data), kinds);
}

bool PagesTest::WaitForLoad()
{
    // A window already gone counts as ended, so the wait never touches a deleted page.
    const bool ended = QTest::qWaitFor([this] { return !main || !main->GetSourcePage()->IsLoading(); }, 30000);
    EXPECT_TRUE(ended) << "the load did not end";
    return ended;
}

void PagesTest::RunCleaning()
{
    Click("btnNext");
    // An ASSERT here leaves only this method, so callers keep running after a failed page change.
    ASSERT_EQ(main->GetCurrentPage(), 2);
    EXPECT_TRUE(Clean()->IsRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!Clean()->IsRunning(), 30000);
}

void PagesTest::Click(const char* buttonName, QWidget* scope)
{
    // Names repeat across pages, so a scope narrows the search below main.
    auto* button = Child<QPushButton>(scope ? scope : main.data(), buttonName);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

void PagesTest::ClickBox(const char* name)
{
    auto* box = Child<QCheckBox>(Data(), name);
    ASSERT_NE(box, nullptr);
    // The box has to be on the tab shown for a click to reach it.
    auto* tabs = Child<QTabWidget>(Data(), "pData");
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(box))
            tabs->setCurrentIndex(i);
    // The click lands near the left edge at half the box's height.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

void PagesTest::SetTick(TfmACTData::DataKind kind, int row, bool ticked)
{
    DupListModel* model = Model(kind);
    ASSERT_LT(row, model->rowCount());
    // setData with CheckStateRole takes the model's own tick path. The ASSERT fails when the model
    // refuses it.
    ASSERT_TRUE(model->setData(model->index(row, 0), ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
}

QTreeView* PagesTest::List(TfmACTData::DataKind kind) const
{
    // In KindIndex order, matching the tabs of pData.
    const char* names[] = {"lvAddr", "lvDate", "lvTask", "lvNote"};
    return Child<QTreeView>(Data(), names[KindIndex(kind)]);
}

QString PagesTest::TabText(TfmACTData::DataKind kind) const
{
    return Child<QTabWidget>(Data(), "pData")->tabText(KindIndex(kind));
}

QString PagesTest::LogText() const
{
    return Child<QPlainTextEdit>(Clean(), "memLog")->toPlainText();
}

std::vector<std::string> PagesTest::RowIds(TfmACTData::DataKind kind, bool tickedOnly) const
{
    std::vector<std::string> ids;
    const DupListModel* model = Model(kind);
    for (int row = 0; row < model->rowCount(); ++row)
        if (!tickedOnly || model->IsChecked(row))
            ids.emplace_back(testutil::recordIdOf(kind, model->RecordAt(row)));
    return ids;
}

std::vector<std::string> PagesTest::ListedIds(TfmACTData::DataKind kind) const
{
    // A kind that was not loaded can have a null list, and then no IDs are returned. GetFirst and
    // GetNext walk the list's own cursor.
    CxList* lists[] = {main->GetAddrDupList(), main->GetDateDupList(), main->GetTaskDupList(), main->GetNoteDupList()};
    std::vector<std::string> ids;
    if (CxList* list = lists[KindIndex(kind)])
        for (void* record = list->GetFirst(); record; record = list->GetNext())
            ids.emplace_back(testutil::recordIdOf(kind, record));
    return ids;
}

} // namespace pagetest
