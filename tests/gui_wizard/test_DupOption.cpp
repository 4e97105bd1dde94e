/*
 * Tests the duplicate-rules dialog TfmDupOption on its own, without the wizard. The fixture zeroes
 * the global AppSettings and its own settings, then opens a dialog on settings; tests that need
 * other values change settings and call Open again. Exchange(false) copies the dialog's settings
 * into its controls, and Exchange(true) or OK copies them back. Settings() returns the dialog's
 * copy, which tests compare with what they expect. Tables pair each box with its tab, caption,
 * layout column and the member pointer of its flag, so the layout, load, store and cancel checks
 * can all walk the same rows. Contact boxes can be changed; calendar and task boxes are disabled.
 */
#include "WizardFixture.h"

#include "gui/services/Dupoption.h"
#include "gui/services/ScoreHistogram.h"

#include "core/Settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace wizardtest;

namespace {

// One field box of a tab. Column counts from 1 within the tab and is used only by the layout
// check. The flag is applied as settings.*flag.
struct BoxRow
{
    const char* tab;
    const char* name;
    const char* caption;
    int column;
    bool AppSettingsData::*flag; // null: no setting behind the box
};

// Within each tab, rows run column by column and top to bottom. The layout check depends on this
// order, because it compares each box only with the last box seen in its own column and in the
// column to its left.
const BoxRow kBoxes[] = {
    {"tAddr", "cbAddrDisplayName", "Display Name", 1, &AppSettingsData::AddrDisplayName},
    {"tAddr", "cbAddrEmail", "Email", 1, &AppSettingsData::AddrEmail},
    {"tAddr", "cbAddrPhone", "Phone", 1, &AppSettingsData::AddrPhone},
    {"tAddr", "cbAddrAddr", "Address", 1, &AppSettingsData::AddrAddress},
    {"tAddr", "cbAddrCompany", "Company Name", 2, &AppSettingsData::AddrCompanyName},
    {"tAddr", "cbAddrTitle", "Job Title", 2, &AppSettingsData::AddrTitle},
    {"tAddr", "cbAddrIM", "Instant Messaging", 2, &AppSettingsData::AddrIM},
    {"tAddr", "cbAddrWebsite", "Web Site", 2, &AppSettingsData::AddrWebSite},
    {"tAddr", "cbAddrDate", "Date", 3, nullptr},
    {"tAddr", "cbAddrNote", "Notes", 3, &AppSettingsData::AddrNote},
    {"tDate", "cbDateSubject", "Subject", 1, &AppSettingsData::DateSubject},
    {"tDate", "cbDateStartTime", "Start Time", 1, &AppSettingsData::DateStartTime},
    {"tDate", "cbDateEndTime", "End Time", 1, &AppSettingsData::DateEndTime},
    {"tDate", "cbDateAllDayEvent", "All Day Event", 1, &AppSettingsData::DateAllDayEvent},
    {"tDate", "cbDateLocation", "Location", 2, &AppSettingsData::DateLocation},
    {"tDate", "cbDateNote", "Notes", 2, &AppSettingsData::DateNote},
    {"tTask", "cbTaskSubject", "Subject", 1, &AppSettingsData::TaskSubject},
    {"tTask", "cbTaskImportance", "Priority", 1, &AppSettingsData::TaskImportance},
    {"tTask", "cbTaskDueDate", "Due Date", 1, &AppSettingsData::TaskDueDate},
    {"tTask", "cbTaskNote", "Notes", 1, &AppSettingsData::TaskNote},
};

// "Also count as equal", in keyboard order, with the key of each mnemonic.
struct MatchRow
{
    // Object name, caption with its '&' mnemonic, the key that follows the '&', and the flag the
    // box stands for.
    const char* name;
    const char* caption;
    Qt::Key key;
    bool AppSettingsData::*flag;
};

const MatchRow kMatchBoxes[] = {
    {"cbMatchBlanks", "Extra &blanks (all kinds)", Qt::Key_B, &AppSettingsData::MatchBlanks},
    {"cbMatchPunct", "&Punctuation in names", Qt::Key_P, &AppSettingsData::MatchPunct},
    {"cbMatchPhone", "Phone &digits only", Qt::Key_D, &AppSettingsData::MatchPhone},
    {"cbMatchEmail", "&E-mail in any case", Qt::Key_E, &AppSettingsData::MatchEmail},
};

// The flags no box shows.
bool AppSettingsData::*const kUnboxedFlags[] = {&AppSettingsData::AddrFirstName, &AppSettingsData::AddrMiddleName,
                                                &AppSettingsData::AddrLastName, &AppSettingsData::AddrDepartment,
                                                &AppSettingsData::DateRecur};

class DupOptionTest : public WizardTest
{
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        // Zeroes the global as well, so flags set by earlier tests cannot reach this one. The
        // memset relies on AppSettingsData being plain data made of bools, numbers and char
        // arrays.
        std::memset(&AppSettings, 0, sizeof(AppSettings));
        std::memset(&settings, 0, sizeof(settings));
        // Every test starts with a shown dialog on zeroed settings.
        Open();
    }
    void TearDown() override
    {
        // QPointer::data() is null once the dialog is gone, and deleting null does nothing. The
        // dialog has no parent, so only the fixture frees it.
        delete dialog.data();
        WizardTest::TearDown();
    }
    // A new dialog on a copy of `settings`, shown.
    void Open()
    {
        // The previous dialog has no parent either, so it is deleted here before it is replaced.
        delete dialog.data();
        dialog = new TfmDupOption(nullptr, settings);
        dialog->show();
    }
    QCheckBox* Box(const char* name) { return Child<QCheckBox>(dialog, name); }

    AppSettingsData settings;
    QPointer<TfmDupOption> dialog;
};

TEST_F(DupOptionTest, WindowTabsAndBoxes)
{
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Set Velloran Options");
    EXPECT_EQ(dialog->size(), QSize(534, 498));
    EXPECT_EQ(Child<QPushButton>(dialog, "btnOK")->text().toStdString(), "&OK");
    EXPECT_EQ(Child<QPushButton>(dialog, "btnCancel")->text().toStdString(), "&Cancel");

    auto* tabs = Child<QTabWidget>(dialog, "pMain");
    ASSERT_EQ(tabs->count(), 4);
    const char* names[] = {"tAddr", "tDate", "tTask", "tSimilar"};
    const char* captions[] = {"Contacts", "Calendar", "Task", "Similar"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs->widget(i)->objectName().toStdString(), names[i]);
        EXPECT_EQ(tabs->tabText(i).toStdString(), captions[i]);
        // Every tab can be opened, so the fixed rules can be read.
        EXPECT_TRUE(tabs->isTabEnabled(i));
    }
    EXPECT_EQ(tabs->currentIndex(), 0);

    // Per tab, boxes of one column share their left edge and stand one under the other; later columns
    // stand further right.
    std::map<std::string, std::map<int, QPoint>> lastInColumn;
    for (const BoxRow& row : kBoxes) {
        SCOPED_TRACE(row.name);
        // Making the box's tab current is what lets isVisible hold.
        tabs->setCurrentWidget(Child<QWidget>(dialog, row.tab));
        QCheckBox* box = Box(row.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->parentWidget()->objectName().toStdString(), row.tab);
        EXPECT_EQ(box->text().toStdString(), row.caption);
        EXPECT_EQ(box->isEnabled(), std::string(row.tab) == "tAddr") << "only the contact rules can change";
        EXPECT_TRUE(box->isVisible());
        const QPoint at = box->pos();
        auto& columns = lastInColumn[row.tab];
        // For example, cbAddrEmail follows cbAddrDisplayName in column 1, so it needs the same x
        // and a larger y. cbAddrCompany opens column 2, so its x must be greater than that of
        // cbAddrAddr, the last box of column 1.
        if (columns.count(row.column)) {
            EXPECT_EQ(at.x(), columns[row.column].x());
            EXPECT_GT(at.y(), columns[row.column].y());
        }
        if (columns.count(row.column - 1)) {
            EXPECT_GT(at.x(), columns[row.column - 1].x());
        }
        columns[row.column] = at;
    }
}

TEST_F(DupOptionTest, EachBoxShowsItsOwnFlag)
{
    // Zeroes settings and sets one flag per pass. Every other box must then be unticked, which
    // catches a box bound to the wrong flag and two boxes sharing one flag. The unbacked Date row
    // is skipped as a subject, but the inner loop still checks that it stays unticked.
    for (const BoxRow& row : kBoxes) {
        if (!row.flag)
            continue;
        SCOPED_TRACE(row.name);
        std::memset(&settings, 0, sizeof(settings));
        settings.*row.flag = true;
        Open();
        dialog->Exchange(false);
        for (const BoxRow& other : kBoxes)
            EXPECT_EQ(Box(other.name)->isChecked(), other.name == row.name) << other.name;
    }
}

TEST_F(DupOptionTest, OkStoresEveryBoxAndLeavesOtherFlagsAlone)
{
    // Flags without a box, and CaseSensitive, are set true to show that OK leaves them as given.
    for (auto flag : kUnboxedFlags)
        settings.*flag = true;
    settings.CaseSensitive = true;
    Open();
    dialog->Exchange(false);
    // Every box ticked, the fixed ones included, which write back what they were given.
    for (const BoxRow& row : kBoxes)
        Box(row.name)->setChecked(row.flag == nullptr || std::string(row.tab) == "tAddr");
    QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const AppSettingsData& stored = dialog->Settings();
    for (const BoxRow& row : kBoxes)
        if (row.flag) {
            EXPECT_EQ(stored.*row.flag, std::string(row.tab) == "tAddr") << row.name;
        }
    for (auto flag : kUnboxedFlags)
        EXPECT_TRUE(stored.*flag);
    EXPECT_TRUE(stored.CaseSensitive);

    // The unbacked "Date" box starts unticked at every opening.
    TfmDupOption again(nullptr, stored);
    again.Exchange(false);
    EXPECT_FALSE(Child<QCheckBox>(&again, "cbAddrDate")->isChecked());
}

TEST_F(DupOptionTest, OkWithEveryContactBoxClearedStoresZeros)
{
    // Every flag starts true and only the contact boxes are cleared. After btnOKClick, called
    // directly rather than through a click, the contact flags must be false and the calendar and
    // task flags must stay true.
    for (const BoxRow& row : kBoxes)
        if (row.flag)
            settings.*row.flag = true;
    Open();
    dialog->Exchange(false);
    for (const BoxRow& row : kBoxes)
        if (std::string(row.tab) == "tAddr")
            Box(row.name)->setChecked(false);
    dialog->btnOKClick();
    for (const BoxRow& row : kBoxes)
        if (row.flag) {
            EXPECT_EQ(dialog->Settings().*row.flag, std::string(row.tab) != "tAddr") << row.name;
        }
}

TEST_F(DupOptionTest, CancelChangesNothing)
{
    settings.AddrEmail = true;
    settings.DateSubject = true;
    Open();
    dialog->Exchange(false);
    for (const BoxRow& row : kBoxes)
        Box(row.name)->setChecked(!Box(row.name)->isChecked());
    QTest::mouseClick(Child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    for (const BoxRow& row : kBoxes)
        if (row.flag) {
            EXPECT_EQ(dialog->Settings().*row.flag,
                      row.flag == &AppSettingsData::AddrEmail || row.flag == &AppSettingsData::DateSubject)
                << row.name;
        }
}

// The options sit in their own group on the contacts tab, below the field boxes; each mnemonic is its
// own in the whole dialog, and the blanks option says that it reaches every kind.
TEST_F(DupOptionTest, MatchOptionsFormTheirGroupOnTheContactsTab)
{
    auto* group = Child<QGroupBox>(dialog, "gbMatch");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title().toStdString(), "Also count as equal");
    EXPECT_EQ(group->parentWidget()->objectName().toStdString(), "tAddr");
    // The group must sit below the last box of column 1 and the last box of column 3.
    EXPECT_GT(group->y(), Box("cbAddrAddr")->y());
    EXPECT_GT(group->y(), Box("cbAddrNote")->y());

    // Maps each upper-case mnemonic letter to the control that owns it. Checking against the map
    // before each insert finds letters used twice anywhere in the dialog.
    std::map<QChar, std::string> mnemonics;
    const auto addMnemonic = [&](const QString& text, const std::string& owner) {
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        // Text with no '&', or with '&' as its last character, has no mnemonic and is skipped. For
        // example, "Phone &digits only" gives 'D'.
        if (at < 0 || at + 1 >= text.size())
            return;
        const QChar key = text.at(at + 1).toUpper();
        EXPECT_EQ(mnemonics.count(key), 0u) << owner << " shares its mnemonic with " << mnemonics[key];
        mnemonics[key] = owner;
    };
    for (auto* button : dialog->findChildren<QAbstractButton*>())
        addMnemonic(button->text(), button->objectName().toStdString());
    for (auto* box : dialog->findChildren<QGroupBox*>())
        addMnemonic(box->title(), box->objectName().toStdString());
    // Only labels with a buddy count, because a label's mnemonic acts only through its buddy.
    for (auto* label : dialog->findChildren<QLabel*>())
        if (label->buddy())
            addMnemonic(label->text(), label->objectName().toStdString());

    for (const MatchRow& row : kMatchBoxes) {
        SCOPED_TRACE(row.name);
        QCheckBox* box = Box(row.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->parentWidget(), group);
        EXPECT_EQ(box->text().toStdString(), row.caption);
        EXPECT_TRUE(box->isEnabled());
        EXPECT_FALSE(box->toolTip().isEmpty());
    }
    // The caption and the tooltip together must name all four kinds of record.
    const QString blanks = Box("cbMatchBlanks")->text() + Box("cbMatchBlanks")->toolTip();
    for (const char* kind : {"contacts", "calendar", "tasks", "notes"})
        EXPECT_TRUE(blanks.contains(QLatin1String(kind))) << kind;
}

// Each option box shows its own flag, its mnemonic switches it from the keyboard, and OK stores it.
TEST_F(DupOptionTest, MatchOptionsTravelThroughTheirBoxes)
{
    // Alt shortcuts reach only the active window. Returns whether the new dialog became active in
    // time.
    const auto openActive = [this] {
        Open();
        dialog->activateWindow();
        return QTest::qWaitForWindowActive(dialog);
    };
    for (const MatchRow& row : kMatchBoxes) {
        SCOPED_TRACE(row.name);
        std::memset(&settings, 0, sizeof(settings));
        // Only this option starts ticked, so the first check finds a box showing another option's
        // flag.
        settings.*row.flag = true;
        ASSERT_TRUE(openActive());
        dialog->Exchange(false);
        for (const MatchRow& other : kMatchBoxes)
            EXPECT_EQ(Box(other.name)->isChecked(), other.name == row.name) << other.name;

        // Its own key unticks it, every other key ticks its box (a mnemonic clicks a moment later).
        for (const MatchRow& other : kMatchBoxes) {
            // Its own key unticks the box that started ticked, and every other key ticks its box.
            // qWaitFor polls until the expected state appears.
            QTest::keyClick(dialog, other.key, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([&] { return Box(other.name)->isChecked() == (other.name != row.name); }))
                << other.name;
        }
        // Copies the boxes back without closing the dialog, so Settings() can be read here.
        dialog->Exchange(true);
        for (const MatchRow& other : kMatchBoxes)
            EXPECT_EQ(dialog->Settings().*other.flag, other.name != row.name) << other.name;
        // The field rules are not touched by the options.
        EXPECT_FALSE(dialog->Settings().AddrPhone);
        EXPECT_FALSE(dialog->Settings().AddrEmail);
    }

    std::memset(&settings, 0, sizeof(settings));
    ASSERT_TRUE(openActive());
    dialog->Exchange(false);
    // Alt+D ticks "Phone digits only". Alt+O then presses "&OK", which must accept the dialog and
    // store only MatchPhone.
    QTest::keyClick(dialog, Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Box("cbMatchPhone")->isChecked(); }));
    QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->result() == QDialog::Accepted; }));
    EXPECT_TRUE(dialog->Settings().MatchPhone);
    EXPECT_FALSE(dialog->Settings().MatchBlanks || dialog->Settings().MatchPunct || dialog->Settings().MatchEmail);
}

// The dialog works on its copy alone: Cancel and OK both leave AppSettings as it was, OK gives back the
// copy with exactly the edited flags changed, Cancel gives it back as it came, texts and numbers included.
TEST_F(DupOptionTest, OkHandsBackExactlyTheEditedCopyAndCancelNothing)
{
    struct Case
    {
        const char* what;
        const char* button;
    };
    const Case cases[] = {
        {"copy, OK", "btnOK"},
        {"copy, Cancel", "btnCancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(&AppSettings, 0, sizeof(AppSettings));
        // Fills strings, numbers and several flags, so the whole-struct operator== below checks
        // far more than the two flags that are edited.
        AppSettings.AppFlag = KIND_ADDR | KIND_TASK;
        AppSettings.AddrEmail = AppSettings.SavePassword = true;
        std::snprintf(AppSettings.PadName, sizeof AppSettings.PadName, "%s", "/home/me/Main.pad");
        std::snprintf(AppSettings.Password, sizeof AppSettings.Password, "%s", "s3cret!");
        AppSettings.LogLevel = 7;
        const AppSettingsData original = AppSettings;
        // Two flags are flipped. This is exactly what OK must hand back.
        AppSettingsData edited = original;
        edited.AddrPhone = !edited.AddrPhone;
        edited.MatchEmail = !edited.MatchEmail;

        delete dialog.data();
        // Built on AppSettings itself. The check that AppSettings still equals original shows that
        // the dialog writes only to its own copy.
        dialog = new TfmDupOption(nullptr, AppSettings);
        dialog->show();
        dialog->Exchange(false);
        Box("cbAddrPhone")->setChecked(edited.AddrPhone);
        Box("cbMatchEmail")->setChecked(edited.MatchEmail);
        QTest::mouseClick(Child<QPushButton>(dialog, c.button), Qt::LeftButton);

        const bool ok = std::string(c.button) == "btnOK";
        EXPECT_TRUE(dialog->Settings() == (ok ? edited : original));
        EXPECT_TRUE(AppSettings == original);
    }
}

// The similar tab: its box and threshold show the two keys, the threshold can be set only while the box
// is ticked, both are reached by their mnemonics, and OK hands back exactly what was changed (a stored
// threshold out of range stays as it is while the box shows it as the pass reads it).
TEST_F(DupOptionTest, SimilarTabBindsTheSwitchAndTheThreshold)
{
    struct Case
    {
        const char* what;
        bool find;
        std::int32_t stored;
        int shown;
        bool tick; // Alt+F
        int typed; // a new threshold typed after Alt+S; 0: none
        bool findAfter;
        std::int32_t storedAfter;
    };
    // In rows three and four, a stored threshold of 0 or 250 lies outside the box's 1..100, so the
    // box shows kDefaultSimilarThreshold. Untouched, the stored 0 comes back as it was; typing 75
    // replaces 250. In row two, Alt+F unticks the switch, and the stored 90 is kept while the box
    // is off.
    const Case cases[] = {
        {"off, switched on, threshold typed", false, 80, 80, true, 65, true, 65},
        {"on, switched off", true, 90, 90, true, 0, false, 90},
        {"out of range, untouched", true, 0, kDefaultSimilarThreshold, false, 0, true, 0},
        {"out of range, typed", true, 250, kDefaultSimilarThreshold, false, 75, true, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(&settings, 0, sizeof(settings));
        settings.FindSimilar = c.find;
        settings.SimilarThreshold = c.stored;
        Open();
        dialog->Exchange(false);
        // Alt+F and Alt+S need the dialog to be the active window.
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        Child<QTabWidget>(dialog, "pMain")->setCurrentWidget(Child<QWidget>(dialog, "tSimilar"));
        QCheckBox* box = Box("cbFindSimilar");
        auto* threshold = Child<QSpinBox>(dialog, "seThreshold");
        ASSERT_NE(threshold, nullptr);
        EXPECT_EQ(box->isChecked(), c.find);
        EXPECT_FALSE(box->toolTip().isEmpty());
        EXPECT_EQ(threshold->value(), c.shown);
        EXPECT_EQ(threshold->minimum(), 1);
        EXPECT_EQ(threshold->maximum(), 100);
        EXPECT_EQ(threshold->isEnabled(), c.find);

        if (c.tick) {
            QTest::keyClick(dialog, Qt::Key_F, Qt::AltModifier);
            ASSERT_TRUE(QTest::qWaitFor([&] { return box->isChecked() != c.find; }));
            // Enabled must follow the box's new state, which is the opposite of c.find.
            EXPECT_EQ(threshold->isEnabled(), !c.find) << "the threshold follows the box";
        }
        if (c.typed) {
            // Alt+S must move the focus to the spin box.
            QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
            ASSERT_TRUE(QTest::qWaitFor([&] { return threshold->hasFocus(); }));
            // Selecting the old value first makes the typed digits replace it, so 65 replaces 80
            // rather than being added to it.
            threshold->selectAll();
            QTest::keyClicks(QApplication::focusWidget(), QString::number(c.typed));
            EXPECT_EQ(threshold->value(), c.typed);
        }
        QTest::mouseClick(Child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
        EXPECT_EQ(dialog->Settings().FindSimilar, c.findAfter);
        EXPECT_EQ(dialog->Settings().SimilarThreshold, c.storedAfter);
        AppSettingsData others = dialog->Settings();
        // Restores the two fields from the input. Everything must then be equal, so no other field
        // changed.
        others.FindSimilar = settings.FindSimilar;
        others.SimilarThreshold = settings.SimilarThreshold;
        EXPECT_TRUE(others == settings) << "nothing else changes";
    }
}

// The chart of the last pass's scores: its line and its caption follow the threshold box; before any pass
// it says how to get one.
TEST_F(DupOptionTest, TheScoreChartFollowsTheThreshold)
{
    settings.FindSimilar = true;
    settings.SimilarThreshold = 80;
    Open();
    dialog->Exchange(false);
    Child<QTabWidget>(dialog, "pMain")->setCurrentWidget(Child<QWidget>(dialog, "tSimilar"));
    auto* chart = Child<ScoreHistogram>(dialog, "pScores");
    auto* caption = Child<QLabel>(dialog, "lblScores");
    auto* threshold = Child<QSpinBox>(dialog, "seThreshold");
    ASSERT_TRUE(chart && caption && threshold);
    // Before any scores are given, the chart has no pairs, no line (-1) and an empty caption.
    EXPECT_FALSE(chart->HasPairs());
    EXPECT_EQ(chart->ThresholdX(), -1);
    EXPECT_TRUE(caption->text().isEmpty());

    // The index is the score, 0 to 100, and the value is how many pairs scored it. The counts add
    // up to 1,254 compared. From 80 up there are 20+3+1=24 pairs, from 90 up 3+1=4, and from 96 up
    // only the 1 at score 100. The caption says "pair" for one and uses thousands separators.
    std::array<std::uint64_t, 101> pairs{};
    pairs[3] = 1200;
    pairs[40] = 30;
    pairs[85] = 20;
    pairs[95] = 3;
    pairs[100] = 1;
    dialog->SetSimilarScores(pairs);
    EXPECT_TRUE(chart->HasPairs());
    struct Step
    {
        int threshold;
        const char* caption;
    };
    const Step steps[] = {
        {80, "24 pairs from 80 up, of 1,254 compared"},
        {96, "1 pair from 96 up, of 1,254 compared"},
        {90, "4 pairs from 90 up, of 1,254 compared"},
        {1, "1,254 pairs from 1 up, of 1,254 compared"},
    };
    int lastX = chart->ThresholdX();
    int lastThreshold = 80;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.threshold);
        threshold->setValue(step.threshold);
        EXPECT_EQ(caption->text().toStdString(), step.caption);
        EXPECT_EQ(chart->Threshold(), step.threshold);
        // The line stands at the left edge of the threshold's bar, further right for a higher score.
        const int x = chart->ThresholdX();
        // The line is drawn at the left edge of the threshold's bar, so the pixel just to its
        // right belongs to that score.
        EXPECT_EQ(chart->ScoreAt(x + 1), step.threshold);
        // x is compared only when the threshold changed: a higher threshold must move the line
        // right, and a lower one must move it left.
        if (step.threshold != lastThreshold) {
            EXPECT_EQ(x > lastX, step.threshold > lastThreshold);
        }
        lastX = x;
        lastThreshold = step.threshold;
    }
    // An empty pass reads as none.
    dialog->SetSimilarScores({});
    EXPECT_TRUE(caption->text().isEmpty());
    EXPECT_EQ(chart->ThresholdX(), -1);
}

} // namespace
