// A whole road race whose every rule container holds the common rules alone: the riders take
// their tactics from those rules, the riders relaying at the head of a road group take turns
// there, riders of a breakaway attack when the rules tell them to, and the race ends with every starter
// arrived once or withdrawn, without an assertion report from the tactics.
//
// None of the common rules launches an attack out of the main group (their attacks need a rider
// already attacking, or a group up the road, or a leading group of at most 30 riders), so the
// race starts with a breakaway of eight riders of eight teams up the road, as a race whose early
// move has gone.
#include "TacticsTestSupport.h"

#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "rules/checkpoints/SprintList.h"
#include "race/server/kinds/NormalRace.h"
#include "race/tactics/common/CommonRules.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int COMMON_RULES_GAME_MODE_CLASSIC = 3;
constexpr int COMMON_RACE_MAX_RULES = 32;

// A rule's decision during the race.
struct SCommonRaceDecision
{
    float m_fClock;
    int m_iRider;
    int m_iRule;
    int m_eTactic;
};
std::vector<SCommonRaceDecision> g_vecCommonRaceDecisions;
const IRS2_CAbstractRace* g_poCommonRace = nullptr;

// Common rule I, recording what it decides.
template <int I>
int fnCommonRaceRecordedRule(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                             IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation* _poExplanation)
{
    const int eTactic = IRS2_g_aoCommonRules[I].m_fnRule(_poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget, _poExplanation);
    if (eTactic != eAI_Tactic_NotInitialized)
        g_vecCommonRaceDecisions.push_back({g_poCommonRace->m_fn_fGetRaceClock(), _poCyclist->m_fn_iGetID(), I, eTactic});
    return eTactic;
}

template <std::size_t... I>
constexpr std::array<IRS2_tdfnRule, sizeof...(I)> fnCommonRaceRecordedRules(std::index_sequence<I...>)
{
    return {&fnCommonRaceRecordedRule<static_cast<int>(I)>...};
}
constexpr std::array<IRS2_tdfnRule, COMMON_RACE_MAX_RULES> g_afnCommonRaceRules =
    fnCommonRaceRecordedRules(std::make_index_sequence<COMMON_RACE_MAX_RULES>());

// The tactics' strategy whose containers hold the common rules alone (each recording its
// decisions) once the set-up has run.
class CCommonRulesStrategy : public IRS2_CNormalStrategy
{
public:
    using IRS2_CNormalStrategy::IRS2_CNormalStrategy;
    void m_fn_vSetUp() override
    {
        IRS2_CNormalStrategy::m_fn_vSetUp();
        for (int t = 0; t < eLeaderType_Number; ++t)
            m_fn_roGetClassicRules(t).m_fn_vClear();
        for (int i = 0; i < IRS2_g_iNumCommonRules; ++i)
        {
            const IRS2_SCommonRule& roRule = IRS2_g_aoCommonRules[i];
            for (int t = 0; t < eLeaderType_Number; ++t)
                m_fn_roGetClassicRules(t).m_fn_vAddRule(g_afnCommonRaceRules[i], roRule.m_fPriority, roRule.m_szName);
            for (int t = 0; t < eRaceLeaderType_Number; ++t)
                m_fn_roGetTourRules(t).m_fn_vAddRule(g_afnCommonRaceRules[i], roRule.m_fPriority, roRule.m_szName);
        }
    }
};

std::unique_ptr<IRS2_CStrategy> fnNewCommonRulesStrategy(IRS2_CAbstractRace& _roRace)
{
    return std::make_unique<CCommonRulesStrategy>(_roRace);
}

bool fnIsRotating(const IRS2_CAbstractCyclist* _poCyclist)
{
    const int eAction = _poCyclist->m_fn_eGetAction();
    return _poCyclist->m_fn_eGetRole() == eAI_Role_RelayRelayer && eAction >= eAI_Action_RelayAscend && eAction <= eAI_Action_RelayExit;
}

// Watches, frame by frame, who takes the front of each road group whose relay line holds at
// least three rotating riders: how long a rider stays there, and whether another rider of his
// line takes over when he leaves it.
class CRelayWatch
{
public:
    static constexpr int MIN_LINE = 3;
    // The time another rider of the line has to take the front after a rider leaves it.
    static constexpr float TAKE_OVER_TIME = 10.0f;

    void m_fn_vWatch(IRS2_CAbstractCyclistManager& _roManager, float _fClock)
    {
        std::set<int> setTaking;
        for (int g = 0; g < _roManager.m_fn_iGetNumGroups(); ++g)
        {
            const IRS2_CPeloton& roGroup = *_roManager.m_fn_poGetGroup(g);
            std::set<int> setLine;
            for (int i = 0; i < roGroup.m_fn_iGetNumCyclists(); ++i)
                if (fnIsRotating(roGroup.m_fn_poGetCyclist(i)))
                    setLine.insert(roGroup.m_fn_poGetCyclist(i)->m_fn_iGetID());
            for (int i = 0; i < roGroup.m_fn_iGetNumCyclists(); ++i)
            {
                const IRS2_CAbstractCyclist* poCyclist = roGroup.m_fn_poGetCyclist(i);
                const int iID = poCyclist->m_fn_iGetID();
                m_mapLine[iID] = setLine;
                m_mapPlaceToPeloton[iID] = roGroup.m_iPlaceToPeloton;
                if (poCyclist->m_fn_eGetAction() != eAI_Action_RelayTake)
                    continue;
                setTaking.insert(iID);
                SStint& roStint = m_mapStints.try_emplace(iID, SStint{_fClock, 0}).first->second;
                roStint.m_iLongestLine = std::max(roStint.m_iLongestLine, static_cast<int>(setLine.size()));
                if (setLine.size() >= MIN_LINE)
                    m_setTakers.insert(iID);
            }
        }
        // A rotating rider who leaves the front hands it over.
        for (auto it = m_mapStints.begin(); it != m_mapStints.end();)
        {
            const int iID = it->first;
            if (setTaking.count(iID))
            {
                ++it;
                continue;
            }
            const SStint oStint = it->second;
            it = m_mapStints.erase(it);
            if (oStint.m_iLongestLine < MIN_LINE)
                continue;
            m_fLongestStint = std::max(m_fLongestStint, _fClock - oStint.m_fStart);
            const std::set<int>& roLine = m_mapLine[iID];
            if (roLine.size() >= MIN_LINE && roLine.count(iID))
            {
                m_vecHandOvers.push_back({iID, _fClock, roLine, false, m_mapPlaceToPeloton[iID]});
            }
        }
        for (SHandOver& roHandOver : m_vecHandOvers)
            if (!roHandOver.m_bTakenOver && _fClock - roHandOver.m_fClock <= TAKE_OVER_TIME)
                for (const int iID : roHandOver.m_setLine)
                    if (iID != roHandOver.m_iRider && setTaking.count(iID))
                        roHandOver.m_bTakenOver = true;
    }

    struct SStint
    {
        float m_fStart;
        int m_iLongestLine;
    };
    struct SHandOver
    {
        int m_iRider;
        float m_fClock;
        std::set<int> m_setLine;
        bool m_bTakenOver;
        int m_iPlaceToPeloton;
    };
    std::map<int, SStint> m_mapStints;
    std::map<int, std::set<int>> m_mapLine;
    std::map<int, int> m_mapPlaceToPeloton;
    std::vector<SHandOver> m_vecHandOvers;
    std::set<int> m_setTakers;
    float m_fLongestStint = 0.0f;
};

// Watches the attacks: who starts one, and when.
class CAttackWatch
{
public:
    void m_fn_vWatch(IRS2_CAbstractCyclistManager& _roManager, float _fClock)
    {
        std::set<int> setAttacking;
        for (int g = 0; g < _roManager.m_fn_iGetNumGroups(); ++g)
        {
            const IRS2_CPeloton& roGroup = *_roManager.m_fn_poGetGroup(g);
            for (int i = 0; i < roGroup.m_fn_iGetNumCyclists(); ++i)
            {
                const IRS2_CAbstractCyclist* poCyclist = roGroup.m_fn_poGetCyclist(i);
                const int eAction = poCyclist->m_fn_eGetAction();
                if (eAction != eAI_Action_Attack && eAction != eAI_Action_AttackCounter)
                    continue;
                const int iID = poCyclist->m_fn_iGetID();
                setAttacking.insert(iID);
                if (!m_setAttacking.count(iID))
                    m_vecAttacks.push_back({iID, _fClock});
            }
        }
        m_setAttacking = setAttacking;
    }

    struct SAttack
    {
        int m_iRider;
        float m_fClock;
    };
    std::set<int> m_setAttacking;
    std::vector<SAttack> m_vecAttacks;
};

TEST(CommonRulesRaceTest, WithTheCommonRulesAloneRelaysRotateABreakawayAttacksAndEveryStarterIsAccountedFor)
{
    ASSERT_LE(IRS2_g_iNumCommonRules, COMMON_RACE_MAX_RULES);
    LogCapture oLog;
    CFixtureGame oWorld(RACE_FIELD_DB);
    oWorld.m_fn_vSetGameMode(COMMON_RULES_GAME_MODE_CLASSIC);
    GM2_CGameManager_Common oCommon;
    CTestCourse oCourse = fnBuildCourse(fnTestRoute(8000.0f));
    fn_poGetRandom()->m_fn_vSetSeed(17);
    IRS2_fnRegisterTactics();
    IRS2_fnSetStrategyFactory(&fnNewCommonRulesStrategy);
    g_vecCommonRaceDecisions.clear();
    CRelayWatch oRelays;
    CAttackWatch oAttacks;
    {
        IRS2_CNormalRace oRace(fnRaceArguments(1, oCourse));
        g_poCommonRace = &oRace;
        IRS2_CAbstractCyclistManager& roManager = *oRace.m_fn_poGetCyclistManager();
        const int iNumStarters = roManager.m_fn_iGetNumCyclists();
        ASSERT_GT(iNumStarters, 0);
        // The early breakaway: the first rider of eight teams, 300 up the road.
        std::set<const IRS2_CTeam*> setBreakawayTeams;
        for (int i = 0; i < iNumStarters && setBreakawayTeams.size() < 8; ++i)
        {
            IRS2_CAbstractCyclist* poCyclist = roManager.m_fn_poGetManagedCyclist(i);
            if (setBreakawayTeams.insert(poCyclist->m_fn_poGetTeam()).second)
                poCyclist->m_fn_vSetSplineActorPosition(poCyclist->m_fn_fGetSplinePosition() + 300.0f);
        }
        std::set<int> setTactics;
        oRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
        for (int iFrame = 0; iFrame < 400000 && oRace.m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Stopped; ++iFrame)
        {
            oRace.m_fn_vOnFrame(HARNESS_STEP);
            const float fClock = oRace.m_fn_fGetRaceClock();
            oRelays.m_fn_vWatch(roManager, fClock);
            oAttacks.m_fn_vWatch(roManager, fClock);
            if (iFrame % 25 != 0)
                continue;
            for (int g = 0; g < roManager.m_fn_iGetNumGroups(); ++g)
            {
                const IRS2_CPeloton* poGroup = roManager.m_fn_poGetGroup(g);
                for (int i = 0; i < poGroup->m_fn_iGetNumCyclists(); ++i)
                    setTactics.insert(poGroup->m_fn_poGetCyclist(i)->m_fn_eGetTactic());
            }
        }
        g_poCommonRace = nullptr;
        ASSERT_EQ(oRace.m_fn_eGetRunningMode(), InRaceServer_C_eRunningMode_Stopped);
        const float fRaceTime = oRace.m_fn_fGetRaceClock();
        // The common rules are the only rules, so every decided tactic is theirs.
        setTactics.erase(eAI_Tactic_NotInitialized);
        EXPECT_FALSE(setTactics.empty());

        // Relays: the front of every line of three or more changes hands, each rider leaving it
        // to another of his line, many times over the race and among several riders; nobody
        // stays at the front for a sixth of the race.
        int iTakenOver = 0;
        int iInMainGroup = 0;
        for (const CRelayWatch::SHandOver& roHandOver : oRelays.m_vecHandOvers)
        {
            iTakenOver += roHandOver.m_bTakenOver;
            iInMainGroup += roHandOver.m_iPlaceToPeloton == 0;
        }
        const int iHandOvers = static_cast<int>(oRelays.m_vecHandOvers.size());
        EXPECT_GE(iHandOvers, 20);
        EXPECT_GE(iInMainGroup, 20);
        EXPECT_GE(iTakenOver * 10, iHandOvers * 9) << iTakenOver << " of " << iHandOvers << " hand-overs taken over";
        EXPECT_GE(oRelays.m_setTakers.size(), 3u);
        EXPECT_GT(oRelays.m_fLongestStint, 0.0f);
        EXPECT_LT(oRelays.m_fLongestStint, fRaceTime / 6.0f);

        // Attacks: riders the rules told to attack attack, and no attack comes from elsewhere.
        // Whether one rides clear is the race's business: with the finish sprint on, the late
        // attacks of this flat race are mostly caught before the line.
        std::map<int, std::vector<float>> mapAttackDecisions;
        std::set<int> setAttackRules;
        for (const SCommonRaceDecision& roDecision : g_vecCommonRaceDecisions)
            if (roDecision.m_eTactic == eAI_Tactic_Attack || roDecision.m_eTactic == eAI_Tactic_AttackCounter)
            {
                mapAttackDecisions[roDecision.m_iRider].push_back(roDecision.m_fClock);
                setAttackRules.insert(roDecision.m_iRule);
            }
        ASSERT_FALSE(oAttacks.m_vecAttacks.empty());
        for (const CAttackWatch::SAttack& roAttack : oAttacks.m_vecAttacks)
        {
            const std::vector<float>& rvecDecided = mapAttackDecisions[roAttack.m_iRider];
            EXPECT_TRUE(std::any_of(rvecDecided.begin(), rvecDecided.end(),
                                    [&](float _fClock) { return _fClock <= roAttack.m_fClock && _fClock >= roAttack.m_fClock - 15.0f; }))
                << "rider " << roAttack.m_iRider << " attacked at " << roAttack.m_fClock << " without a rule telling him to";
        }
        EXPECT_FALSE(setAttackRules.empty());

        const std::vector<int> vecUnaccounted = fnUnaccountedStarters(oRace, iNumStarters, oWorld.m_fn_roGetDatabase());
        EXPECT_TRUE(vecUnaccounted.empty()) << vecUnaccounted.size() << " starters neither arrived once nor withdrawn, the first "
                                            << vecUnaccounted.front();
    }
    IRS2_fnUnregisterTactics();
    // The common rules raise no report of their own all race long.
    for (const std::string& strReport : fnTacticsReports(oLog.m_fn_strText()))
        ADD_FAILURE() << strReport;
}

} // namespace
