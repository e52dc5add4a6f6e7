// vzracekit: the race view's models (selection markers, windsock, race vehicles, riders and
// hostess), their textures and its pictures (lens flare, finish banner) from readable
// descriptions (README.md).
#include "ArtDescription.h"
#include "ArtPainter.h"
#include "Pictures.h"
#include "RiderModel.h"
#include "SceneryDescription.h"
#include "VehicleFigures.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// The kit's textures are painted below the run folder in this folder.
const char* const s_szTextureFolder = "TQ_Meshes/Textures";

// Returns the exit status so that main can report and leave in one statement; 2 is kept for a
// wrong command line.
int fnFail(const std::string& _strError)
{
    std::fprintf(stderr, "vzracekit: %s\n", _strError.c_str());
    return 1;
}

// The first texture a model names that the kit does not paint, or "".
std::string fnUnpaintedTexture(const Vzscn_SNode& _roNode, const std::set<std::string>& _roPainted)
{
    // The result is a fragment with its outer quotes left open, to fit main's message: the shape
    // 'flag' names the texture 'a.dds' that no picture of the kit paints. The names are compared
    // exactly, folder included.
    for (const Vzscn_SShape& roShape : _roNode.m_vecShapes)
        if (!roShape.m_strTexture.empty() && _roPainted.count(roShape.m_strTexture) == 0)
            return roShape.m_strName + "' names the texture '" + roShape.m_strTexture;
    // A node's own shapes come first, then its children in depth, and the search stops at the
    // first hit.
    for (const Vzscn_SNode& roChild : _roNode.m_vecNodes)
        if (std::string strFound = fnUnpaintedTexture(roChild, _roPainted); !strFound.empty())
            return strFound;
    return "";
}

} // namespace

// The .art files are read before the .kit files because the check of the models needs the names of
// all painted textures. Then come riders and pictures, and only after them the writing.
int main(int _iArgc, char** _ppArgv)
{
    if (_iArgc != 3)
    {
        std::fprintf(stderr, "usage: vzracekit <kit folder> <run folder>\n");
        return 2;
    }
    const std::filesystem::path oKit(_ppArgv[1]);
    const std::filesystem::path oRun(_ppArgv[2]);
    // At least one .kit file is required. The loops over the other kinds simply do nothing when
    // the folder has none.
    const std::vector<std::string> vecFiles = Vzscn_fnFilesOf(oKit.string(), ".kit");
    if (vecFiles.empty())
        return fnFail("no kit description in " + oKit.string());

    // Everything is read, painted and checked before anything is written.
    std::vector<Vzart_SDescription> vecArt;
    std::set<std::string> setPainted;
    for (const std::string& rstrFile : Vzscn_fnFilesOf(oKit.string(), ".art"))
    {
        std::string strError;
        if (!Vzart_fnReadDescription(rstrFile, &vecArt.emplace_back(), &strError))
            return fnFail(strError);
        // The names are joined with "/" as text and not as a path, so that they match the texture
        // names in the models on every platform.
        for (const Vzart_SPicture& roPicture : vecArt.back().m_vecPictures)
            setPainted.insert(std::string(s_szTextureFolder) + "/" + roPicture.m_strName);
    }
    std::vector<std::pair<std::string, Vzart_SCanvas>> vecPictures;
    Vzart_CFaces oFaces(VZART_DEJAVU_FOLDER);
    for (const Vzart_SDescription& roDescription : vecArt)
        for (const Vzart_SPicture& roPicture : roDescription.m_vecPictures)
        {
            std::string strError;
            // The canvas is painted in place inside the vector. These references hold only until
            // the next emplace_back, which may move the elements.
            auto& [rstrName, roCanvas] = vecPictures.emplace_back(roPicture.m_strName, Vzart_SCanvas());
            if (!Vzart_fnPaint(roDescription, roPicture, oFaces, &roCanvas, &strError))
                return fnFail(strError);
        }
    std::vector<Vzscn_SDescription> vecKits;
    for (const std::string& rstrFile : vecFiles)
    {
        std::string strError;
        if (!Vzscn_fnReadDescription(rstrFile, &vecKits.emplace_back(), &strError))
            return fnFail(strError);
        // A kit model takes no attribute it cannot read.
        if (!vecKits.back().m_vecWarnings.empty())
            return fnFail(vecKits.back().m_vecWarnings.front());
        // A model drawn with a texture the kit does not paint would show blank in the race.
        for (const Vzscn_SLibrary& roModel : vecKits.back().m_vecLibraries)
            if (const std::string strFound = fnUnpaintedTexture(roModel.m_oRoot, setPainted); !strFound.empty())
                return fnFail(rstrFile + ": the shape '" + strFound + "' that no picture of the kit paints");
    }
    std::vector<Vzrider_SDescription> vecRiders;
    for (const std::string& rstrFile : Vzscn_fnFilesOf(oKit.string(), ".rider"))
    {
        std::string strText;
        std::string strError;
        if (!Vzart_fnReadText(rstrFile, &strText))
            return fnFail(rstrFile + ": cannot be read");
        if (!Vzrider_fnParseDescription(strText, rstrFile, &vecRiders.emplace_back(), &strError))
            return fnFail(strError);
    }
    std::vector<Vzrk_SPicture> vecDdsPictures;
    for (const std::string& rstrFile : Vzscn_fnFilesOf(oKit.string(), ".pictures"))
    {
        std::string strError;
        // Each file adds to the same list, so the pictures of all files are drawn together at the
        // end.
        if (!Vzrk_fnReadPictures(rstrFile, &vecDdsPictures, &strError))
            return fnFail(strError);
    }
    std::error_code oError;
    std::filesystem::create_directories(oRun / s_szTextureFolder, oError);
    // The writing starts here. A failure from now on ends the run but leaves the files already
    // written in place.
    for (const auto& [rstrName, roCanvas] : vecPictures)
    {
        std::string strError;
        if (!Vzart_fnSavePicture((oRun / s_szTextureFolder / rstrName).string(), roCanvas, &strError))
            return fnFail(strError);
    }
    for (const Vzrider_SDescription& roRider : vecRiders)
    {
        std::string strError;
        if (!Vzrider_fnWrite(roRider, oRun.string(), &strError))
            return fnFail(strError);
    }
    // The vehicles' riders and drivers are the kit's rider, seated.
    Scene_TPointer<Scene_CActorManager> spRider = vecRiders.empty() ? nullptr : Vzrider_fnBuildRider(vecRiders.front());
    // Only the first rider description supplies the seated figures, although every one is written
    // as a model of its own above. Without any, spRider is null and the models are saved without
    // figures.
    for (const Vzscn_SDescription& roKit : vecKits)
        for (const Vzscn_SLibrary& roModel : roKit.m_vecLibraries)
        {
            Scene_TPointer<Scene_CNode> spModel = Vzscn_fnBuildLibrary(roModel);
            // The figures are added to the built scene before it is saved, since the saved file is
            // made from that scene. roModel is passed along with it as the description it was
            // built from.
            if (spRider)
                Vzrk_fnSeatFigures(roModel, *spModel, *spRider);
            std::string strError;
            if (!Vzscn_fnSaveScene(spModel.get(), (oRun / roModel.m_strFile).string(), &strError))
                return fnFail(strError);
        }
    for (const Vzrk_SPicture& roPicture : vecDdsPictures)
    {
        std::string strError;
        if (!Vzrk_fnSavePicture(roPicture, oRun.string(), &strError))
            return fnFail(strError);
    }
    return 0;
}
