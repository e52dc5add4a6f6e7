// The case-line simulators of time trials: rank classes, the rating formulas at their
// boundaries, the gap and energy tables by stage length and the team time trial's spread.
#include "RaceHarness.h"

#include "core/tools/Random.h"
#include "race/quicksim/TimeTrialSimulators.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// A generator whose float draws all stand at one fraction of their range.
class CFixedRandom : public CRandom
{
public:
    explicit CFixedRandom(float _fFraction) : m_fFraction(_fFraction) {}
    float m_fn_fGetFloatRange(float _fA, float _fB) override
    {
        // Accepts the bounds in either order, so fraction 0 stands at the lower one and fraction 1
        // at the upper one even for a range given as (5, -5).
        if (_fA > _fB)
            std::swap(_fA, _fB);
        return _fA + m_fFraction * (_fB - _fA);
    }

private:
    // Expected between 0 (bottom of the range) and 1 (top); a value outside would place the draws
    // outside the range.
    float m_fFraction;
};

// Riders whose characteristics the rating formulas read, with entries on them.
class CSimField
{
public:
    // Rider i gets ID i + 1, time trial 50 + i and mountain 70 - i. The two characteristics run in
    // opposite directions, so the two kinds of time trial must rank the same field in opposite
    // orders. The draw is 50 for all, which leaves the characteristics to decide.
    explicit CSimField(int _iCount)
    {
        for (int i = 0; i < _iCount; ++i)
        {
            // Riders live on the heap because the entries keep raw pointers to them: the vector
            // may move its elements as it grows, but the riders stay where they are.
            m_vecRiders.push_back(std::make_unique<IRS2_CNormalCyclist>());
            m_vecRiders.back()->m_fn_roGetIdentity().m_iID = i + 1;
            IRS2_SCyclistCharacs& roCharacs = m_vecRiders.back()->m_fn_roGetCharacs();
            roCharacs.m_fTimeTrial = 50.0f + static_cast<float>(i);
            roCharacs.m_fMountain = 70.0f - static_cast<float>(i);
            IRS2_CCheckpointCyclist oEntry;
            oEntry.m_poInRaceServerCyclist = m_vecRiders.back().get();
            oEntry.m_fDraw = 50.0f;
            m_vecEntries.push_back(oEntry);
        }
        // The simulators write through a bare pointer and a count, so the room for the results
        // must exist beforehand.
        m_vecResult.resize(m_vecEntries.size());
    }

    // Adds up the gaps in the result. Twelve riders give eleven gaps that count, since the
    // winner's is 0. The start value 0.0f keeps the sum a float.
    float m_fn_fSpread() const
    {
        return std::accumulate(m_vecResult.begin(), m_vecResult.end(), 0.0f,
                               [](float _fSum, const IRS2_CCheckpointCyclist& _roEntry) { return _fSum + _roEntry.m_fGap; });
    }

    std::vector<std::unique_ptr<IRS2_CNormalCyclist>> m_vecRiders;
    std::vector<IRS2_CCheckpointCyclist> m_vecEntries;
    std::vector<IRS2_CCheckpointCyclist> m_vecResult;
};

// Of 10 riders, 2 fall in class 0, 3 in class 1 and 5 in class 2; of 20 it is 4, 5 and 11, so
// class 1 does not simply double with the field. A lone rider is in class 0.
TEST(TimeTrialSimulators, RankClassesUseTheWidenedShares)
{
    const struct
    {
        int m_iCount;
        std::vector<int> m_vecClasses;
    } aoCases[] = {
        {10, {0, 0, 1, 1, 1, 2, 2, 2, 2, 2}},
        {20, {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {1, {0}},
    };
    for (const auto& roCase : aoCases)
        for (int i = 0; i < roCase.m_iCount; ++i)
            EXPECT_EQ(fn_iGetRankClass(i, roCase.m_iCount), roCase.m_vecClasses[i]) << roCase.m_iCount << " " << i;
}

// The lengths and draws stand on both sides of the formulas' steps, such as 9.9 and 10 km or draws
// 1.9 and 2.0, so a comparison that changes from < to <= shows up here.
TEST(TimeTrialSimulators, RatingFormulasAtTheirBounds)
{
    IRS2_CNormalCyclist oRider;
    IRS2_SCyclistCharacs& roCharacs = oRider.m_fn_roGetCharacs();
    roCharacs.m_fTimeTrial = 100.0f;
    roCharacs.m_fMountain = 80.0f;
    roCharacs.m_fAcceleration = 10.0f;
    roCharacs.m_fResistance = 20.0f;
    roCharacs.m_fEndurance = 40.0f;
    IRS2_CCheckpointCyclist oEntry;
    oEntry.m_poInRaceServerCyclist = &oRider;
    // At the bottom of its range the luck adds nothing, which leaves just the weight and the fixed
    // extras in the expected values.
    CFixedRandom oNoLuck(0.0f);
    const struct
    {
        float m_fLength;
        float m_fDraw;
        float m_fTimeTrial;
        float m_fMountain;
    } aoCases[] = {
        // 100 × weight + extra (time trial); 80 × weight + extra (mountain).
        {9.9f, 1.9f, 370.0f + 5.0f, 80.0f * 3.2f + 5.0f},
        {10.0f, 2.0f, 350.0f + 10.0f, 80.0f * 3.0f + 5.0f},
        {15.0f, 80.0f, 330.0f + 10.0f, 80.0f * 2.8f + 10.0f},
        {20.0f, 95.0f, 300.0f + 10.0f, 80.0f * 3.0f + 25.0f + 10.0f},
        {25.0f, 50.0f, 400.0f + 20.0f, 80.0f * 3.5f + 25.0f + 10.0f},
        {45.0f, -10.0f, 420.0f + 30.0f, 80.0f * 3.7f + 25.0f + 10.0f},
    };
    // For the 20 km row the time trial gives 100 × 3.0 + 10 = 310 and the mountain one 80 × 3.0 +
    // 25 + 10 = 275. The last row's draw of -10 lies below the other draws and still gets a
    // weight.
    for (const auto& roCase : aoCases)
    {
        EXPECT_FLOAT_EQ(fn_fRateTimeTrial(oEntry, roCase.m_fDraw, roCase.m_fLength, oNoLuck), roCase.m_fTimeTrial)
            << roCase.m_fLength;
        EXPECT_FLOAT_EQ(fn_fRateMountainTimeTrial(oEntry, roCase.m_fDraw, roCase.m_fLength, oNoLuck), roCase.m_fMountain)
            << roCase.m_fLength;
    }
    // Full luck adds 15 to a time trial and 5 to a mountain time trial.
    CFixedRandom oFullLuck(1.0f);
    // Draw 50 on 30 km has the same weights as the 25 km row above, so the difference from that
    // row is the luck alone: 435 against 420, and 320 against 315.
    EXPECT_FLOAT_EQ(fn_fRateTimeTrial(oEntry, 50.0f, 30.0f, oFullLuck), 400.0f + 20.0f + 15.0f);
    EXPECT_FLOAT_EQ(fn_fRateMountainTimeTrial(oEntry, 50.0f, 30.0f, oFullLuck), 280.0f + 35.0f + 5.0f);

    // Both places hold the same rider, so the team's score must be twice one rider's: for draw 2.0
    // it is 2 × (100 × 3.5 + 5) = 710, with the luck of 5 added per rider.
    IRS2_CCheckpointTeam oTeam;
    oTeam.m_iNumCyclists = 2;
    oTeam.m_aoCyclists[0] = oEntry;
    oTeam.m_aoCyclists[1] = oEntry;
    const std::pair<float, float> aoTeamCases[] = {{1.9f, 3.55f}, {2.0f, 3.5f}, {95.0f, 3.45f}, {98.0f, 3.4f}};
    for (const auto& [fDraw, fWeight] : aoTeamCases)
        EXPECT_FLOAT_EQ(fn_fRateTeamTimeTrial(oTeam, fDraw, 30.0f, oFullLuck), 2.0f * (100.0f * fWeight + 5.0f)) << fDraw;
    // The places still hold their riders; the count alone makes the team empty, and no luck is
    // added to its 0.
    oTeam.m_iNumCyclists = 0;
    EXPECT_FLOAT_EQ(fn_fRateTeamTimeTrial(oTeam, 50.0f, 30.0f, oFullLuck), 0.0f);
}

TEST(TimeTrialSimulators, GapsAndEnergiesFollowTheStageLength)
{
    // With every draw at the top of its range, a scaled spread is exactly the scale's top.
    CFixedRandom oTop(1.0f);
    // Under 10 km the flat time trial keeps its raw gaps: the eleven gaps of twelve riders add up
    // to 5 + 8 × 3 + 2 × 0.5 = 30 s. The other rows are scaled to a fixed top, which the 9 km
    // mountain row shares with the 14.9 km one although their energies differ.
    const struct
    {
        float m_fLength;
        bool m_bMountain;
        float m_fSpread;
        float m_fTopEnergy;
        float m_fRestEnergy;
    } aoCases[] = {
        {9.9f, false, 5.0f + 8 * 3.0f + 2 * 0.5f, 2.0f, 1.5f},
        {10.0f, false, 240.0f, 3.5f, 3.0f},
        {25.0f, false, 540.0f, 3.5f, 3.0f},
        {44.9f, false, 540.0f, 3.5f, 3.0f},
        {45.0f, false, 720.0f, 5.0f, 4.5f},
        {14.9f, true, 420.0f, 4.0f, 3.5f},
        {15.0f, true, 540.0f, 4.0f, 3.5f},
        {20.0f, true, 600.0f, 4.0f, 3.5f},
        {9.0f, true, 420.0f, 3.0f, 2.5f},
    };
    for (const auto& roCase : aoCases)
    {
        CSimField oField(12);
        // The stage only points to the generator, so oTop has to outlive it.
        const IRS2_SQuickStage oStage{1, roCase.m_fLength, &oTop};
        if (roCase.m_bMountain)
            IRS2_fnSimulateMountainTimeTrial(oStage, oField.m_vecEntries.data(), oField.m_vecResult.data(), 12);
        else
            IRS2_fnSimulateTimeTrial(oStage, oField.m_vecEntries.data(), oField.m_vecResult.data(), 12);
        // Rescaling and adding floats rounds a little, hence a tolerance instead of an exact
        // match.
        EXPECT_NEAR(oField.m_fn_fSpread(), roCase.m_fSpread, 1e-3f) << roCase.m_fLength;
        EXPECT_FLOAT_EQ(oField.m_vecResult[0].m_fGap, 0.0f);
        EXPECT_FLOAT_EQ(oField.m_vecResult[0].m_fEnergy, roCase.m_fTopEnergy) << roCase.m_fLength;
        // Places 0 and 11 stand for the two ends of the ranking; the last rider's energy is 0.5
        // below the winner's in each row.
        EXPECT_FLOAT_EQ(oField.m_vecResult[11].m_fEnergy, roCase.m_fRestEnergy) << roCase.m_fLength;
    }
}

TEST(TimeTrialSimulators, RidersAreRankedByScore)
{
    // With equal draws for all riders, luck cannot change the order the characteristics give.
    CFixedRandom oTop(1.0f);
    CSimField oField(5);
    const IRS2_SQuickStage oStage{1, 30.0f, &oTop};
    IRS2_fnSimulateTimeTrial(oStage, oField.m_vecEntries.data(), oField.m_vecResult.data(), 5);
    // The best time-triallist (the last rider) wins; the mountain formula favours the first.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(oField.m_vecResult[i].m_poInRaceServerCyclist->m_fn_iGetID(), 5 - i);
    // The second simulation starts from the same entries, which works because the first one wrote
    // to the result array and left its input alone.
    IRS2_fnSimulateMountainTimeTrial(oStage, oField.m_vecEntries.data(), oField.m_vecResult.data(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(oField.m_vecResult[i].m_poInRaceServerCyclist->m_fn_iGetID(), i + 1);
    // The input stays as it was.
    EXPECT_EQ(oField.m_vecEntries[0].m_poInRaceServerCyclist->m_fn_iGetID(), 1);
    // The score is worked out on the copies in the result, so the entry given in still has its
    // initial 0.
    EXPECT_FLOAT_EQ(oField.m_vecEntries[0].m_fScore, 0.0f);
}

TEST(TimeTrialSimulators, SpreadsOfTheRealGenerator)
{
    // One generator serves all 50 rounds, so later rounds go on with new draws instead of
    // repeating the first.
    CRandomUnique oRandom(7);
    for (int iRun = 0; iRun < 50; ++iRun)
    {
        // Ten riders on 30 km: the spread is rescaled to 420..540 s.
        CSimField oField(10);
        IRS2_fnSimulateTimeTrial({1, 30.0f, &oRandom}, oField.m_vecEntries.data(), oField.m_vecResult.data(), 10);
        // The small tolerance covers rounding when the gaps are rescaled and added.
        EXPECT_GE(oField.m_fn_fSpread(), 420.0f - 1e-3f);
        EXPECT_LE(oField.m_fn_fSpread(), 540.0f + 1e-3f);

        // A single rider keeps gap 0 and a top energy.
        CSimField oAlone(1);
        // One rider has no gap to spread, so this covers a rescaling whose sum is 0.
        IRS2_fnSimulateTimeTrial({1, 30.0f, &oRandom}, oAlone.m_vecEntries.data(), oAlone.m_vecResult.data(), 1);
        EXPECT_FLOAT_EQ(oAlone.m_vecResult[0].m_fGap, 0.0f);
        EXPECT_GE(oAlone.m_vecResult[0].m_fEnergy, 2.5f);
        EXPECT_LE(oAlone.m_vecResult[0].m_fEnergy, 3.5f);

        // A 60 km team time trial: 60 s for the second team, 45 s for teams 3 to 5, then 25 s,
        // never rescaled; every rider draws the energy of his team's class.
        CSimField oRiders(8);
        IRS2_CCheckpointTeam aoTeams[8];
        IRS2_CCheckpointTeam aoRanked[8];
        // One rider per team makes the ranking depend on a single rider's rating, and the equal
        // team draws give no team an edge.
        for (int t = 0; t < 8; ++t)
        {
            aoTeams[t].m_iNumCyclists = 1;
            aoTeams[t].m_aoCyclists[0] = oRiders.m_vecEntries[t];
            aoTeams[t].m_fTeamDraw = 50.0f;
        }
        IRS2_fnSimulateTeamTimeTrial({1, 60.0f, &oRandom}, aoTeams, aoRanked, 8);
        const float afMaxGaps[8] = {0.0f, 60.0f, 45.0f, 45.0f, 45.0f, 25.0f, 25.0f, 25.0f};
        for (int t = 0; t < 8; ++t)
        {
            // The gaps are drawn, so only their limits can be checked. Of eight teams the first
            // two belong to the top energy class, hence at least 4, and the others get at least 3.
            // The gap is held by the team, so the rider's own stays 0.
            EXPECT_GE(aoRanked[t].m_fTeamGap, 0.0f);
            EXPECT_LE(aoRanked[t].m_fTeamGap, afMaxGaps[t]) << t;
            EXPECT_GE(aoRanked[t].m_aoCyclists[0].m_fEnergy, t < 2 ? 4.0f : 3.0f) << t;
            EXPECT_FLOAT_EQ(aoRanked[t].m_aoCyclists[0].m_fGap, 0.0f);
        }
        EXPECT_GE(aoRanked[0].m_fTeamScore, aoRanked[7].m_fTeamScore);
    }
}

TEST(TimeTrialSimulators, UnknownCriterionIsReported)
{
    CRaceReports oReports;
    CFixedRandom oTop(1.0f);
    CSimField oField(3);
    // 21 is no criterion the function knows: it returns 0 and reports the number.
    EXPECT_EQ(fn_iRateAndSortSimCyclists(oField.m_vecEntries.data(), 3, 30.0f, 21, oTop), 0);
    EXPECT_EQ(oReports.m_fn_uiCount("uncoded criterion 21"), 1u);
    IRS2_CCheckpointTeam oTeam;
    // A score the rating would not give by itself, so finding it unchanged shows that an unknown
    // criterion leaves the team alone.
    oTeam.m_fTeamScore = -1.0f;
    fn_vRateAndSortSimTeams(&oTeam, 1, 30.0f, 19, oTop);
    EXPECT_FLOAT_EQ(oTeam.m_fTeamScore, -1.0f);
}

} // namespace
