// Test support of the race sound: a race told by hand (riders, vehicles, camera, weather, the
// followed rider's terrain and the stage's triggers), for the tests and the benchmark.
#pragma once

#include "raceclient/sound/SoundScene.h"
#include "scene/Camera.h"
#include "stage/StageSprint.h"

#include <map>
#include <string>
#include <vector>

// Answers the sound scene's queries straight from public fields, so a test sets a field and the
// next query returns it, with no race running behind. Zone, slope and sample tag ignore the
// distance asked for, and the speed ignores the rider, so each of them is uniform until the test
// changes its field. Riders and vehicles are counted from their vectors, which start empty, and
// triggers are added through a helper. The camera is placed by the constructor and can be moved
// later.
class SoundTestScene : public IRC2_CSoundScene
{
public:
    SoundTestScene()
    {
        // The camera must exist before the first placing, which dereferences the pointer.
        m_spCamera = new Scene_CCamera();
        m_fn_vPlaceCamera({0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f});
    }

    // The camera at a point, looking at another (up is z).
    void m_fn_vPlaceCamera(const Scene_CPoint3& _roEye, const Scene_CPoint3& _roTarget)
    {
        m_spCamera->SetTranslate(_roEye);
        // One update follows the move and another the turn; both pass zero time, so placing the
        // camera lets no time go by.
        m_spCamera->Update(0.0f);
        m_spCamera->LookAtWorldPoint(_roTarget, {0.0f, 0.0f, 1.0f});
        m_spCamera->Update(0.0f);
    }

    float m_fn_fGetTimeFactor() const override { return m_fTimeFactor; }
    float m_fn_fGetRaceTime() const override { return m_fRaceTime; }
    float m_fn_fGetOption(int _iKey) const override
    {
        // A key not in the map reads as 0, and find leaves the map as it was, so asking never adds
        // an option.
        const auto it = m_oOptions.find(_iKey);
        return it != m_oOptions.end() ? it->second : 0.0f;
    }
    int m_fn_iGetGameMode() const override { return m_iGameMode; }
    // Clearing m_bCamera hides the camera without destroying it: set again, it comes back where it
    // was placed.
    Scene_CCamera* m_fn_poGetCamera() override { return m_bCamera ? m_spCamera.get() : nullptr; }
    float m_fn_fGetCameraHeight() const override { return m_fCameraHeight; }
    int m_fn_iGetNumRiders() const override { return static_cast<int>(m_aoRiders.size()); }
    // The index is not checked; it must lie between 0 and the number of riders less one.
    Scene_CPoint3 m_fn_oGetRiderPosition(int _iRider) const override { return m_aoRiders[_iRider]; }
    float m_fn_fGetRiderSpeed(int) const override { return m_fRiderSpeed; }
    bool m_fn_bAreVehiclesShown() const override { return m_bVehiclesShown; }
    int m_fn_iGetNumVehicles() const override { return static_cast<int>(m_aoVehicles.size()); }
    IRC2_SSoundVehicle m_fn_oGetVehicle(int _iVehicle) const override { return m_aoVehicles[_iVehicle]; }
    float m_fn_fGetRain() const override { return m_fRain; }
    float m_fn_fGetWindSpeed() const override { return m_fWind; }
    RoadBorderAudienceControler* m_fn_poGetAudience() const override { return m_poAudience; }
    bool m_fn_bGetStartPoint(Scene_CPoint3& _roPoint) const override
    {
        _roPoint = m_oStart;
        return true;
    }
    int m_fn_iGetStageType() const override { return m_iStageType; }
    IRC2_SSoundStage m_fn_oGetStage() const override { return m_oStage; }
    bool m_fn_bGetFollowedPosition(float& _rfPosition) const override
    {
        // The position is written even when the answer is false, so the returned flag alone tells
        // whether a rider is followed.
        _rfPosition = m_fFollowed;
        return m_bFollowed;
    }
    IRC2_SSoundZone m_fn_oGetZone(float) const override { return m_oZone; }
    float m_fn_fGetSlope(float) const override { return m_fSlope; }
    int m_fn_iGetSampleTag(float) const override { return m_iSampleTag; }
    std::vector<CStageSound*> m_fn_apoGetTriggers() const override
    {
        // The list is built anew at each call and its pointers are borrowed: they last as long as
        // m_aspTriggers holds the triggers.
        std::vector<CStageSound*> apoTriggers;
        for (const auto& rspTrigger : m_aspTriggers)
            apoTriggers.push_back(rspTrigger.get());
        return apoTriggers;
    }
    // A trigger of a file at a spline distance.
    void m_fn_vAddTrigger(const std::string& _strFile, float _fDistance)
    {
        Scene_TPointer<CStageSound> spTrigger = new CStageSound(_strFile, "", _fDistance);
        spTrigger->fnSetSplineDistance(_fDistance);
        m_aspTriggers.push_back(spTrigger);
    }

    float m_fTimeFactor = 1.0f;
    float m_fRaceTime = 0.0f;
    std::map<int, float> m_oOptions = {{23, 100.0f}, {25, 80.0f}, {27, 21.0f}};
    int m_iGameMode = 1;
    bool m_bCamera = true;
    Scene_TPointer<Scene_CCamera> m_spCamera;
    float m_fCameraHeight = 3.0f;
    std::vector<Scene_CPoint3> m_aoRiders;
    float m_fRiderSpeed = 10.0f;
    bool m_bVehiclesShown = true;
    std::vector<IRC2_SSoundVehicle> m_aoVehicles;
    float m_fRain = 0.0f;
    float m_fWind = 0.0f;
    // Borrowed: the scene does not delete it, so a test that sets it must keep the audience alive.
    RoadBorderAudienceControler* m_poAudience = nullptr;
    Scene_CPoint3 m_oStart{5.0f, 0.0f, 0.0f};
    int m_iStageType = 1;
    IRC2_SSoundStage m_oStage;
    bool m_bFollowed = true;
    float m_fFollowed = 0.0f;
    IRC2_SSoundZone m_oZone;
    float m_fSlope = 0.0f;
    int m_iSampleTag = 0;
    std::vector<Scene_TPointer<CStageSound>> m_aspTriggers;
};
