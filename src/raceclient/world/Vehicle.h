// IRC2_CVehicle: a race vehicle (a television or police motorbike, the director's car, a help
// car) as the race client shows it: its place on the road (a spline actor smoothed towards the
// race server's), its camera (the rider it follows and its camera state, 1 when parked), and its
// model standing on the road with its wheels turning.
#pragma once

#include "raceclient/world/SplineActor.h"
#include "scene/Node.h"
#include "scene/Point3.h"

#include <array>
#include <string>

class IRC2_CVehicle : public IRC2_CSplineActor, public InRacePacket_CCameraSource
{
public:
    // What the camera packet sends for a vehicle that follows nobody.
    static constexpr int s_iNoCyclist = 255;
    static constexpr int s_iNumWheels = 4;
    // The wheels turn this many radians per unit of race distance.
    static constexpr float s_fWheelSpin = 4.0f;
    // The model stands this high over the road.
    static constexpr float s_fHeightOverRoad = 0.05f;

    enum EKind
    {
        eKind_PressMotorbike = 0,
        eKind_PoliceMotorbike = 1,
        eKind_DirectorCar = 2,
        eKind_FirstHelpCar = 3,
        eKind_SecondHelpCar = 4,
        eKind_OtherHelpCar = 5,
    };

    // Motorbikes come first in the packets, then the cars.
    explicit IRC2_CVehicle(bool _bMotorbike) : IRC2_CSplineActor(eKind_Vehicle), m_bMotorbike(_bMotorbike) {}

    // The model file of a kind, for a police livery (1 Spanish, 2 Italian, 3 French, any other
    // the common one) and a weather (1 and 2 dry, 3 and 4 rain).
    static std::string s_fn_strGetModelFile(int _iKind, int _iPoliceLivery, int _iWeather);

    bool m_fn_bIsMotorbike() const { return m_bMotorbike; }
    int m_fn_iGetVehicleKind() const { return m_iVehicleKind; }
    // The race world's root of the vehicles (hidden on a time trial); it belongs to the world
    // that owns the vehicle.
    void m_fn_vSetScene(Scene_CNode* _poVehiclesRoot) { m_poVehiclesRoot = _poVehiclesRoot; }
    // Stores the kind and, unless the vehicles' root is missing or hidden, loads the model under
    // it, lit by the sun of the game's root. The game's root is only read during the call: the
    // game world may build its scene again, sun included, while the vehicle lives. A model loaded
    // before leaves first.
    void m_fn_vLoadModel(int _iKind, int _iPoliceLivery, int _iWeather, Scene_CNode* _poGameRoot);
    // The model leaves the vehicles' root and the sun of the game's root (which keeps a pointer
    // to every node it lights); the vehicle has none after.
    void m_fn_vReleaseModel(Scene_CNode* _poGameRoot);
    // One frame: the smoothing of its place, then the model placed (m_fn_vPlaceModel).
    void m_fn_vUpdate(const IRC2_SSmoothingStep& _roStep, float _fUpdateTime = 0.0f);
    // The model stood on the road at the displayed place, shown with its wheels turned unless
    // the vehicle is hidden, its transforms updated at _fUpdateTime.
    void m_fn_vPlaceModel(float _fUpdateTime);

    Scene_CNode* m_fn_poGetModel() const { return m_spModel.get(); }
    Scene_CNode* m_fn_poGetWheel(int _iWheel) const { return m_apoWheels[static_cast<std::size_t>(_iWheel)]; }
    // Set while spectators stand on the road: the vehicle keeps its place but is not drawn.
    bool m_fn_bIsHidden() const { return m_bHidden != 0; }
    void m_fn_vSetHidden(bool _bHidden) { m_bHidden = _bHidden ? 1 : 0; }

    // InRacePacket_CCameraSource.
    int m_fn_iGetFollowedCyclist() const override { return m_iFollowedCyclist; }
    int m_fn_iGetCameraState() const override { return m_iCameraState; }
    void m_fn_vSetFollowedCyclist(int _iCyclist) override { m_iFollowedCyclist = _iCyclist; }
    void m_fn_vSetCameraState(int _iState) override { m_iCameraState = _iState; }

    // Kept by the race sound: the engine's channel (-1 none) and its smoothing values.
    int m_iEngineChannel = -1;
    float m_afEngineState[4] = {1.0f, 0.0f, 0.0f, 0.0f};

private:
    bool m_fn_bHasShownModel() const;

    bool m_bMotorbike;
    int m_iFollowedCyclist = s_iNoCyclist;
    int m_iCameraState = 0;
    int m_iVehicleKind = eKind_PressMotorbike;
    Scene_CNode* m_poVehiclesRoot = nullptr;
    // Held as well as hung under the vehicles' root, so that it is never left pointing at a
    // model the root let go of.
    Scene_TPointer<Scene_CNode> m_spModel;
    Scene_CMatrix3 m_oBaseRotation;
    Scene_CPoint3 m_oBaseTranslation;
    std::array<Scene_CNode*, s_iNumWheels> m_apoWheels{};
    std::array<Scene_CMatrix3, s_iNumWheels> m_aoWheelRotations{};
    std::array<Scene_CPoint3, s_iNumWheels> m_aoWheelTranslations{};
    int m_bHidden = 0;
};
