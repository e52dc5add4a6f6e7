// vzracekit: the race view's models (selection markers, windsock, race vehicles) from readable
// descriptions (README.md).
#include "ArtDescription.h"
#include "RiderModel.h"
#include "SceneryDescription.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int fnFail(const std::string& _strError)
{
    std::fprintf(stderr, "vzracekit: %s\n", _strError.c_str());
    return 1;
}

} // namespace

int main(int _iArgc, char** _ppArgv)
{
    if (_iArgc != 3)
    {
        std::fprintf(stderr, "usage: vzracekit <kit folder> <run folder>\n");
        return 2;
    }
    const std::filesystem::path oKit(_ppArgv[1]);
    const std::filesystem::path oRun(_ppArgv[2]);
    std::vector<std::string> vecFiles;
    std::vector<std::string> vecRiderFiles;
    std::error_code oError;
    for (const std::filesystem::directory_entry& roEntry : std::filesystem::directory_iterator(oKit, oError))
        if (roEntry.path().extension() == ".kit")
            vecFiles.push_back(roEntry.path().string());
        else if (roEntry.path().extension() == ".rider")
            vecRiderFiles.push_back(roEntry.path().string());
    if (oError || vecFiles.empty())
        return fnFail("no kit description in " + oKit.string());
    std::sort(vecFiles.begin(), vecFiles.end());
    std::sort(vecRiderFiles.begin(), vecRiderFiles.end());

    // Everything is read and checked before anything is written.
    std::vector<Vzscn_SDescription> vecKits;
    for (const std::string& rstrFile : vecFiles)
    {
        std::string strError;
        if (!Vzscn_fnReadDescription(rstrFile, &vecKits.emplace_back(), &strError))
            return fnFail(strError);
        // A kit model takes no attribute it cannot read.
        if (!vecKits.back().m_vecWarnings.empty())
            return fnFail(vecKits.back().m_vecWarnings.front());
    }
    std::vector<Vzrider_SDescription> vecRiders;
    for (const std::string& rstrFile : vecRiderFiles)
    {
        std::string strText;
        std::string strError;
        if (!Vzart_fnReadText(rstrFile, &strText))
            return fnFail(rstrFile + ": cannot be read");
        if (!Vzrider_fnParseDescription(strText, rstrFile, &vecRiders.emplace_back(), &strError))
            return fnFail(strError);
    }
    for (const Vzrider_SDescription& roRider : vecRiders)
    {
        std::string strError;
        if (!Vzrider_fnWrite(roRider, oRun.string(), &strError))
            return fnFail(strError);
    }
    for (const Vzscn_SDescription& roKit : vecKits)
        for (const Vzscn_SLibrary& roModel : roKit.m_vecLibraries)
        {
            Scene_TPointer<Scene_CNode> spModel = Vzscn_fnBuildLibrary(roModel);
            std::string strError;
            if (!Vzscn_fnSaveScene(spModel.get(), (oRun / roModel.m_strFile).string(), &strError))
                return fnFail(strError);
        }
    return 0;
}
