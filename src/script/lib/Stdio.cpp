// The file natives. Paths that scripts name are found without regard to case, as the data was
// written for a case-insensitive file system; texts written to files are written as they
// stand ("%%" becomes "%"), never used as a printf format.
#include "script/lib/Stdio.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/FileIterator.h"
#include "core/fs/FileTools.h"
#include "core/value/NetArgument.h"
#include "platform/FileSystem.h"
#include "script/vm/Memory.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

namespace {

// Implements the natives through which scripts work on files, byte buffers and folder listings.
// Each native reads its arguments from oArgs; those that need a table reach the library through
// the context pointer, and objects stay owned by the library's three handle tables while scripts
// see only integers. An opening or creating native adds an object and returns its handle, later
// natives look that handle up again, and the closing or deleting one takes the object out. "fread"
// and "fwrite" join two tables, moving bytes between an open file and a buffer created beforehand.
// The table near the end binds script names to functions, and the library's constructor links it
// to the parser.
VM_CStdio* fnLibrary(void* _pContext)
{
    // The context must be the very VM_CStdio pointer given when the natives were linked, as the
    // cast checks nothing.
    return static_cast<VM_CStdio*>(_pContext);
}

// The handle lookups below are quiet: the natives report a handle that names nothing in their
// own words.

// Takes the object of a handle out of its table; null when the handle names nothing.
template <typename T>
std::unique_ptr<T> fnTake(Basic_CHandleTable<T>& _roTable, std::int32_t _iHandle)
{
    // Ownership passes to the caller, so the handle names nothing from here on and the object dies
    // with the returned pointer. Looking it up first means that removal is only asked for a handle
    // that exists.
    return _roTable.m_fn_poFind(_iHandle) != nullptr ? _roTable.m_fn_oRemove(_iHandle) : nullptr;
}

VM_CScriptFile* fnGetFile(void* _pContext, std::int32_t _iHandle)
{
    VM_CScriptFile* poFile = fnLibrary(_pContext)->m_fn_roGetFiles().m_fn_poFind(_iHandle);
    VZ_ASSERT(poFile, "File not opened.");
    // Null is still handed back after the assert, so callers have to test the pointer before they
    // use it.
    return poFile;
}

VM_CFileBuffer* fnGetBuffer(void* _pContext, std::int32_t _iHandle)
{
    VM_CFileBuffer* poBuf = fnLibrary(_pContext)->m_fn_roGetBuffers().m_fn_poFind(_iHandle);
    VZ_ASSERT(poBuf, "Buffer not allocated.");
    return poBuf;
}

FileIterator* fnGetListing(void* _pContext, std::int32_t _iHandle)
{
    FileIterator* poListing = fnLibrary(_pContext)->m_fn_roGetListings().m_fn_poFind(_iHandle);
    VZ_ASSERT(poListing, "FileIterator not allocated.");
    return poListing;
}

// Removes a file (never a folder) at a path resolved without regard to case; true on success.
bool fnDeleteFile(const std::string& _strPath)
{
    // The error_code overloads keep a file system failure from throwing out of the native.
    std::error_code oError;
    const std::filesystem::path oPath(Plat_fnResolvePath(_strPath));
    // std::filesystem::remove would also delete an empty folder, so folders are turned away first.
    if (std::filesystem::is_directory(oPath, oError))
        return false;
    // A path that doesn't exist sets no error, but remove returns false for it, so deleting a
    // missing file counts as failure.
    return std::filesystem::remove(oPath, oError) && !oError;
}

// How many elements of _iSize bytes "fread" and "fwrite" may move through the buffer: the
// count asked, or after the report only as many as the buffer holds.
std::int32_t fnElementsThatFit(const VM_CFileBuffer& _roBuffer, std::int32_t _iSize, std::int32_t _iCount)
{
    if (!VZ_CHECK(_iSize >= 0 && _iCount >= 0, "Bad parameter."))
        return 0;
    // The product is taken in 64 bits because both factors come from the script: 65536 elements of
    // 65536 bytes would overflow 32 bits and could then seem to fit.
    const std::int64_t i64Needed = static_cast<std::int64_t>(_iSize) * _iCount;
    if (_roBuffer.m_fn_iGetSize() >= i64Needed)
        return _iCount;
    VZ_REPORT("poBuf->m_fn_iGetSize()>=pMemory->GetParam(2)->Get_i32Value()* pMemory->GetParam(3)->Get_i32Value()",
              "Stdio error : FILEBUFFER too small.");
    // Only whole elements count: a buffer of 10 bytes asked for 5 elements of 4 needs 20, so 10 /
    // 4 = 2 are moved. A size of 0 needs 0 bytes and has already returned above; the test keeps
    // the division defined.
    return _iSize > 0 ? _roBuffer.m_fn_iGetSize() / _iSize : 0;
}

// The path of the first file a name or a file mask names, for the last-write time.
std::string fnFindFirstFile(const std::string& _strName)
{
    // A plain name comes back unchecked, so the caller still has to test that the file exists.
    if (_strName.find_first_of("*?") == std::string::npos)
        return _strName;
    const FileIterator oListing(_strName.c_str(), FileIterator_eKind_Files);
    if (oListing.m_fn_iGetNumFile() == 0)
        return std::string();
    const std::size_t uiSeparator = _strName.find_last_of("/\\");
    const std::string strDirectory = uiSeparator == std::string::npos ? std::string() : _strName.substr(0, uiSeparator + 1);
    return strDirectory + oListing.m_fn_szGetFile(0);
}

// ---- Files ---------------------------------------------------------------------------------

VM_NATIVE(fnMkDir)
{
    const std::string strPath = oArgs.m_fn_strGetText(0);
    // File_fnCreateDir signals success with 0, which is turned round so that the script gets 1 for
    // success.
    _poResult->Set_i32Value(File_fnCreateDir(strPath.c_str(), oArgs.m_fn_iGetInt(1)) == 0 ? 1 : 0);
    return true;
}

VM_NATIVE(fnFOpen)
{
    const std::string strName = oArgs.m_fn_strGetText(0);
    auto poFile = std::make_unique<VM_CScriptFile>();
    std::int32_t iHandle = 0;
    // Only a file that opened enters the table. After a failure the object is freed on return and
    // the script gets 0, which "fclose" accepts without a report.
    if (poFile->m_fn_eOpen(strName.c_str(), oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2)) == C_File_eError_OK)
        iHandle = fnLibrary(_pContext)->m_fn_roGetFiles().m_fn_iAdd(std::move(poFile));
    _poResult->Set_i32Value(iHandle);
    return true;
}

VM_NATIVE(fnFClose)
{
    const std::int32_t iHandle = oArgs.m_fn_iGetInt(0);
    if (iHandle != 0)
    {
        // The file leaves the table before it is closed, so a second "fclose" with the same handle
        // finds nothing and is reported.
        std::unique_ptr<VM_CScriptFile> poFile = fnTake(fnLibrary(_pContext)->m_fn_roGetFiles(), iHandle);
        if (VZ_CHECK(poFile != nullptr, "File not opened."))
            poFile->m_fn_eClose();
    }
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnFDelete)
{
    // This form puts the root folder before the script's path; "fdeleteLocal" takes the path as
    // given.
    const std::string strPath = std::string(File_fnGetRootDirBuffer()) + "/" + oArgs.m_fn_strGetText(0);
    _poResult->Set_i32Value(fnDeleteFile(strPath) ? 1 : 0);
    return true;
}

VM_NATIVE(fnFDeleteLocal)
{
    _poResult->Set_i32Value(fnDeleteFile(oArgs.m_fn_strGetText(0)) ? 1 : 0);
    return true;
}

// "fread" and "fwrite": file, buffer, element size, element count; the elements moved.
template <bool bWrite>
VM_NATIVE(fnTransfer)
{
    // Both handles are looked up before either is tested, so a call with two bad handles raises
    // both asserts.
    VM_CScriptFile* poFile = fnGetFile(_pContext, oArgs.m_fn_iGetInt(0));
    VM_CFileBuffer* poBuf = fnGetBuffer(_pContext, oArgs.m_fn_iGetInt(1));
    std::int32_t iDone = 0;
    if (poFile != nullptr && poBuf != nullptr)
    {
        const std::int32_t iSize = oArgs.m_fn_iGetInt(2);
        const std::int32_t iCount = fnElementsThatFit(*poBuf, iSize, oArgs.m_fn_iGetInt(3));
        // A size or count of 0, or a negative one already refused above, leaves the file untouched
        // and returns 0.
        if (iCount > 0 && iSize > 0)
            iDone = bWrite ? poFile->m_fn_iWrite(poBuf->m_fn_pGetData(), iSize, iCount)
                           : poFile->m_fn_iRead(poBuf->m_fn_pGetData(), iSize, iCount);
    }
    _poResult->Set_i32Value(iDone);
    return true;
}

VM_NATIVE(fnFSeek)
{
    VM_CScriptFile* poFile = fnGetFile(_pContext, oArgs.m_fn_iGetInt(0));
    // An unknown handle gives -1, as 0 could be read as a normal outcome.
    _poResult->Set_i32Value(poFile != nullptr ? poFile->m_fn_iSeek(oArgs.m_fn_iGetInt(1), oArgs.m_fn_iGetInt(2)) : -1);
    return true;
}

VM_NATIVE(fnFRename)
{
    const std::string strOldName = oArgs.m_fn_strGetText(0);
    const std::string strNewName = oArgs.m_fn_strGetText(1);
    C_File oFile(nullptr);
    // Opening for reading only tests that the old name can be opened; if it can't, nothing is
    // renamed and no assert is raised.
    if (oFile.m_fn_eOpen(strOldName.c_str(), C_File_eMode_READ_BINARY, C_File_eLocation_PLAIN) == C_File_eError_OK)
    {
        // The file is closed before the rename, so that this object no longer holds it open while
        // its name changes.
        oFile.m_fn_eClose();
        const bool bResult = oFile.m_fn_bRename(strNewName.c_str(), 1);
        VZ_ASSERT(bResult, "impossible de renommer ce ficher");
    }
    // The script gets 0 whether or not the rename took place.
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnFCopy)
{
    const FS_CPath oSource(oArgs.m_fn_strGetText(0));
    const FS_CPath oDestination(oArgs.m_fn_strGetText(1));
    // Only exactly 1 protects an existing destination; any other number, 2 or -1 included, allows
    // the copy to replace it.
    const bool bFailIfExists = oArgs.m_fn_iGetInt(2) == 1;
    _poResult->Set_i32Value(FS_CFileTools::m_fn_bCopyFile(oSource, oDestination, bFailIfExists) ? 1 : 0);
    return true;
}

VM_NATIVE(fnFileGetMD5)
{
    const std::string strName = oArgs.m_fn_strGetText(0);
    // Room for the 32 hexadecimal digits of an MD5 and a terminator. It starts zeroed, so a file
    // that doesn't open yields an empty text.
    char szDigest[33] = {};
    C_File oFile(nullptr);
    if (oFile.m_fn_eOpen(strName.c_str(), C_File_eMode_READ_BINARY, oArgs.m_fn_iGetInt(1)) == C_File_eError_OK)
    {
        oFile.m_fn_vGetMD5(szDigest);
        oFile.m_fn_eClose();
    }
    _poResult->Set_szValue(szDigest);
    return true;
}

VM_NATIVE(fnFSize)
{
    const std::string strName = oArgs.m_fn_strGetText(0);
    std::int32_t iSize = 0;
    C_File oFile(nullptr);
    // The size is read from a file opened at the root location. A result of 0 can mean an empty
    // file or one that didn't open.
    if (oFile.m_fn_eOpen(strName.c_str(), C_File_eMode_READ_BINARY, C_File_eLocation_ROOT) == C_File_eError_OK)
    {
        iSize = oFile.m_fn_iGetSize();
        oFile.m_fn_eClose();
    }
    _poResult->Set_i32Value(iSize);
    return true;
}

VM_NATIVE(fnFWriteLine)
{
    VM_CScriptFile* poFile = fnGetFile(_pContext, oArgs.m_fn_iGetInt(0));
    // The conversion gives the characters to write, so a script's "100%%" reaches the file as
    // "100%".
    const std::string strText = Basic_fnLiteralText(oArgs.m_fn_strGetText(1).c_str());
    if (poFile != nullptr)
        poFile->m_fn_vWriteString(strText.c_str());
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnFReadLine)
{
    VM_CScriptFile* poFile = fnGetFile(_pContext, oArgs.m_fn_iGetInt(0));
    // The line reader's own buffer size: a line is never cut shorter than it reads it.
    char szLine[FILE_DEF_LINE_SIZE] = {};
    // When the read fails, whatever it left in the buffer is dropped. The script therefore gets
    // the same empty text for a bad handle, a failed read and an empty line.
    if (poFile == nullptr || poFile->m_fn_eReadLineNoComment(szLine) != C_File_eError_OK)
        szLine[0] = '\0';
    _poResult->Set_szValue(szLine);
    return true;
}

// Fills the script's array, passed as the second argument, with day, month, year, hour and minute.
// Every early return comes before the first write, so the array is either filled completely or
// left as it was.
VM_NATIVE(fnGetLastWriteTimeInMinutes)
{
    const std::string strPath = fnFindFirstFile(oArgs.m_fn_strGetText(0));
    const Net_CArgument* poArray = oArgs.m_fn_poGet(1);
    if (strPath.empty() || poArray == nullptr)
        return true;
    std::uint32_t uiCount = 0;
    Net_CArgument* poSlots = pMemory != nullptr ? pMemory->GetObjectSlots(*poArray, &uiCount) : nullptr;
    // The slots are counted before use because the loop below writes five of them whatever the
    // array's length.
    if (!VZ_CHECK(poSlots != nullptr && uiCount >= 5, "File_GetLastWriteTimeInMinutes needs an array of 5 integers"))
        return true;
    const FS_CPath oPath(strPath);
    if (!FS_CFileTools::m_fn_bExists(oPath))
        return true;
    const std::time_t iTime = static_cast<std::time_t>(FS_CFileTools::m_fn_iGetLastWriteTime(oPath));
    std::tm oTime{};
    // gmtime_r gives UTC rather than local time, and fills a caller-owned structure instead of a
    // shared static one.
    if (gmtime_r(&iTime, &oTime) == nullptr)
        return true;
    // tm_mon counts from 0 and tm_year from 1900: for 5 March 2024 at 14:07 they hold 2 and 124,
    // and the array receives 5, 3, 2024, 14, 7.
    const std::int32_t aiValues[5] = {oTime.tm_mday, oTime.tm_mon + 1, oTime.tm_year + 1900, oTime.tm_hour, oTime.tm_min};
    for (int i = 0; i < 5; ++i)
        poSlots[i].Set_i32Value(aiValues[i]);
    return true;
}

// ---- Buffers -------------------------------------------------------------------------------

VM_NATIVE(fnCreateFileBuf)
{
    const std::int32_t iSize = oArgs.m_fn_iGetInt(0);
    std::int32_t iHandle = 0;
    if (iSize <= 0)
    {
        VZ_REPORT("pMemory->GetParam(0)->Get_i32Value()>0", "Bad parameter.");
    }
    else
    {
        // The size is the script's choice, so a failed allocation is caught here and becomes a
        // report and handle 0 instead of an exception running through the caller.
        try
        {
            auto poBuffer = std::make_unique<VM_CFileBuffer>(fnLibrary(_pContext)->m_fn_poGetMemoryBlock(), iSize);
            iHandle = fnLibrary(_pContext)->m_fn_roGetBuffers().m_fn_iAdd(std::move(poBuffer));
        }
        catch (const std::bad_alloc&)
        {
            VZ_REPORT("new", Basic_fnFormat("no memory for a file buffer of %d bytes", iSize));
        }
    }
    _poResult->Set_i32Value(iHandle);
    return true;
}

VM_NATIVE(fnDeleteFileBuf)
{
    const std::int32_t iHandle = oArgs.m_fn_iGetInt(0);
    // Unlike "fclose", handle 0 is reported here. Otherwise the buffer is freed as soon as the
    // comparison with null is done, since nothing keeps the pointer taken out.
    if (iHandle == 0)
        VZ_REPORT("pMemory->GetParam(0)->Get_i32Value()", "Bad parameter.");
    else if (fnTake(fnLibrary(_pContext)->m_fn_roGetBuffers(), iHandle) == nullptr)
        VZ_REPORT("poBuf", "Buffer not allocated.");
    _poResult->Set_i32Value(0);
    return true;
}

VM_NATIVE(fnGetStringFromBuf)
{
    const std::int32_t iHandle = oArgs.m_fn_iGetInt(0);
    std::string strText;
    if (iHandle == 0)
    {
        VZ_REPORT("pMemory->GetParam(0)->Get_i32Value()", "Bad parameter.");
    }
    else if (VM_CFileBuffer* poBuf = fnGetBuffer(_pContext, iHandle); poBuf != nullptr)
    {
        // The text ends at its zero, or with the buffer when it has none.
        const char* pcBytes = reinterpret_cast<const char*>(poBuf->m_fn_pGetData());
        const std::size_t uiSize = static_cast<std::size_t>(poBuf->m_fn_iGetSize());
        // The search is bounded by the buffer's size, so it can't run past the end. The bytes 'a',
        // 'b', 0, 'c' give "ab".
        strText.assign(pcBytes, std::find(pcBytes, pcBytes + uiSize, '\0'));
    }
    _poResult->Set_szValue(strText.c_str());
    return true;
}

// ---- Folder listings -----------------------------------------------------------------------

std::int32_t fnAddListing(void* _pContext, const std::string& _strPattern, int _iKind)
{
    // The listing is stored whatever it found, so a pattern without matches still has a listing
    // behind its handle, to be released with "FileIterator_Destructor".
    auto poListing = std::make_unique<FileIterator>(_strPattern.c_str(), _iKind);
    return fnLibrary(_pContext)->m_fn_roGetListings().m_fn_iAdd(std::move(poListing));
}

VM_NATIVE(fnFileIteratorConstructor)
{
    _poResult->Set_i32Value(fnAddListing(_pContext, oArgs.m_fn_strGetText(0), FileIterator_eKind_Files));
    return true;
}

VM_NATIVE(fnFileIteratorConstructorExt)
{
    _poResult->Set_i32Value(fnAddListing(_pContext, oArgs.m_fn_strGetText(0), oArgs.m_fn_iGetInt(1)));
    return true;
}

VM_NATIVE(fnFileIteratorDestructor)
{
    const std::int32_t iHandle = oArgs.m_fn_iGetInt(0);
    // Handle 0 passes silently, while any other handle that names no listing is reported. Taking
    // the listing out of the table is what frees it.
    if (iHandle != 0 && fnTake(fnLibrary(_pContext)->m_fn_roGetListings(), iHandle) == nullptr)
        VZ_REPORT("poListing", "FileIterator not allocated.");
    return true;
}

VM_NATIVE(fnFileIteratorGetNumFile)
{
    const FileIterator* poListing = fnGetListing(_pContext, oArgs.m_fn_iGetInt(0));
    // An unknown handle counts as 0 files, so a script loop over the listing simply doesn't run.
    _poResult->Set_i32Value(poListing != nullptr ? poListing->m_fn_iGetNumFile() : 0);
    return true;
}

VM_NATIVE(fnFileIteratorGetFile)
{
    const FileIterator* poListing = fnGetListing(_pContext, oArgs.m_fn_iGetInt(0));
    const std::int32_t iIndex = oArgs.m_fn_iGetInt(1);
    _poResult->Set_szValue(poListing != nullptr ? poListing->m_fn_szGetFile(iIndex) : "");
    return true;
}

// "FileIterator_FindFile" (files opened under the root folder) and its local form (files
// opened by their plain names).
template <int iLocation>
VM_NATIVE(fnFileIteratorFindFile)
{
    const FileIterator* poListing = fnGetListing(_pContext, oArgs.m_fn_iGetInt(0));
    const std::string strMD5 = oArgs.m_fn_strGetText(1);
    // An MD5 in text form has 32 hexadecimal digits. Only the length is tested here, not the
    // characters, and a text of another length is never searched for.
    if (strMD5.size() != 32)
    {
        VZ_REPORT("strlen(szMD5)==32", Basic_fnFormatStd("not a md5 code :%s", strMD5.c_str()).c_str());
        return true;
    }
    _poResult->Set_i32Value(poListing != nullptr ? poListing->m_fn_iFindFileByMD5(strMD5.c_str(), iLocation) : -1);
    return true;
}

// ---- The table, in registration order ------------------------------------------------------

constexpr VM_SNative g_aoNatives[] = {
    // Files.
    {"mkdir", fnMkDir, 2},
    {"fopen", fnFOpen, 3},
    {"fclose", fnFClose, 1},
    {"fdelete", fnFDelete, 1},
    {"fdeleteLocal", fnFDeleteLocal, 1},
    {"fread", fnTransfer<false>, 4},
    {"fwrite", fnTransfer<true>, 4},
    {"fseek", fnFSeek, 3},
    {"frename", fnFRename, 2},
    {"fcopy", fnFCopy, 3},
    {"fileGetMD5", fnFileGetMD5, 2},
    {"fsize", fnFSize, 1},
    {"fwriteline", fnFWriteLine, 2},
    {"freadline", fnFReadLine, 1},
    {"File_GetLastWriteTimeInMinutes", fnGetLastWriteTimeInMinutes, 2},
    // Buffers.
    {"CreateFileBuf", fnCreateFileBuf, 1},
    {"DeleteFileBuf", fnDeleteFileBuf, 1},
    {"GetStringFromBuf", fnGetStringFromBuf, 1},
    // Folder listings.
    {"FileIterator_Constructor", fnFileIteratorConstructor, 1},
    {"FileIterator_Constructor_Ext", fnFileIteratorConstructorExt, 2},
    {"FileIterator_Destructor", fnFileIteratorDestructor, 1},
    {"FileIterator_GetNumFile", fnFileIteratorGetNumFile, 1},
    {"FileIterator_GetFile", fnFileIteratorGetFile, 2},
    {"FileIterator_FindFile", fnFileIteratorFindFile<C_File_eLocation_ROOT>, 2},
    {"FileIterator_FindFileLocalMode", fnFileIteratorFindFile<C_File_eLocation_PLAIN>, 2},
};

} // namespace

// The bytes are sized before the asserts in the body run, so a negative size is raised to 0 first;
// converted straight to size_t, -1 would ask for an enormous vector. The block is only asserted,
// not kept.
VM_CFileBuffer::VM_CFileBuffer(Mem_CBlock* _poMemoryBlock, std::int32_t _iSize)
    : m_aucBytes(static_cast<std::size_t>(std::max<std::int32_t>(_iSize, 0)))
{
    VZ_ASSERT(_poMemoryBlock!=NULL, "Bad parameter.");
    VZ_ASSERT(_iSize>0, "Bad parameter.");
}

// Covers files that a script never closed. After "fclose" the file is normally closed already, and
// the test avoids closing it twice.
VM_CScriptFile::~VM_CScriptFile()
{
    if (m_fn_bIsOpened())
        m_fn_eClose();
}

// Each table gets its own handle kind and a name for its objects. The members are built before the
// body links the natives, so the tables exist by the time a native can be called. The parser is
// given this object's address as context, so the library must stay alive for as long as the
// natives may run.
VM_CStdio::VM_CStdio(VM_CParser* _poParser, Mem_CBlock* _poMemoryBlock)
    : m_poMemoryBlock(_poMemoryBlock), m_oFiles(Basic_eHandleKind_ScriptFile, "file"), m_oBuffers(Basic_eHandleKind_FileBuffer, "file buffer"),
      m_oListings(Basic_eHandleKind_FileListing, "file listing")
{
    if (_poParser != nullptr)
        VM_fnLinkNatives(_poParser, this, g_aoNatives);
}

// Defaulted here rather than in the header because FileIterator is only forward declared there,
// and destroying the listings needs its full definition.
VM_CStdio::~VM_CStdio() = default;

// The span refers to a constant table with static storage, so it stays valid without any library
// object.
std::span<const VM_SNative> VM_CStdio::s_fn_aoGetNatives()
{
    return g_aoNatives;
}
