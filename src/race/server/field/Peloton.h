// The lists of race cyclists: IRS2_CGroup, a list over a caller's array (a team's riders, a road
// group), and IRS2_CPeloton, a road group of the race with the statistics it gathers about its
// riders while the cyclist manager refills it, front first, each tick.
#pragma once

#include "race/common/AITypes.h"

class IRS2_CAbstractCyclist;
class IRS2_CGroupMemoryNode;

class IRS2_CGroup
{
public:
    IRS2_CGroup() = default;
    IRS2_CGroup(const IRS2_CGroup&) = delete;
    IRS2_CGroup& operator=(const IRS2_CGroup&) = delete;
    virtual ~IRS2_CGroup() = default;

    // Appends a rider behind the others; a full list is reported and left as it is.
    virtual void m_fn_vAddCyclist(IRS2_CAbstractCyclist* _poCyclist);
    // Takes every occurrence of a rider out, keeping the others' order.
    virtual void m_fn_vRemoveCyclist(IRS2_CAbstractCyclist* _poCyclist);
    virtual void m_fn_vClear() { m_iNumCyclists = 0; }
    virtual int m_fn_iGetNumCyclists() const { return m_iNumCyclists; }
    // The rider at an index; null (reported) outside the list.
    virtual IRS2_CAbstractCyclist* m_fn_poGetCyclist(int _iIndex) const;
    // Works on the caller's array of a capacity, emptied.
    virtual void m_fn_vInit(IRS2_CAbstractCyclist** _ppoCyclists, int _iCapacity);

    // The first and the last rider, null for an empty list.
    IRS2_CAbstractCyclist* m_fn_poGetHead() const { return m_iNumCyclists > 0 ? m_ppoCyclists[0] : nullptr; }
    IRS2_CAbstractCyclist* m_fn_poGetLast() const { return m_iNumCyclists > 0 ? m_ppoCyclists[m_iNumCyclists - 1] : nullptr; }

protected:
    int m_iNumCyclists = 0;
    int m_iCapacity = 0;
    IRS2_CAbstractCyclist** m_ppoCyclists = nullptr;
};

class IRS2_CPeloton : public IRS2_CGroup
{
public:
    static constexpr int s_iMaxCyclists = 200;
    static constexpr int s_iMaxTeams = 25;
    // The five rating ranks of a rider and the one that follows them.
    static constexpr int s_iNumRanks = 6;
    static constexpr int MAX_RELAYERS_IN_ESCAPE = 12;

    IRS2_CPeloton();

    // Appends a rider and folds him into the statistics (see the file's comment).
    void m_fn_vAddCyclist(IRS2_CAbstractCyclist* _poCyclist) override;
    // The list's own answers, final so that the race's many calls through a road group are
    // direct; an index outside the list is the base's to report.
    int m_fn_iGetNumCyclists() const final { return m_iNumCyclists; }
    IRS2_CAbstractCyclist* m_fn_poGetCyclist(int _iIndex) const final
    {
        return _iIndex >= 0 && _iIndex < m_iNumCyclists ? m_ppoCyclists[_iIndex] : IRS2_CGroup::m_fn_poGetCyclist(_iIndex);
    }
    // Empties the group and resets every statistic; the end of the relay line stays.
    void m_fn_vClear() override;

    // The race place of the first rider; 0 (reported) for an empty group.
    int m_fn_iGetFirstPosition() const;
    // A rule launches an attack: the rider attacks for 5 s and counts as an attacker again.
    void m_fn_vMarkAttacker(IRS2_CAbstractCyclist* _poCyclist);
    int m_fn_GetMaxRelayer() const { return m_iMaxRelayers; }
    void m_fn_vSetMaxRelayer(int _iMaxRelayers);
    // The riders in the order of their sprint characteristic, best first, in the last 20 % of
    // the race (null entries otherwise).
    IRS2_CAbstractCyclist* m_fn_poGetSprintOrder(int _iIndex) const;
    // Copies the riders into the sprint order, best sprinter first.
    void m_fn_vBuildSprintOrder();
    // Closes the group once its riders are in: each team's side value is the union of the
    // leader-type masks the other teams have in the group.
    void m_fn_vSummariseTeams();
    // The riders counted as echelon leaders, in the order added.
    IRS2_CAbstractCyclist* m_fn_poGetEchelonLeader(int _iIndex) const;
    // How hard a rider of the group sprints beside its best sprinter (0..1): the bunch factor
    // (computed on first use) times the rider's gap to the group's best sprint characteristic.
    float m_fn_fGetSprintEffortFactor(const IRS2_CAbstractCyclist* _poCyclist);

    // --- Relays (PelotonRelays.cpp) -------------------------------------------------------
    // The relay rotation of the group's riders of a role (eAI_Role_RelayRelayer in a road race,
    // eAI_Role_TeamTimeTrial in a team time trial): who takes the front, who climbs back up the
    // line, who drops back, who queues behind; sets the group's maximum of relayers, relay head
    // and line end, and each rotating rider's action for the step.
    void m_fn_vUpdateRoles(int _eRole, float _fDt);
    // A group no larger than its maximum of relayers shares its relays: its followers and
    // riders placing themselves become relay attack positions (only the action changes).
    void m_fn_vOpenSmallGroupRelays();
    // Places the group's riders of an action behind the relay line's end (or a raton they draft).
    void m_fn_vPlaceActionFollowers(int _eAction, float _fDt);
    // Places the riders of every placed action, as m_fn_vPlaceActionFollowers would for the raton
    // drafters, the relay attack positions, the attack positions and the followers in turn.
    void m_fn_vPlaceFollowers(float _fDt);
    // How far behind the line end a rider queues at a place: the table's distance scaled by the
    // road's width, shortened on climbs and stretched when the group forms echelons.
    float m_fn_fGetLineDistance(const IRS2_CAbstractCyclist* _poCyclist, int _iPlace) const;

    // Statistics of the riders added since the last clear.
    float m_fSpeedSum = 0.0f;
    float m_fHeartRateSum = 0.0f;
    int m_aiBestRanks[s_iNumRanks] = {};
    int m_aiRoleCounts[eAI_Role_Count] = {};
    IRS2_CAbstractCyclist* m_apoFirstByAction[eAI_Action_Count] = {};
    IRS2_CAbstractCyclist* m_apoFirstByRole[eAI_Role_Count] = {};
    int m_aiTeamMasks[s_iMaxTeams] = {};
    // Per team, the other teams' masks together (filled when the group closes).
    int m_aiTeamSideValues[s_iMaxTeams] = {};
    int m_aiTeamCounts[s_iMaxTeams] = {};
    int m_iLargestTeamCount = 0;
    int m_aiTeamAttackers[s_iMaxTeams] = {};
    int m_iNumAttackers = 0;
    int m_iNumSprinters = 0;
    IRS2_CAbstractCyclist* m_poLastAttacker = nullptr;
    IRS2_CAbstractCyclist* m_poLastSprinter = nullptr;
    // Negative until the cyclist manager first asks for it after a clear.
    float m_fBunchFactor = -1.0f;
    float m_fWidthSum = 0.0f;
    float m_fHalfSlopeSum = 0.0f;
    float m_fLineGap = 0.0f;
    float m_fMinCapacity = 3.4028235e38f;
    float m_fMaxCapacity = -3.4028235e38f;
    float m_fMinSprint = 3.4028235e38f;
    float m_fMaxSprint = -3.4028235e38f;
    // Written by the cyclist manager's formation: the distance to the main group (0 the main
    // group, positive ahead) and the group's index from the head of the race.
    int m_iPlaceToPeloton = 0;
    int m_iIndex = 0;
    int m_iNumLeaders = 0;
    int m_iNumEchelonLeaders = 0;
    int m_iResetValue = 0;
    float m_fResetFactor = 1.0f;
    int m_iHumanCounters = 0;
    // The environment of the group, computed by the cyclist manager: how hard it keeps the
    // ideal line (a factor, reached over a depth behind its head when the depth is positive),
    // how the slope spreads it, how strongly it forms echelons (0..1), and the crosswind.
    float m_fLineFactor = 1.0f;
    float m_fSlopeSpread = 1.0f;
    float m_fLineDepth = 0.0f;
    // The end of the compact relay line (the current relayer) survives the clear; the head of
    // the rotation does not.
    IRS2_CAbstractCyclist* m_poLineEnd = nullptr;
    IRS2_CAbstractCyclist* m_poRelayHead = nullptr;
    int m_iGroupMask = 0;
    float m_fEchelonIntensity = 0.0f;
    float m_fCrosswind = 0.0f;
    int m_iNumGrupetto = 0;
    // The time trials' share of the road width the group rides in (0..1, the whole road after
    // a clear).
    float m_fLaneLow = 0.0f;
    float m_fLaneHigh = 1.0f;
    // The node of the group memory that stands for this group in the latest state.
    IRS2_CGroupMemoryNode* m_poMemoryGroup = nullptr;

private:
    // Places the given riders of an action (in the group's order) behind the line end.
    void m_fn_vPlaceRiders(int _eAction, IRS2_CAbstractCyclist* const* _apoRiders, int _iNum);

    IRS2_CAbstractCyclist* m_apoRiders[s_iMaxCyclists] = {};
    IRS2_CAbstractCyclist* m_apoSprintOrder[s_iMaxCyclists] = {};
    IRS2_CAbstractCyclist* m_apoEchelonLeaders[s_iMaxCyclists] = {};
    int m_iMaxRelayers = 0;
};
