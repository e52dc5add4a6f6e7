// IRC2_CRaceSoundScene: the client race object as its race sound hears it (SoundScene.h): the
// viewport's camera, the riders and vehicles where the world shows them, the received weather,
// the stage's audience, facts and commentary triggers, the followed rider's terrain.
#pragma once

#include "raceclient/sound/SoundScene.h"

class CRaceSpline;
class CStageData;
class IRC2_CRace_Abstract;

class IRC2_CRaceSoundScene : public IRC2_CSoundScene
{
public:
    IRC2_CRaceSoundScene(IRC2_CRace_Abstract& _roRace, CStageData* _poStage, const CRaceSpline* _poSpline);

    float m_fn_fGetTimeFactor() const override;
    float m_fn_fGetRaceTime() const override;
    float m_fn_fGetOption(int _iKey) const override;
    int m_fn_iGetGameMode() const override;
    Scene_CCamera* m_fn_poGetCamera() override;
    float m_fn_fGetCameraHeight() const override;
    int m_fn_iGetNumRiders() const override;
    Scene_CPoint3 m_fn_oGetRiderPosition(int _iRider) const override;
    float m_fn_fGetRiderSpeed(int _iRider) const override;
    bool m_fn_bAreVehiclesShown() const override;
    int m_fn_iGetNumVehicles() const override;
    IRC2_SSoundVehicle m_fn_oGetVehicle(int _iVehicle) const override;
    float m_fn_fGetRain() const override;
    float m_fn_fGetWindSpeed() const override;
    RoadBorderAudienceControler* m_fn_poGetAudience() const override;
    bool m_fn_bGetStartPoint(Scene_CPoint3& _roPoint) const override;
    int m_fn_iGetStageType() const override;
    IRC2_SSoundStage m_fn_oGetStage() const override;
    bool m_fn_bGetFollowedPosition(float& _rfPosition) const override;
    IRC2_SSoundZone m_fn_oGetZone(float _fPosition) const override;
    float m_fn_fGetSlope(float _fPosition) const override;
    int m_fn_iGetSampleTag(float _fPosition) const override;
    std::vector<CStageSound*> m_fn_apoGetTriggers() const override;

private:
    IRC2_CRace_Abstract& m_roRace;
    CStageData* m_poStage;
    const CRaceSpline* m_poSpline;
};
