// vzkit: the material kit builder. It turns a folder of TGA pictures and a description of their
// areas into a kit the menus load: "<kit>.msh" (one texture, material and mesh per picture, the
// mesh one element with two wedges per area) and the folder "<kit>/" with the pictures and
// their character tables.
//
//   vzkit <description> <out.msh>
//
// The description is checked whole, pictures included, before anything is written; a fault
// names its line and nothing is written. Files are written through temporary files, so a kit is
// either the old one or the new one. The same input gives the same bytes. See README.md.
#include "mesh/Material.h"
#include "mesh/Scene.h"
#include "mesh/Texture.h"
#include "picture/SpriteMap.h"
#include "picture/TgaPicture.h"

#include "core/basic/Assert.h"
#include "core/file/TemporaryFile.h"
#include "core/memory/MemBlock.h"
#include "platform/MessageBox.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The largest picture a kit takes, per side.
constexpr std::uint32_t MAX_SIDE = 1024;
// Kept in lower case, because fnIsPlainPictureName compares it with a lower-cased tail. Its four
// characters are also counted out as "size() - 4" wherever a picture's stem is cut, so a longer
// extension means changing those places too.
constexpr const char* PICTURE_EXTENSION = ".tga";
// Takes the place of the picture's extension: the table of "button.tga" is written as "button.idx"
// beside it.
constexpr const char* TABLE_EXTENSION = ".idx";

// An area in pixels: left and top included, right and bottom excluded, rows from the top.
struct SArea
{
    // With right and bottom excluded, the width is right minus left, and neighbouring grid cells
    // share an edge value without sharing a pixel.
    int m_iLeft, m_iTop, m_iRight, m_iBottom;
};

// Where a picture's areas come from: computed from its size, listed in the description, or found
// by the picture library in the picture itself.
enum class EAreas
{
    Grid,
    Rectangles,
    Markers,
};

// Filled in two passes. fnReadDescription sets the line, name, kind, numbers and table;
// fnCheckPictures adds the size and the areas of a grid. fnBuildScene relies on both having
// succeeded.
struct SPicture
{
    // Kept so that faults found later, against the picture file, can still name the description
    // line.
    int m_iLine = 0;
    std::string m_strFile; // "button.tga"
    EAreas m_eAreas = EAreas::Grid;
    // Read for a grid only; both are above 0 there, since fnCheckPictures divides by them.
    int m_iColumns = 1, m_iRows = 1;
    // In pixels. Stays empty for Markers, whose areas the mesh library finds again when the scene
    // is built.
    std::vector<SArea> m_vecAreas;
    // Kept apart from the text because an empty table is valid and still gets its file.
    bool m_bHasTable = false;
    std::string m_strTable;
    // 0 until fnCheckPictures has read the picture's size; fnBuildScene divides by them.
    std::uint32_t m_uiWidth = 0, m_uiHeight = 0;
};

// A fault of the description: its line and what is wrong.
struct SFault
{
    // Stays 0 when the fault belongs to the description as a whole.
    int m_iLine = 0;
    std::string m_strText;
};

// Takes the word only when all of it is a number that fits an int: "-3" passes, while "12px", "+5"
// and an overflowing number fail. Negative values are left to the range checks of the callers.
bool fnParseInt(const std::string& _strWord, int& _riValue)
{
    const char* pEnd = _strWord.data() + _strWord.size();
    const auto oResult = std::from_chars(_strWord.data(), pEnd, _riValue);
    return oResult.ec == std::errc() && oResult.ptr == pEnd;
}

// A picture name stays inside the kit's folder: a plain file name ending in ".tga".
bool fnIsPlainPictureName(const std::string& _strName)
{
    const std::size_t uiExtension = std::char_traits<char>::length(PICTURE_EXTENSION);
    // The name must be longer than the extension, so ".tga" alone is refused. Separators and the
    // colon would lead to another folder or drive.
    if (_strName.size() <= uiExtension || _strName.find_first_of("/\\:") != std::string::npos || _strName[0] == '.')
        return false;
    std::string strTail = _strName.substr(_strName.size() - uiExtension);
    // The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can
    // be. Only the extension ignores case, the name keeps its own.
    for (char& c : strTail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return strTail == PICTURE_EXTENSION;
}

// Reads the description's lines into pictures; false with the fault.
bool fnReadDescription(const fs::path& _oFile, std::vector<SPicture>& _rvecPictures, SFault& _roFault)
{
    // Binary, so that the bytes of a character table arrive unchanged; the line ends are therefore
    // handled by hand below.
    std::ifstream oInput(_oFile, std::ios::binary);
    if (!oInput)
    {
        _roFault = {0, "the description cannot be read"};
        return false;
    }
    // Holds names without extension, since the stem names the texture, the material and the table
    // file. "a.tga" and "a.TGA" therefore count as the same picture.
    std::set<std::string> oNames;
    std::string strLine;
    for (int iLine = 1; std::getline(oInput, strLine); ++iLine)
    {
        // Without this, a description with Windows line ends would add a carriage return to each
        // character table.
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        std::istringstream oWords(strLine);
        std::string strFirst;
        if (!(oWords >> strFirst) || strFirst[0] == '#')
            continue;
        if (strFirst == "chars")
        {
            // The rest of the line after one space, byte for byte.
            const std::size_t uiAt = strLine.find("chars") + 6;
            // The 6 is the five letters of "chars" and one space. "chars AB" gives "AB"; "chars "
            // puts uiAt at the line's size, which is an empty table; a bare "chars" puts it one
            // past the size and is refused, which also keeps substr from throwing.
            if (_rvecPictures.empty() || _rvecPictures.back().m_bHasTable || uiAt > strLine.size())
            {
                _roFault = {iLine, "a character table belongs to the picture line before it, once"};
                return false;
            }
            // Further spaces belong to the table, leading and trailing ones included, so the text
            // is cut from the line and not read as words.
            _rvecPictures.back().m_bHasTable = true;
            _rvecPictures.back().m_strTable = strLine.substr(uiAt);
            continue;
        }
        SPicture oPicture;
        oPicture.m_iLine = iLine;
        oPicture.m_strFile = strFirst;
        if (!fnIsPlainPictureName(strFirst))
        {
            _roFault = {iLine, "'" + strFirst + "' is not a picture file name ending in .tga"};
            return false;
        }
        if (!oNames.insert(strFirst.substr(0, strFirst.size() - 4)).second)
        {
            _roFault = {iLine, "picture " + strFirst + " is named twice"};
            return false;
        }
        std::string strKind;
        // A missing kind leaves strKind empty, which ends in the "expected" fault below. The
        // numbers are parsed before the kind is judged, so "a.tga markers x" is reported for its
        // "x".
        oWords >> strKind;
        std::vector<int> vecNumbers;
        std::string strWord;
        while (oWords >> strWord)
        {
            int iValue = 0;
            if (!fnParseInt(strWord, iValue))
            {
                _roFault = {iLine, "'" + strWord + "' is not a whole number"};
                return false;
            }
            vecNumbers.push_back(iValue);
        }
        if (strKind == "grid" && vecNumbers.size() == 2 && vecNumbers[0] > 0 && vecNumbers[1] > 0)
        {
            oPicture.m_eAreas = EAreas::Grid;
            oPicture.m_iColumns = vecNumbers[0];
            oPicture.m_iRows = vecNumbers[1];
        }
        else if (strKind == "rect" && !vecNumbers.empty() && vecNumbers.size() % 4 == 0)
        {
            oPicture.m_eAreas = EAreas::Rectangles;
            // Four numbers make one area, so eight give two. Their bounds can't be judged yet, as
            // the picture's size is unknown until fnCheckPictures.
            for (std::size_t i = 0; i < vecNumbers.size(); i += 4)
                oPicture.m_vecAreas.push_back({vecNumbers[i], vecNumbers[i + 1], vecNumbers[i + 2], vecNumbers[i + 3]});
        }
        else if (strKind == "markers" && vecNumbers.empty())
            oPicture.m_eAreas = EAreas::Markers;
        else
        {
            _roFault = {iLine, "expected 'grid <columns> <rows>', 'rect <left> <top> <right> <bottom> ...' or 'markers'"};
            return false;
        }
        _rvecPictures.push_back(std::move(oPicture));
    }
    if (_rvecPictures.empty())
    {
        _roFault = {0, "the description names no picture"};
        return false;
    }
    return true;
}

// Checks each picture against its file and makes its areas; false with the fault.
bool fnCheckPictures(const fs::path& _oFolder, std::vector<SPicture>& _rvecPictures, SFault& _roFault)
{
    Pic_CTGA oReader;
    for (SPicture& roPicture : _rvecPictures)
    {
        const std::string strPath = (_oFolder / roPicture.m_strFile).string();
        Pic_CLoadOptions oInfo;
        // The file test comes first, so the reader is not asked about a missing file or a folder.
        // Sizes of 0 are refused because fnBuildScene divides by them.
        if (!File_fnIsRegularFile(strPath) ||
            oReader.m_fn_eGetInfo(strPath.c_str(), C_File_eLocation_PLAIN, &oInfo) != Pic_eResult_OK ||
            oInfo.m_uiWidth == 0 || oInfo.m_uiHeight == 0)
        {
            _roFault = {roPicture.m_iLine, "picture " + strPath + " is missing or not a TGA picture"};
            return false;
        }
        // The message spells the limit out, so it has to change together with MAX_SIDE.
        if (oInfo.m_uiWidth > MAX_SIDE || oInfo.m_uiHeight > MAX_SIDE)
        {
            _roFault = {roPicture.m_iLine, "picture " + roPicture.m_strFile + " of " + std::to_string(oInfo.m_uiWidth) + " x " +
                                               std::to_string(oInfo.m_uiHeight) + " is above 1024 x 1024"};
            return false;
        }
        roPicture.m_uiWidth = oInfo.m_uiWidth;
        roPicture.m_uiHeight = oInfo.m_uiHeight;
        // The size check above makes these casts exact and keeps the grid products small: at most
        // 1024 * 1024, far inside an int.
        const int iWidth = static_cast<int>(oInfo.m_uiWidth);
        const int iHeight = static_cast<int>(oInfo.m_uiHeight);
        switch (roPicture.m_eAreas)
        {
        case EAreas::Grid:
            // More columns than pixels would make empty areas: 3 columns on 2 pixels put the first
            // from 0 to 1 * 2 / 3 = 0. Within the limit, the rounding down spreads the remainder
            // without gaps: 10 pixels in 3 columns give 0-3, 3-6 and 6-10.
            if (roPicture.m_iColumns > iWidth || roPicture.m_iRows > iHeight)
            {
                _roFault = {roPicture.m_iLine, "a grid finer than the picture's pixels"};
                return false;
            }
            // Row by row from the top, each row left to right.
            for (int r = 0; r < roPicture.m_iRows; ++r)
                for (int c = 0; c < roPicture.m_iColumns; ++c)
                    roPicture.m_vecAreas.push_back({c * iWidth / roPicture.m_iColumns, r * iHeight / roPicture.m_iRows,
                                                    (c + 1) * iWidth / roPicture.m_iColumns, (r + 1) * iHeight / roPicture.m_iRows});
            break;
        case EAreas::Rectangles:
            // Right and bottom may equal the picture's size, since they are excluded. An area with
            // no width or height is refused with the same message as one that reaches outside.
            for (const SArea& roArea : roPicture.m_vecAreas)
                if (roArea.m_iLeft < 0 || roArea.m_iTop < 0 || roArea.m_iRight > iWidth || roArea.m_iBottom > iHeight ||
                    roArea.m_iLeft >= roArea.m_iRight || roArea.m_iTop >= roArea.m_iBottom)
                {
                    _roFault = {roPicture.m_iLine, "area " + std::to_string(roArea.m_iLeft) + " " + std::to_string(roArea.m_iTop) +
                                                       " " + std::to_string(roArea.m_iRight) + " " + std::to_string(roArea.m_iBottom) +
                                                       " is outside its picture of " + std::to_string(iWidth) + " x " +
                                                       std::to_string(iHeight)};
                    return false;
                }
            break;
        case EAreas::Markers:
        {
            // Opened only to learn that there is at least one area; the quads are not kept.
            const Pic_CSpriteMap oMap(strPath.c_str());
            if (oMap.m_fn_iGetNbQuads() == 0)
            {
                _roFault = {roPicture.m_iLine, "picture " + roPicture.m_strFile + " has no complete marker area"};
                return false;
            }
            break;
        }
        }
        // The length is counted in bytes, so a character of several bytes counts several times.
        if (roPicture.m_bHasTable && roPicture.m_strTable.size() > PIC_SPRITE_MAX_QUADS)
        {
            _roFault = {roPicture.m_iLine, "a character table of more than 256 characters"};
            return false;
        }
    }
    return true;
}

// Builds the scene: per picture the sprite-map shape of the mesh library, with the picture's
// marker areas or the areas of its grid or rectangles.
bool fnBuildScene(Msh_Scene& _roScene, const fs::path& _oFolder, const std::string& _strKitName,
                  const std::vector<SPicture>& _vecPictures)
{
    // One index serves a picture throughout: its texture, its material and the build call all use
    // i, so the three counts must be equal and set before the loop.
    const int iCount = static_cast<int>(_vecPictures.size());
    _roScene.SetNumTextures(iCount);
    _roScene.SetNumMaterials(iCount);
    _roScene.SetNumMeshes(iCount);
    // Two folders go to the library: the one the pictures lie in now, and the kit's own, relative
    // to the .msh, where main copies them afterwards.
    const std::string strFolder = _oFolder.string();
    const std::string strTextureFolder = _strKitName + "/";
    for (int i = 0; i < iCount; ++i)
    {
        const SPicture& roPicture = _vecPictures[static_cast<std::size_t>(i)];
        const std::string strName = roPicture.m_strFile.substr(0, roPicture.m_strFile.size() - 4);
        _roScene.GetTexture(i)->SetName(strName.c_str());
        _roScene.GetMaterial(i)->SetName(strName.c_str());
        if (roPicture.m_eAreas == EAreas::Markers)
        {
            // Both build calls return 0 for failure, which ends the whole kit.
            if (_roScene.BuildFromSpriteMap(i, roPicture.m_strFile.c_str(), strFolder.c_str(), strTextureFolder.c_str()) == 0)
                return false;
            continue;
        }
        // Converted to float so that the divisions below give fractions of the picture: a left
        // edge at pixel 16 of 64 becomes 0.25, where integers would give 0.
        const float fWidth = static_cast<float>(roPicture.m_uiWidth);
        const float fHeight = static_cast<float>(roPicture.m_uiHeight);
        std::vector<Pic_SQuad> vecAreas;
        for (const SArea& roArea : roPicture.m_vecAreas)
        {
            Pic_SQuad oArea;
            oArea.m_fLeft = static_cast<float>(roArea.m_iLeft) / fWidth;
            oArea.m_fTop = static_cast<float>(roArea.m_iTop) / fHeight;
            oArea.m_fRight = static_cast<float>(roArea.m_iRight) / fWidth;
            oArea.m_fBottom = static_cast<float>(roArea.m_iBottom) / fHeight;
            vecAreas.push_back(oArea);
        }
        if (_roScene.BuildFromSpriteAreas(i, roPicture.m_strFile.c_str(), strFolder.c_str(), strTextureFolder.c_str(),
                                          vecAreas.data(), static_cast<int>(vecAreas.size())) == 0)
            return false;
    }
    return true;
}

// Writes _strBytes to _oPath through a temporary file; false with the reason.
bool fnWriteReplacing(const fs::path& _oPath, const std::string& _strBytes, std::string& _rstrError)
{
    const std::string strTemporary = File_fnTemporaryPath(_oPath.string());
    {
        // The stream lives in its own block, so it is closed before the rename below.
        std::ofstream oOutput(strTemporary, std::ios::binary | std::ios::trunc);
        oOutput.write(_strBytes.data(), static_cast<std::streamsize>(_strBytes.size()));
        if (!oOutput)
        {
            // A separate code, because the fault to report is the failed write, whatever becomes
            // of the removal.
            std::error_code oIgnored;
            fs::remove(strTemporary, oIgnored);
            _rstrError = _oPath.string() + " cannot be written";
            return false;
        }
    }
    std::error_code oError;
    // The rename replaces a file already at _oPath. Until then the old one has not been touched.
    fs::rename(strTemporary, _oPath, oError);
    if (oError)
    {
        fs::remove(strTemporary, oError);
        _rstrError = _oPath.string() + " cannot be written";
        return false;
    }
    return true;
}

// Gives status 2, for a command line that cannot be run; failed work gives 1.
int fnUsage()
{
    std::fprintf(stderr, "usage: vzkit <description> <out.msh>\n");
    return 2;
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    // Set before any library call, so that reports come out as lines and are counted. The count
    // decides below whether the kit may be written.
    Basic_fnSetAssertMode(Assert_eMode_MessageBox);
    Basic_fnSetWarningMode(Assert_eMode_MessageBox);
    Plat_fnReportBoxesAsLines("vzkit");
    if (_iArgc != 3)
        return fnUsage();
    const fs::path oDescription = _aszArgv[1];
    const fs::path oOutput = _aszArgv[2];
    // The extension is compared as written, so ".MSH" is refused. A file called just ".msh" has no
    // extension by the rules of std::filesystem, so a kit always needs a name.
    if (oOutput.extension() != ".msh" || oOutput.stem().empty())
        return fnUsage();

    std::vector<SPicture> vecPictures;
    SFault oFault;
    // A bare file name has an empty parent path; "." stands for the current folder then. Pictures
    // are looked up beside the description, not beside the output.
    const fs::path oFolder = oDescription.parent_path().empty() ? fs::path(".") : oDescription.parent_path();
    // The order counts: the pictures are checked only after the description was read whole, and
    // oFault holds the first fault of either.
    if (!fnReadDescription(oDescription, vecPictures, oFault) || !fnCheckPictures(oFolder, vecPictures, oFault))
    {
        std::fprintf(stderr, "vzkit: %s:%d: %s\n", oDescription.string().c_str(), oFault.m_iLine, oFault.m_strText.c_str());
        return 1;
    }

    // For "menus/main.msh" the name is "main" and the pictures go to "menus/main".
    const std::string strKitName = oOutput.stem().string();
    const fs::path oKitFolder = oOutput.parent_path() / strKitName;
    // Declared before the scene that is given its address: locals are destroyed in reverse order,
    // so the scene goes first.
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x100000, "vzkit");
    Msh_Scene oScene(&oBlock);
    // The count runs from the start of the program, so a report made while the pictures were
    // checked refuses the kit as well. This is the last gate before files are written.
    if (!fnBuildScene(oScene, oFolder, strKitName, vecPictures) || Plat_fnGetReportedLineCount() != 0)
    {
        std::fprintf(stderr, "vzkit: the kit could not be built; nothing written\n");
        return 1;
    }

    std::error_code oError;
    // The error code keeps this from throwing. It isn't looked at here: a folder that can't be
    // made shows up as a failed copy below.
    fs::create_directories(oKitFolder, oError);
    std::string strError;
    // Pictures and tables go first and the scene file last, so a new .msh is not put in place
    // before the pictures it names.
    for (const SPicture& roPicture : vecPictures)
    {
        if (!File_fnCopyReplacing((oFolder / roPicture.m_strFile).string(), (oKitFolder / roPicture.m_strFile).string(), &strError))
        {
            std::fprintf(stderr, "vzkit: %s\n", strError.c_str());
            return 1;
        }
        // Only a picture with a "chars" line gets a table file, even when that table is empty.
        if (roPicture.m_bHasTable &&
            !fnWriteReplacing(oKitFolder / (roPicture.m_strFile.substr(0, roPicture.m_strFile.size() - 4) + TABLE_EXTENSION),
                              roPicture.m_strTable, strError))
        {
            std::fprintf(stderr, "vzkit: %s\n", strError.c_str());
            return 1;
        }
    }
    const std::string strTemporary = File_fnTemporaryPath(oOutput.string());
    // Saved under the temporary name, so a failed save leaves the .msh that was there; what was
    // written of the new one is removed.
    if (oScene.Save(strTemporary.c_str()) != C_File_eError_OK)
    {
        fs::remove(strTemporary, oError);
        std::fprintf(stderr, "vzkit: %s cannot be written\n", oOutput.string().c_str());
        return 1;
    }
    fs::rename(strTemporary, oOutput, oError);
    if (oError)
    {
        fs::remove(strTemporary, oError);
        std::fprintf(stderr, "vzkit: %s cannot be written\n", oOutput.string().c_str());
        return 1;
    }
    return 0;
}
