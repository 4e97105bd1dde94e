/*
 * Writes one deletion backup. BackupRootFolder names the common root, and Create makes a new
 * owner-only folder under it, named after the local time, and remembers that folder. WriteRecords
 * writes a restore CSV for each kind that has records and then deletions.csv. WriteDeletions
 * rewrites deletions.csv alone, and WriteLog writes log.txt. Every path starts with the folder
 * that Create recorded, so Create must succeed before any write.
 */
#include "core/DeletionBackup.h"

#include "core/RestoreCsv.h"
#include "platform/Platform.h"
#include "platform/SaveFile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr const char* kRootName = "Velloran Backups";
// Create tries the bare time name first, then " (2)" up to " (100)". A second backup within the
// same second takes the next free suffix.
constexpr int kMaxSameSecond = 100;

// Creates the folder and every missing folder above it, each owner-only; the documents folder itself may
// not exist yet (on Linux nothing makes ~/Documents).
bool EnsureFolders(const std::string& path)
{
    // The error_code keeps is_directory from throwing. A failed check counts as "not a folder",
    // and the code goes on to create it.
    std::error_code ec;
    if (std::filesystem::is_directory(platform::fsPath(path), ec))
        return true;
    // Ensures the parent first by cutting off the last component. For "/home/u/Documents/B" it
    // ensures "/home/u/Documents", then climbs until a folder exists. The check last > 0 keeps
    // "/x" from recursing on an empty string.
    const std::size_t last = path.find_last_of(platform::kPathSeparators);
    if (last != std::string::npos && last > 0 && !EnsureFolders(path.substr(0, last)))
        return false;
    // The second check accepts a folder that appeared although createPrivateFolder reported
    // failure.
    return platform::createPrivateFolder(path) || std::filesystem::is_directory(platform::fsPath(path), ec);
}

// Searches the table by name. It returns null when there is no "RecordID" field, and then the id
// columns are left empty.
const FieldDesc* RecordIdField(const FieldTable& table)
{
    for (std::size_t i = 0; i < table.count; ++i)
        if (std::strcmp(table.fields[i].name, "RecordID") == 0)
            return &table.fields[i];
    return nullptr;
}

std::string RecordIdOf(const void* record, const FieldDesc* idField)
{
    if (!record || !idField)
        return std::string();
    return CsvField(StoredTextUtf8(RecordText(record, *idField)));
}

bool Fail(std::string& error, const std::string& path)
{
    error = "The file " + path + " cannot be written.";
    return false;
}

} // namespace

std::string BackupRootFolder(const std::string& documentsFolder)
{
    return documentsFolder + platform::kPathSeparator + kRootName;
}

bool DeletionBackup::Create(const std::string& root, std::string& error)
{
    // Cleared first so that a failed Create leaves Folder() empty instead of naming an earlier
    // backup.
    m_folder.clear();
    if (!EnsureFolders(root)) {
        error = "The folder " + root + " cannot be created.";
        return false;
    }
    const platform::LocalTime now = platform::localTime();
    char name[64];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d %02d-%02d-%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    for (int n = 1; n <= kMaxSameSecond; ++n) {
        std::string folder = root + platform::kPathSeparator + name;
        if (n > 1)
            folder += " (" + std::to_string(n) + ")";
        if (platform::createPrivateFolder(folder)) {
            m_folder = folder + platform::kPathSeparator;
            return true;
        }
        // The create failed although the name is free. Another suffix would fail for the same
        // reason, so the loop stops.
        if (!platform::pathExists(folder))
            break;
    }
    error = "No new folder can be created in " + root + ".";
    return false;
}

bool DeletionBackup::WriteRecords(const std::vector<BackupKind>& kinds, std::string& error) const
{
    for (const BackupKind& kind : kinds) {
        // A kind without records gets no file of its own, and it adds no rows to deletions.csv
        // either.
        if (kind.records.empty())
            continue;
        const std::string path = m_folder + kind.kindWord + ".csv";
        if (!WriteRestoreCsv(path, kind))
            return Fail(error, path);
    }
    return WriteDeletions(kinds, error);
}

bool DeletionBackup::WriteDeletions(const std::vector<BackupKind>& kinds, std::string& error) const
{
    const std::string path = m_folder + "deletions.csv";
    platform::SaveFile deletions(path);
    // Success depends on Open, the header row and Commit. The result of each row's Write is not
    // checked.
    if (!deletions.Open() || !deletions.Write("kind,record_id,kept_record_id,outcome,reason\n"))
        return Fail(error, path);
    std::string line;
    for (const BackupKind& kind : kinds) {
        const FieldDesc* idField = RecordIdField(*kind.fields);
        for (const BackupRecord& entry : kind.records) {
            // Each row holds the kind word, the record's id, the id of the record that stays
            // (empty when kept is null), the outcome quoted by CsvField and the reason quoted by
            // CsvTextField.
            line = std::string(kind.kindWord) + ',' + RecordIdOf(entry.record, idField) + ',' +
                   RecordIdOf(entry.kept, idField) + ',' + CsvField(entry.outcome) + ',' + CsvTextField(entry.reason) +
                   '\n';
            deletions.Write(line);
        }
    }
    if (!deletions.Commit())
        return Fail(error, path);
    return true;
}

bool DeletionBackup::WriteLog(std::string_view utf8Text, std::string& error) const
{
    const std::string path = m_folder + "log.txt";
    if (!platform::SaveWholeFile(path, utf8Text))
        return Fail(error, path);
    return true;
}
