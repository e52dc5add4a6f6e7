// IRC2_CCameraManager: the camera through which the race is watched. The client race object
// holds one, updates it every frame and hands its camera and followed rider to what is drawn.
// A race opens on a timed shot of the start; afterwards the player chooses among the
// rider-following camera (four presets), the free and look-around cameras, the motorbike
// cameras, the roadside cameras at the sprints and the stage's camera points, the finish
// telephoto and two views across the road. While Alt is held the mouse turns and zooms it. The
// rider-following camera keeps a rider's length of room from the riders and the scenery and sees
// the rider it follows: where its view would bring it nearer or behind a wall, it rises, then
// backs off, until it does. A motorbike camera keeps the same room: one among the riders rises
// and backs off along the road.
//
// Road points are taken at a spline position s and a line l across the road (0 and 1 the two
// edges, 0.5 the centre) with the road's frame there, as the riders are placed.
#pragma once

#include "core/signal/Slot.h"
#include "scene/Camera.h"
#include "scene/Frustum.h"
#include "scene/Pick.h"
#include "scene/Point3.h"
#include "scene/RefObject.h"

#include <array>
#include <vector>

class CRaceSpline;
class CStageData;
class IRC2_CCyclist;
class IRC2_CPeloton;
class IRC2_CTeam;
class IRC2_CWorld;
class Scene_CNode;

// A camera at the roadside: where it stands, the spline position it looks at and its kind (0 at
// a sprint, 1 before a stage camera point).
struct IRC2_SRoadsideCamera
{
    Scene_CPoint3 m_oPosition;
    float m_fPosition = 0.0f;
    int m_iKind = 0;
};

class IRC2_CCameraManager
{
public:
    static constexpr int s_iModeRace = 0;
    static constexpr int s_iModePreset = 1;
    static constexpr int s_iModeFree = 2;
    static constexpr int s_iModeLookAround = 3;
    static constexpr int s_iModeNear = 4;
    static constexpr int s_iModeMotorbike = 5;
    static constexpr int s_iModeTelephoto = 6;
    static constexpr int s_iModeRoadside = 7;
    static constexpr int s_iModeAcrossFinish = 8;
    static constexpr int s_iModeAcrossRider = 9;
    static constexpr int s_iModeFrozen = 10;
    // The start shot: names and markers stay hidden while it runs.
    static constexpr int s_iModeStartShot = 11;

    static constexpr int s_iNumRacePresets = 4;
    static constexpr int s_iNumMotorbikes = 3;
    static constexpr float s_fMaxDistance = 25.0f;
    static constexpr float s_fStartShotLength = 20.0f;
    // The last spline position read as road; past it the road goes on straight.
    static constexpr float s_fRoadEndMargin = 0.01f;
    // Virtual keys of the mouse turn and zoom.
    static constexpr int s_iKeyLeftButton = 1;
    static constexpr int s_iKeyAlt = 18;
    // The game mode that keeps the race camera on.
    static constexpr int s_iGameModeForcingRaceCamera = 6;
    // The room the race camera keeps around it: a rider's length from every rider and from every
    // polygon of the scenery.
    static constexpr float s_fClearance = 1.8f;

    IRC2_CCameraManager();
    ~IRC2_CCameraManager();
    IRC2_CCameraManager(const IRC2_CCameraManager&) = delete;
    IRC2_CCameraManager& operator=(const IRC2_CCameraManager&) = delete;

    // What the placements read: the race spline, the riders and groups, the world's vehicles.
    void m_fn_vSetSources(const CRaceSpline* _poSpline, IRC2_CPeloton* _poPeloton, IRC2_CWorld* _poVehicles);
    // The saved distance and angles from the local database, the camera (may be null: the
    // placements then only compute), the start shot, the finish camera, the roadside cameras
    // merged from the sprints' and the stage camera points' spline positions (both increasing),
    // and the ground picker on the root's "whole_ground".
    void m_fn_vInit(Scene_CCamera* _poCamera, Scene_CNode* _poWorldRoot, const std::vector<float>& _roSprints,
                    const std::vector<float>& _roCameraPoints);

    // One frame: the mode time, the forced modes, then the placement of the mode.
    void m_fn_vUpdate(float _fDt, const CStageData* _poStage = nullptr);

    IRC2_CCyclist* m_fn_poGetFollowedCyclist() const { return m_poFollowed; }
    void m_fn_vSetFollowedCyclist(IRC2_CCyclist* _poCyclist) { m_poFollowed = _poCyclist; }
    int m_fn_iGetMode() const { return m_iMode; }
    void m_fn_vSetMode(int _iMode) { m_iMode = _iMode; }
    float m_fn_fGetModeTime() const { return m_fModeTime; }
    Scene_CCamera* m_fn_poGetCamera() const { return m_spCamera.get(); }

    // --- The keys and the natives ---
    // F5: the race camera with the saved distance and angles.
    void m_fn_vResetRaceCamera();
    // F6: the next preset in mode 1, else preset 0; answers the preset.
    int m_fn_iNextRaceCameraPreset();
    // F7: the look-around camera (the near one for the best moments).
    void m_fn_vSetFreeLookCamera();
    void m_fn_vSetNearLookCamera();
    // F9 (0, 1, 2): a press motorbike, with a drawn zoom; nothing when skipped.
    void m_fn_vSetMotoCamera(int _iMotorbike, bool _bSkip = false);
    // The motorbike F9 takes next.
    int m_fn_iGetNextMotorbike() const { return (m_iMotorbike + 1) % s_iNumMotorbikes; }
    // F10 with -1; see the roadside cameras' rules.
    int m_fn_iNextFixedCamera(int _iIndex);
    int m_fn_iSetGroupCamera();
    void m_fn_vSetFreeCamera(const Scene_CPoint3& _roLookAt, const Scene_CPoint3& _roCamera);
    void m_fn_vSetFinishCamera() { m_iMode = s_iModeTelephoto; }
    // A wheel delta (120 a notch): the look-around cameras zoom, the others come nearer.
    void m_fn_vZoom(float _fWheelDelta);
    // Stores the saved distance and angles in the local database; base frustum, zoom 1.
    void m_fn_vSave();
    // Adds to the pitch (within 0 to pi/2) or to the yaw.
    void m_fn_vRoll(float _fAngle);
    void m_fn_vTurn(float _fAngle) { m_fYaw += _fAngle; }
    // The followed rider: the rider ahead or behind on the road, the first rider ahead of that
    // team; unchanged when there is none.
    void m_fn_vFollowPreviousCyclist();
    void m_fn_vFollowNextCyclist();
    void m_fn_vFollowNextCyclistInTeam(const IRC2_CTeam* _poTeam);

    // --- The mouse (also reached through the framework's signals) ---
    int m_fn_iOnMouseDelta(float _fDx, float _fDy);
    int m_fn_iOnMouseWheel(float _fDelta);

    // --- Values ---
    int m_fn_iGetRacePreset() const { return m_iPreset; }
    // The spline position the final sprint's camera aims at.
    float m_fn_fGetFinalSprintTarget() const { return m_fFinalSprintTarget; }
    void m_fn_vSetFinalSprintTarget(float _fPosition) { m_fFinalSprintTarget = _fPosition; }
    int m_fn_iGetMotorbike() const { return m_iMotorbike; }
    float m_fn_fGetZoom() const { return m_fZoom; }
    void m_fn_vSetZoom(float _fZoom) { m_fZoom = _fZoom; }
    void m_fn_vRestoreBaseFrustum();
    // The view's width over its height in pixels: the frustums hold the 4:3 view the shots are
    // composed on and widen it to that shape (a zoom drawn keeps its factor). Each frame takes the
    // aspect of the camera's viewport on the frame drawn, so a wide or resized window keeps its
    // race undistorted.
    void m_fn_vSetViewAspect(float _fAspect);
    // The 4:3 view of the shots at distance 1: half its width and half its height.
    static constexpr float s_fShotHalfWidth = 0.5f;
    static constexpr float s_fShotHalfHeight = 0.375f;
    int m_fn_bIsBaseFrustum() const { return m_oFrustum == m_oBaseFrustum; }
    const Scene_CFrustum& m_fn_roGetFrustum() const { return m_oFrustum; }
    const Scene_CFrustum& m_fn_roGetBaseFrustum() const { return m_oBaseFrustum; }
    float m_fn_fGetDistance() const { return m_fDistance; }
    float m_fn_fGetPitch() const { return m_fPitch; }
    float m_fn_fGetYaw() const { return m_fYaw; }
    void m_fn_vSetView(float _fDistance, float _fPitch, float _fYaw);
    float m_fn_fGetSavedDistance() const { return m_fSavedDistance; }
    float m_fn_fGetSavedPitch() const { return m_fSavedPitch; }
    float m_fn_fGetSavedYaw() const { return m_fSavedYaw; }
    // Mode 0 with the saved distance and angles.
    void m_fn_vSetSavedRaceView();
    const Scene_CPoint3& m_fn_roGetLookAt() const { return m_oLookAt; }
    const Scene_CPoint3& m_fn_roGetPosition() const { return m_oPosition; }
    int m_fn_bPlacedByMode() const { return m_bPlacedByMode; }
    const std::vector<IRC2_SRoadsideCamera>& m_fn_roGetRoadsideCameras() const { return m_vecRoadside; }
    int m_fn_iGetRoadsideCamera() const { return m_iRoadside; }
    float m_fn_fGetFinishVisibleFrom() const { return m_fFinishVisibleFrom; }
    const Scene_CPoint3& m_fn_roGetFinishCameraPosition() const { return m_oFinishPosition; }

    // --- The roads' geometry, public for the tests and the benchmark ---
    // The road point at (s, l) and, when asked, the road's frame and unit direction there; false
    // without spline.
    bool m_fn_bGetRoadPoint(float _fPosition, float _fLine, Scene_CPoint3& _roPoint, Scene_CMatrix3* _poFrame = nullptr,
                            Scene_CPoint3* _poDirection = nullptr) const;
    // The nearest distance from a point to a rider (a box of a rider's size on the road) or to a
    // polygon of the scenery (the world root's, but the race world's moving things), looked for
    // up to the clearance and a little beyond; the scenery is the part gathered about _roNear.
    float m_fn_fGetRoom(const Scene_CPoint3& _roPoint, const Scene_CPoint3& _roNear);
    // Whether a polygon of the scenery gathered about _roFrom stands between the two points.
    bool m_fn_bIsSceneryBetween(const Scene_CPoint3& _roFrom, const Scene_CPoint3& _roTo);
    // Whether the road between spline positions u < v hides the target from the camera point.
    bool m_fn_bIsSightBlocked(const Scene_CPoint3& _roCamera, const Scene_CPoint3& _roTarget, float _fFrom, float _fTo) const;
    // The roadside camera that looks at spline position x.
    Scene_CPoint3 m_fn_oComputeRoadsideCamera(float _fPosition) const;
    void m_fn_vComputeFinishCamera();

private:
    void m_fn_vPlace(float _fDt, const CStageData* _poStage);
    void m_fn_vPlaceRaceCamera(const CStageData* _poStage);
    void m_fn_vPlaceFreeCamera();
    void m_fn_vPlaceLookAround(float _fStep, float _fLiftX, float _fLiftY);
    bool m_fn_bPlaceMotorbike(float _fDt);
    void m_fn_vPlaceTelephoto();
    void m_fn_vPlaceRoadside();
    void m_fn_vPlaceAcross(float _fTarget);
    void m_fn_vPlaceStartShot();
    // The camera at the position, looking at the look-at point with that up.
    void m_fn_vApply(float _fTime, const Scene_CPoint3& _roUp = Scene_CPoint3(0.0f, 0.0f, 1.0f));
    void m_fn_vSetZoomedFrustum();
    void m_fn_vGoToFixedCamera(int _iIndex);
    float m_fn_fGetLength() const;
    // Where the race finishes along the path (the path's end when it gives no finish).
    float m_fn_fGetFinishLine() const;
    // How far the picker finds the ground above a point (a negative value: nothing found).
    float m_fn_fPickUp(const Scene_CPoint3& _roFrom);
    // The race camera's place for the view asked (distance, pitch, yaw about the look-at point
    // in the road's frame): that place when it has its room and sees the look-at point; else
    // the first of the places higher up, then farther, that does; else the roomiest of them.
    Scene_CPoint3 m_fn_oRoomyPlace(const Scene_CMatrix3& _roFrame, float _fDistance, float _fPitch, float _fYaw);
    // A motorbike camera's place when its own has no room (the race lines motorbikes up with
    // the bunch at its start): over the motorbike's line of the road, from its place back along
    // the road, the first place, lowest first, a rider's length from every rider and polygon
    // that sees the look-at point; else the roomiest of them.
    Scene_CPoint3 m_fn_oRoomyMotorbikePlace(float _fBike, float _fLine);
    // The roomiest place weighed so far: one that sees the look-at point before one that does
    // not, then the one with more room.
    struct SRoomiest
    {
        Scene_CPoint3 m_oPlace;
        float m_fRoom = -1.0f;
        bool m_bSees = false;
    };
    // Weighs a place against the roomiest so far: true when it has its room and sees the
    // look-at point, so the search can stop there.
    bool m_fn_bWeighPlace(const Scene_CPoint3& _roPlace, SRoomiest& _roRoomiest);
    // Gathers the scenery's triangles within s_fGatherRadius of the point, when the last
    // gathering was made farther than s_fRegatherDistance away.
    void m_fn_vGatherScenery(const Scene_CPoint3& _roCentre);

    static constexpr float s_fGatherRadius = 80.0f;
    static constexpr float s_fRegatherDistance = 10.0f;
    // A triangle of the scenery in world coordinates, with its box.
    struct STriangle
    {
        std::array<Scene_CPoint3, 3> m_aoCorners;
        Scene_CPoint3 m_oMin;
        Scene_CPoint3 m_oMax;
    };

    Scene_TPointer<Scene_CCamera> m_spCamera;
    Scene_TPointer<Scene_CObject> m_spScenery;
    std::vector<STriangle> m_vecScenery;
    Scene_CPoint3 m_oGatheredAt;
    bool m_bGathered = false;
    Scene_TPointer<Scene_CObject> m_spGround;
    Scene_CPick m_oPicker;
    Scene_TPointer<Scene_CObject> m_spPicked;
    // The aspect of the view on the frame drawn (m_fn_vSetViewAspect).
    void m_fn_vFollowFrame();
    Scene_CFrustum m_oBaseFrustum;
    Scene_CFrustum m_oFrustum;
    float m_fZoom = 1.0f;
    const CRaceSpline* m_poSpline = nullptr;
    IRC2_CPeloton* m_poPeloton = nullptr;
    IRC2_CWorld* m_poVehicles = nullptr;
    IRC2_CCyclist* m_poFollowed = nullptr;
    int m_bPlacedByMode = 1;
    Scene_CPoint3 m_oLookAt;
    Scene_CPoint3 m_oPosition;
    int m_iMode = s_iModeRace;
    float m_fDistance = 0.0f;
    float m_fPitch = 0.0f;
    float m_fYaw = 0.0f;
    float m_fSavedDistance = 0.0f;
    float m_fSavedPitch = 0.0f;
    float m_fSavedYaw = 0.0f;
    float m_fMaxDistance = s_fMaxDistance;
    int m_iPreset = 0;
    int m_iMotorbike = -1;
    float m_fModeTime = 0.0f;
    float m_fFinishVisibleFrom = 0.0f;
    Scene_CPoint3 m_oFinishPosition;
    int m_iRoadside = 0;
    std::vector<IRC2_SRoadsideCamera> m_vecRoadside;
    float m_fFinalSprintTarget = 0.0f;
    Reg_CSlot<int(float, float)> m_oMouseDeltaSlot;
    Reg_CSlot<int(float)> m_oMouseWheelSlot;
};
