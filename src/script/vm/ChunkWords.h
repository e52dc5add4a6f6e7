// Little-endian 32-bit words in and out of chunk files: the unit of every field the compiled
// script file stores.
#pragma once

#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"
#include "platform/Endian.h"

#include <cstdint>

inline void VM_fnWriteWord(Chk_CSave& _roSave, std::uint32_t _uiWord)
{
    std::uint8_t aucBytes[4];
    Plat_fnWriteU32(aucBytes, _uiWord);
    _roSave.vWrite(aucBytes, 4);
}

// A word the file does not hold (read past its chunk or its end) reads as 0.
inline std::uint32_t VM_fnReadWord(Chk_CLoad& _roLoad)
{
    std::uint8_t aucBytes[4] = {0, 0, 0, 0};
    _roLoad.vRead(aucBytes, 4);
    return Plat_fnReadU32(aucBytes);
}
