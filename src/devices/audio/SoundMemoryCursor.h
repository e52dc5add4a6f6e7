// The read cursor the decoding libraries move over a sound file's image in memory, through the
// read and seek callbacks each library asks for.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

struct Plat_SSoundMemoryCursor
{
    const std::uint8_t* m_pData;
    std::size_t m_uiSize;
    std::size_t m_uiAt;

    // Copies up to _uiBytes from the cursor on; the bytes copied.
    std::size_t m_fn_uiRead(void* _pOut, std::size_t _uiBytes)
    {
        const std::size_t uiBytes = std::min(_uiBytes, m_uiSize - m_uiAt);
        std::memcpy(_pOut, m_pData + m_uiAt, uiBytes);
        m_uiAt += uiBytes;
        return uiBytes;
    }

    // Moves as fseek does (SEEK_SET, SEEK_CUR, SEEK_END); the new position, or -1 (the cursor
    // unmoved) for a place outside the image.
    std::int64_t m_fn_iSeek(std::int64_t _iOffset, int _iWhence)
    {
        std::int64_t iBase = 0;
        if (_iWhence == SEEK_CUR)
            iBase = static_cast<std::int64_t>(m_uiAt);
        else if (_iWhence == SEEK_END)
            iBase = static_cast<std::int64_t>(m_uiSize);
        else if (_iWhence != SEEK_SET)
            return -1;
        const std::int64_t iTarget = iBase + _iOffset;
        if (iTarget < 0 || iTarget > static_cast<std::int64_t>(m_uiSize))
            return -1;
        m_uiAt = static_cast<std::size_t>(iTarget);
        return iTarget;
    }
};
