// Test support: the stage builder's data folder set to the test's working folder (a scratch
// folder of its own), and files written below it.
#pragma once

#include "stage/StageBuilder.h"

#include <filesystem>
#include <fstream>
#include <string>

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
