// What the tactics tests share: a road race of the fixture database whose tutorial mission can
// forbid tactics and whose rule set can be chosen, its riders built with the tactics' order
// controllers, and test rules with fixed answers that record their calls.
#pragma once

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "race/RaceHarness.h"
#include "race/server/field/Team.h"
#include "race/tactics/Tactics.h"
#include "race/tactics/strategy/NormalStrategy.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CTacticsRace : public CTestRace
{
public:
    CTacticsRace(const IRS2_SRaceArguments& _roArguments, IRS2_CAbstractCyclistManager* _poManager,
                 IRS2_CTeamManager* _poTeamManager = nullptr)
        : CTestRace(_roArguments, false, _poManager, IRS2_eRaceKind_Normal, _poTeamManager)
    {
    }
    bool m_fn_bForbidsTactic(int _eTactic) override { return m_setForbidden.count(_eTactic) != 0; }
    void m_fn_vSetRaceRuleType(int _eRuleType) { m_iRaceRuleType = _eRuleType; }

    std::set<int> m_setForbidden;
};

// A race with riders (ids 100, 101...) on a flat course of 2000 (or on a route given), the
// tactics registered before the riders are built, and one team holding the first riders in
// roster order.
class CTacticsField
{
public:
    explicit CTacticsField(int _iNumCyclists, IRS2_SRaceArguments* _poArguments = nullptr, const CTestRoute* _poRoute = nullptr);
    ~CTacticsField();
    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return m_oManager.m_fn_roRider(_iIndex); }
    CyclistNormalPhysio& m_fn_roPhysio(int _iIndex) { return m_oManager.m_fn_roPhysio(_iIndex); }
    // Gives a rider the player's road-race controller.
    void m_fn_vGiveToPlayer(int _iIndex) { m_fn_roRider(_iIndex).m_fn_roGetOrderControllers().m_fn_vOnOrder(0, 0, 1, 0.0f); }
    // A road group of riders in road order, at a place to the main group (0 the main group,
    // positive ahead) and an index from the head of the race.
    IRS2_CPeloton& m_fn_roAddGroup(const std::vector<int>& _vecRiders, int _iPlaceToPeloton, int _iIndex);

    CFixtureGame m_oGame;
    CTestCourse m_oCourse;
    CTestCyclistManager m_oManager;
    std::unique_ptr<CTacticsRace> m_poRace;
    std::unique_ptr<IRS2_CNormalStrategy> m_poStrategy;
    IRS2_CTeam m_oTeam;
};

// The rules called, in order, by the number each test rule carries.
extern std::vector<int> g_vecRuleCalls;
// The target a deciding test rule proposes.
extern IRS2_CAbstractCyclist* g_poRuleTarget;

// A test rule: records N; with a tactic other than eAI_Tactic_NotInitialized it decides that
// tactic with effort factor 1 + N / 100 and g_poRuleTarget.
template <int N, int TACTIC>
int fnTestRule(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist*, float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget,
               IRS2_CRuleExplanation*)
{
    g_vecRuleCalls.push_back(N);
    if (TACTIC != eAI_Tactic_NotInitialized)
    {
        *_pfEffortFactor = 1.0f + static_cast<float>(N) / 100.0f;
        *_ppoTarget = g_poRuleTarget;
    }
    return TACTIC;
}
template <int N>
constexpr IRS2_tdfnRule fnDecline = &fnTestRule<N, eAI_Tactic_NotInitialized>;

// The game manager's answers that make the riders of a world differ on race day, as a game
// with every rider in neutral form gives them: a rendement of 100, the effective value the raw
// one scaled by it (at most 100), no home bonus. Without them every rider's effective
// characteristics read 0.
class CNeutralRaceDayRatings
{
public:
    CNeutralRaceDayRatings()
    {
        m_oHomeSlot.m_fn_vSetDelegate(this, &CNeutralRaceDayRatings::m_fn_fHomeBonus);
        Reg_fnConnect(fn_poEvent_GetHomeBonus(), &m_oHomeSlot);
        m_oRendementSlot.m_fn_vSetDelegate(this, &CNeutralRaceDayRatings::m_fn_fRendement);
        Reg_fnConnect(fn_poEvent_GetCyclistRendement(), &m_oRendementSlot);
        m_oEffectiveSlot.m_fn_vSetDelegate(this, &CNeutralRaceDayRatings::m_fn_fEffective);
        Reg_fnConnect(fn_poEvent_GetEffectiveCarac(), &m_oEffectiveSlot);
    }

private:
    float m_fn_fHomeBonus(DBS_CDatabaseData*, int, int) { return 0.0f; }
    float m_fn_fRendement(DBS_CDatabaseData*, int, int, float, float) { return 100.0f; }
    float m_fn_fEffective(float _fValue, float _fRendement) { return std::min(_fValue * _fRendement / 100.0f, 100.0f); }

    Reg_CSlot<float(DBS_CDatabaseData*, int, int)> m_oHomeSlot;
    Reg_CSlot<float(DBS_CDatabaseData*, int, int, float, float)> m_oRendementSlot;
    Reg_CSlot<float(float, float)> m_oEffectiveSlot;
};

// The manager's rating services answered plainly: a rider rides at his raw values (without
// them every characteristic of the day reads 0).
class CRawRaceDayRatings
{
public:
    CRawRaceDayRatings()
    {
        m_oRendementSlot.m_fn_vSetDelegate(this, &CRawRaceDayRatings::m_fn_fRendement);
        Reg_fnConnect(fn_poEvent_GetCyclistRendement(), &m_oRendementSlot);
        m_oEffectiveSlot.m_fn_vSetDelegate(this, &CRawRaceDayRatings::m_fn_fEffective);
        Reg_fnConnect(fn_poEvent_GetEffectiveCarac(), &m_oEffectiveSlot);
    }

private:
    float m_fn_fRendement(DBS_CDatabaseData*, int, int, float, float) { return 0.0f; }
    float m_fn_fEffective(float _fValue, float) { return _fValue; }

    Reg_CSlot<float(DBS_CDatabaseData*, int, int, float, float)> m_oRendementSlot;
    Reg_CSlot<float(float, float)> m_oEffectiveSlot;
};

// The roads of the long race runs, laid over a path length: flat; three short steep hills, the
// last one 1100 units (on 6000) from the line; a long climb and its descent, then a climb to the
// line. Each runs on 100 units past the line, as a stage's race path does: riders stop on the road
// beyond the line once they have finished, and a path that ends at the line stops them before it.
enum ETacticsProfile
{
    eTacticsProfile_Flat,
    eTacticsProfile_Hill,
    eTacticsProfile_Mountain,
};
CTestRoute fnTacticsProfileRoute(ETacticsProfile _eProfile, float _fPathLength);

// A starter's place in the field by a characteristic (0 the best): how many starters have it
// strictly higher; -1 for a rider not in the field.
int fnRankInField(const std::map<int, float>& _mapValues, int _iID);

// The starters of a race run to its end (the first managed cyclists of its field) neither
// recorded once at its finish nor withdrawn in the game database.
std::vector<int> fnUnaccountedStarters(IRS2_CAbstractRace& _roRace, int _iNumStarters, DBS_CDatabaseData& _roDatabase);

// The assertion reports the tactics raised, as lines of a run log.
std::vector<std::string> fnTacticsReports(const std::string& _strLog);
