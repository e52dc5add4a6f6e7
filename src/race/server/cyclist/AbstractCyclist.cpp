// The race rider: reset, the role state machine and its tables, actions and body extents,
// sensations, the day-feeling reveal, sprint trains and duels, the predicates of the tactics,
// memory groups and what the client packets show of the rider.
#include "race/server/cyclist/AbstractCyclist.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/GroupMemoryGraph.h"
#include "race/server/field/Peloton.h"
#include "race/server/events/RaceEvent.h"
#include "race/server/events/SoundEvents.h"
#include "race/server/field/Team.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// --- The role tables ----------------------------------------------------------------------

// The role a request gives from the current role: the request wins, except that the end of
// the race and the broom wagon keep the rider, that a rider waiting for his bike waits unless
// the broom wagon takes him, and that a rider down after a good fall gets up whatever is asked.
constexpr std::array<std::array<int, eAI_Role_Count>, eAI_Role_Count> fnBuildRoleTransitions()
{
    // Rows are the requested role and columns the current one. A constexpr function needs the
    // table initialised before it is filled.
    std::array<std::array<int, eAI_Role_Count>, eAI_Role_Count> aaiTable{};
    for (int r = 0; r < eAI_Role_Count; ++r)
        for (int c = 0; c < eAI_Role_Count; ++c)
        {
            // The tests on the current role run in order of strength. In EndOfRace a TBB request
            // still gives EndOfRace; in FRWFB it gives TBB, any other request FRWFB; in FallRGood
            // even a TBB request gives FallRGoodUp. Bad falls have no rule, so from them a request
            // is taken as it is.
            int iNew = r;
            if (c == eAI_Role_EndOfRace || c == eAI_Role_TBB)
                iNew = c;
            else if ((c == eAI_Role_WFB || c == eAI_Role_FRWFB || c == eAI_Role_FLWFB) && r != eAI_Role_TBB)
                iNew = c;
            else if (c == eAI_Role_FallRGood)
                iNew = eAI_Role_FallRGoodUp;
            else if (c == eAI_Role_FallLGood)
                iNew = eAI_Role_FallLGoodUp;
            aaiTable[r][c] = iNew;
        }
    return aaiTable;
}
// Built at compile time, so it is ready before any static object could ask for a role.
constexpr std::array<std::array<int, eAI_Role_Count>, eAI_Role_Count> g_aaiRoleTransition = fnBuildRoleTransitions();

// Seconds a role lasts at least once entered, by role.
const float g_afRoleMinDuration[eAI_Role_Count] = {
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, // 0..9
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, // 10..19
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,                   // 20..26
    8.0f,                                                       // FlatTire
    8.0f, 8.0f, 8.0f, 8.0f,                                     // the falls
    3.0f, 3.0f,                                                 // getting up
};

// --- The action table ---------------------------------------------------------------------

struct SActionRow
{
    // What the client is told of the action; eAIAction_DontCare where it has nothing particular to
    // show.
    int m_eClientAction;
    float m_fLateral; // half-width towards each side
    float m_fFront;
    float m_fRear;
};

// Indexed by the action's value, so the rows must stay in the order of the eAI_Action enumerators.
// Relay rows are small, which lets a line ride close together; the rows of flat tyres and falls
// reach far to the rear.
const SActionRow g_aoActions[eAI_Action_Count] = {
    {eAIAction_DontCare, 0.7f, 1.0f, 1.5f},            // FollowCyclist
    {eAIAction_DontCare, 0.7f, 1.0f, 1.5f},            // SlowDown
    {eAIAction_DontCare, 0.7f, 1.0f, 1.5f},            // FreeEffort
    {eAIAction_DontCare, 0.7f, 1.0f, 1.5f},            // Pilote
    {eAIAction_DontCare, 0.7f, 1.0f, 1.5f},            // FollowPilote
    {eAIAction_SprintAndFollow, 0.7f, 1.0f, 1.5f},     // SprintAndFollow
    {eAIAction_DontCare, 0.7f, 1.0f, 1.5f},            // CantFollow
    {eAIAction_DontCare, 0.7f, 1.0f, 1.5f},            // ProtectCyclist
    {eAIAction_WarnRaton, 0.7f, 1.0f, 1.5f},           // WarnRaton
    {eAIAction_DontCare, 0.35f, 0.2f, 1.05f},          // RelayAscend
    {eAIAction_DontCare, 0.35f, 0.2f, 1.05f},          // RelayDescend
    {eAIAction_DontCare, 0.35f, 0.2f, 1.05f},          // RelayTake
    {eAIAction_DontCare, 0.35f, 0.2f, 1.05f},          // RelayExit
    {eAIAction_DontCare, 0.7f, 1.0f, 1.5f},            // RelayFollow
    {eAIAction_Attack, 0.7f, 1.0f, 1.5f},              // Attack
    {eAIAction_AttackCounter, 0.7f, 1.0f, 1.5f},       // AttackCounter
    {eAIAction_DontCare, 0.7f, 1.0f, 1.5f},            // AttackPosition
    {eAIAction_DontCare, 0.7f, 1.0f, 1.5f},            // RelayAttackPosition
    {eAIAction_DontCare, 0.7f, 1.0f, 1.5f},            // DraftRaton
    {eAIAction_Sprint, 0.7f, 1.0f, 1.5f},              // Sprint
    {eAIAction_DontCare, 0.7f, 1.0f, 1.5f},            // SprintCounter
    {eAIAction_DontCare, 0.7f, 1.0f, 1.5f},            // TimeTrial
    {eAIAction_Stopping, 0.7f, 1.0f, 1.5f},            // Stopping
    {eAIAction_RaceNotStarted, 0.7f, 1.0f, 1.5f},      // RaceNotStarted
    {eAIAction_WaitingForStartRace, 0.7f, 1.0f, 1.5f}, // WaitingForStartRace
    {eAIAction_WFB, 0.7f, 1.0f, 1.5f},                 // WFB
    {eAIAction_FRWFB, 0.7f, 1.0f, 1.5f},               // FRWFB
    {eAIAction_FLWFB, 0.7f, 1.0f, 1.5f},               // FLWFB
    {eAIAction_TBB, 0.7f, 1.0f, 1.5f},                 // TBB
    {eAIAction_FlatTire, 1.4f, 1.0f, 8.0f},            // FlatTire
    {eAIAction_FallRGood, 1.75f, 1.0f, 8.0f},          // FallRGood
    {eAIAction_FallRBad, 1.75f, 1.0f, 8.0f},           // FallRBad
    {eAIAction_FallLGood, 1.75f, 1.0f, 8.0f},          // FallLGood
    {eAIAction_FallLBad, 1.75f, 1.0f, 8.0f},           // FallLBad
    {eAIAction_FallRGoodUp, 1.4f, 1.0f, 8.0f},         // FallRGoodUp
    {eAIAction_FallLGoodUp, 1.4f, 1.0f, 8.0f},         // FallLGoodUp
    {eAIAction_EndOfRace, 0.7f, 1.0f, 1.5f},           // EndOfRace
    {eAIAction_EndingRace, 0.7f, 1.0f, 1.5f},          // EndingRace
};

// The order shown for each current order of the controllers (IRS_eIndivOrderType).
const int g_aiShownOrder[IRS_eIndivOrderTypeNumber] = {
    eNetAction_OrderAttack,        eNetAction_OrderAttackCounter,  eNetAction_OrderSprint,
    eNetAction_OrderSprintAndFollow, eNetAction_OrderRelay,        eNetAction_OrderInfiniteRelay,
    eNetAction_OrderEat,           eNetAction_DontCare,            eNetAction_OrderAttackPosition,
    eNetAction_OrderFreeEffort,    eNetAction_DontCare,            eNetAction_DontCare,
    eNetAction_DontCare,           eNetAction_DontCare,            eNetAction_DontCare,
    eNetAction_DontCare,           eNetAction_DontCare,            eNetAction_OrderFollowPilote,
    eNetAction_OrderProtect,       eNetAction_DontCare,            eNetAction_OrderRaiseArms1,
    eNetAction_OrderRaiseArms2,    eNetAction_OrderRaiseArms3,     eNetAction_OrderRaiseArms4,
    eNetAction_OrderRaiseArms5,    eNetAction_OrderRaiseArms6,     eNetAction_OrderRaiseArms7,
    eNetAction_DontCare,
};

// Sounds of the incident roles.
constexpr int CYCLIST_SOUND_BUS = 1;
constexpr int CYCLIST_SOUND_FLAT_TIRE = 56;
// Replaces the first sound once more than two flat tyres have been counted in the race.
constexpr int CYCLIST_SOUND_FLAT_TIRE_AGAIN = 57;
// Race time between two broom-wagon sounds.
constexpr float CYCLIST_BUS_SOUND_PERIOD = 120.0f;
// Sub-types of a fall: a bad one, a leader's, one away from the main group, one in it.
constexpr int CYCLIST_FALL_BAD = 15;
// The leader's sub-type is tested before the two that depend on the group.
constexpr int CYCLIST_FALL_LEADER = 17;
constexpr int CYCLIST_FALL_AWAY = 14;
constexpr int CYCLIST_FALL_IN_MAIN_GROUP = 18;
// An attack is announced at most once per this many seconds (of riding without attacking),
// and only by a rider this close to his group's head.
constexpr float CYCLIST_ATTACK_REPEAT = 10.0f;
// Compared with the distance along the spline from the group's head to the rider.
constexpr float CYCLIST_ATTACK_NEAR_HEAD = 6.0f;
// The reveal indicator passes a threshold every 25 points.
constexpr int CYCLIST_REVEAL_STEP = 25;
// Once the threshold has passed this value, nothing is left to reveal.
constexpr int CYCLIST_LAST_REVEAL = 75;
// A heart rate above this counts as hard effort.
constexpr float CYCLIST_HARD_HEART_RATE = 167.0f;
// Train riders farther apart than this do not fight for a place.
constexpr float CYCLIST_TRAIN_DUEL_GAP = 5.0f;

// Guards the role tables, which are indexed directly by the role.
bool fnIsValidRole(int _eRole)
{
    return _eRole >= 0 && _eRole < eAI_Role_Count;
}

// Guards g_aoActions in the same way; eAI_Action_Count itself is already out of range.
bool fnIsValidAction(int _eAction)
{
    return _eAction >= 0 && _eAction < eAI_Action_Count;
}

} // namespace

// Ranks the efforts for m_fn_bHasEnergyToAttack, which treats levels 1 and 2 as an attack under
// way. SprintAndFollow and SprintCounter fall under 0 like ordinary riding.
int fn_iGetAttackLevel(int _iAction)
{
    switch (_iAction)
    {
    case eAI_Action_Attack:
        return 1;
    case eAI_Action_AttackCounter:
        return 2;
    case eAI_Action_Sprint:
        return 3;
    default:
        return 0;
    }
}

// --- Construction and reset ------------------------------------------------------------------

IRS2_CAbstractCyclist::IRS2_CAbstractCyclist(int _iKind)
    : IRS2_CSplineActor(eSplineActorType_Cyclist, 0.7f, 0.7f, 1.0f, 1.5f),
      m_iKind(_iKind),
      m_poOrderControllers(IRS2_fnNewCyclistInterface())
{
    // The controllers and the strategic group keep a pointer back to this rider, so the object
    // must stay at its address while they are in use.
    m_poOrderControllers->m_fn_vSetCyclist(this);
    m_oStrategicGroup.m_poCyclist = this;
}

IRS2_CAbstractCyclist::~IRS2_CAbstractCyclist() = default;

// Keeps plain pointers and takes no ownership. m_fn_vReset sets the physio back to null but leaves
// the race, so the physio has to be attached after a reset.
void IRS2_CAbstractCyclist::m_fn_vAttach(IRS2_CAbstractRace* _poRace, AbstractCyclistPhysio* _poPhysio)
{
    m_poRace = _poRace;
    m_poPhysio = _poPhysio;
}

// Each call advances the random generator of the race. Adding, removing or reordering draws
// therefore changes the results of later ones.
float IRS2_CAbstractCyclist::m_fn_fRandom() const
{
    CRandomUnique* poRandom = &IRS2_fnGetRaceRandom(m_poRace);
    return poRandom->m_fn_fGetFloatRange(0.0f, 1.0f);
}

// Brings the rider back to the waiting state before a race. The race pointer survives and serves
// the random draw at the end, so the race should be attached first.
void IRS2_CAbstractCyclist::m_fn_vReset()
{
    // The lowest float, which lies before any race time.
    m_fDecisionLockTime = -3.4028235e38f;
    m_eTactic = eAI_Tactic_NotInitialized;
    m_eAction = eAI_Action_WaitingForStartRace;
    // Requested and current role are equal, so m_fn_vUpdateRole stays idle until another role is
    // asked for.
    m_eRole = m_eRequestedRole = eAI_Role_WaitingForStartRace;
    // With no minimum duration running, the first request is taken at the next role update.
    m_fRoleTimer = 0.0f;
    m_fEffortPower = 0.0f;
    m_fEffortDuration = IRS2_CYCLIST_FOREVER;
    m_poRoleTarget = nullptr;
    m_poCurrentRoleTarget = nullptr;
    m_bRoleSet = 0;
    m_fActionTimer = m_fActionMinDuration = IRS2_CYCLIST_FOREVER;
    m_poActionTarget = nullptr;
    // The attack announcement needs a value below zero, which the first update without an attack
    // brings about.
    m_fAttackRepeatTimer = 0.0f;
    m_fEscapeDistance = 0.0f;
    m_fEscapeRelayTime = 0.0f;
    m_fEscapeTime = 0.0f;
    m_iRelayVerdict = 0;
    m_fCurrentPower = 0.0f;
    m_fCostFactor = 1.0f;
    m_fPlaceInGroupFactor = 1.0f;
    m_fn_vResetRoadState();
    m_iShownDayFeeling = 0;
    m_fRevealIndicator = 0.0f;
    m_fHardEffortTime = 0.0f;
    // The first step of the day-feeling reveal comes at 25 points.
    m_iRevealThreshold = CYCLIST_REVEAL_STEP;
    m_poGroup = nullptr;
    // No group yet: a negative distance keeps m_fn_vSetAction from announcing attacks until
    // m_fn_vSetGroup has run.
    m_iGroupDistance = -1;
    // The readers of the physio test for null and answer with zero, false or a neutral value
    // meanwhile.
    m_poPhysio = nullptr;
    m_iLeaderTypeMask = 1024;
    m_iNumSensations = 0;
    m_bOnFire = 0;
    // With both cooldowns at zero, the first attack, or the first relay of more than 30 seconds,
    // may draw for a sensation at once.
    m_fAttackSensationCooldown = m_fRelaySensationCooldown = m_fRelayTime = 0.0f;
    m_eShownSensation = eSensationType_Normal;
    m_fn_vSetProperty(ePropertyType_Pilote, nullptr);
    m_fn_vSetProperty(ePropertyType_WantedPilote, nullptr);
    m_fn_vSetProperty(ePropertyType_FollowingSprinter, nullptr);
    m_fn_vSetProperty(ePropertyType_ProtectedCyclist, nullptr);
    m_fn_vSetProperty(ePropertyType_RatonCounterAttack, 0);
    m_fn_vSetProperty(ePropertyType_GroupPercentageLock, -1.0f);
    // 2 for 30 % of the riders, 1 for 60 %, 0 for 10 %.
    const float fDraw = m_fn_fRandom();
    // The limits are cumulative: a draw of 0.2 gives 2, 0.5 gives 1 and 0.95 gives 0. The level is
    // drawn once per reset and weighs in each duel of m_fn_bWinsDuel.
    m_iDuelLevel = fDraw < 0.3f ? 2 : (fDraw < 0.9f ? 1 : 0);
}

// --- Roles --------------------------------------------------------------------------------------

int IRS2_CAbstractCyclist::s_fn_iGetRoleTransition(int _eRequested, int _eCurrent)
{
    // With an unusable role the rider keeps the one he has, so the caller never gets an index
    // outside the tables because of the request.
    if (!VZ_CHECK(fnIsValidRole(_eRequested) && fnIsValidRole(_eCurrent),
                  Basic_fnFormat("roles %d and %d", _eRequested, _eCurrent)))
        return _eCurrent;
    // The request selects the row; with the indices swapped the rules of the current role would
    // apply to the request.
    return g_aaiRoleTransition[static_cast<std::size_t>(_eRequested)][static_cast<std::size_t>(_eCurrent)];
}

float IRS2_CAbstractCyclist::s_fn_fGetRoleMinDuration(int _eRole)
{
    // An unknown role has no minimum duration and so holds nothing back.
    return fnIsValidRole(_eRole) ? g_afRoleMinDuration[_eRole] : 0.0f;
}

// Turns the pending request into the current role. m_fn_bSetRole may be called several times in
// between; the last request counts. After a flat tyre the 8 second minimum makes a new request
// wait, about 80 updates at 0.1 seconds each.
void IRS2_CAbstractCyclist::m_fn_vUpdateRole(float _fDt)
{
    m_fRoleTimer -= _fDt;
    // The timer goes on falling below zero while no change is asked, so a later request passes
    // without delay.
    if (m_fRoleTimer > 0.0f || m_eRequestedRole == m_eRole)
        return;
    const int eOld = m_eRole;
    // The result may differ from the request, which stays pending. A rider in FallRGood asked to
    // sprint first gets FallRGoodUp; when its 3 seconds are over the same request is looked up
    // again and gives the sprint.
    m_eRole = s_fn_iGetRoleTransition(m_eRequestedRole, m_eRole);
    // The target changes together with the role, so until then the old role keeps its own target.
    m_poCurrentRoleTarget = m_poRoleTarget;
    m_fRoleTimer = s_fn_fGetRoleMinDuration(m_eRole);
    // A role that holds against the request, such as EndOfRace, comes through here again and
    // again. Without this test its entry events would be queued each time.
    if (m_eRole != eOld)
        m_fn_vOnRoleEntered(m_eRole);
}

// Sends what the rest of the game must hear of a new role: events on the race, and sounds for the
// broom wagon and flat tyres. It runs once per change, after the role and its target are in place.
void IRS2_CAbstractCyclist::m_fn_vOnRoleEntered(int _eRole)
{
    if (!m_poRace)
        return;
    switch (_eRole)
    {
    case eAI_Role_WarnRaton:
    {
        // The event carries the watched rider's id instead of this rider's own, or -1 when no
        // target was given.
        const int iWatched = m_poRoleTarget ? m_poRoleTarget->m_fn_iGetID() : -1;
        Log_fnPrintf("EVENEMENT RATON : %d sur %d\n", m_fn_iGetID(), iWatched);
        m_fn_vQueueEvent(IRS2_eEventType_WarnRaton, -1, iWatched);
        break;
    }
    case eAI_Role_TBB:
        if (IRS2_CSoundEvents* poSounds = m_poRace->m_fn_poGetSoundEvents())
        {
            const float fClock = m_poRace->m_fn_fGetRaceClock();
            // The last time is kept on the race, so the period is shared by the whole field: after
            // a sound at 1000, a rider taken at 1100 is silent and one at 1120 is heard. The start
            // value lies so far back that the first one passes.
            if (fClock - poSounds->m_fLastBusSoundTime >= CYCLIST_BUS_SOUND_PERIOD)
            {
                m_fn_vSendSound(CYCLIST_SOUND_BUS);
                poSounds->m_fLastBusSoundTime = fClock;
            }
        }
        // Outside the sound test, so each rider taken by the broom wagon is reported even when no
        // sound is played.
        m_fn_vQueueEvent(IRS2_eEventType_Bus, -1, m_fn_iGetID());
        break;
    case eAI_Role_FlatTire:
        // Reads the count before this flat tyre is added: counts 0 to 2 give the first sound, and
        // the fourth flat tyre is the first with the other. Counting first would bring that
        // forward by one.
        m_fn_vSendSound(m_poRace->m_fn_iGetNumFlatTires() > 2 ? CYCLIST_SOUND_FLAT_TIRE_AGAIN : CYCLIST_SOUND_FLAT_TIRE);
        m_poRace->m_fn_vCountFlatTire();
        m_fn_vQueueEvent(IRS2_eEventType_FlatTire, -1, m_fn_iGetID());
        break;
    case eAI_Role_FallRGood:
    case eAI_Role_FallLGood:
    {
        // A leader's fall is named as such wherever it happens. For the others a distance other
        // than 0 means away, which includes the -1 of a rider with no group.
        int iSubType = CYCLIST_FALL_IN_MAIN_GROUP;
        if (m_fn_bHasProperty10Flag())
            iSubType = CYCLIST_FALL_LEADER;
        else if (m_iGroupDistance != 0)
            iSubType = CYCLIST_FALL_AWAY;
        m_fn_vQueueEvent(IRS2_eEventType_Fall, iSubType, m_fn_iGetID());
        break;
    }
    case eAI_Role_FallRBad:
    case eAI_Role_FallLBad:
        // A bad fall outranks the distinctions above: neither leadership nor the group changes its
        // sub-type.
        m_fn_vQueueEvent(IRS2_eEventType_Fall, CYCLIST_FALL_BAD, m_fn_iGetID());
        break;
    default:
        break;
    }
}

void IRS2_CAbstractCyclist::m_fn_vQueueEvent(int _iType, int _iSubType, int _iCyclistID)
{
    if (!m_poRace)
        return;
    // Events count from the start of the race, not of the spline. As 16.16 fixed point, 1500.5
    // becomes 98336768; the conversion takes values strictly within 32767 of zero.
    const float fPosition = m_fSplinePosition - m_fn_fGetStartOfRacePosition();
    m_poRace->m_fn_bQueueCyclistEvent(_iType, this, fn_iMake1616Fromf32(fPosition), _iCyclistID, _iSubType);
}

void IRS2_CAbstractCyclist::m_fn_vSendSound(int _iSound) const
{
    // Goes out through the global signal with the rider's id, so no race is needed here.
    RegFire2(SendSoundEventSignal(), _iSound, m_fn_iGetID());
}

// Files a request and returns whether it was accepted; the role itself changes in
// m_fn_vUpdateRole. Effort power and duration, however, are replaced at once, even while the old
// role still runs its minimum time.
bool IRS2_CAbstractCyclist::m_fn_bSetRole(int _eRoleType, IRS2_CAbstractCyclist* _poTarget, float _fPower, float _fDuration,
                                         float _fPowerFactor)
{
    if (!VZ_CHECK(fnIsValidRole(_eRoleType), Basic_fnFormat("role %d", _eRoleType)))
        return false;
    // A rider waiting for his bike takes only the broom wagon.
    if (_eRoleType != eAI_Role_TBB && (m_eRequestedRole == eAI_Role_FRWFB || m_eRequestedRole == eAI_Role_FLWFB))
        return false;
    VZ_ASSERT(_fPower>=IRS2_CAbstractCyclist_STOP_POWER, "invalid effort...");
    VZ_ASSERT(_fDuration>=0.0f, "invalid duration...");
    // The factor scales the power asked for before it is converted, so a factor of 0.5 on 300
    // converts 150. The stored value is the converted one.
    m_fEffortPower = m_fn_fGetPowerForEffort(_fPower * _fPowerFactor);
    m_eRequestedRole = _eRoleType;
    m_poRoleTarget = _poTarget;
    // A request for the role in force gives that role its target at once.
    if (_eRoleType == m_eRole)
        m_poCurrentRoleTarget = _poTarget;
    // Team-time-trial relays take this as the length of a turn at the front.
    m_fEffortDuration = _fDuration;
    m_bRoleSet = 1;
    VZ_ASSERT(_eRoleType!=eAI_Role_FollowPilote || _poTarget!=NULL, "target is null");
    VZ_ASSERT(_eRoleType!=eAI_Role_SprintAndFollow || _poTarget!=NULL, "target is null");
    return true;
}

bool IRS2_CAbstractCyclist::m_fn_bSetRoleWithSlider(int _eRoleType, IRS2_CAbstractCyclist* _poTarget, float _fSlider,
                                                   float _fDuration, float _fPowerFactor)
{
    // A slider outside 0..100 is warned about and still passed on to the conversion.
    VZ_WARNING(0.0f<=_fSlider && _fSlider<=100.0f, "slider out of range");
    return m_fn_bSetRole(_eRoleType, _poTarget, m_fn_fGetPowerForSlider(_fSlider), _fDuration, _fPowerFactor);
}

// --- Actions ------------------------------------------------------------------------------------

int IRS2_CAbstractCyclist::s_fn_iGetClientAction(int _eAction)
{
    // An invalid action is shown to the client as nothing particular.
    return fnIsValidAction(_eAction) ? g_aoActions[_eAction].m_eClientAction : eAIAction_DontCare;
}

void IRS2_CAbstractCyclist::s_fn_vGetActionExtents(int _eAction, float* _pfLateral, float* _pfFront, float* _pfRear)
{
    // An invalid action borrows the FollowCyclist row, so the three outputs are written in each
    // case. The pointers themselves must be valid.
    const SActionRow& roRow = g_aoActions[fnIsValidAction(_eAction) ? _eAction : eAI_Action_FollowCyclist];
    *_pfLateral = roRow.m_fLateral;
    *_pfFront = roRow.m_fFront;
    *_pfRear = roRow.m_fRear;
}

// Meant to run at each update, also when the action stays the same, because it drives the action
// timer and the attack announcement. The first part works on the action held so far; the new one
// is stored further down.
void IRS2_CAbstractCyclist::m_fn_vSetAction(int _eAction, IRS2_CAbstractCyclist* _poTarget, float _fValue, float _fParam1,
                                            float _fParam2, float _fParam3, float _fParam4, float _fMinDuration, float _fDt)
{
    if (!VZ_CHECK(fnIsValidAction(_eAction), Basic_fnFormat("action %d", _eAction)))
        return;
    // The pause between announcements runs only while the rider is not attacking. After one
    // announcement he needs 10 seconds of other riding before the next attack is reported, so one
    // long attack gives one event.
    if (m_eAction != eAI_Action_Attack && m_eAction != eAI_Action_AttackCounter)
        m_fAttackRepeatTimer -= _fDt;
    else if (m_fAttackRepeatTimer < 0.0f && m_fn_fGetGapToGroupHead() <= CYCLIST_ATTACK_NEAR_HEAD && m_iGroupDistance >= 0)
    {
        // As the test looks at the action of the previous call, an attack is announced at the
        // second call in a row that carries it.
        m_fn_vQueueEvent(IRS2_eEventType_Attack, m_poRace ? m_poRace->m_fn_iGetAttackSubType(this) : -1, m_fn_iGetID());
        m_fAttackRepeatTimer = CYCLIST_ATTACK_REPEAT;
    }

    float fLateral = 0.0f;
    float fFront = 0.0f;
    float fRear = 0.0f;
    // These are the extents of the action in force until now; those of a new action arrive with
    // the next call.
    s_fn_vGetActionExtents(m_eAction, &fLateral, &fFront, &fRear);
    m_fn_vSetExtents(fLateral, fLateral, fFront, fRear);

    if (_eAction == m_eAction)
    {
        // A repeated action keeps its running timer. The minimum duration can shorten it but not
        // extend it: with 5 seconds left, asking for 2 leaves 2, while asking for 8 leaves 5.
        m_fActionTimer -= _fDt;
        // Keeps the smallest duration asked for since the action began. The relay sensation
        // compares it with IRS2_CYCLIST_FOREVER, so one shorter request ends that match.
        if (_fMinDuration < m_fActionMinDuration)
            m_fActionMinDuration = _fMinDuration;
        if (_fMinDuration < m_fActionTimer)
            m_fActionTimer = _fMinDuration;
        // Down after a good fall: up again once the action has lasted its time.
        if (m_fActionTimer < 0.0f)
        {
            // The request is repeated at each update until the role table lets the rider up and
            // his action changes. The new role then has its own 3 seconds.
            if (m_eAction == eAI_Action_FallRGood)
                m_fn_bSetRoleWithSlider(eAI_Role_FallRGoodUp, nullptr, 0.0f, 3.0f, 1.0f);
            else if (m_eAction == eAI_Action_FallLGood)
                m_fn_bSetRoleWithSlider(eAI_Role_FallLGoodUp, nullptr, 0.0f, 3.0f, 1.0f);
        }
    }
    else
    {
        m_eAction = _eAction;
        // Another action starts with its full duration, whatever was left of the old one.
        m_fActionMinDuration = m_fActionTimer = _fMinDuration;
    }
    // Target, value and arguments are replaced at each call, also for a continued action, so a
    // relay rider can change his target without restarting his timer.
    m_poActionTarget = _poTarget;
    m_fActionValue = _fValue;
    m_afActionParams[0] = _fParam1;
    m_afActionParams[1] = _fParam2;
    m_afActionParams[2] = _fParam3;
    m_afActionParams[3] = _fParam4;
}

// --- Sensations ---------------------------------------------------------------------------------

void IRS2_CAbstractCyclist::m_fn_vAddSensation(int _iType, float _fStartPosition)
{
    // Expired sensations keep their slots, so they still count towards this limit.
    if (m_iNumSensations >= MAX_SENSATIONS)
    {
        VZ_WARNING(m_iNumSensations < MAX_SENSATIONS,
                   Basic_fnFormat("Can't add a sensation : NumSensations already at max (%d)", MAX_SENSATIONS));
        return;
    }
    // Lasts between 25 and 35 seconds; a draw of 0.5 gives 30. It takes effect only once the rider
    // is beyond the start position.
    m_aoSensations[m_iNumSensations++] = {25.0f + 10.0f * m_fn_fRandom(), _fStartPosition, _iType};
}

void IRS2_CAbstractCyclist::m_fn_vAddRandomSensation(int _iType)
{
    // The start is drawn up to 100 before the end of the race, so that there is still road to feel
    // it on.
    const float fEnd = m_fn_fGetEndOfRacePosition() - 100.0f;
    CRandomUnique* poRandom = &IRS2_fnGetRaceRandom(m_poRace);
    m_fn_vAddSensation(_iType, poRandom->m_fn_fGetFloatRange(0.0f, fEnd));
}

// Sets the remaining time to zero, also for sensations whose start lies ahead.
// m_fn_vUpdateSensations passes over them from then on, while the count stays as it is.
void IRS2_CAbstractCyclist::m_fn_vExpireSensations()
{
    for (int i = 0; i < m_iNumSensations; ++i)
        m_aoSensations[i].m_fRemaining = 0.0f;
}

// Gives the chance that an attack or a long relay sets the rider on fire, for comparison with a
// draw from 0 to 1. The skill for the present slope sets its size, and the balance between
// acceleration and time trial decides which of the two efforts suits him.
float IRS2_CAbstractCyclist::m_fn_fGetOnFireChance(int _bAttack) const
{
    const float g = s_poSpline ? m_fn_fGetHalfSlope() : 0.0f;
    // No chance on a steep descent, whatever his skills.
    if (g < -2.5f)
        return 0.0f;
    // With acceleration 70 and time trial 60 the difference of 10 gives 0.75. An attack then has a
    // base chance of 0.15 and a relay 0.05, so a rider gains in one what he loses in the other.
    const float fPunch = Math_fnGetRatio(m_oCharacs.m_fAcceleration - m_oCharacs.m_fTimeTrial, -20.0f, 20.0f);
    const float h = 0.2f * (_bAttack ? fPunch : 1.0f - fPunch);
    float v = 0.0f;
    if (g > 0.05f)
        v = m_oCharacs.m_fMountain;
    else if (g < 0.0f)
        v = m_oCharacs.m_fPlain;
    else
    {
        // Between flat and 0.05 the two skills are blended, so the chance does not jump where the
        // road begins to rise: at 0.025 each counts for half.
        const float t = Math_fnGetRatio(g, 0.0f, 0.05f);
        v = (1.0f - t) * m_oCharacs.m_fPlain + t * m_oCharacs.m_fMountain;
    }
    // Three slopes over the skill ranges 50 to 60, 60 to 75 and 75 to 85. With the ratios held to
    // 0..1, a skill of 75 gives 1.25 + 0.5 + 0 = 1.75, which turns a base of 0.15 into a chance of
    // about 0.26.
    return h * (Math_fnInterpolate(Math_fnGetRatio(v, 50.0f, 60.0f), 1.0f, 1.25f) +
                Math_fnInterpolate(Math_fnGetRatio(v, 60.0f, 75.0f), 0.0f, 0.5f) +
                Math_fnInterpolate(Math_fnGetRatio(v, 75.0f, 85.0f), 0.0f, 0.75f));
}

// Draws for the sensations a player's rider can earn by attacking or relaying. m_bOnFire tells the
// two sources apart: it is set for one earned in an attack and cleared for one earned in a relay,
// and each source has its own rule for ending it.
void IRS2_CAbstractCyclist::m_fn_vRunSensationTriggers(float _fDt)
{
    // A sensation earned in an attack ends as soon as the rider does anything but attack;
    // AttackCounter does not prolong it.
    if (m_bOnFire && m_eAction != eAI_Action_Attack)
        m_fn_vExpireSensations();
    m_fAttackSensationCooldown -= _fDt;
    if (m_fAttackSensationCooldown <= 0.0f && m_eAction == eAI_Action_Attack)
    {
        if (m_fn_fRandom() < m_fn_fGetOnFireChance(1))
        {
            m_fn_vAddSensation(eSensationType_OnFire, 0.0f);
            // Without the flag, the relay part below would expire the new sensation in this same
            // update, since an attacking rider is not relaying.
            m_bOnFire = 1;
            // A success blocks the next draw for 300 seconds and a failure for 60, so a long
            // attack does not draw at every update.
            m_fAttackSensationCooldown = 300.0f;
        }
        else
            m_fAttackSensationCooldown = 60.0f;
    }
    // The exact comparison works because the duration is stored and never computed: it still
    // equals the constant if no shorter one was asked for. A rider alone in his group has nobody
    // to relay.
    const bool bRelaying = m_eAction == eAI_Action_RelayTake && m_fActionMinDuration == IRS2_CYCLIST_FOREVER && m_poGroup &&
                           m_poGroup->m_fn_iGetNumCyclists() >= 2;
    if (bRelaying)
        m_fRelayTime += _fDt;
    else
    {
        // The relay time has to be unbroken; one update without relaying starts it again from zero
        // and ends a sensation the relay had earned.
        m_fRelayTime = 0.0f;
        if (!m_bOnFire)
            m_fn_vExpireSensations();
    }
    m_fRelaySensationCooldown -= _fDt;
    if (m_fRelaySensationCooldown <= 0.0f && m_fRelayTime > 30.0f)
    {
        // The next draw needs another 30 seconds at the front as well as the end of the cooldown.
        m_fRelayTime = 0.0f;
        if (m_fn_fRandom() < m_fn_fGetOnFireChance(0))
        {
            m_fn_vAddSensation(eSensationType_OnFire, 0.0f);
            m_fRelaySensationCooldown = 300.0f;
            // Marks the sensation as earned in a relay. With the flag left over from an earlier
            // attack, the first test of this method would expire it at the next update.
            m_bOnFire = 0;
        }
        else
            m_fRelaySensationCooldown = 120.0f;
    }
}

// Runs the triggers, lets one sensation run down and chooses the one to show. The triggers come
// first, so a sensation earned now can already be shown in this update.
void IRS2_CAbstractCyclist::m_fn_vUpdateSensations(float _fDt)
{
    if (m_poRace && !m_poRace->m_fn_iIsSimulationOnly() && m_fn_bIsControllable())
        m_fn_vRunSensationTriggers(_fDt);
    const IRS2_SSensation* poActive = nullptr;
    for (int i = 0; i < m_iNumSensations; ++i)
    {
        IRS2_SSensation& roSensation = m_aoSensations[i];
        // Only the first sensation that has started and has time left counts down. A second one
        // that is also due keeps its time until the first is over, so they follow one another
        // instead of overlapping.
        if (roSensation.m_fStartPosition < m_fSplinePosition && roSensation.m_fRemaining > 0.0f)
        {
            roSensation.m_fRemaining -= _fDt;
            poActive = &roSensation;
            break;
        }
    }
    // A collapse hides any other sensation, and drafting behind a raton shows none. The hidden
    // sensation has lost its time in the loop above all the same.
    if (m_poPhysio && m_poPhysio->m_fn_fGetCollapseTime() > 0.0f)
        m_eShownSensation = eSensationType_Collapse;
    else if (m_eAction == eAI_Action_DraftRaton)
        m_eShownSensation = eSensationType_Normal;
    else
        m_eShownSensation = poActive ? poActive->m_iType : eSensationType_Normal;
}

// --- Day feeling --------------------------------------------------------------------------------

void IRS2_CAbstractCyclist::m_fn_vUpdateDayFeelingReveal(float _fDt)
{
    // Riders of another kind have nothing to discover: their true feeling is shown from the first
    // update.
    if (m_iKind != 0)
    {
        m_fRevealIndicator = 100.0f;
        m_iShownDayFeeling = m_iDayFeelings;
        return;
    }
    float fHard = 0.0f;
    if (m_poPhysio && m_poPhysio->m_fn_fGetValue(3) > CYCLIST_HARD_HEART_RATE)
    {
        // Hard effort counts in full blocks of 20 seconds. After 50 seconds above the limit 40
        // count, and when the heart rate drops the stored time falls back to 40, so the unfinished
        // block is lost.
        m_fHardEffortTime += _fDt;
        fHard = std::floor(m_fHardEffortTime / 20.0f) * 20.0f;
    }
    else
        // A whole number of 20 s periods is its own floor.
        m_fHardEffortTime = fHard = std::floor(m_fHardEffortTime / 20.0f) * 20.0f;
    // Each block is worth 10 points on top of the race percentage: at 30 percent with 40 seconds
    // of hard effort the indicator reads 50, enough for the second step.
    m_fRevealIndicator = (s_poSpline ? m_fn_fGetRacePercentage() : 0.0f) + fHard / 2.0f;
    Math_fnClamp(m_fRevealIndicator, 0.0f, 100.0f);
    // One step per update at most. If the indicator jumps to 80, the steps at 25, 50 and 75 follow
    // in three successive updates; the threshold then stands at 100 and the reveal is over.
    if (m_iRevealThreshold <= CYCLIST_LAST_REVEAL && m_fRevealIndicator >= static_cast<float>(m_iRevealThreshold))
    {
        m_fn_vReveal(m_iRevealThreshold / CYCLIST_REVEAL_STEP);
        m_iRevealThreshold += CYCLIST_REVEAL_STEP;
    }
}

// Makes the shown feeling more exact with each step: first a hint, then a value near the true one,
// then the true one. Each step replaces what the one before had shown.
void IRS2_CAbstractCyclist::m_fn_vReveal(int _iReveal)
{
    const int d = m_iDayFeelings;
    const float fD = static_cast<float>(d);
    switch (_iReveal)
    {
    case 1:
    {
        // A hint: -3, +3 or nothing, the true side the more likely the stronger the feeling.
        const float fNegative = Math_fnInterpolate(Math_fnGetRatio(fD, -5.0f, 5.0f), 100.0f, 0.0f);
        // Both sides together weigh 100. A feeling of 3 gives 20 for the negative side and 80 for
        // the positive one.
        const float fPositive = 100.0f - fNegative;
        // The neutral weight is 100 for a feeling of 0 and falls to 10 at either end. For 3 it is
        // 46, so the sum is 146 and the hint is -3 in about 14, +3 in 55 and 0 in 31 of 100 cases.
        const float fNeutral = d < 0 ? Math_fnInterpolate(Math_fnGetRatio(fD, -5.0f, 0.0f), 10.0f, 100.0f)
                                     : Math_fnInterpolate(Math_fnGetRatio(fD, 0.0f, 5.0f), 100.0f, 10.0f);
        const float fSum = fNegative + fPositive + fNeutral;
        const float r = m_fn_fRandom();
        // The two sides add up to 100, so 100 / fSum is where the +3 share ends and the neutral
        // one begins.
        m_iShownDayFeeling = r < fNegative / fSum ? -3 : (r < 100.0f / fSum ? 3 : 0);
        break;
    }
    case 2:
    {
        CRandomUnique* poRandom = &IRS2_fnGetRaceRandom(m_poRace);
        // At most 2 away from the truth and kept within -5..5: a feeling of 4 is drawn with the
        // bounds 2 and 5.
        m_iShownDayFeeling = poRandom->m_fn_iGetIntRange(std::max(d - 2, -5), std::min(d + 2, 5));
        break;
    }
    default:
        m_iShownDayFeeling = d;
        break;
    }
}

// --- Sprint trains and duels ------------------------------------------------------------------

bool IRS2_CAbstractCyclist::m_fn_bWinsDuel(const IRS2_CAbstractCyclist* _poOther) const
{
    // One duel level is worth 4 points of sprint skill, and the draw at most 2. A rider with
    // sprint 80 and level 1 scores at least 21; one with 72 and level 2 stays at 20.5 or below and
    // cannot beat him.
    const float fMine = 0.25f * m_oCharacs.m_fSprint + static_cast<float>(m_iDuelLevel) + 0.5f * m_fn_fRandom();
    const float fTheirs = 0.25f * _poOther->m_oCharacs.m_fSprint + static_cast<float>(_poOther->m_iDuelLevel) +
                          0.5f * m_fn_fRandom();
    // Equal scores go to the other rider.
    return fMine > fTheirs;
}

// Puts this rider behind another in a sprint train. If the place is taken, the two riders fight
// for it and the loser looks for a place farther back. If C joins A, whom B follows, and beats B,
// then B joins behind C and the train reads A, C, B; otherwise C tries behind B.
void IRS2_CAbstractCyclist::m_fn_vJoinSprintTrain(IRS2_CAbstractCyclist* _poCyclist, int _iCpt)
{
    VZ_ASSERT(_iCpt<=IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS, "infinite recursion");
    if (!VZ_CHECK(_poCyclist != nullptr && _poCyclist != this, "no rider to follow"))
        return;
    // First leave the old place in a train.
    if (IRS2_CAbstractCyclist* poPilote = m_fn_poGetCyclistProperty(ePropertyType_Pilote))
        poPilote->m_fn_vSetProperty(ePropertyType_FollowingSprinter, nullptr);
    // Read after the old place was given up, so a rider who already followed this one does not
    // find himself here.
    IRS2_CAbstractCyclist* poFollower = _poCyclist->m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter);
    // The counter ends the search even if the links form a ring; past the limit the rider takes
    // the place without a duel.
    if (poFollower && poFollower != this && _iCpt <= IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS)
    {
        // A challenger too far back loses without a draw. One level with the leading rider or
        // ahead of him gives a gap of zero or less and may fight.
        if (_poCyclist->m_fSplinePosition - m_fSplinePosition < CYCLIST_TRAIN_DUEL_GAP && m_fn_bWinsDuel(poFollower))
            poFollower->m_fn_vJoinSprintTrain(this, _iCpt + 1);
        else
        {
            m_fn_vJoinSprintTrain(poFollower, _iCpt + 1);
            // The inner call has set the links to the place it found; going on would overwrite
            // them.
            return;
        }
    }
    // The two properties mirror each other and have to be written together, since leaving a train
    // relies on the link to the rider ahead to clear the one pointing back.
    m_fn_vSetProperty(ePropertyType_Pilote, _poCyclist);
    _poCyclist->m_fn_vSetProperty(ePropertyType_FollowingSprinter, this);
}

// --- Predicates ---------------------------------------------------------------------------------

bool IRS2_CAbstractCyclist::m_fn_bIsAttacking() const
{
    // The timer keeps him counted as attacking after his action has changed.
    return m_fAttackTimer > 0.0f || m_eAction == eAI_Action_Attack || m_eAction == eAI_Action_AttackCounter;
}

bool IRS2_CAbstractCyclist::m_fn_bIsSprinting() const
{
    // Riding in a sprint for another counts as well. The timer alone is enough, which
    // m_fn_vSetDebugOrder uses to make a rider sprint at once.
    return m_fSprintTimer > 0.0f || m_eAction == eAI_Action_Sprint || m_eAction == eAI_Action_SprintAndFollow;
}

bool IRS2_CAbstractCyclist::m_fn_bHasEnergyToAttack() const
{
    if (!m_poPhysio)
        return false;
    const int iLevel = fn_iGetAttackLevel(m_eAction);
    // Starting takes more than 5 percent, going on more than 1. At 3 percent a rider already
    // attacking may continue while another may not begin, so the answer does not flicker around
    // one limit.
    const float fNeeded = (iLevel == 1 || iLevel == 2) ? 1.0f : 5.0f;
    return m_poPhysio->m_fn_fGetBlueEnergyPercent() > fNeeded;
}

bool IRS2_CAbstractCyclist::m_fn_bIsInTeamZone(float _fThreshold) const
{
    if (!m_poTeam)
        return false;
    for (int i = 0; i < m_poTeam->m_fn_iGetNumZones(); ++i)
    {
        const IRS2_STeamZone& roZone = m_poTeam->m_fn_roGetZone(i);
        // The ends are excluded: in a zone from 1000 of length 500, a rider at 1200 is inside and
        // one at 1000 or 1500 is not. The zone's value must lie below the threshold.
        if (roZone.m_fValue < _fThreshold && m_fSplinePosition > roZone.m_fStart &&
            m_fSplinePosition < roZone.m_fStart + roZone.m_fLength)
            return true;
    }
    return false;
}

// Writes the distance and zone length of the next checkpoint and returns true; on false both
// outputs are left untouched.
bool IRS2_CAbstractCyclist::m_fn_bGetNextCheckpoint(float* _pfDistance, float* _pfZoneLength) const
{
    const int iNumCheckpoints = m_poRace ? m_poRace->m_fn_iGetNumCheckpoints() : 0;
    if (m_iNextCheckpoint >= iNumCheckpoints)
        return false;
    // Before a next checkpoint is set, a fixed distance of 5000 stands in, with the first
    // checkpoint's zone length, or 0 without checkpoints.
    if (m_iNextCheckpoint < 0)
    {
        *_pfDistance = 5000.0f;
        *_pfZoneLength = iNumCheckpoints > 0 ? m_poRace->m_fn_fGetCheckpointZoneLength(0) : 0.0f;
    }
    else
    {
        *_pfDistance = m_poRace->m_fn_fGetCheckpointPosition(m_iNextCheckpoint) - m_fSplinePosition;
        *_pfZoneLength = m_poRace->m_fn_fGetCheckpointZoneLength(m_iNextCheckpoint);
    }
    return true;
}

bool IRS2_CAbstractCyclist::m_fn_bIsNearNextCheckpoint(float _fZones) const
{
    float fDistance = 0.0f;
    float fZoneLength = 0.0f;
    // The return value has to be tested first: without a next checkpoint both values are still 0,
    // and the comparison alone would be true. With a zone of 300, four zones reach 1200 before the
    // checkpoint.
    return m_fn_bGetNextCheckpoint(&fDistance, &fZoneLength) && fDistance <= _fZones * fZoneLength;
}

bool IRS2_CAbstractCyclist::m_fn_bIsNextCheckpointArrival() const
{
    return m_poRace && m_iNextCheckpoint + 1 == m_poRace->m_fn_iGetNumCheckpoints();
}

// Despite the name, the stage must be of a hill, mountain or cobbled hill type with a time gap
// below 11, and the next checkpoint must be the arrival.
bool IRS2_CAbstractCyclist::m_fn_bIsFlatFinishNext() const
{
    if (!m_fn_bIsNextCheckpointArrival())
        return false;
    // The race is known to exist here, as the arrival test fails without one.
    const int iRule = m_poRace->m_fn_iGetStageRuleType();
    const bool bHilly = iRule == eAIRuleType_Stage_Hill || iRule == eAIRuleType_Stage_Mountain ||
                        iRule == eAIRuleType_Stage_Cobble_Hill;
    return bHilly && m_poRace->m_fn_fGetStageTimeGap() < 11.0f;
}

bool IRS2_CAbstractCyclist::m_fn_bIsNearFinishSprint() const
{
    // With a zone length of 200 the sprint begins 400 before the checkpoint in the one case and
    // 800 in the other.
    return m_fn_bIsNearNextCheckpoint(m_fn_bIsFlatFinishNext() ? 2.0f : 4.0f);
}

bool IRS2_CAbstractCyclist::m_fn_bIsNearCheckpointNotFinish() const
{
    return !m_fn_bIsFlatFinishNext() && m_fn_bIsNearNextCheckpoint(3.0f);
}

bool IRS2_CAbstractCyclist::m_fn_bIsNearHillFinish() const
{
    return !m_fn_bIsFlatFinishNext() && m_fn_bIsNextCheckpointArrival() && m_fn_bIsNearNextCheckpoint(2.0f);
}

// True only for a rider steered by the player's controller in a race that is not merely simulated.
// The packet getters below use it to decide what may be shown of him.
bool IRS2_CAbstractCyclist::m_fn_bIsControllable() const
{
    return m_poRace && !m_poRace->m_fn_iIsSimulationOnly() && !m_poOrderControllers->m_fn_bIsComputerControlled();
}

float IRS2_CAbstractCyclist::m_fn_fGetGapToGroupHead() const
{
    const IRS2_CAbstractCyclist* poHead = m_poGroup ? m_poGroup->m_fn_poGetHead() : nullptr;
    // Positive when the rider is behind the head. Without a group it is 0, which looks like riding
    // at the head, so callers that care must test the group as well.
    return poHead ? poHead->m_fSplinePosition - m_fSplinePosition : 0.0f;
}

float IRS2_CAbstractCyclist::m_fn_fGetTimeGapToHead() const
{
    IRS2_CAbstractCyclistManager* poManager = m_poRace ? m_poRace->m_fn_poGetCyclistManager() : nullptr;
    if (!poManager || !s_poSpline)
        return 0.0f;
    IRS2_CPeloton* poFirst = poManager->m_fn_iGetNumGroups() > 0 ? poManager->m_fn_poGetGroup(0) : nullptr;
    // The first rider of group 0 leads the race and has no gap to anybody.
    if (poFirst && poFirst->m_fn_poGetHead() == this)
        return 0.0f;
    // The race clock when the head of the race passed here.
    return m_poRace->m_fn_fGetRaceClock() - s_poSpline->fnGetRowValue(1, m_fSplinePosition);
}

bool IRS2_CAbstractCyclist::m_fn_bHasProperty10Flag() const
{
    // A rider carries the flag when any bit of his mask is also set in the race's field.
    return m_poRace && (m_poRace->m_fn_iGetProperty(ePropertyType_LeadersBitField) & m_iLeaderTypeMask) != 0;
}

bool IRS2_CAbstractCyclist::m_fn_bHasProperty12Flag() const
{
    return m_poRace && (m_poRace->m_fn_iGetProperty(ePropertyType_MarlousBitField) & m_iLeaderTypeMask) != 0;
}

// Stores the pointer without owning it. The distance matters to the events: 0 puts a good fall in
// the main group, and a negative value stops attack announcements.
void IRS2_CAbstractCyclist::m_fn_vSetGroup(IRS2_CPeloton* _poGroup, int _iGroupDistance, int _iGroupHeadPlace)
{
    m_poGroup = _poGroup;
    m_iGroupDistance = _iGroupDistance;
    m_iGroupHeadPlace = _iGroupHeadPlace;
}

// --- Memory groups ------------------------------------------------------------------------------

IRS2_CGroupMemoryNode* IRS2_CAbstractCyclist::m_fn_poGetMemoryGroup(int _eMemoryGroupType) const
{
    // Null is also the answer for a type with no group stored.
    if (!VZ_CHECK(_eMemoryGroupType >= 0 && _eMemoryGroupType < eMemoryGroupType_Count,
                  "IRS2_CGroupMemoryNode error: out of m_apoMemoryGroup array"))
        return nullptr;
    return m_apoMemoryGroup[_eMemoryGroupType];
}

int IRS2_CAbstractCyclist::m_fn_iGetMemoryGroupStateID(int _eMemoryGroupType) const
{
    if (!VZ_CHECK(_eMemoryGroupType >= 0 && _eMemoryGroupType < eMemoryGroupType_Count,
                  "IRS2_CGroupMemoryNode error: out of m_aiMemoryGroupStateID array"))
        return -1;
    return m_aiMemoryGroupStateID[_eMemoryGroupType];
}

// Remembers a group in one slot and locks its present state in the graph; a null group just
// releases the slot. The old state is unlocked before the new one is locked, so locks and unlocks
// stay paired.
void IRS2_CAbstractCyclist::m_fn_vLockMemoryGroupState(int _eMemoryGroupType, IRS2_CGroupMemoryNode* _poMemoryGroup)
{
    if (!VZ_CHECK(_eMemoryGroupType >= 0 && _eMemoryGroupType < eMemoryGroupType_Count,
                  "IRS2_CGroupMemoryNode error: out of m_apoMemoryGroup array"))
        return;
    IRS2_CAbstractCyclistManager* poManager = m_poRace ? m_poRace->m_fn_poGetCyclistManager() : nullptr;
    IRS2_CGroupMemoryGraph* poGraph = poManager ? poManager->m_fn_poGetGroupMemoryGraph() : nullptr;
    int& riStateID = m_aiMemoryGroupStateID[_eMemoryGroupType];
    if (_poMemoryGroup)
        VZ_ASSERT(!m_apoMemoryGroup[_eMemoryGroupType],
                  "IRS2_CAbstractCyclist try to lock a groupmemorystate but there is already one");
    if (riStateID != -1 && poGraph)
        poGraph->m_fn_iUnlockState(riStateID);
    // Cleared before anything new is stored, so that the same state is not unlocked twice.
    riStateID = -1;
    m_apoMemoryGroup[_eMemoryGroupType] = _poMemoryGroup;
    if (_poMemoryGroup)
    {
        // The id is kept with the rider because the group may move on to another state; the later
        // unlock must name the one that was locked.
        riStateID = _poMemoryGroup->m_fn_iGetCurrentStateID();
        if (poGraph)
            poGraph->m_fn_iLockState(riStateID);
    }
}

// --- Orders and timers --------------------------------------------------------------------------

void IRS2_CAbstractCyclist::m_fn_vSetDebugOrder(int _iLeaderTypeMask, int _eTactic, float _fLockTime)
{
    m_iLeaderTypeMask = _iLeaderTypeMask;
    m_eTactic = _eTactic;
    m_fDecisionLockTime = _fLockTime;
    m_iDecisionLocked = 1;
    // Five seconds during which m_fn_bIsSprinting answers true, even before the rider's action has
    // changed.
    if (_eTactic == eAI_Tactic_Sprint)
        m_fSprintTimer = 5.0f;
}

void IRS2_CAbstractCyclist::m_fn_vDecreaseTacticTimer(float _fDt)
{
    // Stops at zero, so a long time step leaves no negative rest.
    m_fProtectorTimer = std::max(0.0f, m_fProtectorTimer - _fDt);
}

int IRS2_CAbstractCyclist::s_fn_iGetShownOrder(int _eOrder, int _eAction)
{
    // Keeps the lookup inside the table, which has one entry for each order from 0 to 27.
    if (_eOrder < 0 || _eOrder >= IRS_eIndivOrderTypeNumber)
        return eNetAction_DontCare;
    // IRS_eIndivOrderTypeNotInitialized, which is 27, has an entry too, and it shows nothing.
    const int eShown = g_aiShownOrder[_eOrder];
    // A counter-attack is shown as such only while the rider rides one.
    if (eShown == eNetAction_OrderAttackCounter && _eAction != eAI_Action_AttackCounter)
        return eNetAction_OrderAttack;
    return eShown;
}

// --- The position packet ------------------------------------------------------------------------

float IRS2_CAbstractCyclist::m_fn_fGetSplineSpeed() const
{
    // The progress along the road, slowed in bends.
    return IRS2_fnGetCorneringSpeed(m_fCornering, m_fSpeed);
}

// The server works out the position itself, so a value set from outside is reported and dropped.
// The three setters that follow do the same.
void IRS2_CAbstractCyclist::m_fn_vSetSplinePosition(float)
{
    VZ_REPORT("falsex", "not useful on server");
}

void IRS2_CAbstractCyclist::m_fn_vSetSplineSpeed(float)
{
    VZ_REPORT("falsex", "not useful on server");
}

void IRS2_CAbstractCyclist::m_fn_vSetAcceleration(float)
{
    VZ_REPORT("falsex", "not useful on server");
}

void IRS2_CAbstractCyclist::m_fn_vSetLine(float)
{
    VZ_REPORT("falsex", "not useful on server");
}

// --- The cyclist-infos packet -------------------------------------------------------------------

int IRS2_CAbstractCyclist::m_fn_iGetAIAction() const
{
    return s_fn_iGetClientAction(m_eAction);
}

// Chooses the one order or state shown beside the rider, strongest first: nothing after the
// finish, then eating, then being unable to follow, then the player's current order.
int IRS2_CAbstractCyclist::m_fn_iGetNetAction() const
{
    if (s_poSpline && m_fSplinePosition > m_fn_fGetEndOfRacePosition())
        return eNetAction_DontCare;
    const bool bControllable = m_fn_bIsControllable();
    if (m_poPhysio && m_poPhysio->m_fn_bGetState(5))
    {
        // A computer's rider who eats while attacking or sprinting does not show it. He then falls
        // through to the last line and shows nothing, as physio state 0 is not looked at in that
        // case.
        const bool bBusy = m_fAttackTimer > 0.0f || m_eAction == eAI_Action_Attack ||
                           m_eAction == eAI_Action_AttackCounter || m_fn_bIsSprinting();
        if (bControllable || !bBusy)
            return eNetAction_OrderEat;
    }
    else if (m_poPhysio && m_poPhysio->m_fn_bGetState(0))
        return eNetAction_CantFollow;
    // Reached when no state of the body took precedence; only a player's rider has an order to
    // show.
    if (bControllable)
        return s_fn_iGetShownOrder(m_poOrderControllers->m_fn_eGetCurrentOrder(), m_eAction);
    return eNetAction_DontCare;
}

int IRS2_CAbstractCyclist::m_fn_iGetSensation() const
{
    if (m_fn_bShowsNothing() || (m_poRace && m_poRace->m_fn_iGetOptionFlag()))
        return eSensationType_Normal;
    const bool bCollapse = m_poPhysio && m_poPhysio->m_fn_fGetCollapseTime() > 0.0f;
    // The feelings of computer riders stay hidden, except for a collapse, which is shown for
    // anyone.
    if (!m_fn_bIsControllable() && !bCollapse)
        return eSensationType_Normal;
    return m_eShownSensation;
}

float IRS2_CAbstractCyclist::m_fn_fGetHRValue() const
{
    // The same physio value that m_fn_vUpdateDayFeelingReveal compares with the hard-effort limit.
    return m_poPhysio ? m_poPhysio->m_fn_fGetValue(3) : 0.0f;
}

float IRS2_CAbstractCyclist::m_fn_fGetEnergy() const
{
    // The client's gauges run from 0 to 7, so 50 percent is sent as 3.5. A rider who shows nothing
    // sends an empty gauge, and so does one without a physio.
    return m_fn_bShowsNothing() || !m_poPhysio ? 0.0f : m_poPhysio->m_fn_fGetGreenEnergyPercent() * 7.0f / 100.0f;
}

float IRS2_CAbstractCyclist::m_fn_fGetBoost() const
{
    return m_fn_bShowsNothing() || !m_poPhysio ? 0.0f : m_poPhysio->m_fn_fGetBlueEnergyPercent() * 7.0f / 100.0f;
}

float IRS2_CAbstractCyclist::m_fn_fGetCollapse() const
{
    return m_fn_bShowsNothing() || !m_poPhysio ? 0.0f : m_poPhysio->m_fn_fGetCollapseGauge() * 7.0f / 100.0f;
}

float IRS2_CAbstractCyclist::m_fn_fGetSprint() const
{
    return m_fn_bShowsNothing() || !m_poPhysio ? 0.0f : m_poPhysio->m_fn_fGetSprintPercent() * 7.0f / 100.0f;
}

int IRS2_CAbstractCyclist::m_fn_iGetNumSupplies() const
{
    return m_fn_bShowsNothing() || !m_poPhysio ? 0 : m_poPhysio->m_fn_iGetValue(8);
}

int IRS2_CAbstractCyclist::m_fn_bGetHandicap() const
{
    // Needs an override row other than 0, and is shown for the player's riders alone.
    return !m_fn_bShowsNothing() && m_iOverrideRow != 0 && m_fn_bIsControllable();
}

int IRS2_CAbstractCyclist::m_fn_bIsLeavingRelay() const
{
    return m_fn_bIsControllable() && m_eAction != eAI_Action_RelayDescend && m_eAction != eAI_Action_RelayFollow;
}

int IRS2_CAbstractCyclist::m_fn_bIsTakingRelay() const
{
    if (m_fn_bShowsNothing() || !m_fn_bIsControllable())
        return 0;
    // m_fn_iGetProperty is not const, hence the cast; the property is just read. A value of 1
    // gives 0, any other gives 1.
    return const_cast<IRS2_CAbstractCyclist*>(this)->m_fn_iGetProperty(ePropertyType_TeamTTRelayer) != 1;
}

int IRS2_CAbstractCyclist::m_fn_iGetSensationEstimate() const
{
    // Shifts the feeling from -5..5 to 0..10: a hint of -3 is sent as 2 and a neutral feeling as
    // 5. The 0 of a hidden rider is the same number as the worst feeling.
    return m_fn_bShowsNothing() ? 0 : m_iShownDayFeeling + 5;
}

float IRS2_CAbstractCyclist::m_fn_fGetSensationProgress() const
{
    // Puts the indicator on the same 0 to 7 scale as the gauges, so the first reveal at 25 points
    // is sent as 1.75.
    return m_fn_bShowsNothing() ? 0.0f : m_fRevealIndicator * 7.0f / 100.0f;
}

// From here to the end the setters just report: the server derives these values from the rider's
// own state and never takes them from a packet.
void IRS2_CAbstractCyclist::m_fn_vSetAIAction(int)
{
    VZ_REPORT("falsex", "not useful on server");
}

void IRS2_CAbstractCyclist::m_fn_vSetNetAction(int)
{
    VZ_REPORT("falsex", "not useful on server");
}

void IRS2_CAbstractCyclist::m_fn_vSetSensation(int)
{
    VZ_REPORT("falsex", "not useful on server");
}

// The heart rate belongs to the physio, and so do the energy gauges below.
void IRS2_CAbstractCyclist::m_fn_vSetHRValue(float)
{
    VZ_REPORT("falsex", "not useful on server");
}

void IRS2_CAbstractCyclist::m_fn_vSetEnergy(float)
{
    VZ_REPORT("falsex", "not useful on server");
}

void IRS2_CAbstractCyclist::m_fn_vSetBoost(float)
{
    VZ_REPORT("falsex", "not useful on server");
}

void IRS2_CAbstractCyclist::m_fn_vSetCollapse(float)
{
    VZ_REPORT("falsex", "not useful on server");
}

void IRS2_CAbstractCyclist::m_fn_vSetSprint(float)
{
    VZ_REPORT("falsex", "not useful on server");
}

void IRS2_CAbstractCyclist::m_fn_vSetNumSupplies(int)
{
    VZ_REPORT("falsex", "not useful on server");
}

void IRS2_CAbstractCyclist::m_fn_vSetHandicap(int)
{
    VZ_REPORT("falsex", "not useful on server");
}

void IRS2_CAbstractCyclist::m_fn_vSetLeavingRelay(int)
{
    VZ_REPORT("falsex", "not useful on server");
}

void IRS2_CAbstractCyclist::m_fn_vSetTakingRelay(int)
{
    VZ_REPORT("falsex", "not useful on server");
}

// The shown feeling changes through m_fn_vReveal, which a value from outside would bypass.
void IRS2_CAbstractCyclist::m_fn_vSetSensationEstimate(int)
{
    VZ_REPORT("falsex", "not useful on server");
}

void IRS2_CAbstractCyclist::m_fn_vSetSensationProgress(float)
{
    VZ_REPORT("falsex", "not useful on server");
}
