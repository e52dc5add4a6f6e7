// C_File over the C runtime's streams and over memory buffers, and the root and current
// folders of the program.
#include "core/file/File.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/Md5.h"
#include "platform/FileSystem.h"
#include "platform/StringCompare.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stream modes, indexed by C_File_EMode.
constexpr const char* g_aszModes[] = {nullptr, "w+", "a+", "r", "wb+", "ab+", "rb"};

// Memory files grow by doubling, never below this.
constexpr int g_iMinMemoryCapacity = 8192;

// Written by File_fnGetRootDir and File_fnSetRootDir, and read for every path asked relative to
// the root. It may hold the text just as a caller gave it, since paths are resolved for the disk
// only when they are used.
char g_szRootDir[MEM_DEF_MAXCHAR_DIR];
// Filled from getcwd, so it holds the absolute path of a folder and not the text passed to
// File_fnChangeDir.
char g_szCurrentDir[MEM_DEF_MAXCHAR_DIR];
// Shared by the path-piece functions: a result stays valid until the next call.
char g_szResult[FILE_DEF_MAXCHAR_FILE];

// The root is the working folder at program start.
const bool g_bRootTaken = (File_fnGetRootDir(), true);

// Both characters count because paths are put together and compared here before Plat_fnResolvePath
// has turned them into disk names.
bool fnIsSeparator(char _c) { return _c == '/' || _c == '\\'; }

} // namespace

// The block is only tested for null in this code; the bytes of a memory file come from realloc and
// go back through free.
C_File::C_File(Mem_CBlock* _poMemoryBlock) : m_poMemoryBlock(_poMemoryBlock) {}

C_File::~C_File()
{
    if (m_oFile != nullptr)
    {
        VZ_ASSERT(m_oFile == nullptr, "File has not been closed.");
        std::fclose(m_oFile);
    }
    // Null unless the file grew a buffer of its own. A buffer lent through m_fn_vSetMemory is
    // never held in m_pcOwned, so it is not freed here.
    std::free(m_pcOwned);
}

// Joins root, directory and name, adding a '/' only where a part does not end with a separator:
// root "/game", directory "save" and name "a.txt" give "/game/save/a.txt". m_bIsOpened is set only
// once nothing can fail any more, so a refused open leaves the file closed.
C_File_EError C_File::m_fn_eOpen(const char* _szName, int _iMode, int _iLocation, const char* _szDirectory)
{
    if (!VZ_CHECK(!m_bIsOpened, "File already opened."))
        return C_File_eError_OPEN;
    if (!VZ_CHECK(_szName != nullptr, "Cannot open a file with a NULL name."))
        return C_File_eError_OPEN;
    const std::size_t uiNameLength = std::strlen(_szName);
    if (!VZ_CHECK(uiNameLength < FILE_DEF_MAXCHAR_FILE, "Cannot open file. Name is too long."))
        return C_File_eError_OPEN;
    if (!VZ_CHECK(uiNameLength > 0, "Cannot open file. EMPTY name."))
        return C_File_eError_OPEN;
    if (!VZ_CHECK(_iLocation >= C_File_eLocation_PLAIN && _iLocation <= C_File_eLocation_MEMORY,
                  "Incorrect file location."))
        return C_File_eError_OPEN;

    m_eLocation = static_cast<C_File_ELocation>(_iLocation);
    std::string strPath;
    if (m_eLocation == C_File_eLocation_ROOT)
    {
        strPath = g_szRootDir;
        if (strPath.empty() || !fnIsSeparator(strPath.back()))
            strPath += '/';
    }
    // A directory of one character, such as ".", adds nothing to the path.
    if (_szDirectory != nullptr && std::strlen(_szDirectory) > 1)
    {
        if (!VZ_CHECK(std::strlen(_szDirectory) < MEM_DEF_MAXCHAR_DIR, "Directory is too long"))
            return C_File_eError_OPEN;
        strPath += _szDirectory;
        if (!fnIsSeparator(strPath.back()))
            strPath += '/';
    }
    strPath += _szName;
    if (!VZ_CHECK(strPath.size() <= FILE_DEF_MAXCHAR_PATH, "Cannot open file. Path is too long."))
        return C_File_eError_OPEN;
    // This is the path as asked for, used in messages and compared by m_fn_bRename; m_strDiskPath
    // is the name that the disk calls use.
    m_strPath = strPath;

    // A memory file starts without a buffer, and its mode is neither checked nor stored. It can be
    // written until m_fn_vSetMemory lends it a caller's buffer.
    if (m_eLocation == C_File_eLocation_MEMORY)
    {
        m_bIsOpened = true;
        return C_File_eError_OK;
    }

    // Keeps the mode inside g_aszModes and away from its null first entry, which fopen could not
    // take.
    if (!VZ_CHECK(_iMode >= C_File_eMode_WRITE_TRUNC_TEXT && _iMode <= C_File_eMode_READ_BINARY,
                  "Incorrect file opening mode."))
        return C_File_eError_OPEN;
    // Data paths were written for a case-insensitive file system with '\' separators.
    m_strDiskPath = Plat_fnResolvePath(m_strPath);
    // Opening a pipe or a device to read could wait forever, and reads nothing a file holds.
    struct stat oStatus;
    // stat follows links, so a link to a regular file passes, while a folder is refused. A missing
    // file also passes, so that fopen fails on it and gives the error number.
    if ((_iMode == C_File_eMode_READ_TEXT || _iMode == C_File_eMode_READ_BINARY) &&
        stat(m_strDiskPath.c_str(), &oStatus) == 0 && !S_ISREG(oStatus.st_mode))
    {
        VZ_REPORT("S_ISREG", Basic_fnFormat("Cannot open %s: not a regular file.", m_strDiskPath.c_str()));
        return C_File_eError_OPEN;
    }
    // Cleared just before fopen. Writing and closing set it only while it is still 0, so it keeps
    // the first error of this opening, even after the close.
    m_iErrno = 0;
    m_oFile = std::fopen(m_strDiskPath.c_str(), g_aszModes[_iMode]);
    if (m_oFile == nullptr)
    {
        m_iErrno = errno;
        return C_File_eError_OPEN;
    }
    m_bIsOpened = true;
    m_iMode = _iMode;
    return C_File_eError_OK;
}

C_File_EError C_File::m_fn_eClose()
{
    if (!VZ_CHECK(m_bIsOpened, Basic_fnFormat("Cannot close a file that has not been opened:%s.", m_strPath.c_str())))
        return C_File_eError_CLOSE;
    // Cleared before the stream is closed, so the object can be opened again even when fclose
    // fails.
    m_bIsOpened = false;
    if (m_eLocation == C_File_eLocation_MEMORY)
    {
        // Only the file's own buffer is freed; a lent one is merely forgotten below and stays with
        // its owner.
        if (m_pcOwned != nullptr)
        {
            VZ_ASSERT(m_poMemoryBlock != nullptr, "we need a memory block");
            std::free(m_pcOwned);
            m_pcOwned = nullptr;
        }
        m_pcData = nullptr;
        m_iDataSize = 0;
        m_iCapacity = 0;
        m_iPosition = 0;
        return C_File_eError_OK;
    }
    if (m_oFile == nullptr)
        return C_File_eError_CLOSE;
    // fclose writes out what the stream still buffers, so a full disk may show up only here, after
    // every write seemed to succeed.
    const int iResult = std::fclose(m_oFile);
    if (iResult != 0 && m_iErrno == 0)
        m_iErrno = errno;
    // Dropped whatever the result: after fclose the stream may not be used again, even when it
    // failed, and the destructor would otherwise close it a second time.
    m_oFile = nullptr;
    if (!VZ_CHECK(iResult == 0, "Cannot close file"))
        return C_File_eError_CLOSE;
    return C_File_eError_OK;
}

// The result counts bytes for a memory file but whole items for a disk file. With 10 bytes left,
// asking for 3 items of 4 bytes gives 10 in memory and 2 from the disk; the two agree when _iSize
// is 1.
int C_File::m_fn_iRead(void* _pDestination, int _iSize, int _iCount)
{
    if (!VZ_CHECK(m_bIsOpened, Basic_fnFormat("Cannot read in a file that has not been opened:%s.", m_strPath.c_str())))
        return 0;
    if (_iSize <= 0 || _iCount <= 0)
        return 0;
    if (m_eLocation == C_File_eLocation_MEMORY)
    {
        // Multiplied in 64 bits, because two valid ints such as 65536 and 65536 overflow an int.
        // The smaller of wanted and left then fits an int again.
        const long long llWanted = static_cast<long long>(_iSize) * _iCount;
        const long long llLeft = m_iPosition < m_iDataSize ? m_iDataSize - m_iPosition : 0;
        const int iRead = static_cast<int>(llWanted < llLeft ? llWanted : llLeft);
        // A null destination skips the bytes: nothing is copied, but the position moves on as
        // after a read.
        if (_pDestination != nullptr && iRead > 0)
            std::memcpy(_pDestination, m_pcData + m_iPosition, static_cast<std::size_t>(iRead));
        m_iPosition += iRead;
        return iRead;
    }
    if (m_oFile == nullptr)
        return 0;
    if (_pDestination == nullptr)
    {
        const long long llSkip = static_cast<long long>(_iSize) * _iCount;
        // The skip is a seek and not a read, so it reports the full count without looking at where
        // the file ends.
        return fseeko(m_oFile, static_cast<off_t>(llSkip), SEEK_CUR) == 0 ? _iCount : 0;
    }
    return static_cast<int>(
        std::fread(_pDestination, static_cast<std::size_t>(_iSize), static_cast<std::size_t>(_iCount), m_oFile));
}

// Makes room for _iNeeded bytes in all, not for that many more. From an empty file, 100 bytes give
// a capacity of 8192, and 20000 bytes go through 8192 and 16384 to 32768.
bool C_File::m_fn_bGrow(int _iNeeded)
{
    if (_iNeeded <= m_iCapacity)
        return true;
    long long llCapacity = m_iCapacity;
    while (llCapacity < _iNeeded)
    {
        llCapacity *= 2;
        // The minimum also starts the growth: doubling a capacity of 0 would stay at 0 and the
        // loop would never end.
        if (llCapacity <= g_iMinMemoryCapacity)
            llCapacity = g_iMinMemoryCapacity;
    }
    // The capacity is stored in an int. _iNeeded is an int too, so the limited value still covers
    // it.
    if (llCapacity > INT_MAX)
        llCapacity = INT_MAX;
    VZ_ASSERT(m_poMemoryBlock != nullptr, "we need a memory block");
    // A failed realloc leaves the old block in place, so m_pcOwned is replaced only after the
    // check and the bytes written so far survive.
    BYTE* pcNew = static_cast<BYTE*>(std::realloc(m_pcOwned, static_cast<std::size_t>(llCapacity)));
    if (!VZ_CHECK(pcNew != nullptr, Basic_fnFormat("Out of memory for file %s.", m_strPath.c_str())))
        return false;
    m_pcOwned = pcNew;
    // realloc may move the block, so the pointer for reading must follow. m_fn_iWrite also takes
    // the equality of the two pointers as its permission to write.
    m_pcData = pcNew;
    m_iCapacity = static_cast<int>(llCapacity);
    return true;
}

// Returns bytes for a memory file and whole items for a disk file, as m_fn_iRead does; 0 means
// that nothing was written.
int C_File::m_fn_iWrite(const void* _pData, int _iSize, int _iCount)
{
    if (!VZ_CHECK(m_bIsOpened,
                  Basic_fnFormat("Cannot write in a file that has not been opened:%s.", m_strPath.c_str())))
        return 0;
    if (_pData == nullptr || _iSize <= 0 || _iCount <= 0)
        return 0;
    if (m_eLocation == C_File_eLocation_MEMORY)
    {
        // The pointers are equal when the file owns its buffer, and also when both are null before
        // the first write. They differ when a caller's buffer was lent, which must not be changed.
        if (!VZ_CHECK(m_pcData == m_pcOwned,
                      Basic_fnFormat("Cannot write in the read-only memory file %s.", m_strPath.c_str())))
            return 0;
        const long long llSize = static_cast<long long>(_iSize) * _iCount;
        // The limit is written as a subtraction so that the sum passed to m_fn_bGrow below cannot
        // overflow an int.
        if (!VZ_CHECK(llSize <= INT_MAX - m_iDataSize,
                      Basic_fnFormat("Memory file %s is too large.", m_strPath.c_str())))
            return 0;
        const int iSize = static_cast<int>(llSize);
        // Room is counted from the end of the data and not from the position. The position never
        // lies beyond that end, so this is enough wherever the write begins.
        if (!m_fn_bGrow(m_iDataSize + iSize))
            return 0;
        std::memcpy(m_pcOwned + m_iPosition, _pData, static_cast<std::size_t>(iSize));
        m_iPosition += iSize;
        // Writing in the middle replaces bytes and does not insert them: with size 10 and position
        // 4, writing 3 bytes moves the position to 7 and leaves the size at 10.
        if (m_iPosition > m_iDataSize)
            m_iDataSize = m_iPosition;
        return iSize;
    }
    if (m_oFile == nullptr)
        return 0;
    const std::size_t uiWritten =
        std::fwrite(_pData, static_cast<std::size_t>(_iSize), static_cast<std::size_t>(_iCount), m_oFile);
    // EIO stands in when the system gave no number, so that a failed write never leaves m_iErrno
    // at 0. An earlier error is kept.
    if (uiWritten != static_cast<std::size_t>(_iCount) && m_iErrno == 0)
        m_iErrno = errno != 0 ? errno : EIO;
    VZ_ASSERT(uiWritten == static_cast<std::size_t>(_iCount),
              Basic_fnFormat("Error while writing in file %s: %s", m_strPath.c_str(), Plat_fnErrorText(m_iErrno).c_str()));
    return static_cast<int>(uiWritten);
}

// An unknown origin moves nothing and still returns 0, for both kinds of file.
int C_File::m_fn_iSeek(int _iOffset, int _iOrigin)
{
    if (!VZ_CHECK(m_bIsOpened, Basic_fnFormat("Cannot seek in a file that has not been opened:%s.", m_strPath.c_str())))
        return -1;
    if (m_eLocation == C_File_eLocation_MEMORY)
    {
        long long llPosition = m_iPosition;
        if (_iOrigin == SEEK_SET)
            llPosition = _iOffset;
        else if (_iOrigin == SEEK_CUR)
            llPosition = static_cast<long long>(m_iPosition) + _iOffset;
        else if (_iOrigin == SEEK_END)
            llPosition = static_cast<long long>(m_iDataSize) + _iOffset;
        // The position is held between 0 and the data size. With 100 bytes, 20 beyond the end
        // gives 100, and 50 back from 30 gives 0. m_fn_iWrite relies on this range when it copies
        // to the position.
        if (llPosition < 0)
            llPosition = 0;
        if (llPosition > m_iDataSize)
            llPosition = m_iDataSize;
        m_iPosition = static_cast<int>(llPosition);
        return 0;
    }
    if (m_oFile == nullptr || (_iOrigin != SEEK_SET && _iOrigin != SEEK_CUR && _iOrigin != SEEK_END))
        return 0;
    const int iSeekReturn = fseeko(m_oFile, _iOffset, _iOrigin);
    VZ_ASSERT(iSeekReturn == 0, "Error while seeking in file.");
    return iSeekReturn;
}

int C_File::m_fn_iGetPosition()
{
    if (!VZ_CHECK(m_bIsOpened, Basic_fnFormat("Cannot seek in a file that has not been opened:%s.", m_strPath.c_str())))
        return 0;
    if (m_eLocation == C_File_eLocation_MEMORY)
        return m_iPosition;
    if (m_oFile == nullptr)
        return 0;
    const off_t llPosition = ftello(m_oFile);
    // A position that an int cannot hold is reported as INT_MAX, and a failed ftello as 0.
    return llPosition < 0 ? 0 : (llPosition > INT_MAX ? INT_MAX : static_cast<int>(llPosition));
}

// Measuring moves the position: a memory file is left at its end, a disk file at its beginning. A
// caller that wants to go on from where it was must take m_fn_iGetPosition first and seek back
// afterwards.
int C_File::m_fn_iGetSize()
{
    if (!VZ_CHECK(m_bIsOpened, Basic_fnFormat("Cannot seek in a file that has not been opened:%s.", m_strPath.c_str())))
        return 0;
    if (m_eLocation == C_File_eLocation_MEMORY)
    {
        m_iPosition = m_iDataSize;
        return m_iDataSize;
    }
    if (m_oFile == nullptr)
        return 0;
    int iSeekReturn = fseeko(m_oFile, 0, SEEK_END);
    VZ_ASSERT(iSeekReturn == 0, "Error while seeking in file.");
    const off_t llSize = ftello(m_oFile);
    iSeekReturn = fseeko(m_oFile, 0, SEEK_SET);
    VZ_ASSERT(iSeekReturn == 0, "Error while seeking in file.");
    return llSize < 0 ? 0 : (llSize > INT_MAX ? INT_MAX : static_cast<int>(llSize));
}

// Meant for after m_fn_eClose, which keeps m_strDiskPath so that the file can still be found.
bool C_File::m_fn_bDelete()
{
    if (!VZ_CHECK(m_oFile == nullptr, Basic_fnFormat("Cannot delete an opened file:%s.", m_strPath.c_str())))
        return false;
    // A memory file has only a label: there is no disk file of that name to delete.
    if (m_eLocation == C_File_eLocation_MEMORY || m_strDiskPath.empty())
        return false;
    return std::remove(m_strDiskPath.c_str()) == 0;
}

bool C_File::m_fn_bRename(const char* _szNewName, int _iOverwrite)
{
    if (!VZ_CHECK(!m_bIsOpened, "on ne peut pas renommer un fichier ouvert"))
        return false;
    if (!VZ_CHECK(_szNewName != nullptr, "null pointer"))
        return false;
    // Compared with the path as it was asked for, before any resolving. The same text counts as
    // success and the disk is not touched.
    if (m_strPath == _szNewName)
        return true;
    if (m_eLocation == C_File_eLocation_MEMORY || m_strDiskPath.empty())
        return false;
    const std::string strTarget = Plat_fnResolvePath(_szNewName);
    // Passing an error code keeps symlink_status from throwing. As it looks at the link itself, a
    // link whose target is gone still counts as an existing name.
    std::error_code oError;
    // rename() replaces an existing target in one step; without overwrite the target must
    // stay, as the system's move does.
    if (_iOverwrite != 1 && std::filesystem::exists(std::filesystem::symlink_status(strTarget, oError)))
        return false;
    return std::rename(m_strDiskPath.c_str(), strTarget.c_str()) == 0;
}

// Gate of the text writers. A memory file has no stream and is refused, so they serve disk files
// only. A binary mode is reported, but the result is still true.
bool C_File::m_fn_bCanWriteText()
{
    if (!VZ_CHECK(m_oFile != nullptr,
                  Basic_fnFormat("Cannot write in a file that has not been opened:%s.", m_strPath.c_str())))
        return false;
    VZ_ASSERT(
        m_iMode == C_File_eMode_WRITE_TRUNC_TEXT || m_iMode == C_File_eMode_WRITE_APPEND_TEXT,
        Basic_fnFormat("Cannot write a line in a file that has not been opened in text mode: %s.", m_strPath.c_str()));
    return true;
}

void C_File::m_fn_vWriteText(const char* _szFormat, va_list _args)
{
    if (!m_fn_bCanWriteText() || _szFormat == nullptr)
        return;
    std::string strText;
    // Formatted into a string first, so the text has no fixed length limit. No line end is added,
    // for m_fn_vWriteLine either: the format must contain it.
    Basic_fnFormatToStringV(&strText, _szFormat, _args);
    std::fwrite(strText.data(), 1, strText.size(), m_oFile);
}

void C_File::m_fn_vWriteLine(const char* _szFormat, ...)
{
    va_list args;
    va_start(args, _szFormat);
    m_fn_vWriteText(_szFormat, args);
    va_end(args);
}

// The first argument is ignored; otherwise this does the same as m_fn_vWriteLine.
void C_File::m_fn_vPrintf(int, const char* _szFormat, ...)
{
    va_list args;
    va_start(args, _szFormat);
    m_fn_vWriteText(_szFormat, args);
    va_end(args);
}

void C_File::m_fn_vWriteString(const char* _szText)
{
    if (!m_fn_bCanWriteText() || _szText == nullptr)
        return;
    // The text goes out as it is, so a '%' in it has no special meaning, unlike in
    // m_fn_vWriteLine.
    std::fputs(_szText, m_oFile);
}

// The buffer must hold FILE_DEF_LINE_SIZE bytes, as no size is passed. The line end is kept, and a
// longer line comes back in pieces over several calls. Every failure gives END_OF_FILE and an
// empty text.
C_File_EError C_File::m_fn_eReadRawLine(char* _szBuffer)
{
    if (!VZ_CHECK(_szBuffer != nullptr, "null pointer"))
        return C_File_eError_END_OF_FILE;
    _szBuffer[0] = '\0';
    if (!VZ_CHECK(m_oFile != nullptr,
                  Basic_fnFormat("Cannot read from a file that has not been opened:%s.", m_strPath.c_str())))
        return C_File_eError_END_OF_FILE;
    VZ_ASSERT(
        m_iMode >= C_File_eMode_WRITE_TRUNC_TEXT && m_iMode <= C_File_eMode_READ_TEXT,
        Basic_fnFormat("Cannot read a line from a file that has not been opened in text mode:%s.", m_strPath.c_str()));
    if (std::fgets(_szBuffer, FILE_DEF_LINE_SIZE, m_oFile) == nullptr)
    {
        // Emptied again because fgets may leave unspecified bytes behind after a read error.
        _szBuffer[0] = '\0';
        return C_File_eError_END_OF_FILE;
    }
    return C_File_eError_OK;
}

namespace {

// Cuts from the end until a character outside the set is met: "ab \r\n" with the set "\n\r"
// becomes "ab ", its space kept. A line made only of such characters becomes empty.
void fnStripTrailing(char* _szLine, const char* _szCharacters)
{
    std::size_t uiLength = std::strlen(_szLine);
    while (uiLength > 0 && std::strchr(_szCharacters, _szLine[uiLength - 1]) != nullptr)
        _szLine[--uiLength] = '\0';
}

} // namespace

// An empty line gives OK with an empty text, so the end of the file must be told from the result
// and not from the buffer. Tabs at the end stay, while m_fn_eReadLineNoComment removes them.
C_File_EError C_File::m_fn_eReadLine(char* _szBuffer)
{
    const C_File_EError eResult = m_fn_eReadRawLine(_szBuffer);
    if (eResult == C_File_eError_OK)
        fnStripTrailing(_szBuffer, "\n\r\b");
    return eResult;
}

C_File_EError C_File::m_fn_eReadLineNoComment(char* _szBuffer)
{
    for (;;)
    {
        const C_File_EError eResult = m_fn_eReadRawLine(_szBuffer);
        if (eResult != C_File_eError_OK)
            return eResult;
        // Only a mark in the first column makes a comment: a ';' after a space is data. Empty
        // lines are not skipped either, and reach the caller as empty texts.
        const bool bComment = _szBuffer[0] == ';' || (_szBuffer[0] == '/' && _szBuffer[1] == '/');
        if (!bComment)
        {
            fnStripTrailing(_szBuffer, "\n\r\b\t");
            return C_File_eError_OK;
        }
    }
}

// Digests from the current position to the end and leaves the position there, so a digest of the
// whole file needs a seek to the beginning first. When the file is not open, the digest is an
// empty text.
void C_File::m_fn_vGetMD5(char* _szDigest)
{
    if (!VZ_CHECK(_szDigest != nullptr, "null pointer"))
        return;
    _szDigest[0] = '\0';
    if (!VZ_CHECK(m_bIsOpened, Basic_fnFormat("Cannot read in a file that has not been opened:%s.", m_strPath.c_str())))
        return;
    File_CMd5 oDigest;
    BYTE acPiece[1024];
    for (;;)
    {
        // An item size of 1 makes the result a byte count for both disk and memory files, which
        // the digest needs.
        const int iRead = m_fn_iRead(acPiece, 1, sizeof(acPiece));
        if (iRead <= 0)
            break;
        oDigest.m_fn_vUpdate(acPiece, static_cast<std::size_t>(iRead));
    }
    oDigest.m_fn_vGetHex(_szDigest);
}

// Lends the caller's bytes to the file without copying them: they must stay valid until the file
// is closed or given another buffer. What the file had written before is freed, and writing is
// refused from then on unless the buffer is null.
void C_File::m_fn_vSetMemory(const void* _pData, int _iSize)
{
    if (!VZ_CHECK(m_bIsOpened && m_eLocation == C_File_eLocation_MEMORY,
                  Basic_fnFormat("%s is not an opened memory file.", m_strPath.c_str())))
        return;
    if (!VZ_CHECK(_iSize >= 0 && (_pData != nullptr || _iSize == 0), "Incorrect memory buffer."))
        return;
    std::free(m_pcOwned);
    m_pcOwned = nullptr;
    m_pcData = static_cast<const BYTE*>(_pData);
    m_iDataSize = _iSize;
    m_iCapacity = _iSize;
    m_iPosition = 0;
}

// More than a getter: it makes the present working folder the root and the current folder. Called
// after a change of folder, it moves the root there; File_fnGetRootDirBuffer only reads the stored
// text.
char* File_fnGetRootDir()
{
    if (getcwd(g_szRootDir, sizeof(g_szRootDir)) == nullptr)
    {
        VZ_REPORT("getcwd", "Cannot get the root directory of the main program.");
        g_szRootDir[0] = '\0';
    }
    std::strcpy(g_szCurrentDir, g_szRootDir);
    return g_szRootDir;
}

void File_fnSetRootDir(const char* _szDirectory)
{
    if (!VZ_CHECK(_szDirectory != nullptr, "null pointer"))
        return;
    if (!VZ_CHECK(std::strlen(_szDirectory) < MEM_DEF_MAXCHAR_DIR,
                  "Cannot change to this directory : Name is too long."))
        return;
    // The root text is taken even when the folder cannot be entered.
    [[maybe_unused]] const int iEntered = chdir(Plat_fnResolvePath(_szDirectory).c_str());
    // The length check above leaves room for the closing zero. The text is stored as given, so a
    // relative one is taken from the working folder of the moment it is used.
    std::strcpy(g_szRootDir, _szDirectory);
}

// Returns 0 on success and 1 on failure. The working folder belongs to the whole process, so a
// change also moves where relative paths of later opens lead.
int File_fnChangeDir(const char* _szDirectory, int _iRelativeToRoot)
{
    if (!VZ_CHECK(_szDirectory != nullptr, "null pointer"))
        return 1;
    if (!VZ_CHECK(std::strlen(_szDirectory) < MEM_DEF_MAXCHAR_DIR,
                  "Cannot change to this directory : Name is too long."))
        return 1;
    // Only the value 1 means relative to the root: with root "/game", "data" becomes "/game/data".
    // Any other value uses the directory as it stands.
    const std::string strTarget =
        _iRelativeToRoot == 1 ? Basic_fnFormatStd("%s/%s", g_szRootDir, _szDirectory) : _szDirectory;
    if (chdir(Plat_fnResolvePath(strTarget).c_str()) != 0)
        return 1;
    if (getcwd(g_szCurrentDir, sizeof(g_szCurrentDir)) == nullptr)
    {
        VZ_REPORT("getcwd", "Cannot get the current directory.");
        g_szCurrentDir[0] = '\0';
    }
    return 0;
}

// An empty directory gives the root followed by a '/', which is the root itself.
int File_fnChangeToRoot() { return File_fnChangeDir("", 1); }

// Creates one level only: mkdir fails when the parent folder is missing. It also fails, giving 1,
// when the folder is already there.
int File_fnCreateDir(const char* _szDirectory, int _iRelativeToRoot)
{
    if (!VZ_CHECK(_szDirectory != nullptr, "null pointer"))
        return 1;
    if (!VZ_CHECK(std::strlen(_szDirectory) < MEM_DEF_MAXCHAR_DIR, "Cannot create this directory : Name is too long."))
        return 1;
    const std::string strTarget =
        _iRelativeToRoot == 1 ? Basic_fnFormatStd("%s/%s", g_szRootDir, _szDirectory) : _szDirectory;
    // Callers create folders that may exist already: a failure is theirs to judge.
    return mkdir(Plat_fnResolvePath(strTarget).c_str(), 0777) == 0 ? 0 : 1;
}

const char* File_fnGetRootDirBuffer() { return g_szRootDir; }

const char* File_fnGetCurrentDirBuffer() { return g_szCurrentDir; }

// Drops the leading folders that both paths share, then goes up once for each folder left in
// _szDirectory. "C:/game/data/a.txt" seen from "C:/game/save/" shares "C:/game/" and gives
// "../data/a.txt". Folders are counted by their separators, so _szDirectory must end with one for
// its last folder to count.
const char* File_fnRelativePath(const char* _szFile, const char* _szDirectory)
{
    // The shared buffer is emptied before the arguments are read, so neither of them may be an
    // earlier result of this function.
    g_szResult[0] = '\0';
    if (!VZ_CHECK(_szFile != nullptr && _szDirectory != nullptr, "null pointer"))
        return g_szResult;

    const std::size_t uiFileLength = std::strlen(_szFile);
    const std::size_t uiDirLength = std::strlen(_szDirectory);
    const std::size_t uiShorter = uiFileLength < uiDirLength ? uiFileLength : uiDirLength;
    std::size_t uiCommon = 0;
    while (uiCommon < uiShorter)
    {
        const char cFile = _szFile[uiCommon];
        const char cDir = _szDirectory[uiCommon];
        // Either separator matches the other and ASCII case is ignored, so "C:\Game\" and
        // "C:/game/" are the same folder.
        const bool bSame =
            (fnIsSeparator(cFile) && fnIsSeparator(cDir)) || Plat_fnToLowerAscii(cFile) == Plat_fnToLowerAscii(cDir);
        if (!bSame)
            break;
        ++uiCommon;
    }
    // The common part must end at a separator: "C:/gamex" shares "C:/" with "C:/game/", not
    // "C:/game".
    while (uiCommon > 0 && !fnIsSeparator(_szFile[uiCommon - 1]))
        --uiCommon;

    std::string strResult;
    const char* szDirRest = _szDirectory + uiCommon;
    // The test of the first character keeps an empty rest from being read beyond its closing zero.
    // A doubled separator counts once: "a//b/" gives two steps up, not three.
    for (std::size_t i = 1; szDirRest[0] != '\0' && szDirRest[i] != '\0'; ++i)
        if (fnIsSeparator(szDirRest[i]) && szDirRest[i - 1] != szDirRest[i])
            strResult += "../";
    strResult += _szFile + uiCommon;
    // A result that does not fit is not cut short: the caller gets the empty text set at the
    // start.
    if (!VZ_CHECK(strResult.size() < sizeof(g_szResult),
                  Basic_fnFormat("buffer too small %d>%d", static_cast<int>(sizeof(g_szResult)),
                                 static_cast<int>(strResult.size()))))
        return g_szResult;
    std::memcpy(g_szResult, strResult.c_str(), strResult.size() + 1);
    return g_szResult;
}
