/*
 * Keeps each record kind's duplicate rules as static tables of field offsets, grouped under
 * settings flags, and compares, hashes and explains records through them. BindRules reads the
 * settings once into a BoundRules value: a bit per group that is on, the case rule and the
 * near-match options. RecordsEqual and HashRecord then walk only the groups whose bits are set, in
 * table order, and read each field at its offset. Both choose a template instance by whether any
 * option is on: without options, texts go through strcmp or an ASCII fold; with options, they go
 * through CanonicalText, which yields the canonical form a byte at a time. JudgeFields reuses the
 * same field comparisons to tell a window whether some fields differ as stored and which options
 * make them equal.
 */
#include "core/DupRules.h"

#include "ACT/ACTRecords.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Only ASCII a–z are raised; bytes above 127 pass through unchanged, so non-ASCII letters keep
// their case under either case rule.
inline unsigned char foldUpper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

// Blanks reach every compared text; the other options only the fields they name.
#define TEXT(R, f) RuleField{FieldType::Text, offsetof(R, f), NEAR_BLANKS}
#define NAME(R, f) RuleField{FieldType::Text, offsetof(R, f), NEAR_BLANKS | NEAR_PUNCT}
// NEAR_PHONE takes precedence in ByteClasses, so with it on a phone field drops blanks and
// punctuation as well as every other non-digit.
#define PHONE(R, f) RuleField{FieldType::Text, offsetof(R, f), NEAR_BLANKS | NEAR_PHONE}
#define EMAIL(R, f) RuleField{FieldType::Text, offsetof(R, f), NEAR_BLANKS | NEAR_EMAIL}
#define INT(R, f) RuleField{FieldType::Int, offsetof(R, f), 0}
#define DATE(R, f) RuleField{FieldType::Date, offsetof(R, f), 0}
#define BOOL(R, f) RuleField{FieldType::Bool, offsetof(R, f), 0}
// std::size of the field array supplies the count, so a group's count always follows its array.
#define GROUP(flag, fields) RuleGroup{flag, fields, std::size(fields)}

const RuleField kFullName[] = {NAME(ContactRecord, FullName)};
const RuleField kFirstName[] = {NAME(ContactRecord, FirstName)};
const RuleField kMiddleName[] = {NAME(ContactRecord, MiddleName)};
const RuleField kLastName[] = {NAME(ContactRecord, LastName)};
const RuleField kCompany[] = {NAME(ContactRecord, Company)};
const RuleField kDepartment[] = {TEXT(ContactRecord, Department)};
const RuleField kTitle[] = {TEXT(ContactRecord, Title)};
// A group of several fields matches only when each field matches the same field of the other
// record; an address in BusinessEmail does not match the same address in PersonalEmail.
const RuleField kEmail[] = {EMAIL(ContactRecord, BusinessEmail), EMAIL(ContactRecord, PersonalEmail)};
const RuleField kPhone[] = {
    PHONE(ContactRecord, BusinessPhone),          PHONE(ContactRecord, HomePhone),
    PHONE(ContactRecord, MobilePhone),            PHONE(ContactRecord, Fax),
    PHONE(ContactRecord, BusinessPhoneExtension), PHONE(ContactRecord, HomePhoneExtension),
    PHONE(ContactRecord, MobilePhoneExtension),   PHONE(ContactRecord, Pager),
};
const RuleField kAddress[] = {
    TEXT(ContactRecord, BusinessAddress1), TEXT(ContactRecord, BusinessAddress2), TEXT(ContactRecord, BusinessAddress3),
    TEXT(ContactRecord, BusinessCity),     TEXT(ContactRecord, BusinessState),    TEXT(ContactRecord, BusinessCountry),
    TEXT(ContactRecord, BusinessPostal),   TEXT(ContactRecord, HomeAddress1),     TEXT(ContactRecord, HomeAddress2),
    TEXT(ContactRecord, HomeAddress3),     TEXT(ContactRecord, HomeCity),         TEXT(ContactRecord, HomeState),
    TEXT(ContactRecord, HomeCountry),      TEXT(ContactRecord, HomePostal),
};
const RuleField kInstantMessenger[] = {TEXT(ContactRecord, InstantMessenger)};
const RuleField kWebsite[] = {TEXT(ContactRecord, Website)};

// A group's index here is its bit in BoundRules.groupsOn and fixes the order of testing and
// hashing; tableOf allows at most 32 groups.
const RuleGroup kContactGroups[] = {
    GROUP(&AppSettingsData::AddrDisplayName, kFullName),
    GROUP(&AppSettingsData::AddrFirstName, kFirstName),
    GROUP(&AppSettingsData::AddrMiddleName, kMiddleName),
    GROUP(&AppSettingsData::AddrLastName, kLastName),
    GROUP(&AppSettingsData::AddrCompanyName, kCompany),
    GROUP(&AppSettingsData::AddrDepartment, kDepartment),
    GROUP(&AppSettingsData::AddrTitle, kTitle),
    GROUP(&AppSettingsData::AddrEmail, kEmail),
    GROUP(&AppSettingsData::AddrPhone, kPhone),
    GROUP(&AppSettingsData::AddrAddress, kAddress),
    GROUP(&AppSettingsData::AddrIM, kInstantMessenger),
    GROUP(&AppSettingsData::AddrWebSite, kWebsite),
};

const RuleField kEventRegarding[] = {TEXT(CalendarRecord, Regarding)};
const RuleField kEventLocation[] = {TEXT(CalendarRecord, Location)};
const RuleField kEventStart[] = {DATE(CalendarRecord, StartTime)};
const RuleField kEventEnd[] = {DATE(CalendarRecord, EndTime)};
const RuleField kEventDetails[] = {TEXT(CalendarRecord, Details)};
// All seven recurrence fields sit under the one DateRecur flag, so recurrence is compared all or
// nothing.
const RuleField kEventRecurrence[] = {
    INT(CalendarRecord, RecurDays),     INT(CalendarRecord, RecurByDate), INT(CalendarRecord, RecurInterval),
    INT(CalendarRecord, RecurInstance), INT(CalendarRecord, RecurMonth),  INT(CalendarRecord, RecurType),
    DATE(CalendarRecord, RecurEndDate),
};
const RuleField kEventTimeless[] = {BOOL(CalendarRecord, IsTimeless)};

const RuleGroup kEventGroups[] = {
    GROUP(&AppSettingsData::DateSubject, kEventRegarding),
    GROUP(&AppSettingsData::DateLocation, kEventLocation),
    GROUP(&AppSettingsData::DateStartTime, kEventStart),
    GROUP(&AppSettingsData::DateEndTime, kEventEnd),
    GROUP(&AppSettingsData::DateNote, kEventDetails),
    GROUP(&AppSettingsData::DateRecur, kEventRecurrence),
    GROUP(&AppSettingsData::DateAllDayEvent, kEventTimeless),
};

const RuleField kTaskRegarding[] = {TEXT(TaskRecord, Regarding)};
const RuleField kTaskPriority[] = {INT(TaskRecord, Priority)};
const RuleField kTaskDueDate[] = {DATE(TaskRecord, DueDate)};
const RuleField kTaskDetails[] = {TEXT(TaskRecord, Details)};

const RuleGroup kTaskGroups[] = {
    GROUP(&AppSettingsData::TaskSubject, kTaskRegarding),
    GROUP(&AppSettingsData::TaskImportance, kTaskPriority),
    GROUP(&AppSettingsData::TaskDueDate, kTaskDueDate),
    GROUP(&AppSettingsData::TaskNote, kTaskDetails),
};

const RuleField kNoteText[] = {TEXT(NoteRecord, NoteText)};

// A null flag keeps the group on under every setting, because BindRules tests !group.flag first,
// so notes always compare by their text.
const RuleGroup kNoteGroups[] = {
    GROUP(nullptr, kNoteText),
};

#undef TEXT
#undef NAME
#undef PHONE
#undef EMAIL
#undef INT
#undef DATE
#undef BOOL
#undef GROUP

// The group count comes from the array type, so a table of more than 32 groups fails to compile
// instead of shifting by 32 or more in BindRules.
template <std::size_t N>
constexpr RuleTable tableOf(const RuleGroup (&groups)[N])
{
    static_assert(N <= 32, "BoundRules keeps one bit per group");
    return RuleTable{groups, N};
}

// T must be the field's type in the record, since the offset comes from offsetof in the tables
// above.
template <class T>
inline const T& at(const void* record, std::size_t offset)
{
    return *reinterpret_cast<const T*>(static_cast<const unsigned char*>(record) + offset);
}

// kKeep bytes belong to the canonical form, kSkip bytes are dropped, and kBlank bytes open or
// extend a blank run.
enum ByteClass : unsigned char
{
    kKeep,
    kSkip,
    kBlank,
};

// What each option set does to each byte, looked up rather than decided byte by byte: the canonical
// form is what the grouping of a large load spends its time on when an option is on.
struct ByteClasses
{
    // Indexed first by the four NearMatch bits (0 to 15), then by the byte value.
    ByteClass of[16][256];

    constexpr ByteClasses() : of{}
    {
        for (unsigned options = 0; options < 16; ++options) {
            for (unsigned c = 0; c < 256; ++c) {
                ByteClass k = kKeep;
                // With NEAR_PHONE, "(555) 123-4567" and "555.123.4567" both read as "5551234567".
                // NEAR_EMAIL changes no class here; it acts only through case folding.
                if (options & NEAR_PHONE)
                    k = c >= '0' && c <= '9' ? kKeep : kSkip;
                else if ((options & NEAR_PUNCT) && (c == '.' || c == ',' || c == '\'' || c == '-'))
                    k = kSkip;
                else if ((options & NEAR_BLANKS) && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))
                    k = kBlank;
                of[options][c] = k;
            }
        }
    }
};

// Built at compile time, so no byte is classified while a pass runs.
constexpr ByteClasses kByteClasses;

// A text in its canonical form, one byte at a time: comparing and hashing walk it in place, with no copy.
class CanonicalText
{
public:
    // Only the low four option bits index the table. The text is not owned: it must end in a NUL
    // and outlive the object.
    CanonicalText(const char* text, unsigned options, bool fold)
        : m_p(reinterpret_cast<const unsigned char*>(text)), m_classes(kByteClasses.of[options & 15u]), m_fold(fold)
    {
    }

    // The next byte of the form; 0 at its end.
    unsigned char Next()
    {
        // With NEAR_BLANKS, "  Ab  c " yields 'A', 'b', ' ', 'c', then 0: the leading run is
        // ignored, the inner run becomes one space and the trailing run is dropped.
        for (;;) {
            const unsigned char c = *m_p;
            if (c == 0)
                return 0; // a blank still pending trails the text and is dropped
            ++m_p;
            const ByteClass k = m_classes[c];
            if (k == kKeep) {
                if (m_blankPending) {
                    // One space for the whole run; this byte comes with the next call.
                    m_blankPending = false;
                    // Steps back so the kept byte is read again on the next call, now that the
                    // pending space has been given.
                    --m_p;
                    return ' ';
                }
                m_started = true;
                return m_fold ? foldUpper(c) : c;
            }
            // A blank before the first kept byte leaves nothing pending, which drops leading
            // blanks. A skipped byte neither ends nor starts a run, so "a - b" with blanks and
            // punctuation on reads "a b".
            if (k == kBlank)
                m_blankPending = m_started;
        }
    }

private:
    const unsigned char* m_p;
    const ByteClass* m_classes;
    bool m_fold;
    // m_started: a kept byte has been returned. m_blankPending: a blank run has been seen after it
    // and not yet given out.
    bool m_started = false;
    bool m_blankPending = false;
};

// E-mail fields fold even under CaseSensitive. The caller has already masked the options by
// reachedBy, so only fields reached by NEAR_EMAIL fold this way.
inline bool foldsCase(unsigned options, bool caseSensitive)
{
    return !caseSensitive || (options & NEAR_EMAIL);
}

// Returns the difference of the first unequal (folded) bytes as unsigned values; the loop stops at
// a shared terminator, because equal bytes with ca == 0 mean both texts ended.
inline std::int32_t compareText(const char* a, const char* b, bool caseSensitive)
{
    if (caseSensitive)
        return std::strcmp(a, b);
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb) {
        const int ca = foldUpper(*pa);
        const int cb = foldUpper(*pb);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

// With options, both texts are stepped through their canonical forms in step; "Smith" and "SMITH "
// with blanks on and the case rule off both yield S, M, I, T, H, then 0, so the result is 0.
std::int32_t compareTextAs(const char* a, const char* b, unsigned options, bool caseSensitive)
{
    if (!options)
        return compareText(a, b, caseSensitive);
    const bool fold = foldsCase(options, caseSensitive);
    CanonicalText ca(a, options, fold);
    CanonicalText cb(b, options, fold);
    for (;;) {
        const int x = ca.Next();
        const int y = cb.Next();
        if (x != y || x == 0)
            return x - y;
    }
}

// The starting state of every record hash.
constexpr std::uint64_t kHashSeed = 0x9E3779B97F4A7C15ull;

// Mixes a word in with xor, a multiply and a fold of the high bits into the low ones.
inline std::uint64_t mixWord(std::uint64_t h, std::uint64_t w)
{
    h ^= w;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

// Eight bytes are gathered into a word before each multiply, which keeps long texts cheap.
struct TextMixer
{
    std::uint64_t h;
    std::uint64_t word = 0;
    std::uint64_t length = 0;
    unsigned filled = 0;

    // Bytes shift in from the right; a partial last word is mixed in by Done.
    void Add(unsigned char c)
    {
        word = (word << 8) | c;
        ++length;
        if (++filled == 8) {
            h = mixWord(h, word);
            word = 0;
            filled = 0;
        }
    }

    // Mixing in the length keeps field boundaries apart, so "ab" then "c" mixes differently from
    // "a" then "bc".
    std::uint64_t Done() const { return mixWord(mixWord(h, word), length); }
};

} // namespace

// Only CaseSensitive is read from the settings; `options` is used as given, so the caller passes
// only those that reach the field.
std::int32_t CompareTextAs(const char* a, const char* b, unsigned options, const AppSettingsData& settings)
{
    return compareTextAs(a, b, options, settings.CaseSensitive);
}

std::int32_t CompareText(const char* a, const char* b, const AppSettingsData& settings)
{
    return compareText(a, b, settings.CaseSensitive);
}

const RuleTable& ContactRules()
{
    // A function-local static, initialised once on the first call.
    static const RuleTable table = tableOf(kContactGroups);
    return table;
}

const RuleTable& EventRules()
{
    static const RuleTable table = tableOf(kEventGroups);
    return table;
}

const RuleTable& TaskRules()
{
    static const RuleTable table = tableOf(kTaskGroups);
    return table;
}

const RuleTable& NoteRules()
{
    static const RuleTable table = tableOf(kNoteGroups);
    return table;
}

namespace {

// Near: some option is on. Without, texts take the path they took before the options existed, which
// the grouping of large loads depends on for its speed.
template <bool Near>
inline bool fieldEqual(const RuleField& f, const void* a, const void* b, unsigned options, bool caseSensitive)
{
    // Dates compare with ==, so NaN never equals anything and -0.0 equals 0.0. An unknown type
    // compares unequal.
    switch (f.type) {
    case FieldType::Text: {
        const char* ta = at<const char*>(a, f.offset);
        const char* tb = at<const char*>(b, f.offset);
        // Only the options that reach this field act; when none do, compareTextAs takes
        // compareText's path.
        return (Near ? compareTextAs(ta, tb, options & f.reachedBy, caseSensitive)
                     : compareText(ta, tb, caseSensitive)) == 0;
    }
    case FieldType::Int:
        return at<std::int32_t>(a, f.offset) == at<std::int32_t>(b, f.offset);
    case FieldType::Date:
        return at<double>(a, f.offset) == at<double>(b, f.offset);
    case FieldType::Bool:
        return at<unsigned char>(a, f.offset) == at<unsigned char>(b, f.offset);
    }
    return false;
}

// The compared groups, in table order, by their bits: the groups that are off cost nothing.
template <class Visit>
inline bool forEachGroupOn(const BoundRules& rules, Visit&& visit)
{
    // on &= on - 1 clears the lowest set bit and countr_zero gives its index, so groupsOn 0b1010
    // visits group 1, then group 3. A visit returning false ends the walk with false.
    for (std::uint32_t on = rules.groupsOn; on != 0; on &= on - 1) {
        if (!visit(rules.table->groups[std::countr_zero(on)]))
            return false;
    }
    return true;
}

template <bool Near>
bool recordsEqual(const BoundRules& rules, const void* a, const void* b)
{
    const unsigned options = rules.options;
    const bool caseSensitive = rules.caseSensitive;
    // The first unequal field ends the comparison. With no group on, any two non-null records are
    // equal.
    return forEachGroupOn(rules, [&](const RuleGroup& group) {
        for (std::size_t i = 0; i < group.count; ++i) {
            if (!fieldEqual<Near>(group.fields[i], a, b, options, caseSensitive))
                return false;
        }
        return true;
    });
}

template <bool Near>
bool hashRecord(const BoundRules& rules, const void* record, std::uint64_t* hash)
{
    const unsigned options = rules.options;
    const bool caseSensitive = rules.caseSensitive;
    // The state carries over from field to field in table order, which is the same for every
    // record of the kind.
    std::uint64_t h = kHashSeed;
    const bool comparable = forEachGroupOn(rules, [&](const RuleGroup& group) {
        for (std::size_t i = 0; i < group.count; ++i) {
            const RuleField& f = group.fields[i];
            switch (f.type) {
            case FieldType::Text: {
                const char* text = at<const char*>(record, f.offset);
                const unsigned reaching = Near ? options & f.reachedBy : 0;
                TextMixer mixer{h};
                // The three branches mirror the choice compareTextAs and compareText make, so
                // texts are hashed in the form they are compared in.
                if (reaching) {
                    CanonicalText canonical(text, reaching, foldsCase(reaching, caseSensitive));
                    for (unsigned char c; (c = canonical.Next()) != 0;)
                        mixer.Add(c);
                } else if (!caseSensitive) {
                    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
                        mixer.Add(foldUpper(*p));
                } else {
                    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
                        mixer.Add(*p);
                }
                h = mixer.Done();
                break;
            }
            case FieldType::Int:
                // Goes through uint32 so the field's 32 bits are mixed without sign extension.
                h = mixWord(h, static_cast<std::uint32_t>(at<std::int32_t>(record, f.offset)));
                break;
            case FieldType::Date: {
                double d = at<double>(record, f.offset);
                // A NaN date equals nothing under fieldEqual, so the whole record is reported as
                // comparable to none.
                if (std::isnan(d))
                    return false;
                // The test is also true for -0.0, and the assignment stores +0.0, whose bits are
                // then mixed.
                if (d == 0.0)
                    d = 0.0; // -0.0 equals 0.0 and must hash alike
                std::uint64_t bits;
                std::memcpy(&bits, &d, sizeof bits);
                h = mixWord(h, bits);
                break;
            }
            case FieldType::Bool:
                h = mixWord(h, at<unsigned char>(record, f.offset));
                break;
            }
        }
        return true;
    });
    // *hash is left untouched when false is returned.
    if (comparable)
        *hash = h;
    return comparable;
}

} // namespace

// Bit g is set when group g has no flag or its flag is true. For contacts with only AddrEmail and
// AddrPhone on, groupsOn is bit 7 | bit 8 = 0x180.
BoundRules BindRules(const RuleTable& rules, const AppSettingsData& settings)
{
    BoundRules bound{&rules, 0, settings.CaseSensitive, NearMatchOptions(settings)};
    for (std::size_t g = 0; g < rules.count; ++g) {
        const RuleGroup& group = rules.groups[g];
        if (!group.flag || settings.*(group.flag))
            bound.groupsOn |= std::uint32_t{1} << g;
    }
    return bound;
}

// The whole option set is passed on; fieldEqual masks it by the field's reachedBy.
bool RuleFieldEqual(const RuleField& f, const void* a, const void* b, unsigned options, const AppSettingsData& settings)
{
    return options ? fieldEqual<true>(f, a, b, options, settings.CaseSensitive)
                   : fieldEqual<false>(f, a, b, 0, settings.CaseSensitive);
}

bool RecordsEqual(const BoundRules& rules, const void* a, const void* b)
{
    // A null record equals nothing, not even another null.
    if (!a || !b)
        return false;
    // The Near instance is chosen when any option is on, even if no compared field is reached by
    // it.
    return rules.options ? recordsEqual<true>(rules, a, b) : recordsEqual<false>(rules, a, b);
}

bool RecordsEqual(const RuleTable& rules, const void* a, const void* b, const AppSettingsData& settings)
{
    return RecordsEqual(BindRules(rules, settings), a, b);
}

bool HashRecord(const BoundRules& rules, const void* record, std::uint64_t* hash)
{
    return rules.options ? hashRecord<true>(rules, record, hash) : hashRecord<false>(rules, record, hash);
}

bool HashRecord(const RuleTable& rules, const void* record, std::uint64_t* hash, const AppSettingsData& settings)
{
    return HashRecord(BindRules(rules, settings), record, hash);
}

bool ContactsEqual(const ContactRecord* a, const ContactRecord* b, const AppSettingsData& settings)
{
    return RecordsEqual(ContactRules(), a, b, settings);
}

bool EventsEqual(const CalendarRecord* a, const CalendarRecord* b, const AppSettingsData& settings)
{
    return RecordsEqual(EventRules(), a, b, settings);
}

bool TasksEqual(const TaskRecord* a, const TaskRecord* b, const AppSettingsData& settings)
{
    return RecordsEqual(TaskRules(), a, b, settings);
}

bool NotesEqual(const NoteRecord* a, const NoteRecord* b, const AppSettingsData& settings)
{
    return RecordsEqual(NoteRules(), a, b, settings);
}

namespace {

// Returns the first field at this offset among the groups that are on, in table order, or null.
// The visit returns false once the field is found, which ends the walk.
const RuleField* ComparedField(const BoundRules& rules, std::size_t offset)
{
    const RuleField* found = nullptr;
    forEachGroupOn(rules, [&](const RuleGroup& group) {
        for (std::size_t i = 0; i < group.count && !found; ++i)
            if (group.fields[i].offset == offset)
                found = &group.fields[i];
        return found == nullptr;
    });
    return found;
}

// Compares the raw stored values: the type comes from the stored table, case-sensitive and with no
// options. An offset absent from the table counts as equal.
bool StoredEqual(const FieldTable& stored, std::size_t offset, const void* a, const void* b)
{
    for (std::size_t i = 0; i < stored.count; ++i) {
        const FieldDesc& field = stored.fields[i];
        if (field.offset == offset)
            return fieldEqual<false>(RuleField{field.type, offset, 0}, a, b, 0, true);
    }
    return true;
}

// The options that make the compared fields equal where they differ as stored; 0 when they are equal
// without them or differ even with them. Named are the options a field cannot do without, or, where
// any one of several would do, all of them.
unsigned OptionsMakingEqual(const std::vector<const RuleField*>& compared, const void* a, const void* b,
                            const AppSettingsData& settings)
{
    // A compared field that differs even with every option on makes the result 0. Fields equal
    // with no options are passed over. For each remaining field, an option is needed when turning
    // it alone off breaks the equality.
    const unsigned options = NearMatchOptions(settings);
    unsigned used = 0;
    for (const RuleField* rule : compared) {
        if (!RuleFieldEqual(*rule, a, b, options, settings))
            return 0;
        if (RuleFieldEqual(*rule, a, b, 0, settings))
            continue;
        const unsigned reaching = options & rule->reachedBy;
        unsigned needed = 0;
        // Steps through single bits up to the highest reaching option.
        for (unsigned option = 1; option <= reaching; option <<= 1) {
            if ((reaching & option) && !RuleFieldEqual(*rule, a, b, options & ~option, settings))
                needed |= option;
        }
        // Needed is 0 when any one option would do. Phone "555 1234 " against "555 1234" with
        // blanks and phone on stays equal with either one off, so both options are named.
        used |= needed ? needed : reaching;
    }
    return used;
}

} // namespace

// With blanks and punctuation on, name "O'Brien " against "OBrien" differs as stored, and dropping
// either option breaks the equality, so options comes out as NEAR_BLANKS | NEAR_PUNCT.
FieldsVerdict JudgeFields(const RuleTable& rules, const FieldTable& stored, std::span<const std::size_t> offsets,
                          const void* a, const void* b, const AppSettingsData& settings)
{
    const BoundRules bound = BindRules(rules, settings);
    FieldsVerdict verdict;
    std::vector<const RuleField*> compared;
    // Can only stay true when the case rule is off; each differing field must be compared and
    // equal with no options, so case alone separates it.
    bool equalButForCase = !settings.CaseSensitive;
    for (const std::size_t offset : offsets) {
        const RuleField* rule = ComparedField(bound, offset);
        if (rule)
            compared.push_back(rule);
        // The rule has already been collected, so fields equal as stored still count toward
        // `compared`. OptionsMakingEqual then passes over them as equal without options.
        if (!b || StoredEqual(stored, offset, a, b))
            continue;
        verdict.differ = true;
        equalButForCase = equalButForCase && rule && RuleFieldEqual(*rule, a, b, 0, settings);
    }
    verdict.compared = !compared.empty();
    // caseOnly and options are set only when some field differs and some field is compared;
    // otherwise they keep their defaults.
    if (verdict.differ && verdict.compared) {
        verdict.caseOnly = equalButForCase;
        verdict.options = OptionsMakingEqual(compared, a, b, settings);
    }
    return verdict;
}
