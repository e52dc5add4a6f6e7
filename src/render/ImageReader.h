// Readers of picture files into pixel data, and the stream they read from: a file's bytes in
// memory with a position, which a reader moves forward as it reads or skips.
#pragma once

#include "render/PixelData.h"

#include <cstdint>
#include <string>
#include <vector>

class Render_CImageStream
{
public:
    Render_CImageStream(std::string _strName, std::vector<std::uint8_t> _vecBytes)
        : m_strName(std::move(_strName)), m_vecBytes(std::move(_vecBytes))
    {
    }
    // The file's bytes, or an empty stream (m_fn_bIsOpen false) when it cannot be read.
    static Render_CImageStream m_fn_oOpen(const std::string& _strPath);

    bool m_fn_bIsOpen() const { return m_bOpen; }
    const std::string& m_fn_rstrGetName() const { return m_strName; }
    std::uint64_t m_fn_uiGetSize() const { return m_vecBytes.size(); }
    std::uint64_t m_fn_uiGetPosition() const { return m_uiPosition; }
    std::uint64_t m_fn_uiGetLeft() const { return m_vecBytes.size() - m_uiPosition; }
    // The bytes from the position on (null at the end).
    const std::uint8_t* m_fn_pui8GetHere() const { return m_uiPosition < m_vecBytes.size() ? m_vecBytes.data() + m_uiPosition : nullptr; }
    // Moves the position forward; false, the position at the end, when fewer bytes are left.
    bool m_fn_bSkip(std::uint64_t _uiBytes);

private:
    std::string m_strName;
    std::vector<std::uint8_t> m_vecBytes;
    std::uint64_t m_uiPosition = 0;
    bool m_bOpen = true;
};

class Render_CImageReader
{
public:
    virtual ~Render_CImageReader() = default;
    // True when the reader reads files of this name (by its extension).
    virtual bool m_fn_bCanReadFile(const std::string& _strName) const = 0;
    // The pixel data of the file from the stream's position, or null after a report.
    virtual Render_PPixelData m_fn_poReadFile(Render_CImageStream& _roStream) = 0;
};
