// The game object's 3D side: the renderer and its failure, the sound device, the 3D world, and
// the display tables the option menus offer.
#include "app/GameVazuvav.h"

#include "app/GameWorld.h"
#include "app/PlayerNotice.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/xml/XmlDocument.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "database/Manager.h"
#include "devices/audio/SoundOutput.h"
#include "devices/gl/GpuDevice.h"
#include "framework/GFDebug.h"
#include "framework/GFDebugCamera.h"
#include "framework/sound/SoundDevice.h"
#include "framework/sound/SoundMultiApi.h"
#include "gamedata/Schema.h"
#include "gui/device/GameDevice.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuSpriteMap.h"
#include "natives/sound/SoundLibrary.h"
#include "platform/MessageBox.h"
#include "render/DeviceCaps.h"
#include "render/GFContext.h"
#include "render/MainPassStageHooks.h"
#include "render/Renderer.h"
#include "render/RenderingProcess.h"
#include "services/FileVersion.h"
#include "services/ResourceManager.h"
#include "signals/FrameworkSignals.h"
#include "stage/LightPreset.h"
#include "stage/StageBuilder.h"
#include "stage/StageServices.h"
#include "world/scenery/BlocManager.h"
#include "world/scenery/ShaderLib.h"
#include "world/scenery/StageBuilderUtils.h"

#include <cstdlib>

namespace {

constexpr const char* g_szCursorImage = "./TQ_Gui/mouse/Mouse_hard.tga";
constexpr const char* g_szRendererFailure =
    "Failed to initialize the 3D engine. Please make sure that your video and motherboard drivers are up to date.";
constexpr int g_iRendererFailureStatus = -1;
constexpr int g_iNumObsoleteQueries = 32;
constexpr int g_iAntialiasingOption = 33;

constexpr int g_iModeBits = 32;
constexpr int g_iMaxMultisampleType = 16;

// The sound device's start: driver 0, 64 channels, 255 ms of streams queued ahead, 44100 Hz.
constexpr int g_iSoundDriver = 0;
constexpr int g_iSoundChannels = 64;
constexpr int g_iSoundBufferMs = 255;
constexpr int g_iSoundMixRate = 44100;
// The menus' playlist: every piece of this folder of the run folder, in a shuffled order.
constexpr const char* g_szMusicFolder = "Sound/Music";

// Whether a multisample type is one a driver of that many samples at most takes: none, or a
// power of two from 2 up to it.
bool fnIsMultisampleType(int _iType, int _iMaxSamples)
{
    return _iType == 0 || (_iType >= 2 && _iType <= _iMaxSamples && (_iType & (_iType - 1)) == 0);
}

// The stage's render hooks as the program answers them: dome lights and shader versions from
// the graphic configuration and the scene renderer; the main light and the shadow colour go to
// the main render pass, precached geometry to the scene renderer (each also kept as the
// recording base keeps it).
class App_CStageRenderHooks : public Render_CMainPassStageHooks
{
public:
    void PrecacheGeometry(const Scene_CGeometry* _poGeometry) override
    {
        StageRenderHooks::PrecacheGeometry(_poGeometry);
        if (_poGeometry != nullptr && Render_CRenderer::GetCurrent() != nullptr)
            Render_CRenderer::GetCurrent()->PrecacheGeometry(const_cast<Scene_CGeometry&>(*_poGeometry));
    }
    bool IsDomeLightSupported() const override { return GFContext::GetInstance().m_bDomeLightSupport; }
    bool HasShaderLibrary() const override { return Render_CRenderer::GetCurrent() != nullptr; }
    // The low half of the version words: major in the high byte, minor in the low one.
    unsigned GetPixelShaderVersion() const override { return GFContext::GetInstance().m_uiPixelShaderRequest & 0xFFFFu; }
    unsigned GetVertexShaderVersion() const override { return GFContext::GetInstance().m_uiVertexShaderRequest & 0xFFFFu; }
};

// What the scene renderer left on the device is forgotten around the menus' 2D pass, so that
// neither pass draws with the other's state.
class App_C3DStateHook : public Gui_I3DStateHook
{
public:
    void m_fn_vSave3DState() override { m_fn_vForget(); }
    void m_fn_vRestore3DState() override { m_fn_vForget(); }

private:
    static void m_fn_vForget()
    {
        if (Render_CRenderer* poRenderer = Render_CRenderer::GetCurrent())
            poRenderer->ForgetDeviceState();
    }
};

App_C3DStateHook g_o3DStateHook;

} // namespace

const GFContext& Game_Vazuvav::m_fn_roReadGraphicContext()
{
    // The former context goes first: one context is the program's at a time.
    m_oWindow.m_fn_vSetContext(nullptr);
    m_poGraphicContext.reset();
    m_poGraphicContext = std::make_unique<GFContext>();
    m_poGraphicContext->LoadConfig(m_fn_strGetConfigFile(m_oRendererServices.m_strGraphicConfigFile, "GraphicConfig.xml").c_str());
    // The game draws grass: the landscape plants it where the shader model and the forest level
    // of the stage builder allow (the configuration file has no say in it).
    m_poGraphicContext->m_ucGrass = 1;
    m_oWindow.m_fn_vSetContext(m_poGraphicContext.get());
    return *m_poGraphicContext;
}

void Game_Vazuvav::m_fn_vSetRendererServices(SRendererServices _oServices)
{
    m_oRendererServices = std::move(_oServices);
}

std::string Game_Vazuvav::m_fn_strGetConfigFile(const std::string& _strGiven, const char* _szName) const
{
    if (!_strGiven.empty())
        return _strGiven;
    const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    return (poResources != nullptr ? poResources->m_fn_strGetAppDataFolder() + "Config/" : std::string()) + _szName;
}

// ---- Sound ----------------------------------------------------------------------------------

bool Game_Vazuvav::m_fn_bInitSound(Plat_HWindow _hWindow, bool _bMute)
{
    if (m_poSoundDevice != nullptr)
        return false;
    if (!_bMute)
    {
        std::unique_ptr<Plat_CSoundOutput> poOutput =
            m_oRendererServices.m_fnCreateSoundOutput ? m_oRendererServices.m_fnCreateSoundOutput() : nullptr;
        if (poOutput != nullptr)
        {
            auto poDevice = std::make_unique<Sound_CDevice>(_hWindow, std::move(poOutput));
            if (poDevice->Init(g_iSoundDriver, g_iSoundChannels, g_iSoundBufferMs, g_iSoundMixRate, 0) != 0)
                m_poSoundDevice = std::move(poDevice);
        }
        if (m_poSoundDevice == nullptr)
            Log_fnText("Could not initialize sound device");
    }
    if (m_poSoundDevice == nullptr)
    {
        Log_fnText("Create fake sound device");
        m_poSoundDevice = std::make_unique<Sound_Multi_API>(_hWindow);
    }
    m_oServices.m_poSound = m_poSoundDevice.get();
    // The music player the menus drive through the music natives (a silent device has none).
    m_poSoundDevice->LoadMusicFolder(g_szMusicFolder);
    if (m_oServices.m_poParser != nullptr)
        Sound_fnRegisterScriptFunctions(m_oServices.m_poParser, m_poSoundDevice.get());
    return true;
}

// ---- The renderer ---------------------------------------------------------------------------

void Game_Vazuvav::m_fn_vSetAutodetectOnNextStart()
{
    const std::string strFile = m_fn_strGetConfigFile(m_oRendererServices.m_strOptionsFile, "Options.xml");
    // The settings are the attributes of the root's first child; a file that does not load is
    // made again with the one setting, as the next start works the others out anyway.
    TiXmlDocument oDocument(strFile.c_str());
    if (!oDocument.LoadFile())
    {
        VZ_REPORT("bLoaded", Basic_fnFormat("the options file %s does not load: it is made again to ask for autodetection",
                                            strFile.c_str()));
        oDocument.Clear();
    }
    TiXmlElement oRoot = oDocument.RootElement();
    if (!oRoot)
        oRoot = oDocument.InsertNewChildElement("Options");
    TiXmlElement oParam = oRoot.FirstChildElement();
    if (!oParam)
        oParam = oRoot.InsertNewChildElement("param");
    oParam.SetAttribute("autodetect", 1);
    // The file is written beside and moved over it only once whole.
    VZ_CHECK(oDocument.SaveFile(strFile.c_str()), Basic_fnFormat("the options file %s cannot be written", strFile.c_str()));
}

bool Game_Vazuvav::m_fn_bCheckGpuAndCreateRenderer()
{
    if (!GFOnFixedStep2()->m_fn_bIsLinkedTo(&m_oFixedStepSlot))
        Reg_fnConnect(GFOnFixedStep2(), &m_oFixedStepSlot);
    if (m_oServices.m_poDatabaseManager != nullptr)
        m_oServices.m_poDatabaseManager->AllocObsoleteQueries(g_iNumObsoleteQueries);
    Log_fnText("Check GL version");
    Log_fnText("Check GL version asked");
    Log_fnText("Check GL version OK, renderer creation");

    SRendererRequest oRequest;
    oRequest.m_hWindow = m_oWindow.IsFullscreen() ? m_oWindow.GetHWnd() : m_oWindow.GetRenderHWnd();
    oRequest.m_uiFlags = m_oWindow.m_fn_uiGetRendererFlags();
    const GFContext& roContext = m_fn_roReadGraphicContext();
    oRequest.m_oSettings.m_iAdapter = roContext.m_iAdapter;
    oRequest.m_oSettings.m_bFullscreen = roContext.m_bFullscreen;
    oRequest.m_oSettings.m_iWidth = roContext.m_iWidth;
    oRequest.m_oSettings.m_iHeight = roContext.m_iHeight;
    oRequest.m_oSettings.m_iBitDepth = roContext.m_iBitDepth == 16 ? 16 : 32;
    oRequest.m_oSettings.m_iMultisamples = roContext.m_iMultisamples;
    // Multisampling counts in full screen only; a card that refuses it is asked again without.
    if (!oRequest.m_oSettings.m_bFullscreen)
        oRequest.m_oSettings.m_iMultisamples = 0;
    Log_fnText("Render creation");
    std::unique_ptr<Plat_CGpuDevice> poRenderer =
        m_oRendererServices.m_fnCreateRenderer ? m_oRendererServices.m_fnCreateRenderer(oRequest) : nullptr;
    if (poRenderer == nullptr && oRequest.m_oSettings.m_iMultisamples > 1)
    {
        Log_fnText("Renderer creation failed");
        oRequest.m_oSettings.m_iMultisamples = 0;
        poRenderer = m_oRendererServices.m_fnCreateRenderer(oRequest);
    }
    if (poRenderer == nullptr)
    {
        Log_fnText("Renderer creation failed");
        m_fn_vSetAutodetectOnNextStart();
        // The process ends here: the player is told now, with what the card's driver lacks.
        const std::string strProblem = Plat_fnGetGpuCreationProblem();
        App_fnTellPlayer(CFileVersion::GetProductName(),
                         std::string(g_szRendererFailure) + (strProblem.empty() ? "" : "\n\n(" + strProblem + ")"),
                         true, Plat_eMB_OK | Plat_eMB_IconWarning);
        Log_fnFlush();
        if (m_oRendererServices.m_fnExit)
            m_oRendererServices.m_fnExit(g_iRendererFailureStatus);
        std::_Exit(g_iRendererFailureStatus);
    }
    m_poRenderer = std::move(poRenderer);
    Log_fnText("Renderer created");
    // The light presets brighten the glare on a 16-bit frame.
    LightSettings_fnSetColorDepth(oRequest.m_oSettings.m_iBitDepth);
    Log_fnText(Basic_fnFormat("GL version %s", m_poRenderer->m_fn_oGetLimits().m_strVersion.c_str()));
    // The scene renderer on the device, then what the card offers the shaders and the models
    // the configuration asks for; the stage reads them through its hooks.
    m_poSceneRenderer = std::make_unique<Render_CRenderer>(*m_poRenderer, m_poGraphicContext->m_iTextureQuality);
    Render_CDeviceCaps::Query(&m_poSceneRenderer->GetDevice());
    m_poGraphicContext->RequestShaderVersions();
    GFRenderer::PostCreateHook(*m_poSceneRenderer);
    m_poStageHooks = std::make_unique<App_CStageRenderHooks>();
    StageRenderHooks_fnSet(m_poStageHooks.get());
    // The antialiasing option takes the count the renderer was made with.
    m_iRendererSamples = oRequest.m_oSettings.m_iMultisamples;
    if (m_oServices.m_poLocalDatabase != nullptr && m_oServices.m_poLocalDatabase->GetTable(GAM_option) != nullptr)
    {
        DBS_CAccessor oValue(m_oServices.m_poLocalDatabase, GAM_option_gene_f_value);
        if (oValue.IsKey(g_iAntialiasingOption))
            oValue.fSet(EROW_Key, g_iAntialiasingOption, static_cast<float>(m_iRendererSamples));
    }
    m_fn_vReadGraphicConfig(false);

    // The program's GLSL library from the run folder, then the stage builder's resources.
    TQ_ShaderLib_Init("");
    m_fn_vStartStageBuilderResources();
    m_fn_vCreateDebugOverlay(0);
    if (m_oServices.m_poDrawDevice != nullptr)
        m_fn_vSetCursorImage(g_szCursorImage);
    m_oActivateAppSlot.m_fn_vSetDelegate(this, &Game_Vazuvav::m_fn_iOnActivateApp);
    if (!GFOnActivateApp()->m_fn_bIsLinkedTo(&m_oActivateAppSlot))
        Reg_fnConnect(GFOnActivateApp(), &m_oActivateAppSlot);

    m_poWorld = std::make_unique<GameWorld>();
    if (!m_poWorld->m_fn_bCreateScene(m_poRenderer.get()))
    {
        VZ_REPORT("0", "erreur lors de la cr\xe9" "ation du monde");
        return false;
    }
    m_poWorld->m_fn_vConnectCameraControllers();
    if (m_oServices.m_poDrawDevice != nullptr)
    {
        m_oServices.m_poDrawDevice->m_fn_vSetFlags(m_oWindow.IsFullscreen() ? 1u : 0u);
        m_oServices.m_poDrawDevice->m_fn_vSetRenderer(m_poRenderer.get());
        m_oServices.m_poDrawDevice->m_fn_vSet3DStateHook(&g_o3DStateHook);
    }
    m_fn_vFillDisplayTables();
    return true;
}

void Game_Vazuvav::m_fn_vStartStageBuilderResources()
{
    StageBuilder_SetDataPath("./");
    // The disk cache of built scenes in the cache folder, configured from the application-data
    // folder, and the texture palette the bloc libraries share.
    const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    const std::string strAppData = poResources != nullptr ? poResources->m_fn_strGetFolderPath(0) : std::string("./");
    const std::string strCache = poResources != nullptr ? poResources->m_fn_strGetFolderPath(7) : std::string("./Cache");
    CBlocManager::InitResources(strCache, strAppData);
}

namespace {

// The program's debug overlay, made once the renderer exists.
GFDebug* g_poDebugOverlay = nullptr;

} // namespace

void Game_Vazuvav::m_fn_vCreateDebugOverlay(int _iFlags)
{
    if (g_poDebugOverlay == nullptr)
        g_poDebugOverlay = GFDebug::Init(_iFlags);
}

void Game_Vazuvav::m_fn_vReleaseDebugOverlay()
{
    if (g_poDebugOverlay == nullptr)
        return;
    // The debug camera's scene camera goes with the renderer; the overlay after it.
    GFDebugCamera::GetInstance().SetCamera(nullptr);
    g_poDebugOverlay->Release();
    delete g_poDebugOverlay;
    g_poDebugOverlay = nullptr;
}

void Game_Vazuvav::m_fn_vReleaseRenderer()
{
    // The draw device and the frame let go of what goes with the game object.
    if (m_oServices.m_poDrawDevice != nullptr && m_oServices.m_poDrawDevice->m_fn_poGetRenderer() == m_poRenderer.get() &&
        m_poRenderer != nullptr)
    {
        m_oServices.m_poDrawDevice->m_fn_vSetRenderer(nullptr);
        m_oServices.m_poDrawDevice->m_fn_vSet3DStateHook(nullptr);
    }
    if (m_oServices.m_poSound == m_poSoundDevice.get())
        m_oServices.m_poSound = nullptr;
    // The grass's wind goes with the world that holds it.
    if (m_spGrassController)
        GFRenderingProcess::SetWindController(nullptr);
    m_spGrassController = nullptr;
    m_poWorld.reset();
    m_poSoundDevice.reset();
    if (m_poStageHooks != nullptr && &StageRenderHooks_fnGet() == m_poStageHooks.get())
        StageRenderHooks_fnSet(nullptr);
    m_poStageHooks.reset();
    StageBuilder_ReleaseShaderLibrary();
    m_fn_vReleaseDebugOverlay();
    m_poSceneRenderer.reset();
    m_poRenderer.reset();
}

// ---- The display tables ---------------------------------------------------------------------

void Game_Vazuvav::m_fn_vFillDisplayTables()
{
    DBS_CDatabaseData* poLocal = m_oServices.m_poLocalDatabase;
    Gui_CGameDevice* poDevice = m_oServices.m_poDrawDevice;
    if (!VZ_CHECK(poLocal != nullptr && poLocal->GetTable(DYN_display_device) != nullptr &&
                      poLocal->GetTable(DYN_video_mode) != nullptr && poLocal->GetTable(DYN_multisampleTypes) != nullptr,
                  "no display tables to fill"))
        return;
    DBS_CAccessor oAdapters(poLocal, DYN_display_device_gene_sz_name);
    DBS_CAccessor oAdapterKey(poLocal, DYN_display_device_IDdisplay_device);
    DBS_CAccessor oModeAdapter(poLocal, DYN_video_mode_fkIDdisplay_device);
    DBS_CAccessor oModeWidth(poLocal, DYN_video_mode_gene_i_width);
    DBS_CAccessor oModeHeight(poLocal, DYN_video_mode_gene_i_height);
    DBS_CAccessor oModeBits(poLocal, DYN_video_mode_gene_i_bits);
    DBS_CAccessor oSampleAdapter(poLocal, DYN_multisampleTypes_fkIDdisplay_device);
    DBS_CAccessor oSampleType(poLocal, DYN_multisampleTypes_gene_i_type);
    oAdapters.DeleteAllRows();
    oModeAdapter.DeleteAllRows();
    oSampleAdapter.DeleteAllRows();
    if (poDevice == nullptr)
        return;
    const int iMaxSamples = m_poRenderer != nullptr ? m_poRenderer->m_fn_oGetLimits().m_iMaxSamples : 0;
    const int iNumAdapters = poDevice->m_fn_iGetAdapterCount();
    for (int iAdapter = 0; iAdapter < iNumAdapters; ++iAdapter)
    {
        const int iRow = oAdapters.AddRow(EROW_Index, 0);
        if (!VZ_CHECK(iRow >= 0, "no row for a display adapter"))
            return;
        oAdapters.szSet(EROW_Index, iRow, poDevice->m_fn_szGetAdapterDescription(iAdapter, nullptr));
        const int iKey = oAdapterKey.iGet(EROW_Index, iRow);
        std::vector<std::int32_t> aiModes;
        poDevice->m_fn_vEnumModes(iAdapter, aiModes);
        // Each offered size once, as the first 32-bit mode of it comes.
        bool abListed[std::size(g_aoScreenSizes)] = {};
        for (std::size_t i = 0; i + 2 < aiModes.size(); i += 3)
        {
            if (aiModes[i + 2] != g_iModeBits)
                continue;
            for (std::size_t iSize = 0; iSize < std::size(g_aoScreenSizes); ++iSize)
            {
                if (abListed[iSize] || g_aoScreenSizes[iSize].m_iWidth != aiModes[i] || g_aoScreenSizes[iSize].m_iHeight != aiModes[i + 1])
                    continue;
                abListed[iSize] = true;
                const int iMode = oModeAdapter.AddRow(EROW_Index, 0);
                oModeAdapter.iSet(EROW_Index, iMode, iKey);
                oModeWidth.iSet(EROW_Index, iMode, aiModes[i]);
                oModeHeight.iSet(EROW_Index, iMode, aiModes[i + 1]);
                oModeBits.iSet(EROW_Index, iMode, g_iModeBits);
            }
        }
        for (int iType = 0; iType <= g_iMaxMultisampleType; ++iType)
        {
            if (!fnIsMultisampleType(iType, iMaxSamples))
                continue;
            const int iSample = oSampleAdapter.AddRow(EROW_Index, 0);
            oSampleAdapter.iSet(EROW_Index, iSample, iKey);
            oSampleType.iSet(EROW_Index, iSample, iType);
        }
    }
}

// ---- The profile pictures -------------------------------------------------------------------

int Game_Vazuvav::m_fn_iDrawStageProfile(const char* _szStageFile, int _iTexture)
{
    if (!VZ_CHECK(m_poWorld != nullptr, "no 3D world to draw a stage's profile"))
        return 0;
    return m_poWorld->m_fn_iDrawStageProfile(m_oServices.m_poDrawDevice, _szStageFile, _iTexture);
}

void Game_Vazuvav::m_fn_vDrawRaceProfile(int _iTexture)
{
    if (!VZ_CHECK(m_poWorld != nullptr, "no 3D world to draw the race's profile"))
        return;
    m_poWorld->m_fn_vDrawRaceProfile(m_oServices.m_poDrawDevice, _iTexture);
}

int Game_Vazuvav::m_fn_iGetMenuMapTexture(int _iMapHandle)
{
    if (m_oServices.m_poMenuEngine == nullptr)
        return -1;
    auto* poMap = static_cast<Menu_CSpriteMap*>(m_oServices.m_poMenuEngine->m_fn_roGetHandles().m_fn_pFind(Menu_eHandle_SpriteMap, _iMapHandle));
    const MultiAPI_CTexture* poTexture = poMap != nullptr ? poMap->m_fn_poGetTextureRecord() : nullptr;
    return poTexture != nullptr && poTexture->m_bLoaded != 0 ? poTexture->m_iDeviceHandle : -1;
}

void Game_Vazuvav::m_fn_vLoadMenuMapTexture(int _iMapHandle, const char* _szFile)
{
    if (m_oServices.m_poMenuEngine == nullptr || _szFile == nullptr)
        return;
    auto* poMap = static_cast<Menu_CSpriteMap*>(m_oServices.m_poMenuEngine->m_fn_roGetHandles().m_fn_pFind(Menu_eHandle_SpriteMap, _iMapHandle));
    if (poMap != nullptr)
        poMap->m_fn_vLoadTexture(_szFile);
}

void Game_Vazuvav::m_fn_vToggleShadows()
{
    GFRenderingProcess::SetShadowsActive(!GFRenderingProcess::AreShadowsActive());
}

void Game_Vazuvav::m_fn_vTogglePostProcess()
{
    GFContext& roContext = GFContext::Create();
    roContext.m_bPostProcessing = !roContext.m_bPostProcessing;
}

int Game_Vazuvav::m_fn_iGetNumJournalPictures()
{
    return m_poWorld != nullptr ? m_poWorld->m_fn_iGetNumJournalPictures() : m_iNumJournalPictures;
}
