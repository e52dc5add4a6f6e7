// The road paintings and the lens flare drawn for real on SDL's offscreen driver: a painting of
// a climb of a test route, seen from above, lies on the road between its borders and shows its
// texels where its texture coordinates put them; with the sun in view, the flare's first element
// is drawn at the centre its step computed; dust rises behind a fast rider on the cobbles and not
// behind a slow one. The frames are kept as pictures in the build folder.
#include "core/basic/Assert.h"
#include "core/tools/Random.h"
#include "race/common/SplineInfo.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/Cyclist.h"
#include "raceclient/world/LensFlare.h"
#include "raceclient/world/RoadPlacement.h"
#include "raceclient/world/World.h"
#include "render/ConfigurableDDSReader.h"
#include "render/ConfigurableImageConverter.h"
#include "render/PixelData.h"
#include "render/RenderTextures.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "scene/LODNode.h"
#include "scene/TexturingProperty.h"
#include "stage/RaceSpline.h"
#include "stage/StageBuilder.h"
#include "stage/testkit/RacePath.h"
#include "support/GlTestWindow.h"
#include "support/PixelNear.h"
#include "support/SceneFrame.h"
#include "world/scenery/ShaderLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The window, the frustum's aspect and the indexing in fnFramePixel all share these two sizes, so
// a change here reaches all three together.
constexpr int s_iWidth = 800; // pixels: an intended literal
constexpr int s_iHeight = 600;
// Grey with 64 in each channel. The tests lean on its darkness: a painted pixel must exceed 0x90
// in green, and the road without dust must average about 0x40.
constexpr std::uint32_t s_uiRoad = 0x404040;

// Splits 0xRRGGBB into channels from 0 to 1, with alpha fixed at 1. For s_uiRoad each channel is
// 64 / 255, about 0.251.
Scene_CColor fnColour(std::uint32_t _uiRgb)
{
    return Scene_CColor{static_cast<float>((_uiRgb >> 16) & 0xFFu) / 255.0f, static_cast<float>((_uiRgb >> 8) & 0xFFu) / 255.0f,
                        static_cast<float>(_uiRgb & 0xFFu) / 255.0f, 1.0f};
}

Scene_CPoint3 fnRoadPoint(float _fDistance, float _fLine)
{
    Scene_CPoint3 oPosition;
    Scene_CMatrix3 oRotation;
    IRC2_fn_vPlaceOnRoad(oPosition, oRotation, _fDistance, _fLine, 0.0f, 0.0f, nullptr, false);
    return oPosition;
}

// Builds a camera whose horizontal extent follows the window: 0.5 * 800 / 600 gives about 0.667 on
// either side. The updates before and after LookAtWorldPoint bring the world transform up to date,
// first with the translation and then with the new rotation. A failed look-at is reported with
// EXPECT, since gtest's ASSERT macros can't be used in a function that returns a value.
Scene_TPointer<Scene_CCamera> fnCamera(const Scene_CPoint3& _roEye, const Scene_CPoint3& _roTarget, const Scene_CPoint3& _roUp)
{
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera;
    Scene_CFrustum oFrustum;
    oFrustum.m_fLeft = -0.5f * s_iWidth / s_iHeight;
    oFrustum.m_fRight = 0.5f * s_iWidth / s_iHeight;
    oFrustum.m_fNear = 0.5f;
    oFrustum.m_fFar = 3000.0f;
    spCamera->SetViewFrustum(oFrustum);
    spCamera->SetTranslate(_roEye);
    spCamera->Update();
    EXPECT_TRUE(spCamera->LookAtWorldPoint(_roTarget, _roUp));
    spCamera->Update();
    return spCamera;
}

// A pixel of a frame read back bottom row first, from a screen point (0 to 1, top left).
std::uint32_t fnFramePixel(const std::vector<std::uint32_t>& _vecFrame, float _fX, float _fY, int _iDX = 0, int _iDY = 0)
{
    // Truncates to a column, then adds the offset. A point at 1.0 would give column 800, one past
    // the end, so the clamp brings it to 799.
    const int x = std::clamp(static_cast<int>(_fX * s_iWidth) + _iDX, 0, s_iWidth - 1);
    // Turns the row over because the frame starts at the bottom: _fY = 0.25 gives 600 - 1 - 150 =
    // 449. A positive _iDY therefore moves up the picture.
    const int y = std::clamp(s_iHeight - 1 - static_cast<int>(_fY * s_iHeight) + _iDY, 0, s_iHeight - 1);
    // Drops the top byte so that callers compare plain 0xRRGGBB values.
    return _vecFrame[static_cast<std::size_t>(y * s_iWidth + x)] & 0xFFFFFFu;
}

// Gives each test an open window, a renderer on its device and the global services that loading
// needs. Those services are process-wide, so TearDown has to undo them for the next test.
class WorldEffectsDisplay : public ::testing::Test
{
protected:
    // The window comes first because the renderer is built on its device. A failed ASSERT here
    // makes gtest skip the test body but still run TearDown, which must therefore cope with a
    // set-up that stopped halfway.
    void SetUp() override
    {
        ASSERT_TRUE(m_oWindow.m_fn_oOpen("WorldEffectsTest", s_iWidth, s_iHeight));
        IRC2_fnGetClientContext().m_fn_vReset();
        // A fixed seed makes whatever draws from the run's random numbers repeat, so that the
        // pixel checks see the same frame from run to run. TearDown clears it.
        CRandom_fnSetRunSeed(162);
        Basic_fnSetAssertMode(Assert_eMode_Off);
        m_poRenderer = std::make_unique<Render_CRenderer>(m_oWindow.m_fn_roGetDevice());
        m_poRenderer->SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        ASSERT_TRUE(TQ_ShaderLib_Init(std::string(VZV_GAME_DIR) + "/"));
        StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
        // The reader is added before the converter is handed over, because the move leaves
        // poConverter empty.
        std::unique_ptr<ConfigurableImageConverter> poConverter = ConfigurableImageConverter::m_fn_poCreate();
        poConverter->m_fn_vAddReader(std::make_unique<ConfigurableDDSReader>(1));
        Render_CImageConverter::m_fn_vSetCurrent(std::move(poConverter));
    }
    void TearDown() override
    {
        Render_CImageConverter::m_fn_vSetCurrent(nullptr);
        TQ_ShaderLib_Release();
        StageBuilder_Release();
        // Released here while m_oWindow is still alive. After a failed SetUp the pointer may be
        // null, and resetting it then does nothing.
        m_poRenderer.reset();
        Basic_fnSetAssertMode(Assert_eMode_Log);
        IRC2_fnGetClientContext().m_fn_vReset();
        CRandom_fnClearRunSeed();
    }

    // Declared before the renderer so that it is destroyed after it, as the renderer is made from
    // the window's device.
    GlTestWindow m_oWindow;
    std::unique_ptr<Render_CRenderer> m_poRenderer;
};

} // namespace

// Works from the built geometry back to the picture: it takes the first painting's quad, finds
// where on the road it lies, draws it over a plain grey road, then projects chosen texels into the
// frame and looks for paint there.
TEST_F(WorldEffectsDisplay, APaintingOfTheClimbSeenFromAbove)
{
    fs::create_directories("TQ_Gui");
    // The target is relative to the working folder. Without overwrite_existing the copy would
    // throw when an earlier run had left the file behind.
    fs::copy_file(VZV_GAME_DIR "/TQ_Gui/FGKlara20_A.NFF", "TQ_Gui/FGKlara20_A.NFF", fs::copy_options::overwrite_existing);
    CTestRoute oRoute;
    oRoute.m_fLength = 1000.0f;
    // Pairs of length and gradient that add up to the route's 1000: flat to 200, a climb of 8 % to
    // 600, then flat again. The climb gains 400 * 0.08 = 32 in height.
    oRoute.m_vecSlopes = {{200.0f, 0.0f}, {400.0f, 0.08f}, {400.0f, 0.0f}};
    oRoute.m_vecSprints = {{"finish_flatstage", "", 1000.0f}};
    const Scene_TPointer<CStageData> spStage = StageTestkit_fnBuildStage(oRoute);
    // The world is given a plain pointer to this spline, so the spline is declared first and
    // outlives it.
    const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    const SplineInfo oZones(oSpline);
    IRC2_CWorld oWorld(3, 1);
    IRC2_SWorldBuild oBuild;
    oBuild.m_poSpline = &oSpline;
    oWorld.m_fn_vBuildScene(oBuild);
    IRC2_SRoadTagTexts oTexts;
    for (std::size_t i = 0; i < oTexts.m_aFavourites.size(); ++i)
        oTexts.m_aFavourites[i] = "Rider" + std::to_string(i + 1);
    oWorld.m_fn_vLoadRoadTags(&oZones, oTexts, spStage.get());
    Scene_CNode* poTags = oWorld.m_fn_poGetRoadTagsRoot();
    ASSERT_GT(poTags->GetChildCount(), 0);

    // The first quad of the first shape: where it lies, and its texture.
    auto* poLOD = dynamic_cast<Scene_CLODNode*>(poTags->GetAt(0));
    ASSERT_NE(poLOD, nullptr);
    auto* poShape = dynamic_cast<Scene_CTriShape*>(poLOD->GetAt(0));
    ASSERT_NE(poShape, nullptr);
    const std::vector<Scene_CPoint3>& rvecCorners = poShape->GetTriData()->m_vecPositions;
    // The mean of the quad's four corners is its middle, used both for the search along the road
    // and as the camera's target.
    const Scene_CPoint3 oCentre = (rvecCorners[0] + rvecCorners[1] + rvecCorners[2] + rvecCorners[3]) * 0.25f;
    // Its distance: the road point nearest the centre, searched along the climb.
    float fDistance = 0.0f;
    float fBest = 1e9f;
    // The range takes in the whole climb, from 200 to 600, with some room on both sides. Comparing
    // x alone is enough because this road runs along x, with y across it. Steps of 0.05 place the
    // distance within about 0.025.
    for (float d = 150.0f; d < 700.0f; d += 0.05f)
    {
        const Scene_CPoint3 oPoint = fnRoadPoint(d, 0.5f);
        const float fAlong = std::fabs(oPoint.x - oCentre.x);
        if (fAlong < fBest)
        {
            fBest = fAlong;
            fDistance = d;
        }
    }
    Scene_CPoint3 oRight;
    Scene_CPoint3 oLeft;
    // The min and max below keep the check independent of which border has the larger y.
    oSpline.fnGetBorders(fDistance, &oRight, &oLeft, false);
    for (std::size_t k = 0; k < 4; ++k)
    {
        // Across the road (y here) between the borders, 0.03 above the road's surface.
        EXPECT_GE(rvecCorners[k].y, std::min(oLeft.y, oRight.y) - 1e-3f) << k;
        EXPECT_LE(rvecCorners[k].y, std::max(oLeft.y, oRight.y) + 1e-3f) << k;
    }
    EXPECT_NEAR(oCentre.z, fnRoadPoint(fDistance, 0.5f).z + 0.03f, 0.05f);

    const auto* poTexturing = dynamic_cast<const Scene_CTexturingProperty*>(poShape->GetProperty(Scene_CProperty::eTexturing));
    ASSERT_NE(poTexturing, nullptr);
    auto* poTexture = dynamic_cast<Render_CDataTexture*>(poTexturing->GetMap(Scene_CTexturingProperty::eBase)->m_spTexture.get());
    ASSERT_NE(poTexture, nullptr);
    // Level 0 is the full-sized picture. Alpha sits in the top byte of each texel, which is how
    // the loop below tells letters from empty background.
    const std::vector<std::uint32_t> vecTexels = Render_fnLevelToArgb(*poTexture->GetData(), 0);

    // The road under it, seen from 12 above.
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode;
    // A stretch of 60 centred on the painting serves as the road. It is one flat quad, so only the
    // road close to the painting is meant to be looked at.
    const float fFrom = fDistance - 30.0f;
    const float fTo = fDistance + 30.0f;
    spRoot->AttachChild(fnEmissiveQuad("road", {{fnRoadPoint(fFrom, 1.0f), fnRoadPoint(fTo, 1.0f), fnRoadPoint(fFrom, 0.0f),
                                                 fnRoadPoint(fTo, 0.0f)}},
                                       fnColour(s_uiRoad)).get());
    // The same corners with the two ends swapped, which reverses the winding, so one of the two
    // quads faces the camera above whichever way round is culled.
    spRoot->AttachChild(fnEmissiveQuad("road underside", {{fnRoadPoint(fTo, 1.0f), fnRoadPoint(fFrom, 1.0f), fnRoadPoint(fTo, 0.0f),
                                                           fnRoadPoint(fFrom, 0.0f)}},
                                       fnColour(s_uiRoad)).get());
    spRoot->AttachChild(poTags);
    spRoot->Update();
    spRoot->UpdateProperties();
    // The view is straight down, so z can't serve as the up vector, being parallel to the line of
    // sight. The road's direction x is used, and the road runs up the picture.
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera(oCentre + Scene_CPoint3(0.0f, 0.0f, 12.0f), oCentre, {1.0f, 0.0f, 0.0f});
    const std::vector<std::uint32_t> vecFrame = fnDrawScenesFrame(*m_poRenderer, m_oWindow.m_fn_roGetDevice(), {spRoot.get()}, *spCamera,
                                                                  s_iWidth, s_iHeight, VZV_SCREENSHOT_DIR, "RoadPaintingFromAbove.tga");

    // The texel of the painting's letters nearest its middle row: where its texture coordinates
    // put it, the frame shows the painting's pale grey, not the road (2 pixels either way).
    const int iTexWidth = poTexture->GetWidth();
    const int iTexHeight = poTexture->GetHeight();
    int iChecked = 0;
    // Scans five rows about the middle, at every third column, and stops after six texels have
    // been checked. For a height of 64 these are rows 30 to 34.
    for (int ty = iTexHeight / 2 - 2; ty <= iTexHeight / 2 + 2 && iChecked < 6; ++ty)
        for (int tx = 0; tx < iTexWidth && iChecked < 6; tx += 3)
        {
            // Only nearly opaque texels count. At the soft edge of a letter the road would shine
            // through and blur the comparison.
            if ((vecTexels[static_cast<std::size_t>(ty * iTexWidth + tx)] >> 24) < 220)
                continue;
            // The half moves from the texel's edge to its centre: column 10 of 256 gives 10.5 /
            // 256, about 0.041.
            const float u = (static_cast<float>(tx) + 0.5f) / static_cast<float>(iTexWidth);
            const float v = (static_cast<float>(ty) + 0.5f) / static_cast<float>(iTexHeight);
            // Corners 3, 1 and 2 carry the coordinates (0, 0), (1, 0) and (0, 1).
            const Scene_CPoint3 oPoint = rvecCorners[3] + (rvecCorners[1] - rvecCorners[3]) * u + (rvecCorners[2] - rvecCorners[3]) * v;
            float fX = 0.0f;
            float fY = 0.0f;
            ASSERT_TRUE(spCamera->WorldPtToScreenPt(oPoint, fX, fY));
            bool bPainted = false;
            // Tries the 25 pixels around the projected point and stops at the first pale one.
            // Green above 0x90 (144) is far from the road's 64, so bare road can't pass.
            for (int dx = -2; dx <= 2 && !bPainted; ++dx)
                for (int dy = -2; dy <= 2 && !bPainted; ++dy)
                    bPainted = ((fnFramePixel(vecFrame, fX, 1.0f - fY, dx, dy) >> 8) & 0xFFu) > 0x90u;
            EXPECT_TRUE(bPainted) << "texel " << tx << ", " << ty << std::hex << " pixel " << fnFramePixel(vecFrame, fX, 1.0f - fY);
            ++iChecked;
        }
    // Without this, a texture with no opaque texel in the scanned rows would pass having checked
    // nothing.
    EXPECT_GT(iChecked, 0);
    // Beside the painting, on the road: the road.
    float fX = 0.0f;
    float fY = 0.0f;
    ASSERT_TRUE(spCamera->WorldPtToScreenPt(fnRoadPoint(fDistance, 0.02f), fX, fY));
    EXPECT_TRUE(fnPixelNear(fnFramePixel(vecFrame, fX, 1.0f - fY), s_uiRoad, 6)) << std::hex << fnFramePixel(vecFrame, fX, 1.0f - fY);
}

// Loads a flare of two elements, steps it until it is fully faded in, then compares the frame with
// the rectangle the step computed. The expected place is thus the flare's own result, and the test
// shows that drawing agrees with it.
TEST_F(WorldEffectsDisplay, TheFlaresFirstElementAtItsComputedCentre)
{
    fs::create_directories("GamePlay/StageBuilder");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before m_fn_vLoad. The weather attribute matches the name passed to that call.
    std::ofstream("GamePlay/StageBuilder/lensflare.xml")
        << "<lensflare><flare weather=\"verygood\" altitude=\"0.3\">"
           "<element file=\"" VZV_GAME_DIR "/TQ_Textures/LensFlare/flare_sun.dds\" pos=\"0\" size=\"0.1\"/>"
           "<element file=\"" VZV_GAME_DIR "/TQ_Textures/LensFlare/flare_ring.dds\" pos=\"0.7\" size=\"0.1\"/>"
           "</flare></lensflare>";
    Scene_TPointer<Scene_CScreenSpaceCamera> spScreen = new Scene_CScreenSpaceCamera;
    IRC2_CLensFlare oFlare;
    oFlare.m_fn_vLoad(spScreen.get(), "verygood");
    ASSERT_EQ(oFlare.m_fn_roGetElements().size(), 2u);
    // Looking along +x and a little left of the sun, which shines from ahead and above.
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera({0.0f, 0.0f, 2.0f}, {100.0f, 15.0f, 12.0f}, {0.0f, 0.0f, 1.0f});
    // The direction the light travels, so the sun itself stands towards (1, 0, 0.5). The camera
    // looks towards +y of it, which is left when facing +x with z up.
    const Scene_CPoint3 oSun{-1.0f, 0.0f, -0.5f};
    for (int i = 0; i < 3; ++i)
        oFlare.m_fn_vUpdate(0.5f, spScreen.get(), *spCamera, oSun, {});
    // The brightness limits below only hold for a flare at full strength, so the test stops here
    // if three updates have not brought the fade to 1.
    ASSERT_FLOAT_EQ(oFlare.m_fn_fGetColorFade(), 1.0f);
    const Scene_CScreenRect& roRect = oFlare.m_fn_roGetElements()[0].m_spGeometry->m_vecRects.front();
    // Corners 0 and 2 are taken as opposite ends of a diagonal, so their mean is the centre. These
    // coordinates already count from the top and go to fnFramePixel without being turned over.
    const float fCx = (roRect.m_afCornerX[0] + roRect.m_afCornerX[2]) * 0.5f;
    const float fCy = (roRect.m_afCornerY[0] + roRect.m_afCornerY[2]) * 0.5f;
    // An empty scene leaves only the black background behind the flare, so all light in the frame
    // comes from the screen camera's elements.
    Scene_TPointer<Scene_CNode> spEmpty = new Scene_CNode;
    spEmpty->Update();
    const std::vector<std::uint32_t> vecFrame = fnDrawScenesFrame(*m_poRenderer, m_oWindow.m_fn_roGetDevice(), {spEmpty.get()}, *spCamera,
                                                                  s_iWidth, s_iHeight, VZV_SCREENSHOT_DIR, "LensFlare.tga", spScreen.get());
    // The sun's burst is bright at its centre; the sky far from both elements stays black.
    for (int dx : {-2, 0, 2})
        for (int dy : {-2, 0, 2})
        {
            const std::uint32_t uiPixel = fnFramePixel(vecFrame, fCx, fCy, dx, dy);
            EXPECT_GT((uiPixel >> 16) & 0xFFu, 0xE0u) << std::hex << uiPixel;
            EXPECT_GT((uiPixel >> 8) & 0xFFu, 0xD0u) << std::hex << uiPixel;
        }
    // For a centre between 0 and 1 this column lies in the right fifth of the picture, near the
    // bottom: fCx = 0.6 gives 0.88. Exact zero is expected because the background is cleared to
    // black.
    EXPECT_EQ(fnFramePixel(vecFrame, 1.0f - fCx * 0.2f, 0.95f), 0u);
}

// Draws the same view twice, after a second of slow riding and after a second of fast riding, and
// compares the mean brightness around the spot where the dust is born. Pale dust over the dark
// road raises that mean.
TEST_F(WorldEffectsDisplay, DustRisesBehindAFastRiderOnTheCobbles)
{
    fs::create_directories("tq_textures/FX");
    fs::copy_file(std::string(VZV_GAME_DIR "/TQ_Textures/FX/") + fs::path(IRC2_CWorld::s_szDustTexture).filename().string(),
                  IRC2_CWorld::s_szDustTexture, fs::copy_options::overwrite_existing);
    CTestRoute oRoute;
    oRoute.m_fLength = 1000.0f;
    oRoute.m_vecCobbles = {{300.0f, 400.0f}};
    const Scene_TPointer<CStageData> spStage = StageTestkit_fnBuildStage(oRoute);
    const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
    IRC2_CWorld oWorld(3, 1);
    IRC2_SWorldBuild oBuild;
    oBuild.m_poSpline = &oSpline;
    oWorld.m_fn_vBuildScene(oBuild);
    oWorld.m_fn_vCreateDustSystems();
    // The client shows the world once it is built.
    oWorld.m_fn_spGetWorldRootNode()->SetAppCulled(false);
    float fDistance = 0.0f;
    // Takes the first place tagged 1 both at d and 10 further on, and uses the point midway: tags
    // at 300 and 310 give 305. Zero stands for not found, which also ends the search once a place
    // is set.
    for (float d = 1.0f; d < oSpline.fnGetLength() && fDistance == 0.0f; d += 1.0f)
        if (oSpline.fnGetSampleTag(d) == 1 && oSpline.fnGetSampleTag(d + 10.0f) == 1)
            fDistance = d + 5.0f;
    ASSERT_GT(fDistance, 0.0f);

    // The road, and a camera behind the rider looking at the point his dust rises from.
    Scene_CPoint3 oDirection;
    oSpline.fnGetBorderDirections(fDistance, &oDirection, nullptr, true);
    const Scene_CPoint3 oRider = fnRoadPoint(fDistance, 0.5f);
    // One direction's length behind the rider, the same offset at which WorldParticlesTest expects
    // the emitter.
    const Scene_CPoint3 oBehind = oRider - oDirection;
    Scene_TPointer<Scene_CNode> spRoad = new Scene_CNode;
    spRoad->AttachChild(fnEmissiveQuad("road", {{fnRoadPoint(fDistance - 30.0f, 1.0f), fnRoadPoint(fDistance + 30.0f, 1.0f),
                                                 fnRoadPoint(fDistance - 30.0f, 0.0f), fnRoadPoint(fDistance + 30.0f, 0.0f)}},
                                       fnColour(s_uiRoad)).get());
    spRoad->Update();
    spRoad->UpdateProperties();
    // The eye is five more lengths back and 1.5 up, looking forward along the road.
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera(oBehind - oDirection * 5.0f + Scene_CPoint3(0.0f, 0.0f, 1.5f), oBehind, {0.0f, 0.0f, 1.0f});
    float fX = 0.0f;
    float fY = 0.0f;
    ASSERT_TRUE(spCamera->WorldPtToScreenPt(oBehind + Scene_CPoint3(0.0f, 0.0f, 0.3f), fX, fY));

    // A second of frames at a speed, then the frame's mean brightness about the dust's place.
    IRC2_CCyclist oCyclist(101, 0);
    float fTime = 0.0f;
    // The clock is captured by reference and runs on between calls, so the second run starts at 1
    // second and the particle systems never see time go backwards.
    auto fnMeanAfter = [&](float _fSpeed, const char* _szShot) {
        oCyclist.m_fn_vSetDisplayed(eSplineActorValue_Position, fDistance);
        oCyclist.m_fn_vSetDisplayed(eSplineActorValue_Line, 0.5f);
        oCyclist.m_fn_vSetDisplayed(eSplineActorValue_Speed, _fSpeed);
        for (int i = 0; i < 60; ++i)
        {
            fTime += 1.0f / 60.0f;
            oWorld.m_fn_vUpdateRiderDust(oCyclist, fTime);
        }
        oWorld.m_fn_spGetWorldRootNode()->Update(fTime);
        const std::vector<std::uint32_t> vecFrame = fnDrawScenesFrame(*m_poRenderer, m_oWindow.m_fn_roGetDevice(),
                                                                      {spRoad.get(), oWorld.m_fn_spGetWorldRootNode()}, *spCamera,
                                                                      s_iWidth, s_iHeight, VZV_SCREENSHOT_DIR, _szShot);
        double fSum = 0.0;
        int iCount = 0;
        // Samples every fourth pixel of a square 121 pixels wide, which makes 31 * 31 = 961
        // samples. Averaging over them makes the result depend little on where single particles
        // happen to be.
        for (int dx = -60; dx <= 60; dx += 4)
            for (int dy = -60; dy <= 60; dy += 4)
            {
                const std::uint32_t uiPixel = fnFramePixel(vecFrame, fX, 1.0f - fY, dx, dy);
                fSum += static_cast<double>(((uiPixel >> 16) & 0xFFu) + ((uiPixel >> 8) & 0xFFu) + (uiPixel & 0xFFu)) / 3.0;
                ++iCount;
            }
        return fSum / iCount;
    };
    // The slow run must come first: dust left over from the fast one would brighten its frame. The
    // two speeds lie on either side of 5, the speed up to which WorldParticlesTest expects no
    // dust.
    const double fSlow = fnMeanAfter(4.0f, "DustAt4.tga");
    const double fFast = fnMeanAfter(15.0f, "DustAt15.tga");
    EXPECT_GT(fFast, fSlow + 8.0) << "slow " << fSlow << ", fast " << fFast;
    // Slow, the road shows as it is.
    EXPECT_NEAR(fSlow, 0x40, 4.0);
}
