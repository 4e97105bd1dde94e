// The cleanup session without a window: loads and deletions against the stand-in helpers and a demo
// database, as the wizard and velloran-scan use it.

#include "TestUtil.h"

#include "ACT/ACTRecords.h"
#include "ACT/CxACTAddr.h"
#include "ACT/CxACTBaseUtil.h"
#include "ACT/CxACTCommon.h"
#include "ACT/CxACTDate.h"
#include "ACT/CxACTNote.h"
#include "core/AppFolders.h"
#include "core/CleanupSession.h"
#include "core/Settings.h"
#include "misc/CxList.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a run told its watcher, in order.
struct RecordingProgress : WorkProgress
{
    // Texts passed to Step, one per stage the session announces; tests compare the whole list, so
    // both order and wording matter.
    std::vector<std::string> steps;
    // Paths the session asked to have watched; in the load test, these are the status files of the
    // loaded kinds, in load order.
    std::vector<std::string> files;
    std::vector<std::string> lines;
    std::vector<int> percents;

    void Step(const char* text) override { steps.push_back(text); }
    void WatchFile(const std::string& path) override { files.push_back(path); }
    // An empty line and a negative percent are each dropped on their own, so one call may add to
    // lines, to percents, to both or to neither. For example, Report("", 40) adds only 40, and
    // Report("x", -1) adds only "x".
    void Report(const std::string& line, int percent) override
    {
        if (!line.empty())
            lines.push_back(line);
        if (percent >= 0)
            percents.push_back(percent);
    }
};

// Reads every RecordID of a table straight from the SQLite file, opened read-only. Tests can then
// compare the database with what the session loaded or deleted without going through the helpers.
// It uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions that
// return void. The result is a set, so order is lost.
std::set<std::string> RecordIds(const std::string& dbPath, const char* table)
{
    std::set<std::string> ids;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // The table name is quoted as an SQL identifier; callers pass the kind words such as
    // "contacts" or "notes".
    const std::string sql = std::string("SELECT RecordID FROM \"") + table + "\"";
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
    // The loop ends at the first result that is not a row: SQLITE_DONE, or an error, which leaves
    // the set partly filled.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        ids.insert(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ids;
}

// Removes rows directly from the database, out of the session's sight, so that records can vanish
// between the load and the submit. This function returns void, so ASSERT can stop it when the open
// fails.
void DeleteRows(const std::string& dbPath, const char* table, const std::vector<std::string>& ids)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
    for (const std::string& id : ids) {
        // One statement per id; an id with no row deletes nothing and still returns SQLITE_OK, and
        // an empty list leaves the database untouched.
        const std::string sql = std::string("DELETE FROM \"") + table + "\" WHERE RecordID = '" + id + "'";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(db);
}

// Runs any SQL against the demo database, such as changing the users' password or adding a
// trigger. The statement is streamed into the failure message so that a failing test shows which
// SQL went wrong.
void Execute(const std::string& dbPath, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

// deletions.csv as rows of fields (RFC 4180), without its header, which must be `header`.
std::vector<std::vector<std::string>> DeletionRows(const std::string& path)
{
    const std::string text = testutil::readFile(path);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    // The loop tracks a single quoted flag, which each lone double quote toggles. Commas and line
    // feeds count as separators only outside quotes, and every other character, including a
    // carriage return, joins the field. For example, the input `"a""b",c` followed by a line feed
    // gives the fields `a"b` and `c`.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes, a doubled quote stands for one literal quote; the ++i consumes the second
        // quote so it does not toggle the flag.
        if (quoted && c == '"' && i + 1 < text.size() && text[i + 1] == '"')
            field += text[++i];
        else if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == ',')
            row.push_back(std::exchange(field, std::string()));
        else if (!quoted && c == '\n') {
            // std::exchange moves the finished field and row out and leaves both empty, so the
            // next row starts clean.
            row.push_back(std::exchange(field, std::string()));
            rows.push_back(std::exchange(row, {}));
        } else
            field += c;
    }
    // Anything still pending after the loop means the last line had no line feed; that partial row
    // is not added to the result.
    EXPECT_TRUE(field.empty() && row.empty()) << path << " does not end with a line break";
    EXPECT_FALSE(rows.empty());
    // Returns early so that rows[0] is never read from an empty result.
    if (rows.empty())
        return rows;
    // The header row is checked and then removed, so callers index only data rows: [0] kind, [1]
    // record_id, [3] outcome, [4] reason.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"kind", "record_id", "kept_record_id", "outcome", "reason"}));
    rows.erase(rows.begin());
    return rows;
}

// Key `key` of section Status in a helper's run-state file.
std::string RunStateValue(const std::string& path, const std::string& key)
{
    // Finds the first "key=" anywhere in the text and returns what follows it up to the next CR or
    // LF, or up to the end of the text. For example, with "Running=1\r\n" and the key Running,
    // from points after the '=', and the result is "1". A key that is absent reads as "0", the
    // same as a key set to zero.
    const std::string text = testutil::readFile(path);
    const std::size_t at = text.find(key + "=");
    if (at == std::string::npos)
        return "0";
    const std::size_t from = at + key.size() + 1;
    return text.substr(from, text.find_first_of("\r\n", from) - from);
}

// Each test gets a fresh temporary home, its data folder, a newly generated demo database and PAD
// file, default settings, and its own CleanupSession.
class CleanupSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The home is switched before GetDataFolder is asked, so the data folder it reports
        // belongs to this test's temporary home.
        testutil::useHome(home.path());
        char folder[260] = "";
        ASSERT_TRUE(GetDataFolder(folder));
        dataFolder = folder;
        pad = home.file("Demo.pad");
        db = home.file("Demo.sqlite");
        // The generator runs with fixed counts and seed 5, so every run starts from the same
        // records and the same duplicates; each test relies on finding duplicates to plan.
        ASSERT_EQ(testutil::runProgram(VELLORAN_DEMO_DB, {"--pad", pad, "--contacts", "60", "--events", "30",
                                                          "--tasks", "40", "--notes", "30", "--seed", "5"}),
                  0);
        // Settings are reset to their defaults and then loaded, so grouping does not depend on
        // what an earlier test left in AppSettings.
        AppSettings = AppSettingsData();
        LoadSettings();
    }

    // Both hooks are static on CleanupSession and outlive the fixture's session, so they must be
    // cleared or they would alter the next test's loads and submits.
    void TearDown() override
    {
        CleanupSession::SetBeforeLoadHook(nullptr);
        CleanupSession::SetBeforeSubmitHook(nullptr);
    }

    // Builds a load for the demo user, with the work and debug folders both set to the data
    // folder. The default password "demo" logs in, while tests pass "wrong" to make every helper's
    // login fail.
    LoadRequest Request(std::int32_t kinds, const std::string& password = "demo") const
    {
        LoadRequest request;
        request.workFolder = dataFolder;
        request.debugFolder = dataFolder;
        request.padPath = pad;
        request.userName = "Demo";
        request.password = password;
        // kinds is a bit mask of KIND_ flags; the tests use 64 as a bit that picks no kind.
        request.kinds = kinds;
        return request;
    }

    // Loads the kinds, groups them, and plans every duplicate for deletion, as the review starts.
    DeletionPlan LoadAndPlanEveryDuplicate(std::int32_t kinds)
    {
        RecordingProgress progress;
        EXPECT_TRUE(session.LoadSelectedKinds(Request(kinds), progress).Loaded());
        // Only the chosen kinds are reviewed. For each one, the steps Regroup, ListDuplicates and
        // Commit run in that order before Plan is asked, so the plan holds every listed duplicate.
        for (const RecordKind kind : kAllRecordKinds) {
            if (!IsChosen(kind, kinds))
                continue;
            KindReview& review = session.GetReview().Kind(kind);
            review.Regroup(AppSettings);
            review.ListDuplicates();
            review.Commit();
        }
        return session.GetReview().Plan(kinds);
    }

    // Returns the record ids planned for deletion for one kind, as a set, so they can be compared
    // with what RecordIds reads from the database.
    std::set<std::string> Planned(const DeletionPlan& plan, RecordKind kind) const
    {
        std::set<std::string> ids;
        for (const PlannedDeletion& planned : plan.kinds[kind])
            ids.insert(testutil::recordIdOf(kind, planned.record));
        return ids;
    }

    testutil::TempDir home;
    std::string dataFolder;
    std::string pad;
    std::string db;
    CleanupSession session;
};

// Bit 64 is mixed into the mask to show that it neither loads anything nor adds a step.
TEST_F(CleanupSessionTest, LoadsOnlyTheChosenKindsAndTellsWhatItLoads)
{
    RecordingProgress progress;
    const LoadOutcome outcome = session.LoadSelectedKinds(Request(KIND_ADDR | KIND_NOTE | 64), progress);

    EXPECT_TRUE(outcome.Loaded()) << outcome.failure;
    EXPECT_EQ(session.Data().AddrUtil()->GetRecordCount(), RecordIds(db, "contacts").size());
    EXPECT_EQ(session.Data().NoteUtil()->GetRecordCount(), RecordIds(db, "notes").size());
    // Calendar was not chosen, so its util holds no records, and its outcome entry says it was not
    // chosen.
    EXPECT_EQ(session.Data().DateUtil()->GetRecordCount(), 0u);
    EXPECT_FALSE(outcome.kinds[RecordKind::Calendar].chosen);
    // Steps and watched files appear only for the chosen kinds, with contacts first and then
    // notes.
    EXPECT_EQ(progress.steps, std::vector<std::string>({"Loading ACT! Contacts...", "Loading ACT! Notes..."}));
    EXPECT_EQ(progress.files, std::vector<std::string>({dataFolder + "ACTAddrStatus.dat", dataFolder + "ACTNoteStatus.dat"}));
    ASSERT_NE(session.Data().DupList(RecordKind::Contacts), nullptr);
    EXPECT_EQ(session.Data().DupList(RecordKind::Contacts)->GetCount(), 0u) << "lists start empty, grouping fills them";
}

// All cases run on the same session in turn, and each iteration replaces the load hook;
// WorkProgress itself is used wherever the output is not examined.
TEST_F(CleanupSessionTest, AFailedLoadSaysWhyPerReasonWithTheKindsItHit)
{
    struct Case
    {
        const char* name;
        LoadRequest request;
        const char* missingHelperFor; // the kind whose helper cannot be found, if any
        std::string failure;
    };
    LoadRequest noFolder = Request(KIND_ADDR);
    noFolder.workFolder.clear();
    // The expected message names the file with the platform's executable suffix appended.
    const std::string missing = std::string("velloran-no-such-helper") + platform::kExecutableSuffix;
    const Case cases[] = {
        {"no data folder", noFolder, nullptr, "Velloran's data folder cannot be found or created."},
        {"no kind chosen", Request(64), nullptr, "No kind of records is ticked: choose at least one."},
        {"a wrong password fails every kind alike", Request(KIND_ADDR | KIND_NOTE, "wrong"), nullptr,
         "Contacts, Notes: "},
        {"one kind's helper is missing", Request(KIND_ADDR | KIND_DATE | KIND_NOTE), "Calendar",
         "Calendar: The helper " + missing + " cannot be started: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hook captures the current case by reference and renames only the Date util's helper,
        // so only Calendar fails in the missing-helper case.
        CleanupSession::SetBeforeLoadHook([&c](CxACTBaseUtil& util) {
            if (c.missingHelperFor && util.GetKind() == ACTKind::Date)
                util.SetHelperName("velloran-no-such-helper");
        });
        WorkProgress quiet;
        const LoadOutcome outcome = session.LoadSelectedKinds(c.request, quiet);
        EXPECT_FALSE(outcome.Loaded());
        // This is a prefix comparison: each case fixes only the start of the failure, because the
        // rest comes from the helper or the system.
        EXPECT_EQ(outcome.failure.substr(0, c.failure.size()), c.failure) << outcome.failure;
        EXPECT_EQ(outcome.failure.find('\n'), std::string::npos) << "one reason, one line: " << outcome.failure;
        if (c.missingHelperFor) {
            // The kinds after the failed one still load: the user sees every reason at once.
            EXPECT_GT(session.Data().NoteUtil()->GetRecordCount(), 0u);
            EXPECT_TRUE(outcome.kinds[RecordKind::Notes].loaded);
        }
    }
}

// The helpers take a PAD path and a work folder of at most 255 characters; a longer one, cut, names
// another file. It is refused with its path before any helper runs, while one of 255 characters loads.
TEST_F(CleanupSessionTest, APathTooLongForTheHelpersIsRefusedBeforeAnyHelperRuns)
{
    // A PAD file in a folder deep enough that its path has `length` characters, naming the demo database
    // by its full path (a database file beside it would outgrow what Windows allows a path).
    const auto deepPad = [&](std::size_t length) {
        // The padding is the target length minus the home path, the two separators and the file
        // name. For example, a 20-character home and a length of 256 give 226 'd's, and 20 + 1 +
        // 226 + 1 + 8 = 256; the EXPECT below confirms that the native form kept that length.
        const std::string name = "Demo.pad";
        const std::string folder = home.path() + "/" + std::string(length - home.path().size() - 2 - name.size(), 'd');
        const std::string path = testutil::nativePath(folder + "/" + name);
        EXPECT_EQ(path.size(), length);
        std::filesystem::create_directories(platform::fsPath(folder));
        // The PAD file only has to point at the demo database, in a [Database] section with a File
        // key.
        testutil::writeFile(path, "[Database]\r\nFile=" + testutil::nativePath(db) + "\r\n");
        return path;
    };
    const std::string deepWork =
        testutil::nativePath(home.path() + "/" + std::string(130, 'w') + "/" + std::string(130, 'w') + "/");
    std::error_code ec;
    // The error_code overload does not throw where the folder cannot be made; the session must
    // refuse the path before it ever uses it.
    std::filesystem::create_directories(platform::fsPath(deepWork), ec); // not where the system forbids it

    const std::string longPad = deepPad(256);
    LoadRequest padTooLong = Request(KIND_ADDR | KIND_NOTE);
    padTooLong.padPath = longPad;
    LoadRequest workTooLong = Request(KIND_ADDR | KIND_NOTE);
    workTooLong.workFolder = deepWork;
    struct Case
    {
        const char* name;
        LoadRequest request;
        std::string path; // named in the failure
        int limit;        // work folders leave room for the names of the exchange files
    };
    // The work folder limit of 241 leaves 14 characters below 255 for the exchange file names
    // appended to it.
    const Case cases[] = {{"PAD path", padTooLong, longPad, 255}, {"work folder", workTooLong, deepWork, 241}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int helpersAsked = 0;
        // The hook counts every helper the session prepares; the count must stay zero, because the
        // refusal comes first.
        CleanupSession::SetBeforeLoadHook([&](CxACTBaseUtil&) { ++helpersAsked; });
        RecordingProgress progress;
        const LoadOutcome outcome = session.LoadSelectedKinds(c.request, progress);
        EXPECT_FALSE(outcome.Loaded());
        EXPECT_NE(outcome.failure.find("longer than the " + std::to_string(c.limit) +
                                       " characters the helpers can take (it has " + std::to_string(c.path.size()) +
                                       "): " + c.path + "."),
                  std::string::npos)
            << outcome.failure;
        // Every chosen kind carries the same failure as the whole outcome, and the unchosen
        // Calendar carries none.
        EXPECT_EQ(outcome.kinds[RecordKind::Contacts].failure, outcome.failure) << "each chosen kind says why";
        EXPECT_TRUE(outcome.kinds[RecordKind::Calendar].failure.empty());
        EXPECT_EQ(helpersAsked, 0);
        EXPECT_TRUE(progress.steps.empty());
        // No exchange file of any kind (parameter, run-state, error or status file) was written to
        // either folder.
        for (const std::string& folder : {dataFolder, deepWork}) {
            for (const RecordKind kind : kAllRecordKinds) {
                const ACTKindInfo& files = KindInfo(kind).exchange;
                for (const char* name : {files.paramFile, files.runStateFile, files.errorFile, files.statusFile})
                    EXPECT_FALSE(platform::pathExists(folder + name)) << folder + name;
            }
        }
    }
    CleanupSession::SetBeforeLoadHook(nullptr);

    // 255 characters reach the helper whole.
    LoadRequest fits = Request(KIND_ADDR);
    // Exactly 255 characters is within the limit, so this load must succeed and read every
    // contact.
    fits.padPath = deepPad(255);
    WorkProgress quiet;
    const LoadOutcome outcome = session.LoadSelectedKinds(fits, quiet);
    EXPECT_TRUE(outcome.Loaded()) << outcome.failure;
    EXPECT_EQ(session.Data().AddrUtil()->GetRecordCount(), RecordIds(db, "contacts").size());
}

TEST_F(CleanupSessionTest, DeletesExactlyThePlannedRecordsAfterBackingThemUp)
{
    // All four kinds are loaded, and the ASSERT below guarantees that each one has something
    // planned, so every kind's submit is exercised.
    const std::int32_t kinds = KIND_ADDR | KIND_DATE | KIND_TASK | KIND_NOTE;
    const DeletionPlan plan = LoadAndPlanEveryDuplicate(kinds);
    PerKind<std::set<std::string>> before;
    for (const RecordKind kind : kAllRecordKinds) {
        before[kind] = RecordIds(db, KindInfo(kind).word);
        ASSERT_FALSE(plan.kinds[kind].empty()) << KindInfo(kind).word;
    }

    RecordingProgress progress;
    DeletionOutcome outcome;
    session.Delete(plan, progress, outcome);

    EXPECT_FALSE(outcome.AnyFailed());
    ASSERT_FALSE(outcome.backupFolder.empty());
    for (const RecordKind kind : kAllRecordKinds) {
        SCOPED_TRACE(KindInfo(kind).word);
        const KindDeletion& deletion = outcome.kinds[kind];
        EXPECT_TRUE(deletion.submitted);
        // marks counts the records handed to the helper, which must match the plan for that kind
        // one for one.
        EXPECT_EQ(deletion.marks, static_cast<int>(plan.kinds[kind].size()));
        // Expected contents are the records before the deletion minus the planned ones: the
        // planned records are gone, and every other record is untouched.
        std::set<std::string> expected = before[kind];
        for (const std::string& id : Planned(plan, kind))
            expected.erase(id);
        EXPECT_EQ(RecordIds(db, KindInfo(kind).word), expected);
        // The backup folder is joined to file names directly, so it ends with a separator; each
        // kind gets its own CSV, named by its kind word.
        EXPECT_TRUE(std::filesystem::exists(outcome.backupFolder + KindInfo(kind).word + ".csv"));
    }
    // Every planned record, and each deleted.
    std::set<std::string> listed;
    for (const auto& row : DeletionRows(outcome.backupFolder + "deletions.csv")) {
        ASSERT_EQ(row.size(), 5u);
        // Rows are keyed by kind and record id; insert().second is false for a repeat, which flags
        // a record listed twice.
        EXPECT_TRUE(listed.insert(row[0] + "," + row[1]).second) << row[1];
        EXPECT_EQ(row[3], "deleted") << row[1];
        EXPECT_EQ(row[4], "") << row[1];
    }
    std::set<std::string> planned;
    for (const RecordKind kind : kAllRecordKinds) {
        for (const std::string& id : Planned(plan, kind))
            planned.insert(std::string(KindInfo(kind).word) + "," + id);
        for (const KindDeletion::Item& item : outcome.kinds[kind].items)
            EXPECT_EQ(item.result, DeletionResult::Deleted);
    }
    // The CSV lists exactly the planned records, no more and no fewer.
    EXPECT_EQ(listed, planned);

    EXPECT_EQ(progress.steps, std::vector<std::string>({"Saving a backup of the records to delete...",
                                                        "Submitting deletion information to ACT! database..."}));
    ASSERT_EQ(progress.lines.size(), 6u);
    EXPECT_EQ(progress.lines[0], "Backup of the records to delete: " + outcome.backupFolder);
    EXPECT_EQ(progress.lines[2], "Submitting " + std::to_string(plan.kinds[RecordKind::Contacts].size()) +
                                     " contact items to the ACT! database ...");
    // Percents never go down and end at 95.
    EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));
    EXPECT_EQ(progress.percents.back(), 95);

    std::string error;
    // WriteLog writes log.txt into the backup folder made by the last deletion.
    EXPECT_TRUE(session.WriteLog("the log\n", error)) << error;
    EXPECT_EQ(testutil::readFile(outcome.backupFolder + "log.txt"), "the log\n");
}

// The parameter file holds the CRM password in plain text: it lives only while its helper runs, whether
// the run went well or not, and no temporary copy of it stays behind.
TEST_F(CleanupSessionTest, TheParameterFileGoesAsSoonAsItsHelperHasEnded)
{
    const std::int32_t kinds = KIND_ADDR | KIND_DATE | KIND_TASK | KIND_NOTE;
    std::vector<std::string> seen;
    // Both hooks record the parameter file name each time a helper is prepared, so seen grows by
    // one per load and one per submit.
    CleanupSession::SetBeforeLoadHook([&](CxACTBaseUtil& util) { seen.push_back(util.GetParamFileName()); });
    CleanupSession::SetBeforeSubmitHook([&](CxACTBaseUtil& util) { seen.push_back(util.GetParamFileName()); });
    // Lists the names in the data folder that contain "Param" or ".tmp"; after each stage, this
    // must be empty.
    const auto leftBehind = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dataFolder)) {
            const std::string name = entry.path().filename().string();
            if (name.find("Param") != std::string::npos || name.find(".tmp") != std::string::npos)
                found.push_back(name);
        }
        return found;
    };

    const DeletionPlan plan = LoadAndPlanEveryDuplicate(kinds);
    // One load for each of the four kinds.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(leftBehind(), std::vector<std::string>()) << "after a load";

    RecordingProgress progress;
    DeletionOutcome outcome;
    session.Delete(plan, progress, outcome);
    EXPECT_FALSE(outcome.AnyFailed());
    EXPECT_EQ(seen.size(), 8u) << "each kind submitted";
    EXPECT_EQ(leftBehind(), std::vector<std::string>()) << "after a submit";

    WorkProgress quiet;
    // A failed login also leaves no parameter file behind.
    EXPECT_FALSE(session.LoadSelectedKinds(Request(KIND_ADDR, "wrong"), quiet).Loaded());
    EXPECT_EQ(leftBehind(), std::vector<std::string>()) << "after a helper that failed";
}

TEST_F(CleanupSessionTest, ARefusedDeletionKeepsEveryRecordAndSaysWhy)
{
    const DeletionPlan plan = LoadAndPlanEveryDuplicate(KIND_ADDR | KIND_NOTE);
    const std::set<std::string> contacts = RecordIds(db, "contacts");
    const std::set<std::string> notes = RecordIds(db, "notes");
    // The CRM refuses the contacts' login at the submit; the notes go through.
    CleanupSession::SetBeforeSubmitHook([](CxACTBaseUtil& util) {
        if (util.GetKind() == ACTKind::Addr)
            util.SetPassword("changed");
    });

    WorkProgress quiet;
    DeletionOutcome outcome;
    session.Delete(plan, quiet, outcome);

    const KindDeletion& refused = outcome.kinds[RecordKind::Contacts];
    EXPECT_FALSE(refused.submitted);
    EXPECT_FALSE(refused.failure.empty());
    for (const KindDeletion::Item& item : refused.items)
        EXPECT_EQ(item.result, DeletionResult::NotDeleted);
    EXPECT_EQ(RecordIds(db, "contacts"), contacts);
    EXPECT_TRUE(outcome.kinds[RecordKind::Notes].submitted);
    // The notes table shrank, so their deletion went through while the contacts' deletion was
    // refused.
    EXPECT_LT(RecordIds(db, "notes").size(), notes.size());
    EXPECT_TRUE(outcome.AnyFailed());
}

// After a failed contacts submit a fresh load tells which of them are gone. When that load fails too, the
// submit's own report decides: a helper that never got past its start (the CRM refused its login, or it
// could not be started) deleted nothing, while one that failed midway may have deleted any of them.
// deletions.csv and the outcome say the same of every record.
TEST_F(CleanupSessionTest, AFailedSubmitIsCheckedByAFreshLoadOrByWhatTheHelperReported)
{
    enum class SubmitFails
    {
        AtLogin,            // the submit alone gets a wrong password
        CrmPasswordChanged, // the user's password is changed in the CRM after the load
        HelperMissing,
        Midway, // the CRM refuses to delete one of the records after the helper began deleting
    };
    enum class Check
    {
        Loads,
        HelperMissing,
        LoginRefused, // the password is changed in the CRM after the submit
    };
    const std::string touchedNothing = "The helper stopped before it reached any record: none was deleted.";
    const std::string notChecked = "Whether the records are gone could not be checked: ";
    struct Case
    {
        const char* name;
        SubmitFails submit;
        Check check;
        bool someGoneFirst;      // some of the planned contacts are gone before the submit
        const char* failure;     // part of the submit's failure
        DeletionResult left;     // of the planned contacts still in the CRM
        std::string reasonAfter; // what their reason says after the failure
    };
    const Case cases[] = {
        {"refused at login, the check loads", SubmitFails::AtLogin, Check::Loads, true, "Login failed",
         DeletionResult::NotDeleted, ""},
        {"the password changed in the CRM after the load", SubmitFails::CrmPasswordChanged, Check::LoginRefused, false,
         "Login failed", DeletionResult::NotDeleted, touchedNothing},
        {"the helper cannot be started, nor the check's", SubmitFails::HelperMissing, Check::HelperMissing, false,
         "cannot be started", DeletionResult::NotDeleted, touchedNothing},
        {"failed midway, the check loads", SubmitFails::Midway, Check::Loads, true, "Cannot delete records",
         DeletionResult::NotDeleted, ""},
        {"failed midway, the check's helper cannot be started", SubmitFails::Midway, Check::HelperMissing, true,
         "Cannot delete records", DeletionResult::Unknown, notChecked + "The helper velloran-no-such-helper"},
        {"failed midway, the CRM refuses the check's login", SubmitFails::Midway, Check::LoginRefused, true,
         "Cannot delete records", DeletionResult::Unknown, notChecked + "Login failed"},
    };
    // Each case gets its own folder; the fixture's pad and db are overwritten so that the session
    // and RecordIds both use the new database.
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A database of its own for each case.
        const std::string folder = home.file("case" + std::to_string(++number));
        std::filesystem::create_directories(folder);
        pad = folder + "/Demo.pad";
        db = folder + "/Demo.sqlite";
        ASSERT_EQ(testutil::runProgram(VELLORAN_DEMO_DB, {"--pad", pad, "--contacts", "60", "--notes", "30",
                                                          "--seed", "7"}),
                  0);
        // Clears the check hook that the previous case's submit hook installed, so this case's
        // first load runs unhooked.
        CleanupSession::SetBeforeLoadHook(nullptr);
        const DeletionPlan plan = LoadAndPlanEveryDuplicate(KIND_ADDR | KIND_NOTE);
        const std::vector<PlannedDeletion>& planned = plan.kinds[RecordKind::Contacts];
        // At least two planned contacts are needed because planned[1] is the record the trigger
        // refuses.
        ASSERT_GE(planned.size(), 2u);
        // The loaded count is kept to show that the check loads on the side and leaves the
        // session's data unchanged.
        const std::uint32_t loadedContacts = session.Data().AddrUtil()->GetRecordCount();
        std::vector<std::string> goneFirst;
        // The ids at even indices are gone before the submit. For example, with 5 planned, indices
        // 0, 2 and 4 go while 1 and 3 stay, so refusedId, at index 1, is always still present when
        // the trigger fires.
        for (std::size_t i = 0; c.someGoneFirst && i < planned.size(); i += 2)
            goneFirst.push_back(testutil::recordIdOf(RecordKind::Contacts, planned[i].record));
        const std::string refusedId = testutil::recordIdOf(RecordKind::Contacts, planned[1].record);
        const std::set<std::string> contactsBefore = RecordIds(db, "contacts");
        const std::set<std::string> notesBefore = RecordIds(db, "notes");
        // This statement changes every user's password, so any later login with "demo" fails.
        const std::string changePassword = "UPDATE users SET password = 'changed'";

        // Runs only for the contacts' submit. It first removes goneFirst, then arms the case's
        // failure, and only then installs the check's load hook, so the check load is affected but
        // the earlier load was not.
        CleanupSession::SetBeforeSubmitHook([&](CxACTBaseUtil& util) {
            if (util.GetKind() != ACTKind::Addr)
                return;
            DeleteRows(db, "contacts", goneFirst);
            switch (c.submit) {
            case SubmitFails::AtLogin:
                util.SetPassword("changed");
                break;
            case SubmitFails::CrmPasswordChanged:
                Execute(db, changePassword);
                break;
            case SubmitFails::HelperMissing:
                util.SetHelperName("velloran-no-such-helper");
                break;
            case SubmitFails::Midway:
                // The trigger aborts the delete of one present record, so the helper fails after
                // it has begun deleting.
                Execute(db, "CREATE TRIGGER refuse BEFORE DELETE ON contacts WHEN OLD.RecordID = '" + refusedId +
                                "' BEGIN SELECT RAISE(ABORT, 'the record is in use'); END");
                break;
            }
            // The check hook captures the case by reference; LoginRefused changes the password at
            // the check, which also makes the notes' later submit fail.
            CleanupSession::SetBeforeLoadHook([&](CxACTBaseUtil& check) {
                if (c.check == Check::HelperMissing && check.GetKind() == ACTKind::Addr)
                    check.SetHelperName("velloran-no-such-helper");
                if (c.check == Check::LoginRefused)
                    Execute(db, changePassword);
            });
        });
        WorkProgress quiet;
        DeletionOutcome outcome;
        session.Delete(plan, quiet, outcome);

        const KindDeletion& contacts = outcome.kinds[RecordKind::Contacts];
        ASSERT_FALSE(contacts.submitted);
        EXPECT_NE(contacts.failure.find(c.failure), std::string::npos) << contacts.failure;
        // The submit deleted nothing of its own.
        std::set<std::string> left = contactsBefore;
        for (const std::string& id : goneFirst)
            left.erase(id);
        EXPECT_EQ(RecordIds(db, "contacts"), left);
        EXPECT_EQ(session.Data().AddrUtil()->GetRecordCount(), loadedContacts) << "the check loads on the side";

        // The notes' submit comes after the check: a password changed by then refuses it too.
        const bool notesRefused = c.submit == SubmitFails::CrmPasswordChanged || c.check == Check::LoginRefused;
        EXPECT_EQ(outcome.kinds[RecordKind::Notes].submitted, !notesRefused);
        if (notesRefused) {
            EXPECT_EQ(RecordIds(db, "notes"), notesBefore);
        }
        // Contact rows are kept by record id for the item-by-item check below; notes rows are
        // checked as they are read.
        std::map<std::string, std::vector<std::string>> rows;
        for (const auto& row : DeletionRows(outcome.backupFolder + "deletions.csv")) {
            ASSERT_EQ(row.size(), 5u);
            if (row[0] == "notes") {
                EXPECT_EQ(row[3], notesRefused ? "not deleted" : "deleted") << row[1];
            } else {
                rows[row[1]] = row;
            }
        }
        // One CSV row per contact item, and no others.
        ASSERT_EQ(rows.size(), contacts.items.size());
        for (const KindDeletion::Item& item : contacts.items) {
            const std::string id = testutil::recordIdOf(RecordKind::Contacts, item.record);
            const bool gone = std::find(goneFirst.begin(), goneFirst.end(), id) != goneFirst.end();
            // A record removed before the submit counts as Deleted only when the check load
            // succeeded; otherwise every item takes the case's left result. For example, Midway
            // with HelperMissing gives Unknown even for records that are already gone.
            const DeletionResult expected = gone && c.check == Check::Loads ? DeletionResult::Deleted : c.left;
            EXPECT_EQ(item.result, expected) << id;
            EXPECT_EQ(rows[id][3], DeletionResultWord(expected)) << id;
            // The CSV reason and the outcome's Reason give the same text for every item.
            EXPECT_EQ(rows[id][4], std::string(contacts.Reason(item))) << id;
            if (expected == DeletionResult::Deleted) {
                EXPECT_EQ(rows[id][4], "") << id;
            } else if (c.reasonAfter.empty()) {
                EXPECT_EQ(rows[id][4], contacts.failure) << id;
            } else {
                // rfind(..., 0) == 0 is a prefix test: the reason begins with the submit's
                // failure, then one space, then what the check added.
                EXPECT_EQ(rows[id][4].rfind(contacts.failure + ' ' + c.reasonAfter, 0), 0u) << rows[id][4];
            }
        }
    }
}

// A helper past its time-out may still be deleting: no load can say what is left, so every record's
// outcome is unknown, and the helper is asked to stop.
TEST_F(CleanupSessionTest, ASubmitPastItsTimeOutLeavesTheOutcomeUnknownAndAsksTheHelperToStop)
{
    const DeletionPlan plan = LoadAndPlanEveryDuplicate(KIND_ADDR);
    // The helper is held while the file at this path is absent; writing it later releases the
    // helper.
    const std::string hold = home.file("hold");
    // The runner is shared per kind, so its wait timeout is changed for the submit and restored
    // right after.
    CxACTDataReader& runner = GetHelperRunner(ACTKind::Addr);
    CleanupSession::SetBeforeSubmitHook([&](CxACTBaseUtil&) {
        testutil::setEnvironment("VELLORAN_HELPER_TEST_HOLD", hold);
        // Long enough for the helper to have marked its run and be held before the wait gives up, also under
        // Wine on a busy machine: a Stop written before a run marks itself is cleared by it as stale.
        runner.SetWaitTimeout(3000);
    });
    int loads = 0;
    CleanupSession::SetBeforeLoadHook([&](CxACTBaseUtil&) { ++loads; });

    WorkProgress quiet;
    DeletionOutcome outcome;
    session.Delete(plan, quiet, outcome);
    // The hold variable is removed and the default timeout restored before any later helper run,
    // so no other run is held.
    testutil::unsetEnvironment("VELLORAN_HELPER_TEST_HOLD");
    runner.SetWaitTimeout(CxACTDataReader::kDefaultWaitTimeout);

    EXPECT_EQ(loads, 0) << "no check while the helper may still run";
    // The parameter file stays in place because the held helper may still read it.
    EXPECT_TRUE(platform::pathExists(dataFolder + "ACTAddrParam.dat")) << "the helper may still read it";
    const KindDeletion& contacts = outcome.kinds[RecordKind::Contacts];
    EXPECT_NE(contacts.failure.find("may still be running"), std::string::npos) << contacts.failure;
    for (const KindDeletion::Item& item : contacts.items)
        EXPECT_EQ(item.result, DeletionResult::Unknown);
    const auto rows = DeletionRows(outcome.backupFolder + "deletions.csv");
    ASSERT_EQ(rows.size(), plan.kinds[RecordKind::Contacts].size());
    for (const auto& row : rows) {
        EXPECT_EQ(row[3], "unknown");
        EXPECT_NE(row[4].find("asked to stop"), std::string::npos) << row[4];
    }
    // The Addr helper's run-state file in the data folder must hold Stop=1, the request to stop.
    const std::string runState = dataFolder + "ACTAddr.ini";
    EXPECT_EQ(RunStateValue(runState, "Stop"), "1");

    // Let the held helper go: it stops, and deletes nothing.
    const std::set<std::string> before = RecordIds(db, "contacts");
    testutil::writeFile(hold, "go");
    // Polls every 20 ms, for at most 30 seconds, until Running reads "0"; an absent key also reads
    // "0".
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (RunStateValue(runState, "Running") != "0" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(RunStateValue(runState, "Running"), "0");
    // The released helper honoured the stop request and deleted no contact.
    EXPECT_EQ(RecordIds(db, "contacts"), before);
}

TEST_F(CleanupSessionTest, WithoutABackupNothingIsSubmitted)
{
    const DeletionPlan plan = LoadAndPlanEveryDuplicate(KIND_ADDR);
    const std::set<std::string> contacts = RecordIds(db, "contacts");
    // A documents folder below a plain file cannot be made.
    testutil::writeFile(home.file("blocker"), "");
    // The documents folder is set below a plain file, so the backup folder cannot be created
    // there.
    platform::setUserFoldersForTesting(testutil::nativePath(home.path() + "/data"),
                                       testutil::nativePath(home.file("blocker") + "/Documents"));

    WorkProgress quiet;
    DeletionOutcome outcome;
    session.Delete(plan, quiet, outcome);

    EXPECT_FALSE(outcome.backupFailure.empty());
    EXPECT_TRUE(outcome.backupFolder.empty());
    const KindDeletion& contactsRun = outcome.kinds[RecordKind::Contacts];
    EXPECT_FALSE(contactsRun.submitted);
    // rfind(..., 0) == 0 checks that the failure begins with the no-backup explanation; the cause
    // follows after it.
    EXPECT_EQ(contactsRun.failure.rfind("No backup of its records could be written, so nothing was deleted: ", 0), 0u)
        << contactsRun.failure;
    EXPECT_EQ(RecordIds(db, "contacts"), contacts);
}

TEST_F(CleanupSessionTest, AnEmptyPlanTouchesNothing)
{
    // The load readies the session, but its plan is discarded in favour of an empty one.
    LoadAndPlanEveryDuplicate(KIND_ADDR);
    const std::set<std::string> contacts = RecordIds(db, "contacts");
    RecordingProgress progress;
    DeletionOutcome outcome;
    // A default DeletionPlan has nothing in any kind, so no backup is made, no step is announced
    // and no helper runs.
    session.Delete(DeletionPlan(), progress, outcome);

    EXPECT_TRUE(outcome.backupFolder.empty()) << "nothing to delete, nothing to back up";
    EXPECT_FALSE(outcome.AnyFailed());
    EXPECT_TRUE(progress.steps.empty());
    EXPECT_EQ(RecordIds(db, "contacts"), contacts);
}

} // namespace
