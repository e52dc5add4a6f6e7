// The database file written: its writer goes through the table interface so that a subset
// writes exactly its selection; a save never replaces a file a load refused. Its reader is in
// DatabaseDataFile.cpp.
#include "database/DatabaseFile.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkSave.h"
#include "core/file/TemporaryFile.h"
#include "database/Cell.h"
#include "database/Column.h"
#include "database/DatabaseData.h"
#include "database/TableData.h"
#include "platform/Endian.h"
#include "platform/FileSystem.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The path a file name stands for, so that two spellings of one file compare equal.
std::string fnFileIdentity(const std::string& _strPath)
{
    std::error_code oError;
    // weakly_canonical resolves the part of the path that exists and tidies up the rest, so the
    // file need not exist: "data/../data/a.cdb" and "data/a.cdb" come out equal. If it fails, the
    // error code is set instead of an exception thrown, and the path is compared as it was
    // written.
    const std::filesystem::path oPath = std::filesystem::weakly_canonical(Plat_fnResolvePath(_strPath), oError);
    return oError ? _strPath : oPath.string();
}

// Going through a byte buffer keeps the file little-endian whatever the processor's own byte
// order.
void fnWriteI32(Chk_CSave& _roWriter, std::int32_t _iValue)
{
    std::uint8_t acBytes[4];
    Plat_fnWriteI32(acBytes, _iValue);
    _roWriter.vWrite(acBytes, 4);
}

void fnWriteI32Chunk(Chk_CSave& _roWriter, unsigned int _uiChunkId, std::int32_t _iValue)
{
    _roWriter.vOpenChunk(_uiChunkId);
    fnWriteI32(_roWriter, _iValue);
    _roWriter.vCloseChunk(_uiChunkId);
}

// The fixed part of a column (chunk 34) and its pool (chunk 35), little-endian.
void fnEncodeColumn(DBS_CTable& _roTable, int _iColumnIndex, EDATATYPE _eType, std::vector<std::uint8_t>& _roFixed,
                    std::vector<std::uint8_t>& _roVariable)
{
    // Both vectors must come in empty: the pool is appended to, and would otherwise start with
    // foreign bytes. The fixed part has one entry per row, at a position that follows from the row
    // number.
    const int iNumRows = _roTable.GetNumRows();
    DBS_CCell oCell;
    // The returned reference, and any text pointer taken from it, is good until the next call,
    // which overwrites the shared cell. Each case below finishes with a row before asking for
    // another.
    auto fnCell = [&](int _iRow) -> const DBS_CCell& {
        _roTable.GetCell(_iColumnIndex, _iRow, oCell);
        return oCell;
    };
    switch (_eType)
    {
    case EDATATYPE_Int:
        // The row count is widened before the multiplication, so that the byte count is not
        // computed in int.
        _roFixed.resize(4 * static_cast<std::size_t>(iNumRows));
        for (int r = 0; r < iNumRows; ++r)
            Plat_fnWriteI32(&_roFixed[4 * r], fnCell(r).iGet());
        break;
    case EDATATYPE_Float:
        _roFixed.resize(4 * static_cast<std::size_t>(iNumRows));
        for (int r = 0; r < iNumRows; ++r)
            Plat_fnWriteF32(&_roFixed[4 * r], fnCell(r).fGet());
        break;
    case EDATATYPE_Double:
        _roFixed.resize(8 * static_cast<std::size_t>(iNumRows));
        for (int r = 0; r < iNumRows; ++r)
            Plat_fnWriteF64(&_roFixed[8 * static_cast<std::size_t>(r)], fnCell(r).dGet());
        break;
    case EDATATYPE_Int8:
        _roFixed.resize(iNumRows);
        // The cast keeps the low eight bits, so -1 is stored as 255.
        for (int r = 0; r < iNumRows; ++r)
            _roFixed[r] = static_cast<std::uint8_t>(fnCell(r).iGet());
        break;
    case EDATATYPE_Int16:
        _roFixed.resize(2 * static_cast<std::size_t>(iNumRows));
        for (int r = 0; r < iNumRows; ++r)
            Plat_fnWriteI16(&_roFixed[2 * r], static_cast<std::int16_t>(fnCell(r).iGet()));
        break;
    case EDATATYPE_Bool:
        // Row r is bit (r mod 8) of byte (r div 8); the spare bits of the last byte stay 0.
        _roFixed.assign((iNumRows + 7) / 8, 0);
        // Ten rows take (10 + 7) / 8 = 2 bytes, and row 9 sets bit 1 of byte 1, which is the mask
        // 2.
        for (int r = 0; r < iNumRows; ++r)
        {
            const int iData = fnCell(r).iGet();
            // An unexpected value is reported but does not stop the save: anything other than 0 is
            // stored as 1.
            VZ_CHECK(iData == 0 || iData == 1, "Unexpected boolean value");
            if (iData != 0)
                _roFixed[r >> 3] |= static_cast<std::uint8_t>(1u << (r & 7));
        }
        break;
    case EDATATYPE_String:
        _roFixed.resize(4 * static_cast<std::size_t>(iNumRows));
        for (int r = 0; r < iNumRows; ++r)
        {
            const char* szText = fnCell(r).szGet();
            // The terminating zero is counted and stored. "abc" puts 4 in the fixed part and four
            // bytes in the pool, and an empty text still takes one byte.
            const std::size_t uiSize = std::strlen(szText) + 1;
            // The fixed part holds lengths, not offsets, so a row's text is found by adding up the
            // lengths of the rows before it.
            Plat_fnWriteU32(&_roFixed[4 * r], static_cast<std::uint32_t>(uiSize));
            _roVariable.insert(_roVariable.end(), szText, szText + uiSize);
        }
        break;
    case EDATATYPE_ListFloat:
    case EDATATYPE_ListInt:
        _roFixed.resize(4 * static_cast<std::size_t>(iNumRows));
        for (int r = 0; r < iNumRows; ++r)
        {
            const DBS_CCell& roCell = fnCell(r);
            const int iSize = roCell.GetListSize();
            // For lists this is the number of elements, not of bytes: a list of three stores 3
            // here and takes 12 bytes in the pool.
            Plat_fnWriteU32(&_roFixed[4 * r], static_cast<std::uint32_t>(iSize));
            // The start is remembered as an index because growing the vector may move its memory.
            const std::size_t uiAt = _roVariable.size();
            _roVariable.resize(uiAt + 4 * static_cast<std::size_t>(iSize));
            for (int i = 0; i < iSize; ++i)
            {
                if (_eType == EDATATYPE_ListInt)
                    Plat_fnWriteI32(&_roVariable[uiAt + 4 * i], roCell.iListGet(i));
                else
                    Plat_fnWriteF32(&_roVariable[uiAt + 4 * i], roCell.fListGet(i));
            }
        }
        break;
    default: VZ_REPORT("0", "Unhandled type yet."); break;
    }
}

void fnWriteColumn(Chk_CSave& _roWriter, DBS_CTable& _roTable, int _iColumnIndex)
{
    const char* szName = _roTable.GetColumnName(_iColumnIndex);
    // The exact data type decides the encoding and is stored ahead of the data, which cannot be
    // interpreted without it.
    const EDATATYPE eType = _roTable.GetColumnDataType(_iColumnIndex);
    _roWriter.vOpenChunk(DBS_EChunk_Column, szName);
    fnWriteI32Chunk(_roWriter, DBS_EChunk_ColumnId, _roTable.GetColumnId(_iColumnIndex));
    _roWriter.vOpenChunk(DBS_EChunk_DataType, szName);
    fnWriteI32(_roWriter, eType);
    _roWriter.vCloseChunk(DBS_EChunk_DataType);

    std::vector<std::uint8_t> oFixed;
    std::vector<std::uint8_t> oVariable;
    fnEncodeColumn(_roTable, _iColumnIndex, eType, oFixed, oVariable);
    // Written even for a table without rows, in which case the chunk is empty.
    _roWriter.vOpenChunk(DBS_EChunk_FixedData);
    _roWriter.vWrite(oFixed.data(), static_cast<unsigned int>(oFixed.size()));
    _roWriter.vCloseChunk(DBS_EChunk_FixedData);
    // The pool chunk is left out when there is nothing in it, as for a number column or a list
    // column whose lists are all empty.
    if (!oVariable.empty())
    {
        _roWriter.vOpenChunk(DBS_EChunk_VariableData);
        // The pool is preceded by its size in bytes, so a pool of 12 bytes makes 16 bytes of chunk
        // content.
        std::uint8_t acSize[4];
        Plat_fnWriteU32(acSize, static_cast<std::uint32_t>(oVariable.size()));
        _roWriter.vWrite(acSize, 4);
        _roWriter.vWrite(oVariable.data(), static_cast<unsigned int>(oVariable.size()));
        _roWriter.vCloseChunk(DBS_EChunk_VariableData);
    }
    _roWriter.vCloseChunk(DBS_EChunk_Column);
}

void fnWriteTable(Chk_CSave& _roWriter, DBS_CTable& _roTable)
{
    _roWriter.vOpenChunk(DBS_EChunk_Table, _roTable.GetName());
    fnWriteI32Chunk(_roWriter, DBS_EChunk_TableId, _roTable.GetTableId());
    fnWriteI32Chunk(_roWriter, DBS_EChunk_NumRows, _roTable.GetNumRows());
    // This is the original number of columns, which may differ from the number written below when
    // the table is part of a subset.
    fnWriteI32Chunk(_roWriter, DBS_EChunk_NumColumnIds, _roTable.GetNumOriginalColumns());
    _roWriter.vOpenChunk(DBS_EChunk_Columns);
    const int iNumColumns = _roTable.GetNumColumns();
    // The array is opened with the same count that drives the loop; the two must stay equal.
    _roWriter.vOpenArray(static_cast<unsigned int>(iNumColumns));
    for (int c = 0; c < iNumColumns; ++c)
        fnWriteColumn(_roWriter, _roTable, c);
    _roWriter.vCloseArray();
    _roWriter.vCloseChunk(DBS_EChunk_Columns);
    _roWriter.vCloseChunk(DBS_EChunk_Table);
}

} // namespace

// A failed copy is reported and nothing more: the caller reads from the backup itself and does not
// depend on the restored file.
void DBS_fnRestoreFromBackup(const std::string& _strBackup, const std::string& _strFileName)
{
    std::string strError;
    if (!File_fnCopyReplacing(_strBackup, _strFileName, &strError))
        VZ_REPORT("bRestored", Basic_fnFormat("could not restore %s from %s: %s", _strFileName.c_str(), _strBackup.c_str(),
                                              strError.c_str()));
}

// Save() and Send() both write through here, so a database sent to a client has the same layout as
// one on disk.
void DBS_CDatabase::WriteChunks(Chk_CSave& _roWriter)
{
    // Done before the tables and rows are counted, so that the counts written match the data that
    // follows them.
    DeleteNow();
    _roWriter.vOpenChunk(DBS_EChunk_Database, DBS_DATABASE_FILE_DESCRIPTION);
    fnWriteI32Chunk(_roWriter, DBS_EChunk_NumOriginalTables, GetNumOriginalTables());
    _roWriter.vOpenChunk(DBS_EChunk_Tables);
    const int iNumTables = GetNumTables();
    _roWriter.vOpenArray(static_cast<unsigned int>(iNumTables));
    for (int i = 0; i < iNumTables; ++i)
        if (DBS_CTable* poTable = GetTableByIndex(i))
            fnWriteTable(_roWriter, *poTable);
    _roWriter.vCloseArray();
    _roWriter.vCloseChunk(DBS_EChunk_Tables);
    _roWriter.vCloseChunk(DBS_EChunk_Database);
}

// Returns true only when the file was written and closed without error; each failure is reported
// on the way out.
bool DBS_CDatabase::Save(const char* _szFileName, bool _bCompress)
{
    if (!VZ_CHECK(_szFileName != nullptr, "string null"))
        return false;
    // After a failed load, the files that were refused are protected from being overwritten.
    // Saving the same database under another path is still allowed.
    if (m_bLoadFailed)
    {
        const std::string strFile = fnFileIdentity(_szFileName);
        for (const std::string& rstrRefused : m_astrRefusedFiles)
            if (fnFileIdentity(rstrRefused) == strFile)
            {
                VZ_REPORT("!bLoadFailed", Basic_fnFormat("Database %s not saved: it could not be loaded from that file, "
                                                         "which is kept as it is", _szFileName));
                return false;
            }
    }
    Chk_CSave oWriter(m_poMemoryBlock);
    if (oWriter.vOpenFile(_szFileName, _bCompress) != C_File_eError_OK)
    {
        VZ_REPORT("vOpenFile", Basic_fnFormat("Database %s could not be created: %s", _szFileName,
                                              Plat_fnErrorText(oWriter.m_fn_iGetErrno()).c_str()));
        return false;
    }
    WriteChunks(oWriter);
    // Success is known only after closing, because the file on disk is not replaced before that.
    if (oWriter.vCloseFile() == C_File_eError_OK)
        return true;
    // The file on disk is the old one: the reason names what the system said, a full disk as such.
    const int iErrno = oWriter.m_fn_iGetErrno();
    // The system's reason is added after a colon when there is an error number; with 0 the message
    // goes without one.
    VZ_REPORT("vCloseFile", Basic_fnFormat("Database %s not saved%s%s, the file on disk is unchanged", _szFileName,
                                           iErrno != 0 ? ": " : "", iErrno != 0 ? Plat_fnErrorText(iErrno).c_str() : ""));
    return false;
}
