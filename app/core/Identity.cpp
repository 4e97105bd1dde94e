#include "core/Identity.h"

#include "ACT/ACTRecords.h"
#include "core/SimilarText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

using similar::AppendNormalized;
using similar::TextUse;

// Whether two texts are filled in both and say different things (case, blanks and marks aside).
bool FilledAndDifferent(std::initializer_list<const char*> a, std::initializer_list<const char*> b, TextUse use)
{
    // Most copies repeat their texts byte for byte: nothing to read then.
    if (std::equal(a.begin(), a.end(), b.begin(), b.end(),
                   [](const char* x, const char* y) { return std::strcmp(x, y) == 0; }))
        return false;
    std::string na, nb;
    const auto read = [&](std::initializer_list<const char*> parts, std::string& out) {
        out.clear();
        for (const char* part : parts) {
            if (!out.empty())
                out += '|';
            AppendNormalized(part, use, out);
        }
        return out.find_first_not_of('|') != std::string::npos;
    };
    const bool filledA = read(a, na);
    const bool filledB = read(b, nb);
    return filledA && filledB && na != nb;
}

class Differing
{
public:
    // Two texts filled in both and different in what they say (case, blanks and marks aside).
    void Texts(const char* what, const char* a, const char* b, TextUse use = TextUse::Name)
    {
        Add(what, FilledAndDifferent({a}, {b}, use));
    }
    // Two dates set in both and on different days (or, with `minutes`, at different minutes).
    void Dates(const char* what, double a, double b, bool minutes)
    {
        const double unit = minutes ? 24 * 60 : 1;
        Add(what, a != 0 && b != 0 && std::floor(a * unit + 1e-6) != std::floor(b * unit + 1e-6));
    }
    void Add(const char* what, bool differs)
    {
        if (!differs)
            return;
        if (!m_text.empty())
            m_text += ", ";
        m_text += what;
    }
    std::string Text() && { return std::move(m_text); }

private:
    std::string m_text;
};

// An address is the street and the postal code: the city and the country alone tell no one apart.
bool AddressesDiffer(const char* a1, const char* a2, const char* ap, const char* b1, const char* b2, const char* bp)
{
    return FilledAndDifferent({a1, a2, ap}, {b1, b2, bp}, TextUse::Address);
}

std::string Differences(const ContactRecord& a, const ContactRecord& b, const AppSettingsData& s)
{
    Differing d;
    d.Dates("birthday", a.Birthday, b.Birthday, false);
    if (!s.AddrEmail) {
        d.Add("e-mail", FilledAndDifferent({a.BusinessEmail}, {b.BusinessEmail}, TextUse::Email) ||
                            FilledAndDifferent({a.PersonalEmail}, {b.PersonalEmail}, TextUse::Email));
    }
    if (!s.AddrPhone) {
        d.Add("phone", [&] {
            for (const auto field :
                 {&ContactRecord::BusinessPhone, &ContactRecord::HomePhone, &ContactRecord::MobilePhone})
                if (FilledAndDifferent({a.*field}, {b.*field}, TextUse::Digits))
                    return true;
            return false;
        }());
    }
    if (!s.AddrAddress) {
        d.Add("home address", AddressesDiffer(a.HomeAddress1, a.HomeAddress2, a.HomePostal, b.HomeAddress1,
                                              b.HomeAddress2, b.HomePostal));
        d.Add("business address", AddressesDiffer(a.BusinessAddress1, a.BusinessAddress2, a.BusinessPostal,
                                                  b.BusinessAddress1, b.BusinessAddress2, b.BusinessPostal));
    }
    if (!s.AddrCompanyName)
        d.Texts("company", a.Company, b.Company);
    return std::move(d).Text();
}

std::string Differences(const CalendarRecord& a, const CalendarRecord& b, const AppSettingsData& s)
{
    Differing d;
    if (!s.DateStartTime)
        d.Dates("start time", a.StartTime, b.StartTime, true);
    return std::move(d).Text();
}

std::string Differences(const TaskRecord& a, const TaskRecord& b, const AppSettingsData& s)
{
    Differing d;
    if (!s.TaskDueDate)
        d.Dates("due date", a.DueDate, b.DueDate, true);
    return std::move(d).Text();
}

// The rules never look at a note's date: the same words written on another day are another note.
std::string Differences(const NoteRecord& a, const NoteRecord& b, const AppSettingsData&)
{
    Differing d;
    d.Dates("date", a.CreateTime, b.CreateTime, false);
    return std::move(d).Text();
}

} // namespace

std::string DifferingIdentity(RecordKind kind, const void* copy, const void* kept, const AppSettingsData& settings)
{
    if (!copy || !kept || copy == kept)
        return {};
    return VisitKind(kind, [&](auto types) {
        using Record = typename decltype(types)::Record;
        return Differences(*static_cast<const Record*>(copy), *static_cast<const Record*>(kept), settings);
    });
}
