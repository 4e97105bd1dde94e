#pragma once

// The review of one load, without a window: for each kind the groups of duplicates (the record that stays
// first, its copies after it), the records listed for the user with a tick each, Keep This One, and the
// deletion plan the ticks yield. The wizard's review page shows it and sends the user's actions to it;
// velloran-scan builds the same one, so the two can never disagree on what starts ticked.
//
// A kind lists either its duplicates or all of its records (none ticked). The duplicates are the copies
// of every exact group as the groups hold them now, then the members of every similar group (records the
// similar-records pass found to be one person with the record that stays, though the rules see them
// differ). A copy starts ticked unless it differs from the record that stays in a field that tells people
// apart (see Identity.h); a similar record never starts ticked. Leaving the review commits the ticks into
// the records and the kind's deletion list, from which the plan is made.

#include "core/DupGroup.h"
#include "core/RecordKinds.h"
#include "core/Settings.h"
#include "core/Similar.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class LoadedData;
class WorkProgress;

// What the similar pass found over a kind's records (indexes into `records`, in load order).
struct SimilarFindings
{
    std::vector<const void*> records;
    similar::Result result;
};

// Why a planned record goes, and what that leaves of its group.
enum class PlanReason
{
    Copy,        // a copy of `stays`, which remains
    LastOfGroup, // every member of its group goes, so none of them remains
    NoCopies,    // no other record equals it: it is in no group
};

struct PlannedDeletion
{
    void* record;
    // The first member of its group that does not go; null when none remains or it is in no group.
    const void* stays;
    PlanReason why;
};

// What the user's ticks ask for, per kind in the order of its deletion list.
struct DeletionPlan
{
    PerKind<std::vector<PlannedDeletion>> kinds;
    bool Empty() const;
};

// What the ticks of a kind would delete, for the question before a deletion.
struct TickSummary
{
    std::size_t ticked = 0;
    std::size_t groupsLeftEmpty = 0; // groups every member of which is ticked
    std::size_t withoutCopies = 0;   // ticked records in no group
};

// The records a kind lists for the user, each with its tick, in list order.
class ReviewRows
{
public:
    void Assign(std::vector<void*> records, bool ticked);
    void Clear() { Assign({}, false); }

    std::size_t Count() const { return m_records.size(); }
    void* Record(std::size_t row) const { return m_records[row]; }
    bool Ticked(std::size_t row) const { return m_ticks[row] != 0; }
    void SetTicked(std::size_t row, bool ticked) { m_ticks[row] = ticked ? 1 : 0; }
    void SetAllTicked(bool ticked);
    void Replace(std::size_t row, void* record, bool ticked);
    // The row that lists the record; -1 when none does.
    std::ptrdiff_t RowOf(const void* record) const;

private:
    std::vector<void*> m_records;
    std::vector<std::uint8_t> m_ticks;
};

class KindReview
{
public:
    KindReview(LoadedData& data, RecordKind kind) : m_data(&data), m_kind(kind) {}

    RecordKind Kind() const { return m_kind; }

    // The grouping pass under `settings` into the kind's deletion list; ListDuplicates shows its result.
    // The similar groups of before are forgotten. False, with nothing grouped or listed, when the kind has
    // no data (no utility or no deletion list).
    bool Regroup(const AppSettingsData& settings);
    // Whether the similar-records pass reads this kind.
    bool FindsSimilar() const { return m_kind == RecordKind::Contacts; }
    // The similar-records pass over the kind as the last Regroup left it, listing pairs from `threshold`
    // up. It only reads the review and the records, so it may run on a worker thread while the review is
    // shown; TakeSimilar, on the thread that owns the review, takes its groups in (ListDuplicates shows them
    // below the exact ones). TakeSimilar is false, with no similar groups, when the kind has none to offer
    // or `progress` asked to stop (the exact groups stay as they are). FindSimilar does both.
    SimilarFindings SimilarPass(int threshold, WorkProgress* progress) const;
    bool TakeSimilar(const SimilarFindings& findings);
    bool FindSimilar(int threshold, WorkProgress* progress) { return TakeSimilar(SimilarPass(threshold, progress)); }
    // How the compared pairs of the last similar pass scored (pairs per score, 0 to 100).
    const std::array<std::uint64_t, 101>& SimilarHistogram() const { return m_histogram; }
    // The copies of every group as the groups hold them now, then whatever else the deletion list holds
    // (records ticked in the full view and committed), each ticked as it starts; then the members of the
    // similar groups, none ticked.
    void ListDuplicates();
    // Every loaded record in load order, none ticked.
    void ListAll();
    // Lists nothing and forgets the groups: for when the records are about to go.
    void Clear();
    bool ListsAll() const { return m_all; }

    // What the kind lists now; the user's ticks go straight into it.
    ReviewRows& Rows() { return m_rows; }
    const ReviewRows& Rows() const { return m_rows; }

    // Makes the record of `row` the one that stays in its group. The one that stayed until now takes the
    // row's place among the copies: in the duplicates view it replaces the row's record, ticked as a copy
    // of its group starts (never in a similar group); in the full view the tick moves from the row to the
    // one that stayed. Returns the row of the one that stayed
    // in the full view (-1 in the duplicates view); nothing changes, and -2 is returned, for a record in
    // no group or one that stays already.
    std::ptrdiff_t KeepThisOne(std::size_t row);
    static constexpr std::ptrdiff_t kNotKept = -2;

    // The record that stays in the record's exact group (the record itself when it stays); null when in none.
    const void* KeptOf(const void* record) const { return m_groups.KeptOf(record); }
    const DupGroups& Groups() const { return m_groups; }
    const DupGroups& SimilarGroups() const { return m_similar; }

    // What a row of the duplicates view is: whether it lists a similar record, the record that stays in
    // its group (null when in none), its score (100 for an exact copy; 0 when none applies) and why it was
    // listed or not ticked ("differs: birthday" for a copy that may be another person; for a similar record
    // the fields that made it: "first name close, birthday equal, street differs").
    bool IsSimilarRow(std::size_t row) const { return !m_all && row >= m_similarFrom && row < m_rows.Count(); }
    // The first row of the similar records in the duplicates view (the row count when there are none).
    std::size_t SimilarFrom() const { return m_all ? m_rows.Count() : m_similarFrom; }
    const void* KeptOfRow(std::size_t row) const;
    int ScoreOfRow(std::size_t row) const;
    std::string WhyOfRow(std::size_t row) const;

    // The kind's deletion list's count, and the number of loaded records.
    std::size_t DuplicateCount() const;
    std::size_t RecordTotal() const;

    // What the current ticks would delete.
    TickSummary Summary() const;
    // Writes the ticks into the records (DUP_SELECTED set or cleared for every listed record) and appends
    // each ticked record that is not in the deletion list yet. Every record of the list before has its
    // mark cleared first, so one that left the copies through Keep This One keeps no older mark.
    void Commit();
    // The committed records (in the deletion list, marked DUP_SELECTED) in list order, each with what stays
    // of its group and why it goes.
    std::vector<PlannedDeletion> Plan() const;

private:
    // Whether a copy of `kept` starts ticked.
    bool StartsTicked(const void* copy, const void* kept) const;
    // Forgets the similar groups; rows listed from them become rows of no group.
    void ForgetSimilar();
    // The group a record goes from: the exact group it is a copy in, else the similar group it is listed
    // in, else the group it stays in; null when in none.
    std::pair<const DupGroups*, std::ptrdiff_t> GroupFor(const void* record) const;
    // For each record in `going` (sorted), the plan entry; in the order of `order`.
    std::vector<PlannedDeletion> PlanOf(const std::vector<void*>& order, const std::vector<const void*>& going) const;

    LoadedData* m_data;
    RecordKind m_kind;
    AppSettingsData m_settings{}; // those of the last Regroup: what the rules compared
    DupGroups m_groups;
    DupGroups m_similar;
    // Per member of m_similar, in the order of its members: its score and pattern against the record that
    // stayed when the pass ran (a pair's score does not depend on which of the two stays).
    std::vector<similar::Member> m_similarMembers;
    std::array<std::uint64_t, 101> m_histogram{};
    // Copies the similar pass took for another person than their exact group's record, sorted: they stay
    // in the deletion list until it is rebuilt, but are no one's copy.
    std::vector<const void*> m_released;
    // How many copies the last grouping pass put at the head of the deletion list.
    std::size_t m_groupedCount = 0;
    ReviewRows m_rows;
    // The rows from which the duplicates view lists similar records, and the member each row shows.
    std::size_t m_similarFrom = 0;
    std::vector<std::uint32_t> m_similarRowMember;
    bool m_all = false;
};

class Review
{
public:
    explicit Review(LoadedData& data);

    KindReview& Kind(RecordKind kind) { return m_kinds[kind]; }
    const KindReview& Kind(RecordKind kind) const { return m_kinds[kind]; }
    LoadedData& Data() const { return *m_data; }

    // Forgets every group and list, before the records they point at go.
    void Clear();
    // The plan of the chosen kinds (AppFlag bits), after their ticks were committed.
    DeletionPlan Plan(std::int32_t kinds) const;

private:
    LoadedData* m_data;
    PerKind<KindReview> m_kinds;
};
