// Named memory blocks: the with-free allocator over one area, the bump allocator, and the two
// routes to the C heap.
#include "core/memory/MemBlock.h"

#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/memory/MemCheck.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Serves allocations for named blocks by one of four routes, which the constructor picks from the
// block's mode and the program's mode. The two heap routes go to malloc, one of them with a marked
// prefix before the data; the bump route only moves a pointer forward. The area route puts a
// header before each range and links it twice: in the free or the allocated list, and in a chain
// of neighbours by address. Allocating, freeing and reallocating all switch on the stored route,
// so an address must go back to the block it came from. The program mode has to be set before the
// blocks it should govern are constructed.
int g_eProgramBlockMode = MEM_eBlockMode_NoBlock;

// The prefix of a marked heap allocation: the distance to the data, then the marker.
constexpr int g_iPrefixSize = 2 * static_cast<int>(sizeof(std::int32_t));

const char* const g_szModeCondition =
    "m_eBlockMode==MEM_eBlockMode_WithFree||m_eBlockMode==MEM_eBlockMode_WithoutFree||m_eBlockMode==MEM_"
    "eBlockMode_NoBlock";

// The bytes a request occupies; requests beyond what any block can hold stay beyond it.
std::int64_t fnOccupied(int _iSize)
{
    // Rounds up to a whole granule: with a granule of 16, 20 gives 32, and 0 and 32 stay as they
    // are. The sum is made in 64 bits so that sizes near INT_MAX do not overflow; the mask needs a
    // granule that is a power of two.
    return (static_cast<std::int64_t>(_iSize) + MEM_GRANULE - 1) & ~static_cast<std::int64_t>(MEM_GRANULE - 1);
}

// Links two neighbours by address, in both directions. The second may be null, which makes the
// first the last range of the area.
void fnJoin(Mem_CHeader* _poFirst, Mem_CHeader* _poSecond)
{
    _poFirst->m_poNextContiguous = _poSecond;
    if (_poSecond)
        _poSecond->m_poPrevContiguous = _poFirst;
}

// The header's guards; a bad begin guard also means its links cannot be trusted.
bool fnGuardsHold(const Mem_CHeader* _poHeader)
{
    return _poHeader->m_iGuardBegin == MEM_GUARD && _poHeader->m_iGuardEnd == MEM_GUARD;
}

} // namespace

void Mem_fnSetProgramBlockMode(int _eMode)
{
    // Blocks that already exist keep their route; only later constructions see the new mode.
    g_eProgramBlockMode = _eMode;
}

int Mem_fnGetProgramBlockMode()
{
    return g_eProgramBlockMode;
}

Mem_CBlock::Mem_CBlock(int _eMode, int _iSize, const char* _szName) : m_eBlockMode(_eMode), m_isize(_iSize)
{
    bool bSizeValid = MEM_CHECK(_iSize > 0, "_iSize>0", "Memory Error: Trying to allocate a block with a null size.");
    // The check stands before the && so that it is evaluated, and can report, even when the first
    // one has failed.
    bSizeValid = MEM_CHECK(_iSize >= MEM_HEADER_SIZE, "_iSize>=sizeof(Mem_CHeader)",
                           "Memory Error: Trying to allocate a block with a null size.") &&
                 bSizeValid;
    if (MEM_CHECK(_szName != nullptr, "_szName!=0", "Memory Error: Trying to allocate a block with a null name."))
    {
        MEM_CHECK(std::strlen(_szName) < D_MEM_BLOCK_NAME_MAXCHAR, "strlen(_szName)<256",
                  "Memory Error: Memory block name is too long.");
        std::strncpy(m_szName, _szName, D_MEM_BLOCK_NAME_MAXCHAR - 1);
    }

    // With the program mode at NoBlock every block but a bump block goes to the heap. The
    // exemption also lets m_fn_pReallocInArea rely on its temporary block being a bump block.
    const bool bProgramNoBlock = g_eProgramBlockMode == MEM_eBlockMode_NoBlock;
    // A block that cannot hold a header serves from the heap rather than write past its area.
    if ((bProgramNoBlock && _eMode != MEM_eBlockMode_WithoutFree) || !bSizeValid)
    {
        // The mode word is rewritten along with the route, so the later mode checks accept this
        // block.
        m_eBlockMode = MEM_eBlockMode_NoBlock;
        m_eRoute = bProgramNoBlock ? ERoute_Heap : ERoute_MarkedHeap;
        return;
    }
    switch (_eMode)
    {
    case MEM_eBlockMode_NoBlock:
        m_eRoute = ERoute_MarkedHeap;
        return;
    case MEM_eBlockMode_WithoutFree:
        m_eRoute = ERoute_Bump;
        break;
    case MEM_eBlockMode_WithFree:
        m_eRoute = ERoute_Area;
        break;
    default:
        // Nothing is served: every allocation reports the bad mode word.
        m_eRoute = ERoute_Area;
        return;
    }

    void* p_vAllocatedData = std::malloc(static_cast<std::size_t>(_iSize));
    // The block stays constructed without an area when malloc fails, and is not registered; later
    // allocations from it are reported and give null.
    if (!MEM_CHECK(p_vAllocatedData != nullptr, "p_vAllocatedData!=0", "Memory Error: Block memory allocation failed"))
        return;
    m_p_vDataBlockAddress = p_vAllocatedData;
    std::uint8_t* p_ui8Area = static_cast<std::uint8_t*>(p_vAllocatedData);

    if (m_eRoute == ERoute_Bump)
    {
        // A bump block needs no headers and is not registered; its whole state is the next free
        // byte.
        m_p_ui8NextFreeByte = p_ui8Area;
        m_p_ui8AreaEnd = p_ui8Area + _iSize;
        return;
    }
    // The last bytes of an area whose size is not a multiple of the granule are left unused.
    const int iUsable = (_iSize - MEM_HEADER_SIZE) & ~(MEM_GRANULE - 1);
    // The area starts as one free range behind a single header. With a header of 64 bytes and a
    // granule of 16, a size of 1000 leaves 936 bytes, cut to 928.
    Mem_CHeader* poFirst = ::new (p_vAllocatedData) Mem_CHeader{};
    m_fn_vWriteFreeHeader(poFirst, iUsable);
    s_fn_vAppend(poFirst, &m_p_oFirstFreeBlock, &m_p_oLastFreeBlock);
    // The end is taken from the range and not from _iSize, so it leaves out the unused tail;
    // m_fn_vCheckContiguity expects the last range to end exactly here.
    m_p_ui8AreaEnd = poFirst->m_fn_pGetEndBlockAddress();
    Mem_fnRegisterBlock(this);
}

Mem_CBlock::~Mem_CBlock()
{
    if (m_eRoute == ERoute_Bump)
    {
        std::free(m_p_vDataBlockAddress);
        return;
    }
    // The heap routes keep no list of their allocations, so whatever was not freed by now is
    // neither reported nor released here.
    if (m_eRoute != ERoute_Area)
        return;
    if (!m_fn_bIsModeValid())
        VZ_REPORT(g_szModeCondition, Basic_fnFormat("Memory error: Block %s.%s", m_szName,
                                                    "Error in memory block type: Memory overwritten ?"));
    // A block that never got an area leaves here, before the unregistering, which matches its
    // never having been registered.
    if (!MEM_CHECK(m_p_vDataBlockAddress != nullptr, "m_p_vDataBlockAddress!=0",
                   Basic_fnFormat("Memory error: Block %s.%s", m_szName,
                                  "Memory Error: Trying to free a block with a null address.")))
        return;

    // Each range still in the allocated list is a missing free. The walk stops at a damaged header
    // because its link to the next one may be damaged too.
    for (Mem_CHeader* poHeader = m_p_oFirstAllocatedBlock; poHeader && fnGuardsHold(poHeader);
         poHeader = poHeader->m_poNext)
    {
        if (poHeader->m_iLine == 0)
        {
            Log_fnPrintf("**** You forgot a free in block %s ****\n", m_szName);
        }
        else
        {
            Log_fnSetLocation(poHeader->m_iLine, poHeader->m_szFile);
            Log_fnHoldLocation();
            Log_fnText("**** You forgot a free ****");
        }
    }
    Mem_fnUnregisterBlock(this);
    // The whole area goes at once, so addresses from this block, freed or not, are invalid from
    // here on.
    std::free(m_p_vDataBlockAddress);
    m_p_vDataBlockAddress = nullptr;
    m_isize = 0;
    m_szName[0] = '\0';
}

bool Mem_CBlock::m_fn_bIsModeValid() const
{
    return m_eBlockMode == MEM_eBlockMode_WithFree || m_eBlockMode == MEM_eBlockMode_WithoutFree ||
           m_eBlockMode == MEM_eBlockMode_NoBlock;
}

void* Mem_CBlock::m_fn_pAllocZeroed(int _iSize)
{
    // A negative size gives null here, so it never reaches memset, where the cast would turn it
    // into a huge count.
    void* p_vData = m_fn_pAllocate(_iSize, 0, 1);
    if (p_vData)
        std::memset(p_vData, 0, static_cast<std::size_t>(_iSize));
    return p_vData;
}

void* Mem_CBlock::m_fn_pAllocate(int _iSize, int _iAlignment, int _iCategory)
{
    if (!MEM_CHECK(_iSize >= 0, "_iSize>=0", "Memory Error: Trying to allocate in a block with a negative size."))
        return nullptr;
    bool bAlignmentValid =
        MEM_CHECK(_iAlignment >= 0, "_iAlignment>=0", "Memory Error: Trying to align a block on negative value.");
    bAlignmentValid = MEM_CHECK(_iAlignment <= MEM_MAX_ALIGNMENT, "_iAlignment<=4096",
                                Basic_fnFormat("Memory Error: Trying to align a block on more than %d bytes.",
                                               MEM_MAX_ALIGNMENT)) &&
                      bAlignmentValid;
    // A non-zero alignment is reported but does not stop the allocation. One within the limits is
    // passed on, one outside them becomes 0.
    MEM_CHECK(_iAlignment == 0, "_iAlignment==0", "Memory Error: MemAlign is no longer available.");
    if (!bAlignmentValid)
        _iAlignment = 0;

    // Bump and plain heap blocks are served before the mode word is looked at, so only the other
    // two routes depend on it being intact.
    switch (m_eRoute)
    {
    case ERoute_Bump:
        return m_fn_pAllocBump(_iSize);
    case ERoute_Heap:
        return std::malloc(static_cast<std::size_t>(_iSize));
    default:
        break;
    }
    if (!m_fn_bIsModeValid())
    {
        VZ_REPORT(g_szModeCondition, Basic_fnFormat("Memory error: Block %s.%s", m_szName,
                                                    "Error in memory block type: Memory overwritten ?"));
        return nullptr;
    }
    if (m_eRoute == ERoute_MarkedHeap)
        return m_fn_pAllocMarkedHeap(_iSize, _iAlignment);
    return m_fn_pAllocInArea(_iSize, _iAlignment, _iCategory);
}

void* Mem_CBlock::m_fn_pAllocBump(int _iSize)
{
    const std::int64_t iUsed = m_p_ui8NextFreeByte - static_cast<std::uint8_t*>(m_p_vDataBlockAddress);
    // The comparison is strict, so a request that would fill the area to its last byte is refused.
    // A size of 0 does not move the pointer, and the next allocation gets the same address.
    if (!MEM_CHECK(m_p_vDataBlockAddress != nullptr && iUsed + fnOccupied(_iSize) < m_isize,
                   "((ui8x*)m_p_oFirstFreeBlock)+_iSize<((ui8x*)m_p_vDataBlockAddress)+m_isize", "Cannot allocate more"))
        return nullptr;
    void* p_vData = m_p_ui8NextFreeByte;
    m_p_ui8NextFreeByte += fnOccupied(_iSize);
    return p_vData;
}

void* Mem_CBlock::m_fn_pAllocMarkedHeap(int _iSize, int _iAlignment)
{
    // Rounding up adds at most the alignment less 1, so the prefix, the padding and the data fit
    // in this total.
    const std::size_t uiTotal = static_cast<std::size_t>(_iSize) + static_cast<std::size_t>(_iAlignment) + g_iPrefixSize;
    std::uint8_t* p_ui8Base = static_cast<std::uint8_t*>(std::malloc(uiTotal));
    if (p_ui8Base == nullptr)
        return nullptr;
    std::uintptr_t uiData = reinterpret_cast<std::uintptr_t>(p_ui8Base) + g_iPrefixSize;
    if (_iAlignment > 0)
        uiData = (uiData + static_cast<std::uintptr_t>(_iAlignment) - 1) / static_cast<std::uintptr_t>(_iAlignment) *
                 static_cast<std::uintptr_t>(_iAlignment);
    // With the base at 1000 and an alignment of 64, the data could start at 1008 and is moved to
    // 1024. The distance of 24 is stored at 1016 and the marker at 1020; without alignment the
    // distance is 8.
    std::uint8_t* p_ui8Data = p_ui8Base + (uiData - reinterpret_cast<std::uintptr_t>(p_ui8Base));
    const std::int32_t iDistance = static_cast<std::int32_t>(p_ui8Data - p_ui8Base);
    std::memcpy(p_ui8Data - g_iPrefixSize, &iDistance, sizeof iDistance);
    std::memcpy(p_ui8Data - sizeof(std::int32_t), &MEM_eBlockTypeNewWithoutBlock, sizeof(std::int32_t));
    return p_ui8Data;
}

void* Mem_CBlock::m_fn_pAllocInArea(int _iSize, int _iAlignment, int _iCategory)
{
    if (!MEM_CHECK(m_p_oFirstFreeBlock != nullptr, "m_p_oFirstFreeBlock!=0",
                   Basic_fnFormat("Memory error: The block %s is full.", m_szName)))
        return nullptr;
    if (!MEM_CHECK(m_p_oFirstFreeBlock->m_fn_p_vGetDataAddress() != nullptr,
                   "m_p_oFirstFreeBlock->m_fn_p_vGetDataAddress()!=0",
                   Basic_fnFormat("Memory Error: The block %s is not initialized.", m_szName)))
        return nullptr;

    // Best fit, ending the search at the first range that fits within MEM_NEAR_FIT bytes.
    Mem_CHeader* poFound = nullptr;
    for (Mem_CHeader* poHeader = m_p_oFirstFreeBlock; poHeader; poHeader = poHeader->m_poNext)
    {
        if (poHeader->m_iSize < _iSize)
            continue;
        // Among ranges of equal size the first in the list wins. The range that ends the search
        // below is always the one just chosen, since a smaller fitting one would have ended it
        // earlier.
        if (poFound == nullptr || poHeader->m_iSize < poFound->m_iSize)
            poFound = poHeader;
        if (static_cast<std::int64_t>(poHeader->m_iSize) <= static_cast<std::int64_t>(_iSize) + MEM_NEAR_FIT)
            break;
    }
    if (!MEM_CHECK(poFound != nullptr, "p_oFoundHeader!=0",
                   Basic_fnFormat("Memory error: Block %s.%s", m_szName, "Cannot allocate: Memory block is full.")))
        return nullptr;

    // A rest that could hold no more than a header goes with the range. Otherwise the rest
    // becomes a free range of its own, cut at the granule above the request: since free sizes
    // are multiples of the granule, that rest is still at least a header.
    const int iRest = poFound->m_iSize - _iSize;
    // With a header of 64 bytes and a granule of 16, a request of 100 from a range of 160 leaves
    // 60 and takes all of it. From a range of 176 it leaves 76: the request occupies 112 and the
    // new free range has a header and 0 bytes.
    if (iRest <= MEM_HEADER_SIZE)
    {
        s_fn_vUnlink(poFound, &m_p_oFirstFreeBlock, &m_p_oLastFreeBlock);
    }
    else
    {
        const int iOccupied = static_cast<int>(fnOccupied(_iSize));
        // The rest's header is written while the found range still has its old size and links,
        // from which its own are derived.
        Mem_CHeader* poRest = ::new (poFound->m_fn_pGetData() + iOccupied) Mem_CHeader{};
        m_fn_vWriteFreeHeader(poRest, poFound->m_iSize - iOccupied - MEM_HEADER_SIZE);
        s_fn_vReplace(poFound, poRest, &m_p_oFirstFreeBlock, &m_p_oLastFreeBlock);
        // This join has to come first, because the next one overwrites the link to the following
        // neighbour that is read here.
        fnJoin(poRest, poFound->m_poNextContiguous);
        fnJoin(poFound, poRest);
        poFound->m_iSize = iOccupied;
    }

    // Appending keeps the allocated list in the order of allocation, which is also the order of
    // the destructor's reports.
    s_fn_vAppend(poFound, &m_p_oFirstAllocatedBlock, &m_p_oLastAllocatedBlock);
    poFound->m_iGuardBegin = MEM_GUARD;
    poFound->m_iGuardEnd = MEM_GUARD;
    poFound->m_p_vDataAddress = poFound->m_fn_pGetData();
    poFound->m_iCategory = _iCategory;
    poFound->m_iAlignment = _iAlignment;
    // A header that holds its own address marks a range in use; m_fn_poFindAllocatedHeader accepts
    // an address only if this, the owning block and the data address all agree.
    poFound->m_uiSelf = reinterpret_cast<std::uintptr_t>(poFound);
    poFound->m_poBlock = this;
    poFound->m_iAllocNumber = m_iAllocCounter++;
    Mem_fnTakeAllocFileName(poFound->m_szFile, sizeof poFound->m_szFile, &poFound->m_iLine);
    return poFound->m_p_vDataAddress;
}

// Fills in what marks a range as free but leaves all links alone; the caller has to put the header
// in the free list and in the chain of neighbours.
void Mem_CBlock::m_fn_vWriteFreeHeader(Mem_CHeader* _poHeader, int _iSize)
{
    _poHeader->m_iGuardBegin = MEM_GUARD;
    _poHeader->m_iGuardEnd = MEM_GUARD;
    _poHeader->m_iSize = _iSize;
    _poHeader->m_iCategory = 1;
    _poHeader->m_p_vDataAddress = _poHeader->m_fn_pGetData();
    _poHeader->m_uiSelf = MEM_FREED_HEADER;
    _poHeader->m_poBlock = this;
}

void Mem_CBlock::m_fn_vFree(void* _p_vAddress)
{
    // Null is ignored on every route, as free does.
    if (_p_vAddress == nullptr)
        return;
    switch (m_eRoute)
    {
    case ERoute_Bump:
        // Bump memory comes back only when the block is destroyed.
        return;
    case ERoute_Heap:
        std::free(_p_vAddress);
        return;
    case ERoute_MarkedHeap:
        m_fn_vFreeMarkedHeap(_p_vAddress);
        return;
    case ERoute_Area:
        m_fn_vFreeInArea(_p_vAddress);
        return;
    }
}

void Mem_CBlock::m_fn_vFreeMarkedHeap(void* _p_vAddress)
{
    std::uint8_t* p_ui8Data = static_cast<std::uint8_t*>(_p_vAddress);
    std::int32_t iMarker = 0;
    std::int32_t iHeaderSize = 0;
    std::memcpy(&iMarker, p_ui8Data - sizeof(std::int32_t), sizeof iMarker);
    std::memcpy(&iHeaderSize, p_ui8Data - g_iPrefixSize, sizeof iHeaderSize);
    // The marker is tested before the distance is used, since both lie just before the data and a
    // write below it would damage them. After a failed test the allocation is kept, as its true
    // start is unknown.
    if (!MEM_CHECK(iMarker == MEM_eBlockTypeNewWithoutBlock,
                   "*(i32x*)(p_i8Header-sizeof(i32x))==MEM_eBlockTypeNewWithoutBlock", "Memory has been overwritten."))
        return;
    // The distance can never be shorter than the prefix itself.
    if (!MEM_CHECK(iHeaderSize >= g_iPrefixSize, "iHeaderSize>=2*sizeof(i32x)", "Memory has been overwritten."))
        return;
    if (!MEM_CHECK(iHeaderSize <= MEM_MAX_ALIGNMENT + g_iPrefixSize, "iHeaderSize<=4096+2*sizeof(i32x)",
                   "Memory has been overwritten."))
        return;
    // The distance leads back to the address malloc gave, which differs from the data by more than
    // the prefix when the data was aligned.
    std::free(p_ui8Data - iHeaderSize);
}

Mem_CHeader* Mem_CBlock::m_fn_poFindAllocatedHeader(void* _p_vAddress, bool* _pbFreed)
{
    *_pbFreed = false;
    if (m_p_vDataBlockAddress == nullptr)
        return nullptr;
    // The end of the area itself is accepted as an address, because a range of 0 bytes at the very
    // end has its data there.
    const std::uintptr_t uiAddress = reinterpret_cast<std::uintptr_t>(_p_vAddress);
    const std::uintptr_t uiArea = reinterpret_cast<std::uintptr_t>(m_p_vDataBlockAddress);
    // Only an address where a header can stand is looked at, so nothing outside the area
    // is ever read.
    if (uiAddress < uiArea + MEM_HEADER_SIZE || uiAddress > reinterpret_cast<std::uintptr_t>(m_p_ui8AreaEnd) ||
        (uiAddress - uiArea) % MEM_GRANULE != 0)
        return nullptr;
    Mem_CHeader* poHeader = reinterpret_cast<Mem_CHeader*>(static_cast<std::uint8_t*>(_p_vAddress) - MEM_HEADER_SIZE);
    // The mark outlives the merging of free ranges, because a merged header's bytes stay where
    // they are until the memory is used again. This is how a second free is told from an unknown
    // address.
    if (poHeader->m_uiSelf == MEM_FREED_HEADER)
    {
        *_pbFreed = true;
        return nullptr;
    }
    if (poHeader->m_uiSelf != reinterpret_cast<std::uintptr_t>(poHeader) || poHeader->m_poBlock != this ||
        poHeader->m_p_vDataAddress != _p_vAddress)
        return nullptr;
    return poHeader;
}

void Mem_CBlock::m_fn_vFreeInArea(void* _p_vAddress)
{
    bool bFreed = false;
    Mem_CHeader* poHeader = m_fn_poFindAllocatedHeader(_p_vAddress, &bFreed);
    if (bFreed)
    {
        VZ_REPORT("*(((i32x *)_p_vAddress)-3)!=0xffffffff", "You are trying to free this address twice.");
        return;
    }
    if (!MEM_CHECK(poHeader != nullptr, "p_oFoundHeader!=0", "Memory Error: Cannot free : unknown address."))
        return;

    // The header has to leave the allocated list before it can join the free one, because both
    // lists use the same two links.
    s_fn_vUnlink(poHeader, &m_p_oFirstAllocatedBlock, &m_p_oLastAllocatedBlock);
    poHeader->m_uiSelf = MEM_FREED_HEADER;

    // Free neighbours in the area are merged at once, so two free ranges never touch.
    Mem_CHeader* poPrev = poHeader->m_poPrevContiguous;
    // Both neighbours are read before any joining changes the links.
    Mem_CHeader* poNext = poHeader->m_poNextContiguous;
    const bool bPrevFree = poPrev && poPrev->m_fn_bIsFree();
    const bool bNextFree = poNext && poNext->m_fn_bIsFree();
    if (bPrevFree)
    {
        // The previous range is already in the free list and just grows. With headers of 64 bytes,
        // a previous range of 32 and this one of 48 make 144, and a free next one of 16 makes 224.
        poPrev->m_iSize += poHeader->m_iSize + MEM_HEADER_SIZE;
        fnJoin(poPrev, poNext);
        if (bNextFree)
        {
            poPrev->m_iSize += poNext->m_iSize + MEM_HEADER_SIZE;
            s_fn_vUnlink(poNext, &m_p_oFirstFreeBlock, &m_p_oLastFreeBlock);
            // Unlinking cleared only the list links of the next range, so its link to the
            // neighbour behind it can still be read.
            fnJoin(poPrev, poNext->m_poNextContiguous);
        }
    }
    else if (bNextFree)
    {
        poHeader->m_iSize += poNext->m_iSize + MEM_HEADER_SIZE;
        // This header takes the list place of the range it swallows, so the free list needs no
        // further change.
        s_fn_vReplace(poNext, poHeader, &m_p_oFirstFreeBlock, &m_p_oLastFreeBlock);
        fnJoin(poHeader, poNext->m_poNextContiguous);
        poHeader->m_p_vDataAddress = poHeader->m_fn_pGetData();
    }
    else
    {
        s_fn_vAppend(poHeader, &m_p_oFirstFreeBlock, &m_p_oLastFreeBlock);
    }
}

void* Mem_CBlock::m_fn_pRealloc(void* _p_vAddress, int _iSize)
{
    if (!MEM_CHECK(_iSize >= 0, "_iSize>=0", "Memory Error: Trying to allocate in a block with a negative size."))
        return nullptr;
    switch (m_eRoute)
    {
    case ERoute_Bump:
        VZ_REPORT("m_eBlockMode!=MEM_eBlockMode_WithoutFree", "No realloc with blocks without free.");
        return nullptr;
    case ERoute_Heap:
        // A size of 0 would free the allocation behind the caller's back.
        return std::realloc(_p_vAddress, static_cast<std::size_t>(std::max(_iSize, 1)));
    case ERoute_MarkedHeap:
        return m_fn_pReallocMarkedHeap(_p_vAddress, _iSize);
    case ERoute_Area:
        return m_fn_pReallocInArea(_p_vAddress, _iSize);
    }
    return nullptr;
}

void* Mem_CBlock::m_fn_pReallocMarkedHeap(void* _p_vAddress, int _iSize)
{
    if (_p_vAddress == nullptr)
        return m_fn_pAllocate(_iSize, 0, 1);
    std::uint8_t* p_ui8Data = static_cast<std::uint8_t*>(_p_vAddress);
    std::int32_t iMarker = 0;
    std::int32_t iHeaderSize = 0;
    std::memcpy(&iMarker, p_ui8Data - sizeof(std::int32_t), sizeof iMarker);
    std::memcpy(&iHeaderSize, p_ui8Data - g_iPrefixSize, sizeof iHeaderSize);
    if (!MEM_CHECK(iMarker == MEM_eBlockTypeNewWithoutBlock,
                   "*(i32x*)(p_i8Header-sizeof(i32x))==MEM_eBlockTypeNewWithoutBlock", "Memory has been overwritten."))
        return nullptr;
    // Only an unaligned allocation can be resized, because realloc may move the base and the
    // stored distance would then no longer give an aligned address.
    if (!MEM_CHECK(iHeaderSize == g_iPrefixSize, "iHeaderSize==2*sizeof(i32x)",
                   "For now realloc do not work on aligned data or memory may be overwritten."))
        return nullptr;
    // The prefix is part of what realloc moves, so marker and distance stay valid at the new
    // place. If it fails, null is returned and the old data remains with the caller.
    void* p_vBase = std::realloc(p_ui8Data - g_iPrefixSize, static_cast<std::size_t>(_iSize) + g_iPrefixSize);
    return p_vBase ? static_cast<std::uint8_t*>(p_vBase) + g_iPrefixSize : nullptr;
}

bool Mem_CBlock::m_fn_bFitsAfterFree(Mem_CHeader* _poHeader, int _iSize) const
{
    Mem_CHeader* poPrev = _poHeader->m_poPrevContiguous;
    Mem_CHeader* poNext = _poHeader->m_poNextContiguous;
    // Foresees the merging done by m_fn_vFreeInArea without changing anything, and has to follow
    // the same rules. With headers of 64 bytes, a range of 48 beside a free one of 32 counts as
    // 144.
    std::int64_t iMerged = _poHeader->m_iSize;
    if (poPrev && poPrev->m_fn_bIsFree())
        iMerged += poPrev->m_iSize + MEM_HEADER_SIZE;
    if (poNext && poNext->m_fn_bIsFree())
        iMerged += poNext->m_iSize + MEM_HEADER_SIZE;
    if (iMerged >= _iSize)
        return true;
    // Even if the merged range is too small, some other free range may be large enough.
    for (Mem_CHeader* poHeader = m_p_oFirstFreeBlock; poHeader; poHeader = poHeader->m_poNext)
        if (poHeader->m_iSize >= _iSize)
            return true;
    return false;
}

void* Mem_CBlock::m_fn_pReallocInArea(void* _p_vAddress, int _iSize)
{
    if (_p_vAddress == nullptr)
        return m_fn_pAllocate(_iSize, 0, 1);
    bool bFreed = false;
    Mem_CHeader* poHeader = m_fn_poFindAllocatedHeader(_p_vAddress, &bFreed);
    if (!MEM_CHECK(poHeader != nullptr, "p_oFoundHeader!=0",
                   Basic_fnFormat("Memory error: Block %s.%s", m_szName,
                                  "Memory Error: Cannot realloc : unknown address.")))
        return nullptr;
    // Shrinking, or growing within the rounding of the range, returns the same address; the range
    // keeps its size and nothing goes back to the free list.
    if (poHeader->m_iSize >= _iSize)
        return _p_vAddress;
    // The data is given back before the new range is searched, so that the range can grow
    // into its free neighbours; it is only given back once a range is sure to be found.
    if (!MEM_CHECK(m_fn_bFitsAfterFree(poHeader, _iSize), "p_oFoundHeader!=0",
                   Basic_fnFormat("Memory error: Block %s.%s", m_szName, "Cannot allocate: Memory block is full.")))
        return nullptr;

    // These are read now because the header may be merged away or overwritten once the range is
    // freed.
    const int iOldSize = poHeader->m_iSize;
    const int iAlignment = poHeader->m_iAlignment;
    const int iCategory = poHeader->m_iCategory;
    // The copy is needed because the new range may overlap the old data, or a new header may be
    // written into it. The extra header size satisfies both the constructor's minimum and the
    // strict comparison in m_fn_pAllocBump.
    Mem_CBlock oTemporary(MEM_eBlockMode_WithoutFree, iOldSize + MEM_HEADER_SIZE, "Temporary Reallocation Block");
    void* p_vCopy = oTemporary.m_fn_pAlloc(iOldSize);
    // Nothing has been freed yet, so the old address is still good after this failure.
    if (p_vCopy == nullptr)
        return nullptr;
    std::memcpy(p_vCopy, _p_vAddress, static_cast<std::size_t>(iOldSize));
    m_fn_vFreeInArea(_p_vAddress);
    void* p_vNew = m_fn_pAllocInArea(_iSize, iAlignment, iCategory);
    // Only growth gets this far, so the old size is the smaller one and the whole old range is
    // copied back.
    if (p_vNew)
        std::memcpy(p_vNew, p_vCopy, static_cast<std::size_t>(std::min(iOldSize, _iSize)));
    return p_vNew;
}

bool Mem_CBlock::m_fn_bHasMemoryBeenOverwritten()
{
    switch (m_eRoute)
    {
    case ERoute_Heap:
        // Plain heap allocations carry nothing that could be tested, so false here does not prove
        // that they are intact.
        return false;
    case ERoute_MarkedHeap:
        VZ_REPORT("0", Basic_fnFormat("Cannot test if memory has been overwritten on this block:%s. The block mode "
                                      "must be set to MEM_eBlockMode_WithFree to use HasMemoryBeenOverwritten()",
                                      m_szName));
        return false;
    default:
        break;
    }
    if (!m_fn_bIsModeValid())
    {
        VZ_REPORT(g_szModeCondition, Basic_fnFormat("Memory error: Block %s.%s", m_szName,
                                                    "Error in memory block type: Memory overwritten ?"));
        return true;
    }
    // A bad begin guard stops the walk: the links behind it may be overwritten too.
    for (Mem_CHeader* poHeader = m_p_oFirstAllocatedBlock; poHeader; poHeader = poHeader->m_poNext)
    {
        // An alignment below 0 is never stored by an allocation, so it shows damage even where
        // both guards hold.
        if (!fnGuardsHold(poHeader) || poHeader->m_iAlignment < 0)
        {
            VZ_REPORT("0", "A memory block has been overwritten.");
            return true;
        }
    }
    for (Mem_CHeader* poHeader = m_p_oFirstFreeBlock; poHeader; poHeader = poHeader->m_poNext)
    {
        if (!fnGuardsHold(poHeader))
        {
            VZ_REPORT("0", "A memory block has been overwritten.");
            return true;
        }
    }
    return false;
}

void Mem_CBlock::m_fn_vCheckContiguity()
{
    if (m_eRoute != ERoute_Area || m_p_vDataBlockAddress == nullptr)
        return;
    Mem_CHeader* poPrevious = nullptr;
    // Walks the area by address from its first byte, whereas m_fn_bHasMemoryBeenOverwritten
    // follows the two lists. Each range must point back to the one before and start where that one
    // ends, so no gap or overlap passes.
    Mem_CHeader* poCurrent = static_cast<Mem_CHeader*>(m_p_vDataBlockAddress);
    while (true)
    {
        if (!MEM_CHECK(poCurrent->m_poPrevContiguous == poPrevious && fnGuardsHold(poCurrent) &&
                           poCurrent->m_iSize >= 0 && poCurrent->m_fn_pGetEndBlockAddress() <= m_p_ui8AreaEnd,
                       "p_oCurrentBlock->m_p_oPrevContiguous==p_oPreviousBlock",
                       "Error in memory contiguous parameters"))
            return;
        Mem_CHeader* poNext = poCurrent->m_poNextContiguous;
        if (poNext == nullptr)
            break;
        // The next header is compared with the computed end before it is read, so a damaged link
        // is not followed.
        if (!MEM_CHECK(reinterpret_cast<std::uint8_t*>(poNext) == poCurrent->m_fn_pGetEndBlockAddress(),
                       "p_oCurrentBlock->m_p_oNextContiguous==p_oCurrentBlock->m_fn_iGetEndBlockAddress()",
                       "Error in memory contiguous parameters"))
            return;
        poPrevious = poCurrent;
        poCurrent = poNext;
    }
    MEM_CHECK(poCurrent->m_fn_pGetEndBlockAddress() == m_p_ui8AreaEnd,
              "p_oCurrentBlock->m_fn_iGetEndBlockAddress()==iEndAddress", "Error in memory contiguous parameters.");
}

int Mem_CBlock::m_fn_iGetUsedMemory() const
{
    // Counts the sizes of the ranges, which may exceed what was asked for, and leaves out their
    // headers. Blocks on the other routes give 0.
    int iUsed = 0;
    if (m_eRoute == ERoute_Area)
        for (const Mem_CHeader* poHeader = m_p_oFirstAllocatedBlock; poHeader; poHeader = poHeader->m_poNext)
            iUsed += poHeader->m_iSize;
    return iUsed;
}

int Mem_CBlock::m_fn_iGetNumAllocations() const
{
    int iCount = 0;
    if (m_eRoute == ERoute_Area)
        for (const Mem_CHeader* poHeader = m_p_oFirstAllocatedBlock; poHeader; poHeader = poHeader->m_poNext)
            ++iCount;
    return iCount;
}

int Mem_CBlock::m_fn_iGetFreeMemory() const
{
    // Each free range counts with its header, so an untouched area with 928 bytes for data and a
    // header of 64 gives 992. A single allocation of that total would not fit.
    int iFree = 0;
    if (m_eRoute == ERoute_Area)
        for (const Mem_CHeader* poHeader = m_p_oFirstFreeBlock; poHeader; poHeader = poHeader->m_poNext)
            iFree += poHeader->m_iSize + MEM_HEADER_SIZE;
    return iFree;
}

void Mem_CBlock::s_fn_vUnlink(Mem_CHeader* _poHeader, Mem_CHeader** _ppoFirst, Mem_CHeader** _ppoLast)
{
    // A missing neighbour means the header is at that end of the list, so the list's own first or
    // last pointer is moved instead. The links between neighbours by address are left alone.
    if (_poHeader->m_poPrev)
        _poHeader->m_poPrev->m_poNext = _poHeader->m_poNext;
    else
        *_ppoFirst = _poHeader->m_poNext;
    if (_poHeader->m_poNext)
        _poHeader->m_poNext->m_poPrev = _poHeader->m_poPrev;
    else
        *_ppoLast = _poHeader->m_poPrev;
    _poHeader->m_poNext = nullptr;
    _poHeader->m_poPrev = nullptr;
}

void Mem_CBlock::s_fn_vAppend(Mem_CHeader* _poHeader, Mem_CHeader** _ppoFirst, Mem_CHeader** _ppoLast)
{
    _poHeader->m_poNext = nullptr;
    _poHeader->m_poPrev = *_ppoLast;
    if (*_ppoLast)
        (*_ppoLast)->m_poNext = _poHeader;
    else
        *_ppoFirst = _poHeader;
    *_ppoLast = _poHeader;
}

void Mem_CBlock::s_fn_vReplace(Mem_CHeader* _poOld, Mem_CHeader* _poNew, Mem_CHeader** _ppoFirst,
                               Mem_CHeader** _ppoLast)
{
    // The old header keeps its stale list links; a caller that goes on using it has to link it
    // again, as m_fn_pAllocInArea does by appending it.
    _poNew->m_poPrev = _poOld->m_poPrev;
    _poNew->m_poNext = _poOld->m_poNext;
    if (_poNew->m_poPrev)
        _poNew->m_poPrev->m_poNext = _poNew;
    else
        *_ppoFirst = _poNew;
    if (_poNew->m_poNext)
        _poNew->m_poNext->m_poPrev = _poNew;
    else
        *_ppoLast = _poNew;
}

// Being noexcept matters: a new expression tests the result of such an operator and skips the
// constructor when it is null.
void* operator new(std::size_t _uiSize, Mem_CBlock* _poBlock) noexcept
{
    if (!MEM_CHECK(_poBlock != nullptr, "_poBlock!=NULL", "Memory error:Bad parameter."))
        return nullptr;
    // The size is tested before the cast to int, which could otherwise turn a huge request into a
    // small or negative one.
    if (!MEM_CHECK(_uiSize <= static_cast<std::size_t>(INT_MAX), "_iSize<=INT_MAX",
                   "Memory Error: Trying to allocate more than a block can hold."))
        return nullptr;
    return _poBlock->m_fn_pAlloc(static_cast<int>(_uiSize));
}

void* operator new[](std::size_t _uiSize, Mem_CBlock* _poBlock) noexcept
{
    return operator new(_uiSize, _poBlock);
}

// The language calls this form by itself only when a constructor throws during the matching new.
// Called directly, it returns the memory without running a destructor.
void operator delete(void* _p_vAddress, Mem_CBlock* _poBlock) noexcept
{
    if (MEM_CHECK(_poBlock != nullptr, "_poBlock!=NULL", "Memory error:Bad parameter."))
        _poBlock->m_fn_vFree(_p_vAddress);
}

void operator delete[](void* _p_vAddress, Mem_CBlock* _poBlock) noexcept
{
    operator delete(_p_vAddress, _poBlock);
}
