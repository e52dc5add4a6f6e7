// The memory manager: the list of registered blocks, the source location of the next
// allocation, the memory reports and the exit check.
#include "core/memory/MemManager.h"

#include "core/basic/Format.h"
#include "core/memory/MemBlock.h"
#include "core/memory/MemCheck.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Relative to the program's root folder, which is the working folder of the game.
const char* const g_szReportFolder = "MemLog";

// Copies at most _uiTargetSize - 1 characters and treats a null source as an empty text. The
// target needs room for at least one byte, because the size is unsigned and 0 - 1 would wrap.
void fnCopyText(char* _szTarget, std::size_t _uiTargetSize, const char* _szSource)
{
    std::strncpy(_szTarget, _szSource ? _szSource : "", _uiTargetSize - 1);
    // strncpy leaves out the terminator when the source fills the space, so it is set here in any
    // case. A target of 256 bytes keeps at most 255 characters.
    _szTarget[_uiTargetSize - 1] = '\0';
}

} // namespace

Mem_CManager::~Mem_CManager()
{
    // The check has to come before the nodes are deleted: it looks for a non-empty list, and after
    // m_fn_vDeleteNodes there would be nothing left to report.
    m_fn_vCheckAtExit();
    m_fn_vDeleteNodes();
}

// Deletes the list nodes only; the blocks they point to are not touched. The head ends as null, so
// the list can be filled again and a second call does nothing.
void Mem_CManager::m_fn_vDeleteNodes()
{
    while (m_p_oFirstBlock)
    {
        SNode* poNext = m_p_oFirstBlock->m_poNext;
        delete m_p_oFirstBlock;
        m_p_oFirstBlock = poNext;
    }
}

void Mem_CManager::m_fn_vInit(const char* _szExeName)
{
    // Blocks registered before this call are forgotten. Unregistering one of them later is
    // reported as not found in the list.
    m_fn_vDeleteNodes();
    m_bIsInitialized = true;
    m_szProgramName[0] = '\0';
    if (_szExeName)
    {
        // A name that is too long is reported and then still copied, cut to 254 characters. The
        // limit matches the array of 255 with its terminator.
        MEM_CHECK(std::strlen(_szExeName) < 255, "strlen(_szExeName)<255", "Bad parameter.");
        fnCopyText(m_szProgramName, sizeof m_szProgramName, _szExeName);
    }
    m_szAllocFile[0] = '\0';
    m_iAllocLine = 0;
}

void Mem_CManager::m_fn_vRegister(Mem_CBlock* _poBlock)
{
    if (!MEM_CHECK(_poBlock != nullptr, "_poBlock!=NULL", "Memory error:Bad parameter."))
        return;
    if (!MEM_CHECK(m_bIsInitialized, "m_bIsInitialized==1",
                   "Memory error: Do not create memory blocks in global variables: MemoryManager must be initialized "
                   "first."))
        return;
    // The pointer walks over the links, not the nodes, and stops at the null link at the end. One
    // pass so finds a duplicate and the place to append, an empty list needs no special case, and
    // the order of registration is kept.
    SNode** ppoLink = &m_p_oFirstBlock;
    for (; *ppoLink; ppoLink = &(*ppoLink)->m_poNext)
        if (!MEM_CHECK((*ppoLink)->m_fn_poGetBlock() != _poBlock, "poCurrentBlock->m_fn_poGetBlock()!=_poBlock",
                       Basic_fnFormat("Memory error: Block %s already added to list.", _poBlock->m_fn_szGetName())))
            return;
    *ppoLink = new SNode{nullptr, _poBlock};
}

void Mem_CManager::m_fn_vUnregister(Mem_CBlock* _poBlock)
{
    if (!MEM_CHECK(_poBlock != nullptr, "_poBlock!=NULL", "Memory error:Bad parameter."))
        return;
    // ppoLink addresses the link that leads to the node, either the head or the m_poNext of the
    // node before. Removing the first node therefore works like removing any other.
    SNode** ppoLink = &m_p_oFirstBlock;
    while (*ppoLink && (*ppoLink)->m_fn_poGetBlock() != _poBlock)
        ppoLink = &(*ppoLink)->m_poNext;
    SNode* poCurrentBlock = *ppoLink;
    // A block that is not in the list is reported and the list stays as it is. The message uses
    // the block's name, so the block must still exist when it is unregistered.
    if (!MEM_CHECK(poCurrentBlock != nullptr, "poCurrentBlock!=NULL",
                   Basic_fnFormat("Memory error: Block %s not found in list.", _poBlock->m_fn_szGetName())))
        return;
    *ppoLink = poCurrentBlock->m_poNext;
    // Only the node goes; the block itself belongs to the caller.
    delete poCurrentBlock;
}

bool Mem_CManager::m_fn_bIsRegistered(const Mem_CBlock* _poBlock) const
{
    for (const SNode* poNode = m_p_oFirstBlock; poNode; poNode = poNode->m_poNext)
        if (poNode->m_fn_poGetBlock() == _poBlock)
            return true;
    return false;
}

void Mem_CManager::m_fn_vCheckAtExit()
{
    MEM_CHECK(m_p_oFirstBlock == nullptr, "m_p_oFirstBlock==NULL",
              "Memory error: You forgot to delete a memory block: Push on the Ignore Button and verify in the "
              "ForgottenFree directory.");
}

void Mem_CManager::m_fn_vCheckAllBlocks()
{
    // The walk goes on after a hit, so each damaged block gets its own report.
    for (SNode* poCurrentBlock = m_p_oFirstBlock; poCurrentBlock; poCurrentBlock = poCurrentBlock->m_poNext)
        if (poCurrentBlock->m_fn_poGetBlock()->m_fn_bHasMemoryBeenOverwritten())
            VZ_REPORT("poCurrentBlock->m_fn_poGetBlock()->m_fn_bHasMemoryBeenOverwritten()==0",
                      Basic_fnFormat("Memory error: block %s has been overwritten.",
                                     poCurrentBlock->m_fn_poGetBlock()->m_fn_szGetName()));
}

void Mem_CManager::m_fn_vWriteBlockReport(const Mem_CBlock* _poBlock)
{
    if (!MEM_CHECK(_poBlock != nullptr, "_p_oBlock!=NULL", "Memory error:Bad parameter."))
        return;
    if (!MEM_CHECK(_poBlock->m_fn_eGetBlockMode() != MEM_eBlockMode_NoBlock,
                   "_p_oBlock->m_fn_eGetBlockMode()!=MEM_eBlockMode_NoBlock",
                   "Cannot save memory log file for a block that uses MEM_eBlockMode_NoBlock."))
        return;
    // fopen with "w" creates a file but no folder, so the folder has to exist first.
    Plat_fnCreateFolders(g_szReportFolder);
    // With the program name "Game" and a block "Anim" the file is MemLog/Game_Anim.log. With no
    // program name it is MemLog/_Anim.log.
    const std::string strName =
        Basic_fnFormatStd("%s/%s_%s.log", g_szReportFolder, m_szProgramName, _poBlock->m_fn_szGetName());
    std::FILE* pFile = std::fopen(Plat_fnResolvePath(strName).c_str(), "w");
    if (pFile == nullptr)
        return;
    std::fprintf(pFile, ";Memory used in bytes\n%d\n", _poBlock->m_fn_iGetUsedMemory());
    std::fprintf(pFile, ";Number of allocations\n%d\n", _poBlock->m_fn_iGetNumAllocations());
    std::fprintf(pFile, ";Size of the block in bytes\n%d\n", _poBlock->m_fn_iGetSize());
    std::fprintf(pFile, ";Memory free in bytes\n%d\n", _poBlock->m_fn_iGetFreeMemory());
    std::fclose(pFile);
}

void Mem_CManager::m_fn_vWriteSummary()
{
    for (SNode* poNode = m_p_oFirstBlock; poNode; poNode = poNode->m_poNext)
        m_fn_vWriteBlockReport(poNode->m_fn_poGetBlock());

    // Needed again here, because with an empty list no block report has created the folder.
    Plat_fnCreateFolders(g_szReportFolder);
    const std::string strName = Basic_fnFormatStd("%s/MemorySumUp_%s.log", g_szReportFolder, m_szProgramName);
    std::FILE* pFile = std::fopen(Plat_fnResolvePath(strName).c_str(), "w");
    if (pFile == nullptr)
        return;
    std::fprintf(pFile, "Block\t\t\t Size Ko\t\tAllocated Ko\t\t Nb malloc\n");
    int iTotalAllocated = 0;
    int iTotalCount = 0;
    for (SNode* poNode = m_p_oFirstBlock; poNode; poNode = poNode->m_poNext)
    {
        const Mem_CBlock* poBlock = poNode->m_fn_poGetBlock();
        const int iAllocated = poBlock->m_fn_iGetUsedMemory();
        const int iCount = poBlock->m_fn_iGetNumAllocations();
        // The division drops the remainder: 1536 bytes are written as 1.
        std::fprintf(pFile, "%s\t\t\t%d\t\t%d\t\t%d\n", poBlock->m_fn_szGetName(), poBlock->m_fn_iGetSize() / 1024,
                     iAllocated / 1024, iCount);
        iTotalAllocated += iAllocated;
        iTotalCount += iCount;
    }
    // The total is summed in bytes and divided once, so it can be higher than the sum of the rows.
    // Two blocks with 1536 bytes each show 1 and 1, but a total of 3.
    std::fprintf(pFile, "Total Allocated Ko:%d\t\t Total nb malloc:%d\n", iTotalAllocated / 1024, iTotalCount);
    std::fclose(pFile);
}

// Keeps one pending location. A second call before it is taken replaces the first, and a null file
// name is stored as an empty text.
void Mem_CManager::m_fn_vSetAllocFileName(int _iLine, const char* _szFile)
{
    MEM_CHECK(_szFile == nullptr || std::strlen(_szFile) < D_MEM_BLOCK_ALLOCFILENAME_MAXCHAR,
              "strlen(_szFilename)<D_MEM_BLOCK_ALLOCFILENAME_MAXCHAR", "CPP file name is too big.");
    fnCopyText(m_szAllocFile, sizeof m_szAllocFile, _szFile);
    m_iAllocLine = _iLine;
}

void Mem_CManager::m_fn_vTakeAllocFileName(char* _szFile, int _iFileSize, int* _piLine)
{
    fnCopyText(_szFile, static_cast<std::size_t>(_iFileSize), m_szAllocFile);
    *_piLine = m_iAllocLine;
    // The location is used up by one allocation. Without the reset, a later allocation that sets
    // no location would be recorded under this one.
    m_szAllocFile[0] = '\0';
    m_iAllocLine = 0;
}

Mem_CManager& Mem_fnGetManager()
{
    // The initialiser runs once, so m_fn_vInit is called a single time here and is complete before
    // a caller gets the reference. The manager inside is a static too, so its destructor runs the
    // exit check at program end.
    static Mem_CManager& s_roManager = []() -> Mem_CManager& {
        static Mem_CManager s_oManager;
        s_oManager.m_fn_vInit(nullptr);
        return s_oManager;
    }();
    return s_roManager;
}

void Mem_fnSetAllocFileName(int _iLine, const char* _szFile)
{
    Mem_fnGetManager().m_fn_vSetAllocFileName(_iLine, _szFile);
}

void Mem_fnRegisterBlock(Mem_CBlock* _poBlock)
{
    Mem_fnGetManager().m_fn_vRegister(_poBlock);
}

void Mem_fnUnregisterBlock(Mem_CBlock* _poBlock)
{
    Mem_fnGetManager().m_fn_vUnregister(_poBlock);
}

void Mem_fnTakeAllocFileName(char* _szFile, int _iFileSize, int* _piLine)
{
    Mem_fnGetManager().m_fn_vTakeAllocFileName(_szFile, _iFileSize, _piLine);
}
