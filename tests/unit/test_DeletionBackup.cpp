/*
 * Tests the deletion backup: the CSV files DeletionBackup writes for each record kind and into
 * deletions.csv, with the column labels and value words of RestoreCsv. They also cover marking
 * texts a spreadsheet would run as formulas, date text, the backup's per-run folders, and
 * SaveFile, which changes its target only on commit. WrittenBackup creates a backup in a fresh
 * folder and writes the given kinds. Its Rows and Column read a kind's file back, failing the test
 * unless the file starts with a byte-order mark and parses without a problem. TextBackup builds
 * one note per kTextCells entry; its files are checked directly and, when soffice is on PATH,
 * after LibreOffice Calc has opened and saved them.
 */
#include "TestUtil.h"

#include "ACT/ACTRecords.h"
#include "core/DateText.h"
#include "core/DeletionBackup.h"
#include "core/RestoreCsv.h"
#include "platform/Platform.h"
#include "platform/SaveFile.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "platform/WindowsApi.h"
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using testutil::readFile;
using testutil::TempDir;
using testutil::writeFile;

namespace {

// The mark that tells readCsv a file is written for spreadsheets, whose rows end in CR LF.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Names as the data files spell them ("FullName", "UserDefined1"): a lower-case letter followed by a
// capital, or a letter followed by a digit.
bool RunTogether(const std::string& name)
{
    // "FullName" is caught at "lN" and "UserDefined1" at "d1". "Record ID" and "Extra Value 1"
    // pass, because a blank separates their parts.
    for (std::size_t i = 1; i < name.size(); ++i) {
        // The ctype calls need byte values as unsigned char, so bytes above 127 are not passed as
        // negative numbers.
        const auto before = static_cast<unsigned char>(name[i - 1]);
        const auto at = static_cast<unsigned char>(name[i]);
        if ((std::islower(before) && std::isupper(at)) || (std::isalpha(before) && std::isdigit(at)))
            return true;
    }
    return false;
}

// The backup of the given kinds' records, written by a run into its own folder.
struct WrittenBackup
{
    TempDir dir;
    DeletionBackup backup;

    explicit WrittenBackup(const std::vector<BackupKind>& kinds)
    {
        std::string error;
        // Create must come first: it makes the run's folder that WriteRecords and Path use. A
        // failure is reported but does not stop construction, so later reads fail too.
        EXPECT_TRUE(backup.Create(dir.file("Velloran Backups"), error)) << error;
        EXPECT_TRUE(backup.WriteRecords(kinds, error)) << error;
    }

    // Folder() ends in a separator, so the kind word follows it directly.
    std::string Path(const char* kindWord) const { return backup.Folder() + kindWord + ".csv"; }

    // The rows of a kind's file; fails the test unless the file is one a spreadsheet reads right.
    testutil::CsvRows Rows(const char* kindWord) const
    {
        const std::string path = Path(kindWord);
        // rfind from position 0 finds the mark only at the very start, returning 0 there and npos
        // otherwise.
        EXPECT_EQ(readFile(path).rfind(kByteOrderMark, 0), 0u) << path << " starts without a byte-order mark";
        std::string problem;
        testutil::CsvRows rows = testutil::readCsv(path, problem);
        EXPECT_EQ(problem, "") << path;
        return rows;
    }

    // The values of one column, by its name, one per record.
    std::vector<std::string> Column(const char* kindWord, const std::string& label) const
    {
        const testutil::CsvRows rows = Rows(kindWord);
        std::vector<std::string> values;
        if (rows.empty()) {
            ADD_FAILURE() << kindWord << ": no header";
            return values;
        }
        const auto at = std::find(rows[0].begin(), rows[0].end(), label);
        if (at == rows[0].end()) {
            ADD_FAILURE() << kindWord << ": no column " << label;
            return values;
        }
        for (std::size_t r = 1; r < rows.size(); ++r)
            values.push_back(rows[r].at(static_cast<std::size_t>(at - rows[0].begin())));
        return values;
    }
};

TEST(RestoreCsv, EveryStoredFieldHasOneColumnNamedAsAUserReadsIt)
{
    // Header words are skipped. Every other field needs a column, every column must name such a
    // field under a label that is unique and not run together, and equal counts rule out
    // duplicates.
    for (const RecordKind kind : kAllRecordKinds) {
        const FieldTable& table = KindInfo(kind).fields();
        std::set<std::string> fields;
        for (std::size_t i = 0; i < table.count; ++i) {
            if (IsHeaderWord(table.fields[i]))
                continue;
            fields.insert(table.fields[i].name);
            EXPECT_NE(RestoreColumnOf(kind, table.fields[i].name), nullptr)
                << KindInfo(kind).word << " has no column for " << table.fields[i].name;
        }
        const RestoreColumns& columns = RestoreColumnsOf(kind);
        std::set<std::string> labels;
        for (std::size_t i = 0; i < columns.count; ++i) {
            const RestoreColumn& column = columns.columns[i];
            EXPECT_EQ(fields.count(column.field), 1u) << KindInfo(kind).word << " has no field " << column.field;
            EXPECT_TRUE(labels.insert(column.label).second) << KindInfo(kind).word << ": " << column.label << " twice";
            EXPECT_FALSE(RunTogether(column.label)) << column.label;
        }
        EXPECT_EQ(columns.count, fields.size()) << KindInfo(kind).word;
    }
}

TEST(RestoreCsv, ATaskFileIsWhatASpreadsheetAndAnImportReadRight)
{
    // Each value hits one rule. The quotes and the CR LF in the description force quoting with
    // doubled quotes, and "-5 %" gets the formula mark. The leading blank keeps the notes unmarked
    // and unquoted, the zero edit date is left empty, priority 0 reads High and the private flag
    // reads Yes.
    TaskRecord task{};
    task.RecordID = "T1";
    task.Regarding = "Call \"Ann\", then\r\nwrite";
    task.ExtraText = "-5 %";
    task.Details = "  +1 555 0100 ";
    task.CreateTime = 39512.5;
    task.Priority = 0;
    task.ExtraValues[0] = -7;
    task.ExtraValues[5] = 65536;
    task.ExtraDouble = 0.1;
    task.IsPrivate = true;
    task.DueDate = 47484.75;
    const WrittenBackup written({{"tasks", &TaskFields(), {{&task, nullptr}}}});
    // Compared byte for byte: the mark, the labels in field order, CR LF after each row, and the
    // CR LF inside the quoted value kept as it is.
    EXPECT_EQ(readFile(written.Path("tasks")),
              std::string(kByteOrderMark) +
                  "Record ID,Description,Extra Text,Notes,Create Time,Edit Date,Priority,Extra Value 1,Extra Value 2,"
                  "Extra Value 3,Extra Value 4,Extra Value 5,Extra Value 6,Extra Number,Private,Due Date,Completed\r\n"
                  "T1,\"Call \"\"Ann\"\", then\r\nwrite\",'-5 %,  +1 555 0100 ,2008-03-05T12:00:00,,High,-7,0,0,0,0,"
                  "65536,0.1,Yes,2030-01-01T18:00:00,No\r\n");
}

TEST(RestoreCsv, CodedValuesAreWordsAndUnknownCodesKeepTheirNumber)
{
    // Only codes 0 to 2 have words; any other priority, negative ones too, is written as its
    // number.
    const struct
    {
        std::int32_t priority;
        const char* word;
    } priorities[] = {{0, "High"}, {1, "Normal"}, {2, "Low"}, {3, "3"}, {-1, "-1"}};
    std::vector<TaskRecord> tasks(std::size(priorities));
    BackupKind taskKind{"tasks", &TaskFields(), {}};
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        tasks[i].Priority = priorities[i].priority;
        taskKind.records.push_back({&tasks[i], nullptr});
    }

    // Day bits run from bit 0 for Sunday to bit 6 for Saturday. The words are listed from Monday
    // on, so Sunday comes last, as in "Saturday, Sunday".
    constexpr std::int32_t kMonday = 1 << 1, kWednesday = 1 << 3, kSaturday = 1 << 6, kSunday = 1 << 0;
    const struct
    {
        const char* name;
        std::int32_t eventType, recurType, recurDays, byDate;
        double recurEnd;
        const char *type, *recurrence, *days, *by, *end;
    } events[] = {
        {"weekly, two days", 1, 2, kMonday | kWednesday, 0, 47484.0, "Meeting", "Weekly", "Monday, Wednesday", "0",
         "2030-01-01T00:00:00"},
        {"weekly, Monday first", 2, 2, kSunday | kSaturday, 0, 0.0, "Call", "Weekly", "Saturday, Sunday", "0", ""},
        {"weekly, no day", 3, 2, 0, 0, 0.0, "Todo", "Weekly", "", "0", ""},
        {"weekly, bits beyond the week", 0, 2, 128 | kMonday, 0, 0.0, "Appointment", "Weekly", "130", "0", ""},
        {"monthly by date, no end", 7, 3, 15, 1, 1.0, "7", "Monthly", "15", "Date", ""},
        {"yearly by day", 0, 4, 3, 0, 47484.0, "Appointment", "Yearly", "3", "Day", "2030-01-01T00:00:00"},
        {"yearly, another by-date code", 0, 4, 3, 2, 0.5, "Appointment", "Yearly", "3", "2", ""},
        {"daily", 0, 1, 2, 1, 47484.0, "Appointment", "Daily", "2", "1", "2030-01-01T00:00:00"},
        {"none", -1, 0, 5, 1, 0.0, "-1", "None", "5", "1", ""},
        {"unknown recurrence", 0, 9, 2, 1, 0.0, "Appointment", "9", "2", "1", ""},
    };
    // Days become words only for a weekly recurrence, and only when no bit beyond the week is set:
    // 128 | Monday gives "130". Recurrence By reads Date or Day only for monthly and yearly ones.
    // An end of 0, 0.5 or 1.0 is left empty while a full day number becomes date text. Unknown
    // type and recurrence codes keep their number.
    std::vector<CalendarRecord> records(std::size(events));
    BackupKind eventKind{"calendar", &CalendarFields(), {}};
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].EventType = events[i].eventType;
        records[i].RecurType = events[i].recurType;
        records[i].RecurDays = events[i].recurDays;
        records[i].RecurByDate = events[i].byDate;
        records[i].RecurEndDate = events[i].recurEnd;
        eventKind.records.push_back({&records[i], nullptr});
    }

    // Both kinds go into one backup, each into its own file named by its word.
    const WrittenBackup written({eventKind, taskKind});
    const auto words = written.Column("tasks", "Priority");
    ASSERT_EQ(words.size(), std::size(priorities));
    for (std::size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(words[i], priorities[i].word) << priorities[i].priority;

    const std::map<std::string, std::vector<std::string>> columns = {
        {"Event Type", written.Column("calendar", "Event Type")},
        {"Recurrence", written.Column("calendar", "Recurrence")},
        {"Recurrence Days", written.Column("calendar", "Recurrence Days")},
        {"Recurrence By", written.Column("calendar", "Recurrence By")},
        {"Recurrence End", written.Column("calendar", "Recurrence End")},
    };
    for (const auto& [label, values] : columns)
        ASSERT_EQ(values.size(), std::size(events)) << label;
    for (std::size_t i = 0; i < std::size(events); ++i) {
        const auto& e = events[i];
        EXPECT_EQ(columns.at("Event Type")[i], e.type) << e.name;
        EXPECT_EQ(columns.at("Recurrence")[i], e.recurrence) << e.name;
        EXPECT_EQ(columns.at("Recurrence Days")[i], e.days) << e.name;
        EXPECT_EQ(columns.at("Recurrence By")[i], e.by) << e.name;
        EXPECT_EQ(columns.at("Recurrence End")[i], e.end) << e.name;
    }
}

TEST(RestoreCsv, EveryKindStartsWithRecordIdAndValuesComeBackAsStored)
{
#ifdef _WIN32
    // The CRM's texts come in the system's code page: the Western one is checked.
    const char* const storedName = "Zo\xEB M\xFCller";
    // The stored bytes are in a single code page, so the Name check below can hold only where that
    // is the system's.
    const bool nameReadable = ::GetACP() == 1252;
#else
    const char* const storedName = "Zo\xC3\xAB M\xC3\xBCller";
    const bool nameReadable = true;
#endif
    // The Record ID's comma forces quoting, and the company mixes a comma, quotes and an LF. The
    // phone starts with '+' and is marked, the postal code keeps its leading zero, and the
    // salutation keeps its blanks.
    ContactRecord contact{};
    contact.RecordID = "C,1";
    contact.FullName = storedName;
    contact.Company = "Acme, \"Best\"\nInc";
    contact.BusinessPhone = "+1 555 0100";
    contact.BusinessPostal = "01234";
    contact.Salutation = " Dr ";
    contact.IsPrivate = true;
    contact.Birthday = 9133.0;
    CalendarRecord event{};
    event.RecordID = "E1";
    event.Details = "line 1\r\nline 2\n";
    TaskRecord task{};
    task.RecordID = "T1";
    NoteRecord note{};
    note.RecordID = "N1";
    note.NoteText = "\"quoted\"";

    const WrittenBackup written({{"contacts", &ContactFields(), {{&contact, nullptr}}},
                                 {"calendar", &CalendarFields(), {{&event, nullptr}}},
                                 {"tasks", &TaskFields(), {{&task, nullptr}}},
                                 {"notes", &NoteFields(), {{&note, nullptr}}}});
    for (const char* kind : {"contacts", "calendar", "tasks", "notes"}) {
        const testutil::CsvRows rows = written.Rows(kind);
        ASSERT_EQ(rows.size(), 2u) << kind;
        ASSERT_FALSE(rows[0].empty()) << kind;
        EXPECT_EQ(rows[0][0], "Record ID") << kind;
        EXPECT_EQ(rows[1].size(), rows[0].size()) << kind;
        for (std::size_t i = 0; i < KindInfo(*KindOfWord(kind)).fields().count; ++i) {
            const std::string name = KindInfo(*KindOfWord(kind)).fields().fields[i].name;
            // A field name spelled run together must not appear in the header, which uses the
            // spaced labels.
            EXPECT_TRUE(std::find(rows[0].begin(), rows[0].end(), name) == rows[0].end() || !RunTogether(name))
                << kind << " has the column " << name;
        }
        EXPECT_TRUE(testutil::ownerOnly(written.Path(kind))) << kind;
    }

    const std::map<std::string, std::string> contactValues = {
        {"Record ID", "C,1"},
        {"Company", "Acme, \"Best\"\nInc"},
        {"Work Phone", "+1 555 0100"},
        {"Work Postal", "01234"},
        {"Salutation", " Dr "},
        {"Is Private", "Yes"},
        {"Is User", "No"},
        {"Birthday", "1925-01-01T00:00:00"},
        {"Edit Time", ""},
    };
    for (const auto& [label, value] : contactValues) {
        const std::vector<std::string> cells = written.Column("contacts", label);
        ASSERT_EQ(cells.size(), 1u) << label;
        // TextOfCsvTextField takes the formula mark off, so each cell compares with what was
        // stored; the raw phone cell checked below still carries it.
        EXPECT_EQ(TextOfCsvTextField(cells[0]), value) << label;
    }
    EXPECT_EQ(written.Column("contacts", "Work Phone"), std::vector<std::string>{"'+1 555 0100"});
    if (nameReadable) {
        // The name comes out in UTF-8 whatever code page it was stored in.
        EXPECT_EQ(written.Column("contacts", "Name"), std::vector<std::string>{"Zo\xC3\xAB M\xC3\xBCller"});
    }
    // Line breaks inside values keep their kind, CR LF and bare LF alike.
    EXPECT_EQ(written.Column("calendar", "Notes"), std::vector<std::string>{"line 1\r\nline 2\n"});
    EXPECT_EQ(written.Column("notes", "Notes"), std::vector<std::string>{"\"quoted\""});
}

TEST(CsvField, QuotesOnlyWhatNeedsIt)
{
    const struct
    {
        const char* text;
        const char* field;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"carriage\rreturn", "\"carriage\rreturn\""},
        {" blanks kept ", " blanks kept "},
    };
    // Only a comma, a double quote, LF or CR causes quoting, with inner quotes doubled. Blanks at
    // either end and the empty text go out as they are.
    for (const auto& c : cases)
        EXPECT_EQ(CsvField(c.text), c.field) << c.text;
}

// Texts a spreadsheet would run as a formula, and texts that look like the mark: `cell` is the value in
// the file once its CSV quoting is read, `oldFile` what a restore reads from a backup written before texts
// were marked, whose cell holds the text itself.
struct TextCell
{
    const char* name;
    const char* text;
    const char* cell;
    const char* oldFile;
};
// The mark is one apostrophe put before a text that starts with =, +, -, @, a tab or a CR, or with
// apostrophes followed by one of these. Apostrophes followed by anything else or standing alone,
// and such signs after the first character, leave the text unmarked.
const TextCell kTextCells[] = {
    {"formula", "=1+1", "'=1+1", "=1+1"},
    {"link", "=HYPERLINK(\"http://example.com\",\"open\")", "'=HYPERLINK(\"http://example.com\",\"open\")",
     "=HYPERLINK(\"http://example.com\",\"open\")"},
    {"phone", "+49 30 1234567", "'+49 30 1234567", "+49 30 1234567"},
    {"negative amount", "-12.50", "'-12.50", "-12.50"},
    {"at", "@SUM(1+1)", "'@SUM(1+1)", "@SUM(1+1)"},
    {"tab", "\t=1+1", "'\t=1+1", "\t=1+1"},
    {"carriage return", "\r=1+1", "'\r=1+1", "\r=1+1"},
    // The one kind of text an older backup cannot tell from a marked one.
    {"apostrophe before a formula", "'=1+1", "''=1+1", "=1+1"},
    {"apostrophes before a minus", "''-1", "'''-1", "'-1"},
    {"apostrophe before letters", "'s-Hertogenbosch", "'s-Hertogenbosch", "'s-Hertogenbosch"},
    {"apostrophes alone", "''", "''", "''"},
    {"formula sign inside", "a=b+c", "a=b+c", "a=b+c"},
    {"blank before a formula", " =1+1", " =1+1", " =1+1"},
    {"ordinary", "Ann Lee", "Ann Lee", "Ann Lee"},
    {"empty", "", "", ""},
};

// A note per text, each named in deletions.csv with the text as its reason. The Record IDs start with a
// minus: the CRM makes them, and they stay as they are.
struct TextBackup
{
    std::vector<NoteRecord> notes;
    NoteRecord kept{};
    std::unique_ptr<WrittenBackup> written;

    // notes is sized before any pointer into it is taken and never grows, so the &notes[i] held by
    // the kind stay valid. written is made last, once every note is filled in.
    TextBackup() : notes(std::size(kTextCells))
    {
        kept.RecordID = "-K";
        BackupKind kind{"notes", &NoteFields(), {}};
        for (std::size_t i = 0; i < notes.size(); ++i) {
            // The record holds only a pointer and the std::string here is a temporary, so keep
            // gives the ID text the program's lifetime.
            notes[i].RecordID = testutil::keep("-N" + std::to_string(i));
            notes[i].NoteText = kTextCells[i].text;
            // Each entry names the note, the record kept in its place and two texts; deletions.csv
            // shows the texts after the kind word and both IDs.
            kind.records.push_back({&notes[i], &kept, "not deleted", kTextCells[i].text});
        }
        written = std::make_unique<WrittenBackup>(std::vector<BackupKind>{kind});
    }

    std::string DeletionsPath() const { return written->backup.Folder() + "deletions.csv"; }
};

// The column of that name in the header row, or the row's size.
std::size_t ColumnOf(const testutil::CsvRows& rows, const std::string& label)
{
    // With the labels "Record ID" and "Notes", "Notes" gives 1 and a missing label gives 2, the
    // row's size. Callers check the result against the size before using it.
    return rows.empty() ? 0 : std::find(rows[0].begin(), rows[0].end(), label) - rows[0].begin();
}

TEST(RestoreCsv, ATextASpreadsheetWouldRunIsMarkedAndReadsBackExactly)
{
    const TextBackup backup;
    const testutil::CsvRows notes = backup.written->Rows("notes");
    std::string problem;
    const testutil::CsvRows deletions = testutil::readCsv(backup.DeletionsPath(), problem);
    EXPECT_EQ(problem, "");
    // The header plus one row per text.
    ASSERT_EQ(notes.size(), std::size(kTextCells) + 1);
    ASSERT_EQ(deletions.size(), std::size(kTextCells) + 1);
    const std::size_t noteColumn = ColumnOf(notes, "Notes");
    ASSERT_LT(noteColumn, notes[0].size());
    for (std::size_t i = 0; i < std::size(kTextCells); ++i) {
        const TextCell& c = kTextCells[i];
        const std::string id = "-N" + std::to_string(i);
        const std::vector<std::string>& note = notes[i + 1];
        ASSERT_EQ(note.size(), notes[0].size()) << c.name;
        // The ID starts with '-' yet stays unmarked.
        EXPECT_EQ(note[0], id) << c.name;
        EXPECT_EQ(note[noteColumn], c.cell) << c.name;
        EXPECT_EQ(TextOfCsvTextField(note[noteColumn]), c.text) << c.name;

        // deletions.csv marks the reason text just as the note's column does.
        EXPECT_EQ(deletions[i + 1], (std::vector<std::string>{"notes", id, "-K", "not deleted", c.cell})) << c.name;
        EXPECT_EQ(TextOfCsvTextField(deletions[i + 1][4]), c.text) << c.name;

        // An older, unmarked file holds the text itself. Reading it differs from the original only
        // in the apostrophe cases, where one apostrophe is taken off.
        EXPECT_EQ(TextOfCsvTextField(c.text), c.oldFile) << c.name;
    }
}

// soffice found through PATH, or empty.
std::string FindSoffice()
{
#ifdef _WIN32
    constexpr char kListSeparator = ';';
    const char* const names[] = {"soffice.com", "soffice.exe"};
#else
    constexpr char kListSeparator = ':';
    const char* const names[] = {"soffice"};
#endif
    const char* const path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    // Empty entries are skipped, since they would name the working folder. The error_code stops a
    // folder that cannot be read from throwing.
    while (std::getline(folders, folder, kListSeparator)) {
        for (const char* name : names) {
            std::error_code ec;
            const std::filesystem::path candidate = std::filesystem::path(folder) / name;
            if (!folder.empty() && std::filesystem::is_regular_file(candidate, ec))
                return candidate.string();
        }
    }
    return {};
}

// A folder as a file: URL, as LibreOffice takes the place of its profile.
std::string FileUrl(const std::string& folder)
{
    std::string path = std::filesystem::path(folder).generic_string();
    if (!path.empty() && path.front() == '/')
        path.erase(0, 1);
    std::string url = "file:///";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || std::strchr("/-._~:", c) != nullptr) {
            url += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            url += escaped;
        }
    }
    return url;
}

// A spreadsheet keeps a text's line breaks but not their kind: it gives every one back as LF.
std::string LineBreaksAsLf(std::string text)
{
    // "a\r\nb\rc" becomes "a\nb\nc". After an erase, at points at the LF, so the next search
    // starts past the removed CR.
    for (std::size_t at = 0; (at = text.find('\r', at)) != std::string::npos;) {
        if (at + 1 < text.size() && text[at + 1] == '\n')
            text.erase(at, 1);
        else
            text[at] = '\n';
    }
    return text;
}

// LibreOffice Calc opens the notes' file and deletions.csv, evaluating formulas as it does for a user, and
// saves what its cells show: every text comes back as the text in the file, none as what a formula
// computed (an unmarked "=1+1" comes back "2").
TEST(RestoreCsv, ASpreadsheetShowsEveryTextAsText)
{
    const std::string soffice = FindSoffice();
    if (soffice.empty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const TextBackup backup;
    const TempDir office;
    const std::string shown = office.file("shown");
    std::filesystem::create_directory(platform::fsPath(shown));
    testutil::RunOptions options;
    // A home and a profile of its own, so that the user's LibreOffice is neither touched nor asked.
    options.environment = {
        {"HOME", office.path()}, {"XDG_CONFIG_HOME", office.file("config")}, {"XDG_CACHE_HOME", office.file("cache")}};
    std::string out, err;
    options.out = &out;
    options.err = &err;
    // The text import's options: comma, double quote, UTF-8, from line 1; the 13th evaluates formulas.
    const int exitCode =
        testutil::runProgram(soffice,
                             {"-env:UserInstallation=" + FileUrl(office.file("profile")), "--headless", "--norestore",
                              "--infilter=CSV:44,34,76,1,,,false,false,false,false,false,,true", "--convert-to",
                              "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", shown,
                              backup.written->Path("notes"), backup.DeletionsPath()},
                             options);
    // Calc's output and error go into the failure message.
    ASSERT_EQ(exitCode, 0) << out << err;

    std::string problem;
    // --convert-to writes each input file under its own name into --outdir.
    const testutil::CsvRows notes = testutil::readCsv(shown + "/notes.csv", problem);
    EXPECT_EQ(problem, "");
    const testutil::CsvRows deletions = testutil::readCsv(shown + "/deletions.csv", problem);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(notes.size(), std::size(kTextCells) + 1) << out << err;
    ASSERT_EQ(deletions.size(), std::size(kTextCells) + 1) << out << err;
    const std::size_t noteColumn = ColumnOf(notes, "Notes");
    ASSERT_LT(noteColumn, notes[0].size());
    for (std::size_t i = 0; i < std::size(kTextCells); ++i) {
        const TextCell& c = kTextCells[i];
        const std::string id = "-N" + std::to_string(i);
        ASSERT_GT(notes[i + 1].size(), noteColumn) << c.name;
        EXPECT_EQ(notes[i + 1][0], id) << c.name;
        // Calc must show each cell as the file's text, mark included, with only its line breaks
        // turned into LF.
        EXPECT_EQ(notes[i + 1][noteColumn], LineBreaksAsLf(c.cell)) << c.name;
        // A deletions row has five columns: kind word, both IDs and the two texts.
        ASSERT_EQ(deletions[i + 1].size(), 5u) << c.name;
        EXPECT_EQ(deletions[i + 1][1], id) << c.name;
        EXPECT_EQ(deletions[i + 1][4], LineBreaksAsLf(c.cell)) << c.name;
    }
}

TEST(IsoDateText, DatesTimesAndNone)
{
    const struct
    {
        double date;
        const char* text;
    } cases[] = {
        {0, ""},
        {1, "1899-12-31T00:00:00"},
        {39512.5, "2008-03-05T12:00:00"},
        {-1.25, "1899-12-29T06:00:00"},
        // Beyond the calendar's years the number itself is kept.
        {3e6, "3000000"},
    };
    // 0 means no date and gives empty text. The whole part counts days and the fraction the time
    // of day, so .5 is 12:00:00 and -1.25 is 06:00:00 on its day.
    for (const auto& c : cases)
        EXPECT_EQ(IsoDateText(c.date), c.text) << c.date;
}

TEST(DeletionBackup, EachRunGetsANewOwnerOnlyFolder)
{
    TempDir dir;
    const std::string root = dir.file("Velloran Backups");
    std::set<std::string> folders;
    // Three Create calls under one root must give three distinct folders, each owner-only and
    // ending in a separator; the root must end up owner-only too.
    for (int i = 0; i < 3; ++i) {
        DeletionBackup backup;
        std::string error;
        ASSERT_TRUE(backup.Create(root, error)) << error;
        EXPECT_TRUE(folders.insert(backup.Folder()).second) << "reused " << backup.Folder();
        EXPECT_TRUE(testutil::ownerOnly(backup.Folder()));
        EXPECT_TRUE(backup.Folder().back() == '/' || backup.Folder().back() == '\\');
    }
    EXPECT_TRUE(testutil::ownerOnly(root));
}

TEST(DeletionBackup, ABackupLandsInADocumentsFolderWhoseLevelsAreMissing)
{
    TempDir dir;
    // Neither the home folder nor its documents folder exists yet.
    platform::setUserFoldersForTesting(dir.file("data"), dir.file("home/Documents"));
    std::string documents;
    const bool found = platform::documentsFolder(documents);
    // The folders are reset right after the read and before any assertion, so a failure cannot
    // leave them set for later tests.
    platform::setUserFoldersForTesting("", "");
    ASSERT_TRUE(found);
    ASSERT_FALSE(std::filesystem::exists(dir.file("home")));

    DeletionBackup backup;
    std::string error;
    // Create must make every missing level, each owner-only, as the loop below checks.
    ASSERT_TRUE(backup.Create(BackupRootFolder(documents), error)) << error;
    NoteRecord note{};
    note.RecordID = "N1";
    ASSERT_TRUE(backup.WriteRecords({{"notes", &NoteFields(), {{&note, nullptr}}}}, error)) << error;
    EXPECT_EQ(backup.Folder().rfind(BackupRootFolder(documents), 0), 0u) << backup.Folder();
    EXPECT_TRUE(std::filesystem::exists(backup.Folder() + "notes.csv"));
    for (const char* folder : {"home", "home/Documents", "home/Documents/Velloran Backups"})
        EXPECT_TRUE(testutil::ownerOnly(dir.file(folder))) << folder;
}

TEST(DeletionBackup, AFolderThatCannotBeMadeIsAnError)
{
    TempDir dir;
    // A plain file at the root's name makes the folder impossible to create.
    writeFile(dir.file("Velloran Backups"), "");
    DeletionBackup backup;
    std::string error;
    EXPECT_FALSE(backup.Create(dir.file("Velloran Backups"), error));
    EXPECT_NE(error.find("Velloran Backups"), std::string::npos) << error;
    // After a failed Create no folder is recorded.
    EXPECT_TRUE(backup.Folder().empty());
}

TEST(SaveFile, ReplacesTheTargetOnlyWhenCommitted)
{
    TempDir dir;
    const std::string target = dir.file("settings.ini");
    writeFile(target, "old");
    {
        // SaveFile writes into a separate file, and the target changes only on Commit.
        platform::SaveFile file(target);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write(std::string(200000, 'x')));
        EXPECT_EQ(readFile(target), "old") << "nothing shows before the commit";
    }
    // Destroyed without Commit, the new content is given up and the target keeps its old text.
    EXPECT_EQ(readFile(target), "old") << "given up without a commit";

    platform::SaveFile file(target);
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("new "));
    // Successive writes add up into the one new content.
    ASSERT_TRUE(file.Write(std::string(100000, 'y')));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(readFile(target), "new " + std::string(100000, 'y'));
    EXPECT_TRUE(testutil::ownerOnly(target));
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(SaveFile, AMissingFolderFailsAndCreatesNothing)
{
    TempDir dir;
    // SaveWholeFile does not create a missing folder; it fails instead.
    EXPECT_FALSE(platform::SaveWholeFile(dir.file("missing/file.txt"), "text"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

} // namespace
