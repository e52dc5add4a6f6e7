// The memory manager: the list of open with-free blocks, the source location that the next
// allocation records, the memory reports and the check at exit that every block was closed.
#pragma once

class Mem_CBlock;

class Mem_CManager
{
public:
    // Blocks register only with an initialised manager (m_fn_vInit).
    Mem_CManager() = default;
    // Runs the exit check.
    ~Mem_CManager();
    Mem_CManager(const Mem_CManager&) = delete;
    Mem_CManager& operator=(const Mem_CManager&) = delete;

    // Empties the list and names the program (used in report file names). Call it before any
    // block is opened.
    void m_fn_vInit(const char* _szExeName);
    void m_fn_vRegister(Mem_CBlock* _poBlock);
    void m_fn_vUnregister(Mem_CBlock* _poBlock);
    // Reports when a registered block was never closed.
    void m_fn_vCheckAtExit();
    // Reports every registered block whose memory was overwritten.
    void m_fn_vCheckAllBlocks();
    // Writes one report per registered block, then the summary, into the folder "MemLog".
    void m_fn_vWriteSummary();
    void m_fn_vWriteBlockReport(const Mem_CBlock* _poBlock);

    void m_fn_vSetAllocFileName(int _iLine, const char* _szFile);
    // The file and line the next allocation records; taking them resets them to "" and 0.
    void m_fn_vTakeAllocFileName(char* _szFile, int _iFileSize, int* _piLine);

    bool m_fn_bIsRegistered(const Mem_CBlock* _poBlock) const;
    const char* m_fn_szGetProgramName() const { return m_szProgramName; }

private:
    struct SNode
    {
        SNode* m_poNext;
        Mem_CBlock* m_poBlock;
        Mem_CBlock* m_fn_poGetBlock() const { return m_poBlock; }
    };

    void m_fn_vDeleteNodes();

    SNode* m_p_oFirstBlock = nullptr;
    bool m_bIsInitialized = false;
    char m_szAllocFile[256] = {};
    int m_iAllocLine = 0;
    char m_szProgramName[255] = {};
};

// The program's one manager, made and initialised (with no program name) on first use, so
// before any block registers, and destroyed at exit.
Mem_CManager& Mem_fnGetManager();

// The source file and line that the next allocation of a with-free block records.
void Mem_fnSetAllocFileName(int _iLine, const char* _szFile);
