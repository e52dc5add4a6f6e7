// The checkpoint records: crossings in time order, bonus values, sprint zones, the limits of
// the list and of a record, the total mountain points, and the race's classification table.
#include "RaceHarness.h"

#include "rules/checkpoints/SprintList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A rider reference is only kept, never followed: any distinct address does.
IRS2_CAbstractCyclist* fnRider(int _iIndex)
{
    // Static storage keeps the addresses valid for the whole run, and the same index gives the
    // same pointer again, which the comparisons rely on. The index must stay within 0 to 255.
    static char s_acRiders[256];
    return reinterpret_cast<IRS2_CAbstractCyclist*>(&s_acRiders[_iIndex]);
}

} // namespace

TEST(SprintRecords, CrossingsStandInTimeOrderWhileTheAnswerIsTheCrossingOrder)
{
    auto poSprint = std::make_unique<IRS2_CSprint>();
    // The answer is the number of crossings recorded before this one, not the place in the sorted
    // list.
    EXPECT_EQ(poSprint->m_fn_iRecordCyclist(fnRider(1), 11, 500), 0);
    EXPECT_EQ(poSprint->m_fn_iRecordCyclist(fnRider(2), 12, 500), 1); // an equal time goes after
    EXPECT_EQ(poSprint->m_fn_iRecordCyclist(fnRider(3), 13, 400), 2); // faster, later: inserted ahead
    EXPECT_EQ(poSprint->m_fn_iRecordCyclist(fnRider(4), 14, 450), 3);
    ASSERT_EQ(poSprint->m_fn_iGetNumCyclistRecorded(), 4);
    // The list grows as 11; then 11, 12; then 13, 11, 12; then 13, 14, 11, 12.
    const int aiIDs[] = {13, 14, 11, 12};
    const int aiTimes[] = {400, 450, 500, 500};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(poSprint->m_fn_iGetCyclistID(i), aiIDs[i]) << i;
        EXPECT_EQ(poSprint->m_fn_iGetTime(i), aiTimes[i]) << i;
    }
    // The rider reference moves along with its ID and time when a faster crossing is inserted
    // ahead of it.
    EXPECT_EQ(poSprint->m_fn_poGetCyclist(0), fnRider(3));
    EXPECT_EQ(poSprint->m_fn_poGetCyclist(3), fnRider(2));
    // An index equal to the count gives null.
    EXPECT_EQ(poSprint->m_fn_poGetCyclist(4), nullptr);
}

TEST(SprintRecords, TheTwoHundredAndFirstCrossingIsReportedAndDropped)
{
    CRaceReports oReports;
    auto poSprint = std::make_unique<IRS2_CSprint>();
    // The times rise by 10, so each crossing goes to the end and the sorted index equals the
    // crossing order. A null rider is accepted.
    for (int i = 0; i < IRS2_CSprint::s_iMaxRecorded; ++i)
        ASSERT_EQ(poSprint->m_fn_iRecordCyclist(nullptr, 1000 + i, 10 * i), i);
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
    // Time 0 would put this crossing first if it were stored. The answer 200 is one past the last
    // index, so a caller must not use it to read a crossing.
    EXPECT_EQ(poSprint->m_fn_iRecordCyclist(nullptr, 5, 0), 200);
    EXPECT_EQ(oReports.m_fn_uiCount("too many cyclists recorded"), 1u);
    EXPECT_EQ(poSprint->m_fn_iGetNumCyclistRecorded(), 200);
    // The first entry is still the one with time 0 from the loop, so the refused crossing
    // displaced nothing.
    EXPECT_EQ(poSprint->m_fn_iGetCyclistID(0), 1000);
    EXPECT_EQ(poSprint->m_fn_iGetCyclistID(199), 1199);
    EXPECT_EQ(poSprint->m_fn_iGetTime(199), 1990);
}

TEST(SprintRecords, BonusValuesByKindAndPlace)
{
    CRaceReports oReports;
    auto poSprint = std::make_unique<IRS2_CSprint>();
    poSprint->m_fn_vResetBonusValues();
    // Places count from zero. Setting place 2 while leaving out place 1 makes the count 3, and the
    // gap reads as 0.
    poSprint->m_fn_vSetBonusValue(IRS2_eClassificationKind_Points, 0, 20.0f);
    poSprint->m_fn_vSetBonusValue(IRS2_eClassificationKind_Points, 2, 6.0f);
    poSprint->m_fn_vSetBonusValue(IRS2_eClassificationKind_Points, 20, 1.0f); // never stored
    poSprint->m_fn_vSetBonusValue(IRS2_eClassificationKind_Team, 0, 9.0f);    // no bonus kind
    // The count is one more than the highest place stored; the refused place 20 does not raise it
    // to 21.
    EXPECT_EQ(poSprint->m_fn_iGetNumBonusValues(IRS2_eClassificationKind_Points), 3);
    EXPECT_EQ(poSprint->m_fn_fGetBonusValue(IRS2_eClassificationKind_Points, 0), 20.0f);
    EXPECT_EQ(poSprint->m_fn_fGetBonusValue(IRS2_eClassificationKind_Points, 1), 0.0f);
    EXPECT_EQ(poSprint->m_fn_fGetBonusValue(IRS2_eClassificationKind_Points, 2), 6.0f);
    EXPECT_EQ(poSprint->m_fn_fGetBonusValue(IRS2_eClassificationKind_Points, 3), 0.0f); // at the count
    EXPECT_EQ(poSprint->m_fn_fGetBonusValue(IRS2_eClassificationKind_Points, 19), 0.0f);
    EXPECT_EQ(poSprint->m_fn_fGetBonusValue(IRS2_eClassificationKind_Team, 0), 0.0f);
    EXPECT_EQ(poSprint->m_fn_iGetNumBonusValues(IRS2_eClassificationKind_Team), 0);
    EXPECT_EQ(poSprint->m_fn_iGetNumBonusValues(4), 0);
    // Neither the place out of range nor the kind without bonuses is reported; both are ignored
    // silently.
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
    // Setting a place twice is reported, yet the new value replaces the old one: 20 becomes 25.
    poSprint->m_fn_vSetBonusValue(IRS2_eClassificationKind_Points, 0, 25.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("value already initialized"), 1u);
    EXPECT_EQ(poSprint->m_fn_fGetBonusValue(IRS2_eClassificationKind_Points, 0), 25.0f);

    // The classification value is one number for each kind, held apart from the values by place.
    // The team kind has no room here either and reads back as 0.
    poSprint->m_fn_vSetClassificationValue(IRS2_eClassificationKind_Points, 31.0f);
    poSprint->m_fn_vSetClassificationValue(IRS2_eClassificationKind_Team, 8.0f);
    EXPECT_EQ(poSprint->m_fn_fGetClassificationValue(IRS2_eClassificationKind_Points), 31.0f);
    EXPECT_EQ(poSprint->m_fn_fGetClassificationValue(IRS2_eClassificationKind_Team), 0.0f);
    // Points places at a sprint; mountain places at a summit.
    EXPECT_EQ(poSprint->m_fn_iGetNumContestPlaces(), 3);
    // The reset clears the counts as well as the values, so a record can be filled again without
    // the report about an initialized value.
    poSprint->m_fn_vResetBonusValues();
    EXPECT_EQ(poSprint->m_fn_iGetNumContestPlaces(), 0);
    EXPECT_EQ(poSprint->m_fn_fGetClassificationValue(IRS2_eClassificationKind_Points), 0.0f);
}

TEST(SprintRecords, SprintZonesByKindPlaceAndStage)
{
    struct SCase
    {
        int m_iType;
        // Whether the checkpoint is the last of its stage; type 20 gets a zone when this is set
        // and none otherwise.
        bool m_bLast;
        // The stage's rule: 1 and 4 are hills, 2 mountains, 0 and 3 flat.
        int m_iRule;
        // Lengthens the zone of hill and mountain finishes when large: 10.9 still gives 150 under
        // rule 4, 11 gives 300 under rule 1. Flat finishes get 300 with either gap.
        float m_fTimeGap;
        float m_fZone;
    };
    const SCase aoCases[] = {
        {20, true, 1, 5.0f, 150.0f},   // a hilly finish with a small time gap
        {20, true, 1, 11.0f, 300.0f},  // ... and with a large one
        {20, true, 4, 10.9f, 150.0f},  // cobbled hills
        {20, true, 2, 5.0f, 100.0f},   // a mountain finish
        {20, true, 2, 20.0f, 200.0f},
        {20, true, 0, 5.0f, 300.0f},   // a flat finish
        {20, true, 3, 20.0f, 300.0f},  // cobbled flat
        {6, true, 2, 5.0f, 150.0f},    // a last "sprint_bonif"
        {17, false, 0, 0.0f, 150.0f},  // a ladder bonus
        {1, true, 0, 5.0f, 0.0f},      // a mountain summit ending the stage
        {4, false, 2, 5.0f, 0.0f},
        {20, false, 0, 5.0f, 0.0f},    // a finish type before the end
    };
    for (const SCase& roCase : aoCases)
    {
        auto poSprint = std::make_unique<IRS2_CSprint>();
        // A new list for each case, so that no zone length is carried over from the case before.
        IRS2_CSprintList oList;
        // The count has to be set first: an index outside it yields null, and the chained call
        // below would go through that null.
        oList.m_fn_vSetNumSprints(1);
        oList.m_fn_poSetSprint(0, 100.0f, roCase.m_iType)
            ->m_fn_vSetSprintZoneLengthForTimeGap(roCase.m_bLast, roCase.m_iRule, roCase.m_fTimeGap);
        EXPECT_EQ(oList.m_fn_poGetSprint(0)->m_fn_fGetSprintZoneLength(), roCase.m_fZone)
            << roCase.m_iType << " " << roCase.m_iRule << " " << roCase.m_fTimeGap;
    }
}

TEST(SprintRecords, AFinishReadsItsStagesTimeGapAndAnUnknownRuleKeepsTheZone)
{
    // Supplies the stages whose time gaps are looked up by stage number below.
    CFixtureGame oGame;
    CRaceReports oReports;
    IRS2_CSprintList oList;
    oList.m_fn_vSetNumSprints(2);
    IRS2_CSprint* poFinish = oList.m_fn_poSetSprint(1, 1990.0f, 20);
    poFinish->m_fn_vSetSprintZoneLength(true, 1, 3); // stage 3: time gap 5
    EXPECT_EQ(poFinish->m_fn_fGetSprintZoneLength(), 150.0f);
    poFinish->m_fn_vSetSprintZoneLength(true, 1, 1); // stage 1: time gap 20
    EXPECT_EQ(poFinish->m_fn_fGetSprintZoneLength(), 300.0f);
    // Rule 9 is unknown, so the 300 of the call before stays, along with a report that names the
    // rule.
    poFinish->m_fn_vSetSprintZoneLength(true, 9, 1);
    EXPECT_EQ(poFinish->m_fn_fGetSprintZoneLength(), 300.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("unknown rule type stage 9"), 1u);

    float fStart = 0.0f;
    float fFull = 0.0f;
    float fWeight = 0.0f;
    poFinish->m_fn_vGetSprintZone(&fStart, &fFull, &fWeight);
    EXPECT_EQ(fStart, 450.0f);
    // The factor is the float 0.8 widened to double. The product, about 240.0000036, rounds to 240
    // as a float.
    EXPECT_EQ(fFull, static_cast<float>(0.800000011920929 * 300.0));
    EXPECT_EQ(fWeight, 3.0f);
    IRS2_CSprint* poSummit = oList.m_fn_poSetSprint(0, 800.0f, 2);
    poSummit->m_fn_vGetSprintZone(&fStart, &fFull, &fWeight);
    // The weight held 3 from the finish, so the 0 has been written for the summit.
    EXPECT_EQ(fWeight, 0.0f);
    EXPECT_TRUE(poSummit->m_fn_bIsMountain());
    EXPECT_FALSE(poFinish->m_fn_bIsMountain());
}

TEST(SprintRecords, AStageWithTooManyCheckpointsKeepsItsFirstFourteenAndItsFinish)
{
    CRaceReports oReports;
    IRS2_CSprintList oList;
    oList.m_fn_vSetNumSprints(15);
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
    EXPECT_EQ(oList.m_fn_iGetNumSprints(), 15);
    // Two more than fit: the count is cut to 15 and the excess is reported once.
    oList.m_fn_vSetNumSprints(17);
    EXPECT_EQ(oReports.m_fn_uiCount("too many sprints"), 1u);
    EXPECT_EQ(oList.m_fn_iGetNumSprints(), 15);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(IRS2_CSprintList::s_fn_iGetStageSprintIndex(i, 17), i);
    // Of 17 checkpoints, slot 14 takes number 16, so numbers 14 and 15 are the ones left out. With
    // 15 checkpoints nothing is left out and slot 14 keeps number 14.
    EXPECT_EQ(IRS2_CSprintList::s_fn_iGetStageSprintIndex(14, 17), 16); // the finish, last
    EXPECT_EQ(IRS2_CSprintList::s_fn_iGetStageSprintIndex(14, 15), 14);
    EXPECT_NE(oList.m_fn_poGetSprint(14), nullptr);
    EXPECT_EQ(oList.m_fn_poGetSprint(15), nullptr);
    EXPECT_EQ(oReports.m_fn_uiCount("wrong sprint index"), 1u);
    EXPECT_EQ(oList.m_fn_poGetSprint(-1), nullptr);
    // Setting is bounded like reading, so a caller that chains on the result must keep the index
    // below the count.
    EXPECT_EQ(oList.m_fn_poSetSprint(16, 0.0f, 1), nullptr);
}

TEST(SprintRecords, TotalMountainPointsCountSummitsWithAMountainPlace)
{
    IRS2_CSprintList oList;
    oList.m_fn_vSetNumSprints(4);
    // Types 1, 3 and 4 are summits and 6 is not. The points placed below make the total 20 + 5 =
    // 25.
    const int aiTypes[] = {1, 6, 3, 4};
    for (int i = 0; i < 4; ++i)
        oList.m_fn_poSetSprint(i, 100.0f * static_cast<float>(i + 1), aiTypes[i])->m_fn_vResetBonusValues();
    oList.m_fn_poGetSprint(0)->m_fn_vSetBonusValue(IRS2_eClassificationKind_Mountain, 0, 20.0f);
    oList.m_fn_poGetSprint(1)->m_fn_vSetBonusValue(IRS2_eClassificationKind_Mountain, 0, 7.0f); // not a summit
    oList.m_fn_poGetSprint(2)->m_fn_vSetBonusValue(IRS2_eClassificationKind_Mountain, 0, 5.0f);
    oList.m_fn_poGetSprint(3)->m_fn_vSetBonusValue(IRS2_eClassificationKind_Points, 0, 3.0f); // no mountain place
    // The total is worked out by this call from the bonus values, so it has to come after they are
    // set.
    oList.m_fn_vComputeTotalMountainPoints();
    EXPECT_EQ(oList.m_fn_fGetTotalMountainPoints(), 25.0f);
}

TEST(ClassificationTable, KindsSelectTheirClassificationAndKindFourReadsNothing)
{
    CRaceReports oReports;
    auto poTable = std::make_unique<IRS2_CClassificationTable>();
    // The arguments are the kind, the cyclist's ID and the value. Entries are read back by index
    // in the order they were added.
    poTable->m_fn_vAddEntry(1, 7, 3600.0f);
    poTable->m_fn_vAddEntry(1, 8, 3630.0f);
    poTable->m_fn_vAddEntry(3, 8, 40.0f);
    poTable->m_fn_vAddEntry(5, 70, 10900.0f);
    poTable->m_fn_vAddEntry(5, 71, 10950.0f);
    poTable->m_fn_vAddEntry(5, 72, 11000.0f);
    poTable->m_fn_vAddEntry(5, 73, 11100.0f);
    // Kind 4 has no classification, so the entry is dropped with a report.
    poTable->m_fn_vAddEntry(4, 1, 1.0f);
    EXPECT_EQ(oReports.m_fn_uiCount("no classification of kind 4"), 1u);
    EXPECT_EQ(poTable->m_fn_fGetValue(1, 0), 3600.0f);
    EXPECT_EQ(poTable->m_fn_fGetValue(1, 1), 3630.0f);
    // An index at the count reads 0, the same as a stored zero; the number of entries tells the
    // two apart.
    EXPECT_EQ(poTable->m_fn_fGetValue(1, 2), 0.0f);
    EXPECT_EQ(poTable->m_fn_fGetValue(3, 0), 40.0f);
    EXPECT_EQ(poTable->m_fn_fGetValue(5, 3), 11100.0f); // the fourth classification
    EXPECT_EQ(poTable->m_fn_fGetValue(4, 0), 0.0f);
    EXPECT_EQ(poTable->m_fn_fGetValue(6, 0), 0.0f);
    EXPECT_EQ(poTable->m_fn_fGetValue(0, 0), 0.0f);
    EXPECT_EQ(poTable->m_fn_iGetNumEntries(5), 4);
    EXPECT_EQ(poTable->m_fn_iGetCyclistID(3, 0), 8);
    poTable->m_fn_vClear();
    EXPECT_EQ(poTable->m_fn_iGetNumEntries(1), 0);
}
