// The road race in the tutorial's game mode: it takes its mission from the current entry of the
// local database, loads the mission's scenario when it is built and runs the mission with its
// racing tick; and the second mission's step on a race holding the two riders it joins.
#include "TutorialWorld.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "race/server/events/TutorialMission.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// The riders of the second mission: the first takes the second's legs, the second attacks
// once past the mark.
constexpr int FOLLOWER_ID = 13;
constexpr int ATTACKER_ID = 1455;
constexpr int OTHER_ID = 14;
constexpr float ATTACK_MARK = 20348.0f;
// Slots of the local database's tutorial entries.
constexpr int SLOT_MISSION_2 = 2;
constexpr int SLOT_MISSION_3 = 3;
constexpr int SLOT_NONE = 9;

class TutorialRaceTest : public ::testing::Test
{
protected:
    IRS2_CNormalRace& m_fn_roMake() { return m_oWorld.m_fn_roMake(); }
    IRS2_CAbstractCyclist* m_fn_poRider(int _iID) { return m_oWorld.m_fn_poRider(_iID); }
    static void s_fn_vWrite(const std::string& _strMission, const std::string& _strText)
    {
        std::ofstream("Tutorial/" + _strMission + ".xml") << _strText;
    }

    // Long enough for the attacker's mark.
    CTutorialWorld m_oWorld{21000.0f};
};

// The eight characteristics the follower takes, and the four he keeps.
float IRS2_SCyclistCharacs::* const s_apfTaken[] = {
    &IRS2_SCyclistCharacs::m_fPlain,        &IRS2_SCyclistCharacs::m_fMountain, &IRS2_SCyclistCharacs::m_fDownhill,
    &IRS2_SCyclistCharacs::m_fAcceleration, &IRS2_SCyclistCharacs::m_fHill,     &IRS2_SCyclistCharacs::m_fBaroudeur,
    &IRS2_SCyclistCharacs::m_fEndurance,    &IRS2_SCyclistCharacs::m_fResistance};
float IRS2_SCyclistCharacs::* const s_apfKept[] = {&IRS2_SCyclistCharacs::m_fSprint, &IRS2_SCyclistCharacs::m_fCobble,
                                                   &IRS2_SCyclistCharacs::m_fTimeTrial, &IRS2_SCyclistCharacs::m_fRecuperation};

} // namespace

TEST_F(TutorialRaceTest, TheLocalDatabasesCurrentEntryNamesTheMissionLoadedWhenTheRaceIsBuilt)
{
    struct SCase
    {
        int m_iSlot;
        const char* m_szName;
        int m_iIndex;
        bool m_bFound;
    };
    const SCase aoCases[] = {{SLOT_MISSION_3, "Mission_3", 2, true}, {SLOT_MISSION_2, "Mission_2", 1, true}, {SLOT_NONE, "", 0, false}};
    for (const SCase& roCase : aoCases)
    {
        s_fn_vWrite(roCase.m_szName, "<Tutorial><ScenarioInfos><Cyclist ID=\"14\" Position=\"321\" Line=\"0.3\"/>"
                                     "</ScenarioInfos></Tutorial>");
        m_oWorld.m_oLocal.m_fn_vSetCurrentSlot(roCase.m_iSlot);
        CRaceReports oReports;
        IRS2_CNormalRace& roRace = m_fn_roMake();
        ASSERT_TRUE(roRace.m_fn_bIsTutorialMode()) << roCase.m_szName;
        const IRS2_CTutorialMission* poMission = roRace.m_fn_poGetTutorialMission();
        ASSERT_NE(poMission, nullptr) << roCase.m_szName;
        EXPECT_EQ(poMission->m_fn_roGetName(), roCase.m_szName);
        EXPECT_EQ(poMission->m_fn_iGetMissionIndex(), roCase.m_iIndex) << roCase.m_szName;
        EXPECT_EQ(oReports.m_fn_uiCount("mission name not found"), roCase.m_bFound ? 0u : 1u) << roCase.m_szName;
        EXPECT_EQ(oReports.m_fn_uiCount("no local database"), 0u) << roCase.m_szName;
        if (roCase.m_bFound)
        {
            // The scenario is applied at once.
            EXPECT_TRUE(oReports.m_fn_bLogged(std::string("loading ") + roCase.m_szName + "\n"));
            EXPECT_FLOAT_EQ(m_fn_poRider(OTHER_ID)->m_fn_fGetSplinePosition(), 321.0f) << roCase.m_szName;
            EXPECT_FLOAT_EQ(m_fn_poRider(OTHER_ID)->m_fn_fGetLine(), 0.3f) << roCase.m_szName;
        }
        // The tactics of the mission are the race's.
        EXPECT_EQ(roRace.m_fn_bForbidsTactic(eAI_Tactic_AttackCounter), roCase.m_iIndex == 1) << roCase.m_szName;
        EXPECT_TRUE(roRace.m_fn_bForbidsTactic(eAI_Tactic_Attack)) << roCase.m_szName;
    }
}

TEST_F(TutorialRaceTest, TheRacingTickRunsTheMissionOnceTheStartCountdownIsOver)
{
    s_fn_vWrite("Mission_3", "<Tutorial/>");
    m_oWorld.m_oLocal.m_fn_vSetCurrentSlot(SLOT_MISSION_3);
    IRS2_CNormalRace& roRace = m_fn_roMake();
    const IRS2_CTutorialMission* poMission = roRace.m_fn_poGetTutorialMission();
    ASSERT_NE(poMission, nullptr);
    roRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    // Waiting for the start: the mission does not run.
    roRace.m_fn_vOnFrame(0.4f);
    EXPECT_EQ(poMission->m_fn_iGetNumSteps(), 0);
    // The tutorial's short countdown over, every racing tick feeds the step timer.
    int iFrames = 0;
    while (poMission->m_fn_iGetNumSteps() == 0 && iFrames < 20)
    {
        roRace.m_fn_vOnFrame(0.4f);
        ++iFrames;
    }
    EXPECT_EQ(poMission->m_fn_iGetNumSteps(), 1);
    EXPECT_LE(iFrames, 4);
    for (int i = 0; i < 3; ++i)
        roRace.m_fn_vOnFrame(0.4f);
    EXPECT_EQ(poMission->m_fn_iGetNumSteps(), 2);
}

TEST_F(TutorialRaceTest, TheSecondMissionLendsTheAttackersLegsAndSendsHimOffPastTheMark)
{
    s_fn_vWrite("Mission_2", "<Tutorial/>");
    m_oWorld.m_oLocal.m_fn_vSetCurrentSlot(SLOT_MISSION_2);
    IRS2_CNormalRace& roRace = m_fn_roMake();
    IRS2_CTutorialMission* poMission = roRace.m_fn_poGetTutorialMission();
    ASSERT_NE(poMission, nullptr);
    IRS2_CAbstractCyclist* A = m_fn_poRider(FOLLOWER_ID);
    IRS2_CAbstractCyclist* B = m_fn_poRider(ATTACKER_ID);
    ASSERT_TRUE(A && B);
    // Two riders unlike in everything.
    float fValue = 40.0f;
    auto fnSetApart = [&](float IRS2_SCyclistCharacs::*_pfValue) {
        A->m_fn_roGetCharacs().*_pfValue = fValue;
        B->m_fn_roGetCharacs().*_pfValue = fValue + 30.0f;
        fValue += 1.0f;
    };
    for (float IRS2_SCyclistCharacs::*pfValue : s_apfTaken)
        fnSetApart(pfValue);
    for (float IRS2_SCyclistCharacs::*pfValue : s_apfKept)
        fnSetApart(pfValue);
    const IRS2_SCyclistCharacs oBefore = A->m_fn_roGetCharacs();

    // Short of the mark: legs lent, no attack.
    B->m_fn_vSetSplineActorPosition(ATTACK_MARK - 50.0f);
    poMission->m_fn_vUpdate(1.5f);
    for (float IRS2_SCyclistCharacs::*pfValue : s_apfTaken)
        EXPECT_EQ(A->m_fn_roGetCharacs().*pfValue, B->m_fn_roGetCharacs().*pfValue);
    for (float IRS2_SCyclistCharacs::*pfValue : s_apfKept)
        EXPECT_EQ(A->m_fn_roGetCharacs().*pfValue, oBefore.*pfValue);
    EXPECT_NE(B->m_fn_eGetTactic(), eAI_Tactic_Attack);

    // Past it: the attacker attacks, renewed each second.
    B->m_fn_vSetSplineActorPosition(ATTACK_MARK + 50.0f);
    for (int iSecond = 0; iSecond < 2; ++iSecond)
    {
        B->m_fn_vSetDecisionLockTime(0.0f);
        poMission->m_fn_vUpdate(1.5f);
        EXPECT_EQ(B->m_fn_eGetTactic(), eAI_Tactic_Attack) << iSecond;
        EXPECT_EQ(B->m_fn_iGetDecisionLocked(), 1) << iSecond;
        EXPECT_FLOAT_EQ(B->m_fn_fGetDecisionLockTime(), 10.0f) << iSecond;
    }
    // The follower is no attacker.
    EXPECT_NE(A->m_fn_eGetTactic(), eAI_Tactic_Attack);
}

TEST_F(TutorialRaceTest, WithoutTheAttackerInTheRaceTheSecondMissionsStepDoesNothing)
{
    DBS_CAccessor(&m_oWorld.m_oGame.m_fn_roGetDatabase(), DYN_cyclist_fkIDrace).iSet(EROW_Key, ATTACKER_ID, 0);
    s_fn_vWrite("Mission_2", "<Tutorial/>");
    m_oWorld.m_oLocal.m_fn_vSetCurrentSlot(SLOT_MISSION_2);
    CRaceReports oReports;
    IRS2_CNormalRace& roRace = m_fn_roMake();
    ASSERT_EQ(m_fn_poRider(ATTACKER_ID), nullptr);
    IRS2_CAbstractCyclist* A = m_fn_poRider(FOLLOWER_ID);
    ASSERT_NE(A, nullptr);
    for (float IRS2_SCyclistCharacs::*pfValue : s_apfTaken)
        A->m_fn_roGetCharacs().*pfValue = 45.0f;
    const IRS2_SCyclistCharacs oBefore = A->m_fn_roGetCharacs();
    IRS2_CTutorialMission* poMission = roRace.m_fn_poGetTutorialMission();
    ASSERT_NE(poMission, nullptr);
    const int iSteps = poMission->m_fn_iGetNumSteps();
    poMission->m_fn_vUpdate(1.5f);
    EXPECT_EQ(poMission->m_fn_iGetNumSteps(), iSteps + 1);
    for (float IRS2_SCyclistCharacs::*pfValue : s_apfTaken)
        EXPECT_EQ(A->m_fn_roGetCharacs().*pfValue, oBefore.*pfValue);
    EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u);
}
