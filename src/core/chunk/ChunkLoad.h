// Chk_CLoad, the reader of chunk files, from disk or from a caller's buffer. A disk file is read
// whole into memory; a file wrapped in one zlib stream is inflated there in one call, into the
// size its header announces and never beyond. The file is untrusted: every framing fault is
// counted in miErrorCount, which readers test to stop.
//
// The reading pattern: open the root chunk; while m_fn_bIsEnd is false and miErrorCount is 0,
// open the next chunk with id 0, dispatch on uiGetCurrentChunkID, read its data and close it
// (closing skips whatever was not read); then close the root and the file.
#pragma once

#include "core/chunk/ChunkFormat.h"
#include "core/file/File.h"

#include <memory>
#include <string>

class Mem_CBlock;
class Chk_CLoadChunk;

class Chk_CLoad
{
public:
    explicit Chk_CLoad(Mem_CBlock* _poMemoryBlock);
    // Reports a file still open, and closes it.
    ~Chk_CLoad();

    Chk_CLoad(const Chk_CLoad&) = delete;
    Chk_CLoad& operator=(const Chk_CLoad&) = delete;

    // Opens _szFilename under _szDirectory, or reads the caller's buffer in place when one is
    // given (it is never changed nor freed; the name is then only a label). A compressed file
    // is inflated. Returns the file layer's error code, 0 on success; a path that is not a
    // regular file, or a compressed stream that is corrupt, truncated or announces more than
    // it could hold, gives C_File_eError_OPEN and leaves no file open.
    C_File_EError vOpenFile(const char* _szFilename, const char* _szDirectory = nullptr, const void* _pBuffer = nullptr,
                            unsigned int _uiSize = 0);
    // True when the next word is not Chk_Begin (end of the level or of the file). The read
    // position does not move.
    bool m_fn_bIsEnd();
    // Reads the next chunk header and makes the chunk the innermost open one. A non-zero id is
    // only checked. A missing Chk_Begin or an impossible size counts an error and abandons
    // every open chunk.
    void vOpenChunk(unsigned int _uiChunkId = 0);
    unsigned int uiGetCurrentChunkID();
    float fGetCurrentChunkVersion();
    // The description of the innermost chunk, null without one; valid until it is closed.
    const char* szGetCurrentChunkDesc();
    // Reads bytes of the innermost chunk. Bytes beyond the chunk are not read (the destination
    // keeps them as they were) and count an error.
    void vRead(void* _pDestination, unsigned int _uiSize);
    // Reads Chk_Array_Begin and the element count; 0 when no chunk is open or the tag is wrong
    // (which counts an error).
    void vOpenArray(unsigned int* _puiCount);
    void vCloseArray();
    // Skips what is left of the innermost chunk and reads its Chk_End, so that the reader
    // stands right after it, and returns to its parent.
    void vCloseChunk(unsigned int _uiChunkId = 0);
    // Closes the file and frees its buffers.
    void vCloseFile();

    // The folder of the temporary files, ending with a separator; empty for the working folder.
    // Kept for the program's set-up: the reader itself works in memory and makes none.
    static void s_fn_vSetTempDirectory(const char* _szDirectory);
    static const char* s_fn_szGetTempDirectory();

    // Bytes from the position to the innermost chunk's end tag (or to the end of the data):
    // what a reader may still take from the open chunk.
    unsigned int m_fn_uiChunkLeft() const;

    // Framing errors met since vOpenFile.
    int miErrorCount = 0;

private:
    // Inflates the compressed file of _uiFileSize bytes into m_poInflated; false, reported,
    // when its header or its stream is refused.
    bool m_fn_bInflate(const BYTE* _pFile, unsigned int _uiFileSize);
    void m_fn_vAbandonChunks();
    // Abandons the chunks and frees everything.
    void m_fn_vRelease();
    // Reads from the data at the position; the number of bytes read.
    unsigned int m_fn_uiReadRaw(void* _pDestination, unsigned int _uiSize);
    bool m_fn_bReadWord(DWORD* _puiWord);
    void m_fn_vSeek(unsigned int _uiPosition);

    Mem_CBlock* m_poMemoryBlock;
    bool m_bOpen = false;
    std::string m_strFilename;
    Chk_CLoadChunk* mpoChunk = nullptr;
    // The bytes of a disk file, and the inflated data of a compressed one.
    std::unique_ptr<BYTE[]> m_poFileBytes;
    std::unique_ptr<BYTE[]> m_poInflated;
    // The data that chunks are read from (plain file, inflated data or the caller's buffer),
    // its size and the position in it.
    const BYTE* m_pData = nullptr;
    unsigned int m_uiDataSize = 0;
    unsigned int m_uiPosition = 0;
};
