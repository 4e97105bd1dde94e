#include "core/Settings.h"

#include "core/Base64.h"
#include "misc/CxDebugUtil.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

AppSettingsData AppSettings{};
CxIniUtil SettingsFile(nullptr, kSettingsFileName);

namespace {

template <auto Field> std::span<char> textField(AppSettingsData& s)
{
    return s.*Field;
}

constexpr SettingKey Text(const char* name, std::size_t filePosition, std::span<char> (*field)(AppSettingsData&),
                          TextForm form = TextForm::Plain, bool AppSettingsData::*keptWhile = nullptr)
{
    return {.name = name,
            .type = SettingType::Text,
            .filePosition = filePosition,
            .text = field,
            .form = form,
            .keptWhile = keptWhile};
}

constexpr SettingKey Flag(const char* name, std::size_t filePosition, bool AppSettingsData::*field, bool defaultValue)
{
    return {.name = name,
            .type = SettingType::Flag,
            .filePosition = filePosition,
            .defaultValue = defaultValue ? 1 : 0,
            .flag = field};
}

constexpr SettingKey Integer(const char* name, std::size_t filePosition, std::int32_t AppSettingsData::*field,
                             std::int32_t defaultValue)
{
    return {.name = name,
            .type = SettingType::Integer,
            .filePosition = filePosition,
            .defaultValue = defaultValue,
            .number = field};
}

using S = AppSettingsData;

// In reading order. The file order puts the rules first and the login after them.
constexpr SettingKey kSettingKeys[] = {
    Text("PadName", 28, textField<&S::PadName>, TextForm::Path),
    Text("UserName", 29, textField<&S::UserName>, TextForm::Plain, &S::SaveUser),
    Flag("SaveUser", 30, &S::SaveUser, true),
    Flag("SavePassword", 31, &S::SavePassword, false),
    Text("Password", 32, textField<&S::Password>, TextForm::MovedBase64, &S::SavePassword),
    Flag("Opp", 33, &S::Opp, true),
    Flag("OppNotes", 34, &S::OppNotes, true),
    Integer("AppFlag", 0, &S::AppFlag, KIND_ADDR | KIND_DATE | KIND_TASK | KIND_NOTE),
    Flag("CaseSensitive", 1, &S::CaseSensitive, false),
    Flag("AddrDisplayName", 2, &S::AddrDisplayName, true),
    Flag("AddrFirstName", 3, &S::AddrFirstName, true),
    Flag("AddrMiddleName", 4, &S::AddrMiddleName, true),
    Flag("AddrLastName", 5, &S::AddrLastName, true),
    Flag("AddrCompanyName", 6, &S::AddrCompanyName, false),
    Flag("AddrDepartment", 7, &S::AddrDepartment, false),
    Flag("AddrTitle", 8, &S::AddrTitle, false),
    Flag("AddrEmail", 9, &S::AddrEmail, true),
    Flag("AddrPhone", 10, &S::AddrPhone, false),
    Flag("AddrAddress", 11, &S::AddrAddress, false),
    Flag("AddrIM", 12, &S::AddrIM, false),
    Flag("AddrWebSite", 13, &S::AddrWebSite, false),
    Flag("AddrNote", 14, &S::AddrNote, false),
    Flag("DateSubject", 15, &S::DateSubject, true),
    Flag("DateLocation", 16, &S::DateLocation, false),
    Flag("DateStartTime", 17, &S::DateStartTime, true),
    Flag("DateEndTime", 18, &S::DateEndTime, true),
    Flag("DateAllDayEvent", 19, &S::DateAllDayEvent, true),
    Flag("DateRecur", 20, &S::DateRecur, false),
    Flag("DateNote", 21, &S::DateNote, false),
    Flag("TaskSubject", 22, &S::TaskSubject, true),
    Flag("TaskImportance", 23, &S::TaskImportance, true),
    Flag("TaskDueDate", 24, &S::TaskDueDate, true),
    Flag("TaskNote", 25, &S::TaskNote, false),
    Flag("EnableDebug", 26, &S::EnableDebug, false),
    Integer("LogLevel", 27, &S::LogLevel, 3),
    // Added after the first 35: a file written before them reads with them off.
    Flag("MatchBlanks", 35, &S::MatchBlanks, false),
    Flag("MatchPunct", 36, &S::MatchPunct, false),
    Flag("MatchPhone", 37, &S::MatchPhone, false),
    Flag("MatchEmail", 38, &S::MatchEmail, false),
    Flag("FindSimilar", 39, &S::FindSimilar, false),
    Integer("SimilarThreshold", 40, &S::SimilarThreshold, kDefaultSimilarThreshold),
};
constexpr std::size_t kKeyCount = std::size(kSettingKeys);

// A slip in the positions would drop one key from the file and write another twice.
constexpr bool filePositionsArePermutation()
{
    std::array<bool, kKeyCount> taken{};
    for (const SettingKey& key : kSettingKeys) {
        if (key.filePosition >= kKeyCount || taken[key.filePosition])
            return false;
        taken[key.filePosition] = true;
    }
    return true;
}
static_assert(filePositionsArePermutation());

bool IsUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// A field's text, never reading past the field even when it lacks a terminator.
std::string fieldText(std::span<const char> field)
{
    return std::string(field.data(), strnlen(field.data(), field.size() - 1));
}

void readText(const SettingKey& key, std::span<char> field)
{
    switch (key.form) {
    case TextForm::Plain:
        SettingsFile.ReadString(kSettingsSection, key.name, field.data(), field.size(), "");
        break;
    case TextForm::Path:
        SettingsFile.ReadString(kSettingsSection, key.name, field.data(), field.size(), "");
        if (!IsUtf8(field.data()))
            std::snprintf(field.data(), field.size(), "%s", platform::pathFromLocalText(field.data()).c_str());
        break;
    case TextForm::MovedBase64: {
        char stored[256];
        SettingsFile.ReadString(kSettingsSection, key.name, stored, sizeof stored, "");
        // The field keeps what fits, with room for its terminator.
        Base64Decode(stored, reinterpret_cast<unsigned char*>(field.data()), field.size() - 1);
        break;
    }
    }
}

std::string storedText(const SettingKey& key, std::span<const char> field)
{
    return key.form == TextForm::MovedBase64 ? std::string() : fieldText(field);
}

std::string storedValue(const SettingKey& key, AppSettingsData& s)
{
    switch (key.type) {
    case SettingType::Flag:
        return s.*key.flag ? "1" : "0";
    case SettingType::Integer:
        return std::to_string(s.*key.number);
    case SettingType::Text:
        if (key.keptWhile && !(s.*key.keptWhile))
            return {};
        return storedText(key, key.text(s));
    }
    return {};
}

// SavePassword as the file had it: unticking the box removes the keyring's copy, and only then, so that a user
// who never saves the password never has the keyring asked at the close.
bool g_savedWhenLoaded = false;
SavedPasswordStart g_start;

// One password per settings file, found by the file's path: the data folder's file has its own, and a
// second data folder (a test's, say) never touches it.
std::string SecretName()
{
    return SettingsFile.GetPath();
}

std::string SecretLabel(const AppSettingsData& s)
{
    const std::string pad = fieldText(s.PadName);
    return pad.empty() ? std::string("Velloran: ACT! password") : "Velloran: ACT! password for " + pad;
}

// The login the password belongs to, for the keyring's own window; none while the user name is not kept.
std::string SecretAccount(const AppSettingsData& s)
{
    if (!s.SaveUser)
        return {};
    const std::string name = platform::pathFromLocalText(fieldText(s.UserName));
    return IsUtf8(name) ? name : std::string();
}

// The keyring's part of a save: what SaveSettings documents.
void KeepPasswordInKeyring(const AppSettingsData& s)
{
    if (g_start.keyring == PasswordKeyring::Absent) {
        if (s.SavePassword)
            DEBUG_LOG(1, "The password is not saved: no keyring answered at the start (%s).", g_start.failure.c_str());
        return;
    }
    std::string password = fieldText(s.Password);
    std::string failure;
    platform::SecretAnswer answer = platform::SecretAnswer::Done;
    const char* what = "";
    if (s.SavePassword && !password.empty()) {
        what = "saved in";
        answer = platform::writeSecret(SecretName(), SecretLabel(s), SecretAccount(s), password, failure);
    } else if ((s.SavePassword && !g_start.unread) || (!s.SavePassword && g_savedWhenLoaded)) {
        // Cleared or no longer to be saved. A password the keyring did not give at the start stays there.
        what = "removed from";
        answer = platform::eraseSecret(SecretName(), failure);
    }
    platform::secureClear(password);
    if (answer != platform::SecretAnswer::Done)
        DEBUG_LOG(0, "The password could not be %s %s: %s", what, platform::kSecretStoreWords, failure.c_str());
}

} // namespace

std::span<const SettingKey> SettingKeys()
{
    return kSettingKeys;
}

void LoadSettings()
{
    AppSettingsData& s = AppSettings;
    std::memset(&s, 0, sizeof s);
    for (const SettingKey& key : kSettingKeys) {
        switch (key.type) {
        case SettingType::Flag:
            s.*key.flag = SettingsFile.ReadBool(kSettingsSection, key.name, key.defaultValue != 0);
            break;
        case SettingType::Integer:
            s.*key.number = SettingsFile.ReadInt(kSettingsSection, key.name, key.defaultValue);
            break;
        case SettingType::Text:
            readText(key, key.text(s));
            break;
        }
    }
    // The file may list a text before or after its flag; either way it is not kept while the flag is off.
    for (const SettingKey& key : kSettingKeys)
        if (key.keptWhile && !(s.*key.keptWhile)) {
            const std::span<char> field = key.text(s);
            std::memset(field.data(), 0, field.size());
        }
    g_savedWhenLoaded = s.SavePassword;
    g_start = {};
}

void LoadSavedPassword()
{
    g_start = {};
    std::string failure;
    if (platform::secretStoreAnswers(failure) != platform::SecretAnswer::Done) {
        g_start.keyring = PasswordKeyring::Absent;
        g_start.failure = failure;
        DEBUG_LOG(1, "No keyring answers, so no password can be saved: %s", failure.c_str());
        return;
    }
    g_start.keyring = PasswordKeyring::Answers;
    AppSettingsData& s = AppSettings;
    // A password the file still holds is the user's; it moves to the keyring at the next save.
    if (!s.SavePassword || s.Password[0] != '\0')
        return;
    std::string password;
    switch (platform::readSecret(SecretName(), password, failure)) {
    case platform::SecretAnswer::Done:
        std::snprintf(s.Password, sizeof s.Password, "%.*s", static_cast<int>(sizeof s.Password - 1), password.c_str());
        break;
    case platform::SecretAnswer::NotFound:
        break;
    case platform::SecretAnswer::NoKeyring:
    case platform::SecretAnswer::Failed:
        g_start.unread = true;
        g_start.failure = failure;
        DEBUG_LOG(0, "The saved password could not be read from %s: %s", platform::kSecretStoreWords, failure.c_str());
        break;
    }
    platform::secureClear(password);
}

const SavedPasswordStart& SavedPasswordAtStart()
{
    return g_start;
}

bool SaveSettings()
{
    // A copy: the table reaches the texts through a writable view.
    AppSettingsData s = AppSettings;
    // The keyring first: a password the file still holds is gone from it once the file below is written.
    KeepPasswordInKeyring(s);
    std::array<const SettingKey*, kKeyCount> inFileOrder{};
    for (const SettingKey& key : kSettingKeys)
        inFileOrder[key.filePosition] = &key;

    // All keys in one write: a disk that fails halfway leaves the file as it was, not half old and half new.
    std::vector<std::pair<const char*, std::string>> keys;
    keys.reserve(kKeyCount);
    for (const SettingKey* key : inFileOrder)
        keys.emplace_back(key->name, storedValue(*key, s));

    std::vector<platform::ProfileEntry> entries;
    entries.reserve(keys.size());
    for (const auto& [key, value] : keys) {
        // A text with a line break cannot be a value; that key keeps what it had, the others are written.
        if (value.find_first_of("\r\n") == std::string::npos)
            entries.push_back({key, value.c_str()});
    }
    return platform::writeProfileStrings(kSettingsSection, entries.data(), entries.size(), SettingsFile.GetPath());
}

void ApplySettings(const AppSettingsData& settings)
{
    AppSettings = settings;
    DebugLog.SetEnabled(AppSettings.EnableDebug);
    DebugLog.SetLevel(AppSettings.LogLevel);
}
