// The similar-records pass: how texts are read and compared, which pairs a crowd of people yields, how
// groups form, and how the review lists them (never ticked) beside the namesake rule of exact groups.

#include "GroupingFixture.h"

#include "ACT/CxACTAddr.h"
#include "core/Identity.h"
#include "core/LoadedData.h"
#include "core/Review.h"
#include "core/Similar.h"
#include "core/SimilarText.h"
#include "core/WorkProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace grouping_test;
using namespace similar;

namespace {

// Each case pairs an input with what Normalized must return for its TextUse: names lose case,
// accents, spaces at the ends and punctuation; addresses also shorten street words; e-mail is only
// trimmed and lowered; digits keep nothing else, so "(505) 555-6363 ext. 12" reads "505555636312".
TEST(SimilarText, NormalizedReadsLettersNotBytes)
{
    struct Case
    {
        const char* text;
        TextUse use;
        const char* expected;
    };
    const Case cases[] = {
        {"  José  MÜLLER ", TextUse::Name, "jose muller"},
        {"O'Brien-Smith", TextUse::Name, "obriensmith"},
        {"Zoë, Straße", TextUse::Name, "zoe strasse"},
        {"\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9", TextUse::Name, // Дмитрий
         "\xd0\xb4\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9"},
        {"12 North Main Street, Apt. 4", TextUse::Address, "12 n main st apt 4"},
        {"12 N. Main St", TextUse::Address, "12 n main st"},
        {" Ada.Lovelace@Example.COM ", TextUse::Email, "ada.lovelace@example.com"},
        {"(505) 555-6363 ext. 12", TextUse::Digits, "505555636312"},
        {"\xe9t\xe9", TextUse::Name, "ete"}, // Latin-1 bytes that are not UTF-8 read as their letters
    };
    // The input is streamed after a failure so that the failing case can be told from the others.
    for (const Case& c : cases)
        EXPECT_EQ(Normalized(c.text, c.use), c.expected) << c.text;
}

TEST(SimilarText, ComparisonsCountLetters)
{
    // Scores are checked to three decimals; the pair with two swapped neighbours scores highest of
    // the three.
    EXPECT_NEAR(JaroWinkler("martha", "marhta"), 0.961, 0.001);
    EXPECT_NEAR(JaroWinkler("dwayne", "duane"), 0.840, 0.001);
    EXPECT_NEAR(JaroWinkler("dixon", "dicksonx"), 0.813, 0.001);
    // Two empty strings count as identical, and an empty string against a non-empty one scores
    // zero.
    EXPECT_EQ(JaroWinkler("", ""), 1.0);
    EXPECT_EQ(JaroWinkler("abc", ""), 0.0);
    // Two letters of Cyrillic are two letters, not four bytes: one of them changed is one edit.
    EXPECT_TRUE(OneEditApart("\xd0\xb4\xd0\xb0", "\xd0\xb4\xd1\x8f"));
    // The first pair differs by one dropped letter, so counted by letters it must outscore a pair
    // that shares only its first letter.
    EXPECT_GT(JaroWinkler("m\xc3\xbcller", "m\xc3\xbcler"), JaroWinkler("muller", "mxyz"));

    struct Edit
    {
        const char* a;
        const char* b;
        bool oneEdit;
    };
    // One edit covers a changed letter, two swapped neighbours, a dropped or an added letter, and
    // no change at all; two swaps ("msiht") or two added characters ("smiths1") fail.
    const Edit edits[] = {
        {"smith", "smyth", true},        {"smith", "smiht", true},    {"smith", "smit", true},
        {"smith", "ssmith", true},       {"smith", "smith", true},    {"smith", "simth", true},
        {"smith", "msiht", false},       {"smith", "smiths1", false}, {"19800312", "19800321", true},
        {"19800312", "19801203", false},
    };
    // Both strings are streamed so that a failing pair names itself.
    for (const Edit& e : edits)
        EXPECT_EQ(OneEditApart(e.a, e.b), e.oneEdit) << e.a << " " << e.b;

    // A nickname matches its full name, two nicknames of one name match each other, and a lone
    // initial matches a name it begins; an empty name does not match.
    EXPECT_TRUE(SameGivenName("bob", "robert"));
    EXPECT_TRUE(SameGivenName("liz", "beth")) << "two nicknames of one name";
    EXPECT_TRUE(SameGivenName("j", "john"));
    EXPECT_FALSE(SameGivenName("bob", "william"));
    EXPECT_FALSE(SameGivenName("", "john"));

    // Names that differ in a vowel or a sound-alike spelling get equal codes, and the empty string
    // gets code 0.
    EXPECT_EQ(SoundCode("robert"), SoundCode("rupert"));
    EXPECT_EQ(SoundCode("ashcraft"), SoundCode("ashcroft"));
    EXPECT_NE(SoundCode("robert"), SoundCode("smith"));
    EXPECT_EQ(SoundCode(""), 0u);
}

// A crowd of distinct people, as a data utility would hold them, to which a test adds the pairs it asks
// about: what a pair scores depends on how common its values are among everyone else.
class SimilarTest : public ::testing::Test
{
protected:
    // Eight text fields as a test writes them; birthday is "yyyymmdd" or empty, and Add turns it
    // into a day count.
    struct Person
    {
        std::string first, last, birthday, email, phone, street, postal, city;
    };

    // Turns "yyyymmdd" into the day count Birthday holds; the lambda counts days from 1970-01-01,
    // and subtracting its value for 1899-12-30 (-25569) moves the origin, so "19700101" yields
    // 25569.
    static double Ole(const std::string& yyyymmdd)
    {
        const int y = std::stoi(yyyymmdd.substr(0, 4)), m = std::stoi(yyyymmdd.substr(4, 2)),
                  d = std::stoi(yyyymmdd.substr(6, 2));
        // Days from 1899-12-30, by the civil calendar.
        const auto days = [](int y, int m, int d) {
            // Counting the year from March puts February, and any leap day, at its end, so the
            // days before a date in the year no longer depend on leap years.
            y -= m <= 2;
            const int era = y / 400, yoe = y - era * 400;
            // Day of the year counted from 1 March: for 1 January, m + 9 = 10 gives (1530 + 2) / 5
            // = 306.
            const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
            // Each 400-year era holds 146097 days; 719468 is the count the sum reaches for
            // 1970-01-01, so that date comes out 0.
            return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
        };
        return days(y, m, d) - days(1899, 12, 30);
    }

    // FullName joins first and last with one space, and an empty birthday sets Birthday to 0.
    ContactRecord* Add(const Person& p)
    {
        ContactRecord* c = contacts.add();
        setText(c->FirstName, p.first);
        setText(c->LastName, p.last);
        setText(c->FullName, p.first + " " + p.last);
        setText(c->BusinessEmail, p.email);
        setText(c->HomePhone, p.phone);
        setText(c->HomeAddress1, p.street);
        setText(c->HomePostal, p.postal);
        setText(c->HomeCity, p.city);
        c->Birthday = p.birthday.empty() ? 0 : Ole(p.birthday);
        return c;
    }

    // Person n of the crowd: names, birthdays, streets and numbers spread as a real list spreads them.
    static Person Crowd(int n)
    {
        // 24 given names with 28 family names below repeat a full name only after 24 × 28 = 672
        // people, so a crowd of 600 holds each name once.
        static const char* const firsts[] = {"anna", "ben",   "carla", "dirk", "emma", "felix",  "greta", "hugo",
                                             "ines", "jonas", "karin", "lars", "mona", "nils",   "olga",  "paul",
                                             "rita", "sven",  "tina",  "uwe",  "vera", "walter", "xenia", "yann"};
        static const char* const lasts[] = {"adams",  "baker",  "clark", "davis", "evans",  "fisher", "green",
                                            "harris", "irwin",  "jones", "king",  "lewis",  "moore",  "nash",
                                            "owens",  "parker", "quinn", "reed",  "scott",  "turner", "upton",
                                            "vance",  "walsh",  "young", "zane",  "brooks", "carter", "dunn"};
        char birthday[16], phone[32], street[64], postal[16];
        // The day stays within 1..28, so every month gives a valid date; person 7 is born
        // "19470203".
        std::snprintf(birthday, sizeof birthday, "%04d%02d%02d", 1940 + n % 60, 1 + n / 7 % 12, 1 + n / 3 % 28);
        // Multiplication and modulo bind before the addition, so the local number runs from
        // 1000000 to 9999998 and always prints as seven digits.
        std::snprintf(phone, sizeof phone, "(0%d) %07d", 20 + n % 70, 1000000 + n * 7919 % 8999999);
        // House numbers run 1..180, and the street name takes a family name that changes every
        // five people.
        std::snprintf(street, sizeof street, "%d %s Road", 1 + n % 180, lasts[(n / 5) % std::size(lasts)]);
        // Postal codes run from 1000 to 8999, always four digits.
        std::snprintf(postal, sizeof postal, "%04d", 1000 + n * 37 % 8000);
        const std::string first = firsts[n % std::size(firsts)];
        const std::string last = lasts[(n / std::size(firsts)) % std::size(lasts)];
        // The e-mail carries n, so no two crowd members share one.
        return {first, last,   birthday, first + "." + last + std::to_string(n) + "@mail.example",
                phone, street, postal,   "town " + std::to_string(n % 40)};
    }

    void AddCrowd(int count)
    {
        for (int n = 0; n < count; ++n)
            Add(Crowd(n));
    }

    // Records an exact group marked DUP_GROUPED take part as Part::None, all others as Part::Any;
    // the threshold is 80 unless given.
    Result Run(int threshold = 80, WorkProgress* progress = nullptr)
    {
        std::vector<const ContactRecord*> records;
        std::vector<Part> parts;
        for (std::size_t i = 0; i < contacts.size(); ++i) {
            records.push_back(contacts.at(i));
            parts.push_back(contacts.at(i)->DupFlags & DUP_GROUPED ? Part::None : Part::Any);
        }
        return FindSimilarContacts(records, parts, {}, threshold, progress);
    }

    // The record that stays for each listed record, by index.
    static std::map<std::uint32_t, std::uint32_t> StaysOf(const Result& result)
    {
        // Group g owns members starts[g] up to starts[g + 1], so starts holds one entry more than
        // stays; each member's record index maps to the index its group keeps.
        std::map<std::uint32_t, std::uint32_t> stays;
        for (std::size_t g = 0; g < result.stays.size(); ++g)
            for (std::uint32_t m = result.starts[g]; m < result.starts[g + 1]; ++m)
                stays[result.members[m].record] = result.stays[g];
        return stays;
    }

    // Indexes in a Result are positions in this list, in load order.
    LoadedKind<ContactRecord> contacts;
};

TEST_F(SimilarTest, CopiesWithRealErrorsAreFoundAndNamesakesAreNot)
{
    // Copies are appended after the crowd, so their indexes start at 600.
    constexpr int kCrowd = 600;
    AddCrowd(kCrowd);
    struct Case
    {
        const char* error;
        int original;
        void (*change)(Person&);
    };
    // Each case copies one crowd person and applies one kind of error; the copy must be listed
    // under that person.
    const Case copies[] = {
        {"typo in the last name", 11, [](Person& p) { p.last[1] = 'x'; }},
        {"first and last name swapped", 12, [](Person& p) { std::swap(p.first, p.last); }},
        {"nickname", 13,
         [](Person& p) {
             p.first = p.first == "bob" ? "robert" : "bob";
             p.email.clear();
         }},
        {"initial", 14, [](Person& p) { p.first = p.first.substr(0, 1); }},
        {"transposed birthday digits", 15, [](Person& p) { std::swap(p.birthday[6], p.birthday[7]); }},
        {"no e-mail, no phone", 16, [](Person& p) { p.email.clear(), p.phone.clear(); }},
        {"street written short, postal code typo", 17,
         [](Person& p) {
             // Every crowd street ends in "Road", so find always succeeds here.
             p.street.replace(p.street.find("Road"), 4, "Rd");
             // A '9' becomes '0' and any other digit '9', so the last digit always changes.
             p.postal[3] = p.postal[3] == '9' ? '0' : '9';
         }},
        {"accented and capital letters", 18,
         [](Person& p) {
             p.first = "\xc3\x89" + p.first.substr(1);
             // The last name changes at its first letter too, so both names differ from the
             // original at their start.
             p.last[0] = 'X';
         }},
        {"three errors", 19,
         [](Person& p) {
             // Three errors at once: an added letter, no phone, and the two month digits swapped.
             p.last += "e";
             p.phone.clear();
             std::swap(p.birthday[4], p.birthday[5]);
         }},
    };
    std::vector<std::pair<std::string, std::uint32_t>> copyOf;
    for (const Case& c : copies) {
        Person p = Crowd(c.original);
        c.change(p);
        Add(p);
        // The copy's index is its position in contacts, read right after Add.
        copyOf.emplace_back(c.error, static_cast<std::uint32_t>(contacts.size() - 1));
    }
    // Another person with the name of person 20: a different birthday, address, e-mail and phone.
    Person namesake = Crowd(kCrowd + 500);
    // Only the names come from person 20; every other field stays as Crowd(1100) made it.
    namesake.first = Crowd(20).first;
    namesake.last = Crowd(20).last;
    Add(namesake);
    const std::uint32_t namesakeIndex = static_cast<std::uint32_t>(contacts.size() - 1);

    const Result result = Run();
    const auto stays = StaysOf(result);
    for (std::size_t i = 0; i < std::size(copies); ++i) {
        const auto found = stays.find(copyOf[i].second);
        // ASSERT ends the test at the first missing copy, since found is dereferenced next.
        ASSERT_NE(found, stays.end()) << copyOf[i].first;
        EXPECT_EQ(found->second, static_cast<std::uint32_t>(copies[i].original)) << copyOf[i].first;
    }
    EXPECT_EQ(stays.count(namesakeIndex), 0u) << "another person with the same name";
    // Nothing else: the crowd holds no one twice.
    EXPECT_EQ(stays.size(), std::size(copies));

    // Every compared pair is counted once at its score; the listed ones reach the threshold.
    std::uint64_t counted = 0;
    // The buckets sum to comparedPairs, so each compared pair lands in exactly one of them.
    for (const std::uint64_t pairs : result.histogram)
        counted += pairs;
    EXPECT_EQ(counted, result.comparedPairs);
    // With 610 records a full comparison would be 185,745 pairs; the bound allows fewer than 40
    // per record, 24,400 here.
    EXPECT_LT(result.comparedPairs, contacts.size() * 40) << "no block compares everyone with everyone";
    for (const Member& member : result.members) {
        // Every listed member reached the threshold and carries a non-empty reason.
        EXPECT_GE(member.score, 80);
        EXPECT_FALSE(Reason(member.pattern).empty());
    }
}

TEST_F(SimilarTest, GroupsFormAroundTheFirstLoadedRecordNotThroughChains)
{
    AddCrowd(400);
    // B is close to A and C to B, but C is too far from A: C opens no group of A's.
    Person a = Crowd(7);
    // Without e-mail and phone, only names, birthday and address link the three.
    a.email.clear();
    a.phone.clear();
    // b moves to another address; c then also takes another birthday and first name.
    Person b = a;
    b.street = "99 Elm Road";
    b.postal = "4444";
    Person c = b;
    c.birthday = "19010101";
    c.first = "zed";
    // a's index is the size before it is added; b and c follow at ia + 1 and ia + 2.
    const auto ia = static_cast<std::uint32_t>(contacts.size());
    Add(a);
    Add(b);
    Add(c);

    // Threshold 60 lowers the bar so that b can join a group.
    const auto stays = StaysOf(Run(60));
    ASSERT_EQ(stays.count(ia + 1), 1u);
    EXPECT_EQ(stays.at(ia + 1), 7u) << "the crowd's person 7 stays: it was loaded first";
    // If c is listed at all, its kept record must be c itself, so in effect c must stay unlisted.
    EXPECT_EQ(stays.count(ia + 2) ? stays.at(ia + 2) : ia + 2, ia + 2) << "not listed under 7 through b";
}

TEST_F(SimilarTest, ExactCopiesTakeNoPartAndCancelLeavesNothing)
{
    AddCrowd(200);
    Person copy = Crowd(3);
    copy.last += "x";
    // One added letter makes a similar copy of person 3; the mark makes Run pass it as Part::None.
    ContactRecord* grouped = Add(copy);
    grouped->DupFlags |= DUP_GROUPED;
    EXPECT_TRUE(StaysOf(Run()).empty()) << "a record an exact group lists is not listed twice";

    // A progress that asks to cancel before any work is done.
    struct Stop : WorkProgress
    {
        bool CancelRequested() const override { return true; }
    } stop;
    const Result cancelled = Run(80, &stop);
    // A cancelled run says so and lists no members.
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(cancelled.members.empty());
}

TEST(Identity, SaysWhichFieldsTellTwoPeopleApart)
{
    ContactRecord a{}, b{};
    // The birthdays are one day apart; the addresses and phones differ only in how they are
    // written.
    a.Birthday = 30000;
    b.Birthday = 30001;
    a.HomeAddress1 = "12 Main Street";
    b.HomeAddress1 = "12 main st.";
    a.HomePostal = b.HomePostal = "1234";
    a.BusinessPhone = "(505) 555-6363";
    b.BusinessPhone = "505.555.6363";
    // Company is set in a only, which alone names no difference.
    a.Company = "Engines";
    AppSettingsData rules = defaultRules();
    EXPECT_EQ(DifferingIdentity(RecordKind::Contacts, &a, &b, rules), "birthday")
        << "an address or phone written another way is the same; a field filled in one only says nothing";
    // Another postal code makes the home address differ, and two different companies now count.
    b.HomePostal = "4321";
    b.Company = "Looms";
    EXPECT_EQ(DifferingIdentity(RecordKind::Contacts, &a, &b, rules), "birthday, home address, company");
    // Once the rules compare company names, company drops out of the differences.
    rules.AddrCompanyName = true;
    EXPECT_EQ(DifferingIdentity(RecordKind::Contacts, &a, &b, rules), "birthday, home address")
        << "a field the rules compare is equal already";

    NoteRecord n1{}, n2{};
    // Notes compare by whole days of CreateTime: 45000.25 and 45000.75 fall on one day, 45001.25
    // on the next.
    n1.CreateTime = 45000.25;
    n2.CreateTime = 45000.75;
    EXPECT_EQ(DifferingIdentity(RecordKind::Notes, &n1, &n2, rules), "") << "the same day";
    n2.CreateTime = 45001.25;
    EXPECT_EQ(DifferingIdentity(RecordKind::Notes, &n1, &n2, rules), "date");
}

// The review lists similar groups below the exact ones, never ticked; a namesake copy starts unticked.
class ReviewSimilarTest : public SimilarTest
{
protected:
    ReviewSimilarTest()
    {
        // Records load into the utilities' managers, so both must exist first.
        data.CreateUtilities();
        data.CreateLists();
    }

    // Adds the person to contacts, sets its id and registers it with the address utility's
    // manager, keeping the returned entry in pEntry.
    ContactRecord* Load(const Person& p, const char* id)
    {
        ContactRecord* c = Add(p);
        setText(c->RecordID, id);
        CommEntry<ContactRecord> entry{c, 0};
        c->pEntry = data.AddrUtil()->GetManager()->AddEntry(&entry);
        return c;
    }

    KindReview& Contacts() { return review.Kind(RecordKind::Contacts); }

    // "id kept score ticked why" per row.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        const ReviewRows& listed = Contacts().Rows();
        for (std::size_t row = 0; row < listed.Count(); ++row) {
            const auto* r = static_cast<const ContactRecord*>(listed.Record(row));
            const auto* kept = static_cast<const ContactRecord*>(Contacts().KeptOfRow(row));
            rows.push_back(std::string(r->RecordID) + " " + kept->RecordID + " " +
                           (Contacts().IsSimilarRow(row) ? "similar" : "exact") + " " +
                           (listed.Ticked(row) ? "ticked" : "unticked") +
                           (Contacts().WhyOfRow(row).rfind("differs", 0) == 0 ? " " + Contacts().WhyOfRow(row) : ""));
        }
        return rows;
    }

    AppSettingsData settings = defaultRules();
    LoadedData data;
    Review review{data};
};

TEST_F(ReviewSimilarTest, SimilarGroupsComeLastUntickedAndThePlanKeepsTheirFirstRecord)
{
    // 300 crowd records, p0 to p299, each id passed through testutil::keep.
    for (int n = 0; n < 300; ++n)
        Load(Crowd(n), testutil::keep("p" + std::to_string(n)));
    // typo is p5 with a letter added to the last name, exact is p6 unchanged, namesake is p6 with
    // another birthday.
    Person typo = Crowd(5);
    typo.last += "s";
    Load(typo, "typo");
    Load(Crowd(6), "exact");
    Person namesake = Crowd(6);
    namesake.birthday = "19020202";
    Load(namesake, "namesake");

    // Exact grouping comes first; the similar pass at 80 then adds its groups.
    ASSERT_TRUE(Contacts().Regroup(settings));
    ASSERT_TRUE(Contacts().FindSimilar(80, nullptr));
    Contacts().ListDuplicates();
    // The namesake sits in p6's exact group but starts unticked because its birthday differs; the
    // similar row comes last, unticked.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"exact p6 exact ticked", "namesake p6 exact unticked differs: birthday",
                                                "typo p5 similar unticked"}));
    // The similar row is the third, after both exact rows.
    const std::size_t typoRow = 2;
    EXPECT_GE(Contacts().ScoreOfRow(typoRow), 80);
    EXPECT_NE(Contacts().WhyOfRow(typoRow).find("last name close"), std::string::npos) << Contacts().WhyOfRow(typoRow);

    // The user ticks the similar record: it goes as a copy of the record its group keeps.
    Contacts().Rows().SetTicked(typoRow, true);
    // Commit carries the row ticks into the records before Plan reads them.
    Contacts().Commit();
    std::vector<std::string> plan;
    const DeletionPlan deletion = review.Plan(KIND_ADDR);
    for (const PlannedDeletion& planned : deletion.kinds[RecordKind::Contacts])
        plan.push_back(std::string(static_cast<const ContactRecord*>(planned.record)->RecordID) + " " +
                       static_cast<const ContactRecord*>(planned.stays)->RecordID);
    // The exact group's copy is planned before the similar group's.
    EXPECT_EQ(plan, (std::vector<std::string>{"exact p6", "typo p5"}));

    // Keep This One in a similar group: the one that stayed takes the row, still unticked.
    Contacts().ListDuplicates();
    // On a similar row KeepThisOne returns -1 and swaps the roles: p5 takes the row and typo
    // becomes the record that stays.
    EXPECT_EQ(Contacts().KeepThisOne(typoRow), -1);
    EXPECT_EQ(Rows().back(), "p5 typo similar unticked");

    // Regrouping forgets the similar groups until the pass runs again.
    ASSERT_TRUE(Contacts().Regroup(settings));
    Contacts().ListDuplicates();
    // Only the two exact rows remain.
    EXPECT_EQ(Rows().size(), 2u);
}

} // namespace

namespace {

// With the rules comparing names only, another person of the same name is an exact copy; the similar
// pass takes it out of the group, and the copies of its own person are listed under it.
TEST_F(ReviewSimilarTest, AnotherPersonOfTheSameNameLeavesTheExactGroupWithItsOwnCopies)
{
    // With e-mail left out of the rules, other and other-again are exact copies of p9.
    settings.AddrEmail = false;
    for (int n = 0; n < 300; ++n)
        Load(Crowd(n), testutil::keep("p" + std::to_string(n)));
    // Fields of person 800 under p9's names.
    Person other = Crowd(800);
    other.first = Crowd(9).first;
    other.last = Crowd(9).last;
    Load(other, "other");
    Person otherAgain = other;
    // The second copy shortens the street and drops the phone.
    otherAgain.street.replace(otherAgain.street.find("Road"), 4, "Rd");
    otherAgain.phone.clear();
    Load(otherAgain, "other-again");

    ASSERT_TRUE(Contacts().Regroup(settings));
    Contacts().ListDuplicates();
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"other p9 exact unticked differs: birthday, e-mail, phone, home address",
                                        "other-again p9 exact unticked differs: birthday, e-mail, home address"}))
        << "without the pass both are listed, unticked";
    // Both rows count as copies before the similar pass.
    EXPECT_EQ(Contacts().DuplicateCount(), 2u);

    // At 95 other-again is close enough to other to join it, and both leave p9's group.
    ASSERT_TRUE(Contacts().FindSimilar(95, nullptr));
    Contacts().ListDuplicates();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"other-again other similar unticked"}));
    EXPECT_EQ(Contacts().DuplicateCount(), 0u) << "neither is a copy of p9 any more";
}

} // namespace
