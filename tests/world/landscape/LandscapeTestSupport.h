// Test support of the landscape tests: the reports raised, and the stage builder's data folder
// set to the test's own scratch folder.
#pragma once

#include "stage/StageBuilder.h"
#include "support/LogCapture.h"
#include "world/testkit/HandSetLandscape.h"

#include <filesystem>
#include <fstream>
#include <string>

class LandscapeReports
{
public:
    std::size_t m_fn_uiCount() const { return m_oLog.m_fn_uiCount("ASSERT ! "); }
    bool m_fn_bRaised(const std::string& _strMessage) const { return m_oLog.m_fn_bContains("ASSERT ! " + _strMessage); }

private:
    LogCapture m_oLog;
};

// The stage builder's data folder: the test's working folder (a scratch folder of its own).
inline std::string fnUseWorkingFolderAsData()
{
    const std::string strFolder = std::filesystem::current_path().string() + "/";
    StageBuilder_SetDataPath(strFolder);
    return strFolder;
}

inline void fnWriteDataFile(const std::string& _strRelative, const std::string& _strBytes)
{
    const std::filesystem::path oPath = std::filesystem::current_path() / _strRelative;
    std::filesystem::create_directories(oPath.parent_path());
    std::ofstream(oPath, std::ios::binary) << _strBytes;
}
