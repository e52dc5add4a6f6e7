// A stage of the season (villages, a finish town and a roundabout crossing) built whole with
// every part on and drawn for real on SDL's offscreen driver at 1280 x 720, from 30 above the
// road 300 before the finish, with the camera handed to the build so that the sky stands: the
// scene fills the frame, the podium past the line shows, the road shows its asphalt and the
// town's walls are lit, none darker than a white wall under the sky's light alone, the border
// objects and spectators stand within 40 of the race path's centre line, and bad weather draws
// darker than good. The plain landscape a stage falls back to reaches the horizon every way.
// The frames are kept as pictures in the build folder.
#include "render/HardDriveCache.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "scene/Geometry.h"
#include "scene/GeometryData.h"
#include "scene/Light.h"
#include "scene/Pick.h"
#include "scene/SphericalHarmonics.h"
#include "stage/LightPreset.h"
#include "stage/Monument.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/StageServices.h"
#include "stage/route/RaceRoute.h"
#include "support/GlTestWindow.h"
#include "support/LogCapture.h"
#include "support/SceneFrame.h"
#include "support/ScratchFolder.h"
#include "world/landscape/Landscape.h"
#include "world/roadside/AudienceContext.h"
#include "world/scenery/BlocManager.h"
#include "world/scenery/BuiltStage.h"
#include "world/scenery/ShaderLib.h"
#include "world/stagebuild/PlainScene.h"
#include "world/stagebuild/StageBuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr int s_iWidth = 1280;
constexpr int s_iHeight = 720;
constexpr const char* s_szStage = "ladder_top_race133_stage_4.xml";
// The clear colour, which nothing of a stage is drawn in.
constexpr std::uint32_t s_uiClear = 0xff00ff;

// A camera whose view has the frame's shape, 1 to _fFar ahead.
Scene_TPointer<Scene_CCamera> fnFrameCamera(float _fFar)
{
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    Scene_CFrustum oFrustum;
    oFrustum.m_fLeft = -0.5f;
    oFrustum.m_fRight = 0.5f;
    oFrustum.m_fTop = 0.5f * s_iHeight / s_iWidth;
    oFrustum.m_fBottom = -oFrustum.m_fTop;
    oFrustum.m_fNear = 1.0f;
    oFrustum.m_fFar = _fFar;
    spCamera->SetViewFrustum(oFrustum);
    return spCamera;
}

class StageBuildDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oWindow.m_fn_oOpen("StageBuildTest", s_iWidth, s_iHeight));
        m_poRenderer = std::make_unique<Render_CRenderer>(m_oWindow.m_fn_roGetDevice());
        m_poRenderer->SetBackgroundColor({1.0f, 0.0f, 1.0f, 1.0f});
        const std::string strGame = std::string(VZV_GAME_DIR) + "/";
        ASSERT_TRUE(TQ_ShaderLib_Init(strGame));
        StageBuilder_SetDataPath(strGame);
        CBlocManager::InitResources((std::filesystem::current_path() / "cache").string(), std::filesystem::current_path().string());
    }
    void TearDown() override
    {
        StageBuilder_SetOptionsFile("");
        GFHardDriveCache_fnDelete();
        AudienceContext_fnReset();
        TQ_ShaderLib_Release();
        StageBuilder_Release();
    }

    // The stage built in that weather and drawn; the frame (bottom row first).
    std::vector<std::uint32_t> m_fn_vecBuildAndDraw(const char* _szWeather, const std::string& _strShot, const std::string& _strStage = s_szStage)
    {
        std::ofstream("StageBuilder.xml")
            << "<StageBuilder><generate landscape=\"1\" border=\"1\" city=\"1\" sky=\"1\" forests=\"1\" isolated=\"1\" audience=\"3\" "
               "clouds=\"1\"/><debug no_cache=\"1\" weather=\""
            << _szWeather << "\"/></StageBuilder>";
        StageBuilder_SetOptionsFile((std::filesystem::current_path() / "StageBuilder.xml").string());
        Scene_TPointer<CStageData> spStage = new CStageData();
        const std::string strFile = std::string(VZV_GAME_DIR) + "/TQ_Stages/" + _strStage;
        EXPECT_FALSE(spStage->fnLoadXml(strFile.c_str())) << strFile;
        StageBuilder_SetCurrentStageFile(_strStage.c_str());
        spStage->fnSetWeather(_szWeather);

        m_spCamera = fnFrameCamera(20000.0f);
        m_spRoot = new Scene_CNode();
        m_spRoot->SetName("root");
        World_fnBuildScene(*spStage, m_oBuilt, m_spRoot.get(), m_spCamera.get());
        EXPECT_TRUE(spStage->fnIsSceneBuilt());
        m_spStage = spStage;
        // The camera goes where the route the build laid out puts it; the sky follows it.
        EXPECT_TRUE(StageBuild_fnPlaceFinishCamera(*spStage, *m_spCamera));
        m_spRoot->Update(0.0f);
        return m_fn_vecDraw(_strShot);
    }
    std::vector<std::uint32_t> m_fn_vecDraw(const std::string& _strShot)
    {
        return fnDrawScenesFrame(*m_poRenderer, m_oWindow.m_fn_roGetDevice(), {m_spRoot.get()}, *m_spCamera, s_iWidth, s_iHeight,
                                 VZV_SCREENSHOT_DIR, _strShot);
    }

    GlTestWindow m_oWindow;
    std::unique_ptr<Render_CRenderer> m_poRenderer;
    Scene_TPointer<Scene_CCamera> m_spCamera;
    Scene_TPointer<Scene_CNode> m_spRoot;
    Scene_TPointer<CStageData> m_spStage;
    World_SBuiltStage m_oBuilt;
};

double fnMeanLevel(const std::vector<std::uint32_t>& _rvecFrame)
{
    double fSum = 0.0;
    for (const std::uint32_t uiPixel : _rvecFrame)
        fSum += ((uiPixel >> 16) & 0xFFu) + ((uiPixel >> 8) & 0xFFu) + (uiPixel & 0xFFu);
    return _rvecFrame.empty() ? 0.0 : fSum / (3.0 * static_cast<double>(_rvecFrame.size()));
}

// The pixels (bottom row first) a corridor of the race path covers on the screen: _fHalfWidth
// either side of its centre line, from below the road to _fHeight above it, made of one box a
// station; a box reaching nearer than 30 before the camera (below the view from the finish
// camera) is left out.
std::vector<bool> fnCorridorMask(const CStageData& _roStage, const Scene_CCamera& _roCamera, float _fHalfWidth, float _fHeight)
{
    std::vector<bool> vecMask(static_cast<std::size_t>(s_iWidth * s_iHeight), false);
    const std::vector<CSplineSample>& rvecPath = _roStage.fnGetSpline();
    for (std::size_t i = 0; i + 1 < rvecPath.size(); ++i)
    {
        std::vector<std::pair<float, float>> vecCorners;
        for (const std::size_t j : {i, i + 1})
        {
            const Scene_CPoint3 c = (rvecPath[j].m_oLeft + rvecPath[j].m_oRight) * 0.5f;
            Scene_CPoint3 a = rvecPath[j].m_oLeft - rvecPath[j].m_oRight;
            a.z = 0.0f;
            a.Unitize();
            for (const float fSide : {-_fHalfWidth, _fHalfWidth})
                for (const float fUp : {-2.0f, _fHeight})
                {
                    float fX = 0.0f;
                    float fY = 0.0f;
                    if (_roCamera.WorldPtToScreenPt(c + a * fSide + Scene_CPoint3(0.0f, 0.0f, fUp), fX, fY, 30.0f))
                        vecCorners.emplace_back(fX * s_iWidth, fY * s_iHeight);
                }
        }
        if (vecCorners.size() != 8)
            continue;
        // The box's outline on the screen: the convex hull of its corners (monotone chain).
        std::sort(vecCorners.begin(), vecCorners.end());
        const auto fnCross = [](const std::pair<float, float>& o, const std::pair<float, float>& a, const std::pair<float, float>& b) {
            return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
        };
        std::vector<std::pair<float, float>> vecHull(16);
        std::size_t k = 0;
        for (std::size_t n = 0; n < vecCorners.size(); ++n)
        {
            while (k >= 2 && fnCross(vecHull[k - 2], vecHull[k - 1], vecCorners[n]) <= 0.0f)
                --k;
            vecHull[k++] = vecCorners[n];
        }
        for (std::size_t n = vecCorners.size() - 1, t = k + 1; n-- > 0;)
        {
            while (k >= t && fnCross(vecHull[k - 2], vecHull[k - 1], vecCorners[n]) <= 0.0f)
                --k;
            vecHull[k++] = vecCorners[n];
        }
        vecHull.resize(k - 1);
        float fMinX = vecHull[0].first, fMaxX = fMinX, fMinY = vecHull[0].second, fMaxY = fMinY;
        for (const auto& roPoint : vecHull)
        {
            fMinX = std::min(fMinX, roPoint.first);
            fMaxX = std::max(fMaxX, roPoint.first);
            fMinY = std::min(fMinY, roPoint.second);
            fMaxY = std::max(fMaxY, roPoint.second);
        }
        const int iX0 = std::max(0, static_cast<int>(std::floor(fMinX)) - 1);
        const int iX1 = std::min(s_iWidth - 1, static_cast<int>(std::ceil(fMaxX)) + 1);
        const int iY0 = std::max(0, static_cast<int>(std::floor(fMinY)) - 1);
        const int iY1 = std::min(s_iHeight - 1, static_cast<int>(std::ceil(fMaxY)) + 1);
        for (int y = iY0; y <= iY1; ++y)
            for (int x = iX0; x <= iX1; ++x)
            {
                // A pixel is in when its centre is within a pixel of the outline's inside.
                const std::pair<float, float> oPixel(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                bool bInside = true;
                for (std::size_t n = 0; n < vecHull.size() && bInside; ++n)
                {
                    const auto& a = vecHull[n];
                    const auto& b = vecHull[(n + 1) % vecHull.size()];
                    const float fLength = std::hypot(b.first - a.first, b.second - a.second);
                    bInside = fLength == 0.0f || fnCross(a, b, oPixel) / fLength >= -1.5f;
                }
                if (bInside)
                    vecMask[static_cast<std::size_t>(y * s_iWidth + x)] = true;
            }
    }
    return vecMask;
}

} // namespace

TEST_F(StageBuildDisplay, TheFinishOfAStageFillsTheFrameAndBadWeatherIsDarker)
{
    LogCapture oLog;
    const std::vector<std::uint32_t> vecGood = m_fn_vecBuildAndDraw("good", "StageFinishGood.tga");
    ASSERT_EQ(vecGood.size(), static_cast<std::size_t>(s_iWidth * s_iHeight));
    std::size_t uiDrawn = 0;
    for (const std::uint32_t uiPixel : vecGood)
        uiDrawn += (uiPixel & 0xFFFFFFu) != s_uiClear ? 1u : 0u;
    // Sky above, ground and road below: hardly a pixel of the clear colour shows.
    EXPECT_GE(uiDrawn * 100, vecGood.size() * 95) << uiDrawn;

    // The podium stands past the line, in the frame of the finish's camera.
    Scene_CObject* poPodium = m_spRoot->GetObjectByName("IRC_podium");
    ASSERT_NE(poPodium, nullptr);
    float fX = 0.0f;
    float fY = 0.0f;
    ASSERT_TRUE(m_spCamera->WorldPtToScreenPt(poPodium->GetWorldBound().GetCenter(), fX, fY));
    EXPECT_TRUE(fX >= 0.0f && fX <= 1.0f && fY >= 0.0f && fY <= 1.0f) << fX << " " << fY;

    // The road before the camera shows its asphalt, not the grass of the ground beside it: its
    // middle (2 either side of the centre line) is grey where it shows.
    const std::vector<bool> vecRoad = fnCorridorMask(*m_spStage, *m_spCamera, 2.0f, 0.1f);
    std::size_t uiRoad = 0;
    std::size_t uiGrass = 0;
    for (std::size_t i = 0; i < vecGood.size(); ++i)
        if (vecRoad[i])
        {
            const int iR = static_cast<int>((vecGood[i] >> 16) & 0xFFu);
            const int iG = static_cast<int>((vecGood[i] >> 8) & 0xFFu);
            const int iB = static_cast<int>(vecGood[i] & 0xFFu);
            ++uiRoad;
            uiGrass += iG > iR + 25 && iG > iB + 25 ? 1u : 0u;
        }
    EXPECT_GT(uiRoad, 1000u);
    EXPECT_LT(uiGrass * 5, uiRoad) << uiGrass << " of " << uiRoad;

    // Without the sky, hardly anything of the clear colour shows along the road and its edges:
    // the road's pieces reach the ground on either side (a piece narrower than the road leaves a
    // strip open between its edge and the ground, through towns and fields alike, some 16 % of
    // this corridor), and the crossings cut the ground only under their two road pieces (a cut
    // straight from one piece's corner to the other's left the angle between a main road and its
    // side street open, about 1 %), and a town street's sidewalk runs from the crossing's piece on
    // (begun a few metres further in, it left a band open at the mouth, 0.3 %). The sidewalk
    // stands 0.15 above the road: without its kerb face and its end faces a glancing view saw
    // through that step in single pixels along the road's edges and across its ends (0.13 %);
    // standing only from the road up, it left a pixel open at a side street's mouth, where the
    // main road's edge and the street's kerb part by a few centimetres. Now none shows.
    ASSERT_NE(m_oBuilt.m_spSkyNode, nullptr);
    m_oBuilt.m_spSkyNode->SetAppCulled(true);
    const std::vector<std::uint32_t> vecWithoutSky = m_fn_vecDraw("StageFinishGoodWithoutSky.tga");
    m_oBuilt.m_spSkyNode->SetAppCulled(false);
    ASSERT_EQ(vecWithoutSky.size(), vecGood.size());
    const std::vector<bool> vecEdges = fnCorridorMask(*m_spStage, *m_spCamera, 5.5f, 0.1f);
    std::size_t uiEdges = 0;
    std::size_t uiOpen = 0;
    for (std::size_t i = 0; i < vecWithoutSky.size(); ++i)
        if (vecEdges[i])
        {
            ++uiEdges;
            uiOpen += (vecWithoutSky[i] & 0xFFFFFFu) == s_uiClear ? 1u : 0u;
        }
    EXPECT_GT(uiEdges, 1000u);
    EXPECT_EQ(uiOpen, 0u) << uiOpen << " of " << uiEdges << " pixels along the road are open";

    // The town's nearest building shows its walls lit once, not darkened by a second bake (which
    // left its walls in the shade below a tenth of their colour).
    const Scene_CObject* poNearest = nullptr;
    float fNearest = 0.0f;
    m_spRoot->Walk([&](Scene_CObject& _roObject) {
        if (_roObject.AsGeometry() != nullptr && _roObject.GetName().rfind("building", 0) == 0 &&
            _roObject.GetName().find("_walls") != std::string::npos)
        {
            float fBX = 0.0f;
            float fBY = 0.0f;
            const float fDistance = (_roObject.GetWorldBound().GetCenter() - m_spCamera->GetWorldTranslate()).Length();
            if (m_spCamera->WorldPtToScreenPt(_roObject.GetWorldBound().GetCenter(), fBX, fBY) && fBX > 0.02f && fBX < 0.98f &&
                fBY > 0.02f && fBY < 0.98f && (poNearest == nullptr || fDistance < fNearest))
            {
                poNearest = &_roObject;
                fNearest = fDistance;
            }
        }
        return true;
    });
    ASSERT_NE(poNearest, nullptr);
    ASSERT_TRUE(m_spCamera->WorldPtToScreenPt(poNearest->GetWorldBound().GetCenter(), fX, fY));
    const std::uint32_t uiWall = fnFramePixelAt(vecGood, s_iWidth, s_iHeight, fX, fY);
    EXPECT_GT((((uiWall >> 16) & 0xFFu) + ((uiWall >> 8) & 0xFFu) + (uiWall & 0xFFu)) / 3u, 30u)
        << poNearest->GetName() << " " << std::hex << uiWall;

    // No face of a house or a building (walls, gables, door, both sides of its roof), in the sun
    // or in the shade, shows darker than a white wall lit by the sky alone (the dome's
    // irradiance at each vertex's normal, a face turned down held to a wall facing its way):
    // the frame is drawn again with every such face's vertex colours at that light (the
    // reference) and at black (which finds their pixels), and their pixels of the first frame
    // are compared with the reference.
    {
        const LightSettings* poPreset = m_spStage->fnGetLightPreset();
        ASSERT_NE(poPreset, nullptr);
        const DomeLight* poDome = poPreset->GetDomeLight();
        ASSERT_NE(poDome, nullptr);
        struct SWall
        {
            Scene_CGeometryData* m_poData;
            std::vector<Scene_CColor> m_vecBaked;
            std::vector<Scene_CColor> m_vecSkyLit;
        };
        std::vector<SWall> vecWalls;
        m_spRoot->Walk([&](Scene_CObject& _roObject) {
            Scene_CGeometry* poGeometry = _roObject.AsGeometry();
            Scene_CGeometryData* poData = poGeometry != nullptr ? poGeometry->GetModelData() : nullptr;
            const std::string& rstrName = _roObject.GetName();
            const bool bBuilding = rstrName.find("_walls") != std::string::npos || rstrName.find("_gables") != std::string::npos ||
                                   rstrName.find("_roof") != std::string::npos || rstrName.find("_door") != std::string::npos;
            if (poData == nullptr || poData->m_vecColors.empty() || !bBuilding ||
                std::any_of(vecWalls.begin(), vecWalls.end(), [poData](const SWall& _roWall) { return _roWall.m_poData == poData; }))
                return true;
            SWall oWall{poData, poData->m_vecColors, {}};
            for (std::size_t i = 0; i < poData->m_vecColors.size(); ++i)
            {
                Scene_CPoint3 oNormal = i < poData->m_vecNormals.size() ? poGeometry->GetWorldRotate() * poData->m_vecNormals[i]
                                                                         : Scene_CPoint3(0.0f, 0.0f, 1.0f);
                oNormal.Unitize();
                // A face turned down (the underside of the eaves) is held to what a wall facing
                // its way gets.
                if (oNormal.z < -0.5f && oNormal.z > -0.999f)
                {
                    oNormal.z = 0.0f;
                    oNormal.Unitize();
                }
                Scene_CColor oSky{1.0f, 1.0f, 1.0f, 1.0f};
                float* apfChannels[3] = {&oSky.r, &oSky.g, &oSky.b};
                for (int c = 0; c < 3; ++c)
                    *apfChannels[c] = std::clamp(Scene_fnEvalIrradianceSH(poDome->m_aafConstants, c, oNormal), 0.0f, 1.0f);
                oWall.m_vecSkyLit.push_back(oSky);
            }
            vecWalls.push_back(std::move(oWall));
            return true;
        });
        ASSERT_FALSE(vecWalls.empty());
        // Static data is sent to the card once: the walls' data is made mutable while repainted.
        std::vector<Scene_CGeometryData::EConsistency> vecConsistencies;
        for (SWall& roWall : vecWalls)
        {
            vecConsistencies.push_back(roWall.m_poData->m_eConsistency);
            roWall.m_poData->m_eConsistency = Scene_CGeometryData::eMutable;
        }
        // The walls' colours: baked (0), lit by the sky alone (1) or black (2).
        const auto fnPaintWalls = [&vecWalls](int _iPaint) {
            for (SWall& roWall : vecWalls)
            {
                if (_iPaint == 0)
                    roWall.m_poData->m_vecColors = roWall.m_vecBaked;
                else if (_iPaint == 1)
                    roWall.m_poData->m_vecColors = roWall.m_vecSkyLit;
                else
                    roWall.m_poData->m_vecColors.assign(roWall.m_vecBaked.size(), Scene_CColor{0.0f, 0.0f, 0.0f, 1.0f});
                roWall.m_poData->MarkAsChanged(Scene_CGeometryData::eColors);
            }
        };
        fnPaintWalls(1);
        const std::vector<std::uint32_t> vecAmbientWalls = m_fn_vecDraw("StageFinishGoodWallsAtAmbient.tga");
        fnPaintWalls(2);
        const std::vector<std::uint32_t> vecBlackWalls = m_fn_vecDraw("StageFinishGoodWallsBlack.tga");
        fnPaintWalls(0);
        m_fn_vecDraw("StageFinishGoodWallsBaked.tga");
        for (std::size_t i = 0; i < vecWalls.size(); ++i)
            vecWalls[i].m_poData->m_eConsistency = vecConsistencies[i];
        ASSERT_EQ(vecAmbientWalls.size(), vecGood.size());
        ASSERT_EQ(vecBlackWalls.size(), vecGood.size());
        std::size_t uiWallPixels = 0;
        std::size_t uiDarker = 0;
        std::size_t uiFirstDarker = 0;
        for (std::size_t i = 0; i < vecGood.size(); ++i)
        {
            if ((vecAmbientWalls[i] & 0xFFFFFFu) == (vecBlackWalls[i] & 0xFFFFFFu))
                continue;
            ++uiWallPixels;
            // A step of rounding either way.
            bool bDarker = false;
            for (const int iShift : {0, 8, 16})
                bDarker = bDarker || static_cast<int>((vecGood[i] >> iShift) & 0xFFu) + 2 < static_cast<int>((vecAmbientWalls[i] >> iShift) & 0xFFu);
            if (bDarker && uiDarker++ == 0)
                uiFirstDarker = i;
        }
        EXPECT_GT(uiWallPixels, 2000u);
        EXPECT_EQ(uiDarker, 0u) << "of " << uiWallPixels << " pixels of walls; the first at " << uiFirstDarker % s_iWidth << ","
                                << uiFirstDarker / s_iWidth << " shows " << std::hex << (vecGood[uiFirstDarker] & 0xFFFFFFu)
                                << " under the sky's " << (vecAmbientWalls[uiFirstDarker] & 0xFFFFFFu);
    }

    // Without the border objects and the spectators the frame changes only within 40 of the
    // race path's centre line, where they stand.
    for (const char* szNode : {"border", "AudienceControlerNode"})
    {
        Scene_CObject* poNode = m_spRoot->GetObjectByName(szNode);
        ASSERT_NE(poNode, nullptr) << szNode;
        poNode->SetAppCulled(true);
    }
    m_spRoot->Update(0.0f);
    const std::vector<std::uint32_t> vecBare = m_fn_vecDraw("StageFinishGoodWithoutBorders.tga");
    ASSERT_EQ(vecBare.size(), vecGood.size());
    const std::vector<bool> vecCorridor = fnCorridorMask(*m_spStage, *m_spCamera, 40.0f, 10.0f);
    std::size_t uiBorderChanged = 0;
    std::size_t uiOutside = 0;
    for (std::size_t i = 0; i < vecBare.size(); ++i)
        if ((vecBare[i] & 0xFFFFFFu) != (vecGood[i] & 0xFFFFFFu))
        {
            ++uiBorderChanged;
            uiOutside += vecCorridor[i] ? 0u : 1u;
        }
    EXPECT_GT(uiBorderChanged, 0u);
    EXPECT_EQ(uiOutside, 0u) << uiBorderChanged;

    // The podium shows where it stands, in the finish town's street: the frame changes when the
    // podium goes, and only about its projected centre.
    const std::vector<std::uint32_t>& vecWithPodium = vecBare;
    poPodium->SetAppCulled(true);
    m_spRoot->Update(0.0f);
    const std::vector<std::uint32_t> vecWithoutPodium = m_fn_vecDraw("StageFinishGoodWithoutPodium.tga");
    // Where the podium's bound projects: its centre and, from a point a radius above it, a
    // radius in pixels.
    const Scene_CBound& roBound = poPodium->GetWorldBound();
    float fPodiumX = 0.0f;
    float fPodiumY = 0.0f;
    float fTopX = 0.0f;
    float fTopY = 0.0f;
    ASSERT_TRUE(m_spCamera->WorldPtToScreenPt(roBound.GetCenter(), fPodiumX, fPodiumY));
    ASSERT_TRUE(m_spCamera->WorldPtToScreenPt(roBound.GetCenter() + Scene_CPoint3(0.0f, 0.0f, roBound.GetRadius()), fTopX, fTopY));
    const float fRadiusPixels = std::hypot((fTopX - fPodiumX) * s_iWidth, (fTopY - fPodiumY) * s_iHeight) + 2.0f;
    std::size_t uiPodiumChanged = 0;
    std::size_t uiPodiumAway = 0;
    for (std::size_t i = 0; i < vecWithPodium.size(); ++i)
        if ((vecWithPodium[i] & 0xFFFFFFu) != (vecWithoutPodium[i] & 0xFFFFFFu))
        {
            // Frames run bottom row first, as the projection's y.
            const float fPixelX = static_cast<float>(i % s_iWidth) + 0.5f;
            const float fPixelY = static_cast<float>(i / s_iWidth) + 0.5f;
            ++uiPodiumChanged;
            uiPodiumAway += std::hypot(fPixelX - fPodiumX * s_iWidth, fPixelY - fPodiumY * s_iHeight) > fRadiusPixels ? 1u : 0u;
        }
    EXPECT_GT(uiPodiumChanged, 0u) << "the podium does not show about " << fPodiumX << " " << fPodiumY;
    EXPECT_EQ(uiPodiumAway, 0u) << uiPodiumChanged << " pixels changed, some farther than " << fRadiusPixels << " from the podium";

    const std::vector<std::uint32_t> vecBad = m_fn_vecBuildAndDraw("bad", "StageFinishBad.tga");
    ASSERT_EQ(vecBad.size(), vecGood.size());
    EXPECT_LT(fnMeanLevel(vecBad), fnMeanLevel(vecGood));
}

namespace {

// The season's stages that start or finish at a monument, with the monuments of their first
// and last points.
struct SMonumentStage
{
    std::string m_strFile;
    int m_iStart = 0;
    int m_iFinish = 0;
};

std::vector<SMonumentStage> fnMonumentStages()
{
    std::vector<SMonumentStage> vecStages;
    for (const auto& roEntry : std::filesystem::directory_iterator(std::string(VZV_GAME_DIR) + "/TQ_Stages"))
    {
        // A stage's ladder file is a copy of its route.
        if (!roEntry.is_regular_file() || roEntry.path().extension() != ".xml" || roEntry.path().filename().string().rfind("ladder_", 0) == 0)
            continue;
        std::ifstream oFile(roEntry.path());
        const std::string strText((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
        SMonumentStage oStage{roEntry.path().filename().string()};
        // The monument of a point: at the first waypoint the start's, else the finish's.
        for (std::size_t uiAt = strText.find(" monument=\""); uiAt != std::string::npos; uiAt = strText.find(" monument=\"", uiAt + 1))
        {
            const std::size_t uiPoint = strText.rfind("<point ", uiAt);
            const bool bStart = strText.substr(uiPoint, uiAt - uiPoint).find(" waypoint=\"1\"") != std::string::npos;
            (bStart ? oStage.m_iStart : oStage.m_iFinish) = std::atoi(strText.c_str() + uiAt + 11);
        }
        if (oStage.m_iStart != 0 || oStage.m_iFinish != 0)
            vecStages.push_back(oStage);
    }
    std::sort(vecStages.begin(), vecStages.end(), [](const SMonumentStage& a, const SMonumentStage& b) { return a.m_strFile < b.m_strFile; });
    return vecStages;
}

// The camera 40 above the race path's centre 60 behind its start, looking at the path 150 on.
void fnPlaceStartCamera(const CStageData& _roStage, Scene_CCamera& _roCamera)
{
    const std::vector<CSplineSample>& rvecPath = _roStage.fnGetSpline();
    ASSERT_GT(rvecPath.size(), 80u);
    const auto fnCentre = [&rvecPath](std::size_t _uiIndex) { return (rvecPath[_uiIndex].m_oLeft + rvecPath[_uiIndex].m_oRight) * 0.5f; };
    Scene_CPoint3 oAhead = fnCentre(10) - fnCentre(1);
    oAhead.z = 0.0f;
    oAhead.Unitize();
    _roCamera.SetTranslate(fnCentre(1) - oAhead * 60.0f + Scene_CPoint3(0.0f, 0.0f, 40.0f));
    _roCamera.Update(0.0f, false);
    _roCamera.LookAtWorldPoint(fnCentre(76), {0.0f, 0.0f, 1.0f});
    _roCamera.Update(0.0f, false);
}

// The pixels of two frames that differ.
std::size_t fnChangedPixels(const std::vector<std::uint32_t>& _rvecA, const std::vector<std::uint32_t>& _rvecB)
{
    std::size_t uiChanged = 0;
    for (std::size_t i = 0; i < _rvecA.size() && i < _rvecB.size(); ++i)
        uiChanged += (_rvecA[i] & 0xFFFFFFu) != (_rvecB[i] & 0xFFFFFFu) ? 1u : 0u;
    return uiChanged;
}

} // namespace

// The season's stages that start or finish at a monument (their first or last point names it):
// each is built without a report, its monuments stand in the scene under their own names, the
// finish's seen from the finish camera and the start's from above the start, each covering
// some 1 % of the frame or more.
TEST_F(StageBuildDisplay, AStageStartingOrFinishingAtAMonumentShowsIt)
{
    const std::vector<SMonumentStage> vecStages = fnMonumentStages();
    ASSERT_TRUE(std::any_of(vecStages.begin(), vecStages.end(), [](const SMonumentStage& _roStage) { return _roStage.m_iFinish != 0; }))
        << "no stage of the season finishes at a monument";
    ASSERT_TRUE(std::any_of(vecStages.begin(), vecStages.end(), [](const SMonumentStage& _roStage) { return _roStage.m_iStart != 0; }))
        << "no stage of the season starts at a monument";
    for (const SMonumentStage& roStage : vecStages)
    {
        SCOPED_TRACE(roStage.m_strFile);
        ASSERT_GE(roStage.m_iStart, 0);
        ASSERT_LT(roStage.m_iStart, STAGE_NUM_MONUMENTS);
        ASSERT_GE(roStage.m_iFinish, 0);
        ASSERT_LT(roStage.m_iFinish, STAGE_NUM_MONUMENTS);
        LogCapture oLog;
        const std::string strStem = std::filesystem::path(roStage.m_strFile).stem().string();
        m_fn_vecBuildAndDraw("good", "Monuments_" + strStem + ".tga", roStage.m_strFile);
        EXPECT_EQ(m_spStage->fnGetStartMonument(), roStage.m_iStart);
        EXPECT_EQ(m_spStage->fnGetFinishMonument(), roStage.m_iFinish);
        EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !")) << oLog.m_fn_strText();
        for (const int iMonument : {roStage.m_iStart, roStage.m_iFinish})
        {
            if (iMonument == 0)
                continue;
            const bool bStart = iMonument == roStage.m_iStart && m_spStage->fnGetStartMonument() == iMonument;
            const std::string strName = g_MonumentFileNames[iMonument];
            SCOPED_TRACE(strName);
            Scene_CObject* poMonument = m_spRoot->GetObjectByName(strName);
            ASSERT_NE(poMonument, nullptr);
            if (bStart)
                fnPlaceStartCamera(*m_spStage, *m_spCamera);
            else
                ASSERT_TRUE(StageBuild_fnPlaceFinishCamera(*m_spStage, *m_spCamera));
            poMonument->SetAppCulled(false);
            m_spRoot->Update(0.0f);
            const std::string strShot = "Monument" + strName + (bStart ? "Start" : "Finish");
            const std::vector<std::uint32_t> vecWith = m_fn_vecDraw(strShot + ".tga");
            // Drawn again without it: some 10,000 pixels of the frame change (1 % of it).
            poMonument->SetAppCulled(true);
            m_spRoot->Update(0.0f);
            const std::vector<std::uint32_t> vecWithout = m_fn_vecDraw(strShot + "Hidden.tga");
            poMonument->SetAppCulled(false);
            ASSERT_EQ(vecWith.size(), vecWithout.size());
            const std::size_t uiChanged = fnChangedPixels(vecWith, vecWithout);
            EXPECT_GT(uiChanged * 100, vecWith.size()) << uiChanged << " pixels of the frame are the monument's";
            if (bStart)
            {
                // Around a start the ground runs on beside the monument's road: drawn without
                // the sky, no pixel below the row of the ground a kilometre ahead shows the
                // clear colour (farther off, the terrain's own end may show between hills).
                ASSERT_NE(m_oBuilt.m_spSkyNode, nullptr);
                m_oBuilt.m_spSkyNode->SetAppCulled(true);
                m_spRoot->Update(0.0f);
                const std::vector<std::uint32_t> vecWithoutSky = m_fn_vecDraw(strShot + "WithoutSky.tga");
                m_oBuilt.m_spSkyNode->SetAppCulled(false);
                m_spRoot->Update(0.0f);
                Scene_CPoint3 oAhead = m_spCamera->GetWorldDirection();
                oAhead.z = 0.0f;
                oAhead.Unitize();
                float fX = 0.0f;
                float fY = 0.0f;
                ASSERT_TRUE(m_spCamera->WorldPtToScreenPt(m_spCamera->GetWorldTranslate() + oAhead * 100000.0f, fX, fY));
                ASSERT_GT(static_cast<int>(fY * s_iHeight), s_iHeight / 2) << "the start camera sees the horizon in its upper half";
                const std::vector<CSplineSample>& rvecPath = m_spStage->fnGetSpline();
                const Scene_CPoint3 oStart = (rvecPath[1].m_oLeft + rvecPath[1].m_oRight) * 0.5f;
                ASSERT_TRUE(m_spCamera->WorldPtToScreenPt(oStart + oAhead * 1000.0f, fX, fY));
                const int iKilometreRow = static_cast<int>(fY * s_iHeight);
                std::size_t uiOpen = 0;
                for (int iRow = 0; iRow < iKilometreRow; ++iRow)
                    for (int iColumn = 0; iColumn < s_iWidth; ++iColumn)
                        uiOpen += (vecWithoutSky[static_cast<std::size_t>(iRow * s_iWidth + iColumn)] & 0xFFFFFFu) == s_uiClear ? 1u : 0u;
                EXPECT_EQ(uiOpen, 0u) << uiOpen << " pixels below the ground a kilometre ahead show none";
            }
        }
        // The next stage's build starts from nothing of this one.
        m_spRoot = nullptr;
        m_spStage = nullptr;
        m_oBuilt = World_SBuiltStage();
    }
}

// The cobbled classic's velodrome finish: the race path leaves the road for the track and meets
// the line on the banked home straight (its outer edge 1.5 above its inner one). From the finish
// camera, riders (boxes of a rider's size, in a colour of their own) over the last 50 before the
// line each show where they stand and change no pixel away from themselves; and the track is
// under them: drawn without the track's surface, the frame changes at their feet.
TEST_F(StageBuildDisplay, TheVelodromeFinishShowsRidersOnItsTrackFromTheFinishCamera)
{
    const std::vector<SMonumentStage> vecStages = fnMonumentStages();
    const int iVelodrome = static_cast<int>(std::find_if(std::begin(g_MonumentFileNames), std::end(g_MonumentFileNames),
                                                         [](const char* _sz) { return std::string(_sz) == "Velodrome"; }) -
                                            std::begin(g_MonumentFileNames));
    const auto itStage = std::find_if(vecStages.begin(), vecStages.end(),
                                      [iVelodrome](const SMonumentStage& _roStage) { return _roStage.m_iFinish == iVelodrome; });
    ASSERT_NE(itStage, vecStages.end()) << "no stage of the season finishes at the velodrome";
    LogCapture oLog;
    m_fn_vecBuildAndDraw("good", "VelodromeFinish.tga", itStage->m_strFile);
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !")) << oLog.m_fn_strText();
    ASSERT_EQ(m_spStage->fnGetFinishMonument(), iVelodrome);

    // The line: the monument's length before the path's end, samples 2 apart.
    const std::vector<CSplineSample>& rvecPath = m_spStage->fnGetSpline();
    const auto uiPastLine = static_cast<std::size_t>(std::lround(m_spStage->fnGetFinishMonumentLength() / 2.0f));
    ASSERT_GT(rvecPath.size(), uiPastLine + 40);
    const std::size_t uiLine = rvecPath.size() - 1 - uiPastLine;
    EXPECT_NEAR(rvecPath[uiLine].m_oRight.z - rvecPath[uiLine].m_oLeft.z, 1.5f, 0.3f) << "the line is not on the banked straight";

    Scene_TPointer<Scene_CNode> spRiders = new Scene_CNode();
    spRiders->SetName("riders");
    std::vector<Scene_CPoint3> vecFeet;
    for (std::size_t k = 0; k < 12; ++k)
    {
        const CSplineSample& roSample = rvecPath[uiLine - 3 - 2 * k];
        const CSplineSample& roAhead = rvecPath[uiLine - 2 - 2 * k];
        const float fAcross = 0.25f + 0.5f * static_cast<float>(k % 3) / 2.0f;
        const Scene_CPoint3 oFoot = roSample.m_oLeft + (roSample.m_oRight - roSample.m_oLeft) * fAcross;
        Scene_CPoint3 oAlong = (roAhead.m_oLeft + roAhead.m_oRight) * 0.5f - (roSample.m_oLeft + roSample.m_oRight) * 0.5f;
        oAlong.z = 0.0f;
        oAlong.Unitize();
        const Scene_CPoint3 L = oAlong * 0.9f;
        const Scene_CPoint3 W = Scene_CPoint3(-oAlong.y, oAlong.x, 0.0f) * 0.3f;
        const Scene_CPoint3 H(0.0f, 0.0f, 1.7f);
        const std::array<std::array<Scene_CPoint3, 3>, 5> aaoFaces{{{oFoot - L - W, oFoot + L - W, oFoot - L - W + H},
                                                                    {oFoot - L + W, oFoot + L + W, oFoot - L + W + H},
                                                                    {oFoot - L - W, oFoot - L + W, oFoot - L - W + H},
                                                                    {oFoot + L - W, oFoot + L + W, oFoot + L - W + H},
                                                                    {oFoot - L - W + H, oFoot + L - W + H, oFoot - L + W + H}}};
        for (const auto& roFace : aaoFaces)
        {
            const Scene_CPoint3 d = roFace[1] + roFace[2] - roFace[0];
            spRiders->AttachChild(fnEmissiveQuad("rider", {roFace[0], roFace[1], roFace[2], d}, fnColourOfRgb(0xff2080)).get());
            spRiders->AttachChild(fnEmissiveQuad("rider", {roFace[0], roFace[2], roFace[1], d}, fnColourOfRgb(0xff2080)).get());
        }
        vecFeet.push_back(oFoot);
    }

    ASSERT_TRUE(StageBuild_fnPlaceFinishCamera(*m_spStage, *m_spCamera));
    m_spRoot->Update(0.0f);
    const std::vector<std::uint32_t> vecEmpty = m_fn_vecDraw("VelodromeFinishCamera.tga");
    m_spRoot->AttachChild(spRiders.get());
    m_spRoot->Update(0.0f);
    m_spRoot->UpdateProperties();
    const std::vector<std::uint32_t> vecRiders = m_fn_vecDraw("VelodromeFinishRiders.tga");
    m_spRoot->DetachChild(spRiders.get());
    ASSERT_EQ(vecEmpty.size(), vecRiders.size());

    // Every rider's pixels, and none away from the riders.
    std::vector<std::pair<float, float>> vecOnScreen;
    for (const Scene_CPoint3& roFoot : vecFeet)
    {
        float fX = 0.0f;
        float fY = 0.0f;
        ASSERT_TRUE(m_spCamera->WorldPtToScreenPt(roFoot + Scene_CPoint3(0.0f, 0.0f, 0.85f), fX, fY));
        vecOnScreen.emplace_back(fX * s_iWidth, fY * s_iHeight);
    }
    std::vector<std::size_t> vecNear(vecFeet.size(), 0);
    std::size_t uiAway = 0;
    for (std::size_t i = 0; i < vecRiders.size(); ++i)
    {
        if ((vecRiders[i] & 0xFFFFFFu) == (vecEmpty[i] & 0xFFFFFFu))
            continue;
        const float fX = static_cast<float>(i % s_iWidth) + 0.5f;
        const float fY = static_cast<float>(i / s_iWidth) + 0.5f;
        bool bNear = false;
        for (std::size_t k = 0; k < vecOnScreen.size(); ++k)
            if (std::hypot(fX - vecOnScreen[k].first, fY - vecOnScreen[k].second) < 40.0f)
            {
                ++vecNear[k];
                bNear = true;
            }
        uiAway += bNear ? 0u : 1u;
    }
    for (std::size_t k = 0; k < vecNear.size(); ++k)
        EXPECT_GT(vecNear[k], 4u) << "rider " << k << " does not show about " << vecOnScreen[k].first << " " << vecOnScreen[k].second;
    EXPECT_EQ(uiAway, 0u);

    // The track under their feet.
    Scene_CObject* poTrack = m_spRoot->GetObjectByName("Velodrome_track");
    ASSERT_NE(poTrack, nullptr);
    poTrack->SetAppCulled(true);
    m_spRoot->Update(0.0f);
    const std::vector<std::uint32_t> vecNoTrack = m_fn_vecDraw("VelodromeFinishNoTrack.tga");
    poTrack->SetAppCulled(false);
    std::size_t uiOnTrack = 0;
    for (const Scene_CPoint3& roFoot : vecFeet)
    {
        float fX = 0.0f;
        float fY = 0.0f;
        ASSERT_TRUE(m_spCamera->WorldPtToScreenPt(roFoot, fX, fY));
        const int iX = std::clamp(static_cast<int>(fX * s_iWidth), 0, s_iWidth - 1);
        const int iY = std::clamp(static_cast<int>(fY * s_iHeight), 0, s_iHeight - 1);
        const std::size_t i = static_cast<std::size_t>(iY * s_iWidth + iX);
        uiOnTrack += (vecEmpty[i] & 0xFFFFFFu) != (vecNoTrack[i] & 0xFFFFFFu) ? 1u : 0u;
    }
    EXPECT_GE(uiOnTrack * 4, vecFeet.size() * 3) << uiOnTrack << " of " << vecFeet.size() << " riders stand on the track";

    // The sign over the gate reads upright, seen from 12 before it: the blue stayers' line along
    // the top of its picture is at its top, the red sprinters' line under the name at its
    // bottom and on the right, where the wheel leaves the left end free of it (upside down, the
    // red line stood at the top; mirrored, under the wheel).
    Scene_CObject* poSign = m_spRoot->GetObjectByName("Velodrome_sign");
    ASSERT_NE(poSign, nullptr);
    ASSERT_NE(poSign->AsGeometry(), nullptr);
    std::vector<Scene_CPoint3> vecCorners;
    Scene_CPoint3 oFront;
    Scene_fnForEachWorldTriangle(*poSign->AsGeometry(), [&](const Scene_CPoint3& a, const Scene_CPoint3& b, const Scene_CPoint3& c) {
        oFront = (b - a).Cross(c - a);
        for (const Scene_CPoint3& roCorner : {a, b, c})
            if (std::none_of(vecCorners.begin(), vecCorners.end(), [&](const Scene_CPoint3& _ro) { return (_ro - roCorner).Length() < 1e-3f; }))
                vecCorners.push_back(roCorner);
    });
    ASSERT_EQ(vecCorners.size(), 4u);
    oFront.Unitize();
    Scene_CPoint3 oCentre;
    for (const Scene_CPoint3& roCorner : vecCorners)
        oCentre += roCorner * 0.25f;
    m_spCamera->SetTranslate(oCentre + oFront * 12.0f);
    m_spCamera->Update(0.0f, false);
    m_spCamera->LookAtWorldPoint(oCentre, {0.0f, 0.0f, 1.0f});
    m_spCamera->Update(0.0f, false);
    m_spRoot->Update(0.0f);
    const std::vector<std::uint32_t> vecSign = m_fn_vecDraw("VelodromeGateSign.tga");
    // The corners as the viewer sees them: the lower two at the bottom, left and right on the screen.
    std::sort(vecCorners.begin(), vecCorners.end(), [](const Scene_CPoint3& a, const Scene_CPoint3& b) { return a.z < b.z; });
    const auto fnScreenX = [this](const Scene_CPoint3& _ro) {
        float fX = 0.0f;
        float fY = 0.0f;
        EXPECT_TRUE(m_spCamera->WorldPtToScreenPt(_ro, fX, fY));
        return fX;
    };
    for (const std::size_t uiPair : {std::size_t{0}, std::size_t{2}})
        if (fnScreenX(vecCorners[uiPair]) > fnScreenX(vecCorners[uiPair + 1]))
            std::swap(vecCorners[uiPair], vecCorners[uiPair + 1]);
    // The picture's point (u from its left, v from its top) on the screen, and its colour there.
    const auto fnPictureAt = [&](float _fU, float _fV) {
        const Scene_CPoint3 oTop = vecCorners[2] + (vecCorners[3] - vecCorners[2]) * _fU;
        const Scene_CPoint3 oBottom = vecCorners[0] + (vecCorners[1] - vecCorners[0]) * _fU;
        float fX = 0.0f;
        float fY = 0.0f;
        EXPECT_TRUE(m_spCamera->WorldPtToScreenPt(oTop + (oBottom - oTop) * _fV, fX, fY));
        return fnFramePixelAt(vecSign, s_iWidth, s_iHeight, fX, fY);
    };
    const auto fnRed = [](std::uint32_t _ui) { return ((_ui >> 16) & 0xFFu) > 2 * ((_ui >> 8) & 0xFFu) + 20; };
    const auto fnPaleBlue = [](std::uint32_t _ui) {
        // The sign's ground is a deep blue, its green under half its blue; the line's green is
        // some 0.7 of its blue, less where the sign stands in its own shade.
        return (_ui & 0xFFu) > ((_ui >> 16) & 0xFFu) + 30 && ((_ui >> 8) & 0xFFu) * 20 > (_ui & 0xFFu) * 11;
    };
    // Rows 4 to 6 of 32: the blue line; rows 25 and 26: the red one, from column 34 of 128.
    for (const float fU : {0.3f, 0.6f, 0.9f})
    {
        EXPECT_TRUE(fnPaleBlue(fnPictureAt(fU, 5.5f / 32.0f))) << fU << " " << std::hex << fnPictureAt(fU, 5.5f / 32.0f);
        EXPECT_TRUE(fnRed(fnPictureAt(fU, 26.0f / 32.0f))) << fU << " " << std::hex << fnPictureAt(fU, 26.0f / 32.0f);
        EXPECT_FALSE(fnRed(fnPictureAt(fU, 6.0f / 32.0f))) << fU;
    }
    EXPECT_FALSE(fnRed(fnPictureAt(0.1f, 26.0f / 32.0f))) << std::hex << fnPictureAt(0.1f, 26.0f / 32.0f);
}

// The plain landscape a stage is raced in when its scene cannot be used, drawn as a race camera
// sees it (30 above the road, looking level, the far plane 5000 away) with no sky behind it:
// ahead, behind and to either side the ground reaches the horizon, no row of the frame below it
// shows the clear colour (the ground's end).
TEST_F(StageBuildDisplay, ThePlainLandscapesGroundReachesTheHorizonEveryWay)
{
    Scene_TPointer<CStageData> spStage = new CStageData();
    const std::string strFile = std::string(VZV_GAME_DIR) + "/TQ_Stages/" + s_szStage;
    ASSERT_FALSE(spStage->fnLoadXml(strFile.c_str())) << strFile;
    spStage->fnSetWeather("good");
    ASSERT_TRUE(RaceRoute::fnBuildStage(*spStage).fnSucceeded());
    m_spRoot = new Scene_CNode();
    ASSERT_TRUE(World_fnBuildPlainScene(*spStage, m_oBuilt, m_spRoot.get(), nullptr));
    // Lit and fogged by the weather's preset, whose fog ends 5000 away.
    ASSERT_NE(spStage->fnGetLightPreset(), nullptr);
    m_spCamera = fnFrameCamera(5000.0f);

    const std::vector<CSplineSample>& rvecPath = spStage->fnGetSpline();
    ASSERT_GT(rvecPath.size(), 200u);
    const std::size_t uiAt = rvecPath.size() / 2;
    const auto fnCentre = [&rvecPath](std::size_t _uiIndex) { return (rvecPath[_uiIndex].m_oLeft + rvecPath[_uiIndex].m_oRight) * 0.5f; };
    Scene_CPoint3 oAhead = fnCentre(uiAt + 5) - fnCentre(uiAt - 5);
    oAhead.z = 0.0f;
    oAhead.Unitize();
    const Scene_CPoint3 oSide(-oAhead.y, oAhead.x, 0.0f);
    const Scene_CPoint3 oEye = fnCentre(uiAt) + Scene_CPoint3(0.0f, 0.0f, 30.0f);
    const std::pair<const char*, Scene_CPoint3> aoViews[] = {{"Ahead", oAhead}, {"Behind", oAhead * -1.0f}, {"Left", oSide}, {"Right", oSide * -1.0f}};
    for (const auto& [szName, roDirection] : aoViews)
    {
        SCOPED_TRACE(szName);
        m_spCamera->SetTranslate(oEye);
        m_spCamera->Update(0.0f, false);
        m_spCamera->LookAtWorldPoint(oEye + roDirection * 300.0f, {0.0f, 0.0f, 1.0f});
        m_spCamera->Update(0.0f, false);
        m_spRoot->Update(0.0f);
        const std::vector<std::uint32_t> vecFrame = m_fn_vecDraw(std::string("PlainLandscapeHorizon") + szName + ".tga");
        // Looking level, the horizon is the middle row; the ground at the far plane lies some 4
        // rows below it.
        int iOpen = 0;
        for (int y = 0; y < s_iHeight / 2 - 8; ++y)
            for (int x = 0; x < s_iWidth; ++x)
                iOpen += (vecFrame[static_cast<std::size_t>(y * s_iWidth + x)] & 0xFFFFFFu) == s_uiClear ? 1 : 0;
        EXPECT_EQ(iOpen, 0);
        // The ground shows below the horizon: the frame is not all clear colour or fog there.
        EXPECT_NE(vecFrame[static_cast<std::size_t>(20 * s_iWidth + s_iWidth / 2)] & 0xFFFFFFu, s_uiClear);
    }
}
