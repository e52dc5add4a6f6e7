// The game's 3D world: scene root, cameras, screenshots and journal pictures. The profile
// pictures are in GameWorldProfile.cpp.
#include "app/GameWorld.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/file/File.h"
#include "core/file/TemporaryFile.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "devices/gl/GpuDevice.h"
#include "framework/TimeManager.h"
#include "picture/BmpPicture.h"
#include "picture/TgaPicture.h"
#include "platform/Clock.h"
#include "render/GFContext.h"
#include "services/GameSwitches.h"
#include "services/ResourceManager.h"
#include "signals/FrameworkSignals.h"
#include "world/roadside/RoadBorderAudienceControler.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The screenshots' number, for the whole run.
int g_iScreenshotCounter = 0;

// The screenshots' folder of the profile.
constexpr int g_iScreenshotFolderKind = 14;

// The folder is joined as it stands, so it must already end with its separator. The number is
// padded to four digits and grows past them: 7 gives ORV0007.bmp, 12345 gives ORV12345.bmp. The
// buffer has room for the longest int.
std::string fnScreenshotName(const std::string& _strFolder, int _iNumber)
{
    char szName[32];
    std::snprintf(szName, sizeof(szName), "ORV%04d.bmp", _iNumber);
    return _strFolder + szName;
}

} // namespace

// Every slot is bound here, but just five are connected. The camera query, journal and frame slots
// wait for m_fn_bCreateScene, and the key-up slot for m_fn_vConnectCameraControllers, since their
// answers need the scene or its controller.
GameWorld::GameWorld()
{
    m_oCameraQuerySlot.m_fn_vSetDelegate(this, &GameWorld::m_fn_poOnGetCamera);
    m_oJournalSlot.m_fn_vSetDelegate(this, &GameWorld::m_fn_iOnJournalPicture);
    m_oClearDebugSlot.m_fn_vSetDelegate(this, &GameWorld::m_fn_iOnClearDebugObjects);
    m_oToggleDebugSlot.m_fn_vSetDelegate(this, &GameWorld::m_fn_iOnToggleDebugObject);
    m_oDebugHookSlot.m_fn_vSetDelegate(this, &GameWorld::m_fn_iOnWorldDebugHook);
    m_oDebugModeSlot.m_fn_vSetDelegate(this, &GameWorld::m_fn_iOnDebugMode);
    m_oFixedStepSlot.m_fn_vSetDelegate(this, &GameWorld::m_fn_iOnFixedStep);
    m_oFrameSlot.m_fn_vSetDelegate(this, &GameWorld::m_fn_iOnFrame);
    m_oKeyUpSlot.m_fn_vSetDelegate(this, &GameWorld::m_fn_iOnKeyUp);
    Reg_fnConnect(ClearDebugObjects(), &m_oClearDebugSlot);
    Reg_fnConnect(ToggleDebugObject(), &m_oToggleDebugSlot);
    Reg_fnConnect(WorldDebugHook(), &m_oDebugHookSlot);
    Reg_fnConnect(GFOnDebugMode(), &m_oDebugModeSlot);
    Reg_fnConnect(GFOnFixedStep2(), &m_oFixedStepSlot);
    m_bNoJournal = Svc_fnGetGameSwitches().m_bNoJournal;
}

GameWorld::~GameWorld() = default;

bool GameWorld::m_fn_bCreateScene(Plat_CGpuDevice* _poRenderer)
{
    // Tested before anything is changed: on failure no root is made and no signal is connected.
    if (!VZ_CHECK(_poRenderer != nullptr, "the world needs a renderer"))
        return false;
    m_poRenderer = _poRenderer;
    m_spRoot = new Scene_CNode();
    m_spRoot->SetName("VazuvavRoot");
    Reg_fnConnect(GetViewportCamera(), &m_oCameraQuerySlot);
    Reg_fnConnect(GFTakeJournalPicture(), &m_oJournalSlot);
    // Both frustums set below stay under this ratio: 5000 / 1 is 5000, and 5000 / 0.3 is about
    // 16667.
    m_fMaxFarNearRatio = s_fMaxFarNearRatio;

    // A height of zero would divide by zero, so it counts as a square screen. The aspect is taken
    // once, from the size the renderer has now.
    const float fAspect = _poRenderer->m_fn_iGetHeight() > 0
                              ? static_cast<float>(_poRenderer->m_fn_iGetWidth()) / static_cast<float>(_poRenderer->m_fn_iGetHeight())
                              : 1.0f;
    // The width of the view is fixed at 1 and the height follows the screen: 1280 x 720 has an
    // aspect of 1.778, so top and bottom are 0.28125 and -0.28125.
    Scene_CFrustum oMain;
    oMain.m_fLeft = -0.5f;
    oMain.m_fRight = 0.5f;
    oMain.m_fTop = 0.5f / fAspect;
    oMain.m_fBottom = -0.5f / fAspect;
    oMain.m_fNear = 1.0f;
    oMain.m_fFar = 5000.0f;
    oMain.m_bOrtho = false;
    m_spCamera = new Scene_CCamera();
    m_spCamera->SetViewFrustum(oMain);
    m_spCamera->SetViewPort(Scene_CViewport());

    // Just the near and far planes are set; the sides keep the frustum's defaults and do not
    // follow the screen's aspect. The nearer plane, 0.3 against 1, lets this camera show closer
    // things.
    Scene_CFrustum oSecond;
    oSecond.m_fNear = 0.3f;
    oSecond.m_fFar = 5000.0f;
    m_spSecondCamera = new Scene_CCamera();
    m_spSecondCamera->SetViewFrustum(oSecond);
    m_spSecondCamera->SetViewPort(Scene_CViewport());

    m_oSavedFrustum = m_spCamera->GetViewFrustum();
    m_oCameraController.SetCamera(m_spCamera.get());
    // The main render pass on the scene renderer made on this device, when there is one.
    if (Render_CRenderer::GetCurrent() != nullptr && &Render_CRenderer::GetCurrent()->GetDevice() == _poRenderer)
        m_oRenderingProcess.Setup(m_spRoot.get(), GFContext::GetInstance());
    Reg_fnConnect(GFOnFrame(), &m_oFrameSlot);
    Log_fnText("[world] scene created");
    return true;
}

// Needs the scene's camera, given to the controller by m_fn_bCreateScene. Calling it again after
// debug mode has unlinked the update slot puts the controller back on its frame signal.
void GameWorld::m_fn_vConnectCameraControllers()
{
    m_oCameraController.SetParent(this);
    m_oCameraController.GetUpdateSlot().m_fn_vRebind(GFOnFrame2(), true);
    m_oCameraController.ConnectSignals();
    // A repeated call must not link the slot a second time: one key would then toggle a debug
    // object twice and leave it unchanged.
    if (!GFOnKeyUp()->m_fn_bIsLinkedTo(&m_oKeyUpSlot))
        Reg_fnConnect(GFOnKeyUp(), &m_oKeyUpSlot);
}

// The link itself is asked, not a flag, so the answer stays right after m_fn_iOnDebugMode cuts it.
bool GameWorld::m_fn_bIsCameraControllerConnected() const
{
    return GFOnFrame2()->m_fn_bIsLinkedTo(&m_oCameraController.GetUpdateSlot());
}

// Null until m_fn_bCreateScene has made the cameras; m_fn_vRender accepts that and draws nothing.
Scene_CCamera* GameWorld::m_fn_poGetCamera(int _iIndex) const
{
    return _iIndex == 1 ? m_spSecondCamera.get() : m_spCamera.get();
}

void GameWorld::m_fn_vRender(Scene_CCamera* _poCamera)
{
    if (!m_bEnabled || m_poRenderer == nullptr || _poCamera == nullptr)
        return;
    // The pass is set up just in m_fn_bCreateScene, after the root is made, so the root needs no
    // null test here.
    if (m_oRenderingProcess.IsSetUp())
    {
        m_spRoot->Update();
        m_oRenderingProcess.Render(_poCamera, GFContext::GetInstance());
        return;
    }
    // No scene renderer: the target is cleared.
    m_poRenderer->m_fn_vClearTarget(true, 0xFF000000u, true, 1.0f, true, 0);
}

int GameWorld::s_fn_iGetScreenshotCounter()
{
    return g_iScreenshotCounter;
}

void GameWorld::s_fn_vResetScreenshotCounter()
{
    g_iScreenshotCounter = 0;
}

void GameWorld::m_fn_vTakeScreenshot()
{
    if (!m_bScreenshotRequested)
        return;
    // The request is dropped before the work, so a failed save is reported once and not tried
    // again each frame.
    m_bScreenshotRequested = false;
    std::string strFolder = m_strScreenshotFolder;
    // A folder set by m_fn_vSetScreenshotFolder wins over the profile's.
    if (strFolder.empty() && RessourceManager::m_fn_poGetSingleton() != nullptr)
        strFolder = RessourceManager::m_fn_poGetSingleton()->m_fn_strGetFolderPath(g_iScreenshotFolderKind);
    std::string strName = fnScreenshotName(strFolder, ++g_iScreenshotCounter);
    // Files left by earlier runs, or by a counter reset, are stepped over and not overwritten.
    // With the counter at 0 and ORV0001.bmp and ORV0002.bmp present, the picture becomes
    // ORV0003.bmp and the counter 3.
    while (File_fnIsRegularFile(strName))
        strName = fnScreenshotName(strFolder, ++g_iScreenshotCounter);
    // Stays false without a renderer, with an empty screen, or when the read-back or the save
    // fails, so the one check below reports them all.
    bool bSaved = false;
    if (m_poRenderer != nullptr && m_poRenderer->m_fn_iGetWidth() > 0 && m_poRenderer->m_fn_iGetHeight() > 0)
    {
        std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(m_poRenderer->m_fn_iGetWidth()) *
                                             static_cast<std::size_t>(m_poRenderer->m_fn_iGetHeight()));
        // The read-back is bottom row first, as a BMP file holds its rows.
        if (m_poRenderer->m_fn_bReadBack(vecPixels.data()))
        {
            Pic_CBMP oWriter;
            bSaved = oWriter.m_fn_eSave(strName.c_str(), C_File_eLocation_PLAIN, vecPixels.data(), m_poRenderer->m_fn_iGetWidth(),
                                        m_poRenderer->m_fn_iGetHeight(), Pic_eSaveFormat_32) == Pic_eResult_OK;
        }
    }
    if (VZ_CHECK(bSaved, "Unable to save ScreenShot RenderTarget !"))
        Log_fnText(Basic_fnFormat("[world] screenshot %s", strName.c_str()));
}

// The world is drawn over the renderer's current target, then brought to the square texture by a
// filtered blit, read back and saved. While the world is disabled the draw does nothing, yet the
// later steps still run.
bool GameWorld::m_fn_bTakeJournalPicture(Scene_CCamera* _poCamera, const char* _szFileName)
{
    if (m_bNoJournal)
        return false;
    if (!VZ_CHECK(m_poRenderer != nullptr && _poCamera != nullptr && _szFileName != nullptr, "no renderer or camera for the journal"))
        return false;
    Plat_SGpuTextureDesc oDesc;
    oDesc.m_iWidth = s_iJournalSide;
    oDesc.m_iHeight = s_iJournalSide;
    const Plat_HGpuTexture hPicture = m_poRenderer->m_fn_hCreateTextureOf(oDesc);
    if (!VZ_CHECK(hPicture != 0, "Unable to create Journal RenderTarget !"))
        return false;
    // The picture uses the default viewport; the camera's own is put back straight after the draw,
    // before any step that can fail.
    const Scene_CViewport oSaved = _poCamera->GetViewPort();
    _poCamera->SetViewPort(Scene_CViewport());
    m_fn_vRender(_poCamera);
    _poCamera->SetViewPort(oSaved);
    std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(s_iJournalSide) * s_iJournalSide);
    bool bRes = m_poRenderer->m_fn_bBlit(0, hPicture, Plat_EGpuFilter::Linear) &&
                m_poRenderer->m_fn_bReadTexture(hPicture, 0, 0, vecPixels.data());
    // Released before the result is looked at, so a failed blit or read does not leak the texture.
    m_poRenderer->m_fn_vReleaseTexture(hPicture);
    // 256 swaps turn the 512 rows over in place: row 0 with row 511, and last row 255 with row
    // 256.
    if (bRes)
    {
        // The texture's rows run from the top; a TGA file holds them from the bottom.
        for (int y = 0; y < s_iJournalSide / 2; ++y)
            std::swap_ranges(vecPixels.begin() + static_cast<std::ptrdiff_t>(y) * s_iJournalSide,
                             vecPixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * s_iJournalSide,
                             vecPixels.begin() + static_cast<std::ptrdiff_t>(s_iJournalSide - 1 - y) * s_iJournalSide);
        Pic_CTGA oWriter;
        bRes = oWriter.m_fn_eSave(_szFileName, C_File_eLocation_PLAIN, vecPixels.data(), s_iJournalSide, s_iJournalSide,
                                  Pic_eSaveFormat_32) == Pic_eResult_OK;
    }
    if (!VZ_CHECK(bRes, "Unable to save Journal RenderTarget !"))
        return false;
    ++m_iNumJournalPictures;
    return true;
}

int GameWorld::m_fn_iOnJournalPicture(Scene_CCamera* _poCamera, const char* _szFileName)
{
    return m_fn_bTakeJournalPicture(_poCamera, _szFileName) ? 1 : 0;
}

// Null when no stage is built, or when the stage's controller is of another type.
RoadBorderAudienceControler* GameWorld::m_fn_poGetAudience() const
{
    return dynamic_cast<RoadBorderAudienceControler*>(m_oBuiltStage.m_spAudienceControler.get());
}

bool GameWorld::m_fn_bIsDebugObjectCulled(int _iIndex) const
{
    return _iIndex >= 0 && _iIndex < s_iNumDebugObjects && m_aoDebugObjects[static_cast<std::size_t>(_iIndex)].m_bCulled;
}

void GameWorld::m_fn_vSetDebugObjectKey(int _iIndex, unsigned _uiKey)
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < s_iNumDebugObjects, "no such debug object"))
        return;
    SDebugObject& roObject = m_aoDebugObjects[static_cast<std::size_t>(_iIndex)];
    roObject.m_uiKey = _uiKey;
    roObject.m_bPresent = true;
}

// Keys go as well as the hidden state, so each object needs m_fn_vSetDebugObjectKey again before a
// key can toggle it.
int GameWorld::m_fn_iOnClearDebugObjects()
{
    m_aoDebugObjects.fill(SDebugObject());
    return 0;
}

// Unlike the key-up handler, this toggles an object even if no key was set for it; an index
// outside 0 to 10 is ignored.
int GameWorld::m_fn_iOnToggleDebugObject(int _iIndex)
{
    if (_iIndex >= 0 && _iIndex < s_iNumDebugObjects)
        m_aoDebugObjects[static_cast<std::size_t>(_iIndex)].m_bCulled = !m_aoDebugObjects[static_cast<std::size_t>(_iIndex)].m_bCulled;
    return 0;
}

int GameWorld::m_fn_iOnKeyUp(unsigned _uiKey)
{
    // The loop does not stop at the first match: objects sharing a key toggle together.
    for (SDebugObject& roObject : m_aoDebugObjects)
        if (roObject.m_bPresent && roObject.m_uiKey == _uiKey)
            roObject.m_bCulled = !roObject.m_bCulled;
    return 0;
}

// Switching debug mode off does not link the controller again; that takes
// m_fn_vConnectCameraControllers.
int GameWorld::m_fn_iOnDebugMode(int _iDebug)
{
    // The debug camera takes the controller's place while debugging.
    if (_iDebug != 0 && m_fn_bIsCameraControllerConnected())
        m_oCameraController.GetUpdateSlot().m_fn_vDisconnectAll();
    return 0;
}

int GameWorld::m_fn_iOnFrame(float)
{
    m_fn_vMeasureFrame(Plat_fnGetTimeMs());
    return 0;
}

// The first call just stores its time, so the rate stays 0 until the second. Then 16 ms between
// frames gives 62.5, and 0 ms gives 240.
void GameWorld::m_fn_vMeasureFrame(std::uint32_t _uiNowMs)
{
    if (m_bHasLastFrame)
    {
        // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFFF0 to
        // 0x10 is 32 ms.
        const std::uint32_t uiElapsed = _uiNowMs - m_uiLastFrameMs;
        m_fFrameRate = uiElapsed < 1 ? s_fFastestFrameRate : 1000.0f / static_cast<float>(uiElapsed);
    }
    m_uiLastFrameMs = _uiNowMs;
    m_bHasLastFrame = true;
}
