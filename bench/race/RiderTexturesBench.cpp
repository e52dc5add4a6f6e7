// The riders' textures of a race start: the 25 team shirts and the 200 riders' own shirts (one
// texture per rider, his race number on the patches) composed from the teams' part pictures,
// compressed with their mipmaps and kept in the disk cache (BM_RiderTexturesColdVersusWarm's
// work), against the same race start taken from the filled cache (its peer). A renderer over
// the recording device stands for the graphics card; the pictures and the cache live in a
// folder of the run.
#include "DatabaseText.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "devices/gl/null/GpuRecorder.h"
#include "raceclient/race/ClientData.h"
#include "raceclient/world/World.h"
#include "raceclient/TgaFile.h"
#include "render/HardDriveCache.h"
#include "render/Renderer.h"
#include "stage/StageServices.h"
#include "support/PeerRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The bench world as the client database, every team with its part pictures in a folder of
// the run made current, a renderer and the disk cache.
class CTextureRun
{
public:
    CTextureRun() : m_oDatabase(nullptr)
    {
        const char* szTemp = std::getenv("TMPDIR");
        m_oFolder = fs::path(szTemp != nullptr ? szTemp : "/tmp") / "bench_rider_textures";
        fs::remove_all(m_oFolder);
        fs::create_directories(m_oFolder);
        m_oPrevious = fs::current_path();
        std::string strError;
        if (!Vzdb_fnReadFolder(VZV_BENCH_RACE_WORLD, m_oDatabase, &strError))
            std::fprintf(stderr, "the bench world does not read: %s\n", strError.c_str());
        fs::current_path(m_oFolder);
        m_oSlot.m_fn_vSetDelegate(this, &CTextureRun::m_fn_poAnswer);
        Reg_fnConnect(fn_poEvent_GetClientDatabase(), &m_oSlot);

        // The parts of every team: the sizes of the composition table, colours of the team.
        const TextureCompositionInfos oTable;
        DBS_CAccessor oTeams(&m_oDatabase, DYN_team_IDteam);
        for (int i = 0, n = oTeams.GetNumRows(); i < n; ++i)
        {
            const int iTeam = oTeams.iGet(EROW_Index, i);
            const std::string strCode = "team" + std::to_string(iTeam);
            DBS_CAccessor(&m_oDatabase, DYN_team_gene_sz_texture).szSet(EROW_Key, iTeam, strCode.c_str());
            m_vecTeams.push_back(iTeam);
            for (const TextureCompositionInfos_SPart& roPart : oTable.m_aoParts)
                if (roPart.m_iKind == TextureCompositionInfos::s_iKindOrdinary && !roPart.m_strSuffix.empty())
                    IRC2_fnWriteTgaFile(fs::path(roPart.m_strFolder) / strCode / (strCode + roPart.m_strSuffix), roPart.m_oSource.m_iWidth,
                                   roPart.m_oSource.m_iHeight, 0xFF000000u | static_cast<std::uint32_t>(iTeam * 2654435761u >> 8));
        }
        DBS_CAccessor oRiders(&m_oDatabase, DYN_cyclist_IDcyclist);
        for (int i = 0, n = oRiders.GetNumRows(); i < n && m_vecRiders.size() < 200; ++i)
            m_vecRiders.push_back(oRiders.iGet(EROW_Index, i));
        IRC2_fnWriteTgaFile("TQ_Textures/cycliste/dossard_d.tga", 42, 36, 0xFFF0F0F0u);
        IRC2_fnWriteTgaFile("TQ_Textures/cycliste/dossard_g.tga", 42, 36, 0xFFF0F0F0u);
        IRC2_fnWriteTgaFile("TQ_Textures/cycliste/dossard_numbers.tga", 104, 14, 0xFF000000u);

        auto* poCache = new GFHardDriveCache((m_oFolder / "cache").string(), (m_oFolder / "config").string(), 256u << 20);
        GFHardDriveCache_fnSet(poCache, &GFHardDriveCache::s_fn_vDelete);
        poCache->Initialize();
    }
    ~CTextureRun()
    {
        GFHardDriveCache_fnDelete();
        fs::current_path(m_oPrevious);
        std::error_code oError;
        fs::remove_all(m_oFolder, oError);
    }

    // A race start: a world of its own composing every team's shirt, then every rider's.
    void m_fn_vRaceStart()
    {
        IRC2_CWorld oWorld(1, 1);
        std::vector<Scene_TPointer<Scene_CTexture>> vecTextures;
        for (int iTeam : m_vecTeams)
        {
            Render_CPixelData oBase(512u, 512u, Render_SPixelFormat::m_fn_oRGBA32());
            vecTextures.push_back(oWorld.m_fn_spGenerateTeamTextures(oBase, -1, iTeam, -1, 0, 0, 0));
        }
        for (int iRider : m_vecRiders)
        {
            Render_CPixelData oBase(512u, 512u, Render_SPixelFormat::m_fn_oRGBA32());
            const int iTeam = IRC2_fnGetIntByKey(&m_oDatabase, DYN_cyclist_fkIDteam, iRider);
            vecTextures.push_back(oWorld.m_fn_spGenerateTeamTextures(oBase, iRider, iTeam, iRider % 200 + 1, 0, 0, 0));
        }
        oWorld.m_fn_vClearImageCache();
        m_iComposed = oWorld.m_fn_iGetNumCompositions();
        benchmark::DoNotOptimize(vecTextures.data());
    }

    int m_iComposed = 0;
    std::size_t m_fn_uiGetNumTextures() const { return m_vecTeams.size() + m_vecRiders.size(); }

private:
    DBS_CDatabaseData* m_fn_poAnswer() { return &m_oDatabase; }

    fs::path m_oFolder;
    fs::path m_oPrevious;
    DBS_CDatabaseData m_oDatabase;
    Reg_CSlot<DBS_CDatabaseData*()> m_oSlot;
    std::vector<int> m_vecTeams;
    std::vector<int> m_vecRiders;
    Plat_CGpuRecorder m_oDevice{64, 64};
    Render_CRenderer m_oRenderer{m_oDevice};
};

void BM_RiderTexturesColdVersusWarm(benchmark::State& _roState)
{
    CTextureRun oRun;
    int iCold = 0;
    int iWarm = 0;
    Bench_fnVersusPeer(
        _roState,
        [&] {
            GFHardDriveCache_fnGet()->Clear();
            oRun.m_fn_vRaceStart();
            iCold = oRun.m_iComposed;
        },
        [&] {
            oRun.m_fn_vRaceStart();
            iWarm = oRun.m_iComposed;
        });
    _roState.counters["textures"] = static_cast<double>(oRun.m_fn_uiGetNumTextures());
    _roState.counters["composed_cold"] = iCold;
    _roState.counters["composed_warm"] = iWarm;
}
BENCHMARK(BM_RiderTexturesColdVersusWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
