/*
 * Turns contact text into the forms it is compared in, and measures how alike two such forms are.
 * AppendNormalized decodes UTF-8, reading a byte that is not valid UTF-8 as its Latin-1 letter. It
 * lowers case, strips the accents of Latin letters and turns each run of marks into one blank; for
 * addresses it then rewrites street words into one spelling, and the digits use keeps only ASCII
 * digits. JaroWinkler, OneEditApart and Alike compare byte by byte when both texts are ASCII and
 * code point by code point otherwise, and Alike tries cheap tests before the full score.
 * SameGivenName and SoundCode only work on lower-case normalized names, since the nickname list
 * and the letter codes hold only lower case.
 */
#include "core/SimilarText.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <unordered_map>

namespace similar {

namespace {

bool IsAscii(std::string_view text)
{
    // Eight bytes at a time: it is asked for every text of every compared pair.
    std::size_t i = 0;
    // The mask keeps the top bit of each of the eight bytes, so one test finds any byte of 0x80 or
    // more. memcpy reads the word without needing aligned data. An empty text counts as ASCII.
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    // The last zero to seven bytes, one at a time.
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

// The next code point; a byte that does not start valid UTF-8 is the Latin-1 letter of its value.
char32_t NextCodePoint(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The lead byte gives the length: 0xxxxxxx one, 110xxxxx two, 1110xxxx three, 11110xxx four. A
    // stray continuation byte or 0xF8 and above gives 0.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    // A lone or truncated sequence yields the byte itself and moves on by one, so decoding always
    // advances. For example, a lone 0xE9 is read as U+00E9.
    if (length <= 1 || at + length > text.size()) {
        ++at;
        return lead;
    }
    // Keeps the payload bits of the lead byte. For é, C3 A9: C3 & 0x1F = 3, then (3 << 6) | 0x29 =
    // 0xE9.
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        // A byte that is not 10xxxxxx breaks the sequence: only the lead byte is taken, and the
        // next call starts at the following byte.
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return lead;
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    at += length;
    return c;
}

// The UTF-8 bytes of a code point; returns how many.
std::size_t Utf8Of(char32_t c, char (&out)[4])
{
    // Standard UTF-8 encoding. Lower's result is encoded here so letters of other scripts pass
    // into the normalized text unchanged except for case.
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// The Latin letters of U+00C0 to U+017F without their accents, lower case; a blank for × and ÷.
const char* LatinBase(char32_t c)
{
    static const char* const kLatin1[64] = {
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
        "d", "n", "o", "o", "o", "o", "o",  " ", "o", "u", "u", "u", "u", "y", "th", "ss",
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
        "d", "n", "o", "o", "o", "o", "o",  " ", "o", "u", "u", "u", "u", "y", "th", "y",
    };
    // Index by distance from U+00C0. For example, é (0xE9) is entry 41, "e". × (0xD7) and ÷ (0xF7)
    // give a blank, so they part words.
    if (c >= 0xC0 && c <= 0xFF)
        return kLatin1[c - 0xC0];
    // Latin Extended-A: runs of one base letter, upper and lower case alternating.
    struct Run
    {
        char32_t last;
        const char* base;
    };
    static const Run kExtendedA[] = {
        {0x105, "a"}, {0x10D, "c"},  {0x111, "d"}, {0x11B, "e"}, {0x123, "g"}, {0x127, "h"},
        {0x131, "i"}, {0x133, "ij"}, {0x135, "j"}, {0x138, "k"}, {0x142, "l"}, {0x14B, "n"},
        {0x151, "o"}, {0x153, "oe"}, {0x159, "r"}, {0x161, "s"}, {0x167, "t"}, {0x173, "u"},
        {0x175, "w"}, {0x178, "y"},  {0x17E, "z"}, {0x17F, "s"},
    };
    // The runs are in ascending order of their last code point, so the first run reaching c holds
    // it. For example, Ł (0x141) falls past the k run ending 0x138, into the l run ending 0x142.
    // Anything outside U+00C0 to U+017F gives null.
    if (c >= 0x100 && c <= 0x17F)
        for (const Run& run : kExtendedA)
            if (c <= run.last)
                return run.base;
    return nullptr;
}

// Lower case of the scripts whose capitals sit at a fixed distance: Greek and Cyrillic.
char32_t Lower(char32_t c)
{
    // Α–Ω and А–Я lie 0x20 below their small letters. Ѐ–Џ (U+0400 to U+040F) lie 0x50 below ѐ–џ.
    if ((c >= 0x391 && c <= 0x3A9) || (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

bool IsSeparator(char32_t c)
{
    // ASCII and U+00C0 to U+017F are handled before this is asked. So "below 0xC0" covers the C1
    // controls and Latin-1 marks, alongside general punctuation, CJK marks and fullwidth ASCII
    // marks.
    return c < 0xC0 || (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF0F);
}

// The usual words of a street, each read in one spelling.
const std::unordered_map<std::string_view, std::string_view>& StreetWords()
{
    // Keys are in normalized form (lower case, no marks), because StreetForm runs on text already
    // normalized. A word matches only as a whole, so "st" itself stays "st".
    static const std::unordered_map<std::string_view, std::string_view> words = {
        {"street", "st"},     {"str", "st"},      {"avenue", "ave"},     {"av", "ave"},       {"road", "rd"},
        {"drive", "dr"},      {"lane", "ln"},     {"boulevard", "blvd"}, {"court", "ct"},     {"place", "pl"},
        {"crescent", "cres"}, {"terrace", "tce"}, {"highway", "hwy"},    {"parkway", "pkwy"}, {"circle", "cir"},
        {"square", "sq"},     {"north", "n"},     {"south", "s"},        {"east", "e"},       {"west", "w"},
        {"apartment", "apt"}, {"suite", "ste"},   {"unit", "apt"},       {"flat", "apt"},     {"mount", "mt"},
        {"saint", "st"},      {"way", "wy"},      {"close", "cl"},       {"grove", "gr"},     {"heights", "hts"},
    };
    return words;
}

// Rewrites the words of `out` from `from` on, each in its one spelling.
// No buffer is kept per thread here or below: with the Windows build's thread model, a thread_local with
// a destructor can crash a thread that Qt started (the similar pass's job) when that thread ends.
void StreetForm(std::string& out, std::size_t from)
{
    // The tail is copied because `out` is rebuilt in place from `from`. AppendNormalized leaves
    // single blanks between words, with none at either end, so splitting on one blank finds every
    // word.
    const std::string text(out, from);
    out.resize(from);
    const auto& words = StreetWords();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view word(text.data() + start, end - start);
        const auto found = words.find(word);
        // A blank goes only between rewritten words, never before the first. "123 Main Street"
        // becomes "123 main st".
        if (out.size() > from)
            out += ' ';
        out += found != words.end() ? found->second : word;
        start = end + 1;
    }
}

// The letters of a text, each a code point; plain bytes when all of it is ASCII.
template <class F> auto WithLetters(std::string_view a, std::string_view b, F f)
{
    // When either text is not ASCII, both are decoded, so the two views always share one type. `f`
    // is built for both view types, and both must return the same type for the auto return to
    // deduce.
    if (IsAscii(a) && IsAscii(b))
        return f(std::basic_string_view<char>(a), std::basic_string_view<char>(b));
    std::u32string wideA, wideB;
    const auto decode = [](std::string_view text, std::u32string& out) {
        out.clear();
        for (std::size_t at = 0; at < text.size();)
            out += NextCodePoint(text, at);
    };
    decode(a, wideA);
    decode(b, wideB);
    return f(std::u32string_view(wideA), std::u32string_view(wideB));
}

template <class View> double JaroWinklerOf(View a, View b)
{
    // Beyond this many letters the rest counts for nothing: no name or street is that long.
    constexpr std::size_t kMax = 64;
    const std::size_t la = std::min(a.size(), kMax);
    const std::size_t lb = std::min(b.size(), kMax);
    // Two empty texts are alike (1); one empty text against letters scores 0.
    if (la == 0 || lb == 0)
        return la == lb ? 1.0 : 0.0;
    // The match window is half the longer length, less one. For lengths of 0 or 1 it is 0, so only
    // the same position matches.
    const std::size_t window = std::max(la, lb) / 2 > 0 ? std::max(la, lb) / 2 - 1 : 0;
    std::array<bool, kMax> matchedA{}, matchedB{};
    std::size_t matches = 0;
    // Each letter of `a` takes the first still-free equal letter of `b` within the window. Taking
    // first free letters keeps matched letters in order for the transposition count.
    for (std::size_t i = 0; i < la; ++i) {
        const std::size_t from = i > window ? i - window : 0;
        const std::size_t to = std::min(i + window + 1, lb);
        for (std::size_t j = from; j < to; ++j) {
            if (!matchedB[j] && a[i] == b[j]) {
                matchedA[i] = matchedB[j] = true;
                ++matches;
                break;
            }
        }
    }
    if (matches == 0)
        return 0.0;
    // The matched letters of each text, read in order, are paired. Each swapped pair shows up as
    // two mismatches, hence halving below.
    std::size_t halfTranspositions = 0;
    for (std::size_t i = 0, j = 0; i < la; ++i) {
        if (!matchedA[i])
            continue;
        while (!matchedB[j])
            ++j;
        halfTranspositions += a[i] != b[j] ? 1 : 0;
        ++j;
    }
    const double m = static_cast<double>(matches);
    const double jaro = (m / la + m / lb + (m - halfTranspositions / 2.0) / m) / 3.0;
    std::size_t prefix = 0;
    // Each letter of the common start, up to four, closes a tenth of the remaining gap to 1,
    // whatever the Jaro value. For "martha" against "marhta": 6 matches, 2 half transpositions,
    // Jaro 0.9444; a start of 3 then gives 0.9611.
    while (prefix < std::min({la, lb, std::size_t{4}}) && a[prefix] == b[prefix])
        ++prefix;
    return jaro + prefix * 0.1 * (1.0 - jaro);
}

template <class View> bool WithinOneEditOf(View a, View b)
{
    // Putting the longer text in `a` lets one insertion test cover deleting from either side.
    if (a.size() < b.size())
        std::swap(a, b);
    if (a.size() - b.size() > 1)
        return false;
    std::size_t i = 0;
    while (i < b.size() && a[i] == b[i])
        ++i;
    // `b` ran out: the texts are equal, or `a` has one extra letter at the end.
    if (i == b.size())
        return true;
    // Different lengths: the only edit left is skipping `a`'s letter at the first difference.
    if (a.size() != b.size())
        return a.substr(i + 1) == b.substr(i);
    // Same length: one letter replaced.
    if (a.substr(i + 1) == b.substr(i + 1))
        return true;
    // Two neighbouring letters swapped also count as one edit. For "jonh" against "john", the
    // first difference is at 2, and n,h against h,n match crosswise with nothing after.
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && a.substr(i + 2) == b.substr(i + 2);
}

// Names of one person: each line a name and the names it is also written as. Ours, small on purpose: the
// given names of English-speaking records that are most often shortened.
const char* const kNicknames[] = {
    "robert bob bobby rob robbie bert",
    "william bill billy will willy liam",
    "elizabeth liz lizzie beth betty bette eliza libby elisabeth",
    "katherine kate katie kathy cathy catherine kathryn kat kay",
    "margaret peggy maggie meg megan marge margie greta",
    "james jim jimmy jamie",
    "michael mike mikey mick mickey",
    "richard dick rick ricky rich richie",
    "thomas tom tommy",
    "anthony tony",
    "joseph joe joey jo",
    "david dave davey",
    "daniel dan danny",
    "christopher chris kit topher",
    "christine chris chrissy tina christina kristina kristine",
    "stephen steve steven stevie",
    "susan sue susie suzanne",
    "jennifer jen jenny jenn",
    "alexander alex al sandy xander",
    "alexandra alex sandra sandy lexi",
    "samuel sam sammy",
    "samantha sam sammy",
    "edward ed eddie ted teddy ned",
    "andrew andy drew",
    "benjamin ben benny",
    "matthew matt matty",
    "nicholas nick nicky",
    "patrick pat paddy",
    "patricia pat patty trish tricia",
    "peter pete",
    "ronald ron ronnie",
    "donald don donnie",
    "gregory greg",
    "john jack johnny jon",
    "lawrence larry laurence",
    "charles charlie chuck chas",
    "frederick fred freddie",
    "henry harry hank",
    "jeffrey jeff geoffrey",
    "gerald jerry gerry",
    "kenneth ken kenny",
    "leonard len lenny leo",
    "nathaniel nathan nate nat",
    "philip phil phillip",
    "raymond ray",
    "walter walt wally",
    "rebecca becky becca",
    "deborah debbie deb debra",
    "victoria vicky tori",
    "abigail abby gail",
    "cynthia cindy",
    "pamela pam",
    "gwendolyn wendy gwen",
    "louis lou",
    "louise lou lulu",
    "anne ann annie anna hannah nancy",
    "albert al bert",
    "eleanor ellie nora elle",
    "dorothy dot dottie dolly",
    "frances fran frannie",
    "francis frank frankie",
    "theodore ted teddy theo",
    "timothy tim timmy",
    "vincent vince vinny",
};

// Maps each name to a bit for every line it appears on. Two names share a person when their bits
// overlap. "al" is on the alexander and albert lines, so it matches both, yet "alex" and "albert"
// share no line and do not match.
const std::unordered_map<std::string_view, std::uint64_t>& NicknameSets()
{
    static const auto sets = [] {
        std::unordered_map<std::string_view, std::uint64_t> map;
        for (std::size_t line = 0; line < std::size(kNicknames); ++line) {
            const std::string_view text = kNicknames[line];
            for (std::size_t start = 0; start < text.size();) {
                std::size_t end = text.find(' ', start);
                if (end == std::string_view::npos)
                    end = text.size();
                // A name on several lines, such as "chris" or "sam", gathers each line's bit.
                map[text.substr(start, end - start)] |= std::uint64_t{1} << line;
                start = end + 1;
            }
        }
        return map;
    }();
    // One bit per line, so the list may hold at most 64 lines. The keys view string literals,
    // which live as long as the program.
    static_assert(std::size(kNicknames) <= 64, "a name's lines are bits of one word");
    return sets;
}

} // namespace

std::string Normalized(std::string_view utf8, TextUse use)
{
    std::string out;
    AppendNormalized(utf8, use, out);
    return out;
}

void AppendNormalized(std::string_view utf8, TextUse use, std::string& out)
{
    // `from` marks where this text's form starts, so a blank is never put before its first letter
    // and StreetForm rewrites only this part.
    const std::size_t from = out.size();
    // Marks only set this flag; the blank is written just before the next letter. Runs of marks
    // become one blank, and a blank never begins or ends the text. "  O'Brien-Smith, Jr." becomes
    // "obriensmith jr".
    bool blank = false;
    const auto put = [&](std::string_view letters) {
        if (blank && out.size() > from)
            out += ' ';
        blank = false;
        out += letters;
    };
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t c = NextCodePoint(utf8, at);
        // Every other character is dropped without a blank: "+1 (555) 010-9999" becomes
        // "15550109999".
        if (use == TextUse::Digits) {
            if (c >= '0' && c <= '9')
                out += static_cast<char>(c);
            continue;
        }
        if (c < 0x80) {
            const char ascii = static_cast<char>(c);
            if ((ascii >= 'a' && ascii <= 'z') || (ascii >= '0' && ascii <= '9')) {
                put(std::string_view(&ascii, 1));
            } else if (ascii >= 'A' && ascii <= 'Z') {
                const char lower = static_cast<char>(ascii - 'A' + 'a');
                put(std::string_view(&lower, 1));
            } else if (use == TextUse::Email && ascii > ' ') {
                put(std::string_view(&ascii, 1));
            } else if (ascii != '.' && ascii != '\'' && ascii != '-') {
                blank = true;
            }
            continue;
        }
        if (const char* base = LatinBase(c)) {
            if (*base == ' ')
                blank = true;
            else
                put(base);
            continue;
        }
        if (IsSeparator(c)) {
            // Marks of punctuation and blanks of other scripts part words as a blank does.
            if (c != 0xB7 && c != 0x2019 && c != 0x2010 && c != 0x2011)
                blank = true;
            continue;
        }
        // Letters of any other script, lowered when Greek or Cyrillic, are re-encoded as UTF-8.
        char letter[4];
        const std::size_t length = Utf8Of(Lower(c), letter);
        put(std::string_view(letter, length));
    }
    if (use == TextUse::Address)
        StreetForm(out, from);
}

double JaroWinkler(std::string_view a, std::string_view b)
{
    return WithLetters(a, b, [](auto x, auto y) { return JaroWinklerOf(x, y); });
}

bool OneEditApart(std::string_view a, std::string_view b)
{
    return WithLetters(a, b, [](auto x, auto y) { return WithinOneEditOf(x, y); });
}

bool Alike(std::string_view a, std::string_view b, double threshold)
{
    // Texts one edit apart are alike at any threshold. Through this test an empty text is alike to
    // one of at most one letter.
    if (OneEditApart(a, b))
        return true;
    // The best Jaro–Winkler that `matches` shared letters allow: every one matched in order, and the
    // longest common start.
    const auto bound = [](double matches, double la, double lb) {
        // The highest Jaro–Winkler that `matches` shared letters allow: no transpositions, plus
        // the full four-letter start boost of 0.4 of the gap.
        const double jaro = std::min(1.0, (matches / la + matches / lb + 1.0) / 3.0);
        return jaro + 0.4 * (1.0 - jaro);
    };
    const double la = static_cast<double>(a.size()), lb = static_cast<double>(b.size());
    // Even with every letter of the shorter text matched, the score could not reach the threshold.
    // "al" against "alexander" is bounded at 0.844, so it fails a threshold of 0.9 without
    // scoring.
    if (la == 0 || lb == 0 || bound(std::min(la, lb), la, lb) < threshold)
        return false;
    if (IsAscii(a) && IsAscii(b)) {
        // Shared letters are counted whatever their positions, so the count is never below the
        // Jaro matches. Counts stop at 255 so a byte never wraps.
        std::array<std::uint8_t, 128> count{};
        for (const char c : a)
            count[static_cast<unsigned char>(c)] += count[static_cast<unsigned char>(c)] < 255 ? 1 : 0;
        std::size_t shared = 0;
        for (const char c : b)
            if (count[static_cast<unsigned char>(c)] > 0) {
                --count[static_cast<unsigned char>(c)];
                ++shared;
            }
        if (bound(static_cast<double>(shared), la, lb) < threshold)
            return false;
    }
    return JaroWinkler(a, b) >= threshold;
}

bool SameGivenName(std::string_view a, std::string_view b)
{
    // An empty name matches nothing, not even another empty one.
    if (a.empty() || b.empty())
        return false;
    // An initial: the other name starts with its letter.
    const auto initialOf = [](std::string_view initial, std::string_view name) {
        // `initial` is a single code point, and `name` starts with it: "r" matches "robert". Two
        // equal names longer than one letter match only through a shared line of the list.
        std::size_t at = 0;
        NextCodePoint(initial, at);
        return at == initial.size() && name.substr(0, at) == initial;
    };
    if (initialOf(a, b) || initialOf(b, a))
        return true;
    const auto& sets = NicknameSets();
    const auto na = sets.find(a);
    const auto nb = sets.find(b);
    return na != sets.end() && nb != sets.end() && (na->second & nb->second) != 0;
}

std::uint64_t SoundCode(std::string_view name)
{
    if (name.empty())
        return 0;
    // A name with letters outside ASCII gets a hash of its whole form, so it shares a code only
    // with the same spelling.
    if (!IsAscii(name))
        return HashText(name, 0x50u);
    // American Soundex: the first letter, then the codes of the consonants that follow, a code repeated
    // only across a vowel, h and w not parting equal codes.
    static const char kCodes[] = "01230120022455012623010202";
    char code[4] = {0, '0', '0', '0'};
    std::size_t length = 0;
    char previous = 0;
    for (const char c : name) {
        // Only a–z are coded; blanks, digits and marks are skipped, and a name with none of these
        // letters falls back to the hash below.
        if (c < 'a' || c > 'z')
            continue;
        const char digit = kCodes[c - 'a'];
        if (length == 0) {
            code[length++] = c;
            // The first letter's own code is remembered, so a following letter with the same code
            // adds no digit.
            previous = digit;
            continue;
        }
        if (digit != '0' && digit != previous)
            code[length++] = digit;
        if (length == 4)
            break;
        // h and w leave `previous` as it was, so equal codes on both sides of them merge; a
        // vowel's '0' resets it, so a code may repeat after a vowel.
        if (c != 'h' && c != 'w')
            previous = digit;
    }
    if (length == 0)
        return HashText(name, 0x50u);
    std::uint64_t packed = 0;
    // The four bytes, first letter highest, fill the low 32 bits. Unfilled places stay '0'.
    for (const char c : code)
        packed = packed << 8 | static_cast<unsigned char>(c);
    return packed;
}

std::uint64_t HashText(std::string_view text, std::uint64_t salt)
{
    // The salt is spread through the starting state, so one text hashes differently under each
    // salt. SoundCode uses its own salt for names it cannot code.
    std::uint64_t h = 1469598103934665603ull ^ (salt * 0x9E3779B97F4A7C15ull);
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    // Each byte is folded in by xor and multiply. These shifts and the multiply then spread the
    // high bits into the low ones, so the low bits vary with every byte.
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

} // namespace similar
