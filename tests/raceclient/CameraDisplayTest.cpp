// The race camera drawn for real on SDL's offscreen driver (Mesa's software renderer): over a
// group of twenty riders, each shown by a flat marker on the road, the high preset looks at the
// followed rider's marker in the middle of the frame, and a drag rectangle drawn around the five
// riders of the user team that lead the group selects exactly them; and each of the four presets
// over a bunch of rider-sized boxes between two walls stands a rider's length from every polygon
// and shows the riders, as does a press motorbike's camera standing among the bunch at the start;
// the finish cameras, on a road that runs on past the line, show the line and the riders
// crossing it. The frames are kept as pictures in the build folder.
#include "RaceDisplayBench.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"
#include "raceclient/cameras/CameraManager.h"
#include "raceclient/cameras/Selection.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/Cyclist.h"
#include "raceclient/riders/Peloton.h"
#include "raceclient/riders/Team.h"
#include "raceclient/world/World.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "stage/RaceSpline.h"
#include "stage/StageBuilder.h"
#include "stage/testkit/RacePath.h"
#include "support/GlTestWindow.h"
#include "support/PixelNear.h"
#include "support/SceneFrame.h"
#include "world/scenery/ShaderLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Scenes of flat-coloured quads along a race path, both faces of each drawn, and riders as boxes
// of a rider's size standing on the road, as the preset and finish camera tests draw them.
namespace camera_box_scenes {

// A rider's box: half his length along the road, half his width across, his height.
constexpr float s_fHalfLength = 0.9f;
constexpr float s_fHalfWidth = 0.3f;
constexpr float s_fHeight = 1.7f;

// A quad of the scene: its corners a, b, c and b + c - a, kept to measure distances to it.
struct SQuad
{
    std::array<Scene_CPoint3, 4> m_aoCorners;
};

class CBoxScene
{
public:
    explicit CBoxScene(const CRaceSpline& _roSpline) : m_roSpline(_roSpline), m_spRoot(new Scene_CNode) {}

    Scene_CNode* m_fn_poGetRoot() const { return m_spRoot.get(); }

    // A point of the road: _fAcross 0 on its left edge, 1 on its right.
    Scene_CPoint3 m_fn_oRoadPoint(float _fPosition, float _fAcross) const
    {
        Scene_CPoint3 oRight;
        Scene_CPoint3 oLeft;
        m_roSpline.fnGetBorders(_fPosition, &oRight, &oLeft, false);
        return oLeft + (oRight - oLeft) * _fAcross;
    }

    // The quad a, b, c, b + c - a in a colour.
    SQuad m_fn_oQuad(const std::string& _strName, const Scene_CPoint3& a, const Scene_CPoint3& b, const Scene_CPoint3& c,
                     std::uint32_t _uiColour)
    {
        const Scene_CPoint3 d = b + c - a;
        m_spRoot->AttachChild(fnEmissiveQuad(_strName, {{a, b, c, d}}, fnColourOfRgb(_uiColour)).get());
        m_spRoot->AttachChild(fnEmissiveQuad(_strName, {{a, c, b, d}}, fnColourOfRgb(_uiColour)).get());
        return SQuad{{a, b, c, d}};
    }

    // A rider's box on the road at his place, along the road there: its four sides and its top.
    std::vector<SQuad> m_fn_aoRider(float _fPosition, float _fAcross, std::uint32_t _uiColour)
    {
        const Scene_CPoint3 oFoot = m_fn_oRoadPoint(_fPosition, _fAcross);
        Scene_CPoint3 oAlong = m_fn_oRoadPoint(_fPosition + 1.0f, _fAcross) - m_fn_oRoadPoint(_fPosition - 1.0f, _fAcross);
        oAlong.z = 0.0f;
        oAlong.Unitize();
        const Scene_CPoint3 oAcross(-oAlong.y, oAlong.x, 0.0f);
        const Scene_CPoint3 oUp(0.0f, 0.0f, s_fHeight);
        const Scene_CPoint3 L = oAlong * s_fHalfLength;
        const Scene_CPoint3 W = oAcross * s_fHalfWidth;
        const Scene_CPoint3 oBack = oFoot - L - W;
        return {m_fn_oQuad("rider", oBack, oFoot + L - W, oBack + oUp, _uiColour),
                m_fn_oQuad("rider", oFoot - L + W, oFoot + L + W, oFoot - L + W + oUp, _uiColour),
                m_fn_oQuad("rider", oBack, oFoot - L + W, oBack + oUp, _uiColour),
                m_fn_oQuad("rider", oFoot + L - W, oFoot + L + W, oFoot + L - W + oUp, _uiColour),
                m_fn_oQuad("rider", oBack + oUp, oFoot + L - W + oUp, oFoot - L + W + oUp, _uiColour)};
    }

    // The scene made ready to draw.
    void m_fn_vUpdate()
    {
        m_spRoot->Update();
        m_spRoot->UpdateProperties();
    }

private:
    const CRaceSpline& m_roSpline;
    Scene_TPointer<Scene_CNode> m_spRoot;
};

} // namespace camera_box_scenes

namespace camera_display {

constexpr int s_iWidth = 1280; // pixels: an intended literal
constexpr int s_iHeight = 720;
constexpr std::uint32_t s_uiGround = 0x1e6620;
constexpr std::uint32_t s_uiRoad = 0x505050;
constexpr std::uint32_t s_uiFollowed = 0xd01010;
constexpr std::uint32_t s_uiUserTeam = 0xe0e020;
constexpr std::uint32_t s_uiUserTeamBehind = 0xe08020;
constexpr std::uint32_t s_uiOthers = 0x2040d0;
constexpr float s_fMarkerHalf = 0.4f;

struct SRider
{
    float m_fPosition;
    float m_fLine;
    std::uint32_t m_uiColour;
};

TEST(RaceCameraDisplay, TheHighPresetShowsTheFollowedRiderAndARectangleSelectsTheRidersDrawnInIt)
{
    CRaceDisplayBench oBench;
    ASSERT_TRUE(oBench.m_fn_oOpen("RaceCameraTest", s_iWidth, s_iHeight));
    Plat_CGlGpuDevice& roDevice = oBench.m_fn_roGetDevice();
    {
        Render_CRenderer& oRenderer = oBench.m_fn_roGetRenderer();
        const CRaceSpline& oSpline = oBench.m_fn_roGetSpline();
        const auto fnRoadPoint = [&oSpline](float _fPosition, float _fLine) {
            Scene_CPoint3 oRight;
            Scene_CPoint3 oLeft;
            oSpline.fnGetBorders(_fPosition, &oRight, &oLeft, true);
            return oLeft + (oRight - oLeft) * _fLine;
        };

        // Five riders of the user team abreast at the head, then fifteen in rows of three, three
        // of them of the user team too; the followed rider in the middle of the group.
        std::vector<SRider> vecRiders;
        for (int i = 0; i < 5; ++i)
            vecRiders.push_back({310.0f, 0.1f + 0.2f * static_cast<float>(i), s_uiUserTeam});
        for (int i = 0; i < 15; ++i)
            vecRiders.push_back({302.0f - 3.0f * static_cast<float>(i / 3), 0.25f + 0.25f * static_cast<float>(i % 3), s_uiOthers});
        const int iFollowed = 12;
        vecRiders[static_cast<std::size_t>(iFollowed)].m_uiColour = s_uiFollowed;
        for (int i : {6, 10, 17})
            vecRiders[static_cast<std::size_t>(i)].m_uiColour = s_uiUserTeamBehind;

        std::vector<std::unique_ptr<IRC2_CCyclist>> vecCyclists;
        std::vector<IRC2_CCyclist*> apoUserTeam;
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode;
        spRoot->AttachChild(
            fnEmissiveQuad("ground", {{{-5000, -5000, -0.05f}, {5000, -5000, -0.05f}, {-5000, 5000, -0.05f}, {5000, 5000, -0.05f}}},
                           fnColourOfRgb(s_uiGround)).get());
        spRoot->AttachChild(fnEmissiveQuad("road", {{fnRoadPoint(250.0f, 1.0f), fnRoadPoint(350.0f, 1.0f), fnRoadPoint(250.0f, 0.0f),
                                                     fnRoadPoint(350.0f, 0.0f)}},
                                           fnColourOfRgb(s_uiRoad)).get());
        for (std::size_t i = 0; i < vecRiders.size(); ++i)
        {
            const SRider& roRider = vecRiders[i];
            vecCyclists.push_back(std::make_unique<IRC2_CCyclist>(false, 100 + static_cast<int>(i), static_cast<int>(i), 5000.0f));
            vecCyclists.back()->m_fn_vSetDisplayed(eSplineActorValue_Position, roRider.m_fPosition);
            vecCyclists.back()->m_fn_vSetDisplayed(eSplineActorValue_Line, roRider.m_fLine);
            if (roRider.m_uiColour == s_uiUserTeam || roRider.m_uiColour == s_uiUserTeamBehind)
                apoUserTeam.push_back(vecCyclists.back().get());
            const Scene_CPoint3 oCentre = fnRoadPoint(roRider.m_fPosition, roRider.m_fLine) + Scene_CPoint3(0.0f, 0.0f, 0.1f);
            const float h = s_fMarkerHalf;
            spRoot->AttachChild(fnEmissiveQuad("marker",
                                               {{oCentre + Scene_CPoint3(-h, -h, 0.0f), oCentre + Scene_CPoint3(h, -h, 0.0f),
                                                 oCentre + Scene_CPoint3(-h, h, 0.0f), oCentre + Scene_CPoint3(h, h, 0.0f)}},
                                               fnColourOfRgb(roRider.m_uiColour))
                                    .get());
        }
        spRoot->Update();
        spRoot->UpdateProperties();

        // The race camera on the followed rider with preset 1.
        // The viewport camera's far distance is the one the race cameras keep.
        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera;
        Scene_CFrustum oFar;
        oFar.m_fFar = 3000.0f;
        spCamera->SetViewFrustum(oFar);
        IRC2_CCameraManager oCameras;
        oCameras.m_fn_vSetSources(&oSpline, nullptr, nullptr);
        oCameras.m_fn_vInit(spCamera.get(), spRoot.get(), {}, {});
        oCameras.m_fn_vSetFollowedCyclist(vecCyclists[static_cast<std::size_t>(iFollowed)].get());
        oCameras.m_fn_iNextRaceCameraPreset();
        ASSERT_EQ(oCameras.m_fn_iNextRaceCameraPreset(), 1);
        oCameras.m_fn_vUpdate(0.1f);
        EXPECT_EQ(spCamera->GetViewFrustum(), oCameras.m_fn_roGetBaseFrustum());
        EXPECT_EQ(spCamera->GetViewFrustum().m_fFar, 3000.0f);

        const std::vector<std::uint32_t> vecFrame = fnDrawScenesFrame(oRenderer, roDevice, {spRoot.get()}, *spCamera, s_iWidth,
                                                                      s_iHeight, VZV_SCREENSHOT_DIR, "RaceCameraHighPreset.tga");
        const auto fnAt = [&vecFrame](int _iX, int _iRowFromBottom) {
            const int x = std::clamp(_iX, 0, s_iWidth - 1);
            const int y = std::clamp(_iRowFromBottom, 0, s_iHeight - 1);
            return vecFrame[static_cast<std::size_t>(y * s_iWidth + x)] & 0xFFFFFFu;
        };

        // The followed rider's marker is drawn where the camera projects its centre, within 2 px.
        const SRider& roFollowed = vecRiders[static_cast<std::size_t>(iFollowed)];
        float fX = 0.0f;
        float fY = 0.0f;
        ASSERT_TRUE(spCamera->WorldPtToScreenPt(fnRoadPoint(roFollowed.m_fPosition, roFollowed.m_fLine), fX, fY));
        const int iX = static_cast<int>(fX * s_iWidth);
        const int iY = static_cast<int>(fY * s_iHeight);
        for (int iDX : {-2, 0, 2})
            for (int iDY : {-2, 0, 2})
                EXPECT_TRUE(fnPixelNear(fnAt(iX + iDX, iY + iDY), s_uiFollowed, 4)) << std::hex << fnAt(iX + iDX, iY + iDY);
        // The camera looks at the point 1 m over him: the middle of the frame, just above him.
        EXPECT_NEAR(fX, 0.5f, 0.05f);
        EXPECT_GT(iY, s_iHeight / 2 - 60);
        EXPECT_LT(iY, s_iHeight / 2);

        // The drag rectangle around the yellow riders drawn in the frame (window pixels from the
        // top left).
        int iLeft = s_iWidth;
        int iRight = -1;
        int iTop = s_iHeight;
        int iBottom = -1;
        for (int y = 0; y < s_iHeight; ++y)
            for (int x = 0; x < s_iWidth; ++x)
                if (fnPixelNear(fnAt(x, y), s_uiUserTeam, 4))
                {
                    iLeft = std::min(iLeft, x);
                    iRight = std::max(iRight, x);
                    iTop = std::min(iTop, s_iHeight - 1 - y);
                    iBottom = std::max(iBottom, s_iHeight - 1 - y);
                }
        ASSERT_GE(iRight, iLeft) << "the leading riders are drawn";
        std::set<IRC2_CCyclist*> setSelection;
        IRC2_fn_vSelectCyclistsInWindow(*spCamera, oSpline, apoUserTeam, iLeft - 1, iTop - 1, iRight + 1, iBottom + 1, s_iWidth,
                                        s_iHeight, setSelection);
        std::set<IRC2_CCyclist*> setExpected;
        for (int i = 0; i < 5; ++i)
            setExpected.insert(vecCyclists[static_cast<std::size_t>(i)].get());
        EXPECT_EQ(setSelection, setExpected);
        EXPECT_EQ(apoUserTeam.size(), 8u);

        TQ_ShaderLib_Release();
        StageBuilder_Release();
    }
    Basic_fnSetAssertMode(Assert_eMode_Log);
    IRC2_fnGetClientContext().m_fn_vReset();
}

} // namespace camera_display

namespace camera_presets_display {

constexpr int s_iWidth = 640;
constexpr int s_iHeight = 360;
constexpr std::uint32_t s_uiGround = 0x1e6620;
constexpr std::uint32_t s_uiRoad = 0x505050;
constexpr std::uint32_t s_uiWall = 0xc0a080;
constexpr std::uint32_t s_uiFollowed = 0xd01010;
constexpr std::uint32_t s_uiOthers = 0x2040d0;
using camera_box_scenes::CBoxScene;
using camera_box_scenes::SQuad;
constexpr float s_fRiderLength = 2.0f * camera_box_scenes::s_fHalfLength;

// The distance from a point to a quad, measured over a grid of its points 4 cm apart at most
// (a square of the grid is nearer than 3 cm to every point of it).
float fnDistanceToQuad(const Scene_CPoint3& _roPoint, const SQuad& _roQuad)
{
    const Scene_CPoint3& a = _roQuad.m_aoCorners[0];
    const Scene_CPoint3 u = _roQuad.m_aoCorners[1] - a;
    const Scene_CPoint3 v = _roQuad.m_aoCorners[2] - a;
    const int iU = std::max(1, static_cast<int>(std::ceil(u.Length() / 0.04f)));
    const int iV = std::max(1, static_cast<int>(std::ceil(v.Length() / 0.04f)));
    float fNearest = 1e30f;
    for (int i = 0; i <= iU; ++i)
        for (int j = 0; j <= iV; ++j)
        {
            const Scene_CPoint3 p = a + u * (static_cast<float>(i) / static_cast<float>(iU)) + v * (static_cast<float>(j) / static_cast<float>(iV));
            fNearest = std::min(fNearest, (p - _roPoint).Length());
        }
    return fNearest;
}

// The ground, the road, walls of 6 m along both road sides 1.5 m beyond them, in panels of 5 m,
// and six rows of five riders 2.5 m apart from 310 back (the followed one, in a colour of his own,
// at an index): the riders in the peloton, the walls' and riders' quads kept; the ground's height.
float fnBuildBunchBetweenWalls(CBoxScene& _roScene, IRC2_CPeloton& _roPeloton, int _iFollowed, std::vector<SQuad>* _pvecUpright)
{
    const float fGround = _roScene.m_fn_oRoadPoint(300.0f, 0.5f).z;
    _roScene.m_fn_oQuad("ground", {-5000, -5000, fGround - 0.05f}, {5000, -5000, fGround - 0.05f}, {-5000, 5000, fGround - 0.05f},
                        s_uiGround);
    _roScene.m_fn_oQuad("road", _roScene.m_fn_oRoadPoint(200.0f, 1.0f), _roScene.m_fn_oRoadPoint(400.0f, 1.0f),
                        _roScene.m_fn_oRoadPoint(200.0f, 0.0f), s_uiRoad);
    for (float fAt = 200.0f; fAt < 400.0f; fAt += 5.0f)
        for (const float fSide : {-1.0f, 1.0f})
        {
            const auto fnWallFoot = [&](float _fPosition) {
                const Scene_CPoint3 oLeft = _roScene.m_fn_oRoadPoint(_fPosition, 0.0f);
                const Scene_CPoint3 oRight = _roScene.m_fn_oRoadPoint(_fPosition, 1.0f);
                Scene_CPoint3 oOut = fSide < 0.0f ? oLeft - oRight : oRight - oLeft;
                oOut.Unitize();
                return (fSide < 0.0f ? oLeft : oRight) + oOut * 1.5f;
            };
            const Scene_CPoint3 a = fnWallFoot(fAt);
            _pvecUpright->push_back(_roScene.m_fn_oQuad("wall", a, fnWallFoot(fAt + 5.0f), a + Scene_CPoint3(0.0f, 0.0f, 6.0f), s_uiWall));
        }
    for (int i = 0; i < 30; ++i)
    {
        const float fPosition = 310.0f - 2.5f * static_cast<float>(i / 5);
        const float fLine = 0.1f + 0.2f * static_cast<float>(i % 5);
        _roPeloton.m_fn_roGetCyclists().push_back(std::make_unique<IRC2_CCyclist>(false, 100 + i, i, 5000.0f));
        IRC2_CCyclist* poCyclist = _roPeloton.m_fn_poGetCyclist(i);
        poCyclist->m_fn_vSetDisplayed(eSplineActorValue_Position, fPosition);
        poCyclist->m_fn_vSetDisplayed(eSplineActorValue_Line, fLine);
        for (const SQuad& roSide : _roScene.m_fn_aoRider(fPosition, fLine, i == _iFollowed ? s_uiFollowed : s_uiOthers))
            _pvecUpright->push_back(roSide);
    }
    _roScene.m_fn_vUpdate();
    return fGround;
}

// The nearest polygon to an eye: the road and the ground flat below it, the quads kept upright.
float fnNearestPolygon(const Scene_CPoint3& _roEye, float _fGround, const std::vector<SQuad>& _roUpright)
{
    float fNearest = _roEye.z - _fGround;
    for (const SQuad& roQuad : _roUpright)
        fNearest = std::min(fNearest, fnDistanceToQuad(_roEye, roQuad));
    return fNearest;
}

// The pixels of a frame near the followed rider's colour and near the others'.
std::pair<std::size_t, std::size_t> fnRiderPixels(const std::vector<std::uint32_t>& _roFrame)
{
    std::size_t uiFollowed = 0;
    std::size_t uiOthers = 0;
    for (const std::uint32_t uiPixel : _roFrame)
    {
        uiFollowed += fnPixelNear(uiPixel & 0xFFFFFFu, s_uiFollowed, 4) ? 1u : 0u;
        uiOthers += fnPixelNear(uiPixel & 0xFFFFFFu, s_uiOthers, 4) ? 1u : 0u;
    }
    return {uiFollowed, uiOthers};
}

// Over a bunch of thirty riders, boxes of a rider's size in rows of five across the road, walls
// of 6 m along both road sides 1.5 m beyond them, each of the four race-camera presets on the
// rider in the bunch's middle stands a rider's length or more from every polygon (the road and
// the ground below, the riders, the walls), shows the followed rider and the others, and each
// frame differs from the others'. The frames are kept as pictures in the build folder.
TEST(RaceCameraDisplay, EachPresetShowsTheBunchFromARidersLengthAwayFromEveryPolygon)
{
    CRaceDisplayBench oBench;
    ASSERT_TRUE(oBench.m_fn_oOpen("RaceCameraPresetsTest", s_iWidth, s_iHeight));
    Plat_CGlGpuDevice& roDevice = oBench.m_fn_roGetDevice();
    {
        Render_CRenderer& oRenderer = oBench.m_fn_roGetRenderer();
        const CRaceSpline& oSpline = oBench.m_fn_roGetSpline();
        CBoxScene oScene(oSpline);
        std::vector<SQuad> vecUpright;
        IRC2_CPeloton oPeloton;
        constexpr int iFollowed = 12;
        const float fGround = fnBuildBunchBetweenWalls(oScene, oPeloton, iFollowed, &vecUpright);
        Scene_CNode* const poRoot = oScene.m_fn_poGetRoot();

        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera;
        Scene_CFrustum oFar;
        oFar.m_fFar = 3000.0f;
        spCamera->SetViewFrustum(oFar);
        IRC2_CCameraManager oCameras;
        oCameras.m_fn_vSetSources(&oSpline, &oPeloton, nullptr);
        oCameras.m_fn_vInit(spCamera.get(), poRoot, {}, {});
        oCameras.m_fn_vSetFollowedCyclist(oPeloton.m_fn_poGetCyclist(iFollowed));

        std::vector<std::vector<std::uint32_t>> vecFrames;
        for (int iPreset = 0; iPreset < IRC2_CCameraManager::s_iNumRacePresets; ++iPreset)
        {
            ASSERT_EQ(oCameras.m_fn_iNextRaceCameraPreset(), iPreset);
            oCameras.m_fn_vUpdate(0.1f);
            const Scene_CPoint3 oEye = spCamera->GetWorldTranslate();
            const float fNearest = fnNearestPolygon(oEye, fGround, vecUpright);
            EXPECT_GE(fNearest, s_fRiderLength - 0.03f) << "preset " << iPreset << " at " << oEye.x << " " << oEye.y << " " << oEye.z;

            vecFrames.push_back(fnDrawScenesFrame(oRenderer, roDevice, {poRoot}, *spCamera, s_iWidth, s_iHeight, VZV_SCREENSHOT_DIR,
                                                  "RaceCameraPreset" + std::to_string(iPreset) + ".tga"));
            const auto [uiFollowed, uiOthers] = fnRiderPixels(vecFrames.back());
            EXPECT_GT(uiFollowed, 40u) << "preset " << iPreset;
            EXPECT_GT(uiOthers, 400u) << "preset " << iPreset;
        }
        // Four views, none the same as another.
        for (std::size_t i = 0; i < vecFrames.size(); ++i)
            for (std::size_t j = i + 1; j < vecFrames.size(); ++j)
            {
                std::size_t uiDiffer = 0;
                for (std::size_t k = 0; k < vecFrames[i].size(); ++k)
                    uiDiffer += (vecFrames[i][k] & 0xFFFFFFu) != (vecFrames[j][k] & 0xFFFFFFu) ? 1u : 0u;
                EXPECT_GT(uiDiffer * 5, vecFrames[i].size()) << "presets " << i << " and " << j;
            }

        TQ_ShaderLib_Release();
        StageBuilder_Release();
    }
    Basic_fnSetAssertMode(Assert_eMode_Log);
    IRC2_fnGetClientContext().m_fn_vReset();
}

// At a race's start the motorbike that rides behind the peloton stands among its back rows (the
// race places it 6 m behind the last rider, never before the 10th metre): its camera films the
// bunch from a rider's length or more from every polygon, and its frame shows the riders, whatever
// zoom it draws.
TEST(RaceCameraDisplay, AMotorbikeAmongTheBunchFilmsItFromOutside)
{
    CRaceDisplayBench oBench;
    ASSERT_TRUE(oBench.m_fn_oOpen("RaceCameraMotorbikeTest", s_iWidth, s_iHeight));
    Plat_CGlGpuDevice& roDevice = oBench.m_fn_roGetDevice();
    {
        Render_CRenderer& oRenderer = oBench.m_fn_roGetRenderer();
        const CRaceSpline& oSpline = oBench.m_fn_roGetSpline();
        CBoxScene oScene(oSpline);
        std::vector<SQuad> vecUpright;
        IRC2_CPeloton oPeloton;
        constexpr int iFollowed = 12;
        const float fGround = fnBuildBunchBetweenWalls(oScene, oPeloton, iFollowed, &vecUpright);
        oPeloton.m_fn_vOrderByPosition();
        std::vector<std::unique_ptr<IRC2_CTeam>> vecTeams;
        oPeloton.m_fn_vFormGroups(&oSpline, vecTeams);
        Scene_CNode* const poRoot = oScene.m_fn_poGetRoot();

        // The vehicles are placed on the race's own path.
        IRC2_fnGetClientContext().m_poCurrentRaceSpline = &oSpline;
        IRC2_CWorld oWorld(7, 1);
        constexpr int iMotorbike = 2;
        IRC2_CVehicle& roBike = oWorld.m_fn_roGetVehicle(iMotorbike);
        ASSERT_EQ(roBike.m_fn_iGetVehicleKind(), IRC2_CVehicle::eKind_PressMotorbike);
        // Between the fourth and the fifth rows, between two riders of them.
        roBike.m_fn_vSetDisplayed(eSplineActorValue_Position, 301.25f);
        roBike.m_fn_vSetDisplayed(eSplineActorValue_Line, 0.4f);

        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera;
        Scene_CFrustum oFar;
        oFar.m_fFar = 3000.0f;
        spCamera->SetViewFrustum(oFar);
        IRC2_CCameraManager oCameras;
        oCameras.m_fn_vSetSources(&oSpline, &oPeloton, &oWorld);
        oCameras.m_fn_vInit(spCamera.get(), poRoot, {}, {});
        oCameras.m_fn_vSetFollowedCyclist(oPeloton.m_fn_poGetCyclist(iFollowed));
        // Each of the zooms the motorbike camera draws (5, 3, 1), chosen again until each came.
        Basic_fnSRand(1);
        std::set<int> setZooms;
        for (int iTry = 0; iTry < 40 && setZooms.size() < 3; ++iTry)
        {
            oCameras.m_fn_vSetMotoCamera(iMotorbike);
            ASSERT_EQ(oCameras.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeMotorbike);
            const float fZoom = oCameras.m_fn_fGetZoom();
            if (!setZooms.insert(static_cast<int>(fZoom)).second)
                continue;
            oCameras.m_fn_vUpdate(0.1f);
            const Scene_CPoint3 oEye = spCamera->GetWorldTranslate();
            EXPECT_GE(fnNearestPolygon(oEye, fGround, vecUpright), s_fRiderLength - 0.03f)
                << "zoom " << fZoom << " at " << oEye.x << " " << oEye.y << " " << oEye.z;
            const std::vector<std::uint32_t> vecFrame = fnDrawScenesFrame(
                oRenderer, roDevice, {poRoot}, *spCamera, s_iWidth, s_iHeight, VZV_SCREENSHOT_DIR,
                "RaceCameraMotorbikeAtTheStart" + std::to_string(static_cast<int>(fZoom)) + ".tga");
            EXPECT_GT(fnRiderPixels(vecFrame).second, 400u) << "zoom " << fZoom;
        }
        EXPECT_EQ(setZooms.size(), 3u);

        TQ_ShaderLib_Release();
        StageBuilder_Release();
    }
    Basic_fnSetAssertMode(Assert_eMode_Log);
    IRC2_fnGetClientContext().m_fn_vReset();
}

} // namespace camera_presets_display

namespace finish_camera_display {

constexpr int s_iWidth = 640;
constexpr int s_iHeight = 360;
constexpr std::uint32_t s_uiGround = 0x1e6620;
constexpr std::uint32_t s_uiRoad = 0x505050;
constexpr std::uint32_t s_uiLine = 0xf0f0f0;
constexpr std::uint32_t s_uiCrossing = 0xd01010;
constexpr std::uint32_t s_uiBehind = 0x2040d0;

// On a road that runs 500 on past the finish line, three riders crossing the line and a bunch of
// ten 30 behind: the finish telephoto and the view across the finish each show the white line
// and the riders crossing it.
TEST(RaceCameraDisplay, TheFinishCamerasSeeTheLineAsTheRidersCrossIt)
{
    CRaceDisplayBench oBench;
    ASSERT_TRUE(oBench.m_fn_oOpen("RaceFinishCameraTest", s_iWidth, s_iHeight, {0.0f, 0.0f, 0.0f, 1.0f}, 1500.0f));
    Plat_CGlGpuDevice& roDevice = oBench.m_fn_roGetDevice();
    {
        Render_CRenderer& oRenderer = oBench.m_fn_roGetRenderer();
        const CRaceSpline& oSpline = oBench.m_fn_roGetSpline();
        ASSERT_GT(oSpline.fnGetLength(), 1400.0f);
        const float fLine = oSpline.fnGetSprintDistances().back();
        ASSERT_NEAR(fLine, 1000.0f, 5.0f);
        camera_box_scenes::CBoxScene oScene(oSpline);
        const float fGround = oScene.m_fn_oRoadPoint(fLine, 0.5f).z;
        oScene.m_fn_oQuad("ground", {-5000, -5000, fGround - 0.05f}, {5000, -5000, fGround - 0.05f}, {-5000, 5000, fGround - 0.05f},
                          s_uiGround);
        oScene.m_fn_oQuad("road", oScene.m_fn_oRoadPoint(700.0f, 1.0f), oScene.m_fn_oRoadPoint(1500.0f, 1.0f),
                          oScene.m_fn_oRoadPoint(700.0f, 0.0f), s_uiRoad);
        // The line: a white band across the road, just over it.
        const Scene_CPoint3 oLift(0.0f, 0.0f, 0.02f);
        oScene.m_fn_oQuad("line", oScene.m_fn_oRoadPoint(fLine - 0.4f, 0.0f) + oLift, oScene.m_fn_oRoadPoint(fLine + 0.4f, 0.0f) + oLift,
                          oScene.m_fn_oRoadPoint(fLine - 0.4f, 1.0f) + oLift, s_uiLine);

        IRC2_CPeloton oPeloton;
        const auto fnRider = [&](float _fPosition, float _fAcross, std::uint32_t _uiColour) {
            const int i = oPeloton.m_fn_iGetNumCyclists();
            oPeloton.m_fn_roGetCyclists().push_back(std::make_unique<IRC2_CCyclist>(false, 100 + i, i, 5000.0f));
            IRC2_CCyclist* poCyclist = oPeloton.m_fn_poGetCyclist(i);
            poCyclist->m_fn_vSetDisplayed(eSplineActorValue_Position, _fPosition);
            poCyclist->m_fn_vSetDisplayed(eSplineActorValue_Line, _fAcross);
            oScene.m_fn_aoRider(_fPosition, _fAcross, _uiColour);
        };
        fnRider(fLine + 0.5f, 0.3f, s_uiCrossing);
        fnRider(fLine - 0.5f, 0.5f, s_uiCrossing);
        fnRider(fLine - 1.5f, 0.7f, s_uiCrossing);
        for (int i = 0; i < 10; ++i)
            fnRider(fLine - 30.0f - 2.5f * static_cast<float>(i / 5), 0.1f + 0.2f * static_cast<float>(i % 5), s_uiBehind);
        oPeloton.m_fn_vOrderByPosition();
        oScene.m_fn_vUpdate();
        Scene_CNode* const poRoot = oScene.m_fn_poGetRoot();

        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera;
        Scene_CFrustum oFar;
        oFar.m_fFar = 3000.0f;
        spCamera->SetViewFrustum(oFar);
        IRC2_CCameraManager oCameras;
        oCameras.m_fn_vSetSources(&oSpline, &oPeloton, nullptr);
        oCameras.m_fn_vInit(spCamera.get(), poRoot, {}, {});
        oCameras.m_fn_vSetFollowedCyclist(oPeloton.m_fn_poGetCyclist(0));
        struct SView
        {
            const char* m_szName;
            int m_iMode;
        };
        for (const SView& roView : {SView{"FinishTelephoto", IRC2_CCameraManager::s_iModeTelephoto},
                                     SView{"AcrossTheFinish", IRC2_CCameraManager::s_iModeAcrossFinish}})
        {
            oCameras.m_fn_vSetMode(roView.m_iMode);
            oCameras.m_fn_vUpdate(0.1f);
            const std::vector<std::uint32_t> vecFrame = fnDrawScenesFrame(oRenderer, roDevice, {poRoot}, *spCamera, s_iWidth, s_iHeight,
                                                                          VZV_SCREENSHOT_DIR, std::string("RaceCamera") + roView.m_szName + ".tga");
            std::size_t uiLine = 0;
            std::size_t uiCrossing = 0;
            for (const std::uint32_t uiPixel : vecFrame)
            {
                uiLine += fnPixelNear(uiPixel & 0xFFFFFFu, s_uiLine, 4) ? 1u : 0u;
                uiCrossing += fnPixelNear(uiPixel & 0xFFFFFFu, s_uiCrossing, 4) ? 1u : 0u;
            }
            EXPECT_GT(uiLine, 200u) << roView.m_szName;
            EXPECT_GT(uiCrossing, 400u) << roView.m_szName;
        }

        TQ_ShaderLib_Release();
        StageBuilder_Release();
    }
    Basic_fnSetAssertMode(Assert_eMode_Log);
    IRC2_fnGetClientContext().m_fn_vReset();
}

} // namespace finish_camera_display
