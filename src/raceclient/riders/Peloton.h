// IRC2_CPeloton: every rider of the race client (it owns them, in pre-race order), their order
// on the road (the head rider, each linked to the rider behind him) and the groups the group
// formation makes of that order: breakaways named "E1", "E2" from the front, the peloton "P",
// and the groups dropped behind it "A1", "A2".
#pragma once

#include "raceclient/riders/Cyclist.h"
#include "raceclient/riders/Group.h"

#include <memory>
#include <vector>

class CRaceSpline;
class IRC2_CTeam;

class IRC2_CPeloton
{
public:
    // At most one group per rider the race can hold: a larger group index is refused.
    static constexpr int s_iMaxGroups = 200;
    // The share of the field ahead of which no group can be the peloton.
    static constexpr float s_fPelotonFrontShare = 0.52f;
    // A peloton choice of this many riders or more is not replaced by a larger group behind it.
    static constexpr int s_iPelotonSettled = 40;

    IRC2_CPeloton();
    IRC2_CPeloton(const IRC2_CPeloton&) = delete;
    IRC2_CPeloton& operator=(const IRC2_CPeloton&) = delete;

    std::vector<std::unique_ptr<IRC2_CCyclist>>& m_fn_roGetCyclists() { return m_apoCyclists; }
    int m_fn_iGetNumCyclists() const { return static_cast<int>(m_apoCyclists.size()); }
    // The rider of a pre-race index; none outside the riders.
    IRC2_CCyclist* m_fn_poGetCyclist(int _iIndex) const;
    IRC2_CCyclist* m_fn_poGetFirstCyclist() const { return m_poFirst; }
    void m_fn_vSetFirstCyclist(IRC2_CCyclist* _poCyclist) { m_poFirst = _poCyclist; }

    // The groups of the last formation.
    int m_fn_iGetNumGroups() const { return m_iNumGroups; }
    // The group of an index, creating the missing ones up to it; none for a negative index or
    // one of s_iMaxGroups or more.
    IRC2_CGroup* m_fn_poGetGroup(int _iIndex);
    // How many group records exist (used or not).
    int m_fn_iGetNumGroupRecords() const { return static_cast<int>(m_apoGroups.size()); }

    // Orders the riders on the road by displayed position, head first, and links them; riders
    // out of the race (AI action 20 or 21) are left out of the chain.
    void m_fn_vOrderByPosition();
    // Forms the groups along the chain and refills the teams' race orders.
    void m_fn_vFormGroups(const CRaceSpline* _poSpline, const std::vector<std::unique_ptr<IRC2_CTeam>>& _roTeams);
    // Whether the gap between riders at displayed positions a (ahead) and b starts a new group.
    static bool s_fn_bIsGap(const CRaceSpline* _poSpline, float _fAhead, float _fBehind);
    // The largest gap (m) inside one group around a spline position (10 on the flat).
    static float s_fn_fGetGapThreshold(const CRaceSpline* _poSpline, float _fPosition);

private:
    // The next group record of a formation, emptied.
    IRC2_CGroup* m_fn_poTakeGroup();
    void m_fn_vNameGroups();

    std::vector<std::unique_ptr<IRC2_CCyclist>> m_apoCyclists;
    IRC2_CCyclist* m_poFirst = nullptr;
    int m_iNumGroups = 0;
    IRC2_CGroup m_oFirstGroup{0};
    std::vector<IRC2_CGroup*> m_apoGroups;
    std::vector<std::unique_ptr<IRC2_CGroup>> m_apoCreatedGroups;
    // The riders of the chain, reused by each ordering.
    std::vector<IRC2_CCyclist*> m_apoOrder;
};
