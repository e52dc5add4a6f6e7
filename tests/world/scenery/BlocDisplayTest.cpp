// A piece of the game's road library drawn for real on SDL's offscreen driver (Mesa's software
// renderer) through the program's shader library: the "Nationale" asphalt under a light from
// above and with no light at all, opaque and glowing with its own texture. The frames are kept
// as pictures in the build folder.
#include "SceneryTestSupport.h"

#include "render/Renderer.h"
#include "scene/Camera.h"
#include "support/GlTestWindow.h"
#include "support/PixelNear.h"
#include "support/SceneFrame.h"
#include "world/scenery/BlocManager.h"
#include "world/scenery/ShaderLib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int s_iSide = 64;

// The road texture's colour away from its centre line (data/scenery/textures/roads.art).
constexpr std::uint32_t s_uiAsphaltTexel = 0x4a4a4e;
// The town asphalt's (data/scenery/road-textures/town.art), as its DXT1 texture stores it.
constexpr std::uint32_t s_uiTownAsphaltTexel = 0x3a3c42;

// The window, renderer and shader library of a test, and its frames kept as pictures.
class BlocFrames
{
public:
    explicit BlocFrames(Render_CRenderer& _roRenderer, Plat_CGlGpuDevice& _roDevice) : m_roRenderer(_roRenderer), m_roDevice(_roDevice) {}
    // Draws the scene and checks the asphalt 1.5 m and 2.5 m beside the centre line, on either side.
    void m_fn_vExpectAsphalt(Scene_CNode& _roRoot, Scene_CCamera& _roCamera, const char* _szShot, std::uint32_t _uiWanted)
    {
        const std::vector<std::uint32_t> vecFrame =
            fnDrawSceneFrame(m_roRenderer, m_roDevice, _roRoot, _roCamera, s_iSide, VZV_SCREENSHOT_DIR, _szShot);
        for (int iX : {s_iSide / 2 + 6, s_iSide / 2 + 10, s_iSide / 2 - 7, s_iSide / 2 - 11})
            for (int iY : {20, 32, 44})
                EXPECT_TRUE(fnPixelNear(vecFrame[static_cast<std::size_t>(iY * s_iSide + iX)] & 0xFFFFFFu, _uiWanted, 4))
                    << _szShot << " at " << iX << ", " << iY << ": " << std::hex << (vecFrame[static_cast<std::size_t>(iY * s_iSide + iX)] & 0xFFFFFFu);
    }

private:
    Render_CRenderer& m_roRenderer;
    Plat_CGlGpuDevice& m_roDevice;
};

// The sun straight above, white, no ambient light, lighting the root.
Scene_TPointer<Scene_CLight> fnSun(Scene_CNode* _poRoot)
{
    Scene_TPointer<Scene_CLight> spSun = new Scene_CLight(Scene_CLight::eDirectional);
    spSun->SetDirection({0.0f, 0.0f, -1.0f});
    spSun->AttachAffectedNode(_poRoot);
    _poRoot->AttachChild(spSun.get());
    return spSun;
}

// Looking straight down on the middle of a piece from 8 m: 1 m is 4 pixels.
Scene_TPointer<Scene_CCamera> fnCameraAbove()
{
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    Scene_CFrustum oFrustum;
    oFrustum.m_fNear = 0.5f;
    oFrustum.m_fFar = 100.0f;
    spCamera->SetViewFrustum(oFrustum);
    spCamera->SetTranslate({0.0f, 5.0f, 8.0f});
    spCamera->Update();
    spCamera->LookAtWorldPoint({0.0f, 5.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    return spCamera;
}

TEST(BlocDisplay, NationalePieceDrawsItsAsphaltLitFromAboveAndByItsGlowAtNight)
{
    GlTestWindow oWindow;
    ASSERT_TRUE(oWindow.m_fn_oOpen("BlocTest", s_iSide, s_iSide));
    Plat_CGlGpuDevice& roDevice = oWindow.m_fn_roGetDevice();
    {
        Render_CRenderer oRenderer(roDevice);
        oRenderer.SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        SceneryReports oReports;
        ASSERT_TRUE(TQ_ShaderLib_Init(std::string(VZV_GAME_DIR) + "/"));
        EXPECT_EQ(TQ_ShaderLib_GetPrograms(), (std::vector<std::string>{"FixedFunction", "LandscapeLayers", "RiderBump", "TreeBranch", "TreeLeaf"}));

        StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
        CBlocManager::InitResources("cache", "config");
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
        {
            CBlocManager oManager(nullptr);
            Scene_TPointer<Scene_CNode> spPiece = oManager.GetPaveBloc(0, false);
            ASSERT_TRUE(spPiece);
            spRoot->AttachChild(spPiece->Clone());
        }
        Scene_TPointer<Scene_CLight> spSun = fnSun(spRoot.get());
        Scene_TPointer<Scene_CCamera> spCamera = fnCameraAbove();
        spRoot->Update();
        spRoot->UpdateProperties();
        BlocFrames oFrames(oRenderer, roDevice);
        // By day the texel fully lit, plus the same texel as glow; by night, the sun out, the
        // road still shows its texture by its glow alone.
        oFrames.m_fn_vExpectAsphalt(*spRoot, *spCamera, "NationalePiece.tga", 2u * s_uiAsphaltTexel);
        spSun->SetDimmer(0.0f);
        oFrames.m_fn_vExpectAsphalt(*spRoot, *spCamera, "NationalePieceAtNight.tga", s_uiAsphaltTexel);
        EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
        TQ_ShaderLib_Release();
        StageBuilder_Release();
    }
}

TEST(BlocDisplay, ATownVariantDrawsTownAsphaltWhereItsCountryPieceDrawsItsOwn)
{
    GlTestWindow oWindow;
    ASSERT_TRUE(oWindow.m_fn_oOpen("TownBlocTest", s_iSide, s_iSide));
    Plat_CGlGpuDevice& roDevice = oWindow.m_fn_roGetDevice();
    {
        Render_CRenderer oRenderer(roDevice);
        oRenderer.SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        SceneryReports oReports;
        ASSERT_TRUE(TQ_ShaderLib_Init(std::string(VZV_GAME_DIR) + "/"));
        StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
        CBlocManager::InitResources("cache", "config");
        // A library root holding the country piece, and its town variant made from it (the
        // manager keeps its variants while it lives).
        auto poManager = std::make_unique<CBlocManager>(nullptr);
        Scene_TPointer<Scene_CNode> spLibrary = new Scene_CNode();
        Scene_TPointer<Scene_CNode> spPiece = poManager->GetPaveBloc(0, false);
        ASSERT_TRUE(spPiece);
        spLibrary->AttachChild(spPiece->Clone());
        Scene_TPointer<Scene_CNode> spCity = CBlocManager::FindRoadBloc(spLibrary.get(), "Nationale", true, true);
        ASSERT_TRUE(spCity);
        EXPECT_EQ(spCity->GetName(), "Nationale_city");
        BlocFrames oFrames(oRenderer, roDevice);
        Scene_TPointer<Scene_CCamera> spCamera = fnCameraAbove();
        struct SCase
        {
            const char* m_szName;
            const char* m_szShot;
            std::uint32_t m_uiTexel;
        };
        const SCase aoCases[] = {{"Nationale", "CountryPiece.tga", s_uiAsphaltTexel}, {"Nationale_city", "CityPiece.tga", s_uiTownAsphaltTexel}};
        for (const SCase& roCase : aoCases)
        {
            Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
            spRoot->AttachChild(spLibrary->GetChildByName(roCase.m_szName)->Clone());
            Scene_TPointer<Scene_CLight> spSun = fnSun(spRoot.get());
            spRoot->Update();
            spRoot->UpdateProperties();
            // Lit from above the texel and its glow, as the country piece.
            oFrames.m_fn_vExpectAsphalt(*spRoot, *spCamera, roCase.m_szShot, 2u * roCase.m_uiTexel);
        }
        EXPECT_GT(s_uiAsphaltTexel - s_uiTownAsphaltTexel, 0x0c0c0cu) << "the two asphalts differ";
        EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
        spCity = nullptr;
        poManager.reset();
        TQ_ShaderLib_Release();
        StageBuilder_Release();
    }
}

} // namespace
