#pragma once

// The program's settings: AppSettingsData, one field per key of the settings file; the table of those
// keys that reading and writing both follow; AppSettings, the one value the program runs on, and
// SettingsFile, where it is kept. Windows edit a copy of AppSettings and hand it back whole.

#include "misc/CxIniUtil.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Every setting of the program, one field per key of the settings file.
struct AppSettingsData
{
    char PadName[256];
    char UserName[64];
    bool SaveUser;
    bool SavePassword;
    char Password[64];
    bool Opp;
    bool OppNotes;
    std::int32_t AppFlag;
    bool CaseSensitive;
    bool AddrDisplayName;
    bool AddrFirstName;
    bool AddrMiddleName;
    bool AddrLastName;
    bool AddrCompanyName;
    bool AddrDepartment;
    bool AddrTitle;
    bool AddrEmail;
    bool AddrPhone;
    bool AddrAddress;
    bool AddrIM;
    bool AddrWebSite;
    bool AddrNote;
    bool DateSubject;
    bool DateLocation;
    bool DateStartTime;
    bool DateEndTime;
    bool DateAllDayEvent;
    bool DateRecur;
    bool DateNote;
    bool TaskSubject;
    bool TaskImportance;
    bool TaskDueDate;
    bool TaskNote;
    bool EnableDebug;
    std::int32_t LogLevel;
    // "Also count as equal": how texts compare under the rules above, each off unless switched on.
    bool MatchBlanks;
    bool MatchPunct;
    bool MatchPhone;
    bool MatchEmail;
    // The similar-records pass: off unless switched on; a pair is listed from this score (1 to 100) up.
    bool FindSimilar;
    std::int32_t SimilarThreshold;

    // Every byte of the texts counts, so an edited copy equals its original only when nothing changed.
    bool operator==(const AppSettingsData&) const = default;
};

// The record kinds chosen in AppFlag.
enum AppKindFlag : std::int32_t
{
    KIND_ADDR = 1,
    KIND_DATE = 2,
    KIND_TASK = 4,
    KIND_NOTE = 8,
};

extern AppSettingsData AppSettings;
// The settings file: "corvane.ini" in the program folder until start-up points it at the data folder.
extern CxIniUtil SettingsFile;

constexpr const char* kSettingsSection = "Velloran";
constexpr const char* kSettingsFileName = "corvane.ini";

enum class SettingType
{
    Text,
    Flag,    // "1" or "0"
    Integer, // decimal
};

// How a text key's value in the file relates to its field.
enum class TextForm
{
    Plain,
    Path, // kept in UTF-8; a file of an earlier version holds it in the local encoding
    // Read as an earlier version wrote it (the field's bytes in Base64, from at most 255 characters) and
    // written empty: the value is kept elsewhere now.
    MovedBase64,
};

// One key of the settings file and the field of AppSettingsData behind it.
struct SettingKey
{
    const char* name;
    SettingType type;
    // Where SaveSettings writes the key: a new file lists the keys in this order.
    std::size_t filePosition;
    // Of a flag 0 or 1; of a text none (empty).
    std::int32_t defaultValue = 0;
    bool AppSettingsData::*flag = nullptr;
    std::int32_t AppSettingsData::*number = nullptr;
    std::span<char> (*text)(AppSettingsData&) = nullptr;
    TextForm form = TextForm::Plain;
    // A text kept only while this flag is on: empty after reading and written empty while it is off.
    bool AppSettingsData::*keptWhile = nullptr;
};

// The keys of the first version; those added later follow them in both orders, so that a file of any
// version reads.
constexpr std::size_t kFirstSettingKeys = 35;

// The score a similar pair needs when the file holds none or one out of range.
constexpr std::int32_t kDefaultSimilarThreshold = 95;

// Every key, in the order LoadSettings reads them.
std::span<const SettingKey> SettingKeys();

// The file's keys only: the scan and the tests read no keyring. A password found in the file (as an earlier
// version kept it there) is read all the same, so that the user keeps it until it moves to the keyring.
void LoadSettings();
// Every key in one atomic write; false, with the file as it was, when it cannot be written. "Save Password"
// keeps the password in the system's keyring, never in the file, whose Password key is written empty: with
// the box ticked the password goes to the keyring first (one the file still held moves there), with it
// unticked the keyring's copy goes. Where no keyring answers nothing is kept, and the debug log says why.
bool SaveSettings();

// What the keyring said when the wizard started.
enum class PasswordKeyring
{
    NotAsked,
    Answers,
    // No keyring answered: "Save Password" cannot keep anything.
    Absent,
};
struct SavedPasswordStart
{
    PasswordKeyring keyring = PasswordKeyring::NotAsked;
    // Why no keyring answered, or why the saved password could not be read.
    std::string failure;
    // The keyring answered but did not give the saved password (locked and not unlocked, say): an empty
    // password then does not erase it.
    bool unread = false;
};
// The wizard's start, after LoadSettings: asks whether a keyring answers and, with "Save Password" on and no
// password in the file, reads the password from it.
void LoadSavedPassword();
const SavedPasswordStart& SavedPasswordAtStart();

// Makes `settings` the program's settings, what a window does with its copy on OK, and has the debug log
// follow them at once.
void ApplySettings(const AppSettingsData& settings);
