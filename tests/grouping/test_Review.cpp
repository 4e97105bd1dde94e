// The review without a window: what starts ticked, Keep This One, and the plan the ticks yield.

#include "GroupingFixture.h"

#include "ACT/CxACTNote.h"
#include "core/LoadedData.h"
#include "core/Review.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace grouping_test;

namespace {

class ReviewTest : public ::testing::Test
{
protected:
    ReviewTest()
    {
        data.CreateUtilities();
        data.CreateLists();
    }

    // Notes are equal when their texts are: each text names the group a note belongs to.
    NoteRecord* Add(const char* id, const char* text)
    {
        m_notes.push_back(std::make_unique<NoteRecord>());
        NoteRecord* note = m_notes.back().get();
        note->RecordID = id;
        note->NoteText = text;
        CommEntry<NoteRecord> entry{note, 0};
        note->pEntry = data.NoteUtil()->GetManager()->AddEntry(&entry);
        return note;
    }

    KindReview& Notes() { return review.Kind(RecordKind::Notes); }

    void Regroup()
    {
        ASSERT_TRUE(Notes().Regroup(settings));
        Notes().ListDuplicates();
    }

    // "id: ticked" per row, in list order.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        const ReviewRows& listed = review.Kind(RecordKind::Notes).Rows();
        for (std::size_t row = 0; row < listed.Count(); ++row)
            rows.push_back(std::string(static_cast<const NoteRecord*>(listed.Record(row))->RecordID) +
                           (listed.Ticked(row) ? ": ticked" : ": unticked"));
        return rows;
    }

    // "id stays-id why" per planned record, after the ticks are committed.
    std::vector<std::string> Plan()
    {
        Notes().Commit();
        std::vector<std::string> plan;
        const DeletionPlan deletion = review.Plan(KIND_NOTE);
        for (const PlannedDeletion& planned : deletion.kinds[RecordKind::Notes]) {
            const char* why = planned.why == PlanReason::Copy          ? "copy"
                              : planned.why == PlanReason::LastOfGroup ? "last-of-group"
                                                                       : "no-copies";
            plan.push_back(std::string(static_cast<const NoteRecord*>(planned.record)->RecordID) + " " +
                           (planned.stays ? static_cast<const NoteRecord*>(planned.stays)->RecordID : "-") + " " + why);
        }
        return plan;
    }

    std::size_t RowOf(const NoteRecord* note) const
    {
        return static_cast<std::size_t>(review.Kind(RecordKind::Notes).Rows().RowOf(note));
    }

    AppSettingsData settings = defaultRules();
    LoadedData data;
    Review review{data};

private:
    std::vector<std::unique_ptr<NoteRecord>> m_notes;
};

using Ids = std::vector<std::string>;

TEST_F(ReviewTest, EveryCopyStartsTickedAndGoesAsACopyOfTheFirst)
{
    Add("a1", "alpha");
    Add("b1", "beta");
    Add("a2", "alpha");
    Add("c1", "gamma");
    Add("b2", "beta");
    Add("a3", "alpha");
    Regroup();

    EXPECT_EQ(Rows(), (Ids{"a2: ticked", "a3: ticked", "b2: ticked"}));
    EXPECT_EQ(Notes().DuplicateCount(), 3u);
    EXPECT_EQ(Notes().RecordTotal(), 6u);
    const TickSummary summary = Notes().Summary();
    EXPECT_EQ(summary.ticked, 3u);
    EXPECT_EQ(summary.groupsLeftEmpty, 0u);
    EXPECT_EQ(summary.withoutCopies, 0u);
    // The plan follows the deletion list, which the grouping pass fills group by group.
    EXPECT_EQ(Plan(), (Ids{"a2 a1 copy", "a3 a1 copy", "b2 b1 copy"}));
}

TEST_F(ReviewTest, KeepThisOneSwapsTheRowAndThePlanKeepsTheChosenRecord)
{
    Add("a1", "alpha");
    NoteRecord* a2 = Add("a2", "alpha");
    Add("a3", "alpha");
    Regroup();
    Notes().Rows().SetTicked(1, false); // a3: the user keeps it too

    EXPECT_EQ(Notes().KeepThisOne(RowOf(a2)), -1);
    EXPECT_EQ(Rows(), (Ids{"a1: ticked", "a3: unticked"})) << "the one that stayed takes the row, ticked";
    EXPECT_EQ(static_cast<const NoteRecord*>(Notes().KeptOf(a2))->RecordID, std::string("a2"));
    EXPECT_EQ(Notes().KeepThisOne(RowOf(a2)), KindReview::kNotKept) << "no longer listed";
    EXPECT_EQ(Plan(), (Ids{"a1 a2 copy"}));
    EXPECT_FALSE(a2->DupFlags & DUP_SELECTED) << "the record that stays keeps no mark";
}

TEST_F(ReviewTest, KeepThisOneInTheFullViewMovesTheTick)
{
    NoteRecord* a1 = Add("a1", "alpha");
    NoteRecord* a2 = Add("a2", "alpha");
    Add("b1", "beta");
    Regroup();
    Notes().ListAll();
    EXPECT_EQ(Rows(), (Ids{"a1: unticked", "a2: unticked", "b1: unticked"}));
    Notes().Rows().SetTicked(RowOf(a2), true);

    EXPECT_EQ(Notes().KeepThisOne(RowOf(a2)), static_cast<std::ptrdiff_t>(RowOf(a1)));
    EXPECT_EQ(Rows(), (Ids{"a1: ticked", "a2: unticked", "b1: unticked"}));
    EXPECT_EQ(Notes().KeepThisOne(RowOf(a2)), KindReview::kNotKept) << "it stays already";
    EXPECT_EQ(Notes().KeepThisOne(2), KindReview::kNotKept) << "b1 is in no group";
    EXPECT_EQ(Plan(), (Ids{"a1 a2 copy"}));
}

TEST_F(ReviewTest, AGroupWithEveryRecordUntickedPlansNothingOfIt)
{
    Add("a1", "alpha");
    Add("a2", "alpha");
    Add("b1", "beta");
    Add("b2", "beta");
    Regroup();
    Notes().Rows().SetTicked(0, false);

    EXPECT_EQ(Notes().Summary().ticked, 1u);
    EXPECT_EQ(Plan(), (Ids{"b2 b1 copy"}));
    Notes().Rows().SetAllTicked(false);
    EXPECT_EQ(Plan(), Ids{});
    EXPECT_TRUE(review.Plan(KIND_NOTE).Empty());
}

// Ticks in the full view can take a whole group, or a record that equals no other: the plan says so,
// and so does the question before a deletion.
TEST_F(ReviewTest, APlanSaysWhenNothingOfAGroupStaysAndWhenARecordHasNoCopies)
{
    Add("a1", "alpha");
    Add("a2", "alpha");
    Add("a3", "alpha");
    Add("c1", "gamma");
    Regroup();
    Notes().ListAll();
    Notes().Rows().SetTicked(0, true); // a1: the record that stays, ticked as well

    TickSummary summary = Notes().Summary();
    EXPECT_EQ(summary.groupsLeftEmpty, 0u) << "a2 and a3 are not ticked in this view";
    EXPECT_EQ(Plan(), (Ids{"a1 a2 copy"})) << "the record that stayed goes, and its first copy stays instead";

    Notes().ListAll();
    Notes().Rows().SetAllTicked(true);
    summary = Notes().Summary();
    EXPECT_EQ(summary.ticked, 4u);
    EXPECT_EQ(summary.groupsLeftEmpty, 1u);
    EXPECT_EQ(summary.withoutCopies, 1u);
    EXPECT_EQ(Plan(), (Ids{"a2 - last-of-group", "a3 - last-of-group", "a1 - last-of-group", "c1 - no-copies"}));
}

// A regroup forgets Keep This One and the ticks, drops what the full view appended, and plans by the new
// groups.
TEST_F(ReviewTest, ThePlanAfterARegroupFollowsTheNewGroups)
{
    Add("a1", "Alpha");
    NoteRecord* a2 = Add("a2", "alpha");
    Add("a3", "ALPHA");
    Add("b1", "beta");
    Regroup();
    Notes().KeepThisOne(RowOf(a2));
    Notes().ListAll();
    Notes().Rows().SetTicked(3, true); // b1, a record without copies
    Notes().Commit();

    settings.CaseSensitive = true;
    Regroup();
    EXPECT_EQ(Rows(), Ids{}) << "no two texts are equal in case";
    EXPECT_EQ(Plan(), Ids{});

    settings.CaseSensitive = false;
    Regroup();
    EXPECT_EQ(Rows(), (Ids{"a2: ticked", "a3: ticked"}));
    EXPECT_EQ(Plan(), (Ids{"a2 a1 copy", "a3 a1 copy"}));
}

TEST_F(ReviewTest, AKindWithoutDataListsNothingAndPlansNothing)
{
    LoadedData empty;
    Review nothing{empty};
    KindReview& notes = nothing.Kind(RecordKind::Notes);
    EXPECT_FALSE(notes.Regroup(settings));
    notes.ListDuplicates();
    notes.ListAll();
    EXPECT_EQ(notes.Rows().Count(), 0u);
    EXPECT_EQ(notes.RecordTotal(), 0u);
    notes.Commit();
    EXPECT_TRUE(nothing.Plan(KIND_NOTE | KIND_ADDR).Empty());
}

} // namespace
