// DBS_CStorage: array growth and text buffers.
#include "database/Storage.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

void* DBS_CStorage::ResizeArray(void* _pArray, std::size_t _uiOldBytes, std::size_t _uiNewBytes)
{
    // A size of 0 frees the array and gives null, so the caller ends up with no array, not an
    // empty one.
    if (_uiNewBytes == 0)
    {
        std::free(_pArray);
        return nullptr;
    }
    void* pArray = std::realloc(_pArray, _uiNewBytes);
    if (pArray == nullptr)
    {
        // Sizes are capped where they enter, so this is the machine running out of memory.
        VZ_REPORT("pArray!=NULL", Basic_fnFormat("out of memory (%zu bytes)", _uiNewBytes));
        std::abort();
    }
    if (_uiNewBytes > _uiOldBytes)
        std::memset(static_cast<char*>(pArray) + _uiOldBytes, 0, _uiNewBytes - _uiOldBytes);
    return pArray;
}

void* DBS_CStorage::GrowArray(void* _pArray, int* _piCount, std::size_t _uiElementSize)
{
    const int iOldCount = *_piCount;
    // The count is 32 at first (0 gives 32, 32 gives 64), and above 2^29 it is set to 2^30 because
    // doubling it would overflow an int.
    const int iNewCount = std::max(32, iOldCount > (1 << 29) ? (1 << 30) : 2 * iOldCount);
    void* pArray = ResizeArray(_pArray, iOldCount * _uiElementSize, iNewCount * _uiElementSize);
    *_piCount = iNewCount;
    return pArray;
}

void DBS_CStorage::FreeArray(void* _pArray) { std::free(_pArray); }

char* DBS_CStorage::ReallocString(char* _szOld, const char* _szText)
{
    if (_szText == nullptr)
        return _szOld;
    // A text of 3 characters needs 4 | 7 = 7 bytes, one of 7 needs 8 | 7 = 15. The old capacity is
    // derived from the old text's length in the same way, so _szOld must still be terminated.
    const std::size_t uiNeeded = (std::strlen(_szText) + 1) | 7;
    const std::size_t uiCurrent = _szOld ? (std::strlen(_szOld) + 1) | 7 : 0;
    if (uiNeeded <= uiCurrent)
        return _szOld;
    // An old size of 0 zeroes the whole buffer: the old text does not survive growth.
    return static_cast<char*>(ResizeArray(_szOld, 0, uiNeeded));
}

char* DBS_CStorage::CopyString(char* _szOld, const char* _szText)
{
    char* szBuffer = ReallocString(_szOld, _szText);
    if (_szText != nullptr)
        std::memcpy(szBuffer, _szText, std::strlen(_szText) + 1);
    return szBuffer;
}
