// The race client's natives of one rider: his names and team, his characteristics (client
// database), his state as the race server sends it, his observations and day feeling, and where
// he shows in the picture-in-picture views.
#include "natives/raceclient/ClientNatives.h"

#include "core/signal/Event.h"
#include "gamedata/Schema.h"
#include "raceclient/cameras/Selection.h"
#include "raceclient/race/ClientData.h"
#include "raceclient/race/RaceAbstract.h"
#include "raceclient/replay/Observation.h"
#include "scene/Camera.h"
#include "signals/FrameworkSignals.h"
#include "world/scenery/RAD_CStageBuilder.h"


namespace InRaceClient_Natives {

namespace {

// The screen the scripts place their views on.
constexpr float g_fScreenWidth = 1024.0f;
// Script coordinates are divided by these two sizes to become fractions of the screen, so a view
// placed at x 256 starts at 0.25 and one at y 384 starts at 0.5, whatever the real resolution is.
constexpr float g_fScreenHeight = 768.0f;
// The point of a rider a view looks at: his place raised along the up axis.
constexpr float g_fRiderHeight = 1.5f;
// The observation infos' empty values.
constexpr int g_iNoValue = -2147483647;

// A native over one rider: argument 0 names him; without a client or without the rider it
// writes nothing, else the value of the reader.
template <typename TRead>
bool fnRiderValue(void* _pContext, const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult, TRead&& _fnRead)
{
    // The rider's index is read here for every native built on this helper, so those natives read
    // only their further arguments themselves, from argument 1 on.
    const int iCyclist = _roArgs.m_fn_iGetInt(0);
    IRC2_CRace_Abstract* poClient = fnClient(_pContext);
    if (poClient == nullptr)
        return true;
    // The reader runs before this call returns and never gets a null rider. That is why the
    // lambdas below can capture their locals by reference and use the rider without a test.
    if (IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist))
        _fnRead(*poCyclist, *_poResult);
    // The return value is true on every path, so it does not tell a caller whether a value was
    // written. A native that must answer for a missing rider as well cannot use this helper and
    // looks the rider up itself.
    return true;
}

// A characteristic of the rider, read by his key in the client database, truncated.
bool fnCarac(void* _pContext, const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult, int _iColumn)
{
    return fnRiderValue(_pContext, _roArgs, _poResult, [&](const IRC2_CCyclist& _roCyclist, Net_CArgument& _roResult) {
        // The row is found by the rider's own database ID, not by the index the script passed in
        // argument 0. The cast drops the fraction instead of rounding: 72.9 is given as 72.
        _roResult.Set_i32Value(static_cast<int>(IRC2_fnGetFloatByKey(fnClientDatabase(), _iColumn, _roCyclist.m_fn_iGetID())));
    });
}

// The camera of a view: 1 the picture camera, any other the main one.
Scene_CCamera* fnViewCamera(int _iView)
{
    // The camera is the answer to a fired signal and may be null, so each caller tests it before
    // use.
    return RegFire1(GetViewportCamera(), _iView);
}

// The point of the rider a view looks at.
Scene_CPoint3 fnRaisedPoint(const IRC2_CCyclist& _roCyclist)
{
    Scene_CPoint3 oPoint = _roCyclist.m_fn_roGetWorldPosition();
    // The raise is made on a local copy, so the rider's own position does not move. The position
    // and depth natives both go through this function and therefore speak of the same point.
    oPoint.z += g_fRiderHeight;
    return oPoint;
}

// The rider's raised point projected through the view's camera; false when it cannot be.
bool fnProject(const IRC2_CCyclist& _roCyclist, const Scene_CCamera& _roCamera, float& _rfX, float& _rfY)
{
    return _roCamera.WorldPtToScreenPt(fnRaisedPoint(_roCyclist), _rfX, _rfY);
}

// The selected riders of a team (bit k: the team's rider k).
template <typename TAct>
void fnForSelected(IRC2_CRace_Abstract& _roClient, int _iTeam, int _iSelection, TAct&& _fnAct)
{
    // An unknown team ends the call without acting on anyone; the natives using this helper report
    // nothing back about it.
    const IRC2_CTeam* poTeam = fnTeam(_roClient, _iTeam);
    if (poTeam == nullptr)
        return;
    // Selection 5 has bits 0 and 2 set, so the action runs for riders 0 and 2. Bits beyond the
    // team's size are ignored. The limit of 31 keeps the shift within the positive range of a
    // signed int, so bit 31, the sign bit, never selects a rider.
    for (int k = 0; k < poTeam->m_fn_iGetNumCyclists() && k < 31; ++k)
        if ((_iSelection & (1 << k)) != 0)
            if (IRC2_CCyclist* poCyclist = poTeam->m_fn_poGetCyclist(k))
                _fnAct(*poCyclist);
}

} // namespace

// ---- Names and characteristics ---------------------------------------------------------------

VM_NATIVE(fnGetCyclistFirstName)
{
    return fnRiderValue(_pContext, oArgs, _poResult,
                        [](const IRC2_CCyclist& _ro, Net_CArgument& _roOut) { _roOut.Set_szValue(_ro.m_fn_roGetFirstName().c_str()); });
}

VM_NATIVE(fnGetCyclistName)
{
    return fnRiderValue(_pContext, oArgs, _poResult,
                        [](const IRC2_CCyclist& _ro, Net_CArgument& _roOut) { _roOut.Set_szValue(_ro.m_fn_roGetName().c_str()); });
}

VM_NATIVE(fnGetCyclistTeamName)
{
    return fnRiderValue(_pContext, oArgs, _poResult, [](const IRC2_CCyclist& _ro, Net_CArgument& _roOut) {
        // The team is tested because a rider may have none. Such a rider still gets a result
        // written, unlike an index that matches no rider, for which the result is left alone.
        _roOut.Set_szValue(_ro.m_fn_poGetTeam() != nullptr ? _ro.m_fn_poGetTeam()->m_fn_roGetName().c_str() : "");
    });
}

VM_NATIVE(fnGetCyclistTeamNameAbbreviation)
{
    return fnRiderValue(_pContext, oArgs, _poResult, [](const IRC2_CCyclist& _ro, Net_CArgument& _roOut) {
        // Same rule as for the full team name: having no team gives a written result, having no
        // rider gives none.
        _roOut.Set_szValue(_ro.m_fn_poGetTeam() != nullptr ? _ro.m_fn_poGetTeam()->m_fn_roGetAbbreviation().c_str() : "");
    });
}

// These natives differ only in the column they pass. All of them give whole numbers, although the
// columns are read as floats.
VM_NATIVE(fnGetCyclistFlatCarac) { return fnCarac(_pContext, oArgs, _poResult, DYN_cyclist_charac_f_plain); }
VM_NATIVE(fnGetCyclistMountainCarac) { return fnCarac(_pContext, oArgs, _poResult, DYN_cyclist_charac_f_mountain); }
VM_NATIVE(fnGetCyclistDescentCarac) { return fnCarac(_pContext, oArgs, _poResult, DYN_cyclist_charac_f_downhilling); }
VM_NATIVE(fnGetCyclistSprintCarac) { return fnCarac(_pContext, oArgs, _poResult, DYN_cyclist_charac_f_sprint); }
VM_NATIVE(fnGetCyclistEnduranceCarac) { return fnCarac(_pContext, oArgs, _poResult, DYN_cyclist_charac_f_endurance); }
// The native's name and the column's differ here: this one reads the resistance column, while the
// recuperation column belongs to fnGetCyclistRecupCarac.
VM_NATIVE(fnGetCyclistRecoveryCarac) { return fnCarac(_pContext, oArgs, _poResult, DYN_cyclist_charac_f_resistance); }
VM_NATIVE(fnGetCyclistRecupCarac) { return fnCarac(_pContext, oArgs, _poResult, DYN_cyclist_charac_f_recuperation); }
VM_NATIVE(fnGetCyclistBaroudeurCarac) { return fnCarac(_pContext, oArgs, _poResult, DYN_cyclist_charac_f_baroudeur); }
VM_NATIVE(fnGetCyclistAccelerationCarac) { return fnCarac(_pContext, oArgs, _poResult, DYN_cyclist_charac_f_acceleration); }

// ---- The rider's state -----------------------------------------------------------------------

// The readers of one value each, by the kind of result.
#define IRC_RIDER_INT(name, expression)                                                                                \
    VM_NATIVE(name)                                                                                                    \
    {                                                                                                                  \
        return fnRiderValue(_pContext, oArgs, _poResult,                                                               \
                            [](IRC2_CCyclist& c, Net_CArgument& _roOut) { _roOut.Set_i32Value(static_cast<int>(expression)); }); \
    }
// The expression must call its rider c, the name of the lambda's parameter. This variant stores
// the float as it is, whereas the integer variant casts and so cuts fractions off towards zero.
#define IRC_RIDER_FLOAT(name, expression)                                                                              \
    VM_NATIVE(name)                                                                                                    \
    {                                                                                                                  \
        return fnRiderValue(_pContext, oArgs, _poResult,                                                               \
                            [](IRC2_CCyclist& c, Net_CArgument& _roOut) { _roOut.Set_f32Value(expression); });          \
    }

// Conditions come out as 1 or 0 and float readings lose their fraction: a speed of 12.7 m/s is
// 45.72 km/h and is given as 45. For fnIsAttackingCyclist the AI action must be 12 or 13, and the
// net action must be neither 5 nor within 12 to 19. AI action 12 with net action 3 gives 1, while
// AI action 12 with net action 15 gives 0.
IRC_RIDER_INT(fnGetCyclistCanSprint, c.m_fn_bCanSprint() ? 1 : 0)
IRC_RIDER_INT(fnGetCyclistCanFollowSprinter, c.m_fn_bCanFollowSprinter() ? 1 : 0)
IRC_RIDER_INT(fnGetCyclistCanAttack, c.m_fn_bCanAttack() ? 1 : 0)
IRC_RIDER_FLOAT(fnGetCyclistElapsedTime, c.m_fn_fGetElapsedTime())
IRC_RIDER_INT(fnGetCyclistHRValue, c.m_fn_fGetHRValue())
IRC_RIDER_INT(fnGetCyclistNumSupplies, c.m_fn_iGetNumSupplies())
IRC_RIDER_INT(fnGetCyclistHandicap, c.m_fn_bGetHandicap())
IRC_RIDER_FLOAT(fnGetCyclistEnergy, c.m_fn_fGetEnergy())
IRC_RIDER_FLOAT(fnGetCyclistBoost, c.m_fn_fGetBoost())
IRC_RIDER_FLOAT(fnGetCyclistDefaillance, c.m_fn_fGetCollapse())
IRC_RIDER_FLOAT(fnGetCyclistSprint, c.m_fn_fGetSprint())
// Metres per second to kilometres per hour.
IRC_RIDER_INT(fnGetCyclistSpeedValue, c.m_fn_fGetDisplayedSpeed() * 3.6f)
IRC_RIDER_INT(fnIsCyclistLeavingRelay, c.m_fn_bIsLeavingRelay())
IRC_RIDER_INT(fnIsCyclistTakingRelay, c.m_fn_bIsTakingRelay())
IRC_RIDER_INT(fnGetCyclistAction, fnMapAction(c.m_fn_iGetNetAction()))
IRC_RIDER_INT(fnGetCyclistSensation, c.m_fn_iGetSensation())
IRC_RIDER_INT(fnGetAIActionType, c.m_fn_iGetAIAction())
IRC_RIDER_INT(fnIsAttackingCyclist,
              (c.m_fn_iGetAIAction() == 12 || c.m_fn_iGetAIAction() == 13) && c.m_fn_iGetNetAction() != 5 &&
                      !(c.m_fn_iGetNetAction() >= 12 && c.m_fn_iGetNetAction() <= 19)
                  ? 1
                  : 0)
IRC_RIDER_INT(fnIsCyclistInViewport, c.m_fn_spGetNode() ? 1 : 0)

// "IRC_IsCyclistRunning": 0 for a rider out of the race (state 19 or 21); 1 otherwise, also
// for no rider.
VM_NATIVE(fnIsCyclistRunning)
{
    // This native does its own lookup instead of using fnRiderValue, because a missing rider must
    // get a result too. Only a missing client leaves the result unwritten.
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    IRC2_CRace_Abstract* poClient = fnClient(_pContext);
    if (poClient == nullptr)
        return true;
    const IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist);
    const int iState = poCyclist != nullptr ? poCyclist->m_fn_iGetAIAction() : 0;
    _poResult->Set_i32Value(iState == 19 || iState == 21 ? 0 : 1);
    return true;
}

// ---- Observation -----------------------------------------------------------------------------

// "IRC_ObserveCyclist" (target, observer): 1 when the observation started.
VM_NATIVE(fnObserveCyclist)
{
    // The order of arguments is the reverse of the call made below: the script names the target
    // first, but the observation is started on the observer.
    const int iTarget = oArgs.m_fn_iGetInt(0);
    const int iObserver = oArgs.m_fn_iGetInt(1);
    IRC2_CRace_Abstract* poClient = fnClient(_pContext);
    if (poClient == nullptr)
        return true;
    IRC2_CCyclist* poObserver = fnCyclist(*poClient, iObserver);
    IRC2_CCyclist* poTarget = fnCyclist(*poClient, iTarget);
    // Both riders must exist before the observer is asked to start. A missing rider and a refused
    // observation both give 0, so the script cannot tell them apart.
    _poResult->Set_i32Value(poObserver != nullptr && poTarget != nullptr && poObserver->m_fn_bObserveCyclist(poTarget) ? 1 : 0);
    return true;
}

VM_NATIVE(fnStopObserve)
{
    // Argument 0 is a team and argument 1 a bit mask of its riders, so one call can end several
    // observations. No result is written.
    const int iTeam = oArgs.m_fn_iGetInt(0);
    const int iSelection = oArgs.m_fn_iGetInt(1);
    if (IRC2_CRace_Abstract* poClient = fnClient(_pContext))
        fnForSelected(*poClient, iTeam, iSelection, [](IRC2_CCyclist& _roCyclist) { _roCyclist.m_fn_vStopObserve(); });
    return true;
}

VM_NATIVE(fnResetObservationPreventedActionCooldown)
{
    // Takes the same team and mask as fnStopObserve. Setting the cooldown to zero makes
    // fnGetObservationPreventsAction answer 0 for these riders, as that native asks for a value
    // strictly above zero.
    const int iTeam = oArgs.m_fn_iGetInt(0);
    const int iSelection = oArgs.m_fn_iGetInt(1);
    if (IRC2_CRace_Abstract* poClient = fnClient(_pContext))
        fnForSelected(*poClient, iTeam, iSelection, [](IRC2_CCyclist& _roCyclist) { _roCyclist.m_fn_vSetObservationCooldown(0.0f); });
    return true;
}

VM_NATIVE(fnGetObservationPreventsAction)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    IRC2_CRace_Abstract* poClient = fnClient(_pContext);
    if (poClient == nullptr)
        return true;
    const IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist);
    // A missing rider counts as not prevented and gives 0.
    _poResult->Set_i32Value(poCyclist != nullptr && poCyclist->m_fn_fGetObservationCooldown() > 0.0f ? 1 : 0);
    return true;
}

VM_NATIVE(fnGetObservationTarget)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    IRC2_CRace_Abstract* poClient = fnClient(_pContext);
    if (poClient == nullptr)
        return true;
    const IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist);
    // The observed rider is turned back into an index for the scripts, since they know riders by
    // number and not by object. A rider that is not found gives -1.
    _poResult->Set_i32Value(poCyclist != nullptr ? fnPreRaceIndex(poCyclist->m_fn_poGetObservedCyclist()) : -1);
    return true;
}

VM_NATIVE(fnIsObservationTargetWithinObservationDistance)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    IRC2_CRace_Abstract* poClient = fnClient(_pContext);
    if (poClient == nullptr)
        return true;
    const IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist);
    const IRC2_CObservation* poObservation =
        poCyclist != nullptr ? poClient->m_fn_poGetObservationManager()->m_fn_poFindObservation(poCyclist) : nullptr;
    // Three cases share the answer 0: no such rider, no observation found for him, and a target
    // too far away.
    _poResult->Set_i32Value(poObservation != nullptr && poObservation->m_fn_bIsTargetWithinObservationDistance() ? 1 : 0);
    return true;
}

VM_NATIVE(fnGetMaxObservationLevel)
{
    IRC2_CRace_Abstract* poClient = fnClient(_pContext);
    if (poClient == nullptr)
        return true;
    // The level is one constant shared by all observations, so no rider is asked for. Without an
    // observation manager the highest level is 0.
    _poResult->Set_i32Value(poClient->m_fn_poGetObservationManager() != nullptr ? IRC2_CObservation::s_iMaxLevel : 0);
    return true;
}

// "IRC_GetObservationsInfos" (rider, structure): eight members, their empty values unless the
// rider is observed; each result the observation has uncovered in its place.
VM_NATIVE(fnGetObservationsInfos)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    IRC2_CRace_Abstract* poClient = fnClient(_pContext);
    if (poClient == nullptr)
        return true;
    // The structure is argument 1 and must provide eight members. It is fetched before the rider
    // is looked up, so without it nothing more is done.
    Net_CArgument* poMembers = fnMembers(pMemory, oArgs, 1, 8, "IRC_GetObservationsInfos");
    if (poMembers == nullptr)
        return true;
    // The empty values are set first and replaced only where something is known. All eight members
    // are therefore written on each successful call, and nothing from an earlier rider stays in
    // the script's structure.
    int iFlag = -1;
    float fFirst = -1.0f;
    float fSecond = -1.0f;
    int iFirst = -1;
    // This member's empty value differs from the -1 used by the other integers, so a script has to
    // test it separately.
    int iSecond = g_iNoValue;
    float fThird = -1.0f;
    int iLevel = -1;
    int iProgress = -1;
    const IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist);
    if (const IRC2_CObservation* poObservation =
            poCyclist != nullptr ? poClient->m_fn_poGetObservationManager()->m_fn_poFindObservation(poCyclist) : nullptr)
    {
        iFlag = poObservation->m_fn_bIsActive() ? 1 : 0;
        if (poObservation->m_fn_bIsDiscovered(IRC2_eObservationInfo_Boost))
            fFirst = poObservation->m_fn_fGetBoost();
        // Energy and the number of supplies are uncovered together by this one piece of
        // information; neither appears without the other.
        if (poObservation->m_fn_bIsDiscovered(IRC2_eObservationInfo_Energy))
        {
            fSecond = poObservation->m_fn_fGetEnergy();
            iFirst = poObservation->m_fn_iGetNumSupplies();
        }
        // The extra state and its percentage also share one discovery.
        if (poObservation->m_fn_bIsDiscovered(IRC2_eObservationInfo_Extra))
        {
            iSecond = poObservation->m_fn_iGetExtraState();
            fThird = poObservation->m_fn_fGetExtraPercent();
        }
        // Level and progress need no discovery and are given as soon as an observation is found.
        // The progress is cut to a whole percent, so 99.6 shows as 99 and 100 appears only once it
        // is reached.
        iLevel = poObservation->m_fn_iGetLevel();
        iProgress = static_cast<int>(poObservation->m_fn_fGetProgressPercent());
    }
    // The scripts read the members by position, so the order and the int or float kind of each one
    // must match their structure: int, two floats, two ints, float, two ints.
    poMembers[0].Set_i32Value(iFlag);
    poMembers[1].Set_f32Value(fFirst);
    poMembers[2].Set_f32Value(fSecond);
    poMembers[3].Set_i32Value(iFirst);
    poMembers[4].Set_i32Value(iSecond);
    poMembers[5].Set_f32Value(fThird);
    poMembers[6].Set_i32Value(iLevel);
    poMembers[7].Set_i32Value(iProgress);
    return true;
}

VM_NATIVE(fnGetPhysioFoodGreenEnergy)
{
    // The value is fixed and no argument is read; the client is only tested for being there, and
    // without it the result stays unwritten.
    if (fnClient(_pContext) != nullptr)
        _poResult->Set_f32Value(500000.0f);
    return true;
}

VM_NATIVE(fnGetPhysioEatDuration)
{
    // Also a fixed value, given only while there is a client.
    if (fnClient(_pContext) != nullptr)
        _poResult->Set_f32Value(12.0f);
    return true;
}

// "IRC_GetDayFeelingsInfos" (rider, structure): the day feeling's level and value.
VM_NATIVE(fnGetDayFeelingsInfos)
{
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    IRC2_CRace_Abstract* poClient = fnClient(_pContext);
    if (poClient == nullptr)
        return true;
    Net_CArgument* poMembers = fnMembers(pMemory, oArgs, 1, 2, "IRC_GetDayFeelingsInfos");
    if (poMembers == nullptr)
        return true;
    const IRC2_CCyclist* poCyclist = fnCyclist(*poClient, iCyclist);
    // A missing rider still fills both members, with the same kind of empty values the observation
    // infos use, so the structure never keeps an earlier rider's feeling.
    poMembers[0].Set_i32Value(poCyclist != nullptr ? poCyclist->m_fn_iGetSensationEstimate() : g_iNoValue);
    poMembers[1].Set_f32Value(poCyclist != nullptr ? poCyclist->m_fn_fGetSensationProgress() : -1.0f);
    return true;
}

// ---- Views -----------------------------------------------------------------------------------

// "IRC_SetViewPort" (view, x, y, w, h) on the virtual screen: the advertising surfaces' view,
// then the view camera's viewport and a frustum of the view's aspect.
VM_NATIVE(fnSetViewPort)
{
    const int iView = oArgs.m_fn_iGetInt(0);
    const float fX = oArgs.m_fn_fGetFloat(1);
    const float fY = oArgs.m_fn_fGetFloat(2);
    const float fW = oArgs.m_fn_fGetFloat(3);
    const float fH = oArgs.m_fn_fGetFloat(4);
    // The surfaces' view takes its edges as left, right, top, bottom with y counted downwards, as
    // the scripts do. It is set before the camera is looked up, so it changes even when the view
    // has no camera.
    if (RAD_CStageBuilder* poBuilder = RAD_CStageBuilder::GetInstance())
        poBuilder->SetViewParameters(fX / g_fScreenWidth, (fX + fW) / g_fScreenWidth, fY / g_fScreenHeight, (fY + fH) / g_fScreenHeight);
    Scene_CCamera* poCamera = fnViewCamera(iView);
    if (poCamera == nullptr)
        return true;
    Scene_CViewport oViewport;
    oViewport.m_fLeft = fX / g_fScreenWidth;
    oViewport.m_fRight = (fX + fW) / g_fScreenWidth;
    // The camera's viewport counts y upwards, so both edges are flipped. A view at x 512, y 0 of
    // size 512 by 384 gets left 0.5, right 1, top 1 and bottom 0.5, while the surfaces' view above
    // gets 0 and 0.5 for its top and bottom.
    oViewport.m_fTop = (g_fScreenHeight - fY) / g_fScreenHeight;
    oViewport.m_fBottom = (g_fScreenHeight - fY - fH) / g_fScreenHeight;
    poCamera->SetViewPort(oViewport);
    // The size is tested before the division below, which a zero height would break. The new
    // viewport is already in place at this point; only the frustum is left as it was.
    if (!VZ_CHECK(fW > 0.0f && fH > 0.0f, "IRC_SetViewPort : a view without width or height keeps its frustum"))
        return true;
    const float fAspect = fW / fH;
    // Starting from the camera's current frustum keeps the fields that are not assigned below.
    Scene_CFrustum oFrustum = poCamera->GetViewFrustum();
    oFrustum.m_fLeft = -0.5f;
    oFrustum.m_fRight = 0.5f;
    // The width is fixed at 1 and the height follows the shape of the view, so the picture is not
    // stretched. For 512 by 384 the aspect is about 1.333 and the top lies at 0.375, the bottom at
    // -0.375.
    oFrustum.m_fTop = 0.5f / fAspect;
    oFrustum.m_fBottom = -0.5f / fAspect;
    oFrustum.m_bOrtho = false;
    poCamera->SetViewFrustum(oFrustum);
    return true;
}

// The rider's raised point in view n, across (x) or down (y) its viewport, 0 to 1.
bool fnViewPosition(void* _pContext, const VM_CNativeArgs& _roArgs, Net_CArgument* _poResult, bool _bDown)
{
    // Argument 1 is the view; the rider in argument 0 is read by fnRiderValue.
    const int iView = _roArgs.m_fn_iGetInt(1);
    return fnRiderValue(_pContext, _roArgs, _poResult, [&](const IRC2_CCyclist& _ro, Net_CArgument& _roOut) {
        const Scene_CCamera* poCamera = fnViewCamera(iView);
        float fX = 0.0f;
        float fY = 0.0f;
        // With no camera, or when the point cannot be projected, the result stays unwritten
        // instead of being given as 0, which would look like a real place at the view's edge.
        if (poCamera == nullptr || !fnProject(_ro, *poCamera, fX, fY))
            return;
        const Scene_CViewport& roPort = poCamera->GetViewPort();
        // The projected point is a fraction of the whole screen and is rescaled to the view. With
        // edges 0.5 and 1, a point at 0.75 gives 0.5, the middle of the view. A viewport without
        // width would divide by zero and writes nothing.
        if (!_bDown && roPort.m_fRight != roPort.m_fLeft)
            _roOut.Set_f32Value((fX - roPort.m_fLeft) / (roPort.m_fRight - roPort.m_fLeft));
        // Projected y grows upwards but the scripts count downwards, hence the subtraction from 1.
        // With bottom 0.5 and top 1, a point at 0.875 gives 0.25, a quarter of the way down. A
        // viewport without height writes nothing.
        if (_bDown && roPort.m_fTop != roPort.m_fBottom)
            _roOut.Set_f32Value(1.0f - (fY - roPort.m_fBottom) / (roPort.m_fTop - roPort.m_fBottom));
    });
}

VM_NATIVE(fnGetCyclistPosXInViewport)
{
    return fnViewPosition(_pContext, oArgs, _poResult, false);
}

VM_NATIVE(fnGetCyclistPosYInViewport)
{
    return fnViewPosition(_pContext, oArgs, _poResult, true);
}

VM_NATIVE(fnGetCyclistDistanceToCamera)
{
    const int iView = oArgs.m_fn_iGetInt(1);
    return fnRiderValue(_pContext, oArgs, _poResult, [&](const IRC2_CCyclist& _ro, Net_CArgument& _roOut) {
        // The distance is measured to the rider's own position, not to the raised point the other
        // view natives use. It is a straight line in world units, and nothing is written when the
        // view has no camera.
        if (const Scene_CCamera* poCamera = fnViewCamera(iView))
            _roOut.Set_f32Value((_ro.m_fn_roGetWorldPosition() - poCamera->GetWorldTranslate()).Length());
    });
}

// The raised point's depth in the view camera's drawing, within [0, 1]: 1 when the last frame
// drawn showed something well in front of him there (his name then stays off).
VM_NATIVE(fnGetCyclistZBufferInViewport)
{
    // The index is read here as well as in fnRiderValue because the depth call needs the number
    // besides the rider's point.
    const int iCyclist = oArgs.m_fn_iGetInt(0);
    const int iView = oArgs.m_fn_iGetInt(1);
    return fnRiderValue(_pContext, oArgs, _poResult, [&](const IRC2_CCyclist& _ro, Net_CArgument& _roOut) {
        const Scene_CCamera* poCamera = fnViewCamera(iView);
        if (poCamera == nullptr)
            return;
        // The depth is asked for at the same raised point that fnGetCyclistPosXInViewport and
        // fnGetCyclistPosYInViewport place, so the three answers fit together for one label.
        _roOut.Set_f32Value(IRC2_fn_fGetShownDepthInView(fnRaisedPoint(_ro), *poCamera, static_cast<unsigned>(iCyclist)));
    });
}

} // namespace InRaceClient_Natives
