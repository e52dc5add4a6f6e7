// C_File, the program's one file object: a C runtime stream, or a whole file kept in a memory
// buffer, so that the same reading and writing code serves disk files and data that travels
// over the network. Beside it, the program's root and current folders.
#pragma once

#include "platform/Types.h"

#include <cstdarg>
#include <cstdio>
#include <string>

class Mem_CBlock;

// Limits of a file name and of a folder text; a text must be shorter.
constexpr int FILE_DEF_MAXCHAR_FILE = 1024;
constexpr int MEM_DEF_MAXCHAR_DIR = 1024;
// A joined path (root, folder and name) is at most this long.
constexpr int FILE_DEF_MAXCHAR_PATH = 2047;

// Opening modes; callers may pass the numbers.
enum C_File_EMode
{
    C_File_eMode_WRITE_TRUNC_TEXT = 1,    // "w+"
    C_File_eMode_WRITE_APPEND_TEXT = 2,   // "a+"
    C_File_eMode_READ_TEXT = 3,           // "r"
    C_File_eMode_WRITE_TRUNC_BINARY = 4,  // "wb+"
    C_File_eMode_WRITE_APPEND_BINARY = 5, // "ab+"
    C_File_eMode_READ_BINARY = 6,         // "rb"
};

enum C_File_ELocation
{
    C_File_eLocation_PLAIN = 0,  // the name as given, after the folder argument when there is one
    C_File_eLocation_ROOT = 1,   // the name under the program root folder
    C_File_eLocation_MEMORY = 2, // no disk file: the name is only a label
};

enum C_File_EError
{
    C_File_eError_OK = 0,
    C_File_eError_OPEN = 1,
    C_File_eError_CLOSE = 2,
    C_File_eError_END_OF_FILE = 3,
};

// Size of the buffer that the line readers fill, the terminating zero included.
constexpr int FILE_DEF_LINE_SIZE = 1024;

class C_File
{
public:
    // The memory block may be null for disk files; memory files that are written or closed
    // report its absence (their storage comes from the heap all the same).
    explicit C_File(Mem_CBlock* _poMemoryBlock = nullptr);
    ~C_File();

    C_File(const C_File&) = delete;
    C_File& operator=(const C_File&) = delete;

    // Joins the path (root, folder, name as the location asks) and opens it. _iMode is a
    // C_File_EMode, _iLocation a C_File_ELocation; a folder of one character is ignored. A
    // path to read that is not a regular file (a folder, a pipe, a device) is reported and not
    // opened.
    C_File_EError m_fn_eOpen(const char* _szName, int _iMode, int _iLocation = C_File_eLocation_PLAIN,
                             const char* _szDirectory = nullptr);
    // Closes; a memory file frees the storage it owns (never a caller's buffer).
    C_File_EError m_fn_eClose();

    // Disk file: the number of whole elements read. Memory file: the number of bytes read.
    // A null destination skips forward.
    int m_fn_iRead(void* _pDestination, int _iSize, int _iCount);
    // Disk file: the number of elements written. Memory file: the number of bytes written.
    int m_fn_iWrite(const void* _pData, int _iSize, int _iCount);
    // Origin 0 start, 1 current position, 2 end; 0 on success. A memory file clamps the
    // position to its data.
    int m_fn_iSeek(int _iOffset, int _iOrigin);
    // The size in bytes. Leaves a disk file at its start and a memory file at its end.
    int m_fn_iGetSize();
    // The read and write position in bytes from the start.
    int m_fn_iGetPosition();

    // Deletes the file at the path of the last open; true on success.
    bool m_fn_bDelete();
    // Moves the closed file to _szNewName; with _iOverwrite 1 an existing file of that name is
    // deleted first. True on success. The stored path does not change.
    bool m_fn_bRename(const char* _szNewName, int _iOverwrite);

    // Formatted text output, text write modes only; no line feed is added.
    void m_fn_vWriteLine(const char* _szFormat, ...) __attribute__((format(printf, 2, 3)));
    void m_fn_vPrintf(int _iUnused, const char* _szFormat, ...) __attribute__((format(printf, 3, 4)));
    void m_fn_vWriteString(const char* _szText);

    // Reads one line into a buffer of FILE_DEF_LINE_SIZE characters, without its trailing line
    // feeds, carriage returns and backspaces. OK or END_OF_FILE.
    C_File_EError m_fn_eReadLine(char* _szBuffer);
    // The same, skipping lines that begin with ';' or "//" and stripping trailing tabs too.
    C_File_EError m_fn_eReadLineNoComment(char* _szBuffer);

    // The MD5 digest of the rest of the file as 32 lower-case hexadecimal digits and a zero
    // (a buffer of at least 33 characters).
    void m_fn_vGetMD5(char* _szDigest);

    bool m_fn_bIsOpened() const { return m_bIsOpened; }
    // Makes an opened memory file read the caller's buffer, which stays the caller's.
    void m_fn_vSetMemory(const void* _pData, int _iSize);
    // The bytes of a memory file (null while it holds none).
    const void* m_fn_pGetMemory() const { return m_pcData; }
    // The bytes a memory file can hold before it grows again.
    int m_fn_iGetCapacity() const { return m_iCapacity; }
    // The path of the last open, kept after closing.
    const char* m_fn_szGetPath() const { return m_strPath.c_str(); }
    int m_fn_iGetLocation() const { return m_eLocation; }
    // The system's error number of the first open, write or close of a disk file that failed
    // since the last open; 0 when none did.
    int m_fn_iGetErrno() const { return m_iErrno; }

private:
    bool m_fn_bCanWriteText();
    void m_fn_vWriteText(const char* _szFormat, va_list _args) __attribute__((format(printf, 2, 0)));
    C_File_EError m_fn_eReadRawLine(char* _szBuffer);
    bool m_fn_bGrow(int _iNeeded);

    C_File_ELocation m_eLocation = C_File_eLocation_PLAIN;
    std::FILE* m_oFile = nullptr;
    int m_iMode = 0;
    std::string m_strPath;
    // The path on disk that m_strPath resolved to at the last open.
    std::string m_strDiskPath;
    bool m_bIsOpened = false;
    int m_iErrno = 0;

    // Memory files.
    int m_iCapacity = 0;
    int m_iDataSize = 0;
    const BYTE* m_pcData = nullptr;
    BYTE* m_pcOwned = nullptr;
    int m_iPosition = 0;

    Mem_CBlock* m_poMemoryBlock = nullptr;
};

// The program root folder: the working folder at start, taken again by File_fnGetRootDir.
char* File_fnGetRootDir();
// Changes the process's folder to _szDirectory and makes it the root.
void File_fnSetRootDir(const char* _szDirectory);
// Changes the process's folder (under the root when _iRelativeToRoot is 1); 0 on success, 1
// on failure.
int File_fnChangeDir(const char* _szDirectory, int _iRelativeToRoot);
int File_fnChangeToRoot();
// Creates one folder level (under the root when _iRelativeToRoot is 1); 0 on success, 1 on
// failure.
int File_fnCreateDir(const char* _szDirectory, int _iRelativeToRoot);
const char* File_fnGetRootDirBuffer();
const char* File_fnGetCurrentDirBuffer();
// _szFile relative to the folder _szDirectory (which ends with a separator), comparing without
// case and taking '/' and '\' as one. The result lives in a static buffer until the next call.
const char* File_fnRelativePath(const char* _szFile, const char* _szDirectory);
