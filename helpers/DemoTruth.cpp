/*
 * Scores a listing of duplicates against the people table of a demo database. Each contact's
 * record id is mapped to its person, and every contact after a person's first counts as one
 * duplicate that should be listed. A listed row is right only when both of its records are known
 * contacts of the same person. Ticked rows whose records differ in person are counted apart.
 */
#include "DemoTruth.h"

#include "HelperDb.h"

#include <sqlite3.h>

#include <unordered_map>

namespace helper {

bool ScoreAgainstTruth(const std::string& databasePath, const std::vector<ListedDuplicate>& listed, TruthScore& score,
                       std::string& error)
{
    score = TruthScore();
    Database db;
    Statement people(db);
    if (!db.Open(databasePath, SQLITE_OPEN_READONLY) ||
        !people.Prepare("SELECT record_id, person FROM people WHERE kind = 'contacts'")) {
        error = db.Error();
        return false;
    }
    // personOf maps a record id to its person, and records counts contacts per person.
    std::unordered_map<std::string, sqlite3_int64> personOf;
    std::unordered_map<sqlite3_int64, std::size_t> records;
    int step = SQLITE_ROW;
    while ((step = people.Step()) == SQLITE_ROW) {
        const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(people.get(), 0));
        const sqlite3_int64 person = sqlite3_column_int64(people.get(), 1);
        // A NULL id is stored as an empty string; a repeated id keeps its first person, because
        // emplace does not overwrite.
        personOf.emplace(id ? id : "", person);
        ++records[person];
    }
    // An empty people table means the database carries no truth to score against, so it is an
    // error rather than a perfect score.
    if (step != SQLITE_DONE || personOf.empty()) {
        error = step != SQLITE_DONE ? db.Error() : "the database records no people";
        return false;
    }
    // A person with 3 contacts adds 2 here, and a person with 1 contact adds 0.
    for (const auto& [person, count] : records)
        score.duplicates += count - 1;
    for (const ListedDuplicate& row : listed) {
        const auto record = personOf.find(row.record);
        const auto kept = personOf.find(row.kept);
        // A record missing from people, such as a non-contact id, makes the row wrong.
        const bool right = record != personOf.end() && kept != personOf.end() && record->second == kept->second;
        ++score.listed;
        score.listedRight += right ? 1 : 0;
        score.ticked += row.ticked ? 1 : 0;
        score.tickedWrong += row.ticked && !right ? 1 : 0;
    }
    return true;
}

} // namespace helper
