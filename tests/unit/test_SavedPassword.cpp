// "Save Password" through the system's real keyring. Which tests run depends on the machine: KeyringTest
// where a keyring answers (Windows, a desktop, or the session bus with GNOME Keyring that CTest starts for
// it), NoKeyringTest where none does (a Linux machine without a Secret Service, or the session bus without
// one that CTest starts for it). Each skips on the other kind of machine.

#include "TestUtil.h"

#include "core/Base64.h"
#include "core/Settings.h"
#include "platform/SecretStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using testutil::TempDir;
using testutil::writeFile;

namespace {

std::string base64(const std::string& bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3), '?');
    Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), out.data(), bytes.size());
    return out;
}

void setPassword(const char* text)
{
    std::memset(AppSettings.Password, 0, sizeof AppSettings.Password);
    std::strncpy(AppSettings.Password, text, sizeof AppSettings.Password - 1);
}

class SavedPasswordTest : public ::testing::Test
{
protected:
    TempDir dir;
    std::string file = dir.file("corvane.ini");
    std::string previousPath = SettingsFile.GetPath();
    std::string failure;
    bool keyringAnswers = false;

    void SetUp() override
    {
        SettingsFile.SetPath(file.c_str());
        keyringAnswers = platform::secretStoreAnswers(failure) == platform::SecretAnswer::Done;
    }
    void TearDown() override
    {
        platform::eraseSecret(file, failure);
        SettingsFile.SetPath(previousPath.c_str());
    }

    std::string valueInFile(const char* key)
    {
        char value[300];
        SettingsFile.ReadString(kSettingsSection, key, value, sizeof value, "(missing)");
        return value;
    }

    // What the keyring holds for this settings file; "(none)" when nothing.
    std::string inKeyring()
    {
        std::string secret;
        switch (platform::readSecret(file, secret, failure)) {
        case platform::SecretAnswer::Done:
            return secret;
        case platform::SecretAnswer::NotFound:
            return "(none)";
        default:
            return "(failed: " + failure + ")";
        }
    }

    // A start of the wizard: the file, then the keyring.
    void start()
    {
        LoadSettings();
        LoadSavedPassword();
    }
};

class KeyringTest : public SavedPasswordTest
{
protected:
    void SetUp() override
    {
        SavedPasswordTest::SetUp();
        if (!keyringAnswers)
            GTEST_SKIP() << "no keyring answers here: " << failure;
    }
};

class NoKeyringTest : public SavedPasswordTest
{
protected:
    void SetUp() override
    {
        SavedPasswordTest::SetUp();
        if (keyringAnswers)
            GTEST_SKIP() << "a keyring answers here";
    }
};

} // namespace

// From the file of an earlier version into the keyring, back at the next start, changed, cleared and let go;
// the file holds none of it at any step. The bytes are the CRM's code page, not UTF-8.
TEST_F(KeyringTest, PasswordLivesInTheKeyringAndNeverInTheFile)
{
    const std::string old = "old s\xe9"
                            "cret";
    writeFile(file, "[Velloran]\nPadName=/db/Sales.pad\nSavePassword=1\nPassword=" + base64(old) + "\n");
    start();
    EXPECT_EQ(SavedPasswordAtStart().keyring, PasswordKeyring::Answers);
    EXPECT_EQ(std::string(AppSettings.Password), old) << "the file's password is kept for this run";
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(valueInFile("Password"), "");
    EXPECT_EQ(inKeyring(), old) << "moved to the keyring";

    start();
    EXPECT_EQ(std::string(AppSettings.Password), old) << "read back from the keyring";

    struct Step
    {
        const char* what;
        bool savePassword;
        const char* password;
        const char* kept;    // in the keyring after the save
        const char* nextRun; // the password of the next start
    };
    const Step steps[] = {
        {"changed", true, "n\xe9w", "n\xe9w", "n\xe9w"},    {"cleared", true, "", "(none)", ""},
        {"typed again", true, "again", "again", "again"},   {"box unticked", false, "again", "(none)", ""},
        {"unticked, saved again", false, "", "(none)", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        AppSettings.SavePassword = step.savePassword;
        setPassword(step.password);
        ASSERT_TRUE(SaveSettings());
        EXPECT_EQ(valueInFile("Password"), "");
        EXPECT_EQ(valueInFile("SavePassword"), step.savePassword ? "1" : "0");
        EXPECT_EQ(inKeyring(), step.kept);
        start();
        EXPECT_EQ(std::string(AppSettings.Password), step.nextRun);
    }
}

// Each settings file has its own entry: a second data folder (a test's) never touches the user's password.
TEST_F(KeyringTest, EachSettingsFileKeepsItsOwnPassword)
{
    TempDir other;
    const std::string otherFile = other.file("corvane.ini");
    for (const auto& [path, password] : {std::pair{file, "first"}, std::pair{otherFile, "second"}}) {
        SettingsFile.SetPath(path.c_str());
        LoadSettings();
        AppSettings.SavePassword = true;
        setPassword(password);
        ASSERT_TRUE(SaveSettings());
    }
    EXPECT_EQ(inKeyring(), "first");
    std::string secret;
    EXPECT_EQ(platform::readSecret(otherFile, secret, failure), platform::SecretAnswer::Done) << failure;
    EXPECT_EQ(secret, "second");
    platform::eraseSecret(otherFile, failure);
}

// With no keyring the user keeps the password of an earlier version's file for this run, the file loses it at
// the save and nothing else holds it; the box stays as the user left it for a start where a keyring answers.
TEST_F(NoKeyringTest, NothingIsSavedAndTheStartSaysWhy)
{
    writeFile(file, "[Velloran]\nSavePassword=1\nPassword=" + base64("old secret") + "\n");
    start();
    EXPECT_EQ(SavedPasswordAtStart().keyring, PasswordKeyring::Absent);
    EXPECT_FALSE(SavedPasswordAtStart().failure.empty());
    EXPECT_STREQ(AppSettings.Password, "old secret");

    setPassword("typed now");
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(valueInFile("Password"), "");
    EXPECT_EQ(valueInFile("SavePassword"), "1");
    start();
    EXPECT_STREQ(AppSettings.Password, "");

    std::string secret = "left over";
    EXPECT_EQ(platform::readSecret(file, secret, failure), platform::SecretAnswer::NoKeyring);
    EXPECT_EQ(secret, "");
    EXPECT_EQ(platform::writeSecret(file, "label", "", "x", failure), platform::SecretAnswer::NoKeyring);
    EXPECT_EQ(platform::eraseSecret(file, failure), platform::SecretAnswer::NoKeyring);
}
