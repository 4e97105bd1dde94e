#include "core/Identity.h"

#include "ACT/ACTRecords.h"
#include "core/SimilarText.h"

#include <cmath>

namespace {

using similar::Normalized;
using similar::TextUse;

class Differing
{
public:
    // Two texts filled in both and different in what they say (case, blanks and marks aside).
    void Texts(const char* what, const char* a, const char* b, TextUse use = TextUse::Name)
    {
        const std::string na = Normalized(a, use), nb = Normalized(b, use);
        Add(what, !na.empty() && !nb.empty() && na != nb);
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
std::string AddressOf(const char* line1, const char* line2, const char* postal)
{
    return Normalized(std::string(line1) + " " + line2, TextUse::Address) + "|" + Normalized(postal, TextUse::Name);
}

bool AddressesDiffer(const char* a1, const char* a2, const char* ap, const char* b1, const char* b2, const char* bp)
{
    const bool aFilled = *a1 || *ap, bFilled = *b1 || *bp;
    return aFilled && bFilled && AddressOf(a1, a2, ap) != AddressOf(b1, b2, bp);
}

std::string Differences(const ContactRecord& a, const ContactRecord& b, const AppSettingsData& s)
{
    Differing d;
    d.Dates("birthday", a.Birthday, b.Birthday, false);
    if (!s.AddrEmail) {
        d.Add("e-mail", [&] {
            const std::string ea = Normalized(a.BusinessEmail, TextUse::Email);
            const std::string eb = Normalized(b.BusinessEmail, TextUse::Email);
            const std::string pa = Normalized(a.PersonalEmail, TextUse::Email);
            const std::string pb = Normalized(b.PersonalEmail, TextUse::Email);
            return (!ea.empty() && !eb.empty() && ea != eb) || (!pa.empty() && !pb.empty() && pa != pb);
        }());
    }
    if (!s.AddrPhone) {
        d.Add("phone", [&] {
            for (const auto field : {&ContactRecord::BusinessPhone, &ContactRecord::HomePhone, &ContactRecord::MobilePhone}) {
                const std::string pa = Normalized(a.*field, TextUse::Digits), pb = Normalized(b.*field, TextUse::Digits);
                if (!pa.empty() && !pb.empty() && pa != pb)
                    return true;
            }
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
