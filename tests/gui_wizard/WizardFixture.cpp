/*
 * Gives the wizard tests a throw-away home, a demo database built once per process when the tool
 * is available, and helpers that open the main window, fill its source page and run a load to its
 * end. SetUp clears what the seams recorded and any dialog handler. TearDown closes the window,
 * waiting first for a running load, then erases any secret stored for the home's settings file and
 * removes the load hook and the dialog handler. OpenMain has to run before FillSource,
 * ExchangeSource, WaitForLoad's page check and Click, which all work through main.
 */
#include "WizardFixture.h"

#include "gui/pages/Actsource.h"
#include "gui/services/Seams.h"

#include "core/Startup.h"
#include "gui/services/Shell.h"

#include "platform/SecretStore.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>

namespace wizardtest {

// The data folder is whatever useHome answers for this temporary directory's path.
TempHome::TempHome() : m_dataFolder(testutil::useHome(m_dir.path())) {}

const std::string& DemoPad()
{
    // Static, so the database is built at most once per process; the folder stays alive so the
    // file stays. A failed build is not retried, as folder is already set, and pad stays empty, as
    // it also does when the tool is not compiled in.
    static std::unique_ptr<testutil::TempDir> folder;
    static std::string pad;
#ifdef VELLORAN_DEMO_DB_TOOL
    if (!folder) {
        folder = std::make_unique<testutil::TempDir>();
        const std::string path = folder->file("Demo.pad");
        QProcess tool;
        tool.start(QStringLiteral(VELLORAN_DEMO_DB_TOOL),
                   {QStringLiteral("--pad"), QString::fromStdString(path), QStringLiteral("--contacts"),
                    QStringLiteral("40"), QStringLiteral("--events"), QStringLiteral("15"), QStringLiteral("--tasks"),
                    QStringLiteral("15"), QStringLiteral("--notes"), QStringLiteral("15")});
        // Success needs the tool to finish within 60 seconds with a normal exit and code 0;
        // otherwise the current test fails with the tool's error output.
        if (tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
            pad = path;
        else
            ADD_FAILURE() << "the demo database tool failed: " << tool.readAllStandardError().toStdString();
    }
#endif
    return pad;
}

void WizardTest::SetUp()
{
    seams::ClearRecorded();
    seams::SetDialogHandler(nullptr);
}

void WizardTest::TearDown()
{
    CloseMain();
    // A keyring that answers may have been handed a password for this home's settings file.
    std::string failure;
    // Any failure text is ignored, since there may be no secret to erase.
    platform::eraseSecret(home.settingsFile(), failure);
    CleanupSession::SetBeforeLoadHook(nullptr);
    seams::SetDialogHandler(nullptr);
}

TfmMain* WizardTest::OpenMain()
{
    EXPECT_EQ(StartUp(StartUpRole::Wizard), StartUpResult::Ready);
    main = new TfmMain;
    main->show();
    return main;
}

void WizardTest::CloseMain()
{
    // A window with a load under way closes only once the load is over.
    WaitForLoad();
    if (main)
        main->close();
    // Deferred deletions still pending, such as those the close posts, are carried out now, before
    // the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WizardTest::FillSource(const std::string& pad, const std::string& user, const std::string& password, int kinds)
{
    Child<QLineEdit>(main, "edtPadName")->setText(QString::fromStdString(pad));
    Child<QLineEdit>(main, "edtACTUserName")->setText(QString::fromStdString(user));
    Child<QLineEdit>(main, "edtACTPassword")->setText(QString::fromStdString(password));
    const char* boxes[] = {"cbAddr", "cbDate", "cbTask", "cbNote"};
    // Bit i of kinds checks box i: 5, which is binary 101, checks cbAddr and cbTask and clears
    // cbDate and cbNote.
    for (int i = 0; i < 4; ++i)
        Child<QCheckBox>(main, boxes[i])->setChecked(kinds & (1 << i));
}

bool WizardTest::FillDemoSource(int kinds)
{
    // An empty path means there is no demo database; the caller gets false and nothing is filled.
    if (DemoPad().empty())
        return false;
    FillSource(DemoPad(), kDemoUser, kDemoPassword, kinds);
    return true;
}

bool WizardTest::WaitForLoad()
{
    // A missing window ends the wait as well; otherwise it waits up to 30 seconds for the load to
    // stop.
    const bool ended = QTest::qWaitFor([this] { return !main || !main->GetSourcePage()->IsLoading(); }, 30000);
    EXPECT_TRUE(ended) << "the load did not end";
    return ended;
}

bool WizardTest::ExchangeSource()
{
    TfmACTSource* page = main->GetSourcePage();
    bool loaded = false;
    // The lambda holds a reference to a local, so the connection is removed before returning;
    // loaded stays false when no signal comes or it reports failure.
    const auto connection = QObject::connect(page, &TfmACTSource::loadFinished, [&loaded](bool ok) { loaded = ok; });
    const bool started = page->Exchange(true);
    // A false answer from Exchange means no load started, so there is nothing to wait for.
    if (started)
        WaitForLoad();
    QObject::disconnect(connection);
    return started && loaded;
}

void WizardTest::Click(const char* buttonName)
{
    auto* button = Child<QPushButton>(main, buttonName);
    // Ends the helper early when the button is missing, so no click goes to a null widget.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace wizardtest
