// Chk_CSave, the writer of chunk files: a tree of nested, self-sizing chunks, each with an id
// and an optional description, holding raw bytes, counted arrays and further chunks. The whole
// file may be wrapped in one zlib stream, deflated segment by segment on worker threads while
// the chunks are written (ChunkCompress.h). A disk file is written beside its destination and moved over it when it is closed, so a
// failed save never leaves a half-written file and the old one stays.
#pragma once

#include "core/chunk/ChunkFormat.h"
#include "core/file/File.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class Chk_CCompressor;
class Mem_CBlock;
class Chk_CSaveChunk;

// Bytes that grow at their end, never initialised beyond what is written. A large buffer
// grows by having its pages moved (realloc), not copied: a file of tens of megabytes is put
// together without copying it again at each doubling.
class Chk_CBytes
{
public:
    Chk_CBytes() = default;
    ~Chk_CBytes();
    Chk_CBytes(const Chk_CBytes&) = delete;
    Chk_CBytes& operator=(const Chk_CBytes&) = delete;

    // False, with nothing changed, when no memory is left.
    bool m_fn_bAppend(const void* _pData, std::size_t _uiSize);
    // Sets the size; new bytes are left as they are. False when no memory is left.
    bool m_fn_bResize(std::size_t _uiSize);
    void m_fn_vFree();
    BYTE* m_fn_pData() { return m_pData; }
    const BYTE* m_fn_pData() const { return m_pData; }
    std::size_t m_fn_uiSize() const { return m_uiSize; }

private:
    bool m_fn_bReserve(std::size_t _uiCapacity);

    BYTE* m_pData = nullptr;
    std::size_t m_uiSize = 0;
    std::size_t m_uiCapacity = 0;
};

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
    // The system's error number of the disk file's failed open, write, close or replacement
    // (0: none, or the failure was no system call's), kept after vCloseFile.
    int m_fn_iGetErrno() const { return m_iErrno; }

    // The folder of the temporary files, ending with a separator; empty for the working folder.
    // Kept for the program's set-up: the writer itself compresses in memory.
    static void s_fn_vSetTempDirectory(const char* _szDirectory);
    static const char* s_fn_szGetTempDirectory();

private:
    friend class Chk_CSaveChunk;

    // Adds bytes at the end of the file; false, and the save fails, when they cannot be.
    bool m_fn_bAppend(const void* _pData, unsigned int _uiSize);
    // Writes a word over bytes already written (a chunk's size).
    void m_fn_vPatchWord(unsigned int _uiOffset, DWORD _uiWord);
    // A streamed file: writes the bytes held to the disk.
    bool m_fn_bFlush();
    // Frees the chunks and the buffers and deletes an unfinished disk file.
    void m_fn_vReleaseFiles();
    // Hands the compressor the segments that no open chunk's size word lies in.
    void m_fn_vReleaseSegments();

    Mem_CBlock* m_poMemoryBlock;
    bool m_bOpen = false;
    // The temporary file of a disk destination.
    C_File* mpoFile = nullptr;
    Chk_CSaveChunk* mpoChunk = nullptr;
    bool m_bCompressed = false;
    bool m_bCompressionRequested = false;
    bool m_bMemory = false;
    // A plain disk file is streamed through m_oData, which holds the bytes after the first
    // m_uiFlushed of the m_uiWritten written; a plain file in memory is held whole in m_oData.
    // A compressed file's bytes go to m_poCompressor; in memory, the file (header and stream)
    // is then put together in m_oCompressed.
    bool m_bStreaming = false;
    Chk_CBytes m_oData;
    std::unique_ptr<Chk_CCompressor> m_poCompressor;
    // The compressor's whole segments when they were last offered to it.
    std::size_t m_uiOfferedSegments = 0;
    std::vector<std::size_t> m_auiPendingWords;
    Chk_CBytes m_oCompressed;
    // After the compression: the compressed file's header, and its size with the stream.
    BYTE m_acCompressedHeader[CHK_COMPRESSED_HEADER_SIZE] = {};
    std::size_t m_uiCompressedSize = 0;
    unsigned int m_uiWritten = 0;
    unsigned int m_uiFlushed = 0;

    // Disk destinations: the name asked for.
    std::string m_strDestination;
    // A write or a compression failed: the destination must not be replaced.
    bool m_bFailed = false;
    int m_iErrno = 0;
    // Where the next top-level chunk begins.
    unsigned int m_uiTopEnd = 0;
};
