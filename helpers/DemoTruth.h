#pragma once

// How well a listing of duplicates meets the truth a demo database records: the person each contact
// belongs to (table people). Used by the tests and benchmarks that measure the similar-records pass.

#include <cstddef>
#include <string>
#include <vector>

namespace helper {

// One listed record and the record that stays for it, as velloran-scan --csv prints them.
struct ListedDuplicate
{
    std::string record;
    std::string kept;
    bool ticked = false;
};

struct TruthScore
{
    std::size_t duplicates = 0;  // contacts of a person that has an earlier contact: what should be listed
    std::size_t listed = 0;      // listed records
    std::size_t listedRight = 0; // listed under a record of the same person
    std::size_t ticked = 0;      // listed and ticked
    std::size_t tickedWrong = 0; // ticked under a record of another person: a person who would go

    double Recall() const { return duplicates ? double(listedRight) / double(duplicates) : 1.0; }
    double Precision() const { return listed ? double(listedRight) / double(listed) : 1.0; }
};

// The contacts of the database at `databasePath` against `listed`. False, with `error`, when the
// database cannot be read or holds no truth.
bool ScoreAgainstTruth(const std::string& databasePath, const std::vector<ListedDuplicate>& listed, TruthScore& score,
                       std::string& error);

} // namespace helper
