// Test support of the whole stage build: a folder a test suite works in while its shared builds
// run, and the count of a text's occurrences in a run log.
#pragma once

#include "render/HardDriveCache.h"
#include "stage/StageBuilder.h"
#include "support/ScratchFolder.h"
#include "world/roadside/AudienceContext.h"

#include <cstddef>
#include <filesystem>
#include <string>

// A suite's own folder, worked in while the suite's builds run (the test main gives each test
// one, but a suite's shared build runs before the first test starts). On leaving it the disk
// cache and the stage builder's paths are dropped.
class CStageBuildSuiteFolder
{
public:
    explicit CStageBuildSuiteFolder(const char* _szLabel) : m_oFolder(_szLabel), m_oHome(std::filesystem::current_path())
    {
        std::filesystem::current_path(m_oFolder.m_fn_oGetPath());
    }
    ~CStageBuildSuiteFolder()
    {
        GFHardDriveCache_fnDelete();
        StageBuilder_SetOptionsFile("");
        StageBuilder_SetDataPath("");
        AudienceContext_fnReset();
        std::filesystem::current_path(m_oHome);
    }
    CStageBuildSuiteFolder(const CStageBuildSuiteFolder&) = delete;
    CStageBuildSuiteFolder& operator=(const CStageBuildSuiteFolder&) = delete;
    const std::string& m_fn_strGetPath() const { return m_oFolder.m_fn_strGetPath(); }
    std::filesystem::path m_fn_oGetPath() const { return m_oFolder.m_fn_oGetPath(); }

private:
    ScratchFolder m_oFolder;
    std::filesystem::path m_oHome;
};

inline std::size_t fnStageBuildOccurrences(const std::string& _strText, const std::string& _strWhat)
{
    std::size_t uiCount = 0;
    for (std::size_t i = _strText.find(_strWhat); i != std::string::npos; i = _strText.find(_strWhat, i + 1))
        ++uiCount;
    return uiCount;
}
