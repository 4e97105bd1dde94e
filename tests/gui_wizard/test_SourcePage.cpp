/*
 * Tests the wizard's source page: its controls, the checks made when Next is pressed, how typed
 * values reach AppSettings, the reports for failed or throwing loads, the help link, the default
 * PAD search and the browse dialog. SourcePageTest opens the main window and installs a
 * before-load hook that counts loads and records the override cursor during each one, so a test
 * can tell whether a load ran. Message boxes, dialogs, file dialogs and shell opens go through
 * seams that record what was shown and reply from queued answers; looping tests clear these
 * records per case. SavePasswordTest runs against the real keyring and skips itself by whether one
 * answers, and FindDefaultPadTest builds folder trees under the test home's documents folder.
 */
#include "WizardFixture.h"

#include "gui/pages/Actsource.h"
#include "gui/services/CxCommWaitWindow.h"
#include "gui/services/Dupoption.h"
#include "gui/services/Seams.h"
#include "gui/services/Shell.h"

#include "ACT/CxACTBaseUtil.h"
#include "core/AppFolders.h"
#include "core/Settings.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstring>
#include <filesystem>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace wizardtest;
using testutil::writeFile;

namespace {

// Whole-string expectations for the page's texts: any wording change in the page must be copied
// here, since comparisons use equality, not a search.
constexpr const char* kInvalidPad =
    "Invalid ACT! database name. Velloran can not load ACT! data correctly, are you sure to continue?";
constexpr const char* kInvalidUser =
    "Invalid ACT! user name. Velloran can not load ACT! data correctly, are you sure to continue?";
constexpr const char* kLoadFailed = "Can not retrieve your ACT! information. Please make sure that you entered "
                                    "the correct ACT! access options.";

// Zero-fills all size bytes first, then copies at most size - 1, so the last byte stays a
// terminator even when text is longer than the field; size must be at least 1.
void SetText(char* field, std::size_t size, const char* text)
{
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

// Keeps the recorded messages with the given caption, in the order they were shown; "Confirm"
// picks the page's questions and "Error" its load failures.
std::vector<seams::ShownMessage> MessagesWithCaption(const char* caption)
{
    std::vector<seams::ShownMessage> found;
    for (const auto& message : seams::ShownMessages())
        if (message.caption == QLatin1String(caption))
            found.push_back(message);
    return found;
}

class SourcePageTest : public WizardTest
{
protected:
    // Order matters: the base SetUp runs first, and the page can only be taken after OpenMain has
    // created main. The hook fires before each load, counting it and storing the override cursor's
    // shape, or -1 when none is set.
    void SetUp() override
    {
        WizardTest::SetUp();
        OpenMain();
        page = main->GetSourcePage();
        CleanupSession::SetBeforeLoadHook([this](CxACTBaseUtil&) {
            ++loads;
            cursorDuringLoad = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : -1;
        });
    }

    TfmACTSource* page = nullptr;
    int loads = 0;
    // -2 means no load has run since SetUp; -1 means a load ran with no override cursor.
    int cursorDuringLoad = -2;
};

// Other tests find controls through Child by these object names, so a renamed control fails here
// first.
TEST_F(SourcePageTest, ControlsCarryTheirNamesAndCaptions)
{
    struct Control
    {
        const char* name;
        const char* caption;
    };
    const Control boxes[] = {
        {"cbACTSaveUser", "Save User Name"},
        {"cbACTSavePassword", "Save Password"},
        {"cbAddr", "Contacts"},
        {"cbDate", "Calendar"},
        {"cbTask", "Todos and Opportunites"},
        {"cbNote", "Notes"},
    };
    for (const Control& box : boxes)
        EXPECT_EQ(Child<QCheckBox>(page, box.name)->text().toStdString(), box.caption);
    EXPECT_EQ(Child<QPushButton>(page, "btnPadBrowse")->text().toStdString(), "...");
    EXPECT_EQ(Child<QPushButton>(page, "btnOption")->text().toStdString(), "Customize Duplicate Checking Rules");
    EXPECT_EQ(Child<QLabel>(page, "lblPad")->text().toStdString(), "What is ACT! PAD?");
    EXPECT_EQ(Child<QLabel>(page, "lblPad")->cursor().shape(), Qt::PointingHandCursor);
    for (const char* edit : {"edtPadName", "edtACTUserName"})
        EXPECT_EQ(Child<QLineEdit>(page, edit)->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(Child<QLineEdit>(page, "edtACTPassword")->echoMode(), QLineEdit::Password);

    QStringList titles;
    for (const QGroupBox* group : page->findChildren<QGroupBox*>())
        titles << group->title();
    // Compared as an ordered list, in the order findChildren returns the group boxes.
    EXPECT_EQ(titles, QStringList({" ACT! Login Information ", " Choose Applications to Check Duplicates "}));
    EXPECT_EQ(Child<QLineEdit>(page, "edtPadName")->parentWidget()->objectName(), "gbLogin");
    EXPECT_EQ(Child<QCheckBox>(page, "cbNote")->parentWidget()->objectName(), "gbKinds");
}

// The PAD name is checked before the user name: Cancel on either question stops before any load or
// any write to the settings and moves the focus to the empty edit. OK on the PAD question goes on
// without asking about the user, as the "both empty, OK" case shows with a single question.
TEST_F(SourcePageTest, AtMostOneQuestionAndCancelStaysInTheEmptyEdit)
{
    struct Case
    {
        const char* name;
        const char* pad;
        const char* user;
        QMessageBox::StandardButton answer;
        const char* question; // null: none asked
        const char* focus;    // the edit that takes the focus, null when the load goes on
    };
    const Case cases[] = {
        {"empty PAD, Cancel", "", "Ann", QMessageBox::Cancel, kInvalidPad, "edtPadName"},
        {"empty user, Cancel", "/db/x.pad", "", QMessageBox::Cancel, kInvalidUser, "edtACTUserName"},
        {"both empty, Cancel", "", "", QMessageBox::Cancel, kInvalidPad, "edtPadName"},
        {"both empty, OK asks only for the PAD", "", "", QMessageBox::Ok, kInvalidPad, nullptr},
        {"empty user, OK", "/db/x.pad", "", QMessageBox::Ok, kInvalidUser, nullptr},
        {"both given", "/db/x.pad", "Ann", QMessageBox::Ok, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Recorders and the load count are reset per case, and SetPage(0) returns to the first
        // page in case an earlier case went on.
        seams::ClearRecorded();
        loads = 0;
        main->SetPage(0);
        // Old values are seeded so each case can tell whether the page wrote the settings or left
        // them alone.
        SetText(AppSettings.PadName, sizeof(AppSettings.PadName), "/old.pad");
        SetText(AppSettings.UserName, sizeof(AppSettings.UserName), "old user");
        SetText(AppSettings.Password, sizeof(AppSettings.Password), "old password");
        FillSource(c.pad, c.user, "pw", KIND_NOTE);
        // The focus starts on the password edit, so a passing focus check proves the page moved it
        // to the empty edit.
        Child<QLineEdit>(page, "edtACTPassword")->setFocus();
        // One queued answer serves the single question a case may ask.
        seams::QueueMessageAnswer(c.answer);

        // True when the page accepted its values and went on past the checks.
        const bool wentOn = ExchangeSource();

        const auto questions = MessagesWithCaption("Confirm");
        if (c.question) {
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_EQ(questions[0].text.toStdString(), c.question);
            EXPECT_EQ(questions[0].icon, QMessageBox::Question);
            EXPECT_EQ(questions[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        } else {
            EXPECT_TRUE(questions.empty());
        }
        // A stopped case must leave all three stored texts as seeded; a case that goes on stores
        // the typed values even when they are empty.
        if (c.focus) {
            EXPECT_FALSE(wentOn);
            EXPECT_EQ(loads, 0);
            EXPECT_EQ(main->focusWidget(), Child<QLineEdit>(page, c.focus));
            EXPECT_STREQ(AppSettings.PadName, "/old.pad");
            EXPECT_STREQ(AppSettings.UserName, "old user");
            EXPECT_STREQ(AppSettings.Password, "old password");
        } else {
            EXPECT_EQ(loads, 1);
            EXPECT_STREQ(AppSettings.PadName, c.pad);
            EXPECT_STREQ(AppSettings.UserName, c.user);
            EXPECT_STREQ(AppSettings.Password, "pw");
        }
    }
}

TEST_F(SourcePageTest, KindsAreTakenEvenWhenAQuestionStopsNext)
{
    // AppFlag starts at a value other than the ticked kinds, so the test sees it overwritten
    // although Cancel keeps the wizard on page 0.
    AppSettings.AppFlag = 15;
    FillSource("", "Ann", "pw", KIND_DATE | KIND_NOTE);
    seams::QueueMessageAnswer(QMessageBox::Cancel);
    Click("btnNext");
    WaitForLoad();
    EXPECT_EQ(AppSettings.AppFlag, KIND_DATE | KIND_NOTE);
    EXPECT_EQ(main->GetCurrentPage(), 0);
}

// The PAD name of 300 bytes is cut to 255 and the password of 100 to 63. For 40 letters of two
// bytes each (80 bytes), the loop chops letters until the text fits 63 bytes: 31 letters, 62
// bytes; in a one-byte code page all 40 fit.
TEST_F(SourcePageTest, StoredTextsAreCutToTheirFields)
{
    // "é" takes two bytes in UTF-8 (one in a Windows code page): a cut never leaves half of it.
    QString longUser;
    for (int i = 0; i < 40; ++i)
        longUser += QChar(0x00E9);
    FillSource(std::string(300, 'p'), "", "", 0);
    Child<QLineEdit>(page, "edtACTUserName")->setText(longUser);
    Child<QLineEdit>(page, "edtACTPassword")->setText(QString(100, QLatin1Char('w')));
    ExchangeSource();
    EXPECT_EQ(std::string(AppSettings.PadName), std::string(255, 'p'));
    // As many whole letters as the field's 63 bytes hold.
    QString kept = longUser;
    while (kept.toLocal8Bit().size() > 63)
        kept.chop(1);
    EXPECT_EQ(QString::fromLocal8Bit(AppSettings.UserName), kept);
    EXPECT_EQ(std::string(AppSettings.Password), std::string(63, 'w'));
}

// SetPage(0) loads the seeded password into the edit; clearing it must store an empty string
// rather than keep the old value.
TEST_F(SourcePageTest, AClearedPasswordIsStoredEmpty)
{
    SetText(AppSettings.Password, sizeof(AppSettings.Password), "old password");
    AppSettings.AppFlag = 0;
    main->SetPage(0);
    EXPECT_EQ(Child<QLineEdit>(page, "edtACTPassword")->text().toStdString(), "old password");
    Child<QLineEdit>(page, "edtACTPassword")->clear();
    ExchangeSource();
    EXPECT_STREQ(AppSettings.Password, "");
}

// The path lies under the test home and does not exist, so the load runs once and fails. The error
// names the failing kind ("Notes", the only one ticked) after a blank line, and the wait cursor
// seen during the load must be gone afterwards.
TEST_F(SourcePageTest, AFailedLoadReportsAndRestoresTheCursor)
{
    const std::string missing = testutil::nativePath(home.path() + "/nowhere/None.pad");
    FillSource(missing, "Ann", "pw", KIND_NOTE);
    EXPECT_FALSE(ExchangeSource());
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(cursorDuringLoad, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    const auto errors = MessagesWithCaption("Error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text.toStdString(), std::string(kLoadFailed) + "\n\nNotes: PAD file not found: " + missing);
    EXPECT_EQ(errors[0].icon, QMessageBox::Warning);
}

// The timer only fires while events are processed during the load, sampling every 10 ms which wait
// window is up, its text and its owner. Only the ticked kinds, Calendar and Notes, may appear, and
// only the client panel may own the window.
TEST_F(SourcePageTest, TheWaitWindowStandsOverTheClientPanelWithTheChosenKindsOnly)
{
    std::set<std::string> texts;
    std::set<QWidget*> owners;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (CxCommWaitWindow* wait = CurrentWaitWindow()) {
            texts.insert(wait->message().toStdString());
            owners.insert(wait->owner());
        }
    });
    sampler.start(10);
    FillSource("/nowhere/None.pad", "Ann", "pw", KIND_DATE | KIND_NOTE);
    ExchangeSource();
    sampler.stop();

    EXPECT_EQ(owners, std::set<QWidget*>({main->GetClientPanel()}));
    EXPECT_TRUE(texts.count("Loading ACT! Calendar..."));
    EXPECT_TRUE(texts.count("Loading ACT! Notes..."));
    EXPECT_FALSE(texts.count("Loading ACT! Contacts..."));
    EXPECT_FALSE(texts.count("Loading ACT! Tasks..."));
    // The wait window must already be closed when ExchangeSource returns.
    EXPECT_EQ(CurrentWaitWindow(), nullptr) << "stopped before the message";
}

// The bug report says in plain words what happened and what to do; the exception's own text goes to the
// debug log only.
TEST_F(SourcePageTest, AnExceptionInTheLoadShowsTheBugReportInstead)
{
    // Dialog state as seen by the handler at show time; kept static so the captureless handler can
    // reach it.
    struct Shown
    {
        QString title;
        QWidget* owner;
        bool waitWindowUp;
        bool waitCursor;
        QString what;
    };
    static std::vector<Shown> shown;
    // raw is the exception's own text, which must stay out of the dialog; plain and next are
    // phrases the dialog must contain. The third case throws an int, which carries no text.
    const struct
    {
        const char* name;
        void (*hook)(CxACTBaseUtil&);
        const char* raw;
        const char* plain;
        const char* next;
    } cases[] = {
        {"a library's error", [](CxACTBaseUtil&) { throw std::runtime_error("vector::_M_range_check"); },
         "vector::_M_range_check", "An unexpected error happened", "Try the step again"},
        {"out of memory", [](CxACTBaseUtil&) { throw std::bad_alloc(); }, "std::bad_alloc",
         "Velloran ran out of memory", "Close other programs"},
        {"no standard exception", [](CxACTBaseUtil&) { throw 42; }, "unknown exception",
         "An unexpected error happened", "Try the step again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seams::ClearRecorded();
        shown.clear();
        // Replaces the counting hook from SetUp with one that throws, so loads is not counted in
        // this test.
        CleanupSession::SetBeforeLoadHook(c.hook);
        seams::SetDialogHandler([](QWidget* dialog) {
            const auto* what = dialog->findChild<QLabel*>(QStringLiteral("lblWhat"));
            shown.push_back({dialog->windowTitle(), dialog->parentWidget(), CurrentWaitWindow() != nullptr,
                             QGuiApplication::overrideCursor() != nullptr,
                             what && !what->isHidden() ? what->text() : QString()});
            // The handler records the dialog and closes it at once with result 0.
            return 0;
        });
        FillSource("/db/x.pad", "Ann", "pw", KIND_ADDR);
        Click("btnNext");
        WaitForLoad();
        EXPECT_EQ(main->GetCurrentPage(), 0);
        EXPECT_TRUE(MessagesWithCaption("Error").empty()) << "no message of the page";
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title.toStdString(), "Handle Velloran Exception");
        // The report is owned by the main window, not the client panel, and is shown only after
        // the wait window and the wait cursor are gone.
        EXPECT_EQ(shown[0].owner, main.data());
        EXPECT_FALSE(shown[0].waitWindowUp);
        EXPECT_FALSE(shown[0].waitCursor);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

        const std::string what = shown[0].what.toStdString();
        // rfind with position 0 returns 0 only when the text starts with the phrase, so this is a
        // starts-with test.
        EXPECT_EQ(what.rfind("Loading your ACT! records stopped; nothing was changed in ACT!. ", 0), 0u) << what;
        EXPECT_NE(what.find(c.plain), std::string::npos) << what;
        EXPECT_NE(what.find(c.next), std::string::npos) << what;
        EXPECT_EQ(what.find(c.raw), std::string::npos) << what;
        // The int case has no text of its own, so only the other cases check that their raw text
        // reached the debug log.
        if (std::string(c.raw) != "unknown exception") {
            EXPECT_NE(testutil::readFile(home.dataFolder() + "appdebug.log").find(c.raw), std::string::npos);
        }
    }
}

// A data folder that cannot be made is named, with what to do about it.
TEST_F(SourcePageTest, ANoDataFolderMessageNamesTheFolderAndTheNextStep)
{
    // A file stands where a folder is needed, so the data folder below it cannot be created; the
    // lock is released first because it keeps the folder on Windows. No load may run, and the one
    // error names both paths in native form.
    const std::string company = home.path() + "/data/corvane";
    // Gone while the wizard runs: its lock, which on Windows keeps the folder, goes first.
    UnlockDataFolder();
    std::filesystem::remove_all(company);
    testutil::writeFile(company, "not a folder");
    FillSource("/db/x.pad", "Ann", "pw", KIND_ADDR);
    EXPECT_FALSE(ExchangeSource());
    EXPECT_EQ(loads, 0) << "no helper runs without a work folder";
    const auto errors = MessagesWithCaption("Error");
    ASSERT_EQ(errors.size(), 1u);
    const std::string text = errors[0].text.toStdString();
    const std::string expected = std::string(kLoadFailed) + "\n\nVelloran's data folder cannot be found or created. " +
                                 "Velloran keeps its settings, debug log and work files (one of them holds your "
                                 "CRM password while a helper runs) in " +
                                 testutil::nativePath(company + "/Velloran/") + ", but " +
                                 testutil::nativePath(company + "/") +
                                 " is a file, not a folder: move that file away, then try again.";
    EXPECT_EQ(text, expected);
    // Removes the file left in place of the folder.
    std::filesystem::remove(company);
}

// The link leads to the help page beside the program, at its section on PAD files: a page that is
// always there, not a web address.
TEST_F(SourcePageTest, PadLinkOpensTheHelpPagesSectionOnPadFiles)
{
    // Exactly one shell open is expected: a file URL to the help page beside the program, with
    // fragment "pad-files". Its local path must equal the program folder joined directly with the
    // page's name and must exist on disk.
    auto* link = Child<QLabel>(page, "lblPad");
    EXPECT_EQ(link->text(), QStringLiteral("What is ACT! PAD?"));
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(ShellOpenedTargets().size(), 1);
    const QString target = ShellOpenedTargets()[0];
    EXPECT_TRUE(target.startsWith(QStringLiteral("file://"))) << target.toStdString();
    EXPECT_TRUE(target.endsWith(QStringLiteral("Velloran.html#pad-files"))) << target.toStdString();
    const QUrl address(target);
    EXPECT_EQ(address.fragment(), QStringLiteral("pad-files"));
    std::string folder;
    ASSERT_TRUE(platform::programFolder(folder));
    EXPECT_EQ(QDir::toNativeSeparators(address.toLocalFile()).toStdString(), folder + "Velloran.html");
    EXPECT_TRUE(std::filesystem::exists(address.toLocalFile().toStdString()));
}

// Return in each edit must act as Next: one load, which fails on the missing path and shows one
// error; counts and records are reset per edit.
TEST_F(SourcePageTest, EnterInAnEditActsAsNext)
{
    for (const char* name : {"edtPadName", "edtACTUserName", "edtACTPassword"}) {
        seams::ClearRecorded();
        loads = 0;
        FillSource("/nowhere/None.pad", "Ann", "pw", KIND_NOTE);
        QTest::keyClick(Child<QLineEdit>(page, name), Qt::Key_Return);
        WaitForLoad();
        EXPECT_EQ(loads, 1) << name;
        EXPECT_EQ(MessagesWithCaption("Error").size(), 1u) << name;
    }
}

// The window must be active for keyboard focus to work. The tab order runs from the browse button
// to the link and then to the user name edit; Space and Return each open the link once, giving two
// targets.
TEST_F(SourcePageTest, PadLinkIsReachedWithTabAndOpensWithEnterOrSpace)
{
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    auto* link = Child<QLabel>(page, "lblPad");
    Child<QPushButton>(page, "btnPadBrowse")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), link);
    QTest::keyClick(link, Qt::Key_Space);
    QTest::keyClick(link, Qt::Key_Return);
    EXPECT_EQ(ShellOpenedTargets().size(), 2);
    QTest::keyClick(link, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>(page, "edtACTUserName"));
}

// The settings start with email off and phone on, while the statics start the other way, so a
// dialog that was never shown or never filled fails the checks. The QPointer turns null only when
// the dialog is destroyed, showing it is deleted after it closes.
TEST_F(SourcePageTest, RulesButtonShowsTheFilledRulesDialog)
{
    AppSettings.AddrEmail = false;
    AppSettings.AddrPhone = true;
    static QPointer<QWidget> shown;
    static bool emailTicked = true;
    static bool phoneTicked = false;
    shown = nullptr;
    seams::SetDialogHandler([](QWidget* dialog) {
        shown = dialog;
        emailTicked = dialog->findChild<QCheckBox*>("cbAddrEmail")->isChecked();
        phoneTicked = dialog->findChild<QCheckBox*>("cbAddrPhone")->isChecked();
        return 1;
    });
    Click("btnOption");
    EXPECT_TRUE(shown.isNull()) << "the dialog is gone after it closed";
    EXPECT_FALSE(emailTicked);
    EXPECT_TRUE(phoneTicked);
}

// "Save Password" with the system's real keyring: each test skips on the other kind of machine (see
// tests/unit/test_SavedPassword.cpp); CTest runs each once more in a session bus of its kind.
class SavePasswordTest : public WizardTest
{
protected:
    // The data folder is created before asking the keyring; keyringAnswers is true only for
    // SecretAnswer::Done, and failure holds the reason used in the skip message.
    void SetUp() override
    {
        WizardTest::SetUp();
        std::filesystem::create_directories(home.dataFolder());
        keyringAnswers = platform::secretStoreAnswers(failure) == platform::SecretAnswer::Done;
    }

    // Reads one key from the settings file's section; passing "(missing)" as the default lets an
    // absent key be told apart from one stored empty.
    std::string valueInFile(const char* key)
    {
        CxIniUtil file("", "x");
        file.SetPath(home.settingsFile().c_str());
        char text[256];
        file.ReadString("Velloran", key, text, sizeof(text), "(missing)");
        return text;
    }

    // Next with no kind ticked stores the page's values (the load then fails at once), and the close saves.
    void NextAndClose()
    {
        Click("btnNext");
        WaitForLoad();
        CloseMain();
        ASSERT_TRUE(main.isNull());
    }

    bool keyringAnswers = false;
    std::string failure;
};

// First run: the ticked box keeps the password out of the file and in the keyring, under the
// settings file's path. Second run: the edit gets the password back from the keyring with the box
// ticked; unticking stores "0" and removes the keyring entry.
TEST_F(SavePasswordTest, KeptInTheKeyringAcrossStartsAndGoneWhenUnticked)
{
    if (!keyringAnswers)
        GTEST_SKIP() << "no keyring answers here: " << failure;
    OpenMain();
    auto* box = Child<QCheckBox>(main, "cbACTSavePassword");
    EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(box->toolTip().toStdString(), std::string("Keeps the password in ") + platform::kSecretStoreWords +
                                                ", not in Velloran's settings file.");
    FillSource("/db/Kept.pad", "Bob", "s3cret", 0);
    box->setChecked(true);
    NextAndClose();
    EXPECT_EQ(valueInFile("Password"), "");
    EXPECT_EQ(valueInFile("SavePassword"), "1");
    std::string secret;
    EXPECT_EQ(platform::readSecret(home.settingsFile(), secret, failure), platform::SecretAnswer::Done) << failure;
    EXPECT_EQ(secret, "s3cret");

    OpenMain();
    box = Child<QCheckBox>(main, "cbACTSavePassword");
    EXPECT_EQ(Child<QLineEdit>(main, "edtACTPassword")->text().toStdString(), "s3cret");
    EXPECT_TRUE(box->isChecked());
    box->setChecked(false);
    NextAndClose();
    EXPECT_EQ(valueInFile("SavePassword"), "0");
    EXPECT_EQ(platform::readSecret(home.settingsFile(), secret, failure), platform::SecretAnswer::NotFound);
}

// A password an earlier version kept in the file is the user's for this run; the box shows that nothing can
// be saved and why, the file loses the password, and the user's choice stays for a start with a keyring.
TEST_F(SavePasswordTest, WithoutAKeyringTheBoxSaysSoAndNothingIsSaved)
{
    if (keyringAnswers)
        GTEST_SKIP() << "a keyring answers here";
    writeFile(home.settingsFile(),
              "[Velloran]\nPadName=/db/Sales.pad\nUserName=Ann\nSavePassword=1\nPassword=c2VjcmV0\n");
    OpenMain();
    const std::string says =
        "The password cannot be saved: no keyring answers on this computer, and Velloran keeps a "
        "saved password only in the system's keyring (the Secret Service), never in its own files.";
    auto* box = Child<QCheckBox>(main, "cbACTSavePassword");
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(box->text().toStdString(), "Save Password");
    EXPECT_EQ(box->toolTip().toStdString(), says);
    EXPECT_EQ(box->accessibleDescription().toStdString(), says);
    EXPECT_EQ(Child<QLineEdit>(main, "edtACTPassword")->text().toStdString(), "secret");

    FillSource("/db/Sales.pad", "Ann", "typed now", 0);
    NextAndClose();
    EXPECT_EQ(valueInFile("Password"), "");
    EXPECT_EQ(valueInFile("SavePassword"), "1");
    EXPECT_EQ(testutil::readFile(home.settingsFile()).find("typed"), std::string::npos);
}

class FindDefaultPadTest : public SourcePageTest
{
protected:
    // Folders are created under documents; each file gets the same small database stub.
    void Prepare(const std::vector<std::string>& folders, const std::vector<std::string>& files)
    {
        for (const auto& folder : folders)
            std::filesystem::create_directories(home.documents() + "/" + folder);
        for (const auto& file : files)
            writeFile(home.documents() + "/" + file, "[Database]\nFile=x.sqlite\n");
    }
};

// The search must see the test home as the documents folder, checked first. The buffer is filled
// with 'z' so each case proves the function writes a terminated string, empty when nothing is
// found.
TEST_F(FindDefaultPadTest, FindsTheFirstPadOfTheFirstDatabaseFolder)
{
    std::string documents;
    ASSERT_TRUE(platform::documentsFolder(documents));
    ASSERT_EQ(documents, testutil::nativePath(home.documents()))
        << "the test home must stand in for the documents folder";

    struct Case
    {
        const char* name;
        std::vector<std::string> folders;
        std::vector<std::string> files;
        const char* expected; // below the documents folder; null: none found
    };
    // Cases in which a folder is passed over: names that are too short or end in a dot, a capital
    // extension that still matches, and a folder named like a PAD file, which is not taken.
    const Case cases[] = {
        {"one database",
         {"ACT/MyDb/Databases"},
         {"ACT/MyDb/Databases/Main.pad", "ACT/MyDb/Databases/Main.txt"},
         "ACT/MyDb/Databases/Main.pad"},
#ifndef _WIN32 // Windows drops a trailing dot from a folder's name
        {"short and dotted folder names are passed over",
         {"ACT/x/Databases", "ACT/Db./Databases", "ACT/Real/Databases"},
         {"ACT/x/Databases/X.pad", "ACT/Db./Databases/D.pad", "ACT/Real/Databases/R.pad"},
         "ACT/Real/Databases/R.pad"},
#endif
        {"extension in capitals", {"ACT/Db/Databases"}, {"ACT/Db/Databases/Main.PAD"}, "ACT/Db/Databases/Main.PAD"},
        {"no ACT folder", {}, {}, nullptr},
        {"ACT holds files only", {"ACT"}, {"ACT/readme.txt"}, nullptr},
        {"no PAD file", {"ACT/Db/Databases"}, {"ACT/Db/Databases/Db.sqlite"}, nullptr},
        {"a folder named like a PAD file", {"ACT/Db/Databases/Old.pad"}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Documents is wiped per case so files from an earlier case cannot be found.
        std::filesystem::remove_all(home.documents());
        std::filesystem::create_directories(home.documents());
        Prepare(c.folders, c.files);
        char buffer[TfmACTSource::kPathBufferSize];
        std::memset(buffer, 'z', sizeof(buffer));
        const bool found = page->FindDefaultPad(buffer);
        EXPECT_EQ(found, c.expected != nullptr);
        EXPECT_EQ(std::string(buffer), c.expected ? testutil::nativePath(home.documents() + "/" + c.expected) : "");
    }
}

// Typed text is the dialog's starting file, and the chosen path comes back in native form. With
// the edit empty the dialog starts on the found PAD, and a dialog cancelled by having no queued
// answer leaves the edit empty.
TEST_F(FindDefaultPadTest, BrowseStartsOnTheTypedTextOrElseOnTheFoundPad)
{
    Prepare({"ACT/MyDb/Databases"}, {"ACT/MyDb/Databases/Main.pad"});
    auto* edit = Child<QLineEdit>(page, "edtPadName");

    edit->setText("/typed/Own.pad");
    seams::QueueFileDialogAnswer("/chosen/Other.pad");
    Click("btnPadBrowse");
    ASSERT_EQ(seams::ShownFileDialogs().size(), 1u);
    EXPECT_EQ(seams::ShownFileDialogs()[0].filter.toStdString(), "ACT! Database File (*.pad)");
    EXPECT_EQ(seams::ShownFileDialogs()[0].initialFile.toStdString(), "/typed/Own.pad");
    EXPECT_EQ(edit->text().toStdString(), testutil::nativePath("/chosen/Other.pad"));

    edit->clear();
    Click("btnPadBrowse"); // cancelled: no answer queued
    ASSERT_EQ(seams::ShownFileDialogs().size(), 2u);
    EXPECT_EQ(seams::ShownFileDialogs()[1].initialFile.toStdString(),
              testutil::nativePath(home.documents() + "/ACT/MyDb/Databases/Main.pad"));
    EXPECT_EQ(edit->text().toStdString(), "") << "a cancelled dialog leaves the edit alone";
}

} // namespace
