/*
 * Tests the settings layer against a temporary settings file: LoadSettings and SaveSettings
 * through the global AppSettings and SettingsFile, the SettingKeys table that ties each key to a
 * field, StartUp's choice of data folder, and Base64 encoding and decoding. kDefaultFile gives
 * both the order in which keys are written and the value each key takes on a first start, and
 * settingsText builds file text from it. The SettingsTest fixture points SettingsFile at a fresh
 * file before each test and puts the previous path back afterwards. Because AppSettings and
 * SettingsFile are shared globals, each test loads or fills them itself before checking them.
 */
#include "TestUtil.h"

#include "core/AppFolders.h"
#include "core/Base64.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "misc/CxDebugUtil.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using testutil::TempDir;
using testutil::writeFile;

namespace {

// Every key with the value a first start writes, in the order of writing.
const std::vector<std::pair<std::string, std::string>> kDefaultFile = {
    {"AppFlag", "15"},
    {"CaseSensitive", "0"},
    {"AddrDisplayName", "1"},
    {"AddrFirstName", "1"},
    {"AddrMiddleName", "1"},
    {"AddrLastName", "1"},
    {"AddrCompanyName", "0"},
    {"AddrDepartment", "0"},
    {"AddrTitle", "0"},
    {"AddrEmail", "1"},
    {"AddrPhone", "0"},
    {"AddrAddress", "0"},
    {"AddrIM", "0"},
    {"AddrWebSite", "0"},
    {"AddrNote", "0"},
    {"DateSubject", "1"},
    {"DateLocation", "0"},
    {"DateStartTime", "1"},
    {"DateEndTime", "1"},
    {"DateAllDayEvent", "1"},
    {"DateRecur", "0"},
    {"DateNote", "0"},
    {"TaskSubject", "1"},
    {"TaskImportance", "1"},
    {"TaskDueDate", "1"},
    {"TaskNote", "0"},
    {"EnableDebug", "0"},
    {"LogLevel", "3"},
    {"PadName", ""},
    {"UserName", ""},
    {"SaveUser", "1"},
    {"SavePassword", "0"},
    {"Password", ""},
    {"Opp", "1"},
    {"OppNotes", "1"},
    // Added after the first 35; files written before them lack them.
    {"MatchBlanks", "0"},
    {"MatchPunct", "0"},
    {"MatchPhone", "0"},
    {"MatchEmail", "0"},
    {"FindSimilar", "0"},
    {"SimilarThreshold", "95"},
};
// How many keys an older version wrote: the first kFirstKeys entries of kDefaultFile, used to
// build an old file and to check that those keys keep their places in both orders.
constexpr std::size_t kFirstKeys = 35;

// Builds a whole settings file: the section line, then the first keyCount entries of kDefaultFile,
// with changedValue in place of changedKey's default. For example, settingsText("LogLevel", "7")
// is the first-start file with "LogLevel=7"; the default empty changedKey matches no key, so
// nothing is changed.
std::string settingsText(const std::string& changedKey = "", const std::string& changedValue = "",
                         std::size_t keyCount = kDefaultFile.size())
{
    std::string text = "[Velloran]\n";
    for (std::size_t i = 0; i < keyCount; ++i) {
        const auto& [key, value] = kDefaultFile[i];
        text += key + "=" + (key == changedKey ? changedValue : value) + "\n";
    }
    return text;
}

// Sizes the output at four characters for each started group of three bytes, so 7 bytes give (7 +
// 2) / 3 = 3 groups and 12 characters. Base64Encode writes no terminator, so the string's length
// is fixed here and every '?' is overwritten; an empty input gives an empty string.
std::string base64(const std::string& bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3), '?');
    Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), out.data(), bytes.size());
    return out;
}

// Zeroes the whole field and copies at most size - 1 bytes, so the field always ends in a
// terminator even when the text is cut; size must be at least 1. The full text is returned, not
// the cut one.
std::string setText(char* field, std::size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
    return text;
}

class SettingsTest : public ::testing::Test
{
protected:
    TempDir dir;
    std::string file = dir.file("corvane.ini");
    // Member initializers run in declaration order, so the path is taken here before SetUp moves
    // SettingsFile to the temporary file.
    std::string previousPath = SettingsFile.GetPath();

    void SetUp() override { SettingsFile.SetPath(file.c_str()); }
    void TearDown() override
    {
        // A keyring that answers may have been handed a password for this file.
        std::string failure;
        // The answer is ignored: most tests never hand the keyring anything, so a not-found or
        // no-keyring answer is expected.
        platform::eraseSecret(file, failure);
        SettingsFile.SetPath(previousPath.c_str());
    }

    std::string valueInFile(const char* key)
    {
        char value[300];
        // "(missing)" is the default so an absent key can be told apart from a key written with an
        // empty value.
        SettingsFile.ReadString(kSettingsSection, key, value, sizeof value, "(missing)");
        return value;
    }
};

} // namespace

TEST_F(SettingsTest, FirstStartTakesDefaultsAndWritesEveryKeyInOrder)
{
    // Filling every byte with 0x5A makes any field LoadSettings leaves untouched show up as a
    // wrong value, so each default must really be set by the load.
    std::memset(&AppSettings, 0x5A, sizeof AppSettings);
    LoadSettings();
    EXPECT_EQ(AppSettings.AppFlag, 15);
    EXPECT_TRUE(AppSettings.SaveUser);
    EXPECT_FALSE(AppSettings.SavePassword);
    EXPECT_EQ(AppSettings.LogLevel, 3);
    EXPECT_STREQ(AppSettings.PadName, "");
    EXPECT_STREQ(AppSettings.UserName, "");
    EXPECT_STREQ(AppSettings.Password, "");

    SaveSettings();
    EXPECT_EQ(testutil::readProfileFile(file), settingsText());
    // The settings file may hold a login, so it must be readable by its owner alone.
    EXPECT_TRUE(testutil::ownerOnly(file));
}

// Each key changed alone in the file comes back, after a load and a save, in its own line and nowhere
// else: load and save agree on every key and field.
TEST_F(SettingsTest, EveryKeyTravelsThroughItsOwnField)
{
    struct Case
    {
        const char* key;
        const char* stored;
        const char* written;
    };
    std::vector<Case> cases;
    // Every key whose default is 0 or 1 is a flag and is tested with the other value; the keys
    // that follow are the rest, each with a value off its default.
    for (const auto& [key, value] : kDefaultFile)
        if (value == "0" || value == "1")
            cases.push_back({key.c_str(), value == "0" ? "1" : "0", value == "0" ? "1" : "0"});
    cases.push_back({"AppFlag", "5", "5"});
    cases.push_back({"LogLevel", "7", "7"});
    cases.push_back({"SimilarThreshold", "60", "60"});
    cases.push_back({"PadName", "/home/me/Databases/Main.pad", "/home/me/Databases/Main.pad"});
    cases.push_back({"UserName", "Chris Miller", "Chris Miller"});
    // SavePassword stays at its default of 0 in this file, so the stored password is dropped and
    // the key is written empty.
    cases.push_back({"Password", "cGFzcw==", ""}); // not kept while SavePassword is off
    // With 35 flags and these 6 keys the list covers all 41 keys, one case for each.
    ASSERT_EQ(cases.size(), kDefaultFile.size());

    for (const Case& c : cases) {
        writeFile(file, settingsText(c.key, c.stored));
        LoadSettings();
        SaveSettings();
        // Comparing the whole file means a key read into, or written from, the wrong field shows
        // as a change on another line.
        EXPECT_EQ(testutil::readProfileFile(file), settingsText(c.key, c.written)) << c.key << "=" << c.stored;
    }
}

// A file of an older version, with only the first 35 keys: the near-duplicate options read as off, and
// saving keeps the 35 where they stood and appends the new keys after them.
TEST_F(SettingsTest, OlderFileReadsWithTheMatchOptionsOff)
{
    // CaseSensitive is set to 1 to check that a key of the older 35 is still read from a short
    // file.
    writeFile(file, settingsText("CaseSensitive", "1", kFirstKeys));
    // The garbage fill proves the load sets the missing match options to off instead of leaving
    // whatever the fields held.
    std::memset(&AppSettings, 0x5A, sizeof AppSettings);
    LoadSettings();
    EXPECT_TRUE(AppSettings.CaseSensitive);
    EXPECT_FALSE(AppSettings.MatchBlanks);
    EXPECT_FALSE(AppSettings.MatchPunct);
    EXPECT_FALSE(AppSettings.MatchPhone);
    EXPECT_FALSE(AppSettings.MatchEmail);

    AppSettings.MatchPunct = AppSettings.MatchEmail = true;
    SaveSettings();
    std::string expected = settingsText("CaseSensitive", "1");
    for (const char* key : {"MatchPunct", "MatchEmail"}) {
        const std::string line = std::string(key) + "=0\n";
        // Each of these lines occurs once in the file, so find picks the right one to turn on.
        expected.replace(expected.find(line), line.size(), std::string(key) + "=1\n");
    }
    EXPECT_EQ(testutil::readProfileFile(file), expected);
    // A reload checks that the appended keys read back as they were written.
    LoadSettings();
    EXPECT_FALSE(AppSettings.MatchBlanks);
    EXPECT_TRUE(AppSettings.MatchPunct);
    EXPECT_FALSE(AppSettings.MatchPhone);
    EXPECT_TRUE(AppSettings.MatchEmail);
}

TEST_F(SettingsTest, HandEditedFile)
{
    // A comment line, a lowercase section name and values in unusual shapes; the load still reads
    // these keys, so the section is found in spite of its case.
    writeFile(file, "; my settings\n"
                    "[velloran]\n"
                    "AddrEmail=yes\n"
                    "AddrPhone=2\n"
                    "AddrDisplayName=\n"
                    "DateNote= 1 \n"
                    "Opp=0 please\n"
                    "AppFlag=all kinds\n"
                    "LogLevel=7\n"
                    "PadName=\"/with blanks/My DB.pad\"\n");
    LoadSettings();

    struct Case
    {
        const char* what;
        std::function<long()> field;
        long expected;
    };
    // The rules a number is read by: leading digits count and the rest is dropped, a flag is true
    // for any non-zero number, a value without digits reads as 0, an empty value or a missing key
    // takes the default, and LogLevel is kept even outside the log's range.
    const Case cases[] = {
        {"word without digits is false", [] { return AppSettings.AddrEmail; }, 0},
        {"2 is true", [] { return AppSettings.AddrPhone; }, 1},
        {"empty value takes the default", [] { return AppSettings.AddrDisplayName; }, 1},
        {"blanks around the value", [] { return AppSettings.DateNote; }, 1},
        {"digits then text", [] { return AppSettings.Opp; }, 0},
        {"AppFlag without digits", [] { return AppSettings.AppFlag; }, 0},
        {"LogLevel beyond the log's range", [] { return AppSettings.LogLevel; }, 7},
        {"missing key takes the default", [] { return AppSettings.OppNotes; }, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.field(), c.expected) << c.what;
    // The quotes around the value are not kept in the field.
    EXPECT_STREQ(AppSettings.PadName, "/with blanks/My DB.pad");

    SaveSettings();
    // The save writes the values as they were read: 7 as given, "all kinds" as 0, and 2 as 1.
    EXPECT_EQ(valueInFile("LogLevel"), "7");
    EXPECT_EQ(valueInFile("AppFlag"), "0");
    EXPECT_EQ(valueInFile("AddrPhone"), "1");
    // Values replaced where they stood.
    const std::string head = "; my settings\n[velloran]\nAddrEmail=0\nAddrPhone=1\nAddrDisplayName=1\n";
    EXPECT_EQ(testutil::readProfileFile(file).substr(0, head.size()), head);
}

TEST_F(SettingsTest, TextsAreCutToTheirFields)
{
    const std::string longPassword(70, 'p');
    // The Password text is 96 characters of Base64 for 70 bytes; each text is longer than the
    // field it is read into.
    writeFile(file, "[Velloran]\nPadName=" + std::string(300, 'd') + "\nUserName=" + std::string(100, 'u') +
                        "\nSavePassword=1\nPassword=" + base64(longPassword) + "\n");
    LoadSettings();
    // Each text keeps only as many leading bytes as its field holds with room for a terminator:
    // 255 here, 63 for the user name and the password.
    EXPECT_EQ(std::string(AppSettings.PadName), std::string(255, 'd'));
    EXPECT_EQ(std::string(AppSettings.UserName), std::string(63, 'u'));
    EXPECT_EQ(std::string(AppSettings.Password), std::string(63, 'p'));
}

TEST_F(SettingsTest, PasswordIsReadOnlyWhenSaved)
{
    struct Case
    {
        const char* what;
        const char* savePassword;
        std::string stored;
        const char* expected;
    };
    // The password is taken only when SavePassword reads as on; a missing flag takes its default
    // of off. In the damaged case the middle group of four invalid characters gives nothing, so
    // only the first and last groups reach the field.
    const Case cases[] = {
        {"saved", "1", base64("s3cret!"), "s3cret!"},
        {"stored but not to be saved", "0", base64("s3cret!"), ""},
        {"stored but flag missing", nullptr, base64("s3cret!"), ""},
        {"saved and empty", "1", "", ""},
        {"damaged group skipped", "1", "czNj!!!!ZXQh", "s3cet!"},
    };
    for (const Case& c : cases) {
        // The Password line comes before SavePassword, so the outcome does not depend on the order
        // of lines in the file.
        std::string text = "[Velloran]\nPassword=" + c.stored + "\n";
        if (c.savePassword)
            text += std::string("SavePassword=") + c.savePassword + "\n";
        writeFile(file, text);
        LoadSettings();
        EXPECT_STREQ(AppSettings.Password, c.expected) << c.what;
    }
}

// The file never holds the password: "Save Password" keeps it in the keyring (test_SavedPassword.cpp), and
// one an earlier version wrote into the file is gone from it at the next save, whatever the box.
TEST_F(SettingsTest, PasswordIsNeverWrittenToTheFile)
{
    struct Case
    {
        const char* what;
        bool savePassword;
        const char* password;
    };
    const Case cases[] = {
        {"saved", true, "s3cret!"},
        {"saved and empty", true, ""},
        {"not saved", false, "s3cret!"},
    };
    for (const Case& c : cases) {
        // Each case starts from the file an earlier version wrote with a saved password, longer
        // than any of the passwords typed here.
        writeFile(file, "[Velloran]\nSavePassword=1\nPassword=" + base64("a much longer password") + "\n");
        LoadSettings();
        AppSettings.SavePassword = c.savePassword;
        setText(AppSettings.Password, sizeof AppSettings.Password, c.password);
        SaveSettings();
        EXPECT_EQ(valueInFile("Password"), "") << c.what;
        EXPECT_EQ(valueInFile("SavePassword"), c.savePassword ? "1" : "0") << c.what;

        // This load reads only the file, which now holds an empty Password, so nothing comes back
        // even with the box ticked.
        LoadSettings();
        EXPECT_STREQ(AppSettings.Password, "") << c.what << ", after a restart";
    }
}

TEST_F(SettingsTest, UserNameIsKeptOnlyWhenSaveUserIsOn)
{
    for (const bool saveUser : {true, false}) {
        // Each pass starts from the file the previous pass left; the first pass reads a file that
        // does not exist yet and takes the defaults.
        LoadSettings();
        AppSettings.SaveUser = saveUser;
        setText(AppSettings.UserName, sizeof AppSettings.UserName, "Chris");
        SaveSettings();
        EXPECT_EQ(valueInFile("UserName"), saveUser ? "Chris" : "");

        // A name left in the file by hand is not taken while the flag is off.
        SettingsFile.WriteString(kSettingsSection, "UserName", "Chris");
        LoadSettings();
        EXPECT_STREQ(AppSettings.UserName, saveUser ? "Chris" : "");
    }
}

// The order of LoadSettings: the login first, the rules after it.
const char* const kReadOrder[] = {
    "PadName",        "UserName",        "SaveUser",        "SavePassword",    "Password",         "Opp",
    "OppNotes",       "AppFlag",         "CaseSensitive",   "AddrDisplayName", "AddrFirstName",    "AddrMiddleName",
    "AddrLastName",   "AddrCompanyName", "AddrDepartment",  "AddrTitle",       "AddrEmail",        "AddrPhone",
    "AddrAddress",    "AddrIM",          "AddrWebSite",     "AddrNote",        "DateSubject",      "DateLocation",
    "DateStartTime",  "DateEndTime",     "DateAllDayEvent", "DateRecur",       "DateNote",         "TaskSubject",
    "TaskImportance", "TaskDueDate",     "TaskNote",        "EnableDebug",     "LogLevel",         "MatchBlanks",
    "MatchPunct",     "MatchPhone",      "MatchEmail",      "FindSimilar",     "SimilarThreshold",
};

// Each key once in each order, the 35 of the first version first in both, and the defaults of a first
// start; each key backed by a field of its own.
TEST(SettingKeys, EveryKeyOnceInBothOrders)
{
    // SettingKeys lists the keys in read order; each entry's filePosition is its place in the
    // written order, and exactly one of text, flag or number points at its field.
    const std::span<const SettingKey> keys = SettingKeys();
    ASSERT_EQ(keys.size(), std::size(kReadOrder));
    ASSERT_EQ(keys.size(), kDefaultFile.size());
    std::vector<std::string> inFileOrder(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const SettingKey& key = keys[i];
        EXPECT_EQ(std::string(key.name), kReadOrder[i]) << "read as number " << i;
        ASSERT_LT(key.filePosition, keys.size()) << key.name;
        // No two keys may share a position, so the positions form a permutation of the written
        // order.
        EXPECT_TRUE(inFileOrder[key.filePosition].empty()) << key.name << " shares its place in the file";
        inFileOrder[key.filePosition] = key.name;
        // A key is among the first 35 read exactly when it is among the first 35 written, so the
        // keys of an older file keep their places ahead of the later ones.
        EXPECT_EQ(i < kFirstKeys, key.filePosition < kFirstKeys) << key.name;

        const std::string& defaultValue = kDefaultFile[key.filePosition].second;
        switch (key.type) {
        case SettingType::Text:
            EXPECT_TRUE(key.text && !key.flag && !key.number) << key.name;
            EXPECT_EQ(defaultValue, "") << key.name;
            break;
        case SettingType::Flag:
            EXPECT_TRUE(key.flag && !key.text && !key.number) << key.name;
            EXPECT_EQ(std::to_string(key.defaultValue), defaultValue) << key.name;
            break;
        case SettingType::Integer:
            EXPECT_TRUE(key.number && !key.text && !key.flag) << key.name;
            EXPECT_EQ(std::to_string(key.defaultValue), defaultValue) << key.name;
            break;
        }
        // Each key is compared with every earlier one; a null pointer never counts as shared
        // because each test first checks that the key's own pointer is set.
        for (std::size_t j = 0; j < i; ++j) {
            const SettingKey& other = keys[j];
            const bool sameField = (key.flag && key.flag == other.flag) || (key.number && key.number == other.number) ||
                                   (key.text && key.text == other.text);
            EXPECT_FALSE(sameField) << key.name << " and " << other.name;
        }
    }
    // Reading the permutation back gives the names in kDefaultFile's order, so written order and
    // defaults agree with the table.
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(inFileOrder[i], kDefaultFile[i].first) << "written as number " << i;
}

// What this version writes for a value off every default, byte for byte: the file a user already has
// must not change when nothing changed.
TEST_F(SettingsTest, FileOfEveryNonDefaultValueStaysByteForByte)
{
    const std::string expected = "[Velloran]\n"
                                 "AppFlag=5\nCaseSensitive=1\nAddrDisplayName=0\nAddrFirstName=1\nAddrMiddleName=0\n"
                                 "AddrLastName=1\nAddrCompanyName=1\nAddrDepartment=0\nAddrTitle=1\nAddrEmail=0\n"
                                 "AddrPhone=1\nAddrAddress=0\nAddrIM=1\nAddrWebSite=0\nAddrNote=1\nDateSubject=0\n"
                                 "DateLocation=1\nDateStartTime=0\nDateEndTime=1\nDateAllDayEvent=0\nDateRecur=1\n"
                                 "DateNote=0\nTaskSubject=0\nTaskImportance=1\nTaskDueDate=0\nTaskNote=1\n"
                                 "EnableDebug=1\nLogLevel=7\nPadName=/home/me/Databases/Main \xc3\xbc.pad\n"
                                 "UserName=Chris Miller\nSaveUser=1\nSavePassword=1\nPassword=\n"
                                 "Opp=0\nOppNotes=1\nMatchBlanks=1\nMatchPunct=0\nMatchPhone=1\nMatchEmail=0\n"
                                 "FindSimilar=1\nSimilarThreshold=65\n";
    // All fields start at zero and then a mix of flags is turned on, so neighbouring keys often
    // differ and a value written from the wrong field would change a byte.
    AppSettingsData& s = AppSettings;
    std::memset(&s, 0, sizeof s);
    // The path holds UTF-8 bytes that must be written and read back unchanged.
    setText(s.PadName, sizeof s.PadName, "/home/me/Databases/Main \xc3\xbc.pad");
    setText(s.UserName, sizeof s.UserName, "Chris Miller");
    s.SaveUser = s.SavePassword = true;
    s.OppNotes = true;
    s.AppFlag = 5;
    s.LogLevel = 7;
    s.SimilarThreshold = 65;
    for (bool* flag : {&s.CaseSensitive, &s.AddrFirstName, &s.AddrLastName, &s.AddrCompanyName, &s.AddrTitle,
                       &s.AddrPhone, &s.AddrIM, &s.AddrNote, &s.DateLocation, &s.DateEndTime, &s.DateRecur,
                       &s.TaskImportance, &s.TaskNote, &s.EnableDebug, &s.MatchBlanks, &s.MatchPhone, &s.FindSimilar})
        *flag = true;
    // A copy taken before the save, to compare against the fields the reload gives.
    const AppSettingsData saved = s;

    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(testutil::readProfileFile(file), expected);
    LoadSettings();
    EXPECT_TRUE(AppSettings == saved) << "every field comes back as it was written";
}

// Start-up of both front ends: with a data folder, its settings file, its debug log and no leftovers of
// ended processes. Without one, or for a second wizard, nothing is read, written or swept: no settings file
// of the program folder, no log in the working folder. A scan beside a running wizard leaves the wizard's
// parameter file alone.
TEST_F(SettingsTest, StartUpTakesTheDataFolderWhenThereIsOne)
{
    // StartUp changes the global debug log, so its folder, state and level are kept here and put
    // back at the end.
    const std::string logFolder = DebugLog.GetFolder();
    const bool logEnabled = DebugLog.IsEnabled();
    const int logLevel = DebugLog.GetLevel();
    // A plain file, so a path beneath it can never be a folder; the last case uses that for a base
    // without a data folder.
    writeFile(dir.file("not a folder"), "");
    const char separator = platform::kPathSeparator;
    const std::string dataFolder = dir.file("data") + separator + "corvane" + separator + "Velloran" + separator;
    // A temporary file left beside the settings file; StartUp must remove it only when it takes
    // the data folder.
    const std::string leftover = dataFolder + ".corvane.ini.2147483644.0.tmp";
    const std::string paramFile = dataFolder + "ACTAddrParam.dat";

    struct Case
    {
        const char* what;
        std::string base;
        StartUpRole role;
        bool otherWizard;
        StartUpResult expected;
        bool paramSwept;
    };
    const Case cases[] = {
        {"wizard", dir.file("data"), StartUpRole::Wizard, false, StartUpResult::Ready, true},
        {"scan", dir.file("data"), StartUpRole::Scan, false, StartUpResult::Ready, true},
        {"second wizard", dir.file("data"), StartUpRole::Wizard, true, StartUpResult::AlreadyRunning, false},
        {"scan beside a wizard", dir.file("data"), StartUpRole::Scan, true, StartUpResult::Ready, false},
        {"no data folder", dir.file("not a folder") + separator + "data", StartUpRole::Wizard, false,
         StartUpResult::NoDataFolder, false},
    };
    // Made as the program makes it, for us alone.
    platform::setUserFoldersForTesting(dir.file("data"), dir.file("Documents"));
    char made[260] = "";
    // The folder is made from the test's base before any case, so each case can compare paths
    // against it.
    ASSERT_TRUE(GetDataFolder(made));
    ASSERT_EQ(std::string(made), dataFolder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Releases any lock the previous case's StartUp took, so each case starts with the data
        // folder unlocked.
        UnlockDataFolder();
        // Stands for another running wizard; it holds the lock only when taken and lets go at the
        // end of each pass.
        platform::FileLock wizard;
        if (c.otherWizard) {
            ASSERT_EQ(wizard.take(dataFolder + "velloran.lock"), platform::LockResult::Taken);
        }
        // Each source has its own values: 2 from the data folder's file, 4 from the fixture's file
        // and 9 in memory, so the result shows which one StartUp read, if any.
        writeFile(dataFolder + "corvane.ini", "[Velloran]\nEnableDebug=1\nLogLevel=1\nAppFlag=2\n");
        writeFile(leftover, "password");
        writeFile(paramFile, "password");
        writeFile(file, "[Velloran]\nAppFlag=4\n");
        SettingsFile.SetPath(file.c_str());
        AppSettings.AppFlag = 9;
        DebugLog.SetFolder("unchanged");
        DebugLog.SetEnabled(false);
        DebugLog.SetLevel(0);
        platform::setUserFoldersForTesting(c.base, dir.file("Documents"));

        EXPECT_EQ(StartUp(c.role), c.expected);
        // The folder override is cleared straight after the call so it cannot leak into later
        // tests.
        platform::setUserFoldersForTesting("", "");
        const bool ready = c.expected == StartUpResult::Ready;
        EXPECT_EQ(std::string(SettingsFile.GetPath()), ready ? dataFolder + "corvane.ini" : file);
        EXPECT_EQ(AppSettings.AppFlag, ready ? 2 : 9);
        EXPECT_EQ(DebugLog.GetFolder(), ready ? dataFolder : "unchanged");
        EXPECT_EQ(DebugLog.IsEnabled(), ready);
        EXPECT_EQ(DebugLog.GetLevel(), ready ? 1 : 0);
        // Leftovers are swept only when StartUp is ready, never for a second wizard or without a
        // data folder.
        EXPECT_EQ(platform::pathExists(leftover), !ready);
        EXPECT_EQ(platform::pathExists(paramFile), !c.paramSwept);
    }
    UnlockDataFolder();
    DebugLog.SetFolder(logFolder.c_str());
    DebugLog.SetEnabled(logEnabled);
    DebugLog.SetLevel(logLevel);
}

TEST(Base64, Rfc4648Vectors)
{
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        char text[16];
        std::memset(text, '#', sizeof text);
        // Encoding returns true only when there were bytes to encode; the '#' fill shows exactly
        // the encoded length is written.
        EXPECT_EQ(Base64Encode(reinterpret_cast<const unsigned char*>(plain.data()), text, plain.size()),
                  !plain.empty());
        EXPECT_EQ(std::string(text, encoded.size()), encoded);
        EXPECT_EQ(text[encoded.size()], '#') << "no terminator written";

        unsigned char bytes[16];
        std::size_t count = 99;
        // Count starts at 99 so a decode that left it alone would fail; the empty vector needs a
        // count of 0 for the string to match.
        EXPECT_EQ(Base64Decode(encoded.c_str(), bytes, sizeof bytes, &count), !plain.empty());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), count), plain) << encoded;
    }
    // A null source with a non-zero length returns false.
    EXPECT_FALSE(Base64Encode(nullptr, nullptr, 3));
}

TEST(Base64, DecodeSkipsBadCharactersGroupByGroup)
{
    struct Case
    {
        const char* what;
        const char* text;
        const char* expected;
    };
    // A bad first or second character, or a pad there, drops its group; a bad third character
    // keeps one byte and a bad fourth keeps two. A short last group of three or two characters
    // gives two or one bytes, one of one character gives none. For example, "Zm*v" gives only "f",
    // so the text reads "foofbar".
    const Case cases[] = {
        {"bad first character: group gives nothing", "Zm9v*m9vYmFy", "foobar"},
        {"bad second character: group gives nothing", "Zm9vZ*9vYmFy", "foobar"},
        {"bad third character: one byte", "Zm9vZm*vYmFy", "foofbar"},
        {"bad fourth character: two bytes", "Zm9vZm9*YmFy", "foofobar"},
        {"pad at the start of a group", "=m9vYmFy", "bar"},
        {"pad as second character", "Z=9vYmFy", "bar"},
        {"incomplete group of three", "Zm9vYmE", "fooba"},
        {"incomplete group of two", "Zm9vYg", "foob"},
        {"incomplete group of one", "Zm9vY", "foo"},
        {"nothing valid", "****", ""},
    };
    for (const Case& c : cases) {
        // An exact-size copy lets the address sanitizer catch a read past the terminator.
        const std::size_t length = std::strlen(c.text);
        // Exact-size heap copy so a read past the terminator is outside the allocation.
        auto text = std::make_unique<char[]>(length + 1);
        std::memcpy(text.get(), c.text, length + 1);
        unsigned char bytes[16];
        std::size_t count = 99;
        // Decoding returns true exactly when at least one byte came out.
        EXPECT_EQ(Base64Decode(text.get(), bytes, sizeof bytes, &count), *c.expected != '\0') << c.what;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), count), c.expected) << c.what;
    }
}

TEST(Base64, DecodeStopsAtCapacity)
{
    // Capacity 0 writes nothing and returns false; capacity 4 cuts the second group after one
    // byte, giving "foob".
    for (const std::size_t capacity : {0, 1, 4, 6}) {
        unsigned char bytes[8];
        std::memset(bytes, 0xEE, sizeof bytes);
        std::size_t count = 99;
        EXPECT_EQ(Base64Decode("Zm9vYmFy", bytes, capacity, &count), capacity > 0);
        EXPECT_EQ(count, capacity);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), count), std::string("foobar").substr(0, capacity));
        // The byte just past capacity keeps its 0xEE fill, so the decode never writes beyond the
        // capacity it is given.
        EXPECT_EQ(bytes[capacity], 0xEE) << "nothing written past capacity " << capacity;
    }
}
