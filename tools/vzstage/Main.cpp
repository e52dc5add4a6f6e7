// vzstage: builds the scene of one stage file as the game does, without a window, and prints
// what came of it (README.md).
#include "core/basic/Assert.h"
#include "game/StageRace.h"
#include "platform/MessageBox.h"
#include "devices/gl/real/GlGpuDevice.h"
#include "devices/video/Windows.h"
#include "devices/video/real/SdlVideoDevice.h"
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
#include "stage/StageSprint.h"
#include "world/roadside/RoadBorderAudienceControler.h"
#include "world/scenery/BuiltStage.h"
#include "world/scenery/ForestController.h"
#include "world/scenery/RoadBorderAudience.h"
#include "world/scenery/BlocManager.h"
#include "world/scenery/ShaderLib.h"
#include "world/stagebuild/StageBuild.h"

#include <chrono>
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
    // The range is half open and an empty one fails, so both "road:3" (no id) and "road3:" (no
    // index) are refused.
    const auto fnDigits = [&_strName](std::size_t _uiFrom, std::size_t _uiTo) {
        return _uiTo > _uiFrom && std::all_of(_strName.begin() + static_cast<std::ptrdiff_t>(_uiFrom), _strName.begin() + static_cast<std::ptrdiff_t>(_uiTo),
                                              [](char c) { return c >= '0' && c <= '9'; });
    };
    // For "road12:7" the colon is at 6, the id is the characters 4 to 5 ("12") and the index runs
    // from 7 to the end ("7"). A second colon, as in "road12:7:1", fails the digit test of the
    // index. The search with a start of 0 looks for the prefix at the front alone.
    const std::size_t uiColon = _strName.find(':');
    return _strName.rfind("road", 0) == 0 && uiColon != std::string::npos && fnDigits(4, uiColon) && fnDigits(uiColon + 1, _strName.size());
}

// Counts over the whole run and is not set back between stages; fnBuildStage takes the difference
// between its value before and after a stage.
int g_iNumReports = 0;
// The stage a report is raised for, in front of it when a folder is built.
std::string g_strReportStage;

// The window's size and the camera's frustum both come from these two, so a change of one side
// keeps the picture unstretched.
constexpr int g_iShotWidth = 1280; // pixels: an intended literal
constexpr int g_iShotHeight = 720;

// Nothing here reacts to input, so each message gets the default treatment; the window class still
// needs a procedure to be registered with.
Plat_LResult fnWindowProc(Plat_HWindow _hWindow, unsigned _uiMessage, Plat_WParam _wParam, Plat_LParam _lParam)
{
    return Plat_fnDefWindowProc(_hWindow, _uiMessage, _wParam, _lParam);
}

// The window of SDL's offscreen driver and its GL device the shot is drawn with.
class CShotDevice
{
public:
    // A failure does not throw from here: without a window or a GL device m_poDevice stays null,
    // which main tests before it makes a renderer.
    CShotDevice()
    {
        // Set before the video device is made, because SDL reads the variable when its video part
        // starts. The last argument, 0, keeps a driver the caller has already chosen in the
        // environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        m_poVideo = std::make_unique<Plat_CSdlVideoDevice>();
        Plat_fnRegisterWindowClass("vzstage", 0, &fnWindowProc);
        m_hWindow = Plat_fnCreateWindow("vzstage", "vzstage", Plat_eWS_Visible, 0, 0, g_iShotWidth, g_iShotHeight, nullptr);
        if (m_hWindow != nullptr)
            m_poDevice = Plat_CGlGpuDevice::m_fn_poCreate(m_poVideo->m_fn_poGetNativeWindow(m_hWindow));
    }
    // Tears down in the reverse order of the making: the GL device before the window it was made
    // for, the window before its class. The video device, being a member, goes after this body has
    // run.
    ~CShotDevice()
    {
        m_poDevice.reset();
        if (m_hWindow != nullptr)
            Plat_fnDestroyWindow(m_hWindow);
        Plat_fnUnregisterWindowClass("vzstage");
    }
    // A copy would destroy the same window and unregister the same class a second time.
    CShotDevice(const CShotDevice&) = delete;
    CShotDevice& operator=(const CShotDevice&) = delete;
    // Lent, not given: the pointer ends with this object, so a renderer built on it has to be gone
    // first. Null when the constructor got no device.
    Plat_CGlGpuDevice* m_fn_poGetDevice() const { return m_poDevice.get(); }

private:
    std::unique_ptr<Plat_CSdlVideoDevice> m_poVideo;
    Plat_HWindow m_hWindow = nullptr;
    std::unique_ptr<Plat_CGlGpuDevice> m_poDevice;
};

// Gives back the exit status for a wrong command line, so that main can return it directly.
int fnUsage()
{
    std::fprintf(stderr, "usage: vzstage [-install <folder>] [-options <file>] [-weather <name>] [-shot <file.tga>] <stage file>\n"
                         "       vzstage [-install <folder>] [-options <file>] [-weather <name>] [-shot <folder>] <folder>\n"
                         "  builds the stage below the installation folder (VZV_INSTALL_DIR, else the current one)\n"
                         "  and prints its sections, route, objects, spectators, buildings and step times;\n"
                         "  -shot draws the finish from 30 above the road 300 before it into a TGA;\n"
                         "  a folder: every stage file in it, one line each, and what fell short\n");
    return 2;
}

// Adds the straight distances between the middles of neighbouring stations, the middle being
// halfway between the left and right edge. Edges at x 0 and 4, then the same pair 10 further on,
// give middles at x 2 and a length of 10. No station or a single one gives 0.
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
    // Geometries are counted at whatever depth the walk meets them, but a node is put under a kind
    // only when it hangs directly below the part; otherwise the inner nodes of a house would count
    // as objects of their own.
    StageScene_fnWalk(_poPart, [&](Scene_CObject* _poObject) {
        if (_poObject->AsGeometry() != nullptr)
            ++_riGeometries;
        else if (_poObject != _poPart && _poObject->GetParent() == _poPart)
        {
            const std::string& strName = _poObject->GetName();
            // A ':' ends the kind as well. "House_12" and "House7" both count as "House"; a name
            // with none of these characters is kept whole, since substr takes npos as the end.
            const std::size_t uiEnd = strName.find_first_of("0123456789_:");
            ++_rmapKinds[strName.substr(0, uiEnd)];
        }
        return true;
    });
}

// What came of one stage's build.
struct SStageFigures
{
    // While this is false the other figures keep their defaults and say nothing about the stage.
    bool m_bLoaded = false;
    // Wall time of the scene's build alone, without the reading of the file and the drawing of the
    // shot.
    double m_dSeconds = 0.0;
    // Reports raised from the start of loading up to the end of the shot.
    int m_iReports = 0;
    std::size_t m_uiStations = 0;
    // Also 0 when the build leaves no audience controller or one without data.
    int m_iSpectators = 0;
    int m_iTrees = 0;
    // Empty when the route can be raced on, else the reason it cannot.
    std::string m_strRouteFault;
};

} // namespace

// Builds one stage file as the game builds it before a race, checks its route as the game does,
// draws its finish into the shot when asked, and prints the details when asked.
SStageFigures fnBuildStage(const std::filesystem::path& _roStage, const std::string& _strWeather, Render_CRenderer* _poRenderer,
                           const std::filesystem::path& _roShot, bool _bDetails)
{
    SStageFigures oFigures;
    // Taken before the file is read, so that reports raised by the loading count for this stage
    // too.
    const int iReportsBefore = g_iNumReports;
    Scene_TPointer<CStageData> spStage = new CStageData();
    // A true result means failure here.
    if (spStage->fnLoadXml(_roStage.string().c_str()))
    {
        std::fprintf(stderr, "vzstage: %s does not load\n", _roStage.string().c_str());
        return oFigures;
    }
    oFigures.m_bLoaded = true;
    StageBuilder_SetCurrentStageFile(_roStage.filename().string());
    StageBuilder_ReadOptions();
    // A weather from the command line wins over the one the builder's options force.
    spStage->fnSetWeather(!_strWeather.empty() ? _strWeather : StageBuilder_GetForcedWeather());
    // As the game: a sprint is on the route once the build places it there.
    for (const Scene_TPointer<CStageSprint>& rspSprint : spStage->fnGetSprints())
        rspSprint->fnSetSplineDistance(-1.0f);

    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->SetName("root");
    // Stays null without a renderer, and the build then gets no camera.
    Scene_TPointer<Scene_CCamera> spCamera;
    if (_poRenderer != nullptr)
    {
        spCamera = new Scene_CCamera();
        // Half the frustum's height for a half width of 0.5: 0.5 * 720 / 1280 = 0.28125, the
        // window's 16:9.
        const float fTop = 0.5f * static_cast<float>(g_iShotHeight) / static_cast<float>(g_iShotWidth);
        spCamera->SetViewFrustum({-0.5f, 0.5f, fTop, -fTop, 1.0f, 20000.0f, false});
    }
    // The steady clock cannot jump when the system's time is set during a long build.
    const auto oStart = std::chrono::steady_clock::now();
    World_SBuiltStage oBuilt;
    World_fnBuildScene(*spStage, oBuilt, spRoot.get(), spCamera.get());
    oFigures.m_dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - oStart).count();
    // The check the game makes before it races on a built scene.
    oFigures.m_strRouteFault = Session_fnGetRouteFault(*spStage);
    // Trouble with the shot is told on stderr and leaves the figures already gathered as they are.
    if (_poRenderer != nullptr)
    {
        // The sky follows the camera handed to the build.
        if (!StageBuild_fnPlaceFinishCamera(*spStage, *spCamera))
            std::fprintf(stderr, "vzstage: the race path is too short for the shot\n");
        // Comes after the camera is placed, so that what follows the camera is updated for its new
        // place before the frame is drawn.
        spRoot->Update(0.0f);
        _poRenderer->BeginFrame();
        _poRenderer->BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll);
        _poRenderer->RenderScene(*spRoot, *spCamera);
        _poRenderer->EndUsingRenderTarget();
        _poRenderer->EndFrame();
        if (!_poRenderer->SaveScreenShot(_roShot.string()))
            std::fprintf(stderr, "vzstage: %s not written\n", _roShot.string().c_str());
        else if (_bDetails)
            std::printf("shot: %s\n", _roShot.string().c_str());
    }

    oFigures.m_uiStations = spStage->fnGetSpline().size();
    // The cast gives null for a missing controller as well as for one of another class.
    if (auto* poControler = dynamic_cast<RoadBorderAudienceControler*>(oBuilt.m_spAudienceControler.get()))
        if (poControler->GetAudienceData() != nullptr)
            oFigures.m_iSpectators = static_cast<int>(poControler->GetAudienceData()->GetRecords().size());
    oFigures.m_iTrees = ForestController_fnCountShapes(spRoot.get());
    oFigures.m_iReports = g_iNumReports - iReportsBefore;
    // In a folder run the caller prints one line from these figures instead of the details below.
    if (!_bDetails)
        return oFigures;

    // Sections, route, objects, spectators, trees, buildings.
    int iSections = 0;
    // Goes over the whole scene, since the sections are known by their names and not by where they
    // hang.
    StageScene_fnWalk(spRoot.get(), [&](Scene_CObject* _poObject) {
        iSections += fnIsSectionName(_poObject->GetName()) ? 1 : 0;
        return true;
    });
    std::printf("stage %s, weather %s\n", _roStage.filename().string().c_str(), spStage->fnGetWeather().c_str());
    std::printf("sections: %d\n", iSections);
    // The first length is measured here along the stations, the second is the stage's own, so the
    // two can be compared.
    std::printf("route: %zu stations, %.1f long, profile %.1f\n", spStage->fnGetSpline().size(), fnRouteLength(spStage->fnGetSpline()),
                spStage->GetProfileLength());
    std::printf("route check: %s\n", oFigures.m_strRouteFault.empty() ? "raced on" : oFigures.m_strRouteFault.c_str());
    // The bound is inclusive: the monuments are the last part asked for. A part the network does
    // not give is passed over.
    if (CRoadNetwork* poNetwork = spStage->fnGetRoadNetwork())
        for (int iPart = 0; iPart <= CRoadNetwork::eScenePart_Monument; ++iPart)
            if (const Scene_TPointer<Scene_CNode> spPart = poNetwork->GetScenePart(iPart, true))
            {
                int iGeometries = 0;
                // An ordered map, so the kinds are printed in the same order on each run.
                std::map<std::string, int> mapKinds;
                fnCountObjects(spPart.get(), iGeometries, mapKinds);
                std::printf("part %s: %d geometries", spPart->GetName().c_str(), iGeometries);
                for (const auto& [rstrKind, iCount] : mapKinds)
                    std::printf(", %s %d", rstrKind.c_str(), iCount);
                std::printf("\n");
            }
    std::printf("spectators: %d\n", oFigures.m_iSpectators);
    std::printf("forest shapes: %d\n", oFigures.m_iTrees);
    int iBuilt = 0;
    // A building counts as built when it exists and has a node in the scene.
    for (int i = 0; i < spStage->fnGetNumIsolatedBuildings(); ++i)
        iBuilt += spStage->fnGetIsolatedBuilding(i) != nullptr && spStage->fnGetIsolatedBuilding(i)->fnGetNode() != nullptr ? 1 : 0;
    std::printf("isolated buildings: %d of %d\n", iBuilt, spStage->fnGetNumIsolatedBuildings());
    // The sum of the steps' own times, which need not equal the wall time in m_dSeconds.
    double fTotal = 0.0;
    for (const StageBuild_SStepTime& roTime : StageBuild_fnGetLastTimes())
    {
        std::printf("step %2d %-32s %8.3f s\n", roTime.m_iStep, roTime.m_strName.c_str(), roTime.m_fSeconds);
        fTotal += roTime.m_fSeconds;
    }
    std::printf("build: %.3f s, %d reports\n", fTotal, oFigures.m_iReports);
    // The work between the build's stops, by label, the longest in total first.
    std::vector<std::pair<double, std::string>> vecSlices;
    // The total stands first in the pair so that the sort goes by time; the label finds the entry
    // again below.
    for (const auto& [rstrLabel, roSlices] : StageBuild_fnGetLastFrameTimes().m_mapSlices)
        vecSlices.emplace_back(roSlices.m_fTotal, rstrLabel);
    // Sorting through reverse iterators puts the largest first; equal totals fall in descending
    // order of label.
    std::sort(vecSlices.rbegin(), vecSlices.rend());
    for (std::size_t i = 0; i < std::min<std::size_t>(12, vecSlices.size()); ++i)
    {
        // The labels were taken from this same map, so at() finds each of them.
        const StageBuild_SSliceTimes& roSlices = StageBuild_fnGetLastFrameTimes().m_mapSlices.at(vecSlices[i].second);
        std::printf("slices %-40s %6d %8.3f s, longest %.3f s\n", vecSlices[i].second.c_str(), roSlices.m_iCount, roSlices.m_fTotal,
                    roSlices.m_fLongest);
    }
    return oFigures;
}

// Exit status: 0 when all went well, 1 when a folder, device or stage is missing or does not load,
// 2 for a wrong command line, 3 when a stage of a folder falls short.
int main(int _iArgc, char** _aszArgv)
{
    Basic_fnSetAssertMode(Assert_eMode_MessageBox);
    // Stands in for a person at a message box: the text is counted, written to stderr and answered
    // with Ignore, so the build runs on unattended. Line breaks and tabs become spaces to keep one
    // report on one line.
    Plat_fnSetMessageBoxHandler([](const char*, const char* _szText, unsigned) {
        ++g_iNumReports;
        std::string strText = _szText != nullptr ? _szText : "";
        for (char& c : strText)
            if (c == '\n' || c == '\t')
                c = ' ';
        std::fprintf(stderr, "vzstage: report: %s%s\n", g_strReportStage.c_str(), strText.c_str());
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
        // An option at the end of the line without its value matches none of the branches and ends
        // in the usage text, as does a second stage path.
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
    // Stage and shot paths are made absolute before the working folder changes to the installation
    // below; a relative one would then point elsewhere.
    const std::filesystem::path oStage = std::filesystem::absolute(strStage, oError);
    const std::filesystem::path oShot = strShot.empty() ? std::filesystem::path() : std::filesystem::absolute(strShot, oError);

    // The shot needs the real device before anything is loaded; the build alone the null one.
    std::unique_ptr<CShotDevice> poShotDevice;
    std::unique_ptr<Render_CRenderer> poRenderer;
    // A folder is built as the game builds it, with a card to draw on (the trees take its shaders).
    const bool bFolder = std::filesystem::is_directory(oStage, oError);
    if (!strShot.empty() || bFolder)
    {
        poShotDevice = std::make_unique<CShotDevice>();
        if (poShotDevice->m_fn_poGetDevice() == nullptr)
        {
            std::fprintf(stderr, "vzstage: no GL 3.3 core device for the shot or the folder\n");
            return 1;
        }
        poRenderer = std::make_unique<Render_CRenderer>(*poShotDevice->m_fn_poGetDevice());
    }

    // The game's set-up of the stage builder, in the installation folder.
    std::filesystem::current_path(oInstall);
    // Relative, like the cache and shader folders below, so the change of folder above has to come
    // first.
    StageBuilder_SetDataPath("./");
    StageBuilder_SetOptionsFile(strOptions.empty() ? StageBuilder_GetOptionsFileBelow("UserHome/AppData") : strOptions);
    CBlocManager::InitResources("./Cache", "./UserHome/AppData");
    if (poRenderer != nullptr)
        TQ_ShaderLib_Init("./");

    int iStatus = 0;
    if (!bFolder)
    {
        // Loading alone decides the status of a single stage; reports and a route fault are
        // printed but leave it at 0.
        iStatus = fnBuildStage(oStage, strWeather, poRenderer.get(), oShot, true).m_bLoaded ? 0 : 1;
    }
    else
    {
        // Every stage file of the folder, one after the other in one program as the game builds
        // one race's stage after another; a stage falls short when it does not load, raises a
        // report, gives no route to race on, or lacks the spectators or trees the options ask for.
        std::vector<std::filesystem::path> vecFiles;
        // Looks at the folder itself, not at those below it. If it cannot be read the loop has
        // nothing to visit, and the empty list ends in status 1.
        for (const std::filesystem::directory_entry& roEntry : std::filesystem::directory_iterator(oStage, oError))
            if (roEntry.is_regular_file() && roEntry.path().extension() == ".xml")
                vecFiles.push_back(roEntry.path());
        // The order in which a folder lists its files is unspecified; sorting makes runs
        // comparable.
        std::sort(vecFiles.begin(), vecFiles.end());
        if (!oShot.empty())
            std::filesystem::create_directories(oShot, oError);
        int iShort = 0;
        double dTotal = 0.0;
        double dLongest = 0.0;
        for (const std::filesystem::path& roFile : vecFiles)
        {
            const std::string strName = roFile.filename().string();
            // Set before the build, so that a report already names its stage, whose own line is
            // printed after it.
            g_strReportStage = strName + ": ";
            // "Alps.xml" is drawn into "Alps.tga" in the shot folder.
            const std::filesystem::path oFrame = oShot.empty() ? std::filesystem::path() : oShot / (roFile.stem().string() + ".tga");
            // Without a shot folder no frame is drawn, though the device and the shaders are still
            // there for the trees.
            const SStageFigures oFigures = fnBuildStage(roFile, strWeather, oShot.empty() ? nullptr : poRenderer.get(), oFrame, false);
            StageBuilder_ReadOptions();
            // Spectators are missed only when both options ask for them: with the border off, a
            // stage without any is still whole.
            const bool bSpectatorsAsked = StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Audience) > 0 &&
                                          StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Border) != 0;
            const bool bTreesAsked = StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Forests) != 0 &&
                                     StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Landscape) != 0;
            std::string strShort;
            // The other tests are left out here, since the zeros of an unloaded stage would add
            // reasons that mean nothing.
            if (!oFigures.m_bLoaded)
                strShort = " (does not load)";
            else
            {
                if (oFigures.m_iReports > 0)
                    strShort += " (reports)";
                if (!oFigures.m_strRouteFault.empty())
                    strShort += " (no route: " + oFigures.m_strRouteFault + ")";
                if (bSpectatorsAsked && oFigures.m_iSpectators == 0)
                    strShort += " (no spectator)";
                if (bTreesAsked && oFigures.m_iTrees == 0)
                    strShort += " (no tree)";
            }
            // A stage counts once, however many reasons it has: " (reports) (no tree)" adds 1.
            iShort += strShort.empty() ? 0 : 1;
            dTotal += oFigures.m_dSeconds;
            dLongest = std::max(dLongest, oFigures.m_dSeconds);
            std::printf("%s: %.1f s, %zu stations, %d spectators, %d forest shapes, %d reports%s\n", strName.c_str(), oFigures.m_dSeconds,
                        oFigures.m_uiStations, oFigures.m_iSpectators, oFigures.m_iTrees, oFigures.m_iReports, strShort.c_str());
            // Shows each line as soon as its stage is done, even when the output goes to a pipe or
            // a file.
            std::fflush(stdout);
        }
        g_strReportStage.clear();
        std::printf("stages: %zu, built whole %zu, short %d; builds %.1f s, the longest %.1f s\n", vecFiles.size(),
                    vecFiles.size() - static_cast<std::size_t>(iShort), iShort, dTotal, dLongest);
        // An empty folder is a failure, not a success with nothing to do. Ten stages with two
        // short give 3.
        iStatus = vecFiles.empty() ? 1 : (iShort > 0 ? 3 : 0);
    }
    // Taken down in the reverse order of the set-up: the shaders while the renderer still exists,
    // then the renderer, which was built on the device, then the device with its window.
    if (poRenderer != nullptr)
        TQ_ShaderLib_Release();
    poRenderer.reset();
    poShotDevice.reset();
    GFHardDriveCache_fnDelete();
    return iStatus;
}
