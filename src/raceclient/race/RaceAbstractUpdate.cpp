// The client race's frame. The order of the main update's steps is fixed, because later steps
// read what earlier ones wrote in the same frame:
//   1-4   the network timer, then the clocks: dt scaled by the replay speed or the server's time
//         factor, the race time advanced and the display clock with it (live, the display clock
//         is the race time), and a replay's records read up to its clock;
//   5-7   sound, effects and wheel buffers; with the podium shown nothing else runs;
//   8     every rider's timers, wheels and smoothing towards the received place at the race
//         time the frame shows (the race time, or the replay's clock), and the vehicles'
//         smoothing; then the cameras, which aim at those places (and whose place decides what
//         is visible in step 12);
//   9-11  the riders' marker masks;
//   12-15 every rider's display;
//   16-21 weather, the vehicles' models, wind, dust, sprints and grass;
//   22    names and markers, hidden during the start shot and shown after it;
//   23-26 best moments, observations and the scene;
//   27    the snap flag goes down: a snap lasts one frame.
#include "raceclient/race/RaceAbstract.h"

#include "raceclient/riders/CyclistManager.h"

#include "core/basic/Assert.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/sound/Sound.h"
#include "stage/RaceSpline.h"

int IRC2_CRace_Abstract::m_fn_iOnFrame(float _fDt)
{
    // The cameras pass over riders who are out of the race, to the front of their chain.
    IRC2_CCyclist* poActive = m_oCameraManager.m_fn_poGetFollowedCyclist();
    while (poActive && poActive->m_fn_poGetCyclistAhead() && poActive->m_fn_bIsOutOfRace())
        poActive = poActive->m_fn_poGetCyclistAhead();
    VZ_ASSERT(poActive != nullptr, "should not be null");
    m_oCameraManager.m_fn_vSetFollowedCyclist(poActive);
    m_fn_vServeCameraShotRequest();
    m_fn_vUpdate(_fDt, nullptr, nullptr, true);
    return 0;
}

void IRC2_CRace_Abstract::m_fn_vUpdate(float _fDt, IRC2_CCameraManager* _poCamera, IRC2_CCyclist* _poFollowed, bool _bFull)
{
    if (!_poCamera)
    {
        _poCamera = &m_oCameraManager;
        _poFollowed = m_oCameraManager.m_fn_poGetFollowedCyclist();
    }
    m_fn_vUpdateTimer(_fDt);
    float fDt = _fDt;
    if (m_bReplay)
        fDt *= m_fReplaySpeed;
    if (!m_bPodiumShown && !m_bReplay)
        fDt *= m_fTimeFactor;
    m_fRaceTime += fDt;
    m_fPreviousDisplayClock = m_fDisplayClock;
    // Live, everything shown keeps to the race time the packets bring (the view is made while
    // the race already runs its clock); a replay and the podium run their own.
    if (m_bReplay || m_bPodiumShown)
        m_fDisplayClock += fDt;
    else
        m_fDisplayClock = m_fRaceTime;
    if (m_bReplay)
        m_fn_vPlayReplay();
    for (auto& roEntry : m_oWorld.m_fn_roGetWheelBuffers())
        if (roEntry.second)
            roEntry.second->m_fn_vReset();
    // The photographers fire this frame's flashes again.
    m_oWorld.m_fn_vHideFlashes();
    if (m_bPodiumShown)
    {
        if (Scene_CNode* poWindsock = m_oWorld.m_fn_poGetWindsock())
            poWindsock->SetAppCulled(true);
        for (auto& roEntry : m_oWorld.m_fn_roGetWheelBuffers())
            if (roEntry.second)
                roEntry.second->m_fn_vFinish(m_fDisplayClock);
        m_fn_vUpdatePodium();
        if (m_poSound)
            m_poSound->m_fn_vUpdateRace(_fDt);
        return;
    }
    // The riders and the vehicles move to this frame's places before the cameras aim at them:
    // a camera placed at the frame before's would trail them by a frame's ride, tens of metres
    // at the high speeds.
    m_fn_vSmoothActors(fDt);
    _poCamera->m_fn_vUpdate(fDt, m_poStage);
    for (std::unique_ptr<IRC2_CCyclist>& rspCyclist : m_apoCyclists)
        rspCyclist->m_fn_vSetMarkerMask(0);
    if (_bFull && !m_oWorld.m_bMarkersHidden)
        m_fn_vSetMarkerMasks(_poFollowed);
    m_fn_vHideMarkers();
    m_fn_vUpdateCyclists(fDt, _poCamera->m_fn_poGetCamera(), _poCamera->m_fn_fGetDistance());
    // The riders shown get their level of detail and crowd class by their distance to the camera.
    if (const Scene_CCamera* poCamera = _poCamera->m_fn_poGetCamera())
        IRC2_CCyclistManager::m_fn_vUpdate(m_oPeloton, *poCamera);
    for (std::unique_ptr<IRC2_CCyclist>& rspCyclist : m_apoCyclists)
        m_fn_vPoseCyclist(*rspCyclist, fDt);
    m_bSeekPending = 0;
    if (Scene_CNode* poCyclistRoot = m_oWorld.m_fn_poGetCyclistRoot())
        poCyclistRoot->Update(m_fDisplayClock);
    if (!m_oWorld.m_fn_bAreVehiclesHidden())
        m_fn_vUpdateVehicles(fDt);
    for (std::unique_ptr<IRC2_CCyclist>& rspCyclist : m_apoCyclists)
        m_oWorld.m_fn_vUpdateRiderDust(*rspCyclist, m_fDisplayClock);
    m_oWorld.m_fn_vUpdateVehicleDust(m_fDisplayClock);
    m_fn_vUpdateWorldScene();
    m_fn_vUpdateSprints();
    m_oWorld.m_fn_roGetAnimationManager().m_fn_vUpdate(fDt);
    m_fn_vUpdateDisplayFlags(*_poCamera);
    m_oWorld.m_fn_vUpdateLensFlare(_fDt);
    m_fn_vUpdateBestMoments();
    m_fn_vUpdateObservationCooldowns(fDt);
    m_oObservations.m_fn_vUpdate(fDt);
    if (m_poSound)
        m_poSound->m_fn_vUpdateRace(_fDt);
    IRC2_fnGetClientContext().m_bSnap = 0;
}

void IRC2_CRace_Abstract::m_fn_vSetMarkerMasks(IRC2_CCyclist* _poFollowed)
{
    for (IRC2_CCyclist* poCyclist : m_apoUserTeam)
        if (poCyclist)
            poCyclist->m_fn_vSetMarkerMask(s_iMarkerUserTeam);
    for (IRC2_CCyclist* poCyclist : m_setSelection)
        if (poCyclist)
            poCyclist->m_fn_vSetMarkerMask(s_iMarkerSelected);
    if (_poFollowed)
        _poFollowed->m_fn_vSetMarkerMask(_poFollowed->m_fn_iGetMarkerMask() | s_iMarkerFollowed);
    if (!s_fn_bIsSecondTutorialMission())
        return;
    for (std::unique_ptr<IRC2_CCyclist>& rspCyclist : m_apoCyclists)
        if (rspCyclist->m_fn_iGetID() == s_iTutorialAttackerID)
        {
            rspCyclist->m_fn_vSetMarkerMask(s_iMarkerTutorial);
            break;
        }
}

IRC2_SSmoothingStep IRC2_CRace_Abstract::m_fn_oSmoothingStep(float _fDt) const
{
    const IRC2_SClientContext& roContext = IRC2_fnGetClientContext();
    IRC2_SSmoothingStep oStep;
    oStep.m_fDt = _fDt;
    // A replay shows its clock; its race time is that of the last record read.
    oStep.m_fClock = m_bReplay ? m_fDisplayClock : m_fRaceTime;
    oStep.m_fSplineLength = m_poSpline ? m_poSpline->fnGetLength() : 0.0f;
    oStep.m_bSnap = roContext.m_bSnap != 0 || (roContext.m_bScenarioEditor != 0 && roContext.m_bTeleport != 0);
    return oStep;
}

void IRC2_CRace_Abstract::m_fn_vSmoothActors(float _fDt)
{
    const IRC2_SSmoothingStep oStep = m_fn_oSmoothingStep(_fDt);
    for (std::unique_ptr<IRC2_CCyclist>& rspCyclist : m_apoCyclists)
    {
        rspCyclist->m_fn_vSetState5Timer(rspCyclist->m_fn_fGetState5Timer() - _fDt);
        rspCyclist->m_fn_vTurnWheels(_fDt);
        rspCyclist->m_fn_vSmooth(oStep);
    }
    // The vehicles follow their packets' course, as the riders do.
    if (!m_oWorld.m_fn_bAreVehiclesHidden())
        for (int i = 0; i < m_oWorld.m_fn_iGetNumVehicles(); ++i)
            m_oWorld.m_fn_roGetVehicle(i).m_fn_vSmooth(oStep);
}

void IRC2_CRace_Abstract::m_fn_vUpdateCyclists(float _fDt, const Scene_CCamera* _poCamera, float _fCameraDistance)
{
    for (std::unique_ptr<IRC2_CCyclist>& rspCyclist : m_apoCyclists)
        m_fn_vDisplayCyclist(*rspCyclist, _fDt, _poCamera, _fCameraDistance);
}

void IRC2_CRace_Abstract::m_fn_vUpdateVehicles(float)
{
    for (int i = 0; i < m_oWorld.m_fn_iGetNumVehicles(); ++i)
        m_oWorld.m_fn_roGetVehicle(i).m_fn_vPlaceModel(0.0f);
}

void IRC2_CRace_Abstract::m_fn_vUpdateDisplayFlags(const IRC2_CCameraManager& _roCamera)
{
    if (_roCamera.m_fn_iGetMode() == IRC2_CCameraManager::s_iModeStartShot)
    {
        m_oWorld.m_bNamesHidden = 1;
        m_oWorld.m_bMarkersHidden = 1;
    }
    else if (!m_bFirstFrame)
    {
        m_oWorld.m_bNamesHidden = 0;
        m_oWorld.m_bMarkersHidden = 0;
        m_bFirstFrame = 1;
    }
}

void IRC2_CRace_Abstract::m_fn_vUpdateObservationCooldowns(float _fDt)
{
    for (std::unique_ptr<IRC2_CCyclist>& rspCyclist : m_apoCyclists)
        if (!rspCyclist->m_fn_poGetObservedCyclist() && rspCyclist->m_fn_fGetObservationCooldown() > 0.0f)
            rspCyclist->m_fn_vSetObservationCooldown(rspCyclist->m_fn_fGetObservationCooldown() - _fDt);
}
