#pragma once

// The similar-records pass: the contacts that are one person although no rule sees them equal (a typo, a
// nickname, swapped names, a missing field, two digits transposed). It never compares every pair:
//   1. Each record is read once into the forms its fields are compared in.
//   2. Candidate pairs come from blocks of records that share a key (how the names sound, postal code,
//      birthday, e-mail, phone digits, a sound of the last name with the birth year) and from neighbours
//      in the order of the names; a block larger than a few dozen records pairs each record with its
//      neighbours in name order only, so no block costs quadratic time.
//   3. Each pair is compared field by field into levels (equal, close, different, missing).
//   4. How much each level of each field says is learnt from the loaded records themselves, in the
//      Fellegi–Sunter way: how often two records taken at random agree (u) from a sample of random pairs,
//      how often two records of one person agree (m) and how many candidate pairs are one person by
//      expectation–maximisation over the candidate pairs.
//   5. A pair's score (0 to 100) is the probability that its two records are one person.
//   6. Groups form around the first-loaded record, as exact groups do: every record listed reaches the
//      threshold against the record that stays, not only through another record.
// Exact copies take no part: their group stands for them. A copy that may be another person with the same
// name (see Identity.h) is a suspect: scored against the record that stays in its exact group, it stays
// there unless it is more likely another person than not (under 50, or under the threshold when that is
// lower), and may then only stay in a similar group, never be listed in one; otherwise it is released
// from the exact group as another person, free to be listed as any record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct ContactRecord;
class WorkProgress;

namespace similar {

// The fields a contact pair is compared on, in the order of a pattern's digits.
enum Field : std::uint8_t
{
    FirstName,
    LastName,
    Birthday,
    Email,
    Phone,
    Street,
    City,
    Postal,
    Company,
    kFieldCount
};

enum Level : std::uint8_t
{
    Missing, // empty in either record: says nothing
    Equal,
    Close,
    Differ,
    kLevelCount
};

// The levels of every field of a pair, two bits per field.
using Pattern = std::uint32_t;

constexpr Level LevelOf(Pattern pattern, Field field)
{
    return static_cast<Level>((pattern >> (2 * field)) & 3u);
}

// "first name close, last name equal, birthday equal, street differs": the fields that were compared
// (missing ones are left out), in field order.
std::string Reason(Pattern pattern);

// One record listed under a record that stays.
struct Member
{
    std::uint32_t record; // index into the records passed
    std::uint8_t score;
    Pattern pattern; // against the record that stays
};

struct Result
{
    // Group after group: the index of the record that stays, then its members in load order.
    std::vector<std::uint32_t> stays;
    std::vector<std::uint32_t> starts; // where each group's members begin in `members`, then the end
    std::vector<Member> members;
    // Compared pairs by score, 0 to 100: what a threshold would keep.
    std::array<std::uint64_t, 101> histogram{};
    std::size_t comparedPairs = 0;
    // The suspects taken for another person than their exact group's record, in load order.
    std::vector<std::uint32_t> released;
    bool cancelled = false;
};

// What part a record takes in the pass.
enum class Part : std::uint8_t
{
    None,      // an exact copy: its group stands for it
    Any,       // may stay in a group or be listed in one
    StaysOnly, // may stay in a group, never be listed in one: a suspect that stays in its exact group
};

// A suspect and the record that stays in its exact group, as indexes into the records.
struct Suspect
{
    std::uint32_t copy;
    std::uint32_t kept;
};

// The pass over the records in load order, each taking the part `parts` gives it (as many as records;
// a suspect is given Any). `threshold` is the score a pair needs (1 to 100). `progress` may be null; when
// it asks to stop, the result is empty and marked cancelled. `threads` is how many threads may compare at
// once (at least 1).
Result FindSimilarContacts(std::span<const ContactRecord* const> records, std::span<const Part> parts,
                           std::span<const Suspect> suspects, int threshold, WorkProgress* progress,
                           unsigned threads = 2);

// The threshold of the settings, held to 1 to 100.
int ClampThreshold(std::int32_t threshold);

} // namespace similar
