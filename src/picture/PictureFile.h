// The picture readers' access to their files: a source of bytes that is either a plain file or
// the chunk of a packed ".ctz" file, which never gives more bytes than it holds, and a save
// that is written beside its file and moved over it once whole. Used inside the library only.
#pragma once

#include "core/chunk/ChunkLoad.h"
#include "core/file/File.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Mem_CBlock;

class Pic_CFileSource
{
public:
    explicit Pic_CFileSource(Mem_CBlock* _poBlock);
    ~Pic_CFileSource();

    Pic_CFileSource(const Pic_CFileSource&) = delete;
    Pic_CFileSource& operator=(const Pic_CFileSource&) = delete;

    // Opens a plain file for reading; false when it does not open (nothing reported).
    bool m_fn_bOpenPlain(const char* _szName, int _iLocation);
    // Opens a packed file and its chunk 1, which holds the whole picture file; false when it
    // does not open or is not such a file.
    bool m_fn_bOpenPacked(const char* _szName, int _iLocation);
    bool m_fn_bIsOpen() const { return m_bOpen; }
    bool m_fn_bIsPacked() const { return m_poChunkFile != nullptr; }
    void m_fn_vClose();

    // Bytes left to read.
    std::uint64_t m_fn_uiLeft() const { return m_uiLeft; }
    // Reads exactly _uiSize bytes; false, with nothing counted as read, when fewer are left.
    bool m_fn_bRead(void* _pDestination, std::uint64_t _uiSize);
    // Skips exactly _uiSize bytes; false when fewer are left.
    bool m_fn_bSkip(std::uint64_t _uiSize);

private:
    Mem_CBlock* m_poBlock;
    C_File m_oFile;
    std::unique_ptr<Chk_CLoad> m_poChunkFile;
    bool m_bOpen = false;
    std::uint64_t m_uiLeft = 0;
};

// A picture file being saved: written to a temporary file beside the destination, which is
// replaced only when everything was written.
class Pic_CSaveFile
{
public:
    Pic_CSaveFile() = default;
    // Deletes the temporary file of a save that was not committed.
    ~Pic_CSaveFile();

    Pic_CSaveFile(const Pic_CSaveFile&) = delete;
    Pic_CSaveFile& operator=(const Pic_CSaveFile&) = delete;

    // False when the temporary file cannot be created (or the location is the memory, where
    // pictures are not saved).
    bool m_fn_bOpen(const char* _szName, int _iLocation);
    // Appends bytes; a failed write fails the save.
    void m_fn_vWrite(const void* _pData, std::size_t _uiSize);
    // Closes the file and moves it over the destination; false, with the destination left as it
    // was, when a write failed.
    bool m_fn_bCommit();
    const std::string& m_fn_strGetPath() const { return m_strPath; }

private:
    C_File m_oFile;
    std::string m_strPath;
    bool m_bOpen = false;
    bool m_bFailed = false;
};

// Reports a picture file that holds less than it announces: "Damaged <kind> <name>: <what>
// takes <needed> bytes, <left> are left."
void Pic_fnReportDamaged(const char* _szKind, const char* _szFileName, const char* _szWhat, std::uint64_t _uiNeeded,
                         std::uint64_t _uiLeft);

// Reads _uiCount 32-bit file pixels (blue, green, red, alpha) in blocks of 256: 0 at the first
// alpha that is neither 0 nor 255, else 1. Pixels the source does not hold are reported with
// _szFileName, and answer 0.
int Pic_fnScanBinaryAlpha(Pic_CFileSource& _roSource, const char* _szFileName, std::uint64_t _uiCount);

// The whole file into *_pvecBytes; false when it does not open or cannot be read.
bool Pic_fnReadWholeFile(const char* _szName, int _iLocation, Mem_CBlock* _poBlock, std::vector<std::uint8_t>* _pvecBytes);

// _szName with its last 4 characters (the extension with its dot) replaced by _szSuffix.
std::string Pic_fnReplaceLastFour(const char* _szName, const char* _szSuffix);
