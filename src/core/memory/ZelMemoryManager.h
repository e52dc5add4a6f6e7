// The allocation tracker: records every allocation routed to it with its source, size and
// kind, surrounds the data with guard padding, checks the padding and the unused bytes when
// the allocation is given back, and writes a memory report of totals, peaks and leaks. Its
// messages go through the installed output sink; without one nothing is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CMemoryLogSink;

enum ZelMemoryManager_EAllocType
{
    ZelMemoryManager_eAllocType_Unknown = 0,
    ZelMemoryManager_eAllocType_New = 1,
    ZelMemoryManager_eAllocType_NewArray = 2,
    ZelMemoryManager_eAllocType_Malloc = 3,
    ZelMemoryManager_eAllocType_Calloc = 4,
    ZelMemoryManager_eAllocType_Realloc = 5,
    ZelMemoryManager_eAllocType_Delete = 6,
    ZelMemoryManager_eAllocType_DeleteArray = 7,
    ZelMemoryManager_eAllocType_Free = 8,
    ZelMemoryManager_eAllocType_Count = 9,
};

constexpr std::uint32_t ZELMEMORY_PADDING_PATTERN = 0xDEADC0DE;
constexpr std::uint32_t ZELMEMORY_FILL_PATTERN = 0xBAADC0DE;
constexpr int ZELMEMORY_DEFAULT_PADDING = 4;    // 32-bit words on each side of the data
constexpr int ZELMEMORY_PARANOID_PADDING = 1024;
constexpr int ZELMEMORY_NUM_BUCKETS = 1024;
constexpr int ZELMEMORY_MAX_LEAK_LINES = 524288;

// The tracker's totals, all 32-bit as the report prints them.
struct ZelMemoryManager_SStatistics
{
    std::uint32_t m_uiTotalAllocations;
    std::uint32_t m_uiTotalReportedBytes;
    std::uint32_t m_uiTotalWrittenBytes;
    std::uint32_t m_uiPeakReportedBytes;
    std::uint32_t m_uiPeakAllocations;
    std::uint32_t m_uiOverheadBytes;
    std::uint32_t m_uiPeakOverheadBytes;
    std::uint32_t m_uiAccumulatedOverheadBytes;
    std::uint32_t m_uiReportedBytes;
    std::uint32_t m_uiBoundsViolations;
    std::uint32_t m_uiAllocations;
};

// Where the tracker's messages go (null: nowhere). The sink stays the caller's.
void ZelMemoryManager_fnSetLogSink(CMemoryLogSink* _poSink);

// Serves an allocation of the given kind made at the given source, padded and filled. A
// reallocation (kind realloc) passes the address to resize. A size of 0 counts as 1.
void* ZelMemoryManager_fnAllocate(const char* _szFile, int _iLine, std::size_t _uiSize, int _eAllocType,
                                  void* _p_vRealloc);
// Gives an allocation back to the heap; true when the address was tracked.
bool ZelMemoryManager_fnDeallocate(void* _p_vAddress, int _eAllocType);
// Checks the padding of every live allocation; each damaged word index is reported.
void ZelMemoryManager_fnValidateAllAllocations();
// Writes the memory report to the sink; nothing when the tracker has no state.
void ZelMemoryManager_fnWriteReport(CMemoryLogSink* _poSink);
// Pushes a marker (the current allocation number) when both flags are false and the tracker
// has state.
void ZelMemoryManager_fnBeginMarker(bool _bSkip, bool _bKeep);

// The state is made by the first allocation request or here; destroying it makes later
// requests go to the C heap. Allocations still live when it is destroyed stay known, so
// that giving them back later frees what was really taken.
void ZelMemoryManager_fnCreate();
void ZelMemoryManager_fnDestroy();
// Null when the tracker has no state.
const ZelMemoryManager_SStatistics* ZelMemoryManager_fnGetStatistics();
int ZelMemoryManager_fnGetNumMarkers();

// Settings. The break number and the padding take positive values only.
void ZelMemoryManager_fnSetBreakOnAllocation(int _iAllocNumber);
void ZelMemoryManager_fnSetPaddingSize(int _iWords);
void ZelMemoryManager_fnResetPaddingSize();
// Paranoid: 1024 padding words, every allocation logged and every live allocation checked
// at each request; off: back to 4 words and no logging.
void ZelMemoryManager_fnSetParanoidMode(bool _bParanoid);
// Logs every allocation, and the allocations given back without every byte written.
void ZelMemoryManager_fnSetLogAlways(bool _bLogAlways);
// Breaks into the debugger when the tracked address is given back, or reallocated.
void ZelMemoryManager_fnBreakOnDeallocation(void* _p_vAddress);
void ZelMemoryManager_fnBreakOnReallocation(void* _p_vAddress);

// "name(01234)": the source file without its folders, and the line.
std::string ZelMemoryManager_fnSourceText(const char* _szFile, int _iLine);
// 1048577 -> "1,048,577".
std::string ZelMemoryManager_fnInsertCommas(std::uint32_t _uiValue);
// A size in megabytes above 1 MB, in kilobytes above 1 KB, else in bytes; padded to ten
// columns when _bPadded.
std::string ZelMemoryManager_fnMemorySizeText(std::uint32_t _uiSize, bool _bPadded);
const char* ZelMemoryManager_fnAllocTypeName(int _eAllocType);
