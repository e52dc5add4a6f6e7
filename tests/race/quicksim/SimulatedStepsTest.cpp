// The race steps of the full simulation: favourites, the breakaway and its catch, the
// punchers, the peloton's groups, the intermediate checkpoints, the incidents and the feedback
// to the player, each on libraries written for the test, and whole stages through them.
#include "SimulatedRaceFixture.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "race/quicksim/SimulatedFeedback.h"
#include "race/quicksim/TourWithdrawals.h"

#include "core/basic/Options.h"
#include "core/tools/Random.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace {

// Formula bodies.
std::string fnCharac(const char* _szName)
{
    // The explicit std::string starts the concatenation, because two plain character pointers
    // cannot be added. The same add operator ends the other two builders, so their bodies can be
    // swapped for one another under a formula's name.
    return std::string("<inrace_charac name=\"") + _szName + "\"/><operator type=\"add\"/>";
}
std::string fnRandomInt(int _iMin, int _iMax)
{
    return "<random_int min=\"" + std::to_string(_iMin) + "\" max=\"" + std::to_string(_iMax) + "\"/><operator type=\"add\"/>";
}
// std::to_string prints a float with six decimals, so fnRandom(0.0f, 0.2f) gives the bounds
// "0.000000" and "0.200000". A bound smaller than a millionth would be written as zero.
std::string fnRandom(float _fMin, float _fMax)
{
    return "<random min=\"" + std::to_string(_fMin) + "\" max=\"" + std::to_string(_fMax) + "\"/><operator type=\"add\"/>";
}

// Computer riders of five different teams.
const std::vector<int> g_vecFiveTeams = {4, 6, 8, 16, 24};

// Adds a one-call stage run to the race fixture, together with rider values looked up by rider ID.
// A test that must change a rider's classification between filling the field and building the
// simulation can't use m_fn_poRun and spells out the same steps itself.
class SimulatedStepsTest : public SimulatedRaceTest
{
protected:
    // Writes the Flat libraries with those bodies, sets the field and simulates the stage once.
    std::unique_ptr<CTestSimulatedRace> m_fn_poRun(int _iStageID, const std::vector<int>& _vecIDs,
                                                   const std::map<std::string, std::string>& _mapBodies,
                                                   const std::vector<int>& _vecRanks = {})
    {
        // The order matters: the values are written into the entries that m_fn_vField has just
        // made, and the simulation is built last, so that it starts from the finished libraries,
        // field and values.
        fnWriteLibraries("Flat", {}, _mapBodies);
        m_fn_vField(_vecIDs, _vecRanks);
        m_fn_vSetCharacs();
        auto poSimulation = m_fn_poSimulation(_iStageID);
        // EXPECT is used here rather than ASSERT because the ASSERT macros return without a value,
        // which does not compile in a method that returns the simulation. A failed run is
        // therefore recorded and the caller still gets the pointer.
        EXPECT_TRUE(poSimulation->m_fn_vSimulate());
        return poSimulation;
    }

    // The effective plain and sprint values of the field's riders from the tables below.
    void m_fn_vSetCharacs()
    {
        // The loop index is the rider's place in the field, while the tables are keyed by his ID.
        // With g_vecFiveTeams the rider at index 2 has ID 8 and gets plain 90 and sprint 10.
        for (std::size_t i = 0; i < m_vecEntries.size(); ++i)
        {
            const int iID = m_vecEntries[i].m_poInRaceServerCyclist->m_fn_iGetID();
            IRS2_SCyclistCharacs& roCharacs = m_fn_roRider(static_cast<int>(i)).m_fn_roGetCharacs();
            // The count check comes before the subscript because operator[] would insert a zero
            // for a rider missing from the table. Riders who are not listed share the value 10, so
            // they are level with each other and below the listed ones.
            roCharacs.m_fPlain = m_mapPlain.count(iID) != 0 ? m_mapPlain[iID] : 10.0f;
            roCharacs.m_fSprint = m_mapSprint.count(iID) != 0 ? m_mapSprint[iID] : 10.0f;
        }
    }

    // Collects the IDs without their order, so a test can compare who is in a group and not how
    // they were placed. A rider entered twice would show once here; tests that care about that
    // look at the group's count as well.
    static std::set<int> s_fn_setMembers(const IRS2_CSimulatedGroup& _roGroup)
    {
        std::set<int> setIDs;
        for (const IRS2_CSimulatedGroup::SEntry& roEntry : _roGroup.m_vecEntries)
            setIDs.insert(roEntry.first->m_iID);
        return setIDs;
    }

    // By these defaults rider 8 leads rider 16 on plain and rider 24 leads rider 6 on sprint, so a
    // formula that reads PL and one that reads SP pick different riders. A test changes the tables
    // before it fills in the values; GoogleTest builds a new fixture for each test, so a change
    // does not reach the next one.
    std::map<int, float> m_mapPlain{{8, 90.0f}, {16, 80.0f}};
    std::map<int, float> m_mapSprint{{24, 90.0f}, {6, 80.0f}};
};

// ---- the breakaway ----

TEST_F(SimulatedStepsTest, RaceFavouritesCloseToTheLeaderStayOutOfTheBreakAway)
{
    // 420 and 421 seconds sit on the two sides of the close bound, which shows that the bound
    // itself still counts as too close. The third case repeats 420 on a later stage.
    const struct
    {
        float m_fBehind;
        int m_iStageID;
        int m_iTooClose;
        bool m_bCandidate;
    } aoCases[] = {{420.0f, 23, 1, false}, {421.0f, 23, 0, true}, {420.0f, 24, 1, false}};
    for (const auto& roCase : aoCases)
    {
        // Rider 4 leads; Alder, the player's rider, is a race favourite that far behind.
        fnWriteLibraries("Flat");
        m_fn_vField({4, 1, 6}, {1, 0, 0});
        // m_fn_roRider takes a place in the field and m_fn_poCyclist an ID. Alder has ID 1 and
        // also stands at index 1 of {4, 1, 6}, so the same number serves for both. In the first
        // case his time becomes 3600 + 420 = 4020.
        m_fn_roRider(1).m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time)->m_fValue = 3600.0f + roCase.m_fBehind;
        auto poSimulation = m_fn_poSimulation(roCase.m_iStageID);
        poSimulation->m_fn_vSimulate();
        // The whole stage has already run once and left its marks. They are cleared, and the
        // fields checked below are reset by hand, so that what is read afterwards comes from the
        // direct call to m_fn_poCreateBreakAway alone.
        poSimulation->m_fn_vClearMarks();
        auto* poAlder = static_cast<IRS2_CSimulatedCyclist*>(poSimulation->m_fn_poCyclist(1));
        // Favourite ranks count from zero, so this makes Alder the first favourite of the race
        // whatever the stage's own ranking gave him.
        poAlder->m_iRaceFavouriteRank = 0;
        poAlder->m_iTooClose = 0;
        poAlder->m_fBreakAwayScore = 0.0f;
        // The call hands back a raw pointer that the test has to delete, hence the unique_ptr. The
        // other tests that create a breakaway or punchers directly do the same.
        std::unique_ptr<IRS2_CSimulatedGroup> poBreakAway(poSimulation->m_fn_poCreateBreakAway());
        EXPECT_EQ(poAlder->m_iTooClose, roCase.m_iTooClose) << roCase.m_fBehind;
        // A candidate gets the better of his two scores (both 1 here).
        EXPECT_FLOAT_EQ(poAlder->m_fBreakAwayScore, roCase.m_bCandidate ? 1.0f : 0.0f) << roCase.m_fBehind;
        // Membership is checked for the refused rider alone. Being a candidate gives a score but
        // not a place, since the group is still picked among the candidates.
        if (!roCase.m_bCandidate)
        {
            EXPECT_EQ(poAlder->m_iInBreakAway, 0);
        }
    }
}

// In a stage race the riders at the top of the general classification are watched as the race
// favourites are, whether or not they are favourites: close to the leader they never go; far
// enough behind, or further down the classification, they may.
TEST_F(SimulatedStepsTest, RidersAtTheTopOfTheGeneralClassificationStayOutOfTheBreakAway)
{
    // The rows change stage, rank and gap around one another: rank 5 is refused where rank 6
    // passes with a smaller gap, and 100 seconds is refused where 421 on the same stage passes.
    // Rank 0 stands for a rider who has no place yet.
    const struct
    {
        int m_iStageID;
        int m_iRank;
        float m_fBehind;
        bool m_bCandidate;
    } aoCases[] = {
        {23, 2, 100.0f, false}, // second, within the close bound
        {24, 5, 420.0f, false}, // the last of the watched ranks (five in a field this small)
        {23, 2, 421.0f, true},  // beyond the close bound, in the first third of the race
        {24, 2, 900.0f, true},  // past the first third, far enough never to be drawn out
        {24, 6, 100.0f, true},  // below the watched ranks
        {23, 0, 0.0f, true},    // no general classification yet
    };
    for (const auto& roCase : aoCases)
    {
        // Rider 4 leads; Alder, the player's rider, is no favourite.
        fnWriteLibraries("Flat");
        m_fn_vField({4, 1, 6}, {1, roCase.m_iRank, 0});
        m_fn_roRider(1).m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time)->m_fValue = 3600.0f + roCase.m_fBehind;
        auto poSimulation = m_fn_poSimulation(roCase.m_iStageID);
        poSimulation->m_fn_vSimulate();
        poSimulation->m_fn_vClearMarks();
        auto* poAlder = static_cast<IRS2_CSimulatedCyclist*>(poSimulation->m_fn_poCyclist(1));
        // Two separate counters tell why a rider was kept out: too close to the leader, or refused
        // by the draw. Both are reset so that the checks below see only the second creation of the
        // breakaway.
        poAlder->m_iTooClose = poAlder->m_iRefusedByDraw = 0;
        poAlder->m_fBreakAwayScore = 0.0f;
        std::unique_ptr<IRS2_CSimulatedGroup> poBreakAway(poSimulation->m_fn_poCreateBreakAway());
        const std::string strCase = "stage " + std::to_string(roCase.m_iStageID) + ", rank " + std::to_string(roCase.m_iRank) +
                                    ", " + std::to_string(roCase.m_fBehind) + " s behind";
        EXPECT_EQ(poAlder->m_iTooClose, roCase.m_bCandidate ? 0 : 1) << strCase;
        // This stays zero in the refused cases too: there the closeness rule has to be the reason,
        // not an unlucky draw. In the candidate cases it shows that the rider had no draw to lose,
        // which also keeps the expected score of 1 steady.
        EXPECT_EQ(poAlder->m_iRefusedByDraw, 0) << strCase;
        EXPECT_FLOAT_EQ(poAlder->m_fBreakAwayScore, roCase.m_bCandidate ? 1.0f : 0.0f) << strCase;
        if (!roCase.m_bCandidate)
        {
            EXPECT_EQ(poAlder->m_iInBreakAway, 0) << strCase;
        }
    }
}

TEST_F(SimulatedStepsTest, BreakAwaySizeSplitsIntoGoodAndOtherRiders)
{
    // The good list is led by 8 then 16, the other list by 24 then 6.
    const std::map<std::string, std::string> mapBodies{{"GoodCyclists", fnCharac("PL")}, {"OtherCyclists", fnCharac("SP")}};
    // A std::map is sorted by key, so begin() is the GoodCyclists entry and rbegin() the
    // OtherCyclists one. This works because the map has exactly these two entries; a third would
    // leave one of them out of the run.
    auto poOne = m_fn_poRun(22, g_vecFiveTeams, {{"BreakAway.NumCyclists", fnConstant(1.0f)}, *mapBodies.begin(), *mapBodies.rbegin()});
    std::set<std::set<int>> setSeen;
    // Thirty seeds give the random split into good and other riders room to show its outcomes, and
    // the set of sets keeps one copy of each. The comparison after the loop then fails both on an
    // unexpected group and on an expected one that never turned up.
    for (int iSeed = 1; iSeed <= 30; ++iSeed)
    {
        fn_poGetRandom()->m_fn_vSetSeed(iSeed);
        // The marks of the previous round have to go first, or riders chosen under one seed would
        // still count as being in the breakaway under the next.
        poOne->m_fn_vClearMarks();
        std::unique_ptr<IRS2_CSimulatedGroup> poBreakAway(poOne->m_fn_poCreateBreakAway());
        setSeen.insert(s_fn_setMembers(*poBreakAway));
    }
    // One rider: no good rider, one other.
    EXPECT_EQ(setSeen, (std::set<std::set<int>>{{24}}));

    auto poTwo = m_fn_poRun(22, g_vecFiveTeams, {{"BreakAway.NumCyclists", fnConstant(2.0f)}, *mapBodies.begin(), *mapBodies.rbegin()});
    setSeen.clear();
    for (int iSeed = 1; iSeed <= 30; ++iSeed)
    {
        fn_poGetRandom()->m_fn_vSetSeed(iSeed);
        poTwo->m_fn_vClearMarks();
        std::unique_ptr<IRS2_CSimulatedGroup> poBreakAway(poTwo->m_fn_poCreateBreakAway());
        setSeen.insert(s_fn_setMembers(*poBreakAway));
        for (const IRS2_CSimulatedGroup::SEntry& roEntry : poBreakAway->m_vecEntries)
            EXPECT_EQ(roEntry.first->m_iInBreakAway, 1);
    }
    // Two riders: no good rider or one, never two.
    EXPECT_EQ(setSeen, (std::set<std::set<int>>{{6, 24}, {8, 24}}));
}

TEST_F(SimulatedStepsTest, ASecondTeamMateJoinsRarelyAndAThirdNever)
{
    // Riders 1, 2 and 3 belong to the player's team and rider 4 to another, so the four of them
    // cover a first, second and third team-mate and an outsider.
    auto poSimulation = m_fn_poRun(22, {1, 2, 3, 4}, {});
    IRS2_CSimulatedGroup oOne(poSimulation.get(), eSimulatedGroup_BreakAway);
    oOne.m_fn_vAddCyclist(poSimulation->m_fn_poCyclist(1));
    int iAccepted = 0;
    for (int i = 0; i < 10000; ++i)
        iAccepted += poSimulation->m_fn_bAcceptInGroup(*poSimulation->m_fn_poCyclist(2), oOne) ? 1 : 0;
    // The expected 1500 of 10000 is a chance of 15 percent. The standard deviation of such a count
    // is about 36, so the tolerance of 100 leaves a little under three deviations on either side.
    EXPECT_NEAR(iAccepted, 1500, 100);
    IRS2_CSimulatedGroup oTwo(poSimulation.get(), eSimulatedGroup_BreakAway);
    oTwo.m_fn_vAddCyclist(poSimulation->m_fn_poCyclist(1));
    oTwo.m_fn_vAddCyclist(poSimulation->m_fn_poCyclist(2));
    // A refusal without exception can't be shown by one call, as a draw might have refused him
    // anyway, so the question is repeated. ASSERT stops at the first acceptance instead of
    // reporting up to a thousand.
    for (int i = 0; i < 1000; ++i)
        ASSERT_FALSE(poSimulation->m_fn_bAcceptInGroup(*poSimulation->m_fn_poCyclist(3), oTwo));
    EXPECT_TRUE(poSimulation->m_fn_bAcceptInGroup(*poSimulation->m_fn_poCyclist(4), oTwo));
}

TEST_F(SimulatedStepsTest, OneRiderBreakAwayNeverSplits)
{
    // A split probability of 2 makes the split certain for a group that can be divided. When the
    // lone rider's group stays whole, the reason is therefore its size and not the draw.
    auto poSimulation = m_fn_poRun(22, g_vecFiveTeams, {{"BreakAwaySplitProbability", fnConstant(2.0f)},
                                                        {"DifferenceWithPelotonInSeconds_Group2", fnConstant(60.0f)}});
    // The stage that has just run left its own groups in the list, so the test compares with this
    // count instead of with a fixed number.
    const std::size_t uiNumGroups = poSimulation->m_fn_roGetGroups().size();
    IRS2_CSimulatedGroup oAlone(poSimulation.get(), eSimulatedGroup_BreakAway);
    oAlone.m_fn_vAddCyclist(poSimulation->m_fn_poCyclist(4));
    poSimulation->m_fn_vSplitBreakAway(oAlone, false);
    EXPECT_EQ(poSimulation->m_fn_roGetGroups().size(), uiNumGroups);
    EXPECT_EQ(oAlone.m_fn_iGetNumCyclists(), 1);
    // The outcome also carries what the stage itself recorded, so this check covers two groups:
    // the breakaway of the run and oAlone.
    EXPECT_FALSE(poSimulation->m_fn_roGetOutcome().m_bBreakAwaySplit);

    IRS2_CSimulatedGroup oThree(poSimulation.get(), eSimulatedGroup_BreakAway);
    for (const int iID : {4, 6, 8})
        oThree.m_fn_vAddCyclist(poSimulation->m_fn_poCyclist(iID));
    poSimulation->m_fn_vSplitBreakAway(oThree, false);
    // The literal is cut after \xe9 because a hexadecimal escape takes in as many hex digits as
    // follow, and the next letter, e, is one. Joined together, the two would be read as a single
    // character that is too large.
    IRS2_CSimulatedGroup* poPart2 = poSimulation->m_fn_poGroup("Echapp\xe9" "e #2");
    ASSERT_NE(poPart2, nullptr);
    // The riders who stay remain in the group that was passed in, and the others move to a new
    // group found by its name. Where the cut falls is not fixed, so the test checks that the two
    // parts still add up to three.
    EXPECT_EQ(oThree.m_fn_iGetNumCyclists() + poPart2->m_fn_iGetNumCyclists(), 3);
    // A group ahead of the peloton has the smaller time, so a lead of 60 seconds is subtracted
    // from the peloton's first time.
    EXPECT_FLOAT_EQ(poPart2->m_fTime, poSimulation->m_fn_fGetFirstTime() - 60.0f);
    EXPECT_EQ(poPart2->m_iKind, eSimulatedGroup_BreakAway);
    EXPECT_TRUE(poSimulation->m_fn_roGetOutcome().m_bBreakAwaySplit);
}

TEST_F(SimulatedStepsTest, CatchProbabilityGrowsWithTheChaseAndMayExceedOne)
{
    // Stage 11: Birch chases (order 7) with a team-mate value of 77, a factor of 1.5.
    auto poSimulation = m_fn_poRun(22, {1, 2, 3, 4},
                                   {{"ProbaBase_MoreThan10Stages", fnConstant(0.9f)},
                                    {"TeamateWork_MoreThan10Stages", fnConstant(0.5f)},
                                    {"TeamateValue", fnConstant(77.0f)}});
    poSimulation->m_fn_vClearMarks();
    // The player's team is built by hand here, and the chiefs are set after the riders are in,
    // since they can only be chosen among riders the team already has.
    CSimulatedPlayerTeam oTeam(5, poSimulation.get());
    for (const int iID : {1, 2, 3})
        oTeam.m_fn_vAddCyclist(static_cast<IRS2_CSimulatedCyclist*>(poSimulation->m_fn_poCyclist(iID)));
    oTeam.m_fn_vSetChiefs();
    IRS2_CSimulatedGroup oBreakAway(poSimulation.get(), eSimulatedGroup_BreakAway);
    oBreakAway.m_fn_vAddCyclist(poSimulation->m_fn_poCyclist(4));
    // The base of 0.9 and the team's work of 0.5 x 1.5 = 0.75 add up to 1.65. The result is not
    // cut to 1, so a caller has to accept a probability above one as a certain catch.
    EXPECT_FLOAT_EQ(poSimulation->m_fn_fGetBreakAwayCatchProbability(oTeam, oBreakAway), 0.9f + 0.5f * 1.5f);
    EXPECT_FLOAT_EQ(oTeam.m_fTeamWork, 0.75f);
    EXPECT_FLOAT_EQ(oTeam.m_fBaseProbability, 0.9f);
    // One score for three riders: Birch is the one who chases. His value of 77 is kept on him as
    // m_fChaseValue, while Cedar's stays at zero, which the feedback later reads as no chase.
    ASSERT_EQ(oTeam.m_vecTeammateScores.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<IRS2_CSimulatedCyclist*>(poSimulation->m_fn_poCyclist(2))->m_fChaseValue, 77.0f);
    EXPECT_FLOAT_EQ(static_cast<IRS2_CSimulatedCyclist*>(poSimulation->m_fn_poCyclist(3))->m_fChaseValue, 0.0f);
}

TEST_F(SimulatedStepsTest, PlayerWithoutRidersHasTheCatchProbabilityOfRankZero)
{
    // The formula gives 0.1 x TeamRank + 0.3, so the probability reveals the rank that was used:
    // 0.6 for rank 3 and 0.3 for rank 0. The team's work is set to zero to keep it out of the sum.
    const std::string strByRank = "<variable name=\"TeamRank\" coeff=\"0.1\"/>" + fnConstant(0.3f);
    auto poSimulation = m_fn_poRun(22, {1, 4, 6}, {{"ProbaBase_MoreThan10Stages", strByRank}, {"TeamateWork_MoreThan10Stages", fnConstant(0.0f)}});
    poSimulation->m_fn_vClearMarks();
    IRS2_CSimulatedGroup oBreakAway(poSimulation.get(), eSimulatedGroup_BreakAway);
    oBreakAway.m_fn_vAddCyclist(poSimulation->m_fn_poCyclist(6));
    // With Alder third favourite of the stage his team's rank is 3.
    CSimulatedPlayerTeam oTeam(5, poSimulation.get());
    oTeam.m_fn_vAddCyclist(static_cast<IRS2_CSimulatedCyclist*>(poSimulation->m_fn_poCyclist(1)));
    // The favourite's rank counts from zero and the team's rank from one, so 2 here becomes a
    // TeamRank of 3. That leaves zero free to mean a team without a rank, as with the empty team
    // below.
    poSimulation->m_fn_poCyclist(1)->m_iStageFavouriteRank = 2;
    EXPECT_NEAR(poSimulation->m_fn_fGetBreakAwayCatchProbability(oTeam, oBreakAway), 0.6f, 1e-5f);
    EXPECT_EQ(oTeam.m_iTeamRank, 3);
    // The probability for rank zero is worked out next to the real one and kept on the team. The
    // feedback tests below set this field directly to produce their difference.
    EXPECT_NEAR(oTeam.m_fBaseProbabilityRank0, 0.3f, 1e-5f);
    CSimulatedPlayerTeam oEmpty(5, poSimulation.get());
    EXPECT_NEAR(poSimulation->m_fn_fGetBreakAwayCatchProbability(oEmpty, oBreakAway), 0.3f, 1e-5f);
    EXPECT_EQ(oEmpty.m_iTeamRank, 0);
}

// ---- the punchers ----

TEST_F(SimulatedStepsTest, SuccessfulBreakAwayWithAGapOfTenLeavesNoPunchers)
{
    // Stage 10 has a time gap of exactly 10; nobody chases the breakaway.
    auto poSimulation = m_fn_poRun(21, g_vecFiveTeams, {{"ProbaBase_LessThan10Stages", fnConstant(0.0f)}});
    EXPECT_FALSE(poSimulation->m_fn_roGetOutcome().m_bBreakAwayCaught);
    EXPECT_TRUE(poSimulation->m_fn_roGetOutcome().m_bNoPunchers);
    EXPECT_EQ(poSimulation->m_fn_poGroup("Punchers"), nullptr);
    DBS_CAccessor oRaceRows(&m_oGame.m_fn_roGetDatabase(), DYN_simulation_feedback_race_gene_i_text);
    // ASSERT guards the two reads that follow, as a row index beyond the table would make them
    // meaningless. The order of the rows is part of the check: 5438 is written before 5437.
    ASSERT_EQ(oRaceRows.GetNumRows(), 2);
    EXPECT_EQ(oRaceRows.iGet(EROW_Index, 0), 5438);
    EXPECT_EQ(oRaceRows.iGet(EROW_Index, 1), 5437);
}

TEST_F(SimulatedStepsTest, PunchersAreBaroudeursOnlyWithAGapOfTenOrMore)
{
    // Two punchers: baroudeurs rank by sprint, leaders by plain. Past the first third riders
    // ranked in the first five of the general classification may not go.
    const std::map<std::string, std::string> mapBodies{
        {"Punchers.NumCyclists", fnConstant(2.0f)},
        {"Baroudeurs", fnConstant(0.0f)},
        {"Leaders", fnConstant(0.0f)},
        {"Baroudeurs_CharacGapMoreThan10", fnCharac("SP")},
        {"Baroudeurs_CharacGapLessThan10", fnCharac("SP")},
        {"Leaders_CharacGapMoreThan10", fnCharac("PL")},
        {"Leaders_CharacGapLessThan10", fnCharac("PL")},
    };
    // Ranks 10 to 14 lie outside the first five, so the classification rule excludes none of the
    // five riders and the formulas alone decide who goes.
    const std::vector<int> vecRanks = {10, 11, 12, 13, 14};
    // Stage 21 has the gap of ten, and both places go by sprint: 24 with 90, then 6 with 80. On
    // stage 22 one place goes to the best leader by plain, 8, and the other to the best baroudeur
    // by sprint, 24.
    for (const auto& [iStageID, setExpected] : {std::pair{21, std::set<int>{24, 6}}, std::pair{22, std::set<int>{8, 24}}})
    {
        auto poSimulation = m_fn_poRun(iStageID, g_vecFiveTeams, mapBodies, vecRanks);
        poSimulation->m_fn_vClearMarks();
        std::unique_ptr<IRS2_CSimulatedGroup> poPunchers(poSimulation->m_fn_poCreatePunchers());
        EXPECT_EQ(s_fn_setMembers(*poPunchers), setExpected) << iStageID;
        EXPECT_EQ(poPunchers->m_iKind, eSimulatedGroup_Punchers);
        EXPECT_EQ(poSimulation->m_fn_poCyclist(*setExpected.begin())->m_iInPunchers, 1);
    }
    // Ranked in the first five past the first third: no puncher.
    auto poSimulation = m_fn_poRun(21, g_vecFiveTeams, mapBodies, {1, 2, 3, 4, 5});
    poSimulation->m_fn_vClearMarks();
    std::unique_ptr<IRS2_CSimulatedGroup> poNone(poSimulation->m_fn_poCreatePunchers());
    EXPECT_EQ(poNone->m_fn_iGetNumCyclists(), 0);
    // A group without riders counts as caught for certain, so a caller can ask for the probability
    // without checking first that there are any punchers.
    EXPECT_FLOAT_EQ(poSimulation->m_fn_fGetPunchersCatchProbability(*poNone), 1.0f);
}

TEST_F(SimulatedStepsTest, RidersOfASuccessfulBreakAwayAreNoPuncherCandidates)
{
    // Alder, the player's rider, would be everybody's first puncher.
    m_mapSprint[1] = 99.0f;
    auto poSimulation = m_fn_poRun(22, {1, 4, 6},
                                   {{"Punchers.NumCyclists", fnConstant(2.0f)}, {"Baroudeurs_CharacGapLessThan10", fnCharac("SP")},
                                    {"ProbaBase_MoreThan10Stages", fnConstant(0.0f)}});
    auto* poAlder = static_cast<IRS2_CSimulatedCyclist*>(poSimulation->m_fn_poCyclist(1));
    poSimulation->m_fn_vClearMarks();
    // FLT_MAX marks a rider who was not considered as a puncher; a real ratio replaces it. Finding
    // exactly the same value afterwards proves that Alder was left out before the ranking, and did
    // not merely finish too low in it.
    poAlder->m_fPuncherRankRatio = FLT_MAX;
    // The mark is set after the clearing so that it is still there when the punchers are created.
    // It stands for a place in the breakaway that the stage's own draw may not have given him.
    poAlder->m_iInBreakAway = 1;
    // The breakaway of the stage went to the finish.
    ASSERT_FALSE(poSimulation->m_fn_roGetOutcome().m_bBreakAwayCaught);
    std::unique_ptr<IRS2_CSimulatedGroup> poPunchers(poSimulation->m_fn_poCreatePunchers());
    EXPECT_FALSE(poPunchers->m_fn_bContains(poAlder));
    EXPECT_EQ(poAlder->m_fPuncherRankRatio, FLT_MAX);
}

// ---- the peloton ----

TEST_F(SimulatedStepsTest, NineRidersAfterTheGrupettoMakeOneGroup)
{
    // Everybody is caught, so the whole field is the peloton.
    auto poSimulation = m_fn_poRun(22, {8, 9, 10, 11, 12, 13, 14, 15, 16},
                                   {{"NumGroups", fnConstant(3.0f)}, {"FractionInGrupetto", fnConstant(0.0f)},
                                    {"ProbaBase_MoreThan10Stages", fnConstant(2.0f)}, {"PuncherSuccessProba", fnConstant(0.0f)}});
    // An undivided peloton is called "Peloton #1", while big groups made by sharing carry a second
    // number, as in "Peloton #1.1". The name alone already tells that the three groups asked for
    // were not made.
    IRS2_CSimulatedGroup* poPeloton = poSimulation->m_fn_poGroup("Peloton #1");
    ASSERT_NE(poPeloton, nullptr);
    EXPECT_EQ(poPeloton->m_fn_iGetNumCyclists(), 9);
    EXPECT_FLOAT_EQ(poPeloton->m_fTime, poSimulation->m_fn_fGetFirstTime());
    EXPECT_EQ(poSimulation->m_fn_poGroup("Peloton #2"), nullptr);
    // The grupetto exists as a group even when its fraction is zero; it simply has no riders.
    EXPECT_EQ(poSimulation->m_fn_poGroup("Grupetto")->m_fn_iGetNumCyclists(), 0);
    EXPECT_TRUE(poSimulation->m_fn_roGetOutcome().m_bMassSprint);
}

TEST_F(SimulatedStepsTest, BigGroupsShareTheRidersAndEachKeepsOne)
{
    std::vector<int> vecIDs;
    for (int iID = 8; iID < 28; ++iID)
        vecIDs.push_back(iID);
    // The sizes follow from a field of 20: 0.25 x 20 = 5, 0.95 x 20 = 19 and 0.5 x 20 = 10. In the
    // first row 15 riders remain for two groups, and as the third must keep one, the second can
    // take at most 14.
    const struct
    {
        float m_fFirst;
        float m_fNumGroups;
        int m_iFirstSize;
        int m_iMinSecond;
        int m_iMaxSecond;
    } aoCases[] = {
        // 5 in group 1, so group 2 gets 1 to 14 of the 15 left.
        {0.25f, 3.0f, 5, 1, 14},
        // One rider left for three more groups: one rider, then nothing left to share.
        {0.95f, 4.0f, 19, 1, 1},
        // Absurdly many groups.
        {0.5f, 1e12f, 10, 1, 1},
    };
    for (const auto& roCase : aoCases)
        for (int iSeed = 1; iSeed <= 6; ++iSeed)
        {
            // Declared before the run so that it is listening when the stage is simulated; a new
            // one for each seed keeps the counts apart.
            CRaceReports oReports;
            fn_poGetRandom()->m_fn_vSetSeed(iSeed);
            // The huge minimum score difference keeps the big groups from breaking up into smaller
            // ones. Each big group is then a single group ending in ".1", and its size can be read
            // directly.
            auto poSimulation = m_fn_poRun(22, vecIDs,
                                           {{"NumGroups", fnConstant(roCase.m_fNumGroups)}, {"FractionInGrupetto", fnConstant(0.0f)},
                                            {"FractionInFirstGroup", fnConstant(roCase.m_fFirst)},
                                            {"MinScoreDifferenceToCreateNewSmallGroup", fnConstant(1e9f)},
                                            {"ProbaBase_MoreThan10Stages", fnConstant(2.0f)}, {"PuncherSuccessProba", fnConstant(0.0f)}});
            ASSERT_NE(poSimulation->m_fn_poGroup("Peloton #1.1"), nullptr);
            EXPECT_EQ(poSimulation->m_fn_poGroup("Peloton #1.1")->m_fn_iGetNumCyclists(), roCase.m_iFirstSize);
            IRS2_CSimulatedGroup* poSecond = poSimulation->m_fn_poGroup("Peloton #2.1");
            ASSERT_NE(poSecond, nullptr);
            EXPECT_GE(poSecond->m_fn_iGetNumCyclists(), roCase.m_iMinSecond);
            EXPECT_LE(poSecond->m_fn_iGetNumCyclists(), roCase.m_iMaxSecond);
            EXPECT_GT(poSecond->m_fTime, poSimulation->m_fn_poGroup("Peloton #1.1")->m_fTime);
            // A third group is certain in the first row alone. With 19 of 20 riders in front, the
            // second group takes the last one and there may be no third to look up.
            if (roCase.m_fNumGroups == 3.0f)
            {
                EXPECT_GE(poSimulation->m_fn_poGroup("Peloton #3.1")->m_fn_iGetNumCyclists(), 1);
            }
            EXPECT_EQ(oReports.m_fn_uiCount("Invalid random max"), 0u);
            EXPECT_EQ(oReports.m_fn_uiCount("Bon... on se retrouve pas"), 0u);
            // Whatever the sharing did, the finish has to record the 20 starters; a rider lost
            // between two groups would be missing here.
            EXPECT_EQ(m_poRace->m_fn_roGetSprintList().m_fn_poGetSprint(0)->m_fn_iGetNumCyclistRecorded(), 20);
        }
}

// A breakaway denied the shirt is held by the leader's team: its best-placed rider ends the day
// two minutes or more behind the leader, whatever lead the breakaway was given; one too far
// behind to matter keeps the whole of its lead.
TEST_F(SimulatedStepsTest, ABreakAwayDeniedTheShirtKeepsItsBestRiderBehindTheLeader)
{
    // The gap overall minus two minutes is the most he may gain. From 300 seconds that leaves 180;
    // from 100 it leaves less than nothing, so the lead is 0; from 900 it leaves 780, more than
    // the 600 the library gives, so he keeps them all.
    const struct
    {
        float m_fBehind;
        float m_fLead;
    } aoCases[] = {{300.0f, 180.0f}, {100.0f, 0.0f}, {900.0f, 600.0f}};
    for (const auto& roCase : aoCases)
    {
        std::vector<int> vecIDs;
        for (int iID = 8; iID < 28; ++iID)
            vecIDs.push_back(iID);
        std::vector<int> vecRanks(20, 0);
        vecRanks[0] = 1;
        // One attacker, picked on plain, with a base of -1 so that he can't be caught, no split,
        // and 600 seconds of lead to start from. The lead that comes out then differs from 600
        // through the shirt rule alone.
        fnWriteLibraries("Flat", {},
                         {{"NumCyclists", fnConstant(1.0f)}, {"OtherCyclists", fnCharac("PL")},
                          {"ProbaBase_MoreThan10Stages", fnConstant(-1.0f)}, {"BreakAwaySplitProbability", fnConstant(0.0f)},
                          {"DifferenceWithPelotonInSeconds_Group1_Race", fnConstant(600.0f)}, {"PuncherSuccessProba", fnConstant(0.0f)}});
        // Rider 27, the last of the field, is the only attacker.
        m_mapPlain = {{27, 90.0f}};
        // The steps of m_fn_poRun are written out because the attacker's time has to be set after
        // the field exists and before the simulation is built.
        m_fn_vField(vecIDs, vecRanks);
        m_fn_vSetCharacs();
        // The field runs from ID 8 to ID 27, so index 19 is rider 27, the attacker.
        m_fn_roRider(19).m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time)->m_fValue = 3600.0f + roCase.m_fBehind;
        auto poSimulation = m_fn_poSimulation(22);
        ASSERT_TRUE(poSimulation->m_fn_vSimulate());
        const IRS2_CSimulatedCyclistBase* poLeader = poSimulation->m_fn_poCyclist(8);
        const IRS2_CSimulatedCyclistBase* poAttacker = poSimulation->m_fn_poCyclist(27);
        ASSERT_TRUE(poLeader != nullptr && poAttacker != nullptr);
        // ASSERT, because the times below say something about the rule only if rider 27 really was
        // in the breakaway.
        ASSERT_EQ(poAttacker->m_iInBreakAway, 1) << roCase.m_fBehind;
        EXPECT_FALSE(poSimulation->m_fn_roGetOutcome().m_bBreakAwayCaught) << roCase.m_fBehind;
        EXPECT_NEAR(poSimulation->m_fn_fGetFirstTime() - poAttacker->m_fStageTime, roCase.m_fLead, 0.01f) << roCase.m_fBehind;
        EXPECT_GE(poLeader->m_fStageTime, poSimulation->m_fn_fGetFirstTime());
    }
}

// In a stage race the riders high on the general classification have their team-mates ride
// for them: on equal scores they go to the front groups before the others.
TEST_F(SimulatedStepsTest, RidersHighOnTheGeneralClassificationKeepTheFrontGroups)
{
    std::vector<int> vecIDs;
    for (int iID = 8; iID < 28; ++iID)
        vecIDs.push_back(iID);
    // The last five of the field lead the general classification.
    std::vector<int> vecRanks(20, 0);
    // Indices 15 to 19 are riders 23 to 27, who get ranks 1 to 5. They stand last in the field, so
    // a selection that merely kept the order of entry would not put them in front.
    for (int i = 0; i < 5; ++i)
        vecRanks[15 + i] = i + 1;
    auto poSimulation = m_fn_poRun(22, vecIDs,
                                   {{"NumGroups", fnConstant(2.0f)}, {"FractionInGrupetto", fnConstant(0.0f)},
                                    {"FractionInFirstGroup", fnConstant(0.25f)}, {"MinScoreDifferenceToCreateNewSmallGroup", fnConstant(1e9f)},
                                    {"ProbaBase_MoreThan10Stages", fnConstant(2.0f)}, {"PuncherSuccessProba", fnConstant(0.0f)}},
                                   vecRanks);
    IRS2_CSimulatedGroup* poFirst = poSimulation->m_fn_poGroup("Peloton #1.1");
    ASSERT_NE(poFirst, nullptr);
    // A quarter of 20 riders is 5, which is just room for the five ranked ones. One unranked rider
    // in front would push one of them out and change the set.
    EXPECT_EQ(s_fn_setMembers(*poFirst), (std::set<int>{23, 24, 25, 26, 27}));
}

// A leader with a safe lead does not attack his rivals: dropped by him, they find him in their
// group; with the race still open he rides away from them.
TEST_F(SimulatedStepsTest, ALeaderWithASafeLeadRidesWithHisBestRival)
{
    // The value is a base to which ten seconds per place are added below. Rider 9, the second
    // overall, is therefore 310, 191 and 130 seconds behind in the three rows, and the leader
    // stops attacking somewhere between the last two.
    const struct
    {
        float m_fSecondBehind;
        bool m_bWithRival;
    } aoCases[] = {{300.0f, true}, {181.0f, true}, {120.0f, false}};
    for (const auto& roCase : aoCases)
    {
        // Rider 8 (plain 90, the strongest) leads; 9 to 12 follow him overall, the rest unranked.
        std::vector<int> vecIDs;
        for (int iID = 8; iID < 28; ++iID)
            vecIDs.push_back(iID);
        std::vector<int> vecRanks(20, 0);
        for (int i = 0; i < 5; ++i)
            vecRanks[i] = i + 1;
        // The first group takes 0.05 x 20 = 1 rider, the leader, and the next arrives 40 seconds
        // later. Without the rule for a comfortable lead he would thus finish ahead of rider 9,
        // and equal times show that he was moved back to him.
        fnWriteLibraries("Flat", {},
                         {{"PreClassification", fnCharac("PL")}, {"NumGroups", fnConstant(2.0f)}, {"FractionInGrupetto", fnConstant(0.0f)},
                          {"FractionInFirstGroup", fnConstant(0.05f)}, {"MinScoreDifferenceToCreateNewSmallGroup", fnConstant(1e9f)},
                          {"TimeDiffGroupGroupInSec1", fnConstant(40.0f)}, {"ProbaBase_MoreThan10Stages", fnConstant(2.0f)},
                          {"PuncherSuccessProba", fnConstant(0.0f)}});
        m_mapPlain = {{8, 90.0f}};
        m_fn_vField(vecIDs, vecRanks);
        m_fn_vSetCharacs();
        for (int i = 1; i < 5; ++i)
            m_fn_roRider(i).m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time)->m_fValue =
                3600.0f + roCase.m_fSecondBehind + 10.0f * static_cast<float>(i);
        auto poSimulation = m_fn_poSimulation(22);
        ASSERT_TRUE(poSimulation->m_fn_vSimulate());
        const IRS2_CSimulatedCyclistBase* poLeader = poSimulation->m_fn_poCyclist(8);
        const IRS2_CSimulatedCyclistBase* poSecond = poSimulation->m_fn_poCyclist(9);
        ASSERT_TRUE(poLeader != nullptr && poSecond != nullptr);
        if (roCase.m_bWithRival)
        {
            // Being in the same group is seen through equal stage times, since riders of one group
            // are given the same arrival.
            EXPECT_FLOAT_EQ(poLeader->m_fStageTime, poSecond->m_fStageTime) << roCase.m_fSecondBehind;
        }
        else
        {
            EXPECT_LT(poLeader->m_fStageTime, poSecond->m_fStageTime) << roCase.m_fSecondBehind;
        }
    }
}

// ---- intermediate checkpoints ----

TEST_F(SimulatedStepsTest, CheckpointsRankTheBreakAwayFirstInsideItsStretch)
{
    // Stage 11 is 200 km long: a caught breakaway ran from km 50 to km 150.
    m_mapSprint = {{24, 90.0f}, {6, 85.0f}, {8, 80.0f}, {16, 70.0f}, {4, 10.0f}};
    auto poSimulation = m_fn_poRun(22, g_vecFiveTeams,
                                   {{"BreakAwayStartInPercent", fnConstant(25.0f)}, {"BreakAwayEndInPercent", fnConstant(75.0f)},
                                    {"Classification_FlatCheckpoint", fnCharac("SP")}});
    poSimulation->m_fn_vClearMarks();
    // The roles are handed out after the clearing, and by hand, because the stage's own draw could
    // have sent other riders away or injured none.
    poSimulation->m_fn_poCyclist(4)->m_iInBreakAway = 1;
    poSimulation->m_fn_poCyclist(6)->m_iInjured = 1;
    IRS2_CSprintList& roList = m_poRace->m_fn_roGetSprintList();
    const float afKm[] = {50.0f, 100.0f, 150.0f, 120.0f, 200.0f};
    // The stage's own list is thrown away and replaced by five checkpoints, so that no record of
    // the run above is mixed with the new ones.
    roList = IRS2_CSprintList();
    roList.m_fn_vSetNumSprints(5);
    for (int i = 0; i < 5; ++i)
    {
        // Positions are held in hundredths of a kilometre, so km 50 becomes 5000 and the finish at
        // km 200 becomes 20000.
        IRS2_CSprint* poSprint = roList.m_fn_poSetSprint(i, afKm[i] * 100.0f, 6);
        // The fourth has no bonus values; the finish is never ranked here.
        if (i != 3)
            for (int k = 0; k < 3; ++k)
                poSprint->m_fn_vSetBonusValue(IRS2_eClassificationKind_Points, k, 3.0f - static_cast<float>(k));
    }
    poSimulation->m_fn_vResolveCheckpoints(true);
    // At the stretch's ends the peloton passes first: the best sprinter, 24, leads.
    for (const int iCheckpoint : {0, 2})
    {
        IRS2_CSprint* poSprint = roList.m_fn_poGetSprint(iCheckpoint);
        ASSERT_EQ(poSprint->m_fn_iGetNumCyclistRecorded(), 3);
        EXPECT_EQ(poSprint->m_fn_iGetCyclistID(0), 24);
        EXPECT_EQ(poSprint->m_fn_iGetCyclistID(1), 8);
    }
    IRS2_CSprint* poInside = roList.m_fn_poGetSprint(1);
    ASSERT_EQ(poInside->m_fn_iGetNumCyclistRecorded(), 3);
    EXPECT_EQ(poInside->m_fn_iGetCyclistID(0), 4);
    EXPECT_EQ(poInside->m_fn_iGetCyclistID(1), 24);
    // The recording value orders by place from km x average speed.
    EXPECT_EQ(poInside->m_fn_iGetTime(1), 1 + static_cast<int>(100.0f * 45.0f));
    EXPECT_EQ(roList.m_fn_poGetSprint(3)->m_fn_iGetNumCyclistRecorded(), 0);
    EXPECT_EQ(roList.m_fn_poGetSprint(4)->m_fn_iGetNumCyclistRecorded(), 0);
    // The injured rider is never recorded.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < roList.m_fn_poGetSprint(i)->m_fn_iGetNumCyclistRecorded(); ++k)
            EXPECT_NE(roList.m_fn_poGetSprint(i)->m_fn_iGetCyclistID(k), 6);
}

// ---- incidents ----

TEST_F(SimulatedStepsTest, IncidentsMarkRidersAndSignalInjuries)
{
    // One row for each thing an event can lead to. The number of events is cut to a whole number,
    // so 0.99 gives none; type 2 injures and sends two signals; type 3 is unknown and is reported
    // once per event; type 1 marks a puncture without a signal.
    struct SCase
    {
        float m_fNumEvents;
        float m_fType;
        int m_iNumReports;
        int m_iNumSignals;
    };
    for (const SCase& roCase : {SCase{0.99f, 2.0f, 0, 0}, SCase{1.0f, 2.0f, 0, 2}, SCase{4.0f, 3.0f, 4, 0}, SCase{3.0f, 1.0f, 0, 0}})
    {
        CRaceReports oReports;
        auto poSimulation = m_fn_poRun(22, g_vecFiveTeams,
                                       {{"NumEvents", fnConstant(roCase.m_fNumEvents)}, {"EventType", fnConstant(roCase.m_fType)},
                                        {"IsCyclistInjured", fnConstant(1.0f)}});
        int iNumMarked = 0;
        int iInjured = 0;
        for (const auto& poCyclist : poSimulation->m_fn_roGetCyclists())
        {
            // Falls and punctures are added together because the checks below ask only whether an
            // event left a mark, whichever type the row uses.
            iNumMarked += poCyclist->m_iFell + poCyclist->m_iPuncture;
            if (poCyclist->m_iInjured != 0)
                iInjured = poCyclist->m_iID;
        }
        EXPECT_EQ(oReports.m_fn_uiCount("retour de 'EventType' non reconnu (1:Crevaison, 2:Chute"),
                  static_cast<std::size_t>(roCase.m_iNumReports));
        ASSERT_EQ(m_vecSignals.size(), static_cast<std::size_t>(roCase.m_iNumSignals)) << roCase.m_fNumEvents;
        if (roCase.m_iNumSignals == 2)
        {
            // The two signals of one injury name the same rider, race 200 and stage 22, and differ
            // in their first value, which goes from 0 to 1 in the order of sending.
            EXPECT_EQ(m_vecSignals[0], (std::array<int, 4>{0, iInjured, 200, 22}));
            EXPECT_EQ(m_vecSignals[1], (std::array<int, 4>{1, iInjured, 200, 22}));
            // The injured rider is not recorded at the finish, everybody else is.
            EXPECT_EQ(m_poRace->m_fn_roGetSprintList().m_fn_poGetSprint(0)->m_fn_iGetNumCyclistRecorded(), 4);
        }
        if (roCase.m_fType == 3.0f || roCase.m_fNumEvents < 1.0f)
        {
            EXPECT_EQ(iNumMarked, 0);
        }
        else
        {
            // At least one and not the exact number of events, because several punctures may hit
            // the same rider.
            EXPECT_GE(iNumMarked, 1);
        }
        EXPECT_EQ(oReports.m_fn_uiCount("Bon... on se retrouve pas"), 0u);
        // The signals are collected in the fixture, which outlives the round, so they have to be
        // emptied before the next row is counted.
        m_vecSignals.clear();
    }
}

// The stage's give-ups drawn together: each rider gives up as often as his chance says, but the
// field loses the sum of the chances rounded down or up, and never the same riders side by side.
TEST(DrawGiveUpsTest, EachRiderByHisChanceAndTheFieldByTheirSum)
{
    // The sums decide how many riders may go per draw: 180 x 0.022 = 3.96 gives 3 or 4, the mixed
    // list adds up to 1.1745 and gives 1 or 2, and the last one, once limited to the range from 0
    // to 1, adds up to 2.5 and gives 2 or 3.
    const struct
    {
        const char* m_szName;
        std::vector<float> m_vecChances;
    } aoCases[] = {
        {"a tour's even field", std::vector<float>(180, 0.022f)},
        {"worn and fresh riders", {0.018f, 0.06f, 0.088f, 0.039f, 0.025f, 0.3f, 0.018f, 0.5f, 0.0565f, 0.07f}},
        {"chances out of range", {-0.5f, 0.0f, 0.25f, 1.0f, 2.0f, 0.25f, 0.0f}},
    };
    constexpr int iDraws = 20000;
    for (const auto& roCase : aoCases)
    {
        // A generator of its own with a fixed seed for each row makes the 20000 draws the same on
        // every run, so the statistical checks below can't fail by chance on one day and pass on
        // another.
        CRandomUnique oRandom;
        oRandom.m_fn_vSetSeedWide(17u);
        const std::size_t uiNumRiders = roCase.m_vecChances.size();
        double dSum = 0.0;
        for (float fChance : roCase.m_vecChances)
            dSum += std::clamp(static_cast<double>(fChance), 0.0, 1.0);
        std::vector<int> vecGaveUp(uiNumRiders, 0);
        int iNeighbours = 0; // the first two riders gave up together
        for (int d = 0; d < iDraws; ++d)
        {
            const std::vector<float> vecDraws = IRS2_fnDrawGiveUps(roCase.m_vecChances, oRandom);
            ASSERT_EQ(vecDraws.size(), uiNumRiders);
            int iCount = 0;
            for (std::size_t i = 0; i < uiNumRiders; ++i)
            {
                EXPECT_GE(vecDraws[i], 0.0f);
                EXPECT_LT(vecDraws[i], 1.0f);
                // The function returns draws and not decisions; a rider gives up when his chance
                // is above his draw. As the draws lie from 0 up to but not including 1, a chance
                // of 0 or less never gives up and one of 1 or more always does.
                const bool bGaveUp = roCase.m_vecChances[i] > vecDraws[i];
                vecGaveUp[i] += bGaveUp ? 1 : 0;
                iCount += bGaveUp ? 1 : 0;
            }
            iNeighbours += roCase.m_vecChances[0] > vecDraws[0] && roCase.m_vecChances[1] > vecDraws[1] ? 1 : 0;
            // The small allowance keeps a sum that is a whole number on paper, but a hair off in
            // floating point, from being rounded to the wrong neighbour.
            EXPECT_GE(iCount, static_cast<int>(std::floor(dSum - 1e-4))) << roCase.m_szName;
            EXPECT_LE(iCount, static_cast<int>(std::ceil(dSum + 1e-4))) << roCase.m_szName;
        }
        for (std::size_t i = 0; i < uiNumRiders; ++i)
        {
            const double dChance = std::clamp(static_cast<double>(roCase.m_vecChances[i]), 0.0, 1.0);
            // Four standard deviations of the observed share: for a chance of 0.022 that is about
            // 0.0041. For chances of 0 and 1 the deviation is zero, and the tiny addition merely
            // leaves room for rounding.
            const double dSpread = 4.0 * std::sqrt(dChance * (1.0 - dChance) / iDraws) + 1e-9;
            EXPECT_NEAR(static_cast<double>(vecGaveUp[i]) / iDraws, dChance, dSpread) << roCase.m_szName << ", rider " << i;
        }
        // Riders are taken in a random order: two neighbours in the list may give up together.
        if (roCase.m_vecChances[0] > 0.0f && roCase.m_vecChances[1] > 0.0f)
        {
            EXPECT_GT(iNeighbours, 0) << roCase.m_szName;
        }
    }
    CRandomUnique oRandom;
    EXPECT_TRUE(IRS2_fnDrawGiveUps({}, oRandom).empty());
}

TEST_F(SimulatedStepsTest, FatigueWithdrawalsInTheSecondHalfOfAStageRace)
{
    // With five starters, 5 x 0.4 = 2 and 5 x 0.2 = 1 riders go, exactly and whatever the seed. On
    // stages 22 and 31 even a chance of 2 has no effect, as the rule does not apply to them.
    const struct
    {
        int m_iStageID;
        float m_fProbability;
        std::size_t m_uiWithdrawals;
    } aoCases[] = {{22, 2.0f, 0u}, {24, 2.0f, 5u}, {24, 0.0f, 0u}, {24, -1.0f, 0u}, {31, 2.0f, 0u},
                   // Drawn together, chances that add up to a whole number lose that many riders.
                   {24, 0.4f, 2u}, {24, 0.2f, 1u}};
    for (const auto& roCase : aoCases)
    {
        m_vecSignals.clear();
        // The returned simulation is dropped at once. The checks below rest on the signals kept by
        // the fixture and on the sprint list kept by the race, both of which remain after it.
        m_fn_poRun(roCase.m_iStageID, g_vecFiveTeams,
                   {{"NumEvents", fnConstant(0.0f)}, {"ProbaToWithdrawInTour", fnConstant(roCase.m_fProbability)}});
        EXPECT_EQ(m_vecSignals.size(), roCase.m_uiWithdrawals) << roCase.m_iStageID << " " << roCase.m_fProbability;
        // A rider who gave up crosses no line: the arrival records the others only.
        const IRS2_CSprintList& roList = m_poRace->m_fn_roGetSprintList();
        // The arrival is the last entry of the sprint list, so it is found from the number of
        // sprints and not by a fixed index.
        const IRS2_CSprint* poArrival = roList.m_fn_poGetSprint(roList.m_fn_iGetNumSprints() - 1);
        ASSERT_NE(poArrival, nullptr);
        EXPECT_EQ(static_cast<std::size_t>(poArrival->m_fn_iGetNumCyclistRecorded()), g_vecFiveTeams.size() - roCase.m_uiWithdrawals)
            << roCase.m_iStageID << " " << roCase.m_fProbability;
        for (const auto& roSignal : m_vecSignals)
        {
            EXPECT_EQ(roSignal[0], 0);
            for (int i = 0; i < poArrival->m_fn_iGetNumCyclistRecorded(); ++i)
                EXPECT_NE(poArrival->m_fn_iGetCyclistID(i), roSignal[1]);
        }
    }
}

// ---- feedback ----

class SimulatedFeedbackTest : public SimulatedStepsTest
{
protected:
    void SetUp() override
    {
        // A real stage is run first so that the feedback has real riders to point at. What the
        // stage decided about them is then wiped, and a test sets just the fields it is about.
        m_poSimulation = m_fn_poRun(22, {1, 2, 3, 4}, {});
        for (const int iID : {1, 2, 3})
        {
            auto* poCyclist = static_cast<IRS2_CSimulatedCyclist*>(m_poSimulation->m_fn_poCyclist(iID));
            // Plain riders: no tactic, order, chief or outcome of their own.
            poCyclist->m_oSettings = IRS2_CSimulationSettings();
            poCyclist->m_oSettings.m_vecOrders.clear();
            poCyclist->m_poChief = poCyclist->m_poLeadOutMan = nullptr;
            poCyclist->m_fChaseValue = poCyclist->m_fBreakAwayScore = poCyclist->m_fStatusMalus = poCyclist->m_fLeadOutScore = 0.0f;
            poCyclist->m_iInBreakAway = poCyclist->m_iInPunchers = poCyclist->m_iTooClose = poCyclist->m_iRefusedByDraw = 0;
            poCyclist->m_fPuncherRankRatio = FLT_MAX;
            // Riders 1 to 3 form the player's team. Rider 4 stays out, as he rides for another
            // one.
            m_oTeam.m_fn_vAddCyclist(poCyclist);
        }
        // The three slots catch the news calls in this fixture and feed one common list, so a test
        // can check the calls together with the order in which they came.
        m_oNewsSlot.m_fn_vSetDelegate(this, &SimulatedFeedbackTest::m_fn_iCreateNews);
        Reg_fnConnect(CreateNews(), &m_oNewsSlot);
        m_oSenderSlot.m_fn_vSetDelegate(this, &SimulatedFeedbackTest::m_fn_iSetSender);
        Reg_fnConnect(SetNewsSender(), &m_oSenderSlot);
        m_oField10Slot.m_fn_vSetDelegate(this, &SimulatedFeedbackTest::m_fn_iSetField10);
        Reg_fnConnect(SetNewsField10(), &m_oField10Slot);
    }

    IRS2_CSimulatedCyclist& m_fn_roCyclist(int _iID) { return *static_cast<IRS2_CSimulatedCyclist*>(m_poSimulation->m_fn_poCyclist(_iID)); }

    // The rows of the rider table: text, cyclist, status, previous status, second cyclist.
    std::vector<std::array<int, 5>> m_fn_vecCyclistRows()
    {
        DBS_CDatabaseData& roDatabase = m_oGame.m_fn_roGetDatabase();
        std::vector<std::array<int, 5>> vecRows;
        const int aiColumns[] = {DYN_simulation_feedback_cyclist_gene_i_text, DYN_simulation_feedback_cyclist_fkIDcyclist,
                                 DYN_simulation_feedback_cyclist_gene_i_status, DYN_simulation_feedback_cyclist_gene_i_previous_status,
                                 DYN_simulation_feedback_cyclist_fkIDcyclist_second};
        // The number of rows is taken from the text column and used for the others as well, since
        // the columns belong to the same table.
        const int iNumRows = DBS_CAccessor(&roDatabase, aiColumns[0]).GetNumRows();
        for (int r = 0; r < iNumRows; ++r)
        {
            std::array<int, 5> aiRow{};
            for (int c = 0; c < 5; ++c)
                aiRow[c] = DBS_CAccessor(&roDatabase, aiColumns[c]).iGet(EROW_Index, r);
            vecRows.push_back(aiRow);
        }
        return vecRows;
    }
    std::vector<int> m_fn_vecTexts(int _iColumn)
    {
        DBS_CAccessor oText(&m_oGame.m_fn_roGetDatabase(), _iColumn);
        std::vector<int> vecTexts;
        for (int r = 0; r < oText.GetNumRows(); ++r)
            vecTexts.push_back(oText.iGet(EROW_Index, r));
        return vecTexts;
    }

    int m_fn_iCreateNews(int _iType, int _iText, int _iObject, int _iFlag)
    {
        m_vecNews.push_back({_iType, _iText, _iObject, _iFlag});
        // The number stands for the ID of the news just created. Finding 77 as the first value of
        // the later calls shows that the writer passes on what it was given here.
        return 77;
    }
    int m_fn_iSetSender(int _iNews, int _iSender, int _iFlag)
    {
        // The two shorter calls are filled up with -1 to fit the common list of four values: one
        // for the sender, two for field 10.
        m_vecNews.push_back({_iNews, _iSender, _iFlag, -1});
        return 0;
    }
    int m_fn_iSetField10(int _iNews, int _iCyclist)
    {
        m_vecNews.push_back({_iNews, _iCyclist, -1, -1});
        return 0;
    }

    // Declared before the team, and so destroyed after it, because members are destroyed in
    // reverse order. The team holds pointers to this simulation's riders and must not outlast
    // them.
    std::unique_ptr<CTestSimulatedRace> m_poSimulation;
    CSimulatedPlayerTeam m_oTeam{5, nullptr};
    std::vector<std::array<int, 4>> m_vecNews;
    Reg_CSlot<int(int, int, int, int)> m_oNewsSlot;
    Reg_CSlot<int(int, int, int)> m_oSenderSlot;
    Reg_CSlot<int(int, int)> m_oField10Slot;
};

TEST_F(SimulatedFeedbackTest, TeamWorkBandsIncludeTheirBounds)
{
    // The values sit on and just beside the limits. -0.2 still belongs to band 0 and -0.19 to band
    // 1; 0.09 belongs to band 3 and 0.0901 to band 4; 0.2 belongs to band 5 and 0.21 to band 6. A
    // bound thus counts with the band below it.
    const std::pair<float, int> aoCases[] = {{-0.2f, 0}, {-0.19f, 1}, {-0.16f, 1}, {-0.1f, 2}, {0.09f, 3},
                                             {0.0901f, 4}, {0.15f, 4}, {0.2f, 5}, {0.21f, 6}};
    for (const auto& [fDifference, iBand] : aoCases)
        EXPECT_EQ(IRS2_fnGetTeamWorkBand(fDifference), iBand) << fDifference;
    // The difference of exactly 0.09 on a caught breakaway, for a team with a rank.
    m_oTeam.m_iTeamRank = 2;
    m_oTeam.m_fBaseProbabilityRank0 = 0.09f;
    IRS2_CSimulatedFeedback oFeedback(&m_oTeam, m_poSimulation.get(), 200, 22);
    oFeedback.m_iBreakAwayCaught = 1;
    oFeedback.m_iPunchersCaught = 1;
    oFeedback.m_fn_vWrite();
    EXPECT_EQ(m_fn_vecTexts(DYN_simulation_feedback_team_gene_i_text), std::vector<int>{5413});
    EXPECT_TRUE(m_fn_vecTexts(DYN_simulation_feedback_race_gene_i_text).empty());
    // Caught without a rank: no row beyond the third band.
    m_oTeam.m_iTeamRank = 0;
    // Writing again replaces the rows of the previous write instead of adding to them, which is
    // why the table can be empty here after it held 5413.
    oFeedback.m_fn_vWrite();
    EXPECT_TRUE(m_fn_vecTexts(DYN_simulation_feedback_team_gene_i_text).empty());
    // The breakaway succeeded and the team held the shirt and lost it.
    m_oTeam.m_iOwnsLeaderShirt = 1;
    oFeedback.m_iBreakAwayCaught = 0;
    oFeedback.m_iShirtLost = 1;
    oFeedback.m_fn_vWrite();
    EXPECT_EQ(m_fn_vecTexts(DYN_simulation_feedback_team_gene_i_text), std::vector<int>{5459});
}

TEST_F(SimulatedFeedbackTest, StatusMalusRowsAndNews)
{
    // Alder was leader and is a team-mate now; Birch keeps his status.
    m_fn_roCyclist(1).m_oSettings.m_iStatus = 1;
    m_fn_roCyclist(1).m_oSettings.m_iPreviousStatus = 3;
    m_fn_roCyclist(1).m_fStatusMalus = -1.0f;
    m_fn_roCyclist(2).m_fStatusMalus = -0.5f;
    m_fn_roCyclist(3).m_fStatusMalus = -16.0f;
    m_fn_roCyclist(3).m_oSettings.m_iStatus = m_fn_roCyclist(3).m_oSettings.m_iPreviousStatus = 1;
    IRS2_CSimulatedFeedback oFeedback(&m_oTeam, m_poSimulation.get(), 200, 22);
    oFeedback.m_iBreakAwayCaught = 1;
    oFeedback.m_iPunchersCaught = 1;
    ASSERT_EQ(oFeedback.m_iCareer, 1);
    oFeedback.m_fn_vWrite();
    const std::vector<std::array<int, 5>> vecExpected{{1026, 1, 1, 3, 0}, {1025, 3, 1, 1, 0}}; // intended literal: text ids
    EXPECT_EQ(m_fn_vecCyclistRows(), vecExpected);
    // A later stage makes news of a changed status only.
    EXPECT_EQ(m_vecNews, (std::vector<std::array<int, 4>>{{9, 1066, 1067, 1}, {77, 6, 1, -1}, {77, 1, -1, -1}}));

    // On the race's first stage every malus is news; outside a career none is.
    m_vecNews.clear();
    oFeedback.m_iFirstStage = 1;
    oFeedback.m_fn_vWrite();
    // Two riders with a row, at three calls each. The creations are therefore at indices 0 and 3,
    // and their texts differ as the riders' statuses do.
    ASSERT_EQ(m_vecNews.size(), 6u);
    EXPECT_EQ(m_vecNews[0][1], 1065);
    EXPECT_EQ(m_vecNews[3][1], 1061);
    m_vecNews.clear();
    oFeedback.m_iCareer = 0;
    oFeedback.m_fn_vWrite();
    EXPECT_TRUE(m_vecNews.empty());
    // Leaving the career silences the news alone; the two rows of the rider table are written as
    // before.
    EXPECT_EQ(m_fn_vecCyclistRows().size(), 2u);
}

TEST_F(SimulatedFeedbackTest, RiderRowsFollowTacticsAndOrders)
{
    IRS2_CSimulatedCyclist& roAlder = m_fn_roCyclist(1);
    IRS2_CSimulatedCyclist& roBirch = m_fn_roCyclist(2);
    IRS2_CSimulatedCyclist& roCedar = m_fn_roCyclist(3);
    // Alder, free rider, kept out by the draw; Birch chased at 66 and led Alder out; Cedar was
    // to join the punchers but never was a candidate.
    roAlder.m_oSettings.m_iTactic = 4;
    roAlder.m_iRefusedByDraw = 1;
    roBirch.m_oSettings.m_iTactic = 1;
    roBirch.m_oSettings.m_vecOrders = {5};
    roBirch.m_fChaseValue = 66.0f;
    roBirch.m_poChief = &roAlder;
    roBirch.m_fLeadOutScore = 5.0f;
    roCedar.m_oSettings.m_iTactic = 5;
    IRS2_CSimulatedFeedback oFeedback(&m_oTeam, m_poSimulation.get(), 200, 22);
    oFeedback.m_iMassSprint = 1;
    oFeedback.m_iNoPunchers = 1;
    oFeedback.m_fn_vWrite();
    // The rows come rider by rider, and one rider may have several: Birch has one for his chase
    // and one for his lead-out, the latter naming Alder as the second cyclist. Cedar has none,
    // since his ratio is still FLT_MAX.
    EXPECT_EQ(m_fn_vecCyclistRows(),
              (std::vector<std::array<int, 5>>{{1008, 1, 0, 0, 0}, {1016, 2, 0, 0, 0}, {1030, 2, 0, 0, 1}}));
    EXPECT_EQ(m_fn_vecTexts(DYN_simulation_feedback_race_gene_i_text), (std::vector<int>{5438, 5437}));

    // A candidate puncher who missed; a breakaway rider by his score; a lead-out man without chief.
    roCedar.m_fPuncherRankRatio = 0.1f;
    roAlder.m_iRefusedByDraw = 0;
    roAlder.m_fBreakAwayScore = 80.5f;
    roBirch.m_poChief = nullptr;
    oFeedback.m_fn_vWrite();
    EXPECT_EQ(m_fn_vecCyclistRows(),
              (std::vector<std::array<int, 5>>{{1013, 1, 0, 0, 0}, {1016, 2, 0, 0, 0}, {1020, 3, 0, 0, 0}}));
    // With a lead-out score but no chief there is no second cyclist to name. The row is left out
    // and the case is reported, once for this one write.
    EXPECT_EQ(m_oReports.m_fn_uiCount("Birch est poisson pilote mais n'a pas de chef"), 1u);
}

TEST_F(SimulatedFeedbackTest, PlayerWithoutRidersGetsTheRaceRowsOnly)
{
    // The race rows do not depend on the player's riders, so they are still written, while the
    // tables about riders and team stay empty.
    CSimulatedPlayerTeam oEmpty(5, m_poSimulation.get());
    IRS2_CSimulatedFeedback oFeedback(&oEmpty, m_poSimulation.get(), 200, 22);
    oFeedback.m_iBreakAwaySplit = 1;
    oFeedback.m_fn_vWrite();
    EXPECT_TRUE(m_fn_vecCyclistRows().empty());
    EXPECT_TRUE(m_fn_vecTexts(DYN_simulation_feedback_team_gene_i_text).empty());
    EXPECT_EQ(m_fn_vecTexts(DYN_simulation_feedback_race_gene_i_text), (std::vector<int>{5439, 5448}));
}

TEST(SimulationTime, RoundsToTheSecondAndCarries)
{
    // Half a second rounds up, a hair less down; the hours stop at 999.
    const std::pair<float, const char*> aoCases[] = {{3599.6f, "1h00'00''"}, {59.4f, "59''"},    {59.6f, "1'00''"},
                                                     {3723.0f, "1h02'03''"}, {0.0f, "0''"},      {10.5f, "11''"},
                                                     {10.49f, "10''"},       {3600005.0f, "999h00'05''"},
                                                     {3596405.0f, "999h00'05''"}, {3592805.0f, "998h00'05''"}};
    for (const auto& [fSeconds, szText] : aoCases)
        EXPECT_STREQ(fn_szFormatSimulationTime(fSeconds), szText) << fSeconds;
}

// ---- whole stages ----

// Libraries whose draws decide a stage differently at every seed.
std::map<std::string, std::string> fnStageBodies()
{
    // The map is returned by value, so a test can replace single entries without touching the next
    // caller's. Some sizes are constant, while scores, catches, groups and incidents are drawn,
    // which sends the seeds down different paths.
    return {
        {"BreakAway.NumCyclists", fnConstant(6.0f)},
        {"GoodCyclists", fnRandom(0.0f, 100.0f)},
        {"OtherCyclists", fnRandom(0.0f, 100.0f)},
        {"ProbaBase_Classic", fnRandom(0.0f, 1.0f)},
        {"ProbaBase_LessThan10Stages", fnRandom(0.0f, 1.0f)},
        {"ProbaBase_MoreThan10Stages", fnRandom(0.0f, 1.0f)},
        {"TeamateValue", fnRandom(50.0f, 80.0f)},
        {"TeamateWork_MoreThan10Stages", fnRandom(0.0f, 0.2f)},
        {"BreakAwaySplitProbability", fnConstant(0.5f)},
        {"MaxTimeFromWhichLeaderShirtCantBeTaken", fnConstant(600.0f)},
        {"Punchers.NumCyclists", fnConstant(4.0f)},
        {"Baroudeurs_CharacGapLessThan10", fnRandom(0.0f, 10.0f)},
        {"Leaders_CharacGapLessThan10", fnRandom(0.0f, 10.0f)},
        {"PuncherSuccessProba", fnRandom(0.0f, 1.0f)},
        {"Classification_Stage", fnRandom(0.0f, 20.0f)},
        {"Classification_Sprint_GapLessThan10", fnRandom(0.0f, 20.0f)},
        {"Classification_Sprint_GapMoreThan10", fnRandom(0.0f, 20.0f)},
        {"FractionInGrupetto", fnConstant(0.1f)},
        {"NumGroups", fnRandomInt(1, 4)},
        {"FractionInFirstGroup", fnConstant(0.5f)},
        {"MinScoreDifferenceToCreateNewSmallGroup", fnConstant(4.0f)},
        {"TimeDiffInterGroupSelector", fnRandomInt(1, 3)},
        {"TimeDiffGroupGroupSelector", fnRandomInt(1, 3)},
        {"TimeDiffGroupGroupInSec1", fnConstant(30.0f)},
        {"TimeDiffInterGroupInSec2", fnConstant(5.0f)},
        {"NumEvents", fnRandomInt(0, 3)},
        {"EventType", fnRandomInt(1, 2)},
        {"IsCyclistInjured", fnRandomInt(0, 1)},
        {"ProbaToWithdrawInTour", fnConstant(0.05f)},
    };
}

TEST_F(SimulatedStepsTest, EveryStarterStillInTheRaceFinishesOnceInEveryStage)
{
    std::vector<int> vecIDs;
    for (int iID = 1; iID <= 30; ++iID)
        vecIDs.push_back(iID);
    std::vector<int> vecRanks;
    // 7 and 30 have no common divisor, so the expression runs through the ranks 1 to 30 without a
    // repeat: 1, 8, 15, 22, 29, 6 and so on. Each rider gets a rank of his own, unrelated to his
    // place in the field.
    for (int i = 0; i < 30; ++i)
        vecRanks.push_back((i * 7) % 30 + 1);
    for (const int iStageID : {21, 22, 23, 24, 31})
        for (int iSeed = 1; iSeed <= 8; ++iSeed)
        {
            CRaceReports oReports;
            fn_poGetRandom()->m_fn_vSetSeed(iSeed);
            auto poSimulation = m_fn_poRun(iStageID, vecIDs, fnStageBodies(), vecRanks);
            EXPECT_EQ(oReports.m_fn_uiCount("Bon... on se retrouve pas"), 0u) << iStageID << " " << iSeed;
            EXPECT_EQ(oReports.m_fn_uiCount("Invalid random max"), 0u);
            // A multiset keeps repeats, so a rider recorded twice at the finish makes the
            // comparison fail just as a missing one does.
            std::multiset<int> setRecorded;
            const IRS2_CSprint* poFinish = m_poRace->m_fn_roGetSprintList().m_fn_poGetSprint(0);
            for (int k = 0; k < poFinish->m_fn_iGetNumCyclistRecorded(); ++k)
                setRecorded.insert(poFinish->m_fn_iGetCyclistID(k));
            std::multiset<int> setExpected;
            for (const auto& poCyclist : poSimulation->m_fn_roGetCyclists())
                if (!poCyclist->m_fn_bIsOutOfTheStage())
                    setExpected.insert(poCyclist->m_iID);
            EXPECT_EQ(setRecorded, setExpected) << iStageID << " " << iSeed;
            // Arrival times never decrease along the finish.
            for (int k = 1; k < poFinish->m_fn_iGetNumCyclistRecorded(); ++k)
                EXPECT_LE(poFinish->m_fn_iGetTime(k - 1), poFinish->m_fn_iGetTime(k));
        }
}

TEST_F(SimulatedStepsTest, AbsurdFormulaValuesTakeTheirSoundForms)
{
    std::vector<int> vecIDs;
    for (int iID = 8; iID < 28; ++iID)
        vecIDs.push_back(iID);
    std::map<std::string, std::string> mapBodies = fnStageBodies();
    mapBodies["BreakAway.NumCyclists"] = fnConstant(1e12f);
    mapBodies["Punchers.NumCyclists"] = fnConstant(-3.0f);
    mapBodies["FractionInGrupetto"] = fnConstant(7.0f);
    mapBodies["NumEvents"] = fnConstant(1e12f);
    // Punctures put nobody out of the stage, so the flood of incidents must still leave 20 riders
    // at the finish.
    mapBodies["EventType"] = fnConstant(1.0f);
    auto poSimulation = m_fn_poRun(22, vecIDs, mapBodies);
    // Everybody in the grupetto, at most ten incidents a rider.
    EXPECT_EQ(poSimulation->m_fn_poGroup("Grupetto")->m_fn_iGetNumCyclists() +
                  (poSimulation->m_fn_roGetOutcome().m_bBreakAwayCaught ? 0 : poSimulation->m_fn_poGroup("Echapp\xe9" "e")->m_fn_iGetNumCyclists()),
              20);
    EXPECT_EQ(m_oReports.m_fn_uiCount("too many incidents for the stage's riders"), 1u);
    EXPECT_EQ(m_oReports.m_fn_uiCount("Bon... on se retrouve pas"), 0u);
    EXPECT_EQ(m_oReports.m_fn_uiCount("Invalid random max"), 0u);
    EXPECT_EQ(m_poRace->m_fn_roGetSprintList().m_fn_poGetSprint(0)->m_fn_iGetNumCyclistRecorded(), 20);

    // A first group larger than the peloton.
    mapBodies = fnStageBodies();
    mapBodies["FractionInFirstGroup"] = fnConstant(-2.0f);
    mapBodies["NumGroups"] = fnConstant(5.0f);
    // Opened before the two runs so that one set of counts covers both the negative fraction and
    // the one far above 1.
    CRaceReports oReports;
    m_fn_poRun(22, vecIDs, mapBodies);
    mapBodies["FractionInFirstGroup"] = fnConstant(9.0f);
    m_fn_poRun(22, vecIDs, mapBodies);
    EXPECT_EQ(oReports.m_fn_uiCount("Bon... on se retrouve pas"), 0u);
    EXPECT_EQ(oReports.m_fn_uiCount("Invalid random max"), 0u);
    EXPECT_EQ(oReports.m_fn_uiCount("Le nombre de cyclistes"), 0u);
}

TEST_F(SimulatedStepsTest, DebugLogFollowsAWholeStage)
{
    std::vector<int> vecIDs;
    for (int iID = 1; iID <= 30; ++iID)
        vecIDs.push_back(iID);
    // The debug option is global, so it is switched off again right after the run; left on, it
    // would make later tests write logs as well.
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    m_fn_poRun(24, vecIDs, fnStageBodies());
    Basic_fnSetOption(Basic_eOption_Debug, 0);
    std::ifstream oFile("GamePlay/Log/Simu__Tour_of __Tests_12_Stage twelve.log", std::ios::binary);
    ASSERT_TRUE(oFile.good());
    std::stringstream oText;
    oText << oFile.rdbuf();
    for (const char* szLine : {"D\xe9termination de la liste des favoris de la course", "  * favoris de l'\xe9tape [0]: ",
                               "Cr\xe9" "ation des \xe9v\xe9nements annexes", "abandons de fatigue", " bons / ",
                               "Calcul de la probabilit\xe9 de rattrapper l'\xe9" "chapp\xe9" "e", "Cr\xe9" "ation du peloton",
                               "R\xe9solution des sprints interm\xe9" "diaires", "~ Nombre de grands groupes dans le peloton: ",
                               "Classement Final", "* retour sur Alder"})
        // The log file is UTF-8: each accent once, as one character.
        EXPECT_NE(oText.str().find(Plat_fnCp1252ToUtf8(szLine)), std::string::npos) << Plat_fnCp1252ToUtf8(szLine);
    // These two bytes are what the first byte of a UTF-8 accent turns into when the text is
    // encoded a second time. Their absence shows that the log was converted once.
    EXPECT_EQ(oText.str().find("\xc3\x83"), std::string::npos);
}

TEST_F(SimulatedStepsTest, EmptyRaceStatusTableGetsTheDefaultsAndTheStageRuns)
{
    DBS_CAccessor oStatus(&m_oGame.m_fn_roGetDatabase(), DYN_race_status_ID);
    oStatus.DeleteAllRows();
    oStatus.DeleteNow();
    // The default row can only be put to the test if the table really is empty, so the deletion is
    // checked before the stage runs.
    ASSERT_EQ(oStatus.GetNumRows(), 0);
    auto poSimulation = m_fn_poRun(22, {1, 2, 3, 4}, {});
    EXPECT_EQ(m_oReports.m_fn_uiCount("DYN_race_status non valide"), 1u);
    EXPECT_EQ(m_poRace->m_fn_roGetSprintList().m_fn_poGetSprint(0)->m_fn_iGetNumCyclistRecorded(), 4);
}

} // namespace

// ---- hostile stage data ----

// A stage length that is no number or beyond any road is reported once and bounded; a
// checkpoint beyond the range of a record's time is recorded at the end of the range, not
// past it.
TEST_F(SimulatedStepsTest, AHostileStageLengthOrCheckpointIsReportedAndBounded)
{
    DBS_CAccessor oLength(&m_oGame.m_fn_roGetDatabase(), STA_stage_gene_f_length);
    // One value for each way a length can be unusable: not a number, infinite, finite but absurdly
    // large, and negative.
    for (const float fLength : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3.0e38f, -5.0f})
    {
        CRaceReports oReports;
        oLength.fSet(EROW_Key, 22, fLength);
        auto poSimulation = m_fn_poRun(22, g_vecFiveTeams, {});
        EXPECT_EQ(oReports.m_fn_uiCount("STA_stage row 22, gene_f_length: "), 1u) << fLength;
        // A bad length that slipped through would spread into the riders' times, so the times are
        // checked as well as the report.
        for (const auto& poCyclist : poSimulation->m_fn_roGetCyclists())
            EXPECT_TRUE(std::isfinite(poCyclist->m_fStageTime)) << fLength;
    }

    // The loop leaves -5 in the stage's row, so the length is put right before the part about the
    // checkpoint.
    oLength.fSet(EROW_Key, 22, 200.0f);
    auto poSimulation = m_fn_poRun(22, g_vecFiveTeams, {{"Classification_FlatCheckpoint", fnCharac("SP")}});
    poSimulation->m_fn_vClearMarks();
    IRS2_CSprintList& roList = m_poRace->m_fn_roGetSprintList();
    roList = IRS2_CSprintList();
    roList.m_fn_vSetNumSprints(2);
    // A finite position whose recording value, distance times average speed, lies far beyond what
    // an int can hold.
    IRS2_CSprint* poFar = roList.m_fn_poSetSprint(0, 3.0e37f, 6);
    for (int k = 0; k < 3; ++k)
        poFar->m_fn_vSetBonusValue(IRS2_eClassificationKind_Points, k, 3.0f - static_cast<float>(k));
    // The second sprint is the finish, at 20000 for 200 km. The last entry is not ranked as a
    // checkpoint, so the far one must not be the last.
    roList.m_fn_poSetSprint(1, 20000.0f, 8);
    poSimulation->m_fn_vResolveCheckpoints(false);
    // The second record is read next, so there have to be at least two. Place 1 is the telling
    // one, because adding the place to a value already at the limit must not carry it past the
    // end.
    ASSERT_GT(poFar->m_fn_iGetNumCyclistRecorded(), 1);
    EXPECT_EQ(poFar->m_fn_iGetTime(1), std::numeric_limits<int>::max());
}
