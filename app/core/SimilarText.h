#pragma once

// How the similar-records pass reads and compares texts: letters, not bytes. A text is read as UTF-8 (a
// byte that is not UTF-8 counts as the Latin-1 letter of its value), lowered, and Latin letters lose their
// accents, so "José" and "JOSE" read alike; other scripts keep their letters. The normalized text is kept
// as UTF-8 (mostly ASCII, so small); the comparisons count letters, not bytes.

#include <cstdint>
#include <string>
#include <string_view>

namespace similar {

// What a text is read for.
enum class TextUse
{
    Name,    // letters and digits; the marks inside names (. ' -) go, other separators leave one blank
    Address, // the same, and the usual words of a street written one way ("street" and "st" alike)
    Email,   // lowered, nothing else dropped
    Digits,  // the ASCII digits alone
};

// The text in the form it is compared in; empty when nothing of it counts.
std::string Normalized(std::string_view utf8, TextUse use);
// The same, appended to `out`.
void AppendNormalized(std::string_view utf8, TextUse use, std::string& out);

// Jaro–Winkler similarity, 0 (nothing alike) to 1 (equal).
double JaroWinkler(std::string_view a, std::string_view b);

// Whether one letter was changed, dropped or added, or two neighbours swapped (and nothing else).
bool OneEditApart(std::string_view a, std::string_view b);

// One edit apart, or Jaro–Winkler similar from `threshold` up. Texts too unlike to reach it (in their
// lengths or the letters they share) are told apart without the full measure.
bool Alike(std::string_view a, std::string_view b, double threshold);

// Whether the two are written names of one person: a nickname and its name ("bob", "robert"), two
// nicknames of one name, or an initial against a name that starts with it.
bool SameGivenName(std::string_view a, std::string_view b);

// A code of how a name sounds (American Soundex on the Latin letters; a name in another script is its own
// code), for blocking: names that sound alike share it.
std::uint64_t SoundCode(std::string_view name);

// A 64-bit hash of a normalized text, for blocking keys and quick equality tests.
std::uint64_t HashText(std::string_view text, std::uint64_t salt);

} // namespace similar
