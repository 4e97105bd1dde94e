/*
 * Drives ComparePane with hand-built contact, calendar, task and note records, then reads back
 * what its tree view's model holds, cell by cell. The ComparePaneTest fixture owns one pane and a
 * settings copy. Each test edits that copy and passes it to ShowRecords. Rows, Row, Labels and
 * RowIndex re-read the model on every call, so each reflects the latest ShowRecords. SetUp fills
 * the global AppSettings with the opposite of the passed rules, so a mark that followed the
 * globals instead of the argument fails the expectations, and TearDown restores the globals.
 * Parameterized suites walk tables of rule flags and record kinds, and two closing tests check the
 * compare field tables against stored offsets and check keyboard focus in a live window.
 */
#include "PagesFixture.h"

#include "gui/pages/CompareFields.h"
#include "gui/pages/ComparePane.h"

#include "ACT/ACTRecords.h"
#include "core/RecordKinds.h"
#include "core/Settings.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using pagetest::Blank;
using pagetest::Ole;
using pagetest::Set;

// One row of the pane as the user sees it.
struct Shown
{
    std::string rule;
    std::string label;
    std::string record;
    std::string diff;
    std::string kept;
    // bold comes from the record column's font and tinted from the kept column's background; both
    // are false on a default row.
    bool bold = false;
    bool tinted = false;
};

// Reads one cell as text. A role or index with no data yields an invalid QVariant and so an empty
// string, which the tests read as an empty cell.
std::string Text(const QAbstractItemModel* model, int row, int column, int role = Qt::DisplayRole)
{
    return model->data(model->index(row, column), role).toString().toStdString();
}


// Every field of the record holds something: each text its own field name, so that every row the
// viewer can show has a value.
template <class Record> Record Filled()
{
    // Starts from Blank, so the header words the loop skips keep whatever Blank gave them.
    auto record = Blank<Record>();
    const FieldTable& table = FieldsOf<Record>();
    // Fields are reached by byte offset from the kind's field table, so the table's offsets and
    // types must match Record's layout.
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    for (std::size_t i = 0; i < table.count; ++i) {
        const FieldDesc& field = table.fields[i];
        if (IsHeaderWord(field))
            continue;
        void* at = bytes + field.offset;
        switch (field.type) {
        case FieldType::Text:
            // Each text holds its own field name, which is why expected texts read "NamePrefix" or
            // "Fax * FaxExtension".
            SetRecordText(&record, field, field.name);
            break;
        case FieldType::Int: {
            // Every integer becomes 1. memcpy writes it without assuming the offset is aligned for
            // int32. Worked: task "Extra Values" reads "1, 1, 1, 1, 1, 1", and calendar
            // "Recurrence" reads "Daily: every 1 days" because both the type and the interval are
            // 1.
            const std::int32_t one = 1;
            std::memcpy(at, &one, sizeof one);
            break;
        }
        // Every flag becomes true, which the pane shows as "Yes".
        case FieldType::Bool:
            *static_cast<bool*>(at) = true;
            break;
        case FieldType::Date: {
            // One fixed moment for every date field, so date rows read 06/15/2021 and timestamp
            // rows read 06/15/2021 10:30:00.
            const double date = Ole(2021, 6, 15, 10, 30, 0);
            std::memcpy(at, &date, sizeof date);
            break;
        }
        }
    }
    return record;
}

// The rule and matching-option flags that SetUp inverts in the global settings. Members not listed
// here keep the values copied from the fixture's settings.
bool AppSettingsData::*const kRuleAndOptionFlags[] = {
    &AppSettingsData::CaseSensitive,  &AppSettingsData::AddrDisplayName, &AppSettingsData::AddrFirstName,
    &AppSettingsData::AddrMiddleName, &AppSettingsData::AddrLastName,    &AppSettingsData::AddrCompanyName,
    &AppSettingsData::AddrDepartment, &AppSettingsData::AddrTitle,       &AppSettingsData::AddrEmail,
    &AppSettingsData::AddrPhone,      &AppSettingsData::AddrAddress,     &AppSettingsData::AddrIM,
    &AppSettingsData::AddrWebSite,    &AppSettingsData::DateSubject,     &AppSettingsData::DateLocation,
    &AppSettingsData::DateStartTime,  &AppSettingsData::DateEndTime,     &AppSettingsData::DateAllDayEvent,
    &AppSettingsData::DateRecur,      &AppSettingsData::DateNote,        &AppSettingsData::TaskSubject,
    &AppSettingsData::TaskImportance, &AppSettingsData::TaskDueDate,     &AppSettingsData::TaskNote,
    &AppSettingsData::MatchBlanks,    &AppSettingsData::MatchPunct,      &AppSettingsData::MatchPhone,
    &AppSettingsData::MatchEmail,
};

class ComparePaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rules as a fresh installation has them, passed to the pane at each call.
        settings.CaseSensitive = false;
        settings.AddrDisplayName = settings.AddrFirstName = settings.AddrMiddleName = true;
        settings.AddrLastName = settings.AddrEmail = true;
        settings.AddrCompanyName = settings.AddrDepartment = settings.AddrTitle = false;
        settings.AddrPhone = settings.AddrAddress = settings.AddrIM = settings.AddrWebSite = false;
        settings.AddrNote = false;
        settings.DateSubject = settings.DateStartTime = settings.DateEndTime = true;
        settings.DateAllDayEvent = true;
        settings.DateLocation = settings.DateRecur = settings.DateNote = false;
        settings.TaskSubject = settings.TaskImportance = settings.TaskDueDate = true;
        settings.TaskNote = false;
        settings.MatchBlanks = settings.MatchPunct = settings.MatchPhone = settings.MatchEmail = false;
        // The program's settings say the opposite throughout: a pane that read them would show other marks.
        m_saved = AppSettings;
        AppSettings = settings;
        // Worked: settings.CaseSensitive is false, so the global becomes true. AddrCompanyName is
        // false, so the global becomes true, and a pane that read the globals would mark Company.
        for (bool AppSettingsData::*flag : kRuleAndOptionFlags)
            AppSettings.*flag = !(settings.*flag);
        // The list is found by object name. A failed ASSERT in SetUp keeps the test body from
        // running.
        list = pane.findChild<QTreeView*>(QStringLiteral("lvCompare"));
        ASSERT_NE(list, nullptr);
    }

    void TearDown() override { AppSettings = m_saved; }

    // Builds a fresh snapshot from the model. A vector kept across a later ShowRecords call still
    // holds the old rows.
    std::vector<Shown> Rows() const
    {
        std::vector<Shown> rows;
        const QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            Shown shown;
            shown.rule = Text(model, row, ComparePane::kRuleColumn);
            shown.label = Text(model, row, ComparePane::kFieldColumn);
            shown.record = Text(model, row, ComparePane::kRecordColumn);
            shown.diff = Text(model, row, ComparePane::kDiffColumn);
            shown.kept = Text(model, row, ComparePane::kKeptColumn);
            // A row without font data counts as not bold.
            const QVariant font = model->data(model->index(row, ComparePane::kRecordColumn), Qt::FontRole);
            shown.bold = font.isValid() && font.value<QFont>().bold();
            // Any background value in the kept column counts as tinted, whatever its color.
            shown.tinted = model->data(model->index(row, ComparePane::kKeptColumn), Qt::BackgroundRole).isValid();
            rows.push_back(shown);
        }
        return rows;
    }

    std::vector<std::string> Labels() const
    {
        std::vector<std::string> labels;
        for (const Shown& row : Rows())
            labels.push_back(row.label);
        return labels;
    }

    // The row of a field; a default row with an empty label when the field is not listed.
    Shown Row(const char* label) const
    {
        for (const Shown& row : Rows()) {
            if (row.label == label)
                return row;
        }
        return Shown{};
    }

    // Returns -1 when the label is absent. Text then reads an invalid index and gets an empty
    // string.
    int RowIndex(const char* label) const
    {
        const std::vector<std::string> labels = Labels();
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (labels[i] == label)
                return static_cast<int>(i);
        }
        return -1;
    }

    // The diff and kept columns are expected to be shown and hidden together, so both must be
    // visible for this to be true.
    bool ShowsRecordThatStays() const
    {
        return !list->isColumnHidden(ComparePane::kKeptColumn) && !list->isColumnHidden(ComparePane::kDiffColumn);
    }

    // The rules handed to each ShowRecords call. Tests change its fields and call again to see the
    // pane follow them.
    AppSettingsData settings{};
    ComparePane pane;
    QTreeView* list = nullptr;

private:
    AppSettingsData m_saved{};
};

TEST_F(ComparePaneTest, ContactShowsTheViewersLabelsAndTextsAndListsOnlyFieldsWithValuesOrRules)
{
    // Blank leaves every field unset, so only the fields set below, plus rule fields and flags,
    // should be listed.
    auto contact = Blank<ContactRecord>();
    Set(contact.FullName, "Ann Lee");
    Set(contact.Company, "Acme");
    Set(contact.BusinessPhone, "555-0100");
    Set(contact.BusinessPhoneExtension, "12");
    Set(contact.PagerExtension, "9"); // an extension without its number: the viewer drops it, the pane not
    Set(contact.BusinessEmail, "ann@acme.example");
    Set(contact.BusinessAddress1, "1 Main St");
    Set(contact.BusinessAddress3, "Suite 5");
    // Index 2 of UserDefined is listed as "Custom Field 3".
    Set(contact.UserDefined[2], "blue");
    Set(contact.LastResults, "Called\r\nleft a message");
    contact.Birthday = Ole(1980, 5, 17);
    contact.CreateDate = Ole(2020, 3, 4, 9, 8, 7);

    // Without a record that stays, the diff and kept columns hide, and no row can differ.
    pane.ShowRecords(RecordKind::Contacts, &contact, nullptr, settings);

    // Rule fields (names, e-mails) are listed though empty; other empty fields are not.
    const std::vector<std::vector<std::string>> expected = {
        {"\u25CF", "Name", "Ann Lee"},    {"\u25CF", "First Name", ""},
        {"\u25CF", "Middle Name", ""},    {"\u25CF", "Last Name", ""},
        {"", "Company", "Acme"},          {"", "Work Phone", "555-0100 * 12"},
        {"", "Pager", "(no number) * 9"}, {"\u25CF", "Work Email", "ann@acme.example"},
        {"\u25CF", "Personal Email", ""}, {"", "Work Address", "1 Main St Suite 5"},
        {"", "Custom Field 3", "blue"},   {"", "Last Results", "Called left a message"},
        {"", "Birthday", "05/17/1980"},   {"", "Create Time", "03/04/2020 09:08:07"},
        {"", "Is Private", "No"},         {"", "Is User", "No"},
        {"", "Is Imported", "No"},        {"", "Secondary Is Private", "No"},
    };
    // The expected order is the viewer's order. ASSERT_EQ on the size stops the test before the
    // loop could index past either vector.
    const std::vector<Shown> rows = Rows();
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i][1]);
        EXPECT_EQ(rows[i].rule, expected[i][0]);
        EXPECT_EQ(rows[i].label, expected[i][1]);
        EXPECT_EQ(rows[i].record, expected[i][2]);
        EXPECT_EQ(rows[i].diff, "");
        EXPECT_FALSE(rows[i].bold);
    }
    EXPECT_FALSE(ShowsRecordThatStays());

    // Drawn on one line; the whole text, with its line breaks, in the tooltip.
    const QAbstractItemModel* model = list->model();
    // The record column shows the text on one line, with CR LF turned to a space. The tooltip
    // keeps the break as a single "\n".
    EXPECT_EQ(Text(model, RowIndex("Last Results"), ComparePane::kRecordColumn, Qt::ToolTipRole),
              "Called\nleft a message");
    // Address lines are joined by a space on screen, with the empty BusinessAddress2 skipped. The
    // tooltip gives one line each.
    EXPECT_EQ(Text(model, RowIndex("Work Address"), ComparePane::kRecordColumn, Qt::ToolTipRole), "1 Main St\nSuite 5");
    // Row 0 is Name, a rule row, so its rule cell carries the explanation.
    EXPECT_EQ(Text(model, 0, ComparePane::kRuleColumn, Qt::ToolTipRole), "Compared by the duplicate rules");
    EXPECT_EQ(model->headerData(ComparePane::kFieldColumn, Qt::Horizontal).toString(), QStringLiteral("Field"));
    EXPECT_EQ(model->headerData(ComparePane::kRecordColumn, Qt::Horizontal).toString(), QStringLiteral("This record"));
    EXPECT_EQ(model->headerData(ComparePane::kKeptColumn, Qt::Horizontal).toString(),
              QStringLiteral("Record that stays"));
}

TEST_F(ComparePaneTest, DifferingFieldsAreMarkedBoldAndTintedAndEqualOnesArePlain)
{
    auto copy = Blank<ContactRecord>();
    Set(copy.FullName, "ann lee");
    Set(copy.BusinessEmail, "ann@acme.example");
    Set(copy.Company, "Acme");
    Set(copy.Title, "Buyer");
    // kept starts as a copy, so Job Title and Work Email stay equal. Then three fields change:
    // Name by letter case only, Company by its text, and Home Phone from empty.
    auto kept = copy;
    Set(kept.FullName, "Ann Lee");
    Set(kept.Company, "Acme Ltd");
    Set(kept.HomePhone, "555-0199");

    // Both records are given, so the kept and diff columns must appear.
    pane.ShowRecords(RecordKind::Contacts, &copy, &kept, settings);
    EXPECT_TRUE(ShowsRecordThatStays());

    const Shown company = Row("Company");
    EXPECT_EQ(company.record, "Acme");
    EXPECT_EQ(company.kept, "Acme Ltd");
    EXPECT_EQ(company.diff, "\u2260");
    EXPECT_TRUE(company.bold);
    EXPECT_TRUE(company.tinted);

    // A value only the record that stays holds differs too.
    const Shown home = Row("Home Phone");
    EXPECT_EQ(home.record, "");
    EXPECT_EQ(home.kept, "555-0199");
    EXPECT_EQ(home.diff, "\u2260");
    EXPECT_TRUE(home.bold);

    for (const char* equal : {"Job Title", "Work Email"}) {
        SCOPED_TRACE(equal);
        const Shown row = Row(equal);
        EXPECT_EQ(row.label, equal);
        EXPECT_EQ(row.record, row.kept);
        EXPECT_EQ(row.diff, "");
        EXPECT_FALSE(row.bold);
        EXPECT_FALSE(row.tinted);
    }

    // The rules took the two names for equal, ignoring case; the pane still shows the difference and
    // says why it did not count.
    const Shown name = Row("Name");
    EXPECT_EQ(name.rule, "\u25CF");
    EXPECT_EQ(name.diff, "\u2260");
    EXPECT_TRUE(name.bold);
    const QString tip = list->model()
                            ->data(list->model()->index(RowIndex("Name"), ComparePane::kDiffColumn), Qt::ToolTipRole)
                            .toString();
    EXPECT_TRUE(tip.contains(QStringLiteral("letter case"))) << tip.toStdString();
    // With case counted, the same pair gives the plain tooltip text.
    settings.CaseSensitive = true;
    pane.ShowRecords(RecordKind::Contacts, &copy, &kept, settings);
    EXPECT_EQ(list->model()
                  ->data(list->model()->index(RowIndex("Name"), ComparePane::kDiffColumn), Qt::ToolTipRole)
                  .toString(),
              QStringLiteral("The values differ"));

    // Empty in both and compared by no rule: not listed.
    EXPECT_EQ(RowIndex("Pager"), -1);
}

// A compared field whose values differ but count as equal through an option carries its own mark in
// place of "≠", and says which options made it equal; a field compared by no rule, or one that differs
// even with the options, keeps "≠".
TEST_F(ComparePaneTest, FieldsEqualOnlyThroughAnOptionCarryTheirOwnMark)
{
    // The two records differ in every field listed below, each in a way one option may or may not
    // bridge.
    auto copy = Blank<ContactRecord>();
    Set(copy.FullName, "David Q. Scott ");
    Set(copy.LastName, "Scott");
    Set(copy.Company, "Acme.");
    Set(copy.BusinessPhone, "(505) 555-6363");
    Set(copy.BusinessEmail, "DQS@X.COM");
    auto kept = Blank<ContactRecord>();
    Set(kept.FullName, "David Q Scott");
    Set(kept.LastName, "Scot");
    Set(kept.Company, "Acme");
    Set(kept.BusinessPhone, "505.555.6363");
    Set(kept.BusinessEmail, "dqs@x.com");
    // AddrPhone puts Work Phone under a rule. AddrCompanyName stays false, so Company is compared
    // by no rule, and "Acme." against "Acme" keeps ≠ even with MatchPunct on.
    settings.AddrPhone = true;
    settings.MatchBlanks = settings.MatchPunct = settings.MatchPhone = settings.MatchEmail = true;

    // Tooltip of one cell in the row with that label.
    const auto tipOf = [this](const char* label, int column) {
        return Text(list->model(), RowIndex(label), column, Qt::ToolTipRole);
    };
    struct Case
    {
        // Rows are rendered again for each case, since CaseSensitive changes between the Work
        // Email cases.
        bool caseSensitive;
        const char* label;
        const char* mark;
        const char* tip;
    } const cases[] = {
        {false, "Name", "≈", "Equal when punctuation in names is ignored and extra blanks are ignored"},
        {false, "Work Phone", "≈", "Equal when phone numbers compare by their digits"},
        {false, "Company", "≠", "The values differ"},
        {false, "Last Name", "≠", "The values differ"},
        {false, "Work Email", "≠", "The values differ only in letter case, which the duplicate rules ignore"},
        {true, "Work Email", "≈", "Equal when e-mail addresses ignore letter case"},
    };
    // Name differs by a period and a trailing blank, so the tip names both options. Last Name
    // "Scott" against "Scot" differs after every option. Work Email under case-insensitive rules
    // is already equal by the rules, so it stays ≠ with its own tip. With case counted, only
    // MatchEmail makes it equal, which gives ≈.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        settings.CaseSensitive = c.caseSensitive;
        pane.ShowRecords(RecordKind::Contacts, &copy, &kept, settings);
        const Shown row = Row(c.label);
        EXPECT_EQ(row.diff, c.mark);
        EXPECT_TRUE(row.bold);
        EXPECT_TRUE(row.tinted);
        EXPECT_EQ(tipOf(c.label, ComparePane::kDiffColumn), c.tip);
        if (std::string(c.mark) == "\u2248") {
            EXPECT_NE(tipOf(c.label, ComparePane::kFieldColumn).find(c.tip), std::string::npos);
        }
    }

    // The same records with the options off: every difference is one.
    settings.CaseSensitive = true;
    // Case is counted too, so the e-mail case difference is no longer absorbed by the rules
    // either.
    settings.MatchBlanks = settings.MatchPunct = settings.MatchPhone = settings.MatchEmail = false;
    pane.ShowRecords(RecordKind::Contacts, &copy, &kept, settings);
    for (const char* label : {"Name", "Work Phone", "Work Email"})
        EXPECT_EQ(Row(label).diff, "≠") << label;

    // The legend is found by object name and must explain the ≈ mark.
    auto* legend = pagetest::Child<QLabel>(&pane, "lblCompareLegend");
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(legend->text().contains(QStringLiteral("≈ equal through an \"Also count as equal\" option")))
        << legend->text().toStdString();
}

TEST_F(ComparePaneTest, ColumnsFollowWhetherThereIsARecordThatStays)
{
    // A filled record with one field changed in its twin, so exactly Company differs.
    auto a = Filled<ContactRecord>();
    auto b = a;
    Set(b.Company, "Other");

    pane.ShowRecords(RecordKind::Contacts, &a, &b, settings);
    EXPECT_TRUE(ShowsRecordThatStays());
    EXPECT_EQ(Row("Company").diff, "\u2260");

    // Dropping the record that stays hides both columns and clears the diff cell.
    pane.ShowRecords(RecordKind::Contacts, &a, nullptr, settings);
    EXPECT_FALSE(ShowsRecordThatStays());
    EXPECT_EQ(Row("Company").diff, "");

    // The record that stays itself: only it, nothing to differ from.
    pane.ShowRecords(RecordKind::Contacts, &a, &a, settings);
    // Passing the same record as both shows it alone, with empty kept and diff cells in every row.
    EXPECT_FALSE(ShowsRecordThatStays());
    for (const Shown& row : Rows()) {
        EXPECT_EQ(row.diff, "") << row.label;
        EXPECT_EQ(row.kept, "") << row.label;
    }

    // With no record to show, the list is empty even though a record that stays is given.
    pane.ShowRecords(RecordKind::Contacts, nullptr, &b, settings);
    EXPECT_EQ(list->model()->rowCount(), 0);

    // After the calls above, the columns and kept values come back, so hiding them does not
    // persist.
    pane.ShowRecords(RecordKind::Contacts, &a, &b, settings);
    EXPECT_TRUE(ShowsRecordThatStays());
    EXPECT_EQ(Row("Company").kept, "Other");
}

struct RuleCase
{
    // Used as the test's name through the instantiation's name generator and PrintTo, so each name
    // must be a valid, unique identifier.
    const char* name;
    // Index into both kAllRecordKinds and the test's records array; 0 is contacts, 1 calendar, 2
    // tasks, so the two orders must agree.
    int kind;
    bool AppSettingsData::*flag;
    const char* label;
    // False for a field beside the group's that no rule compares.
    bool marked;
};

// Several cases share a flag: DateStartTime covers both Date and Start time. Each "Never" case
// uses its group's flag but expects no mark, so turning a flag on must not mark the fields beside
// its group.
const RuleCase kRuleCases[] = {
    {"DisplayName", 0, &AppSettingsData::AddrDisplayName, "Name", true},
    {"FirstName", 0, &AppSettingsData::AddrFirstName, "First Name", true},
    {"Company", 0, &AppSettingsData::AddrCompanyName, "Company", true},
    {"Department", 0, &AppSettingsData::AddrDepartment, "Department", true},
    {"SecondEmail", 0, &AppSettingsData::AddrEmail, "Personal Email", true},
    {"PagerByItsNumber", 0, &AppSettingsData::AddrPhone, "Pager", true},
    {"AlternatePhoneNever", 0, &AppSettingsData::AddrPhone, "Alternate Phone", false},
    {"HomeStreet", 0, &AppSettingsData::AddrAddress, "Home Address", true},
    {"SecondaryCityNever", 0, &AppSettingsData::AddrAddress, "Secondary City", false},
    {"Messenger", 0, &AppSettingsData::AddrIM, "Messenger ID", true},
    {"Website", 0, &AppSettingsData::AddrWebSite, "Website", true},
    {"EventDate", 1, &AppSettingsData::DateStartTime, "Date", true},
    {"EventStart", 1, &AppSettingsData::DateStartTime, "Start time", true},
    {"EventLocation", 1, &AppSettingsData::DateLocation, "Location", true},
    {"EventRecurrenceEnd", 1, &AppSettingsData::DateRecur, "Recurrence End", true},
    {"EventRecurrenceMonth", 1, &AppSettingsData::DateRecur, "Recurrence Month", true},
    {"EventExtraValueNever", 1, &AppSettingsData::DateRecur, "Extra Value", false},
    {"ContactPrefixNever", 0, &AppSettingsData::AddrFirstName, "Name Prefix", false},
    {"EventAllDay", 1, &AppSettingsData::DateAllDayEvent, "All day event", true},
    {"EventNotes", 1, &AppSettingsData::DateNote, "Notes", true},
    {"TaskPriority", 2, &AppSettingsData::TaskImportance, "Priority", true},
    {"TaskNotes", 2, &AppSettingsData::TaskNote, "Notes", true},
    {"TaskCompletedNever", 2, &AppSettingsData::TaskNote, "Completed", false},
};

// gtest finds this overload in the same namespace and prints the case's name in failure messages
// instead of raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

class ComparePaneRules : public ComparePaneTest, public ::testing::WithParamInterface<RuleCase>
{
};

TEST_P(ComparePaneRules, FieldIsMarkedExactlyWhileItsRuleIsOn)
{
    const RuleCase& c = GetParam();
    // Filled records give every field a value, so each label is listed whether or not its rule is
    // on, and the label checks hold in both halves.
    const auto contact = Filled<ContactRecord>();
    const auto event = Filled<CalendarRecord>();
    const auto task = Filled<TaskRecord>();
    const void* records[] = {&contact, &event, &task};

    // Only this flag changes. The other rules keep the fresh-installation values from SetUp.
    settings.*c.flag = true;
    pane.ShowRecords(kAllRecordKinds[static_cast<std::size_t>(c.kind)], records[c.kind], nullptr, settings);
    EXPECT_EQ(Row(c.label).label, c.label);
    EXPECT_EQ(Row(c.label).rule, c.marked ? "\u25CF" : "");

    // With the flag off, the row stays listed because it has a value, but it loses its mark.
    settings.*c.flag = false;
    pane.ShowRecords(kAllRecordKinds[static_cast<std::size_t>(c.kind)], records[c.kind], nullptr, settings);
    EXPECT_EQ(Row(c.label).label, c.label);
    EXPECT_EQ(Row(c.label).rule, "");
}

// Names each instance after the case, for example
// ComparePane/ComparePaneRules.FieldIsMarkedExactlyWhileItsRuleIsOn/Website.
INSTANTIATE_TEST_SUITE_P(ComparePane, ComparePaneRules, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST_F(ComparePaneTest, NoteTextIsAlwaysCompared)
{
    // A blank note, with no settings flag touched for notes.
    const auto note = Blank<NoteRecord>();
    pane.ShowRecords(RecordKind::Notes, &note, nullptr, settings);
    // Empty, yet listed: the one field every note match rests on.
    EXPECT_EQ(Row("Notes").rule, "\u25CF");
    EXPECT_EQ(Row("Notes").record, "");
}

TEST_F(ComparePaneTest, LongNoteIsDrawnOnOneLineAndWholeInItsTooltip)
{
    auto note = Blank<NoteRecord>();
    std::string text;
    // Nearly as long as a note's text may be (8191 characters).
    while (text.size() + 12 < 8192)
        text += "line\r\nline\n";
    Set(note.NoteText, text.c_str());
    pane.ShowRecords(RecordKind::Notes, &note, nullptr, settings);

    const QAbstractItemModel* model = list->model();
    const int row = RowIndex("Notes");
    ASSERT_GE(row, 0);
    const QString drawn = model->data(model->index(row, ComparePane::kRecordColumn)).toString();
    // CR LF and lone LF both become a single space in the drawn text.
    EXPECT_TRUE(drawn.startsWith(QStringLiteral("line line line ")));
    EXPECT_FALSE(drawn.contains(QLatin1Char('\n')) || drawn.contains(QLatin1Char('\r')));
    QString whole = QString::fromStdString(text);
    // The tooltip holds the whole text with CR LF turned into LF and lone LFs kept, so the
    // expected value is built the same way.
    whole.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(model->data(model->index(row, ComparePane::kRecordColumn), Qt::ToolTipRole).toString(), whole);
}

struct KindCase
{
    const char* name;
    // Index into kAllRecordKinds and the four-entry records array of the test: 0 contacts, 1
    // calendar, 2 tasks, 3 notes.
    int kind;
    // Every label of the kind, in order. Filled gives every field a value, so none is dropped for
    // being empty.
    std::vector<std::string> labels;
    // A few texts in the viewers' formats, for the fully filled record of the kind.
    std::vector<std::pair<std::string, std::string>> texts;
};

// Worked texts from Filled: Fax joins the text fields "Fax" and "FaxExtension" with " * ". Home
// Address joins three lines with spaces. Priority 1 reads "1 (Normal)". Integer fields read "1",
// and flags read "Yes".
const KindCase kKindCases[] = {
    {"Contacts",
     0,
     {"Name",
      "Name Prefix",
      "First Name",
      "Middle Name",
      "Last Name",
      "Name Suffix",
      "Company",
      "Job Title",
      "Work Phone",
      "Home Phone",
      "Mobile Phone",
      "Alternate Phone",
      "Fax",
      "Pager",
      "Work Email",
      "Personal Email",
      "Work Address",
      "Work City",
      "Work State",
      "Work Postal",
      "Work Country",
      "Home Address",
      "Home City",
      "Home State",
      "Home Postal",
      "Home Country",
      "Custom Field 1",
      "Custom Field 2",
      "Custom Field 3",
      "Custom Field 4",
      "Custom Field 5",
      "Custom Field 6",
      "Custom Field 7",
      "Custom Field 8",
      "Custom Field 9",
      "Custom Field 10",
      "Record Creator",
      "Record Manager",
      "Last Edited By",
      "ID/Status",
      "Salutation",
      "Referred By",
      "Department",
      "Website",
      "Messenger ID",
      "Spouse",
      "Last Results",
      "Birthday",
      "Create Time",
      "Edit Time",
      "Last Attempt Time",
      "Last Email Time",
      "Last Meet Time",
      "Last Reach Time",
      "Last Letter Time",
      "Is Private",
      "Is User",
      "Is Imported",
      "Secondary First Name",
      "Secondary Last Name",
      "Secondary Contact",
      "Secondary Company",
      "Secondary Job Title",
      "Secondary Country",
      "Secondary State",
      "Secondary City",
      "Secondary Address (line 1)",
      "Secondary Address (line 2)",
      "Secondary Address (line 3)",
      "Secondary Postal",
      "Secondary Work Phone",
      "Secondary Mobile Phone",
      "Secondary Fax",
      "Secondary Email",
      "Secondary Website",
      "Secondary ID/Status",
      "Secondary Is Private"},
     {{"Fax", "Fax * FaxExtension"},
      {"Home Address", "HomeAddress1 HomeAddress2 HomeAddress3"},
      {"Birthday", "06/15/2021"},
      {"Last Letter Time", "06/15/2021 10:30:00"},
      {"Name Prefix", "NamePrefix"},
      {"Name Suffix", "NameSuffix"},
      {"Is Private", "Yes"},
      {"Is User", "Yes"},
      {"Is Imported", "Yes"},
      {"Secondary Is Private", "Yes"}}},
    {"Calendar",
     1,
     {"Description", "Date", "Start time", "End time", "Location", "Event Type", "All day event", "Is Private",
      "Recurrence", "Recurrence Instance", "Recurrence Month", "Recurrence End", "Notes", "Create Time", "Edit Date",
      "Extra Value"},
     {{"Date", "06/15/2021"},
      {"Start time", "10:30:00"},
      {"Event Type", "Meeting"},
      {"Recurrence", "Daily: every 1 days"},
      {"Recurrence Instance", "1"},
      {"Recurrence Month", "1"},
      {"Recurrence End", "06/15/2021"},
      {"Edit Date", "06/15/2021 10:30:00"},
      {"Extra Value", "1"}}},
    {"Tasks",
     2,
     {"Description", "Priority", "Due Date", "Completed", "Private", "Notes", "Create Time", "Edit Date", "Extra Text",
      "Extra Values", "Extra Number"},
     {{"Priority", "1 (Normal)"},
      {"Due Date", "06/15/2021"},
      {"Completed", "Yes"},
      {"Extra Text", "ExtraText"},
      {"Extra Values", "1, 1, 1, 1, 1, 1"},
      {"Extra Number", "44362.4375"}}},
    {"Notes",
     3,
     {"Notes", "Create User Name", "Edit User Name", "Manage User Name", "Private", "Create Time", "Edit Time"},
     {{"Private", "Yes"}, {"Edit Time", "06/15/2021 10:30:00"}}},
};

void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.name;
}

class ComparePaneKinds : public ComparePaneTest, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(ComparePaneKinds, FullRecordShowsEveryFieldOfItsViewerInOrder)
{
    const KindCase& c = GetParam();
    const auto contact = Filled<ContactRecord>();
    const auto event = Filled<CalendarRecord>();
    const auto task = Filled<TaskRecord>();
    const auto note = Filled<NoteRecord>();
    const void* records[] = {&contact, &event, &task, &note};

    // The kind int picks both the record kind and the record, so the two must stay in the same
    // order.
    pane.ShowRecords(kAllRecordKinds[static_cast<std::size_t>(c.kind)], records[c.kind], nullptr, settings);
    // Comparing whole vectors checks the count and the order of rows, not just their presence.
    EXPECT_EQ(Labels(), c.labels);
    for (const auto& [label, text] : c.texts)
        EXPECT_EQ(Row(label.c_str()).record, text) << label;
}

INSTANTIATE_TEST_SUITE_P(ComparePane, ComparePaneKinds, ::testing::ValuesIn(kKindCases),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST_F(ComparePaneTest, RecurrenceReadsAsTheViewersPages)
{
    struct Case
    {
        std::int32_t type;
        std::int32_t interval;
        std::int32_t days;
        std::int32_t byDate;
        double end;
        const char* recurrence;
        const char* recurrenceEnd;
    };
    // One end date shared by the cases that set one; 0 means no end date.
    const double end = Ole(2022, 12, 31);
    // Types 0 and 7 list neither row; type 7 does so even with an end date set. Type 1 with no end
    // gives "No end date". Type 3 reads "by date" for byDate 1 and "by day" for 2. The days values
    // 34 and 1 | 64 each list two weekdays.
    const Case cases[] = {
        {0, 1, 0, 0, 0, "", ""},
        {7, 1, 0, 0, end, "", ""},
        {1, 3, 0, 0, 0, "Daily: every 3 days", "No end date"},
        {2, 2, 34, 0, end, "Weekly: every 2 weeks on Monday, Friday", "12/31/2022"},
        {2, 1, 1 | 64, 0, end, "Weekly: every 1 weeks on Saturday, Sunday", "12/31/2022"},
        {3, 1, 0, 1, 0, "Monthly: every 1 months, by date", "No end date"},
        {3, 1, 0, 2, 0, "Monthly: every 1 months, by day", "No end date"},
        {4, 2, 0, 0, 0, "Yearly: every 2 years, by day", "No end date"},
    };
    for (const Case& c : cases) {
        auto event = Blank<CalendarRecord>();
        event.RecurType = c.type;
        event.RecurInterval = c.interval;
        event.RecurDays = c.days;
        event.RecurByDate = c.byDate;
        event.RecurEndDate = c.end;
        pane.ShowRecords(RecordKind::Calendar, &event, nullptr, settings);
        // A marker that stays when the row is absent, so "not listed" can be told apart from an
        // empty cell.
        std::string recurrence = "(not listed)";
        std::string recurrenceEnd = "(not listed)";
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const std::string label = Text(list->model(), row, ComparePane::kFieldColumn);
            if (label == "Recurrence")
                recurrence = Text(list->model(), row, ComparePane::kRecordColumn);
            if (label == "Recurrence End")
                recurrenceEnd = Text(list->model(), row, ComparePane::kRecordColumn);
        }
        SCOPED_TRACE(c.type);
        // A record that does not recur lists neither row, unless a rule compares the recurrence.
        EXPECT_EQ(recurrence, *c.recurrence ? c.recurrence : "(not listed)");
        EXPECT_EQ(recurrenceEnd, *c.recurrenceEnd ? c.recurrenceEnd : "(not listed)");
    }
}

// Dates long past and years ahead show as any other day; no date stays out of the pane.
TEST_F(ComparePaneTest, DatesOfEveryYearShow)
{
    // Dates before 1970 and up to 2099 are set, alongside fields left blank on purpose.
    auto contact = Blank<ContactRecord>();
    contact.Birthday = Ole(1925, 5, 17);
    contact.EditDate = Ole(2031, 1, 2, 8, 0, 0);
    auto event = Blank<CalendarRecord>();
    event.StartTime = Ole(2031, 3, 14, 9, 30, 0);
    event.RecurType = 1;
    event.RecurEndDate = Ole(2099, 12, 31);
    auto task = Blank<TaskRecord>();
    task.DueDate = Ole(2031, 1, 1);
    auto note = Blank<NoteRecord>();
    note.CreateTime = Ole(2045, 7, 4, 12, 0, 0);
    const void* records[] = {&contact, &event, &task, &note};

    const struct
    {
        int kind;
        const char* label;
        const char* text;
    } cases[] = {
        {0, "Birthday", "05/17/1925"},
        {0, "Edit Time", "01/02/2031 08:00:00"},
        {0, "Create Time", "(not listed)"},
        {1, "Date", "03/14/2031"},
        {1, "Start time", "09:30:00"},
        {1, "Recurrence End", "12/31/2099"},
        {2, "Due Date", "01/01/2031"},
        {2, "Create Time", "(not listed)"},
        {3, "Create Time", "07/04/2045 12:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        pane.ShowRecords(kAllRecordKinds[static_cast<std::size_t>(c.kind)], records[c.kind], nullptr, settings);
        const Shown row = Row(c.label);
        // A missing row has an empty label, so the check reads "(not listed)" for it.
        EXPECT_EQ(row.label.empty() ? "(not listed)" : row.record, c.text);
    }
}

// The fields no viewer shows are in the pane too, so a copy that differs only in one of them is seen to
// differ.
TEST_F(ComparePaneTest, FieldsNoViewerShowsAreComparedToo)
{
    const struct
    {
        int kind;
        const char* label;
        // Each change is a captureless lambda, which converts to this plain function pointer.
        void (*change)(void* record);
        const char* record;
        const char* kept;
    } cases[] = {
        {0, "Name Prefix", [](void* r) { Set(static_cast<ContactRecord*>(r)->NamePrefix, "Dr."); }, "", "Dr."},
        {0, "Name Suffix", [](void* r) { Set(static_cast<ContactRecord*>(r)->NameSuffix, "Jr."); }, "", "Jr."},
        {0, "Is Private", [](void* r) { static_cast<ContactRecord*>(r)->IsPrivate = true; }, "No", "Yes"},
        {0, "Is User", [](void* r) { static_cast<ContactRecord*>(r)->IsUser = true; }, "No", "Yes"},
        {0, "Is Imported", [](void* r) { static_cast<ContactRecord*>(r)->IsImported = true; }, "No", "Yes"},
        {0, "Fax", [](void* r) { Set(static_cast<ContactRecord*>(r)->FaxExtension, "77"); }, "", "(no number) * 77"},
        {1, "Recurrence Instance", [](void* r) { static_cast<CalendarRecord*>(r)->RecurInstance = 2; }, "0", "2"},
        {1, "Recurrence Month", [](void* r) { static_cast<CalendarRecord*>(r)->RecurMonth = 11; }, "0", "11"},
        {1, "Extra Value", [](void* r) { static_cast<CalendarRecord*>(r)->ExtraValue = -5; }, "0", "-5"},
        {2, "Extra Text", [](void* r) { Set(static_cast<TaskRecord*>(r)->ExtraText, "kept"); }, "", "kept"},
        {2, "Extra Values", [](void* r) { static_cast<TaskRecord*>(r)->ExtraValues[5] = 9; }, "0, 0, 0, 0, 0, 0",
         "0, 0, 0, 0, 0, 9"},
        {2, "Extra Number", [](void* r) { static_cast<TaskRecord*>(r)->ExtraDouble = 0.1; }, "0", "0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Fresh blank pairs on every pass, so a change made for one case never leaks into the
        // next.
        auto contacts = std::make_pair(Blank<ContactRecord>(), Blank<ContactRecord>());
        auto events = std::make_pair(Blank<CalendarRecord>(), Blank<CalendarRecord>());
        auto tasks = std::make_pair(Blank<TaskRecord>(), Blank<TaskRecord>());
        void* copies[] = {&contacts.first, &events.first, &tasks.first};
        void* kept[] = {&contacts.second, &events.second, &tasks.second};
        // Only the record that stays is changed. The copy keeps blank values, shown as "", "No",
        // "0" or six zeros.
        c.change(kept[c.kind]);
        pane.ShowRecords(kAllRecordKinds[static_cast<std::size_t>(c.kind)], copies[c.kind], kept[c.kind], settings);
        const Shown row = Row(c.label);
        EXPECT_EQ(row.label, c.label);
        EXPECT_EQ(row.record, c.record);
        EXPECT_EQ(row.kept, c.kept);
        // Every such field must show the difference mark and be bold, though the viewer never
        // shows it.
        EXPECT_EQ(row.diff, "\u2260");
        EXPECT_TRUE(row.bold);
    }
}

// The rules judge a row by the stored fields at its offsets: an offset that is no stored field would never
// be seen to differ.
TEST(CompareFields, EveryRowIsMadeOfStoredFields)
{
    // Each compare row names one or more byte offsets. Each offset must equal the offset of some
    // stored field of the same kind.
    for (const RecordKind kind : kAllRecordKinds) {
        const FieldTable& stored = KindInfo(kind).fields();
        const compare::CompareFieldTable& rows = compare::FieldsOfKind(kind);
        for (std::size_t i = 0; i < rows.count; ++i) {
            for (const std::size_t offset : rows.fields[i].offsets) {
                bool found = false;
                for (std::size_t f = 0; f < stored.count && !found; ++f)
                    found = stored.fields[f].offset == offset;
                // Reports the kind's word, the row's label and the stray offset.
                EXPECT_TRUE(found) << KindInfo(kind).word << ": " << rows.fields[i].label << " at " << offset;
            }
        }
    }
}

TEST(ComparePaneKeyboard, TabReachesTheListSoTheKeyboardCanScrollIt)
{
    // The layout, edit and pane are parented to the window and are deleted with it.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    edit->setObjectName(QStringLiteral("edtBefore"));
    layout->addWidget(edit);
    auto* pane = new ComparePane(&window);
    layout->addWidget(pane);
    auto* list = pagetest::Child<QTreeView>(pane, "lvCompare");
    ASSERT_NE(list, nullptr);
    const auto contact = Filled<ContactRecord>();
    // Default settings suffice here: only the rows' presence matters, not their marks.
    pane->ShowRecords(RecordKind::Contacts, &contact, nullptr, AppSettingsData{});
    window.show();
    // Focus checks need a shown, exposed and active window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    edit->setFocus();
    // Polls until the edit really has focus, within qWaitFor's default timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));

    // Tab from the edit must land on the list itself, not on another child of the pane.
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    // End moves the current index to the last row, which shows the list takes keyboard navigation.
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->currentIndex().row(), list->model()->rowCount() - 1);
}

} // namespace
