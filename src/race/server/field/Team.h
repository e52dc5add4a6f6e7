// IRS2_CTeam: a team of the race: its property store, its riders (a list of at most 10, with
// the extremes of their rating ranks), the same riders in roster order, its nine strategic
// groups (the cells of its race strategy, which the tactics fill) and the road zones its
// strategy marks, which its riders ask about. IRS2_CTeamManager holds the race's 25 team
// records and the list of the valid ones (those with riders) the race iterates.
#pragma once

#include "race/server/field/Peloton.h"
#include "race/server/field/PropertyManager.h"
#include "race/server/field/StrategicGroup.h"

#include <string>

class CRandom;
class IRS2_CAbstractCyclist;
class IRS2_CAbstractCyclistManager;

struct IRS2_STeamZone
{
    float m_fStart = 0.0f;
    float m_fLength = 0.0f;
    float m_fValue = 0.0f;
};

class IRS2_CTeam : public IRS2_CPropertyManager, public IRS2_CGroup
{
public:
    static constexpr int s_iMaxZones = 7;
    static constexpr int s_iNumStrategicGroups = 9;
    static constexpr int s_iMaxCyclists = 10;
    static constexpr int s_iNumRanks = 6;

    IRS2_CTeam();

    // Empties the team: no rider, no roster, empty rank extremes and no zone.
    void m_fn_vReset();
    // Appends a rider to the team's list and folds his six rating ranks into the extremes.
    void m_fn_vAddCyclist(IRS2_CAbstractCyclist* _poCyclist) override;
    // The riders in roster order, 0..9; null for an empty place, and (reported) outside.
    IRS2_CAbstractCyclist* m_fn_poGetCyclist(int _iIndex) const override;
    void m_fn_vSetCyclist(int _iIndex, IRS2_CAbstractCyclist* _poCyclist);
    // The riders in the order they were added, 0..count-1.
    IRS2_CAbstractCyclist* m_fn_poGetMember(int _iIndex) const { return IRS2_CGroup::m_fn_poGetCyclist(_iIndex); }

    // Adds a zone; a full table is reported and left as it is.
    void m_fn_vAddZone(float _fStart, float _fLength, float _fValue);
    int m_fn_iGetNumZones() const { return m_iNumZones; }
    const IRS2_STeamZone& m_fn_roGetZone(int _iIndex) const { return m_aoZones[_iIndex]; }

    // A strategic group, 0..8; null (reported) outside.
    IRS2_CStrategicGroup* m_fn_poGetStrategicGroup(int _iIndex);
    // After the team's tactics: a strategic-group leader who no longer rides a follow tactic
    // lets go of his pilote, and the sprinter following him goes behind his own wanted pilote.
    void m_fn_vCheckLeaderLinks();
    int m_fn_iGetNumStrategicGroups() const { return s_iNumStrategicGroups; }

    // The smallest and the largest rank of the team's riders in a rating (0..5).
    int m_fn_iGetMinRank(int _iRating) const { return m_aiMinRanks[_iRating]; }
    int m_fn_iGetMaxRank(int _iRating) const { return m_aiMaxRanks[_iRating]; }
    const std::string& m_fn_roGetName() const { return m_strName; }
    void m_fn_vSetName(const std::string& _strName) { m_strName = _strName; }
    int m_fn_iGetTeamIndex() const { return m_iTeamIndex; }
    void m_fn_vSetTeamIndex(int _iIndex) { m_iTeamIndex = _iIndex; }
    int m_fn_iGetRowKey() const { return m_iRowKey; }
    void m_fn_vSetRowKey(int _iKey) { m_iRowKey = _iKey; }
    // The leader types of the team's riders together, as the strategy set them at the start.
    int m_fn_iGetLeaderTypeMask() const { return m_iLeaderTypeMask; }
    void m_fn_vSetLeaderTypeMask(int _iMask) { m_iLeaderTypeMask = _iMask; }
    // Race time the team's riders spent taking relays in groups of two or more.
    float m_fRelayTime = 0.0f;

private:
    IRS2_CStrategicGroup m_aoStrategicGroups[s_iNumStrategicGroups];
    int m_aiMinRanks[s_iNumRanks] = {};
    int m_aiMaxRanks[s_iNumRanks] = {};
    std::string m_strName;
    int m_iTeamIndex = -1;
    int m_iRowKey = 0;
    IRS2_STeamZone m_aoZones[s_iMaxZones];
    int m_iNumZones = 0;
    int m_iLeaderTypeMask = 0;
    IRS2_CAbstractCyclist* m_apoMembers[s_iMaxCyclists] = {};
    IRS2_CAbstractCyclist* m_apoRoster[s_iMaxCyclists] = {};
};

class IRS2_CTeamManager
{
public:
    static constexpr int s_iMaxTeams = 25;

    IRS2_CTeamManager() = default;
    IRS2_CTeamManager(const IRS2_CTeamManager&) = delete;
    IRS2_CTeamManager& operator=(const IRS2_CTeamManager&) = delete;
    virtual ~IRS2_CTeamManager() = default;

    // Resets every team and empties the valid list.
    virtual void m_fn_vClear();
    virtual int m_fn_iGetNumTeam() const { return s_iMaxTeams; }
    // One of the 25 records; null (reported) outside.
    virtual IRS2_CTeam* m_fn_poGetTeam(int _iIndex);
    // Lists, in table order, every team with at least one rider, and gives each its index.
    virtual void m_fn_vBuildValidTeams();
    virtual int m_fn_iGetNumValidTeam() const { return m_iNumValidTeams; }
    // The i-th valid team; null (reported) outside.
    virtual IRS2_CTeam* m_fn_poGetValidTeam(int _iIndex) const;
    // A new random order of the valid teams; with fewer than two it stays the identity.
    virtual void m_fn_vShuffle();
    virtual IRS2_CTeam* m_fn_poGetShuffledValidTeam(int _iIndex) const;
    // Fills each valid team's roster order from the manager's riders in race order.
    virtual void m_fn_vAssignCyclists(IRS2_CAbstractCyclistManager* _poManager);
    // The cyclist manager the race set-up links the teams to.
    void m_fn_vSetCyclistManager(IRS2_CAbstractCyclistManager* _poManager) { m_poCyclistManager = _poManager; }
    IRS2_CAbstractCyclistManager* m_fn_poGetCyclistManager() const { return m_poCyclistManager; }
    // The generator the shuffle draws from (the race's); the program-wide one without it.
    void m_fn_vSetRandom(CRandom* _poRandom) { m_poRandom = _poRandom; }

private:
    IRS2_CTeam m_aoTeams[s_iMaxTeams];
    int m_iNumValidTeams = 0;
    IRS2_CTeam* m_apoValidTeams[s_iMaxTeams] = {};
    int m_aiOrder[s_iMaxTeams] = {};
    IRS2_CAbstractCyclistManager* m_poCyclistManager = nullptr;
    CRandom* m_poRandom = nullptr;
};
