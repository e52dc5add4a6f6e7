// The texture tool's walk of a folder tree, the mip-level maker and the ".ctz" packer.
#include "picture/TextureTool.h"

#include "picture/Picture.h"
#include "picture/PictureFile.h"
#include "picture/PixelOps.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/chunk/ChunkSave.h"
#include "core/file/FileIterator.h"
#include "platform/StringCompare.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The mip-level maker reads pictures of at most this size, into a buffer of 1 MB.
constexpr std::uint32_t g_uiMipSourceMax = 512;

// A file that does not open gives false just like one that cannot be deleted, so callers report a
// missing file as well.
bool fnDelete(const std::string& _strPath)
{
    C_File oFile;
    // Opening records the path the file layer resolves (case and separators).
    if (oFile.m_fn_eOpen(_strPath.c_str(), C_File_eMode_READ_BINARY) != C_File_eError_OK)
        return false;
    // Closed before the deletion, because Windows as a rule refuses to delete a file that is still
    // open.
    oFile.m_fn_eClose();
    return oFile.m_fn_bDelete();
}

// The extension of an entry is its last 4 characters (none for a shorter name); its base name
// runs to its first '.'.
std::string fnExtension(const std::string& _strName)
{
    return _strName.size() >= 4 ? _strName.substr(_strName.size() - 4) : std::string();
}

// Without a '.', find returns npos and substr gives the whole name back.
std::string fnBaseName(const std::string& _strName)
{
    return _strName.substr(0, _strName.find('.'));
}

// Chooses first by extension, in any case, then by mode; a pair that matches nothing leaves the
// file alone. The path is put together again from folder, base name and a lower-case extension.
void fnToolFile(Pic_CPicture* _poReader, const std::string& _strFolder, const std::string& _strName, int _iMode)
{
    const std::string strExtension = fnExtension(_strName);
    const std::string strBase = fnBaseName(_strName);
    if (Plat_fnStrICmp(strExtension.c_str(), ".tga") == 0)
    {
        const std::string strPath = _strFolder + "/" + strBase + ".tga";
        switch (_iMode)
        {
        case Pic_eTextureTool_DeleteMipFiles:
            if (strBase.find("_mip_") != std::string::npos)
            {
                if (!fnDelete(strPath))
                    VZ_REPORT("bDeleted", Basic_fnFormat("Could not delete %s.", strPath.c_str()));
                Log_fnPrintf("Deleting %s\n", strPath.c_str());
            }
            break;
        // A second run lists the files the first one made: without the test below,
        // "wall_mip_1.tga" would give "wall_mip_1_mip_1.tga".
        case Pic_eTextureTool_MakeMipFiles:
        {
            // A mip-level file gets no mip levels of its own.
            if (strBase.find("_mip_") != std::string::npos)
                break;
            Log_fnPrintf("Mipmapping %s\n", strPath.c_str());
            Pic_CLoadOptions oOptions;
            // The depth read here only decides whether the line below is logged; both levels are
            // attempted whatever it is.
            _poReader->m_fn_eGetInfo(strPath.c_str(), C_File_eLocation_PLAIN, &oOptions);
            if (oOptions.m_uiBPP == 16 || oOptions.m_uiBPP == 24)
                Log_fnPrintf("TODO : Texture %s is in %i bits (not 8bits)\n", strPath.c_str(),
                             static_cast<int>(oOptions.m_uiBPP));
            // Each call loads the picture again, so level 2 comes from the full picture halved
            // twice and not from the saved level 1. Neither result stops the walk.
            Pic_fnMakeMipLevel(_poReader, strPath.c_str(), 1);
            Pic_fnMakeMipLevel(_poReader, strPath.c_str(), 2);
            break;
        }
        // Mip-level files are packed like the others: the TGA reader looks for the ".ctz" form of
        // a mip name too.
        case Pic_eTextureTool_Pack:
            Log_fnPrintf("Ecrabouilling %s\n", strPath.c_str());
            Pic_fnPackTga(_poReader, strPath.c_str(), true);
            break;
        default: break;
        }
    }
    else if (Plat_fnStrICmp(strExtension.c_str(), ".ctz") == 0 && _iMode == Pic_eTextureTool_DeletePacked)
    {
        const std::string strPath = _strFolder + "/" + strBase + ".ctz";
        if (!fnDelete(strPath))
            VZ_REPORT("bDeleted", Basic_fnFormat("Could not delete %s.", strPath.c_str()));
        Log_fnPrintf("Deleting %s\n", strPath.c_str());
    }
}

} // namespace

// Depth first: the sub-folders are finished before the files of the folder itself are treated,
// with the same reader and mode handed down.
void Pic_fnTextureTool(Pic_CPicture* _poReader, const char* _szPath, int _iMode)
{
    if (_szPath == nullptr)
    {
        VZ_REPORT("_szPath", "Pas de path");
        return;
    }
    if (!VZ_CHECK(_poReader != nullptr, "No picture reader for the texture tool."))
        return;
    const std::string strFolder = _szPath;
    // The folder is listed before anything is done: the files the tool makes are not visited.
    const FileIterator oFolders((strFolder + "/*").c_str(), FileIterator_eKind_Directories);
    const FileIterator oFiles((strFolder + "/*").c_str(), FileIterator_eKind_Files);
    std::vector<std::string> vecFiles;
    for (int i = 0; i < oFiles.m_fn_iGetNumFile(); ++i)
        vecFiles.emplace_back(oFiles.m_fn_szGetFile(i));
    for (int i = 0; i < oFolders.m_fn_iGetNumFile(); ++i)
    {
        // Following "." would recurse without end, and ".." would climb out of the tree.
        const std::string strName = oFolders.m_fn_szGetFile(i);
        if (strName != "." && strName != "..")
            Pic_fnTextureTool(_poReader, (strFolder + "/" + strName).c_str(), _iMode);
    }
    for (const std::string& strName : vecFiles)
        fnToolFile(_poReader, strFolder, strName, _iMode);
}

bool Pic_fnMakeMipLevel(Pic_CPicture* _poReader, const char* _szTgaName, int _iLevel)
{
    if (!VZ_CHECK(_poReader != nullptr && _szTgaName != nullptr, "Bad parameter"))
        return false;
    std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(g_uiMipSourceMax) * g_uiMipSourceMax);
    Pic_CLoadOptions oOptions;
    // Only a full success counts. A placeholder result has to fail here, or the pixels of the
    // placeholder picture would be saved under this picture's mip name. No mip level is asked for,
    // so the load starts from the picture itself.
    if (_poReader->m_fn_eLoad(_szTgaName, C_File_eLocation_PLAIN, vecPixels.data(), g_uiMipSourceMax, g_uiMipSourceMax, 0,
                              0, &oOptions, nullptr, nullptr) != Pic_eResult_OK)
    {
        VZ_REPORT("eResult==Pic_eResult_OK", Basic_fnFormat("No mip level made of %s: it does not load.", _szTgaName));
        return false;
    }
    std::uint32_t uiWidth = oOptions.m_uiWidth;
    std::uint32_t uiHeight = oOptions.m_uiHeight;
    // A side that has reached 1 stays there while the other goes on shrinking: 8 x 2 becomes 4 x
    // 1, then 2 x 1.
    for (int i = 0; i < _iLevel; ++i)
    {
        if (uiWidth > 1)
        {
            Pic_fnHalveHorizontal(vecPixels.data(), uiWidth, uiHeight);
            uiWidth /= 2;
        }
        if (uiHeight > 1)
        {
            // The horizontal halving has left the rows packed at the new width, so this call must
            // get the halved uiWidth; the old one would average pixels of the wrong rows.
            Pic_fnHalveVertical(vecPixels.data(), uiWidth, uiHeight);
            uiHeight /= 2;
        }
    }
    // "wall.tga" at level 1 becomes "wall_mip_1.tga", the same name Pic_CTGA::m_fn_eLoad builds
    // when a mip level is asked for. The two patterns must stay alike.
    const std::string strName = Pic_fnReplaceLastFour(_szTgaName, Basic_fnFormat("_mip_%i.tga", _iLevel));
    return _poReader->m_fn_eSave(strName.c_str(), C_File_eLocation_PLAIN, vecPixels.data(), static_cast<int>(uiWidth),
                                 static_cast<int>(uiHeight), Pic_eSaveFormat_32) == Pic_eResult_OK;
}

// The file goes in as raw bytes, header included, and is not checked as a picture. Pic_CTGA can
// therefore read the packed form with the same header and pixel code as a plain TGA.
bool Pic_fnPackTga(Pic_CPicture* _poReader, const char* _szTgaName, bool _bDelete)
{
    if (!VZ_CHECK(_poReader != nullptr && _szTgaName != nullptr, "Bad parameter"))
        return false;
    std::vector<std::uint8_t> vecBytes;
    if (!Pic_fnReadWholeFile(_szTgaName, C_File_eLocation_PLAIN, _poReader->m_fn_poGetBlock(), &vecBytes))
    {
        VZ_REPORT("eReturn==C_File_eError_OK", Basic_fnFormat("File %s not found cong!", _szTgaName));
        return false;
    }
    CStringTool oStringTool;
    char szPacked[FILE_DEF_MAXCHAR_FILE + 8];
    oStringTool.m_fn_iChangeExtension(szPacked, _szTgaName, "ctz");
    Chk_CSave oSave(_poReader->m_fn_poGetBlock());
    if (oSave.vOpenFile(szPacked, true) != C_File_eError_OK)
    {
        VZ_REPORT("eReturn==C_File_eError_OK", Basic_fnFormat("could not open file %s", szPacked));
        return false;
    }
    oSave.vOpenChunk(1);
    oSave.vWrite(vecBytes.data(), static_cast<unsigned int>(vecBytes.size()));
    oSave.vCloseChunk(1);
    if (oSave.vCloseFile() != C_File_eError_OK)
    {
        VZ_REPORT("eReturn==C_File_eError_OK", Basic_fnFormat("Could not write %s: the TGA is kept.", szPacked));
        return false;
    }
    // The picture is deleted only once its packed form is whole.
    if (_bDelete && !fnDelete(_szTgaName))
        VZ_REPORT("bDeleted", Basic_fnFormat("Could not delete %s.", _szTgaName));
    // A TGA that could not be deleted is reported but still counts as packed; loading then finds
    // the ".ctz" first.
    return true;
}
