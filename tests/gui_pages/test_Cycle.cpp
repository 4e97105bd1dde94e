// The whole cycle on a demo database: load, review, delete, and a new load.

#include "PagesFixture.h"

#include "gui/pages/DupListModel.h"

#include "core/DupGroup.h"
#include "core/Settings.h"

#include <QLabel>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <set>

namespace pagetest {
namespace {

using IdSet = std::set<std::string>;

// Turns an id list into a sorted set, so comparisons ignore order and Minus can use
// std::set_difference, which needs sorted ranges.
IdSet AsSet(const std::vector<std::string>& ids)
{
    return IdSet(ids.begin(), ids.end());
}

// Ids in a that are not in b; std::inserter appends the results in order into the empty set.
IdSet Minus(const IdSet& a, const IdSet& b)
{
    IdSet result;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
    return result;
}

class Cycle : public PagesTest
{
protected:
    // Writes a demo pad file under the fixture's home folder with 40 contacts and 20 each of
    // events, tasks and notes, and returns its path. The test fails if the tool runs longer than
    // 60 seconds or exits non-zero, and the tool's error output is attached.
    std::string MakeDemo()
    {
        const std::string padPath = home.file("Documents/ACT/Demo/Databases/Demo.pad");
        QProcess tool;
        tool.start(QStringLiteral(VELLORAN_DEMO_DB_TOOL),
                   {QStringLiteral("--pad"), QString::fromStdString(padPath), QStringLiteral("--contacts"),
                    QStringLiteral("40"), QStringLiteral("--events"), QStringLiteral("20"), QStringLiteral("--tasks"),
                    QStringLiteral("20"), QStringLiteral("--notes"), QStringLiteral("20"),
                    QStringLiteral("--dup-percent"), QStringLiteral("25")});
        EXPECT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return padPath;
    }

    // The first row of the full view that is neither listed nor equal to any other record.
    template <class Record> int UniqueRow(TfmACTData::DataKind kind)
    {
        // Compares every row with every other row, so the search is quadratic in the record count.
        // The inner loop ends at the first record that matches.
        const DupListModel* model = Model(kind);
        for (int row = 0; row < model->RecordCount(); ++row) {
            const auto* record = static_cast<const Record*>(model->RecordAt(row));
            bool alone = true;
            for (int other = 0; other < model->RecordCount() && alone; ++other)
                alone = other == row ||
                        !RecordsMatch(record, static_cast<const Record*>(model->RecordAt(other)), AppSettings);
            if (alone)
                return row;
        }
        // -1 means every record matches some other; the caller asserts this does not happen.
        return -1;
    }

    // Takes the text before the first space of a count label, so "40 Contact records in total"
    // gives 40. A label that does not start with a number gives 0 from toInt.
    int TotalOf(const char* label)
    {
        return Child<QLabel>(Data(), label)->text().section(QLatin1Char(' '), 0, 0).toInt();
    }
};

TEST_F(Cycle, DeletesExactlyTheTickedRecordsAndTheNextLoadShowsWhatIsLeft)
{
    const int kinds = KIND_ADDR | KIND_DATE | KIND_TASK | KIND_NOTE;
    ASSERT_TRUE(LoadDatabase(MakeDemo(), kinds));

    const TfmACTData::DataKind all[] = {TfmACTData::kAddr, TfmACTData::kDate, TfmACTData::kTask, TfmACTData::kNote};
    // Every duplicate is listed; those that may be another person (a phone or an address other than the
    // record that stays has) start unticked.
    PerKind<IdSet> dups;
    PerKind<IdSet> ticked;
    // At least two ticked records per kind are required, so the contacts can lose one tick and
    // still have something to delete. The shown rows must equal the deletion list, and every
    // ticked id must be one of them.
    for (auto kind : all) {
        dups[kind] = AsSet(ListedIds(kind));
        ticked[kind] = AsSet(RowIds(kind, true));
        ASSERT_GE(ticked[kind].size(), 2u) << "kind " << KindIndex(kind);
        EXPECT_EQ(AsSet(RowIds(kind)), dups[kind]);
        EXPECT_EQ(Minus(ticked[kind], dups[kind]), IdSet{});
    }
    // Read before cleaning, so the totals after the reload can be checked against these minus what
    // was deleted.
    const PerKind<int> totals{
        {TotalOf("lblAddrCount"), TotalOf("lblDateCount"), TotalOf("lblTaskCount"), TotalOf("lblNoteCount")}};

    // Contacts: one duplicate unticked. Notes: the full view with every duplicate and one record that
    // duplicates nothing ticked.
    const std::vector<std::string> contactRows = RowIds(TfmACTData::kAddr);
    // Position of the first ticked contact row. The ASSERT_GE above ensures one exists, so the
    // index stays within contactRows.
    const auto firstTicked =
        static_cast<int>(std::find_if(contactRows.begin(), contactRows.end(),
                                      [&](const std::string& id) { return ticked[TfmACTData::kAddr].count(id) > 0; }) -
                         contactRows.begin());
    const std::string keptContact = contactRows[static_cast<std::size_t>(firstTicked)];
    SetTick(TfmACTData::kAddr, firstTicked, false);
    // The full view lists every note, which gives the note that duplicates nothing a row where it
    // can be ticked.
    ClickBox("cbNoteAll");
    const int unique = UniqueRow<NoteRecord>(TfmACTData::kNote);
    ASSERT_GE(unique, 0);
    const std::string uniqueNote = RowIds(TfmACTData::kNote)[static_cast<std::size_t>(unique)];
    // The chosen note must not be a listed duplicate, so deleting it shows that ticks in the full
    // view reach records outside any group.
    ASSERT_EQ(dups[TfmACTData::kNote].count(uniqueNote), 0u);
    const std::vector<std::string> noteRows = RowIds(TfmACTData::kNote);
    for (std::size_t row = 0; row < noteRows.size(); ++row)
        if (dups[TfmACTData::kNote].count(noteRows[row]) || noteRows[row] == uniqueNote)
            SetTick(TfmACTData::kNote, static_cast<int>(row), true);

    // Expected deletions: each kind's ticked set, minus the unticked contact, with notes replaced
    // by every duplicate plus the unique note.
    PerKind<IdSet> deleted = ticked;
    deleted[TfmACTData::kAddr].erase(keptContact);
    deleted[TfmACTData::kNote] = dups[TfmACTData::kNote];
    deleted[TfmACTData::kNote].insert(uniqueNote);
    // A snapshot of every table, so each row that survives can be compared field by field
    // afterwards.
    const TableRows before = ReadAllRows(pad);

    RunCleaning();
    const QString log = LogText();
    // The log must hold one header line per deleted record of each kind, and one summary line
    // whose %1 is that kind's count.
    const PerKind<const char*> headers{{"Deleting contact item ...", "Deleting calendar item ...",
                                        "Deleting todo or opportunity item ...", "Deleting note item ..."}};
    const PerKind<const char*> summaries{{"\t%1 duplicate contact items deleted.",
                                          "\t%1 duplicate calendar items deleted.",
                                          "\t%1 duplicate task items deleted.", "\t%1 duplicate note items deleted."}};
    for (auto kind : all) {
        const auto count = static_cast<int>(deleted[kind].size());
        EXPECT_EQ(log.count(QLatin1String(headers[kind])), count) << headers[kind];
        EXPECT_TRUE(log.contains(QString::fromLatin1(summaries[kind]).arg(count))) << summaries[kind];
    }
    // One success line per deleted record across all four kinds and no failure line.
    EXPECT_EQ(log.count(QStringLiteral("Deletion succeeded.")),
              static_cast<int>(deleted[0].size() + deleted[1].size() + deleted[2].size() + deleted[3].size()));
    EXPECT_FALSE(log.contains(QStringLiteral("Deletion failed.")));

    // The database lost exactly those records; every other row is as it was.
    const TableRows after = ReadAllRows(pad);
    const PerKind<const char*> tables{{"contacts", "calendar", "tasks", "notes"}};
    for (auto kind : all) {
        IdSet removed;
        // A row present before and missing after counts as removed; a row still present must be
        // unchanged.
        for (const auto& [id, row] : before.at(tables[kind])) {
            const auto now = after.at(tables[kind]).find(id);
            if (now == after.at(tables[kind]).end())
                removed.insert(id);
            else
                EXPECT_EQ(now->second, row) << id;
        }
        EXPECT_EQ(removed, deleted[kind]) << tables[kind];
        // Together with the check above, this rules out added rows: the rows after plus the
        // removed ones equal the rows before.
        EXPECT_EQ(after.at(tables[kind]).size() + removed.size(), before.at(tables[kind]).size());
    }

    // Back to the start and a new load: only the duplicates that were left.
    QTest::mouseClick(Child<QLabel>(Clean(), "lblBack"), Qt::LeftButton);
    ASSERT_EQ(main->GetCurrentPage(), 0);
    Click("btnNext");
    WaitForLoad();
    ASSERT_EQ(main->GetCurrentPage(), 1);
    for (auto kind : all)
        EXPECT_EQ(AsSet(ListedIds(kind)), Minus(dups[kind], deleted[kind])) << "kind " << KindIndex(kind);
    // The unticked contact still has its match in the database and is found again.
    EXPECT_EQ(AsSet(ListedIds(TfmACTData::kAddr)).count(keptContact), 1u);
    const PerKind<int> newTotals{
        {TotalOf("lblAddrCount"), TotalOf("lblDateCount"), TotalOf("lblTaskCount"), TotalOf("lblNoteCount")}};
    // Each total falls by exactly the number of that kind's deleted records.
    for (auto kind : all)
        EXPECT_EQ(newTotals[kind], totals[kind] - static_cast<int>(deleted[kind].size()));
}

} // namespace
} // namespace pagetest
