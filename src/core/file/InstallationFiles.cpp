// The installation files a run could not load, noted from any thread that loads them.
#include "core/file/InstallationFiles.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex g_oMutex;
std::vector<File_SUnloadedFile> g_aoUnloaded;

} // namespace

void File_fnNoteUnloadedInstallationFile(const std::string& _strPath, const char* _szKind)
{
    const std::lock_guard<std::mutex> oLock(g_oMutex);
    auto itFile = std::find_if(g_aoUnloaded.begin(), g_aoUnloaded.end(),
                               [&](const File_SUnloadedFile& _roFile) { return _roFile.m_strPath == _strPath; });
    if (itFile == g_aoUnloaded.end())
        itFile = g_aoUnloaded.insert(g_aoUnloaded.end(), File_SUnloadedFile{_strPath, _szKind != nullptr ? _szKind : "", 0});
    ++itFile->m_iTimes;
}

std::vector<File_SUnloadedFile> File_fnGetUnloadedInstallationFiles()
{
    const std::lock_guard<std::mutex> oLock(g_oMutex);
    return g_aoUnloaded;
}

void File_fnForgetUnloadedInstallationFiles()
{
    const std::lock_guard<std::mutex> oLock(g_oMutex);
    g_aoUnloaded.clear();
}
