// The race view's frame as a player's race runs it, at 1280 x 720 on Mesa's software renderer: the
// game's season stage built whole (roads, borders, audience, landscape) under the world's root, a
// road race of the bench world's 200 riders (25 teams of 8) on it with a race client of the same
// process whose riders wear their composed textures, and the main render pass drawing the root
// through the viewport's camera, which the race's camera manager moves (its first preset, on the
// head of the race).
//
// A frame is 1/30 s of the game's clock: the race server's fixed steps of 0.1 s that fall in it
// (the server scales them by the race speed), the client's frame update, then the drawing, waited
// for. Reported: frames per second on the wall clock, the share of a frame each of the three
// took, the draw calls per frame, and the server's race seconds per second of its own thread's
// CPU time in the same run. The last frame is kept as "race_view_speed_<speed>.tga" beside the
// benchmark in the build folder, to show what was drawn. Arguments: the race speed (1 and 10), the
// fixed pipeline's variants (1) or general program (0), the opaque geometry near to far (1) or in
// the scene's order (0), the opaque order by the far sides of the pieces with the terrain's
// program built for its stage's climates (1) or by their centres with the general terrain
// program (0), the options the game's autodetection gives a capable machine (1: shadows, grass,
// forests 3, audience 4) or the bench's former ones (0: pixel profile "ps_3_0", no shadows), the
// shadowed frame's main pass drawn as the scene without shadows is (1) or with a pass of depth
// first and the pieces in the scene's order (0), the shadow maps drawn lean (kept to their tiles,
// the depth program built for each draw, no sky) with each light's kind built into the fixed
// pipeline's variants (1) or as before (0), each shadow map's casters kept to those whose shadow
// can fall into its slice of the view (1) or every caster of the light's box (0), a uniform given
// the value it holds left alone (1) or handed to the GL again (0), the compressed textures kept
// decoded on a renderer that draws on the processor (1) or kept in their blocks (0).
// VZV_RACE_VIEW_PROFILE=1 (or "all", every draw listed) profiles a frame's draws: time, pixels
// written, fragments coloured; VZV_RACE_VIEW_PROFILE_FRAMES=<n> profiles n frames and keeps each
// draw's least time.
#include "core/basic/Assert.h"
#include "core/file/File.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "framework/GFDictionaries.h"
#include "picture/TgaPicture.h"
#include "race/server/kinds/NormalRace.h"
#include "raceclient/race/RaceAbstract.h"
#include "render/DeviceCaps.h"
#include "render/GFContext.h"
#include "render/MainPassStageHooks.h"
#include "render/Renderer.h"
#include "render/RenderingProcess.h"
#include "scene/DynamicEffect.h"
#include "stage/RaceSpline.h"
#include "stage/StageServices.h"
#include "support/LiveRace.h"
#include "support/OffscreenGpu.h"
#include "support/StageBuildRun.h"
#include "world/landscape/Landscape.h"
#include "world/scenery/ShaderLib.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int s_iWidth = 1280;
constexpr int s_iHeight = 720;
// The game's clock per frame and the race server's fixed step (the game's own).
constexpr float s_fFrameStep = 1.0f / 30.0f;
constexpr float s_fServerStep = 0.1f;
// The race clock run before the drawing at speed 10, without drawing: the start's countdown and
// a minute of racing, so that the riders roll; then the frames drawn before the timing (the
// first uploads everything).
constexpr float s_fRolledOff = IRS2_CNormalRace::s_fStartCountdown + 60.0f;
constexpr int s_iWarmUpFrames = 30;

// The bench world with the game's wheel pictures (the reference's "STA_TGA" and "STA_directory",
// which the riders' wheels are named from), in a scratch folder of its own; the world's own
// folder when they cannot be added.
std::string fnWorldWithPictures()
{
    namespace fs = std::filesystem;
    const fs::path oWorld(VZV_BENCH_RACE_WORLD);
    const fs::path oContent(VZV_BENCH_CONTENT);
    const fs::path oFolder = fs::temp_directory_path() / "vzv-bench-race-view-world";
    std::error_code oError;
    fs::remove_all(oFolder, oError);
    fs::create_directories(oFolder, oError);
    fs::copy(oWorld, oFolder, fs::copy_options::recursive | fs::copy_options::overwrite_existing, oError);
    if (oError || !fs::is_regular_file(oFolder / "_database.txt", oError))
    {
        std::fprintf(stderr, "the bench world does not copy: %s\n", oError.message().c_str());
        return oWorld.string();
    }
    std::ifstream oList(oContent / "_database.txt");
    std::ofstream oOut(oFolder / "_database.txt", std::ios::app);
    int iAdded = 0;
    for (std::string strLine; std::getline(oList, strLine);)
    {
        const std::size_t uiTab = strLine.find('\t');
        const std::string strTable = uiTab == std::string::npos ? std::string() : strLine.substr(uiTab + 1);
        if (strTable != "STA_TGA" && strTable != "STA_directory")
            continue;
        fs::copy_file(oContent / (strTable + ".txt"), oFolder / (strTable + ".txt"), fs::copy_options::overwrite_existing, oError);
        if (oError)
            break;
        oOut << strLine << "\n";
        ++iAdded;
    }
    oOut.close();
    if (iAdded != 2 || !oOut)
    {
        std::fprintf(stderr, "the wheel pictures' tables do not join the bench world\n");
        return oWorld.string();
    }
    return oFolder.string();
}

// Each team of the bench world wears a jersey painted in the run folder (the full world's teams'
// jerseys, "TQ_Textures/cycliste/team/<code>/"), in the order of their codes, so that the teams
// are told apart as in the game.
void fnDressTeams(DBS_CDatabaseData& _roDatabase)
{
    namespace fs = std::filesystem;
    std::vector<std::string> vecCodes;
    std::error_code oError;
    for (fs::directory_iterator it(fs::path(VZV_BENCH_GAME_DIR) / "TQ_Textures/cycliste/team", oError), itEnd; !oError && it != itEnd;
         it.increment(oError))
        if (it->is_directory(oError))
            vecCodes.push_back(it->path().filename().string());
    std::sort(vecCodes.begin(), vecCodes.end());
    if (vecCodes.empty())
    {
        std::fprintf(stderr, "no team jerseys in the run folder: the riders wear the blank outfit\n");
        return;
    }
    DBS_CAccessor oTexture(&_roDatabase, DYN_team_gene_sz_texture);
    const int iTeams = oTexture.GetNumRows();
    for (int i = 0; i < iTeams; ++i)
        oTexture.szSet(EROW_Index, i, vecCodes[static_cast<std::size_t>(i) % vecCodes.size()].c_str());
}

// Where a frame's drawing time goes: each draw call of the main pass waited for alone (the work
// queued before it first), its wall time summed by program and by the branch of the scene it
// hangs from (the node just under the stage's root, or the race's world), with the pixels each
// draw wrote (the samples that passed the depth test, counted by an occlusion query): summed over
// the frame and divided by its pixels, the overdraw. Waiting for every draw makes the frame slower
// than it is; the shares are what counts.
class CDrawProfile : public Render_CRenderer::IDrawObserver
{
public:
    CDrawProfile(const Bench_COffscreenGpu& _roGpu, const Render_CRenderer& _roRenderer, const Scene_CNode* _poStageRoot,
                 const Scene_CCamera* _poCamera)
        : m_roGpu(_roGpu), m_roRenderer(_roRenderer), m_poStageRoot(_poStageRoot), m_poCamera(_poCamera)
    {
        glGenQueries(1, &m_uiQuery);
        // The fragments the program coloured (hidden ones rejected before included, those its
        // alpha test dropped after): where the device counts them.
        if (epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query"))
            glGenQueries(1, &m_uiShadedQuery);
    }
    ~CDrawProfile() override
    {
        glDeleteQueries(1, &m_uiQuery);
        if (m_uiShadedQuery != 0)
            glDeleteQueries(1, &m_uiShadedQuery);
    }
    CDrawProfile(const CDrawProfile&) = delete;
    CDrawProfile& operator=(const CDrawProfile&) = delete;
    void OnBeforeDraw(const Scene_CGeometry&, const std::string&) override
    {
        m_roGpu.m_fn_vFinish();
        glBeginQuery(GL_SAMPLES_PASSED, m_uiQuery);
        if (m_uiShadedQuery != 0)
            glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, m_uiShadedQuery);
        m_dStart = fnNow();
    }
    void OnAfterDraw(const Scene_CGeometry& _roGeometry, const std::string& _strProgram) override
    {
        glEndQuery(GL_SAMPLES_PASSED);
        if (m_uiShadedQuery != 0)
            glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        m_roGpu.m_fn_vFinish();
        const double dSeconds = fnNow() - m_dStart;
        GLuint64 ulSamples = 0;
        glGetQueryObjectui64v(m_uiQuery, GL_QUERY_RESULT, &ulSamples);
        GLuint64 ulShaded = 0;
        if (m_uiShadedQuery != 0)
            glGetQueryObjectui64v(m_uiShadedQuery, GL_QUERY_RESULT, &ulShaded);
        const std::string strPass = *m_roRenderer.GetPassName() != '\0' ? m_roRenderer.GetPassName() : "(no pass named)";
        const Scene_CGeometryData* poData = _roGeometry.GetModelData();
        const Scene_CBound& roBound = _roGeometry.GetWorldBound();
        const Scene_CNode* poParent = _roGeometry.GetParent();
        char szWhere[160];
        std::snprintf(szWhere, sizeof(szWhere), " (under %s; bound radius %.0f at %.0f)",
                      poParent != nullptr ? poParent->GetName().c_str() : "-", static_cast<double>(roBound.GetRadius()),
                      static_cast<double>((roBound.GetCenter() - m_poCamera->GetWorldTranslate()).Length()));
        SDraw oDraw{dSeconds, static_cast<double>(ulSamples), static_cast<double>(ulShaded), poData != nullptr ? poData->GetVertexCount() : 0,
                    strPass + ": " + _strProgram + " " + fnBranchOf(_roGeometry) + "/" + _roGeometry.GetName() + szWhere, strPass,
                    _strProgram, fnBranchOf(_roGeometry)};
        // A frame profiled again keeps each draw's least time (the one the machine's other
        // programs disturbed the least), where the frame draws the same pieces in the same order.
        if (m_uiNext < m_vecDraws.size() && m_vecDraws[m_uiNext].m_strPass == oDraw.m_strPass &&
            m_vecDraws[m_uiNext].m_strProgram == oDraw.m_strProgram && m_vecDraws[m_uiNext].m_iVertices == oDraw.m_iVertices)
            m_vecDraws[m_uiNext].m_dSeconds = std::min(m_vecDraws[m_uiNext].m_dSeconds, dSeconds);
        else if (m_iFrames == 1)
            m_vecDraws.push_back(std::move(oDraw));
        ++m_uiNext;
    }
    // The next frame drawn is profiled again (each draw's least time kept).
    void m_fn_vNextFrame()
    {
        ++m_iFrames;
        m_uiNext = 0;
    }
    void m_fn_vPrint() const
    {
        const double dFrame = static_cast<double>(s_iWidth) * s_iHeight;
        double dTotal = 0.0;
        double dPixels = 0.0;
        double dShaded = 0.0;
        std::map<std::string, SEntry> mapByPass;
        std::map<std::string, SEntry> mapByProgram;
        std::map<std::string, SEntry> mapByBranch;
        for (const SDraw& roDraw : m_vecDraws)
        {
            for (SEntry* poEntry : {&mapByPass[roDraw.m_strPass], &mapByProgram[roDraw.m_strProgram], &mapByBranch[roDraw.m_strBranch]})
            {
                poEntry->m_dSeconds += roDraw.m_dSeconds;
                poEntry->m_dPixels += roDraw.m_dPixels;
                poEntry->m_dShaded += roDraw.m_dShaded;
                ++poEntry->m_iDraws;
            }
            dTotal += roDraw.m_dSeconds;
            dPixels += roDraw.m_dPixels;
            dShaded += roDraw.m_dShaded;
        }
        std::fprintf(stderr, "draw profile: %.1f ms in the draws; %.2f pixels written and %.2f coloured per pixel of the frame\n",
                     dTotal * 1000.0, dPixels / dFrame, dShaded / dFrame);
        for (const auto* poMap : {&mapByPass, &mapByProgram, &mapByBranch})
        {
            std::vector<std::pair<std::string, SEntry>> vecRows(poMap->begin(), poMap->end());
            std::sort(vecRows.begin(), vecRows.end(), [](const auto& _roA, const auto& _roB) { return _roA.second.m_dSeconds > _roB.second.m_dSeconds; });
            std::fprintf(stderr, "  %s\n", poMap == &mapByPass ? "by pass:" : poMap == &mapByProgram ? "by program:" : "by branch:");
            for (const auto& [strName, oEntry] : vecRows)
                std::fprintf(stderr, "    %-48s %7.2f ms %5.1f %% %4d draws %6.3f frames of pixels %6.3f coloured\n", strName.c_str(),
                             oEntry.m_dSeconds * 1000.0, dTotal > 0.0 ? 100.0 * oEntry.m_dSeconds / dTotal : 0.0, oEntry.m_iDraws,
                             oEntry.m_dPixels / dFrame, oEntry.m_dShaded / dFrame);
        }
        double dHiddenSeconds = 0.0;
        int iHidden = 0;
        for (const SDraw& roDraw : m_vecDraws)
            if (roDraw.m_dPixels == 0.0)
            {
                dHiddenSeconds += roDraw.m_dSeconds;
                ++iHidden;
            }
        std::fprintf(stderr, "  draws that wrote no pixel: %d, %.1f ms\n", iHidden, dHiddenSeconds * 1000.0);
        // VZV_RACE_VIEW_PROFILE=all lists every draw of the frame in its order.
        const char* szProfile = std::getenv("VZV_RACE_VIEW_PROFILE");
        if (szProfile != nullptr && std::string(szProfile) == "all")
        {
            std::fprintf(stderr, "  every draw:\n");
            for (const SDraw& roDraw : m_vecDraws)
                std::fprintf(stderr, "    %7.3f ms %6.4f frames of pixels %6.4f coloured %7d vertices  %s\n", roDraw.m_dSeconds * 1000.0,
                             roDraw.m_dPixels / dFrame, roDraw.m_dShaded / dFrame, roDraw.m_iVertices, roDraw.m_strName.c_str());
        }
        std::vector<SDraw> vecSlowest = m_vecDraws;
        std::sort(vecSlowest.begin(), vecSlowest.end(), [](const SDraw& _roA, const SDraw& _roB) { return _roA.m_dSeconds > _roB.m_dSeconds; });
        vecSlowest.resize(std::min<std::size_t>(vecSlowest.size(), 30));
        std::fprintf(stderr, "  the slowest draws:\n");
        for (const SDraw& roDraw : vecSlowest)
            std::fprintf(stderr, "    %7.2f ms %6.3f frames of pixels %7d vertices  %s\n", roDraw.m_dSeconds * 1000.0, roDraw.m_dPixels / dFrame,
                         roDraw.m_iVertices, roDraw.m_strName.c_str());
    }

private:
    struct SEntry
    {
        double m_dSeconds = 0.0;
        double m_dPixels = 0.0;
        double m_dShaded = 0.0;
        int m_iDraws = 0;
    };
    struct SDraw
    {
        double m_dSeconds;
        double m_dPixels;
        double m_dShaded;
        int m_iVertices;
        std::string m_strName;
        std::string m_strPass;
        std::string m_strProgram;
        std::string m_strBranch;
    };
    std::vector<SDraw> m_vecDraws;
    // The process's CPU time: with LP_NUM_THREADS=0 the software renderer draws on this thread
    // alone, and a draw's time is its work, which the machine's other programs do not inflate.
    static double fnNow()
    {
        timespec oTime{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &oTime);
        return static_cast<double>(oTime.tv_sec) + 1e-9 * static_cast<double>(oTime.tv_nsec);
    }
    std::string fnBranchOf(const Scene_CGeometry& _roGeometry) const
    {
        // The ancestor just under the stage's root, else the topmost named ancestor.
        const Scene_CObject* poChild = &_roGeometry;
        std::string strNamed = _roGeometry.GetName();
        for (const Scene_CNode* poParent = _roGeometry.GetParent(); poParent != nullptr; poParent = poParent->GetParent())
        {
            if (poParent == m_poStageRoot)
                return "stage/" + poChild->GetName();
            if (!poParent->GetName().empty())
                strNamed = poParent->GetName();
            poChild = poParent;
        }
        return "other/" + strNamed;
    }
    const Bench_COffscreenGpu& m_roGpu;
    const Render_CRenderer& m_roRenderer;
    const Scene_CNode* m_poStageRoot;
    const Scene_CCamera* m_poCamera;
    double m_dStart = 0.0;
    GLuint m_uiQuery = 0;
    GLuint m_uiShadedQuery = 0;
    std::size_t m_uiNext = 0;
    int m_iFrames = 1;
};

double fnThreadCpuSeconds()
{
    timespec oTime{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &oTime);
    return static_cast<double>(oTime.tv_sec) + 1e-9 * static_cast<double>(oTime.tv_nsec);
}

double fnProcessCpuSeconds()
{
    timespec oTime{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &oTime);
    return static_cast<double>(oTime.tv_sec) + 1e-9 * static_cast<double>(oTime.tv_nsec);
}

double fnWallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// With VZV_RACE_VIEW_REFERENCE naming a folder, the last frame is compared with the one kept
// there for the same speed ("race_view_speed_<speed>.rgba", raw pixels), or kept there when the
// folder has none: counters "pixels_off", the pixels where a channel differs by more than 8 of
// 255, and "channel_off_max", the largest difference of a channel.
void fnCompareWithReference(benchmark::State& _roState, const std::vector<std::uint32_t>& _roPixels)
{
    const char* szFolder = std::getenv("VZV_RACE_VIEW_REFERENCE");
    if (szFolder == nullptr || *szFolder == 0)
        return;
    const std::filesystem::path oFile =
        std::filesystem::path(szFolder) / ("race_view_speed_" + std::to_string(_roState.range(0)) + ".rgba");
    std::vector<std::uint32_t> vecReference(_roPixels.size());
    std::ifstream oIn(oFile, std::ios::binary);
    if (!oIn.read(reinterpret_cast<char*>(vecReference.data()), static_cast<std::streamsize>(vecReference.size() * 4)))
    {
        std::error_code oError;
        std::filesystem::create_directories(szFolder, oError);
        std::ofstream oOut(oFile, std::ios::binary);
        oOut.write(reinterpret_cast<const char*>(_roPixels.data()), static_cast<std::streamsize>(_roPixels.size() * 4));
        std::fprintf(stderr, "the frame is kept as the reference: %s\n", oFile.c_str());
        return;
    }
    long lOff = 0;
    int iMax = 0;
    for (std::size_t i = 0; i < _roPixels.size(); ++i)
    {
        int iPixelMax = 0;
        for (int iShift : {0, 8, 16})
            iPixelMax = std::max(iPixelMax, std::abs(static_cast<int>((_roPixels[i] >> iShift) & 0xFFu) -
                                                     static_cast<int>((vecReference[i] >> iShift) & 0xFFu)));
        lOff += iPixelMax > 8 ? 1 : 0;
        iMax = std::max(iMax, iPixelMax);
    }
    _roState.counters["pixels_off"] = static_cast<double>(lOff);
    _roState.counters["channel_off_max"] = iMax;
}

void BM_RaceView(benchmark::State& _roState)
{
    const float fRaceSpeed = static_cast<float>(_roState.range(0));
    CBenchReports oReports("bench_race_view");
    const std::string strWorld = fnWorldWithPictures();
    CBenchGame oGame(strWorld);
    if (strWorld != VZV_BENCH_RACE_WORLD)
    {
        std::error_code oRemoved;
        std::filesystem::remove_all(strWorld, oRemoved);
    }
    if (!oGame.m_bRead)
    {
        _roState.SkipWithError("no bench world");
        return;
    }
    fnDressTeams(*RegFire0(fn_poEvent_GetDatabase()));
    Bench_COffscreenGpu oGpu("RaceViewBench", s_iWidth, s_iHeight);
    Plat_CGlGpuDevice* poDevice = oGpu.m_fn_poGetDevice();
    if (poDevice == nullptr)
    {
        _roState.SkipWithError("no GL 3.3 core device on this display");
        return;
    }
    // The tenth argument 0 keeps the compressed textures in their blocks on this renderer, as
    // before they were kept decoded where the driver draws on the processor.
    if (_roState.range(9) == 0)
        poDevice->m_fn_vSetDecodeCompressed(false);
    _roState.counters["decoded"] = poDevice->m_fn_bDecodesCompressed() ? 1.0 : 0.0;
    // The race kit's files are named from the run folder, as the game runs.
    const std::filesystem::path oWorkingFolder = std::filesystem::current_path();
    std::error_code oError;
    std::filesystem::current_path(VZV_BENCH_GAME_DIR, oError);
    Basic_fnSetAssertMode(Assert_eMode_Off);
    // The stage's render hooks the game's main pass reads (its shadow colour, its main light),
    // installed while the stage lives.
    Render_CMainPassStageHooks oHooks;
    StageRenderHooks_fnSet(&oHooks);
    {
        Render_CRenderer oRenderer(*poDevice);
        // The second argument 0 draws the fixed pipeline with its general program, as before
        // the variants by switches.
        oRenderer.SetSwitchVariants(_roState.range(1) != 0);
        // The third argument 0 draws the opaque geometry in the order of the scene, as before
        // it was drawn near to far.
        oRenderer.SetOpaqueNearToFar(_roState.range(2) != 0);
        // The fourth argument 0 draws as before the opaque order went by the pieces' far sides
        // and the terrain's program was built for the climates its stage uses.
        oRenderer.SetOpaqueByFarSide(_roState.range(3) != 0);
        oRenderer.SetBuiltInConstants(_roState.range(3) != 0);
        Render_CDeviceCaps::Query(poDevice);
        // The fifth argument 1 draws at the options the game's autodetection gives a capable
        // machine (the shipped graphic configuration: pixel profile "ps_2_0", shadows in three
        // splits of 1024 texels, no post-processing; grass; the stage with forests 3, audience
        // 4, towns); 0 at the bench's former options (pixel profile "ps_3_0", no shadows,
        // forests 1, audience 3).
        const bool bCapable = _roState.range(4) != 0;
        GFContext oContext;
        if (bCapable)
        {
            if (!oContext.LoadConfig(VZV_BENCH_GRAPHIC_CONFIG))
            {
                _roState.SkipWithError("the shipped graphic configuration does not load");
                StageRenderHooks_fnSet(nullptr);
                return;
            }
            oContext.m_iWidth = s_iWidth;
            oContext.m_iHeight = s_iHeight;
            oContext.m_ucGrass = 1;
            // As the game does once its renderer is made: the shader models the device runs,
            // and with them the dome's lights (the sun that casts the shadows).
            oContext.RequestShaderVersions();
        }
        else
            oContext.m_iPixelShaderProfile = GFContext::GetPixelProfileIndex("ps_3_0");
        TQ_ShaderLib_Init(std::string(VZV_BENCH_GAME_DIR) + "/");
        GFDictionaries oDictionaries;
        CBenchGameWorld oWorld(0.5f * static_cast<float>(s_iHeight) / static_cast<float>(s_iWidth), 5000.0f);
        CStageBuildRun oRun("race-view", true, true);
        const std::filesystem::path oOptions = std::filesystem::temp_directory_path() / "vzv-bench-race-view-options.xml";
        if (bCapable)
        {
            std::ofstream(oOptions) << "<StageBuilder><generate landscape=\"1\" border=\"1\" city=\"1\" sky=\"1\" forests=\"3\" "
                                       "isolated=\"1\" audience=\"4\" clouds=\"1\"/><debug no_cache=\"0\" weather=\"good\"/></StageBuilder>";
            StageBuilder_SetOptionsFile(oOptions.string());
        }
        if (!oRun.m_fn_bBuild(&oWorld.m_fn_roGetCamera()))
            _roState.SkipWithError("the stage file does not load");
        else
        {
            oWorld.m_fn_poGetRoot()->AttachChild(oRun.m_spRoot.get());
            // The game builds the stage into the world's root, whose lights are then the stage's
            // (the dome's, with the sun that casts the shadows): the same here.
            // (the former options left them on the stage's node.)
            const std::vector<Scene_CDynamicEffect*> vecStageLights = bCapable ? oRun.m_spRoot->GetEffects() : std::vector<Scene_CDynamicEffect*>();
            for (Scene_CDynamicEffect* poEffect : vecStageLights)
            {
                Scene_fnLinkNodeEffect(oRun.m_spRoot.get(), poEffect, false);
                Scene_fnLinkNodeEffect(oWorld.m_fn_poGetRoot(), poEffect, true);
            }
            CRaceSpline oSpline(*oRun.m_spStage, false, RACESPLINE_MINI_RACE_LENGTH);
            CBenchLiveRacePair oPair(oGame, oWorld, *oRun.m_spStage, oSpline, false, true);
            IRS2_CNormalRace* poRace = oPair.m_poRace.get();
            IRC2_CRace_Abstract* poClient = oPair.m_poClient.get();
            poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
            Scene_CNode* poRoot = oWorld.m_fn_poGetRoot();
            poRoot->UpdateEffects();
            poRoot->UpdateProperties();
            GFRenderingProcess oProcess;
            // The sixth argument 0 draws the shadowed frame's main pass as before: a pass of depth
            // first, then every piece in the scene's order.
            oProcess.SetMainPassAsScene(_roState.range(5) != 0);
            // The seventh argument 0 draws the shadow maps as before (every caster rasterised
            // over the whole atlas and cut to its tile by the depth program, which tests the
            // alpha of every pixel, the sky drawn into them too)
            oProcess.SetLeanShadowMaps(_roState.range(6) != 0);
            // and the fixed pipeline's variants with each light's way tested per pixel.
            oRenderer.SetLightVariants(_roState.range(6) != 0);
            // The eighth argument 0 draws into each shadow map every caster its light's box
            // holds, as before the casters were kept to those whose shadow can fall into the
            // map's slice of the view.
            oProcess.SetCastersIntoView(_roState.range(7) != 0);
            // The ninth argument 0 hands every uniform to the GL, as before a value given again
            // was left alone.
            poDevice->m_fn_vSetSkipSameUniforms(_roState.range(8) != 0);
            oProcess.Setup(poRoot, oContext);

            float fServerDue = 0.0f;
            float fClock = 0.0f;
            double dServer = 0.0;
            double dClient = 0.0;
            double dDraw = 0.0;
            double dServerCpu = 0.0;
            double dRaceSeconds = 0.0;
            double dSubmitCpu = 0.0;
            double dUpdateCpu = 0.0;
            int iDraws = 0;
            const auto fnFrame = [&] {
                const double dStart = fnWallSeconds();
                const double dCpuStart = fnThreadCpuSeconds();
                const float fRaceClock = poRace->m_fn_fGetRaceClock();
                for (fServerDue += s_fFrameStep; fServerDue >= s_fServerStep; fServerDue -= s_fServerStep)
                    poRace->m_fn_vOnFrame(s_fServerStep);
                dServerCpu += fnThreadCpuSeconds() - dCpuStart;
                dRaceSeconds += static_cast<double>(poRace->m_fn_fGetRaceClock() - fRaceClock);
                const double dServerEnd = fnWallSeconds();
                poClient->m_fn_iOnFrame(s_fFrameStep);
                const double dClientEnd = fnWallSeconds();
                fClock += s_fFrameStep;
                const double dSubmitStart = fnThreadCpuSeconds();
                poRoot->Update(fClock);
                dUpdateCpu += fnThreadCpuSeconds() - dSubmitStart;
                oRenderer.BeginFrame();
                oRenderer.BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll);
                oProcess.Render(&oWorld.m_fn_roGetCamera(), oContext);
                iDraws = oRenderer.GetStatistics().m_iDraws;
                oRenderer.EndFrame();
                dSubmitCpu += fnThreadCpuSeconds() - dSubmitStart;
                // Waited for asleep, as the game's swap waits: a thread spinning on the fence would
                // take a processor from the renderer's workers on a busy machine.
                glFinish();
                const double dEnd = fnWallSeconds();
                dServer += dServerEnd - dStart;
                dClient += dClientEnd - dServerEnd;
                dDraw += dEnd - dClientEnd;
            };
            poRace->m_fn_vSetRaceSpeed(10.0f);
            while (poRace->m_fn_fGetRaceClock() < s_fRolledOff && poRace->m_fn_eGetRunningMode() != InRaceServer_C_eRunningMode_Stopped)
            {
                poRace->m_fn_vOnFrame(s_fServerStep);
                for (int f = 0; f < 3; ++f)
                    poClient->m_fn_iOnFrame(s_fServerStep / 3.0f);
            }
            poRace->m_fn_vSetRaceSpeed(fRaceSpeed);
            for (int i = 0; i < s_iWarmUpFrames; ++i)
                fnFrame();
            dServer = dClient = dDraw = dServerCpu = dRaceSeconds = dSubmitCpu = dUpdateCpu = 0.0;
            // The software renderer's worker threads rasterise and colour the pixels: their CPU
            // time (the process's less this thread's, which also waits for them) is the pixels'
            // work, which the other programs of a busy machine do not inflate.
            const double dProcessCpuStart = fnProcessCpuSeconds();
            const double dThreadCpuStart = fnThreadCpuSeconds();
            long lDraws = 0;
            for (auto _ : _roState)
            {
                fnFrame();
                lDraws += iDraws;
            }
            const double dFrames = static_cast<double>(_roState.iterations());
            const double dWorkersCpu = (fnProcessCpuSeconds() - dProcessCpuStart) - (fnThreadCpuSeconds() - dThreadCpuStart);
            _roState.counters["raster_cpu_ms"] = dFrames > 0.0 ? 1000.0 * dWorkersCpu / dFrames : 0.0;
            // The drawing's own CPU time on the calling thread: the scene's update, culling and
            // sorting, and the calls, in which the software renderer shades the vertices and
            // bins the triangles (the wait for the workers left out).
            _roState.counters["submit_cpu_ms"] = dFrames > 0.0 ? 1000.0 * dSubmitCpu / dFrames : 0.0;
            // Of which the scene's update (its controllers, world transforms and bounds).
            _roState.counters["update_cpu_ms"] = dFrames > 0.0 ? 1000.0 * dUpdateCpu / dFrames : 0.0;
            const double dTotal = dServer + dClient + dDraw;
            _roState.counters["fps"] = benchmark::Counter(dFrames, benchmark::Counter::kIsRate);
            _roState.counters["share_server"] = dTotal > 0.0 ? dServer / dTotal : 0.0;
            _roState.counters["share_client"] = dTotal > 0.0 ? dClient / dTotal : 0.0;
            _roState.counters["share_draw"] = dTotal > 0.0 ? dDraw / dTotal : 0.0;
            _roState.counters["draw_calls"] = dFrames > 0.0 ? static_cast<double>(lDraws) / dFrames : 0.0;
            _roState.counters["race_s_per_cpu_s"] = dServerCpu > 0.0 ? dRaceSeconds / dServerCpu : 0.0;
            _roState.counters["riders"] = poClient->m_fn_iGetNumCyclists();
            _roState.counters["reports"] = oReports.m_iCount;
            oReports.m_fn_vPrint("race view");
            // With VZV_RACE_VIEW_PROFILE set, two more frames drawn with each draw waited for.
            if (std::getenv("VZV_RACE_VIEW_PROFILE") != nullptr)
            {
                // A frame first with the queries on and its profile dropped: the software
                // renderer builds its programs again for drawing with a query.
                {
                    CDrawProfile oFirst(oGpu, oRenderer, oRun.m_spRoot.get(), &oWorld.m_fn_roGetCamera());
                    oRenderer.SetDrawObserver(&oFirst);
                    fnFrame();
                }
                CDrawProfile oProfile(oGpu, oRenderer, oRun.m_spRoot.get(), &oWorld.m_fn_roGetCamera());
                oRenderer.SetDrawObserver(&oProfile);
                fnFrame();
                // VZV_RACE_VIEW_PROFILE_FRAMES=<n> profiles n frames, each draw's least time kept.
                const char* szFrames = std::getenv("VZV_RACE_VIEW_PROFILE_FRAMES");
                for (int i = 1; szFrames != nullptr && i < std::atoi(szFrames); ++i)
                {
                    oProfile.m_fn_vNextFrame();
                    fnFrame();
                }
                oRenderer.SetDrawObserver(nullptr);
                oProfile.m_fn_vPrint();
            }
            // The read-back is bottom row first, as a TGA file holds its rows.
            std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(s_iWidth) * s_iHeight);
            if (poDevice->m_fn_bReadBack(vecPixels.data()))
            {
                const std::string strShot =
                    std::string(VZV_BENCH_SHOT_DIR) + "/race_view_speed_" + std::to_string(_roState.range(0)) + ".tga";
                Pic_CTGA().m_fn_eSave(strShot.c_str(), C_File_eLocation_PLAIN, vecPixels.data(), s_iWidth, s_iHeight,
                                      Pic_eSaveFormat_32);
                fnCompareWithReference(_roState, vecPixels);
            }
            oProcess.Release();
            for (Scene_CDynamicEffect* poEffect : vecStageLights)
            {
                Scene_fnLinkNodeEffect(oWorld.m_fn_poGetRoot(), poEffect, false);
                Scene_fnLinkNodeEffect(oRun.m_spRoot.get(), poEffect, true);
            }
        }
        CLandscape::s_pForestsNode = nullptr;
        oWorld.m_fn_poGetRoot()->DetachChild(oRun.m_spRoot.get());
        oRun.m_spRoot = nullptr;
        oRun.m_spStage = nullptr;
        TQ_ShaderLib_Release();
        if (bCapable)
            std::filesystem::remove(oOptions, oError);
    }
    StageRenderHooks_fnSet(nullptr);
    StageBuilder_Release();
    Render_CDeviceCaps::Reset();
    std::filesystem::current_path(oWorkingFolder, oError);
}
// Each timed iteration is a frame; the stage is built again for each race speed. The second
// argument: the fixed pipeline's variants by switches (1, the game's) or its general program (0);
// the third: the opaque geometry near to far (1, the game's) or in the order of the scene (0);
// the fifth: a capable machine's options (1, the game's default) or the former ones (0); the
// sixth: the shadowed main pass drawn as the scene (1, the game's) or depth first (0); the
// seventh: the shadow maps drawn lean and the lights' kinds built into the variants (1, the game's)
// or as before (0); the eighth: each shadow map's casters kept to those whose shadow can fall into
// its slice of the view (1, the game's) or every caster of the light's box (0); the ninth: a
// uniform given the value it holds left alone (1, the game's) or handed to the GL again (0); the
// tenth: compressed textures kept decoded on a renderer that draws on the processor (1, the
// game's) or in their blocks (0).
BENCHMARK(BM_RaceView)
    ->Args({1, 1, 1, 1, 1, 1, 1, 1, 1, 1})
    ->Args({1, 1, 1, 1, 1, 1, 1, 1, 1, 0})
    ->Args({1, 1, 1, 1, 1, 1, 1, 1, 0, 1})
    ->Args({10, 1, 1, 1, 1, 1, 1, 1, 1, 1})
    ->Args({1, 1, 1, 1, 1, 1, 1, 0, 1, 1})
    ->Args({1, 1, 1, 1, 1, 1, 0, 0, 1, 1})
    ->Args({1, 1, 1, 1, 1, 0, 0, 0, 1, 1})
    ->Args({1, 1, 1, 1, 0, 1, 1, 1, 1, 1})
    ->Args({10, 1, 1, 1, 0, 1, 1, 1, 1, 1})
    ->Args({1, 1, 1, 0, 0, 1, 1, 1, 1, 1})
    ->Args({1, 1, 0, 0, 0, 1, 1, 1, 1, 1})
    ->Args({1, 0, 0, 0, 0, 1, 1, 1, 1, 1})
    ->Args({1, 0, 0, 0, 1, 0, 0, 0, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(90)
    ->UseRealTime();

} // namespace
