// The client race object as its race sound hears it.
#include "raceclient/sound/RaceSoundScene.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "raceclient/race/ClientData.h"
#include "raceclient/race/RaceAbstract.h"
#include "scene/Camera.h"
#include "signals/FrameworkSignals.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"
#include "stage/StageSprint.h"

#include <cmath>

namespace {

// Answers the race sound's questions by asking the client race, its world, the stage and the
// spline afresh at each call, so no answer is cached here. The race is held by reference and the
// stage and spline by raw pointer, so they must outlive the scene. The stage and spline may be
// null: lookups that need them then give a neutral value such as 0, false or an empty list.
// Positions along the stage come from the followed rider and are handed back by the caller to the
// zone, slope and sample-tag lookups.
constexpr float g_fVehicleHeight = 0.4f;

} // namespace

// The caller owns the returned scene and sees it through the interface type; the race, stage and
// spline stay with their owners.
std::unique_ptr<IRC2_CSoundScene> IRC2_fnMakeRaceSoundScene(IRC2_CRace_Abstract& _roRace, CStageData* _poStage,
                                                            const CRaceSpline* _poSpline)
{
    return std::make_unique<IRC2_CRaceSoundScene>(_roRace, _poStage, _poSpline);
}

IRC2_CRaceSoundScene::IRC2_CRaceSoundScene(IRC2_CRace_Abstract& _roRace, CStageData* _poStage, const CRaceSpline* _poSpline)
    : m_roRace(_roRace), m_poStage(_poStage), m_poSpline(_poSpline)
{
}

float IRC2_CRaceSoundScene::m_fn_fGetTimeFactor() const
{
    return m_roRace.m_fn_fGetTimeFactor();
}

float IRC2_CRaceSoundScene::m_fn_fGetRaceTime() const
{
    return m_roRace.m_fn_fGetRaceTime();
}

float IRC2_CRaceSoundScene::m_fn_fGetOption(int _iKey) const
{
    DBS_CDatabaseData* poLocal = RegFire0(GetLocalDatabase());
    // The tests run left to right: the column must exist before Join is asked for the key. An
    // option without a row reads as 0, which means silence for a volume given in percent.
    if (!IRC2_fnHasColumn(poLocal, GAM_option_gene_f_value) || !poLocal->Join(GAM_option_gene_f_value)->IsKey(_iKey))
        return 0.0f;
    return poLocal->Join(GAM_option_gene_f_value)->fGet(EROW_Key, _iKey);
}

int IRC2_CRaceSoundScene::m_fn_iGetGameMode() const
{
    return RegFire0(fn_poEvent_GetGameMode());
}

Scene_CCamera* IRC2_CRaceSoundScene::m_fn_poGetCamera()
{
    return RegFire1(GetViewportCamera(), 0);
}

float IRC2_CRaceSoundScene::m_fn_fGetCameraHeight() const
{
    // The camera looks at the followed rider.
    Scene_CCamera* poCamera = RegFire1(GetViewportCamera(), 0);
    const IRC2_CCyclist* poFollowed = m_roRace.m_fn_roGetCameraManager().m_fn_poGetFollowedCyclist();
    // Without a camera or a followed rider the result is 0, the same as for a camera level with
    // the rider.
    if (poCamera == nullptr || poFollowed == nullptr)
        return 0.0f;
    Scene_CPoint3 oTarget;
    m_roRace.m_fn_vGetActorWorldPosition(*poFollowed, &oTarget);
    // Positive when the camera is above the rider: a camera at z 112 over a rider at z 100 gives
    // 12, one at z 98 gives -2.
    return poCamera->GetWorldTranslate().z - oTarget.z;
}

int IRC2_CRaceSoundScene::m_fn_iGetNumRiders() const
{
    return m_roRace.m_fn_iGetNumCyclists();
}

Scene_CPoint3 IRC2_CRaceSoundScene::m_fn_oGetRiderPosition(int _iRider) const
{
    Scene_CPoint3 oPosition;
    // For an unknown rider the point stays as it was default-constructed, so the value does not
    // tell the caller that the rider is absent.
    if (const IRC2_CCyclist* poCyclist = m_roRace.m_fn_poGetCyclist(_iRider))
        m_roRace.m_fn_vGetActorWorldPosition(*poCyclist, &oPosition);
    return oPosition;
}

float IRC2_CRaceSoundScene::m_fn_fGetRiderSpeed(int _iRider) const
{
    const IRC2_CCyclist* poCyclist = m_roRace.m_fn_poGetCyclist(_iRider);
    return poCyclist ? poCyclist->m_fn_fGetDisplayedSpeed() : 0.0f;
}

bool IRC2_CRaceSoundScene::m_fn_bAreVehiclesShown() const
{
    return !m_roRace.m_fn_roGetWorld().m_fn_bAreVehiclesHidden();
}

int IRC2_CRaceSoundScene::m_fn_iGetNumVehicles() const
{
    return m_roRace.m_fn_roGetWorld().m_fn_iGetNumVehicles();
}

IRC2_SSoundVehicle IRC2_CRaceSoundScene::m_fn_oGetVehicle(int _iVehicle) const
{
    // The index goes to the world unchecked; callers keep it from 0 to m_fn_iGetNumVehicles() - 1.
    const IRC2_CVehicle& roVehicle = m_roRace.m_fn_roGetWorld().m_fn_roGetVehicle(_iVehicle);
    IRC2_SSoundVehicle oVehicle;
    oVehicle.m_iKind = roVehicle.m_fn_iGetVehicleKind();
    oVehicle.m_bHidden = roVehicle.m_fn_bIsHidden();
    oVehicle.m_fSpeed = roVehicle.m_fn_fGetDisplayedSpeed();
    // Half the road's slope at the vehicle's displayed position: a slope of 0.08 is kept as 0.04.
    oVehicle.m_fHalfSlope = m_poSpline ? 0.5f * m_poSpline->fnGetSlope(roVehicle.m_fn_fGetDisplayedPosition()) : 0.0f;
    m_roRace.m_fn_vGetActorWorldPosition(roVehicle, &oVehicle.m_oPosition);
    // Must follow the call above, which fills in the point. A vehicle at z 100 sounds from z
    // 100.4.
    oVehicle.m_oPosition.z += g_fVehicleHeight;
    return oVehicle;
}

float IRC2_CRaceSoundScene::m_fn_fGetRain() const
{
    return m_roRace.m_fn_fGetRain();
}

float IRC2_CRaceSoundScene::m_fn_fGetWindSpeed() const
{
    InRacePacket_SVector3 oWind;
    m_roRace.m_fn_vGetWind(oWind);
    // The vertical part is left out: a wind of (3, 4, 2) has speed 5.
    return std::hypot(oWind.x, oWind.y);
}

RoadBorderAudienceControler* IRC2_CRaceSoundScene::m_fn_poGetAudience() const
{
    return m_roRace.m_fn_poGetAudience();
}

// On false the caller's point is left untouched.
bool IRC2_CRaceSoundScene::m_fn_bGetStartPoint(Scene_CPoint3& _roPoint) const
{
    if (m_poSpline == nullptr)
        return false;
    Scene_CPoint3 oRight;
    Scene_CPoint3 oLeft;
    m_poSpline->fnGetBorders(0.0f, &oRight, &oLeft, false);
    // The middle of the road at position 0: borders at x 4 and x -2 give x 1.
    _roPoint = (oRight + oLeft) * 0.5f;
    return true;
}

int IRC2_CRaceSoundScene::m_fn_iGetStageType() const
{
    return m_roRace.m_fn_iGetStageType();
}

IRC2_SSoundStage IRC2_CRaceSoundScene::m_fn_oGetStage() const
{
    IRC2_SSoundStage oStage;
    oStage.m_bHasPavement = m_poStage != nullptr && m_poStage->fnHasPavement();
    DBS_CDatabaseData* poDatabase = IRC2_fnGetClientDatabase();
    const int iStage = m_roRace.m_fn_iGetStageID();
    // One test of the relief column and the stage's key covers the three reads below. When it
    // fails, these fields keep the defaults of IRC2_SSoundStage, while the pavement flag, taken
    // from the stage object, is set either way.
    if (IRC2_fnHasColumn(poDatabase, STA_stage_fkIDrelief) && poDatabase->Join(STA_stage_fkIDrelief)->IsKey(iStage))
    {
        oStage.m_iRelief = IRC2_fnGetIntByKey(poDatabase, STA_stage_fkIDrelief, iStage);
        oStage.m_iWeather = IRC2_fnGetIntByKey(poDatabase, STA_stage_fkIDweather, iStage);
        oStage.m_iTemperature = IRC2_fnGetIntByKey(poDatabase, STA_stage_gene_i_temperature, iStage);
    }
    return oStage;
}

bool IRC2_CRaceSoundScene::m_fn_bGetFollowedPosition(float& _rfPosition) const
{
    const IRC2_CCyclist* poFollowed = m_roRace.m_fn_roGetCameraManager().m_fn_poGetFollowedCyclist();
    // A position along the spline is of no use without one, so a missing spline also answers
    // false. The out value is then unchanged.
    if (poFollowed == nullptr || m_poSpline == nullptr)
        return false;
    _rfPosition = poFollowed->m_fn_fGetSplinePosition();
    return true;
}

IRC2_SSoundZone IRC2_CRaceSoundScene::m_fn_oGetZone(float _fPosition) const
{
    const SplineInfo* poZones = m_roRace.m_fn_poGetZoneTable();
    if (poZones == nullptr || poZones->m_fn_iGetNumZones() == 0)
        return {};
    eZoneType eType = eZoneType_Flat;
    float fToEnd = 0.0f;
    int aiAfter[eZoneType_Count] = {};
    int aiSoFar[eZoneType_Count] = {};
    poZones->m_fn_vGetZoneAt(_fPosition, &eType, &fToEnd, aiAfter, nullptr, aiSoFar);
    // Mind the order: m_fn_vGetZoneAt takes the counts after the position first, IRC2_fnSoundZone
    // takes the counts so far first. Both are int arrays of the same size, so the compiler would
    // not notice a swap.
    return IRC2_fnSoundZone(eType, aiSoFar, aiAfter);
}

float IRC2_CRaceSoundScene::m_fn_fGetSlope(float _fPosition) const
{
    return m_poSpline ? m_poSpline->fnGetSlope(_fPosition) : 0.0f;
}

int IRC2_CRaceSoundScene::m_fn_iGetSampleTag(float _fPosition) const
{
    return m_poSpline ? m_poSpline->fnGetSampleTag(_fPosition) : 0;
}

// The pointers are borrowed from the smart pointers in the spline's list; the caller must not
// delete them or keep them longer than the spline keeps its sounds.
std::vector<CStageSound*> IRC2_CRaceSoundScene::m_fn_apoGetTriggers() const
{
    std::vector<CStageSound*> apoTriggers;
    if (m_poSpline)
        for (const auto& rspTrigger : m_poSpline->fnGetSounds())
            apoTriggers.push_back(rspTrigger.get());
    return apoTriggers;
}
