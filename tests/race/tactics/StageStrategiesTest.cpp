// A stage race's set-up before each stage: the stages to come, the train return, the ranks of
// the stage ratings and the leader types the assignment table gives, on stage races of 3, 10,
// 21 and 40 stages with their classifications.
#include "TacticsTestSupport.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "core/tools/Random.h"
#include "manager/base/GameManager_Common.h"
#include "race/server/kinds/NormalRace.h"
#include "race/common/SplineInfo.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/tactics/strategy/StageCriteria.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int NUM_RIDERS = 160;
constexpr int NUM_TEAMS = 16;
// The fixture's races: their first stage's key is race * 100 + 1, stages numbered on.
constexpr int RACE_OF_3 = 20;
constexpr int RACE_OF_10 = 21;
constexpr int RACE_OF_21 = 22;
constexpr int RACE_OF_40 = 23;

int fnStage(int _iRace, int _iNumber)
{
    return _iRace * 100 + _iNumber;
}

int fnBit(int _eType)
{
    return 1 << _eType;
}

// The riders' categories and yesterday's efforts as the fixture's rider table holds them.
int fnCategory(int _iRider)
{
    return _iRider % 7 + 1;
}
bool fnSpentYesterday(int _iRider)
{
    return _iRider % 13 == 5;
}

// One stage of a fixture race: 160 riders (ids 100...) in 16 teams (rider i rides for team
// i % 16, whose row key is i % 16 + 1), characteristics drawn from a seed, the race's
// classifications read as the race set-up reads them. Riders of categories 4 to 6 recover
// fully: they are still no domestiques.
class CStageField
{
public:
    CStageField(int _iStageID, int _iSeed, float _fLength = 12000.0f)
        : m_oGame("stage_races"), m_oCourse(fnBuildCourse(fnTestRoute(_fLength)))
    {
        CRandom_fnSetRunSeed(static_cast<std::uint32_t>(_iSeed));
        m_poRace = std::make_unique<CTacticsRace>(fnRaceArguments(_iStageID, m_oCourse), &m_oManager, &m_oTeams);
        m_oManager.m_fn_vPopulate(m_poRace.get(), NUM_RIDERS);
        for (int t = 0; t < NUM_TEAMS; ++t)
            m_oTeams.m_fn_poGetTeam(t)->m_fn_vSetRowKey(t + 1);
        CRandomUnique oDraws(_iSeed);
        for (int i = 0; i < NUM_RIDERS; ++i)
        {
            IRS2_CNormalCyclist& roRider = m_fn_roRider(i);
            IRS2_CTeam* poTeam = m_oTeams.m_fn_poGetTeam(i % NUM_TEAMS);
            poTeam->m_fn_vAddCyclist(&roRider);
            poTeam->m_fn_vSetCyclist(i / NUM_TEAMS, &roRider);
            roRider.m_fn_vSetTeam(poTeam);
            IRS2_SCyclistCharacs& c = roRider.m_fn_roGetCharacs();
            for (float* pfValue : {&c.m_fRawMountainCopy, &c.m_fPlain, &c.m_fMountain, &c.m_fDownhill, &c.m_fSprint,
                                   &c.m_fAcceleration, &c.m_fHill, &c.m_fCobble, &c.m_fBaroudeur, &c.m_fTimeTrial,
                                   &c.m_fRecuperation, &c.m_fEndurance, &c.m_fResistance})
                *pfValue = oDraws.m_fn_fGetFloatRange(45.0f, 85.0f);
            if (fnCategory(i) >= 4 && fnCategory(i) <= 6)
                c.m_fRecuperation = 100.0f;
            roRider.m_fn_vReadRaceClassification();
        }
        m_oTeams.m_fn_vBuildValidTeams();
        m_poStrategy = std::make_unique<IRS2_CNormalStrategy>(*m_poRace);
    }
    ~CStageField() { CRandom_fnClearRunSeed(); }

    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return m_oManager.m_fn_roRider(_iIndex); }
    IRS2_CTeam& m_fn_roTeam(int _iIndex) { return *m_oTeams.m_fn_poGetTeam(_iIndex); }
    int m_fn_iMask(int _iRider) { return m_fn_roRider(_iRider).m_fn_iGetLeaderTypeMask(); }
    // The riders of a team holding a type.
    int m_fn_iCount(int _iTeam, int _eType)
    {
        int n = 0;
        for (int i = _iTeam; i < NUM_RIDERS; i += NUM_TEAMS)
            n += (m_fn_iMask(i) & fnBit(_eType)) != 0;
        return n;
    }

    CFixtureGame m_oGame;
    CTestCourse m_oCourse;
    CTestCyclistManager m_oManager;
    IRS2_CTeamManager m_oTeams;
    std::unique_ptr<CTacticsRace> m_poRace;
    std::unique_ptr<IRS2_CNormalStrategy> m_poStrategy;
};

struct SRemainingCase
{
    int m_iStageID;
    std::vector<int> m_vecKinds;
    std::vector<int> m_vecReliefs;
    int m_iNumStages;
    int m_iLateRace;
};

} // namespace

// The stages to come are read in calendar order from this one on, whatever the table's order,
// with the race's length and whether the stage lies in its last third.
TEST(StageStrategies, TheStagesToComeAreReadInCalendarOrderFromThisOneOn)
{
    const SRemainingCase aoCases[] = {
        {fnStage(RACE_OF_3, 2), {1, 1}, {2, 4}, 3, 1}, // 2 / 3 lies past 0.66
        {fnStage(RACE_OF_3, 3), {1}, {4}, 3, 1},
        // The ten-day race is listed last stage first.
        {fnStage(RACE_OF_10, 1), {2, 1, 1, 1, 1, 1, 3, 1, 1, 1}, {1, 1, 2, 1, 4, 4, 1, 2, 4, 1}, 10, 0},
        {fnStage(RACE_OF_10, 6), {1, 3, 1, 1, 1}, {4, 1, 2, 4, 1}, 10, 0},
        {fnStage(RACE_OF_10, 7), {3, 1, 1, 1}, {1, 2, 4, 1}, 10, 1},
        {fnStage(RACE_OF_21, 21), {1}, {1}, 21, 1},
    };
    for (const SRemainingCase& roCase : aoCases)
    {
        CRaceReports oReports;
        CStageField oField(roCase.m_iStageID, 1);
        oField.m_poStrategy->m_fn_vComputeStageStrategies();
        const IRS2_CAbstractRace& roRace = *oField.m_poRace;
        std::vector<int> vecKinds;
        std::vector<int> vecReliefs;
        for (int i = 0; i < roRace.m_fn_iGetNumNextStages(); ++i)
        {
            vecKinds.push_back(roRace.m_fn_iGetNextStageKind(i));
            vecReliefs.push_back(roRace.m_fn_iGetNextStageRelief(i));
        }
        EXPECT_EQ(vecKinds, roCase.m_vecKinds) << roCase.m_iStageID;
        EXPECT_EQ(vecReliefs, roCase.m_vecReliefs) << roCase.m_iStageID;
        EXPECT_EQ(roRace.m_fn_iGetNumStages(), roCase.m_iNumStages) << roCase.m_iStageID;
        EXPECT_EQ(roRace.m_fn_iGetLateRace(), roCase.m_iLateRace) << roCase.m_iStageID;
        EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u) << roCase.m_iStageID;
    }
}

// A custom tour longer than the race looks ahead keeps the nearest stages, says so, and writes
// nothing past its tables; its riders are all given their types.
TEST(StageStrategies, AFortyStageTourLooksThirtyStagesAhead)
{
    struct SCase
    {
        int m_iNumber;
        int m_iReports;
    } const aoCases[] = {{1, 1}, {5, 1}, {11, 0}};
    for (const SCase& roCase : aoCases)
    {
        CRaceReports oReports;
        CStageField oField(fnStage(RACE_OF_40, roCase.m_iNumber), 2);
        oField.m_poStrategy->m_fn_vComputeStageStrategies();
        const IRS2_CAbstractRace& roRace = *oField.m_poRace;
        ASSERT_EQ(roRace.m_fn_iGetNumNextStages(), IRS2_CAbstractRace::s_iMaxNextStages) << roCase.m_iNumber;
        EXPECT_EQ(oReports.m_fn_uiCountLogged("stages to come: only the next 30 are looked at"), static_cast<std::size_t>(roCase.m_iReports))
            << roCase.m_iNumber;
        EXPECT_EQ(oReports.m_fn_uiCountAll(), static_cast<std::size_t>(roCase.m_iReports)) << roCase.m_iNumber;
        // The tour's reliefs run flat, hill, mountain; its 31st stage is a time trial.
        const int aiReliefs[] = {1, 2, 4};
        for (int i = 0; i < IRS2_CAbstractRace::s_iMaxNextStages; ++i)
        {
            const int iNumber = roCase.m_iNumber + i;
            EXPECT_EQ(roRace.m_fn_iGetNextStageRelief(i), aiReliefs[(iNumber - 1) % 3]) << iNumber;
            EXPECT_EQ(roRace.m_fn_iGetNextStageKind(i), iNumber == 31 ? 2 : 1) << iNumber;
        }
        for (int i = 0; i < NUM_RIDERS; ++i)
            EXPECT_NE(oField.m_fn_iMask(i), 0) << i;
    }
}

// Over every stage of the 3-, 10- and 21-stage races, each with a field of its own, the leader
// types keep the rules a team lives by.
TEST(StageStrategies, EveryStageGivesLeaderTypesByTheTeamRules)
{
    const int TYPES_BEFORE_AEQU = (fnBit(eRaceLeaderType_AEQU) - 1) & ~(fnBit(eRaceLeaderType_RDEO) | fnBit(eRaceLeaderType_RABO));
    const int EXCLUDED_BY_LDEO = fnBit(eRaceLeaderType_LCO1) | fnBit(eRaceLeaderType_LCO2) | fnBit(eRaceLeaderType_CAMG)
                                 | fnBit(eRaceLeaderType_AELI) | fnBit(eRaceLeaderType_AMAR);
    const int ETPI_COMPANIONS = fnBit(eRaceLeaderType_SDEO) | fnBit(eRaceLeaderType_ETSP) | fnBit(eRaceLeaderType_CAPT);
    struct SLimit
    {
        int m_eType;
        int m_iMax;
    } const aoLimits[] = {{eRaceLeaderType_SDEO, 1}, {eRaceLeaderType_PDEO, 1}, {eRaceLeaderType_ETSP, 1},
                          {eRaceLeaderType_CAMG, 1}, {eRaceLeaderType_CAPT, 1}, {eRaceLeaderType_AELI, 2},
                          {eRaceLeaderType_AMAR, 3}, {eRaceLeaderType_ETPI, 1}};
    int iNumLTEM = 0;
    int iNumETPI = 0;
    for (const int iRace : {RACE_OF_3, RACE_OF_10, RACE_OF_21})
    {
        const int iNumStages = iRace == RACE_OF_3 ? 3 : iRace == RACE_OF_10 ? 10 : 21;
        for (int iNumber = 1; iNumber <= iNumStages; ++iNumber)
        {
            {
                // Each stage its own seed, so the stages draw different fields.
                const int iSeed = iRace * 100 + iNumber;
                CStageField oField(fnStage(iRace, iNumber), iSeed);
                oField.m_poStrategy->m_fn_vComputeStageStrategies();
                const std::string strWhere = "race " + std::to_string(iRace) + " stage " + std::to_string(iNumber)
                                             + " seed " + std::to_string(iSeed);

                // LTEM: never on the first stage; later, the rider of the best race-leader value.
                float fBest = -1.0f;
                int iBest = -1;
                std::vector<int> vecLTEM;
                for (int i = 0; i < NUM_RIDERS; ++i)
                {
                    const float fValue = oField.m_poStrategy->m_fn_fGetStageRating(eStageRating_RaceLeader, &oField.m_fn_roRider(i));
                    if (fValue > fBest || (fValue == fBest && i > iBest))
                    {
                        fBest = fValue;
                        iBest = i;
                    }
                    if (oField.m_fn_iMask(i) & fnBit(eRaceLeaderType_LTEM))
                        vecLTEM.push_back(i);
                }
                if (iNumber == 1)
                {
                    EXPECT_TRUE(vecLTEM.empty()) << strWhere;
                }
                else
                {
                    EXPECT_EQ(vecLTEM, std::vector<int>{iBest}) << strWhere;
                }
                iNumLTEM += static_cast<int>(vecLTEM.size());

                for (int i = 0; i < NUM_RIDERS; ++i)
                {
                    const int iMask = oField.m_fn_iMask(i);
                    // Everyone has a type, nobody none; the teammate type exactly for those
                    // the rows before it left without one.
                    EXPECT_NE(iMask, 0) << strWhere << " rider " << i;
                    EXPECT_EQ(iMask & fnBit(eRaceLeaderType_None), 0) << strWhere << " rider " << i;
                    EXPECT_EQ((iMask & fnBit(eRaceLeaderType_AEQU)) != 0, (iMask & TYPES_BEFORE_AEQU) == 0)
                        << strWhere << " rider " << i;
                    if (fnCategory(i) >= 4 && fnCategory(i) <= 6)
                    {
                        EXPECT_EQ(iMask & (fnBit(eRaceLeaderType_RDEO) | fnBit(eRaceLeaderType_RABO)), 0)
                            << strWhere << " rider " << i;
                    }
                    if (fnSpentYesterday(i))
                    {
                        EXPECT_EQ(iMask & fnBit(eRaceLeaderType_AMAR), 0) << strWhere << " rider " << i;
                    }
                }
                for (int t = 0; t < NUM_TEAMS; ++t)
                {
                    int iTeamMask = 0;
                    for (int i = t; i < NUM_RIDERS; i += NUM_TEAMS)
                        iTeamMask |= oField.m_fn_iMask(i);
                    EXPECT_EQ(oField.m_fn_roTeam(t).m_fn_iGetLeaderTypeMask(), iTeamMask) << strWhere << " team " << t;
                    if (iTeamMask & fnBit(eRaceLeaderType_LDEO))
                    {
                        EXPECT_EQ(iTeamMask & EXCLUDED_BY_LDEO, 0) << strWhere << " team " << t;
                    }
                    if (iTeamMask & fnBit(eRaceLeaderType_ETPI))
                    {
                        EXPECT_NE(iTeamMask & ETPI_COMPANIONS, 0) << strWhere << " team " << t;
                    }
                    for (const SLimit& roLimit : aoLimits)
                        EXPECT_LE(oField.m_fn_iCount(t, roLimit.m_eType), roLimit.m_iMax)
                            << strWhere << " team " << t << " type " << roLimit.m_eType;
                    iNumETPI += oField.m_fn_iCount(t, eRaceLeaderType_ETPI);
                }
            }
        }
    }
    // The cases above are not empty: the later stages name their team leaders, and flat stages
    // their sprinters' helpers.
    EXPECT_EQ(iNumLTEM, 2 + 9 + 20);
    EXPECT_GT(iNumETPI, 0);
}

// Past half of the race a team may give its train return up, the more readily the flatter the
// stage; the window itself opens with 40 to 55 % of the road left and the comeback distance
// leaves 30 % of it.
TEST(StageStrategies, LateInTheRaceTheTrainReturnIsGivenUpByTerrain)
{
    struct SCase
    {
        int m_iStageID;
        double m_dShare;
        double m_dTolerance;
    } const aoCases[] = {
        {fnStage(RACE_OF_10, 5), 0.0, 0.0},          // mountain, half of the race: never
        {fnStage(RACE_OF_10, 6), 1.0 / 8.0, 0.01},   // mountain at 0.6
        {fnStage(RACE_OF_10, 8), 1.0 / 4.0, 0.015},  // hill at 0.8
        {fnStage(RACE_OF_10, 7), 1.0 / 3.0, 0.015},  // flat (a team time trial) at 0.7
    };
    constexpr int NUM_DRAWS = 8000;
    for (const SCase& roCase : aoCases)
    {
        CStageField oField(roCase.m_iStageID, 4);
        oField.m_poStrategy->m_fn_vComputeStageStrategies();
        IRS2_CAbstractRace& roRace = *oField.m_poRace;
        const SplineInfo& roZones = *roRace.m_fn_poGetZoneTable();
        const float A = roZones.m_fn_fGetRemainingZoneLength(IRS2_CSplineActor::m_fn_fGetStartOfRacePosition(), 3);
        const float B = roZones.m_fn_fGetRemainingZoneLength(IRS2_CSplineActor::m_fn_fGetEndOfRacePosition(), 3);
        ASSERT_GT(A - B, 10000.0f);
        int iGivenUp = 0;
        for (int i = 0; i < NUM_DRAWS; ++i)
        {
            oField.m_poStrategy->m_fn_vSetStageTrainReturn();
            iGivenUp += roRace.m_fn_iGetProperty(ePropertyType_NoTrainReturn);
            const float fStart = roRace.m_fn_fGetProperty(ePropertyType_StartTrainReturn);
            const float fEnd = roRace.m_fn_fGetProperty(ePropertyType_EndTrainReturn);
            ASSERT_GE(fStart, B + 0.4f * (A - B) - 0.01f);
            ASSERT_LE(fStart, B + 0.55f * (A - B) + 0.01f);
            ASSERT_GE(fEnd, B - 0.05f * (A - B) - 0.01f);
            ASSERT_LE(fEnd, B + 0.15f * (A - B) + 0.01f);
        }
        EXPECT_NEAR(static_cast<double>(iGivenUp) / NUM_DRAWS, roCase.m_dShare, roCase.m_dTolerance) << roCase.m_iStageID;
        EXPECT_FLOAT_EQ(roRace.m_fn_fGetProperty(ePropertyType_DistanceToComeBack), B + 0.7f * (A - B));
    }
}

// The domestique rating: the category first, the recovery only within it; the float 0.01
// keeps a rider of categories 4 to 6 below 0 even at full recovery.
TEST(StageStrategies, ADomestiqueIsRatedByHisCategoryThenHisRecovery)
{
    CStageField oField(fnStage(RACE_OF_3, 2), 5);
    struct SCase
    {
        int m_iRider; // category rider % 7 + 1
        float m_fRecuperation;
        float m_fMin;
        float m_fMax;
    } const aoCases[] = {
        {0, 100.0f, 100.99f, 101.0f}, {0, 0.0f, 100.0f, 100.0f}, {1, 50.0f, 90.49f, 90.5f}, {2, 50.0f, 70.49f, 70.5f},
        {6, 30.0f, 60.29f, 60.3f},    {3, 100.0f, -0.01f, -1e-9f}, {4, 100.0f, -0.01f, -1e-9f}, {5, 100.0f, -0.01f, -1e-9f},
        {3, 0.0f, -1.0f, -1.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        IRS2_CNormalCyclist& roRider = oField.m_fn_roRider(roCase.m_iRider);
        roRider.m_fn_roGetCharacs().m_fRecuperation = roCase.m_fRecuperation;
        const float fValue = oField.m_poStrategy->m_fn_fGetStageRating(eStageRating_Domestique, &roRider);
        EXPECT_GE(fValue, roCase.m_fMin) << roCase.m_iRider << " " << roCase.m_fRecuperation;
        EXPECT_LE(fValue, roCase.m_fMax) << roCase.m_iRider << " " << roCase.m_fRecuperation;
    }
    // A rider the rider table does not hold has no category.
    oField.m_oManager.m_fn_roRider(7).m_fn_roGetIdentity().m_iID = 99999;
    oField.m_fn_roRider(7).m_fn_roGetCharacs().m_fRecuperation = 40.0f;
    EXPECT_NEAR(oField.m_poStrategy->m_fn_fGetStageRating(eStageRating_Domestique, &oField.m_fn_roRider(7)), 0.4f, 1e-5f);
}

// Ranks: the highest value first, equal values the higher manager index first; in a team the
// same order among its riders.
TEST(StageStrategies, EqualValuesRankTheHigherManagerIndexFirst)
{
    CStageField oField(fnStage(RACE_OF_3, 1), 6);
    for (int i = 0; i < NUM_RIDERS; ++i)
    {
        IRS2_SCyclistCharacs& c = oField.m_fn_roRider(i).m_fn_roGetCharacs();
        c.m_fSprint = i < 10 ? 80.0f : 60.0f; // ten sprinters, then a tie
        c.m_fEndurance = 60.0f;
    }
    float afValues[IRS2_CNormalStrategy::s_iMaxStageRiders];
    int aiRanks[IRS2_CNormalStrategy::s_iMaxStageRiders];
    oField.m_poStrategy->m_fn_vRankRidersInRace(eStageRating_Sprinter, afValues, aiRanks);
    for (int i = 0; i < NUM_RIDERS; ++i)
    {
        const int iExpected = i < 10 ? 9 - i : 10 + (NUM_RIDERS - 1 - i);
        EXPECT_EQ(aiRanks[i], iExpected) << i;
        EXPECT_FLOAT_EQ(afValues[i], i < 10 ? 75.0f : 60.0f) << i;
    }
    // Team 3 holds riders 3, 19, 35 ...: the sprinter 3 first, then the others from the last.
    oField.m_poStrategy->m_fn_vRankRidersInTeams(eStageRating_Sprinter, afValues, aiRanks);
    EXPECT_EQ(aiRanks[3], 0);
    EXPECT_EQ(aiRanks[NUM_RIDERS - NUM_TEAMS + 3], 1);
    EXPECT_EQ(aiRanks[19], 9);
}

// The feeding zones of the stage before weigh yesterday's effort: a bad count is reported and
// counts as none, and the set-up goes on.
TEST(StageStrategies, ABadFeedingCountIsReportedAndCountsAsNone)
{
    CRaceReports oReports;
    CStageField oField(fnStage(RACE_OF_10, 10), 7);
    oField.m_poStrategy->m_fn_vComputeStageStrategies();
    EXPECT_EQ(oReports.m_fn_uiCount("bad number of ravitos"), 1u);
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 1u);
    for (int i = 0; i < NUM_RIDERS; ++i)
        EXPECT_NE(oField.m_fn_iMask(i), 0) << i;
}

// After the types: the race's categories, the best leader's time and the weights the teams
// share their domestiques by, on the flat and in the mountains.
TEST(StageStrategies, TheLeadersTimeAndTheWeightsFollowTheTypes)
{
    struct SCase
    {
        int m_iStageID;
        float m_fSprinterWeight;
        float m_fPuncherWeight;
        float m_fCaptainWeight;
    } const aoCases[] = {
        {fnStage(RACE_OF_3, 1), 9.0f, 0.0f, 2.0f},
        {fnStage(RACE_OF_3, 2), 0.0f, 7.0f, 1.0f},
        {fnStage(RACE_OF_3, 3), 0.0f, 0.0f, 1.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        CStageField oField(roCase.m_iStageID, 8);
        oField.m_poStrategy->m_fn_vComputeStageStrategies();
        IRS2_CAbstractRace& roRace = *oField.m_poRace;
        const int iLeaders = roRace.m_fn_iGetProperty(ePropertyType_LeadersBitField);
        EXPECT_EQ(iLeaders, fnBit(eRaceLeaderType_LDEO) | fnBit(eRaceLeaderType_PDEO) | fnBit(eRaceLeaderType_LCO1)
                                | fnBit(eRaceLeaderType_LCO2) | fnBit(eRaceLeaderType_LACF) | fnBit(eRaceLeaderType_LELI));
        float fBest = 3.4028235e38f;
        for (int i = 0; i < NUM_RIDERS; ++i)
            if (oField.m_fn_iMask(i) & iLeaders)
                fBest = std::min(fBest, oField.m_fn_roRider(i).m_fn_roGetClassification().m_fn_pfGet(1)->m_fValue);
        EXPECT_LT(fBest, 3.4028235e38f);
        EXPECT_EQ(roRace.m_fn_fGetProperty(ePropertyType_BestLeaderTime), fBest) << roCase.m_iStageID;
        const IRS2_SLeaderFinder& roFinder = oField.m_poStrategy->m_fn_roGetLeaderFinder();
        EXPECT_EQ(roFinder.m_afWeight[eRaceLeaderType_LDEO], 25.0f);
        EXPECT_EQ(roFinder.m_afWeight[eRaceLeaderType_SDEO], roCase.m_fSprinterWeight) << roCase.m_iStageID;
        EXPECT_EQ(roFinder.m_afWeight[eRaceLeaderType_PDEO], roCase.m_fPuncherWeight) << roCase.m_iStageID;
        EXPECT_EQ(roFinder.m_afWeight[eRaceLeaderType_CAPT], roCase.m_fCaptainWeight) << roCase.m_iStageID;
        EXPECT_EQ(roFinder.m_afWeight[eRaceLeaderType_LELI], 0.0f);
        // The one-day finder finds nobody in a stage race.
        EXPECT_EQ(oField.m_poStrategy->m_fn_eGetLeaderType(&oField.m_fn_roRider(0)), eLeaderType_None);
    }
}

// The helpers lead only with a team leader beside them and in their share of the stage: AELI
// early and late, LELI late in the hills, not on the flat.
TEST(StageStrategies, HelpersLeadInTheirShareOfTheStage)
{
    const int iWithLeader = fnBit(eRaceLeaderType_LDEO);
    struct SCase
    {
        int m_iStageID;
        int m_eType;
        float m_fProgress;
        bool m_bLeads;
    } const aoCases[] = {
        {fnStage(RACE_OF_3, 2), eRaceLeaderType_AELI, 0.2f, true},
        {fnStage(RACE_OF_3, 2), eRaceLeaderType_AELI, 0.6f, false},
        {fnStage(RACE_OF_3, 2), eRaceLeaderType_AELI, 0.9f, true},
        {fnStage(RACE_OF_3, 2), eRaceLeaderType_AMAR, 0.2f, false},
        {fnStage(RACE_OF_3, 2), eRaceLeaderType_AMAR, 0.5f, true},
        {fnStage(RACE_OF_3, 2), eRaceLeaderType_LELI, 0.5f, false},
        {fnStage(RACE_OF_3, 2), eRaceLeaderType_LELI, 0.7f, true},
        {fnStage(RACE_OF_3, 1), eRaceLeaderType_LELI, 0.7f, false},
        {fnStage(RACE_OF_3, 1), eRaceLeaderType_RDEO, 0.1f, true},
    };
    std::unique_ptr<CStageField> poField;
    for (const SCase& roCase : aoCases)
    {
        // The tables are the last set-up's: a field for each stage in turn.
        if (!poField || poField->m_poRace->m_fn_iGetStageID() != roCase.m_iStageID)
        {
            poField.reset();
            poField = std::make_unique<CStageField>(roCase.m_iStageID, 9);
            poField->m_poStrategy->m_fn_vComputeStageStrategies();
        }
        EXPECT_EQ(IRS2_fnCheckLeaderTypeProgressWindow(fnBit(roCase.m_eType), iWithLeader, roCase.m_fProgress, eRaceLeaderType_Number),
                  roCase.m_bLeads)
            << roCase.m_iStageID << " type " << roCase.m_eType << " at " << roCase.m_fProgress;
        // Alone, without a leader of the team in his group, none of them leads.
        EXPECT_FALSE(IRS2_fnCheckLeaderTypeProgressWindow(fnBit(roCase.m_eType), fnBit(eRaceLeaderType_LELI), roCase.m_fProgress,
                                                          eRaceLeaderType_Number));
    }
}

// The road race sets a stage race up once its field is read: every starter of a stage of the
// profiles world's tour gets his stage types, and the race its train return.
TEST(StageStrategies, TheRoadRaceSetsAStageUpWithTheTactics)
{
    CRaceReports oReports;
    CFixtureGame oWorld(RACE_FIELD_DB);
    GM2_CGameManager_Common oCommon;
    CRawRaceDayRatings oCharacteristics;
    CTestCourse oCourse = fnBuildCourse(fnTestRoute(8000.0f));
    fn_poGetRandom()->m_fn_vSetSeed(69);
    IRS2_fnRegisterTactics();
    {
        IRS2_CNormalRace oRace(fnRaceArguments(2, oCourse));
        ASSERT_EQ(oRace.m_fn_iGetRaceRuleType(), eAIRuleType_Race_Tour);
        EXPECT_GT(oRace.m_fn_iGetNumNextStages(), 0);
        EXPECT_GT(oRace.m_fn_iGetNumStages(), 1);
        EXPECT_TRUE(oRace.m_fn_uiGetSetFlags(ePropertyType_NoTrainReturn) & IRS2_CPropertyManager::s_uiIntSet);
        IRS2_CAbstractCyclistManager& roManager = *oRace.m_fn_poGetCyclistManager();
        ASSERT_GT(roManager.m_fn_iGetNumCyclists(), 0);
        int iNumLeaders = 0;
        for (int i = 0; i < roManager.m_fn_iGetNumCyclists(); ++i)
        {
            const int iMask = roManager.m_fn_poGetManagedCyclist(i)->m_fn_iGetLeaderTypeMask();
            EXPECT_NE(iMask, 0) << i;
            EXPECT_EQ(iMask & fnBit(eRaceLeaderType_None), 0) << i;
            iNumLeaders += (iMask & fnBit(eRaceLeaderType_LDEO)) != 0;
        }
        EXPECT_GT(iNumLeaders, 0);
    }
    IRS2_fnUnregisterTactics();
    EXPECT_EQ(oReports.m_fn_uiCount("what the fuck"), 0u);
    EXPECT_EQ(oReports.m_fn_uiCount("value not computed bordel de merde"), 0u);
}
