// vzracekit: the race view's models (selection markers, windsock, race vehicles) and pictures
// (lens flare, finish banner) from readable descriptions (README.md).
#include "Pictures.h"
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
    std::vector<std::string> vecPictureFiles;
    std::error_code oError;
    for (const std::filesystem::directory_entry& roEntry : std::filesystem::directory_iterator(oKit, oError))
    {
        if (roEntry.path().extension() == ".kit")
            vecFiles.push_back(roEntry.path().string());
        else if (roEntry.path().extension() == ".pictures")
            vecPictureFiles.push_back(roEntry.path().string());
    }
    if (oError || vecFiles.empty())
        return fnFail("no kit description in " + oKit.string());
    std::sort(vecFiles.begin(), vecFiles.end());
    std::sort(vecPictureFiles.begin(), vecPictureFiles.end());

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
    std::vector<Vzrk_SPicture> vecPictures;
    for (const std::string& rstrFile : vecPictureFiles)
    {
        std::string strError;
        if (!Vzrk_fnReadPictures(rstrFile, &vecPictures, &strError))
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
    for (const Vzrk_SPicture& roPicture : vecPictures)
    {
        std::string strError;
        if (!Vzrk_fnSavePicture(roPicture, oRun.string(), &strError))
            return fnFail(strError);
    }
    return 0;
}
