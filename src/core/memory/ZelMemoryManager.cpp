// The allocation tracker: records in a hash of 1024 buckets, guard padding, fill patterns,
// validation and the memory report.
#include "core/memory/ZelMemoryManager.h"

#include "core/memory/MemoryLogSink.h"
#include "platform/Debug.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Indexed by the allocation type in ZelMemoryManager_fnAllocTypeName, so the order of the texts
// must follow the values of the enum.
const char* const g_aszAllocTypeNames[ZelMemoryManager_eAllocType_Count] = {
    "Unknown", "new", "new[]", "malloc", "calloc", "realloc", "delete", "delete[]", "free",
};

// Bits that are combined in m_uiFlags, so a new flag needs the next free bit, 4.
enum ERecordFlag
{
    ERecordFlag_BreakOnDealloc = 1,
    ERecordFlag_BreakOnRealloc = 2,
};

// Describes one real block, laid out as front padding, data, back padding. The caller only sees
// the data address. With 4 padding words, a request for 10 bytes takes 16 + 10 + 16 = 42 bytes and
// the reported address is the actual one plus 16. Records come from malloc and go back with free,
// so the members must stay plain data without constructors or destructors.
struct SAllocRecord
{
    std::uint32_t m_uiAllocNumber;
    std::size_t m_uiActualSize;
    std::uint32_t m_uiReportedSize;
    std::uint8_t* m_p_ui8ActualAddress;
    std::uint8_t* m_p_ui8ReportedAddress;
    char m_szSourceFile[256];
    std::uint16_t m_uiSourceLine;
    // Counted in words of 4 bytes on each side. It is kept for each record because the global
    // setting may change while the block is alive.
    std::uint16_t m_uiPaddingSize;
    std::uint32_t m_uiFlags;
    int m_eAllocType;
    std::uint32_t m_uiFillPattern;
    // Links the record into its bucket while the allocation is live, and into the list of spare
    // records afterwards. m_poPrev is used in the buckets only.
    SAllocRecord* m_poNext;
    SAllocRecord* m_poPrev;
};

struct STrackerState
{
    ZelMemoryManager_SStatistics m_oStats;
    SAllocRecord* m_apoBuckets[ZELMEMORY_NUM_BUCKETS];
    // Records of freed allocations, kept for reuse by the next allocations.
    SAllocRecord* m_poSpareRecords;
    std::vector<std::uint32_t> m_oMarkers;
};

STrackerState* g_poState = nullptr;
// Stands outside the state, so the numbers go on rising when the state is deleted and made again.
std::uint32_t g_uiAllocCounter = 0;
// True from ZelMemoryManager_fnDestroy until the next ZelMemoryManager_fnCreate. In that time
// g_poState can still exist, so a non-null state alone does not mean that tracking is on.
bool g_bReleased = false;
bool g_bLiveAtRelease = false;
// Negative means that no number is being waited for.
int g_iBreakOnAllocation = -1;
int g_iPaddingSize = ZELMEMORY_DEFAULT_PADDING;
bool g_bLogAlways = false;
bool g_bParanoid = false;
CMemoryLogSink* g_poSink = nullptr;

void fnLine(const char* _szFormat, ...) __attribute__((format(printf, 1, 2)));
void fnLine(const char* _szFormat, ...)
{
    // Without a sink the tracker's messages are dropped.
    if (g_poSink == nullptr)
        return;
    char szText[1024];
    va_list args;
    va_start(args, _szFormat);
    std::vsnprintf(szText, sizeof szText, _szFormat, args);
    va_end(args);
    // The finished text goes in as an argument, because a percent sign in it, for example from a
    // file name, must not be read as a format again.
    g_poSink->m_fn_vLinePrintf("%s", szText);
}

// An error of the tracker: reported, then the program stops in the debugger when there is one.
void fnError(const char* _szText)
{
    fnLine("%s", _szText);
    Plat_fnDebugBreak();
}

std::string fnAddressText(const void* _p_vAddress)
{
    char szText[32];
    // Pads to eight hex digits: 0x1234 becomes 0x00001234. Longer addresses are written in full.
    std::snprintf(szText, sizeof szText, "0x%08" PRIxPTR, reinterpret_cast<std::uintptr_t>(_p_vAddress));
    return szText;
}

// Returns a pointer into the text it was given, after the last separator of either kind, so the
// result lives only as long as that text. A path that ends in a separator gives an empty name.
const char* fnFileWithoutFolders(const char* _szFile)
{
    if (_szFile == nullptr)
        return "";
    const char* szName = _szFile;
    for (const char* p = _szFile; *p; ++p)
        if (*p == '\\' || *p == '/')
            szName = p + 1;
    return szName;
}

std::string fnRecordSource(const SAllocRecord* _poRecord)
{
    return ZelMemoryManager_fnSourceText(_poRecord->m_szSourceFile, _poRecord->m_uiSourceLine);
}

int fnBucket(const void* _p_vAddress)
{
    // The low four bits are dropped because they vary little between aligned addresses. The mask
    // replaces a modulo and needs a number of buckets that is a power of two. With 1024 buckets,
    // address 0x12340 becomes 0x1234 and then bucket 0x234, which is 564.
    return static_cast<int>((reinterpret_cast<std::uintptr_t>(_p_vAddress) >> 4) & (ZELMEMORY_NUM_BUCKETS - 1));
}

// Finds a record only by the exact address given to the caller; a pointer into the middle of the
// data is not found. It also searches a state kept after the release, which the release paths rely
// on.
SAllocRecord* fnFindRecord(const void* _p_vAddress)
{
    if (g_poState == nullptr || _p_vAddress == nullptr)
        return nullptr;
    for (SAllocRecord* poRecord = g_poState->m_apoBuckets[fnBucket(_p_vAddress)]; poRecord; poRecord = poRecord->m_poNext)
        if (poRecord->m_p_ui8ReportedAddress == _p_vAddress)
            return poRecord;
    return nullptr;
}

void fnLinkRecord(SAllocRecord* _poRecord)
{
    // The bucket comes from the reported address, so that address must be set before linking and
    // must not change while the record is linked.
    SAllocRecord** ppoHead = &g_poState->m_apoBuckets[fnBucket(_poRecord->m_p_ui8ReportedAddress)];
    _poRecord->m_poPrev = nullptr;
    _poRecord->m_poNext = *ppoHead;
    if (*ppoHead)
        (*ppoHead)->m_poPrev = _poRecord;
    *ppoHead = _poRecord;
}

void fnUnlinkRecord(SAllocRecord* _poRecord)
{
    if (_poRecord->m_poPrev)
        _poRecord->m_poPrev->m_poNext = _poRecord->m_poNext;
    else
        g_poState->m_apoBuckets[fnBucket(_poRecord->m_p_ui8ReportedAddress)] = _poRecord->m_poNext;
    if (_poRecord->m_poNext)
        _poRecord->m_poNext->m_poPrev = _poRecord->m_poPrev;
    _poRecord->m_poNext = nullptr;
    _poRecord->m_poPrev = nullptr;
}

std::uint32_t fnReadWord(const std::uint8_t* _p_ui8Address)
{
    // Copied with memcpy because the back padding starts right after the data and so may not be
    // aligned for a 32-bit read.
    std::uint32_t uiWord = 0;
    std::memcpy(&uiWord, _p_ui8Address, sizeof uiWord);
    return uiWord;
}

std::uint8_t fnPatternByte(std::uint32_t _uiPattern, std::size_t _uiIndex)
{
    // Takes the lowest byte first. For a pattern of 0x44332211, index 0 gives 0x11 and index 5
    // gives 0x22.
    return static_cast<std::uint8_t>(_uiPattern >> (8 * (_uiIndex % 4)));
}

void fnFillPadding(SAllocRecord* _poRecord)
{
    const std::size_t uiPadBytes = static_cast<std::size_t>(_poRecord->m_uiPaddingSize) * 4;
    // Depends on the reported address and size, so both must be set in the record before the
    // padding is written.
    std::uint8_t* p_ui8Back = _poRecord->m_p_ui8ReportedAddress + _poRecord->m_uiReportedSize;
    for (std::size_t i = 0; i < uiPadBytes; i += 4)
    {
        std::memcpy(_poRecord->m_p_ui8ActualAddress + i, &ZELMEMORY_PADDING_PATTERN, 4);
        std::memcpy(p_ui8Back + i, &ZELMEMORY_PADDING_PATTERN, 4);
    }
}

void fnFillData(SAllocRecord* _poRecord, std::size_t _uiFrom)
{
    // The index counts from the start of the data, so a fill that starts in the middle continues
    // the pattern. Nothing is written when _uiFrom is at or past the end, as after shrinking.
    for (std::size_t i = _uiFrom; i < _poRecord->m_uiReportedSize; ++i)
        _poRecord->m_p_ui8ReportedAddress[i] = fnPatternByte(_poRecord->m_uiFillPattern, i);
}

// Reports each padding word index where the word in front or behind the data changed.
void fnValidateRecord(SAllocRecord* _poRecord)
{
    const std::uint8_t* p_ui8Back = _poRecord->m_p_ui8ReportedAddress + _poRecord->m_uiReportedSize;
    for (std::size_t i = 0; i < _poRecord->m_uiPaddingSize; ++i)
    {
        if (fnReadWord(_poRecord->m_p_ui8ActualAddress + 4 * i) != ZELMEMORY_PADDING_PATTERN ||
            fnReadWord(p_ui8Back + 4 * i) != ZELMEMORY_PADDING_PATTERN)
        {
            fnLine("Bounds Violation Detected: %-40s %8s(%s)", fnRecordSource(_poRecord).c_str(),
                   ZelMemoryManager_fnAllocTypeName(_poRecord->m_eAllocType),
                   fnAddressText(_poRecord->m_p_ui8ReportedAddress).c_str());
            // Counts once for each word index, even if the front and the back word are both
            // changed. The padding is not restored, so a later validation of the same record
            // counts the damage again.
            ++g_poState->m_oStats.m_uiBoundsViolations;
        }
    }
}

// To be called after the current counters were raised. Each peak is kept on its own, so the three
// may come from different moments.
void fnUpdatePeaks()
{
    ZelMemoryManager_SStatistics& roStats = g_poState->m_oStats;
    if (roStats.m_uiReportedBytes > roStats.m_uiPeakReportedBytes)
        roStats.m_uiPeakReportedBytes = roStats.m_uiReportedBytes;
    if (roStats.m_uiAllocations > roStats.m_uiPeakAllocations)
        roStats.m_uiPeakAllocations = roStats.m_uiAllocations;
    if (roStats.m_uiOverheadBytes > roStats.m_uiPeakOverheadBytes)
        roStats.m_uiPeakOverheadBytes = roStats.m_uiOverheadBytes;
}

// Both callers get here with no live allocation counted. The state and the spare records are freed
// together, and g_poState is null afterwards.
void fnDeleteState()
{
    // The head is taken by reference, so each bucket is emptied in place.
    for (SAllocRecord*& rpoHead : g_poState->m_apoBuckets)
        while (rpoHead)
        {
            SAllocRecord* poNext = rpoHead->m_poNext;
            std::free(rpoHead->m_p_ui8ActualAddress);
            std::free(rpoHead);
            rpoHead = poNext;
        }
    while (g_poState->m_poSpareRecords)
    {
        SAllocRecord* poNext = g_poState->m_poSpareRecords->m_poNext;
        std::free(g_poState->m_poSpareRecords);
        g_poState->m_poSpareRecords = poNext;
    }
    delete g_poState;
    g_poState = nullptr;
}

// A record of a released tracker is given back: its real block is freed, and the state goes
// with its last record.
void fnForgetReleasedRecord(SAllocRecord* _poRecord)
{
    fnUnlinkRecord(_poRecord);
    std::free(_poRecord->m_p_ui8ActualAddress);
    std::free(_poRecord);
    // After this line g_poState may be null and the record is gone, so callers must have read what
    // they need before.
    if (--g_poState->m_oStats.m_uiAllocations == 0)
        fnDeleteState();
}

// After the release, new memory comes straight from malloc, with no padding and no record.
void* fnAllocateAfterRelease(const char* _szFile, int _iLine, std::size_t _uiSize, int _eAllocType,
                             void* _p_vRealloc)
{
    fnLine("The Memory Manager has already been released from memory, however an allocation was requested");
    fnLine("\t%-40s", ZelMemoryManager_fnSourceText(_szFile, _iLine).c_str());
    if (_eAllocType != ZelMemoryManager_eAllocType_Realloc || _p_vRealloc == nullptr)
        return std::malloc(_uiSize);
    SAllocRecord* poRecord = fnFindRecord(_p_vRealloc);
    // A block without a record has no padding in front, so its address can go to realloc directly.
    if (poRecord == nullptr)
        return std::realloc(_p_vRealloc, _uiSize);
    // The reported address of a tracked block lies behind the front padding and is not one that
    // malloc returned, so realloc cannot take it. The data is copied to a plain block instead. If
    // that fails, the old block and its record stay valid.
    void* p_vNew = std::malloc(_uiSize);
    if (p_vNew == nullptr)
        return nullptr;
    // Copies the smaller of the two sizes: from 100 to 60 bytes it copies 60, from 60 to 100 also
    // 60.
    std::memcpy(p_vNew, poRecord->m_p_ui8ReportedAddress, std::min<std::size_t>(_uiSize, poRecord->m_uiReportedSize));
    fnForgetReleasedRecord(poRecord);
    return p_vNew;
}

void* fnReallocateTracked(SAllocRecord* _poRecord, std::size_t _uiSize)
{
    // Only memory of the malloc family may be reallocated. A mismatch is reported, and when
    // fnError returns the reallocation goes on.
    if (_poRecord->m_eAllocType != ZelMemoryManager_eAllocType_Malloc &&
        _poRecord->m_eAllocType != ZelMemoryManager_eAllocType_Calloc &&
        _poRecord->m_eAllocType != ZelMemoryManager_eAllocType_Realloc)
        fnError("allocation / reallocation mismatch");
    if (_poRecord->m_uiFlags & ERecordFlag_BreakOnRealloc)
        fnError("Breakpoint on reallocation of a marked address");

    // Uses the padding the block was made with, not the current setting. realloc keeps the bytes
    // at their offsets, so the data is found again only behind a front padding of the same size.
    const std::size_t uiPadBytes = static_cast<std::size_t>(_poRecord->m_uiPaddingSize) * 4;
    std::uint8_t* p_ui8Actual = static_cast<std::uint8_t*>(std::realloc(_poRecord->m_p_ui8ActualAddress, _uiSize + 2 * uiPadBytes));
    // A failed realloc leaves the old block alone, and the record has not been changed yet, so the
    // allocation stays tracked as before.
    if (p_ui8Actual == nullptr)
    {
        fnLine("Reallocation failed !");
        return nullptr;
    }
    ZelMemoryManager_SStatistics& roStats = g_poState->m_oStats;
    // Saved before the record is overwritten; the fill and the statistics below need it.
    const std::uint32_t uiOldSize = _poRecord->m_uiReportedSize;
    const std::uint32_t uiNewSize = static_cast<std::uint32_t>(_uiSize);
    // Must happen while the record still holds the old address, because the bucket is worked out
    // from it. Linking follows once the new address is set.
    fnUnlinkRecord(_poRecord);
    _poRecord->m_p_ui8ActualAddress = p_ui8Actual;
    _poRecord->m_p_ui8ReportedAddress = p_ui8Actual + uiPadBytes;
    _poRecord->m_uiActualSize = _uiSize + 2 * uiPadBytes;
    _poRecord->m_uiReportedSize = uiNewSize;
    _poRecord->m_eAllocType = ZelMemoryManager_eAllocType_Realloc;
    // A reallocation gets a new number, while the source file and line stay those of the first
    // allocation.
    _poRecord->m_uiAllocNumber = ++g_uiAllocCounter;
    fnLinkRecord(_poRecord);
    fnFillPadding(_poRecord);
    // Fills only the bytes that were added: growing from 100 to 160 writes bytes 100 to 159. These
    // held the old back padding or nothing defined. A block from calloc keeps its pattern 0.
    fnFillData(_poRecord, uiOldSize);

    ++roStats.m_uiTotalAllocations;
    if (uiNewSize > uiOldSize)
        roStats.m_uiTotalReportedBytes += uiNewSize - uiOldSize;
    // When the block shrinks, the 32-bit difference wraps and adding it takes the bytes off: 100
    // to 60 adds 2^32 - 40. This needs a counter that is 32 bits wide as well.
    roStats.m_uiReportedBytes += uiNewSize - uiOldSize;
    fnUpdatePeaks();
    return _poRecord->m_p_ui8ReportedAddress;
}

// One line per live allocation, each attributed to the allocating source.
void fnWriteLeaks(CMemoryLogSink* _poSink)
{
    _poSink->m_fn_vLine("");
    int iLine = 0;
    for (SAllocRecord* poHead : g_poState->m_apoBuckets)
        for (SAllocRecord* poRecord = poHead; poRecord; poRecord = poRecord->m_poNext)
        {
            // Tested before a line is written, so the closing text appears only if at least one
            // more leak follows.
            if (iLine == ZELMEMORY_MAX_LEAK_LINES)
            {
                _poSink->m_fn_vLine("More leaks to come...");
                return;
            }
            ++iLine;
            // Set anew for each leak, because a location is held for one line only.
            _poSink->m_fn_vSetLocation(poRecord->m_szSourceFile, poRecord->m_uiSourceLine);
            _poSink->m_fn_vLinePrintf("#%04d id(%06u) type(%7s) size(%s)", iLine, poRecord->m_uiAllocNumber,
                                      ZelMemoryManager_fnAllocTypeName(poRecord->m_eAllocType),
                                      ZelMemoryManager_fnMemorySizeText(poRecord->m_uiReportedSize, false).c_str());
        }
}

} // namespace

// The sink is not owned: it must outlive its use here or be replaced with null, which silences the
// tracker.
void ZelMemoryManager_fnSetLogSink(CMemoryLogSink* _poSink)
{
    g_poSink = _poSink;
}

void ZelMemoryManager_fnCreate()
{
    // A state kept for allocations live at release is taken up again with them.
    if (g_poState == nullptr)
        g_poState = new STrackerState{};
    // Turns tracking on again after a release. An allocation does not do this by itself, since it
    // takes the released path before it gets here.
    g_bReleased = false;
    g_bLiveAtRelease = false;
}

void ZelMemoryManager_fnDestroy()
{
    if (g_poState == nullptr)
        return;
    g_bReleased = true;
    // The state is kept while allocations are live, because their records are needed later to find
    // the real block behind a reported address. It then goes with the last record.
    g_bLiveAtRelease = g_poState->m_oStats.m_uiAllocations != 0;
    if (!g_bLiveAtRelease)
        fnDeleteState();
}

const ZelMemoryManager_SStatistics* ZelMemoryManager_fnGetStatistics()
{
    // The pointer leads into the state and is valid only until that is deleted.
    return g_poState && !g_bReleased ? &g_poState->m_oStats : nullptr;
}

int ZelMemoryManager_fnGetNumMarkers()
{
    return g_poState && !g_bReleased ? static_cast<int>(g_poState->m_oMarkers.size()) : 0;
}

void* ZelMemoryManager_fnAllocate(const char* _szFile, int _iLine, std::size_t _uiSize, int _eAllocType,
                                  void* _p_vRealloc)
{
    // A request for nothing still gets one byte, so it has an address of its own and a size above
    // zero.
    if (_uiSize == 0)
        _uiSize = 1;
    // Has to be tested before ZelMemoryManager_fnCreate, which would clear the flag and start
    // tracking again.
    if (g_bReleased)
        return fnAllocateAfterRelease(_szFile, _iLine, _uiSize, _eAllocType, _p_vRealloc);
    ZelMemoryManager_fnCreate();
    if (g_bParanoid)
        ZelMemoryManager_fnValidateAllAllocations();
    if (_eAllocType <= ZelMemoryManager_eAllocType_Unknown || _eAllocType >= ZelMemoryManager_eAllocType_Count)
        fnError("Allocation made from a source not set up to use memory tracking. Include the memory manager header "
                "within the source to elimate this error");

    // A tracked block is resized with its record. A null pointer has no record and goes on below
    // as a new allocation, which is what realloc does with null.
    if (_eAllocType == ZelMemoryManager_eAllocType_Realloc)
        if (SAllocRecord* poRecord = fnFindRecord(_p_vRealloc))
            return fnReallocateTracked(poRecord, _uiSize);

    SAllocRecord* poRecord = g_poState->m_poSpareRecords;
    if (poRecord)
        g_poState->m_poSpareRecords = poRecord->m_poNext;
    else
        poRecord = static_cast<SAllocRecord*>(std::malloc(sizeof(SAllocRecord)));
    if (poRecord == nullptr)
    {
        fnLine("Could not allocate memory for memory tracking.  Out of memory.");
        return nullptr;
    }
    // Read once, so the block size, the reported address and the record all use the same value.
    const int iPadding = g_iPaddingSize;
    const std::size_t uiPadBytes = static_cast<std::size_t>(iPadding) * 4;
    std::uint8_t* p_ui8Actual = static_cast<std::uint8_t*>(std::malloc(_uiSize + 2 * uiPadBytes));
    if (p_ui8Actual == nullptr)
    {
        fnLine("Allocation failed !");
        fnLine("Request for allocation failed.  Out of memory.");
        // The record is neither linked nor counted yet, so putting it on the spare list is all the
        // clean-up needed.
        poRecord->m_poNext = g_poState->m_poSpareRecords;
        g_poState->m_poSpareRecords = poRecord;
        return nullptr;
    }

    *poRecord = SAllocRecord{};
    // The number is taken only after both allocations succeeded, so failed requests use none up.
    // Clearing the record above removed the flags and links of an earlier use.
    poRecord->m_uiAllocNumber = ++g_uiAllocCounter;
    poRecord->m_uiActualSize = _uiSize + 2 * uiPadBytes;
    poRecord->m_uiReportedSize = static_cast<std::uint32_t>(_uiSize);
    poRecord->m_p_ui8ActualAddress = p_ui8Actual;
    poRecord->m_p_ui8ReportedAddress = p_ui8Actual + uiPadBytes;
    std::snprintf(poRecord->m_szSourceFile, sizeof poRecord->m_szSourceFile, "%s", fnFileWithoutFolders(_szFile));
    poRecord->m_uiSourceLine = static_cast<std::uint16_t>(_iLine);
    poRecord->m_uiPaddingSize = static_cast<std::uint16_t>(iPadding);
    poRecord->m_eAllocType = _eAllocType;
    // Memory from calloc must read as zero, and the pattern 0 makes fnFillData do that. Keeping it
    // in the record lets the deallocation compare with the right value.
    poRecord->m_uiFillPattern = _eAllocType == ZelMemoryManager_eAllocType_Calloc ? 0 : ZELMEMORY_FILL_PATTERN;
    fnFillPadding(poRecord);
    fnFillData(poRecord, 0);
    fnLinkRecord(poRecord);

    ZelMemoryManager_SStatistics& roStats = g_poState->m_oStats;
    ++roStats.m_uiTotalAllocations;
    roStats.m_uiTotalReportedBytes += poRecord->m_uiReportedSize;
    roStats.m_uiReportedBytes += poRecord->m_uiReportedSize;
    ++roStats.m_uiAllocations;
    // Both sides count: 4 padding words give 32 bytes. The size of the record itself is not
    // included.
    roStats.m_uiOverheadBytes += static_cast<std::uint32_t>(2 * uiPadBytes);
    roStats.m_uiAccumulatedOverheadBytes += static_cast<std::uint32_t>(2 * uiPadBytes);
    fnUpdatePeaks();

    if (g_bLogAlways)
        fnLine("Memory Allocation        : %-40s %8s(%s) : %s", fnRecordSource(poRecord).c_str(),
               ZelMemoryManager_fnAllocTypeName(_eAllocType), fnAddressText(poRecord->m_p_ui8ReportedAddress).c_str(),
               ZelMemoryManager_fnMemorySizeText(poRecord->m_uiReportedSize, false).c_str());
    // Comes last, so the record is linked and counted when the debugger stops.
    if (g_iBreakOnAllocation >= 0 && poRecord->m_uiAllocNumber == static_cast<std::uint32_t>(g_iBreakOnAllocation))
        fnError("Breakpoint on the requested allocation number");
    return poRecord->m_p_ui8ReportedAddress;
}

bool ZelMemoryManager_fnDeallocate(void* _p_vAddress, int)
{
    if (g_bReleased)
    {
        // An allocation from before the release still has its padding, so the real block is freed
        // through the record and not through the reported address.
        if (SAllocRecord* poRecord = fnFindRecord(_p_vAddress))
        {
            fnForgetReleasedRecord(poRecord);
            return true;
        }
        // An address without a record goes to free as it is, so it must come from the malloc
        // family; null does nothing.
        std::free(_p_vAddress);
        if (g_bLiveAtRelease)
            fnLine("The Memory Manager has already been released from memory, however a deallocation was requested");
        // False means that the address was not tracked. The memory has been freed all the same.
        return false;
    }
    SAllocRecord* poRecord = fnFindRecord(_p_vAddress);
    if (poRecord == nullptr)
    {
        std::free(_p_vAddress);
        return false;
    }
    if (poRecord->m_uiFlags & ERecordFlag_BreakOnDealloc)
        fnError("Breakpoint on deallocation of a marked address");

    fnUnlinkRecord(poRecord);
    // The padding and the data must be examined before the block is freed below.
    fnValidateRecord(poRecord);
    std::uint32_t uiWritten = 0;
    // Counts the bytes that differ from the fill. It is an estimate, since a byte written with the
    // same value as the pattern looks unused. If 30 of 100 bytes differ, 30 are added as written.
    for (std::size_t i = 0; i < poRecord->m_uiReportedSize; ++i)
        if (poRecord->m_p_ui8ReportedAddress[i] != fnPatternByte(poRecord->m_uiFillPattern, i))
            ++uiWritten;
    ZelMemoryManager_SStatistics& roStats = g_poState->m_oStats;
    roStats.m_uiTotalWrittenBytes += uiWritten;
    if (g_bLogAlways && uiWritten < poRecord->m_uiReportedSize)
        fnLine("Unused Memory Detected   : %-40s %8s(%s) : %s", fnRecordSource(poRecord).c_str(),
               ZelMemoryManager_fnAllocTypeName(poRecord->m_eAllocType),
               fnAddressText(poRecord->m_p_ui8ReportedAddress).c_str(),
               ZelMemoryManager_fnMemorySizeText(poRecord->m_uiReportedSize, false).c_str());

    std::free(poRecord->m_p_ui8ActualAddress);
    --roStats.m_uiAllocations;
    roStats.m_uiReportedBytes -= poRecord->m_uiReportedSize;
    // Two sides of 4 bytes per word make 8, the same amount that the allocation added. The
    // record's own padding is used because the setting may have changed since.
    roStats.m_uiOverheadBytes -= static_cast<std::uint32_t>(8 * poRecord->m_uiPaddingSize);
    // The record goes to the spare list and is not freed, which spares a malloc at a later
    // allocation.
    poRecord->m_poNext = g_poState->m_poSpareRecords;
    g_poState->m_poSpareRecords = poRecord;
    // Checks the remaining blocks too; the allocation does the same at its start. Each such pass
    // visits every live record, so the cost grows with their number.
    if (g_bParanoid)
        ZelMemoryManager_fnValidateAllAllocations();
    return true;
}

void ZelMemoryManager_fnValidateAllAllocations()
{
    if (g_poState == nullptr || g_bReleased)
        return;
    for (SAllocRecord* poHead : g_poState->m_apoBuckets)
        for (SAllocRecord* poRecord = poHead; poRecord; poRecord = poRecord->m_poNext)
            fnValidateRecord(poRecord);
}

void ZelMemoryManager_fnBeginMarker(bool _bSkip, bool _bKeep)
{
    // The marker is the last number given out. A marker of 41 separates the allocations up to 41
    // from those that follow.
    if (!_bSkip && !_bKeep && g_poState && !g_bReleased)
        g_poState->m_oMarkers.push_back(g_uiAllocCounter);
}

// Reads the state without changing it. Whatever is live at the time of the call is listed as a
// leak, so the report should come after the program has freed its memory.
void ZelMemoryManager_fnWriteReport(CMemoryLogSink* _poSink)
{
    if (g_poState == nullptr || g_bReleased || _poSink == nullptr)
        return;
    const ZelMemoryManager_SStatistics& roStats = g_poState->m_oStats;
    const auto fnCount = [](std::uint32_t _uiValue) { return ZelMemoryManager_fnInsertCommas(_uiValue); };
    const auto fnSize = [](std::uint32_t _uiValue) { return ZelMemoryManager_fnMemorySizeText(_uiValue, false); };

    const std::time_t iNow = std::time(nullptr);
    std::tm oNow{};
    localtime_r(&iNow, &oNow);
    _poSink->m_fn_vHeadingPrintf("Memory report : %02d/%02d/%04d %02d:%02d:%02d", oNow.tm_mon + 1, oNow.tm_mday,
                                 oNow.tm_year + 1900, oNow.tm_hour, oNow.tm_min, oNow.tm_sec);

    _poSink->m_fn_vHeadingPrintf("Total memory usage");
    _poSink->m_fn_vLinePrintf("Total Number of Dynamic Allocations...........: %10s",
                              fnCount(roStats.m_uiTotalAllocations).c_str());
    _poSink->m_fn_vLinePrintf("Reported Memory usage to the Application......: %s",
                              fnSize(roStats.m_uiTotalReportedBytes).c_str());
    _poSink->m_fn_vLinePrintf("Actual Memory use by the Application..........: %s",
                              fnSize(roStats.m_uiTotalReportedBytes + roStats.m_uiAccumulatedOverheadBytes).c_str());
    _poSink->m_fn_vLinePrintf("Memory Tracking Overhead......................: %s",
                              fnSize(roStats.m_uiAccumulatedOverheadBytes).c_str());

    _poSink->m_fn_vHeadingPrintf("Peak memory usage");
    _poSink->m_fn_vLinePrintf("Peak Number of Dynamic Allocations............: %10s",
                              fnCount(roStats.m_uiPeakAllocations).c_str());
    _poSink->m_fn_vLinePrintf("Peak Reported Memory usage to the application.: %s",
                              fnSize(roStats.m_uiPeakReportedBytes).c_str());
    // Adds two peaks that may come from different moments, so the sum can be higher than the real
    // use ever was.
    _poSink->m_fn_vLinePrintf("Peak Actual Memory use by the Application.....: %s",
                              fnSize(roStats.m_uiPeakReportedBytes + roStats.m_uiPeakOverheadBytes).c_str());
    _poSink->m_fn_vLinePrintf("Peak Memory Tracking Overhead.................: %s",
                              fnSize(roStats.m_uiPeakOverheadBytes).c_str());

    _poSink->m_fn_vHeadingPrintf("Unused memory");
    // Avoids a division by zero when nothing was allocated.
    const double dTotal = roStats.m_uiTotalReportedBytes != 0 ? static_cast<double>(roStats.m_uiTotalReportedBytes) : 1.0;
    // Written bytes are added when a block is freed, so the bytes of a block that is still live
    // count as unused. With 1000 bytes in total and 750 written, 250 are unused and the report
    // shows 75.00 % used.
    const std::uint32_t uiUnused = roStats.m_uiTotalReportedBytes - roStats.m_uiTotalWrittenBytes;
    const double dUnused = static_cast<double>(uiUnused) / dTotal;
    _poSink->m_fn_vLinePrintf("Percentage of Allocated Memory Actually Used..: %10.2f %%", (1.0 - dUnused) * 100.0);
    _poSink->m_fn_vLinePrintf("Percentage of Allocated Memory Not Used.......: %10.2f %%", dUnused * 100.0);
    _poSink->m_fn_vLinePrintf("Memory Allocated but not Actually Used........: %s", fnSize(uiUnused).c_str());

    _poSink->m_fn_vHeadingPrintf("Bounds violations");
    _poSink->m_fn_vLinePrintf("Number of Memory Bounds Violations............: %10s",
                              fnCount(roStats.m_uiBoundsViolations).c_str());

    // Summed from the records themselves, the same ones that fnWriteLeaks lists.
    std::uint32_t uiLeakedBytes = 0;
    for (SAllocRecord* poHead : g_poState->m_apoBuckets)
        for (SAllocRecord* poRecord = poHead; poRecord; poRecord = poRecord->m_poNext)
            uiLeakedBytes += poRecord->m_uiReportedSize;
    _poSink->m_fn_vHeadingPrintf("Memory leaks");
    _poSink->m_fn_vLinePrintf("Number of Memory Leaks........................: %10s",
                              fnCount(roStats.m_uiAllocations).c_str());
    _poSink->m_fn_vLinePrintf("Amount of Memory Un-Allocated.................: %s", fnSize(uiLeakedBytes).c_str());
    _poSink->m_fn_vLinePrintf("Percentage of Allocated Memory Un-Allocated...: %10.2f %%",
                              static_cast<double>(uiLeakedBytes) / dTotal * 100.0);

    if (roStats.m_uiAllocations != 0)
        fnWriteLeaks(_poSink);
    _poSink->m_fn_vHeadingPrintf("End of memory report");
}

void ZelMemoryManager_fnSetBreakOnAllocation(int _iAllocNumber)
{
    // Numbers start at 1, so zero and negative values are ignored and leave an earlier setting in
    // place.
    if (_iAllocNumber > 0)
        g_iBreakOnAllocation = _iAllocNumber;
}

void ZelMemoryManager_fnSetPaddingSize(int _iWords)
{
    // Values outside the range are ignored. The new size applies to later allocations; live blocks
    // keep the padding in their record.
    if (_iWords > 0 && _iWords <= ZELMEMORY_PARANOID_PADDING)
        g_iPaddingSize = _iWords;
}

void ZelMemoryManager_fnResetPaddingSize()
{
    g_iPaddingSize = ZELMEMORY_DEFAULT_PADDING;
}

void ZelMemoryManager_fnSetParanoidMode(bool _bParanoid)
{
    g_bParanoid = _bParanoid;
    // Switching the mode either way replaces a padding size and a log setting chosen before;
    // switching it off returns to the defaults, not to the earlier values.
    g_iPaddingSize = _bParanoid ? ZELMEMORY_PARANOID_PADDING : ZELMEMORY_DEFAULT_PADDING;
    g_bLogAlways = _bParanoid;
}

void ZelMemoryManager_fnSetLogAlways(bool _bLogAlways)
{
    g_bLogAlways = _bLogAlways;
}

void ZelMemoryManager_fnBreakOnDeallocation(void* _p_vAddress)
{
    // Marks only an address that is tracked now; others are ignored. The flag stays through a
    // reallocation and is cleared when the record is reused.
    if (SAllocRecord* poRecord = fnFindRecord(_p_vAddress))
        poRecord->m_uiFlags |= ERecordFlag_BreakOnDealloc;
}

void ZelMemoryManager_fnBreakOnReallocation(void* _p_vAddress)
{
    if (SAllocRecord* poRecord = fnFindRecord(_p_vAddress))
        poRecord->m_uiFlags |= ERecordFlag_BreakOnRealloc;
}

std::string ZelMemoryManager_fnSourceText(const char* _szFile, int _iLine)
{
    char szText[128];
    // "src/Game.cpp" and 42 give "Game.cpp(00042)". The text is cut at 127 characters.
    std::snprintf(szText, sizeof szText, "%s(%05d)", fnFileWithoutFolders(_szFile), _iLine);
    return szText;
}

std::string ZelMemoryManager_fnInsertCommas(std::uint32_t _uiValue)
{
    const std::string strDigits = std::to_string(_uiValue);
    std::string strText;
    for (std::size_t i = 0; i < strDigits.size(); ++i)
    {
        // A comma goes in where the digits still to come are a multiple of three. For 1234567 that
        // is before index 1 with 6 left and before index 4 with 3 left, giving 1,234,567.
        if (i != 0 && (strDigits.size() - i) % 3 == 0)
            strText += ',';
        strText += strDigits[i];
    }
    return strText;
}

// Both limits are exclusive: 1024 is written as "1,024 bytes", 1536 as "1,536 (   1.50K)", and
// exactly 1048576 still in K. The spaces after "bytes" make that ending as wide as the one in
// brackets, so padded columns line up.
std::string ZelMemoryManager_fnMemorySizeText(std::uint32_t _uiSize, bool _bPadded)
{
    const std::string strCount = ZelMemoryManager_fnInsertCommas(_uiSize);
    char szText[96];
    if (_uiSize > 1024 * 1024)
        std::snprintf(szText, sizeof szText, _bPadded ? "%10s (%7.2fM)" : "%s (%7.2fM)", strCount.c_str(),
                      static_cast<double>(_uiSize) / (1024.0 * 1024.0));
    else if (_uiSize > 1024)
        std::snprintf(szText, sizeof szText, _bPadded ? "%10s (%7.2fK)" : "%s (%7.2fK)", strCount.c_str(),
                      static_cast<double>(_uiSize) / 1024.0);
    else
        std::snprintf(szText, sizeof szText, _bPadded ? "%10s bytes     " : "%s bytes     ", strCount.c_str());
    return szText;
}

const char* ZelMemoryManager_fnAllocTypeName(int _eAllocType)
{
    // The callers pass the type as a plain int, so a value outside the table is caught here and
    // named like the unknown type.
    if (_eAllocType < 0 || _eAllocType >= ZelMemoryManager_eAllocType_Count)
        return g_aszAllocTypeNames[ZelMemoryManager_eAllocType_Unknown];
    return g_aszAllocTypeNames[_eAllocType];
}
