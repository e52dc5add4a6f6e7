// The game's 3D world on the GPU recorder: its scene and cameras, the world's answers, the
// frame rate, screenshots and journal pictures, and the profile pictures drawn into textures.
#include "app/GameWorld.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "signals/FrameworkSignals.h"
#include "gui/device/GameDevice.h"
#include "core/file/File.h"
#include "picture/TgaPicture.h"
#include "devices/gl/null/GpuRecorder.h"
#include "raceclient/cameras/CameraManager.h"
#include "stage/StageData.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t g_uiAqua = 0xFF00FFFFu;
constexpr std::uint32_t g_uiDarkGrey = 0xFF8F8F8Fu;
constexpr std::uint32_t g_uiLightGrey = 0xFFC3C3C3u;

// A 32-bit texture of that size, every texel an odd colour that no profile draws.
Gui_SDeviceTexture fnTexture(int _iWidth, int _iHeight)
{
    Gui_SDeviceTexture oTexture;
    oTexture.m_iWidth = _iWidth;
    oTexture.m_iHeight = _iHeight;
    oTexture.m_vecPixels.assign(static_cast<std::size_t>(_iWidth) * static_cast<std::size_t>(_iHeight), 0x12345678u);
    return oTexture;
}

// Texel of column i, row r counted from the bottom.
std::uint32_t fnAt(const Gui_SDeviceTexture& _roTexture, int _iColumn, int _iRow)
{
    return _roTexture.m_vecPixels[static_cast<std::size_t>(_roTexture.m_iHeight - 1 - _iRow) * static_cast<std::size_t>(_roTexture.m_iWidth) +
                                  static_cast<std::size_t>(_iColumn)];
}

// A profile of given altitudes per column, cobbles where asked.
void fnDraw(Gui_SDeviceTexture& _roTexture, const std::vector<float>& _vecAltitudes, const std::vector<bool>& _vecMarked = {})
{
    App_fnDrawProfile(
        _roTexture, static_cast<float>(_roTexture.m_iWidth),
        [&](int _iColumn, float, float& _rfAltitude, bool& _rbMarked) {
            _rfAltitude = _vecAltitudes[static_cast<std::size_t>(_iColumn) % _vecAltitudes.size()];
            _rbMarked = !_vecMarked.empty() && _vecMarked[static_cast<std::size_t>(_iColumn)];
        },
        0.5f);
}

class GameWorldTest : public ::testing::Test
{
protected:
    GameWorldTest()
    {
        GameWorld::s_fn_vResetScreenshotCounter();
        EXPECT_TRUE(m_oWorld.m_fn_bCreateScene(&m_oGpu));
        m_oDevice.m_fn_vSetRenderer(&m_oGpu);
    }
    ~GameWorldTest() override { m_oDevice.m_fn_vSetRenderer(nullptr); }

    LogCapture m_oLog;
    Plat_CGpuRecorder m_oGpu{1024, 768};
    Gui_CGameDevice m_oDevice;
    GameWorld m_oWorld;
};

} // namespace

TEST_F(GameWorldTest, TheSceneHasItsRootAndTwoCamerasTheQueryAnswers)
{
    ASSERT_TRUE(m_oWorld.m_fn_spGetRoot());
    EXPECT_EQ(m_oWorld.m_fn_spGetRoot()->GetName(), "VazuvavRoot");
    EXPECT_EQ(m_oWorld.m_fn_fGetMaxFarNearRatio(), 50000.0f);
    Scene_CCamera* poMain = RegFire1(GetViewportCamera(), 0);
    Scene_CCamera* poSecond = RegFire1(GetViewportCamera(), 1);
    ASSERT_NE(poMain, nullptr);
    ASSERT_NE(poSecond, nullptr);
    EXPECT_NE(poMain, poSecond);
    EXPECT_EQ(RegFire1(GetViewportCamera(), 7), poMain);
    // The main camera's frustum follows the screen's shape; the second is square and nearer.
    EXPECT_FLOAT_EQ(poMain->GetViewFrustum().m_fTop, 0.5f * 768.0f / 1024.0f);
    EXPECT_FLOAT_EQ(poMain->GetViewFrustum().m_fNear, 1.0f);
    EXPECT_FLOAT_EQ(poMain->GetViewFrustum().m_fFar, 5000.0f);
    EXPECT_FLOAT_EQ(poSecond->GetViewFrustum().m_fTop, 0.5f);
    EXPECT_FLOAT_EQ(poSecond->GetViewFrustum().m_fNear, 0.3f);
    EXPECT_EQ(m_oWorld.m_fn_roGetSavedFrustum(), poMain->GetViewFrustum());
    GameWorld oNoRenderer;
    EXPECT_FALSE(oNoRenderer.m_fn_bCreateScene(nullptr));
}

TEST_F(GameWorldTest, AsTheRaceClientsHostItHasARootOnceBuiltAndKeepsTheFollowedRiderAndCameras)
{
    GameWorld oUnbuilt;
    EXPECT_FALSE(static_cast<const IRC2_CGameWorld&>(oUnbuilt).m_fn_bHasRoot());
    // No race shown yet: no camera manager, the rider's place at zero.
    IRC2_CGameWorld& roHost = m_oWorld;
    EXPECT_TRUE(roHost.m_fn_bHasRoot());
    // The race world and the podium hang under the program's root.
    EXPECT_EQ(static_cast<const IRC2_CGameWorld&>(oUnbuilt).m_fn_poGetRoot(), nullptr);
    EXPECT_EQ(roHost.m_fn_poGetRoot(), m_oWorld.m_fn_spGetRoot().get());
    EXPECT_NE(roHost.m_fn_poGetRoot(), nullptr);
    roHost.m_fn_vSetPodiumFlag(1);
    EXPECT_EQ(m_oWorld.m_fn_bIsPodiumShown(), 1);
    roHost.m_fn_vSetPodiumFlag(0);
    EXPECT_EQ(m_oWorld.m_fn_bIsPodiumShown(), 0);
    EXPECT_EQ(m_oWorld.m_fn_poGetCameraManager(), nullptr);
    EXPECT_EQ(m_oWorld.m_fn_roGetRiderPosition(), Scene_CPoint3());

    IRC2_CCameraManager oCameras;
    roHost.m_fn_vSetRiderPosition(Scene_CPoint3(12.0f, -3.0f, 250.0f));
    roHost.m_fn_vSetCameraManager(&oCameras);
    EXPECT_EQ(m_oWorld.m_fn_poGetCameraManager(), &oCameras);
    EXPECT_EQ(m_oWorld.m_fn_roGetRiderPosition(), Scene_CPoint3(12.0f, -3.0f, 250.0f));
    // The race goes away and clears what it gave.
    roHost.m_fn_vSetRiderPosition(Scene_CPoint3());
    roHost.m_fn_vSetCameraManager(nullptr);
    EXPECT_EQ(m_oWorld.m_fn_poGetCameraManager(), nullptr);
}

TEST_F(GameWorldTest, TheFrameRateIsAThousandOverTheMillisecondsAndTwoHundredFortyUnderOne)
{
    m_oWorld.m_fn_vMeasureFrame(100);
    m_oWorld.m_fn_vMeasureFrame(104);
    EXPECT_FLOAT_EQ(m_oWorld.m_fn_fGetFrameRate(), 250.0f);
    m_oWorld.m_fn_vMeasureFrame(104);
    EXPECT_FLOAT_EQ(m_oWorld.m_fn_fGetFrameRate(), 240.0f);
    m_oWorld.m_fn_vMeasureFrame(124);
    EXPECT_FLOAT_EQ(m_oWorld.m_fn_fGetFrameRate(), 50.0f);
}

TEST_F(GameWorldTest, DebugObjectsToggleBySignalAndByTheirKeyAndAreForgotten)
{
    m_oWorld.m_fn_vConnectCameraControllers();
    m_oWorld.m_fn_vSetDebugObjectKey(2, 'K');
    m_oWorld.m_fn_vSetDebugObjectKey(5, 'K');
    RegFire1(GFOnKeyUp(), static_cast<unsigned>('K'));
    EXPECT_TRUE(m_oWorld.m_fn_bIsDebugObjectCulled(2));
    EXPECT_TRUE(m_oWorld.m_fn_bIsDebugObjectCulled(5));
    RegFire1(ToggleDebugObject(), 5);
    RegFire1(ToggleDebugObject(), 11); // none such
    EXPECT_FALSE(m_oWorld.m_fn_bIsDebugObjectCulled(5));
    RegFire0(ClearDebugObjects());
    EXPECT_FALSE(m_oWorld.m_fn_bIsDebugObjectCulled(2));
    RegFire1(GFOnKeyUp(), static_cast<unsigned>('K'));
    EXPECT_FALSE(m_oWorld.m_fn_bIsDebugObjectCulled(2));
    // The controller is the framework camera over the main camera: it answers the camera
    // query and updates the camera each second frame signal.
    EXPECT_EQ(RegFire0(GFGetCamera()), m_oWorld.m_fn_poGetCamera(0));
    m_oWorld.m_fn_poGetCamera(0)->SetTranslate({3.0f, 0.0f, 0.0f});
    RegFire1(GFOnFrame2(), 0.02f);
    EXPECT_EQ(m_oWorld.m_fn_poGetCamera(0)->GetWorldTranslate(), Scene_CPoint3(3.0f, 0.0f, 0.0f));
    // Debug mode takes the camera's controller off the frame.
    EXPECT_TRUE(m_oWorld.m_fn_bIsCameraControllerConnected());
    RegFire1(GFOnDebugMode(), 1);
    EXPECT_FALSE(m_oWorld.m_fn_bIsCameraControllerConnected());
}

TEST_F(GameWorldTest, ScreenshotsTakeTheNextFreeNumberAndNeverGoBack)
{
    m_oWorld.m_fn_vSetScreenshotFolder("shots/");
    fs::create_directories("shots");
    for (const char* szName : {"shots/ORV0001.bmp", "shots/ORV0002.bmp", "shots/ORV0003.bmp"})
        std::ofstream(szName) << "x";
    // Nothing asked, nothing taken.
    m_oWorld.m_fn_vTakeScreenshot();
    EXPECT_FALSE(fs::exists("shots/ORV0004.bmp"));
    m_oWorld.m_fn_vRequestScreenshot();
    m_oWorld.m_fn_vTakeScreenshot();
    EXPECT_FALSE(m_oWorld.m_fn_bIsScreenshotRequested());
    ASSERT_TRUE(fs::exists("shots/ORV0004.bmp"));
    EXPECT_EQ(fs::file_size("shots/ORV0004.bmp"), 54u + 1024u * 768u * 3u);
    fs::remove("shots/ORV0004.bmp");
    m_oWorld.m_fn_vRequestScreenshot();
    m_oWorld.m_fn_vTakeScreenshot();
    EXPECT_FALSE(fs::exists("shots/ORV0004.bmp"));
    EXPECT_TRUE(fs::exists("shots/ORV0005.bmp"));
    EXPECT_EQ(GameWorld::s_fn_iGetScreenshotCounter(), 5);
    // A folder that cannot be written: reported, and the request is gone all the same.
    m_oWorld.m_fn_vSetScreenshotFolder("no/such/folder/");
    m_oWorld.m_fn_vRequestScreenshot();
    m_oWorld.m_fn_vTakeScreenshot();
    EXPECT_TRUE(m_oLog.m_fn_bContains("Unable to save ScreenShot RenderTarget !"));
    EXPECT_FALSE(m_oWorld.m_fn_bIsScreenshotRequested());
}

TEST_F(GameWorldTest, TheJournalPictureIsFiveHundredTwelveSquareWhateverTheScreenAndNoneWithoutJournal)
{
    Scene_CCamera* poCamera = m_oWorld.m_fn_poGetCamera(0);
    Scene_CViewport oViewport;
    oViewport.m_fLeft = 0.25f;
    poCamera->SetViewPort(oViewport);
    EXPECT_EQ(RegFire2(GFTakeJournalPicture(), poCamera, "journal.tga"), 1);
    EXPECT_EQ(m_oWorld.m_fn_iGetNumJournalPictures(), 1);
    Pic_CTGA oReader;
    Pic_CLoadOptions oInfo;
    ASSERT_EQ(oReader.m_fn_eGetInfo("journal.tga", C_File_eLocation_PLAIN, &oInfo), Pic_eResult_OK);
    EXPECT_EQ(oInfo.m_uiWidth, 512u);
    EXPECT_EQ(oInfo.m_uiHeight, 512u);
    // The camera's own viewport comes back.
    EXPECT_EQ(poCamera->GetViewPort(), oViewport);

    m_oWorld.m_fn_vSetNoJournal(true);
    EXPECT_FALSE(m_oWorld.m_fn_bTakeJournalPicture(poCamera, "other.tga"));
    EXPECT_FALSE(fs::exists("other.tga"));
    EXPECT_EQ(m_oWorld.m_fn_iGetNumJournalPictures(), 1);
}

TEST(GameWorldProfile, AColumnFillsByItsAltitudeGreyToWhiteUnderItsOutline)
{
    // 2800 and above fill the whole column; one column alone is its own neighbour: aqua.
    Gui_SDeviceTexture oFull = fnTexture(1, 64);
    fnDraw(oFull, {2800.0f});
    for (int r = 44; r < 64; ++r)
        EXPECT_EQ(fnAt(oFull, 0, r), g_uiAqua) << r;
    EXPECT_EQ(fnAt(oFull, 0, 0), g_uiLightGrey);
    // The fill whitens up to half the height, each channel truncated.
    EXPECT_EQ(fnAt(oFull, 0, 16), 0xFFE1E1E1u); // t = 0.5: 195 + 60 * 0.5
    EXPECT_EQ(fnAt(oFull, 0, 40), 0xFFFFFFFFu);

    // Under -200 nothing is filled: the column is transparent.
    Gui_SDeviceTexture oEmpty = fnTexture(1, 16);
    fnDraw(oEmpty, {-500.0f});
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ(fnAt(oEmpty, 0, r), 0u) << r;

    // Fewer than twenty rows filled: all but the bottom one are outline, the rest transparent.
    Gui_SDeviceTexture oLow = fnTexture(1, 128);
    fnDraw(oLow, {175.0f}); // an eighth: 16 rows
    EXPECT_EQ(fnAt(oLow, 0, 0), g_uiLightGrey);
    for (int r = 1; r < 16; ++r)
        EXPECT_EQ(fnAt(oLow, 0, r), g_uiAqua) << r;
    EXPECT_EQ(fnAt(oLow, 0, 16), 0u);
}

TEST(GameWorldProfile, SlopesColourTheOutlineAndCobblesDarkenTheFill)
{
    // Heights 32, 64, 32 rows of 128: the middle column is a summit (aqua), the first rises
    // to it (blue), the last falls from it (green).
    Gui_SDeviceTexture oTexture = fnTexture(3, 128);
    fnDraw(oTexture, {550.0f, 1300.0f, 550.0f}, {true, false, false});
    EXPECT_EQ(fnAt(oTexture, 0, 31), 0xFF0000FFu);
    EXPECT_EQ(fnAt(oTexture, 1, 63), g_uiAqua);
    EXPECT_EQ(fnAt(oTexture, 2, 31), 0xFF00DD00u);
    EXPECT_EQ(fnAt(oTexture, 0, 0), g_uiDarkGrey);
    EXPECT_EQ(fnAt(oTexture, 0, 11), g_uiDarkGrey);
    EXPECT_EQ(fnAt(oTexture, 2, 0), g_uiLightGrey);
    // A gentle slope keeps some of the outline's aqua: one row up out of five.
    Gui_SDeviceTexture oGentle = fnTexture(2, 128);
    fnDraw(oGentle, {550.0f, 573.4375f}); // 32 and 33 rows
    EXPECT_EQ(fnAt(oGentle, 0, 31), 0xFF00CCFFu); // green (1 - 1/5) x 255
}

TEST(GameWorldProfile, SixteenBitTexturesAreRefusedAndWideOnesDrawnWhole)
{
    LogCapture oLog;
    Gui_SDeviceTexture o16;
    o16.m_iWidth = 4;
    o16.m_iHeight = 4;
    o16.m_oFormat = GUI_PIXEL_R5G6B5;
    o16.m_vecPixels16.assign(16, 0x1234);
    fnDraw(o16, {2800.0f});
    EXPECT_TRUE(oLog.m_fn_bContains("Use only 32 bits textures"));
    EXPECT_EQ(o16.m_vecPixels16, std::vector<std::uint16_t>(16, 0x1234));

    Gui_SDeviceTexture oWide = fnTexture(2048, 32);
    std::vector<float> vecDistances;
    App_fnDrawProfile(
        oWide, 4096.0f,
        [&](int, float _fDistance, float& _rfAltitude, bool&) {
            vecDistances.push_back(_fDistance);
            _rfAltitude = 2800.0f;
        },
        0.5f);
    ASSERT_EQ(vecDistances.size(), 2048u);
    EXPECT_FLOAT_EQ(vecDistances.back(), 4094.0f);
    EXPECT_EQ(fnAt(oWide, 2047, 31), g_uiAqua);
    EXPECT_EQ(fnAt(oWide, 2047, 0), g_uiLightGrey);
}

TEST_F(GameWorldTest, AStagesProfileMarksItsCobbledColumnsAndBadInputDrawsNothing)
{
    constexpr int iWidth = 256;
    constexpr int iHeight = 64;
    std::vector<std::uint32_t> vecBlank(iWidth * iHeight, 0x12345678u);
    const std::int32_t iTexture = m_oDevice.m_fn_iCreateTexture(iWidth, iHeight, GUI_PIXEL_A8R8G8B8, vecBlank.data());
    const std::string strStage = std::string(VZV_STAGE_FIXTURES_DIR) + "/Douai_Roubaix.xml";
    EXPECT_EQ(m_oWorld.m_fn_iDrawStageProfile(&m_oDevice, strStage.c_str(), iTexture), 0);
    const CStageData* poStage = StageBuilder_GetStageData(strStage.c_str());
    ASSERT_NE(poStage, nullptr);
    const float fLength = poStage->fnGetProfileLengthWithMonument();
    ASSERT_GT(fLength, 0.0f);
    ASSERT_FALSE(poStage->fnGetPavementSections().empty());
    std::vector<bool> vecExpected(iWidth, false);
    for (const CStageSection& roSection : poStage->fnGetPavementSections())
        for (int i = static_cast<int>(iWidth * roSection.first / fLength); i <= static_cast<int>(iWidth * roSection.second / fLength) && i < iWidth; ++i)
            vecExpected[static_cast<std::size_t>(i)] = true;
    const Gui_SDeviceTexture& roTexture = *m_oDevice.m_fn_poGetTexture(iTexture);
    for (int i = 0; i < iWidth; ++i)
        EXPECT_EQ(fnAt(roTexture, i, 0) == g_uiDarkGrey, vecExpected[static_cast<std::size_t>(i)]) << i;
    // What the card holds follows.
    std::vector<std::uint32_t> vecCard(iWidth * iHeight);
    ASSERT_TRUE(m_oGpu.m_fn_bReadTexture(m_oDevice.m_fn_hGetGpuTexture(iTexture), 0, 0, vecCard.data()));
    EXPECT_EQ(vecCard, roTexture.m_vecPixels);

    // A stage file that does not load, a texture not held, no race: reported, nothing drawn.
    const std::int32_t iOther = m_oDevice.m_fn_iCreateTexture(iWidth, iHeight, GUI_PIXEL_A8R8G8B8, vecBlank.data());
    m_oWorld.m_fn_iDrawStageProfile(&m_oDevice, "no_such_stage.xml", iOther);
    EXPECT_TRUE(m_oLog.m_fn_bContains("the stage 'no_such_stage.xml' gives no profile to draw"));
    m_oWorld.m_fn_iDrawStageProfile(&m_oDevice, strStage.c_str(), 999);
    m_oWorld.m_fn_vDrawRaceProfile(&m_oDevice, iOther);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Spline undefined"));
    EXPECT_EQ(m_oDevice.m_fn_poGetTexture(iOther)->m_vecPixels, vecBlank);
    StageBuilder_ReleaseStageData();
}
