// DBS_CStorage: the growth rules of the engine's arrays and text buffers, shared by columns,
// tables, differences, subsets and queries. A leaf of the engine: it knows no table or
// database, so that storage never reaches up to them. The database answers these rules as its
// own too (DBS_CDatabase derives from this).
#pragma once

#include <cstddef>

class DBS_CStorage
{
public:
    // Doubles an array's element count (*_piCount, at least 32), zeroing the new part.
    static void* GrowArray(void* _pArray, int* _piCount, std::size_t _uiElementSize);
    template <class T>
    static T* GrowArray(T* _pArray, int* _piCount)
    {
        return static_cast<T*>(GrowArray(static_cast<void*>(_pArray), _piCount, sizeof(T)));
    }
    // A buffer for _szText: sizes are (length + 1) rounded up to 7 modulo 8, and the old
    // buffer is reallocated only when the new text needs more. The caller copies the text.
    static char* ReallocString(char* _szOld, const char* _szText);
    // ReallocString and the copy.
    static char* CopyString(char* _szOld, const char* _szText);
    static void FreeArray(void* _pArray);
    // Reallocates an array from _uiOldBytes to _uiNewBytes, zeroing the new part.
    static void* ResizeArray(void* _pArray, std::size_t _uiOldBytes, std::size_t _uiNewBytes);
};
