/*
 * Finds duplicate records of four kinds under each kind's rule table and keeps the resulting
 * groups for review. FirstRecord and NextRecord walk a manager's cursor, and reach stores in each
 * record the entry it came from, so that SeekRecord can move the cursor back to it.
 * FindDuplicatesPairwise compares each ungrouped record with every later one. FindDuplicates
 * produces the same list in one hashed walk and, for each listed copy, also records the record
 * that stays. DupGroups turns that list and its parallel kept vector into flat groups, each
 * starting with the record that stays, and adds a sorted pointer index for lookups. Both finders
 * move the manager's cursor and rewrite DUP_GROUPED on every record.
 */
#include "core/DupGroup.h"

#include "core/DupRules.h"
#include "platform/Compiler.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

// Picks the rule table by record type. A type without a specialization fails to link.
template <class Record> const RuleTable& rulesOf();
template <> const RuleTable& rulesOf<ContactRecord>()
{
    return ContactRules();
}
template <> const RuleTable& rulesOf<CalendarRecord>()
{
    return EventRules();
}
template <> const RuleTable& rulesOf<TaskRecord>()
{
    return TaskRules();
}
template <> const RuleTable& rulesOf<NoteRecord>()
{
    return NoteRules();
}

// Stores the entry in its record so that SeekRecord can later put the cursor back there. A null
// entry or payload ends a walk.
template <class Record> Record* reach(CommEntry<Record>* entry)
{
    if (!entry || !entry->pPayload)
        return nullptr;
    entry->pPayload->pCursorEntry = entry;
    return entry->pPayload;
}

// Marks empty index slots and the end of every chain. Records and groups are numbered in 32 bits.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Hash of a group's first record -> that group, chained through Group::sameHash. Open addressing with
// linear probing; sized for at most one group per record and then at most two thirds full, which probes
// as fast as a table twice the size and takes half the memory beside the records.
class GroupIndex
{
public:
    explicit GroupIndex(std::size_t expected)
    {
        // Picks the smallest power of two, at least 16, that reaches 1.5 times expected. For 100
        // records the steps are 16, 32, 64, 128 and then 256, because 128 is still below 150. The
        // power of two lets the mask replace a modulo.
        std::size_t capacity = 16;
        while (capacity < expected + expected / 2)
            capacity <<= 1;
        m_keys.resize(capacity);
        m_values.assign(capacity, kNone);
        m_mask = capacity - 1;
    }

    // The slot for the hash: its value is kNone when no group has that hash yet.
    std::uint32_t& slot(std::uint64_t hash)
    {
        // Folds the high bits into the low ones before masking, then probes forward to the same
        // hash or an empty slot. Writing the key claims an empty slot, and the caller then stores
        // a group there. Groups never outnumber records, so an empty slot always exists.
        std::size_t i = static_cast<std::size_t>(hash ^ (hash >> 29)) & m_mask;
        while (m_values[i] != kNone && m_keys[i] != hash)
            i = (i + 1) & m_mask;
        m_keys[i] = hash;
        return m_values[i];
    }

private:
    std::vector<std::uint64_t> m_keys;
    std::vector<std::uint32_t> m_values;
    std::size_t m_mask = 0;
};

struct Group
{
    std::uint32_t first;    // index of the record that stays
    std::uint32_t sameHash; // next group whose first record has the same hash
    // headDup and tailDup bound a singly linked list through nextDup. Appending at the tail keeps
    // the copies in load order at constant cost.
    std::uint32_t headDup;  // first later member, kNone when none
    std::uint32_t tailDup;
};

} // namespace

template <class Record> bool RecordsMatch(const Record* a, const Record* b, const AppSettingsData& settings)
{
    return RecordsEqual(rulesOf<Record>(), a, b, settings);
}

template <class Record> Record* FirstRecord(CommEntryMgr<CommEntry<Record>>* manager)
{
    return manager ? reach(manager->GetFirstEntry()) : nullptr;
}

template <class Record> Record* NextRecord(CommEntryMgr<CommEntry<Record>>* manager)
{
    return manager ? reach(manager->GetNextEntry()) : nullptr;
}

template <class Record> void SeekRecord(CommEntryMgr<CommEntry<Record>>* manager, Record* record)
{
    if (manager && record && record->pCursorEntry)
        manager->SetCurrentEntry(record->pCursorEntry);
}

template <class Record>
bool CollectDuplicatesOf(CommEntryMgr<CommEntry<Record>>* manager, CxList* dupList, Record* record,
                         const AppSettingsData& settings)
{
    // A record already flagged as someone's copy starts no search, so a group is listed once,
    // under its earliest record.
    if (!manager || !dupList || !record || (record->DupFlags & DUP_GROUPED))
        return false;
    const BoundRules rules = BindRules(rulesOf<Record>(), settings);
    // Moving the cursor to the record makes NextRecord yield only later records. The second seek
    // puts it back so the caller's walk continues from there. This costs quadratic time over the
    // records.
    SeekRecord(manager, record);
    for (Record* other = NextRecord(manager); other; other = NextRecord(manager)) {
        if (RecordsEqual(rules, record, other)) {
            other->DupFlags |= DUP_GROUPED;
            dupList->Add(other);
        }
    }
    SeekRecord(manager, record);
    return true;
}

template <class Record>
bool FindDuplicatesPairwise(CommEntryMgr<CommEntry<Record>>* manager, CxList* dupList, const AppSettingsData& settings)
{
    if (!manager || !dupList)
        return false;
    dupList->RemoveAll(false);
    // Flags left by an earlier pass are cleared first, so they cannot hide records from this one.
    for (Record* r = FirstRecord(manager); r; r = NextRecord(manager))
        r->DupFlags &= ~DUP_GROUPED;
    for (Record* r = FirstRecord(manager); r; r = NextRecord(manager)) {
        if (!(r->DupFlags & DUP_GROUPED))
            CollectDuplicatesOf(manager, dupList, r, settings);
    }
    return true;
}

// Equality under the rules is an equivalence, so the pairwise pass lists, group by group in the order of
// each group's first record, every later member of the group in load order. The same lists come from
// one walk that files each record under the first earlier record it equals, found among the records
// with the same hash, and a second walk over the groups.
template <class Record>
bool FindDuplicates(CommEntryMgr<CommEntry<Record>>* manager, CxList* dupList,
                    std::type_identity_t<std::vector<Record*>>* kept, const AppSettingsData& settings)
{
    if (!manager || !dupList)
        return false;
    dupList->RemoveAll(false);
    if (kept)
        kept->clear();

    std::vector<Record*> records;
    // The records are collected once. Their positions in this vector are the numbers that groups,
    // nextDup and the index use.
    records.reserve(manager->GetEntryCount());
    for (Record* r = FirstRecord(manager); r; r = NextRecord(manager)) {
        r->DupFlags &= ~DUP_GROUPED;
        records.push_back(r);
    }

    // Read once: the settings are the caller's, and the loops below compare under this copy alone.
    const BoundRules rules = BindRules(rulesOf<Record>(), settings);
    std::vector<Group> groups;
    groups.reserve(records.size());
    std::vector<std::uint32_t> nextDup(records.size(), kNone);
    GroupIndex index(records.size());

    // The compared fields of a record lie in cache lines of their own: fetch those of records a little ahead.
    std::vector<std::size_t> hotOffsets;
    // Only the fields of the rule groups that are switched on are prefetched, since they are the
    // ones compared.
    for (std::size_t g = 0; g < rules.table->count; ++g) {
        if (!rules.GroupOn(g))
            continue;
        const RuleGroup& group = rules.table->groups[g];
        for (std::size_t f = 0; f < group.count; ++f)
            hotOffsets.push_back(group.fields[f].offset);
    }
    constexpr std::size_t kAhead = 8;

    for (std::uint32_t i = 0; i < records.size(); ++i) {
        // Fetches the compared fields of the record eight places ahead while the current one is
        // hashed and compared.
        if (i + kAhead < records.size()) {
            const auto* ahead = reinterpret_cast<const char*>(records[i + kAhead]);
            for (std::size_t offset : hotOffsets)
                platform::prefetch(ahead + offset);
        }
        const Record* r = records[i];
        std::uint64_t hash = 0;
        std::uint32_t* chain = nullptr;
        // A record finds a group only through its hash, so it joins the first group whose first
        // record hashes alike and equals it. The chain is walked because records that differ can
        // share a hash.
        if (HashRecord(rules, r, &hash)) {
            chain = &index.slot(hash);
            std::uint32_t g = *chain;
            while (g != kNone && !RecordsEqual(rules, records[groups[g].first], r))
                g = groups[g].sameHash;
            if (g != kNone) {
                Group& group = groups[g];
                if (group.headDup == kNone)
                    group.headDup = i;
                else
                    nextDup[group.tailDup] = i;
                group.tailDup = i;
                continue;
            }
        }
        // A record that can equal nothing (chain == nullptr) still forms a group of its own.
        const auto g = static_cast<std::uint32_t>(groups.size());
        // The new group goes to the head of its hash chain, and the old head becomes its sameHash.
        groups.push_back(Group{i, chain ? *chain : kNone, kNone, kNone});
        if (chain)
            *chain = g;
    }

    // Groups come in the order of their first records, and copies in load order. For A, B, A', C,
    // B', A'' the list is A', A'', B' and kept is A, A, B.
    for (const Group& group : groups) {
        for (std::uint32_t i = group.headDup; i != kNone; i = nextDup[i]) {
            records[i]->DupFlags |= DUP_GROUPED;
            dupList->Add(records[i]);
            if (kept)
                kept->push_back(records[group.first]);
        }
    }
    return true;
}

#define VELLORAN_INSTANTIATE_GROUPING(Record)                                                                          \
    template bool RecordsMatch<Record>(const Record*, const Record*, const AppSettingsData&);                          \
    template Record* FirstRecord<Record>(CommEntryMgr<CommEntry<Record>>*);                                            \
    template Record* NextRecord<Record>(CommEntryMgr<CommEntry<Record>>*);                                             \
    template void SeekRecord<Record>(CommEntryMgr<CommEntry<Record>>*, Record*);                                       \
    template bool CollectDuplicatesOf<Record>(CommEntryMgr<CommEntry<Record>>*, CxList*, Record*,                      \
                                              const AppSettingsData&);                                                 \
    template bool FindDuplicatesPairwise<Record>(CommEntryMgr<CommEntry<Record>>*, CxList*, const AppSettingsData&);   \
    template bool FindDuplicates<Record>(CommEntryMgr<CommEntry<Record>>*, CxList*, std::vector<Record*>*,             \
                                         const AppSettingsData&);

VELLORAN_INSTANTIATE_GROUPING(ContactRecord)
VELLORAN_INSTANTIATE_GROUPING(CalendarRecord)
VELLORAN_INSTANTIATE_GROUPING(TaskRecord)
VELLORAN_INSTANTIATE_GROUPING(NoteRecord)

DupGroups::DupGroups(CxList* dupList, const std::vector<const void*>& kept)
{
    if (!dupList)
        return;
    // The pass lists the copies group by group: a new group starts where the record that stays changes.
    m_members.reserve(kept.size() * 2);
    std::size_t i = 0;
    // Stops at the shorter of the list and kept.
    for (void* record = dupList->GetFirst(); record && i < kept.size(); record = dupList->GetNext(), ++i) {
        const void* first = kept[i];
        if (i == 0 || first != kept[i - 1]) {
            m_starts.push_back(static_cast<std::uint32_t>(m_members.size()));
            m_members.push_back(first);
        }
        m_members.push_back(record);
    }
    if (!m_starts.empty())
        m_starts.push_back(static_cast<std::uint32_t>(m_members.size()));
    IndexMembers();
}

DupGroups::DupGroups(std::vector<const void*> members, std::vector<std::uint32_t> starts)
    : m_members(std::move(members)), m_starts(std::move(starts))
{
    // A starts vector holding only the end position describes no group, so it is cleared to match
    // what the first constructor leaves when there are no groups.
    if (m_starts.size() == 1)
        m_starts.clear();
    IndexMembers();
}

void DupGroups::Remove(const std::vector<const void*>& records)
{
    if (records.empty())
        return;
    std::vector<const void*> going(records);
    // The sorted copy allows binary search. std::less gives pointers a total order.
    std::sort(going.begin(), going.end(), std::less<const void*>());
    std::vector<const void*> members;
    std::vector<std::uint32_t> starts;
    members.reserve(m_members.size());
    for (std::size_t g = 0; g < GroupCount(); ++g) {
        const std::size_t begin = members.size();
        for (std::uint32_t m = m_starts[g]; m < m_starts[g + 1]; ++m)
            if (m == m_starts[g] ||
                !std::binary_search(going.begin(), going.end(), m_members[m], std::less<const void*>()))
                members.push_back(m_members[m]);
        // A group left with only the record that stays is dropped. Removing A' and A'' from A, A',
        // A'' removes the whole group.
        if (members.size() - begin < 2)
            members.resize(begin);
        else
            starts.push_back(static_cast<std::uint32_t>(begin));
    }
    starts.push_back(static_cast<std::uint32_t>(members.size()));
    *this = DupGroups(std::move(members), std::move(starts));
}

void DupGroups::IndexMembers()
{
    // Pairs each member with its group and sorts the pairs by pointer, so that FindGroup can
    // binary-search them.
    m_groupOf.reserve(m_members.size());
    for (std::size_t g = 0; g < GroupCount(); ++g)
        for (std::uint32_t m = m_starts[g]; m < m_starts[g + 1]; ++m)
            m_groupOf.emplace_back(m_members[m], static_cast<std::uint32_t>(g));
    std::sort(m_groupOf.begin(), m_groupOf.end(),
              [](const auto& a, const auto& b) { return std::less<const void*>()(a.first, b.first); });
}

const std::uint32_t* DupGroups::FindGroup(const void* record) const
{
    const auto at = std::lower_bound(m_groupOf.begin(), m_groupOf.end(), record,
                                     [](const std::pair<const void*, std::uint32_t>& entry, const void* r) {
                                         return std::less<const void*>()(entry.first, r);
                                     });
    // lower_bound gives only a position, so the pointer must also match exactly for the record to
    // be found.
    return at != m_groupOf.end() && at->first == record ? &at->second : nullptr;
}

std::ptrdiff_t DupGroups::GroupIndexOf(const void* record) const
{
    const std::uint32_t* group = FindGroup(record);
    return group ? static_cast<std::ptrdiff_t>(*group) : -1;
}

std::span<const void* const> DupGroups::Group(std::size_t index) const
{
    // An index out of range gives an empty span.
    if (index >= GroupCount())
        return {};
    return {m_members.data() + m_starts[index], m_starts[index + 1] - m_starts[index]};
}

std::span<const void* const> DupGroups::GroupOf(const void* record) const
{
    const std::uint32_t* group = FindGroup(record);
    return group ? Group(*group) : std::span<const void* const>();
}

const void* DupGroups::KeptOf(const void* record) const
{
    const auto group = GroupOf(record);
    // The front of a group is the record that stays.
    return group.empty() ? nullptr : group.front();
}

// Makes the record the one that stays by swapping it with the current first member, and returns
// that member. It returns null when the record is in no group or already stays. Membership does
// not change, so m_groupOf stays valid. A, B, C with C chosen becomes C, B, A and returns A.
const void* DupGroups::KeepInstead(const void* record)
{
    const std::uint32_t* group = FindGroup(record);
    if (!group)
        return nullptr;
    const void** first = m_members.data() + m_starts[*group];
    const void** end = m_members.data() + m_starts[*group + 1];
    if (*first == record)
        return nullptr;
    const void* previous = *first;
    *std::find(first + 1, end, record) = previous;
    *first = record;
    return previous;
}
