// The review and cleaning pages in the main window at the scale the run was started with: nothing cut off
// or on top of something else, on every tab, with the similar pass's line and a copy's reason shown.
#include "FitCheck.h"
#include "PagesFixture.h"

#include "gui/pages/DupListModel.h"

#include "core/Review.h"
#include "core/Settings.h"

#include <QTest>
#include <QTreeView>

namespace pagetest {
namespace {

constexpr int kAllKinds = KIND_ADDR | KIND_DATE | KIND_TASK | KIND_NOTE;

ContactRecord Person(const char* id, const char* full, const char* email, double birthday)
{
    ContactRecord record = Contact(id, full, email, "Corvane Office Supplies");
    record.Birthday = birthday;
    return record;
}

// An exact copy, a namesake (another birthday) and a copy with a typo, of every kind something to list.
TestData Everything()
{
    TestData data;
    data.contacts = {
        Person("c1", "Ann Lee", "ann@example.com", Ole(1980, 5, 4)),
        Person("c2", "Ann Lee", "ann@example.com", Ole(1980, 5, 4)),
        Person("c3", "Bob Ray", "bob@example.com", Ole(1975, 1, 2)),
        Person("c4", "Bob Ray", "bob@example.com", Ole(1991, 9, 9)),
        Person("c5", "Carl Smith", "carl@example.com", Ole(1969, 7, 20)),
        Person("c6", "Carl Smiht", "carl@example.com", Ole(1969, 7, 20)),
        Person("c7", "Dora Quinn", "dora@example.com", Ole(1985, 3, 3)),
    };
    data.events = {Event("e1", "Quarterly review", Ole(2008, 3, 5, 14, 7, 9), Ole(2008, 3, 5, 15, 0, 0)),
                   Event("e2", "Quarterly review", Ole(2008, 3, 5, 14, 7, 9), Ole(2008, 3, 5, 15, 0, 0))};
    data.tasks = {Task("t1", "Call the supplier", 1, Ole(2008, 4, 1)),
                  Task("t2", "Call the supplier", 1, Ole(2008, 4, 1))};
    data.notes = {Note("n1", "Asked for the new price list."), Note("n2", "Asked for the new price list.")};
    return data;
}

using Fit = PagesTest;

TEST_F(Fit, ReviewPageOnEveryTab)
{
    SKIP_WHERE_FIT_IS_NOT_MEASURED();
    OpenMain();
    AppSettings.FindSimilar = true;
    AppSettings.SimilarThreshold = 1;
    ASSERT_TRUE(Load(Everything(), kAllKinds));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Data()->IsFindingSimilar(); }, 30000));
    EXPECT_EVERYTHING_FITS(main.data());

    // Each copy brings its own reason above the comparison: an exact one none, a namesake and a similar
    // contact a line.
    DupListModel* contacts = Model(TfmACTData::kAddr);
    for (int row = 0; row < contacts->rowCount(); ++row) {
        SCOPED_TRACE(testing::Message() << "contact row " << row);
        List(TfmACTData::kAddr)->setCurrentIndex(contacts->index(row, 0));
        EXPECT_EVERYTHING_FITS(main.data());
    }
}

TEST_F(Fit, CleaningPageAfterARun)
{
    SKIP_WHERE_FIT_IS_NOT_MEASURED();
    ASSERT_TRUE(Load(Everything(), kAllKinds));
    RunCleaning();
    EXPECT_EVERYTHING_FITS(main.data());
}

} // namespace
} // namespace pagetest
