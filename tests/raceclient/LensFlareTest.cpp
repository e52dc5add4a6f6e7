// The lens flare without a window: its elements read per weather in file order, the fades in
// sight, behind the camera and behind the stage, the elements' centres along the flare line and
// the first element's swell, the turn of the elements, and the files that give no flare.
#include "../scene/SceneFixtures.h"
#include "raceclient/world/LensFlare.h"
#include "scene/Node.h"
#include "scene/ScreenSpaceCamera.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace fs = std::filesystem;

namespace {

void fnWriteFlareFile(const std::string& _strText)
{
    fs::create_directories("GamePlay/StageBuilder");
    std::ofstream("GamePlay/StageBuilder/lensflare.xml") << _strText;
}

const char* const s_szTwoGoodEntries = R"(<lensflare>
  <flare weather="good" altitude="0.5">
    <element file="./TQ_Textures/FX/flare_sun.dds" pos="0" size="0.1"/>
    <element file="./TQ_Textures/FX/flare_ring.dds" pos="0.5" size="0.05"/>
  </flare>
  <flare weather="bad"><element file="x.dds" pos="0.2" size="0.3"/></flare>
  <flare weather="good"><halo file="./TQ_Textures/FX/flare_halo.dds" pos="1" size="0.2"/></flare>
  <flare><element file="y.dds" pos="0.7" size="0.1"/></flare>
</lensflare>)";

// A square in the plane x = _fX facing -x, of half side _fHalf.
Scene_CTriShape* fnMakeWall(float _fX, float _fHalf)
{
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices({{_fX, -_fHalf, -_fHalf}, {_fX, _fHalf, -_fHalf}, {_fX, _fHalf, _fHalf}, {_fX, -_fHalf, _fHalf}});
    poData->SetTriangles({{0, 2, 1}, {0, 3, 2}});
    return new Scene_CTriShape(poData);
}

struct SFlareScene
{
    SFlareScene()
    {
        fnWriteFlareFile(s_szTwoGoodEntries);
        m_spScreen = new Scene_CScreenSpaceCamera;
        m_spCamera = SceneTest_fnMakeCamera({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
        m_oFlare.m_fn_vLoad(m_spScreen.get(), "good");
    }
    // The centre and the half diagonal of an element's corners.
    void m_fn_vCentre(std::size_t _uiElement, float& _rfX, float& _rfY, float& _rfHalfDiagonal) const
    {
        const Scene_CScreenRect& roRect = m_oFlare.m_fn_roGetElements()[_uiElement].m_spGeometry->m_vecRects.front();
        _rfX = (roRect.m_afCornerX[0] + roRect.m_afCornerX[2]) * 0.5f;
        _rfY = (roRect.m_afCornerY[0] + roRect.m_afCornerY[2]) * 0.5f;
        _rfHalfDiagonal = std::hypot(roRect.m_afCornerX[0] - _rfX, roRect.m_afCornerY[0] - _rfY);
    }

    Scene_TPointer<Scene_CScreenSpaceCamera> m_spScreen;
    Scene_TPointer<Scene_CCamera> m_spCamera;
    IRC2_CLensFlare m_oFlare;
};

// Sunlight coming from ahead of the camera (along +x) and from above.
const Scene_CPoint3 s_oSunAhead{-1.0f, 0.0f, -0.6f};
const Scene_CPoint3 s_oSunBehind{1.0f, 0.0f, -0.6f};

} // namespace

TEST(LensFlare, EntriesOfTheWeatherInFileOrder)
{
    SFlareScene oScene;
    const std::vector<IRC2_CLensFlare::SElement>& rvecElements = oScene.m_oFlare.m_fn_roGetElements();
    ASSERT_EQ(rvecElements.size(), 3u);
    EXPECT_EQ(rvecElements[0].m_strFile, "./TQ_Textures/FX/flare_sun.dds");
    EXPECT_EQ(rvecElements[1].m_strFile, "./TQ_Textures/FX/flare_ring.dds");
    EXPECT_EQ(rvecElements[2].m_strFile, "./TQ_Textures/FX/flare_halo.dds");
    EXPECT_FLOAT_EQ(rvecElements[1].m_fPosition, 0.5f);
    EXPECT_FLOAT_EQ(rvecElements[2].m_fSize, 0.2f);
    EXPECT_FLOAT_EQ(oScene.m_oFlare.m_fn_fGetAltitude(), 0.5f);
    // Each element is drawn by the screen camera, transparent until the sun shows.
    ASSERT_EQ(oScene.m_spScreen->GetScreenGeometry().size(), 3u);
    EXPECT_EQ(oScene.m_spScreen->GetScreenGeometry()[0].get(), rvecElements[0].m_spGeometry.get());
    EXPECT_FLOAT_EQ(rvecElements[0].m_spGeometry->m_vecRects.front().m_oColor.a, 0.0f);
}

TEST(LensFlare, FilesThatGiveNoFlare)
{
    struct SCase
    {
        const char* m_szName;
        const char* m_szText; // null: no file
        const char* m_szWeather;
        bool m_bReported;
        float m_fAltitude;
    };
    const SCase aoCases[] = {
        {"no file", nullptr, "good", true, 0.3f},
        {"malformed", "<lensflare><flare weather=\"good\"><element pos=\"0\"", "good", true, 0.3f},
        {"no entry for the weather", "<lensflare><flare weather=\"good\"><e size=\"1\"/></flare></lensflare>", "Good", false, 0.3f},
        {"entry without elements", "<lensflare><flare weather=\"fog\" altitude=\"0.1\"/></lensflare>", "fog", false, 0.1f},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        fs::remove_all("GamePlay");
        if (roCase.m_szText != nullptr)
            fnWriteFlareFile(roCase.m_szText);
        LogCapture oLog;
        Scene_TPointer<Scene_CScreenSpaceCamera> spScreen = new Scene_CScreenSpaceCamera;
        Scene_TPointer<Scene_CCamera> spCamera = SceneTest_fnMakeCamera({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
        IRC2_CLensFlare oFlare;
        oFlare.m_fn_vLoad(spScreen.get(), roCase.m_szWeather);
        EXPECT_EQ(oLog.m_fn_bContains("could not load lensflare xml file"), roCase.m_bReported);
        EXPECT_TRUE(oFlare.m_fn_roGetElements().empty());
        EXPECT_TRUE(spScreen->GetScreenGeometry().empty());
        EXPECT_FLOAT_EQ(oFlare.m_fn_fGetAltitude(), roCase.m_fAltitude);
        oFlare.m_fn_vUpdate(0.5f, spScreen.get(), *spCamera, s_oSunAhead, {});
        EXPECT_FLOAT_EQ(oFlare.m_fn_fGetColorFade(), 0.0f);
    }
}

TEST(LensFlare, FadesInSightBehindTheCameraAndBehindTheStage)
{
    SFlareScene oScene;
    Scene_TPointer<Scene_CNode> spStage = new Scene_CNode;
    spStage->Update(0.0f);
    Scene_TPointer<Scene_CNode> spRiders = new Scene_CNode;
    spRiders->Update(0.0f);
    IRC2_CLensFlare& roFlare = oScene.m_oFlare;
    const std::vector<Scene_CObject*> vecTargets{spStage.get(), spRiders.get()};

    // In sight: up by 1.5 a second, never above 1.
    roFlare.m_fn_vUpdate(0.2f, oScene.m_spScreen.get(), *oScene.m_spCamera, s_oSunAhead, vecTargets);
    EXPECT_NEAR(roFlare.m_fn_fGetColorFade(), 0.3f, 1e-5f);
    EXPECT_NEAR(roFlare.m_fn_fGetSizeFade(), 0.3f, 1e-5f);
    EXPECT_NEAR(roFlare.m_fn_roGetElements()[0].m_spGeometry->m_vecRects.front().m_oColor.a, 0.3f, 1e-5f);
    roFlare.m_fn_vUpdate(1.0f, oScene.m_spScreen.get(), *oScene.m_spCamera, s_oSunAhead, vecTargets);
    EXPECT_FLOAT_EQ(roFlare.m_fn_fGetColorFade(), 1.0f);

    // The sun behind the camera: down by 1.5 a second, never below 0.
    roFlare.m_fn_vUpdate(0.2f, oScene.m_spScreen.get(), *oScene.m_spCamera, s_oSunBehind, vecTargets);
    EXPECT_NEAR(roFlare.m_fn_fGetColorFade(), 0.7f, 1e-5f);
    EXPECT_NEAR(roFlare.m_fn_fGetSizeFade(), 0.7f, 1e-5f);
    roFlare.m_fn_vUpdate(1.0f, oScene.m_spScreen.get(), *oScene.m_spCamera, s_oSunBehind, vecTargets);
    EXPECT_FLOAT_EQ(roFlare.m_fn_fGetColorFade(), 0.0f);

    // A rider too small to stand in the way hides nothing; a hill of the stage hides the sun.
    roFlare.m_fn_vSetFades(1.0f, 1.0f);
    spRiders->AttachChild(fnMakeWall(10.0f, 1.0f));
    spRiders->Update(0.0f);
    roFlare.m_fn_vUpdate(0.2f, oScene.m_spScreen.get(), *oScene.m_spCamera, s_oSunAhead, vecTargets);
    EXPECT_FLOAT_EQ(roFlare.m_fn_fGetColorFade(), 1.0f);
    spStage->AttachChild(fnMakeWall(10.0f, 20.0f));
    spStage->Update(0.0f);
    roFlare.m_fn_vUpdate(0.2f, oScene.m_spScreen.get(), *oScene.m_spCamera, s_oSunAhead, vecTargets);
    EXPECT_NEAR(roFlare.m_fn_fGetColorFade(), 0.7f, 1e-5f);
    // A hidden hill hides nothing.
    spStage->SetAppCulled(true);
    roFlare.m_fn_vUpdate(0.2f, oScene.m_spScreen.get(), *oScene.m_spCamera, s_oSunAhead, vecTargets);
    EXPECT_NEAR(roFlare.m_fn_fGetColorFade(), 1.0f, 1e-5f);

    // No sun direction: nothing moves.
    roFlare.m_fn_vUpdate(0.2f, oScene.m_spScreen.get(), *oScene.m_spCamera, Scene_CPoint3(), vecTargets);
    EXPECT_NEAR(roFlare.m_fn_fGetColorFade(), 1.0f, 1e-5f);
}

TEST(LensFlare, ElementsAlongTheLineAndTheFirstOnesSwell)
{
    SFlareScene oScene;
    IRC2_CLensFlare& roFlare = oScene.m_oFlare;
    // Sun straight ahead, raised by the altitude 0.5: on the screen's vertical middle line.
    roFlare.m_fn_vSetFades(1.0f, 1.0f);
    roFlare.m_fn_vUpdate(0.0f, oScene.m_spScreen.get(), *oScene.m_spCamera, s_oSunAhead, {});
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(oScene.m_spCamera->WorldPtToScreenPt({1.0f, 0.0f, 0.5f}, x, y));
    float cx = 0.0f;
    float cy = 0.0f;
    float fHalfDiagonal = 0.0f;
    // Element 0 sits on the sun, three times its size at full fade (half size 0.05 x 3).
    oScene.m_fn_vCentre(0, cx, cy, fHalfDiagonal);
    EXPECT_NEAR(cx, x, 1e-5f);
    EXPECT_NEAR(cy, 1.0f - y, 1e-5f);
    EXPECT_NEAR(fHalfDiagonal, 0.15f * std::numbers::sqrt2_v<float>, 1e-5f);
    // Element 1 (position 0.5) at the centre, its own size; element 2 (position 1) mirrored.
    oScene.m_fn_vCentre(1, cx, cy, fHalfDiagonal);
    EXPECT_NEAR(cx, 0.5f, 1e-6f);
    EXPECT_NEAR(cy, 0.5f, 1e-6f);
    EXPECT_NEAR(fHalfDiagonal, 0.025f * std::numbers::sqrt2_v<float>, 1e-6f);
    oScene.m_fn_vCentre(2, cx, cy, fHalfDiagonal);
    EXPECT_NEAR(cx, 1.0f - x, 1e-5f);
    EXPECT_NEAR(cy, y, 1e-5f);

    // The sun off to the side: element 1 still at the centre; element 0 smaller with the size
    // fade and the distance from the middle line.
    roFlare.m_fn_vSetFades(1.0f, 0.5f);
    const Scene_CPoint3 oSunLeft{-1.0f, -0.3f, -0.6f};
    roFlare.m_fn_vUpdate(0.0f, oScene.m_spScreen.get(), *oScene.m_spCamera, oSunLeft, {});
    oScene.m_fn_vCentre(1, cx, cy, fHalfDiagonal);
    EXPECT_NEAR(cx, 0.5f, 1e-6f);
    EXPECT_NEAR(cy, 0.5f, 1e-6f);
    oScene.m_fn_vCentre(0, cx, cy, fHalfDiagonal);
    const float fSwell = 3.0f - 2.0f * std::min(1.0f, std::fabs(0.5f - cx) / 0.5f);
    EXPECT_LT(fSwell, 3.0f);
    EXPECT_NEAR(fHalfDiagonal, 0.05f * 0.5f * fSwell * std::numbers::sqrt2_v<float>, 1e-5f);
}

TEST(LensFlare, ElementTurn)
{
    const float fRight = std::numbers::pi_v<float> * 0.5f;
    struct SCase
    {
        float m_fCx;
        float m_fCy;
        float m_fAngle;
    };
    const SCase aoCases[] = {
        {0.5f, 0.5f, 0.0f},                     // the centre: no turn
        {0.2f, 0.5f, fRight},                   // on the middle line: a right angle
        {0.9f, 0.5f, fRight},
        {0.5f, 0.1f, 0.0f},                     // straight above the centre
        {0.1f, 0.1f, std::atan(-0.4f / 0.4f)},  // upper left
        {0.9f, 0.1f, std::atan(0.4f / 0.4f)},   // upper right
        {0.7f, 0.9f, std::atan(0.2f / -0.4f)},  // lower right
    };
    for (const SCase& roCase : aoCases)
        EXPECT_NEAR(IRC2_CLensFlare::s_fn_fElementAngle(roCase.m_fCx, roCase.m_fCy), roCase.m_fAngle, 1e-6f)
            << roCase.m_fCx << ", " << roCase.m_fCy;
}
