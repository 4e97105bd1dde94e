#pragma once

// The demo database: realistic records of the four kinds with a chosen share of duplicates, the
// same for the same seed. Every duplicate comes after its original; the ones that the default
// duplicate rules must find are listed in expected_duplicates with the original they repeat.
//
// Contacts can also hold near copies of a person (the same person typed in again, with one to three
// realistic errors) and namesakes (another person with the same first and last name). What each
// contact row truly is goes into three tables, for measuring a pass that looks for similar records:
// people (the person of every contact row), similar_copies (each near copy, its original and the
// errors it carries) and namesakes (each namesake and the record whose name it shares).

#include "HelperDb.h"

#include <cstdint>
#include <string>

namespace helper {

struct DemoOptions
{
    std::string padPath;
    // Rows per kind, in the order of kAllKinds.
    std::uint32_t counts[4] = {500, 200, 200, 300};
    std::uint32_t dupPercent = 10;
    // Shares of the contact rows, in percent, that are near copies of a person and namesakes. Either
    // one above 0 also fills in more of what tells people apart in every contact.
    std::uint32_t similarPercent = 0;
    std::uint32_t namesakePercent = 0;
    std::uint64_t seed = 1;
    std::string user = "Demo";
    std::string password = "demo";
};

struct DemoSummary
{
    std::string databasePath;
    std::uint32_t rows[4] = {};
    std::uint32_t duplicates[4] = {};
    std::uint32_t nearCopies[4] = {};
    std::uint32_t similarCopies = 0;
    // Near copies whose errors all lie in fields the default rules do not compare, or that repeat an
    // earlier near copy of the same person: listed in expected_duplicates too.
    std::uint32_t similarListed = 0;
    std::uint32_t namesakes = 0;
    std::uint32_t opportunities = 0;
    std::uint32_t opportunityNotes = 0;
};

// False with a message for a bad command line; `help` is set for --help.
bool ParseDemoArgs(int argc, char** argv, DemoOptions& options, bool& help, std::string& error);
const char* DemoUsage();

// Builds the database beside the PAD file (replacing an existing one only once the new one is
// complete), then writes the PAD file.
bool CreateDemoDatabase(const DemoOptions& options, DemoSummary& summary, std::string& error);

} // namespace helper
