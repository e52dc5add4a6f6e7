// IRS2_CStrategy: what a road race asks of its tactics for each team: the decision step of
// its group leaders and the default effort of its riders. The race server declares it; the
// tactics library supplies it by registering its factory, and a race without one runs no
// tactics.
#pragma once

#include <memory>

class IRS2_CAbstractCyclist;
class IRS2_CAbstractRace;
class IRS2_CTeam;

class IRS2_CStrategy
{
public:
    virtual ~IRS2_CStrategy() = default;
    // Before the start, once the field and its teams are read: who is who in the race today.
    virtual void m_fn_vSetUp() {}
    // Then, in a stage race, who is who given the classifications and the stages to come.
    virtual void m_fn_vSetUpStageRace() {}
    // Distributes the riders of a team whose strategic groups are not locked over its groups,
    // road group by road group.
    virtual void m_fn_vBuildStrategicGroups(IRS2_CTeam& /*_roTeam*/) {}
    // One team's decision step: the leaders of its strategic groups choose their tactics.
    // _fElapsed is the race time since the team's previous decision step.
    virtual void m_fn_vDecideTeam(IRS2_CTeam& _roTeam, float _fElapsed) = 0;
    // One team's tactics: each strategic group's tactic becomes roles for its leader and its
    // teammates. _fElapsed is the race time since the team's previous tactics step.
    virtual void m_fn_vUpdateTactics(IRS2_CTeam& _roTeam, float _fElapsed) = 0;
    // After a team's tactics: every rider given no role this update, or still inactive, rides
    // as a follower. _fElapsed is the race time since the team's previous efforts update.
    virtual void m_fn_vApplyTeamEfforts(IRS2_CTeam& _roTeam, float _fElapsed) = 0;
    // The collaboration rule of the race's rule type for a rider of a breakaway: true when the
    // rule left no tactic of its own and its verdict is that the rider refuses to relay. Tactics
    // without the rule let everyone collaborate.
    virtual bool m_fn_bRefusesRelay(IRS2_CAbstractCyclist& /*_roCyclist*/) { return false; }
};

// The factory of a race's strategy the tactics register; null takes it back.
using IRS2_tdfnNewStrategy = std::unique_ptr<IRS2_CStrategy> (*)(IRS2_CAbstractRace& _roRace);
void IRS2_fnSetStrategyFactory(IRS2_tdfnNewStrategy _fnFactory);
// A new strategy for a race; null when no tactics are registered.
std::unique_ptr<IRS2_CStrategy> IRS2_fnNewStrategy(IRS2_CAbstractRace& _roRace);
