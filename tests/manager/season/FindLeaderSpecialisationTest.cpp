// The leader specialisations: the grand-tour leaders of a team specialised alone, in pairs and
// in threes, the rules of the other leader types, the probability check of the choices, and
// the process's run over the teams.
#include "../ManagerTestSupport.h"
#include "LeaderTestSupport.h"

#include "manager/season/GameProcess_FindLeaderSpecialisation.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using CProcess = GM2_CGameProcess_FindLeaderSpecialisation;

GrandTourLeaderRecord fnLeader(int _iCyclist, int _iType, int _iCountry, float _fTotal)
{
    GrandTourLeaderRecord oRecord;
    oRecord.m_iCyclist = _iCyclist;
    oRecord.m_iTypeLeader = _iType;
    oRecord.m_iCountry = _iCountry;
    oRecord.m_fTotalCarac = _fTotal;
    return oRecord;
}

// Serves the tests that run the whole process on a database. The rule tests call the static
// functions directly with scripted draws and need neither tables nor a seed.
class FindLeaderSpecialisationTest : public ::testing::Test
{
protected:
    void SetUp() override { CRandom_fnSetRunSeed(132); }
    void TearDown() override { CRandom_fnClearRunSeed(); }

    // The rider is created first and typed as a leader by a second write; the key is returned so
    // that a test can read his specialisation back.
    int m_fn_iAdd(int _iTeam, int _iCountry, int _iType, const std::vector<TCarac>& _aoCaracs = {}, float _fTotal = 350.0f)
    {
        const int iCyclist = fnAddRider(m_poDatabase.get(), _iTeam, _iCountry, _fTotal, _aoCaracs);
        DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_fkIDtype_leader).iSet(EROW_Key, iCyclist, _iType);
        return iCyclist;
    }
    int m_fn_iSpecialisation(int _iCyclist)
    {
        return DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_fkIDspecialisation).iGet(EROW_Key, _iCyclist);
    }
    // Plants an old value, so that a test can tell a specialisation that was cleared from one that
    // was 0 already.
    void m_fn_vSetSpecialisation(int _iCyclist, int _iValue)
    {
        DBS_CAccessor(m_poDatabase.get(), DYN_cyclist_fkIDspecialisation).iSet(EROW_Key, _iCyclist, _iValue);
    }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("leaders/teams");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    CProcess m_oProcess;
};

} // namespace

TEST(LeaderSpecialisationRulesTest, OneGrandTourLeaderByHisTypeAndCountry)
{
    struct SCase
    {
        int m_iType;
        int m_iRiderCountry;
        int m_iTeamCountry;
        float m_fDraw; // -1: no draw
        int m_iExpected;
    };
    // A country without a fixed answer costs one draw. For a 15 in a team of country 9, 0.05 gives
    // 2, 0.2 gives 4 and 0.31 gives 3, and the rider's own country 3 plays no part. For a 16 of
    // country 9, 0.89 gives 5, 0.92 gives 6 and 0.96 gives 7.
    const SCase aoCases[] = {
        // 15 and 17 by the team's country, 16 by his own.
        {15, 7, 1, -1.0f, 4},  {15, 7, 2, 0.2f, 2},  {15, 7, 2, 0.5f, 4},  {15, 7, 2, 0.9f, 3},  {15, 1, 3, -1.0f, 3},
        {15, 3, 9, 0.05f, 2},  {15, 3, 9, 0.2f, 4},  {15, 3, 9, 0.31f, 3},
        {16, 2, 3, -1.0f, 6},  {16, 1, 2, -1.0f, 7}, {16, 3, 1, -1.0f, 5}, {16, 9, 2, 0.89f, 5}, {16, 9, 2, 0.92f, 6},
        {16, 9, 2, 0.96f, 7},
        {17, 2, 1, -1.0f, 10}, {17, 1, 2, -1.0f, 9}, {17, 9, 3, -1.0f, 10}, {17, 2, 9, 0.79f, 10}, {17, 2, 9, 0.9f, 8},
        {17, 2, 9, 0.99f, 9},
    };
    for (const SCase& roCase : aoCases)
    {
        // The -1 of a case without a draw goes into the script too; the count checked below shows
        // that it is not used.
        CScriptedRandom oRandom({roCase.m_fDraw});
        GrandTourLeaderRecord oRecord = fnLeader(1, roCase.m_iType, roCase.m_iRiderCountry, 350.0f);
        CProcess::m_fn_vSpecialiseOneGrandTourLeader(oRandom, oRecord, roCase.m_iTeamCountry);
        EXPECT_EQ(oRecord.m_iSpecialisation, roCase.m_iExpected)
            << "type " << roCase.m_iType << ", countries " << roCase.m_iRiderCountry << "/" << roCase.m_iTeamCountry;
        EXPECT_EQ(oRandom.m_iNumDraws, roCase.m_fDraw < 0.0f ? 0 : 1) << "type " << roCase.m_iType;
    }
}

TEST(LeaderSpecialisationRulesTest, TwoGrandTourLeadersTheSecondByTheFirst)
{
    struct SCase
    {
        const char* m_szName;
        GrandTourLeaderRecord m_oA;
        GrandTourLeaderRecord m_oB;
        std::vector<float> m_afDraws;
        int m_iExpectedA;
        int m_iExpectedB;
    };
    // A 16 decides before another type, a 15 before a 17, and between equal types the higher total
    // goes first. In the fifth case both have 350, so the first record gets 7 at 0.1 and the
    // second 5. In the sixth the second record has 351: it gets 6 at 0.1 and the other 5. In no
    // case do the two end with the same specialisation.
    const SCase aoCases[] = {
        {"a 15 that draws 2 gives the 17 10", fnLeader(1, 17, 1, 360.0f), fnLeader(2, 15, 1, 350.0f), {0.5f}, 10, 2},
        {"15 draws 3, the 17 draws 9", fnLeader(1, 15, 1, 350.0f), fnLeader(2, 17, 1, 360.0f), {0.1f, 0.7f}, 3, 9},
        {"the 16 first, whatever the order", fnLeader(1, 17, 2, 350.0f), fnLeader(2, 16, 2, 300.0f), {0.8f, 0.1f}, 10, 5},
        {"16 of another country: 5 without a draw", fnLeader(1, 16, 9, 350.0f), fnLeader(2, 15, 2, 350.0f), {0.95f}, 5, 2},
        {"equal totals: the first met decides", fnLeader(1, 16, 1, 350.0f), fnLeader(2, 16, 2, 350.0f), {0.1f, 0.1f}, 7, 5},
        {"the stronger decides first", fnLeader(1, 16, 1, 350.0f), fnLeader(2, 16, 2, 351.0f), {0.1f, 0.1f}, 5, 6},
        {"two 15 of country 1", fnLeader(1, 15, 1, 360.0f), fnLeader(2, 15, 1, 350.0f), {0.8f, 0.7f}, 3, 4},
        {"two 17", fnLeader(1, 17, 5, 360.0f), fnLeader(2, 17, 5, 350.0f), {0.95f, 0.95f}, 8, 9},
    };
    for (const SCase& roCase : aoCases)
    {
        CScriptedRandom oScripted(roCase.m_afDraws);
        GrandTourLeaderRecord oA = roCase.m_oA;
        GrandTourLeaderRecord oB = roCase.m_oB;
        CProcess::m_fn_vSpecialiseTwoGrandTourLeaders(oScripted, oA, oB);
        EXPECT_EQ(oA.m_iSpecialisation, roCase.m_iExpectedA) << roCase.m_szName;
        EXPECT_EQ(oB.m_iSpecialisation, roCase.m_iExpectedB) << roCase.m_szName;
        // The first case expects a single draw: once the 15 has 2, the 17 gets 10 without one.
        EXPECT_EQ(oScripted.m_iNumDraws, static_cast<int>(roCase.m_afDraws.size())) << roCase.m_szName;
    }
}

TEST(LeaderSpecialisationRulesTest, ThreeLeadersTheBestApart)
{
    GrandTourLeaderRecord aoLeaders[] = {fnLeader(1, 16, 1, 350.0f), fnLeader(2, 15, 1, 380.0f), fnLeader(3, 17, 1, 380.0f),
                                         fnLeader(4, 16, 1, 370.0f)};
    // The best is the 15 (the first of the two at 380): 2 at 0.6 of his own table; the others
    // draw from the even tables.
    CScriptedRandom oRandom({0.9f, 0.6f, 0.5f, 0.1f});
    // Draws are used in array order: 0.9 gives the first 16 a 7, 0.6 gives the best his 2, 0.5
    // gives the 17 an 8 and 0.1 gives the last 16 a 5.
    CProcess::m_fn_vSpecialiseGrandTourLeaders(oRandom, aoLeaders, 4);
    EXPECT_EQ(aoLeaders[0].m_iSpecialisation, 7);
    EXPECT_EQ(aoLeaders[1].m_iSpecialisation, 2);
    EXPECT_EQ(aoLeaders[2].m_iSpecialisation, 8);
    EXPECT_EQ(aoLeaders[3].m_iSpecialisation, 5);

    // Nobody above 0: no best.
    GrandTourLeaderRecord aoWeak[] = {fnLeader(1, 17, 1, 0.0f), fnLeader(2, 17, 1, 0.0f), fnLeader(3, 17, 1, 0.0f)};
    // At 0.5 a 17 gets 8 here, as did the 17 above who was not the best.
    CScriptedRandom oWeakRandom({0.5f, 0.5f, 0.5f});
    CProcess::m_fn_vSpecialiseGrandTourLeaders(oWeakRandom, aoWeak, 3);
    for (const GrandTourLeaderRecord& roLeader : aoWeak)
        EXPECT_EQ(roLeader.m_iSpecialisation, 8);
}

TEST(LeaderSpecialisationRulesTest, TheOtherTypesByCharacteristicsAndCountry)
{
    struct SCase
    {
        const char* m_szName;
        int m_iType;
        int m_iCountry;
        // For a 23 the cobble value sets the chance of a 22: certain at 80, 0.75 at 79 and 76.5,
        // 0.5 at 76, 0.35 at 74, 0.15 at 72 and none at 69. A draw equal to the chance misses, so
        // 0.5 at 76 goes on to a second draw, which picks another value.
        float m_fMountain, m_fRecuperation, m_fTimeTrial, m_fEndurance, m_fCobble;
        std::vector<float> m_afDraws;
        // An offset added to the first value of the type: for a 25, 0 gives 25 and 11 gives 36;
        // for a 26, 11 gives 37 + 11 = 48.
        int m_iInt; // the integer draw, -1 for none
        int m_iExpected;
    };
    // For a 14, mountain and recuperation of 75 decide before anything else. After that, time
    // trial 75 with endurance 74 gives 13, 76 with 75 gives 12, and 75 with 75 falls to a draw
    // split at 0.5. A 21 with cobble 70 draws between 17 and 18; below 70 country 2 gives 16,
    // country 3 gives 15 and another country costs a draw.
    const SCase aoCases[] = {
        {"14 climber", 14, 1, 75, 75, 90, 90, 0, {}, -1, 11},
        {"14 short endurance", 14, 1, 74, 75, 75, 74, 0, {}, -1, 13},
        {"14 long time trial", 14, 1, 0, 0, 76, 75, 0, {}, -1, 12},
        {"14 time trial 75, endurance 75: a draw", 14, 1, 0, 0, 75, 75, 0, {0.49f}, -1, 13},
        {"14 drawn 12", 14, 1, 0, 0, 0, 0, 0, {0.5f}, -1, 12},
        {"18", 18, 1, 0, 0, 0, 0, 0, {0.6f}, -1, 24},
        {"19", 19, 1, 0, 0, 0, 0, 0, {0.75f}, -1, 52},
        {"21 on cobbles, country 3", 21, 3, 0, 0, 0, 0, 70, {0.99f}, -1, 18},
        {"21 on cobbles, country 5", 21, 5, 0, 0, 0, 0, 70, {0.0f}, -1, 17},
        {"21 on cobbles, country 2", 21, 2, 0, 0, 0, 0, 70, {0.79f}, -1, 18},
        {"21 on cobbles, other country", 21, 9, 0, 0, 0, 0, 70, {0.3f}, -1, 17},
        {"21 cobble 69, country 2", 21, 2, 0, 0, 0, 0, 69, {}, -1, 16},
        {"21 country 3", 21, 3, 0, 0, 0, 0, 0, {}, -1, 15},
        {"21 other country", 21, 9, 0, 0, 0, 0, 0, {0.95f}, -1, 16},
        {"22", 22, 1, 0, 0, 0, 0, 0, {0.05f}, -1, 54},
        {"23 cobble 80", 23, 9, 0, 0, 0, 0, 80, {}, -1, 22},
        {"23 cobble 79: 0.75", 23, 2, 0, 0, 0, 0, 79, {0.74f}, -1, 22},
        {"23 cobble 76.5: 0.75", 23, 2, 0, 0, 0, 0, 76.5f, {0.76f, 0.1f}, -1, 19},
        {"23 cobble 76: 0.5", 23, 1, 0, 0, 0, 0, 76, {0.5f, 0.9f}, -1, 21},
        {"23 cobble 74: 0.35", 23, 3, 0, 0, 0, 0, 74, {0.34f}, -1, 22},
        {"23 cobble 72: 0.15", 23, 20, 0, 0, 0, 0, 72, {0.15f, 0.2f}, -1, 20},
        {"23 cobble 69: never 22", 23, 7, 0, 0, 0, 0, 69, {0.0f, 0.95f}, -1, 19},
        {"23 other country", 23, 9, 0, 0, 0, 0, 0, {0.5f, 0.5f}, -1, 21},
        {"25 first", 25, 1, 0, 0, 0, 0, 0, {}, 0, 25},
        {"25 last", 25, 1, 0, 0, 0, 0, 0, {}, 11, 36},
        {"26", 26, 1, 0, 0, 0, 0, 0, {}, 11, 48},
        {"28 keeps his", 28, 1, 0, 0, 0, 0, 0, {}, -1, 9},
        {"16 keeps his", 16, 1, 0, 0, 0, 0, 0, {}, -1, 9},
    };
    for (const SCase& roCase : aoCases)
    {
        CScriptedRandom oRandom(roCase.m_afDraws, roCase.m_iInt >= 0 ? std::vector<int>{roCase.m_iInt} : std::vector<int>{});
        GM2_SSpecialisationRider oRider;
        oRider.m_iCyclist = 1;
        oRider.m_iTypeLeader = roCase.m_iType;
        oRider.m_iCountry = roCase.m_iCountry;
        // No rule exercised above yields 9, so a 9 in the result means that the type kept what the
        // rider had.
        oRider.m_iSpecialisation = 9;
        oRider.m_fMountain = roCase.m_fMountain;
        oRider.m_fRecuperation = roCase.m_fRecuperation;
        oRider.m_fTimeTrial = roCase.m_fTimeTrial;
        oRider.m_fEndurance = roCase.m_fEndurance;
        oRider.m_fCobble = roCase.m_fCobble;
        EXPECT_EQ(CProcess::m_fn_iGetTypeSpecialisation(oRandom, oRider), roCase.m_iExpected) << roCase.m_szName;
        const int iExpectedDraws = static_cast<int>(roCase.m_afDraws.size()) + (roCase.m_iInt >= 0 ? 1 : 0);
        EXPECT_EQ(oRandom.m_iNumDraws, iExpectedDraws) << roCase.m_szName;
    }
}

TEST(LeaderSpecialisationRulesTest, OnlyProbabilitiesThatDoNotSumToOneAreReported)
{
    LogCapture oLog;
    CScriptedRandom oRandom({0.5f, 0.5f, 0.5f, 0.5f});
    // A draw of 0.5 lands in the second of the three shares, which runs from 0.33 to 0.66, and
    // below in the second of two, which starts at 0.45.
    EXPECT_EQ(CProcess::m_fn_iChooseAmongThree(oRandom, 1, 0.33, 2, 0.33, 3, 0.34), 2);
    EXPECT_EQ(CProcess::m_fn_iChooseAmongTwo(oRandom, 1, 0.45, 2, 0.55), 2);
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !"));

    // These shares add up to 1.1: that is reported, and a choice is still made. The draw of 0.5 is
    // not below the first share of 0.5, so it falls in the second.
    EXPECT_EQ(CProcess::m_fn_iChooseAmongThree(oRandom, 1, 0.5, 2, 0.3, 3, 0.3), 2);
    EXPECT_TRUE(oLog.m_fn_bContains("Somme des probabilit\xe9s != 1"));
    EXPECT_EQ(CProcess::m_fn_iChooseAmongTwo(oRandom, 1, 0.6, 2, 0.3), 1);
    EXPECT_TRUE(oLog.m_fn_bContains("(0.600000+0.300000)"));
}

TEST_F(FindLeaderSpecialisationTest, TheProcessSpecialisesEveryTeamButThePseudoTeams)
{
    // The first three riders have outcomes that need no draw, so the checks on them do not depend
    // on the seed.
    const int iAlone16 = m_fn_iAdd(1, 2, 16);
    const int iAlone15 = m_fn_iAdd(2, 9, 15);
    // A 23 is not a grand-tour leader, so the 15 in the same team is still treated as alone.
    const int iCobbles = m_fn_iAdd(2, 9, 23, {{eCarac_Cobble, 80.0f}});
    std::vector<int> aiTeamLeaders;
    for (int i = 0; i < 8; ++i)
        aiTeamLeaders.push_back(m_fn_iAdd(3, 3, 25));
    // Teams 61 and 62 are the pseudo-teams: their leaders end at 0 although types 25 and 26 have a
    // rule. The 30 planted below shows that an old value is cleared, not merely left alone.
    const int iLooser = m_fn_iAdd(61, 3, 25);
    const int iYoung = m_fn_iAdd(62, 3, 26);
    const int iUntyped = m_fn_iAdd(1, 2, 0);
    m_fn_vSetSpecialisation(iUntyped, 9);
    m_fn_vSetSpecialisation(iLooser, 30);

    m_oProcess.m_fn_vOnInit();
    EXPECT_EQ(m_fn_iSpecialisation(iAlone16), 6);
    EXPECT_EQ(m_fn_iSpecialisation(iAlone15), 3); // a team of country 3
    EXPECT_EQ(m_fn_iSpecialisation(iCobbles), 22);
    for (const int iLeader : aiTeamLeaders)
    {
        // A 25 draws one of twelve values, so only the range is checked.
        EXPECT_GE(m_fn_iSpecialisation(iLeader), 25);
        EXPECT_LE(m_fn_iSpecialisation(iLeader), 36);
    }
    EXPECT_EQ(m_fn_iSpecialisation(iLooser), 0);
    EXPECT_EQ(m_fn_iSpecialisation(iYoung), 0);
    EXPECT_EQ(m_fn_iSpecialisation(iUntyped), 0);
    EXPECT_FALSE(m_oLog.m_fn_bContains("ASSERT !"));

    // The inter-season starts again from nothing.
    m_fn_vSetSpecialisation(iUntyped, 9);
    // The 9 had to be planted again because the first run cleared it. The 16 comes back to the
    // same 6, which his country fixes without a draw.
    m_oProcess.m_fn_vOnInterSeason();
    EXPECT_EQ(m_fn_iSpecialisation(iUntyped), 0);
    EXPECT_EQ(m_fn_iSpecialisation(iAlone16), 6);
}

TEST_F(FindLeaderSpecialisationTest, AnUnknownLeaderTypeIsReportedAndGetsNone)
{
    // Type 99 has no rule. The rider ends at 0 like one of type 0, but here the type is named in
    // the log.
    const int iStrange = m_fn_iAdd(1, 2, 99);
    m_oProcess.m_fn_vOnInit();
    EXPECT_EQ(m_fn_iSpecialisation(iStrange), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("unknown leader type 99"));
}
