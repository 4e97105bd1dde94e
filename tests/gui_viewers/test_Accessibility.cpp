// The four viewers as a screen reader and a keyboard user meet them: every control on every page named,
// Tab round the first page in reading order, Enter and Esc closing the viewer.

#include "AccessibilityCheck.h"
#include "ViewerTestUtil.h"

#include "gui/viewers/Actaddrdetail.h"
#include "gui/viewers/Actdatedetail.h"
#include "gui/viewers/Actnotedetail.h"
#include "gui/viewers/Acttaskdetail.h"

#include "ACT/CxACTAddr.h"
#include "ACT/CxACTDate.h"
#include "ACT/CxACTNote.h"
#include "ACT/CxACTTask.h"

#include <QAccessible>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A viewer filled with a record whose every field holds something, and what it needs kept alive.
template <class Viewer, class Record, class Utility> std::shared_ptr<QDialog> Filled(void (*fill)(Record&))
{
    // Record, entry and utility live together in one heap block made in place, so the addresses
    // given to SetUtility and SetEntry, and the entry's pointer to the record, stay valid for as
    // long as the returned pointer lives.
    struct Held
    {
        Record record{};
        CommEntry<Record> entry{&record, 0};
        Utility utility;
    };
    auto held = std::make_shared<Held>();
    fill(held->record);
    auto* viewer = new Viewer(nullptr);
    viewer->SetUtility(&held->utility);
    viewer->SetEntry(&held->entry);
    // The deleter holds its own copy of held, so the record, entry and utility are freed only
    // after the deleter has run, that is, after the dialog itself is deleted.
    return std::shared_ptr<QDialog>(viewer, [held](QDialog* dialog) { delete dialog; });
}

// One case of the suite: a label for messages, a factory that builds a new filled viewer on each
// call, and the expected Tab order.
struct ViewerCase
{
    const char* what;
    std::function<std::shared_ptr<QDialog>()> make;
    // Tab's round of the first page, from the Close button.
    std::vector<const char*> order;
};

// gtest prints a case by its label in test names and failure messages instead of as raw bytes.
void PrintTo(const ViewerCase& c, std::ostream* out)
{
    *out << c.what;
}

// Each order starts at btnClose because the round is measured from there; its last name is also
// the field the Enter and Esc test gives the focus to.
const ViewerCase kViewers[] = {
    {"contact",
     [] { return Filled<TfmACTAddrDetail, ContactRecord, CxACTAddrUtil>(viewertest::FillContact); },
     {"btnClose", "edtDisplayName", "edtCompany", "edtTitle", "pMain", "lvPhone"}},
    {"calendar",
     [] { return Filled<TfmACTDateDetail, CalendarRecord, CxACTDateUtil>(viewertest::FillCalendar); },
     {"btnClose", "pDate", "edtDesc", "edtDate", "edtStartTime", "edtEndTime", "edtLocation"}},
    {"todo",
     [] { return Filled<TfmACTTaskDetail, TaskRecord, CxACTTaskUtil>(viewertest::FillTask); },
     {"btnClose", "pMain", "edtDesc", "edtPriority", "edtDueDate"}},
    {"note",
     [] { return Filled<TfmACTNoteDetail, NoteRecord, CxACTNoteUtil>(viewertest::FillNote); },
     {"btnClose", "pMain", "memNotes"}},
};

// Lists are compared as joined strings so a failure shows both lists in full; an empty list joins
// to "", which the naming check expects.
std::string Joined(const QStringList& list)
{
    return list.join(QStringLiteral(", ")).toStdString();
}

class AccessibleViewers : public ::testing::TestWithParam<ViewerCase>
{
protected:
    QDialog* Open()
    {
        // Assigning a new viewer drops the earlier one, deleting it through Filled's deleter; the
        // Enter and Esc test opens twice and relies on this.
        m_viewer = GetParam().make();
        m_viewer->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_viewer.get()));
        return m_viewer.get();
    }

    std::shared_ptr<QDialog> m_viewer;
};

TEST_P(AccessibleViewers, EveryControlOnEveryPageHasAName)
{
    QDialog* viewer = Open();
    // Each shown page in front in turn, the pages inside a page too.
    for (auto* pages : viewer->findChildren<QTabWidget*>()) {
        for (int page = 0; page < pages->count(); ++page) {
            if (!pages->isTabVisible(page))
                continue;
            // Climbs from the tab widget to the top; wherever a widget's parent is a
            // QStackedWidget inside a QTabWidget, that widget is made current, so a page nested in
            // another page is really in front before its controls are checked.
            for (QWidget* at = pages; at; at = at->parentWidget()) {
                auto* outer = at->parentWidget() ? qobject_cast<QStackedWidget*>(at->parentWidget()) : nullptr;
                if (auto* tabs = outer ? qobject_cast<QTabWidget*>(outer->parentWidget()) : nullptr)
                    tabs->setCurrentWidget(at);
            }
            pages->setCurrentIndex(page);
            // Pending events are handled so the page switch has taken effect before the names are
            // read.
            QCoreApplication::processEvents();
            EXPECT_EQ(Joined(a11ytest::NamelessControls(viewer)), "")
                << pages->objectName().toStdString() << ": " << pages->tabText(page).toStdString();
        }
    }
}

TEST_P(AccessibleViewers, TabGoesRoundTheFirstPageInReadingOrder)
{
    QDialog* viewer = Open();
    QStringList expected;
    for (const char* name : GetParam().order)
        expected << QString::fromLatin1(name);
    auto* close = viewer->findChild<QWidget*>(QStringLiteral("btnClose"));
    ASSERT_NE(close, nullptr);
    // The round starts at Close, so the first name of the cycle has to be btnClose.
    const QStringList cycle = a11ytest::TabCycle(close);
    EXPECT_EQ(Joined(cycle), Joined(expected));
    // Compared sorted, so order is ignored here: this catches a control that takes the focus but
    // lies outside the round, or one reached twice.
    QStringList stops = a11ytest::TabStops(viewer);
    stops.sort();
    expected.sort();
    EXPECT_EQ(Joined(stops), Joined(expected)) << "every control that takes the focus is reached once";
}

TEST_P(AccessibleViewers, EnterInAFieldAndEscBothClose)
{
    // Each key gets a newly opened viewer, since the first key closes the one before.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QDialog* viewer = Open();
        auto* field = viewer->findChild<QWidget*>(QString::fromLatin1(GetParam().order.back()));
        ASSERT_NE(field, nullptr);
        // The returned list is not used; the assertion below checks that the focus ended on the
        // field.
        a11ytest::TabCycle(field);
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClick(field, key);
        EXPECT_FALSE(viewer->isVisible()) << (key == Qt::Key_Return ? "Enter" : "Esc");
    }
}

INSTANTIATE_TEST_SUITE_P(Viewers, AccessibleViewers, ::testing::ValuesIn(kViewers));

} // namespace
