// The one-day strategy set-up: ratings and ranks, leader types and what teams keep of them, the
// race-wide categories, losers, strong teams, the train return and the echelon zones.
#include "TacticsTestSupport.h"

#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/common/SplineInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <tuple>

namespace {

// A one-day race of 150 riders on a straight course, in 15 teams of 10 dealt round: rider i
// rides for team i % 15, so team 0 holds riders 0, 15, 30 ... 135 in that order.
class StrategySetUpTest : public ::testing::Test
{
protected:
    static constexpr int s_iNumRiders = 150;
    static constexpr int s_iNumTeams = 15;

    explicit StrategySetUpTest(float _fLength = 9000.0f, const std::string& _strWorld = "race_db")
        : m_oGame(_strWorld), m_oCourse(fnBuildCourse(fnTestRoute(_fLength)))
    {
        m_poRace = std::make_unique<CTacticsRace>(fnRaceArguments(1, m_oCourse.m_poSpline.get()), &m_oManager, &m_oTeams);
        m_poRace->m_fn_vSetRaceRuleType(eAIRuleType_Race_Classic);
        m_poRace->m_fn_vSetStageRuleType(eAIRuleType_Stage_Flat);
        m_oManager.m_fn_vPopulate(m_poRace.get(), s_iNumRiders);
        for (int i = 0; i < s_iNumRiders; ++i)
        {
            IRS2_CTeam* poTeam = m_oTeams.m_fn_poGetTeam(i % s_iNumTeams);
            poTeam->m_fn_vAddCyclist(&m_fn_roRider(i));
            poTeam->m_fn_vSetCyclist(i / s_iNumTeams, &m_fn_roRider(i));
            m_fn_roRider(i).m_fn_vSetTeam(poTeam);
        }
        m_oTeams.m_fn_vBuildValidTeams();
        m_poStrategy = std::make_unique<IRS2_CNormalStrategy>(*m_poRace);
    }
    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return m_oManager.m_fn_roRider(_iIndex); }
    IRS2_CTeam& m_fn_roTeam(int _iIndex) { return *m_oTeams.m_fn_poGetTeam(_iIndex); }
    // Every characteristic of a rider at one value.
    void m_fn_vSetAll(int _iRider, float _fValue)
    {
        IRS2_SCyclistCharacs& c = m_fn_roRider(_iRider).m_fn_roGetCharacs();
        for (float* pfValue : {&c.m_fRawMountainCopy, &c.m_fPlain, &c.m_fMountain, &c.m_fDownhill, &c.m_fSprint,
                               &c.m_fAcceleration, &c.m_fHill, &c.m_fCobble, &c.m_fBaroudeur, &c.m_fTimeTrial,
                               &c.m_fRecuperation, &c.m_fEndurance, &c.m_fResistance})
            *pfValue = _fValue;
    }
    // Rider i sprints best the lower his index, and rides the flat best the higher it is: his
    // Sprinter rank is i and his Puncher rank 149 - i.
    void m_fn_vRankSprintersByIndex()
    {
        for (int i = 0; i < s_iNumRiders; ++i)
        {
            m_fn_vSetAll(i, 10.0f + 0.5f * static_cast<float>(i));
            m_fn_roRider(i).m_fn_roGetCharacs().m_fSprint = 90.0f - 0.5f * static_cast<float>(i);
        }
    }
    // Gives every rider a leader rating on any hilly or cobbled relief that ranks him as asked.
    void m_fn_vSetLeaderRanks(const std::vector<int>& _vecRanks)
    {
        for (int i = 0; i < s_iNumRiders; ++i)
            m_fn_vSetAll(i, 90.0f - 0.5f * static_cast<float>(_vecRanks[i]));
    }
    int m_fn_iMask(int _iRider) { return m_fn_roRider(_iRider).m_fn_iGetLeaderTypeMask(); }

    CRaceReports m_oReports;
    CFixtureGame m_oGame;
    CTestCourse m_oCourse;
    CTestCyclistManager m_oManager;
    IRS2_CTeamManager m_oTeams;
    std::unique_ptr<CTacticsRace> m_poRace;
    std::unique_ptr<IRS2_CNormalStrategy> m_poStrategy;
};

class ShortRaceStrategyTest : public StrategySetUpTest
{
protected:
    ShortRaceStrategyTest() : StrategySetUpTest(4900.0f) {}
};

// The same field in the profiles world, whose teams and races have countries.
class HomeEchelonTest : public StrategySetUpTest
{
protected:
    HomeEchelonTest() : StrategySetUpTest(9000.0f, RACE_FIELD_DB) {}
};

} // namespace

TEST_F(StrategySetUpTest, OnTheFlatTheBestThreeSprintersLeadAndTheNextEightAreOutsiders)
{
    m_fn_vRankSprintersByIndex();
    m_poStrategy->m_fn_vInitRatings();
    for (int i = 0; i < s_iNumRiders; ++i)
    {
        ASSERT_EQ(m_fn_roRider(i).m_fn_iGetRatingRank(eRatingType_Sprinter), i);
        ASSERT_EQ(m_fn_roRider(i).m_fn_iGetRatingRank(eRatingType_AttackPosition), i);
        ASSERT_EQ(m_fn_roRider(i).m_fn_iGetRatingRank(eRatingType_Puncher), s_iNumRiders - 1 - i);
        ASSERT_EQ(m_fn_roRider(i).m_fn_iGetRatingRank(eRatingType_Leader), s_iNumRiders - 1 - i);
        const float fRandom = m_fn_roRider(i).m_fn_fGetRating(eRatingType_Random);
        ASSERT_TRUE(fRandom >= 0.0f && fRandom <= 1.0f);
    }
    // 0.017 x 150 = 2.55: ranks 0 to 2 sprint; rank 2 also opens the outsiders' band, which
    // reaches 0.072 x 150 = 10.8, but the first band wins.
    for (const int i : {0, 1, 2})
        EXPECT_EQ(m_fn_iMask(i), 1 << eLeaderType_Sprinter) << i;
    for (const int i : {3, 10})
        EXPECT_EQ(m_fn_iMask(i), 1 << eLeaderType_SprinterOutsider) << i;
    // Rider 18's team has the outsider 3 and keeps its pilot; rider 11's team has no sprinter,
    // so its pilot is no one's.
    EXPECT_EQ(m_fn_iMask(18), 1 << eLeaderType_SprinterPilote);
    EXPECT_EQ(m_fn_iMask(11), 1 << eLeaderType_None);
    // The best flat riders punch: Puncher ranks 0 to 6.
    EXPECT_EQ(m_fn_iMask(149), 1 << eLeaderType_Puncher);
    EXPECT_EQ(m_fn_iMask(143), 1 << eLeaderType_Puncher);
    // Each team's mask holds its riders' types.
    EXPECT_EQ(m_fn_roTeam(0).m_fn_iGetLeaderTypeMask() & (1 << eLeaderType_Sprinter), 1 << eLeaderType_Sprinter);
    EXPECT_EQ(m_fn_roTeam(11).m_fn_iGetLeaderTypeMask() & (1 << eLeaderType_SprinterPilote), 0);
    // The flat's leader finder and weights.
    const IRS2_SLeaderFinder& roFinder = m_poStrategy->m_fn_roGetLeaderFinder();
    EXPECT_EQ(roFinder.m_afWeight[eLeaderType_Sprinter], 12.0f);
    EXPECT_EQ(roFinder.m_afWeight[eLeaderType_Puncher], 6.0f);
    EXPECT_EQ(roFinder.m_afWeight[eLeaderType_SprinterOutsider], 3.0f);
    EXPECT_EQ(roFinder.m_afWeight[eLeaderType_PuncherOutsider], 2.0f);
    EXPECT_EQ(roFinder.m_afWeight[eLeaderType_Leader], 0.0f);
    EXPECT_EQ(roFinder.m_aiRatingType[eLeaderType_Leader], eRatingType_None);
    // A Marlou leads from 30 % of the race on with a sprinter or a puncher beside him.
    EXPECT_FALSE(IRS2_fnCheckLeaderTypeProgressWindow(1 << eLeaderType_Marlou, 1 << eLeaderType_Sprinter, 0.2f, 11));
    EXPECT_TRUE(IRS2_fnCheckLeaderTypeProgressWindow(1 << eLeaderType_Marlou, 1 << eLeaderType_Sprinter, 0.5f, 11));
    EXPECT_EQ(m_oReports.m_fn_uiCount("bad rating..."), 0u);
}

TEST_F(StrategySetUpTest, ATeamKeepsThreeLeadersAndThreeMarlous)
{
    m_poRace->m_fn_vSetStageRuleType(eAIRuleType_Stage_Hill);
    // Team 0 (riders 0, 15 ... 135): Leaders ranked 0 and 1, LeaderOutsiders 6 and 7, five
    // Marlous 90 to 94; the other riders take the ranks left in order.
    const std::vector<int> vecTeamRanks = {0, 6, 1, 7, 90, 91, 92, 93, 94, 50};
    std::vector<int> vecRanks(s_iNumRiders, -1);
    std::vector<bool> vecTaken(s_iNumRiders, false);
    for (int j = 0; j < 10; ++j)
    {
        vecRanks[j * s_iNumTeams] = vecTeamRanks[j];
        vecTaken[vecTeamRanks[j]] = true;
    }
    int iNext = 0;
    for (int i = 0; i < s_iNumRiders; ++i)
    {
        if (vecRanks[i] >= 0)
            continue;
        while (vecTaken[iNext])
            ++iNext;
        vecRanks[i] = iNext;
        vecTaken[iNext] = true;
    }
    m_fn_vSetLeaderRanks(vecRanks);
    m_poStrategy->m_fn_vInitRatings();
    for (int i = 0; i < s_iNumRiders; ++i)
        ASSERT_EQ(m_fn_roRider(i).m_fn_iGetRatingRank(eRatingType_Leader), vecRanks[i]) << i;

    // The first outsider in team order goes; both leaders and the other outsider stay.
    EXPECT_EQ(m_fn_iMask(0), 1 << eLeaderType_Leader);
    EXPECT_EQ(m_fn_iMask(15), 1 << eLeaderType_None);
    EXPECT_EQ(m_fn_iMask(30), 1 << eLeaderType_Leader);
    EXPECT_EQ(m_fn_iMask(45), 1 << eLeaderType_LeaderOutsider);
    // The first two Marlous lose the type.
    EXPECT_EQ(m_fn_iMask(60), 1 << eLeaderType_None);
    EXPECT_EQ(m_fn_iMask(75), 1 << eLeaderType_None);
    for (const int i : {90, 105, 120})
        EXPECT_EQ(m_fn_iMask(i), 1 << eLeaderType_Marlou) << i;
    EXPECT_EQ(m_fn_iMask(135), 1 << eLeaderType_None);
    EXPECT_EQ(m_oReports.m_fn_uiCount("wrong number of leaders to remove"), 0u);
    // No team keeps more than three leaders or three Marlous.
    for (int t = 0; t < s_iNumTeams; ++t)
    {
        int iLeaders = 0;
        int iMarlous = 0;
        for (int j = 0; j < 10; ++j)
        {
            const int iMask = m_fn_iMask(t + j * s_iNumTeams);
            iLeaders += (iMask & ((1 << eLeaderType_Leader) | (1 << eLeaderType_LeaderOutsider) | (1 << eLeaderType_LeaderElectron))) != 0;
            iMarlous += (iMask & (1 << eLeaderType_Marlou)) != 0;
        }
        EXPECT_LE(iLeaders, 3) << t;
        EXPECT_LE(iMarlous, 3) << t;
    }
}

TEST_F(StrategySetUpTest, TheCategoriesAreTheRacesAndTheDrawsAreEveryonesFlags)
{
    struct SCase
    {
        int m_eRelief;
        int m_iDangerousLeaders;
        int m_iLeaders;
        int m_iTaches;
    };
    for (const SCase& roCase : {SCase{eAIRuleType_Stage_Flat, 4, 54, -55}, SCase{eAIRuleType_Stage_Hill, 1, 9, -10},
                                SCase{eAIRuleType_Stage_Mountain, 1, 9, -10}, SCase{eAIRuleType_Stage_Cobble_Flat, 1, 9, -10},
                                SCase{eAIRuleType_Stage_Cobble_Hill, 1, 9, -10}})
    {
        m_poRace->m_fn_vSetStageRuleType(roCase.m_eRelief);
        m_poStrategy->m_fn_vInitRatings();
        EXPECT_EQ(m_poRace->m_fn_iGetProperty(ePropertyType_MarlousBitField), 512);
        EXPECT_EQ(m_poRace->m_fn_iGetProperty(ePropertyType_SprintersBitField), 18);
        EXPECT_EQ(m_poRace->m_fn_iGetProperty(ePropertyType_DangerousSprintersBitField), 2);
        EXPECT_EQ(m_poRace->m_fn_iGetProperty(ePropertyType_BordureLeadersBitField), 63);
        EXPECT_EQ(m_poRace->m_fn_iGetProperty(ePropertyType_DangerousLeadersBitField), roCase.m_iDangerousLeaders);
        EXPECT_EQ(m_poRace->m_fn_iGetProperty(ePropertyType_LeadersBitField), roCase.m_iLeaders);
        EXPECT_EQ(m_poRace->m_fn_iGetProperty(ePropertyType_TachesBitField), roCase.m_iTaches);
        // Only the relief's own types are found, even after a set-up on the flat.
        const IRS2_SLeaderFinder& roFinder = m_poStrategy->m_fn_roGetLeaderFinder();
        const bool bFlat = roCase.m_eRelief == eAIRuleType_Stage_Flat;
        EXPECT_EQ(roFinder.m_aiRatingType[eLeaderType_Sprinter], bFlat ? eRatingType_Sprinter : eRatingType_None);
        EXPECT_EQ(roFinder.m_afBandHigh[eLeaderType_Sprinter], bFlat ? 0.017f : 0.0f);
        EXPECT_EQ(roFinder.m_aiRatingType[eLeaderType_Leader], bFlat ? eRatingType_None : eRatingType_Leader);
    }
    // About three riders in ten do not follow; every rider and every team has been drawn.
    int iLosers = 0;
    for (int i = 0; i < s_iNumRiders; ++i)
    {
        ASSERT_TRUE(m_fn_roRider(i).m_fn_uiGetSetFlags(ePropertyType_DontFollow) & IRS2_CPropertyManager::s_uiIntSet);
        iLosers += m_fn_roRider(i).m_fn_iGetProperty(ePropertyType_DontFollow);
    }
    EXPECT_GT(iLosers, 20);
    EXPECT_LT(iLosers, 75);
    for (int t = 0; t < s_iNumTeams; ++t)
    {
        EXPECT_TRUE(m_fn_roTeam(t).m_fn_uiGetSetFlags(ePropertyType_StrongTeam) & IRS2_CPropertyManager::s_uiIntSet);
        const int iStrong = m_fn_roTeam(t).m_fn_iGetProperty(ePropertyType_StrongTeam);
        EXPECT_TRUE(iStrong == 0 || iStrong == 1);
    }
}

TEST_F(StrategySetUpTest, TheTrainReturnOpensMidRaceAndClosesNearTheEnd)
{
    m_poStrategy->m_fn_vInitRatings();
    const SplineInfo& roZones = *m_poRace->m_fn_poGetZoneTable();
    const float A = roZones.m_fn_fGetRemainingZoneLength(IRS2_CSplineActor::m_fn_fGetStartOfRacePosition(), 3);
    const float B = roZones.m_fn_fGetRemainingZoneLength(IRS2_CSplineActor::m_fn_fGetEndOfRacePosition(), 3);
    ASSERT_GT(A - B, 8000.0f);
    // Remaining lengths: the window opens with 40 to 60 % of the road left and closes with at
    // most 15 % left, or (a value below the finish's) only at the finish.
    const float fStart = m_poRace->m_fn_fGetProperty(ePropertyType_StartTrainReturn);
    const float fEnd = m_poRace->m_fn_fGetProperty(ePropertyType_EndTrainReturn);
    EXPECT_GE(fStart, B + 0.4f * (A - B) - 0.01f);
    EXPECT_LE(fStart, B + 0.6f * (A - B) + 0.01f);
    EXPECT_GE(fEnd, B - 0.05f * (A - B) - 0.01f);
    EXPECT_LE(fEnd, B + 0.15f * (A - B) + 0.01f);
}

TEST_F(StrategySetUpTest, TeamsOfGoodFlatRidersGetEchelonZonesOnTheFlat)
{
    // Team t's riders all ride the flat at 70 + t / 2: teams 6 and up (73) get one, teams 11
    // and up (75.5) two, team 14 (77) three.
    for (int i = 0; i < s_iNumRiders; ++i)
        m_fn_roRider(i).m_fn_roGetCharacs().m_fPlain = 70.0f + 0.5f * static_cast<float>(i % s_iNumTeams);
    m_poStrategy->m_fn_vDrawEchelonZones();
    const float P = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition();
    for (int t = 0; t < s_iNumTeams; ++t)
    {
        const int iExpected = t >= 14 ? 3 : t >= 11 ? 2 : t >= 6 ? 1 : 0;
        const float fLevel = t >= 14 ? 60.0f : t >= 11 ? 70.0f : 80.0f;
        IRS2_CTeam& roTeam = m_fn_roTeam(t);
        ASSERT_EQ(roTeam.m_fn_iGetNumZones(), iExpected) << t;
        for (int z = 0; z < iExpected; ++z)
        {
            const IRS2_STeamZone& roZone = roTeam.m_fn_roGetZone(z);
            EXPECT_GE(roZone.m_fStart, 3000.0f);
            EXPECT_LE(roZone.m_fStart, P - 1000.0f);
            EXPECT_GE(roZone.m_fLength, 1000.0f);
            EXPECT_LE(roZone.m_fLength, 2000.0f);
            EXPECT_GE(roZone.m_fValue, fLevel);
            EXPECT_LE(roZone.m_fValue, fLevel + 20.0f);
        }
    }
    // In a stage race they wait for the second half, and there are half as many.
    for (int t = 0; t < s_iNumTeams; ++t)
        m_fn_roTeam(t).m_fn_vReset();
    for (int i = 0; i < s_iNumRiders; ++i)
        m_fn_roTeam(i % s_iNumTeams).m_fn_vSetCyclist(i / s_iNumTeams, &m_fn_roRider(i));
    m_poRace->m_fn_vSetRaceRuleType(eAIRuleType_Race_Tour);
    m_poStrategy->m_fn_vDrawEchelonZones();
    EXPECT_EQ(m_fn_roTeam(14).m_fn_iGetNumZones(), 1);
    EXPECT_EQ(m_fn_roTeam(11).m_fn_iGetNumZones(), 1);
    EXPECT_EQ(m_fn_roTeam(6).m_fn_iGetNumZones(), 0);
    EXPECT_GE(m_fn_roTeam(14).m_fn_roGetZone(0).m_fStart, 0.5f * P);
}

TEST_F(ShortRaceStrategyTest, UnderFiveThousandMetresNoTeamGetsEchelons)
{
    ASSERT_LE(IRS2_CSplineActor::m_fn_fGetEndOfRacePosition(), 5000.0f);
    for (int i = 0; i < s_iNumRiders; ++i)
        m_fn_roRider(i).m_fn_roGetCharacs().m_fPlain = 80.0f;
    m_poStrategy->m_fn_vInitRatings();
    for (int t = 0; t < s_iNumTeams; ++t)
    {
        EXPECT_EQ(m_fn_roTeam(t).m_fn_iGetNumZones(), 0) << t;
        EXPECT_EQ(m_fn_roTeam(t).m_fn_fGetProperty(ePropertyType_BorduringTeam), 0.0f);
    }
}

TEST_F(StrategySetUpTest, AStageRaceIsNotSetUpHere)
{
    m_fn_vRankSprintersByIndex();
    for (int i = 0; i < s_iNumRiders; ++i)
        m_fn_roRider(i).m_fn_roGetCharacs().m_fPlain = 80.0f;
    m_poRace->m_fn_vSetRaceRuleType(eAIRuleType_Race_Tour);
    m_poStrategy->m_fn_vInitRatings();
    for (int i = 0; i < s_iNumRiders; ++i)
    {
        EXPECT_EQ(m_fn_iMask(i), 1 << eLeaderType_None);
        EXPECT_EQ(m_fn_roRider(i).m_fn_iGetRatingRank(eRatingType_Sprinter), 0);
        EXPECT_EQ(m_fn_roRider(i).m_fn_fGetRating(eRatingType_Random), 0.0f);
        EXPECT_EQ(m_fn_roRider(i).m_fn_uiGetSetFlags(ePropertyType_DontFollow), 0u);
    }
    EXPECT_EQ(m_poRace->m_fn_uiGetSetFlags(ePropertyType_LeadersBitField), 0u);
    EXPECT_EQ(m_poRace->m_fn_uiGetSetFlags(ePropertyType_StartTrainReturn), 0u);
    for (int t = 0; t < s_iNumTeams; ++t)
        EXPECT_EQ(m_fn_roTeam(t).m_fn_iGetNumZones(), 0);
    // A rating asked for directly is not computed either.
    m_poStrategy->m_fn_vComputeRating([](const IRS2_CAbstractCyclist&) { return 0.5f; }, eSortCriterium_Leader, eRatingType_Leader);
    EXPECT_EQ(m_fn_roRider(0).m_fn_fGetRating(eRatingType_Leader), 0.0f);
}

TEST_F(StrategySetUpTest, ARatingOutOfRangeIsReportedAndKept)
{
    m_poStrategy->m_fn_vComputeRating([](const IRS2_CAbstractCyclist&) { return 1.5f; }, eSortCriterium_Leader, eRatingType_Leader);
    EXPECT_EQ(m_oReports.m_fn_uiCount("bad rating..."), static_cast<std::size_t>(s_iNumRiders));
    EXPECT_EQ(m_fn_roRider(7).m_fn_fGetRating(eRatingType_Leader), 1.5f);
}

TEST_F(HomeEchelonTest, ATeamRacingAtHomeGetsOneMoreAndEasierEchelonZone)
{
    // Team 0 comes from the country of the stage's race, team 1 from another; all their riders
    // ride the flat alike.
    DBS_CDatabaseData& roWorld = m_oGame.m_fn_roGetDatabase();
    const int iRace = roWorld.Join(STA_stage_fkIDrace)->iGet(EROW_Key, 1);
    roWorld.Join(STA_race_fkIDcountry)->iSet(EROW_Key, iRace, 7);
    roWorld.Join(DYN_team_fkIDcountry)->iSet(EROW_Key, 1, 7);
    roWorld.Join(DYN_team_fkIDcountry)->iSet(EROW_Key, 2, 8);
    m_fn_roTeam(0).m_fn_vSetRowKey(1);
    m_fn_roTeam(1).m_fn_vSetRowKey(2);
    struct SCase
    {
        float m_fPlain;
        int m_iHomeZones;
        int m_iAwayZones;
        // The lowest level of a zone at home and away; each draws up to 20 more.
        float m_fHomeLevel;
        float m_fAwayLevel;
    };
    const SCase aoCases[] = {
        {72.0f, 1, 0, 70.0f, 80.0f},
        {77.0f, 4, 3, 50.0f, 60.0f},
    };
    // Each draw adds to the zones of the draws before.
    for (const SCase& roCase : aoCases)
    {
        const int aiBefore[] = {m_fn_roTeam(0).m_fn_iGetNumZones(), m_fn_roTeam(1).m_fn_iGetNumZones()};
        for (int i = 0; i < s_iNumRiders; ++i)
            m_fn_roRider(i).m_fn_roGetCharacs().m_fPlain = roCase.m_fPlain;
        m_poStrategy->m_fn_vDrawEchelonZones();
        for (const auto& [t, iZones, fLevel] : {std::tuple{0, roCase.m_iHomeZones, roCase.m_fHomeLevel},
                                                std::tuple{1, roCase.m_iAwayZones, roCase.m_fAwayLevel}})
        {
            ASSERT_EQ(m_fn_roTeam(t).m_fn_iGetNumZones() - aiBefore[t], iZones) << roCase.m_fPlain << " team " << t;
            for (int z = aiBefore[t]; z < aiBefore[t] + iZones; ++z)
            {
                EXPECT_GE(m_fn_roTeam(t).m_fn_roGetZone(z).m_fValue, fLevel);
                EXPECT_LE(m_fn_roTeam(t).m_fn_roGetZone(z).m_fValue, fLevel + 20.0f);
            }
        }
    }
}
