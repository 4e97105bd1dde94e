/*
 * Exercises DupListModel on a plain vector of Item records routed through ReviewRows. Each test
 * fills a ReviewRows from item pointers with one tick state and hands it to the model with Show.
 * It then changes ticks, the search filter, select-all or a single record, and checks row counts,
 * cell texts, check states and the dataChanged signal. kColumns tells the model how to read an
 * Item from a void pointer. Where a QAbstractItemModelTester in Fatal mode is attached, any break
 * of the item-model contract during these changes ends the test.
 */
#include "gui/pages/DupListModel.h"

#include "core/Review.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Item
{
    std::string name;
    std::string city;
};

// Each entry gives the header text, the width, a function for the cell's display text and a
// function for a string_view of the same field. The second function ignores its char* buffer,
// because the field already lives in the Item's std::string.
const DupListModel::Column kColumns[] = {
    {"Name", 120, [](const void* r) { return QString::fromStdString(static_cast<const Item*>(r)->name); },
     [](const void* r, char*) { return std::string_view(static_cast<const Item*>(r)->name); }},
    {"City", 80, [](const void* r) { return QString::fromStdString(static_cast<const Item*>(r)->city); },
     [](const void* r, char*) { return std::string_view(static_cast<const Item*>(r)->city); }},
};

// The pointers point into the vector's storage, so the items must not be added to or removed while
// a model shows them; any reallocation would leave every row dangling.
std::vector<void*> Pointers(std::vector<Item>& items)
{
    std::vector<void*> pointers;
    for (Item& item : items)
        pointers.push_back(&item);
    return pointers;
}

// The rows of a review, listed anew and shown.
void Show(DupListModel& model, ReviewRows& rows, std::vector<Item>& items, bool ticked)
{
    // Every row starts with the same tick, which is why each test states up front whether it
    // begins all ticked or all unticked.
    rows.Assign(Pointers(items), ticked);
    model.Show(&rows);
}

// Every change the pages make, under the model tester's eye.
TEST(DupListModel, PassesTheModelTesterThroughFillTickAndClear)
{
    std::vector<Item> items = {{"Ann", "Oslo"}, {"Bob", "Rome"}, {"Cy", "Lima"}};
    DupListModel model(kColumns, 2);
    ReviewRows rows;
    // The tester is created before the first Show, so it watches the reset and every later change,
    // including the calls below whose results are not checked here.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    Show(model, rows, items, true);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("Rome"));
    // Only column 0 answers CheckStateRole. Column 1 gives an invalid QVariant, so views draw no
    // box there.
    EXPECT_EQ(model.data(model.index(2, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(model.data(model.index(2, 1), Qt::CheckStateRole).isValid());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("City"));

    // These tick changes are checked only by the tester, which verifies the signals they emit
    // against the model's state.
    model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    model.SetAllChecked(false);
    model.SetAllChecked(true);
    // An edit would change neither the record nor the CRM: it is refused and the row shows the record.
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("Anna"), Qt::EditRole));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Ann"));
    EXPECT_EQ(items[0].name, "Ann");

    Show(model, rows, items, false);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Ann"));
    // Clear empties the rows, and SetAllChecked on zero rows must still keep the tester satisfied.
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    model.SetAllChecked(true);
}

TEST(DupListModel, OneTickChangesOneRowAndOnlyItsCheckState)
{
    std::vector<Item> items = {{"Ann", "Oslo"}, {"Bob", "Rome"}, {"Cy", "Lima"}};
    DupListModel model(kColumns, 2);
    ReviewRows rows;
    Show(model, rows, items, true);
    // The spy is attached after Show, so only the single setData below is counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    EXPECT_TRUE(model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    ASSERT_EQ(changed.count(), 1);
    const auto args = changed.takeFirst();
    EXPECT_EQ(args.at(0).toModelIndex(), model.index(1, 0));
    EXPECT_EQ(args.at(1).toModelIndex(), model.index(1, 0));
    // The role list limits the change to the check state, so the text of the cell is not reported
    // as changed.
    EXPECT_EQ(args.at(2).value<QList<int>>(), QList<int>{Qt::CheckStateRole});
    EXPECT_TRUE(model.IsChecked(0));
    EXPECT_FALSE(model.IsChecked(1));
    EXPECT_TRUE(model.IsChecked(2));

    // Only the first column carries the box, and no cell is editable.
    EXPECT_FALSE(model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(model.index(1, 0), QStringLiteral("x"), Qt::EditRole));
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    // Row 3 is one past the last of three rows; both it and -1 give nullptr rather than reading
    // outside the list.
    EXPECT_EQ(model.RecordAt(3), nullptr);
    EXPECT_EQ(model.RecordAt(-1), nullptr);
}

// Reads names in shown order. RecordAt works on the rows left after filtering, which the filter
// tests below depend on.
std::vector<std::string> Names(const DupListModel& model)
{
    std::vector<std::string> names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.push_back(static_cast<const Item*>(model.RecordAt(row))->name);
    return names;
}

// What a search text leaves: a table of texts, each with the rows it must show.
TEST(DupListModel, TheFilterShowsRowsWithTheTextInAnyColumnInAnyCase)
{
    std::vector<Item> items = {{"Ann Lee", "Oslo"}, {"Bob Ray", "Rome"}, {"ANNA", "Lima"}, {"Cy", "Annecy"}};
    DupListModel model(kColumns, 2);
    ReviewRows rows;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Show(model, rows, items, false);
    // "an" also finds Cy through its city "Annecy" and finds "ANNA" regardless of case. The second
    // "ann", run after the narrower "anna", checks that widening the text brings rows back. An
    // empty text shows all four in their original order.
    const struct
    {
        const char* text;
        std::vector<std::string> rows;
    } cases[] = {
        {"an", {"Ann Lee", "ANNA", "Cy"}},
        {"ann", {"Ann Lee", "ANNA", "Cy"}},
        {"anna", {"ANNA"}},
        {"ann", {"Ann Lee", "ANNA", "Cy"}},
        {"o", {"Ann Lee", "Bob Ray"}},
        {"ROME", {"Bob Ray"}},
        {"nothing", {}},
        {"", {"Ann Lee", "Bob Ray", "ANNA", "Cy"}},
    };
    for (const auto& c : cases) {
        model.SetFilter(QString::fromLatin1(c.text));
        EXPECT_EQ(Names(model), c.rows) << c.text;
    }
}

TEST(DupListModel, HiddenRowsKeepTheirTicksAndSelectAllActsOnTheRowsShown)
{
    std::vector<Item> items = {{"Ann", "Oslo"}, {"Bob", "Rome"}, {"Cy", "Lima"}};
    DupListModel model(kColumns, 2);
    ReviewRows rows;
    Show(model, rows, items, true);
    // Only Bob matches "bob". RowOf gives the shown row of a record, or -1 for a record hidden by
    // the filter.
    model.SetFilter(QStringLiteral("bob"));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.RowOf(&items[1]), 0);
    EXPECT_EQ(model.RowOf(&items[0]), -1);
    // SetAllChecked acts only on the one shown row.
    model.SetAllChecked(false);
    EXPECT_FALSE(model.IsChecked(0));

    model.SetFilter(QString());
    // IsRecordChecked counts positions in the full list, not shown rows, so index 0 is Ann, whose
    // tick stayed while she was hidden.
    EXPECT_TRUE(model.IsRecordChecked(0)) << "hidden, so untouched";
    EXPECT_FALSE(model.IsRecordChecked(1));
    EXPECT_TRUE(model.IsRecordChecked(2));

    // A refill keeps the search text.
    model.SetFilter(QStringLiteral("cy"));
    // Show is called after SetFilter, and only "Cy" appears, so refilling applies the filter
    // already set.
    Show(model, rows, items, false);
    EXPECT_EQ(Names(model), std::vector<std::string>{"Cy"});
}

TEST(DupListModel, ARecordCanTakeAnothersRowOrBeTickedWhereverItIs)
{
    std::vector<Item> items = {{"Ann", "Oslo"}, {"Bob", "Rome"}, {"Cy", "Lima"}};
    Item other{"Dee", "Kiev"};
    DupListModel model(kColumns, 2);
    ReviewRows rows;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Show(model, rows, items, false);
    model.SetFilter(QStringLiteral("o"));
    ASSERT_EQ(Names(model), (std::vector<std::string>{"Ann", "Bob"}));

    // Position 1 (Bob) is replaced by Dee, ticked. Neither "Dee" nor "Kiev" contains "o", yet the
    // expected names show Dee in Bob's row: the row is kept for the replacement instead of being
    // filtered again.
    rows.Replace(1, &other, true);
    model.RecordsChanged({1});
    EXPECT_EQ(Names(model), (std::vector<std::string>{"Ann", "Dee"}));
    EXPECT_TRUE(model.IsChecked(1));
    EXPECT_EQ(model.RowOf(&other), 1);
    EXPECT_EQ(model.RowOf(&items[1]), -1);

    ASSERT_EQ(rows.RowOf(&items[2]), 2) << "hidden by the filter, still listed";
    // Cy is at list position 2 but hidden, because neither "Cy" nor "Lima" contains "o". A tick
    // set through rows and reported with RecordsChanged still reaches the model.
    rows.SetTicked(2, true);
    model.RecordsChanged({2});
    EXPECT_TRUE(model.IsRecordChecked(2));
    EXPECT_EQ(rows.RowOf(&items[1]), -1) << "no longer listed";
}

} // namespace
