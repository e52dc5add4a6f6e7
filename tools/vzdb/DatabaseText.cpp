// The text form of a database: writing a database as a folder of tab-separated tables and
// building one from such a folder, every value written so that it reads back exactly.
#include "DatabaseText.h"

#include "SchemaSource.h"

#include "core/chunk/ChunkSave.h"
#include "core/tools/StringFunctions.h"
#include "database/Column.h"
#include "database/DatabaseData.h"
#include "database/DatabaseFile.h"
#include "database/TableData.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

namespace {

// Type names, in the order of their codes where they have one.
struct STypeName
{
    EDATATYPE m_eType;
    const char* m_szName;
};

// Searched in both directions, by fnTypeName and fnTypeFromName, so a name written into a header
// line reads back as the same type. The reserved and untyped entries let a refusal name the type
// it refuses.
constexpr STypeName g_aoTypeNames[] = {
    {EDATATYPE_Int, "int"},
    {EDATATYPE_Float, "float"},
    {EDATATYPE_String, "string"},
    {EDATATYPE_Bool, "bool"},
    {EDATATYPE_Int8, "int8"},
    {EDATATYPE_Int16, "int16"},
    {EDATATYPE_Double, "double"},
    {static_cast<EDATATYPE>(7), "reserved7"},
    {static_cast<EDATATYPE>(8), "reserved8"},
    {static_cast<EDATATYPE>(9), "reserved9"},
    {EDATATYPE_ListFloat, "list_float"},
    {EDATATYPE_ListInt, "list_int"},
    {EDATATYPE_Unknown, "untyped"},
};

// Returns nullptr for a code outside the table. fnComposeFolder tests for that; the folder reader
// passes types that came out of the table by name, so it can append the result to a message
// untested.
const char* fnTypeName(EDATATYPE _eType)
{
    for (const STypeName& roName : g_aoTypeNames)
        if (roName.m_eType == _eType)
            return roName.m_szName;
    return nullptr;
}

// Compares the whole name, case included, and leaves *_peType as it was when nothing matches.
bool fnTypeFromName(std::string_view _oName, EDATATYPE* _peType)
{
    for (const STypeName& roName : g_aoTypeNames)
        if (_oName == roName.m_szName)
        {
            *_peType = roName.m_eType;
            return true;
        }
    return false;
}

// The types whose cells the database writer knows: the reserved codes and the untyped marker
// name columns it refuses to write.
bool fnIsWritableType(EDATATYPE _eType)
{
    return DBS_DataType::IsInt(_eType) || DBS_DataType::IsFloat(_eType) || DBS_DataType::IsVariable(_eType);
}

// std::to_chars without a precision gives the shortest text that reads back as the same value,
// whatever the locale. T must stay the type of the cell: the float 0.1 gives "0.1", but widened to
// double first it would give "0.10000000149011612". The buffer is larger than the longest int,
// float or double.
template <class T>
std::string fnNumber(T _xValue)
{
    char acBuffer[64];
    const std::to_chars_result oResult = std::to_chars(acBuffer, acBuffer + sizeof(acBuffer), _xValue);
    return std::string(acBuffer, oResult.ptr);
}

// The whole field as a number of type T; false for anything else.
template <class T>
bool fnParse(std::string_view _oField, T* _pxValue)
{
    // std::from_chars skips no spaces and takes no leading '+', and the end test refuses trailing
    // text: "12" passes, "12 " and "+12" do not. A number too large for T fails through ec. After
    // "12x" the target already holds 12, so callers must not use it when this returns false.
    if (_oField.empty())
        return false;
    const char* pEnd = _oField.data() + _oField.size();
    const std::from_chars_result oResult = std::from_chars(_oField.data(), pEnd, *_pxValue);
    return oResult.ec == std::errc() && oResult.ptr == pEnd;
}

// A name as the format can hold it: no tabs, line ends or other control characters.
bool fnIsWritableName(const char* _szName)
{
    // The cast matters where char is signed: an accented Windows-1252 letter would otherwise be
    // negative, compare below 0x20 and be refused as a control character.
    for (const char* p = _szName; *p != '\0'; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F)
            return false;
    return true;
}

// A table name as a file name of the folder.
bool fnIsFileName(const std::string& _strName)
{
    // Separators, "." and ".." would lead out of the folder or name the folder itself, and a table
    // whose file had the name of the table list would take that file's place. Both the dump and
    // the reader apply this test, so a dumped name is also accepted on the way back.
    return !_strName.empty() && _strName != "." && _strName != ".." &&
           _strName.find_first_of("/\\:") == std::string::npos && fnIsWritableName(_strName.c_str()) &&
           _strName + ".txt" != VZDB_TABLE_LIST;
}

// Writes one cell in the form m_fn_bSetCell parses. The small integers and bools go through the
// int getter, so a bool is written as 0 or 1. A list of 1, 2 and 3 becomes "(1,2,3)" and an empty
// list "()".
std::string fnCell(const DBS_CColumn& _roColumn, int _iRow)
{
    switch (_roColumn.GetDataType())
    {
    case EDATATYPE_Int:
    case EDATATYPE_Bool:
    case EDATATYPE_Int8:
    case EDATATYPE_Int16: return fnNumber(_roColumn.iGet(_iRow));
    case EDATATYPE_Float: return fnNumber(_roColumn.fGet(_iRow));
    case EDATATYPE_Double: return fnNumber(_roColumn.dGet(_iRow));
    case EDATATYPE_String: return Vzdb_fnEscapeText(_roColumn.szGet(_iRow));
    case EDATATYPE_ListFloat:
    case EDATATYPE_ListInt:
    {
        std::string strList = "(";
        for (int i = 0; i < _roColumn.GetListSize(_iRow); ++i)
        {
            if (i > 0)
                strList += ',';
            strList += _roColumn.GetDataType() == EDATATYPE_ListInt ? fnNumber(_roColumn.iListGet(_iRow, i))
                                                                    : fnNumber(_roColumn.fListGet(_iRow, i));
        }
        return strList + ")";
    }
    default: return {};
    }
}

bool fnWriteFile(const std::string& _strPath, const std::string& _strText)
{
    // Binary mode keeps "\n" as one byte on Windows too, so the file holds the bytes that
    // fnBuildsBack compared. If the open fails, the stream's fail state makes the write do nothing
    // and good() return false.
    std::ofstream oFile(_strPath, std::ios::binary | std::ios::trunc);
    oFile.write(_strText.data(), static_cast<std::streamsize>(_strText.size()));
    return oFile.good();
}

// The bytes of a regular file; false, with the reason, for anything else or a failed read.
bool fnReadFile(const std::string& _strPath, std::string* _pstrText, std::string* _pstrReason)
{
    // With an error code, status() reports a failure without throwing. The type is tested before
    // opening because some platforms let a stream open a folder, and the fault would then show
    // only at the first read.
    std::error_code oError;
    const std::filesystem::file_status oStatus = std::filesystem::status(_strPath, oError);
    if (!std::filesystem::exists(oStatus))
        *_pstrReason = "cannot be read: no such file";
    else if (!std::filesystem::is_regular_file(oStatus))
        *_pstrReason = "cannot be read: not a regular file";
    else
    {
        // A read that fails half-way (a device error) throws from the stream buffer.
        try
        {
            std::ifstream oFile(_strPath, std::ios::binary);
            if (oFile)
            {
                _pstrText->assign(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
                if (!oFile.bad())
                    return true;
            }
        }
        catch (const std::ios_base::failure&)
        {
        }
        *_pstrReason = "cannot be read";
    }
    return false;
}

// The lines of a text file, without line ends ("\n" or "\r\n") and without a UTF-8 mark.
std::vector<std::string_view> fnLines(std::string_view _oText)
{
    if (_oText.substr(0, 3) == "\xEF\xBB\xBF")
        _oText.remove_prefix(3);
    // Just one final line end is dropped, so it does not count as a further empty line, while
    // blank lines before it stay and keep the line numbers right. A table without columns is
    // written as "\n\n" and comes back as two empty header lines.
    if (!_oText.empty() && _oText.back() == '\n')
        _oText.remove_suffix(1);
    std::vector<std::string_view> oLines = _oText.empty() ? std::vector<std::string_view>{} : Basic_fnSplit(_oText, '\n');
    for (std::string_view& roLine : oLines)
        if (!roLine.empty() && roLine.back() == '\r')
            roLine.remove_suffix(1);
    return oLines;
}

// One column of a table file, and one table of the table list, as read.
struct SColumnText
{
    std::string m_strName;
    int m_iId = 0;
    // Comes from the type's name in the first header line. The reader keeps a column only once
    // fnIsWritableType has accepted this type.
    EDATATYPE m_eType = EDATATYPE_Unknown;
    // Its fields of the two header lines, for the column of a fault.
    std::string_view m_oTypeField;
    std::string_view m_oNameField;
};

// Holds views into two texts: m_oListLine into the reader's m_strTableList, the others into this
// table's own m_strText. Moving a short string can move its characters, so a table must not be
// moved or copied once its file is read. The reader keeps to this by filling m_oTables completely
// before it reads the first table file.
struct STableText
{
    int m_iId = 0;
    std::string m_strName;
    int m_iNumColumnIds = -1; // -1: the largest column id + 1
    int m_iLine = 0;
    std::string_view m_oListLine; // its line of the table list
    std::vector<SColumnText> m_oColumns;
    std::string m_strText; // the table file, which the header lines and the rows point into
    std::string_view m_oTypeLine;
    std::string_view m_oNameLine;
    // This, m_oRowLines and m_oRowTexts run in parallel: index r is the same row in all three, and
    // also row r of the built table. Blank lines are skipped, so the line number cannot be worked
    // out from r.
    std::vector<std::vector<std::string_view>> m_oRows;
    std::vector<int> m_oRowLines;
    std::vector<std::string_view> m_oRowTexts; // each row's whole line, for the column of a fault
};

// Reads a file of the folder by its name: true with its text, or false with the reason.
using TReadFile = std::function<bool(const std::string& _strName, std::string* _pstrText, std::string* _pstrReason)>;

// Checks a folder's text and builds a database from it, taking the files through m_fnReadFile, so
// that the same checks serve a folder on disk and the files fnBuildsBack holds in memory. Tables
// collect in m_oTables and are not reset, so a reader serves for one m_fn_bRead; both users make a
// new one.
class CFolderReader
{
public:
    CFolderReader(TReadFile _fnReadFile, const Vzs_SSchema* _poSchema, std::string* _pstrError)
        : m_fnReadFile(std::move(_fnReadFile)), m_poSchema(_poSchema), m_pstrError(_pstrError)
    {
    }

    bool m_fn_bRead(DBS_CDatabaseData& _roDatabase);

private:
    // "file:line: reason", or "file:line:column: reason" with a column (in characters).
    bool m_fn_bFail(const std::string& _strFile, int _iLine, const std::string& _strReason, std::size_t _uiColumn = 0)
    {
        if (m_pstrError)
            *m_pstrError = _strFile + ":" + std::to_string(_iLine) + (_uiColumn > 0 ? ":" + std::to_string(_uiColumn) : "") +
                           ": " + _strReason;
        return false;
    }
    // A fault at a place (_oAt, a view into the line) within a line.
    bool m_fn_bFailAt(const std::string& _strFile, int _iLine, std::string_view _oLineText, std::string_view _oAt,
                      const std::string& _strReason)
    {
        // Subtracts pointers, so _oAt must be cut from the very buffer of _oLineText. A copy of
        // the field, or a view into an unescaped string, would give a meaningless offset.
        const std::size_t uiOffset = static_cast<std::size_t>(_oAt.data() - _oLineText.data());
        return m_fn_bFail(_strFile, _iLine, _strReason, Plat_fnUtf8Column(_oLineText, uiOffset));
    }
    bool m_fn_bReadTableList();
    bool m_fn_bReadTable(STableText& _roTable);
    bool m_fn_bSetCell(DBS_CColumn& _roColumn, int _iRow, std::string_view _oField, const std::string& _strFile, int _iLine,
                       std::string_view _oLineText);
    // With a schema: every table of the list and every column of a table file is the schema's
    // (before any row is read), and every key a foreign-key column holds names a row of its table
    // (once all are read).
    bool m_fn_bCheckTable(const STableText& _roText);
    bool m_fn_bCheckColumns(const STableText& _roText);
    bool m_fn_bCheckReferences(DBS_CDatabaseData& _roDatabase);

    TReadFile m_fnReadFile;
    // May be null: the table, column and reference checks are then left out, and the rules of the
    // format itself still hold.
    const Vzs_SSchema* m_poSchema;
    std::string* m_pstrError;
    std::string m_strTableList; // the table list, which the tables' lines point into
    // -1 until the list gives one; m_fn_bRead then uses the largest table id it found.
    int m_iLargestTableId = -1;
    std::vector<STableText> m_oTables;
};

bool CFolderReader::m_fn_bReadTableList()
{
    std::string strReason;
    if (!m_fnReadFile(VZDB_TABLE_LIST, &m_strTableList, &strReason))
        return m_fn_bFail(VZDB_TABLE_LIST, 0, strReason);
    std::set<int> oIds;
    std::set<std::string> oNames;
    int iLine = 0;
    for (std::string_view oLine : fnLines(m_strTableList))
    {
        // Counted before blank and '#' lines are skipped, so that the number in a message is the
        // line an editor shows.
        ++iLine;
        if (oLine.empty() || oLine.front() == '#')
            continue;
        const std::vector<std::string_view> oFields = Basic_fnSplit(oLine, '\t');
        if (oFields[0] == "largest_table_id")
        {
            // The test for an earlier value stands before fnParse, which writes into the same
            // member; the other way round, a second largest_table_id line would overwrite the
            // first and could not be told from it.
            if (oFields.size() != 2 || m_iLargestTableId >= 0 || !fnParse(oFields[1], &m_iLargestTableId) ||
                m_iLargestTableId < 0 || m_iLargestTableId > DBS_MAX_TABLE_ID)
                return m_fn_bFail(VZDB_TABLE_LIST, iLine, "expected: largest_table_id <id>, once");
            continue;
        }
        STableText oTable;
        oTable.m_iLine = iLine;
        oTable.m_oListLine = oLine;
        std::string strError;
        std::size_t uiBad = 0;
        // The third field is optional, and m_iNumColumnIds stays -1 without it. Its range is
        // tested further down, so a written -1 is refused there and cannot pass for an absent
        // field.
        if (oFields.size() < 2 || oFields.size() > 3 || !fnParse(oFields[0], &oTable.m_iId) ||
            (oFields.size() == 3 && !fnParse(oFields[2], &oTable.m_iNumColumnIds)))
            return m_fn_bFail(VZDB_TABLE_LIST, iLine, "expected: <table id> <name> [<number of column ids>]");
        if (!Vzdb_fnUnescapeText(oFields[1], &oTable.m_strName, &strError, &uiBad))
            return m_fn_bFailAt(VZDB_TABLE_LIST, iLine, oLine, oFields[1].substr(uiBad), "table name: " + strError);
        // The insert runs only for an id in range and reports a repeated one through its second
        // member, so one condition covers both faults.
        if (oTable.m_iId < 1 || oTable.m_iId > DBS_MAX_TABLE_ID || !oIds.insert(oTable.m_iId).second)
            return m_fn_bFail(VZDB_TABLE_LIST, iLine, "table id " + std::to_string(oTable.m_iId) + " is out of range or given twice");
        // Names are compared in lower case because each becomes a file name: "Items" and "items"
        // would be one file on a file system that ignores case.
        if (!fnIsFileName(oTable.m_strName) || !oNames.insert(Basic_fnToLowerCopy(oTable.m_strName)).second)
            return m_fn_bFail(VZDB_TABLE_LIST, iLine, "table name '" + std::string(oFields[1]) + "' cannot name a file or is given twice");
        if (oFields.size() == 3 && (oTable.m_iNumColumnIds < 0 || oTable.m_iNumColumnIds > DBS_MAX_COLUMN_ID + 1))
            return m_fn_bFail(VZDB_TABLE_LIST, iLine, "wrong number of column ids");
        m_oTables.push_back(std::move(oTable));
    }
    // Waits until the whole list is read, since the largest_table_id line may stand below the
    // tables it limits.
    if (!m_oTables.empty() && m_iLargestTableId >= 0)
        for (const STableText& roTable : m_oTables)
            if (roTable.m_iId > m_iLargestTableId)
                return m_fn_bFail(VZDB_TABLE_LIST, roTable.m_iLine, "table id above largest_table_id");
    if (static_cast<int>(m_oTables.size()) > DBS_MAX_TABLES)
        return m_fn_bFail(VZDB_TABLE_LIST, iLine, "too many tables");
    return true;
}

bool CFolderReader::m_fn_bReadTable(STableText& _roTable)
{
    // Names are held in Windows-1252, as the database stores them, while file names and messages
    // are UTF-8.
    const std::string strName = Plat_fnCp1252ToUtf8(_roTable.m_strName + ".txt");
    std::string strReason;
    if (!m_fnReadFile(strName, &_roTable.m_strText, &strReason))
        return m_fn_bFail(strName, 0, strReason);
    const std::vector<std::string_view> oLines = fnLines(_roTable.m_strText);
    // The number of lines found serves as the line of the fault: 0 for an empty file, 1 when the
    // line of names is missing.
    if (oLines.size() < 2)
        return m_fn_bFail(strName, static_cast<int>(oLines.size()), "expected a line of column ids and types, then a line of names");

    // Line 1: "<id>:<type>" per column; line 2: "_<name>" per column.
    const std::vector<std::string_view> oTypes = oLines[0].empty() ? std::vector<std::string_view>{} : Basic_fnSplit(oLines[0], '\t');
    // An empty header line means no columns. Split as it is, it would give one empty field, which
    // would then be refused as a malformed column; the type line above is treated alike.
    const std::vector<std::string_view> oNames = oLines[1].empty() ? std::vector<std::string_view>{} : Basic_fnSplit(oLines[1], '\t');
    _roTable.m_oTypeLine = oLines[0];
    _roTable.m_oNameLine = oLines[1];
    if (oTypes.size() != oNames.size())
        return m_fn_bFail(strName, 2, "the two header lines name different numbers of columns");
    if (oTypes.size() > static_cast<std::size_t>(DBS_MAX_COLUMNS))
        return m_fn_bFail(strName, 1, "too many columns");
    std::set<int> oIds;
    std::set<std::string> oColumnNames;
    int iLargestId = -1;
    for (std::size_t c = 0; c < oTypes.size(); ++c)
    {
        SColumnText oColumn;
        oColumn.m_oTypeField = oTypes[c];
        oColumn.m_oNameField = oNames[c];
        const std::size_t uiColon = oTypes[c].find(':');
        // Splits at the first colon: "4:float" gives id 4 and type float. A reserved type name
        // passes here and is refused by the next test, whose message can then say which type it
        // is.
        if (uiColon == std::string_view::npos || !fnParse(oTypes[c].substr(0, uiColon), &oColumn.m_iId) ||
            !fnTypeFromName(oTypes[c].substr(uiColon + 1), &oColumn.m_eType))
            return m_fn_bFailAt(strName, 1, oLines[0], oTypes[c], "column " + std::to_string(c + 1) + ": expected <id>:<type>, type one of int, float, string, bool, int8, int16, double, list_float, list_int");
        if (!fnIsWritableType(oColumn.m_eType))
            return m_fn_bFailAt(strName, 1, oLines[0], oTypes[c], "column " + std::to_string(c + 1) + ": a database file cannot be written with a column of type " +
                                                                        fnTypeName(oColumn.m_eType));
        if (oColumn.m_iId < 0 || oColumn.m_iId > DBS_MAX_COLUMN_ID || !oIds.insert(oColumn.m_iId).second)
            return m_fn_bFailAt(strName, 1, oLines[0], oTypes[c], "column id " + std::to_string(oColumn.m_iId) + " is out of range or given twice");
        std::string strError;
        std::size_t uiBad = 0;
        if (oNames[c].empty() || oNames[c].front() != '_')
            return m_fn_bFailAt(strName, 2, oLines[1], oNames[c], "column " + std::to_string(c + 1) + ": expected _<name>");
        // The underscore is cut off before unescaping, so the offset of a fault counts from the
        // character after it; the 1 added puts it back.
        if (!Vzdb_fnUnescapeText(oNames[c].substr(1), &oColumn.m_strName, &strError, &uiBad))
            return m_fn_bFailAt(strName, 2, oLines[1], oNames[c].substr(1 + uiBad), "column " + std::to_string(c + 1) + ": " + strError);
        // Tested after unescaping, because an escape such as "\t" in the file looks harmless as
        // text but becomes a control character in the name.
        if (oColumn.m_strName.empty() || !fnIsWritableName(oColumn.m_strName.c_str()))
            return m_fn_bFailAt(strName, 2, oLines[1], oNames[c], "column " + std::to_string(c + 1) + ": expected _<name>");
        // The unescaped name is Windows-1252, one byte per character, so an accented letter that
        // takes two bytes in the file counts once against the limit.
        if (oColumn.m_strName.size() > static_cast<std::size_t>(DBS_MAX_NAME_LENGTH))
            return m_fn_bFailAt(strName, 2, oLines[1], oNames[c],
                                "column " + std::to_string(c + 1) + ": name too long (at most " +
                                    std::to_string(DBS_MAX_NAME_LENGTH) + " characters)");
        if (!oColumnNames.insert(oColumn.m_strName).second)
            return m_fn_bFailAt(strName, 2, oLines[1], oNames[c], "column " + oColumn.m_strName + " is given twice");
        iLargestId = std::max(iLargestId, oColumn.m_iId);
        _roTable.m_oColumns.push_back(std::move(oColumn));
    }
    // The build reads each row's key from this column as an int and BuildKeyMap works on it, so
    // another type is refused before any row is looked at.
    if (!_roTable.m_oColumns.empty() && _roTable.m_oColumns[0].m_eType != EDATATYPE_Int)
        return m_fn_bFail(strName, 1, "column 1 holds the keys: its type must be int");
    // Without a number in the list, the ids are taken to end at the largest one used: columns 0, 1
    // and 4 give 5, and a table without columns gives -1 + 1 = 0. fnComposeFolder leaves the
    // number out in just this case.
    if (_roTable.m_iNumColumnIds < 0)
        _roTable.m_iNumColumnIds = iLargestId + 1;
    else if (_roTable.m_iNumColumnIds < iLargestId)
        return m_fn_bFail(VZDB_TABLE_LIST, _roTable.m_iLine, "the number of column ids is below a column id of the table");

    // Rows start at the third line. l counts from 0, so l + 1 is the line for messages. Blank
    // lines are skipped, which loses no row of a dump: a row has at least its key, and that is
    // never written as empty text.
    for (std::size_t l = 2; l < oLines.size(); ++l)
    {
        if (oLines[l].empty())
            continue;
        std::vector<std::string_view> oFields = Basic_fnSplit(oLines[l], '\t');
        // A cell cannot contain a raw tab or line end, as Vzdb_fnEscapeText writes those as
        // escapes, so the split gives one field per cell. Since the counts match here, later code
        // may index a row by column without testing.
        if (oFields.size() != _roTable.m_oColumns.size())
        {
            // At the first cell too many, or at the end of a line that stops short.
            const std::string_view oAt = oFields.size() > _roTable.m_oColumns.size() ? oFields[_roTable.m_oColumns.size()]
                                                                                    : oLines[l].substr(oLines[l].size());
            return m_fn_bFailAt(strName, static_cast<int>(l + 1), oLines[l], oAt,
                                std::to_string(oFields.size()) + " cells for " + std::to_string(_roTable.m_oColumns.size()) + " columns");
        }
        _roTable.m_oRows.push_back(std::move(oFields));
        _roTable.m_oRowLines.push_back(static_cast<int>(l + 1));
        _roTable.m_oRowTexts.push_back(oLines[l]);
    }
    if (_roTable.m_oRows.size() > static_cast<std::size_t>(DBS_MAX_ROWS))
        return m_fn_bFail(strName, 0, "too many rows");
    return true;
}

// Parses one field by the type the column was given and stores it. A failure may leave a list half
// filled; m_fn_bRead then clears the whole database. The field must be a view into _oLineText,
// from which the column of a fault is worked out.
bool CFolderReader::m_fn_bSetCell(DBS_CColumn& _roColumn, int _iRow, std::string_view _oField, const std::string& _strFile,
                                  int _iLine, std::string_view _oLineText)
{
    const std::string strWhere = "column " + std::string(_roColumn.GetName()) + ": ";
    const EDATATYPE eType = _roColumn.GetDataType();
    std::int64_t lValue = 0;
    switch (eType)
    {
    case EDATATYPE_Int:
    case EDATATYPE_Bool:
    case EDATATYPE_Int8:
    case EDATATYPE_Int16:
    {
        // The limits follow from the maximum: int8 has 127, so the minimum is -127 - 1 = -128,
        // while a bool is held to 0 and 1. Parsing into 64 bits lets 3000000000 be read as a
        // number and refused by range, before the cast to 32 bits could change it.
        const std::int64_t lMax = eType == EDATATYPE_Bool ? 1 : eType == EDATATYPE_Int8 ? INT8_MAX : eType == EDATATYPE_Int16 ? INT16_MAX : INT32_MAX;
        const std::int64_t lMin = eType == EDATATYPE_Bool ? 0 : -lMax - 1;
        if (!fnParse(_oField, &lValue) || lValue < lMin || lValue > lMax)
            return m_fn_bFailAt(_strFile, _iLine, _oLineText, _oField, strWhere + "'" + std::string(_oField) + "' is not a " + fnTypeName(eType));
        // Cells start at 0: writing 0 would only make a key-named column complain.
        if (lValue != 0)
            _roColumn.iSet(_iRow, static_cast<std::int32_t>(lValue), true);
        return true;
    }
    case EDATATYPE_Float:
    {
        float fValue = 0.0f;
        if (!fnParse(_oField, &fValue))
            return m_fn_bFailAt(_strFile, _iLine, _oLineText, _oField, strWhere + "'" + std::string(_oField) + "' is not a float");
        // A float is parsed straight into a float, and a double below into a double. Going through
        // the other type could round a second time and change the value the dump wrote.
        _roColumn.fSet(_iRow, fValue, true);
        return true;
    }
    case EDATATYPE_Double:
    {
        double dValue = 0.0;
        if (!fnParse(_oField, &dValue))
            return m_fn_bFailAt(_strFile, _iLine, _oLineText, _oField, strWhere + "'" + std::string(_oField) + "' is not a double");
        _roColumn.dSet(_iRow, dValue, true);
        return true;
    }
    case EDATATYPE_String:
    {
        std::string strText;
        std::string strError;
        std::size_t uiBad = 0;
        if (!Vzdb_fnUnescapeText(_oField, &strText, &strError, &uiBad))
            return m_fn_bFailAt(_strFile, _iLine, _oLineText, _oField.substr(uiBad), strWhere + strError);
        // Empty text leaves the cell as it was allocated, in the same way as a 0 or an empty list
        // does.
        if (!strText.empty())
            _roColumn.szSet(_iRow, strText.c_str(), true);
        return true;
    }
    case EDATATYPE_ListFloat:
    case EDATATYPE_ListInt:
    {
        // The length test comes first because front() and back() must not be called on an empty
        // view. "()" passes with its two characters and returns below as a list without elements.
        if (_oField.size() < 2 || _oField.front() != '(' || _oField.back() != ')')
            return m_fn_bFailAt(_strFile, _iLine, _oLineText, _oField, strWhere + "a list is written (<element>,<element>,...)");
        const std::string_view oInside = _oField.substr(1, _oField.size() - 2);
        if (oInside.empty())
            return true;
        const std::vector<std::string_view> oElements = Basic_fnSplit(oInside, ',');
        // The list gets its size before the elements are set by index. "(1,2,3)" has the inside
        // "1,2,3", which gives three elements; a trailing comma adds an empty one, which fnParse
        // refuses.
        _roColumn.SetListSize(_iRow, static_cast<int>(oElements.size()), true);
        for (std::size_t i = 0; i < oElements.size(); ++i)
        {
            std::int32_t iElement = 0;
            float fElement = 0.0f;
            // List integers are parsed directly as 32 bits, so one out of range fails in fnParse
            // and needs no limits here.
            if (eType == EDATATYPE_ListInt ? !fnParse(oElements[i], &iElement) : !fnParse(oElements[i], &fElement))
                return m_fn_bFailAt(_strFile, _iLine, _oLineText, oElements[i],
                                    strWhere + "element '" + std::string(oElements[i]) + "' is not a " + (eType == EDATATYPE_ListInt ? "int" : "float"));
            if (eType == EDATATYPE_ListInt)
                _roColumn.iListSet(_iRow, static_cast<int>(i), iElement, true);
            else
                _roColumn.fListSet(_iRow, static_cast<int>(i), fElement, true);
        }
        return true;
    }
    default:
        // Columns of other types were refused with the header.
        return true;
    }
}

// Runs before the table's file is opened. m_fn_bCheckColumns and m_fn_bCheckReferences use the
// result of FindTable untested, and depend on this check having found the table first.
bool CFolderReader::m_fn_bCheckTable(const STableText& _roText)
{
    const std::string strName = Plat_fnCp1252ToUtf8(_roText.m_strName);
    const Vzs_STable* poTable = m_poSchema->FindTable(_roText.m_strName);
    if (poTable == nullptr)
        return m_fn_bFail(VZDB_TABLE_LIST, _roText.m_iLine, "table " + strName + " is no table of the schema");
    if (poTable->m_iId != _roText.m_iId)
        return m_fn_bFail(VZDB_TABLE_LIST, _roText.m_iLine,
                          "table " + strName + " has the id " + std::to_string(poTable->m_iId) + " in the schema, not " + std::to_string(_roText.m_iId));
    return true;
}

bool CFolderReader::m_fn_bCheckColumns(const STableText& _roText)
{
    const std::string strName = Plat_fnCp1252ToUtf8(_roText.m_strName);
    const Vzs_STable* poTable = m_poSchema->FindTable(_roText.m_strName);
    const std::string strFile = strName + ".txt";
    for (const SColumnText& roColumn : _roText.m_oColumns)
    {
        const std::string strColumn = "column " + std::to_string(roColumn.m_iId);
        // A column id is the column's index in the schema table, so the file may hold its columns
        // in another order or leave some out. Negative ids were refused with the header, so the
        // cast below cannot wrap.
        if (roColumn.m_iId >= static_cast<int>(poTable->m_oColumns.size()))
            return m_fn_bFailAt(strFile, 1, _roText.m_oTypeLine, roColumn.m_oTypeField, strColumn + " is no column of " + strName + " in the schema");
        const Vzs_SColumn& roExpected = poTable->m_oColumns[static_cast<std::size_t>(roColumn.m_iId)];
        // The schema has a type enumeration of its own, so the two are compared by name. One side
        // must be a string_view: two plain char pointers would compare addresses, not text.
        if (std::string_view(Vzs_fnTypeName(roExpected.m_eType)) != fnTypeName(roColumn.m_eType))
            return m_fn_bFailAt(strFile, 1, _roText.m_oTypeLine, roColumn.m_oTypeField,
                                strColumn + " is " + Vzs_fnTypeName(roExpected.m_eType) + " in the schema, not " + fnTypeName(roColumn.m_eType));
        if (roExpected.m_strName != roColumn.m_strName)
            return m_fn_bFailAt(strFile, 2, _roText.m_oNameLine, roColumn.m_oNameField,
                                strColumn + " is named " + Plat_fnCp1252ToUtf8(roExpected.m_strName) + " in the schema, not " +
                                    Plat_fnCp1252ToUtf8(roColumn.m_strName));
    }
    return true;
}

// Needs each table built and its key map ready, since a reference may point to a table later in
// the list. Index t is the same table in m_oTables and in the database, because m_fn_bRead builds
// them in that order.
bool CFolderReader::m_fn_bCheckReferences(DBS_CDatabaseData& _roDatabase)
{
    for (std::size_t t = 0; t < m_oTables.size(); ++t)
    {
        const STableText& roText = m_oTables[t];
        const Vzs_STable& roTable = *m_poSchema->FindTable(roText.m_strName);
        const DBS_CTableData& roData = *_roDatabase.GetTableData(static_cast<int>(t));
        for (std::size_t c = 0; c < roText.m_oColumns.size(); ++c)
        {
            const std::string& strTarget = roTable.m_oColumns[static_cast<std::size_t>(roText.m_oColumns[c].m_iId)].m_strReferences;
            // A reference into a table the folder does not hold is checked where the two are built together.
            const auto itTarget = std::find_if(m_oTables.begin(), m_oTables.end(),
                                               [&](const STableText& _roOther) { return _roOther.m_strName == strTarget; });
            // A column without a reference has an empty target, which matches no table, as a table
            // name cannot be empty.
            if (strTarget.empty() || itTarget == m_oTables.end())
                continue;
            const DBS_CTableData& roTarget = *_roDatabase.GetTableData(static_cast<int>(itTarget - m_oTables.begin()));
            const DBS_CColumn& roColumn = *roData.GetColumn(static_cast<int>(c));
            const bool bList = roColumn.GetDataType() == EDATATYPE_ListInt;
            for (int r = 0; r < roData.GetNumRows(); ++r)
            {
                // The keys come from the built columns; the text is split again only so that a
                // fault can point at the exact element. In "(4,0,7)" the elements are 4, 0 and 7:
                // 4 and 7 are looked up, and 0 passes as "none".
                const std::string_view oCell = roText.m_oRows[static_cast<std::size_t>(r)][c];
                const std::vector<std::string_view> oElements =
                    !bList ? std::vector<std::string_view>{oCell} : oCell.size() > 2 ? Basic_fnSplit(oCell.substr(1, oCell.size() - 2), ',')
                                                                                   : std::vector<std::string_view>{};
                for (std::size_t i = 0; i < oElements.size(); ++i)
                {
                    const int iKey = bList ? roColumn.iListGet(r, static_cast<int>(i)) : roColumn.iGet(r);
                    // Keys are positive: 0 and below say "none".
                    if (iKey > 0 && !roTarget.IsKey(iKey))
                        return m_fn_bFailAt(Plat_fnCp1252ToUtf8(roText.m_strName + ".txt"), roText.m_oRowLines[static_cast<std::size_t>(r)],
                                            roText.m_oRowTexts[static_cast<std::size_t>(r)], oElements[i],
                                            "column " + Plat_fnCp1252ToUtf8(roText.m_oColumns[c].m_strName) + ": " + std::to_string(iKey) +
                                                " is no key of " + Plat_fnCp1252ToUtf8(strTarget));
                }
            }
        }
    }
    return true;
}

// Reads and checks the text of all tables before touching the database, then fills it table by
// table. A fault in a list, header or cell count thus leaves the database as it was given, while a
// later one, in a value, key or reference, clears it. The caller never gets a half-built database
// together with false.
bool CFolderReader::m_fn_bRead(DBS_CDatabaseData& _roDatabase)
{
    if (!m_fn_bReadTableList())
        return false;
    int iLargestTableId = 0;
    for (STableText& roTable : m_oTables)
    {
        // The order counts: the table check first, so that no file is read for a table foreign to
        // the schema; then the file; then the column check, which needs the columns that the file
        // supplied.
        if ((m_poSchema != nullptr && !m_fn_bCheckTable(roTable)) || !m_fn_bReadTable(roTable) ||
            (m_poSchema != nullptr && !m_fn_bCheckColumns(roTable)))
            return false;
        iLargestTableId = std::max(iLargestTableId, roTable.m_iId);
    }

    // A largest_table_id from the list wins over the largest id in use, so a database with unused
    // ids at its end keeps their number.
    _roDatabase.AllocTableIds(m_iLargestTableId >= 0 ? m_iLargestTableId : iLargestTableId);
    _roDatabase.AllocTables(static_cast<int>(m_oTables.size()));
    for (std::size_t t = 0; t < m_oTables.size(); ++t)
    {
        const STableText& roText = m_oTables[t];
        const std::string strFile = Plat_fnCp1252ToUtf8(roText.m_strName + ".txt");
        DBS_CTableData* poTable = _roDatabase.GetTableData(static_cast<int>(t));
        poTable->SetName(roText.m_strName.c_str());
        _roDatabase.SetTableId(static_cast<int>(t), roText.m_iId);
        const int iNumRows = static_cast<int>(roText.m_oRows.size());
        poTable->SetNumRows(iNumRows);
        poTable->AllocColumnIds(roText.m_iNumColumnIds);
        poTable->AllocColumns(static_cast<int>(roText.m_oColumns.size()));
        for (std::size_t c = 0; c < roText.m_oColumns.size(); ++c)
        {
            // Name, type and id are set before any cell, as m_fn_bSetCell asks the column for its
            // type to choose the parser and for its name to word a fault.
            poTable->SetColumnName(static_cast<int>(c), roText.m_oColumns[c].m_strName.c_str());
            poTable->SetColumnDataType(static_cast<int>(c), roText.m_oColumns[c].m_eType);
            poTable->SetColumnId(static_cast<int>(c), roText.m_oColumns[c].m_iId);
        }
        // Keys are unique within a table, so the set starts afresh for each one.
        std::set<int> oKeys;
        for (int r = 0; r < iNumRows; ++r)
        {
            for (std::size_t c = 0; c < roText.m_oColumns.size(); ++c)
                if (!m_fn_bSetCell(*poTable->GetColumn(static_cast<int>(c)), r, roText.m_oRows[r][c], strFile, roText.m_oRowLines[r],
                                   roText.m_oRowTexts[r]))
                {
                    _roDatabase.Clear();
                    return false;
                }
            // The key is read back from the column after the row's cells are set. A key written as
            // 0 was not stored by m_fn_bSetCell and is refused here as not positive, as is a
            // repeated one.
            const int iKey = poTable->GetColumn(DBS_MPRIMARY_KEY_COLUMN)->iGet(r);
            if (iKey < 1 || iKey > DBS_MAX_KEY || !oKeys.insert(iKey).second)
            {
                _roDatabase.Clear();
                return m_fn_bFailAt(strFile, roText.m_oRowLines[r], roText.m_oRowTexts[r], roText.m_oRows[r][0],
                                    "key " + std::to_string(iKey) + " is not positive, too large or given twice");
            }
        }
        // Comes after the last row, when all keys are set and known to be unique;
        // m_fn_bCheckReferences later looks them up with IsKey.
        poTable->BuildKeyMap();
    }
    if (m_poSchema != nullptr && !m_fn_bCheckReferences(_roDatabase))
    {
        _roDatabase.Clear();
        return false;
    }
    return true;
}

} // namespace

// Turns Windows-1252 text into one cell of UTF-8. The result holds no raw tab or line end, and
// that is what lets a table file be split at those characters. Vzdb_fnUnescapeText is the inverse.
std::string Vzdb_fnEscapeText(std::string_view _oText)
{
    std::string strCell;
    for (const char c : _oText)
    {
        const unsigned char uc = static_cast<unsigned char>(c);
        // The choice below goes by the Unicode character, not the byte. Byte 0x80 is the euro sign
        // in Windows-1252 and is written as that character, although 0x80 as a code point would be
        // a control character.
        const char32_t cCodePoint = Plat_fnCp1252ToUnicode(uc);
        switch (c)
        {
        case '\\': strCell += "\\\\"; break;
        case '\t': strCell += "\\t"; break;
        case '\n': strCell += "\\n"; break;
        case '\r': strCell += "\\r"; break;
        default:
            // Control characters, C1 ones included, are written as their byte.
            if (cCodePoint < 0x20 || (cCodePoint >= 0x7F && cCodePoint < 0xA0))
            {
                static const char s_acHex[] = "0123456789ABCDEF";
                strCell += "\\x";
                // The high half of the byte comes first: 0x1F gives 1 and then F, written as
                // "\x1F". There are always two digits, as the reader takes exactly two.
                strCell += s_acHex[uc >> 4];
                strCell += s_acHex[uc & 15];
            }
            else
                Plat_fnUtf8Append(strCell, cCodePoint);
            break;
        }
    }
    return strCell;
}

// Walks the cell in turns of plain text and escapes, adding the Windows-1252 bytes to *_pstrText,
// which is emptied first. On failure that text holds just the part before the fault, and
// *_puiBadOffset, when given, is the fault's byte offset within the cell, from which callers find
// the column.
bool Vzdb_fnUnescapeText(std::string_view _oCell, std::string* _pstrText, std::string* _pstrError, std::size_t* _puiBadOffset)
{
    auto fnFail = [&](std::size_t _uiOffset, const std::string& _strReason) {
        *_pstrError = _strReason;
        if (_puiBadOffset != nullptr)
            *_puiBadOffset = _uiOffset;
        return false;
    };
    _pstrText->clear();
    for (std::size_t i = 0; i < _oCell.size();)
    {
        if (_oCell[i] != '\\')
        {
            // The text up to the next escape, which must be Windows-1252 characters only.
            const std::size_t uiEnd = std::min(_oCell.find('\\', i), _oCell.size());
            // A whole run is converted at once, so a character of several UTF-8 bytes is not cut
            // apart. A backslash byte cannot occur inside such a character, which makes the search
            // for the next escape reliable. uiBad counts from the start of the run, so i is added
            // for the offset in the cell.
            std::string strRun;
            std::size_t uiBad = 0;
            if (!Plat_fnUtf8ToCp1252Exact(_oCell.substr(i, uiEnd - i), &strRun, &uiBad))
                return fnFail(i + uiBad, Plat_fnWhyNotCp1252(_oCell, i + uiBad));
            *_pstrText += strRun;
            i = uiEnd;
            continue;
        }
        // Must come before the next character is read, which for a backslash at the very end would
        // lie outside the cell.
        if (i + 1 >= _oCell.size())
            return fnFail(i, "a text ends with a lone '\\' (write '\\\\')");
        const char cEscape = _oCell[i + 1];
        switch (cEscape)
        {
        case '\\': *_pstrText += '\\'; break;
        case 't': *_pstrText += '\t'; break;
        case 'n': *_pstrText += '\n'; break;
        case 'r': *_pstrText += '\r'; break;
        case 'x':
        {
            unsigned int uiByte = 0;
            // substr shortens the view at the end of the cell, so the size test catches "\x4". The
            // ptr test catches "\x4G", where parsing stops after one digit. Zero is refused
            // because the text is later handed on as a C string, which it would cut short.
            const std::string_view oHex = _oCell.substr(i + 2, 2);
            const std::from_chars_result oResult = std::from_chars(oHex.data(), oHex.data() + oHex.size(), uiByte, 16);
            if (oHex.size() != 2 || oResult.ptr != oHex.data() + 2 || uiByte == 0)
                return fnFail(i, "'\\x' takes two hexadecimal digits, not 00");
            *_pstrText += static_cast<char>(uiByte);
            // Steps over the two digits; the common step after the switch covers the backslash and
            // the letter. "\x41" thus moves on by four characters and adds 'A'.
            i += 2;
            break;
        }
        default: return fnFail(i, std::string("unknown escape '\\") + cEscape + "'");
        }
        i += 2;
    }
    return true;
}

namespace {

// The files of a folder by name, as the dump puts them together before writing any.
using TFolderFiles = std::map<std::string, std::string>;

// The database as the files of its folder; false, with the reason, when a name cannot be
// written in the format.
bool fnComposeFolder(DBS_CDatabaseData& _roDatabase, TFolderFiles* _poFiles, std::string* _pstrError)
{
    auto fnFail = [&](const std::string& _strReason) {
        *_pstrError = _strReason;
        return false;
    };
    std::string strList;
    int iLargestId = 0;
    std::set<std::string> oFileNames;
    for (int t = 0; t < _roDatabase.GetNumTables(); ++t)
    {
        DBS_CTableData& roTable = *_roDatabase.GetTableData(t);
        const std::string strName = roTable.GetName();
        // Names that differ only in case are refused here as they are on reading; on some file
        // systems the second table would overwrite the first one's file.
        if (!fnIsFileName(strName) || !oFileNames.insert(Basic_fnToLowerCopy(strName)).second)
            return fnFail("table '" + Vzdb_fnEscapeText(strName) + "' cannot name a file of its own");
        const int iTableId = roTable.GetTableId();
        if (iTableId < 1)
            return fnFail("table " + strName + " has no id");
        iLargestId = std::max(iLargestId, iTableId);

        std::string strTypes;
        std::string strNames;
        int iLargestColumnId = -1;
        for (int c = 0; c < roTable.GetNumColumns(); ++c)
        {
            const EDATATYPE eType = roTable.GetColumnDataType(c);
            const char* szType = fnTypeName(eType);
            if (szType == nullptr || !fnIsWritableName(roTable.GetColumnName(c)) || roTable.GetColumnName(c)[0] == '\0')
                return fnFail("column " + std::to_string(c) + " of table " + strName + " has a name or a type the format cannot hold");
            // The database writer knows no cells of these types: a database holding one is
            // refused when it is built.
            if (!fnIsWritableType(eType))
                return fnFail("column " + std::string(roTable.GetColumnName(c)) + " of table " + strName + " is of type " +
                              szType + ", which a database file cannot be written with");
            const int iColumnId = roTable.GetColumnId(c);
            if (iColumnId < 0)
                return fnFail("column " + std::string(roTable.GetColumnName(c)) + " of table " + strName + " has no id");
            iLargestColumnId = std::max(iLargestColumnId, iColumnId);
            // Builds the two header lines side by side: columns 0 and 1, an int Id and a string
            // Name, give "0:int", tab, "1:string" and below them "_Id", tab, "_Name".
            strTypes += (c > 0 ? "\t" : "") + std::to_string(iColumnId) + ":" + szType;
            strNames += (c > 0 ? "\t_" : "_") + Vzdb_fnEscapeText(roTable.GetColumnName(c));
        }
        // Both line ends are written even without columns, as the reader insists on two header
        // lines.
        std::string strText = strTypes + "\n" + strNames + "\n";
        for (int r = 0; r < roTable.GetNumRows(); ++r)
        {
            for (int c = 0; c < roTable.GetNumColumns(); ++c)
            {
                if (c > 0)
                    strText += '\t';
                strText += fnCell(*roTable.GetColumn(c), r);
            }
            strText += '\n';
        }
        (*_poFiles)[Plat_fnCp1252ToUtf8(strName + ".txt")] = std::move(strText);

        strList += std::to_string(iTableId) + "\t" + Vzdb_fnEscapeText(strName);
        // The number of column ids is written only where the reader's default would be wrong. With
        // columns 0, 1 and 4 the default is 5; a table that has 8 gets a third field "8".
        if (roTable.GetNumOriginalColumns() != iLargestColumnId + 1)
            strList += "\t" + std::to_string(roTable.GetNumOriginalColumns());
        strList += "\n";
    }
    // Follows the same idea for the tables: with a largest id of 12 and 20 original tables the
    // list begins with largest_table_id 20, and with 12 the line is left out, as the reader then
    // arrives at 12 by itself.
    if (_roDatabase.GetNumOriginalTables() != iLargestId)
        strList = "largest_table_id\t" + std::to_string(_roDatabase.GetNumOriginalTables()) + "\n" + strList;
    (*_poFiles)[VZDB_TABLE_LIST] = std::move(strList);
    return true;
}

// Builds the files as vzdb build would, writes the database as the game saves it, loads that
// as the game loads it, and puts it together as files again: they must be the files given.
// False, with the reason, when any step refuses or the files differ.
bool fnBuildsBack(const TFolderFiles& _oFiles, const std::function<int()>& _fnNumReports, std::string* _pstrReason)
{
    // The count is taken before the first step, so that reports made earlier are not held against
    // this build. The callback may be empty, and calling an empty std::function would throw, hence
    // the test here and below.
    const int iReportsBefore = _fnNumReports ? _fnNumReports() : 0;
    CFolderReader oReader(
        [&](const std::string& _strName, std::string* _pstrText, std::string* _pstrFileReason) {
            // Stands in for the disk: a file is looked up in the map under the name the reader
            // would open. No schema is passed, so this tests the format alone.
            const auto itFile = _oFiles.find(_strName);
            if (itFile == _oFiles.end())
            {
                *_pstrFileReason = "cannot be read: no such file";
                return false;
            }
            *_pstrText = itFile->second;
            return true;
        },
        nullptr, _pstrReason);
    DBS_CDatabaseData oBuilt(nullptr);
    if (!oReader.m_fn_bRead(oBuilt))
        return false;

    Chk_CSave oWriter(nullptr);
    if (oWriter.vOpenFile("database built back", false, true) != C_File_eError_OK)
    {
        *_pstrReason = "no memory to write it";
        return false;
    }
    oBuilt.WriteChunks(oWriter);
    // The bytes are copied while the writer is still open, so the load below does not depend on
    // its buffer.
    const std::vector<char> oBytes(static_cast<const char*>(oWriter.m_fn_pGetMemory()),
                                   static_cast<const char*>(oWriter.m_fn_pGetMemory()) + oWriter.m_fn_iGetSize());
    oWriter.vCloseFile();
    DBS_CDatabaseData oLoaded(nullptr);
    TFolderFiles oAgain;
    // fnComposeFolder may have put its own reason into *_pstrReason; it is replaced by one that
    // tells at which step the round trip failed.
    if (!oLoaded.LoadFromMemory(oBytes.data(), static_cast<unsigned int>(oBytes.size())) ||
        !fnComposeFolder(oLoaded, &oAgain, _pstrReason))
    {
        *_pstrReason = "the database it builds would not load";
        return false;
    }
    // vzdb build refuses a build that made any report.
    if (_fnNumReports && _fnNumReports() != iReportsBefore)
    {
        *_pstrReason = "building it makes the reports above";
        return false;
    }
    // Walks the given files only, but the table list is among them and names each table, so a
    // table that appeared on the way shows up as a difference in that file.
    for (const auto& [strName, strText] : _oFiles)
    {
        const auto itAgain = oAgain.find(strName);
        if (itAgain == oAgain.end() || itAgain->second != strText)
        {
            *_pstrReason = strName + " would build a database that loads differently";
            return false;
        }
    }
    return true;
}

} // namespace

// Works in four steps: drop the rows marked for deletion, compose the files in memory, prove that
// they build back, and write them. The first step changes the caller's database, so it has lost
// those rows even when the dump is refused.
bool Vzdb_fnWriteFolder(DBS_CDatabaseData& _roDatabase, const std::string& _strFolder, std::string* _pstrError,
                        const std::function<int()>& _fnNumReports)
{
    auto fnFail = [&](const std::string& _strReason) {
        if (_pstrError)
            *_pstrError = _strReason;
        return false;
    };
    // The rows the game drops when it saves (keys it could not use) are not written.
    _roDatabase.DeleteNow();
    // Everything is checked and put together first, so that a refusal writes nothing.
    TFolderFiles oFiles;
    std::string strReason;
    if (!fnComposeFolder(_roDatabase, &oFiles, &strReason))
        return fnFail(strReason);
    // Runs on the composed files before the folder is created, so text that would not read back
    // exactly never reaches the disk.
    if (!fnBuildsBack(oFiles, _fnNumReports, &strReason))
        return fnFail("the text would not build back the same database: " + strReason);

    if (!Plat_fnCreateFolders(_strFolder))
        return fnFail("cannot create the folder " + _strFolder);
    // Stops at the first file that fails; those written before it stay in the folder.
    for (const auto& [strFile, strText] : oFiles)
        if (!fnWriteFile(_strFolder + "/" + strFile, strText))
            return fnFail("cannot write " + _strFolder + "/" + strFile);
    return true;
}

// Gives the reader files from disk below _strFolder. With a null schema, the names, ids, types and
// references are not compared with one. _pstrError may be null, as the reader tests it before
// writing a message.
bool Vzdb_fnReadFolder(const std::string& _strFolder, DBS_CDatabaseData& _roDatabase, std::string* _pstrError,
                       const Vzs_SSchema* _poSchema)
{
    CFolderReader oReader(
        [&](const std::string& _strName, std::string* _pstrText, std::string* _pstrReason) {
            return fnReadFile(_strFolder + "/" + _strName, _pstrText, _pstrReason);
        },
        _poSchema, _pstrError);
    return oReader.m_fn_bRead(_roDatabase);
}

// Makes the table of names available outside this file; the result is nullptr for a code without a
// name.
const char* Vzdb_fnTypeName(EDATATYPE _eType)
{
    return fnTypeName(_eType);
}

// Reduces a Windows-1252 character to a plain letter or digit, or to '\0' when it has none, so
// callers must treat '\0' as "no letter" and not append it. Case is kept.
char Vzdb_fnPlainLetter(char _cChar)
{
    // 0xC0 to 0xFF, by the letter each carries; '-' for none.
    static constexpr const char* s_szHigh = "AAAAAAACEEEEIIIIDNOOOOO-OUUUUYTsaaaaaaaceeeeiiiidnooooo-ouuuuyty";
    const auto uc = static_cast<unsigned char>(_cChar);
    if ((uc >= 'a' && uc <= 'z') || (uc >= 'A' && uc <= 'Z') || (uc >= '0' && uc <= '9'))
        return _cChar;
    // The Windows-1252 letters S and Z with a caron lie below 0xC0, outside the table, and are
    // handled one by one.
    if (uc == 0x8A || uc == 0x9A)
        return uc == 0x8A ? 'S' : 's';
    if (uc == 0x8E || uc == 0x9E)
        return uc == 0x8E ? 'Z' : 'z';
    // The range test comes first, as it keeps the index between 0 and 63, the length of the table.
    // 0xE9, an e with an acute accent, has index 41 and gives 'e'; 0xD7, the multiplication sign,
    // has index 23, finds '-' and falls through to '\0'.
    if (uc >= 0xC0 && s_szHigh[uc - 0xC0] != '-')
        return s_szHigh[uc - 0xC0];
    return '\0';
}
