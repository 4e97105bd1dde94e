/*
 * Helpers shared by the grouping tests. defaultRules builds the duplicate settings that the tests
 * start from, and setText points a record's text field at kept text. LoadedKind owns records of
 * one kind and registers each one with its manager as it is created. listed walks a CxList and
 * returns its elements as typed record pointers.
 */
#pragma once

#include "TestUtil.h"

#include "ACT/ACTRecords.h"
#include "ACT/CommMgr.h"
#include "core/Settings.h"
#include "misc/CxList.h"

#include <memory>
#include <string>
#include <vector>

namespace grouping_test {

// The duplicate rules a first start has.
inline AppSettingsData defaultRules()
{
    AppSettingsData s{};
    s.CaseSensitive = false;
    // For contacts, only the name and e-mail groups are compared by default; every other contact
    // group below starts off.
    s.AddrDisplayName = s.AddrFirstName = s.AddrMiddleName = s.AddrLastName = s.AddrEmail = true;
    s.AddrCompanyName = s.AddrDepartment = s.AddrTitle = s.AddrPhone = s.AddrAddress = false;
    s.AddrIM = s.AddrWebSite = s.AddrNote = false;
    s.DateSubject = s.DateStartTime = s.DateEndTime = s.DateAllDayEvent = true;
    s.DateLocation = s.DateRecur = s.DateNote = false;
    s.TaskSubject = s.TaskImportance = s.TaskDueDate = true;
    s.TaskNote = false;
    // All four matching options start off, so text is compared as stored, with letter case ignored
    // because CaseSensitive is false.
    s.MatchBlanks = s.MatchPunct = s.MatchPhone = s.MatchEmail = false;
    return s;
}

inline void setText(const char*& field, const std::string& text)
{
    // The field is set to the pointer that keep returns for this text, not to text.c_str().
    field = testutil::keep(text);
}

// Records of one kind registered with a manager in load order, as a data utility holds them.
template <class Record>
class LoadedKind
{
public:
    using Entry = CommEntry<Record>;
    using Manager = CommEntryMgr<Entry>;

    // Each record is owned through a unique_ptr, so the pointer handed to the manager and to the
    // caller stays valid when m_records grows. The entry pairs the record with 0, and the pointer
    // AddEntry returns is stored back in the record's pEntry.
    Record* add()
    {
        m_records.push_back(std::make_unique<Record>());
        Record* r = m_records.back().get();
        Entry entry{r, 0};
        r->pEntry = manager.AddEntry(&entry);
        return r;
    }

    // There is no bounds check, so i must be below size().
    Record* at(std::size_t i) const { return m_records[i].get(); }
    std::size_t size() const { return m_records.size(); }

    Manager manager;

private:
    std::vector<std::unique_ptr<Record>> m_records;
};

// Runs from GetFirst until a null pointer and casts each element to Record*, so the caller must
// know that every element in list is a Record. GetNext takes no argument, so the walk depends on
// the list's own cursor.
template <class Record>
std::vector<Record*> listed(CxList& list)
{
    std::vector<Record*> out;
    for (void* p = list.GetFirst(); p; p = list.GetNext())
        out.push_back(static_cast<Record*>(p));
    return out;
}

} // namespace grouping_test
