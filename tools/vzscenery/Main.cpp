// vzscenery: the bloc libraries and their textures, from readable descriptions (README.md).
#include "ArtPainter.h"
#include "GroundTextures.h"
#include "SceneryDescription.h"
#include "TreeContent.h"
#include "WeatherDescription.h"

#include "world/treekit/TreeKit.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Every failure ends up in the one check after the close: a folder that cannot be made makes the
// open fail, and a failed open or write leaves the stream's fail bit set. Empty bytes are reported
// as a failure too. Parent folders are made on the way, so callers can pass a path several levels
// below an existing folder.
bool fnWriteBytes(const std::filesystem::path& _oPath, const std::vector<std::uint8_t>& _rvecBytes, std::string* _pstrError)
{
    std::error_code oError;
    std::filesystem::create_directories(_oPath.parent_path(), oError);
    std::ofstream oFile(_oPath, std::ios::binary | std::ios::trunc);
    oFile.write(reinterpret_cast<const char*>(_rvecBytes.data()), static_cast<std::streamsize>(_rvecBytes.size()));
    // A full disk shows only when the buffered bytes go out.
    oFile.close();
    if (_rvecBytes.empty() || oFile.fail())
    {
        *_pstrError = "cannot write " + _oPath.string();
        return false;
    }
    return true;
}

// Returns the exit code as well as printing, so main can leave from anywhere with "return
// fnFail(...)".
int fnFail(const std::string& _strError)
{
    std::fprintf(stderr, "vzscenery: %s\n", _strError.c_str());
    return 1;
}

} // namespace

// Works in two phases: it reads and checks the descriptions into memory, then paints, builds and
// writes. A mistake in a description therefore stops the run before the run folder is touched, but
// a failure in the second phase leaves the files written before it in place. Returns 0 when
// everything is written, 1 on a failure and 2 on a wrong command line.
int main(int _iArgc, char** _ppArgv)
{
    std::vector<std::string> vecArguments(_ppArgv + 1, _ppArgv + _iArgc);
    std::string strFaces = VZART_DEJAVU_FOLDER;
    // The option is recognised only as the third of four arguments. Cutting the list back to two
    // lets the count check below serve both forms, and "--faces" anywhere else ends in the usage
    // text.
    if (vecArguments.size() == 4 && vecArguments[2] == "--faces")
    {
        strFaces = vecArguments[3];
        vecArguments.resize(2);
    }
    if (vecArguments.size() != 2)
    {
        std::fprintf(stderr, "usage: vzscenery <scenery folder> <run folder> [--faces <folder>]\n");
        return 2;
    }
    // These refer into vecArguments, which must not be changed from here on.
    const std::string& rstrSource = vecArguments[0];
    const std::string& rstrRun = vecArguments[1];
    std::string strError;

    // Everything is read and made before anything is written.
    // The pictures of each description folder go to their own folder of the run folder.
    // The town road textures are stored as DDS.
    struct SArtFolder
    {
        const char* m_szSource;
        const char* m_szRun;
        bool m_bDds;
    };
    static constexpr SArtFolder s_aoArtFolders[] = {
        {"/textures", "Blocs/Textures", false}, {"/stage-editor", "StageEditor", false}, {"/road-textures", "Blocs/Roads", true}};
    // Four parallel lists: the same index gives a description, its source file, its run folder and
    // whether it is stored as DDS. They are filled together in the loop below and must stay the
    // same length.
    std::vector<Vzart_SDescription> vecArt;
    std::vector<std::string> vecArtFiles;
    std::vector<const char*> vecArtRunFolders;
    std::vector<bool> vecArtDds;
    for (const SArtFolder& roFolder : s_aoArtFolders)
        for (const std::string& rstrFile : Vzscn_fnFilesOf(rstrSource + roFolder.m_szSource, ".art"))
        {
            // The new element is filled in place. If reading fails, the run ends here, so a
            // half-read description is never painted.
            if (!Vzart_fnReadDescription(rstrFile, &vecArt.emplace_back(), &strError))
                return fnFail(strError);
            vecArtFiles.push_back(rstrFile);
            vecArtRunFolders.push_back(roFolder.m_szRun);
            vecArtDds.push_back(roFolder.m_bDds);
        }
    std::vector<Vzscn_SDescription> vecBlocs;
    for (const std::string& rstrFile : Vzscn_fnFilesOf(rstrSource + "/blocs", ".bloc"))
    {
        if (!Vzscn_fnReadDescription(rstrFile, &vecBlocs.emplace_back(), &strError))
            return fnFail(strError);
        // Warnings are printed but do not stop the run: the parser has already left the faulty
        // attribute out.
        for (const std::string& rstrWarning : vecBlocs.back().m_vecWarnings)
            std::fprintf(stderr, "vzscenery: %s\n", rstrWarning.c_str());
    }

    // The files of "files/" go below the run folder as they are.
    std::vector<std::pair<std::filesystem::path, std::vector<std::uint8_t>>> vecCopies;
    // With an error code instead of an exception, a missing "files" folder simply makes
    // is_directory false, so the folder is optional.
    std::error_code oWalkError;
    const std::filesystem::path oFiles = std::filesystem::path(rstrSource) / "files";
    if (std::filesystem::is_directory(oFiles, oWalkError))
        for (const std::filesystem::directory_entry& roEntry : std::filesystem::recursive_directory_iterator(oFiles, oWalkError))
        {
            // Folders are skipped here, and fnWriteBytes makes them again for the files they hold.
            // A folder without files is therefore not copied.
            if (!roEntry.is_regular_file())
                continue;
            std::ifstream oFile(roEntry.path(), std::ios::binary);
            std::vector<std::uint8_t> vecBytes((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
            // The iterators read the buffer directly and leave the stream's state as opening left
            // it, so this catches a file that could not be opened.
            if (!oFile.good() && !oFile.eof())
                return fnFail("cannot read " + roEntry.path().string());
            // The path is kept relative to "files", so "files/a/b.txt" becomes "a/b.txt" below the
            // run folder.
            vecCopies.emplace_back(std::filesystem::relative(roEntry.path(), oFiles), std::move(vecBytes));
        }
    // A directory walk has no fixed order. Sorting by relative path makes the write order the same
    // on each run.
    std::sort(vecCopies.begin(), vecCopies.end());
    std::vector<TreeKit_SSpecies> vecSpecies;
    for (const std::string& rstrFile : Vzscn_fnFilesOf(rstrSource + "/trees", ".tree"))
        if (!Vzscn_fnReadTreeDescription(rstrFile, &vecSpecies.emplace_back(), &strError))
            return fnFail(strError);
    // The weather: skies, dome lights and textures, and the light presets that name them.
    Vzscn_SWeather oWeather;
    // The weather files are all read into the same oWeather, and the presets are checked after the
    // last one, so a preset can name something from whichever file defines it.
    for (const std::string& rstrFile : Vzscn_fnFilesOf(rstrSource + "/weather", ".weather"))
        if (!Vzscn_fnReadWeather(rstrFile, &oWeather, &strError))
            return fnFail(strError);
    const std::string strPresetsFile = rstrSource + "/weather/lights.xml";
    std::string strPresets;
    // The presets file is optional: without it both the check here and the write at the end are
    // skipped.
    const bool bPresets = std::filesystem::exists(strPresetsFile);
    // Reading the text reports no message of its own, so an empty strError means the read failed,
    // and a filled one carries what the preset check found.
    if (bPresets && (!Vzart_fnReadText(strPresetsFile, &strPresets) || !Vzscn_fnCheckLightPresets(strPresets, strPresetsFile, oWeather, &strError)))
        return fnFail(strError.empty() ? "cannot read " + strPresetsFile : strError);

    Vzart_CFaces oFaces(strFaces);
    for (std::size_t uiArt = 0; uiArt < vecArt.size(); ++uiArt)
    {
        const Vzart_SDescription& roDescription = vecArt[uiArt];
        // Ground pictures are told by the description's file name alone. The ground branches below
        // come before the DDS one and pick their own paths, so the folder's settings do not apply
        // to them.
        const bool bGround = std::filesystem::path(vecArtFiles[uiArt]).filename() == VZSCN_GROUND_DESCRIPTION;
        for (const Vzart_SPicture& roPicture : roDescription.m_vecPictures)
        {
            Vzart_SCanvas oCanvas;
            if (!Vzart_fnPaint(roDescription, roPicture, oFaces, &oCanvas, &strError))
                return fnFail(strError);
            // A culture map is saved straight from its painted pixels. It has to leave the loop
            // before the grain step, which is meant for the other ground pictures.
            if (bGround && Vzscn_fnIsCultureMap(roPicture.m_strName))
            {
                const std::filesystem::path oMap = std::filesystem::path(rstrRun) / Vzscn_fnGroundTexturePath(roPicture.m_strName);
                if (!Vzscn_fnSaveCultureMap(oMap.string(), oCanvas.m_vecPixels, oCanvas.m_iWidth, oCanvas.m_iHeight))
                    return fnFail("cannot write " + oMap.string());
                continue;
            }
            if (bGround)
            {
                // The grain goes into the pixels before they are encoded. After the encoding it
                // would no longer reach the file.
                Vzscn_fnGrain(oCanvas.m_vecPixels, oCanvas.m_iWidth, oCanvas.m_iHeight);
                if (!fnWriteBytes(std::filesystem::path(rstrRun) / Vzscn_fnGroundTexturePath(roPicture.m_strName),
                                  Vzscn_fnEncodeGroundTexture(oCanvas.m_vecPixels, oCanvas.m_iWidth, oCanvas.m_iHeight), &strError))
                    return fnFail(strError);
                continue;
            }
            std::filesystem::path oPath = std::filesystem::path(rstrRun) / vecArtRunFolders[uiArt] / roPicture.m_strName;
            // A DXT1 texture with its mip levels.
            if (vecArtDds[uiArt])
            {
                // Only the ending changes: a picture named "kerb.png" is written as "kerb.dds".
                oPath.replace_extension(".dds");
                if (!fnWriteBytes(oPath, Vzscn_fnEncodeGroundTexture(oCanvas.m_vecPixels, oCanvas.m_iWidth, oCanvas.m_iHeight), &strError))
                    return fnFail(strError);
                continue;
            }
            std::error_code oError;
            // The error code is not looked at here, because a folder that could not be made shows
            // up as a failed save just below.
            std::filesystem::create_directories(oPath.parent_path(), oError);
            if (!Vzart_fnSavePicture(oPath.string(), oCanvas, &strError))
                return fnFail(strError);
        }
    }
    // The copies come after the pictures, so a file in "files" with the same path as a painted
    // picture replaces it.
    for (const auto& [roRelative, rvecBytes] : vecCopies)
        if (!fnWriteBytes(std::filesystem::path(rstrRun) / roRelative, rvecBytes, &strError))
            return fnFail(strError);
    for (const Vzscn_SDescription& roDescription : vecBlocs)
        for (const Vzscn_SLibrary& roLibrary : roDescription.m_vecLibraries)
        {
            Scene_TPointer<Scene_CNode> spRoot = Vzscn_fnBuildLibrary(roLibrary);
            if (!Vzscn_fnSaveScene(spRoot.get(), (std::filesystem::path(rstrRun) / roLibrary.m_strFile).string(), &strError))
                return fnFail(strError);
            // The routes' curve files, in the frame of their bloc.
            for (const Vzscn_SNode& roBloc : roLibrary.m_oRoot.m_vecNodes)
                for (const Vzscn_SShape& roShape : roBloc.m_vecShapes)
                    if (!roShape.m_strCurveFile.empty())
                    {
                        // Looking at the shapes directly in a bloc is enough, because the parser
                        // refuses a route inside a deeper node. The bloc's position is added to
                        // each point: in a bloc at 10 0 0, a point at x 2 is written as x 12.
                        const std::string strText = Vzscn_fnCurveText(roShape, roBloc.m_afAt);
                        if (!fnWriteBytes(std::filesystem::path(rstrRun) / roShape.m_strCurveFile,
                                          std::vector<std::uint8_t>(strText.begin(), strText.end()), &strError))
                            return fnFail(strError);
                    }
        }
    for (const TreeKit_SSpecies& roSpecies : vecSpecies)
    {
        // "Blocs/Trees/<name>/": the species file, its bark, its composite map and the billboard
        // painted from the tree the first seed grows.
        const std::filesystem::path oFolder = std::filesystem::path(rstrRun) / "Blocs/Trees" / roSpecies.m_strName;
        // The same text is loaded below and written as the ".spt" file, so the billboard shows the
        // tree that the written species describes.
        const std::string strText = TreeKit_fnPrintSpecies(roSpecies);
        TreeKit_CTree oTree;
        oTree.SetNumLeafRockingGroups(3);
        // Compute runs only when the text has loaded, and either failure is reported through the
        // tree's own error text.
        if (!oTree.LoadTreeFromText(strText) || !oTree.Compute(nullptr, VZSCN_BILLBOARD_SEED, true))
            return fnFail(roSpecies.m_strName + ": " + TreeKit_CTree::GetCurrentError());
        const Vzscn_STreePicture oComposite = Vzscn_fnPaintComposite(roSpecies);
        // The file names come from the loaded tree, which keeps the written pictures under the
        // names the species refers to.
        const TreeKit_STextures oNames = oTree.GetTextures();
        // The chain stops at the first file that fails, so strError names that file. The composite
        // is painted once and used twice, for its own file and for the billboard.
        if (!fnWriteBytes(oFolder / (roSpecies.m_strName + ".spt"), std::vector<std::uint8_t>(strText.begin(), strText.end()), &strError) ||
            !fnWriteBytes(oFolder / oNames.m_strBranch, Vzscn_fnEncodeTreePicture(Vzscn_fnPaintBark(roSpecies)), &strError) ||
            !fnWriteBytes(oFolder / oNames.m_strComposite, Vzscn_fnEncodeTreePicture(oComposite), &strError) ||
            !fnWriteBytes(oFolder / oNames.m_strBillboard, Vzscn_fnEncodeTreePicture(Vzscn_fnPaintBillboard(oTree, oComposite)), &strError))
            return fnFail(strError);
    }
    const std::filesystem::path oRun(rstrRun);
    for (const Vzscn_SSky& roSky : oWeather.m_vecSkies)
    {
        Scene_TPointer<Scene_CNode> spSky = Vzscn_fnBuildSky(roSky);
        // Takes off a four-character ending, so "noon.abc" gives "noon" and its environment goes
        // to "noon_R.dds" beside the sky.
        const std::string strStem = roSky.m_strFile.substr(0, roSky.m_strFile.size() - 4);
        if (!Vzscn_fnSaveScene(spSky.get(), (oRun / "Blocs/Sky" / roSky.m_strFile).string(), &strError)
            || !fnWriteBytes(oRun / "Blocs/Sky" / (strStem + "_R.dds"), Vzscn_fnEncodeSkyEnvironment(roSky), &strError))
            return fnFail(strError);
    }
    for (const Vzscn_SDome& roDome : oWeather.m_vecDomes)
    {
        Scene_TPointer<Scene_CNode> spDome = Vzscn_fnBuildDome(roDome);
        if (!Vzscn_fnSaveScene(spDome.get(), (oRun / "DomeLights" / roDome.m_strFile).string(), &strError))
            return fnFail(strError);
    }
    for (const Vzscn_STexture& roTexture : oWeather.m_vecTextures)
        if (!fnWriteBytes(oRun / roTexture.m_strFile, Vzscn_fnEncodeWeatherTexture(roTexture), &strError))
            return fnFail(strError);
    // Writes the text that was checked above, unchanged, rather than reading the file a second
    // time.
    if (bPresets && !fnWriteBytes(oRun / "GamePlay/StageBuilder/lights.xml", std::vector<std::uint8_t>(strPresets.begin(), strPresets.end()), &strError))
        return fnFail(strError);
    return 0;
}
