// The shared windows as a screen reader and a keyboard user meet them: every control named, the wait
// window's line heard as well as drawn, Tab round each window in reading order, Enter and Esc as in any
// dialog.

#include "AccessibilityCheck.h"
#include "GuiTestUtil.h"

#include "gui/services/CxCommWaitWindow.h"
#include "gui/services/DiagnosticsDialogs.h"
#include "gui/services/WaitWindow.h"

#include "core/Settings.h"

#include <QAccessible>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Joins the names with ", " so a whole list compares as one string and a failing check prints
// every entry; an empty list gives "", which is what the nameless-control checks expect.
std::string Joined(const QStringList& list)
{
    return list.join(QStringLiteral(", ")).toStdString();
}

// Accessibility is switched on through a11ytest::Activate before the query. A null widget, or one
// with no accessible interface, reads as "(none)", so a missing control fails the comparison with
// a readable value and is not dereferenced.
std::string Heard(QWidget* widget, QAccessible::Text text = QAccessible::Name)
{
    a11ytest::Activate();
    QAccessibleInterface* iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return iface ? iface->text(text).toStdString() : std::string("(none)");
}

// One dialog's expectations for the parameterised suite; make returns a new dialog, which the
// fixture takes ownership of.
struct DialogCase
{
    const char* what;
    std::function<QDialog*()> make;
    // Tab's round from the first control.
    std::vector<const char*> order;
    // What a screen reader says of the buttons that show "...".
    std::vector<std::pair<const char*, const char*>> names;
};

// gtest calls this to print a parameter, so a failing case is labelled by its what text rather
// than by raw bytes.
void PrintTo(const DialogCase& c, std::ostream* out)
{
    *out << c.what;
}

// Each order lists every control that should take the focus. It is checked once as the Tab round
// in sequence and once, sorted, against all tab stops, so a control missing from the round or an
// extra stop fails.
const DialogCase kDialogs[] = {
    {"troubleshooting",
     [] { return new TfmDebug(nullptr, AppSettings); },
     {"cbEnable", "cbxLevel", "edtFolder", "btnFolder", "edtFile", "btnFile", "btnOK", "btnCancel"},
     {{"btnFolder", "Open Log Folder"},
      {"btnFile", "Open Log File"},
      {"edtFolder", "Log Folder:"},
      {"edtFile", "Log File:"}}},
    {"bug report",
     [] { return new TfmDump(nullptr, QStringLiteral("Velloran ran out of memory.")); },
     {"lblSupport", "edtFolder", "btnFolder", "edtFile", "btnFile", "btnDebug", "btnOK", "btnExit"},
     {{"btnFolder", "Open Log Folder"}, {"btnFile", "Open Log File"}, {"lblSupport", TfmDump::kSupportLabel}}},
};

// Open resets m_dialog, which deletes any previous dialog; the Enter/Esc test relies on this when
// it opens a fresh dialog on each pass.
class AccessibleDialogs : public ::testing::TestWithParam<DialogCase>
{
protected:
    QDialog* Open()
    {
        m_dialog.reset(GetParam().make());
        m_dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
        return m_dialog.get();
    }

    std::unique_ptr<QDialog> m_dialog;
};

TEST_P(AccessibleDialogs, EveryControlHasANameAndTabGoesRoundThemInReadingOrder)
{
    QDialog* dialog = Open();
    EXPECT_EQ(Joined(a11ytest::NamelessControls(dialog)), "");
    for (const auto& [control, name] : GetParam().names)
        EXPECT_EQ(Heard(dialog->findChild<QWidget*>(QString::fromLatin1(control))), name) << control;
    // A drop-down is named by its choice on some systems, and labelled by its caption on all.
    if (auto* level = dialog->findChild<QWidget*>(QStringLiteral("cbxLevel"))) {
        // Skipped when the dialog has no cbxLevel. Otherwise the captions come from the Label
        // relation, and exactly one caption is expected.
        QStringList labels;
        for (const auto& [label, relation] :
             QAccessible::queryAccessibleInterface(level)->relations(QAccessible::Label))
            labels << label->text(QAccessible::Name);
        EXPECT_EQ(Joined(labels), "Set Debug Level:");
    }

    QStringList expected;
    for (const char* name : GetParam().order)
        expected << QString::fromLatin1(name);
    // The first entry of order starts the round, and the ASSERT stops the test before TabCycle is
    // handed a null widget.
    auto* first = dialog->findChild<QWidget*>(expected.first());
    ASSERT_NE(first, nullptr);
    const QStringList cycle = a11ytest::TabCycle(first);
    EXPECT_EQ(Joined(cycle), Joined(expected));
    // Both lists are sorted so this check compares sets: the round may be right in order yet miss
    // a focusable control, and only this catches it.
    QStringList stops = a11ytest::TabStops(dialog);
    stops.sort();
    expected.sort();
    EXPECT_EQ(Joined(stops), Joined(expected)) << "every control that takes the focus is reached once";
}

TEST_P(AccessibleDialogs, EnterInAFieldPressesOkAndEscCancels)
{
    // Each pass opens a fresh dialog because the previous key has already closed it.
    for (const bool enter : {true, false}) {
        QDialog* dialog = Open();
        auto* field = dialog->findChild<QWidget*>(QStringLiteral("edtFolder"));
        ASSERT_NE(field, nullptr);
        a11ytest::TabCycle(field);
        // The round must end with the edit focused, so the key lands in a field rather than on a
        // button; Enter there has to reach the default OK.
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClick(field, enter ? Qt::Key_Return : Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), enter ? QDialog::Accepted : QDialog::Rejected) << (enter ? "Enter" : "Esc");
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, AccessibleDialogs, ::testing::ValuesIn(kDialogs));

// TearDown stops the wait window and waits until CurrentWaitWindow() is null, so the next test
// never finds one still open.
class AccessibleWait : public ::testing::Test
{
protected:
    void TearDown() override
    {
        StopWaitWindow();
        EXPECT_TRUE(guitest::WaitFor([] { return CurrentWaitWindow() == nullptr; }));
    }
    QWidget owner;
};

TEST_F(AccessibleWait, TheLineOfAWaitIsHeardAndItsCancelHasTheFocus)
{
    owner.show();
    // Started with a cancel action, which the cancelButton() checks below use.
    ASSERT_TRUE(StartWaitWindow(&owner, [] {}));
    CxCommWaitWindow* window = CurrentWaitWindow();
    ASSERT_NE(window, nullptr);
    // Ticking is stopped, so the window changes only on the explicit tick() calls; each
    // description is read after a known tick.
    window->stopTicking();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    SetWaitWindowText("Looking for similar contacts...");
    window->tick();

    EXPECT_EQ(QAccessible::queryAccessibleInterface(window)->role(), QAccessible::Window);
    // The window's name is the program name, and the current line is exposed as its Description.
    EXPECT_EQ(Heard(window), "Velloran");
    EXPECT_EQ(Heard(window, QAccessible::Description), "Looking for similar contacts...");
    EXPECT_EQ(Joined(a11ytest::NamelessControls(window)), "");
    EXPECT_EQ(Joined(a11ytest::TabCycle(window->cancelButton())), "btnCancel");
    EXPECT_EQ(Joined(a11ytest::TabStops(window)), "btnCancel");

    // A second text shows that the description follows each change, not only the first one set.
    SetWaitWindowText("Reading contacts: 1200 of 50000");
    window->tick();
    EXPECT_EQ(Heard(window, QAccessible::Description), "Reading contacts: 1200 of 50000");
}

} // namespace
