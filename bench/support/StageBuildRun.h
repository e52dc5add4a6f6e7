// A whole stage build of the game's season stage in a benchmark: the options file (every part
// on, borders and audience on or off, good weather), the data path of the run folder
// (VZV_BENCH_GAME_DIR) and the disk cache, in a scratch folder of its own.
#pragma once

#include "render/HardDriveCache.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "world/roadside/AudienceContext.h"
#include "world/scenery/BlocManager.h"
#include "world/scenery/BuiltStage.h"
#include "world/stagebuild/StageBuild.h"

#include <filesystem>
#include <fstream>
#include <string>

// The season stage with villages, a finish town and a roundabout crossing.
inline constexpr const char* g_szBenchSeasonStage = "ladder_top_race133_stage_4.xml";

// The options file, the data path and the disk cache of a run, in a folder of its own.
class CStageBuildRun
{
public:
    CStageBuildRun(const char* _szLabel, bool _bCache, bool _bBorders)
        : m_oFolder(std::filesystem::temp_directory_path() / (std::string("vzv-bench-stage-build-") + _szLabel))
    {
        std::filesystem::remove_all(m_oFolder);
        std::filesystem::create_directories(m_oFolder);
        const std::string strOptions = (m_oFolder / "StageBuilder.xml").string();
        std::ofstream(strOptions) << "<StageBuilder><generate landscape=\"1\" border=\"" << (_bBorders ? 1 : 0)
                                  << "\" city=\"1\" sky=\"1\" forests=\"1\" isolated=\"1\" audience=\"" << (_bBorders ? 3 : 0)
                                  << "\" clouds=\"1\"/><debug no_cache=\"" << (_bCache ? 0 : 1) << "\" weather=\"good\"/></StageBuilder>";
        StageBuilder_SetOptionsFile(strOptions);
        StageBuilder_SetDataPath(std::string(VZV_BENCH_GAME_DIR) + "/");
        CBlocManager::InitResources((m_oFolder / "cache").string(), m_oFolder.string());
    }
    ~CStageBuildRun()
    {
        GFHardDriveCache_fnDelete();
        AudienceContext_fnReset();
        StageBuilder_SetOptionsFile("");
        std::filesystem::remove_all(m_oFolder);
    }
    CStageBuildRun(const CStageBuildRun&) = delete;
    CStageBuildRun& operator=(const CStageBuildRun&) = delete;

    // One build of a stage of the season (by its file name) on a new root; false when the stage
    // file does not load.
    bool m_fn_bBuild(Scene_CCamera* _poCamera = nullptr, const char* _szStage = g_szBenchSeasonStage)
    {
        m_spRoot = nullptr;
        m_spStage = new CStageData();
        const std::string strFile = std::string(VZV_BENCH_GAME_DIR) + "/TQ_Stages/" + _szStage;
        if (m_spStage->fnLoadXml(strFile.c_str()))
            return false;
        StageBuilder_SetCurrentStageFile(_szStage);
        m_spStage->fnSetWeather("good");
        m_spRoot = new Scene_CNode();
        m_oBuilt = World_SBuiltStage();
        World_fnBuildScene(*m_spStage, m_oBuilt, m_spRoot.get(), _poCamera);
        return true;
    }

    Scene_TPointer<CStageData> m_spStage;
    Scene_TPointer<Scene_CNode> m_spRoot;
    World_SBuiltStage m_oBuilt;

private:
    std::filesystem::path m_oFolder;
};

