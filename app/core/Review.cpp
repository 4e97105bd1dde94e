#include "core/Review.h"

#include "ACT/CxACTAddr.h"
#include "ACT/CxACTDate.h"
#include "ACT/CxACTNote.h"
#include "ACT/CxACTTask.h"
#include "core/Identity.h"
#include "core/LoadedData.h"
#include "misc/CxList.h"

#include <algorithm>
#include <functional>
#include <thread>
#include <type_traits>
#include <unordered_map>

namespace {

bool Contains(const std::vector<const void*>& sorted, const void* record)
{
    return std::binary_search(sorted.begin(), sorted.end(), record, std::less<const void*>());
}

std::vector<const void*> Sorted(std::vector<const void*> records)
{
    std::sort(records.begin(), records.end(), std::less<const void*>());
    return records;
}

} // namespace

bool DeletionPlan::Empty() const
{
    return std::all_of(kinds.begin(), kinds.end(), [](const auto& planned) { return planned.empty(); });
}

void ReviewRows::Assign(std::vector<void*> records, bool ticked)
{
    m_records = std::move(records);
    m_ticks.assign(m_records.size(), ticked ? 1 : 0);
}

void ReviewRows::SetAllTicked(bool ticked)
{
    std::fill(m_ticks.begin(), m_ticks.end(), ticked ? 1 : 0);
}

void ReviewRows::Replace(std::size_t row, void* record, bool ticked)
{
    m_records[row] = record;
    m_ticks[row] = ticked ? 1 : 0;
}

std::ptrdiff_t ReviewRows::RowOf(const void* record) const
{
    const auto at = std::find(m_records.begin(), m_records.end(), record);
    return at == m_records.end() ? -1 : at - m_records.begin();
}

bool KindReview::Regroup(const AppSettingsData& settings)
{
    CxList* list = m_data->DupList(m_kind);
    m_settings = settings;
    if (!m_data->Util(m_kind) || !list) {
        Clear();
        return false;
    }
    // What was listed stays listed until the kind is listed again; the groups are new.
    ForgetSimilar();
    m_released.clear();
    m_data->Visit(m_kind, [&](auto& util) {
        using Record = typename std::remove_reference_t<decltype(util)>::Record;
        std::vector<Record*> kept;
        FindDuplicates(util.GetManager(), list, &kept, settings);
        m_groups = DupGroups(list, std::vector<const void*>(kept.begin(), kept.end()));
        m_groupedCount = kept.size();
    });
    return true;
}

SimilarFindings KindReview::SimilarPass(int threshold, WorkProgress* progress) const
{
    SimilarFindings findings;
    if (!FindsSimilar() || !m_data->Util(m_kind)) {
        findings.result.cancelled = true;
        return findings;
    }
    std::vector<const ContactRecord*> records;
    m_data->Visit(m_kind, [&](auto& util) {
        using Record = typename std::remove_reference_t<decltype(util)>::Record;
        if constexpr (std::is_same_v<Record, ContactRecord>) {
            auto* manager = util.GetManager();
            records.reserve(manager ? manager->GetEntryCount() : 0);
            for (Record* record = FirstRecord<Record>(manager); record; record = NextRecord<Record>(manager))
                records.push_back(record);
        }
    });
    // An exact copy takes no part, unless it may be another person: then the pass judges it against the
    // record that stays in its group. The record that stays comes first in load order.
    std::vector<similar::Part> parts(records.size(), similar::Part::Any);
    std::vector<similar::Suspect> suspects;
    std::unordered_map<const void*, std::uint32_t> keptIndex;
    for (std::uint32_t i = 0; i < records.size(); ++i) {
        const void* kept = m_groups.KeptOf(records[i]);
        if (kept == records[i]) {
            keptIndex.emplace(kept, i);
        } else if (kept) {
            const auto at = keptIndex.find(kept);
            if (at != keptIndex.end() && !DifferingIdentity(m_kind, records[i], kept, m_settings).empty())
                suspects.push_back({i, at->second});
            else
                parts[i] = similar::Part::None;
        }
    }
    findings.result = similar::FindSimilarContacts(records, parts, suspects, threshold, progress);
    findings.records.assign(records.begin(), records.end());
    return findings;
}

bool KindReview::TakeSimilar(const SimilarFindings& findings)
{
    ForgetSimilar();
    const similar::Result& found = findings.result;
    if (found.cancelled)
        return false;
    const auto& records = findings.records;
    m_histogram = found.histogram;
    // Another person than the record that stays: listed in no exact group, maybe in a similar one.
    for (const std::uint32_t i : found.released)
        m_released.push_back(records[i]);
    m_groups.Remove(m_released);
    std::sort(m_released.begin(), m_released.end(), std::less<const void*>());
    m_released.erase(std::unique(m_released.begin(), m_released.end()), m_released.end());
    std::vector<const void*> members;
    std::vector<std::uint32_t> starts;
    members.reserve(found.members.size() + found.stays.size());
    m_similarMembers.reserve(members.capacity());
    for (std::size_t g = 0; g < found.stays.size(); ++g) {
        starts.push_back(static_cast<std::uint32_t>(members.size()));
        members.push_back(records[found.stays[g]]);
        m_similarMembers.push_back({found.stays[g], 100, 0});
        for (std::uint32_t m = found.starts[g]; m < found.starts[g + 1]; ++m) {
            members.push_back(records[found.members[m].record]);
            m_similarMembers.push_back(found.members[m]);
        }
    }
    starts.push_back(static_cast<std::uint32_t>(members.size()));
    m_similar = DupGroups(std::move(members), std::move(starts));
    return true;
}

void KindReview::ForgetSimilar()
{
    m_similar = DupGroups();
    m_similarMembers.clear();
    m_histogram = {};
    // Rows listed from the similar groups stay until the kind is listed again, as rows of no group.
    m_similarRowMember.clear();
    m_similarFrom = m_rows.Count();
}

void KindReview::ListDuplicates()
{
    std::vector<void*> records;
    std::vector<const void*> keptOf; // of each row of an exact group; null for the rows after them
    m_all = false;
    m_similarRowMember.clear();
    CxList* list = m_data->DupList(m_kind);
    if (list) {
        records.reserve(list->GetCount() + m_similarMembers.size());
        // The copies as the groups hold them now: a record made the one that stays has left them, and the
        // one that stayed before has taken its place. The list itself changes only when the ticks are
        // committed.
        for (std::size_t g = 0; g < m_groups.GroupCount(); ++g) {
            const auto group = m_groups.Group(g);
            for (std::size_t m = 1; m < group.size(); ++m) {
                records.push_back(const_cast<void*>(group[m]));
                keptOf.push_back(group[0]);
            }
        }
        // Then what the list holds after the copies the grouping pass put in it: records ticked in the full
        // view and committed. A similar record ticked and committed before is listed with its group below.
        const auto inSimilarGroup = [&](const void* record) {
            const void* stays = m_similar.KeptOf(record);
            return stays && stays != record;
        };
        std::size_t index = 0;
        for (void* record = list->GetFirst(); record; record = list->GetNext(), ++index) {
            if (index >= m_groupedCount && !inSimilarGroup(record)) {
                records.push_back(record);
                keptOf.push_back(nullptr);
            }
        }
    }
    m_similarFrom = records.size();
    for (std::size_t g = 0; g < m_similar.GroupCount(); ++g) {
        const auto group = m_similar.Group(g);
        const auto first = static_cast<std::uint32_t>(m_similar.GroupBegin(g));
        for (std::uint32_t m = 1; m < group.size(); ++m) {
            records.push_back(const_cast<void*>(group[m]));
            m_similarRowMember.push_back(first + m);
        }
    }
    m_rows.Assign(std::move(records), false);
    // Whether each copy may be another person reads fields of both records scattered in memory: for a
    // large load on two threads, each a half of the rows.
    const auto tick = [&](std::size_t from, std::size_t to) {
        for (std::size_t row = from; row < to; ++row)
            m_rows.SetTicked(row, !keptOf[row] || StartsTicked(m_rows.Record(row), keptOf[row]));
    };
    const std::size_t half = m_similarFrom >= 20000 ? m_similarFrom / 2 : m_similarFrom;
    std::thread second;
    if (half < m_similarFrom)
        second = std::thread(tick, half, m_similarFrom);
    tick(0, half);
    if (second.joinable())
        second.join();
}

const void* KindReview::KeptOfRow(std::size_t row) const
{
    if (row >= m_rows.Count())
        return nullptr;
    const void* record = m_rows.Record(row);
    return IsSimilarRow(row) ? m_similar.KeptOf(record) : m_groups.KeptOf(record);
}

int KindReview::ScoreOfRow(std::size_t row) const
{
    if (IsSimilarRow(row))
        return m_similarMembers[m_similarRowMember[row - m_similarFrom]].score;
    const void* kept = KeptOfRow(row);
    return kept && kept != m_rows.Record(row) ? 100 : 0;
}

std::string KindReview::WhyOfRow(std::size_t row) const
{
    if (IsSimilarRow(row))
        return similar::Reason(m_similarMembers[m_similarRowMember[row - m_similarFrom]].pattern);
    if (row >= m_rows.Count())
        return {};
    const std::string differs = DifferingIdentity(m_kind, m_rows.Record(row), KeptOfRow(row), m_settings);
    return differs.empty() ? differs : "differs: " + differs;
}

void KindReview::ListAll()
{
    std::vector<void*> records;
    m_all = true;
    if (m_data->Util(m_kind)) {
        m_data->Visit(m_kind, [&](auto& util) {
            using Record = typename std::remove_reference_t<decltype(util)>::Record;
            auto* manager = util.GetManager();
            records.reserve(manager ? manager->GetEntryCount() : 0);
            for (Record* record = FirstRecord<Record>(manager); record; record = NextRecord<Record>(manager))
                records.push_back(record);
        });
    }
    m_rows.Assign(std::move(records), false);
}

void KindReview::Clear()
{
    m_groups = DupGroups();
    m_released.clear();
    m_groupedCount = 0;
    m_rows.Clear();
    ForgetSimilar();
    m_all = false;
}

bool KindReview::StartsTicked(const void* copy, const void* kept) const
{
    // A copy that may be another person waits for the user's tick.
    return DifferingIdentity(m_kind, copy, kept, m_settings).empty();
}

std::pair<const DupGroups*, std::ptrdiff_t> KindReview::GroupFor(const void* record) const
{
    const void* kept = m_groups.KeptOf(record);
    if (kept && kept != record)
        return {&m_groups, m_groups.GroupIndexOf(record)};
    if (const std::ptrdiff_t g = m_similar.GroupIndexOf(record); g >= 0 && m_similar.KeptOf(record) != record)
        return {&m_similar, g};
    if (kept)
        return {&m_groups, m_groups.GroupIndexOf(record)};
    if (const std::ptrdiff_t g = m_similar.GroupIndexOf(record); g >= 0)
        return {&m_similar, g};
    return {nullptr, -1};
}

std::ptrdiff_t KindReview::KeepThisOne(std::size_t row)
{
    if (row >= m_rows.Count())
        return kNotKept;
    const void* record = m_rows.Record(row);
    const bool similarRow = IsSimilarRow(row) || (m_all && !m_groups.KeptOf(record));
    const void* previous = (similarRow ? m_similar : m_groups).KeepInstead(record);
    if (!previous)
        return kNotKept;
    if (!m_all) {
        // The list holds copies only: the record that stayed until now is one of them now, in its place,
        // ticked as a copy of its group starts: never in a similar group, and in an exact one unless it
        // may be another person than the one that stays now.
        m_rows.Replace(row, const_cast<void*>(previous), !similarRow && StartsTicked(previous, record));
        return -1;
    }
    // Both are listed: the tick moves from one to the other.
    m_rows.SetTicked(row, false);
    const std::ptrdiff_t previousRow = m_rows.RowOf(previous);
    if (previousRow >= 0)
        m_rows.SetTicked(static_cast<std::size_t>(previousRow), true);
    return previousRow;
}

std::size_t KindReview::DuplicateCount() const
{
    const CxList* list = m_data->DupList(m_kind);
    return list ? list->GetCount() - m_released.size() : 0;
}

std::size_t KindReview::RecordTotal() const
{
    if (!m_data->Util(m_kind))
        return 0;
    return m_data->Visit(m_kind, [](auto& util) -> std::size_t {
        const auto* manager = util.GetManager();
        return manager ? manager->GetEntryCount() : 0;
    });
}

std::vector<PlannedDeletion> KindReview::PlanOf(const std::vector<void*>& order,
                                                const std::vector<const void*>& going) const
{
    // What stays of a group is its first member that does not go: found once per group, so that ticking
    // every member of a large group costs no more than its size.
    struct Stays
    {
        std::vector<const void*> of;
        std::vector<std::uint8_t> known;
    };
    Stays exact{std::vector<const void*>(m_groups.GroupCount()), std::vector<std::uint8_t>(m_groups.GroupCount())};
    Stays similar{std::vector<const void*>(m_similar.GroupCount()), std::vector<std::uint8_t>(m_similar.GroupCount())};
    std::vector<PlannedDeletion> plan;
    plan.reserve(order.size());
    for (void* record : order) {
        const auto [groups, g] = GroupFor(record);
        if (!groups) {
            plan.push_back({record, nullptr, PlanReason::NoCopies});
            continue;
        }
        Stays& stays = groups == &m_groups ? exact : similar;
        const auto index = static_cast<std::size_t>(g);
        if (!stays.known[index]) {
            const auto group = groups->Group(index);
            const auto at =
                std::find_if(group.begin(), group.end(), [&](const void* member) { return !Contains(going, member); });
            stays.of[index] = at != group.end() ? *at : nullptr;
            stays.known[index] = 1;
        }
        const void* staying = stays.of[index];
        plan.push_back({record, staying, staying ? PlanReason::Copy : PlanReason::LastOfGroup});
    }
    return plan;
}

TickSummary KindReview::Summary() const
{
    TickSummary summary;
    // Ticked members per group: a group is left empty when all of its members are ticked.
    std::vector<std::uint32_t> tickedIn(m_groups.GroupCount(), 0);
    std::vector<std::uint32_t> tickedInSimilar(m_similar.GroupCount(), 0);
    for (std::size_t row = 0; row < m_rows.Count(); ++row) {
        const void* record = m_rows.Record(row);
        if (!m_rows.Ticked(row) || !record)
            continue;
        ++summary.ticked;
        const auto [groups, g] = GroupFor(record);
        if (!groups) {
            ++summary.withoutCopies;
            continue;
        }
        auto& ticked = groups == &m_groups ? tickedIn : tickedInSimilar;
        if (++ticked[static_cast<std::size_t>(g)] == groups->Group(static_cast<std::size_t>(g)).size())
            ++summary.groupsLeftEmpty;
    }
    return summary;
}

void KindReview::Commit()
{
    CxList* list = m_data->DupList(m_kind);
    if (!list)
        return;
    VisitKind(m_kind, [&](auto types) {
        using Record = typename decltype(types)::Record;
        // What the list held before, sorted, so that each ticked record is looked up without walking the
        // list. No record has two rows, so what is appended here need not be looked up again.
        std::vector<const void*> listed;
        listed.reserve(list->GetCount());
        for (void* record = list->GetFirst(); record; record = list->GetNext()) {
            static_cast<Record*>(record)->DupFlags &= ~DUP_SELECTED;
            listed.push_back(record);
        }
        listed = Sorted(std::move(listed));
        for (std::size_t row = 0; row < m_rows.Count(); ++row) {
            auto* record = static_cast<Record*>(m_rows.Record(row));
            if (!record)
                continue;
            if (m_rows.Ticked(row)) {
                record->DupFlags |= DUP_SELECTED;
                if (!Contains(listed, record))
                    list->Add(record);
            } else {
                record->DupFlags &= ~DUP_SELECTED;
            }
        }
    });
}

std::vector<PlannedDeletion> KindReview::Plan() const
{
    CxList* list = m_data->DupList(m_kind);
    if (!list)
        return {};
    std::vector<void*> marked;
    VisitKind(m_kind, [&](auto types) {
        using Record = typename decltype(types)::Record;
        for (void* record = list->GetFirst(); record; record = list->GetNext())
            if (static_cast<const Record*>(record)->DupFlags & DUP_SELECTED)
                marked.push_back(record);
    });
    return PlanOf(marked, Sorted(std::vector<const void*>(marked.begin(), marked.end())));
}

Review::Review(LoadedData& data)
    : m_data(&data), m_kinds{{KindReview(data, RecordKind::Contacts), KindReview(data, RecordKind::Calendar),
                              KindReview(data, RecordKind::Tasks), KindReview(data, RecordKind::Notes)}}
{
}

void Review::Clear()
{
    for (KindReview& kind : m_kinds)
        kind.Clear();
}

DeletionPlan Review::Plan(std::int32_t kinds) const
{
    DeletionPlan plan;
    for (const RecordKind kind : kAllRecordKinds)
        if (IsChosen(kind, kinds))
            plan.kinds[kind] = m_kinds[kind].Plan();
    return plan;
}
