// The relay rotation of a team-time-trial group.
#include "race/server/TeamTimeTrialRelays.h"

#include "core/basic/Assert.h"
#include "race/server/Cyclist.h"
#include "race/server/Peloton.h"

namespace {

// A relay rider's state this update: action, target, value, the four arguments and the
// minimum duration, as the rider receives them.
struct SRelay
{
    IRS2_CAbstractCyclist* m_poCyclist = nullptr;
    // The count value stands for an undecided action; the first pass over the riders replaces it
    // for each of them.
    int m_eAction = eAI_Action_Count;
    IRS2_CAbstractCyclist* m_poTarget = nullptr;
    float m_fValue = 0.0f;
    float m_afParams[4] = {};
    float m_fMinDuration = 0.0f;
    // False for a rider whose ePropertyType_TeamTTRelayer is 0: he takes no turn and starts each
    // update as RelayFollow.
    bool m_bRotates = false;
};

// The gaps travel as the first action argument, the sides as the second and the line depth as the
// fourth.
constexpr float ASCEND_GAP = 1.6f;
constexpr float LINE_DEPTH = 0.15f;
constexpr float DESCEND_GAP = 4.0f;
constexpr float DESCEND_SIDE = 1.4f;
constexpr float EXIT_GAP = -0.8f;
constexpr float EXIT_DURATION = 1.0f;

bool fnIsAtTheFront(int _eAction)
{
    return _eAction == eAI_Action_RelayAscend || _eAction == eAI_Action_RelayTake;
}

// The state rules of a rotating rider: the head rides his turn while it lasts, then leaves
// the front and drops back; the rider behind him takes over.
void fnAdvanceRotation(SRelay& _roRelay, bool* _pbHasTaker, bool* _pbHasLeaver)
{
    const IRS2_CAbstractCyclist* poCyclist = _roRelay.m_poCyclist;
    const bool bTurnLeft = poCyclist->m_fn_fGetActionTimer() > 0.0f;
    switch (poCyclist->m_fn_eGetAction())
    {
    case eAI_Action_RelayAscend:
        _roRelay.m_eAction = *_pbHasTaker ? eAI_Action_RelayAscend : eAI_Action_RelayTake;
        *_pbHasTaker = true;
        break;
    case eAI_Action_RelayTake:
        // Two riders cannot both take the wind: the one behind an existing taker returns to the
        // line whatever is left of his turn.
        if (*_pbHasTaker)
            _roRelay.m_eAction = eAI_Action_RelayAscend;
        else if (bTurnLeft)
        {
            _roRelay.m_eAction = eAI_Action_RelayTake;
            *_pbHasTaker = true;
        }
        else
        {
            _roRelay.m_eAction = eAI_Action_RelayExit;
            *_pbHasLeaver = true;
        }
        break;
    case eAI_Action_RelayExit:
        // One rider leaves the front at a time; a second one, or one whose exit time has run out,
        // goes on to dropping back.
        if (!*_pbHasLeaver && bTurnLeft)
        {
            _roRelay.m_eAction = eAI_Action_RelayExit;
            *_pbHasLeaver = true;
        }
        else
            _roRelay.m_eAction = eAI_Action_RelayDescend;
        break;
    case eAI_Action_RelayDescend:
        _roRelay.m_eAction = eAI_Action_RelayDescend;
        break;
    default:
        // A rider coming from another action, such as RelayFollow, enters here without setting the
        // taker flag; the line pass turns him into RelayAscend unless he is first.
        _roRelay.m_eAction = eAI_Action_RelayTake;
        break;
    }
}

} // namespace

// Works in four passes: choose the states, aim the riders who drop back, chain the line, then send
// the actions. The rotation's memory is each rider's last action and its timer, so a second call
// in the same update would use up turn time twice.
void IRS2_fnRotateTeamTimeTrialRelays(IRS2_CPeloton& _roGroup, float _fDt)
{
    SRelay aoRelays[IRS2_CPeloton::s_iMaxCyclists];
    int n = 0;
    for (int i = 0; i < _roGroup.m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = _roGroup.m_fn_poGetCyclist(i);
        if (!poCyclist || poCyclist->m_fn_eGetRole() != eAI_Role_TeamTimeTrial)
            continue;
        // The passes below take index order for road order, so an unsorted group would give riders
        // targets on the wrong side of them.
        VZ_ASSERT(n == 0 || aoRelays[n - 1].m_poCyclist->m_fn_fGetSplineActorPosition() >= poCyclist->m_fn_fGetSplineActorPosition(),
                  "cyclists not sorted by position in peloton...");
        SRelay& roRelay = aoRelays[n++];
        roRelay.m_poCyclist = poCyclist;
        roRelay.m_fValue = poCyclist->m_fn_fGetEffortPower();
        // For RelayTake this is the length of the turn, as the action timer starts from it.
        roRelay.m_fMinDuration = poCyclist->m_fn_fGetEffortDuration();
        roRelay.m_bRotates = poCyclist->m_fn_iGetProperty(ePropertyType_TeamTTRelayer) != 0;
    }

    bool bHasTaker = false;
    bool bHasLeaver = false;
    for (int i = 0; i < n; ++i)
    {
        if (aoRelays[i].m_bRotates)
            fnAdvanceRotation(aoRelays[i], &bHasTaker, &bHasLeaver);
        else
            aoRelays[i].m_eAction = eAI_Action_RelayFollow;
    }

    // Walking from the back: a rider dropping back (or following) aims for the nearest rotating
    // rider behind him, to slot in ahead of him; with none behind, he joins the line again.
    IRS2_CAbstractCyclist* poSeen = nullptr;
    for (int i = n - 1; i >= 0; --i)
    {
        SRelay& roRelay = aoRelays[i];
        switch (roRelay.m_eAction)
        {
        case eAI_Action_RelayDescend:
        case eAI_Action_RelayExit:
            if (poSeen)
                roRelay.m_poTarget = poSeen;
            else
            {
                // With a single rider whose turn is over, this undoes his RelayExit, and the line
                // pass makes him RelayTake again.
                roRelay.m_eAction = eAI_Action_RelayAscend;
                poSeen = roRelay.m_poCyclist;
            }
            break;
        case eAI_Action_RelayFollow:
            if (poSeen)
            {
                // A follower ahead of a rotating rider would block the line, so he drops back too;
                // followers behind the last rotating rider stay where they are.
                roRelay.m_eAction = eAI_Action_RelayDescend;
                roRelay.m_poTarget = poSeen;
            }
            break;
        default:
            poSeen = roRelay.m_poCyclist;
            break;
        }
    }
    // The walk ended at the front, so this is the foremost rotating rider of the line, or null
    // when nobody rotates.
    _roGroup.m_poRelayHead = poSeen;

    // Front first, the line: its first rider takes the wind, each later one rides behind the
    // one before.
    SRelay* poPrevious = nullptr;
    for (int i = 0; i < n; ++i)
    {
        SRelay& roRelay = aoRelays[i];
        if (!fnIsAtTheFront(roRelay.m_eAction) && roRelay.m_eAction != eAI_Action_RelayFollow)
            continue;
        if (!poPrevious)
        {
            // This holds for a follower as well: when nobody rotates, the first of them takes the
            // wind.
            roRelay.m_eAction = eAI_Action_RelayTake;
            roRelay.m_poTarget = nullptr;
        }
        else
        {
            if (fnIsAtTheFront(roRelay.m_eAction))
                roRelay.m_eAction = eAI_Action_RelayAscend;
            roRelay.m_poTarget = poPrevious->m_poCyclist;
        }
        poPrevious = &roRelay;
    }
    // Followers count here, so the line end may be a rider who takes no turns.
    _roGroup.m_poLineEnd = poPrevious ? poPrevious->m_poCyclist : nullptr;

    for (int i = 0; i < n; ++i)
    {
        SRelay& roRelay = aoRelays[i];
        IRS2_CAbstractCyclist* poCyclist = roRelay.m_poCyclist;
        float* p = roRelay.m_afParams;
        switch (roRelay.m_eAction)
        {
        case eAI_Action_RelayAscend:
            p[0] = ASCEND_GAP;
            p[1] = poCyclist->m_fn_fGetBordureFactor();
            p[3] = LINE_DEPTH;
            break;
        case eAI_Action_RelayDescend:
            if (roRelay.m_poTarget)
            {
                float fLong = 0.0f;
                float fLat = 0.0f;
                poCyclist->m_fn_vGetRelativePosition(roRelay.m_poTarget, &fLong, &fLat);
                // The side follows the sign of the lateral offset to the target: -0.3 gives -1.4,
                // while 0 and above give 1.4.
                p[1] = fLat < 0.0f ? -DESCEND_SIDE : DESCEND_SIDE;
            }
            p[0] = DESCEND_GAP;
            p[2] = 0.0f;
            p[3] = LINE_DEPTH;
            break;
        case eAI_Action_RelayExit:
        {
            int iSide = 0;
            float fAngle = 0.0f;
            float fWindSpeed = 0.0f;
            poCyclist->m_fn_vGetWindAngle(poCyclist->m_fn_fGetSplinePosition(), &iSide, &fAngle, &fWindSpeed);
            p[1] = fAngle != 0.0f ? DESCEND_SIDE : -DESCEND_SIDE;
            p[0] = EXIT_GAP;
            // Replaces the effort duration, so that the first pass sees the exit run out after one
            // second and turns it into RelayDescend.
            roRelay.m_fMinDuration = EXIT_DURATION;
            break;
        }
        case eAI_Action_RelayFollow:
            p[0] = ASCEND_GAP;
            p[3] = LINE_DEPTH;
            break;
        default:
            break;
        }
        poCyclist->m_fn_vSetAction(roRelay.m_eAction, roRelay.m_poTarget, roRelay.m_fValue, p[0], p[1], p[2], p[3],
                                   roRelay.m_fMinDuration, _fDt);
    }
}
