#pragma once

// The records of one kind that a backup holds, as both of its writers take them: deletions.csv
// (DeletionBackup.h) and the kind's own file (RestoreCsv.h); and how both write a field.

#include "ACT/ACTRecords.h"

#include <string>
#include <string_view>
#include <vector>

// One RFC 4180 field: quoted when it holds a comma, a double quote or a line break.
std::string CsvField(std::string_view text);

// One field of a text a user or a helper wrote (a record's field, a helper's reason), which a spreadsheet
// must show as text and never run as a formula: a text that begins with =, +, -, @, a tab or a carriage
// return, or with apostrophes followed by one of those, is written with one apostrophe more in front
// ("'=1+1", "''=1+1"); every other text as CsvField writes it.
std::string CsvTextField(std::string_view text);
// The text a restore takes from such a field once its CSV quoting is read: CsvTextField's apostrophe
// taken off again, and nothing else.
std::string TextOfCsvTextField(std::string_view value);

// A record's text, stored in the system's single-byte encoding, as UTF-8.
std::string StoredTextUtf8(std::string_view text);

struct BackupRecord
{
    BackupRecord(const void* record, const void* kept, const char* outcome = "unknown", std::string_view reason = {})
        : record(record), kept(kept), outcome(outcome), reason(reason)
    {
    }

    const void* record;
    const void* kept;        // the record of its group that stays, or null when none does
    const char* outcome;     // deleted, not deleted or unknown
    std::string_view reason; // why it was not deleted, or why nobody knows; UTF-8, as all our own words
};

struct BackupKind
{
    const char* kindWord; // contacts, calendar, tasks, notes: also names the kind's file
    const FieldTable* fields;
    std::vector<BackupRecord> records;
};
