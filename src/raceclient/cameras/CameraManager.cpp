// The race cameras: their keys, their placements and the sight tests of the roadside and finish
// cameras.
#include "raceclient/cameras/CameraManager.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/race/ClientData.h"
#include "raceclient/riders/Cyclist.h"
#include "raceclient/riders/Group.h"
#include "raceclient/riders/Peloton.h"
#include "raceclient/world/RoadPlacement.h"
#include "raceclient/world/World.h"
#include "render/Renderer.h"
#include "scene/Geometry.h"
#include "scene/Node.h"
#include "signals/FrameworkSignals.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

constexpr float PI = 3.14159265358979f;
constexpr float HALF_PI = PI / 2.0f;
// This key is used both when m_fn_vInit reads the saved view and when m_fn_vSave writes it back,
// so both ends depend on the same value.
constexpr int CAMERA_ROW = 1;

struct SPreset
{
    // The three values go unchanged into m_fn_vSetView. The angles are radians, and the yaw is
    // used through its sine and cosine, so a value over a full turn still works: 7.85 points the
    // same way as 7.85 - 6.28 = 1.57.
    float m_fDistance;
    float m_fPitch;
    float m_fYaw;
};
// A preset is still subject to the limits in m_fn_vPlaceRaceCamera: its distance is cut to
// m_fMaxDistance unless the scenario editor or the free distance is on, and cobbles cut distance
// and pitch further.
constexpr SPreset g_aoPresets[IRC2_CCameraManager::s_iNumRacePresets] = {
    {4.0f, 0.0f, 17.5f}, {25.0f, 1.02f, 7.85f}, {19.0f, 0.22f, 11.25f}, {2.0f, 0.2f, 14.13f}};

// Where a value lies between two bounds, 0 to 1.
float fnRatio(float _fValue, float _fLow, float _fHigh)
{
    // The bounds must differ, as their difference is the divisor. With bounds 10 and 70, a value
    // of 40 gives 0.5, 5 gives 0 and 90 gives 1.
    return std::clamp((_fValue - _fLow) / (_fHigh - _fLow), 0.0f, 1.0f);
}

// A uniform draw of the C library's generator mapped onto a range.
float fnDraw(float _fLow, float _fHigh)
{
    // A call takes one number from the shared generator, so adding, dropping or reordering calls
    // changes what later draws return.
    const float r = static_cast<float>(Basic_fnRand()) / static_cast<float>(BASIC_RAND_MAX);
    return _fLow + r * (_fHigh - _fLow);
}

Scene_CPoint3 fnRaised(const Scene_CPoint3& _roPoint, float _fHeight)
{
    return Scene_CPoint3(_roPoint.x, _roPoint.y, _roPoint.z + _fHeight);
}

// Where the ground-plane segments a0-a1 and b0-b1 cross: the parameter along a; false when
// they do not.
bool fnCrossInPlane(const Scene_CPoint3& _roA0, const Scene_CPoint3& _roA1, const Scene_CPoint3& _roB0,
                    const Scene_CPoint3& _roB1, float& _rfAlongA)
{
    // Solves A0 + t*a = B0 + u*b with 2D cross products; heights are ignored. For a from (0,0) to
    // (4,0) and b from (1,-1) to (1,1) the denominator is 8, t is 2/8 = 0.25 and u is 4/8 = 0.5,
    // so they cross a quarter of the way along a.
    const float fAx = _roA1.x - _roA0.x;
    const float fAy = _roA1.y - _roA0.y;
    const float fBx = _roB1.x - _roB0.x;
    const float fBy = _roB1.y - _roB0.y;
    const float fDenominator = fAx * fBy - fAy * fBx;
    // Parallel segments and segments of no length give a denominator near 0 and count as not
    // crossing. The output parameter is written only on success, so callers must not read it after
    // false.
    if (std::fabs(fDenominator) < 1e-9f)
        return false;
    const float fDx = _roB0.x - _roA0.x;
    const float fDy = _roB0.y - _roA0.y;
    const float t = (fDx * fBy - fDy * fBx) / fDenominator;
    const float u = (fDx * fAy - fDy * fAx) / fDenominator;
    if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f)
        return false;
    _rfAlongA = t;
    return true;
}

// The point of the triangle nearest to a point (by the triangle's regions: corners, edges, face).
Scene_CPoint3 fnNearestOnTriangle(const Scene_CPoint3& _roP, const Scene_CPoint3& _roA, const Scene_CPoint3& _roB, const Scene_CPoint3& _roC)
{
    // The tests run corners first, then edges, then the face, and each relies on the earlier ones
    // having failed. For A(0,0,0), B(2,0,0), C(0,2,0) and P(0.5,0.5,3), va is 8 and vb and vc are
    // 4, so v = w = 4/16 = 0.25 and the result is (0.5,0.5,0).
    const Scene_CPoint3 oAB = _roB - _roA;
    const Scene_CPoint3 oAC = _roC - _roA;
    const Scene_CPoint3 oAP = _roP - _roA;
    const float d1 = oAB.Dot(oAP);
    const float d2 = oAC.Dot(oAP);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return _roA;
    const Scene_CPoint3 oBP = _roP - _roB;
    const float d3 = oAB.Dot(oBP);
    const float d4 = oAC.Dot(oBP);
    if (d3 >= 0.0f && d4 <= d3)
        return _roB;
    // vc, vb and va are the unscaled weights of corners C, B and A. A weight that is not positive
    // means the point lies on or beyond the edge opposite that corner, so the nearest point is
    // sought on that edge. For AB, d1 - d3 is the squared edge length, which makes the quotient
    // the fraction along it.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return _roA + oAB * (d1 / (d1 - d3));
    const Scene_CPoint3 oCP = _roP - _roC;
    const float d5 = oAB.Dot(oCP);
    const float d6 = oAC.Dot(oCP);
    if (d6 >= 0.0f && d5 <= d6)
        return _roC;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return _roA + oAC * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return _roB + (_roC - _roB) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // The sum of the weights is the squared length of the cross product of AB and AC, so a
    // triangle with almost no area ends at corner A instead of dividing by nearly 0.
    const float fDenominator = va + vb + vc;
    if (std::fabs(fDenominator) < 1e-12f)
        return _roA;
    const float v = vb / fDenominator;
    const float w = vc / fDenominator;
    return _roA + oAB * v + oAC * w;
}

// A rider's size on the road: half his length along it, half his width across, his height.
constexpr float g_fRiderHalfLength = 0.9f;
constexpr float g_fRiderHalfWidth = 0.3f;
constexpr float g_fRiderHeight = 1.8f;

// The distance from a point to a rider standing on the road point, heading along the unit
// direction (his box: g_fRiderHalfLength along, g_fRiderHalfWidth across, from the road up).
float fnDistanceToRider(const Scene_CPoint3& _roPoint, const Scene_CPoint3& _roFoot, const Scene_CPoint3& _roDirection)
{
    // The heading is flattened so that the rider's box stays upright on a slope. Once z is dropped
    // its length is no longer 1, hence the Unitize; a heading with no horizontal part falls back
    // to the x axis.
    Scene_CPoint3 oAlong(_roDirection.x, _roDirection.y, 0.0f);
    if (oAlong.Unitize() == 0.0f)
        oAlong = Scene_CPoint3(1.0f, 0.0f, 0.0f);
    const Scene_CPoint3 oAcross(-oAlong.y, oAlong.x, 0.0f);
    const Scene_CPoint3 oOffset = _roPoint - _roFoot;
    // Each axis counts only what sticks out beyond the box, so a point inside it has distance 0. A
    // point 1.9 along, 0.3 across and 1.0 up is 1.9 - 0.9 = 1.0 away; one below the road counts
    // its depth.
    const float fAlong = std::max(std::fabs(oOffset.Dot(oAlong)) - g_fRiderHalfLength, 0.0f);
    const float fAcross = std::max(std::fabs(oOffset.Dot(oAcross)) - g_fRiderHalfWidth, 0.0f);
    const float fUp = oOffset.z < 0.0f ? -oOffset.z : std::max(oOffset.z - g_fRiderHeight, 0.0f);
    return std::sqrt(fAlong * fAlong + fAcross * fAcross + fUp * fUp);
}

DBS_CAccessor* fnCameraColumn(DBS_CDatabaseData* _poDatabase, int _iColumn)
{
    // Returns nullptr when the database lacks the column or the camera row, which lets m_fn_vSave
    // skip that value and still write the others.
    if (!IRC2_fnHasColumn(_poDatabase, _iColumn))
        return nullptr;
    DBS_CAccessor* poAccessor = _poDatabase->Join(_iColumn);
    return poAccessor && poAccessor->IsKey(CAMERA_ROW) ? poAccessor : nullptr;
}

} // namespace

IRC2_CCameraManager::IRC2_CCameraManager()
{
    m_oBaseFrustum.m_fLeft = -s_fShotHalfWidth;
    m_oBaseFrustum.m_fRight = s_fShotHalfWidth;
    m_oBaseFrustum.m_fTop = s_fShotHalfHeight;
    m_oBaseFrustum.m_fBottom = -s_fShotHalfHeight;
    m_oBaseFrustum.m_fNear = 1.0f;
    m_oBaseFrustum.m_fFar = 5000.0f;
    m_oBaseFrustum.m_bOrtho = false;
    // Two frusta are kept: the base one, which follows the window's shape, and the one drawn,
    // which is the base divided by the zoom. Zooming must change only the drawn one, or
    // m_fn_vRestoreBaseFrustum would have nothing to return to.
    m_oFrustum = m_oBaseFrustum;
    // With this limit lifted, the cobbles' limit in m_fn_vPlaceRaceCamera is practically endless
    // away from them, but still comes down to 3.5 close by.
    if (IRC2_fnGetClientContext().m_bFreeCameraDistance)
        m_fMaxDistance = FLT_MAX;
    m_oMouseDeltaSlot.m_fn_vSetDelegate(this, &IRC2_CCameraManager::m_fn_iOnMouseDelta);
    m_oMouseWheelSlot.m_fn_vSetDelegate(this, &IRC2_CCameraManager::m_fn_iOnMouseWheel);
    Reg_fnConnect(GFOnMouseDelta(), &m_oMouseDeltaSlot);
    Reg_fnConnect(GFOnMouseWheel(), &m_oMouseWheelSlot);
}

IRC2_CCameraManager::~IRC2_CCameraManager()
{
    // The signals were given the addresses of slots that are members of this object, so they have
    // to let go of them before the members are destroyed.
    Reg_fnDisconnect(GFOnMouseWheel(), &m_oMouseWheelSlot);
    Reg_fnDisconnect(GFOnMouseDelta(), &m_oMouseDeltaSlot);
}

void IRC2_CCameraManager::m_fn_vSetSources(const CRaceSpline* _poSpline, IRC2_CPeloton* _poPeloton, IRC2_CWorld* _poVehicles)
{
    // Must run before m_fn_vInit, which computes the finish and roadside cameras from the spline.
    // The pointers are kept, not owned: the destructor does not delete them, so they must stay
    // valid while the manager is updated. Each may be null; the placements test for that.
    m_poSpline = _poSpline;
    m_poPeloton = _poPeloton;
    m_poVehicles = _poVehicles;
}

void IRC2_CCameraManager::m_fn_vInit(Scene_CCamera* _poCamera, Scene_CNode* _poWorldRoot, const std::vector<float>& _roSprints,
                                     const std::vector<float>& _roCameraPoints)
{
    DBS_CDatabaseData* poLocal = RegFire0(GetLocalDatabase());
    const int aiColumns[3] = {GAM_camera_gene_f_distance, GAM_camera_gene_f_pitch, GAM_camera_gene_f_yaw};
    // Paired by index with aiColumns, so both arrays must keep the same order; m_fn_vSave writes
    // with that order too.
    float* apfSaved[3] = {&m_fSavedDistance, &m_fSavedPitch, &m_fSavedYaw};
    // Without the row the values are 0, which the race camera's limits clamp.
    for (int i = 0; i < 3; ++i)
        *apfSaved[i] = IRC2_fnGetFloatByKey(poLocal, aiColumns[i], CAMERA_ROW);
    m_fDistance = m_fSavedDistance;
    m_fPitch = m_fSavedPitch;
    m_fYaw = m_fSavedYaw;

    m_spCamera = _poCamera;
    // The far plane follows the scene's camera, so m_fn_vApply does not change its view depth when
    // it installs the manager's own frustum.
    if (m_spCamera && m_spCamera->GetViewFrustum().m_fFar != m_oBaseFrustum.m_fFar)
        m_oBaseFrustum.m_fFar = m_spCamera->GetViewFrustum().m_fFar;
    // The drawn frustum must equal the base before m_fn_vFollowFrame runs, as that call scales
    // both by the same factors and would otherwise carry an old zoom along.
    m_oFrustum = m_oBaseFrustum;
    m_fn_vFollowFrame();
    m_iMode = s_iModeStartShot;
    m_fModeTime = 0.0f;

    m_fn_vComputeFinishCamera();

    // The sprints and the camera points, both in race order, merged: a camera point goes before
    // a sprint at the same place; its camera stands 30 before it.
    m_vecRoadside.clear();
    // A two-way merge, so both lists must come in sorted. Sprints {1000} with camera points {500,
    // 1000} give cameras for 470, 970 and 1000, of kinds 1, 1 and 0.
    std::size_t s = 0;
    std::size_t c = 0;
    while (s < _roSprints.size() || c < _roCameraPoints.size())
    {
        IRC2_SRoadsideCamera oCamera;
        if (c < _roCameraPoints.size() && (s == _roSprints.size() || _roCameraPoints[c] <= _roSprints[s]))
        {
            oCamera.m_fPosition = _roCameraPoints[c++] - 30.0f;
            oCamera.m_iKind = 1;
        }
        else
        {
            oCamera.m_fPosition = _roSprints[s++];
            oCamera.m_iKind = 0;
        }
        // m_fPosition is the place on the road the camera looks at. The camera itself stands
        // farther along the road, where m_fn_oComputeRoadsideCamera finds a clear view back to it;
        // this is worked out once here, not per frame.
        oCamera.m_oPosition = m_fn_oComputeRoadsideCamera(oCamera.m_fPosition);
        m_vecRoadside.push_back(oCamera);
    }
    m_iRoadside = 0;

    // If the world has no such node the pointer is null and m_fn_fPickUp passes over it, so the
    // look-around cameras keep their height above the averaged road.
    m_spGround = _poWorldRoot ? _poWorldRoot->GetObjectByName("whole_ground") : nullptr;
    m_spScenery = _poWorldRoot;
    m_vecScenery.clear();
    // Forces the next placement to gather triangles again. Without it, a new world entered near
    // the old centre would be tested against an emptied list.
    m_bGathered = false;
    m_oPicker.SetTarget(m_spGround.get());
    m_oPicker.SetMode(Scene_CPick::eFindFirst);
    m_oPicker.SetObserveAppCull(true);
    m_oPicker.SetFrontOnly(false);
    m_spPicked = nullptr;
}

// --- The keys and the natives -------------------------------------------------------------------

void IRC2_CCameraManager::m_fn_vSetSavedRaceView()
{
    // The mode is race, so the next placement limits these values and saves them again as the race
    // view.
    m_iMode = s_iModeRace;
    m_fn_vSetView(m_fSavedDistance, m_fSavedPitch, m_fSavedYaw);
}

void IRC2_CCameraManager::m_fn_vResetRaceCamera()
{
    m_fn_vSetSavedRaceView();
}

int IRC2_CCameraManager::m_fn_iNextRaceCameraPreset()
{
    // Steps on only when a preset is already showing; from another mode the cycle starts again at
    // 0. The modulo brings the last preset back to the first.
    m_iPreset = m_iMode == s_iModePreset ? (m_iPreset + 1) % s_iNumRacePresets : 0;
    const SPreset& roPreset = g_aoPresets[m_iPreset];
    m_fn_vSetView(roPreset.m_fDistance, roPreset.m_fPitch, roPreset.m_fYaw);
    // A mode of its own, not the race mode, keeps m_fn_vPlaceRaceCamera from storing the preset as
    // the player's saved view.
    m_iMode = s_iModePreset;
    return m_iPreset;
}

void IRC2_CCameraManager::m_fn_vSetFreeLookCamera()
{
    m_fZoom = 1.0f;
    m_iMode = s_iModeLookAround;
    m_oFrustum = m_oBaseFrustum;
}

void IRC2_CCameraManager::m_fn_vSetNearLookCamera()
{
    m_fZoom = 1.0f;
    m_iMode = s_iModeNear;
    m_oFrustum = m_oBaseFrustum;
}

void IRC2_CCameraManager::m_fn_vSetMotoCamera(int _iMotorbike, bool _bSkip)
{
    // A skipped call leaves mode, motorbike and zoom as they were and takes no number from the
    // generator.
    if (_bSkip)
        return;
    VZ_ASSERT(_iMotorbike < s_iNumMotorbikes, "Num\xe9ro de moto trop \xe9lev\xe9");
    // Never a vehicle past the press motorbikes.
    m_iMotorbike = _iMotorbike >= 0 && _iMotorbike < s_iNumMotorbikes ? _iMotorbike : 0;
    const float r = static_cast<float>(Basic_fnRand()) / static_cast<float>(BASIC_RAND_MAX);
    // One draw decides the zoom: about a quarter of the time 5, about 35 percent of the time 3,
    // otherwise 1. It has to be set before m_fn_vSetZoomedFrustum, which divides by it.
    m_fZoom = r < 0.25f ? 5.0f : r < 0.6f ? 3.0f : 1.0f;
    m_fn_vSetZoomedFrustum();
    m_iMode = s_iModeMotorbike;
}

void IRC2_CCameraManager::m_fn_vGoToFixedCamera(int _iIndex)
{
    // The index is stored unchecked. m_fn_vPlace tests it, and an index outside the list leaves
    // the camera where it was.
    m_iRoadside = _iIndex;
    m_iMode = s_iModeRoadside;
}

int IRC2_CCameraManager::m_fn_iNextFixedCamera(int _iIndex)
{
    // An index of 0 or more asks for that camera and returns the count, even when it is out of
    // range and nothing changes. A negative one steps on. With three cameras, stepping from
    // another mode shows camera 0 and returns 3; further steps return 1, 2 and then 0.
    const int iCount = static_cast<int>(m_vecRoadside.size());
    if (iCount == 0)
        return 0;
    if (_iIndex >= 0)
    {
        if (_iIndex < iCount)
            m_fn_vGoToFixedCamera(_iIndex);
        return iCount;
    }
    if (m_iMode == s_iModeRoadside && m_iRoadside + 1 < iCount)
    {
        m_fn_vGoToFixedCamera(m_iRoadside + 1);
        return m_iRoadside;
    }
    if (m_iMode == s_iModeRoadside)
    {
        m_fn_vGoToFixedCamera(0);
        return 0;
    }
    m_fn_vGoToFixedCamera(0);
    return iCount;
}

int IRC2_CCameraManager::m_fn_iSetGroupCamera()
{
    // The result is taken before the mode changes and tells the caller which camera was left,
    // counted from the motorbike's; it is negative for modes below that. The range test relies on
    // the numeric order of the mode constants, so a new mode's value decides whether it is left
    // here.
    const int iResult = m_iMode - s_iModeMotorbike;
    if (m_iMode >= s_iModeMotorbike && m_iMode <= s_iModeStartShot)
        m_fn_vSetSavedRaceView();
    return iResult;
}

void IRC2_CCameraManager::m_fn_vSetFreeCamera(const Scene_CPoint3& _roLookAt, const Scene_CPoint3& _roCamera)
{
    m_oLookAt = _roLookAt;
    const Scene_CPoint3 d = _roCamera - _roLookAt;
    const float h = std::sqrt(d.x * d.x + d.y * d.y);
    // The distance kept is the horizontal one, because m_fn_vPlaceFreeCamera uses it unshortened
    // for x and y and adds sin(pitch) times it as height.
    m_fDistance = h;
    m_iMode = s_iModeFree;
    if (h <= 0.0001f)
    {
        m_fPitch = 0.0f;
        m_fYaw = 0.0f;
        return;
    }
    m_fYaw = std::atan2(d.y, d.x);
    // The inverse of the height in m_fn_vPlaceFreeCamera. An offset of (3, 4, 2.5) has h = 5 and
    // pitch asin(0.5) = 0.52, which gives back a height of 2.5. The clamp keeps asin within its
    // domain, so a rise greater than h becomes h.
    m_fPitch = std::asin(std::clamp(d.z / h, -1.0f, 1.0f));
}

void IRC2_CCameraManager::m_fn_vZoom(float _fWheelDelta)
{
    if (m_iMode == s_iModeLookAround || m_iMode == s_iModeNear)
    {
        // A wheel delta of 120 changes the zoom by 5 percent, so 1.0 becomes 1.05. The zoom never
        // falls below 1, and the view never gets wider than the base frustum.
        m_fZoom = std::clamp(m_fZoom * (1.0f + 0.05f * _fWheelDelta / 120.0f), 1.0f, 30.0f);
        m_fn_vSetZoomedFrustum();
        return;
    }
    // A delta of 120 brings the camera 0.5 nearer. In the scenario editor the step grows with the
    // distance: at 50 it is five times as long, 2.5. No limit is applied here;
    // m_fn_vPlaceRaceCamera clamps the distance at the next placement.
    float fStep = _fWheelDelta * (-1.0f / 240.0f);
    if (IRC2_fnGetClientContext().m_bScenarioEditor)
        fStep *= std::max(1.0f, m_fDistance / 10.0f);
    m_fDistance += fStep;
}

void IRC2_CCameraManager::m_fn_vSave()
{
    DBS_CDatabaseData* poLocal = RegFire0(GetLocalDatabase());
    const int aiColumns[3] = {GAM_camera_gene_f_distance, GAM_camera_gene_f_pitch, GAM_camera_gene_f_yaw};
    // Writes the saved view, not the current one. The saved values are refreshed only in race
    // mode, so leaving from a preset or a free camera does not store that camera's view.
    const float afSaved[3] = {m_fSavedDistance, m_fSavedPitch, m_fSavedYaw};
    for (int i = 0; i < 3; ++i)
        if (DBS_CAccessor* poColumn = fnCameraColumn(poLocal, aiColumns[i]))
            poColumn->fSet(EROW_Key, CAMERA_ROW, afSaved[i]);
    m_fn_vRestoreBaseFrustum();
    m_fZoom = 1.0f;
}

void IRC2_CCameraManager::m_fn_vRoll(float _fAngle)
{
    // The angle goes to the pitch, within the same limits as a mouse drag, so the camera never
    // sinks below the point it looks at.
    m_fPitch = std::clamp(m_fPitch + _fAngle, 0.0f, HALF_PI);
}

void IRC2_CCameraManager::m_fn_vFollowPreviousCyclist()
{
    // At the head of the race there is nobody ahead and the followed rider stays, so the pointer
    // never becomes null here.
    if (m_poFollowed && m_poFollowed->m_fn_poGetCyclistAhead())
        m_poFollowed = m_poFollowed->m_fn_poGetCyclistAhead();
}

void IRC2_CCameraManager::m_fn_vFollowNextCyclist()
{
    if (m_poFollowed && m_poFollowed->m_fn_poGetCyclistBehind())
        m_poFollowed = m_poFollowed->m_fn_poGetCyclistBehind();
}

void IRC2_CCameraManager::m_fn_vFollowNextCyclistInTeam(const IRC2_CTeam* _poTeam)
{
    // Walks forward from the rider ahead of the followed one. If no rider of the team is found, or
    // nobody is followed, the choice is unchanged.
    for (IRC2_CCyclist* poCyclist = m_poFollowed ? m_poFollowed->m_fn_poGetCyclistAhead() : nullptr; poCyclist;
         poCyclist = poCyclist->m_fn_poGetCyclistAhead())
        if (poCyclist->m_fn_poGetTeam() == _poTeam)
        {
            m_poFollowed = poCyclist;
            return;
        }
}

int IRC2_CCameraManager::m_fn_iOnMouseDelta(float _fDx, float _fDy)
{
    // Alt and the left button must both be down. A drag of 100 units turns the yaw by 1 radian;
    // yaw may grow without bound, while pitch is limited.
    if (RegFire1(GFIsKeyDown(), s_iKeyAlt) == 0 || RegFire1(GFIsKeyDown(), s_iKeyLeftButton) == 0)
        return 0;
    m_fYaw -= 0.01f * _fDx;
    m_fPitch = std::clamp(m_fPitch + 0.01f * _fDy, 0.0f, HALF_PI);
    return 0;
}

int IRC2_CCameraManager::m_fn_iOnMouseWheel(float _fDelta)
{
    if (RegFire1(GFIsKeyDown(), s_iKeyAlt) != 0)
        m_fn_vZoom(_fDelta);
    return 0;
}

void IRC2_CCameraManager::m_fn_vRestoreBaseFrustum()
{
    m_oFrustum = m_oBaseFrustum;
}

void IRC2_CCameraManager::m_fn_vSetViewAspect(float _fAspect)
{
    if (!VZ_CHECK(std::isfinite(_fAspect) && _fAspect > 0.0f, "IRC2_CCameraManager : a view of no aspect keeps its frustum"))
        return;
    // The shots are composed on a 4:3 view: a view of another shape holds that whole view and
    // widens it on its longer side (a wide window sees more on each side, a narrow one more above
    // and below), so that what a shot aims at stays in the picture.
    const float fHalfWidth = std::max(s_fShotHalfWidth, s_fShotHalfHeight * _fAspect);
    // With 4:3 shots, a 16:9 view keeps the half height and gets 1.33 times the half width; a
    // square view keeps the half width and gets 1.33 times the half height.
    const float fHalfHeight = fHalfWidth / _fAspect;
    const float fOldHalfWidth = 0.5f * (m_oBaseFrustum.m_fRight - m_oBaseFrustum.m_fLeft);
    const float fOldHalfHeight = 0.5f * (m_oBaseFrustum.m_fTop - m_oBaseFrustum.m_fBottom);
    // This runs every frame through m_fn_vFollowFrame, so an unchanged shape ends here and
    // rounding cannot build up from repeated scaling. A base without width or height also ends
    // here, as it would be a divisor below.
    if (fOldHalfWidth <= 0.0f || fOldHalfHeight <= 0.0f ||
        (std::abs(fHalfWidth - fOldHalfWidth) <= 1e-6f * fOldHalfWidth && std::abs(fHalfHeight - fOldHalfHeight) <= 1e-6f * fOldHalfHeight))
        return;
    // The frustum drawn keeps its zoom: its sides scale as the base's.
    const float fScaleX = fHalfWidth / fOldHalfWidth;
    const float fScaleY = fHalfHeight / fOldHalfHeight;
    for (Scene_CFrustum* poFrustum : {&m_oBaseFrustum, &m_oFrustum})
    {
        poFrustum->m_fLeft *= fScaleX;
        poFrustum->m_fRight *= fScaleX;
        poFrustum->m_fTop *= fScaleY;
        poFrustum->m_fBottom *= fScaleY;
    }
}

void IRC2_CCameraManager::m_fn_vFollowFrame()
{
    const Render_CRenderer* poRenderer = Render_CRenderer::GetCurrent();
    if (!m_spCamera || poRenderer == nullptr)
        return;
    const Scene_CViewport& roPort = m_spCamera->GetViewPort();
    // The viewport's borders are fractions of the frame: one from 0 to 0.5 in a frame 1280 wide is
    // 640 wide.
    const float fWidth = (roPort.m_fRight - roPort.m_fLeft) * static_cast<float>(poRenderer->GetDevice().m_fn_iGetWidth());
    const float fHeight = (roPort.m_fTop - roPort.m_fBottom) * static_cast<float>(poRenderer->GetDevice().m_fn_iGetHeight());
    // A minimised window's frame gives no view: the last aspect stays.
    if (fWidth >= 1.0f && fHeight >= 1.0f)
        m_fn_vSetViewAspect(fWidth / fHeight);
}

void IRC2_CCameraManager::m_fn_vSetView(float _fDistance, float _fPitch, float _fYaw)
{
    m_fDistance = _fDistance;
    m_fPitch = _fPitch;
    m_fYaw = _fYaw;
}

void IRC2_CCameraManager::m_fn_vSetZoomedFrustum()
{
    // Starts from the base each time, so repeated calls do not multiply the zoom. Dividing the
    // sides by 5 shows a fifth of the width and height; the zoom must not be 0.
    m_oFrustum = m_oBaseFrustum;
    m_oFrustum.m_fLeft /= m_fZoom;
    m_oFrustum.m_fRight /= m_fZoom;
    m_oFrustum.m_fTop /= m_fZoom;
    m_oFrustum.m_fBottom /= m_fZoom;
}

// --- The frame ----------------------------------------------------------------------------------

void IRC2_CCameraManager::m_fn_vUpdate(float _fDt, const CStageData* _poStage)
{
    // The order matters: the frame's shape and the mode are settled before the camera is placed,
    // so a change of either shows in the same frame.
    m_fModeTime += _fDt;
    m_fn_vFollowFrame();
    const bool bForced = IRC2_fnGetFirstRowInt(IRC2_fnGetClientDatabase(), GAM_config_gene_i_game_mode) ==
                         s_iGameModeForcingRaceCamera;
    // The forced mode is set again on each update, so another camera chosen meanwhile never gets
    // placed. Otherwise the start shot ends when its time is over or as soon as the followed rider
    // moves.
    if (bForced || (m_iMode == s_iModeStartShot &&
                    (m_fModeTime > s_fStartShotLength || (m_poFollowed && m_poFollowed->m_fn_fGetDisplayedSpeed() > 0.0f))))
        m_iMode = s_iModeRace;
    m_fn_vPlace(_fDt, _poStage);
}

float IRC2_CCameraManager::m_fn_fGetLength() const
{
    return m_poSpline ? m_poSpline->fnGetLength() : 0.0f;
}

float IRC2_CCameraManager::m_fn_fGetFinishLine() const
{
    // The road goes on past the finish, where the riders roll out: the line is the last of the
    // race's distances, when the path gives them.
    if (m_poSpline == nullptr || m_poSpline->fnGetSprintDistances().size() < 2)
        return m_fn_fGetLength();
    return std::min(m_poSpline->fnGetSprintDistances().back(), m_fn_fGetLength());
}

void IRC2_CCameraManager::m_fn_vPlace(float _fDt, const CStageData* _poStage)
{
    const float fTime = m_spCamera ? m_spCamera->GetLastUpdateTime() : 0.0f;
    // Cases that break share the ending below, which drops the zoom. Cases that return keep their
    // own frustum or apply the camera themselves. When what a mode needs is missing, returning
    // early leaves the camera where the last frame put it.
    switch (m_iMode)
    {
    case s_iModeRace:
    case s_iModePreset:
        if (!m_poFollowed)
            return;
        m_fn_vPlaceRaceCamera(_poStage);
        break;
    case s_iModeFree:
        m_fn_vPlaceFreeCamera();
        m_fn_vApply(fTime + _fDt);
        return;
    case s_iModeLookAround:
    case s_iModeNear:
        // The look-around cameras keep their zoom.
        if (!m_poFollowed)
            return;
        if (m_iMode == s_iModeLookAround)
            m_fn_vPlaceLookAround(100.0f, 20.0f, 10.0f);
        else
            m_fn_vPlaceLookAround(20.0f, 4.0f, 2.0f);
        m_fn_vApply(fTime);
        return;
    case s_iModeMotorbike:
        // It keeps the zoom drawn when it was chosen, and its own up.
        m_fn_bPlaceMotorbike(_fDt);
        return;
    case s_iModeTelephoto:
        m_fn_vPlaceTelephoto();
        m_fn_vApply(fTime);
        return;
    case s_iModeRoadside:
        if (m_iRoadside < 0 || m_iRoadside >= static_cast<int>(m_vecRoadside.size()))
            return;
        m_fn_vPlaceRoadside();
        break;
    case s_iModeAcrossFinish:
        m_fn_vPlaceAcross(m_fn_fGetFinishLine());
        break;
    case s_iModeAcrossRider:
        if (!m_poFollowed)
            return;
        // Follows the rider up to the line and stays there while he rolls out beyond it.
        m_fn_vPlaceAcross(std::min(m_fn_fGetFinishLine(), m_poFollowed->m_fn_fGetDisplayedPosition()));
        break;
    case s_iModeStartShot:
        m_fn_vPlaceStartShot();
        break;
    default:
        return;
    }
    m_fn_vRestoreBaseFrustum();
    m_fZoom = 1.0f;
    m_fn_vApply(fTime);
}

void IRC2_CCameraManager::m_fn_vApply(float _fTime, const Scene_CPoint3& _roUp)
{
    if (!m_spCamera)
        return;
    // The first Update carries the new position into the world transform before the camera is
    // turned toward the point; the second carries the new rotation. Turning first would aim from
    // the previous frame's place.
    m_spCamera->SetViewFrustum(m_oFrustum);
    m_spCamera->SetTranslate(m_oPosition);
    m_spCamera->Update(_fTime);
    m_spCamera->LookAtWorldPoint(m_oLookAt, _roUp);
    m_spCamera->Update(_fTime);
}

bool IRC2_CCameraManager::m_fn_bGetRoadPoint(float _fPosition, float _fLine, Scene_CPoint3& _roPoint, Scene_CMatrix3* _poFrame,
                                             Scene_CPoint3* _poDirection) const
{
    // Returns false only without a spline, and then leaves the outputs untouched. _fLine runs from
    // 0 at the left border to 1 at the right, with 0.5 the middle. Only the far end is limited
    // here, so callers keep positions from going below the start where that can happen.
    if (!m_poSpline)
        return false;
    // Past its end the road goes on straight: the finish cameras stand beyond the line.
    const float fEnd = m_poSpline->fnGetLength() - s_fRoadEndMargin;
    const float fAt = std::min(_fPosition, fEnd);
    Scene_CPoint3 oRight;
    Scene_CPoint3 oLeft;
    m_poSpline->fnGetBorders(fAt, &oRight, &oLeft, false);
    Scene_CPoint3 oRightDirection;
    Scene_CPoint3 oLeftDirection;
    m_poSpline->fnGetBorderDirections(fAt, &oRightDirection, &oLeftDirection, false);
    // The direction is blended between the borders like the point itself, so in a bend it fits the
    // line asked for. The same tangent extends the road past its end: a position 20 beyond fEnd
    // moves the point by 20 tangents.
    const Scene_CPoint3 oTangent = oLeftDirection * (1.0f - _fLine) + oRightDirection * _fLine;
    _roPoint = oLeft + (oRight - oLeft) * _fLine;
    if (_fPosition > fEnd)
        _roPoint += oTangent * (_fPosition - fEnd);
    if (_poFrame)
        *_poFrame = IRC2_fn_oHeadingRotation(oTangent) * IRC2_fn_oPitchRotation(oTangent);
    if (_poDirection)
    {
        *_poDirection = oTangent;
        _poDirection->Unitize();
    }
    return true;
}

void IRC2_CCameraManager::m_fn_vPlaceRaceCamera(const CStageData* _poStage)
{
    const IRC2_SClientContext& roContext = IRC2_fnGetClientContext();
    // The scenario editor and the free distance skip this limit, though the cobbles' limit further
    // down still applies to them.
    if (!roContext.m_bScenarioEditor && !roContext.m_bFreeCameraDistance)
        m_fDistance = std::clamp(m_fDistance, 2.0f, m_fMaxDistance);
    if (m_iMode == s_iModeRace)
    {
        m_fSavedDistance = m_fDistance;
        m_fSavedPitch = m_fPitch;
        m_fSavedYaw = m_fYaw;
    }
    float s = m_poFollowed->m_fn_fGetDisplayedPosition();
    float l = m_poFollowed->m_fn_fGetDisplayedLine();
    if (_poStage)
    {
        // Near and on cobbles the camera comes down and in.
        const float fToPavement = _poStage->fnGetDistanceToPavement(s);
        // At 40 from the cobbles c1 is 0.5 and c2 is 0.75: with an m_fMaxDistance of 20 the
        // distance is limited to 3.5 + 0.5 * 16.5 = 11.75 and the pitch to about 1.23. At 10 or
        // nearer the limits are 3.5 and 0.2.
        const float c1 = fnRatio(fToPavement, 10.0f, 70.0f);
        const float c2 = fnRatio(fToPavement, 10.0f, 50.0f);
        m_fDistance = std::clamp(m_fDistance, 2.0f, 3.5f + c1 * (m_fMaxDistance - 3.5f));
        m_fPitch = std::clamp(m_fPitch, 0.0f, 0.2f + c2 * (HALF_PI - 0.2f));
    }
    const float L = m_fn_fGetLength();
    // Riders roll out past the end of the road; the camera stops 10 beyond it, on the middle,
    // instead of following them farther.
    if (s > L + 10.0f)
    {
        s = L + 10.0f;
        l = 0.5f;
    }
    s = std::max(s, 1.0f);
    // A near camera aims at the rider's own line, a far one at the middle of the road. For a rider
    // at 0.1 the line is 0.1 up to distance 2.5, 0.3 at 6.25 and 0.5 from 10 on, so weaving does
    // not swing a distant view.
    const float fLine = l + fnRatio(m_fDistance, 2.5f, 10.0f) * (0.5f - l);
    Scene_CPoint3 oPoint;
    Scene_CMatrix3 oFrame;
    if (!m_fn_bGetRoadPoint(s, fLine, oPoint, &oFrame))
        return;
    // Has to be set before m_fn_oRoomyPlace, which builds its candidates around m_oLookAt and
    // tests the sight from it.
    m_oLookAt = fnRaised(oPoint, 1.0f);
    m_oPosition = m_fn_oRoomyPlace(oFrame, m_fDistance, m_fPitch, m_fYaw);
    m_bPlacedByMode = 0;
}

Scene_CPoint3 IRC2_CCameraManager::m_fn_oRoomyPlace(const Scene_CMatrix3& _roFrame, float _fDistance, float _fPitch, float _fYaw)
{
    const auto fnPlace = [&](float _fD, float _fP) {
        // The horizontal offset is the full distance whatever the pitch; the pitch adds only
        // height. At distance 10 and pitch 0.5 the place is 10 away on the road's plane and 4.8
        // up.
        return m_oLookAt + _roFrame * Scene_CPoint3(std::cos(_fYaw) * _fD, std::sin(_fYaw) * _fD, std::sin(_fP) * _fD);
    };
    // Higher up to nearly overhead, then farther, up to the farthest race camera.
    constexpr int s_iPitchSteps = 4;
    constexpr float s_fHighestPitch = 1.35f;
    constexpr float s_fFartherBy = 1.6f;
    m_fn_vGatherScenery(m_oLookAt);
    // The place asked for is the fallback if no candidate has both room and sight. The members for
    // distance and pitch are not changed, so the camera goes back to the chosen view once there is
    // room again.
    SRoomiest oRoomiest{fnPlace(_fDistance, _fPitch)};
    const float fFarthest = std::max(_fDistance, s_fMaxDistance);
    // Each round tries the pitches at one distance before going farther. A pitch of 0.35 is tried
    // at 0.35, 0.6, 0.85, 1.1 and 1.35; a distance of 5 goes on to 8, 12.8 and so on. The last
    // round is cut to fFarthest exactly, which ends the loop.
    for (float fDistance = _fDistance;; fDistance *= s_fFartherBy)
    {
        fDistance = std::min(fDistance, fFarthest);
        for (int k = 0; k <= s_iPitchSteps; ++k)
        {
            const float fPitch = k == 0 ? _fPitch : _fPitch + (std::max(s_fHighestPitch, _fPitch) - _fPitch) * k / s_iPitchSteps;
            if (k > 0 && fPitch == _fPitch)
                break;
            const Scene_CPoint3 oPlace = fnPlace(fDistance, fPitch);
            if (m_fn_bWeighPlace(oPlace, oRoomiest))
                return oPlace;
        }
        // A distance of 0 or less would never grow by multiplying, so it must end the loop too.
        if (fDistance >= fFarthest || fDistance <= 0.0f)
            break;
    }
    return oRoomiest.m_oPlace;
}

bool IRC2_CCameraManager::m_fn_bWeighPlace(const Scene_CPoint3& _roPlace, SRoomiest& _roRoomiest)
{
    const float fRoom = m_fn_fGetRoom(_roPlace, m_oLookAt);
    const bool bSees = !m_fn_bIsSceneryBetween(m_oLookAt, _roPlace);
    if (fRoom >= s_fClearance && bSees)
        return true;
    // Sight counts before room: a place that sees the target replaces a blind one however cramped
    // it is, and room decides only between places equal in sight. On a tie the earlier candidate
    // stays, which is the one nearer to the view asked for.
    if ((bSees && !_roRoomiest.m_bSees) || (bSees == _roRoomiest.m_bSees && fRoom > _roRoomiest.m_fRoom))
        _roRoomiest = {_roPlace, fRoom, bSees};
    return false;
}

Scene_CPoint3 IRC2_CCameraManager::m_fn_oRoomyMotorbikePlace(float _fBike, float _fLine)
{
    // Back in steps of a rider's length and a bit, up to a group's depth; up to well over the
    // riders' heads.
    constexpr float s_fBackStep = 2.0f;
    constexpr float s_fFarthestBack = 40.0f;
    constexpr std::array<float, 4> s_afHeights = {1.5f, 3.0f, 4.5f, 6.0f};
    // m_oPosition must already hold the motorbike's normal place, as it is the fallback.
    // Candidates are weighed against m_oLookAt, so that has to be set first as well.
    SRoomiest oRoomiest{m_oPosition};
    // At each step back, all four heights are tried before the next step, so rising over the
    // riders is preferred to dropping behind them. The position stops at the start of the road.
    for (float fBack = 0.0f; fBack <= s_fFarthestBack; fBack += s_fBackStep)
    {
        Scene_CPoint3 oPoint;
        if (!m_fn_bGetRoadPoint(std::max(_fBike - fBack, 0.0f), std::clamp(_fLine, 0.0f, 1.0f), oPoint))
            break;
        for (const float fHeight : s_afHeights)
        {
            const Scene_CPoint3 oPlace = fnRaised(oPoint, fHeight);
            if (m_fn_bWeighPlace(oPlace, oRoomiest))
                return oPlace;
        }
    }
    return oRoomiest.m_oPlace;
}

void IRC2_CCameraManager::m_fn_vGatherScenery(const Scene_CPoint3& _roCentre)
{
    // The triangles are reused until the centre has moved by s_fRegatherDistance, as walking the
    // scene each frame would be costly. The list may therefore be centred that far from the point
    // asked about, and s_fGatherRadius has to leave room for it.
    if (m_bGathered && (_roCentre - m_oGatheredAt).SqrLength() < s_fRegatherDistance * s_fRegatherDistance)
        return;
    m_bGathered = true;
    m_oGatheredAt = _roCentre;
    m_vecScenery.clear();
    if (!m_spScenery)
        return;
    // The race world's riders, wheels, vehicles and markers move: the riders are met as boxes.
    const Scene_CObject* poMoving = m_poVehicles ? m_poVehicles->m_fn_spGetWorldRootNode() : nullptr;
    const auto fnEnter = [&](Scene_CObject& _roObject) {
        if (&_roObject == poMoving || _roObject.GetAppCulled())
            return false;
        const Scene_CBound& roBound = _roObject.GetWorldBound();
        // Two spheres meet when their centres are no farther apart than the sum of their radii;
        // comparing squares avoids a root.
        const float fReach = s_fGatherRadius + roBound.GetRadius();
        return (roBound.GetCenter() - _roCentre).SqrLength() <= fReach * fReach;
    };
    const auto fnTriangle = [&](const Scene_CPoint3& a, const Scene_CPoint3& b, const Scene_CPoint3& c) {
        // The triangle's bounding box is stored with it so that the room and sight tests can
        // discard most triangles with a few comparisons.
        STriangle oTriangle;
        oTriangle.m_aoCorners = {a, b, c};
        oTriangle.m_oMin = Scene_CPoint3(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z}));
        oTriangle.m_oMax = Scene_CPoint3(std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z}));
        // Only what may come near a place of the race camera about the centre.
        const float fNear = s_fGatherRadius;
        if (oTriangle.m_oMax.x < _roCentre.x - fNear || oTriangle.m_oMin.x > _roCentre.x + fNear ||
            oTriangle.m_oMax.y < _roCentre.y - fNear || oTriangle.m_oMin.y > _roCentre.y + fNear ||
            oTriangle.m_oMax.z < _roCentre.z - fNear || oTriangle.m_oMin.z > _roCentre.z + fNear)
            return;
        m_vecScenery.push_back(oTriangle);
    };
    Scene_fnVisitGeometry(*m_spScenery, fnEnter, [&](Scene_CGeometry& _roGeometry) {
        Scene_fnForEachWorldTriangle(_roGeometry, fnTriangle);
        return true;
    });
}

float IRC2_CCameraManager::m_fn_fGetRoom(const Scene_CPoint3& _roPoint, const Scene_CPoint3& _roNear)
{
    m_fn_vGatherScenery(_roNear);
    // Looked for up to twice the clearance: beyond, the room is that.
    float fRoom = 2.0f * s_fClearance;
    // Riders farther along the road from the followed one than the gather radius are skipped. With
    // nobody followed, no rider is skipped for distance.
    const float fFollowed = m_poFollowed ? m_poFollowed->m_fn_fGetDisplayedPosition() : 0.0f;
    const auto fnRider = [&](const IRC2_CCyclist* _poCyclist) {
        if (_poCyclist == nullptr)
            return;
        const float fPosition = _poCyclist->m_fn_fGetDisplayedPosition();
        if (m_poFollowed && std::fabs(fPosition - fFollowed) > s_fGatherRadius)
            return;
        Scene_CPoint3 oFoot;
        Scene_CPoint3 oDirection;
        if (m_fn_bGetRoadPoint(std::max(fPosition, 0.0f), _poCyclist->m_fn_fGetDisplayedLine(), oFoot, nullptr, &oDirection))
            fRoom = std::min(fRoom, fnDistanceToRider(_roPoint, oFoot, oDirection));
    };
    if (m_poPeloton)
        for (int i = 0; i < m_poPeloton->m_fn_iGetNumCyclists(); ++i)
            fnRider(m_poPeloton->m_fn_poGetCyclist(i));
    else
        fnRider(m_poFollowed);
    for (const STriangle& roTriangle : m_vecScenery)
    {
        // The box is widened by the best distance so far, so a triangle that cannot improve it is
        // passed over. As fRoom shrinks, more of them fall out.
        if (_roPoint.x < roTriangle.m_oMin.x - fRoom || _roPoint.x > roTriangle.m_oMax.x + fRoom ||
            _roPoint.y < roTriangle.m_oMin.y - fRoom || _roPoint.y > roTriangle.m_oMax.y + fRoom ||
            _roPoint.z < roTriangle.m_oMin.z - fRoom || _roPoint.z > roTriangle.m_oMax.z + fRoom)
            continue;
        const Scene_CPoint3 oNearest =
            fnNearestOnTriangle(_roPoint, roTriangle.m_aoCorners[0], roTriangle.m_aoCorners[1], roTriangle.m_aoCorners[2]);
        fRoom = std::min(fRoom, (oNearest - _roPoint).Length());
        if (fRoom <= 0.0f)
            break;
    }
    return fRoom;
}

bool IRC2_CCameraManager::m_fn_bIsSceneryBetween(const Scene_CPoint3& _roFrom, const Scene_CPoint3& _roTo)
{
    m_fn_vGatherScenery(_roFrom);
    // The segment's bounding box is compared first; the exact crossing test runs only where the
    // boxes overlap. Riders are not in the list, so they never count as blocking the view.
    const Scene_CPoint3 oMin(std::min(_roFrom.x, _roTo.x), std::min(_roFrom.y, _roTo.y), std::min(_roFrom.z, _roTo.z));
    const Scene_CPoint3 oMax(std::max(_roFrom.x, _roTo.x), std::max(_roFrom.y, _roTo.y), std::max(_roFrom.z, _roTo.z));
    for (const STriangle& roTriangle : m_vecScenery)
    {
        if (oMax.x < roTriangle.m_oMin.x || oMin.x > roTriangle.m_oMax.x || oMax.y < roTriangle.m_oMin.y || oMin.y > roTriangle.m_oMax.y ||
            oMax.z < roTriangle.m_oMin.z || oMin.z > roTriangle.m_oMax.z)
            continue;
        if (Scene_fnSegmentCrossesTriangle(_roFrom, _roTo, roTriangle.m_aoCorners[0], roTriangle.m_aoCorners[1], roTriangle.m_aoCorners[2]))
            return true;
    }
    return false;
}

void IRC2_CCameraManager::m_fn_vPlaceFreeCamera()
{
    m_oPosition = m_oLookAt + Scene_CPoint3(std::cos(m_fYaw) * m_fDistance, std::sin(m_fYaw) * m_fDistance,
                                            std::sin(m_fPitch) * m_fDistance);
    m_bPlacedByMode = 1;
}

float IRC2_CCameraManager::m_fn_fPickUp(const Scene_CPoint3& _roFrom)
{
    const Scene_CPoint3 oUp(0.0f, 0.0f, 1.0f);
    // The object hit last time is tried first, since the camera usually moves little between
    // frames; the whole ground is searched only if that misses. The result is the distance
    // straight up, or -1 when nothing is hit.
    for (Scene_CObject* poTarget : {m_spPicked.get(), m_spGround.get()})
    {
        if (!poTarget)
            continue;
        m_oPicker.SetTarget(poTarget);
        if (m_oPicker.PickObjects(_roFrom, oUp) && !m_oPicker.GetResults().empty())
        {
            const Scene_CPickRecord& roHit = m_oPicker.GetResults().front();
            m_spPicked = roHit.m_poObject;
            return roHit.m_fDistance;
        }
    }
    return -1.0f;
}

void IRC2_CCameraManager::m_fn_vPlaceLookAround(float _fStep, float _fLiftX, float _fLiftY)
{
    const float s = std::max(m_poFollowed->m_fn_fGetDisplayedPosition(), 1.0f);
    Scene_CPoint3 p;
    if (!m_fn_bGetRoadPoint(s, 0.5f, p))
        return;
    Scene_CPoint3 a;
    // The camera's base is the mean of ten road points, from five steps behind the rider to four
    // ahead. With a step of 100 that is 500 behind to 400 ahead, which smooths out the bends so
    // the camera drifts slowly.
    for (int i = 0; i < 10; ++i)
    {
        Scene_CPoint3 oMiddle;
        m_fn_bGetRoadPoint(s + static_cast<float>(i - 5) * _fStep, 0.5f, oMiddle);
        a += oMiddle * 0.1f;
    }
    // On a climb the mean can lie far below the rider; the base is kept at most 15 under him.
    if (p.z > a.z + 15.0f)
        a.z = p.z - 15.0f;
    Scene_CPoint3 oCamera(a.x + _fLiftX, a.y + _fLiftY, a.z + 30.0f);
    // The ray starts at the base height, 30 below the camera. If the base is at 100 and the ground
    // above it at 112, the hit is 12 and the camera goes from 130 to 142, again 30 over the
    // ground. No hit, or one at 200 or more, changes nothing.
    const float fHit = m_fn_fPickUp(fnRaised(oCamera, -30.0f));
    if (fHit >= 0.0f && fHit < 200.0f)
        oCamera.z += fHit;
    m_oPosition = oCamera;
    m_oLookAt = fnRaised(p, 1.0f);
}

bool IRC2_CCameraManager::m_fn_bPlaceMotorbike(float _fDt)
{
    // Each failed check returns false before anything is applied, so the camera keeps its last
    // picture.
    if (!m_poVehicles || !m_poPeloton || m_iMotorbike < 0 || m_iMotorbike >= m_poVehicles->m_fn_iGetNumVehicles())
        return false;
    IRC2_CVehicle& roVehicle = m_poVehicles->m_fn_roGetVehicle(m_iMotorbike);
    if (roVehicle.m_fn_iGetVehicleKind() != IRC2_CVehicle::eKind_PressMotorbike)
        return false;
    // Motorbike 0 rides with the leading group, the others with the peloton.
    IRC2_CGroup* poLeading = m_poPeloton->m_fn_iGetNumGroups() > 0 ? m_poPeloton->m_fn_poGetGroup(0) : nullptr;
    IRC2_CGroup* poGroup = poLeading;
    if (poLeading && m_iMotorbike > 0)
    {
        // The leading group's relative position serves as the index of the peloton's group, so it
        // is checked against the number of groups before use.
        const int iPeloton = poLeading->m_fn_iGetRelativePosition();
        poGroup = iPeloton >= 0 && iPeloton < m_poPeloton->m_fn_iGetNumGroups() ? m_poPeloton->m_fn_poGetGroup(iPeloton) : nullptr;
    }
    const IRC2_CCyclist* poTarget = poGroup ? poGroup->m_fn_poGetCyclist(0) : nullptr;
    if (!poTarget)
        return false;
    const float fTarget = std::max(poTarget->m_fn_fGetDisplayedPosition(), 1.0f);

    float fLift = 0.0f;
    float fHeight = 0.0f;
    float fLine = 0.0f;
    float fTiltX = 0.0f;
    float fTiltY = 0.0f;
    if (m_poSpline && m_poSpline->fnGetSampleTag(roVehicle.m_fn_fGetDisplayedPosition()) == 1)
    {
        // On cobbles the camera shakes with the motorbike's speed; the draws keep this order.
        const float k = fnRatio(roVehicle.m_fn_fGetDisplayedSpeed() * _fDt * 10.0f, 3.0f, 10.0f);
        // k grows with the distance ridden in the frame: speed 15 and a frame of 0.04 give 6, so k
        // = (6 - 3) / 7 = 0.43. Slow riding gives 0 and no shake, though the draws are still
        // taken.
        fLift = fnDraw(0.0f, 0.2f) * k;
        fHeight = fnDraw(-0.1f, 0.1f) * k;
        fLine = fnDraw(-0.1f, 0.1f) * k;
        fTiltX = fnDraw(-0.05f, 0.05f) * k;
        fTiltY = fnDraw(-0.05f, 0.05f) * k;
    }
    Scene_CMatrix3 oRotation;
    Scene_CPoint3 oLookAt;
    IRC2_fn_vPlaceOnRoad(oLookAt, oRotation, fTarget, 0.5f + fLine, fHeight + fLift, 0.0f, nullptr, false);
    m_oLookAt = fnRaised(oLookAt, 1.5f);
    Scene_CPoint3 oCamera;
    IRC2_fn_vPlaceOnRoad(oCamera, oRotation, roVehicle.m_fn_fGetDisplayedPosition() + 0.3f, roVehicle.m_fn_fGetDisplayedLine(),
                         fHeight, 0.0f, &roVehicle, false);
    Scene_CPoint3 oToward = m_oLookAt - oCamera;
    // Moves the camera 1.2 toward its target, clear of the motorbike. When the target is nearer
    // than that it stays, as it would otherwise pass beyond it and look backwards.
    if (oToward.Length() > 1.2f)
    {
        oToward.Unitize();
        oCamera += oToward * 1.2f;
    }
    m_oPosition = fnRaised(oCamera, 1.5f);
    // The search for a roomier place runs only when the normal one is cramped, since it may weigh
    // dozens of places against riders and scenery.
    if (m_fn_fGetRoom(m_oPosition, m_oLookAt) < s_fClearance)
        m_oPosition = m_fn_oRoomyMotorbikePlace(roVehicle.m_fn_fGetDisplayedPosition(), roVehicle.m_fn_fGetDisplayedLine());
    Scene_CPoint3 oUp(fTiltX, fTiltY, 1.0f);
    oUp.Unitize();
    m_fn_vApply(m_spCamera ? m_spCamera->GetLastUpdateTime() : 0.0f, oUp);
    return true;
}

void IRC2_CCameraManager::m_fn_vPlaceTelephoto()
{
    const float L = m_fn_fGetFinishLine();
    const IRC2_CCyclist* poHead = m_poPeloton ? m_poPeloton->m_fn_poGetFirstCyclist() : nullptr;
    const float fHead = poHead ? poHead->m_fn_fGetDisplayedPosition() : L;
    // The head of the race is followed only over the stretch the finish camera can see, as found
    // by m_fn_vComputeFinishCamera. The inner min keeps the lower bound from exceeding the upper,
    // which clamp requires.
    const float fTarget = std::clamp(fHead, std::min(m_fFinishVisibleFrom, L), L);
    // The zoom falls as the riders come closer: 50 at 200 or more before the line and 1.5 on it.
    // At 50 before it, 50^1.5 / 200^1.5 is 0.125 and the zoom 7.56.
    m_fZoom = 1.5f + 48.5f * fnRatio(std::pow(L - fTarget, 1.5f), 0.0f, std::pow(200.0f, 1.5f));
    m_fn_vSetZoomedFrustum();
    m_oPosition = m_oFinishPosition;
    Scene_CPoint3 oPoint;
    m_fn_bGetRoadPoint(fTarget, 0.5f, oPoint);
    m_oLookAt = fnRaised(oPoint, 1.0f);
}

void IRC2_CCameraManager::m_fn_vPlaceRoadside()
{
    const IRC2_SRoadsideCamera& roCamera = m_vecRoadside[static_cast<std::size_t>(m_iRoadside)];
    m_oPosition = roCamera.m_oPosition;
    Scene_CPoint3 oPoint;
    m_fn_bGetRoadPoint(roCamera.m_fPosition, 0.5f, oPoint);
    m_oLookAt = fnRaised(oPoint, 1.0f);
}

void IRC2_CCameraManager::m_fn_vPlaceAcross(float _fTarget)
{
    Scene_CPoint3 A;
    Scene_CPoint3 B;
    if (!m_fn_bGetRoadPoint(_fTarget, 0.0f, A) || !m_fn_bGetRoadPoint(_fTarget, 1.0f, B))
        return;
    A = fnRaised(A, 1.0f);
    B = fnRaised(B, 1.0f);
    Scene_CPoint3 oAway = A - B;
    oAway.Unitize();
    // The camera stands 1.1 outside the left border, on the line through both borders, so the view
    // runs straight across the road.
    m_oPosition = A + oAway * 1.1f;
    m_oLookAt = B;
}

void IRC2_CCameraManager::m_fn_vPlaceStartShot()
{
    float fTarget = 0.0f;
    IRC2_CGroup* poFirst = m_poPeloton && m_poPeloton->m_fn_iGetNumGroups() > 0 ? m_poPeloton->m_fn_poGetGroup(0) : nullptr;
    if (const IRC2_CCyclist* poCyclist = poFirst ? poFirst->m_fn_poGetCyclist(0) : nullptr)
        fTarget = poCyclist->m_fn_fGetDisplayedPosition();
    // The move is quick at first and settles gently, complete after 15.8 of mode time. Halfway, at
    // 7.9, e is 0.71, so the distance is 22.3 and the pitch 0.41.
    const float e = std::sin(fnRatio(m_fModeTime * 0.1f, 0.0f, 1.58f) * HALF_PI);
    // These are the race camera's own members, so when m_fn_vUpdate changes to race mode the view
    // goes on from where the shot stood.
    m_fDistance = 40.0f + e * (15.0f - 40.0f);
    m_fPitch = 0.8f + e * (0.25f - 0.8f);
    m_fYaw = -HALF_PI - 0.2f;
    Scene_CPoint3 oPoint;
    Scene_CMatrix3 oFrame;
    if (!m_fn_bGetRoadPoint(fTarget, 0.5f, oPoint, &oFrame))
        return;
    m_oLookAt = fnRaised(oPoint, 1.0f);
    // Here the cosine of the pitch shortens the horizontal part, so the camera stays m_fDistance
    // from the road point at any pitch, unlike in m_fn_oRoomyPlace.
    const float fFlat = m_fDistance * std::cos(m_fPitch);
    m_oPosition = oPoint + oFrame * Scene_CPoint3(std::cos(m_fYaw) * fFlat, std::sin(m_fYaw) * fFlat, std::sin(m_fPitch) * m_fDistance);
}

// --- Sight tests --------------------------------------------------------------------------------

bool IRC2_CCameraManager::m_fn_bIsSightBlocked(const Scene_CPoint3& _roCamera, const Scene_CPoint3& _roTarget, float _fFrom,
                                               float _fTo) const
{
    // Samples the road every 2, keeping 0.5 off both ends. A sight line that does not cross the
    // road's width at a sample has left the road, as in a bend, and counts as blocked.
    for (float x = _fFrom + 0.5f; x < _fTo - 0.5f; x += 2.0f)
    {
        Scene_CPoint3 oLeft;
        Scene_CPoint3 oRight;
        m_fn_bGetRoadPoint(x, 0.0f, oLeft);
        m_fn_bGetRoadPoint(x, 1.0f, oRight);
        float t = 0.0f;
        if (!fnCrossInPlane(_roCamera, _roTarget, oLeft, oRight, t))
            return true;
        // The height of the sight line over the sample: from a camera at 10 to a target at 2, a
        // quarter of the way along, it is 8. Road higher than that, as on a crest, hides the
        // target.
        const float fSight = _roCamera.z - t * (_roCamera.z - _roTarget.z);
        if (oLeft.z > fSight)
            return true;
    }
    return false;
}

Scene_CPoint3 IRC2_CCameraManager::m_fn_oComputeRoadsideCamera(float _fPosition) const
{
    Scene_CPoint3 T;
    m_fn_bGetRoadPoint(_fPosition, 0.5f, T);
    T = fnRaised(T, 1.0f);
    auto fnCandidate = [this, &T](float _fAt, float _fLine) {
        Scene_CPoint3 oPoint;
        m_fn_bGetRoadPoint(_fAt, _fLine, oPoint);
        // At least 4 above the road where the camera stands and 3 above the aimed point, so on a
        // descent the camera does not end up lower than its target.
        oPoint.z = std::max(oPoint.z + 4.0f, T.z + 3.0f);
        return oPoint;
    };
    const float afLines[2] = {0.2f, 0.8f};
    float afReach[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        // The reach if no step is blocked. Otherwise it is one less than the first blocked step:
        // blocked at 12 gives 11. Steps begin at 6, so the camera stands at least 5 beyond the
        // target.
        afReach[i] = _fPosition + 29.0f;
        for (int k = 6; k <= 30; ++k)
        {
            const float y = _fPosition + static_cast<float>(k);
            if (m_fn_bIsSightBlocked(fnCandidate(y, afLines[i]), T, _fPosition, y))
            {
                afReach[i] = y - 1.0f;
                break;
            }
        }
    }
    int iSide = afReach[0] > afReach[1] ? 0 : 1;
    // On a tie the parity of the position picks the side, which varies from camera to camera but
    // is the same each time the stage is loaded.
    if (afReach[0] == afReach[1])
        iSide = static_cast<int>(afReach[0]) % 2 == 0 ? 0 : 1;
    return fnCandidate(afReach[iSide], afLines[iSide]);
}

void IRC2_CCameraManager::m_fn_vComputeFinishCamera()
{
    const float L = m_fn_fGetFinishLine();
    const float afLines[2] = {0.2f, 0.8f};
    float afReach[2] = {};
    Scene_CPoint3 aoCamera[2];
    for (int i = 0; i < 2; ++i)
    {
        m_fn_bGetRoadPoint(L + 20.0f, afLines[i], aoCamera[i]);
        aoCamera[i] = fnRaised(aoCamera[i], 4.0f);
        // The farthest point assumed visible when no step back is blocked. With the line at 5000
        // and the first blocked step at 120, the reach is 4880 + 1 = 4881.
        afReach[i] = L - 299.0f;
        for (int k = 6; k <= 300; ++k)
        {
            const float y = L - static_cast<float>(k);
            Scene_CPoint3 oTarget;
            m_fn_bGetRoadPoint(y, 0.5f, oTarget);
            if (m_fn_bIsSightBlocked(aoCamera[i], fnRaised(oTarget, 1.0f), y, L))
            {
                afReach[i] = y + 1.0f;
                break;
            }
        }
    }
    // The side that sees farther back.
    int iSide = afReach[0] < afReach[1] ? 0 : 1;
    if (afReach[0] == afReach[1])
        iSide = static_cast<int>(L + 20.0f) % 2 == 0 ? 0 : 1;
    // Both results are kept for m_fn_vPlaceTelephoto, so they hold until m_fn_vInit runs again and
    // must come from the same side.
    m_fFinishVisibleFrom = afReach[iSide];
    m_oFinishPosition = aoCamera[iSide];
}
