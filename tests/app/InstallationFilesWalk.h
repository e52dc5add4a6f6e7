// What the tests of the installation's files share: the files noted as unloaded so far, as a
// check of a step.
#pragma once

#include "MenuWalk.h"

#include "core/file/InstallationFiles.h"

#include <string>
#include <vector>

namespace {

// No file of the installation was noted as unloaded since the run started.
[[maybe_unused]] AppTestkit_CProgramHarness::FCheck fnNoFileUnloaded()
{
    return [](AppTestkit_CProgramHarness&) -> std::string {
        const std::vector<File_SUnloadedFile> aoFiles = File_fnGetUnloadedInstallationFiles();
        std::string strFiles;
        for (const File_SUnloadedFile& roFile : aoFiles)
            strFiles += " " + roFile.m_strPath + " (" + roFile.m_strKind + ")";
        return strFiles.empty() ? "" : "installation files did not load:" + strFiles;
    };
}

} // namespace
