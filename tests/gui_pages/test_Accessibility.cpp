// The review and cleaning pages as a screen reader and a keyboard user meet them: every control named, the
// rows of the lists telling their record, tick and group, the comparison's marks in words, and Tab going
// round each page in reading order.

#include "AccessibilityCheck.h"
#include "PagesFixture.h"

#include "gui/pages/ComparePane.h"
#include "gui/pages/DupListModel.h"

#include <QAccessible>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <cstdlib>
#include <ostream>
#include <vector>

namespace pagetest {
namespace {

constexpr int kAllKinds = KIND_ADDR | KIND_DATE | KIND_TASK | KIND_NOTE;

// Two copies of Ann Lee, one of them in capitals (equal while case does not count); Bob Ray has none; one
// copy of each other kind.
TestData Records()
{
    TestData data;
    data.contacts = {
        Contact("c1", "Ann Lee", "ann@example.com", "Acme"),
        Contact("c2", "Ann Lee", "ann@example.com", "Acme"),
        Contact("c3", "ANN LEE", "ann@example.com", "Acme"),
        Contact("c4", "Bob Ray", "bob@example.com"),
    };
    data.events = {Event("e1", "Board", Ole(2024, 3, 1, 9), Ole(2024, 3, 1, 10)),
                   Event("e2", "Board", Ole(2024, 3, 1, 9), Ole(2024, 3, 1, 10))};
    data.tasks = {Task("t1", "Call back", 1, Ole(2024, 3, 2)), Task("t2", "Call back", 1, Ole(2024, 3, 2))};
    data.notes = {Note("n1", "Met at the fair"), Note("n2", "Met at the fair")};
    return data;
}

std::string Joined(const QStringList& list)
{
    return list.join(QStringLiteral("\n")).toStdString();
}

// What a screen reader hears of a row's first cell.
struct Heard
{
    std::string name;
    std::string description;
    bool checkable = false;
    bool checked = false;
};

Heard HeardAt(QTreeView* list, int row, int column = 0)
{
    Heard heard;
    QAccessibleInterface* cell = a11ytest::CellOf(list, row, column);
    EXPECT_NE(cell, nullptr) << "row " << row << " column " << column;
    if (!cell)
        return heard;
    heard.name = cell->text(QAccessible::Name).toStdString();
    heard.description = cell->text(QAccessible::Description).toStdString();
    heard.checkable = cell->state().checkable;
    heard.checked = cell->state().checked;
    return heard;
}

class AccessiblePages : public PagesTest
{
protected:
    bool LoadRecords(int kinds = kAllKinds)
    {
        a11ytest::Activate();
        return Load(Records(), kinds);
    }
    int RowOf(TfmACTData::DataKind kind, const char* id) const
    {
        const std::vector<std::string> ids = RowIds(kind);
        const auto at = std::find(ids.begin(), ids.end(), id);
        return at == ids.end() ? -1 : static_cast<int>(at - ids.begin());
    }
};

TEST_F(AccessiblePages, EveryControlOfEveryTabAndOfTheCleaningPageHasAName)
{
    ASSERT_TRUE(LoadRecords());
    auto* tabs = Child<QTabWidget>(Data(), "pData");
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        EXPECT_EQ(Joined(a11ytest::NamelessControls(main)), "") << tabs->tabText(tab).toStdString();
        // The full view lists every record, the one that stays and those without copies too.
        ClickBox(QStringList{"cbAddrAll", "cbDateAll", "cbTaskAll", "cbNoteAll"}.at(tab).toLatin1().constData());
        EXPECT_EQ(Joined(a11ytest::NamelessControls(main)), "") << "all of " << tabs->tabText(tab).toStdString();
    }
    RunCleaning();
    EXPECT_EQ(Joined(a11ytest::NamelessControls(main)), "");
    QAccessibleInterface* log = QAccessible::queryAccessibleInterface(Child<QWidget>(Clean(), "memLog"));
    EXPECT_EQ(log->text(QAccessible::Name).toStdString(), "Log");
}

TEST_F(AccessiblePages, AListRowTellsItsRecordItsTickAsAStateAndItsGroup)
{
    ASSERT_TRUE(LoadRecords(KIND_ADDR));
    QTreeView* list = List(TfmACTData::kAddr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name).toStdString(), "Contacts");

    const Heard copy = HeardAt(list, RowOf(TfmACTData::kAddr, "c2"));
    EXPECT_EQ(copy.name, "Ann Lee, duplicate of Ann Lee");
    EXPECT_TRUE(copy.checkable);
    EXPECT_TRUE(copy.checked);
    // The columns a row-wide focus never reaches one by one come with the row.
    EXPECT_NE(copy.description.find("Email: ann@example.com"), std::string::npos) << copy.description;
    EXPECT_NE(copy.description.find("Company: Acme"), std::string::npos) << copy.description;
    EXPECT_EQ(HeardAt(list, RowOf(TfmACTData::kAddr, "c3")).name, "ANN LEE, duplicate of Ann Lee");

    // Space unticks the current row, and the row's state says so.
    const int row = RowOf(TfmACTData::kAddr, "c2");
    list->setFocus();
    list->setCurrentIndex(Model(TfmACTData::kAddr)->index(row, 0));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(HeardAt(list, row).checked);
    EXPECT_TRUE(HeardAt(list, row).checkable);

    // The full view lists the record that stays and the records without copies as well.
    ClickBox("cbAddrAll");
    const Heard stays = HeardAt(list, RowOf(TfmACTData::kAddr, "c1"));
    EXPECT_EQ(stays.name, "Ann Lee, the record that stays, with 2 duplicates");
    EXPECT_TRUE(stays.checkable);
    EXPECT_FALSE(stays.checked);
    EXPECT_EQ(HeardAt(list, RowOf(TfmACTData::kAddr, "c4")).name, "Bob Ray, no duplicates");
    // An empty cell is heard as such, not as nothing.
    EXPECT_EQ(HeardAt(list, RowOf(TfmACTData::kAddr, "c4"), 3).name, "empty");
}

TEST_F(AccessiblePages, TheComparisonsMarksAreHeardAsWords)
{
    ASSERT_TRUE(LoadRecords(KIND_ADDR));
    QTreeView* list = List(TfmACTData::kAddr);
    list->setCurrentIndex(Model(TfmACTData::kAddr)->index(RowOf(TfmACTData::kAddr, "c3"), 0));
    auto* compare = Child<QTreeView>(Data(), "lvCompare");
    const QAbstractItemModel* model = compare->model();
    const auto rowOf = [&](const char* label) {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, ComparePane::kFieldColumn).data().toString() == QLatin1String(label))
                return row;
        return -1;
    };
    const int name = rowOf("Name");
    const int first = rowOf("First Name");
    const int company = rowOf("Company");
    ASSERT_GE(name, 0);
    ASSERT_GE(first, 0);
    ASSERT_GE(company, 0);

    EXPECT_EQ(HeardAt(compare, name, ComparePane::kRuleColumn).name, "Name, compared by the duplicate rules");
    EXPECT_EQ(HeardAt(compare, name, ComparePane::kDiffColumn).name, "Name, the values differ only in letter case");
    EXPECT_EQ(HeardAt(compare, name, ComparePane::kRecordColumn).name, "ANN LEE");
    EXPECT_EQ(HeardAt(compare, name, ComparePane::kKeptColumn).name, "Ann Lee");
    EXPECT_EQ(HeardAt(compare, name, ComparePane::kRuleColumn).description,
              "This record: ANN LEE; record that stays: Ann Lee; the values differ only in letter case; compared by "
              "the duplicate rules");
    // A field listed because the rules compare it, though neither record holds it.
    EXPECT_EQ(HeardAt(compare, first, ComparePane::kRuleColumn).name, "First Name, compared by the duplicate rules");
    EXPECT_EQ(HeardAt(compare, first, ComparePane::kDiffColumn).name, "First Name, equal");
    EXPECT_EQ(HeardAt(compare, first, ComparePane::kRecordColumn).name, "empty");
    EXPECT_EQ(HeardAt(compare, company, ComparePane::kRuleColumn).name, "Company, not compared");

    // No cell, and no column heading, is heard as a sign or as nothing.
    a11ytest::Activate();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(compare);
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface* cell = table->child(i);
        const QString heard = cell->text(QAccessible::Name);
        EXPECT_FALSE(heard.isEmpty() || heard.contains(QChar(0x25CF)) || heard.contains(QChar(0x2260)) ||
                     heard.contains(QChar(0x2248)))
            << "child " << i << ": \"" << heard.toStdString() << '"';
    }
}

// The selection is coloured only in the list that has the keyboard, so a keyboard user sees where Space and
// Enter go; elsewhere it is grey, as in Windows' own lists.
TEST_F(AccessiblePages, TheSelectedRowIsColouredOnlyWhileItsListHasTheKeyboard)
{
    ASSERT_TRUE(LoadRecords(KIND_ADDR));
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    QTreeView* list = List(TfmACTData::kAddr);
    list->setCurrentIndex(Model(TfmACTData::kAddr)->index(0, 0));
    // A point of the selected row with no text over it: the empty phone column.
    const QPoint inRow = list->visualRect(Model(TfmACTData::kAddr)->index(0, 2)).center();
    const auto rowColour = [&] {
        QCoreApplication::processEvents();
        return list->viewport()->grab().toImage().pixelColor(inRow * list->devicePixelRatioF());
    };
    // The style may shade a colour by a step or two.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
    };
    const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor base = list->palette().color(QPalette::Active, QPalette::Base);

    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());
    const QColor focused = rowColour();
    EXPECT_TRUE(near(focused, highlight)) << focused.name().toStdString();
    Child<QWidget>(Data(), "edtFind")->setFocus(Qt::TabFocusReason);
    const QColor away = rowColour();
    EXPECT_FALSE(near(away, highlight)) << away.name().toStdString();
    EXPECT_FALSE(near(away, base)) << "the row is still marked: " << away.name().toStdString();
}

// Tab goes round every control of a page once, in the order they are read, and back.
struct TabCase
{
    const char* what;
    bool cleaning;
    std::vector<const char*> order;
};

void PrintTo(const TabCase& c, std::ostream* out)
{
    *out << c.what;
}

const TabCase kTabCases[] = {
    {"review page",
     false,
     {"edtFind", "pData", "lvAddr", "cbAddrAll", "lvCompare", "cbCase", "btnKeep", "btnOption", "btnRefresh",
      "btnSelAll", "btnClear", "btnHelp", "btnDebug", "btnPrev", "btnNext", "btnCancel"}},
    {"cleaning page", true, {"memLog", "lblBack", "btnHelp", "btnDebug", "btnCancel"}},
};

class AccessiblePageTabs : public AccessiblePages, public ::testing::WithParamInterface<TabCase>
{
};

TEST_P(AccessiblePageTabs, TabGoesRoundEveryControlOnceInReadingOrder)
{
    const TabCase& c = GetParam();
    ASSERT_TRUE(LoadRecords(KIND_ADDR));
    QWidget* page = Data();
    if (c.cleaning) {
        RunCleaning();
        page = Clean();
    }
    QStringList expected;
    for (const char* name : c.order) {
        const auto* widget = Child<QWidget>(page->window(), name);
        ASSERT_NE(widget, nullptr);
        if (widget->isEnabled())
            expected << QString::fromLatin1(name);
    }
    const QStringList cycle = a11ytest::TabCycle(Child<QWidget>(page, c.order.front()));
    EXPECT_EQ(Joined(cycle), Joined(expected));
    QStringList stops = a11ytest::TabStops(main);
    QStringList reached = cycle;
    stops.sort();
    reached.sort();
    EXPECT_EQ(Joined(reached), Joined(stops)) << "every control that takes the focus is reached once";
}

INSTANTIATE_TEST_SUITE_P(Pages, AccessiblePageTabs, ::testing::ValuesIn(kTabCases));

} // namespace
} // namespace pagetest
