/*
 * Tests the demo database generator run through RunDemo. The same seed and arguments must give
 * identical dumps. Bad arguments must exit with code 2 and print the usage text without creating a
 * database. The duplicates the generator lists must be exactly those the default duplicate rules
 * find. ExpectListedDuplicatesMatchTheRules recomputes duplicates with a case-folded key per table
 * and counts which kind of difference each pair has. For contacts, People joins the contacts and
 * people tables. The near-copy test checks each listed error against an ErrorSign predicate that
 * must see its trace, while kKept names fields that must stay unchanged unless a listed error
 * allows the change.
 */
#include "HelperTestSupport.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

using namespace helpertest;

namespace {

// The fields the default duplicate rules compare, per table; texts fold case, other values are exact.
struct Rule
{
    // Table name; the same text is the kind used in expected_duplicates.
    const char* table;
    // Text fields, compared after case folding.
    std::vector<std::string> texts;
    // Fields compared exactly as stored.
    std::vector<std::string> values;
};

// Contacts are compared only on names and e-mails; calendar and tasks add exact time, priority or
// date fields to Regarding.
const Rule kRules[] = {
    {"contacts", {"FullName", "FirstName", "MiddleName", "LastName", "BusinessEmail", "PersonalEmail"}, {}},
    {"calendar", {"Regarding"}, {"StartTime", "EndTime", "IsTimeless"}},
    {"tasks", {"Regarding"}, {"Priority", "DueDate"}},
    {"notes", {"NoteText"}, {}},
};

// ASCII-only upper-casing: bytes outside a–z, including non-ASCII bytes, stay as they are.
std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Looks the column up by name; an unknown column throws runtime_error, which fails the running
// test.
const std::string& At(const Table& table, const Row& row, const std::string& column)
{
    const int index = table.Column(column);
    if (index < 0)
        throw std::runtime_error("no column " + column);
    return row[static_cast<std::size_t>(index)];
}

// `trimmed` drops one trailing blank from that text field first.
std::string Key(const Rule& rule, const Table& table, const Row& row, const std::string& trimmed = "")
{
    // Each text field is upper-cased and each value field taken raw, and every field is followed
    // by \x1f, so "AB"+"C" and "A"+"BC" give different keys; e.g. FirstName "ann" and "ANN" both
    // contribute "ANN\x1f".
    std::string key;
    for (const std::string& name : rule.texts) {
        std::string text = TextOf(At(table, row, name));
        // Only the field named `trimmed` loses a single trailing blank, which is how near copies
        // are found.
        if (name == trimmed && !text.empty() && text.back() == ' ')
            text.pop_back();
        key += Upper(text) + '\x1f';
    }
    for (const std::string& name : rule.values)
        key += At(table, row, name) + '\x1f';
    return key;
}

// Raw texts first, then the folded key: equal ExactKeys mean the compared fields match even in
// case, so any remaining difference lies in a field the rule ignores.
std::string ExactKey(const Rule& rule, const Table& table, const Row& row)
{
    std::string key;
    for (const std::string& name : rule.texts)
        key += At(table, row, name) + '\x1f';
    return key + Key(rule, table, row);
}

// Every column but rowid and Record ID.
std::string Content(const Table& table, const Row& row, bool foldCase)
{
    std::string content;
    const int id = table.Column("RecordID");
    for (std::size_t i = 1; i < row.size(); ++i)
        if (static_cast<int>(i) != id)
            content += (foldCase ? Upper(row[i]) : row[i]) + '\x1f';
    return content;
}

// Counts of each kind of pair the rule finds, so tests can require that the generator made every
// kind.
struct Flavours
{
    // Same content apart from rowid and RecordID.
    int exact = 0;
    // Content equal once case is folded.
    int caseOnly = 0;
    // Compared fields identical in case too, while some uncompared column differs.
    int ignoredField = 0;
    // A first occurrence that matches an earlier key once one trailing blank is dropped from a
    // text field.
    int near = 0;
};

// Runs the pairwise rule over the table in file order and compares its result with the listed
// duplicates: same records, each with the first record it equals.
Flavours ExpectListedDuplicatesMatchTheRules(const std::string& db, const Rule& rule)
{
    SCOPED_TRACE(rule.table);
    const Table table = ReadTable(db, rule.table);
    // Maps each key to the first row that had it; emplace keeps the existing entry, so later
    // duplicates pair with the earliest row.
    std::map<std::string, std::size_t> first;
    std::vector<std::pair<std::string, std::string>> found;
    Flavours flavours;
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const Row& row = table.rows[i];
        const std::string id = TextOf(At(table, row, "RecordID"));
        // E.g. rows 0 and 2 with names "ann" and "ANN" share a key; row 2 is recorded as a
        // duplicate of row 0.
        const auto [it, added] = first.emplace(Key(rule, table, row), i);
        if (added) {
            // A near copy: equal to an earlier record once its trailing blank goes, yet not a duplicate.
            for (const std::string& name : rule.texts) {
                const std::string text = TextOf(At(table, row, name));
                // Counted once per trailing-blank field whose trimmed key was already seen in an
                // earlier row.
                if (!text.empty() && text.back() == ' ' && first.count(Key(rule, table, row, name)))
                    ++flavours.near;
            }
            continue;
        }
        const Row& kept = table.rows[it->second];
        found.emplace_back(id, TextOf(At(table, kept, "RecordID")));
        // The order decides the flavour: a pair that differs in case and also in an uncompared
        // field matches none of the three.
        if (Content(table, row, false) == Content(table, kept, false))
            ++flavours.exact;
        else if (ExactKey(rule, table, row) == ExactKey(rule, table, kept))
            ++flavours.ignoredField;
        else if (Content(table, row, true) == Content(table, kept, true))
            ++flavours.caseOnly;
    }

    // Only the listed pairs of this table's kind.
    const Table listed = ReadTable(db, "expected_duplicates", std::string("WHERE kind = '") + rule.table + "'");
    std::vector<std::pair<std::string, std::string>> expected;
    for (const Row& row : listed.rows)
        expected.emplace_back(TextOf(At(listed, row, "record_id")), TextOf(At(listed, row, "kept_record_id")));
    // Sorting both lists makes the comparison independent of file order.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    return flavours;
}

TEST(DemoDb, SameSeedGivesTheSameDatabase)
{
    testutil::TempDir tmp;
    // Shared row counts; only the pad path and the seed vary between runs.
    const std::vector<std::string> counts = {"--contacts", "300",     "--events", "120",           "--tasks",
                                             "150",        "--notes", "100",      "--dup-percent", "15"};
    auto make = [&](const std::string& pad, const char* seed) {
        std::vector<std::string> args = {"--pad", pad, "--seed", seed};
        args.insert(args.end(), counts.begin(), counts.end());
        EXPECT_EQ(RunDemo(args), 0);
        // The database sits beside the pad with a .sqlite extension.
        return DumpDatabase(std::filesystem::path(pad).replace_extension(".sqlite").string());
    };
    const std::string first = make(tmp.path() + "/a/Demo.pad", "5");
    // Made again over the existing database.
    const std::string again = make(tmp.path() + "/a/Demo.pad", "5");
    // A different folder and pad name give the same content, so the data does not depend on the
    // path.
    const std::string elsewhere = make(tmp.path() + "/b/Other.pad", "5");
    const std::string otherSeed = make(tmp.path() + "/c/Demo.pad", "6");
    EXPECT_EQ(again, first);
    EXPECT_EQ(elsewhere, first);
    EXPECT_NE(otherSeed, first);

    const std::string db = tmp.path() + "/a/Demo.sqlite";
    // The pad's Database section names the file by its bare name.
    EXPECT_EQ(IniValue(tmp.path() + "/a/Demo.pad", "Database", "File"), "Demo.sqlite");
    // No temporary file may remain after writing.
    EXPECT_FALSE(std::filesystem::exists(db + ".tmp"));
    EXPECT_EQ(ReadTable(db, "contacts").rows.size(), 300u);
    EXPECT_EQ(ReadTable(db, "calendar").rows.size(), 120u);
    EXPECT_EQ(ReadTable(db, "tasks").rows.size(), 150u);
    EXPECT_EQ(ReadTable(db, "notes").rows.size(), 100u);
    const Table users = ReadTable(db, "users");
    ASSERT_EQ(users.rows.size(), 1u);
    // The single users row holds "Demo" and "demo" in its second and third columns.
    EXPECT_EQ(TextOf(users.rows[0][1]), "Demo");
    EXPECT_EQ(TextOf(users.rows[0][2]), "demo");
}

TEST(DemoDb, ListedDuplicatesAreExactlyThoseTheDefaultRulesFind)
{
    testutil::TempDir tmp;
    const std::string pad = tmp.path() + "/Demo.pad";
    // At 25 % of 400, each table lists 100 duplicates, as checked below.
    ASSERT_EQ(RunDemo({"--pad", pad, "--contacts", "400", "--events", "400", "--tasks", "400", "--notes", "400",
                       "--dup-percent", "25", "--seed", "3"}),
              0);
    for (const Rule& rule : kRules) {
        const Flavours f = ExpectListedDuplicatesMatchTheRules(tmp.path() + "/Demo.sqlite", rule);
        EXPECT_EQ(ReadTable(tmp.path() + "/Demo.sqlite", "expected_duplicates",
                            std::string("WHERE kind = '") + rule.table + "'")
                      .rows.size(),
                  100u)
            << rule.table;
        // Every flavour appears in every table.
        EXPECT_GT(f.exact, 0) << rule.table;
        EXPECT_GT(f.caseOnly, 0) << rule.table;
        EXPECT_GT(f.ignoredField, 0) << rule.table;
        EXPECT_GT(f.near, 0) << rule.table;
    }
}

TEST(DemoDb, SmallAndExtremeCountsStayConsistent)
{
    struct Case
    {
        const char* rows;
        const char* percent;
    };
    // Includes empty tables, one or two rows at 100 % and 0 %; the test requires only exact row
    // counts and agreement between the listed duplicates and the rules.
    const Case cases[] = {{"0", "10"}, {"1", "100"}, {"2", "100"}, {"7", "0"}, {"50", "90"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rows) + " rows, " + c.percent + " %");
        testutil::TempDir tmp;
        ASSERT_EQ(RunDemo({"--pad", tmp.path() + "/Demo.pad", "--contacts", c.rows, "--events", c.rows, "--tasks",
                           c.rows, "--notes", c.rows, "--dup-percent", c.percent}),
                  0);
        for (const Rule& rule : kRules) {
            EXPECT_EQ(ReadTable(tmp.path() + "/Demo.sqlite", rule.table).rows.size(),
                      static_cast<std::size_t>(std::stoi(c.rows)));
            ExpectListedDuplicatesMatchTheRules(tmp.path() + "/Demo.sqlite", rule);
        }
    }
}

TEST(DemoDb, BadArgumentsShowTheUsage)
{
    testutil::TempDir tmp;
    const std::string pad = tmp.path() + "/Demo.pad";
    // Missing pad, missing values, negative, partly numeric or empty counts, a percentage over
    // 100, a non-numeric seed, an empty user, an unknown option and a stray argument.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--contacts", "10"},
        {"--pad"},
        {"--pad", pad, "--contacts", "-5"},
        {"--pad", pad, "--events", "12abc"},
        {"--pad", pad, "--tasks", ""},
        {"--pad", pad, "--dup-percent", "101"},
        {"--pad", pad, "--seed", "x"},
        {"--pad", pad, "--user", ""},
        {"--pad", pad, "--colour", "blue"},
        {"--pad", pad, "stray"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const std::string& arg : args)
            shown += arg + " ";
        SCOPED_TRACE(shown);
        std::string error;
        EXPECT_EQ(RunDemo(args, &error), 2);
        EXPECT_NE(error.find("usage: velloran-demo-db --pad PATH"), std::string::npos) << error;
        // Every case uses the same pad path, so no run may have left a database behind.
        EXPECT_FALSE(std::filesystem::exists(tmp.path() + "/Demo.sqlite"));
    }
}

// The contacts of a database with each row's person, found by Record ID.
struct People
{
    // Maps each RecordID to its row, then requires every people row to be a contact kind, name an
    // existing contact and occur once; records groups pointers into this object's rows per person.
    explicit People(const std::string& db) : contacts(ReadTable(db, "contacts"))
    {
        for (std::size_t i = 0; i < contacts.rows.size(); ++i)
            rowOf[Text(contacts.rows[i], "RecordID")] = i;
        const Table people = ReadTable(db, "people");
        for (const Row& row : people.rows) {
            EXPECT_EQ(TextOf(At(people, row, "kind")), "contacts");
            const std::string id = TextOf(At(people, row, "record_id"));
            EXPECT_TRUE(rowOf.count(id)) << id;
            // emplace returns false when the id already has a person.
            EXPECT_TRUE(personOf.emplace(id, At(people, row, "person")).second) << id << " has two people rows";
        }
        // Each id is present and unique, so equal sizes mean every contact has exactly one people
        // row.
        EXPECT_EQ(personOf.size(), contacts.rows.size()) << "every contact has a people row";
        for (const Row& row : contacts.rows)
            records[personOf[Text(row, "RecordID")]].push_back(&row);
    }

    std::string Text(const Row& row, const std::string& column) const { return TextOf(At(contacts, row, column)); }
    // at throws out_of_range for an unknown id, which fails the test.
    const Row& operator[](const std::string& id) const { return contacts.rows.at(rowOf.at(id)); }
    const std::string& PersonOf(const Row& row) const { return personOf.at(Text(row, "RecordID")); }

    Table contacts;
    std::map<std::string, std::size_t> rowOf;
    std::map<std::string, std::string> personOf;
    std::map<std::string, std::vector<const Row*>> records; // rows of each person, in file order
};

// The days of a date column (stored as "f:" and the double's bytes).
double DateOf(const std::string& value)
{
    // Hex digit pairs after the two-character prefix fill the bytes in order; missing pairs leave
    // zeros, so a bare prefix or an empty value gives 0, read by the signs as no date.
    unsigned char bytes[sizeof(double)] = {};
    // The bound makes sure both hex digits of a pair exist.
    for (std::size_t i = 0; i < sizeof bytes && 2 + 2 * i + 1 < value.size(); ++i)
        bytes[i] = static_cast<unsigned char>(std::stoi(value.substr(2 + 2 * i, 2), nullptr, 16));
    double date = 0;
    std::memcpy(&date, bytes, sizeof date);
    return date;
}

// One typo apart: a letter changed, added or dropped, or two neighbours swapped.
bool OneEditApart(const std::string& a, const std::string& b)
{
    if (a == b)
        return false;
    // i ends at the first difference; the single edit must sit there.
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    auto sameFrom = [&](std::size_t ai, std::size_t bi) {
        // The bounds check makes sameFrom false when i+1 runs past a string's end.
        return ai <= a.size() && bi <= b.size() && a.compare(ai, std::string::npos, b, bi, std::string::npos) == 0;
    };
    // E.g. "Jhon"/"John": i=1, "on"≠"hn", but a[1]=b[2]='h', a[2]=b[1]='o' and the rest "n"
    // matches, so they are one swap apart.
    if (a.size() == b.size())
        return sameFrom(i + 1, i + 1) ||
               (i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && sameFrom(i + 2, i + 2));
    // E.g. "Anna"/"Ana": i=2, a is longer by one, and sameFrom(3,2) compares "a" with "a", giving
    // true.
    return a.size() + 1 == b.size() ? sameFrom(i, i + 1) : (b.size() + 1 == a.size() && sameFrom(i + 1, i));
}

std::string Sorted(std::string text)
{
    // Equal sorted texts hold the same characters in some order.
    std::sort(text.begin(), text.end());
    return text;
}

std::string WithoutBlanks(std::string text)
{
    // Removes every blank, not just the doubled ones.
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

bool HasNonAscii(const std::string& text)
{
    // Any byte of 0x80 or above counts.
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string LocalPart(const std::string& mail)
{
    std::string local;
    // Without an @, find gives npos and the whole text is used; only A–Z are lowered.
    for (const char c : mail.substr(0, mail.find('@')))
        local += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return local;
}

// A text column's text; a date's stored value as it is.
std::string Value(const Table& table, const Row& row, const std::string& column)
{
    const std::string& value = At(table, row, column);
    // Values prefixed "t:" are decoded as text; others, such as dates, are returned raw so DateOf
    // can read them.
    return value.rfind("t:", 0) == 0 ? TextOf(value) : value;
}

using Pair = std::function<bool(const std::string& original, const std::string& copy)>;

const std::vector<std::string> kStreets = {"BusinessAddress1", "HomeAddress1"};
const std::vector<std::string> kCities = {"BusinessCity", "HomeCity"};
const std::vector<std::string> kPostals = {"BusinessPostal", "HomePostal"};
const std::vector<std::string> kPhones = {"BusinessPhone", "HomePhone", "MobilePhone"};
const std::vector<std::string> kEmails = {"BusinessEmail", "PersonalEmail"};

// What each error a near copy lists leaves to see: in one of the fields, a change of that kind (or the
// original's field found in another field of the copy).
struct ErrorSign
{
    // The error name as listed in similar_copies.
    const char* error;
    // The sign passes if it shows in any one of these fields.
    std::vector<std::string> fields;
    Pair changed;
    // When set, the copy's value is read from this field rather than from the same field.
    const char* copyField = nullptr;
};

// Built once into a function-local static; the predicates are copied into it on the first call.
const std::vector<ErrorSign>& ErrorSigns()
{
    const Pair typo = [](const std::string& a, const std::string& b) { return OneEditApart(a, b); };
    const Pair emptied = [](const std::string& a, const std::string& b) { return !a.empty() && b.empty(); };
    const Pair digitsSwapped = [](const std::string& a, const std::string& b) {
        // E.g. "12345" and "12354".
        return a != b && Sorted(a) == Sorted(b);
    };
    // Differ only in ASCII case.
    const Pair recased = [](const std::string& a, const std::string& b) { return a != b && Upper(a) == Upper(b); };
    // Two blanks in a row, or one at an end, where the original has none.
    const Pair blanks = [](const std::string& a, const std::string& b) {
        const auto extra = [](const std::string& text) {
            return text.find("  ") != std::string::npos ||
                   (!text.empty() && (text.front() == ' ' || text.back() == ' '));
        };
        return extra(b) && !extra(a);
    };
    static const std::vector<ErrorSign> signs = {
        {"typo:first_name", {"FirstName"}, typo},
        {"typo:last_name", {"LastName"}, typo},
        {"typo:street", kStreets, typo},
        {"typo:city", kCities, typo},
        {"nickname", {"FirstName"}, [](const std::string& a, const std::string& b) { return !b.empty() && a != b; }},
        {"swap_names", {"LastName"}, [](const std::string& a, const std::string& b) { return a == b; }, "FirstName"},
        {"initial",
         {"FirstName"},
         [](const std::string& a, const std::string& b) { return b == a.substr(0, 1) + "."; }},
        {"missing:email", kEmails, emptied},
        {"missing:phone", kPhones, emptied},
        {"missing:birthday",
         {"Birthday"},
         [](const std::string& a, const std::string& b) { return DateOf(a) != 0 && DateOf(b) == 0; }},
        {"missing:home_address", {"HomeAddress1"}, emptied},
        {"missing:company", {"Company"}, emptied},
        {"transpose:birthday",
         {"Birthday"},
         [](const std::string& a, const std::string& b) {
             // A different, non-zero date within 366 days of the original.
             return DateOf(b) != 0 && DateOf(a) != DateOf(b) && std::abs(DateOf(a) - DateOf(b)) < 366;
         }},
        {"transpose:postal", kPostals, digitsSwapped},
        {"transpose:phone", kPhones, digitsSwapped},
        {"abbreviation:street", kStreets,
         [](const std::string& a, const std::string& b) {
             // Same text up to the last blank, e.g. "12 Oak Street" and "12 Oak St"; without a
             // blank the whole texts must match, which a != b rules out.
             return a != b && !b.empty() && a.substr(0, a.rfind(' ')) == b.substr(0, b.rfind(' '));
         }},
        {"case:first_name", {"FirstName"}, recased},
        {"case:last_name", {"LastName"}, recased},
        {"case:names", {"FirstName"}, recased},
        {"case:city", kCities, recased},
        {"case:street", kStreets, recased},
        {"blanks:full_name", {"FullName"}, blanks},
        {"blanks:first_name", {"FirstName"}, blanks},
        {"blanks:street", kStreets, blanks},
        {"blanks:city", kCities, blanks},
        {"email_domain", kEmails,
         [](const std::string& a, const std::string& b) { return a != b && LocalPart(a) == LocalPart(b); }},
        {"accents",
         {"FirstName", "LastName"},
         [](const std::string& a, const std::string& b) { return a != b && HasNonAscii(a) != HasNonAscii(b); }},
    };
    return signs;
}

// Fields that identify a person and the errors that may change them: without one of those errors a
// near copy holds them as its original does.
struct Kept
{
    std::vector<std::string> fields;
    std::vector<std::string> errors;
};

// The postal fields may also change under missing:home_address; MiddleName may never change.
const Kept kKept[] = {
    {{"Birthday"}, {"missing:birthday", "transpose:birthday"}},
    {kEmails, {"missing:email", "email_domain"}},
    {kPhones, {"missing:phone", "transpose:phone"}},
    {kPostals, {"transpose:postal", "missing:home_address"}},
    {{"Company"}, {"missing:company"}},
    {{"MiddleName"}, {}},
};

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    // Runs while from <= size, so "" gives {""}, and "a,,b" gives {"a", "", "b"}.
    for (std::size_t from = 0; from <= text.size();) {
        // min turns npos into size, so the last part ends at the text's end.
        const std::size_t comma = std::min(text.find(',', from), text.size());
        parts.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    return parts;
}

TEST(DemoDb, NearCopiesAndNamesakesAreRecordedWithWhoIsWho)
{
    testutil::TempDir tmp;
    auto make = [&](const std::string& folder) {
        const std::string pad = tmp.path() + "/" + folder + "/Demo.pad";
        EXPECT_EQ(
            RunDemo({"--pad", pad, "--contacts", "3000", "--events", "20", "--tasks", "20", "--notes", "20",
                     "--dup-percent", "10", "--similar-percent", "30", "--namesake-percent", "10", "--seed", "11"}),
            0);
        return tmp.path() + "/" + folder + "/Demo.sqlite";
    };
    const std::string db = make("a");
    // The same seed in another folder must produce the same dump.
    EXPECT_EQ(DumpDatabase(make("b")), DumpDatabase(db));

    const People people(db);
    const Rule& contactRule = kRules[0];
    ExpectListedDuplicatesMatchTheRules(db, contactRule);
    const Table listed = ReadTable(db, "expected_duplicates", "WHERE kind = 'contacts'");
    // A listed duplicate and the record it keeps must be one person.
    for (const Row& row : listed.rows)
        EXPECT_EQ(people.PersonOf(people[TextOf(At(listed, row, "record_id"))]),
                  people.PersonOf(people[TextOf(At(listed, row, "kept_record_id"))]));

    const Table similar = ReadTable(db, "similar_copies");
    // 30 % of 3000 contacts.
    EXPECT_EQ(similar.rows.size(), 900u);
    std::map<std::string, int> seen;
    for (const Row& row : similar.rows) {
        const Row& copy = people[TextOf(At(similar, row, "record_id"))];
        const Row& original = people[TextOf(At(similar, row, "original_record_id"))];
        const std::vector<std::string> errors = Split(TextOf(At(similar, row, "errors")));
        SCOPED_TRACE(people.Text(copy, "RecordID") + " " + TextOf(At(similar, row, "errors")));
        EXPECT_EQ(people.PersonOf(copy), people.PersonOf(original));
        // The original comes earlier in file order than its copy.
        EXPECT_LT(people.rowOf.at(people.Text(original, "RecordID")), people.rowOf.at(people.Text(copy, "RecordID")));
        EXPECT_NE(Content(people.contacts, copy, false), Content(people.contacts, original, false));
        // Each near copy lists one to three errors.
        EXPECT_TRUE(errors.size() >= 1 && errors.size() <= 3);
        for (const std::string& error : errors) {
            ++seen[error];
            const auto sign = std::find_if(ErrorSigns().begin(), ErrorSigns().end(),
                                           [&](const ErrorSign& s) { return error == s.error; });
            ASSERT_NE(sign, ErrorSigns().end()) << "unknown error " << error;
            // At least one of the sign's fields must show the error's change.
            EXPECT_TRUE(std::any_of(sign->fields.begin(), sign->fields.end(),
                                    [&](const std::string& field) {
                                        return sign->changed(
                                            Value(people.contacts, original, field),
                                            Value(people.contacts, copy, sign->copyField ? sign->copyField : field));
                                    }))
                << error << " left no sign";
        }
        for (const Kept& kept : kKept) {
            const bool mayChange = std::any_of(kept.errors.begin(), kept.errors.end(), [&](const std::string& e) {
                return std::find(errors.begin(), errors.end(), e) != errors.end();
            });
            for (const std::string& field : kept.fields) {
                // Without an error that allows it, the stored value must equal the original's
                // exactly.
                if (!mayChange) {
                    EXPECT_EQ(At(people.contacts, copy, field), At(people.contacts, original, field)) << field;
                }
            }
        }
    }
    // Every known error is produced at least once.
    for (const ErrorSign& sign : ErrorSigns())
        EXPECT_GT(seen[sign.error], 0) << sign.error << " never made";

    // An e-mail address belongs to one person: copies keep the part before the @, and a namesake has its
    // own.
    std::map<std::string, std::string> personOfMailbox;
    for (const Row& row : people.contacts.rows) {
        for (const std::string& field : kEmails) {
            const std::string mailbox = LocalPart(people.Text(row, field));
            if (!mailbox.empty()) {
                // emplace returns any earlier entry for the mailbox, so its person must match the
                // person of this row.
                EXPECT_EQ(personOfMailbox.emplace(mailbox, people.PersonOf(row)).first->second, people.PersonOf(row))
                    << mailbox << " of " << people.Text(row, "RecordID");
            }
        }
    }

    const Table namesakes = ReadTable(db, "namesakes");
    // 10 % of 3000 contacts.
    EXPECT_EQ(namesakes.rows.size(), 300u);
    int ofPersonsWithCopies = 0;
    for (const Row& row : namesakes.rows) {
        const Row& namesake = people[TextOf(At(namesakes, row, "record_id"))];
        const Row& named = people[TextOf(At(namesakes, row, "named_after_record_id"))];
        SCOPED_TRACE(people.Text(namesake, "RecordID") + " named after " + people.Text(named, "RecordID"));
        EXPECT_EQ(people.Text(namesake, "FirstName"), people.Text(named, "FirstName"));
        EXPECT_EQ(people.Text(namesake, "LastName"), people.Text(named, "LastName"));
        // A person of its own, first met at this row.
        const std::vector<const Row*>& own = people.records.at(people.PersonOf(namesake));
        // The namesake is the first row of its own person.
        EXPECT_EQ(own.front(), &namesake);
        ASSERT_NE(people.PersonOf(namesake), people.PersonOf(named));
        const std::vector<const Row*>& other = people.records.at(people.PersonOf(named));
        // Counts namesakes whose named person has more than one record.
        ofPersonsWithCopies += other.size() > 1 ? 1 : 0;
        for (const Row* record : other) {
            // Differs from every record of the named person in birthday and, ignoring blanks and
            // case, in every pairing of streets.
            EXPECT_NE(At(people.contacts, namesake, "Birthday"), At(people.contacts, *record, "Birthday"));
            for (const std::string& mine : kStreets) {
                for (const std::string& theirs : kStreets) {
                    if (!people.Text(namesake, mine).empty()) {
                        EXPECT_NE(Upper(WithoutBlanks(people.Text(namesake, mine))),
                                  Upper(WithoutBlanks(people.Text(*record, theirs))));
                    }
                }
            }
        }
    }
    EXPECT_GT(ofPersonsWithCopies, 0);
}

// Without near copies and namesakes every database still says who is who, and the contacts are as
// before: the duplicates, the near variants and their originals are one person each.
TEST(DemoDb, TheDefaultDatabaseTellsThePersonOfEveryContact)
{
    testutil::TempDir tmp;
    ASSERT_EQ(RunDemo({"--pad", tmp.path() + "/Demo.pad", "--contacts", "400", "--dup-percent", "25", "--seed", "3"}),
              0);
    const std::string db = tmp.path() + "/Demo.sqlite";
    const People people(db);
    // 400 contacts minus 100 listed duplicates and 25 more records that share a person with an
    // earlier one leaves 275 persons.
    EXPECT_EQ(people.records.size(), 400u - 100u - 25u);
    const Table listed = ReadTable(db, "expected_duplicates", "WHERE kind = 'contacts'");
    for (const Row& row : listed.rows)
        EXPECT_EQ(people.PersonOf(people[TextOf(At(listed, row, "record_id"))]),
                  people.PersonOf(people[TextOf(At(listed, row, "kept_record_id"))]));
    EXPECT_TRUE(ReadTable(db, "similar_copies").rows.empty());
    EXPECT_TRUE(ReadTable(db, "namesakes").rows.empty());
    // People rows exist only for contacts.
    EXPECT_TRUE(ReadTable(db, "people", "WHERE kind <> 'contacts'").rows.empty());
}

TEST(DemoDb, SharesUpToAllTheContactsLeaveAnOriginal)
{
    struct Case
    {
        const char* contacts;
        const char* similar;
        const char* namesakes;
    };
    const Case cases[] = {
        {"0", "50", "50"}, {"1", "100", "0"}, {"2", "0", "100"}, {"3", "50", "50"}, {"40", "70", "30"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.contacts) + " contacts, " + c.similar + " % near copies, " + c.namesakes +
                     " % namesakes");
        testutil::TempDir tmp;
        ASSERT_EQ(RunDemo({"--pad", tmp.path() + "/Demo.pad", "--contacts", c.contacts, "--dup-percent", "0",
                           "--similar-percent", c.similar, "--namesake-percent", c.namesakes}),
                  0);
        const std::string db = tmp.path() + "/Demo.sqlite";
        const People people(db);
        const auto rows = static_cast<std::size_t>(std::stoi(c.contacts));
        EXPECT_EQ(people.contacts.rows.size(), rows);
        const std::size_t made = ReadTable(db, "similar_copies").rows.size() + ReadTable(db, "namesakes").rows.size();
        // Shares summing to 100 % turn all but the first contact into copies or namesakes, e.g. 40
        // contacts give 39 rows, and 0 contacts give none.
        EXPECT_EQ(made, rows == 0 ? 0 : rows - 1);
        ExpectListedDuplicatesMatchTheRules(db, kRules[0]);
    }
}

TEST(DemoDb, BadSharesOfNearCopiesAndNamesakesAreRefused)
{
    testutil::TempDir tmp;
    const std::string pad = tmp.path() + "/Demo.pad";
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--similar-percent", "101"}, "bad percentage for --similar-percent (0 to 100): 101"},
        {{"--namesake-percent", "-3"}, "bad percentage for --namesake-percent (0 to 100): -3"},
        {{"--similar-percent", "ten"}, "bad percentage for --similar-percent (0 to 100): ten"},
        {{"--namesake-percent", ""}, "bad percentage for --namesake-percent (0 to 100): "},
        {{"--namesake-percent", "5%"}, "bad percentage for --namesake-percent (0 to 100): 5%"},
        {{"--namesake-percent"}, "missing value for --namesake-percent"},
        // With the default 10 % of duplicates.
        {{"--similar-percent", "60", "--namesake-percent", "31"}, "add up to 101 %"},
        {{"--dup-percent", "50", "--namesake-percent", "30", "--similar-percent", "30"}, "add up to 110 %"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--pad", pad};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const std::string& arg : args)
            shown += arg + " ";
        SCOPED_TRACE(shown);
        std::string error;
        // Each refusal exits with 2, prints its own message and the usage, and creates no
        // database.
        EXPECT_EQ(RunDemo(args, &error), 2);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find("usage: velloran-demo-db --pad PATH"), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(tmp.path() + "/Demo.sqlite"));
    }
}

} // namespace
