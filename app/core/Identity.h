#pragma once

// What tells two people, or two events, apart when the rules see them equal: fields the rules leave out
// that identify a person (a birthday, an e-mail address, phone digits, an address with its postal code, a
// company) or an event (its date and time). A copy that differs from the record that stays in such a field,
// filled in both, is likely another person with the same name: it is listed, but never ticked for the user.

#include "core/RecordKinds.h"

#include <string>

// The identifying fields that `copy` and `kept` both fill and hold differently, those the settings' rules
// compare left out: "birthday, home address"; empty when none.
std::string DifferingIdentity(RecordKind kind, const void* copy, const void* kept, const AppSettingsData& settings);
