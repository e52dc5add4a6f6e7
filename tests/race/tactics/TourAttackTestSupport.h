// What the tests of the stage race's attack rules share: a stage race of ten riders in two teams
// on a route, laid out and grouped by the test, and the runner of a rule with marked slots.
#pragma once

#include "TacticsTestSupport.h"

#include "race/server/field/StrategicGroup.h"
#include "race/tactics/stagerace/TourAttackRules.h"
#include "stage/RaceSpline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

constexpr int TOUR_DECLINES = eAI_Tactic_NotInitialized;
// These routes are 10000 long (a short stage) unless a test says otherwise.
constexpr float TOUR_ROUTE_LENGTH = 10000.0f;
constexpr float TOUR_STEEP = 0.12f;

constexpr int fnTourBit(int _eRaceLeaderType) { return 1 << _eRaceLeaderType; }

// A stage race of ten riders: riders 0 to 5 ride for the other team (index 1), riders 6 to 9
// for the team (index 0) whose strategic group 0 rider 6 leads with riders 7, 8 and 9. Nobody
// holds a leader type, the race's categories are empty, the attack factor is 1 and the head of
// the race passed every place at time 0 (the race clock is every rider's time gap).
class CTourAttackField
{
public:
    static constexpr int s_iNumRiders = 10;
    static constexpr int s_iDecider = 6;

    explicit CTourAttackField(const CTestRoute& _roRoute, int _eStageRuleType = eAIRuleType_Stage_Hill)
        : m_oField(s_iNumRiders, nullptr, &_roRoute)
    {
        m_fn_roRace().m_fn_vSetRaceRuleType(eAIRuleType_Race_Tour);
        m_fn_roRace().m_fn_vSetStageRuleType(_eStageRuleType);
        m_oField.m_oTeam.m_fn_vSetTeamIndex(0);
        m_oOther.m_fn_vSetTeamIndex(1);
        for (int i = 0; i < s_iDecider; ++i)
            m_fn_roRider(i).m_fn_vSetTeam(&m_oOther);
        m_poStrategic = m_oField.m_oTeam.m_fn_poGetStrategicGroup(0);
        m_poStrategic->m_fn_vSetLeader(&m_fn_roRider(s_iDecider).m_fn_roGetStrategicGroupMember());
        for (int i = s_iDecider + 1; i < s_iNumRiders; ++i)
            m_poStrategic->m_fn_vAddTeammate(&m_fn_roRider(i).m_fn_roGetStrategicGroupMember());
        for (const ePropertyType eCategory : {ePropertyType_LeadersBitField, ePropertyType_DangerousLeadersBitField,
                                              ePropertyType_DangerousSprintersBitField, ePropertyType_TachesBitField})
            m_fn_roRace().m_fn_vSetProperty(eCategory, 0);
        m_fn_roRace().m_fn_vSetProperty(ePropertyType_BestLeaderTime, 0.0f);
        m_oField.m_poStrategy->m_fn_vSetAttackFactor(1.0f);
        m_oField.m_oCourse.m_poSpline->fnFillRowLinear(1, m_oField.m_oCourse.m_poSpline->fnGetLength(), 0.0f);
    }

    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return m_oField.m_fn_roRider(_iIndex); }
    CTacticsRace& m_fn_roRace() { return *m_oField.m_poRace; }
    IRS2_CTeam& m_fn_roTeam() { return m_oField.m_oTeam; }
    float m_fn_fStageLength() const
    {
        return IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
    }
    // Every rider at a race percentage, 1 m apart by index, and the rider given 1 m ahead of them.
    void m_fn_vPlaceAll(float _fPercent, int _iFirst = s_iDecider)
    {
        const float fPosition = IRS2_CSplineActor::m_fn_fGetStartOfRacePosition() + m_fn_fStageLength() * _fPercent / 100.0f;
        for (int i = 0; i < s_iNumRiders; ++i)
            m_fn_roRider(i).m_fn_vSetSplineActorPosition(fPosition - static_cast<float>(i));
        m_fn_roRider(_iFirst).m_fn_vSetSplineActorPosition(fPosition + 1.0f);
        m_fn_vSort();
    }
    void m_fn_vMove(int _iIndex, float _fAhead)
    {
        m_fn_roRider(_iIndex).m_fn_vSetSplineActorPosition(m_fn_roRider(s_iDecider).m_fn_fGetSplinePosition() + _fAhead);
        m_fn_vSort();
    }
    void m_fn_vSort() { m_oField.m_oManager.m_fn_vSort(eSortCriterium_Position, 0); }
    // A checkpoint of a type some distance ahead of rider 6, then the arrival; every rider rides
    // towards the first.
    void m_fn_vSetCheckpoints(int _eSprintType, float _fAhead)
    {
        const float fAt = m_fn_roRider(s_iDecider).m_fn_fGetSplinePosition() + _fAhead;
        m_fn_roRace().m_fn_vSetCheckpoints({{fAt, _eSprintType}, {IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - 1.0f, 20}});
        for (int i = 0; i < s_iNumRiders; ++i)
            m_fn_roRider(i).m_fn_vSetNextCheckpoint(0);
    }
    // Every rider some distance from the finish, 1 m apart by index, rider 6 first.
    void m_fn_vPlaceFromFinish(float _fRemaining)
    {
        const float fPosition = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - _fRemaining;
        for (int i = 0; i < s_iNumRiders; ++i)
            m_fn_roRider(i).m_fn_vSetSplineActorPosition(fPosition - 1.0f - static_cast<float>(i));
        m_fn_roRider(s_iDecider).m_fn_vSetSplineActorPosition(fPosition);
        m_fn_vSort();
    }
    // A road group of riders in road order, nobody attacking, at a place to the main group and
    // an index from the head of the race.
    IRS2_CPeloton& m_fn_roGroup(std::vector<int> _vecRiders, int _iPlaceToPeloton = 0, int _iIndex = 0)
    {
        std::sort(_vecRiders.begin(), _vecRiders.end(), [this](int a, int b) {
            return m_fn_roRider(a).m_fn_fGetSplinePosition() > m_fn_roRider(b).m_fn_fGetSplinePosition();
        });
        for (std::size_t i = 0; i < _vecRiders.size(); ++i)
        {
            m_fn_roRider(_vecRiders[i]).m_fn_vSetAttackTimer(0.0f);
            m_fn_roRider(_vecRiders[i]).m_fn_vSetPlaceInGroup(static_cast<int>(i));
        }
        return m_oField.m_fn_roAddGroup(_vecRiders, _iPlaceToPeloton, _iIndex);
    }
    void m_fn_vSetOnFire(int _iIndex)
    {
        IRS2_CNormalCyclist& roRider = m_fn_roRider(_iIndex);
        roRider.m_fn_vAddSensation(eSensationType_OnFire, -1.0f);
        roRider.m_fn_vUpdateSensations(0.01f);
        ASSERT_EQ(roRider.m_fn_iGetShownSensation(), eSensationType_OnFire);
    }
    void m_fn_vGiveRole(int _iIndex, int _eRole, int _eAction = -1)
    {
        m_fn_roRider(_iIndex).m_fn_bSetRole(_eRole, nullptr, 50.0f, 10.0f, 1.0f);
        m_fn_roRider(_iIndex).m_fn_vUpdateRole(100.0f);
        if (_eAction >= 0)
            m_fn_roRider(_iIndex).m_fn_vSetAction(_eAction, nullptr, 60.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f);
    }
    // Runs a rule for a rider with marked slots: effort -1 and rider 0 as target.
    int m_fn_iRun(IRS2_tdfnRule _fnRule, int _iIndex = s_iDecider)
    {
        m_fEffort = -1.0f;
        m_poTarget = &m_fn_roRider(0);
        return _fnRule(m_oField.m_poStrategy.get(), &m_fn_roRider(_iIndex), &m_fEffort, &m_poTarget, nullptr);
    }
    bool m_fn_bRefuses(int _iIndex = s_iDecider)
    {
        return IRS2_fnRefusesRelayTour(m_oField.m_poStrategy.get(), &m_fn_roRider(_iIndex));
    }

    CRaceReports m_oReports;
    CTacticsField m_oField;
    IRS2_CTeam m_oOther;
    IRS2_CStrategicGroup* m_poStrategic = nullptr;
    float m_fEffort = -1.0f;
    IRS2_CAbstractCyclist* m_poTarget = nullptr;
};
