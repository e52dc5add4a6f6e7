// The leader types: the first division's profiles with their penalties and the grand-tour
// table, the national climbers, the lower divisions' sprint ranks and country rules, the team
// roles, and the inter-season's fresh start.
#include "../ManagerTestSupport.h"
#include "LeaderTestSupport.h"

#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "manager/season/GameProcess_FindLeaderTypes.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int g_iTeamCountry2 = 1;      // first division, country 2
constexpr int g_iTeamCountry3 = 2;      // first division, country 3
constexpr int g_iLowerCountry3 = 3;     // second division, country 3
constexpr int g_iLowerCountry1 = 4;     // second division, country 1
constexpr int g_iTeamCountry7 = 5;      // first division, country 7
constexpr int g_iRetiredTeam = 6;
constexpr int g_iLooserTeam = 61;

class FindLeaderTypesTest : public ::testing::Test
{
protected:
    void SetUp() override { CRandom_fnSetRunSeed(47); }
    void TearDown() override { CRandom_fnClearRunSeed(); }

    int m_fn_iAdd(int _iTeam, int _iCountry, const std::vector<TCarac>& _aoCaracs, float _fTotal = 0.0f)
    {
        return fnAddRider(m_poDatabase.get(), _iTeam, _iCountry, _fTotal, _aoCaracs);
    }
    // Adds riders of the same characteristics; answers their keys.
    std::vector<int> m_fn_aiAdd(int _iCount, int _iTeam, int _iCountry, const std::vector<TCarac>& _aoCaracs)
    {
        std::vector<int> aiKeys;
        for (int i = 0; i < _iCount; ++i)
            aiKeys.push_back(m_fn_iAdd(_iTeam, _iCountry, _aoCaracs));
        return aiKeys;
    }
    int m_fn_iType(int _iCyclist) { return DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_fkIDtype_leader).iGet(EROW_Key, _iCyclist); }
    void m_fn_vSetType(int _iCyclist, int _iType)
    {
        DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_fkIDtype_leader).iSet(EROW_Key, _iCyclist, _iType);
    }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("leaders/teams");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    GM2_CGameManager_Common m_oCommon;
    GM2_CGameProcess_FindLeaderTypes m_oProcess;
};

} // namespace

TEST_F(FindLeaderTypesTest, ATieBetweenPenalisedRanksGoesToTheLowerProfile)
{
    // Eight better climbers and five better cobble riders: climber rank 8 and cobble rank 5,
    // so 8 + 0 against 5 + 3. The climber's profile gives 16 at rank 8 for country 7; the
    // cobble profile would have given 22.
    m_fn_aiAdd(8, g_iTeamCountry7, 7, {{eCarac_Mountain, 80.0f}});
    m_fn_aiAdd(5, g_iTeamCountry7, 7, {{eCarac_Cobble, 80.0f}});
    const int iRider = m_fn_iAdd(g_iTeamCountry7, 7, {{eCarac_Mountain, 50.0f}, {eCarac_Cobble, 50.0f}});

    m_oProcess.m_fn_vOnInitOrInitBeforeTeamSelected();
    EXPECT_EQ(m_fn_iType(iRider), 16);
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));
}

TEST_F(FindLeaderTypesTest, TheFirstThreeClimbersGetSixteenWhateverTheirCountry)
{
    const int aiCountries[] = {2, 1, 11};
    std::vector<int> aiClimbers;
    for (int i = 0; i < 3; ++i)
        aiClimbers.push_back(m_fn_iAdd(g_iTeamCountry2, aiCountries[i], {{eCarac_Mountain, 90.0f - static_cast<float>(i)}}));

    m_oProcess.m_fn_vOnInitOrInitBeforeTeamSelected();
    for (const int iClimber : aiClimbers)
        EXPECT_EQ(m_fn_iType(iClimber), 16) << "climber " << iClimber;
}

TEST_F(FindLeaderTypesTest, ASprinterOutsideTheFirst35GetsATeamRoleInstead)
{
    // 35 better sprinters, then ten riders who beat him at every other profile: his sprint
    // rank 35 (+3) is his best, and it is too low for the sprinters' type.
    m_fn_aiAdd(35, g_iTeamCountry3, 3, {{eCarac_Sprint, 80.0f}});
    m_fn_aiAdd(10, g_iTeamCountry3, 3,
               {{eCarac_Mountain, 1.0f}, {eCarac_Hill, 1.0f}, {eCarac_Recuperation, 1.0f}, {eCarac_TimeTrial, 1.0f},
                {eCarac_Endurance, 1.0f}, {eCarac_Plain, 1.0f}, {eCarac_Cobble, 1.0f}});
    const int iRider = m_fn_iAdd(g_iTeamCountry2, 2, {{eCarac_Sprint, 50.0f}});

    m_oProcess.m_fn_vOnInitOrInitBeforeTeamSelected();
    // Alone untyped in his team: half of one rider is none, so he rides for the others.
    EXPECT_EQ(m_fn_iType(iRider), 26);
    EXPECT_EQ(m_fn_iType(1), 23);
}

TEST_F(FindLeaderTypesTest, UntypedRidersGetTheirTeamRoles)
{
    // Forty-five stars take every leader role of the division; the weaker riders of team 5
    // and of the teamless pseudo team are left without a type.
    m_fn_aiAdd(45, g_iTeamCountry3, 3, fnAllCaracs(90.0f));
    std::vector<int> aiTeam;
    for (int i = 0; i < 7; ++i)
        aiTeam.push_back(m_fn_iAdd(g_iTeamCountry7, 7, fnAllCaracs(10.0f + static_cast<float>(i))));
    const std::vector<int> aiLoosers = m_fn_aiAdd(2, g_iLooserTeam, 7, fnAllCaracs(5.0f));

    m_oProcess.m_fn_vOnInitOrInitBeforeTeamSelected();
    // 7 × 50 / 100 = 3 leaders: the three best by the team-leader score.
    const std::vector<int> aiExpected = {26, 26, 26, 26, 25, 25, 25};
    for (std::size_t i = 0; i < aiTeam.size(); ++i)
        EXPECT_EQ(m_fn_iType(aiTeam[i]), aiExpected[i]) << "rider " << i;
    for (const int iLooser : aiLoosers)
        EXPECT_EQ(m_fn_iType(iLooser), 33);
    EXPECT_NE(m_fn_iType(1), 0);
}

TEST_F(FindLeaderTypesTest, NationalClimbersAreTypedBeforeTheProfiles)
{
    struct SCase
    {
        int m_iCountry;
        float m_fTotal;
        float m_fMountain;
        int m_iExpected; // 0: not a national climber (a profile type follows)
    };
    const SCase aoCases[] = {
        {1, 350.0f, 75.0f, 19}, {1, 380.0f, 77.0f, 19}, {1, 350.0f, 78.0f, 0}, {1, 345.0f, 75.0f, 0},
        {3, 350.0f, 68.0f, 20}, {3, 376.0f, 80.0f, 0},  {17, 378.0f, 70.0f, 18}, {17, 350.0f, 69.0f, 0},
        {2, 350.0f, 75.0f, 0},
    };
    std::vector<int> aiRiders;
    for (const SCase& roCase : aoCases)
        aiRiders.push_back(m_fn_iAdd(g_iTeamCountry2, roCase.m_iCountry, {{eCarac_Mountain, roCase.m_fMountain}}, roCase.m_fTotal));

    m_oProcess.m_fn_vOnInitOrInitBeforeTeamSelected();
    for (std::size_t i = 0; i < aiRiders.size(); ++i)
    {
        const int iType = m_fn_iType(aiRiders[i]);
        if (aoCases[i].m_iExpected != 0)
            EXPECT_EQ(iType, aoCases[i].m_iExpected) << "case " << i;
        else
            EXPECT_TRUE(iType != 18 && iType != 19 && iType != 20) << "case " << i << " got " << iType;
    }
}

TEST_F(FindLeaderTypesTest, LowerDivisionsBySprintRankThenByCountry)
{
    m_fn_aiAdd(19, g_iLowerCountry3, 3, {{eCarac_Sprint, 80.0f}});
    const int iRank19 = m_fn_iAdd(g_iLowerCountry3, 3, {{eCarac_Sprint, 60.0f}});
    m_fn_vSetType(iRank19, 23); // rewritten: the lower divisions are typed anew
    const int iClimber3 = m_fn_iAdd(g_iLowerCountry3, 5, {{eCarac_Sprint, 50.0f}, {eCarac_Mountain, 69.0f}}, 336.0f);
    const int iClimber1 = m_fn_iAdd(g_iLowerCountry1, 4, {{eCarac_Sprint, 40.0f}, {eCarac_Mountain, 69.0f}}, 341.0f);
    const int iShortTotal = m_fn_iAdd(g_iLowerCountry1, 4, {{eCarac_Sprint, 40.0f}, {eCarac_Mountain, 90.0f}}, 340.0f);
    const int iFlatMountain = m_fn_iAdd(g_iLowerCountry3, 3, {{eCarac_Sprint, 40.0f}, {eCarac_Mountain, 68.0f}}, 336.0f);
    m_fn_vSetType(iFlatMountain, 16);

    m_oProcess.m_fn_vOnInitOrInitBeforeTeamSelected();
    EXPECT_EQ(m_fn_iType(iRank19), 28);
    EXPECT_EQ(m_fn_iType(iClimber3), 29);
    EXPECT_EQ(m_fn_iType(iClimber1), 31);
    // No rule: the type is cleared, then the lower division's team role follows.
    EXPECT_EQ(m_fn_iType(iShortTotal), 33);
    EXPECT_EQ(m_fn_iType(iFlatMountain), 33);
}

TEST_F(FindLeaderTypesTest, TheInterSeasonClearsEveryTypeFirst)
{
    const int iClimber = m_fn_iAdd(g_iTeamCountry2, 2, {{eCarac_Mountain, 90.0f}});
    m_fn_vSetType(iClimber, 22);
    const int iRetired = m_fn_iAdd(g_iRetiredTeam, 2, {{eCarac_Mountain, 90.0f}});
    m_fn_vSetType(iRetired, 25);

    // The other runs only add types: a typed first-division rider keeps his.
    m_oProcess.m_fn_vOnInitOrInitBeforeTeamSelected();
    EXPECT_EQ(m_fn_iType(iClimber), 22);
    EXPECT_EQ(m_fn_iType(iRetired), 25);

    m_oProcess.m_fn_vOnInterSeason();
    EXPECT_EQ(m_fn_iType(iClimber), 16);
    EXPECT_EQ(m_fn_iType(iRetired), 0);
}

TEST_F(FindLeaderTypesTest, ProgressGoesToTheLoadingScreenInThreeStretches)
{
    struct SProgress
    {
        int m_iStep;
        int m_iCount;
        float m_fFrom;
        float m_fTo;
    };
    struct CProgressRecorder
    {
        int m_fn_iOnProgress(int _iStep, int _iCount, float _fFrom, float _fTo, const char* _szText)
        {
            EXPECT_STREQ(_szText, "Leader Type");
            m_aoCalls.push_back({_iStep, _iCount, _fFrom, _fTo});
            return 0;
        }
        std::vector<SProgress> m_aoCalls;
        Reg_CSlot<int(int, int, float, float, const char*)> m_oSlot;
    } oRecorder;
    oRecorder.m_oSlot.m_fn_vSetDelegate(&oRecorder, &CProgressRecorder::m_fn_iOnProgress);
    Reg_fnConnect(UpdateProgress(), &oRecorder.m_oSlot);

    m_fn_aiAdd(2, g_iTeamCountry2, 2, {{eCarac_Mountain, 80.0f}});
    m_fn_iAdd(g_iLowerCountry3, 3, {{eCarac_Sprint, 80.0f}});
    m_oProcess.m_fn_vOnInitOrInitBeforeTeamSelected();

    // Two first-division riders, one lower-division rider, then the seven active teams.
    const std::vector<SProgress> aoExpected = {{0, 2, 0.0f, 0.4f}, {1, 2, 0.0f, 0.4f}, {0, 1, 0.4f, 0.8f},
                                               {0, 7, 0.8f, 1.0f}, {1, 7, 0.8f, 1.0f}, {2, 7, 0.8f, 1.0f},
                                               {3, 7, 0.8f, 1.0f}, {4, 7, 0.8f, 1.0f}, {5, 7, 0.8f, 1.0f},
                                               {6, 7, 0.8f, 1.0f}};
    ASSERT_EQ(oRecorder.m_aoCalls.size(), aoExpected.size());
    for (std::size_t i = 0; i < aoExpected.size(); ++i)
    {
        EXPECT_EQ(oRecorder.m_aoCalls[i].m_iStep, aoExpected[i].m_iStep) << i;
        EXPECT_EQ(oRecorder.m_aoCalls[i].m_iCount, aoExpected[i].m_iCount) << i;
        EXPECT_FLOAT_EQ(oRecorder.m_aoCalls[i].m_fFrom, aoExpected[i].m_fFrom) << i;
        EXPECT_FLOAT_EQ(oRecorder.m_aoCalls[i].m_fTo, aoExpected[i].m_fTo) << i;
    }
}

TEST(GrandTourLeaderTypeTest, TheTableByRankBandAndCountries)
{
    struct SCase
    {
        int m_iRank;
        int m_iRiderCountry;
        int m_iTeamCountry;
        float m_fDraw; // percent; -1: no draw expected
        int m_iExpected;
    };
    const SCase aoCases[] = {
        {0, 2, 2, -1.0f, 16},    {2, 1, 1, -1.0f, 16},
        {3, 2, 1, 29.9f, 16},    {3, 45, 1, 30.0f, 15},  {5, 29, 2, 24.9f, 16}, {5, 1, 2, 25.0f, 17}, {4, 7, 1, -1.0f, 16},
        {6, 11, 1, 4.9f, 16},    {14, 2, 1, 5.0f, 15},   {6, 1, 3, 84.9f, 16},  {14, 29, 3, 85.0f, 17}, {10, 3, 3, -1.0f, 16},
        {15, 38, 1, -1.0f, 15},  {29, 1, 2, -1.0f, 17},  {20, 7, 2, -1.0f, 16},
        {30, 1, 29, 19.9f, 15},  {30, 1, 29, 20.0f, 17}, {31, 29, 2, 39.9f, 15}, {31, 29, 2, 40.0f, 17},
        {32, 1, 3, 0.0f, 16},    {32, 1, 3, 30.0f, 17},  {33, 1, 7, 19.9f, 15},  {33, 1, 7, 20.0f, 16}, {33, 1, 7, 30.0f, 17},
        {34, 2, 1, 59.9f, 15},   {34, 2, 29, 60.0f, 16}, {34, 2, 1, 70.0f, 17},  {35, 2, 38, 79.9f, 15}, {35, 2, 11, 80.0f, 17},
        {36, 2, 3, 79.9f, 15},   {36, 2, 3, 100.0f, 16}, {37, 2, 7, 69.9f, 15},  {37, 2, 7, 70.0f, 16}, {37, 2, 7, 80.0f, 17},
        {38, 3, 1, 9.9f, 15},    {38, 3, 1, 10.0f, 16},  {38, 3, 9, 90.0f, 17},  {39, 11, 1, 100.0f, 15}, {39, 45, 3, 0.0f, 15},
        {39, 7, 1, 29.9f, 15},   {39, 7, 29, 30.0f, 16}, {39, 7, 1, 60.0f, 17},  {39, 7, 2, 34.9f, 15}, {39, 7, 2, 35.0f, 16},
        {39, 7, 2, 65.0f, 17},   {39, 7, 3, 39.9f, 15},  {39, 7, 3, 40.0f, 16},  {39, 7, 3, 60.0f, 17}, {39, 7, 7, 34.9f, 15},
        {39, 7, 7, 35.0f, 16},   {39, 7, 7, 65.0f, 17},  {40, 2, 2, -1.0f, 0},   {500, 1, 1, -1.0f, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        const bool bDraw = roCase.m_fDraw >= 0.0f;
        CScriptedRandom oRandom({bDraw ? roCase.m_fDraw / 100.0f : 0.0f});
        EXPECT_EQ(GM2_fnGetGrandTourLeaderType(roCase.m_iRank, roCase.m_iRiderCountry, roCase.m_iTeamCountry, oRandom),
                  roCase.m_iExpected)
            << "rank " << roCase.m_iRank << ", countries " << roCase.m_iRiderCountry << "/" << roCase.m_iTeamCountry
            << ", draw " << roCase.m_fDraw;
        EXPECT_EQ(oRandom.m_iNumDraws, bDraw ? 1 : 0) << "rank " << roCase.m_iRank << ", country " << roCase.m_iRiderCountry;
    }
}
