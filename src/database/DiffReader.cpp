// The reader of difference files: the whole file is read and checked against the receiving
// tables into a DBS_SDiff before anything is applied. Every count is checked against the bytes
// its chunk holds before anything is allocated for it, every key against the key range, and
// every column's values must fill their chunk exactly.
#include "database/DiffReader.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/ChunkReader.h"
#include "database/Column.h"
#include "database/DatabaseData.h"
#include "database/DatabaseFile.h"
#include "database/DiffFile.h"
#include "database/TableData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The base types a difference carries values of.
bool fnIsValueType(std::int32_t _iBaseType)
{
    // Columns of other types are reported and passed over before their values are touched, so
    // m_fn_bReadValues is asked for these five types.
    return _iBaseType == EDATATYPE_Int || _iBaseType == EDATATYPE_Float || _iBaseType == EDATATYPE_String ||
           _iBaseType == EDATATYPE_ListInt || _iBaseType == EDATATYPE_ListFloat;
}

} // namespace

// Walks the nested chunks from the outside in: the difference, its tables, each table's key lists
// and columns, and each column's values. Every step returns false on the first fault, and the
// callers add the table or column name to the message on the way out. Nothing here changes the
// database; it is consulted for table and column lookups and column types.
class DBS_CDiffReader : public DBS_CChunkReader
{
public:
    DBS_CDiffReader(Chk_CLoad& _roReader, DBS_CDatabaseData& _roDatabase)
        : DBS_CChunkReader(_roReader), m_roDatabase(_roDatabase)
    {
    }

    // Appends to the difference given; a false result may leave it partly filled, and
    // DBS_fnReadDiff then empties it.
    bool m_fn_bRead(DBS_SDiff& _roDiff);

private:
    bool m_fn_bReadTables(DBS_SDiff& _roDiff);
    bool m_fn_bReadTable(DBS_SDiffTable& _roPart);
    // An array of keys, each 1 to DBS_MAX_KEY.
    bool m_fn_bReadKeys(std::vector<std::int32_t>& _raiKeys);
    // The columns of the changed rows: the keys, then the values of each column.
    bool m_fn_bReadColumns(DBS_CTableData& _roTable, int _iNumRows, DBS_SDiffStep& _roStep);
    // The value chunk of the open column chunk, read by the base type.
    bool m_fn_bReadColumnValues(const char* _szColumn, int _iNumRows, DBS_SDiffColumn& _roColumn);
    // Appends to the vectors of the column, which must be empty for the starts to match the rows.
    bool m_fn_bReadValues(int _iNumRows, DBS_SDiffColumn& _roColumn);
    bool m_fn_bReadU32(std::uint32_t* _puiValue);
    // Bytes left in the open chunk, as a wide number for the checks.
    std::int64_t m_fn_lLeft() const { return m_roReader.m_fn_uiChunkLeft(); }

    // The parts of a difference keep pointers to this database's table data, so the database must
    // outlive the difference and keep those tables.
    DBS_CDatabaseData& m_roDatabase;
};

bool DBS_CDiffReader::m_fn_bReadU32(std::uint32_t* _puiValue)
{
    // Zeroed first, so that the value is defined even when the read fails.
    std::uint8_t acBytes[4] = {};
    m_roReader.vRead(acBytes, 4);
    *_puiValue = Plat_fnReadU32(acBytes);
    return m_fn_bOk();
}

bool DBS_CDiffReader::m_fn_bRead(DBS_SDiff& _roDiff)
{
    if (!m_fn_bOpenChunk())
        return false;
    // The outermost chunk must be the difference itself; this turns away chunk files of another
    // kind whose first chunk has a different id.
    if (m_roReader.uiGetCurrentChunkID() != DBS_EDiffChunk_Difference)
    {
        m_fn_vCloseChunk();
        return m_fn_bFail("not a difference");
    }
    // A second table list is refused, but having none is not a fault: it gives a difference
    // without tables.
    bool bHasTables = false;
    const bool bRead = m_fn_bForEachChunk([&](unsigned int _uiChunkId) {
        // Returning true without reading passes over a chunk of unknown id.
        if (_uiChunkId != DBS_EDiffChunk_Tables)
            return true;
        if (bHasTables)
            return m_fn_bFail("two table lists");
        bHasTables = true;
        return m_fn_bReadTables(_roDiff);
    });
    m_fn_vCloseChunk();
    // The state is tested again after closing, so an error noted on the way out still refuses the
    // file.
    return bRead && m_fn_bOk();
}

bool DBS_CDiffReader::m_fn_bReadTables(DBS_SDiff& _roDiff)
{
    unsigned int uiCount = 0;
    m_roReader.vOpenArray(&uiCount);
    if (!m_fn_bOk())
        return false;
    // The count comes from the file, so it is held to the limit of 65536 before the loop relies on
    // it.
    if (uiCount > static_cast<unsigned int>(DBS_MAX_TABLES))
        return m_fn_bFail(Basic_fnFormatStd("wrong number of tables %u", uiCount));
    for (unsigned int i = 0; i < uiCount; ++i)
    {
        // An array that ends early is a fault: with 5 tables announced and 3 present, this fails
        // at i = 3.
        if (m_roReader.m_fn_bIsEnd())
            return m_fn_bFail(Basic_fnFormatStd("%u tables announced, %u found", uiCount, i));
        if (!m_fn_bOpenChunk())
            return false;
        if (m_roReader.uiGetCurrentChunkID() != DBS_EDiffChunk_Table)
        {
            m_fn_vCloseChunk();
            return m_fn_bFail(Basic_fnFormatStd("table %u is chunk %u", i, m_roReader.uiGetCurrentChunkID()));
        }
        const char* szName = m_roReader.szGetCurrentChunkDesc();
        // Copied because the name is still needed for the error text after the chunk is closed. A
        // chunk without a name is looked up as an empty one.
        const std::string strName = szName != nullptr ? szName : "";
        const int iTable = m_roDatabase.GetTableIndex(strName.c_str());
        bool bRead = true;
        // A table this database lacks is passed over: the rest still applies.
        if (!VZ_CHECK(iTable >= 0, Basic_fnFormat("Table not found\t: %s", strName.c_str())))
            m_fn_vCloseChunk();
        else
        {
            // Built apart and added to the difference once the whole table has been read, so a
            // failed table adds no part. The chunk is closed in either case.
            DBS_SDiffTable oPart;
            oPart.m_poTable = m_roDatabase.GetTableData(iTable);
            bRead = m_fn_bReadTable(oPart);
            m_fn_vCloseChunk();
            if (bRead)
                _roDiff.m_aoTables.push_back(std::move(oPart));
        }
        if (!bRead)
            return m_fn_bFailIn(Basic_fnFormatStd("table %s", strName.c_str()));
    }
    m_roReader.vCloseArray();
    return m_fn_bOk();
}

// Collects the steps in the order their chunks appear, which is the order they are applied in. The
// flags enforce at most one of each kind, and the row count must come before the columns. A table
// may lack any of these chunks: a row count without columns gives no step.
bool DBS_CDiffReader::m_fn_bReadTable(DBS_SDiffTable& _roPart)
{
    DBS_CTableData& roTable = *_roPart.m_poTable;
    bool abHasKeys[3] = {};
    bool bHasCount = false;
    bool bHasColumns = false;
    int iNumRows = 0;
    return m_fn_bForEachChunk([&](unsigned int _uiChunkId) {
        switch (_uiChunkId)
        {
        case DBS_EDiffChunk_RecreatedKeys:
        case DBS_EDiffChunk_DeletedKeys:
        case DBS_EDiffChunk_AddedKeys:
        {
            // Each kind of key list has its own flag: 23 uses slot 0, 19 slot 1 and 20 slot 2, so
            // one list of each kind may appear but no kind twice.
            bool& rbHasKeys = abHasKeys[_uiChunkId == DBS_EDiffChunk_RecreatedKeys ? 0
                                        : _uiChunkId == DBS_EDiffChunk_DeletedKeys ? 1
                                                                                   : 2];
            if (rbHasKeys)
                return m_fn_bFail(Basic_fnFormatStd("two lists of keys %u", _uiChunkId));
            rbHasKeys = true;
            DBS_SDiffStep oStep;
            oStep.m_eKind = static_cast<DBS_EDiffChunk>(_uiChunkId);
            if (!m_fn_bReadKeys(oStep.m_aiKeys))
                return false;
            _roPart.m_aoSteps.push_back(std::move(oStep));
            return true;
        }
        case DBS_EDiffChunk_NumRows:
        {
            if (bHasCount)
                return m_fn_bFail("two row counts");
            bHasCount = true;
            std::int32_t iValue = 0;
            if (!m_fn_bReadI32(&iValue))
                return false;
            // Bounded here because the count later sizes the buffers of every fixed-size column.
            if (iValue < 0 || iValue > DBS_MAX_ROWS)
                return m_fn_bFail(Basic_fnFormatStd("wrong row count %d", iValue));
            iNumRows = iValue;
            return true;
        }
        case DBS_EDiffChunk_Columns:
        {
            // The columns do not state how many values they hold, so they cannot be read or
            // checked without the count.
            if (!bHasCount)
                return m_fn_bFail("values before their row count");
            if (bHasColumns)
                return m_fn_bFail("two column lists");
            bHasColumns = true;
            DBS_SDiffStep oStep;
            oStep.m_eKind = DBS_EDiffChunk_Columns;
            if (!m_fn_bReadColumns(roTable, iNumRows, oStep))
                return false;
            _roPart.m_aoSteps.push_back(std::move(oStep));
            return true;
        }
        // Chunks of unknown id are passed over and do not fail the table.
        default: return true;
        }
    });
}

// Reads the raw bytes in one go, then converts and checks them key by key. An empty list is
// accepted and yields a step without keys; repeated keys are not looked for.
bool DBS_CDiffReader::m_fn_bReadKeys(std::vector<std::int32_t>& _raiKeys)
{
    unsigned int uiCount = 0;
    m_roReader.vOpenArray(&uiCount);
    if (!m_fn_bOk())
        return false;
    // Multiplied in 64 bits: a count of 1073741825 times 4 would wrap to 4 in 32 bits and pass the
    // check. It must precede the allocation, so that a small file cannot ask for a huge buffer.
    if (4 * static_cast<std::int64_t>(uiCount) > m_fn_lLeft())
        return m_fn_bFail(
            Basic_fnFormatStd("%u keys announced in %lld bytes", uiCount, static_cast<long long>(m_fn_lLeft())));
    std::vector<std::uint8_t> aucBytes(4 * static_cast<std::size_t>(uiCount));
    // An empty vector has no bytes to read into, so the read is left out.
    if (uiCount > 0)
        m_roReader.vRead(aucBytes.data(), static_cast<unsigned int>(aucBytes.size()));
    if (!m_fn_bOk())
        return false;
    _raiKeys.resize(uiCount);
    for (unsigned int i = 0; i < uiCount; ++i)
    {
        _raiKeys[i] = Plat_fnReadI32(&aucBytes[4 * static_cast<std::size_t>(i)]);
        // Zero and negative keys are refused along with those above the maximum; one bad key fails
        // the whole list.
        if (_raiKeys[i] < 1 || _raiKeys[i] > DBS_MAX_KEY)
            return m_fn_bFail(Basic_fnFormatStd("wrong key %d", _raiKeys[i]));
    }
    m_roReader.vCloseArray();
    return m_fn_bOk();
}

// Reads the keys of the changed rows from the first column and the values of the others. Row r of
// every column kept belongs to key r, which holds because each column must supply exactly the
// announced number of rows.
bool DBS_CDiffReader::m_fn_bReadColumns(DBS_CTableData& _roTable, int _iNumRows, DBS_SDiffStep& _roStep)
{
    unsigned int uiCount = 0;
    m_roReader.vOpenArray(&uiCount);
    if (!m_fn_bOk())
        return false;
    if (uiCount > static_cast<unsigned int>(DBS_MAX_COLUMNS))
        return m_fn_bFail(Basic_fnFormatStd("wrong number of columns %u", uiCount));
    // Zero columns are accepted when no row changed; otherwise the values would have no keys to
    // belong to.
    if (uiCount == 0 && _iNumRows > 0)
        return m_fn_bFail("changed rows without their keys");
    for (unsigned int i = 0; i < uiCount; ++i)
    {
        if (m_roReader.m_fn_bIsEnd())
            return m_fn_bFail(Basic_fnFormatStd("%u columns announced, %u found", uiCount, i));
        if (!m_fn_bOpenChunk())
            return false;
        if (m_roReader.uiGetCurrentChunkID() != DBS_EDiffChunk_Column)
        {
            m_fn_vCloseChunk();
            return m_fn_bFail(Basic_fnFormatStd("column %u is chunk %u", i, m_roReader.uiGetCurrentChunkID()));
        }
        const char* szDesc = m_roReader.szGetCurrentChunkDesc();
        const std::string strName = szDesc != nullptr ? szDesc : "";
        bool bRead = true;
        // Made anew for each column, so that values and starts never carry over from the one
        // before.
        DBS_SDiffColumn oColumn;
        if (i == 0)
        {
            // The first column holds the changed rows' keys, whatever its name.
            oColumn.m_iBaseType = EDATATYPE_Int;
            // The type is set by hand because no column of the receiving table is looked up for
            // the keys.
            bRead = m_fn_bReadColumnValues(strName.c_str(), _iNumRows, oColumn);
            // Once a key is refused, bRead ends the loop, so the message names the first wrong
            // key.
            for (std::size_t r = 0; bRead && r < oColumn.m_aiValues.size(); ++r)
                if (oColumn.m_aiValues[r] < 1 || oColumn.m_aiValues[r] > DBS_MAX_KEY)
                    bRead = m_fn_bFail(Basic_fnFormatStd("wrong key %d", oColumn.m_aiValues[r]));
            // The keys move into the step itself, and the key column is not added to its columns.
            // On failure the caller drops the whole step.
            _roStep.m_aiKeys.swap(oColumn.m_aiValues);
        }
        else
        {
            oColumn.m_iColumnIndex = _roTable.GetColumnIndex(strName.c_str(), true);
            const DBS_CColumn* poColumn =
                oColumn.m_iColumnIndex >= 0 ? _roTable.GetColumn(oColumn.m_iColumnIndex) : nullptr;
            // A column this table lacks, or keeps for itself, is passed over with its chunk.
            if (oColumn.m_iColumnIndex == DBS_MPRIMARY_KEY_COLUMN)
                bRead = m_fn_bFail(Basic_fnFormatStd("the key column %s among the values", strName.c_str()));
            else if (poColumn == nullptr)
                VZ_REPORT("iColumnIndex!=-1", Basic_fnFormat("column not found : %s", strName.c_str()));
            else if (poColumn->IsLocal())
                VZ_REPORT("!IsLocal()", Basic_fnFormat("local column %s is not synchronised", strName.c_str()));
            else if (!fnIsValueType(poColumn->GetBaseType()))
                VZ_REPORT("0", "Unhandled type yet.");
            else
            {
                // The file does not state a type, so the receiving column decides how the bytes
                // are read. A sender with another type is noticed only when the values do not fit
                // the chunk or break a rule of the type.
                oColumn.m_iBaseType = poColumn->GetBaseType();
                bRead = m_fn_bReadColumnValues(strName.c_str(), _iNumRows, oColumn);
                // Columns passed over above leave the step unchanged, so it may end with keys and
                // no columns.
                if (bRead)
                    _roStep.m_aoColumns.push_back(std::move(oColumn));
            }
        }
        // Closed before the result is looked at, because passed-over columns must also leave the
        // reader at the next array element.
        m_fn_vCloseChunk();
        if (!bRead)
            return m_fn_bFailIn(Basic_fnFormatStd("column %s", strName.c_str()));
    }
    m_roReader.vCloseArray();
    return m_fn_bOk();
}

bool DBS_CDiffReader::m_fn_bReadColumnValues(const char* _szColumn, int _iNumRows, DBS_SDiffColumn& _roColumn)
{
    // The value chunk is required even with zero rows. A second one is refused, since its values
    // would be appended after the first and the starts would no longer match the rows.
    bool bHasValues = false;
    const bool bRead = m_fn_bForEachChunk([&](unsigned int _uiChunkId) {
        if (_uiChunkId != DBS_EDiffChunk_Values)
            return true;
        if (bHasValues)
            return m_fn_bFail("two value lists");
        bHasValues = true;
        return m_fn_bReadValues(_iNumRows, _roColumn);
    });
    if (bRead && !bHasValues)
        return m_fn_bFail(Basic_fnFormatStd("column %s has no values", _szColumn));
    return bRead;
}

// Reads one value per row and then checks that the chunk is used up. Numbers are one block of
// 4-byte words; texts and lists are read row by row, each with its size in front, and get a start
// for each row plus a closing one.
bool DBS_CDiffReader::m_fn_bReadValues(int _iNumRows, DBS_SDiffColumn& _roColumn)
{
    const std::size_t uiNumRows = static_cast<std::size_t>(_iNumRows);
    switch (_roColumn.m_iBaseType)
    {
    case EDATATYPE_Int:
    case EDATATYPE_Float:
    {
        // Checked before the buffer is allocated: 10 rows need at least 40 bytes left in the
        // chunk.
        if (4 * static_cast<std::int64_t>(_iNumRows) > m_fn_lLeft())
            return m_fn_bFail("values shorter than the rows");
        std::vector<std::uint8_t> aucBytes(4 * uiNumRows);
        if (!aucBytes.empty())
            m_roReader.vRead(aucBytes.data(), static_cast<unsigned int>(aucBytes.size()));
        if (!m_fn_bOk())
            return false;
        for (std::size_t r = 0; r < uiNumRows; ++r)
        {
            if (_roColumn.m_iBaseType == EDATATYPE_Int)
                _roColumn.m_aiValues.push_back(Plat_fnReadI32(&aucBytes[4 * r]));
            else
                _roColumn.m_afValues.push_back(Plat_fnReadF32(&aucBytes[4 * r]));
        }
        break;
    }
    case EDATATYPE_String:
        // Each text is a 4-byte size followed by that many bytes. The rows "ab" and "" have sizes
        // 3 and 1 and give the starts 0, 3 and a closing 4 over a pool of 4 bytes.
        for (std::size_t r = 0; r < uiNumRows; ++r)
        {
            std::uint32_t uiSize = 0;
            if (!m_fn_bReadU32(&uiSize))
                return m_fn_bFail("values shorter than the rows");
            // The size counts the terminating zero.
            if (uiSize == 0 || uiSize > m_fn_lLeft())
                return m_fn_bFail(Basic_fnFormatStd("text of %u bytes in row %zu", uiSize, r));
            // The start is kept as an offset because growing the pool may move it in memory.
            const std::size_t uiAt = _roColumn.m_acTexts.size();
            _roColumn.m_auiStarts.push_back(static_cast<std::uint32_t>(uiAt));
            _roColumn.m_acTexts.resize(uiAt + uiSize);
            m_roReader.vRead(&_roColumn.m_acTexts[uiAt], uiSize);
            if (!m_fn_bOk())
                return false;
            // Whoever uses the text as a zero-terminated string relies on this last byte; without
            // it, reading would run on into the next row's text or past the pool.
            if (_roColumn.m_acTexts.back() != '\0')
                return m_fn_bFail(Basic_fnFormatStd("text of row %zu has no end", r));
        }
        // With the closing entry, the length of row r is start r + 1 minus start r for the last
        // row too. With no rows, it is the single entry 0.
        _roColumn.m_auiStarts.push_back(static_cast<std::uint32_t>(_roColumn.m_acTexts.size()));
        break;
    case EDATATYPE_ListInt:
    case EDATATYPE_ListFloat:
    {
        // Counts elements, not bytes. The rows {7, 8}, {} and {9} give the starts 0, 2, 2 and a
        // closing 3, so an empty list shows as two equal starts.
        std::uint32_t uiElements = 0;
        for (std::size_t r = 0; r < uiNumRows; ++r)
        {
            std::uint32_t uiSize = 0;
            if (!m_fn_bReadU32(&uiSize))
                return m_fn_bFail("values shorter than the rows");
            // The size is an element count, so the bytes needed are four times as many, again
            // computed in 64 bits. Unlike a text, a list may have size 0.
            if (4 * static_cast<std::int64_t>(uiSize) > m_fn_lLeft() ||
                uiSize > static_cast<std::uint32_t>(DBS_MAX_POOL))
                return m_fn_bFail(Basic_fnFormatStd("list of %u elements in row %zu", uiSize, r));
            _roColumn.m_auiStarts.push_back(uiElements);
            // Converted through a buffer of its own for each row, sized only after the check
            // above.
            std::vector<std::uint8_t> aucBytes(4 * static_cast<std::size_t>(uiSize));
            if (uiSize > 0)
                m_roReader.vRead(aucBytes.data(), static_cast<unsigned int>(aucBytes.size()));
            if (!m_fn_bOk())
                return false;
            for (std::uint32_t i = 0; i < uiSize; ++i)
            {
                if (_roColumn.m_iBaseType == EDATATYPE_ListInt)
                    _roColumn.m_aiValues.push_back(Plat_fnReadI32(&aucBytes[4 * static_cast<std::size_t>(i)]));
                else
                    _roColumn.m_afValues.push_back(Plat_fnReadF32(&aucBytes[4 * static_cast<std::size_t>(i)]));
            }
            uiElements += uiSize;
        }
        _roColumn.m_auiStarts.push_back(uiElements);
        break;
    }
    // Reached when the base type is none of the five, since the type must be known to read even
    // one value.
    default: return m_fn_bFail("Unhandled type yet.");
    }
    // The chunk ends with the values, padded to a word.
    if (m_fn_lLeft() >= 4)
        return m_fn_bFail("values longer than the rows");
    return m_fn_bOk();
}

// Runs the reader and makes the result all or nothing: on a fault, the tables already collected
// are dropped, so the caller never holds half a difference. The error text is written on failure
// alone and may be left out by passing null.
bool DBS_fnReadDiff(Chk_CLoad& _roReader, DBS_CDatabaseData& _roDatabase, DBS_SDiff& _roDiff, std::string* _pstrError)
{
    DBS_CDiffReader oReader(_roReader, _roDatabase);
    const bool bRead = oReader.m_fn_bRead(_roDiff);
    if (!bRead)
    {
        _roDiff.m_aoTables.clear();
        // A fault noted by the chunk reader itself may come without a message, so a general one
        // stands in for it.
        if (_pstrError != nullptr)
            *_pstrError = oReader.m_fn_strGetError().empty() ? "damaged chunks" : oReader.m_fn_strGetError();
    }
    return bRead;
}
