/*
 * Builds a SQLite demo database of contacts, calendar events, tasks and notes, with planted
 * duplicates, plus tables that say which row is a duplicate of which. For each kind, FillKind asks
 * PlanRows where originals and copies go, remakes each row from a generator seeded by its
 * original's number, changes copies through the kind's Vary function (for contacts also Blur and
 * Persons), and inserts the row and its expected duplicate. SlotTimes gives each original a
 * distinct date, and Draft gives each record fixed-capacity text buffers. Every value comes from
 * the seed, so equal options give equal rows, apart from the system's text encoding.
 * CreateDemoDatabase builds everything in a .tmp file within one transaction, then renames it over
 * the old database and writes the PAD file.
 */
#include "DemoDb.h"

#include "platform/Platform.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>
#include <span>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace helper {

namespace {

// Upper limit ParseDemoArgs puts on each kind's row count. It keeps counts within 32 bits and far
// below where PlanRows' and SlotTimes' arithmetic could overflow.
constexpr std::uint64_t kMaxRows = 50000000;

// splitmix64: small, fast, and the same on every platform and library version.
std::uint64_t SplitMix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Folds two values into the seed in three rounds. FillKind and RecordSeed derive every generator
// as Mix(seed, kind-based value, purpose or row), so each stream is fixed by its key alone.
std::uint64_t Mix(std::uint64_t seed, std::uint64_t a, std::uint64_t b)
{
    return SplitMix(SplitMix(SplitMix(seed) ^ a) ^ b);
}

// A counter-based generator: the state steps by a fixed increment and each output is SplitMix of
// the state. A stream therefore depends only on its seed and on how many values were drawn before.
class Rng
{
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t Next()
    {
        m_state += 0x9E3779B97F4A7C15ull;
        return SplitMix(m_state);
    }
    // 0 .. n-1; n must not be 0.
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(((Next() >> 32) * n) >> 32); }
    // Below keeps the top 32 bits r of Next() and returns (r * n) >> 32; for example r = 2^31 and
    // n = 100 give 50. Range adds lo to Below(hi - lo + 1), so hi must not be below lo, and
    // Range(1, 4) gives 1 to 4 inclusive.
    std::uint32_t Range(std::uint32_t lo, std::uint32_t hi) { return lo + Below(hi - lo + 1); }
    // True for draws 0 to percent - 1 out of 100. Chance(35) holds 35 times in 100, Chance(0)
    // never holds and Chance(100) always does.
    bool Chance(std::uint32_t percent) { return Below(100) < percent; }
    // The size comes from the array's type, so only real arrays can be passed, never pointers.
    template <std::size_t N> const char* Pick(const char* const (&list)[N]) { return list[Below(N)]; }

private:
    std::uint64_t m_state;
};

const char* const kFirstNames[] = {
    "James",     "Mary",     "Robert",      "Patricia", "John",      "Jennifer", "Michael",  "Linda",    "David",
    "Elizabeth", "William",  "Barbara",     "Richard",  "Susan",     "Joseph",   "Jessica",  "Thomas",   "Sarah",
    "Charles",   "Karen",    "Christopher", "Lisa",     "Daniel",    "Nancy",    "Matthew",  "Betty",    "Anthony",
    "Sandra",    "Mark",     "Margaret",    "Donald",   "Ashley",    "Steven",   "Kimberly", "Andrew",   "Emily",
    "Paul",      "Donna",    "Joshua",      "Michelle", "Kenneth",   "Carol",    "Kevin",    "Amanda",   "Brian",
    "Melissa",   "George",   "Deborah",     "Timothy",  "Stephanie", "Ronald",   "Rebecca",  "Jason",    "Laura",
    "Edward",    "Helen",    "Jeffrey",     "Sharon",   "Ryan",      "Cynthia",  "Jacob",    "Kathleen", "Gary",
    "Amy",       "Nicholas", "Angela",      "Eric",     "Anna",      "Jonathan", "Ruth",     "Priya",    "Wei",
    "Carlos",    "Fatima",   "Hiroshi",     "Ingrid",   "Olga",      "Rafael",   "Siobhan",  "Tomasz",
};

const char* const kLastNames[] = {
    "Smith",    "Johnson",   "Williams", "Brown",     "Jones",    "Garcia",   "Miller",   "Davis",      "Rodriguez",
    "Martinez", "Hernandez", "Lopez",    "Gonzalez",  "Wilson",   "Anderson", "Thomas",   "Taylor",     "Moore",
    "Jackson",  "Martin",    "Lee",      "Perez",     "Thompson", "White",    "Harris",   "Sanchez",    "Clark",
    "Ramirez",  "Lewis",     "Robinson", "Walker",    "Young",    "Allen",    "King",     "Wright",     "Scott",
    "Torres",   "Nguyen",    "Hill",     "Flores",    "Green",    "Adams",    "Nelson",   "Baker",      "Hall",
    "Rivera",   "Campbell",  "Mitchell", "Carter",    "Roberts",  "Gomez",    "Phillips", "Evans",      "Turner",
    "Diaz",     "Parker",    "Cruz",     "Edwards",   "Collins",  "Reyes",    "Stewart",  "Morris",     "Morales",
    "Murphy",   "Cook",      "Rogers",   "Gutierrez", "Ortiz",    "Morgan",   "Cooper",   "Peterson",   "Bailey",
    "Reed",     "Kelly",     "Howard",   "Ramos",     "Kim",      "Cox",      "Ward",     "Richardson", "Watson",
    "Brooks",   "Chavez",    "Wood",     "Bennett",   "Gray",     "Mendoza",  "Ruiz",     "Hughes",     "Price",
    "Patel",    "Myers",     "Long",     "Ross",      "Foster",   "O'Brien",  "McKenzie", "Van Dyke",   "Kowalski",
};

// First names with a short form that people also go by; a copy of a person may use the other one.
struct NicknamePair
{
    const char* formal;
    const char* nickname;
};

// A formal name may appear in several pairs (Robert with Bob and with Rob); Blur::Nickname
// collects every matching form. Katherine, Alexander and Samantha are not in kFirstNames, so only
// PickPersonName produces them.
const NicknamePair kNicknames[] = {
    {"Robert", "Bob"},     {"Robert", "Rob"},      {"William", "Bill"},    {"William", "Will"},
    {"Elizabeth", "Liz"},  {"Elizabeth", "Beth"},  {"Katherine", "Kate"},  {"Katherine", "Kathy"},
    {"Margaret", "Peggy"}, {"Margaret", "Maggie"}, {"James", "Jim"},       {"James", "Jimmy"},
    {"Michael", "Mike"},   {"Richard", "Rick"},    {"Richard", "Dick"},    {"Joseph", "Joe"},
    {"Thomas", "Tom"},     {"Charles", "Chuck"},   {"Charles", "Charlie"}, {"Christopher", "Chris"},
    {"Daniel", "Dan"},     {"Matthew", "Matt"},    {"Anthony", "Tony"},    {"Steven", "Steve"},
    {"Andrew", "Andy"},    {"Patricia", "Pat"},    {"Jennifer", "Jen"},    {"Susan", "Sue"},
    {"Deborah", "Debbie"}, {"Edward", "Ed"},       {"Edward", "Ted"},      {"Ronald", "Ron"},
    {"Timothy", "Tim"},    {"Nicholas", "Nick"},   {"Kenneth", "Ken"},     {"Rebecca", "Becky"},
    {"Jeffrey", "Jeff"},   {"Cynthia", "Cindy"},   {"Alexander", "Alex"},  {"Samantha", "Sam"},
};

// Names with letters outside ASCII, in UTF-8, with the form people type without them and, for some, the
// spelling that stands in for the letter (ue for u with umlaut). Hex escapes keep this file ASCII; a
// literal is split where a letter after an escape would read as one more hex digit.
struct AccentedName
{
    const char* utf8;
    const char* plain;
    // Null where the letter has no substitute spelling. Blur::Accents then writes the plain form
    // instead.
    const char* spelled;
};

const AccentedName kAccentedFirstNames[] = {
    {"Jos\xC3\xA9", "Jose", nullptr},
    {"Fran\xC3\xA7ois", "Francois", nullptr},
    {"Zo\xC3\xAB", "Zoe", nullptr},
    {"Bj\xC3\xB6rn", "Bjorn", "Bjoern"},
    {"Chlo\xC3\xA9", "Chloe", nullptr},
    {"Ren\xC3\xA9"
     "e",
     "Renee", nullptr},
    {"J\xC3\xBCrgen", "Jurgen", "Juergen"},
    {"In\xC3\xA9s", "Ines", nullptr},
    {"Andr\xC3\xA9", "Andre", nullptr},
    {"Se\xC3\xA1n", "Sean", nullptr},
};

const AccentedName kAccentedLastNames[] = {
    {"M\xC3\xBCller", "Muller", "Mueller"},
    {"Pe\xC3\xB1"
     "a",
     "Pena", nullptr},
    {"Garc\xC3\xAD"
     "a",
     "Garcia", nullptr},
    {"Lef\xC3\xA8vre", "Lefevre", nullptr},
    {"N\xC3\xBA\xC3\xB1"
     "ez",
     "Nunez", nullptr},
    {"Gon\xC3\xA7"
     "alves",
     "Goncalves", nullptr},
    {"Schr\xC3\xB6"
     "der",
     "Schroder", "Schroeder"},
    {"Bront\xC3\xAB", "Bronte", nullptr},
    {"\xC3\x85"
     "berg",
     "Aberg", nullptr},
};

// The letters beside each letter on a QWERTY keyboard, for typos.
const char* const kKeyNeighbours[26] = {
    "qwsz", "vghn", "xdfv", "serfcx", "wsdr", "drtgvc", "ftyhbv", "gyujnb", "ujko", "huikmn", "jiolm", "kop",  "njk",
    "bhjm", "iklp", "ol",   "wa",     "edft", "awedxz", "rfgy",   "yhji",   "cfgb", "qase",   "zsdc",  "tghu", "asx"};

const char* const kCompanyFirst[] = {
    "Harbor",   "Blue",      "North",    "Summit", "Cedar",    "Granite",   "Silver",    "Pioneer",
    "Redwood",  "Lakeside",  "Keystone", "Beacon", "Crescent", "Evergreen", "Falcon",    "Golden",
    "Ironwood", "Maple",     "Meridian", "Oak",    "Pinnacle", "Prairie",   "Riverbend", "Sterling",
    "Sunrise",  "Tidewater", "Vantage",  "West",   "Willow",   "Atlas",
};

const char* const kCompanySecond[] = {
    "Logistics",  "Analytics", "Systems", "Foods",     "Consulting",    "Dynamics",  "Health",   "Media",  "Partners",
    "Software",   "Supply",    "Energy",  "Insurance", "Realty",        "Financial", "Labs",     "Design", "Networks",
    "Outfitters", "Bakery",    "Freight", "Marine",    "Manufacturing", "Medical",   "Builders",
};

// Two empty entries, so 2 company names in 7 get no suffix.
const char* const kCompanySuffix[] = {"", "", " Inc.", " LLC", " Ltd.", " Group", " Co."};

const char* const kDepartments[] = {"Sales",       "Marketing", "Finance",         "Operations",
                                    "Purchasing",  "IT",        "Human Resources", "Customer Service",
                                    "Engineering", "Legal",     "Administration",  "Research"};

const char* const kTitles[] = {"Sales Manager",
                               "Account Executive",
                               "Purchasing Agent",
                               "Operations Director",
                               "CFO",
                               "Office Manager",
                               "Marketing Coordinator",
                               "IT Manager",
                               "Vice President",
                               "President",
                               "Owner",
                               "Buyer",
                               "Controller",
                               "Project Manager",
                               "Engineer",
                               "Consultant",
                               "Executive Assistant",
                               "Regional Manager",
                               "HR Specialist",
                               "Analyst"};

const char* const kStreets[] = {"Main",   "Oak",       "Pine",    "Maple",    "Cedar",  "Elm",      "Washington",
                                "Lake",   "Hill",      "Park",    "River",    "Sunset", "Highland", "Church",
                                "Market", "Spring",    "Ridge",   "Meadow",   "Forest", "Broad",    "Mill",
                                "Union",  "Jefferson", "Lincoln", "Franklin", "Center", "Harbor",   "Valley"};

// Written short in the demo's records; copies of a person may spell them out, or drop the dot.
struct StreetType
{
    const char* shortForm;
    const char* longForm;
};

const StreetType kStreetTypes[] = {{"St.", "Street"}, {"Ave.", "Avenue"}, {"Blvd.", "Boulevard"},
                                   {"Rd.", "Road"},   {"Dr.", "Drive"},   {"Ln.", "Lane"},
                                   {"Way", "Way"},    {"Ct.", "Court"},   {"Pkwy.", "Parkway"}};

struct City
{
    const char* name;
    const char* state;
    const char* zip;
    unsigned area;
};

const City kCities[] = {
    {"Portland", "OR", "972", 503},    {"Seattle", "WA", "981", 206},    {"Denver", "CO", "802", 303},
    {"Austin", "TX", "787", 512},      {"Phoenix", "AZ", "850", 602},    {"Chicago", "IL", "606", 312},
    {"Boston", "MA", "021", 617},      {"Atlanta", "GA", "303", 404},    {"Miami", "FL", "331", 305},
    {"Minneapolis", "MN", "554", 612}, {"Nashville", "TN", "372", 615},  {"Columbus", "OH", "432", 614},
    {"San Diego", "CA", "921", 619},   {"Sacramento", "CA", "958", 916}, {"Salt Lake City", "UT", "841", 801},
    {"Kansas City", "MO", "641", 816}, {"Raleigh", "NC", "276", 919},    {"Pittsburgh", "PA", "152", 412},
    {"Baltimore", "MD", "212", 410},   {"Milwaukee", "WI", "532", 414},  {"Albuquerque", "NM", "871", 505},
    {"Omaha", "NE", "681", 402},       {"Tulsa", "OK", "741", 918},      {"Boise", "ID", "837", 208},
    {"Richmond", "VA", "232", 804},    {"Madison", "WI", "537", 608},    {"Spokane", "WA", "992", 509},
    {"Tucson", "AZ", "857", 520},      {"Louisville", "KY", "402", 502}, {"Charleston", "SC", "294", 843},
};

// Customer and Prospect are listed twice to double their odds, and the empty entry leaves one
// contact in ten without a category.
const char* const kCategories[] = {"Customer", "Customer", "Prospect", "Prospect", "Vendor",
                                   "Partner",  "Press",    "Personal", "Supplier", ""};

const char* const kStaff[] = {"Chris Miller", "Pat Jordan", "Sam Lee", "Alex Morgan", "Dana Whitfield"};

const char* const kLastResults[] = {"Left message",        "Sent proposal", "Meeting scheduled", "No answer",
                                    "Call back next week", "Sent brochure", "Closed sale",       "Not interested"};

const char* const kMailDomains[] = {"mailhub.net", "postbox.org", "netmail.com", "inbox.example.com"};

const char* const kRegions[] = {"Region: West", "Region: East", "Region: Central", "Region: South"};

const char* const kMeetingTopics[] = {
    "Quarterly review", "Product demo",     "Contract negotiation", "Project kickoff",     "Budget planning",
    "Sales strategy",   "Training session", "Site visit",           "Vendor presentation", "Status update"};

const char* const kCallTopics[] = {"pricing",     "the renewal",     "the proposal", "delivery dates",
                                   "the invoice", "a support issue", "next steps",   "references"};

const char* const kAppointments[] = {
    "Dentist",     "Trade show", "Team offsite", "Industry conference", "Board meeting", "Webinar: new product line",
    "Car service", "Lunch"};

const char* const kLocations[] = {"Conference room A", "Conference room B", "Main office", "Client site",
                                  "Downtown office",   "Video call",        "Hotel lobby", "Cafe on Main St."};

const char* const kDetailLines[] = {
    "Bring the latest price list.",
    "Confirm attendance the day before.",
    "Review last quarter's numbers.",
    "Prepare a short agenda.",
    "Ask about their expansion plans.",
    "Follow up on open support tickets.",
    "Discuss volume discounts.",
    "Share the updated timeline.",
    "Parking is behind the building.",
    "Dial-in details were sent by e-mail.",
    "Customer asked for a revised quote.",
    "They are happy with the service so far.",
    "Decision expected by end of month.",
    "Sent samples by courier.",
    "Spoke with the purchasing department.",
    "Needs approval from the CFO.",
    "Wants a demo for the whole team.",
    "Complained about late delivery.",
    "Interested in the premium plan.",
    "Will call back after the holidays.",
};

const char* const kDocuments[] = {"the quote",     "the contract", "the brochure",    "the proposal",
                                  "meeting notes", "the invoice",  "product samples", "the price list"};

const char* const kProducts[] = {"annual support plan", "200 licences",     "fleet upgrade",   "consulting package",
                                 "hardware refresh",    "training program", "cloud migration", "maintenance contract"};

const char* const kStages[] = {"Prospect", "Qualified", "Proposal", "Negotiation", "Closed won", "Closed lost"};

const char* const kNoteTopics[] = {"Phone call", "Meeting", "E-mail", "Visit", "Follow-up", "Lunch"};

// One text of a record being made, where it is written and changed in place, and its field's capacity
// (terminator included).
struct TextBuffer
{
    char* data;
    // Includes the terminator: snprintf into the buffer cuts a text to capacity - 1 characters
    // instead of overflowing the field.
    std::size_t capacity;
};

void Set(TextBuffer field, const char* text)
{
    // A text longer than the field is cut at capacity - 1 characters.
    std::snprintf(field.data, field.capacity, "%s", text);
}

template <class... Args> void Format(TextBuffer field, const char* format, Args... args)
{
    // Format and arguments go straight to snprintf, so their types must match, such as %u with an
    // unsigned value.
    std::snprintf(field.data, field.capacity, format, args...);
}

// Lower-case letters and digits only, as in e-mail addresses and domains.
std::string Plain(const char* text)
{
    // Keeps only letters and digits, lower-cased: O'Brien gives obrien and Van Dyke gives vandyke.
    std::string out;
    for (const char* p = text; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return out;
}

// ASCII only, as the duplicate rules fold case.
void ToUpper(TextBuffer field)
{
    // Stops at the terminator, so only the written text changes. Bytes 0x80 and above pass
    // unchanged.
    for (char* p = field.data; *p; ++p)
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<char>(*p - 'a' + 'A');
}

void AppendBlank(TextBuffer field)
{
    const std::size_t length = std::strlen(field.data);
    // Only when both the blank and the terminator still fit. A full field is left as it is.
    if (length + 1 < field.capacity) {
        field.data[length] = ' ';
        field.data[length + 1] = '\0';
    }
}

void AppendLine(TextBuffer field, const char* line)
{
    const std::size_t length = std::strlen(field.data);
    // Lines are joined with CR LF, with none before the first line. snprintf cuts whatever goes
    // past the capacity.
    std::snprintf(field.data + length, field.capacity - length, "%s%s", length ? "\r\n" : "", line);
}

void AddLines(Rng& rng, TextBuffer field, std::uint32_t lines)
{
    // Each line is drawn independently, so a text may repeat a line.
    for (std::uint32_t i = 0; i < lines; ++i)
        AppendLine(field, rng.Pick(kDetailLines));
}

// Another entry of the list than the field holds.
template <std::size_t M> void Replace(Rng& rng, TextBuffer field, const char* const (&list)[M])
{
    // The list needs at least two entries, or the redraw loop below could never find another one.
    // When the field holds a text that is not in the list, the first draw already differs.
    static_assert(M > 1);
    const char* other = rng.Pick(list);
    while (std::strcmp(other, field.data) == 0)
        other = rng.Pick(list);
    Set(field, other);
}

// A record being made: every text has a buffer of its field's full capacity, which the record's text
// points at, so that the generators write and change texts in place as in fixed-size fields.
template <class Record> class Draft : public Record
{
public:
    // One zero-filled vector holds every text buffer back to back, Layout().total bytes in all.
    // Reset then points each text of the record at its own buffer.
    Draft() : m_buffers(Layout().total) { Reset(); }
    Draft(const Draft&) = delete;
    Draft& operator=(const Draft&) = delete;

    // Every number 0 and every text empty.
    void Reset()
    {
        // Sets every number to 0 and every text pointer to null. The loop below then points each
        // text at its cleared buffer.
        static_cast<Record&>(*this) = Record{};
        std::fill(m_buffers.begin(), m_buffers.end(), '\0');
        const FieldTable& table = FieldsOf<Record>();
        for (std::size_t i = 0; i < table.count; ++i)
            if (table.fields[i].type == FieldType::Text)
                SetRecordText(static_cast<Record*>(this), table.fields[i],
                              m_buffers.data() + Layout().start[table.fields[i].offset]);
    }

    // The buffer of one of this draft's texts.
    TextBuffer Text(const char* const& field)
    {
        // The member's byte offset inside the record identifies the field. `field` must therefore
        // be a text member of this very draft, as in c.Text(c.LastName); a pointer copied
        // elsewhere gives an offset that matches no field.
        const auto offset =
            static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&field) -
                                     reinterpret_cast<const unsigned char*>(static_cast<Record*>(this)));
        return {m_buffers.data() + Layout().start[offset], Layout().capacity[offset]};
    }

private:
    // Where each text's buffer starts and how large it is, by the offset of the text in the record.
    struct BufferLayout
    {
        // Indexed by byte offset, so the vectors are sized to the whole record; only the offsets
        // of text fields are filled in.
        std::vector<std::size_t> start = std::vector<std::size_t>(sizeof(Record));
        std::vector<std::size_t> capacity = std::vector<std::size_t>(sizeof(Record));
        std::size_t total = 0;
    };

    static const BufferLayout& Layout()
    {
        // Built once per record type on first use, from the Text entries of the field table in
        // table order. For example, texts of sizes 16 and 64 start at 0 and 16, for a total of 80.
        static const BufferLayout layout = [] {
            BufferLayout made;
            const FieldTable& table = FieldsOf<Record>();
            for (std::size_t i = 0; i < table.count; ++i) {
                const FieldDesc& f = table.fields[i];
                if (f.type != FieldType::Text)
                    continue;
                made.start[f.offset] = made.total;
                made.capacity[f.offset] = f.size;
                made.total += f.size;
            }
            return made;
        }();
        return layout;
    }

    std::vector<char> m_buffers;
};

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Counts years from March, so February ends the year and a leap day comes last. Traced for
    // 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
    // 719468 = 0.
    y -= m <= 2;
    // Rounds down for negative years, so years before 0 fall into the right 400-year era.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil
{
    int year;
    unsigned month;
    unsigned day;
};

Civil CivilFromDays(std::int64_t z)
{
    // The inverse of DaysFromCivil. It shifts the count so that day 0 is 0000-03-01, splits it
    // into eras of 146097 days, and takes the year, the day of the year and the month from there,
    // with March as month 0.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // In this count, January and February belong to the next year, hence the added (m <= 2).
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

// OLE Automation dates count days from 1899-12-30, which is 25569 days before 1970-01-01.
constexpr std::int64_t kOleEpochShift = 25569;

// The whole OLE day of a date; 1970-01-01 gives 25569.
double OleDate(int y, unsigned m, unsigned d)
{
    return static_cast<double>(DaysFromCivil(y, m, d) + kOleEpochShift);
}

// Minutes after midnight become the fraction of a day: 540 minutes (09:00) adds 0.375.
double OleAt(std::int64_t oleDay, unsigned minutes)
{
    return static_cast<double>(oleDay) + minutes / 1440.0;
}

Civil CivilOfOle(double ole)
{
    // The cast truncates toward zero, which equals rounding down for the positive OLE dates made
    // here and drops the time of day.
    return CivilFromDays(static_cast<std::int64_t>(ole) - kOleEpochShift);
}

double RandomDate(Rng& rng, int fromYear, int toYear)
{
    const double from = OleDate(fromYear, 1, 1);
    const double to = OleDate(toYear + 1, 1, 1);
    // A whole day from 1 January of fromYear up to 31 December of toYear; for example, 1950 to
    // 1995 draws one of 16801 days.
    return from + rng.Below(static_cast<std::uint32_t>(to - from));
}

double RandomDateTime(Rng& rng, int fromYear, int toYear)
{
    // Adds a minute from 08:00 to 18:00 inclusive, as a fraction of the day.
    return RandomDate(rng, fromYear, toYear) + rng.Range(8 * 60, 18 * 60) / 1440.0;
}

// Gives each original record its own time slot on a working day, scattered rather than in order.
// Slot i of a kind is unique, which keeps originals distinct under the duplicate rules.
class SlotTimes
{
public:
    SlotTimes(std::uint32_t originals, std::uint32_t perDay, std::uint32_t firstMinute, std::uint32_t spacing,
              std::uint32_t spread, Rng& rng)
        : m_perDay(perDay), m_firstMinute(firstMinute), m_spacing(spacing)
    {
        // Three slots per original with spread 3, so originals fill a third of the slots and their
        // days are scattered. There is always at least one slot, so the modulus below is never 0.
        const std::uint64_t slots = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(originals) * spread);
        // Rounded up to whole days: 10 originals with spread 3 make 30 slots, which become 32 at
        // 16 per day.
        m_size = (slots + perDay - 1) / perDay * perDay;
        // A multiplier from 1 to m_size, raised to the next value coprime with m_size; for 32
        // slots that is any odd number. Being coprime makes original -> (original * m_mul + m_add)
        // mod m_size one-to-one, so originals, which all lie below m_size, never share a slot.
        m_mul = 1 + rng.Below(static_cast<std::uint32_t>(std::min<std::uint64_t>(m_size, UINT32_MAX)));
        while (std::gcd(m_mul, m_size) != 1)
            ++m_mul;
        // The offset moves where original 0 lands; the % keeps it below m_size.
        m_add = rng.Next() % m_size;
    }

    // For example, with m_size 32, m_mul 5 and m_add 3, original 2 gets slot 13.
    std::uint64_t Slot(std::uint32_t original) const { return (original * m_mul + m_add) % m_size; }
    std::uint32_t SlotInDay(std::uint32_t original) const
    {
        // The position within the day: slot 13 at 16 per day is index 13 of day 0.
        return static_cast<std::uint32_t>(Slot(original) % m_perDay);
    }

    // Monday 5 January 2009 onwards, weekends skipped.
    std::int64_t Day(std::uint32_t original) const
    {
        // Counts working days only, five per week. Workday 7 becomes 1 * 7 + 2 = 9 calendar days
        // after Monday 5 January 2009, which is Wednesday 14 January.
        const std::uint64_t workday = Slot(original) / m_perDay;
        return static_cast<std::int64_t>(OleDate(2009, 1, 5)) +
               static_cast<std::int64_t>(workday / 5 * 7 + workday % 5);
    }
    double Time(std::uint32_t original) const
    {
        // The first minute plus the index times the spacing: from 08:00 with 30-minute spacing,
        // index 13 is 14:30.
        return OleAt(Day(original), m_firstMinute + SlotInDay(original) * m_spacing);
    }

private:
    std::uint64_t m_perDay;
    std::uint32_t m_firstMinute;
    std::uint32_t m_spacing;
    std::uint64_t m_size = 1;
    std::uint64_t m_mul = 1;
    std::uint64_t m_add = 0;
};

// Which kind of row PlanRows places. FillKind applies the kind's Vary function to kExact, kCase,
// kIgnored and kNear rows, Blur to kSimilar rows and Persons::MakeNamesake to kNamesake rows.
enum Variant : std::uint8_t
{
    kOriginal,
    kExact,   // every field equal
    kCase,    // a compared text in other letter case
    kIgnored, // a field the default rules do not compare differs
    kNear,    // a compared text with a trailing blank: not a duplicate
    // Contacts only, made apart from the other variants:
    kSimilar,  // the same person entered again, with errors
    kNamesake, // another person with the original's first and last name
};

struct Slot
{
    // Sort key: 2k for original k and 2 * after + 1 for a copy, so a copy sits right after
    // original `after`, which is never before the original it repeats.
    std::uint64_t order;
    // Separates copies placed after the same original; their draw order decides which comes first.
    std::uint32_t tie;
    std::uint32_t original; // the record repeated; for a namesake, the one whose name it shares
    Variant variant;
    std::uint32_t fresh = 0; // a namesake's own number among the persons, after the originals
};

// Originals in order with every copy placed at a random point after its original. The near copies of
// persons and the namesakes are drawn from their own generator: asking for none leaves the plan of the
// other rows as it is for the seed.
std::vector<Slot> PlanRows(std::uint32_t total, std::uint32_t dupPercent, std::uint32_t similar,
                           std::uint32_t namesakes, Rng& rng, Rng& personRng, std::uint32_t& originals)
{
    // Set to 0 first, so an empty plan reports no originals.
    originals = 0;
    if (total == 0)
        return {};
    // Holds the originals, the plain copies and the near copies. PersonShares leaves it at 1 or
    // more, so others - 1 below cannot wrap.
    const std::uint32_t others = total - similar - namesakes;
    std::uint32_t dups = static_cast<std::uint32_t>(static_cast<std::uint64_t>(total) * dupPercent / 100);
    // A share of all rows, capped at others - 1 so that at least one original remains; 100 rows at
    // 10 % give 10.
    dups = std::min(dups, others - 1);
    // Near copies use distinct originals, so no two of them repeat each other.
    const std::uint32_t near = std::min(dups / 4, (others - dups) / 2);
    // Traced for 100 rows at 10 % with no persons: near = min(10 / 4, 90 / 2) = 2, so m = 100 - 10
    // - 2 = 88 originals. near never exceeds m, which the search for an unused original below
    // depends on.
    const std::uint32_t m = others - dups - near;
    originals = m;

    std::vector<Slot> plan;
    plan.reserve(total);
    for (std::uint32_t k = 0; k < m; ++k)
        plan.push_back({2ull * k, 0, k, kOriginal});
    for (std::uint32_t j = 0; j < dups; ++j) {
        const std::uint32_t original = rng.Below(m);
        // `after` lies between the original and m - 1, so the copy lands after its own original
        // and somewhere before the end.
        const std::uint64_t after = original + rng.Below(m - original);
        // j % 3 cycles through kExact, kCase and kIgnored, so the plain copies split about evenly
        // among the three.
        plan.push_back({2 * after + 1, j, original, static_cast<Variant>(kExact + j % 3)});
    }
    std::vector<bool> taken(m, false);
    for (std::uint32_t j = 0; j < near; ++j) {
        std::uint32_t original = rng.Below(m);
        // Walks on, wrapping around, to the next original without a near copy; it stops because
        // near <= m.
        while (taken[original])
            original = (original + 1) % m;
        taken[original] = true;
        const std::uint64_t after = original + rng.Below(m - original);
        plan.push_back({2 * after + 1, dups + j, original, kNear});
    }
    // Originals that have a copy, so that some namesakes share their name with a person who has
    // duplicates too: picked by index, never searched for.
    std::vector<std::uint32_t> copied;
    // An original with several copies is listed once for each, which makes it likelier to be
    // chosen as a name.
    if (namesakes > 0)
        for (const Slot& slot : plan)
            if (slot.variant != kOriginal)
                copied.push_back(slot.original);
    std::uint32_t tie = dups + near;
    // Any original may get several near copies, as in real data.
    for (std::uint32_t j = 0; j < similar; ++j) {
        const std::uint32_t original = personRng.Below(m);
        const std::uint64_t after = original + personRng.Below(m - original);
        plan.push_back({2 * after + 1, tie++, original, kSimilar});
        if (namesakes > 0)
            copied.push_back(original);
    }
    for (std::uint32_t j = 0; j < namesakes; ++j) {
        // 40 % of namesakes take the name of an original that has copies, when there is one; the
        // rest take any original.
        const std::uint32_t named = !copied.empty() && personRng.Chance(40)
                                        ? copied[personRng.Below(static_cast<std::uint32_t>(copied.size()))]
                                        : personRng.Below(m);
        const std::uint64_t after = named + personRng.Below(m - named);
        // The namesake becomes person m + j, after all m originals; FillKind stores it one-based.
        plan.push_back({2 * after + 1, tie++, named, kNamesake, m + j});
    }
    // Sorted by order, then tie: each original comes before its copies, and copies after the same
    // original keep their draw order.
    std::sort(plan.begin(), plan.end(),
              [](const Slot& a, const Slot& b) { return a.order != b.order ? a.order < b.order : a.tie < b.tie; });
    return plan;
}

void Phone(Rng& rng, TextBuffer field, unsigned area)
{
    // Always in the 555 exchange with the given area code, for example (503) 555-0042.
    Format(field, "(%03u) 555-%04u", area, rng.Below(10000));
}

void Address(Rng& rng, TextBuffer line)
{
    // House number 1 to 9999 and the short street type, for example "42 Oak St.".
    Format(line, "%u %s %s", rng.Range(1, 9999), rng.Pick(kStreets),
           kStreetTypes[rng.Below(std::size(kStreetTypes))].shortForm);
}

// Some persons write the street type out, so that copies of them can shorten it.
void PersonAddress(Rng& rng, TextBuffer line)
{
    const std::uint32_t number = rng.Range(1, 9999);
    const char* street = rng.Pick(kStreets);
    const StreetType& type = kStreetTypes[rng.Below(std::size(kStreetTypes))];
    // The street type is spelled out 35 % of the time, as in "42 Oak Street".
    Format(line, "%u %s %s", number, street, rng.Chance(35) ? type.longForm : type.shortForm);
}

// The number an address line starts with; 0 for none.
unsigned HouseNumber(const char* line)
{
    // strtoul stops at the first non-digit: "42 Oak St." gives 42 and an empty line gives 0.
    return static_cast<unsigned>(std::strtoul(line, nullptr, 10));
}

// An accented name as the records hold it: in the system's encoding, as the CRM stores texts.
struct LocalName
{
    std::string text;
    const char* plain;
    const char* spelled;
};

// Converts each UTF-8 form once into the system's encoding. The plain and spelled forms stay as
// ASCII pointers into the table.
template <std::size_t N> std::vector<LocalName> Localized(const AccentedName (&names)[N])
{
    std::vector<LocalName> local;
    for (const AccentedName& name : names)
        local.push_back({platform::utf8ToLocalText(name.utf8), name.plain, name.spelled});
    return local;
}

const std::vector<LocalName>& AccentedFirstNames()
{
    // Built on first use and kept for the whole run, so the addresses FindAccented returns stay
    // valid.
    static const std::vector<LocalName> names = Localized(kAccentedFirstNames);
    return names;
}

const std::vector<LocalName>& AccentedLastNames()
{
    static const std::vector<LocalName> names = Localized(kAccentedLastNames);
    return names;
}

bool IsAsciiText(const char* text)
{
    // Any byte of 0x80 or above counts as non-ASCII, whatever the encoding.
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    return true;
}

// The entry of an accented name in any of its forms; null when the name has none.
const LocalName* FindAccented(const char* name)
{
    // First names are searched before last names, and the first entry that matches in any of its
    // forms wins.
    for (const std::vector<LocalName>* names : {&AccentedFirstNames(), &AccentedLastNames()})
        for (const LocalName& entry : *names)
            if (entry.text == name || std::strcmp(entry.plain, name) == 0 ||
                (entry.spelled && std::strcmp(entry.spelled, name) == 0))
                return &entry;
    return nullptr;
}

// The name in ASCII letters, as e-mail addresses write it.
const char* AsciiForm(const char* name)
{
    if (IsAsciiText(name))
        return name;
    const LocalName* entry = FindAccented(name);
    // A name found in the tables becomes its plain form, such as Jose. A non-ASCII name that is
    // not in the tables stays as it is.
    return entry ? entry->plain : name;
}

// Contacts made while near copies or namesakes are asked for: they carry more of what tells people
// apart, each e-mail address belongs to one person only, and names come from wider lists. A namesake
// is given its name.
struct PersonTraits
{
    // Both null: draw from the wider lists through PickPersonName. Both set: use these names, as a
    // namesake does.
    const char* first = nullptr;
    const char* last = nullptr;
};

const char* PickAccented(Rng& rng, const std::vector<LocalName>& names)
{
    // Uniform over the list; the 80/20 choice below is between the encoded text and the plain
    // ASCII form.
    const LocalName& name = names[rng.Below(static_cast<std::uint32_t>(names.size()))];
    // Mostly written the way the person writes it.
    return rng.Chance(80) ? name.text.c_str() : name.plain;
}

// Some first names with a short form, some names with letters outside ASCII, for copies to write the
// other way.
void PickPersonName(Rng& rng, const char*& first, const char*& last)
{
    // 15 % a name from the nickname pairs, three in four of them the formal form; 7 % an accented
    // first name; otherwise the first name GenContact drew. Separately, 7 % get an accented last
    // name.
    const std::uint32_t roll = rng.Below(100);
    if (roll < 15) {
        const NicknamePair& pair = kNicknames[rng.Below(std::size(kNicknames))];
        first = rng.Chance(75) ? pair.formal : pair.nickname;
    } else if (roll < 22) {
        first = PickAccented(rng, AccentedFirstNames());
    }
    if (rng.Chance(7))
        last = PickAccented(rng, AccentedLastNames());
}

// Fills one contact from the generator. With traits, names come from the wider lists, a personal
// e-mail address is likelier and is unique to the person, birthdays are likelier, and street types
// may be spelled out.
void GenContact(Rng& rng, std::uint32_t original, Draft<ContactRecord>& c, const PersonTraits* persons = nullptr)
{
    // Drawn in every case, so the draws after them come from the same point in the stream whether
    // the names are kept or replaced.
    const char* first = rng.Pick(kFirstNames);
    const char* last = rng.Pick(kLastNames);
    if (persons && persons->first) {
        first = persons->first;
        last = persons->last;
    } else if (persons) {
        PickPersonName(rng, first, last);
    }
    // E-mail parts in plain ASCII: O'Brien gives obrien, and an accented name uses its plain form.
    const std::string firstMail = Plain(AsciiForm(first));
    const std::string lastMail = Plain(AsciiForm(last));
    const char* companyFirst = rng.Pick(kCompanyFirst);
    const char* companySecond = rng.Pick(kCompanySecond);
    const City& city = kCities[rng.Below(std::size(kCities))];
    // The company domain joins both words: Harbor Logistics gives harborlogistics.com.
    const std::string domain = Plain(companyFirst) + Plain(companySecond) + ".com";

    Set(c.Text(c.RecordCreator), rng.Pick(kStaff));
    Set(c.Text(c.LastEditedBy), rng.Pick(kStaff));
    Set(c.Text(c.RecordManager), rng.Pick(kStaff));
    Set(c.Text(c.Category), rng.Pick(kCategories));
    // Mr. in half of the prefixed records, Ms. in 30 % and Dr. in 20 %, among the 20 % that get a
    // prefix.
    if (rng.Chance(20))
        Set(c.Text(c.NamePrefix), rng.Chance(50) ? "Mr." : (rng.Chance(60) ? "Ms." : "Dr."));
    if (rng.Chance(5))
        Set(c.Text(c.NameSuffix), rng.Chance(50) ? "Jr." : "III");
    Set(c.Text(c.FirstName), first);
    Set(c.Text(c.LastName), last);
    // A middle initial goes into the full name as "First M. Last", the form Blur::ComposeFullName
    // rebuilds.
    if (rng.Chance(35)) {
        const char middle = static_cast<char>('A' + rng.Below(26));
        Format(c.Text(c.MiddleName), "%c", middle);
        Format(c.Text(c.FullName), "%s %c. %s", first, middle, last);
    } else {
        Format(c.Text(c.FullName), "%s %s", first, last);
    }
    Set(c.Text(c.Salutation), first);
    if (rng.Chance(10))
        Format(c.Text(c.ReferredBy), "%s %s", rng.Pick(kFirstNames), rng.Pick(kLastNames));
    Format(c.Text(c.Company), "%s %s%s", companyFirst, companySecond, rng.Pick(kCompanySuffix));
    Set(c.Text(c.Department), rng.Pick(kDepartments));
    Set(c.Text(c.Title), rng.Pick(kTitles));
    Set(c.Text(c.BusinessCountry), "USA");
    Set(c.Text(c.BusinessState), city.state);
    Set(c.Text(c.BusinessCity), city.name);
    // Only records made with traits may spell the street type out, so Blur::StreetForm finds long
    // forms to shorten.
    if (persons)
        PersonAddress(rng, c.Text(c.BusinessAddress1));
    else
        Address(rng, c.Text(c.BusinessAddress1));
    if (rng.Chance(30))
        Format(c.Text(c.BusinessAddress2), rng.Chance(50) ? "Suite %u" : "Floor %u",
               rng.Range(2, 40) * (rng.Chance(50) ? 10 : 1));
    // The city's three-digit prefix plus two random digits: 972 and 7 give 97207.
    Format(c.Text(c.BusinessPostal), "%s%02u", city.zip, rng.Below(100));
    if (rng.Chance(50)) {
        // 70 % live in the business city; otherwise any city, which may also be the same one.
        const City& home = rng.Chance(70) ? city : kCities[rng.Below(std::size(kCities))];
        Set(c.Text(c.HomeCountry), "USA");
        Set(c.Text(c.HomeState), home.state);
        Set(c.Text(c.HomeCity), home.name);
        if (persons)
            PersonAddress(rng, c.Text(c.HomeAddress1));
        else
            Address(rng, c.Text(c.HomeAddress1));
        if (rng.Chance(10))
            Format(c.Text(c.HomeAddress2), "Apt. %u", rng.Range(1, 120));
        Format(c.Text(c.HomePostal), "%s%02u", home.zip, rng.Below(100));
        if (rng.Chance(60))
            Phone(rng, c.Text(c.HomePhone), home.area);
    }
    Phone(rng, c.Text(c.BusinessPhone), city.area);
    if (rng.Chance(25))
        Format(c.Text(c.BusinessPhoneExtension), "%u", rng.Range(100, 999));
    if (rng.Chance(70))
        Phone(rng, c.Text(c.MobilePhone), city.area);
    if (rng.Chance(30))
        Phone(rng, c.Text(c.Fax), city.area);
    if (rng.Chance(3))
        Phone(rng, c.Text(c.Pager), city.area);
    if (rng.Chance(10))
        Phone(rng, c.Text(c.AlternatePhone), city.area);
    // The running number keeps every original's address, and so every original, distinct.
    Format(c.Text(c.BusinessEmail), "%s.%s%u@%s", firstMail.c_str(), lastMail.c_str(), original + 1, domain.c_str());
    // A person's personal address carries the same running number as the business one, so no two
    // persons share one. Plain contacts draw 1 to 99 and may collide.
    if (persons && rng.Chance(60))
        Format(c.Text(c.PersonalEmail), "%s%c%u@%s", firstMail.c_str(), lastMail[0], original + 1,
               rng.Pick(kMailDomains));
    else if (!persons && rng.Chance(50))
        Format(c.Text(c.PersonalEmail), "%s%c%u@%s", firstMail.c_str(), lastMail[0], rng.Range(1, 99),
               rng.Pick(kMailDomains));
    if (rng.Chance(60))
        Format(c.Text(c.Website), "www.%s", domain.c_str());
    if (rng.Chance(15))
        Format(c.Text(c.InstantMessenger), "%s_%s", firstMail.c_str(), lastMail.c_str());
    if (rng.Chance(20))
        Set(c.Text(c.SpouseName), rng.Pick(kFirstNames));
    Set(c.Text(c.UserDefined[0]), rng.Pick(kRegions));
    if (rng.Chance(60))
        Format(c.Text(c.UserDefined[1]), "AC-%05u", rng.Below(100000));
    if (rng.Chance(20))
        Set(c.Text(c.UserDefined[2]), rng.Chance(50) ? "Newsletter: yes" : "Newsletter: no");
    if (rng.Chance(30))
        Set(c.Text(c.LastResults), rng.Pick(kLastResults));
    c.IsUser = rng.Chance(1);
    c.IsImported = rng.Chance(20);
    c.IsPrivate = rng.Chance(5);
    if (rng.Chance(persons ? 85 : 30))
        c.Birthday = RandomDate(rng, 1950, 1995);
    c.CreateDate = RandomDateTime(rng, 2003, 2008);
    // Edited up to 399 days and 479 minutes after creation.
    c.EditDate = c.CreateDate + rng.Below(400) + rng.Below(480) / 1440.0;
    // Each last-contact date is set with 30 % odds, within 500 days of the creation day, at a
    // working hour.
    double* lastDates[] = {&c.LastAttempt, &c.LastEmail, &c.LastMeeting, &c.LastReach, &c.LastLetter};
    for (double* date : lastDates)
        if (rng.Chance(30))
            *date = std::floor(c.CreateDate) + rng.Below(500) + rng.Range(8 * 60, 18 * 60) / 1440.0;
    // The secondary contact shares the primary's company and domain, and its address has no
    // running number.
    if (rng.Chance(10)) {
        const char* secondFirst = rng.Pick(kFirstNames);
        const char* secondLast = rng.Pick(kLastNames);
        Set(c.Text(c.SecondaryFirstName), secondFirst);
        Set(c.Text(c.SecondaryLastName), secondLast);
        Format(c.Text(c.SecondaryContact), "%s %s", secondFirst, secondLast);
        // Copies the company text already written above, through the record's pointer to its
        // buffer.
        Set(c.Text(c.SecondaryCompany), c.Company);
        Set(c.Text(c.SecondaryTitle), rng.Pick(kTitles));
        Phone(rng, c.Text(c.SecondaryPhone), city.area);
        Format(c.Text(c.SecondaryEmail), "%s.%s@%s", Plain(secondFirst).c_str(), Plain(secondLast).c_str(),
               domain.c_str());
        c.SecondaryIsPrivate = rng.Chance(5);
    }
}

void VaryContact(Rng& rng, Variant variant, Draft<ContactRecord>& c)
{
    // Exact, near-person and namesake rows need no change here. An exact copy is the original
    // remade from the same seed.
    switch (variant) {
    case kOriginal:
    case kExact:
    case kSimilar:
    case kNamesake:
        break;
    // Capitals in one compared text; the default rules fold case, so the row still counts as a
    // duplicate.
    case kCase:
        switch (rng.Below(3)) {
        case 0:
            ToUpper(c.Text(c.LastName));
            break;
        case 1:
            ToUpper(c.Text(c.FullName));
            break;
        default:
            ToUpper(c.Text(c.BusinessEmail));
            break;
        }
        break;
    // Changes one field the default rules do not compare and moves the edit date a day later; the
    // row stays a duplicate.
    case kIgnored:
        switch (rng.Below(4)) {
        case 0: {
            const std::string old = c.BusinessPhone;
            while (old == c.BusinessPhone)
                Phone(rng, c.Text(c.BusinessPhone), 555);
            break;
        }
        case 1:
            Replace(rng, c.Text(c.Title), kTitles);
            break;
        case 2:
            Replace(rng, c.Text(c.Department), kDepartments);
            break;
        default: {
            const std::string old = c.BusinessAddress1;
            while (old == c.BusinessAddress1)
                Address(rng, c.Text(c.BusinessAddress1));
            break;
        }
        }
        c.EditDate += 1;
        break;
    // The trailing blank changes the compared last name, so the rules no longer match the row with
    // its original.
    case kNear:
        AppendBlank(c.Text(c.LastName));
        break;
    }
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A letter whose key is beside that of the letter `c`, in the case of `c`.
char NeighbourKey(Rng& rng, char c)
{
    // c must be an ASCII letter. OR-ing 0x20 lower-cases it, so 'E' and 'e' both use row 4,
    // "wsdr".
    const char* keys = kKeyNeighbours[(c | 0x20) - 'a'];
    const char key = keys[rng.Below(static_cast<std::uint32_t>(std::strlen(keys)))];
    // Keeps the case of c: 'E' may give 'W'.
    return IsUpper(c) ? static_cast<char>(key - 'a' + 'A') : key;
}

std::size_t CountLetters(const char* text)
{
    std::size_t letters = 0;
    for (const char* p = text; *p; ++p)
        letters += IsLetter(*p) ? 1 : 0;
    return letters;
}

// One slip of the fingers on the ASCII letters of a text (the others are left whole): a neighbouring
// key, a letter dropped, doubled, swapped with the next one or added. Rarely on the first letter, which
// people look at most.
bool MakeTypo(Rng& rng, TextBuffer field)
{
    std::string text = field.data;
    std::vector<std::size_t> letters;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (IsLetter(text[i]))
            letters.push_back(i);
    // Fewer than two letters gives no typo, and Blur then draws another error.
    if (letters.size() < 2)
        return false;
    // The first letter is skipped 90 % of the time.
    const std::size_t from = rng.Chance(90) ? 1 : 0;
    // Indexes the letter positions, so only a letter is ever the one changed.
    const std::size_t i = letters[from + rng.Below(static_cast<std::uint32_t>(letters.size() - from))];
    const bool nextIsLetter = i + 1 < text.size() && IsLetter(text[i + 1]);
    const std::uint32_t kind = rng.Below(100);
    // One roll from 0 to 99: 25 % drop a letter, 10 % double it, 20 % swap it with the next, 10 %
    // add a neighbouring key, and the rest replace it. A case whose condition fails falls to the
    // next one; a drop with only two letters doubles instead.
    if (kind < 25 && letters.size() >= 3) {
        text.erase(i, 1);
    } else if (kind < 35) {
        text.insert(i, 1, text[i]);
    } else if (kind < 55 && nextIsLetter && (text[i] | 0x20) != (text[i + 1] | 0x20)) {
        // Letters equal after case folding are not swapped, since that would change nothing.
        std::swap(text[i], text[i + 1]);
    } else if (kind < 65) {
        // In capitals only within a word in capitals.
        const bool upper = IsUpper(text[i]) && (!nextIsLetter || IsUpper(text[i + 1]));
        // Case follows the word: in "SMITH" an extra key after M is a capital, and after the final
        // h of "Smith" it is small.
        const char key = NeighbourKey(rng, static_cast<char>(text[i] | 0x20));
        text.insert(i + 1, 1, upper ? static_cast<char>(key - 'a' + 'A') : key);
    } else {
        // The replacement keeps the letter's case.
        text[i] = NeighbourKey(rng, text[i]);
    }
    // A doubled or added letter may not fit; the field then stays unchanged and false is returned.
    if (text.size() >= field.capacity)
        return false;
    Set(field, text.c_str());
    return true;
}

// Two neighbouring digits that differ, swapped.
bool HasSwappableDigits(const char* text)
{
    // Stops one character early so p[1] is always valid; "97211" has the pairs 9-7, 7-2 and 2-1.
    for (const char* p = text; *p && p[1]; ++p)
        if (IsDigit(p[0]) && IsDigit(p[1]) && p[0] != p[1])
            return true;
    return false;
}

void SwapDigits(Rng& rng, TextBuffer field)
{
    // Keeps at most 32 candidate positions; pairs beyond those in a long text are never chosen.
    std::size_t at[32];
    std::uint32_t n = 0;
    // Checks field.data[i] before field.data[i + 1], so the scan never reads past the terminator.
    for (std::size_t i = 0; field.data[i] && field.data[i + 1] && n < std::size(at); ++i)
        if (IsDigit(field.data[i]) && IsDigit(field.data[i + 1]) && field.data[i] != field.data[i + 1])
            at[n++] = i;
    if (n > 0) {
        const std::size_t i = at[rng.Below(n)];
        std::swap(field.data[i], field.data[i + 1]);
    }
}

// The street type that ends an address line, in any of its forms ("St.", "St", "Street"), and where it
// starts; null when the line ends in none that has a short form.
const StreetType* EndingStreetType(const char* line, std::size_t* at = nullptr)
{
    // The word after the last blank is the candidate street type; a line without a blank has none.
    const char* blank = std::strrchr(line, ' ');
    if (!blank)
        return nullptr;
    const std::string_view word(blank + 1);
    for (const StreetType& type : kStreetTypes) {
        const std::string_view shortForm(type.shortForm);
        // Skips Way, whose two forms are equal, so StreetForm never picks a type it cannot vary.
        if (shortForm == type.longForm)
            continue;
        // Accepts the short form, the short form without its final dot ("St"), or the long form.
        if (word == shortForm || word == shortForm.substr(0, shortForm.size() - 1) || word == type.longForm) {
            if (at)
                *at = static_cast<std::size_t>(blank + 1 - line);
            return &type;
        }
    }
    return nullptr;
}

bool HasStreetType(const char* line)
{
    return EndingStreetType(line) != nullptr;
}

bool HasBlank(const char* text)
{
    return std::strchr(text, ' ') != nullptr;
}

void ToLower(TextBuffer field)
{
    for (char* p = field.data; *p; ++p)
        if (*p >= 'A' && *p <= 'Z')
            *p = static_cast<char>(*p - 'A' + 'a');
}

// ASCII letters only: the others depend on the system's encoding.
bool Recase(TextBuffer field, bool upper)
{
    // Reports whether anything changed, so Case rejects a text that is already all capitals or all
    // small letters.
    const std::string before = field.data;
    if (upper)
        ToUpper(field);
    else
        ToLower(field);
    return before != field.data;
}

unsigned DaysInMonth(int year, unsigned month)
{
    // The gap between the first day of this month and of the next, with December rolling into
    // January; February 1980 gives 29.
    return static_cast<unsigned>(DaysFromCivil(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1) -
                                 DaysFromCivil(year, month, 1));
}

// Fields a near copy's errors change. No two errors of a copy change the same field, so that the list
// of errors names each change the copy holds, as it holds it.
constexpr std::uint32_t kTouchFirstName = 1u << 0;
constexpr std::uint32_t kTouchLastName = 1u << 1;
constexpr std::uint32_t kTouchFullName = 1u << 2;
constexpr std::uint32_t kTouchBusinessStreet = 1u << 3;
constexpr std::uint32_t kTouchHomeStreet = 1u << 4;
constexpr std::uint32_t kTouchBusinessCity = 1u << 5;
constexpr std::uint32_t kTouchHomeCity = 1u << 6;
constexpr std::uint32_t kTouchBusinessPostal = 1u << 7;
constexpr std::uint32_t kTouchHomePostal = 1u << 8;
constexpr std::uint32_t kTouchBusinessEmail = 1u << 9;
constexpr std::uint32_t kTouchPersonalEmail = 1u << 10;
constexpr std::uint32_t kTouchBusinessPhone = 1u << 11;
constexpr std::uint32_t kTouchHomePhone = 1u << 12;
constexpr std::uint32_t kTouchMobilePhone = 1u << 13;
constexpr std::uint32_t kTouchBirthday = 1u << 14;
// Sixteen bits, one per field, in Blur::m_touched. Done sets them, and Pick and the error makers
// refuse fields whose bit is already set.
constexpr std::uint32_t kTouchCompany = 1u << 15;

struct Target
{
    // A member pointer to a text of ContactRecord: m_c.*field is that text in the draft, and
    // m_c.Text(m_c.*field) is its buffer.
    const char* ContactRecord::*field;
    std::uint32_t touch;
};

// Tables of one to three targets, passed as spans to Pick, which picks among the filled and
// untouched ones.
const Target kFirstNameTarget[] = {{&ContactRecord::FirstName, kTouchFirstName}};
const Target kLastNameTarget[] = {{&ContactRecord::LastName, kTouchLastName}};
const Target kNameTargets[] = {{&ContactRecord::FirstName, kTouchFirstName},
                               {&ContactRecord::LastName, kTouchLastName}};
const Target kStreetTargets[] = {{&ContactRecord::BusinessAddress1, kTouchBusinessStreet},
                                 {&ContactRecord::HomeAddress1, kTouchHomeStreet}};
const Target kCityTargets[] = {{&ContactRecord::BusinessCity, kTouchBusinessCity},
                               {&ContactRecord::HomeCity, kTouchHomeCity}};
const Target kPostalTargets[] = {{&ContactRecord::BusinessPostal, kTouchBusinessPostal},
                                 {&ContactRecord::HomePostal, kTouchHomePostal}};
const Target kPhoneTargets[] = {{&ContactRecord::BusinessPhone, kTouchBusinessPhone},
                                {&ContactRecord::HomePhone, kTouchHomePhone},
                                {&ContactRecord::MobilePhone, kTouchMobilePhone}};
const Target kEmailTargets[] = {{&ContactRecord::BusinessEmail, kTouchBusinessEmail},
                                {&ContactRecord::PersonalEmail, kTouchPersonalEmail}};

// Turns a copy of a person's record into that person entered again: one to three errors of the kinds
// people make, in proportions like theirs, everything else that identifies the person kept.
class Blur
{
public:
    // Holds references: the generator and the draft must outlive the Blur. m_touched and m_errors
    // add up across calls.
    Blur(Rng& rng, Draft<ContactRecord>& c) : m_rng(rng), m_c(c) {}

    // The errors made, comma separated, as "typo:last_name,swap_names".
    std::string Apply()
    {
        struct Error
        {
            std::uint32_t weight;
            bool (Blur::*make)();
        };
        // Typos first, then missing fields, names written another way and digits swapped. Accents fit
        // few records, where they are a common difference, hence their weight.
        static const Error kErrors[] = {
            {9, &Blur::TypoFirstName},   {11, &Blur::TypoLastName}, {7, &Blur::TypoStreet},
            {5, &Blur::TypoCity},        {3, &Blur::SwapNames},     {8, &Blur::Nickname},
            {4, &Blur::Initial},         {3, &Blur::MissingEmail},  {4, &Blur::MissingPhone},
            {3, &Blur::MissingBirthday}, {3, &Blur::MissingHome},   {3, &Blur::MissingCompany},
            {3, &Blur::SwappedBirthday}, {3, &Blur::SwappedPostal}, {4, &Blur::SwappedPhone},
            {6, &Blur::StreetForm},      {7, &Blur::Case},          {5, &Blur::Blanks},
            {4, &Blur::EmailDomain},     {25, &Blur::Accents},
        };
        // The mask `used` has one bit per table index, so the table may hold at most 32 errors.
        static_assert(std::size(kErrors) <= 32);
        // The weights add up to 120; Accents, at 25, comes up in about one draw in five.
        std::uint32_t total = 0;
        for (const Error& error : kErrors)
            total += error.weight;

        // Entered again later, maybe by someone else.
        m_c.CreateDate += m_rng.Range(1, 900);
        // The edit date follows the new creation date by up to 199 days and 479 minutes.
        m_c.EditDate = m_c.CreateDate + m_rng.Below(200) + m_rng.Below(480) / 1440.0;
        // 60 % of copies get another creator, never the same one, through Replace.
        if (m_rng.Chance(60))
            Replace(m_rng, m_c.Text(m_c.RecordCreator), kStaff);

        const std::uint32_t roll = m_rng.Below(100);
        // One error in 50 % of copies, two in 35 %, three in 15 %.
        const int wanted = roll < 50 ? 1 : (roll < 85 ? 2 : 3);
        std::uint32_t used = 0;
        int made = 0;
        // An error that does not fit the record (a nickname for a name without one) is drawn again.
        for (int draw = 0; made < wanted && draw < 64; ++draw) {
            std::uint32_t pick = m_rng.Below(total);
            std::size_t e = 0;
            // A weighted draw: pick 22 passes weight 9 (TypoFirstName) and 11 (TypoLastName), then
            // stops at TypoStreet with 2 left.
            while (pick >= kErrors[e].weight)
                pick -= kErrors[e++].weight;
            // Through a copy of the member pointer: the sanitizer's bounds check misreads a call made
            // straight through an array element's member pointer.
            const auto make = kErrors[e].make;
            // Each error kind runs at most once. A false return, where the error does not fit the
            // record, uses a draw but no kind, and the 64 draws bound the loop when few kinds fit.
            if ((used & (1u << e)) == 0 && (this->*make)()) {
                used |= 1u << e;
                ++made;
            }
        }
        // Every last name has letters enough for a typo.
        if (made == 0)
            TypoLastName();
        // The errors in the order made, such as "typo:street,case:city".
        return m_errors;
    }

private:
    using Check = bool (*)(const char*);

    // A random one of the targets whose text is filled, not yet changed and passes `check`.
    const Target* Pick(std::span<const Target> targets, Check check = nullptr)
    {
        // Room for four candidates; every target table has three or fewer.
        const Target* found[4];
        std::uint32_t n = 0;
        for (const Target& t : targets)
            if (n < std::size(found) && *(m_c.*t.field) && (m_touched & t.touch) == 0 &&
                (!check || check(m_c.*t.field)))
                found[n++] = &t;
        return n > 0 ? found[m_rng.Below(n)] : nullptr;
    }

    TextBuffer Text(const Target& t) { return m_c.Text(m_c.*t.field); }

    // Always returns true, so every maker can end with return Done(...).
    bool Done(std::uint32_t touch, const char* error)
    {
        m_touched |= touch;
        if (!m_errors.empty())
            m_errors += ',';
        m_errors += error;
        return true;
    }

    // The full name follows the name fields, as the CRM composes it.
    void ComposeFullName()
    {
        // A Blanks error sets the wide gap, and every later name change keeps it in the full name.
        const char* gap = m_wideNameGap ? "  " : " ";
        if (*m_c.MiddleName)
            Format(m_c.Text(m_c.FullName), "%s%s%s. %s", m_c.FirstName, gap, m_c.MiddleName, m_c.LastName);
        else
            Format(m_c.Text(m_c.FullName), "%s%s%s", m_c.FirstName, gap, m_c.LastName);
    }

    // Writes the name, rebuilds the full name from it, and records the error under the name's own
    // bit.
    bool SetName(const Target& t, const std::string& name, const char* error)
    {
        Set(Text(t), name.c_str());
        ComposeFullName();
        return Done(t.touch, error);
    }

    bool Typo(std::span<const Target> targets, const char* error)
    {
        // At least two letters, as MakeTypo needs.
        const Target* t = Pick(targets, [](const char* text) { return CountLetters(text) >= 2; });
        if (!t || !MakeTypo(m_rng, Text(*t)))
            return false;
        // A changed first or last name is carried into the full name; only the name's own bit is
        // set.
        if ((t->touch & (kTouchFirstName | kTouchLastName)) != 0)
            ComposeFullName();
        return Done(t->touch, error);
    }

    bool TypoFirstName() { return Typo(kFirstNameTarget, "typo:first_name"); }
    bool TypoLastName() { return Typo(kLastNameTarget, "typo:last_name"); }
    bool TypoStreet() { return Typo(kStreetTargets, "typo:street"); }
    bool TypoCity() { return Typo(kCityTargets, "typo:city"); }

    bool SwapNames()
    {
        // Refused when either name has already changed or both names are equal, where a swap would
        // change nothing.
        if ((m_touched & (kTouchFirstName | kTouchLastName)) != 0 || !*m_c.FirstName ||
            std::strcmp(m_c.FirstName, m_c.LastName) == 0)
            return false;
        const std::string first = m_c.FirstName;
        Set(m_c.Text(m_c.FirstName), m_c.LastName);
        Set(m_c.Text(m_c.LastName), first.c_str());
        ComposeFullName();
        return Done(kTouchFirstName | kTouchLastName, "swap_names");
    }

    // The short form of a first name, or the full one of a short form.
    bool Nickname()
    {
        const Target* t = Pick(kFirstNameTarget);
        if (!t)
            return false;
        // Collects up to four other forms: Robert gives Bob and Rob, and Bob gives Robert.
        const char* forms[4];
        std::uint32_t n = 0;
        for (const NicknamePair& pair : kNicknames) {
            if (n < std::size(forms) && std::strcmp(pair.formal, m_c.FirstName) == 0)
                forms[n++] = pair.nickname;
            else if (n < std::size(forms) && std::strcmp(pair.nickname, m_c.FirstName) == 0)
                forms[n++] = pair.formal;
        }
        if (n == 0)
            return false;
        const std::string name = forms[m_rng.Below(n)];
        // The salutation, which GenContact sets to the first name, follows the new form.
        Set(m_c.Text(m_c.Salutation), name.c_str());
        return SetName(*t, name, "nickname");
    }

    bool Initial()
    {
        const Target* t = Pick(kFirstNameTarget);
        // At least three characters, so the initial is shorter than the name: Tom becomes "T.".
        if (!t || !IsLetter(m_c.FirstName[0]) || std::strlen(m_c.FirstName) < 3)
            return false;
        return SetName(*t, std::string(1, m_c.FirstName[0]) + ".", "initial");
    }

    // A name with letters outside ASCII written without them, or the other way round.
    bool Accents()
    {
        // Only a name that FindAccented knows, in any of its forms, can change.
        const Target* t = Pick(kNameTargets, [](const char* name) { return FindAccented(name) != nullptr; });
        if (!t)
            return false;
        const LocalName* entry = FindAccented(m_c.*t->field);
        // A name in the encoded form goes to its plain or spelled form; a plain or spelled name
        // goes back to the encoded text.
        if (entry->text != m_c.*t->field)
            return SetName(*t, entry->text, "accents");
        // The substitute spelling, where one exists, 30 % of the time, as Mueller rather than
        // Muller.
        return SetName(*t, entry->spelled && m_rng.Chance(30) ? entry->spelled : entry->plain, "accents");
    }

    // One of two e-mail addresses left out: with none, the copy would share the default rules' fields
    // with any other person of its name and no address.
    bool MissingEmail()
    {
        // Needs both addresses filled and neither one already changed.
        if (!*m_c.BusinessEmail || !*m_c.PersonalEmail ||
            (m_touched & (kTouchBusinessEmail | kTouchPersonalEmail)) != 0)
            return false;
        // Either address, with even odds.
        const Target& t = kEmailTargets[m_rng.Below(2)];
        Set(Text(t), "");
        return Done(t.touch, "missing:email");
    }

    bool MissingPhone()
    {
        const Target* t = Pick(kPhoneTargets);
        if (!t)
            return false;
        Set(Text(*t), "");
        return Done(t->touch, "missing:phone");
    }

    bool MissingBirthday()
    {
        if (m_c.Birthday == 0 || (m_touched & kTouchBirthday) != 0)
            return false;
        m_c.Birthday = 0;
        return Done(kTouchBirthday, "missing:birthday");
    }

    bool MissingHome()
    {
        // One error clears every home field and marks street, city and postal code together.
        const std::uint32_t home = kTouchHomeStreet | kTouchHomeCity | kTouchHomePostal;
        if (!*m_c.HomeAddress1 || (m_touched & home) != 0)
            return false;
        for (const char* ContactRecord::*field :
             {&ContactRecord::HomeAddress1, &ContactRecord::HomeAddress2, &ContactRecord::HomeAddress3,
              &ContactRecord::HomeCity, &ContactRecord::HomeState, &ContactRecord::HomePostal,
              &ContactRecord::HomeCountry})
            Set(m_c.Text(m_c.*field), "");
        return Done(home, "missing:home_address");
    }

    bool MissingCompany()
    {
        if (!*m_c.Company || (m_touched & kTouchCompany) != 0)
            return false;
        Set(m_c.Text(m_c.Company), "");
        return Done(kTouchCompany, "missing:company");
    }

    // Day and month swapped, or the day's two digits, where that still makes another valid date.
    bool SwappedBirthday()
    {
        if (m_c.Birthday == 0 || (m_touched & kTouchBirthday) != 0)
            return false;
        const Civil date = CivilOfOle(m_c.Birthday);
        double dates[2];
        std::uint32_t n = 0;
        // Swaps day and month only when the day can be a month and differs from it: 1980-03-05
        // also reads as 1980-05-03.
        if (date.day <= 12 && date.day != date.month)
            dates[n++] = OleDate(date.year, date.day, date.month);
        // The day's digits reversed (12 to 21, 3 to 30, 10 to 1), kept only if valid in the month.
        // For 1980-02-13 the result, 31, is refused.
        const unsigned day = date.day % 10 * 10 + date.day / 10;
        if (day != date.day && day >= 1 && day <= DaysInMonth(date.year, date.month))
            dates[n++] = OleDate(date.year, date.month, day);
        if (n == 0)
            return false;
        // Either of the valid dates, with even odds.
        m_c.Birthday = dates[m_rng.Below(n)];
        return Done(kTouchBirthday, "transpose:birthday");
    }

    bool SwappedDigits(std::span<const Target> targets, const char* error)
    {
        // Only fields with two neighbouring, differing digits qualify, so SwapDigits always
        // changes something.
        const Target* t = Pick(targets, HasSwappableDigits);
        if (!t)
            return false;
        SwapDigits(m_rng, Text(*t));
        return Done(t->touch, error);
    }

    bool SwappedPostal() { return SwappedDigits(kPostalTargets, "transpose:postal"); }
    bool SwappedPhone() { return SwappedDigits(kPhoneTargets, "transpose:phone"); }

    // "St." written "Street" or "St", and so on.
    bool StreetForm()
    {
        const Target* t = Pick(kStreetTargets, HasStreetType);
        if (!t)
            return false;
        std::size_t at = 0;
        const StreetType* type = EndingStreetType(m_c.*t->field, &at);
        const std::string line = m_c.*t->field;
        // Short form, short form without its dot, and long form: for St. the choices are "St.",
        // "St" and "Street".
        const std::string forms[] = {type->shortForm, std::string(type->shortForm, std::strlen(type->shortForm) - 1),
                                     type->longForm};
        std::string form = forms[m_rng.Below(3)];
        // Redraws until the ending differs from the line's; at least two of the three forms differ
        // from any ending that matched.
        while (form == line.substr(at))
            form = forms[m_rng.Below(3)];
        Set(Text(*t), (line.substr(0, at) + form).c_str());
        return Done(t->touch, "abbreviation:street");
    }

    // A last name in capitals, a first name or both names in small letters, a city or street in
    // capitals.
    bool Case()
    {
        const std::uint32_t roll = m_rng.Below(100);
        // 40 % last name in capitals, 20 % first name in small letters, 15 % both names in small
        // letters, 15 % city and 10 % street in capitals.
        if (roll < 60) {
            const bool last = roll < 40;
            // ASCII texts only, so the byte changes Recase makes stay valid in any encoding.
            const Target* t = Pick(last ? kLastNameTarget : kFirstNameTarget, IsAsciiText);
            if (!t || !Recase(Text(*t), last))
                return false;
            ComposeFullName();
            return Done(t->touch, last ? "case:last_name" : "case:first_name");
        }
        if (roll < 75) {
            if ((m_touched & (kTouchFirstName | kTouchLastName)) != 0 || !IsAsciiText(m_c.FirstName) ||
                !IsAsciiText(m_c.LastName))
                return false;
            Recase(m_c.Text(m_c.FirstName), false);
            Recase(m_c.Text(m_c.LastName), false);
            ComposeFullName();
            return Done(kTouchFirstName | kTouchLastName, "case:names");
        }
        const bool city = roll < 90;
        const Target* t = Pick(city ? kCityTargets : kStreetTargets, IsAsciiText);
        if (!t || !Recase(Text(*t), true))
            return false;
        return Done(t->touch, city ? "case:city" : "case:street");
    }

    // Two blanks between the parts of the full name or after a house number, or a blank after a first
    // name or a city. Never after a last name: that is the near variant of the exact copies.
    bool Blanks()
    {
        const std::uint32_t roll = m_rng.Below(100);
        // 35 % two blanks in the full name, 20 % a blank after the first name, 25 % two blanks
        // after the house number, 20 % a blank after the city.
        if (roll < 35) {
            if ((m_touched & kTouchFullName) != 0)
                return false;
            m_wideNameGap = true;
            ComposeFullName();
            return Done(kTouchFullName, "blanks:full_name");
        }
        if (roll < 55) {
            const Target* t = Pick(kFirstNameTarget);
            // The first name changes through SetName, so the full name picks up the blank as well.
            return t && SetName(*t, std::string(m_c.FirstName) + ' ', "blanks:first_name");
        }
        if (roll < 80) {
            const Target* t = Pick(kStreetTargets, HasBlank);
            if (!t)
                return false;
            std::string line = m_c.*t->field;
            // The first blank follows the house number: "42 Oak St." becomes "42  Oak St.".
            line.insert(line.find(' '), 1, ' ');
            Set(Text(*t), line.c_str());
            return Done(t->touch, "blanks:street");
        }
        const Target* t = Pick(kCityTargets);
        if (!t)
            return false;
        Set(Text(*t), (std::string(m_c.*t->field) + ' ').c_str());
        return Done(t->touch, "blanks:city");
    }

    // The same mailbox name at another provider.
    bool EmailDomain()
    {
        // Only a field holding an @ qualifies, so `at` below is always found.
        const Target* t = Pick(kEmailTargets, [](const char* mail) { return std::strchr(mail, '@') != nullptr; });
        if (!t)
            return false;
        const std::string mail = m_c.*t->field;
        const std::size_t at = mail.find('@');
        const char* domain = m_rng.Pick(kMailDomains);
        // Redraws until the provider differs from the current one; a company domain differs on the
        // first draw.
        while (mail.compare(at + 1, std::string::npos, domain) == 0)
            domain = m_rng.Pick(kMailDomains);
        Format(Text(*t), "%s@%s", mail.substr(0, at).c_str(), domain);
        return Done(t->touch, "email_domain");
    }

    Rng& m_rng;
    Draft<ContactRecord>& m_c;
    // Bits of the fields changed so far; no two errors change the same field.
    std::uint32_t m_touched = 0;
    // Set by Blanks and used by every later ComposeFullName.
    bool m_wideNameGap = false;
    std::string m_errors;
};

// The texts the default contact rules compare, ASCII letters folded, hashed: equal for records the rules
// take as duplicates; two others colliding is left to a chance of 1 in 2^64.
std::uint64_t RuleKey(const ContactRecord& c)
{
    // Each byte is XORed in and the hash multiplied by a fixed constant, with a to z folded to
    // capitals first, so records the rules fold together hash alike.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char* text : {c.FullName, c.FirstName, c.MiddleName, c.LastName, c.BusinessEmail, c.PersonalEmail}) {
        for (const char* p = text; *p; ++p) {
            const char letter = *p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 'a' + 'A') : *p;
            hash = (hash ^ static_cast<unsigned char>(letter)) * 0x100000001B3ull;
        }
        // A separator after each text, so "Ann" + "Lee" and "An" + "nLee" hash differently.
        hash = (hash ^ 0x1F) * 0x100000001B3ull;
    }
    return hash;
}

// Each record is made from its own generator, so that a copy or a namesake can make any earlier
// record again without keeping it.
std::uint64_t RecordSeed(std::uint64_t seed, int kind, std::uint32_t original)
{
    // The offset 16 keeps these streams apart from FillKind's plan streams, which pass the kind
    // itself; FillKind's change streams pass kind + 32.
    return Mix(seed, static_cast<std::uint64_t>(kind) + 16, original);
}

// Which person each contact row is, written as the rows are made, with the near copies and the
// namesakes; and the namesakes themselves, made against the record whose name they take.
class Persons
{
public:
    // Traits are on as soon as either share is asked for, so every contact of such a run,
    // originals included, comes from the wider lists.
    Persons(Database& db, const DemoOptions& options)
        : m_seed(options.seed), m_traits(options.similarPercent > 0 || options.namesakePercent > 0), m_people(db),
          m_similar(db), m_namesakes(db), m_named(std::make_unique<Draft<ContactRecord>>())
    {
    }

    bool Prepare()
    {
        // Prepared once; each row then binds, steps and resets a statement.
        return m_people.Prepare("INSERT INTO people (kind, record_id, person) VALUES (?1, ?2, ?3)") &&
               m_similar.Prepare(
                   "INSERT INTO similar_copies (record_id, original_record_id, errors) VALUES (?1, ?2, ?3)") &&
               m_namesakes.Prepare("INSERT INTO namesakes (record_id, named_after_record_id) VALUES (?1, ?2)");
    }

    // How the contacts are made; null for the demo's plain contacts.
    const PersonTraits* Traits() const { return m_traits ? &m_noName : nullptr; }

    // A new person with the first and last name of the slot's original as written, and nothing else of
    // theirs: another birthday year, other house numbers, phones and e-mail addresses. Copies of the
    // original never change a house number or a birth year, nor the part of an e-mail address before
    // the @, so the namesake differs from every record of that person.
    void MakeNamesake(const Slot& slot, Draft<ContactRecord>& c)
    {
        Draft<ContactRecord>& named = *m_named;
        // Remakes the named original into a scratch draft from its own seed, with the same traits
        // FillKind used for it.
        named.Reset();
        Rng namedRng(RecordSeed(m_seed, 0, slot.original));
        GenContact(namedRng, slot.original, named, &m_noName);
        const PersonTraits name{named.FirstName, named.LastName};
        // Seeded by the fresh number, which lies above every original's, so the namesake's stream
        // is its own.
        Rng rng(RecordSeed(m_seed, 0, slot.fresh));
        GenContact(rng, slot.fresh, c, &name);

        const auto year = [](double date) { return CivilOfOle(date).year; };
        c.Birthday = RandomDate(rng, 1950, 1995);
        // A birth year other than the named original's, when that record has a birthday.
        while (named.Birthday != 0 && year(c.Birthday) == year(named.Birthday))
            c.Birthday = RandomDate(rng, 1950, 1995);
        const unsigned numbers[] = {HouseNumber(named.BusinessAddress1), HouseNumber(named.HomeAddress1)};
        // Redraws each filled address line until its house number matches neither of the
        // original's. A missing line gives 0, which no drawn house number equals.
        for (const char* ContactRecord::*line : {&ContactRecord::BusinessAddress1, &ContactRecord::HomeAddress1})
            while (*(c.*line) &&
                   std::find(std::begin(numbers), std::end(numbers), HouseNumber(c.*line)) != std::end(numbers))
                PersonAddress(rng, c.Text(c.*line));
        const char* ContactRecord::*const phones[] = {&ContactRecord::BusinessPhone, &ContactRecord::HomePhone,
                                                      &ContactRecord::MobilePhone,   &ContactRecord::Fax,
                                                      &ContactRecord::Pager,         &ContactRecord::AlternatePhone};
        const auto taken = [&](const char* phone) {
            for (const char* ContactRecord::*other : phones)
                if (std::strcmp(named.*other, phone) == 0)
                    return true;
            return false;
        };
        // Each filled phone is redrawn in its own area code until it matches none of the
        // original's phones; "(503) 555-1234" + 1 parses as 503.
        for (const char* ContactRecord::*phone : phones)
            while (*(c.*phone) && taken(c.*phone))
                Phone(rng, c.Text(c.*phone), static_cast<unsigned>(std::strtoul(c.*phone + 1, nullptr, 10)));
    }

    bool AddPerson(const char* recordId, std::uint32_t person)
    {
        // Bound as SQLITE_STATIC, so the texts must stay unchanged until the Step inside this
        // call.
        sqlite3_bind_text(m_people.get(), 1, InfoOf(Kind::Contacts).table, -1, SQLITE_STATIC);
        sqlite3_bind_text(m_people.get(), 2, recordId, -1, SQLITE_STATIC);
        sqlite3_bind_int64(m_people.get(), 3, person);
        return Step(m_people);
    }

    bool AddSimilar(const char* recordId, const char* originalId, const std::string& errors)
    {
        sqlite3_bind_text(m_similar.get(), 1, recordId, -1, SQLITE_STATIC);
        sqlite3_bind_text(m_similar.get(), 2, originalId, -1, SQLITE_STATIC);
        sqlite3_bind_text(m_similar.get(), 3, errors.c_str(), -1, SQLITE_STATIC);
        return Step(m_similar);
    }

    bool AddNamesake(const char* recordId, const char* namedAfterId)
    {
        sqlite3_bind_text(m_namesakes.get(), 1, recordId, -1, SQLITE_STATIC);
        sqlite3_bind_text(m_namesakes.get(), 2, namedAfterId, -1, SQLITE_STATIC);
        return Step(m_namesakes);
    }

    // The row of an earlier copy of the same original that the default rules cannot tell from this one
    // (two near copies both with the names swapped), else 0 with this row kept for later ones.
    std::uint32_t EarlierCopy(std::uint32_t original, std::uint64_t ruleKey, std::uint32_t row)
    {
        // The key mixes the original's number into the rule key, so copies of different originals
        // never match. The first row seen with a key is the one kept.
        const auto [it, added] = m_copyKeys.emplace(SplitMix(ruleKey ^ SplitMix(original)), row);
        return added ? 0 : it->second;
    }

private:
    static bool Step(Statement& statement)
    {
        // Reset after every step, whatever the result, so the statement is ready for the next row.
        const bool done = statement.Step() == SQLITE_DONE;
        statement.Reset();
        return done;
    }

    std::uint64_t m_seed;
    bool m_traits;
    // Both names stay null; Traits hands out its address to ask for the wider lists.
    const PersonTraits m_noName;
    Statement m_people;
    Statement m_similar;
    Statement m_namesakes;
    std::unique_ptr<Draft<ContactRecord>> m_named;
    // Rule key of each near copy seen so far, with its row.
    std::unordered_map<std::uint64_t, std::uint32_t> m_copyKeys;
};

void GenEvent(Rng& rng, std::uint32_t original, const SlotTimes& slots, Draft<CalendarRecord>& e)
{
    const char* first = rng.Pick(kFirstNames);
    const char* last = rng.Pick(kLastNames);
    // The names in the text are drawn fresh and belong to no contact row.
    const std::uint32_t type = rng.Below(100);
    // The first slot of a day is the all-day event, so at most one per day and still unique.
    e.IsTimeless = slots.SlotInDay(original) == 0;
    // 40 % meetings (type 1) with a location, 40 % calls (2), 5 % sending a document (3), 15 %
    // appointments (0).
    if (type < 40) {
        e.EventType = 1;
        Format(e.Text(e.Regarding), "%s with %s %s", rng.Pick(kMeetingTopics), first, last);
        Set(e.Text(e.Location), rng.Pick(kLocations));
    } else if (type < 80) {
        e.EventType = 2;
        Format(e.Text(e.Regarding), "Call %s %s about %s", first, last, rng.Pick(kCallTopics));
    } else if (type < 85) {
        e.EventType = 3;
        Format(e.Text(e.Regarding), "Send %s to %s %s", rng.Pick(kDocuments), first, last);
    } else {
        e.EventType = 0;
        Set(e.Text(e.Regarding), rng.Pick(kAppointments));
        if (rng.Chance(50))
            Set(e.Text(e.Location), rng.Pick(kLocations));
    }
    if (rng.Chance(50))
        AddLines(rng, e.Text(e.Details), rng.Range(1, 4));
    if (e.IsTimeless) {
        // An all-day event starts and ends at midnight of its slot's day.
        e.StartTime = static_cast<double>(slots.Day(original));
        e.EndTime = e.StartTime;
    } else {
        e.StartTime = slots.Time(original);
        // Lasts 30 to 120 minutes, in steps of half an hour.
        e.EndTime = e.StartTime + rng.Range(1, 4) * 30 / 1440.0;
    }
    // Created 1 to 60 days before the start day, at a working hour.
    e.CreateTime = std::floor(e.StartTime) - rng.Range(1, 60) + rng.Range(8 * 60, 18 * 60) / 1440.0;
    e.EditDate = e.CreateTime + rng.Below(3);
    if (rng.Chance(10)) {
        const Civil day = CivilOfOle(e.StartTime);
        e.RecurInterval = 1;
        // Repeats for 4 to 26 weeks after the start day.
        e.RecurEndDate = std::floor(e.StartTime) + 7 * rng.Range(4, 26);
        if (rng.Chance(60)) {
            // Bit from the days since Sunday 4 January 2009: a start on Wednesday 7 January gives
            // 3, so RecurDays is 8.
            e.RecurType = 2;
            // Bit 0 is Sunday; 5 January 2009 was a Monday.
            e.RecurDays =
                1 << ((static_cast<std::int64_t>(e.StartTime) - static_cast<std::int64_t>(OleDate(2009, 1, 4))) % 7);
        } else {
            e.RecurType = 3;
            e.RecurByDate = 1;
            // Monthly, on the start's day of the month.
            e.RecurDays = static_cast<std::int32_t>(day.day);
        }
    }
    // Drawn last, after every other field, for each event.
    e.IsPrivate = rng.Chance(5);
}

void VaryEvent(Rng& rng, Variant variant, Draft<CalendarRecord>& e)
{
    switch (variant) {
    case kOriginal:
    case kExact:
    case kSimilar:
    case kNamesake:
        break;
    case kCase:
        // The whole subject in capitals.
        ToUpper(e.Text(e.Regarding));
        break;
    case kIgnored:
        switch (rng.Below(3)) {
        case 0:
            Replace(rng, e.Text(e.Location), kLocations);
            break;
        case 1:
            AppendLine(e.Text(e.Details), "Moved to the larger room.");
            break;
        default:
            e.IsPrivate = !e.IsPrivate;
            break;
        }
        break;
    case kNear:
        AppendBlank(e.Text(e.Regarding));
        break;
    }
}

const char* GenTask(Rng& rng, std::uint32_t original, const SlotTimes& slots, Draft<TaskRecord>& t)
{
    const char* first = rng.Pick(kFirstNames);
    const char* last = rng.Pick(kLastNames);
    const std::string company = std::string(rng.Pick(kCompanyFirst)) + " " + rng.Pick(kCompanySecond);
    // 75 % to-dos, 15 % opportunities, 10 % opportunity notes. The returned source tells FillKind
    // which one.
    const std::uint32_t kind = rng.Below(100);
    const char* source = kSourceTodo;
    if (kind < 75) {
        switch (rng.Below(5)) {
        case 0:
            Format(t.Text(t.Regarding), "Send %s to %s %s", rng.Pick(kDocuments), first, last);
            break;
        case 1:
            Format(t.Text(t.Regarding), "Follow up with %s %s", first, last);
            break;
        case 2:
            Format(t.Text(t.Regarding), "Prepare %s for %s", rng.Pick(kDocuments), company.c_str());
            break;
        case 3:
            Format(t.Text(t.Regarding), "Call %s %s about %s", first, last, rng.Pick(kCallTopics));
            break;
        default:
            Format(t.Text(t.Regarding), "E-mail %s %s about %s", first, last, rng.Pick(kCallTopics));
            break;
        }
        if (rng.Chance(40))
            AddLines(rng, t.Text(t.Details), rng.Range(1, 3));
    } else if (kind < 90) {
        source = kSourceOpportunity;
        Format(t.Text(t.Regarding), "Opportunity: %s - %s", company.c_str(), rng.Pick(kProducts));
        Set(t.Text(t.ExtraText), rng.Pick(kStages));
        // ExtraValues[0] runs from 10 to 90 in tens, ExtraDouble from 5000 to 250000 in hundreds.
        t.ExtraValues[0] = static_cast<std::int32_t>(rng.Range(1, 9) * 10);
        t.ExtraDouble = rng.Range(50, 2500) * 100.0;
        AddLines(rng, t.Text(t.Details), rng.Range(1, 2));
    } else {
        source = kSourceOpportunityNote;
        Format(t.Text(t.Regarding), "Opportunity note: %s", company.c_str());
        AddLines(rng, t.Text(t.Details), rng.Range(1, 4));
    }
    const std::uint32_t priority = rng.Below(100);
    // Priority 0 in 20 % of tasks, 1 in 50 %, 2 in 30 %.
    t.Priority = priority < 20 ? 0 : (priority < 70 ? 1 : 2);
    t.IsCompleted = rng.Chance(30);
    t.IsPrivate = rng.Chance(5);
    // Due at the original's own slot, an hour from 09:00 on a working day, which keeps originals
    // apart.
    t.DueDate = slots.Time(original);
    // Created 1 to 30 days before the due day, at a working hour.
    t.CreateTime = std::floor(t.DueDate) - rng.Range(1, 30) + rng.Range(8 * 60, 18 * 60) / 1440.0;
    t.EditDate = t.CreateTime + rng.Below(5);
    return source;
}

void VaryTask(Rng& rng, Variant variant, Draft<TaskRecord>& t)
{
    switch (variant) {
    case kOriginal:
    case kExact:
    case kSimilar:
    case kNamesake:
        break;
    case kCase:
        ToUpper(t.Text(t.Regarding));
        break;
    case kIgnored:
        switch (rng.Below(3)) {
        case 0:
            AppendLine(t.Text(t.Details), "Reminder set for the morning.");
            break;
        case 1:
            t.IsCompleted = !t.IsCompleted;
            break;
        default:
            t.IsPrivate = !t.IsPrivate;
            break;
        }
        break;
    case kNear:
        AppendBlank(t.Text(t.Regarding));
        break;
    }
}

void GenNote(Rng& rng, std::uint32_t original, const SlotTimes& slots, Draft<NoteRecord>& n)
{
    const double when = slots.Time(original);
    const Civil day = CivilOfOle(when);
    // Minutes after midnight, rounded so floating-point error cannot lose a minute: 14:40, stored
    // as 0.6111..., gives 880.
    const auto minutes = static_cast<unsigned>(std::lround((when - std::floor(when)) * 1440.0));
    // The time stamp in the first line keeps every original's text distinct.
    Format(n.Text(n.NoteText), "%s with %s %s - %02u/%02u/%04d %02u:%02u", rng.Pick(kNoteTopics), rng.Pick(kFirstNames),
           rng.Pick(kLastNames), day.month, day.day, day.year, minutes / 60, minutes % 60);
    // One to four detail lines after the stamped first line.
    AddLines(rng, n.Text(n.NoteText), rng.Range(1, 4));
    Set(n.Text(n.CreateUserName), rng.Pick(kStaff));
    // 70 % edited by the creator.
    Set(n.Text(n.EditUserName), rng.Chance(70) ? n.CreateUserName : rng.Pick(kStaff));
    Set(n.Text(n.ManageUserName), rng.Pick(kStaff));
    n.Private = rng.Chance(5);
    n.CreateTime = when;
    // Edited up to two days and 239 minutes after creation.
    n.EditTime = when + rng.Below(3) + rng.Below(240) / 1440.0;
}

void VaryNote(Rng& rng, Variant variant, Draft<NoteRecord>& n)
{
    switch (variant) {
    case kOriginal:
    case kExact:
    case kSimilar:
    case kNamesake:
        break;
    case kCase:
        ToUpper(n.Text(n.NoteText));
        break;
    case kIgnored:
        switch (rng.Below(3)) {
        case 0:
            Replace(rng, n.Text(n.EditUserName), kStaff);
            break;
        case 1:
            // Moves the edit time 12 hours later.
            n.EditTime += 0.5;
            break;
        default:
            n.Private = !n.Private;
            break;
        }
        break;
    case kNear:
        AppendBlank(n.Text(n.NoteText));
        break;
    }
}

// One letter per kind. A record ID is the letter and the one-based row in six digits, such as
// C-000001.
const char kIdPrefix[] = {'C', 'E', 'T', 'N'};

// The near copies and namesakes among `total` contact rows; at least one original stays for them.
void PersonShares(const DemoOptions& options, std::uint32_t total, std::uint32_t& similar, std::uint32_t& namesakes)
{
    similar = static_cast<std::uint32_t>(static_cast<std::uint64_t>(total) * options.similarPercent / 100);
    namesakes = static_cast<std::uint32_t>(static_cast<std::uint64_t>(total) * options.namesakePercent / 100);
    // Zero rows give no near copies and no namesakes; the caps below would wrap at total 0.
    if (total == 0) {
        similar = namesakes = 0;
        return;
    }
    // Namesakes are capped at total - 1 first, then near copies at what remains: 10 rows at 50 %
    // and 80 % give 8 namesakes and 1 near copy.
    namesakes = std::min(namesakes, total - 1);
    similar = std::min(similar, total - 1 - namesakes);
}

// `persons` is given for the contacts only.
template <class Record, class Gen, class Vary>
bool FillKind(Database& db, Kind kind, const DemoOptions& options, DemoSummary& summary, Gen gen, Vary vary,
              Persons* persons, std::string& error)
{
    constexpr bool kContacts = std::is_same_v<Record, ContactRecord>;
    const int k = static_cast<int>(kind);
    const KindInfo& info = InfoOf(kind);
    // Three streams per kind: 1 plans rows, 2 places times and 3 draws the persons' copies.
    Rng planRng(Mix(options.seed, k, 1));
    Rng personRng(Mix(options.seed, k, 3));
    std::uint32_t similar = 0;
    std::uint32_t namesakes = 0;
    // Only contacts get near copies of persons and namesakes; for other kinds PlanRows draws
    // nothing from personRng.
    if (persons)
        PersonShares(options, options.counts[k], similar, namesakes);
    std::uint32_t originals = 0;
    const std::vector<Slot> plan =
        PlanRows(options.counts[k], options.dupPercent, similar, namesakes, planRng, personRng, originals);
    Rng slotRng(Mix(options.seed, k, 2));
    // Per day: notes 24 from 08:00 every 20 minutes, tasks 8 from 09:00 every hour, others 16 from
    // 08:00 every 30 minutes, with three slots per original.
    const SlotTimes slots(originals, kind == Kind::Notes ? 24 : (kind == Kind::Tasks ? 8 : 16),
                          kind == Kind::Tasks ? 9 * 60 : 8 * 60,
                          kind == Kind::Notes ? 20 : (kind == Kind::Tasks ? 60 : 30), 3, slotRng);

    Statement insert(db);
    Statement expected(db);
    if (!insert.Prepare(InsertRecordSql(kind)) ||
        !expected.Prepare("INSERT INTO expected_duplicates (kind, record_id, kept_record_id) VALUES (?1, ?2, ?3)")) {
        error = db.Error();
        return false;
    }
    // The row of each original. PlanRows sorts each original ahead of its copies, so this is
    // filled before any copy reads it.
    std::vector<std::uint32_t> rowOf(originals, 0);
    // One heap draft, reused and reset for every row.
    auto record = std::make_unique<Draft<Record>>();
    char kept[64];
    char originalId[64];
    for (std::size_t n = 0; n < plan.size(); ++n) {
        const Slot& slot = plan[n];
        record->Reset();
        const char* source = nullptr;
        // A namesake is made whole by MakeNamesake. Every other row is remade from its original's
        // seed, so a copy starts out equal to its original.
        if constexpr (kContacts) {
            if (slot.variant == kNamesake)
                persons->MakeNamesake(slot, *record);
        }
        if (slot.variant != kNamesake) {
            Rng rng(RecordSeed(options.seed, k, slot.original));
            source = gen(rng, slot.original, slots, *record);
        }
        const auto row = static_cast<std::uint32_t>(n + 1);
        // Set after generation, so each row's ID is its position in the plan.
        Format(record->Text(record->RecordID), "%c-%06u", kIdPrefix[k], row);
        std::string errors;
        std::uint64_t originalKey = 0;
        if (slot.variant == kOriginal) {
            rowOf[slot.original] = row;
        } else if (slot.variant == kSimilar) {
            if constexpr (kContacts) {
                // Key of the unchanged record, taken before Blur, to tell afterwards whether the
                // errors reached a compared field.
                originalKey = RuleKey(*record);
                // Seeded by row, so two near copies of one original get different errors.
                Rng blurRng(Mix(options.seed, k + 32, n));
                errors = Blur(blurRng, *record).Apply();
            }
        } else if (slot.variant != kNamesake) {
            Rng variantRng(Mix(options.seed, k + 32, n));
            vary(variantRng, slot.variant, *record);
        }
        // BindRecord returns the count of parameters it bound; a task's source goes into the one
        // after them.
        const int bound = BindRecord(insert.get(), kind, static_cast<Record*>(record.get()));
        if (kind == Kind::Tasks) {
            sqlite3_bind_text(insert.get(), bound + 1, source, -1, SQLITE_STATIC);
            summary.opportunities += std::strcmp(source, kSourceOpportunity) == 0 ? 1 : 0;
            summary.opportunityNotes += std::strcmp(source, kSourceOpportunityNote) == 0 ? 1 : 0;
        }
        // Any insert failure ends the kind with the database's message.
        if (insert.Step() != SQLITE_DONE) {
            error = db.Error();
            return false;
        }
        insert.Reset();
        // Counts the near copies per kind, none of which are listed as duplicates.
        if (slot.variant == kNear)
            ++summary.nearCopies[k];
        std::uint32_t keptRow = 0;
        // Exact, case and ignored copies are duplicates of their original row.
        if (slot.variant == kExact || slot.variant == kCase || slot.variant == kIgnored)
            keptRow = rowOf[slot.original];
        if constexpr (kContacts) {
            if (slot.variant == kSimilar || slot.variant == kNamesake)
                Format({originalId, sizeof originalId}, "%c-%06u", kIdPrefix[k], rowOf[slot.original]);
            // Person numbers are one-based: original k is person k + 1, and a namesake is its
            // fresh number + 1.
            bool added =
                persons->AddPerson(record->RecordID, (slot.variant == kNamesake ? slot.fresh : slot.original) + 1);
            // A near copy whose errors all lie in fields the default rules ignore is a duplicate to them.
            if (slot.variant == kSimilar || slot.variant == kNear) {
                const std::uint64_t key = RuleKey(*record);
                // A near copy whose compared texts stay unchanged is listed against its original.
                // Otherwise it is listed against an earlier copy with the same key, if there is
                // one.
                keptRow = slot.variant == kSimilar && key == originalKey
                              ? rowOf[slot.original]
                              : persons->EarlierCopy(slot.original, key, row);
            }
            if (slot.variant == kSimilar) {
                added = added && persons->AddSimilar(record->RecordID, originalId, errors);
                ++summary.similarCopies;
                // Counts the near copies of persons that the rules will list as duplicates.
                summary.similarListed += keptRow != 0 ? 1 : 0;
            } else if (slot.variant == kNamesake) {
                added = added && persons->AddNamesake(record->RecordID, originalId);
                ++summary.namesakes;
            }
            // Any failed insert into the person tables ends the kind.
            if (!added) {
                error = db.Error();
                return false;
            }
        }
        // keptRow 0 means no expected duplicate; rows start at 1.
        if (keptRow != 0) {
            Format({kept, sizeof kept}, "%c-%06u", kIdPrefix[k], keptRow);
            sqlite3_bind_text(expected.get(), 1, info.table, -1, SQLITE_STATIC);
            sqlite3_bind_text(expected.get(), 2, record->RecordID, -1, SQLITE_STATIC);
            sqlite3_bind_text(expected.get(), 3, kept, -1, SQLITE_STATIC);
            if (expected.Step() != SQLITE_DONE) {
                error = db.Error();
                return false;
            }
            expected.Reset();
            ++summary.duplicates[k];
        }
    }
    // One row per plan entry, for every kind.
    summary.rows[k] = static_cast<std::uint32_t>(plan.size());
    return true;
}

bool ParseCount(const char* text, std::uint64_t max, std::uint64_t& value)
{
    // Requires a leading digit, which rejects the sign, the leading blanks and the empty text that
    // strtoull would otherwise accept.
    if (!text || !std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    // Rejects overflow (errno), trailing characters and values above max.
    if (errno != 0 || *end != '\0' || parsed > max)
        return false;
    value = parsed;
    return true;
}

} // namespace

const char* DemoUsage()
{
    return "usage: velloran-demo-db --pad PATH [--contacts N] [--events N] [--tasks N] [--notes N]\n"
           "                        [--dup-percent P] [--similar-percent P] [--namesake-percent P]\n"
           "                        [--seed S] [--user NAME] [--password TEXT]\n"
           "Creates the SQLite demo database beside the PAD file (Demo.pad -> Demo.sqlite) and the PAD file.\n"
           "--similar-percent: share of the contacts that are the same person entered again with errors\n"
           "(typos, a nickname, a missing field, swapped digits, ...); --namesake-percent: share that are\n"
           "other persons with the first and last name of an earlier contact. The three shares together\n"
           "are at most 100. The tables people, similar_copies and namesakes tell who is who.\n"
           "Defaults: 500 contacts, 200 events, 200 tasks, 300 notes, 10 % duplicates, no near copies of\n"
           "persons, no namesakes, seed 1, user \"Demo\", password \"demo\".\n";
}

bool ParseDemoArgs(int argc, char** argv, DemoOptions& options, bool& help, std::string& error)
{
    help = false;
    bool havePad = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help returns at once, before any later argument is checked.
        if (arg == "--help" || arg == "-h") {
            help = true;
            return true;
        }
        // Every other option takes a value, so a final argument on its own is an error, reported
        // as unexpected unless it starts with --.
        if (i + 1 >= argc) {
            error = arg.rfind("--", 0) == 0 ? "missing value for " + arg : "unexpected argument: " + arg;
            return false;
        }
        const char* value = argv[++i];
        std::uint64_t number = 0;
        // Shared by the four count options: up to kMaxRows, with the message naming the option.
        auto count = [&](std::uint32_t& target) {
            if (!ParseCount(value, kMaxRows, number)) {
                error = "bad number for " + arg + ": " + value;
                return false;
            }
            target = static_cast<std::uint32_t>(number);
            return true;
        };
        if (arg == "--pad") {
            options.padPath = value;
            // An empty path counts as missing.
            havePad = !options.padPath.empty();
        } else if (arg == "--contacts") {
            if (!count(options.counts[0]))
                return false;
        } else if (arg == "--events") {
            if (!count(options.counts[1]))
                return false;
        } else if (arg == "--tasks") {
            if (!count(options.counts[2]))
                return false;
        } else if (arg == "--notes") {
            if (!count(options.counts[3]))
                return false;
        } else if (arg == "--dup-percent") {
            if (!ParseCount(value, 100, number)) {
                error = std::string("bad percentage (0 to 100): ") + value;
                return false;
            }
            options.dupPercent = static_cast<std::uint32_t>(number);
        } else if (arg == "--similar-percent" || arg == "--namesake-percent") {
            if (!ParseCount(value, 100, number)) {
                error = "bad percentage for " + arg + " (0 to 100): " + value;
                return false;
            }
            (arg == "--similar-percent" ? options.similarPercent : options.namesakePercent) =
                static_cast<std::uint32_t>(number);
        } else if (arg == "--seed") {
            if (!ParseCount(value, UINT64_MAX, number)) {
                error = std::string("bad seed: ") + value;
                return false;
            }
            options.seed = number;
        } else if (arg == "--user") {
            options.user = value;
            if (options.user.empty()) {
                error = "the user name must not be empty";
                return false;
            }
        } else if (arg == "--password") {
            // Any text is accepted, the empty one included.
            options.password = value;
        } else {
            error = "unknown option: " + arg;
            return false;
        }
    }
    if (!havePad) {
        error = "--pad PATH is required";
        return false;
    }
    // Each share is at most 100, so the sum cannot overflow; 10 + 50 + 50 = 110 is refused.
    const std::uint32_t shares = options.dupPercent + options.similarPercent + options.namesakePercent;
    if (shares > 100) {
        error = "--dup-percent, --similar-percent and --namesake-percent add up to " + std::to_string(shares) +
                " %, more than all the records";
        return false;
    }
    return true;
}

bool CreateDemoDatabase(const DemoOptions& options, DemoSummary& summary, std::string& error)
{
    namespace fs = std::filesystem;
    // Cleared first, so a failed run reports no counts.
    summary = DemoSummary{};
    // Paths cross into std::filesystem through the platform layer, which knows their encoding.
    const fs::path pad = platform::fsPath(options.padPath);
    fs::path database = pad;
    // Demo.pad gives Demo.sqlite; a PAD path that already ends in .sqlite would name the database
    // itself.
    database.replace_extension(".sqlite");
    if (database == pad) {
        error = "the PAD file must not itself end in .sqlite";
        return false;
    }
    std::error_code ec;
    if (pad.has_parent_path()) {
        fs::create_directories(pad.parent_path(), ec);
        if (ec) {
            error = "cannot create the folder of " + options.padPath + ": " + ec.message();
            return false;
        }
    }
    std::string databaseName;
    // Both the full path and the bare file name must convert to text; the PAD file stores the bare
    // name.
    if (!platform::pathText(database, summary.databasePath) || !platform::pathText(database.filename(), databaseName)) {
        error = "the database beside " + options.padPath + " cannot be named";
        return false;
    }
    // Built under another name, so an existing database stays until the new one is complete.
    const std::string building = summary.databasePath + ".tmp";
    const fs::path buildingPath = platform::fsPath(building);
    // Removes any .tmp left by an earlier run; errors here are ignored.
    fs::remove(buildingPath, ec);
    {
        Database db;
        auto failed = [&](const std::string& what) {
            error = what + ": " + db.Error();
            db.Close();
            fs::remove(buildingPath, ec);
            return false;
        };
        // From here on, failed closes the database and removes the .tmp file before returning.
        if (!db.Open(building, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))
            return failed("cannot create " + building);
        // No journal and no syncing: the file is scratch until the rename, so a crash only loses
        // it. All inserts run in one transaction.
        if (!db.Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536;") ||
            !db.Exec("BEGIN") || !CreateSchema(db))
            return failed("cannot create the tables");

        Statement user(db);
        if (!user.Prepare("INSERT INTO users (name, password) VALUES (?1, ?2)"))
            return failed("cannot add the user");
        // SQLITE_STATIC fits, as the options outlive the step.
        sqlite3_bind_text(user.get(), 1, options.user.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(user.get(), 2, options.password.c_str(), -1, SQLITE_STATIC);
        if (user.Step() != SQLITE_DONE)
            return failed("cannot add the user");

        Persons persons(db, options);
        if (!persons.Prepare())
            return failed("cannot create the tables");
        std::string fillError;
        // Fills contacts, events, tasks and notes in that order. The first failure stops the rest,
        // with its message in fillError.
        const bool filled =
            FillKind<ContactRecord>(
                db, Kind::Contacts, options, summary,
                [&persons](Rng& rng, std::uint32_t original, const SlotTimes&, Draft<ContactRecord>& c) -> const char* {
                    GenContact(rng, original, c, persons.Traits());
                    return nullptr;
                },
                VaryContact, &persons, fillError) &&
            FillKind<CalendarRecord>(
                db, Kind::Calendar, options, summary,
                [](Rng& rng, std::uint32_t original, const SlotTimes& slots, Draft<CalendarRecord>& e) -> const char* {
                    GenEvent(rng, original, slots, e);
                    return nullptr;
                },
                VaryEvent, nullptr, fillError) &&
            FillKind<TaskRecord>(db, Kind::Tasks, options, summary, GenTask, VaryTask, nullptr, fillError) &&
            FillKind<NoteRecord>(
                db, Kind::Notes, options, summary,
                [](Rng& rng, std::uint32_t original, const SlotTimes& slots, Draft<NoteRecord>& n) -> const char* {
                    GenNote(rng, original, slots, n);
                    return nullptr;
                },
                VaryNote, nullptr, fillError);
        if (!filled) {
            db.SetError(fillError);
            return failed("cannot fill the tables");
        }
        // Nothing reaches the file's final contents without this commit.
        if (!db.Exec("COMMIT"))
            return failed("cannot save the database");
        // Closed before the journal files are removed and the file renamed.
        db.Close();
    }
    // A journal left by the old database must not be played back into the new one.
    fs::remove(platform::fsPath(summary.databasePath + "-journal"), ec);
    // A WAL file is removed for the same reason.
    fs::remove(platform::fsPath(summary.databasePath + "-wal"), ec);
    // The rename replaces an existing database. On failure the new file is removed and the old one
    // stays.
    fs::rename(buildingPath, database, ec);
    if (ec) {
        error = "cannot replace " + summary.databasePath + ": " + ec.message();
        fs::remove(buildingPath, ec);
        return false;
    }
    // Removes the old PAD file, ignoring errors, before WritePadFile writes the new one naming
    // databaseName.
    fs::remove(pad, ec);
    if (!WritePadFile(options.padPath, databaseName)) {
        error = "cannot write the PAD file " + options.padPath;
        return false;
    }
    return true;
}

} // namespace helper
