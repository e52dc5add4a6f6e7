// The database file read: a file is untrusted, so the reader reads it whole into a database of
// its own, checking every size, count, type and key against what it read, and only then hands
// the tables over (fresh load) or replaces the data of the same-named tables (reload), so that a
// refused file changes nothing; a missing or refused file falls back to its backups.
#include "database/DatabaseData.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkLoad.h"
#include "core/file/TemporaryFile.h"
#include "database/Cell.h"
#include "database/ChunkReader.h"
#include "database/Column.h"
#include "database/DatabaseFile.h"
#include "database/TableData.h"
#include "platform/Endian.h"
#include "platform/FileSystem.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Each refused file falls back to its "~" backup, which has its own: a few levels at most.
constexpr int g_iMaxBackupDepth = 8;

// Something is at the path: a file, a folder, a pipe, a link (even one that leads nowhere).
bool fnExists(const std::string& _strPath)
{
    // Asking for the link's own status is what makes a dangling link count as present. The
    // error_code overload reports a failure through the returned status instead of throwing.
    std::error_code oError;
    return std::filesystem::exists(std::filesystem::symlink_status(Plat_fnResolvePath(_strPath), oError));
}

// Turns the little-endian cells read into a column's arrays into the machine's values.
void fnDecodeFixed(EDATATYPE _eType, std::uint8_t* _pData, int _iNumRows)
{
    // Converts in place. Each value goes through a local and memcpy, so the code doesn't depend on
    // the alignment of the buffer, which may be a column's cells or a list pool.
    for (int r = 0; r < _iNumRows; ++r)
    {
        switch (_eType)
        {
        case EDATATYPE_Int:
        case EDATATYPE_String:
        case EDATATYPE_ListFloat:
        // For texts and lists the fixed cell is a 32-bit run size, which m_fn_bReadColumn sums to
        // check the pool, so it is decoded like an integer.
        case EDATATYPE_ListInt:
        {
            const std::int32_t iValue = Plat_fnReadI32(_pData + 4 * r);
            std::memcpy(_pData + 4 * r, &iValue, 4);
            break;
        }
        case EDATATYPE_Float:
        {
            const float fValue = Plat_fnReadF32(_pData + 4 * r);
            std::memcpy(_pData + 4 * r, &fValue, 4);
            break;
        }
        case EDATATYPE_Double:
        {
            // The index is widened before multiplying: 8 * r no longer fits an int from r =
            // 268435456 on.
            const double dValue = Plat_fnReadF64(_pData + 8 * static_cast<std::size_t>(r));
            std::memcpy(_pData + 8 * static_cast<std::size_t>(r), &dValue, 8);
            break;
        }
        case EDATATYPE_Int16:
        {
            const std::int16_t iValue = Plat_fnReadI16(_pData + 2 * r);
            std::memcpy(_pData + 2 * r, &iValue, 2);
            break;
        }
        // The type is the same for all rows, so the first pass can leave the function; cells of
        // other types stay as read.
        default: return;
        }
    }
}

} // namespace

// Reads a database file into a database of its own, whose tables already name the database
// they will belong to. Any fault stops the reading with an error text.
class DBS_CDatabaseReader : public DBS_CChunkReader
{
public:
    // Tables are stored in _roStaging but constructed with _roOwner, so both databases must
    // outlive the reader.
    DBS_CDatabaseReader(Chk_CLoad& _roReader, DBS_CDatabaseData& _roStaging, DBS_CDatabaseData& _roOwner)
        : DBS_CChunkReader(_roReader), m_roStaging(_roStaging), m_roOwner(_roOwner)
    {
    }

    bool m_fn_bRead();

private:
    bool m_fn_bReadTables();
    bool m_fn_bReadTable(DBS_CTableData& _roTable);
    bool m_fn_bReadColumns(DBS_CTableData& _roTable);
    bool m_fn_bReadColumn(DBS_CTableData& _roTable, int _iColumnIndex, std::vector<bool>& _roColumnIdUsed);

    DBS_CDatabaseData& m_roStaging;
    DBS_CDatabaseData& m_roOwner;
    bool m_bHasNumOriginalTables = false;
};

// Reads the outer chunk and hands the table list to m_fn_bReadTables. Chunks with other ids are
// accepted and ignored, and a file without a table list reads as a database with no tables.
bool DBS_CDatabaseReader::m_fn_bRead()
{
    if (!m_fn_bOpenChunk())
        return false;
    if (m_roReader.uiGetCurrentChunkID() != DBS_EChunk_Database)
    {
        m_fn_vCloseChunk();
        return m_fn_bFail("not a database");
    }
    bool bHasTables = false;
    const bool bRead = m_fn_bForEachChunk([&](unsigned int _uiChunkId) {
        switch (_uiChunkId)
        {
        case DBS_EChunk_NumOriginalTables:
        {
            std::int32_t iNumOriginalTables = 0;
            // The largest id has to come once and before the tables, because m_fn_bReadTable
            // checks each table id against it and enters the table in the map allocated here.
            // Without this chunk the limit stays 0, and a table with an id above 0 is refused.
            if (m_bHasNumOriginalTables || bHasTables)
                return m_fn_bFail("number of tables out of place");
            if (!m_fn_bReadI32(&iNumOriginalTables))
                return false;
            if (iNumOriginalTables < 0 || iNumOriginalTables > DBS_MAX_TABLE_ID)
                return m_fn_bFail(Basic_fnFormatStd("wrong largest table id %d", iNumOriginalTables));
            m_roStaging.m_iNumOriginalTables = iNumOriginalTables;
            m_roStaging.m_fn_vAllocIdMap(iNumOriginalTables);
            m_bHasNumOriginalTables = true;
            return true;
        }
        case DBS_EChunk_Tables:
            if (bHasTables)
                return m_fn_bFail("two table lists");
            bHasTables = true;
            return m_fn_bReadTables();
        default: return true;
        }
    });
    m_fn_vCloseChunk();
    // A callback can return true while the underlying reader has run into an error, so both are
    // checked.
    return bRead && m_fn_bOk();
}

// Creates all announced tables first, then fills them in file order. On a failure the tables made
// so far stay with the staging database, and the caller gives up on it.
bool DBS_CDatabaseReader::m_fn_bReadTables()
{
    unsigned int uiCount = 0;
    m_roReader.vOpenArray(&uiCount);
    if (!m_fn_bOk())
        return false;
    // Compared as unsigned before the cast, so a huge count can neither turn negative nor reach
    // the allocation.
    if (uiCount > static_cast<unsigned int>(DBS_MAX_TABLES))
        return m_fn_bFail(Basic_fnFormatStd("wrong number of tables %u", uiCount));
    const int iNumTables = static_cast<int>(uiCount);
    if (iNumTables > 0)
    {
        m_roStaging.m_dpoTables = new DBS_CTableData*[iNumTables];
        // The tables get the final owner, not the staging database, so m_fn_vTakeTables can move
        // them by swapping pointers alone.
        for (int i = 0; i < iNumTables; ++i)
            m_roStaging.m_dpoTables[i] = new DBS_CTableData(&m_roOwner, &m_roOwner);
        // Set after the slots are filled, so a walk over the staging tables doesn't meet an
        // uninitialised pointer.
        m_roStaging.m_iNumTables = iNumTables;
    }
    for (int i = 0; i < iNumTables; ++i)
    {
        // The count must match the chunks present: with 5 announced and 3 stored, the loop stops
        // at i = 3 with "5 tables announced, 3 found".
        if (m_roReader.m_fn_bIsEnd())
            return m_fn_bFail(Basic_fnFormatStd("%d tables announced, %d found", iNumTables, i));
        if (!m_fn_bOpenChunk())
            return false;
        const bool bRead = m_roReader.uiGetCurrentChunkID() == DBS_EChunk_Table
                               ? m_fn_bReadTable(*m_roStaging.m_dpoTables[i])
                               : m_fn_bFail(Basic_fnFormatStd("table %d is chunk %u", i, m_roReader.uiGetCurrentChunkID()));
        // Closed before the result is looked at, so that opened and closed chunks stay paired on
        // the failure path too.
        m_fn_vCloseChunk();
        if (!bRead)
            return false;
    }
    m_roReader.vCloseArray();
    return m_fn_bOk();
}

// Fills one table from its chunk. The row count and the number of column ids must precede the
// column list, which depends on both; the table id may come anywhere. A missing row count leaves
// the new table's own count in force.
bool DBS_CDatabaseReader::m_fn_bReadTable(DBS_CTableData& _roTable)
{
    const char* szName = m_roReader.szGetCurrentChunkDesc();
    _roTable.SetName(szName ? szName : "");
    bool bHasId = false;
    bool bHasRows = false;
    bool bHasColumnIds = false;
    bool bHasColumns = false;
    const bool bRead = m_fn_bForEachChunk([&](unsigned int _uiChunkId) {
        std::int32_t iValue = 0;
        switch (_uiChunkId)
        {
        case DBS_EChunk_TableId:
            if (bHasId)
                return m_fn_bFail("two table ids");
            bHasId = true;
            if (!m_fn_bReadI32(&iValue))
                return false;
            if (iValue < 0 || iValue > m_roStaging.m_iNumOriginalTables)
                return m_fn_bFail(Basic_fnFormatStd("wrong table id %d", iValue));
            // Id 0 stands for a table without an id: several tables may have it and it isn't
            // entered in the map. Ids above 0 must be unique, or the second table would replace
            // the first in the map.
            if (iValue > 0 && m_roStaging.m_dpoIdToTable[iValue] != nullptr)
                return m_fn_bFail(Basic_fnFormatStd("two tables with id %d", iValue));
            _roTable.SetTableId(iValue);
            if (iValue > 0)
                m_roStaging.m_dpoIdToTable[iValue] = &_roTable;
            return true;
        case DBS_EChunk_NumRows:
            // Refused after the columns, since their cells were measured and sized with the row
            // count known at that time.
            if (bHasRows || bHasColumns)
                return m_fn_bFail("row count out of place");
            bHasRows = true;
            if (!m_fn_bReadI32(&iValue))
                return false;
            // Checked before SetNumRows, so the column code can rely on a count from 0 to
            // DBS_MAX_ROWS.
            if (iValue < 0 || iValue > DBS_MAX_ROWS)
                return m_fn_bFail(Basic_fnFormatStd("wrong row count %d", iValue));
            _roTable.SetNumRows(iValue);
            return true;
        case DBS_EChunk_NumColumnIds:
            if (bHasColumnIds || bHasColumns)
                return m_fn_bFail("number of column ids out of place");
            bHasColumnIds = true;
            if (!m_fn_bReadI32(&iValue))
                return false;
            // One more than the largest id, because this is a count and ids start at 0.
            if (iValue < 0 || iValue > DBS_MAX_COLUMN_ID + 1)
                return m_fn_bFail(Basic_fnFormatStd("wrong number of column ids %d", iValue));
            _roTable.AllocColumnIds(iValue);
            return true;
        case DBS_EChunk_Columns:
            if (bHasColumns)
                return m_fn_bFail("two column lists");
            bHasColumns = true;
            return m_fn_bReadColumns(_roTable);
        default: return true;
        }
    });
    // A fault in a column has already been given the column's name in m_fn_bReadColumn; the
    // table's name is added here, so the report tells where in the file the fault lies.
    if (!bRead)
        return m_fn_bFailIn(Basic_fnFormatStd("table %s", _roTable.GetName()));
    // Every row needs its key: column 0, an integer.
    if (_roTable.GetNumRows() > 0 &&
        (_roTable.GetNumColumns() == 0 || _roTable.GetColumnDataType(DBS_MPRIMARY_KEY_COLUMN) != EDATATYPE_Int))
        return m_fn_bFail(Basic_fnFormatStd("no primary key in table %s", _roTable.GetName()));
    // Null only when there are no columns. The check above has then refused any table with rows,
    // so the loop below doesn't run and the pointer isn't used.
    DBS_CColumn* poKeys = _roTable.GetNumColumns() > 0 ? _roTable.GetColumn(DBS_MPRIMARY_KEY_COLUMN) : nullptr;
    for (int r = 0; r < _roTable.GetNumRows(); ++r)
        if (poKeys->iGet(r) > DBS_MAX_KEY)
            return m_fn_bFail(Basic_fnFormatStd("key %d too large in table %s", poKeys->iGet(r), _roTable.GetName()));
    return true;
}

bool DBS_CDatabaseReader::m_fn_bReadColumns(DBS_CTableData& _roTable)
{
    unsigned int uiCount = 0;
    m_roReader.vOpenArray(&uiCount);
    if (!m_fn_bOk())
        return false;
    if (uiCount > static_cast<unsigned int>(DBS_MAX_COLUMNS))
        return m_fn_bFail(Basic_fnFormatStd("wrong number of columns %u", uiCount));
    const int iNumColumns = static_cast<int>(uiCount);
    // Allocated only after the count has passed the limit; m_fn_bReadColumn then looks up its
    // column by index.
    _roTable.AllocColumns(iNumColumns);
    // Shared by all columns of the table to find duplicate ids. It has a slot for each id from 0
    // to DBS_MAX_COLUMN_ID, so m_fn_bReadColumn must check the range before it indexes.
    std::vector<bool> oColumnIdUsed(DBS_MAX_COLUMN_ID + 1, false);
    for (int c = 0; c < iNumColumns; ++c)
    {
        if (m_roReader.m_fn_bIsEnd())
            return m_fn_bFail(Basic_fnFormatStd("%d columns announced, %d found", iNumColumns, c));
        if (!m_fn_bOpenChunk())
            return false;
        const bool bRead = m_roReader.uiGetCurrentChunkID() == DBS_EChunk_Column
                               ? m_fn_bReadColumn(_roTable, c, oColumnIdUsed)
                               : m_fn_bFail(Basic_fnFormatStd("column %d is chunk %u", c, m_roReader.uiGetCurrentChunkID()));
        m_fn_vCloseChunk();
        if (!bRead)
            return false;
    }
    m_roReader.vCloseArray();
    return m_fn_bOk();
}

// Reads one column. The flags enforce the order type, cells, pool: the cell size follows from the
// type, and the pool size from the run sizes in the cells. The column id may come anywhere.
bool DBS_CDatabaseReader::m_fn_bReadColumn(DBS_CTableData& _roTable, int _iColumnIndex, std::vector<bool>& _roColumnIdUsed)
{
    DBS_CColumn& roColumn = *_roTable.GetColumn(_iColumnIndex);
    const char* szName = m_roReader.szGetCurrentChunkDesc();
    roColumn.SetName(szName ? szName : "");
    const int iNumRows = _roTable.GetNumRows();
    // The type is applied (which sizes the column for its rows) only once the cells are
    // known to be in the file: a damaged row count must not make a large allocation.
    EDATATYPE eType = EDATATYPE_Unknown;
    bool bHasId = false;
    bool bHasType = false;
    bool bHasFixed = false;
    bool bHasVariable = false;
    const bool bRead = m_fn_bForEachChunk([&](unsigned int _uiChunkId) {
        std::int32_t iValue = 0;
        switch (_uiChunkId)
        {
        case DBS_EChunk_ColumnId:
            if (bHasId)
                return m_fn_bFail("two column ids");
            bHasId = true;
            if (!m_fn_bReadI32(&iValue))
                return false;
            if (iValue < 0 || iValue > DBS_MAX_COLUMN_ID || iValue > _roTable.GetNumOriginalColumns())
                return m_fn_bFail(Basic_fnFormatStd("wrong column id %d", iValue));
            // Unlike table ids, 0 gets no exception here: two columns that both state id 0 are
            // refused.
            if (_roColumnIdUsed[iValue])
                return m_fn_bFail(Basic_fnFormatStd("two columns with id %d", iValue));
            _roColumnIdUsed[iValue] = true;
            _roTable.SetColumnId(_iColumnIndex, iValue);
            return true;
        case DBS_EChunk_DataType:
            // A type arriving after the cells would contradict the size they were checked and read
            // with.
            if (bHasType || bHasFixed)
                return m_fn_bFail("type out of place");
            bHasType = true;
            if (!m_fn_bReadI32(&iValue))
                return false;
            // Checked before the cast, so eType holds either a known type or EDATATYPE_Unknown.
            if (!DBS_DataType::IsKnown(iValue))
                return m_fn_bFail(Basic_fnFormatStd("unknown type %d", iValue));
            eType = static_cast<EDATATYPE>(iValue);
            return true;
        case DBS_EChunk_FixedData:
        {
            if (bHasFixed || bHasVariable)
                return m_fn_bFail("cells out of place");
            bHasFixed = true;
            // The block holds exactly the rows' cells, padded to a word.
            const std::int64_t lRawSize = DBS_CColumn::s_fn_lGetRawSize(eType, iNumRows);
            const std::int64_t lLeft = m_roReader.m_fn_uiChunkLeft();
            if (lLeft < lRawSize)
                return m_fn_bFail("cells shorter than the rows");
            // Up to 3 bytes of padding pass. Three Int16 rows take 6 bytes, padded to 8: 2 are
            // left over and accepted. A block of 10 bytes would leave 4 and is refused.
            if (lLeft - lRawSize >= 4)
                return m_fn_bFail("cells longer than the rows");
            if (bHasType)
                roColumn.SetDataType(eType);
            // Fetched after SetDataType, which sizes the column; a pointer taken earlier would not
            // refer to the cells to be filled.
            auto* pRaw = static_cast<std::uint8_t*>(roColumn.GetRawData());
            if (lRawSize > 0)
                m_roReader.vRead(pRaw, static_cast<unsigned int>(lRawSize));
            if (!m_fn_bOk())
                return m_fn_bFail("cells shorter than the rows");
            // Has to happen before the pool is read, since the run sizes are summed from these
            // cells as machine integers.
            fnDecodeFixed(roColumn.GetDataType(), pRaw, iNumRows);
            return true;
        }
        case DBS_EChunk_VariableData:
        {
            // The pool needs its run sizes, so it is accepted once, after the cells, and for texts
            // and lists only.
            if (bHasVariable || !bHasFixed || !DBS_DataType::IsVariable(eType))
                return m_fn_bFail("pool out of place");
            bHasVariable = true;
            std::uint32_t uiBytes = 0;
            // Read through the signed reader but kept as unsigned bits, so a count with the top
            // bit set stays a large number and must still match the sum below.
            if (!m_fn_bReadI32(reinterpret_cast<std::int32_t*>(&uiBytes)))
                return false;
            // The pool must be exactly what the run sizes announce, before anything is taken.
            std::int64_t lUnits = 0;
            const auto* diSizes = static_cast<const std::int32_t*>(roColumn.GetRawData());
            for (int r = 0; r < iNumRows; ++r)
            {
                // Without this a negative size could cancel out a large one, and the total would
                // look right while single runs reach outside the pool.
                if (diSizes[r] < 0)
                    return m_fn_bFail(Basic_fnFormatStd("wrong size %d in row %d", diSizes[r], r));
                // Summed in 64 bits, because sizes that each fit an int can together exceed it.
                lUnits += diSizes[r];
            }
            // A unit is one byte of text or one 4-byte list element. Sizes 3, 0 and 2 make 5
            // units: 5 bytes for texts, 20 for a list.
            const std::int64_t lBytes = eType == EDATATYPE_String ? lUnits : 4 * lUnits;
            // The limit on the units comes before AllocVariableData, which takes them as an int.
            if (lUnits > DBS_MAX_POOL || lBytes != uiBytes)
                return m_fn_bFail(Basic_fnFormatStd("pool of %u bytes for runs of %lld units", uiBytes,
                                                    static_cast<long long>(lUnits)));
            const std::int64_t lLeft = m_roReader.m_fn_uiChunkLeft();
            if (lLeft < lBytes)
                return m_fn_bFail("pool shorter than announced");
            // Same padding rule as for the cells: at most 3 spare bytes.
            if (lLeft - lBytes >= 4)
                return m_fn_bFail("pool longer than announced");
            auto* pPool = static_cast<std::uint8_t*>(roColumn.AllocVariableData(static_cast<int>(lUnits)));
            if (uiBytes > 0)
                m_roReader.vRead(pPool, uiBytes);
            if (!m_fn_bOk())
                return m_fn_bFail("pool shorter than announced");
            // List elements are decoded as if each were a row, with the units as the count. Text
            // bytes have no byte order and stay as they are.
            if (eType != EDATATYPE_String)
                fnDecodeFixed(eType == EDATATYPE_ListFloat ? EDATATYPE_Float : EDATATYPE_Int, pPool,
                              static_cast<int>(lUnits));
            return true;
        }
        default: return true;
        }
    });
    if (!bRead)
        return m_fn_bFailIn(Basic_fnFormatStd("column %s", roColumn.GetName()));
    // An empty table may leave out the cells. The type is then applied here, as the cells chunk
    // that normally does it never came.
    if (bHasType && !bHasFixed)
    {
        if (iNumRows > 0)
            return m_fn_bFail(Basic_fnFormatStd("column %s has no cells for its rows", roColumn.GetName()));
        roColumn.SetDataType(eType);
    }
    // Sizes without pool, or texts that run past their run.
    if (!roColumn.IsVariableDataConsistent())
        return m_fn_bFail(Basic_fnFormatStd("runs of column %s do not match its pool", roColumn.GetName()));
    // Done last, when sizes and pool are final and known to agree.
    roColumn.RebuildPositions();
    return true;
}

bool DBS_CDatabaseData::ReadChunks(Chk_CLoad& _roReader) { return m_fn_bReadChunks(_roReader, GetName()); }

// Works in two phases. Reading and all checks touch only oStaging; from the reset of the flags on,
// this database is changed and nothing is refused any more. A new check belongs before that point.
bool DBS_CDatabaseData::m_fn_bReadChunks(Chk_CLoad& _roReader, const char* _szSource)
{
    // Destroyed on return with whatever it still holds: everything after a refusal, the replaced
    // column data after a reload, nothing after a fresh load.
    DBS_CDatabaseData oStaging(m_poManager, m_poMemoryBlock);
    DBS_CDatabaseReader oReader(_roReader, oStaging, *this);
    bool bRead = oReader.m_fn_bRead();
    std::string strError = oReader.m_fn_strGetError();

    // In reload mode a column keeps the table's type: a file that disagrees is refused.
    const bool bReload = m_iNumTables > 0;
    for (int i = 0; bRead && bReload && i < oStaging.m_iNumTables; ++i)
    {
        const DBS_CTableData* poSource = oStaging.m_dpoTables[i];
        const int iTable = GetTableIndex(poSource->GetName());
        // A table the database doesn't have is skipped here and again in m_fn_vReloadFrom, so its
        // column types don't matter.
        if (iTable < 0)
            continue;
        const DBS_CTableData* poTable = m_dpoTables[iTable];
        for (int c = 0; c < poSource->GetNumColumns() && bRead; ++c)
        {
            const int iColumn = poTable->GetColumnIndex(poSource->GetColumnName(c), true);
            if (iColumn >= 0 && poTable->GetColumnDataType(iColumn) != poSource->GetColumnDataType(c))
            {
                strError = Basic_fnFormatStd("column %s.%s is of type %d in the file, %d in the database",
                                             poSource->GetName(), poSource->GetColumnName(c),
                                             poSource->GetColumnDataType(c), poTable->GetColumnDataType(iColumn));
                bRead = false;
            }
        }
    }
    // A table whose keys are too sparse would take gigabytes to map: refused before any map.
    for (int i = 0; bRead && i < oStaging.m_iNumTables; ++i)
        if (std::string strSpread = oStaging.m_dpoTables[i]->m_fn_strCheckKeySpread(); !strSpread.empty())
        {
            strError = strSpread;
            bRead = false;
        }
    if (!bRead)
    {
        VZ_REPORT("bRead", Basic_fnFormat("Database %s refused: %s", _szSource,
                                          strError.empty() ? "damaged chunks" : strError.c_str()));
        return false;
    }

    // Cleared only for an accepted file; a refused one leaves the synchronisation state as it was.
    // A caller that wants the loaded database shared must set that up after loading.
    m_bIsDistributed = false;
    m_bIsClient = false;
    if (bReload)
        m_fn_vReloadFrom(oStaging);
    else
    {
        m_fn_vTakeTables(oStaging);
        // Fresh tables have no key map yet. In a reload, m_fn_vReloadFrom builds each map itself,
        // before it notifies.
        for (int i = 0; i < m_iNumTables; ++i)
            m_dpoTables[i]->BuildKeyMap();
    }
    return true;
}

// Expects this database to have no tables: the swap leaves the source with the empty state, so its
// destruction doesn't touch the tables. The id map moves along because it points to the same table
// objects.
void DBS_CDatabaseData::m_fn_vTakeTables(DBS_CDatabaseData& _roSource)
{
    std::swap(m_iNumTables, _roSource.m_iNumTables);
    std::swap(m_dpoTables, _roSource.m_dpoTables);
    std::swap(m_iNumOriginalTables, _roSource.m_iNumOriginalTables);
    std::swap(m_dpoIdToTable, _roSource.m_dpoIdToTable);
    std::swap(m_iIdToTableSize, _roSource.m_iIdToTableSize);
}

// The table and column objects stay and only their data is exchanged, which is what keeps
// references valid. Tables missing from the file are untouched; file columns unknown to the table
// are dropped with the source.
void DBS_CDatabaseData::m_fn_vReloadFrom(DBS_CDatabaseData& _roSource)
{
    for (int i = 0; i < _roSource.m_iNumTables; ++i)
    {
        DBS_CTableData* poSource = _roSource.m_dpoTables[i];
        const int iTable = GetTableIndex(poSource->GetName());
        if (iTable < 0)
            continue;
        DBS_CTableData* poTable = m_dpoTables[iTable];
        poTable->ClearData();
        // Set before the swaps, so that the table's row count agrees with the columns it receives.
        poTable->SetNumRows(poSource->GetNumRows());
        for (int c = 0; c < poTable->GetNumColumns(); ++c)
        {
            DBS_CColumn* poColumn = poTable->GetColumn(c);
            const int iSource = poSource->GetColumnIndex(poColumn->GetName(), true);
            // Exchanges the cells without copying; the old data goes to the source and is freed
            // with it.
            if (iSource >= 0)
                poColumn->SwapData(*poSource->GetColumn(iSource));
        }
        // Built from the new key column, hence after the swaps, and before the notification so
        // that whoever reacts to it can already find rows by key.
        poTable->BuildKeyMap();
        poTable->NotifyReload();
    }
}

bool DBS_CDatabaseData::Load(const char* _szFileName)
{
    if (!VZ_CHECK(_szFileName != nullptr, "string null"))
        return false;
    // The files refused since the last good load are all kept from being saved over.
    if (!m_bLoadFailed)
        m_astrRefusedFiles.clear();
    m_bLoadFailed = !m_fn_bLoad(_szFileName, 0);
    return !m_bLoadFailed;
}

// Tries one file, then calls itself for its backup: "a.db", "a.db~", "a.db~~" and so on. Depths 0
// to 8 allow nine names at most. A gap ends the search: if "a.db~" is missing, "a.db~~" isn't
// looked for.
bool DBS_CDatabaseData::m_fn_bLoad(const char* _szFileName, int _iDepth)
{
    // The link to a server is dropped before the attempt, so it is gone even when nothing can be
    // loaded.
    m_fn_vSetServer(nullptr);
    // Noted before opening, since the outcome below differs between a file that is absent and one
    // that is there but can't be used.
    const bool bExists = fnExists(_szFileName);
    Chk_CLoad oReader(m_poMemoryBlock);
    if (oReader.vOpenFile(_szFileName) == C_File_eError_OK)
    {
        const bool bRead = m_fn_bReadChunks(oReader, _szFileName);
        oReader.vCloseFile();
        if (bRead)
            return true;
    }
    // A file that is there but could not be loaded is remembered, so that nothing is saved
    // over it while the database holds less than it did.
    if (bExists)
        m_astrRefusedFiles.emplace_back(_szFileName);

    // A missing or refused file may have a good backup, which has its own: a few levels.
    const std::string strBackup = std::string(_szFileName) + "~";
    if (_iDepth >= g_iMaxBackupDepth || !fnExists(strBackup))
    {
        // Reports only an absent file; one whose contents were refused has been reported by
        // m_fn_bReadChunks.
        VZ_ASSERT(bExists, Basic_fnFormat("Database %s not found", _szFileName));
        return false;
    }
    if (!m_fn_bLoad(strBackup.c_str(), _iDepth + 1))
        return false;
    // The backup restores a missing file; a damaged one is never replaced here.
    if (!bExists)
        DBS_fnRestoreFromBackup(strBackup, _szFileName);
    return true;
}

// Has no backup to fall back on and, unlike Load, leaves the server link alone.
bool DBS_CDatabaseData::LoadFromMemory(const void* _pBuffer, unsigned int _uiSize)
{
    Chk_CLoad oReader(m_poMemoryBlock);
    // The name only labels the buffer in messages.
    const char* szLabel = *GetName() != '\0' ? GetName() : "database in memory";
    if (!VZ_CHECK(oReader.vOpenFile(szLabel, nullptr, _pBuffer, _uiSize) == C_File_eError_OK,
                  Basic_fnFormat("Database %s cannot be read", szLabel)))
        return false;
    const bool bRead = m_fn_bReadChunks(oReader, szLabel);
    oReader.vCloseFile();
    // A success lifts the protection of files refused earlier; a failure leaves the list and the
    // flag as they were.
    if (bRead)
    {
        m_astrRefusedFiles.clear();
        m_bLoadFailed = false;
    }
    return bRead;
}
