#pragma once

// The copy of every record a cleaning run is about to delete, written before anything is handed to the
// helpers, in a folder of its own under the user's documents folder (owner-only):
//   deletions.csv   kind,record_id,kept_record_id,outcome,reason: each record, the Record ID of the one
//                   that stays (the first three columns and kind words of velloran-scan --csv), and
//                   what became of it: written with every outcome "unknown" before anything is handed
//                   to the helpers, so that a run that never ends leaves it so, and again once the
//                   outcomes are known; the reason, a helper's text, as CsvTextField writes it;
//   <kind>.csv      every field of each record, what a user imports back into the CRM (RestoreCsv.h);
//   log.txt         the cleaning page's log, written when the run ends.

#include "core/BackupKind.h"

#include <string>
#include <string_view>
#include <vector>

// "<documents>/Velloran Backups": the folder of every backup.
std::string BackupRootFolder(const std::string& documentsFolder);

class DeletionBackup
{
public:
    // Creates a new folder under `root` named after the local time ("yyyy-MM-dd HH-mm-ss", followed by
    // " (2)", " (3)" ... when that name is taken; an existing folder is never reused), and `root` itself
    // with every missing folder above it. False with a reason in `error`.
    bool Create(const std::string& root, std::string& error);
    // Ends in the separator; empty before Create.
    const std::string& Folder() const { return m_folder; }

    // The CSV of each kind with records, then deletions.csv. False with a reason when any file could not
    // be written whole.
    bool WriteRecords(const std::vector<BackupKind>& kinds, std::string& error) const;
    // deletions.csv alone, replaced whole.
    bool WriteDeletions(const std::vector<BackupKind>& kinds, std::string& error) const;
    bool WriteLog(std::string_view utf8Text, std::string& error) const;

private:
    std::string m_folder;
};
