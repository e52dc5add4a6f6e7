// vzmsh: the mesh scene tool.
//
//   vzmsh build <source> <out.msh> [--plain]   builds a scene file from its text source
//   vzmsh dump <in.msh> <source>               writes a scene file as a text source
//   vzmsh describe <in.msh> <out>   writes the scene's description (every item, as stored)
//   vzmsh stats <in.msh> <out>      writes the face, wedge and element counts of every mesh
//                                   frame of every animation, one tab-separated line each
//
// The file is read as it is stored, without what loading for the game adds (no instances, no
// crowd blend). Every report of the mesh library is printed on the standard error. Status 0 when
// the work went without a report, 1 otherwise (a damaged or missing file, an output that cannot
// be written), 2 for a command line that cannot be run.
#include "SceneSource.h"

#include "mesh/Scene.h"

#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"

#include "core/basic/Assert.h"
#include "core/memory/MemBlock.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int fnUsage()
{
    std::fprintf(stderr, "usage: vzmsh build <source> <out.msh> [--plain]\n"
                         "       vzmsh dump <in.msh> <source>\n"
                         "       vzmsh describe <in.msh> <out>\n"
                         "       vzmsh stats <in.msh> <out>\n");
    return 2;
}

// A temporary name beside _strPath, of this process.
std::string fnBeside(const std::string& _strPath, const char* _szTag)
{
    return _strPath + "." + std::to_string(static_cast<long>(getpid())) + "." + _szTag + ".tmp";
}

bool fnReadBytes(const std::string& _strPath, std::vector<BYTE>* _pacBytes)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    if (!oFile)
        return false;
    _pacBytes->assign(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
    return !oFile.bad();
}

// Writes the text beside _strPath and moves it over only once it is whole.
bool fnWriteText(const std::string& _strPath, const std::string& _strText)
{
    const std::string strTemporary = fnBeside(_strPath, "text");
    {
        std::ofstream oFile(strTemporary, std::ios::binary | std::ios::trunc);
        oFile.write(_strText.data(), static_cast<std::streamsize>(_strText.size()));
        oFile.close();
        if (!oFile)
        {
            std::error_code oIgnored;
            std::filesystem::remove(strTemporary, oIgnored);
            return false;
        }
    }
    std::error_code oError;
    std::filesystem::rename(strTemporary, _strPath, oError);
    if (oError)
        std::filesystem::remove(strTemporary, oError);
    return !oError;
}

// The plain bytes of a chunk tree, as the chunk writer makes them.
std::vector<BYTE> fnChunkBytes(const SMshSourceChunk& _roRoot, Mem_CBlock* _poBlock)
{
    Chk_CSave oSave(_poBlock);
    oSave.vOpenFile("source", false, true);
    Msh_fnSaveChunks(_roRoot, oSave);
    const auto* pcBytes = static_cast<const BYTE*>(oSave.m_fn_pGetMemory());
    std::vector<BYTE> acBytes(pcBytes, pcBytes + oSave.m_fn_iGetSize());
    oSave.vCloseFile();
    return acBytes;
}

// The chunks of the file the mesh library skips, with their path and size, one line each;
// empty when there is none or the file cannot be read (the library's reading reports it).
std::vector<std::string> fnSkippedChunks(const std::string& _strIn, Mem_CBlock* _poBlock)
{
    Chk_CLoad oLoad(_poBlock);
    if (oLoad.vOpenFile(_strIn.c_str()) != C_File_eError_OK)
        return {};
    oLoad.vOpenChunk();
    std::vector<BYTE> acBody(oLoad.miErrorCount == 0 ? oLoad.m_fn_uiChunkLeft() : 0);
    const unsigned int uiRoot = oLoad.miErrorCount == 0 ? oLoad.uiGetCurrentChunkID() : 0;
    if (!acBody.empty())
        oLoad.vRead(acBody.data(), static_cast<unsigned int>(acBody.size()));
    const bool bRead = oLoad.miErrorCount == 0;
    if (bRead)
        oLoad.vCloseChunk();
    oLoad.vCloseFile();
    std::string strIgnored;
    const auto poRoot = bRead ? Msh_fnParseChunkBody(uiRoot, acBody, &strIgnored) : nullptr;
    return poRoot != nullptr ? Msh_fnSkippedChunks(*poRoot) : std::vector<std::string>();
}

int fnBuild(const std::string& _strSource, const std::string& _strOut, bool _bCompress, Mem_CBlock* _poBlock)
{
    std::ifstream oFile(_strSource, std::ios::binary);
    if (!oFile)
    {
        std::fprintf(stderr, "vzmsh: %s cannot be read\n", _strSource.c_str());
        return 1;
    }
    const std::string strText((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
    std::string strError;
    const auto poRoot = Msh_fnReadSource(strText, _strSource, &strError);
    if (poRoot == nullptr)
    {
        std::fprintf(stderr, "vzmsh: %s\n", strError.c_str());
        return 1;
    }
    // The mesh library must read what is built: a plain copy beside the output is read first.
    const std::string strCheck = fnBeside(_strOut, "check");
    {
        Chk_CSave oSave(_poBlock);
        if (oSave.vOpenFile(strCheck.c_str()) != C_File_eError_OK)
        {
            std::fprintf(stderr, "vzmsh: %s cannot be written\n", _strOut.c_str());
            return 1;
        }
        Msh_fnSaveChunks(*poRoot, oSave);
        if (oSave.vCloseFile() != C_File_eError_OK)
        {
            std::fprintf(stderr, "vzmsh: %s cannot be written\n", _strOut.c_str());
            return 1;
        }
    }
    const int iReportsBefore = Plat_fnGetReportedLineCount();
    C_File_EError eCheck;
    {
        Msh_Scene oScene(_poBlock);
        oScene.SetSkipInstanceGroupFiles(1);
        eCheck = oScene.LoadAsStored(strCheck.c_str());
    }
    std::error_code oIgnored;
    std::filesystem::remove(strCheck, oIgnored);
    if (eCheck != C_File_eError_OK || Plat_fnGetReportedLineCount() != iReportsBefore)
    {
        std::fprintf(stderr, "vzmsh: %s does not build a scene the mesh library reads\n", _strSource.c_str());
        return 1;
    }
    Chk_CSave oSave(_poBlock);
    if (oSave.vOpenFile(_strOut.c_str(), _bCompress) != C_File_eError_OK)
    {
        std::fprintf(stderr, "vzmsh: %s cannot be written\n", _strOut.c_str());
        return 1;
    }
    Msh_fnSaveChunks(*poRoot, oSave);
    if (oSave.vCloseFile() != C_File_eError_OK)
    {
        std::fprintf(stderr, "vzmsh: %s cannot be written\n", _strOut.c_str());
        return 1;
    }
    return 0;
}

int fnDump(const std::string& _strIn, const std::string& _strSource, Mem_CBlock* _poBlock)
{
    // The chunks the library skips are named, on the error output and at the head of the source:
    // they are not written back.
    const std::vector<std::string> astrSkipped = fnSkippedChunks(_strIn, _poBlock);
    for (const std::string& strSkipped : astrSkipped)
        std::fprintf(stderr, "vzmsh: %s: %s is skipped and not written\n", _strIn.c_str(), strSkipped.c_str());
    Msh_Scene oScene(_poBlock);
    oScene.SetSkipInstanceGroupFiles(1);
    if (oScene.LoadAsStored(_strIn.c_str()) != C_File_eError_OK || Plat_fnGetReportedLineCount() != 0)
    {
        std::fprintf(stderr, "vzmsh: %s cannot be read\n", _strIn.c_str());
        return 1;
    }
    // The scene in its current form, plain: what the source must build again.
    const std::string strPlain = fnBeside(_strSource, "plain");
    std::vector<BYTE> acBytes;
    const bool bSaved = oScene.Save(strPlain.c_str()) == C_File_eError_OK && fnReadBytes(strPlain, &acBytes);
    std::error_code oIgnored;
    std::filesystem::remove(strPlain, oIgnored);
    if (!bSaved)
    {
        std::fprintf(stderr, "vzmsh: %s cannot be written\n", _strSource.c_str());
        return 1;
    }
    std::string strError;
    const auto poRoot = Msh_fnParseChunkBytes(acBytes, &strError);
    if (poRoot == nullptr)
    {
        std::fprintf(stderr, "vzmsh: %s: %s\n", _strIn.c_str(), strError.c_str());
        return 1;
    }
    const std::string strText = Msh_fnWriteSource(*poRoot);
    // Only a text that builds the same bytes and reads as the same text is written.
    const auto poBack = Msh_fnReadSource(strText, _strSource, &strError);
    if (poBack == nullptr || fnChunkBytes(*poBack, _poBlock) != acBytes || Msh_fnWriteSource(*poBack) != strText)
    {
        std::fprintf(stderr, "vzmsh: %s: the text would not build the same file%s%s\n", _strIn.c_str(),
                     poBack == nullptr ? ": " : "", poBack == nullptr ? strError.c_str() : "");
        return 1;
    }
    std::string strNotes;
    for (const std::string& strSkipped : astrSkipped)
        strNotes += "# skipped, not written: " + strSkipped + "\n";
    if (!fnWriteText(_strSource, strText.substr(0, strText.find('\n') + 1) + strNotes + strText.substr(strText.find('\n') + 1)))
    {
        std::fprintf(stderr, "vzmsh: %s cannot be written\n", _strSource.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    Basic_fnSetAssertMode(Assert_eMode_MessageBox);
    Basic_fnSetWarningMode(Assert_eMode_MessageBox);
    Plat_fnReportBoxesAsLines("vzmsh");
    if (_iArgc < 4)
        return fnUsage();
    const std::string strCommand = _aszArgv[1];
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x100000, "vzmsh");
    if (strCommand == "build")
    {
        const bool bPlain = _iArgc == 5 && std::string(_aszArgv[4]) == "--plain";
        if (_iArgc != 4 && !bPlain)
            return fnUsage();
        const int iStatus = fnBuild(_aszArgv[2], _aszArgv[3], !bPlain, &oBlock);
        return iStatus == 0 && Plat_fnGetReportedLineCount() == 0 ? 0 : 1;
    }
    if (_iArgc != 4)
        return fnUsage();
    if (strCommand == "dump")
    {
        const int iStatus = fnDump(_aszArgv[2], _aszArgv[3], &oBlock);
        return iStatus == 0 && Plat_fnGetReportedLineCount() == 0 ? 0 : 1;
    }
    if (strCommand != "describe" && strCommand != "stats")
        return fnUsage();

    Msh_Scene oScene(&oBlock);
    if (oScene.LoadAsStored(_aszArgv[2]) != C_File_eError_OK)
    {
        std::fprintf(stderr, "vzmsh: %s cannot be read\n", _aszArgv[2]);
        return 1;
    }
    const C_File_EError eWrite = strCommand == "describe" ? oScene.Dump(_aszArgv[3]) : oScene.DumpStatistics(_aszArgv[3]);
    if (eWrite != C_File_eError_OK)
    {
        std::fprintf(stderr, "vzmsh: %s cannot be written\n", _aszArgv[3]);
        return 1;
    }
    return Plat_fnGetReportedLineCount() == 0 ? 0 : 1;
}
