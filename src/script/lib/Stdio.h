// VM_CStdio: the scripts' file natives: files opened through handles, byte buffers that reads
// and writes go through, text lines, file operations (delete, rename, copy, size, digest, last
// write time), folder creation and folder listings. Scripts hold files, buffers and listings
// as integer handles, which every native looks up again before use.
#pragma once

#include "core/basic/HandleTable.h"
#include "core/file/File.h"
#include "script/lib/NativeSupport.h"

#include <cstdint>
#include <span>
#include <vector>

class FileIterator;
class Mem_CBlock;
class VM_CParser;

// A byte buffer for "fread" and "fwrite". Its bytes come from the ordinary heap.
class VM_CFileBuffer
{
public:
    // _iSize bytes, all 0; the memory block and a size above 0 are asserted.
    VM_CFileBuffer(Mem_CBlock* _poMemoryBlock, std::int32_t _iSize);

    std::int32_t m_fn_iGetSize() const { return static_cast<std::int32_t>(m_aucBytes.size()); }
    std::uint8_t* m_fn_pGetData() { return m_aucBytes.data(); }

private:
    std::vector<std::uint8_t> m_aucBytes;
};

// A file a script opened; closed when its handle goes, by "fclose" or with the library.
class VM_CScriptFile : public C_File
{
public:
    VM_CScriptFile() : C_File(nullptr) {}
    ~VM_CScriptFile();

    VM_CScriptFile(const VM_CScriptFile&) = delete;
    VM_CScriptFile& operator=(const VM_CScriptFile&) = delete;
};

class VM_CStdio
{
public:
    // Keeps the block and links every native to the parser, with the library as context (a
    // null parser links nothing).
    VM_CStdio(VM_CParser* _poParser, Mem_CBlock* _poMemoryBlock);
    // Closes the files and frees the buffers and listings that the scripts left.
    ~VM_CStdio();

    VM_CStdio(const VM_CStdio&) = delete;
    VM_CStdio& operator=(const VM_CStdio&) = delete;

    Mem_CBlock* m_fn_poGetMemoryBlock() const { return m_poMemoryBlock; }
    Basic_CHandleTable<VM_CScriptFile>& m_fn_roGetFiles() { return m_oFiles; }
    Basic_CHandleTable<VM_CFileBuffer>& m_fn_roGetBuffers() { return m_oBuffers; }
    Basic_CHandleTable<FileIterator>& m_fn_roGetListings() { return m_oListings; }

    // Every native in registration order.
    static std::span<const VM_SNative> s_fn_aoGetNatives();

private:
    Mem_CBlock* m_poMemoryBlock;
    Basic_CHandleTable<VM_CScriptFile> m_oFiles;
    Basic_CHandleTable<VM_CFileBuffer> m_oBuffers;
    Basic_CHandleTable<FileIterator> m_oListings;
};
