// The similar-records pass on the review page: run as a job after the exact groups, listed below them,
// never ticked, compared with the record that stays in its own group, and handled by Keep This One, the
// filter, Select All and the deletion as any copy is.

#include "AccessibilityCheck.h"
#include "PagesFixture.h"

#include "gui/pages/ComparePane.h"
#include "gui/pages/DupListModel.h"
#include "gui/services/CxCommWaitWindow.h"
#include "gui/services/Dupoption.h"
#include "gui/services/ScoreHistogram.h"
#include "gui/services/Seams.h"

#include "core/Review.h"
#include "core/Settings.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <string>

namespace pagetest {
namespace {

using Ids = std::vector<std::string>;

ContactRecord Person(const char* id, const char* first, const char* last, const char* email, const char* phone,
                     double birthday, const char* street, const char* postal)
{
    const std::string full = std::string(first) + " " + last;
    ContactRecord record = Contact(id, full.c_str(), email);
    Set(record.FirstName, first);
    Set(record.LastName, last);
    Set(record.BusinessPhone, phone);
    Set(record.HomeAddress1, street);
    Set(record.HomePostal, postal);
    record.Birthday = birthday;
    return record;
}

// c2 is an exact copy of c1; c4 has the name and e-mail of c3 (what the rules compare) but another
// birthday; c6 is c5 with a typo in the last name, everything else alike. The rest are other people.
TestData People()
{
    TestData data;
    data.contacts = {
        Person("c1", "Ann", "Lee", "ann@example.com", "505-555-0101", Ole(1980, 5, 4), "1 Elm St", "87101"),
        Person("c2", "Ann", "Lee", "ann@example.com", "505-555-0101", Ole(1980, 5, 4), "1 Elm St", "87101"),
        Person("c3", "Bob", "Ray", "bob@example.com", "505-555-0102", Ole(1975, 1, 2), "2 Oak St", "87102"),
        Person("c4", "Bob", "Ray", "bob@example.com", "505-555-0102", Ole(1991, 9, 9), "2 Oak St", "87102"),
        Person("c5", "Carl", "Smith", "carl@example.com", "505-555-0177", Ole(1969, 7, 20), "3 Pine St", "87103"),
        Person("c6", "Carl", "Smiht", "carl@example.com", "505-555-0177", Ole(1969, 7, 20), "3 Pine St", "87103"),
        Person("c7", "Dora", "Quinn", "dora@example.com", "505-555-0188", Ole(1985, 3, 3), "4 Ash St", "87104"),
        Person("c8", "Eve", "Stone", "eve@example.com", "505-555-0199", Ole(1990, 12, 1), "5 Birch St", "87105"),
        Person("c9", "Finn", "Walsh", "finn@example.com", "505-555-0111", Ole(1962, 6, 6), "6 Cedar St", "87106"),
    };
    return data;
}

// Watches the wait windows that offer to cancel; with `cancelAtOnce` it presses their Cancel as soon as
// they show, before the work has looked at anything.
class CancellableWaits : public QObject
{
public:
    explicit CancellableWaits(bool cancelAtOnce) : m_cancel(cancelAtOnce) { qApp->installEventFilter(this); }
    ~CancellableWaits() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* wait = qobject_cast<CxCommWaitWindow*>(watched);
        if (event->type() == QEvent::Show && wait && wait->cancelButton()) {
            ++shown;
            if (m_cancel)
                QTest::mouseClick(wait->cancelButton(), Qt::LeftButton);
        }
        return false;
    }

private:
    bool m_cancel;
};

class SimilarPage : public PagesTest
{
protected:
    // Loads the contacts with the pass switched as given, and waits for the pass.
    bool LoadPeople(bool findSimilar, int threshold = 80)
    {
        OpenMain();
        AppSettings.FindSimilar = findSimilar;
        AppSettings.SimilarThreshold = threshold;
        return Load(People(), KIND_ADDR) && WaitForPass();
    }
    bool WaitForPass()
    {
        const bool ended = QTest::qWaitFor([this] { return !Data()->IsFindingSimilar(); }, 30000);
        EXPECT_TRUE(ended) << "the similar pass did not end";
        return ended;
    }
    int RowOf(const char* id) const
    {
        const Ids ids = RowIds(TfmACTData::kAddr);
        const auto at = std::find(ids.begin(), ids.end(), id);
        return at == ids.end() ? -1 : static_cast<int>(at - ids.begin());
    }
    QString Match(const char* id) const
    {
        DupListModel* model = Model(TfmACTData::kAddr);
        if (!model->HasMatchColumn())
            return QStringLiteral("<no column>");
        return model->data(model->index(RowOf(id), model->columnCount() - 1)).toString();
    }
    void MakeCurrent(const char* id)
    {
        List(TfmACTData::kAddr)->setCurrentIndex(Model(TfmACTData::kAddr)->index(RowOf(id), 0));
    }
    const KindReview& Contacts() const { return main->GetSession().GetReview().Kind(TfmACTData::kAddr); }
    QString SimilarState() const
    {
        auto* label = Child<QLabel>(Data(), "lblSimilar");
        return label && !label->isHidden() ? label->text() : QString();
    }
};

TEST_F(SimilarPage, ThePassListsItsGroupsBelowTheExactCopiesAsTheSettingsSay)
{
    const struct
    {
        const char* name;
        bool find;
        int threshold;
        Ids rows;
        const char* state;
    } cases[] = {
        {"off", false, 80, {"c2", "c4"}, ""},
        {"on", true, 80, {"c2", "c4", "c6"}, "1 similar contact from score 80 up, below the duplicates"},
        {"on, above the pair's score", true, 100, {"c2", "c4"}, "No similar contacts from score 100 up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CancellableWaits waits(false);
        OpenMain();
        AppSettings.FindSimilar = c.find;
        AppSettings.SimilarThreshold = c.threshold;
        ASSERT_TRUE(LoadDatabase(WriteDatabase(home.file(std::string("db ") + c.name), People()), KIND_ADDR));
        if (!c.find) {
            EXPECT_FALSE(Data()->IsFindingSimilar()) << "no pass without the setting";
        }
        ASSERT_TRUE(WaitForPass());
        EXPECT_EQ(waits.shown, c.find ? 1 : 0);
        EXPECT_EQ(SimilarState().toStdString(), c.state);

        EXPECT_EQ(RowIds(TfmACTData::kAddr), c.rows);
        // Neither the namesake nor the similar record starts ticked.
        EXPECT_EQ(RowIds(TfmACTData::kAddr, true), (Ids{"c2"}));
        EXPECT_EQ(TabText(TfmACTData::kAddr), QStringLiteral("Contacts (2 Dups)"));

        DupListModel* model = Model(TfmACTData::kAddr);
        ASSERT_TRUE(model->HasMatchColumn());
        ASSERT_EQ(model->columnCount(), 6);
        EXPECT_EQ(model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Match"));
        EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Display Name"));
        EXPECT_EQ(Match("c2"), QString());
        EXPECT_EQ(Match("c4"), QStringLiteral("differs: birthday"));
        const auto italic = [&](const char* id) {
            return model->data(model->index(RowOf(id), 0), Qt::FontRole).value<QFont>().italic();
        };
        EXPECT_FALSE(italic("c2"));
        EXPECT_FALSE(italic("c4"));
        if (RowOf("c6") >= 0) {
            const auto row = static_cast<std::size_t>(RowOf("c6"));
            ASSERT_TRUE(Contacts().IsSimilarRow(row));
            const int score = Contacts().ScoreOfRow(row);
            EXPECT_GE(score, c.threshold);
            EXPECT_LT(score, 100);
            const QString match = Match("c6");
            const QRegularExpression reads(QStringLiteral("^%1 \u2013 first name equal, last name close, birthday "
                                                          "equal, e-mail equal, phone equal")
                                               .arg(score));
            EXPECT_TRUE(reads.match(match).hasMatch()) << match.toStdString();
            EXPECT_TRUE(italic("c6")) << "the similar group stands apart";
            EXPECT_TRUE(model->data(model->index(RowOf("c6"), 5), Qt::ToolTipRole)
                            .toString()
                            .contains(QStringLiteral("last name close")));
        }
        Click("btnPrev");
    }
}

// A screen reader hears a similar row as similar to the record that stays, with its score, unticked; a
// namesake as the copy it is, with what differs; in the full view, the similar group's first record stays.
TEST_F(SimilarPage, AScreenReaderHearsTheScoreAndGroupOfASimilarRow)
{
    ASSERT_TRUE(LoadPeople(true));
    QTreeView* list = List(TfmACTData::kAddr);
    const auto heard = [&](const char* id, QAccessible::Text text) {
        QAccessibleInterface* cell = a11ytest::CellOf(list, RowOf(id), 0);
        return cell ? cell->text(text).toStdString() : std::string("(no cell)");
    };
    const int score = Contacts().ScoreOfRow(static_cast<std::size_t>(RowOf("c6")));
    EXPECT_EQ(heard("c6", QAccessible::Name), "Carl Smiht, similar to Carl Smith, score " + std::to_string(score));
    EXPECT_NE(heard("c6", QAccessible::Description).find("last name close"), std::string::npos);
    QAccessibleInterface* similar = a11ytest::CellOf(list, RowOf("c6"), 0);
    ASSERT_NE(similar, nullptr);
    EXPECT_TRUE(similar->state().checkable);
    EXPECT_FALSE(similar->state().checked);
    EXPECT_EQ(heard("c4", QAccessible::Name), "Bob Ray, duplicate of Bob Ray");
    EXPECT_NE(heard("c4", QAccessible::Description).find("differs: birthday"), std::string::npos);

    ClickBox("cbAddrAll");
    EXPECT_EQ(heard("c5", QAccessible::Name), "Carl Smith, the record that stays, with 1 similar record");
    EXPECT_EQ(heard("c6", QAccessible::Name), "Carl Smiht, similar to Carl Smith");
    EXPECT_EQ(heard("c1", QAccessible::Name), "Ann Lee, the record that stays, with 1 duplicate");
}

// The compare pane shows a similar record beside the record that stays in its similar group, with the
// characters of the typo marked, and says why the row is listed; a namesake says what differs.
TEST_F(SimilarPage, TheComparePaneShowsTheSimilarGroupsRecordAndWhy)
{
    ASSERT_TRUE(LoadPeople(true));
    auto* why = Child<QLabel>(Data(), "lblWhy");
    auto* compare = Child<QTreeView>(Data(), "lvCompare");
    ASSERT_TRUE(why && compare);
    const auto cell = [&](const char* label, int column, int role = Qt::DisplayRole) {
        const QAbstractItemModel* model = compare->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, ComparePane::kFieldColumn).data().toString() == QLatin1String(label))
                return model->index(row, column).data(role);
        return QVariant();
    };

    MakeCurrent("c6");
    EXPECT_FALSE(why->isHidden());
    EXPECT_TRUE(why->text().contains(QStringLiteral("last name close"))) << why->text().toStdString();
    EXPECT_TRUE(why->text().contains(QString::number(Contacts().ScoreOfRow(RowOf("c6")))));
    EXPECT_EQ(cell("Name", ComparePane::kRecordColumn).toString(), QStringLiteral("Carl Smiht"));
    EXPECT_EQ(cell("Name", ComparePane::kKeptColumn).toString(), QStringLiteral("Carl Smith"));
    EXPECT_EQ(cell("Name", ComparePane::kDiffColumn).toString(), QStringLiteral("\u2260"));
    // "Carl Smi" is common, and nothing at the end: "ht" and "th" differ.
    EXPECT_EQ(cell("Name", ComparePane::kRecordColumn, ComparePane::kDiffSpanRole).toPoint(), QPoint(8, 2));
    EXPECT_EQ(cell("Name", ComparePane::kKeptColumn, ComparePane::kDiffSpanRole).toPoint(), QPoint(8, 2));
    EXPECT_FALSE(cell("Work Email", ComparePane::kRecordColumn, ComparePane::kDiffSpanRole).isValid());
    EXPECT_TRUE(Child<QPushButton>(Data(), "btnKeep")->isEnabled());

    MakeCurrent("c4");
    EXPECT_FALSE(why->isHidden());
    EXPECT_TRUE(why->text().contains(QStringLiteral("differs: birthday"))) << why->text().toStdString();
    EXPECT_EQ(cell("Name", ComparePane::kKeptColumn).toString(), QStringLiteral("Bob Ray"));

    MakeCurrent("c2");
    EXPECT_TRUE(why->isHidden());
}

// Select All and Clear reach the similar rows; Keep This One swaps a similar row with the record that
// stayed; the filter finds it; ticked, it is deleted with its backup line, and nothing else is.
TEST_F(SimilarPage, KeepFindTicksAndTheDeletionWorkOnSimilarRows)
{
    ASSERT_TRUE(LoadPeople(true));
    Click("btnSelAll", Data());
    EXPECT_EQ(RowIds(TfmACTData::kAddr, true), (Ids{"c2", "c4", "c6"}));
    Click("btnClear", Data());
    EXPECT_TRUE(RowIds(TfmACTData::kAddr, true).empty());

    MakeCurrent("c6");
    Click("btnKeep", Data());
    EXPECT_EQ(RowIds(TfmACTData::kAddr), (Ids{"c2", "c4", "c5"}));
    EXPECT_TRUE(RowIds(TfmACTData::kAddr, true).empty()) << "a similar record is never ticked for the user";
    const auto* c5 = Model(TfmACTData::kAddr)->RecordAt(RowOf("c5"));
    ASSERT_NE(Contacts().SimilarGroups().KeptOf(c5), nullptr);
    EXPECT_STREQ(static_cast<const ContactRecord*>(Contacts().SimilarGroups().KeptOf(c5))->RecordID, "c6");
    EXPECT_TRUE(Match("c5").contains(QStringLiteral("last name close")));

    auto* find = Child<QLineEdit>(Data(), "edtFind");
    find->setText(QStringLiteral("smith"));
    ASSERT_EQ(RowIds(TfmACTData::kAddr), (Ids{"c5"}));
    SetTick(TfmACTData::kAddr, 0, true);
    find->clear();
    EXPECT_EQ(RowIds(TfmACTData::kAddr, true), (Ids{"c5"}));

    const TableRows before = ReadAllRows(pad);
    seams::ClearRecorded();
    RunCleaning();
    ASSERT_FALSE(seams::ShownMessages().empty());
    EXPECT_TRUE(seams::ShownMessages()[0].text.contains(QStringLiteral("    1 contact\n")));
    TableRows expected = before;
    expected["contacts"].erase("c5");
    EXPECT_EQ(ReadAllRows(pad), expected);
    EXPECT_EQ(testutil::readFile(Clean()->GetBackupFolder() + "deletions.csv"),
              "kind,record_id,kept_record_id,outcome,reason\ncontacts,c5,c6,deleted,\n");
}

// Cancel on the wait window stops the pass before it has compared anything: the exact duplicates stay
// listed as they were, the page says so calmly, and Refresh runs the pass again.
TEST_F(SimilarPage, CancellingThePassKeepsTheExactDuplicates)
{
    {
        CancellableWaits waits(true);
        ASSERT_TRUE(LoadPeople(true));
        EXPECT_EQ(waits.shown, 1);
    }
    EXPECT_EQ(RowIds(TfmACTData::kAddr), (Ids{"c2", "c4"}));
    EXPECT_EQ(RowIds(TfmACTData::kAddr, true), (Ids{"c2"}));
    EXPECT_EQ(Match("c4"), QStringLiteral("differs: birthday"));
    EXPECT_TRUE(SimilarState().contains(QStringLiteral("cancelled"))) << SimilarState().toStdString();
    EXPECT_TRUE(seams::ShownMessages().empty()) << "nothing alarming";
    EXPECT_FALSE(main->IsWorking());

    Click("btnRefresh", Data());
    ASSERT_TRUE(WaitForPass());
    EXPECT_EQ(RowIds(TfmACTData::kAddr), (Ids{"c2", "c4", "c6"}));
    EXPECT_EQ(RowIds(TfmACTData::kAddr, true), (Ids{"c2"}));
}

// What the rules dialog's handler saw of the similar tab.
struct SeenScores
{
    bool hasPairs = false;
    QString caption;
} g_seen;
bool g_switchOn = false;

int AnswerSimilarTab(QWidget* dialog)
{
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("pMain"));
    tabs->setCurrentWidget(dialog->findChild<QWidget*>(QStringLiteral("tSimilar")));
    g_seen.hasPairs = dialog->findChild<ScoreHistogram*>(QStringLiteral("pScores"))->HasPairs();
    g_seen.caption = dialog->findChild<QLabel*>(QStringLiteral("lblScores"))->text();
    if (!g_switchOn) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
        return QDialog::Rejected;
    }
    auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("cbFindSimilar"));
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    return QDialog::Accepted;
}

// The rules dialog of the review page shows the scores of the last pass; switching the pass on there runs it.
TEST_F(SimilarPage, TheRulesDialogShowsTheLastScoresAndItsOkRunsThePass)
{
    ASSERT_TRUE(LoadPeople(false));
    ASSERT_EQ(RowIds(TfmACTData::kAddr), (Ids{"c2", "c4"}));
    seams::SetDialogHandler(AnswerSimilarTab);

    g_switchOn = true;
    Click("btnOption", Data());
    EXPECT_FALSE(g_seen.hasPairs) << "no pass has run";
    EXPECT_TRUE(AppSettings.FindSimilar);
    ASSERT_TRUE(WaitForPass());
    EXPECT_EQ(RowIds(TfmACTData::kAddr), (Ids{"c2", "c4", "c6"}));

    g_switchOn = false;
    Click("btnOption", Data());
    EXPECT_TRUE(g_seen.hasPairs);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+ pairs? from 80 up, of [\\d,]+ compared$"))
                    .match(g_seen.caption)
                    .hasMatch())
        << g_seen.caption.toStdString();
    EXPECT_FALSE(Data()->IsFindingSimilar()) << "Cancel runs nothing";
    EXPECT_EQ(RowIds(TfmACTData::kAddr), (Ids{"c2", "c4", "c6"}));
}

} // namespace
} // namespace pagetest
