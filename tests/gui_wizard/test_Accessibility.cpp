/*
 * Checks what assistive technology gets from the wizard through Qt's accessibility interfaces:
 * each source-page control's spoken name, the password and link roles, and the main window's role,
 * name and description. AccessibleWizard owns a rules dialog opened over the source page and
 * destroys it before the base fixture closes the main window. The parameterised suite starts Tab
 * from a given control and compares the cycle with a listed reading order, leaving out disabled
 * controls, and then with the set of all focusable controls. The a11ytest helpers do the
 * activation, the Tab walking and the search for nameless controls.
 */
#include "AccessibilityCheck.h"
#include "WizardFixture.h"

#include "gui/pages/Actsource.h"
#include "gui/services/Dupoption.h"
#include "gui/services/Seams.h"
#include "gui/services/Shell.h"

#include "core/Settings.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <ostream>
#include <vector>

using namespace wizardtest;

namespace {

// Returns the Name a screen reader announces, calling a11ytest::Activate before each query. A null
// widget, or one with no interface, gives "(no interface)", which matches no expected name, so the
// failing comparison shows it.
QString SpokenName(QWidget* widget)
{
    a11ytest::Activate();
    QAccessibleInterface* iface = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("(no interface)");
}

// What a screen reader says of the source page's controls: each its own label, never the group's title, and
// words where the caption is signs.
struct NameCase
{
    const char* control;
    const char* name;
};

// Each entry pairs an object name with the name read for it. Edit boxes take their label's text,
// colon included; the link takes its visible question.
const NameCase kSourceNames[] = {
    {"edtPadName", "PAD:"},
    {"edtACTUserName", "User:"},
    {"edtACTPassword", "Password:"},
    {"btnPadBrowse", "Browse"},
    {"lblPad", "What is ACT! PAD?"},
    {"cbACTSaveUser", "Save User Name"},
    {"btnOption", "Customize Duplicate Checking Rules"},
    {"btnPrev", "Prev"},
    {"btnNext", "Next"},
    {"btnCancel", "Cancel"},
};

class AccessibleWizard : public WizardTest
{
protected:
    // The rules dialog over the source page, as its button opens it.
    TfmDupOption* OpenRules()
    {
        // The dialog's parent is the source page, and it gets the global AppSettings.
        // Exchange(false) fills the boxes before the dialog is shown.
        m_rules = std::make_unique<TfmDupOption>(main->GetSourcePage(), AppSettings);
        m_rules->Exchange(false);
        m_rules->show();
        // Focus and accessibility queries need a window that is mapped on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_rules.get()));
        return m_rules.get();
    }

    void TearDown() override
    {
        // Destroys the dialog before the main window. Once the main window is gone, its Qt parent
        // has already deleted the dialog, and a later reset would delete it a second time.
        m_rules.reset();
        WizardTest::TearDown();
    }

    std::unique_ptr<TfmDupOption> m_rules;
};

TEST_F(AccessibleWizard, SourcePageControlsHaveTheirOwnNames)
{
    OpenMain();
    for (const NameCase& c : kSourceNames)
        EXPECT_EQ(SpokenName(Child<QWidget>(main, c.control)).toStdString(), c.name) << c.control;
    // The nameless controls are joined by newlines and compared with an empty string, so a failure
    // prints every offending control by name.
    EXPECT_EQ(a11ytest::NamelessControls(main).join(QLatin1Char('\n')).toStdString(), "");

    QAccessibleInterface* password = QAccessible::queryAccessibleInterface(Child<QWidget>(main, "edtACTPassword"));
    // This state is what lets a screen reader keep typed characters to itself.
    EXPECT_TRUE(password->state().passwordEdit);
    // What Next does is said on the page it does it from.
    QAccessibleInterface* next = QAccessible::queryAccessibleInterface(Child<QWidget>(main, "btnNext"));
    EXPECT_TRUE(next->text(QAccessible::Description).startsWith(QStringLiteral("Loads")));
    // A window, with its title and the step it is at.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(main)->role(), QAccessible::Window);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(main)->text(QAccessible::Name).toStdString(),
              "Velloran - Remove Duplicates in ACT!");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(main)->text(QAccessible::Description).toStdString(),
              "Please select enter your ACT! data access information");
}

TEST_F(AccessibleWizard, PadHelpIsALinkAScreenReaderCanPress)
{
    OpenMain();
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(Child<QWidget>(main, "lblPad"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_TRUE(link->state().focusable);
    QAccessibleActionInterface* actions = link->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Empties the record so that the size check below counts only this press.
    seams::ClearRecorded();
    actions->doAction(QAccessibleActionInterface::pressAction());
    // Pressing the link through its action interface must hand exactly one target to the shell:
    // the help anchor ending in "#pad-files".
    ASSERT_EQ(ShellOpenedTargets().size(), 1);
    EXPECT_TRUE(ShellOpenedTargets().first().endsWith(QStringLiteral("#pad-files")));
}

TEST_F(AccessibleWizard, TheRulesDialogNamesEveryControlOnEachTab)
{
    OpenMain();
    TfmDupOption* rules = OpenRules();
    auto* tabs = Child<QTabWidget>(rules, "pMain");
    // Each tab is made current in turn, so each check runs with that tab's controls on screen. The
    // tab's text labels any failure.
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        EXPECT_EQ(a11ytest::NamelessControls(rules).join(QLatin1Char('\n')).toStdString(), "")
            << tabs->tabText(tab).toStdString();
    }
}

TEST_F(AccessibleWizard, EnterOnABoxOfTheRulesPressesOkAndEscCancels)
{
    OpenMain();
    // Opens a new dialog for each key, because each key closes the dialog. OpenRules replaces
    // m_rules, which destroys the previous one.
    for (const bool enter : {true, false}) {
        TfmDupOption* rules = OpenRules();
        auto* box = Child<QWidget>(rules, "cbAddrEmail");
        // Goes round from the box and ends on it again, leaving it focused, as the assertion below
        // requires.
        a11ytest::TabCycle(box);
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClick(box, enter ? Qt::Key_Return : Qt::Key_Escape);
        EXPECT_FALSE(rules->isVisible());
        // Enter must accept the dialog and Escape must reject it, even with a check box holding
        // the focus.
        EXPECT_EQ(rules->result(), enter ? QDialog::Accepted : QDialog::Rejected) << (enter ? "Enter" : "Esc");
    }
}

// Tab from the first control goes round every control that takes the focus, each once, in the order they
// are read, and back to the first.
enum class Window
{
    SourcePage,
    RulesContacts,
    RulesSimilar,
};

struct TabCase
{
    const char* what;
    Window window;
    std::vector<const char*> order;
};

// Each order lists every control, disabled ones included. The test drops disabled ones at run
// time, so one table fits whichever controls happen to be switched off.
const TabCase kTabCases[] = {
    {"source page",
     Window::SourcePage,
     {"edtPadName", "btnPadBrowse", "lblPad", "edtACTUserName", "edtACTPassword", "cbACTSaveUser", "cbACTSavePassword",
      "cbAddr", "cbDate", "cbTask", "cbNote", "btnOption", "btnHelp", "btnDebug", "btnPrev", "btnNext", "btnCancel"}},
    {"rules, contacts tab",
     Window::RulesContacts,
     {"pMain", "cbAddrDisplayName", "cbAddrEmail", "cbAddrPhone", "cbAddrAddr", "cbAddrCompany", "cbAddrTitle",
      "cbAddrIM", "cbAddrWebsite", "cbAddrDate", "cbAddrNote", "cbMatchBlanks", "cbMatchPunct", "cbMatchPhone",
      "cbMatchEmail", "btnOK", "btnCancel"}},
    {"rules, similar tab", Window::RulesSimilar, {"pMain", "cbFindSimilar", "seThreshold", "btnOK", "btnCancel"}},
};

class AccessibleWizardTabs : public AccessibleWizard, public ::testing::WithParamInterface<TabCase>
{
protected:
    // Opens the window and returns the control Tab starts from.
    QWidget* Open(Window window)
    {
        OpenMain();
        if (window == Window::SourcePage)
            return Child<QWidget>(main, "edtPadName");
        TfmDupOption* rules = OpenRules();
        auto* tabs = Child<QTabWidget>(rules, "pMain");
        if (window == Window::RulesSimilar) {
            // Ticking cbFindSimilar first enables the threshold spin box, so seThreshold is a Tab
            // stop for this case.
            Child<QCheckBox>(rules, "cbFindSimilar")->setChecked(true);
            tabs->setCurrentWidget(Child<QWidget>(rules, "tSimilar"));
        }
        // In both dialog cases Tab starts from the tab bar, the first entry of those orders.
        return tabs;
    }
};

// Makes gtest print a case by its description in failure messages, instead of as raw bytes.
void PrintTo(const TabCase& c, std::ostream* out)
{
    *out << c.what;
}

TEST_P(AccessibleWizardTabs, TabGoesRoundEveryControlOnceInReadingOrder)
{
    const TabCase& c = GetParam();
    QWidget* start = Open(c.window);
    ASSERT_NE(start, nullptr);
    // The top-level window: the main window or the rules dialog. The listed names are looked up
    // there.
    QWidget* window = start->window();
    // A control switched off (Prev on the first page, a box without a keyring) is passed over.
    QStringList expected;
    for (const char* name : c.order) {
        const auto* widget = window->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr) << name;
        if (widget->isEnabled())
            expected << QString::fromLatin1(name);
    }
    const QStringList cycle = a11ytest::TabCycle(start);
    // Compares the cycle in order, as joined text, so a failure shows the whole sequence.
    EXPECT_EQ(cycle.join(QStringLiteral(", ")).toStdString(), expected.join(QStringLiteral(", ")).toStdString());
    QStringList stops = a11ytest::TabStops(window);
    QStringList reached = cycle;
    stops.sort();
    reached.sort();
    // Sorting both lists turns this into a set comparison with every focusable control. It catches
    // a control the table forgot and a control reached twice, neither of which the order check can
    // reveal.
    EXPECT_EQ(reached.join(QStringLiteral(", ")).toStdString(), stops.join(QStringLiteral(", ")).toStdString())
        << "every control that takes the focus is reached once";
}

// Runs the Tab test once for each entry of kTabCases.
INSTANTIATE_TEST_SUITE_P(Windows, AccessibleWizardTabs, ::testing::ValuesIn(kTabCases));

} // namespace
