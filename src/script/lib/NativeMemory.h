// Areas of native memory that scripts may name. A library that hands a script an array of
// 4-byte ints or floats, or a text, registers the area here and gives the script the handle:
// never the address. The standard natives that read and write native arrays ("getarrayi32x"
// and its siblings) and texts ("ptoszx") then stay inside the area.
#pragma once

#include <cstddef>
#include <cstdint>

struct VM_SNativeMemory
{
    void* m_pData;
    std::size_t m_uiSize; // bytes
};

// The handle of a new area of _uiSize bytes at _pData, which stays the caller's and must
// outlive the registration; 0 (reported) for a null area.
std::int32_t VM_fnRegisterNativeMemory(void* _pData, std::size_t _uiSize);
// Retires the handle: from now on it names nothing.
void VM_fnUnregisterNativeMemory(std::int32_t _iHandle);
// The area a handle names, or null.
const VM_SNativeMemory* VM_fnGetNativeMemory(std::int32_t _iHandle);
