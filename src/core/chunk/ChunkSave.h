// Chk_CSave, the writer of chunk files: a tree of nested, self-sizing chunks, each with an id
// and an optional description, holding raw bytes, counted arrays and further chunks. The whole
// file may be wrapped in one zlib stream. The file is put together in memory; a disk file is
// written beside its destination and moved over it when it is closed, so a failed save never
// leaves a half-written file and the old one stays.
#pragma once

#include "core/chunk/ChunkFormat.h"
#include "core/file/File.h"

#include <string>
#include <vector>

class Mem_CBlock;
class Chk_CSaveChunk;

class Chk_CSave
{
public:
    explicit Chk_CSave(Mem_CBlock* _poMemoryBlock);
    // Reports a file still open, and drops it: the destination is left as it was.
    ~Chk_CSave();

    Chk_CSave(const Chk_CSave&) = delete;
    Chk_CSave& operator=(const Chk_CSave&) = delete;

    // Creates the destination (in memory when _bMemory is set): a disk file is created at once
    // beside the destination, as "<name>.<process id>.<n>.tmp". Returns the file layer's error
    // code, 0 on success.
    C_File_EError vOpenFile(const char* _szFilename, bool _bCompress = false, bool _bMemory = false);
    // Writes a chunk header at the current end and makes the chunk the innermost open one.
    // A description pointer, even to an empty text, is stored.
    void vOpenChunk(unsigned int _uiChunkId, const char* _szDescription = nullptr);
    // Appends raw bytes to the innermost chunk.
    void vWrite(const void* _pData, unsigned int _uiSize);
    // Appends Chk_Array_Begin and the element count.
    void vOpenArray(unsigned int _uiCount);
    void vCloseArray();
    // Pads and ends the innermost chunk, patches its size and returns to its parent. A non-zero
    // id is only checked against the open chunk's.
    void vCloseChunk(unsigned int _uiChunkId = 0);
    // Compresses the temporary file into the destination now; nothing without compression, and
    // at most once. Chunks written afterwards are never compressed.
    void m_fn_vCompress();
    // Bytes of the compressed destination (12-byte header and stream) after m_fn_vCompress;
    // without compression, the bytes of the chunks closed so far.
    int m_fn_iGetSize() const;
    // The bytes of an in-memory destination, valid until vCloseFile.
    const void* m_fn_pGetMemory();
    // Compresses when asked and not yet done, then writes and closes the file. A disk
    // destination is replaced only when everything was written; the result is then 0,
    // otherwise an error code, the old file is left as it was and no temporary file remains.
    C_File_EError vCloseFile();

    // The folder of the temporary files, ending with a separator; empty for the working folder.
    // Kept for the program's set-up: the writer itself compresses in memory.
    static void s_fn_vSetTempDirectory(const char* _szDirectory);
    static const char* s_fn_szGetTempDirectory();

private:
    // Frees the chunks and the buffers and deletes an unfinished disk file.
    void m_fn_vReleaseFiles();

    Mem_CBlock* m_poMemoryBlock;
    bool m_bOpen = false;
    // The temporary file of a disk destination.
    C_File* mpoFile = nullptr;
    Chk_CSaveChunk* mpoChunk = nullptr;
    bool m_bCompressed = false;
    bool m_bCompressionRequested = false;
    bool m_bMemory = false;
    // The chunks as written, then the compressed file (header and stream).
    std::vector<BYTE> m_vecData;
    std::vector<BYTE> m_vecCompressed;

    // Disk destinations: the name asked for.
    std::string m_strDestination;
    // A write or a compression failed: the destination must not be replaced.
    bool m_bFailed = false;
    // Where the next top-level chunk begins.
    unsigned int m_uiTopEnd = 0;
};
