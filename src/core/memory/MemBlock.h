// Named memory blocks: each subsystem takes its working memory from a block of its own, so
// that its usage can be measured and its overwrites and leaks found. A block either runs its
// own allocator with guarded headers (with free), bumps through one area (without free), or
// only names a use of the C heap (no block). The program-wide mode can turn every block into
// a no-block block, which is how the game runs.
#pragma once

#include <cstddef>
#include <cstdint>

enum Mem_EBlockMode : std::int32_t
{
    MEM_eBlockMode_WithFree = 0x7AAAAAAA,
    MEM_eBlockMode_WithoutFree = 0x7BBBBBBB,
    MEM_eBlockMode_NoBlock = 0x7EEEEEEE,
};

constexpr std::int32_t MEM_GUARD = 0x7ABABABA;
// The marker in front of a heap allocation made for a no-block block.
constexpr std::int32_t MEM_eBlockTypeNewWithoutBlock = 0x7EDEDEDE;
constexpr int MEM_HEADER_SIZE = 320;
constexpr int MEM_MAX_ALIGNMENT = 4096;
constexpr int D_MEM_BLOCK_NAME_MAXCHAR = 256;
constexpr int D_MEM_BLOCK_ALLOCFILENAME_MAXCHAR = 256;
// Every range of a with-free or without-free block is a multiple of this, so that headers and
// the data given out stay aligned for any type up to a pointer or a double.
constexpr int MEM_GRANULE = 8;
// A free range asked for within this many bytes of its size ends the search at once.
constexpr int MEM_NEAR_FIT = 32;

class Mem_CBlock;

// The header in front of every allocation and every free range of a with-free block. It keeps
// the size of 320 bytes on every platform, because the split rule is expressed in it; the
// source file name gives up what the wider pointers take. The fields that end right before
// the data (the header's own address, the block, the allocating line, a guard) let a data
// address be checked without searching.
struct Mem_CHeader
{
    std::int32_t m_iGuardBegin;
    std::int32_t m_iSize; // bytes of data, a multiple of MEM_GRANULE
    std::int32_t m_iCategory;
    std::int32_t m_iAlignment;
    void* m_p_vDataAddress;
    Mem_CHeader* m_poNext; // in its list: allocated or free
    Mem_CHeader* m_poPrev;
    Mem_CHeader* m_poPrevContiguous; // the header right before this one in the area
    Mem_CHeader* m_poNextContiguous; // the header right after this one in the area
    char m_szFile[236];
    std::int32_t m_iAllocNumber;
    std::uintptr_t m_uiSelf; // the header's own address; MEM_FREED_HEADER once freed
    Mem_CBlock* m_poBlock;
    std::int32_t m_iLine;
    std::int32_t m_iGuardEnd;

    std::uint8_t* m_fn_pGetData() { return reinterpret_cast<std::uint8_t*>(this) + MEM_HEADER_SIZE; }
    void* m_fn_p_vGetDataAddress() const { return m_p_vDataAddress; }
    int m_fn_iGetSize() const { return m_iSize; }
    Mem_CHeader* m_fn_poGetNext() const { return m_poNext; }
    // The first byte after this header's data: where the next contiguous header begins.
    std::uint8_t* m_fn_pGetEndBlockAddress() { return m_fn_pGetData() + m_iSize; }
    bool m_fn_bIsFree() const;
};

constexpr std::uintptr_t MEM_FREED_HEADER = ~std::uintptr_t{0};

static_assert(sizeof(Mem_CHeader) == MEM_HEADER_SIZE, "the split rule counts on a 320-byte header");
static_assert(offsetof(Mem_CHeader, m_iGuardEnd) == MEM_HEADER_SIZE - 4, "the guard must touch the data");
static_assert(MEM_HEADER_SIZE % MEM_GRANULE == 0, "headers must keep the data aligned");

inline bool Mem_CHeader::m_fn_bIsFree() const
{
    return m_uiSelf == MEM_FREED_HEADER;
}

// The program-wide mode. While it is MEM_eBlockMode_NoBlock (the default, as the game runs),
// every block opened in another mode than without-free is a no-block block. It is read when
// a block opens: a block keeps the route it got, so heap and area addresses never mix.
void Mem_fnSetProgramBlockMode(int _eMode);
int Mem_fnGetProgramBlockMode();

// What a block asks of the memory manager (core/memory/MemManager.h), which defines them: it
// registers as it opens and unregisters as it closes, and an allocation takes the source file
// and line set for it. The manager sees the blocks; a block never sees the manager.
void Mem_fnRegisterBlock(Mem_CBlock* _poBlock);
void Mem_fnUnregisterBlock(Mem_CBlock* _poBlock);
void Mem_fnTakeAllocFileName(char* _szFile, int _iFileSize, int* _piLine);

class Mem_CBlock
{
public:
    Mem_CBlock(int _eMode, int _iSize, const char* _szName);
    ~Mem_CBlock();
    Mem_CBlock(const Mem_CBlock&) = delete;
    Mem_CBlock& operator=(const Mem_CBlock&) = delete;

    void* m_fn_pAlloc(int _iSize) { return m_fn_pAllocate(_iSize, 0, 1); }
    void* m_fn_pAllocAligned(int _iSize, int _iAlignment) { return m_fn_pAllocate(_iSize, _iAlignment, 1); }
    void* m_fn_pAllocZeroed(int _iSize);
    void* m_fn_pAllocTagged(int _iSize, int _iCategory) { return m_fn_pAllocate(_iSize, 0, _iCategory); }
    // Gives an allocation back; null does nothing. An address the block does not own, or one
    // already given back, is reported and changes nothing.
    void m_fn_vFree(void* _p_vAddress);
    // A smaller or equal size keeps the address. On failure the result is null and the old
    // allocation is left as it was.
    void* m_fn_pRealloc(void* _p_vAddress, int _iSize);

    // Checks the guards of every header; true (after a report) when one was overwritten.
    bool m_fn_bHasMemoryBeenOverwritten();
    // Checks that the headers tile the area, each linked to its neighbours; reports otherwise.
    void m_fn_vCheckContiguity();

    int m_fn_eGetBlockMode() const { return m_eBlockMode; }
    int m_fn_iGetSize() const { return m_isize; }
    const char* m_fn_szGetName() const { return m_szName; }
    Mem_CHeader* m_fn_poGetFirstAllocatedHeader() const { return m_p_oFirstAllocatedBlock; }
    Mem_CHeader* m_fn_poGetFirstFreeHeader() const { return m_p_oFirstFreeBlock; }

    // Usage sums of the memory reports: bytes held by allocations, their number, and bytes
    // free counting the headers of the free ranges. All 0 for a block that has no headers.
    int m_fn_iGetUsedMemory() const;
    int m_fn_iGetNumAllocations() const;
    int m_fn_iGetFreeMemory() const;

private:
    // How a block serves its allocations, fixed when it opens.
    enum ERoute
    {
        ERoute_Area,       // with free (or a mode word that is none of the three)
        ERoute_Bump,       // without free
        ERoute_Heap,       // no block while the program-wide mode is no block: plain C heap
        ERoute_MarkedHeap, // no block otherwise: C heap behind a checked prefix
    };

    void* m_fn_pAllocate(int _iSize, int _iAlignment, int _iCategory);
    void* m_fn_pAllocInArea(int _iSize, int _iAlignment, int _iCategory);
    void* m_fn_pAllocBump(int _iSize);
    void* m_fn_pAllocMarkedHeap(int _iSize, int _iAlignment);
    void m_fn_vFreeInArea(void* _p_vAddress);
    void m_fn_vFreeMarkedHeap(void* _p_vAddress);
    void* m_fn_pReallocInArea(void* _p_vAddress, int _iSize);
    void* m_fn_pReallocMarkedHeap(void* _p_vAddress, int _iSize);

    bool m_fn_bIsModeValid() const;
    // The allocated header whose data starts at the address, or null when there is none; sets
    // *_pbFreed when the address is that of a range already given back.
    Mem_CHeader* m_fn_poFindAllocatedHeader(void* _p_vAddress, bool* _pbFreed);
    // Whether _iSize bytes could be found once the header's range is given back.
    bool m_fn_bFitsAfterFree(Mem_CHeader* _poHeader, int _iSize) const;
    void m_fn_vWriteFreeHeader(Mem_CHeader* _poHeader, int _iSize);

    static void s_fn_vUnlink(Mem_CHeader* _poHeader, Mem_CHeader** _ppoFirst, Mem_CHeader** _ppoLast);
    static void s_fn_vAppend(Mem_CHeader* _poHeader, Mem_CHeader** _ppoFirst, Mem_CHeader** _ppoLast);
    // _poNew takes _poOld's place in the list.
    static void s_fn_vReplace(Mem_CHeader* _poOld, Mem_CHeader* _poNew, Mem_CHeader** _ppoFirst, Mem_CHeader** _ppoLast);

    std::int32_t m_eBlockMode;
    void* m_p_vDataBlockAddress = nullptr;
    std::int32_t m_isize = 0;
    Mem_CHeader* m_p_oFirstAllocatedBlock = nullptr;
    Mem_CHeader* m_p_oFirstFreeBlock = nullptr;
    Mem_CHeader* m_p_oLastAllocatedBlock = nullptr;
    Mem_CHeader* m_p_oLastFreeBlock = nullptr;
    std::uint8_t* m_p_ui8NextFreeByte = nullptr; // without free
    std::uint8_t* m_p_ui8AreaEnd = nullptr;      // the end of the part of the area in use
    std::int32_t m_iAllocCounter = 0;
    ERoute m_eRoute = ERoute_Heap;
    char m_szName[D_MEM_BLOCK_NAME_MAXCHAR] = {};
};

// Allocation through a block: new (poBlock) T(...). A null block is reported and gives null.
void* operator new(std::size_t _uiSize, Mem_CBlock* _poBlock) noexcept;
void* operator new[](std::size_t _uiSize, Mem_CBlock* _poBlock) noexcept;
void operator delete(void* _p_vAddress, Mem_CBlock* _poBlock) noexcept;
void operator delete[](void* _p_vAddress, Mem_CBlock* _poBlock) noexcept;

// Destroys an object made with new (poBlock) and gives its memory back to the block.
template <typename T>
void Mem_fnDelete(T* _poObject, Mem_CBlock* _poBlock)
{
    if (_poObject == nullptr)
        return;
    _poObject->~T();
    operator delete(static_cast<void*>(_poObject), _poBlock);
}
