#include "core/Similar.h"

#include "ACT/ACTRecords.h"
#include "core/Settings.h"
#include "core/SimilarText.h"
#include "core/WorkProgress.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numeric>
#include <optional>
#include <string_view>
#include <thread>

namespace similar {

namespace {

constexpr const char* kFieldWords[kFieldCount] = {"first name", "last name", "birthday",    "e-mail", "phone",
                                                  "street",     "city",      "postal code", "company"};

constexpr std::size_t kPatternCount = std::size_t{1} << (2 * kFieldCount);

Pattern With(Pattern pattern, Field field, Level level)
{
    return (pattern & ~(Pattern{3} << (2 * field))) | (Pattern{level} << (2 * field));
}

enum TextColumn
{
    kFirst,
    kLast,
    kEmail,
    kPhones, // the digits of each phone, a blank between two
    kStreet,
    kCity,
    kPostal,
    kCompany,
    kColumnCount
};

// The day of an OLE date as yyyymmdd; 0 for none.
std::uint32_t DayNumber(double ole)
{
    if (!(ole > 0) || ole > 2958465)
        return 0;
    // Days since 1899-12-30 to a civil date.
    const std::int64_t z = static_cast<std::int64_t>(std::floor(ole)) - 25569 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<std::uint32_t>(z - era * 146097);
    const std::uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::uint32_t mp = (5 * doy + 2) / 153;
    const std::uint32_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::uint32_t m = mp < 10 ? mp + 3 : mp - 9;
    const auto y = static_cast<std::uint32_t>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0));
    return y * 10000 + m * 100 + d;
}

// The fields of every record in the forms they are compared in. Each record's fields lie together in one
// block (its birthday, the length of each text, then the texts), so that comparing two records reads two
// places in memory rather than one per field: at a million records that is most of the time a pair takes.
class Features
{
public:
    std::vector<Part> part;

    // None yet: a share of the records is read into it.
    Features() = default;

    // Read on `threads` threads, a share of the records each, joined in load order.
    Features(std::span<const ContactRecord* const> records, std::span<const Part> parts, unsigned threads)
        : part(parts.begin(), parts.end())
    {
        std::vector<Features> shares(threads);
        std::vector<std::thread> running;
        const auto read = [&](unsigned share) {
            const std::size_t from = records.size() * share / threads, to = records.size() * (share + 1) / threads;
            shares[share].Read(records.subspan(from, to - from), parts.subspan(from, to - from));
        };
        for (unsigned share = 1; share < threads; ++share)
            running.emplace_back(read, share);
        read(0);
        for (std::thread& thread : running)
            thread.join();
        m_start.reserve(records.size());
        for (Features& share : shares) {
            const std::size_t base = m_blocks.size();
            m_blocks += share.m_blocks;
            for (const std::size_t start : share.m_start)
                m_start.push_back(base + start);
            share = Features();
        }
    }

    bool TakesPart(std::uint32_t record) const { return part[record] != Part::None; }

    std::string_view Of(TextColumn column, std::uint32_t record) const
    {
        const char* block = m_blocks.data() + m_start[record];
        std::size_t at = kHeader;
        for (int c = 0; c < column; ++c)
            at += static_cast<unsigned char>(block[4 + c]);
        return {block + at, static_cast<unsigned char>(block[4 + column])};
    }

    std::uint32_t Birthday(std::uint32_t record) const
    {
        std::uint32_t day;
        std::memcpy(&day, m_blocks.data() + m_start[record], sizeof day);
        return day;
    }

private:
    static constexpr std::size_t kHeader = 4 + kColumnCount;
    // A text longer than this is cut: no name, street or code is that long.
    static constexpr std::size_t kMaxText = 255;

    void Read(std::span<const ContactRecord* const> records, std::span<const Part> parts)
    {
        m_start.reserve(records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            m_start.push_back(m_blocks.size());
            m_blocks.append(kHeader, '\0');
            if (records[i] && parts[i] != Part::None)
                Add(*records[i]);
        }
    }

    // Appends one text to the block begun last; `fill` appends it to the string it is given.
    template <class Fill> void Text(TextColumn column, Fill fill)
    {
        const std::size_t block = m_start.back();
        const std::size_t from = m_blocks.size();
        fill(m_blocks);
        if (m_blocks.size() - from > kMaxText)
            m_blocks.resize(from + kMaxText);
        m_blocks[block + 4 + column] = static_cast<char>(m_blocks.size() - from);
    }

    void Add(const ContactRecord& r)
    {
        const std::uint32_t day = DayNumber(r.Birthday);
        std::memcpy(m_blocks.data() + m_start.back(), &day, sizeof day);
        Text(kFirst, [&](std::string& out) { AppendNormalized(r.FirstName, TextUse::Name, out); });
        Text(kLast, [&](std::string& out) { AppendNormalized(r.LastName, TextUse::Name, out); });
        Text(kEmail, [&](std::string& out) {
            AppendNormalized(*r.BusinessEmail ? r.BusinessEmail : r.PersonalEmail, TextUse::Email, out);
        });
        Text(kPhones, [&](std::string& out) {
            const std::size_t phonesFrom = out.size();
            for (const char* phone : {r.HomePhone, r.BusinessPhone, r.MobilePhone}) {
                const std::size_t from = out.size();
                if (from > phonesFrom)
                    out += ' ';
                const std::size_t digitsFrom = out.size();
                AppendNormalized(phone, TextUse::Digits, out);
                // A number too short to tell anyone apart is left out.
                if (out.size() - digitsFrom < 5)
                    out.resize(from);
            }
        });
        // The home address when there is one, else the business address.
        const bool home = *r.HomeAddress1 || *r.HomeCity || *r.HomePostal;
        Text(kStreet, [&](std::string& out) {
            const std::size_t from = out.size();
            AppendNormalized(home ? r.HomeAddress1 : r.BusinessAddress1, TextUse::Address, out);
            const std::size_t line2 = out.size();
            out += ' ';
            AppendNormalized(home ? r.HomeAddress2 : r.BusinessAddress2, TextUse::Address, out);
            if (out.size() == line2 + 1 || line2 == from)
                out.erase(line2, 1);
        });
        Text(kCity,
             [&](std::string& out) { AppendNormalized(home ? r.HomeCity : r.BusinessCity, TextUse::Name, out); });
        Text(kPostal, [&](std::string& out) {
            const std::size_t from = out.size();
            AppendNormalized(home ? r.HomePostal : r.BusinessPostal, TextUse::Name, out);
            out.erase(std::remove(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), ' '), out.end());
        });
        Text(kCompany, [&](std::string& out) { AppendNormalized(r.Company, TextUse::Name, out); });
    }

    std::string m_blocks;
    std::vector<std::size_t> m_start;
};

// Equal, or close when alike from `close` up (one edit apart only, without it).
Level TextLevel(std::string_view a, std::string_view b, std::optional<double> close = std::nullopt)
{
    if (a.empty() || b.empty())
        return Missing;
    if (a == b)
        return Equal;
    return (close ? Alike(a, b, *close) : OneEditApart(a, b)) ? Close : Differ;
}

// Dates whose digits differ by one digit or two neighbours swapped, or whose day and month are swapped.
Level DateLevel(std::uint32_t a, std::uint32_t b)
{
    if (a == 0 || b == 0)
        return Missing;
    if (a == b)
        return Equal;
    // The eight digits of each, compared as text would be, without making the texts.
    char da[8], db[8];
    for (int i = 7, x = static_cast<int>(a), y = static_cast<int>(b); i >= 0; --i, x /= 10, y /= 10) {
        da[i] = static_cast<char>('0' + x % 10);
        db[i] = static_cast<char>('0' + y % 10);
    }
    if (OneEditApart(std::string_view(da, 8), std::string_view(db, 8)))
        return Close;
    const std::uint32_t swapped = a / 10000 * 10000 + (a % 100) * 100 + (a / 100) % 100;
    return swapped == b ? Close : Differ;
}

// Phones alike when any two of them are: equal in their last seven digits or more, or one digit apart.
Level PhoneLevel(std::string_view a, std::string_view b)
{
    if (a.empty() || b.empty())
        return Missing;
    Level best = Differ;
    const auto each = [](std::string_view all, auto f) {
        for (std::size_t start = 0; start < all.size();) {
            std::size_t end = all.find(' ', start);
            if (end == std::string_view::npos)
                end = all.size();
            f(all.substr(start, end - start));
            start = end + 1;
        }
    };
    each(a, [&](std::string_view x) {
        each(b, [&](std::string_view y) {
            const std::size_t common = std::min(x.size(), y.size());
            if (x == y || (common >= 7 && x.substr(x.size() - common) == y.substr(y.size() - common)))
                best = Equal;
            else if (best == Differ && x.size() == y.size() && OneEditApart(x, y))
                best = Close;
        });
    });
    return best;
}

// Streets alike in their words, with house numbers that are the same or one digit apart.
Level StreetLevel(std::string_view a, std::string_view b)
{
    const Level level = TextLevel(a, b, 0.88);
    if (level != Close)
        return level;
    const auto digits = [](std::string_view text) {
        std::string out;
        for (const char c : text)
            if (c >= '0' && c <= '9')
                out += c;
        return out;
    };
    const std::string na = digits(a), nb = digits(b);
    return na.empty() || nb.empty() || na == nb || OneEditApart(na, nb) ? Close : Differ;
}

Level NameLevel(std::string_view a, std::string_view b, bool given)
{
    const Level level = TextLevel(a, b, 0.88);
    return level == Differ && given && SameGivenName(a, b) ? Close : level;
}

Pattern Compare(const Features& f, std::uint32_t a, std::uint32_t b)
{
    Pattern p = 0;
    const std::string_view firstA = f.Of(kFirst, a), firstB = f.Of(kFirst, b);
    const std::string_view lastA = f.Of(kLast, a), lastB = f.Of(kLast, b);
    Level first = NameLevel(firstA, firstB, true);
    Level last = NameLevel(lastA, lastB, false);
    if ((first == Differ || last == Differ) && first != Missing && last != Missing) {
        // First and last name written the other way round.
        const Level crossFirst = NameLevel(firstA, lastB, false);
        const Level crossLast = NameLevel(lastA, firstB, false);
        if ((crossFirst == Equal || crossFirst == Close) && (crossLast == Equal || crossLast == Close))
            first = last = Close;
    }
    p = With(p, FirstName, first);
    p = With(p, LastName, last);
    p = With(p, Birthday, DateLevel(f.Birthday(a), f.Birthday(b)));
    const std::string_view emailA = f.Of(kEmail, a), emailB = f.Of(kEmail, b);
    Level email = TextLevel(emailA, emailB);
    if (email == Differ && emailA.substr(0, emailA.find('@')) == emailB.substr(0, emailB.find('@')))
        email = Close;
    p = With(p, Email, email);
    p = With(p, Phone, PhoneLevel(f.Of(kPhones, a), f.Of(kPhones, b)));
    p = With(p, Street, StreetLevel(f.Of(kStreet, a), f.Of(kStreet, b)));
    // A postal code says where already; the city counts only where a postal code is missing, or the two
    // would count one place twice.
    const Level postal = TextLevel(f.Of(kPostal, a), f.Of(kPostal, b));
    p = With(p, Postal, postal);
    p = With(p, City, postal == Missing ? TextLevel(f.Of(kCity, a), f.Of(kCity, b), 0.90) : Missing);
    p = With(p, Company, TextLevel(f.Of(kCompany, a), f.Of(kCompany, b), 0.90));
    return p;
}

// Sorts by a 64-bit key, a byte at a time from the lowest, keeping the order of equal keys; a pass over a
// byte that every key shares is skipped. Linear, and far quicker than a comparison sort at this size.
template <class T, class KeyOf> void RadixSort(std::vector<T>& items, KeyOf keyOf)
{
    std::vector<T> other(items.size());
    for (unsigned shift = 0; shift < 64; shift += 8) {
        std::array<std::size_t, 257> count{};
        for (const T& item : items)
            ++count[((keyOf(item) >> shift) & 0xFF) + 1];
        if (std::any_of(count.begin() + 1, count.end(), [&](std::size_t c) { return c == items.size(); }))
            continue;
        for (std::size_t i = 1; i < count.size(); ++i)
            count[i] += count[i - 1];
        for (const T& item : items)
            other[count[(keyOf(item) >> shift) & 0xFF]++] = item;
        items.swap(other);
    }
}

void RadixSort(std::vector<std::uint64_t>& keys)
{
    RadixSort(keys, [](std::uint64_t key) { return key; });
}

// Where a record falls in name order: the first letters of its last name, then of its first name, as
// one number. Records equal in these keep their load order.
std::uint64_t NameKey(const Features& f, std::uint32_t record)
{
    std::uint64_t key = 0;
    const auto put = [&](std::string_view text, std::size_t bytes) {
        for (std::size_t i = 0; i < bytes; ++i)
            key = key << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
    };
    put(f.Of(kLast, record), 5);
    put(f.Of(kFirst, record), 3);
    return key;
}

// A suspect scoring under this against the record that stays in its exact group is more likely another
// person than not: it leaves the group. Over it, it stays there, unticked, whatever the threshold.
constexpr int kAnotherPersonBelow = 50;

// Blocks larger than this pair each record with its neighbours in name order only.
constexpr std::size_t kBlockCap = 16;
// How many neighbours in name order a record is paired with, in an oversized block and over all records.
constexpr std::size_t kBlockWindow = 2;
constexpr std::size_t kNameWindow = 3;

struct BlockEntry
{
    std::uint64_t key;
    std::uint32_t record;
};

// Every candidate pair once, as (lower index << 32 | higher index), sorted.
std::vector<std::uint64_t> CandidatePairs(const Features& f, std::size_t n)
{
    std::vector<std::pair<std::uint64_t, std::uint32_t>> named;
    named.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
        if (f.TakesPart(i))
            named.emplace_back(NameKey(f, i), i);
    RadixSort(named, [](const auto& entry) { return entry.first; });
    std::vector<std::uint32_t> order(named.size());
    for (std::size_t r = 0; r < named.size(); ++r)
        order[r] = named[r].second;
    std::vector<std::pair<std::uint64_t, std::uint32_t>>().swap(named);

    std::vector<std::uint64_t> pairs;
    const auto pair = [&](std::uint32_t a, std::uint32_t b) {
        if (a != b)
            pairs.push_back(a < b ? (std::uint64_t{a} << 32 | b) : (std::uint64_t{b} << 32 | a));
    };
    for (std::size_t r = 0; r < order.size(); ++r)
        for (std::size_t d = 1; d < kNameWindow && r + d < order.size(); ++d)
            pair(order[r], order[r + d]);

    // Entries made in name order stay in it within a block: the sort below keeps the order of equal keys.
    std::vector<BlockEntry> entries;
    entries.reserve(order.size() * 6);
    for (const std::uint32_t i : order) {
        const auto add = [&](std::uint64_t key, std::uint64_t salt) {
            entries.push_back({key * 0x9E3779B97F4A7C15ull + salt, i});
        };
        const std::uint64_t first = SoundCode(f.Of(kFirst, i));
        const std::uint64_t last = SoundCode(f.Of(kLast, i));
        if (first || last)
            add(HashText({}, std::min(first, last)) ^ std::max(first, last), 1);
        if (const std::string_view postal = f.Of(kPostal, i); !postal.empty())
            add(HashText(postal, 2), 2);
        if (f.Birthday(i)) {
            add(f.Birthday(i), 3);
            if (last)
                add(HashText({}, last) ^ (f.Birthday(i) / 10000), 4);
        }
        if (const std::string_view email = f.Of(kEmail, i); !email.empty())
            add(HashText(email, 5), 5);
        const std::string_view phones = f.Of(kPhones, i);
        for (std::size_t start = 0; start < phones.size();) {
            std::size_t end = phones.find(' ', start);
            if (end == std::string_view::npos)
                end = phones.size();
            if (end - start >= 7)
                add(HashText(phones.substr(end - 7, 7), 6), 6);
            start = end + 1;
        }
    }
    RadixSort(entries, [](const BlockEntry& entry) { return entry.key; });
    for (std::size_t begin = 0; begin < entries.size();) {
        std::size_t end = begin + 1;
        while (end < entries.size() && entries[end].key == entries[begin].key)
            ++end;
        const std::size_t width = end - begin <= kBlockCap ? end - begin : kBlockWindow;
        for (std::size_t a = begin; a < end; ++a)
            for (std::size_t b = a + 1; b < end && b - a < width; ++b)
                pair(entries[a].record, entries[b].record);
        begin = end;
    }
    std::vector<BlockEntry>().swap(entries);
    RadixSort(pairs);
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

// What a level of a field says: m, the share of one person's pairs at each level; u, the share of random
// pairs; and the share of candidate pairs that are one person.
struct Weights
{
    std::array<std::array<double, kLevelCount>, kFieldCount> m{};
    std::array<std::array<double, kLevelCount>, kFieldCount> u{};
    double prior = 0.01;

    double Log2Odds(Pattern p) const
    {
        double sum = std::log2(prior / (1 - prior));
        for (std::size_t f = 0; f < kFieldCount; ++f) {
            const Level level = LevelOf(p, static_cast<Field>(f));
            if (level != Missing)
                sum += std::log2(m[f][level] / u[f][level]);
        }
        return sum;
    }
    static double ProbabilityOf(double odds)
    {
        return odds > 60 ? 1.0 : odds < -60 ? 0.0 : 1.0 / (1.0 + std::exp2(-odds));
    }
    static int ScoreOf(double odds) { return static_cast<int>(std::floor(ProbabilityOf(odds) * 100.0 + 1e-9)); }
    double Probability(Pattern p) const { return ProbabilityOf(Log2Odds(p)); }
};

// m per field (equal, close, differs), where both records fill the field: how often one person's two
// records agree. A table of ours rather than learnt: learning m from the candidate pairs drifts towards
// whatever fields agree together (a postal code and its city, a family's address and phone) and takes
// neighbours for one person. A copy carries few errors, mostly slips that read close or fields left
// empty, so "differs" is rare in one person's records; and as the fields are scored as if independent, a
// generous "differs" would let two namesakes in one postal code, different in birthday, phone, e-mail and
// street, pass for one person. The shares below keep such pairs under 95 while copies with up to three
// real errors stay over it: on a million demo contacts with near copies and namesakes 99.4 % of the
// copies are found at 99.9 % precision, on independent data with frequency-weighted names 98.5 % at
// 99.7 %. What a user's data says enters through u and the prior, which are learnt.
constexpr double kM[kFieldCount][3] = {
    {0.88, 0.10, 0.02},   // first name: nicknames and initials are close
    {0.90, 0.08, 0.02},   // last name
    {0.93, 0.065, 0.005}, // birthday: a slip of the pen is close; another day is another person
    {0.88, 0.07, 0.05},   // e-mail: people change it
    {0.88, 0.07, 0.05},   // phone
    {0.87, 0.10, 0.03},   // street
    {0.90, 0.07, 0.03},   // city
    {0.92, 0.06, 0.02},   // postal code
    {0.80, 0.10, 0.10},   // company: people change jobs
};

// The level shares of a field among pairs where it is filled in both, from counts per level.
void Shares(const std::array<double, kLevelCount>& counts, std::array<double, kLevelCount>& shares)
{
    const double filled = counts[Equal] + counts[Close] + counts[Differ];
    for (const Level level : {Equal, Close, Differ})
        shares[level] = filled > 0 ? counts[level] / filled : 0;
    shares[Missing] = 1;
}

std::uint64_t Mix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// For each record, how many of the records that take part hold its value of the field (0 when it has
// none): from the values sorted by their hashes, in linear time.
std::vector<std::uint32_t> ValueCounts(const Features& f, const std::vector<std::uint32_t>& taking, Field field)
{
    std::vector<std::pair<std::uint64_t, std::uint32_t>> values;
    values.reserve(taking.size());
    for (const std::uint32_t i : taking) {
        if (field == Birthday) {
            if (f.Birthday(i))
                values.emplace_back(f.Birthday(i), i);
            continue;
        }
        const TextColumn column = field == FirstName  ? kFirst
                                  : field == LastName ? kLast
                                  : field == Email    ? kEmail
                                  : field == Street   ? kStreet
                                  : field == City     ? kCity
                                  : field == Postal   ? kPostal
                                                      : kCompany;
        if (const std::string_view text = f.Of(column, i); !text.empty())
            values.emplace_back(HashText(text, 7), i);
    }
    RadixSort(values, [](const auto& value) { return value.first; });
    std::vector<std::uint32_t> counts(f.part.size(), 0);
    for (std::size_t at = 0; at < values.size();) {
        std::size_t end = at + 1;
        while (end < values.size() && values[end].first == values[at].first)
            ++end;
        for (std::size_t i = at; i < end; ++i)
            counts[values[i].second] = static_cast<std::uint32_t>(end - at);
        at = end;
    }
    return counts;
}

// How often two records filled in a field hold the same value in it, from how often each value occurs:
// exact, and cheaper than any sample. A field whose values are shared by few (e-mail addresses) counts
// for more than one whose values are shared by many (common names).
double ShareEqual(const std::vector<std::uint32_t>& counts)
{
    double filled = 0, sharing = 0;
    for (const std::uint32_t count : counts) {
        if (count) {
            filled += 1;
            sharing += count - 1;
        }
    }
    return filled < 2 ? 0 : sharing / (filled * (filled - 1));
}

// What an equal name says beyond what an equal name says on average, in log2 odds per record: "smith"
// is shared by many and says less, a rare name says more. Held to a few bits either way, so that one
// rare name never outweighs the other fields.
std::vector<float> NameAdjustments(const std::vector<std::uint32_t>& counts, double uEqual)
{
    constexpr double kMaxBits = 4;
    double filled = 0;
    for (const std::uint32_t count : counts)
        filled += count ? 1 : 0;
    std::vector<float> adjustment(counts.size(), 0.0f);
    if (filled < 2 || uEqual <= 0)
        return adjustment;
    for (std::size_t i = 0; i < counts.size(); ++i)
        if (counts[i])
            adjustment[i] = static_cast<float>(
                std::clamp(std::log2(uEqual * filled / static_cast<double>(counts[i])), -kMaxBits, kMaxBits));
    return adjustment;
}

// u of every field and level. Equal from the values' frequencies (all fields but the phone, of which a
// record has several); the rest from random pairs of the records that take part. A few hundred pairs'
// worth of a small prior share keeps a level that no sampled pair reached from counting as impossible.
void LearnU(const Features& f, const std::vector<std::uint32_t>& taking,
            const std::array<std::vector<std::uint32_t>, kFieldCount>& valueCounts, Weights& w)
{
    constexpr double kPull = 200;
    constexpr double kPriorU[kLevelCount] = {0, 0.01, 0.04, 0.95};
    std::array<std::array<double, kLevelCount>, kFieldCount> counts{};
    if (taking.size() >= 2) {
        const std::size_t samples = std::min<std::size_t>(100000, taking.size() * 20);
        std::uint64_t state = 0x5EED;
        for (std::size_t s = 0; s < samples; ++s) {
            const std::uint32_t a = taking[Mix(state) % taking.size()];
            const std::uint32_t b = taking[Mix(state) % taking.size()];
            if (a == b)
                continue;
            const Pattern p = Compare(f, a, b);
            for (std::size_t field = 0; field < kFieldCount; ++field)
                counts[field][LevelOf(p, static_cast<Field>(field))] += 1;
        }
    }
    for (std::size_t field = 0; field < kFieldCount; ++field) {
        auto& c = counts[field];
        const double sampled = c[Equal] + c[Close] + c[Differ];
        if (field != Phone && sampled > 0) {
            // The sample's equal pairs give way to the exact share, the others keep theirs among the rest.
            const double equal = ShareEqual(valueCounts[field]);
            const double rest = c[Close] + c[Differ];
            c[Close] = rest > 0 ? c[Close] / rest * (1 - equal) * sampled : 0;
            c[Differ] = sampled - c[Close] - equal * sampled;
            c[Equal] = equal * sampled;
        }
        for (const Level level : {Equal, Close, Differ})
            c[level] += kPull * kPriorU[level];
        Shares(c, w.u[field]);
        for (const Level level : {Equal, Close, Differ})
            w.m[field][level] = kM[field][level - Equal];
        w.m[field][Missing] = 1;
    }
}

// The share of candidate pairs that are one person, by expectation–maximisation over the pairs counted
// by pattern: each round a pass over the patterns seen, not over the pairs.
void LearnPrior(const std::vector<std::pair<Pattern, std::uint64_t>>& seen, Weights& w)
{
    std::uint64_t total = 0;
    for (const auto& [pattern, count] : seen)
        total += count;
    if (total == 0)
        return;
    for (int round = 0; round < 50; ++round) {
        double matches = 0;
        for (const auto& [pattern, count] : seen)
            matches += w.Probability(pattern) * static_cast<double>(count);
        const double prior = std::clamp(matches / static_cast<double>(total), 1e-6, 0.5);
        const bool settled = std::abs(prior - w.prior) < 1e-7;
        w.prior = prior;
        if (settled)
            break;
    }
}

bool Cancelled(WorkProgress* progress)
{
    return progress && progress->CancelRequested();
}

} // namespace

std::string Reason(Pattern pattern)
{
    static constexpr const char* kLevelWords[kLevelCount] = {"", "equal", "close", "differs"};
    std::string text;
    for (std::size_t field = 0; field < kFieldCount; ++field) {
        const Level level = LevelOf(pattern, static_cast<Field>(field));
        if (level == Missing)
            continue;
        if (!text.empty())
            text += ", ";
        text += kFieldWords[field];
        text += ' ';
        text += kLevelWords[level];
    }
    return text;
}

int ClampThreshold(std::int32_t threshold)
{
    return threshold < 1 || threshold > 100 ? kDefaultSimilarThreshold : threshold;
}

Result FindSimilarContacts(std::span<const ContactRecord* const> records, std::span<const Part> parts,
                           std::span<const Suspect> suspects, int threshold, WorkProgress* progress, unsigned threads)
{
    Result result;
    const auto cancel = [&] {
        result = Result();
        result.cancelled = true;
        return result;
    };
    const std::size_t n = records.size();
    if (progress)
        progress->Step("Looking for similar contacts...");
    threads = std::max(1u, threads);
    if (parts.size() != records.size())
        return result;
    const Features features(records, parts, threads);
    if (Cancelled(progress))
        return cancel();
    std::vector<std::uint64_t> pairs = CandidatePairs(features, n);
    if (Cancelled(progress))
        return cancel();

    // Each pair compared once, the halves on threads of their own.
    std::vector<Pattern> patterns(pairs.size());
    std::vector<std::vector<std::uint32_t>> countsOf(threads, std::vector<std::uint32_t>(kPatternCount, 0));
    std::atomic<bool> stop{false};
    const auto compareRange = [&](std::size_t part) {
        const std::size_t from = pairs.size() * part / threads, to = pairs.size() * (part + 1) / threads;
        auto& counts = countsOf[part];
        for (std::size_t i = from; i < to; ++i) {
            if ((i & 0xFFFF) == 0 && part == 0 && Cancelled(progress))
                stop = true;
            if (stop)
                return;
            const Pattern p =
                Compare(features, static_cast<std::uint32_t>(pairs[i] >> 32), static_cast<std::uint32_t>(pairs[i]));
            patterns[i] = p;
            ++counts[p];
        }
    };
    {
        std::vector<std::thread> running;
        for (unsigned part = 1; part < threads; ++part)
            running.emplace_back(compareRange, part);
        compareRange(0);
        for (std::thread& thread : running)
            thread.join();
    }
    if (stop)
        return cancel();

    std::vector<std::pair<Pattern, std::uint64_t>> seen;
    for (std::size_t p = 0; p < kPatternCount; ++p) {
        std::uint64_t count = 0;
        for (const auto& counts : countsOf)
            count += counts[p];
        if (count)
            seen.emplace_back(static_cast<Pattern>(p), count);
    }
    countsOf.clear();

    Weights weights;
    std::vector<std::uint32_t> taking;
    for (std::uint32_t i = 0; i < n; ++i)
        if (features.TakesPart(i))
            taking.push_back(i);
    std::array<std::vector<std::uint32_t>, kFieldCount> valueCounts;
    for (std::size_t field = 0; field < kFieldCount; ++field)
        if (field != Phone)
            valueCounts[field] = ValueCounts(features, taking, static_cast<Field>(field));
    LearnU(features, taking, valueCounts, weights);
    LearnPrior(seen, weights);

    // A pair's score: what its pattern says, and for an equal name how common that name is.
    const std::vector<float> firstName = NameAdjustments(valueCounts[FirstName], weights.u[FirstName][Equal]);
    const std::vector<float> lastName = NameAdjustments(valueCounts[LastName], weights.u[LastName][Equal]);
    for (auto& counts : valueCounts)
        std::vector<std::uint32_t>().swap(counts);
    std::vector<float> oddsOf(kPatternCount, 0.0f);
    for (const auto& [pattern, count] : seen)
        oddsOf[pattern] = static_cast<float>(weights.Log2Odds(pattern));
    const auto score = [&](std::uint32_t a, Pattern p) {
        const double odds = oddsOf[p] + (LevelOf(p, FirstName) == Equal ? firstName[a] : 0.0f) +
                            (LevelOf(p, LastName) == Equal ? lastName[a] : 0.0f);
        return static_cast<std::uint8_t>(Weights::ScoreOf(odds));
    };
    std::vector<std::uint8_t> scores(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        scores[i] = score(static_cast<std::uint32_t>(pairs[i] >> 32), patterns[i]);
        ++result.histogram[scores[i]];
    }
    result.comparedPairs = pairs.size();

    // Each suspect stays with its exact group or is another person.
    std::vector<Part> part = features.part;
    for (const Suspect& suspect : suspects) {
        if (suspect.copy >= n || suspect.kept >= n || part[suspect.copy] == Part::None)
            continue;
        const Pattern p = Compare(features, suspect.copy, suspect.kept);
        oddsOf[p] = static_cast<float>(weights.Log2Odds(p));
        if (score(suspect.kept, p) >= std::min(threshold, kAnotherPersonBelow))
            part[suspect.copy] = Part::StaysOnly;
        else
            result.released.push_back(suspect.copy);
    }
    std::sort(result.released.begin(), result.released.end());

    // Groups around the first-loaded record: pairs at or over the threshold, by the earlier record.
    std::vector<std::uint8_t> listed(n, 0);
    std::size_t at = 0;
    while (at < pairs.size()) {
        const auto stays = static_cast<std::uint32_t>(pairs[at] >> 32);
        std::size_t end = at;
        while (end < pairs.size() && (pairs[end] >> 32) == stays)
            ++end;
        if (!listed[stays] && part[stays] != Part::None) {
            bool opened = false;
            for (std::size_t i = at; i < end; ++i) {
                const auto other = static_cast<std::uint32_t>(pairs[i]);
                if (scores[i] < threshold || listed[other] || part[other] != Part::Any)
                    continue;
                if (!opened) {
                    result.stays.push_back(stays);
                    result.starts.push_back(static_cast<std::uint32_t>(result.members.size()));
                    opened = true;
                }
                listed[other] = 1;
                result.members.push_back({other, scores[i], patterns[i]});
            }
        }
        at = end;
    }
    result.starts.push_back(static_cast<std::uint32_t>(result.members.size()));
    return result;
}

} // namespace similar
