// vzstage: builds the scene of one stage file as the game does, without a window, and prints
// what came of it (README.md).
#include "core/basic/Assert.h"
#include "platform/MessageBox.h"
#include "platform/gl/real/GlGpuDevice.h"
#include "platform/video/Windows.h"
#include "platform/video/real/SdlVideoDevice.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "render/HardDriveCache.h"
#include "scene/Node.h"
#include "scene/ValueExtraData.h"
#include "stage/RoadNetwork.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/StageScene.h"
#include "stage/StageServices.h"
#include "world/landscape/Landscape.h"
#include "world/scenery/BuiltStage.h"
#include "world/stagebuild/StageBuild.h"
#include "world/roadside/RoadBorderAudienceControler.h"
#include "world/scenery/RoadBorderAudience.h"
#include "world/scenery/BlocManager.h"
#include "world/scenery/ShaderLib.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// A road section's node: "road", the road's id, ':' and the section's index.
bool fnIsSectionName(const std::string& _strName)
{
    const auto fnDigits = [&_strName](std::size_t _uiFrom, std::size_t _uiTo) {
        return _uiTo > _uiFrom && std::all_of(_strName.begin() + static_cast<std::ptrdiff_t>(_uiFrom), _strName.begin() + static_cast<std::ptrdiff_t>(_uiTo),
                                              [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::size_t uiColon = _strName.find(':');
    return _strName.rfind("road", 0) == 0 && uiColon != std::string::npos && fnDigits(4, uiColon) && fnDigits(uiColon + 1, _strName.size());
}

int g_iNumReports = 0;

constexpr int g_iShotWidth = 1280; // pixels: an intended literal
constexpr int g_iShotHeight = 720;

Plat_LResult fnWindowProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
}

// The window of SDL's offscreen driver and its GL device the shot is drawn with.
class CShotDevice
{
public:
    CShotDevice()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        m_poVideo = std::make_unique<Plat_CSdlVideoDevice>();
        Plat_fnRegisterWindowClass("vzstage", 0, &fnWindowProc);
        m_hWindow = Plat_fnCreateWindow("vzstage", "vzstage", Plat_eWS_Visible, 0, 0, g_iShotWidth, g_iShotHeight, nullptr);
        if (m_hWindow != nullptr)
            m_poDevice = Plat_CGlGpuDevice::m_fn_poCreate(m_poVideo->m_fn_poGetNativeWindow(m_hWindow));
    }
    ~CShotDevice()
    {
        m_poDevice.reset();
        if (m_hWindow != nullptr)
            Plat_fnDestroyWindow(m_hWindow);
        Plat_fnUnregisterWindowClass("vzstage");
    }
    CShotDevice(const CShotDevice&) = delete;
    CShotDevice& operator=(const CShotDevice&) = delete;
    Plat_CGlGpuDevice* m_fn_poGetDevice() const { return m_poDevice.get(); }

private:
    std::unique_ptr<Plat_CSdlVideoDevice> m_poVideo;
    Plat_HWindow m_hWindow = nullptr;
    std::unique_ptr<Plat_CGlGpuDevice> m_poDevice;
};

int fnUsage()
{
    std::fprintf(stderr, "usage: vzstage [-install <folder>] [-options <file>] [-weather <name>] [-shot <file.tga>] <stage file>\n"
                         "  builds the stage below the installation folder (VZV_INSTALL_DIR, else the current one)\n"
                         "  and prints its sections, route, objects, spectators, buildings and step times;\n"
                         "  -shot draws the finish from 30 above the road 300 before it into a TGA\n");
    return 2;
}

float fnRouteLength(const std::vector<CSplineSample>& _rvecSpline)
{
    float fLength = 0.0f;
    for (std::size_t i = 1; i < _rvecSpline.size(); ++i)
    {
        const Scene_CPoint3 a = (_rvecSpline[i - 1].m_oLeft + _rvecSpline[i - 1].m_oRight) * 0.5f;
        const Scene_CPoint3 b = (_rvecSpline[i].m_oLeft + _rvecSpline[i].m_oRight) * 0.5f;
        fLength += (b - a).Length();
    }
    return fLength;
}

// Objects below a node: geometries, and nodes by their name up to the first digit or '_'.
void fnCountObjects(Scene_CObject* _poPart, int& _riGeometries, std::map<std::string, int>& _rmapKinds)
{
    StageScene_fnWalk(_poPart, [&](Scene_CObject* _poObject) {
        if (_poObject->AsGeometry() != nullptr)
            ++_riGeometries;
        else if (_poObject != _poPart && _poObject->GetParent() == _poPart)
        {
            const std::string& strName = _poObject->GetName();
            const std::size_t uiEnd = strName.find_first_of("0123456789_:");
            ++_rmapKinds[strName.substr(0, uiEnd)];
        }
        return true;
    });
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    Basic_fnSetAssertMode(Assert_eMode_MessageBox);
    Plat_fnSetMessageBoxHandler([](const char*, const char* _szText, unsigned) {
        ++g_iNumReports;
        std::string strText = _szText != nullptr ? _szText : "";
        for (char& c : strText)
            if (c == '\n' || c == '\t')
                c = ' ';
        std::fprintf(stderr, "vzstage: report: %s\n", strText.c_str());
        return static_cast<int>(Plat_eAnswer_Ignore);
    });

    const char* szInstall = std::getenv("VZV_INSTALL_DIR");
    std::string strInstall = szInstall != nullptr ? szInstall : ".";
    std::string strOptions;
    std::string strWeather;
    std::string strStage;
    std::string strShot;
    for (int i = 1; i < _iArgc; ++i)
    {
        const std::string strArg = _aszArgv[i];
        const bool bValue = i + 1 < _iArgc;
        if (strArg == "-install" && bValue)
            strInstall = _aszArgv[++i];
        else if (strArg == "-options" && bValue)
            strOptions = _aszArgv[++i];
        else if (strArg == "-weather" && bValue)
            strWeather = _aszArgv[++i];
        else if (strArg == "-shot" && bValue)
            strShot = _aszArgv[++i];
        else if (!strArg.empty() && strArg[0] != '-' && strStage.empty())
            strStage = strArg;
        else
            return fnUsage();
    }
    if (strStage.empty())
        return fnUsage();
    std::error_code oError;
    const std::filesystem::path oInstall = std::filesystem::absolute(strInstall, oError);
    if (oError || !std::filesystem::is_directory(oInstall))
    {
        std::fprintf(stderr, "vzstage: no installation folder %s\n", strInstall.c_str());
        return 1;
    }
    const std::filesystem::path oStage = std::filesystem::absolute(strStage, oError);
    const std::filesystem::path oShot = strShot.empty() ? std::filesystem::path() : std::filesystem::absolute(strShot, oError);

    // The shot needs the real device before anything is loaded; the build alone the null one.
    std::unique_ptr<CShotDevice> poShotDevice;
    std::unique_ptr<Render_CRenderer> poRenderer;
    if (!strShot.empty())
    {
        poShotDevice = std::make_unique<CShotDevice>();
        if (poShotDevice->m_fn_poGetDevice() == nullptr)
        {
            std::fprintf(stderr, "vzstage: no GL 3.3 core device for the shot\n");
            return 1;
        }
        poRenderer = std::make_unique<Render_CRenderer>(*poShotDevice->m_fn_poGetDevice());
    }

    // The game's set-up of the stage builder, in the installation folder.
    std::filesystem::current_path(oInstall);
    StageBuilder_SetDataPath("./");
    StageBuilder_SetOptionsFile(strOptions.empty() ? StageBuilder_GetOptionsFileBelow("UserHome/AppData") : strOptions);
    CLandscape::s_fn_vRegisterFactory();
    CBlocManager::InitResources("./Cache", "./UserHome/AppData");

    Scene_TPointer<CStageData> spStage = new CStageData();
    if (spStage->fnLoadXml(oStage.string().c_str()))
    {
        std::fprintf(stderr, "vzstage: %s does not load\n", oStage.string().c_str());
        return 1;
    }
    StageBuilder_SetCurrentStageFile(oStage.filename().string());
    StageBuilder_ReadOptions();
    spStage->fnSetWeather(!strWeather.empty() ? strWeather : StageBuilder_GetForcedWeather());

    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->SetName("root");
    Scene_TPointer<Scene_CCamera> spCamera;
    if (poRenderer != nullptr)
    {
        TQ_ShaderLib_Init("./");
        spCamera = new Scene_CCamera();
        const float fTop = 0.5f * static_cast<float>(g_iShotHeight) / static_cast<float>(g_iShotWidth);
        spCamera->SetViewFrustum({-0.5f, 0.5f, fTop, -fTop, 1.0f, 20000.0f, false});
    }
    World_SBuiltStage oBuilt;
    CStageData_fnBuildScene(*spStage, oBuilt, spRoot.get(), spCamera.get());
    if (poRenderer != nullptr)
    {
        // The sky follows the camera handed to the build.
        if (!StageBuild_fnPlaceFinishCamera(*spStage, *spCamera))
            std::fprintf(stderr, "vzstage: the race path is too short for the shot\n");
        spRoot->Update(0.0f);
        poRenderer->BeginFrame();
        poRenderer->BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll);
        poRenderer->RenderScene(*spRoot, *spCamera);
        poRenderer->EndUsingRenderTarget();
        poRenderer->EndFrame();
        if (!poRenderer->SaveScreenShot(oShot.string()))
            std::fprintf(stderr, "vzstage: %s not written\n", oShot.string().c_str());
        else
            std::printf("shot: %s\n", oShot.string().c_str());
    }

    // Sections, route, objects, spectators, buildings.
    int iSections = 0;
    StageScene_fnWalk(spRoot.get(), [&](Scene_CObject* _poObject) {
        iSections += fnIsSectionName(_poObject->GetName()) ? 1 : 0;
        return true;
    });
    std::printf("stage %s, weather %s\n", oStage.filename().string().c_str(), spStage->fnGetWeather().c_str());
    std::printf("sections: %d\n", iSections);
    std::printf("route: %zu stations, %.1f long, profile %.1f\n", spStage->fnGetSpline().size(), fnRouteLength(spStage->fnGetSpline()),
                spStage->GetProfileLength());
    if (CRoadNetwork* poNetwork = spStage->fnGetRoadNetwork())
        for (int iPart = 0; iPart <= CRoadNetwork::eScenePart_Monument; ++iPart)
            if (const Scene_TPointer<Scene_CNode> spPart = poNetwork->GetScenePart(iPart, true))
            {
                int iGeometries = 0;
                std::map<std::string, int> mapKinds;
                fnCountObjects(spPart.get(), iGeometries, mapKinds);
                std::printf("part %s: %d geometries", spPart->GetName().c_str(), iGeometries);
                for (const auto& [rstrKind, iCount] : mapKinds)
                    std::printf(", %s %d", rstrKind.c_str(), iCount);
                std::printf("\n");
            }
    int iSpectators = 0;
    if (auto* poControler = dynamic_cast<RoadBorderAudienceControler*>(spStage->fnGetAudienceNode().get()))
        if (poControler->GetAudienceData() != nullptr)
            iSpectators = static_cast<int>(poControler->GetAudienceData()->GetRecords().size());
    std::printf("spectators: %d\n", iSpectators);
    int iBuilt = 0;
    for (int i = 0; i < spStage->fnGetNumIsolatedBuildings(); ++i)
        iBuilt += spStage->fnGetIsolatedBuilding(i) != nullptr && spStage->fnGetIsolatedBuilding(i)->fnGetNode() != nullptr ? 1 : 0;
    std::printf("isolated buildings: %d of %d\n", iBuilt, spStage->fnGetNumIsolatedBuildings());
    double fTotal = 0.0;
    for (const StageBuild_SStepTime& roTime : StageBuild_fnGetLastTimes())
    {
        std::printf("step %2d %-32s %8.3f s\n", roTime.m_iStep, roTime.m_strName.c_str(), roTime.m_fSeconds);
        fTotal += roTime.m_fSeconds;
    }
    std::printf("build: %.3f s, %d reports\n", fTotal, g_iNumReports);
    spRoot = nullptr;
    spStage = nullptr;
    spCamera = nullptr;
    if (poRenderer != nullptr)
        TQ_ShaderLib_Release();
    poRenderer.reset();
    poShotDevice.reset();
    GFHardDriveCache_fnDelete();
    return 0;
}
