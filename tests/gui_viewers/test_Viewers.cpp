// What the four viewers share: how they are opened, what they do without a record or utility, that
// nothing in them can be changed, and that every caption fits.
#include "FitCheck.h"
#include "ViewerTestUtil.h"

#include "gui/services/Seams.h"
#include "gui/viewers/Actaddrdetail.h"
#include "gui/viewers/Actdatedetail.h"
#include "gui/viewers/Actnotedetail.h"
#include "gui/viewers/Acttaskdetail.h"
#include "gui/viewers/Viewers.h"

#include "ACT/CxACTAddr.h"
#include "ACT/CxACTDate.h"
#include "ACT/CxACTNote.h"
#include "ACT/CxACTTask.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One kind of record with its viewer, open function and a record with every field filled.
struct Kind
{
    virtual ~Kind() = default;
    virtual const char* Name() const = 0;
    virtual const char* ObjectName() const = 0;
    virtual const char* Caption() const = 0;
    virtual const char* HeaderText() const = 0;
    // A viewer over `owner`, given the entry when `withEntry` and the utility when `withUtility`; `filled`
    // takes what a further FillFromRecord answers.
    virtual std::unique_ptr<QDialog> Make(QWidget* owner, bool withEntry, bool withUtility, bool* filled = nullptr) = 0;
    // The record is handed over through the kind's open function; withRecord decides whether the
    // entry points at the record or holds a null record.
    virtual void Open(QWidget* owner, bool withEntry, bool withRecord, bool withUtility) = 0;
};

// Binds a Kind to concrete viewer, record and utility types; one record, one entry over it and one
// utility are owned here and reused by every Make and Open on this kind.
template <class Viewer, class Record, class Utility> struct KindOf : Kind
{
    using Entry = CommEntry<Record>;
    using OpenFunction = void (*)(QWidget*, Entry*, Utility*);

    KindOf(const char* name, const char* objectName, const char* caption, const char* headerText, void (*fill)(Record&),
           OpenFunction open)
        : m_name(name), m_objectName(objectName), m_caption(caption), m_headerText(headerText), m_open(open)
    {
        // Runs after all members are initialized in declaration order, so m_record already exists
        // and m_entry already points at it when the record is filled.
        fill(*m_record);
    }

    const char* Name() const override { return m_name; }
    const char* ObjectName() const override { return m_objectName; }
    const char* Caption() const override { return m_caption; }
    const char* HeaderText() const override { return m_headerText; }

    std::unique_ptr<QDialog> Make(QWidget* owner, bool withEntry, bool withUtility, bool* filled) override
    {
        // The viewer is never shown here; FillFromRecord is called only when the caller asks for
        // its answer, so its return and the contents it leaves can both be checked.
        auto viewer = std::make_unique<Viewer>(owner);
        viewer->SetUtility(withUtility ? &m_utility : nullptr);
        viewer->SetEntry(withEntry ? &m_entry : nullptr);
        if (filled)
            *filled = viewer->FillFromRecord();
        return viewer;
    }

    void Open(QWidget* owner, bool withEntry, bool withRecord, bool withUtility) override
    {
        // The entry is local, so the open function has to be done with it when it returns; the
        // first test checks that the viewer no longer exists by then.
        Entry entry{withRecord ? m_record.get() : nullptr, 0};
        m_open(owner, withEntry ? &entry : nullptr, withUtility ? &m_utility : nullptr);
    }

private:
    const char* m_name;
    const char* m_objectName;
    const char* m_caption;
    const char* m_headerText;
    OpenFunction m_open;
    std::unique_ptr<Record> m_record = std::make_unique<Record>();
    // Declared after m_record so that m_record.get() is already set when this initializer runs.
    Entry m_entry{m_record.get(), 0};
    Utility m_utility;
};

std::vector<std::unique_ptr<Kind>> AllKinds()
{
    std::vector<std::unique_ptr<Kind>> kinds;
    // The object names, captions and header texts are the exact strings the first test expects
    // each viewer to show.
    kinds.push_back(std::make_unique<KindOf<TfmACTAddrDetail, ContactRecord, CxACTAddrUtil>>(
        "contact", "fmACTAddrDetail", "ACT! Contact Record Details",
        "View detail information of the ACT! Contact record.", viewertest::FillContact, ShowContactDetail));
    kinds.push_back(std::make_unique<KindOf<TfmACTDateDetail, CalendarRecord, CxACTDateUtil>>(
        "calendar", "fmACTDateDetail", "ACT! Calendar Record Details",
        "View detail information of the ACT! Calendar record.", viewertest::FillCalendar, ShowCalendarDetail));
    kinds.push_back(std::make_unique<KindOf<TfmACTTaskDetail, TaskRecord, CxACTTaskUtil>>(
        "todo", "fmACTTaskDetail", "ACT! Todo Record Details", "View detail information of the ACT! Todo record.",
        viewertest::FillTask, ShowTaskDetail));
    kinds.push_back(std::make_unique<KindOf<TfmACTNoteDetail, NoteRecord, CxACTNoteUtil>>(
        "note", "fmACTNoteDetail", "ACT! Note Record Details", "View detail information of the ACT! Note record.",
        viewertest::FillNote, ShowNoteDetail));
    return kinds;
}

// Whatever the controls show, one line per control, in a fixed order.
QString Contents(const QWidget* viewer)
{
    // Lines are grouped by control type and ordered within a group as findChildren returns them;
    // lists count only their top items, so two lists with the same count but different rows give
    // the same line.
    QStringList texts;
    for (auto* edit : viewer->findChildren<QLineEdit*>())
        texts << edit->objectName() + "=" + edit->text();
    for (auto* memo : viewer->findChildren<QPlainTextEdit*>())
        texts << memo->objectName() + "=" + memo->toPlainText();
    for (auto* list : viewer->findChildren<QTreeWidget*>())
        texts << list->objectName() + "=" + QString::number(list->topLevelItemCount());
    for (auto* box : viewer->findChildren<QComboBox*>())
        texts << box->objectName() + "=" + box->currentText();
    for (auto* button : viewer->findChildren<QAbstractButton*>()) {
        // Only checkable buttons hold a state worth comparing; they appear as "on" or "off".
        if (button->isCheckable())
            texts << button->objectName() + "=" + (button->isChecked() ? "on" : "off");
    }
    return texts.join('\n');
}

// What the dialog handler saw of the one viewer that was run.
struct Seen
{
    // Counts calls of the handler; the tests expect either zero or one.
    int runs = 0;
    QString objectName;
    QString caption;
    QString header;
    bool modal = false;
    QWidget* parent = nullptr;
    QSize size;
    QPoint centre;
    QString contents;
    bool closedByButton = false;
    // Turns null once the viewer is destroyed, so a test can tell whether the open function
    // deleted it.
    QPointer<QWidget> viewer;
};
Seen g_seen;

// Takes the place of running the dialog: records what it sees, clicks Close only when the button
// exists with the text "&Close", and answers Accepted either way.
int CloseWithButton(QWidget* dialog)
{
    ++g_seen.runs;
    g_seen.objectName = dialog->objectName();
    g_seen.caption = dialog->windowTitle();
    auto* header = dialog->findChild<QLabel*>("lblHeader");
    // A viewer without the header label records an empty header rather than failing.
    g_seen.header = header ? header->text() : QString();
    g_seen.modal = dialog->isModal();
    g_seen.parent = dialog->parentWidget();
    g_seen.size = dialog->size();
    g_seen.centre = dialog->geometry().center();
    g_seen.contents = Contents(dialog);
    g_seen.viewer = dialog;
    auto* close = dialog->findChild<QPushButton*>("btnClose");
    if (close && close->text() == "&Close") {
        QTest::mouseClick(close, Qt::LeftButton);
        // True only when the click hid the dialog; it stays false when the button was not found.
        g_seen.closedByButton = !dialog->isVisible();
    }
    return QDialog::Accepted;
}

class Viewers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before each test; the handler stays installed for the whole test and is removed
        // in TearDown.
        g_seen = Seen();
        seams::SetDialogHandler(CloseWithButton);
    }
    void TearDown() override { seams::SetDialogHandler(nullptr); }

    // Built per test, so each test starts with newly filled records and new utilities.
    std::vector<std::unique_ptr<Kind>> kinds = AllKinds();
    QWidget owner;
};

TEST_F(Viewers, OpenFunctionRunsTheFilledViewerModallyAndDestroysIt)
{
    for (auto& kind : kinds) {
        SCOPED_TRACE(kind->Name());
        g_seen = Seen();
        kind->Open(&owner, true, true, true);
        EXPECT_EQ(g_seen.runs, 1);
        EXPECT_EQ(g_seen.objectName, kind->ObjectName());
        EXPECT_EQ(g_seen.caption, kind->Caption());
        EXPECT_EQ(g_seen.header, kind->HeaderText());
        EXPECT_TRUE(g_seen.modal);
        EXPECT_EQ(g_seen.parent, &owner);
        // Every viewer must open at 634 by 474 and be centred on the primary screen's free area,
        // within 4 points of Manhattan distance.
        EXPECT_EQ(g_seen.size, QSize(634, 474));
        const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
        EXPECT_LE((g_seen.centre - screenCentre).manhattanLength(), 4);
        EXPECT_TRUE(g_seen.closedByButton);
        EXPECT_TRUE(g_seen.viewer.isNull()) << "the viewer outlived its open function";
        // Filled: the full record leaves no list empty.
        for (const QString& text : g_seen.contents.split('\n')) {
            if (text.startsWith("lv")) {
                EXPECT_FALSE(text.endsWith("=0")) << qPrintable(text);
            }
        }
    }
}

TEST_F(Viewers, OpenFunctionDoesNothingWithoutEntryOrRecord)
{
    for (auto& kind : kinds) {
        SCOPED_TRACE(kind->Name());
        // No entry, an entry with no record, then neither owner, entry nor utility: runs staying 0
        // shows none of these reached the dialog handler.
        kind->Open(&owner, false, true, true);
        kind->Open(&owner, true, false, true);
        kind->Open(nullptr, false, false, false);
        EXPECT_EQ(g_seen.runs, 0);
    }
}

TEST_F(Viewers, WithoutUtilityTheViewerOpensEmpty)
{
    for (auto& kind : kinds) {
        SCOPED_TRACE(kind->Name());
        // The baseline is a viewer that was given neither entry nor utility and was never filled.
        const QString empty = Contents(kind->Make(nullptr, false, false).get());
        g_seen = Seen();
        // Without a utility the viewer still runs, but shows exactly what the baseline shows.
        kind->Open(&owner, true, true, false);
        EXPECT_EQ(g_seen.runs, 1);
        EXPECT_EQ(g_seen.contents, empty);
        EXPECT_TRUE(g_seen.closedByButton);
    }
}

TEST_F(Viewers, FillFromRecordNeedsRecordAndUtility)
{
    for (auto& kind : kinds) {
        SCOPED_TRACE(kind->Name());
        const QString empty = Contents(kind->Make(nullptr, false, false).get());
        struct
        {
            bool entry;
            bool utility;
            bool filled;
        } const cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "entry " << c.entry << " utility " << c.utility);
            bool filled = false;
            auto viewer = kind->Make(nullptr, c.entry, c.utility, &filled);
            EXPECT_EQ(filled, c.filled);
            // Contents differ from the baseline exactly when the viewer was filled.
            EXPECT_EQ(Contents(viewer.get()) != empty, c.filled);
        }
    }
}

TEST_F(Viewers, NothingCanBeChanged)
{
    for (auto& kind : kinds) {
        SCOPED_TRACE(kind->Name());
        auto viewer = kind->Make(&owner, true, true);
        viewer->show();
        const QString before = Contents(viewer.get());
        // Each edit gets typing and a Backspace; the final comparison of Contents shows whether
        // anything took effect.
        for (auto* edit : viewer->findChildren<QLineEdit*>()) {
            EXPECT_TRUE(edit->isReadOnly()) << qPrintable(edit->objectName());
            QTest::keyClicks(edit, "typed");
            QTest::keyClick(edit, Qt::Key_Backspace);
        }
        for (auto* memo : viewer->findChildren<QPlainTextEdit*>()) {
            EXPECT_TRUE(memo->isReadOnly()) << qPrintable(memo->objectName());
            QTest::keyClicks(memo, "typed");
            QTest::keyClick(memo, Qt::Key_Delete);
        }
        for (auto* button : viewer->findChildren<QAbstractButton*>()) {
            if (!button->isCheckable())
                continue;
            // Checkable buttons and combo boxes must not take the focus, and clicks and Space must
            // not change their state.
            EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << qPrintable(button->objectName());
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            QTest::keyClick(button, Qt::Key_Space);
        }
        for (auto* box : viewer->findChildren<QComboBox*>()) {
            EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
            QTest::keyClick(box, Qt::Key_Down);
            QTest::mouseClick(box, Qt::LeftButton);
            // A click must not open the combo box's list.
            EXPECT_FALSE(box->view()->isVisible()) << "the drop-down opened";
        }
        for (auto* list : viewer->findChildren<QTreeWidget*>())
            EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers) << qPrintable(list->objectName());
        EXPECT_EQ(Contents(viewer.get()), before);
    }
}

template <class Viewer, class Record, class Utility> void ExpectViewerFits(const Record& record)
{
    // Works on a copy, so the caller can change its record between calls; the locals go in reverse
    // order, the viewer first, before the utility, entry and copy it points at.
    auto copy = std::make_unique<Record>(record);
    CommEntry<Record> entry{copy.get(), 0};
    Utility utility;
    Viewer viewer(nullptr);
    viewer.SetUtility(&utility);
    viewer.SetEntry(&entry);
    viewer.show();
    EXPECT_EVERYTHING_FITS(&viewer);
}

// Every caption of every page is as wide and high as it needs, and no control leaves its parent or lies
// over another: with every field filled, with the longest texts the contact's fields hold, and with each
// kind of recurrence (each shows a page of its own).
TEST(Fit, EveryControlOfEveryViewerPage)
{
    SKIP_WHERE_FIT_IS_NOT_MEASURED();
    auto contact = std::make_unique<ContactRecord>();
    viewertest::FillContact(*contact);
    {
        SCOPED_TRACE("contact");
        ExpectViewerFits<TfmACTAddrDetail, ContactRecord, CxACTAddrUtil>(*contact);
    }
    // Long runs of W, one of the widest letters, fill the contact's text fields so widths are
    // tested near their worst.
    viewertest::Put(contact->FullName, std::string(31, 'W'));
    viewertest::Put(contact->Company, std::string(63, 'W'));
    viewertest::Put(contact->Title, std::string(31, 'W'));
    viewertest::Put(contact->BusinessPhone, std::string(23, '8'));
    viewertest::Put(contact->BusinessPhoneExtension, std::string(23, '9'));
    {
        SCOPED_TRACE("contact with the longest texts");
        ExpectViewerFits<TfmACTAddrDetail, ContactRecord, CxACTAddrUtil>(*contact);
    }
    auto event = std::make_unique<CalendarRecord>();
    viewertest::FillCalendar(*event);
    // Each recurrence value shows its own page, so each gets a viewer of its own, built from the
    // same filled event.
    for (const std::int32_t recurrence : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "calendar, recurrence " << recurrence);
        event->RecurType = recurrence;
        ExpectViewerFits<TfmACTDateDetail, CalendarRecord, CxACTDateUtil>(*event);
    }
    auto todo = std::make_unique<TaskRecord>();
    viewertest::FillTask(*todo);
    {
        SCOPED_TRACE("todo");
        ExpectViewerFits<TfmACTTaskDetail, TaskRecord, CxACTTaskUtil>(*todo);
    }
    auto note = std::make_unique<NoteRecord>();
    viewertest::FillNote(*note);
    {
        SCOPED_TRACE("note");
        ExpectViewerFits<TfmACTNoteDetail, NoteRecord, CxACTNoteUtil>(*note);
    }
}

} // namespace
