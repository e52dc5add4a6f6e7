// IRC2_CSoundScene: what the race sound and its commentary read of the race each frame. The
// client race object answers it from its riders, vehicles, camera and stage; tests answer it
// from a small table of their own, so the sound is heard (or checked) without a whole race.
#pragma once

#include "race/common/SplineInfo.h"
#include "scene/Point3.h"

#include <memory>
#include <vector>

class CRaceSpline;
class CStageData;
class CStageSound;
class IRC2_CRace_Abstract;
class RoadBorderAudienceControler;
class Scene_CCamera;

// A race vehicle as its engine sound needs it.
struct IRC2_SSoundVehicle
{
    // Above 1 a car, else a motorbike.
    int m_iKind = 2;
    bool m_bHidden = false;
    // Displayed speed, m/s.
    float m_fSpeed = 0.0f;
    // Half the race spline's slope at the vehicle's displayed position.
    float m_fHalfSlope = 0.0f;
    // On the road at its displayed position and line, 0.4 m up.
    Scene_CPoint3 m_oPosition;
};

// The stage's facts the race intro reads.
struct IRC2_SSoundStage
{
    bool m_bHasPavement = false;
    int m_iRelief = 0;
    int m_iWeather = 0;
    int m_iTemperature = 20;
};

// The terrain under a spline position: the zone's type and, per type, the zones of that type
// before this zone and from this zone on (this zone counted when it has that type).
struct IRC2_SSoundZone
{
    eZoneType m_eType = eZoneType_Flat;
    int m_aiBefore[eZoneType_Count] = {};
    int m_aiFromHere[eZoneType_Count] = {};
};

// The counts above from what SplineInfo::m_fn_vGetZoneAt answers: its zones so far hold this
// zone, its zones after do not.
IRC2_SSoundZone IRC2_fnSoundZone(eZoneType _eType, const int _aiSoFar[eZoneType_Count],
                                 const int _aiAfter[eZoneType_Count]);

class IRC2_CSoundScene
{
public:
    virtual ~IRC2_CSoundScene() = default;

    // ---- Clock and options ----
    virtual float m_fn_fGetTimeFactor() const = 0;
    // Race seconds.
    virtual float m_fn_fGetRaceTime() const = 0;
    // A value of the local database's options column (0 when missing).
    virtual float m_fn_fGetOption(int _iKey) const = 0;
    virtual int m_fn_iGetGameMode() const = 0;

    // ---- Listener ----
    // The race camera; null while the race has none.
    virtual Scene_CCamera* m_fn_poGetCamera() = 0;
    // The camera's height above the point it looks at.
    virtual float m_fn_fGetCameraHeight() const = 0;

    // ---- Riders and vehicles ----
    virtual int m_fn_iGetNumRiders() const = 0;
    // World position (on the road, at the wheels) and displayed speed in m/s.
    virtual Scene_CPoint3 m_fn_oGetRiderPosition(int _iRider) const = 0;
    virtual float m_fn_fGetRiderSpeed(int _iRider) const = 0;
    // Whether the vehicles' root node is shown.
    virtual bool m_fn_bAreVehiclesShown() const = 0;
    virtual int m_fn_iGetNumVehicles() const = 0;
    virtual IRC2_SSoundVehicle m_fn_oGetVehicle(int _iVehicle) const = 0;

    // ---- Weather and crowd ----
    virtual float m_fn_fGetRain() const = 0;
    // Length of the wind vector's x and y.
    virtual float m_fn_fGetWindSpeed() const = 0;
    // The stage's audience controller; null without one.
    virtual RoadBorderAudienceControler* m_fn_poGetAudience() const = 0;
    // The midpoint of the race spline's two start points; false without a spline.
    virtual bool m_fn_bGetStartPoint(Scene_CPoint3& _roPoint) const = 0;

    // ---- Commentary ----
    virtual int m_fn_iGetStageType() const = 0;
    virtual IRC2_SSoundStage m_fn_oGetStage() const = 0;
    // The followed rider's received spline position; false without a followed rider or spline.
    virtual bool m_fn_bGetFollowedPosition(float& _rfPosition) const = 0;
    virtual IRC2_SSoundZone m_fn_oGetZone(float _fPosition) const = 0;
    // The race spline's slope at a position (not halved) and its sample tag (1 paved).
    virtual float m_fn_fGetSlope(float _fPosition) const = 0;
    virtual int m_fn_iGetSampleTag(float _fPosition) const = 0;
    // The stage's commentary triggers in race order; an entry may be null.
    virtual std::vector<CStageSound*> m_fn_apoGetTriggers() const = 0;
};

// The client race object's own answers (RaceSoundScene.cpp).
std::unique_ptr<IRC2_CSoundScene> IRC2_fnMakeRaceSoundScene(IRC2_CRace_Abstract& _roRace, CStageData* _poStage,
                                                            const CRaceSpline* _poSpline);
