// A small road race for the behaviour tests of the one-day rules: riders of three teams (0 to 9,
// 10 to 19, 20 and on) on a straight flat course, laid out by the test (the riders it leaves out
// wait far behind the start, out of every group and search), grouped into road groups whose
// places follow the order given, and a rule run for a rider as the decision step runs it.
#pragma once

#include "TacticsTestSupport.h"

#include "race/server/field/StrategicGroup.h"
#include "stage/RaceSpline.h"

#include <memory>
#include <string>
#include <vector>

class COneDayWorld
{
public:
    static constexpr int RIDERS_PER_TEAM = 10;

    struct SOptions
    {
        int m_iNumRiders = 20;
        float m_fLength = 2000.0f;
        // Stage 1 of the fixture has a time gap of 20, stage 3 one of 5.
        int m_iStageID = 1;
        int m_eRelief = eAIRuleType_Stage_Flat;
        // With an arrival at the end of the race (zone 300 on a flat stage) every rider rides
        // to it.
        bool m_bArrival = true;
    };

    COneDayWorld() : COneDayWorld(SOptions{}) {}
    explicit COneDayWorld(const SOptions& _roOptions) : m_iNumRiders(_roOptions.m_iNumRiders)
    {
        IRS2_SRaceArguments oArguments = fnRaceArguments(_roOptions.m_iStageID, nullptr);
        const CTestRoute oRoute = fnTestRoute(_roOptions.m_fLength);
        m_poField = std::make_unique<CTacticsField>(m_iNumRiders, &oArguments, &oRoute);
        m_fn_roRace().m_fn_vSetStageRuleType(_roOptions.m_eRelief);
        for (int t = 0; t < 3; ++t)
            m_fn_roTeamOf(t * RIDERS_PER_TEAM).m_fn_vSetTeamIndex(t);
        for (int i = RIDERS_PER_TEAM; i < m_iNumRiders; ++i)
        {
            IRS2_CTeam& roTeam = m_fn_roTeamOf(i);
            roTeam.m_fn_vSetCyclist(i % RIDERS_PER_TEAM, &m_fn_roRider(i));
            m_fn_roRider(i).m_fn_vSetTeam(&roTeam);
        }
        m_poField->m_poStrategy->m_fn_vSetAttackFactor(1.0f);
        if (_roOptions.m_bArrival)
        {
            m_fn_roRace().m_fn_vSetCheckpoints({{m_fn_fEnd(), ARRIVAL_TYPE}});
            for (int i = 0; i < m_iNumRiders; ++i)
                m_fn_roRider(i).m_fn_vSetNextCheckpoint(0);
        }
        for (int i = 0; i < m_iNumRiders; ++i)
            m_fn_roRider(i).m_fn_vSetSplineActorPosition(m_fn_fStart() - 1000.0f - static_cast<float>(i));
        m_fn_vSort();
    }

    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return m_poField->m_fn_roRider(_iIndex); }
    CyclistNormalPhysio& m_fn_roPhysio(int _iIndex) { return m_poField->m_fn_roPhysio(_iIndex); }
    CTacticsRace& m_fn_roRace() { return *m_poField->m_poRace; }
    IRS2_CNormalStrategy* m_fn_poStrategy() { return m_poField->m_poStrategy.get(); }
    IRS2_CTeam& m_fn_roTeamOf(int _iRider)
    {
        const int t = _iRider / RIDERS_PER_TEAM;
        return t == 0 ? m_poField->m_oTeam : m_aoOthers[t == 1 ? 0 : 1];
    }

    static float m_fn_fStart() { return IRS2_CSplineActor::m_fn_fGetStartOfRacePosition(); }
    static float m_fn_fEnd() { return IRS2_CSplineActor::m_fn_fGetEndOfRacePosition(); }
    // The position at a race percentage, and the one a distance before the end of the race.
    static float m_fn_fAt(float _fPercent) { return m_fn_fStart() + (m_fn_fEnd() - m_fn_fStart()) * _fPercent / 100.0f; }
    static float m_fn_fToGo(float _fDistance) { return m_fn_fEnd() - _fDistance; }

    // Lays the riders listed out from a position backwards, a step apart, and sorts the field
    // into race places.
    void m_fn_vLayOut(const std::vector<int>& _vecRiders, float _fFirst, float _fStep = 1.0f)
    {
        for (std::size_t i = 0; i < _vecRiders.size(); ++i)
            m_fn_roRider(_vecRiders[i]).m_fn_vSetSplineActorPosition(_fFirst - _fStep * static_cast<float>(i));
        m_fn_vSort();
    }
    void m_fn_vSort() { m_poField->m_oManager.m_fn_vSort(eSortCriterium_Position, 0); }
    // A road group at a place to the main group and an index from the head of the race; each
    // rider's place in it follows the order given.
    IRS2_CPeloton& m_fn_roGroup(const std::vector<int>& _vecRiders, int _iPlaceToPeloton, int _iIndex)
    {
        IRS2_CPeloton& roGroup = m_poField->m_fn_roAddGroup(_vecRiders, _iPlaceToPeloton, _iIndex);
        for (std::size_t i = 0; i < _vecRiders.size(); ++i)
            m_fn_roRider(_vecRiders[i]).m_fn_vSetPlaceInGroup(static_cast<int>(i));
        return roGroup;
    }
    // Time gaps of one second per unit of road behind a position, where the head of the race rides.
    void m_fn_vSetGapsBehind(float _fHead)
    {
        CRaceSpline& roSpline = *m_poField->m_oCourse.m_poSpline;
        roSpline.fnFillRowLinear(1, roSpline.fnGetLength(), roSpline.fnGetLength());
        m_fn_roRace().m_fn_vSetClock(_fHead);
    }
    // The strategic group of the rider's team led by a rider, with teammates.
    IRS2_CStrategicGroup& m_fn_roLead(int _iLeader, const std::vector<int>& _vecTeammates, int _iGroup = 0)
    {
        IRS2_CStrategicGroup& roStrategic = *m_fn_roTeamOf(_iLeader).m_fn_poGetStrategicGroup(_iGroup);
        roStrategic.m_fn_vSetLeader(&m_fn_roRider(_iLeader).m_fn_roGetStrategicGroupMember());
        for (const int i : _vecTeammates)
            roStrategic.m_fn_vAddTeammate(&m_fn_roRider(i).m_fn_roGetStrategicGroupMember());
        return roStrategic;
    }
    void m_fn_vRide(int _iIndex, int _eAction, float _fValue = 60.0f)
    {
        m_fn_roRider(_iIndex).m_fn_vSetAction(_eAction, nullptr, _fValue, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f);
    }
    // Runs a rule for a rider as the decision step does (the situation first), with slots that
    // show whether the rule wrote them.
    int m_fn_iRun(IRS2_tdfnRule _fnRule, int _iIndex)
    {
        m_fn_poStrategy()->m_fn_vRefreshSituation(&m_fn_roRider(_iIndex));
        m_fEffort = UNTOUCHED_EFFORT;
        m_poTarget = &m_fn_roRider(m_iNumRiders - 1);
        return _fnRule(m_fn_poStrategy(), &m_fn_roRider(_iIndex), &m_fEffort, &m_poTarget, nullptr);
    }
    // The effort factor the follow rules give a rider: his full normal power.
    float m_fn_fFullPowerEffort(int _iIndex) { return 100.0f / fn_fGetNormalPowerPercent(&m_fn_roRider(_iIndex), 1.0f); }

    static constexpr int ARRIVAL_TYPE = 20;
    static constexpr float UNTOUCHED_EFFORT = -7.0f;

    CRaceReports m_oReports;
    const int m_iNumRiders;
    std::unique_ptr<CTacticsField> m_poField;
    IRS2_CTeam m_aoOthers[2];
    float m_fEffort = UNTOUCHED_EFFORT;
    IRS2_CAbstractCyclist* m_poTarget = nullptr;
};

// What a rule should answer: its tactic, and when it decides its effort factor and target (-1
// for none).
struct SOneDayAnswer
{
    int m_eTactic;
    float m_fEffort;
    int m_iTarget;
};

inline void fnExpectOneDayAnswer(COneDayWorld& _roWorld, int _eTactic, const SOneDayAnswer& _roExpected, const std::string& _strCase)
{
    EXPECT_EQ(_eTactic, _roExpected.m_eTactic) << _strCase;
    if (_roExpected.m_eTactic == eAI_Tactic_NotInitialized)
    {
        EXPECT_EQ(_roWorld.m_fEffort, COneDayWorld::UNTOUCHED_EFFORT) << _strCase << ": a declining rule leaves the slots alone";
        return;
    }
    if (_eTactic != _roExpected.m_eTactic)
        return;
    EXPECT_NEAR(_roWorld.m_fEffort, _roExpected.m_fEffort, 1e-3f) << _strCase;
    IRS2_CAbstractCyclist* poTarget = _roExpected.m_iTarget < 0 ? nullptr : &_roWorld.m_fn_roRider(_roExpected.m_iTarget);
    EXPECT_EQ(_roWorld.m_poTarget, poTarget) << _strCase;
}
