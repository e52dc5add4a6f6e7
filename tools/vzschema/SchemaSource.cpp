// Reading a schema folder: tab-separated UTF-8 files, checked line by line, held in
// Windows-1252. Every fault names its file and line; nothing is kept from a folder that has one.
#include "SchemaSource.h"

#include "core/tools/StringFunctions.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace {

// Reads a folder of table, column and key files into a Vzs_SSchema and answers questions about it.
// Vzs_fnReadSchema drives a CSchemaReader over a local schema: the table list comes first, since
// columns and keys refer to tables by name, then each table's columns, the keys, and two checks
// over the whole result. Each file passes through m_fn_bReadLines, which delivers lines with a
// fixed number of fields, and each fault leaves through m_fn_bFail, so reading stops at the first
// one. Vzs_fnCheckJoin later walks a dotted text through the finished tables with FindTable and
// FindColumn.
constexpr Vzs_EType g_aeTypes[] = {
    Vzs_eType_Int,  Vzs_eType_Float, Vzs_eType_String,    Vzs_eType_Bool,    Vzs_eType_Int8,
    Vzs_eType_Int16, Vzs_eType_Double, Vzs_eType_ListFloat, Vzs_eType_ListInt,
};

// Highest ids a database file holds.
constexpr int g_iMaxTableId = 65535;
// One below 255, which stands for the whole table and so cannot be a column.
constexpr int g_iMaxColumnId = 254;

// These lines are compared character for character. The field counts given to m_fn_bReadLines (3,
// 5 and 4) must match them, and the readers pick fields by these positions.
constexpr const char* g_szTableHeader = "id\tname\tmeaning";
constexpr const char* g_szColumnHeader = "id\tname\ttype\treferences\tmeaning";
constexpr const char* g_szKeyHeader = "table\tname\tkey\tmeaning";

// Names become parts of C++ constants, so only ASCII letters, digits and '_' pass, with no digit
// in front. An empty name is refused.
bool fnIsIdentifier(std::string_view _oName)
{
    if (_oName.empty() || (_oName[0] >= '0' && _oName[0] <= '9'))
        return false;
    return std::all_of(_oName.begin(), _oName.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// The whole field must be the number: "12a", " 5" and "+5" fail, as does a value too large for
// int. "-1" is accepted, so callers check the range themselves.
bool fnParseInt(std::string_view _oField, int* _piValue)
{
    const char* pEnd = _oField.data() + _oField.size();
    const std::from_chars_result oResult = std::from_chars(_oField.data(), pEnd, *_piValue);
    return !_oField.empty() && oResult.ec == std::errc() && oResult.ptr == pEnd;
}

// One line of a schema file that holds data, in Windows-1252, split at its tabs.
struct SLine
{
    // Counted from 1 over all lines of the file, comments and empty ones included, so that
    // messages match what an editor shows.
    int m_iLine = 0;
    std::vector<std::string> m_oFields;
};

// Serves one read of one folder. The steps of m_fn_bRead build on each other, and a false from any
// of them means the schema is only partly filled and must not be used.
class CSchemaReader
{
public:
    CSchemaReader(const std::string& _strFolder, std::string* _pstrError) : m_strFolder(_strFolder), m_pstrError(_pstrError) {}

    bool m_fn_bRead(Vzs_SSchema* _poSchema);

private:
    // "file:line: reason", or "file:line:column: reason" with a column (in characters).
    bool m_fn_bFail(const std::string& _strFile, int _iLine, const std::string& _strReason, std::size_t _uiColumn = 0)
    {
        if (m_pstrError != nullptr)
            *m_pstrError = _strFile + ":" + std::to_string(_iLine) + (_uiColumn > 0 ? ":" + std::to_string(_uiColumn) : "") +
                           ": " + _strReason;
        // The fixed false lets callers report and leave in one statement.
        return false;
    }
    bool m_fn_bReadLines(const std::string& _strFile, const char* _szHeader, std::size_t _uiNumFields, std::vector<SLine>* _poLines);
    bool m_fn_bReadTables(Vzs_SSchema* _poSchema);
    bool m_fn_bReadColumns(const Vzs_SSchema& _roSchema, Vzs_STable* _poTable);
    bool m_fn_bReadKeys(Vzs_SSchema* _poSchema);
    bool m_fn_bCheckFiles(const Vzs_SSchema& _roSchema);
    bool m_fn_bCheckConstantNames(const Vzs_SSchema& _roSchema);

    std::string m_strFolder;
    // Borrowed from the caller, may be null, and must outlive the reader.
    std::string* m_pstrError;
};

// The data lines of a file: UTF-8 (a byte-order mark is skipped) turned into Windows-1252, LF
// or CRLF line ends, '#' comments and empty lines skipped, the header line checked, the number
// of fields of every other line checked.
bool CSchemaReader::m_fn_bReadLines(const std::string& _strFile, const char* _szHeader, std::size_t _uiNumFields,
                                    std::vector<SLine>* _poLines)
{
    // Opened as binary so that line ends arrive unchanged on any platform; the '\r' is removed by
    // hand below.
    std::ifstream oFile(m_strFolder + "/" + _strFile, std::ios::binary);
    if (!oFile)
        return m_fn_bFail(_strFile, 0, "cannot be read");
    // The extra parentheses keep this from being parsed as a function declaration. oText views
    // these bytes, so the string has to live through the loop.
    const std::string strBytes((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
    std::string_view oText = strBytes;
    // Left in place, the mark would become part of the first line and the header would not match.
    if (oText.substr(0, 3) == "\xEF\xBB\xBF")
        oText.remove_prefix(3);
    bool bHeader = false;
    int iLine = 0;
    while (!oText.empty())
    {
        ++iLine;
        const std::size_t uiEnd = oText.find('\n');
        std::string_view oRaw = oText.substr(0, uiEnd);
        // Without a final '\n' the rest of the text is the last line. With one, nothing is left
        // and no empty extra line is counted.
        oText.remove_prefix(uiEnd == std::string_view::npos ? oText.size() : uiEnd + 1);
        if (!oRaw.empty() && oRaw.back() == '\r')
            oRaw.remove_suffix(1);
        std::string strText;
        std::size_t uiBad = 0;
        // The conversion runs before comments are skipped, so a comment with a character outside
        // Windows-1252 is a fault too. uiBad belongs to the UTF-8 text, which is why both helpers
        // get oRaw and not strText.
        if (!Plat_fnUtf8ToCp1252Exact(oRaw, &strText, &uiBad))
            return m_fn_bFail(_strFile, iLine, Plat_fnWhyNotCp1252(oRaw, uiBad), Plat_fnUtf8Column(oRaw, uiBad));
        // Only a '#' in the very first position makes a comment. A line of blanks is not empty and
        // goes on to the checks.
        if (strText.empty() || strText[0] == '#')
            continue;
        if (!bHeader)
        {
            // The first line that is neither empty nor a comment has to be the header; data before
            // it is refused here.
            if (strText != _szHeader)
                return m_fn_bFail(_strFile, iLine, std::string("expected the header line \"") + _szHeader + "\" (fields separated by tabs)");
            bHeader = true;
            continue;
        }
        SLine oLine;
        oLine.m_iLine = iLine;
        // The fields are copied into strings because strText ends with this round of the loop.
        for (std::string_view oField : Basic_fnSplit(strText, '\t'))
            oLine.m_oFields.emplace_back(oField);
        // The readers index m_oFields without checking, which rests on this test. An empty field
        // still needs its tab, as with a column that references nothing.
        if (oLine.m_oFields.size() != _uiNumFields)
            return m_fn_bFail(_strFile, iLine, std::to_string(oLine.m_oFields.size()) + " fields, expected " + std::to_string(_uiNumFields) +
                                                  " separated by tabs");
        _poLines->push_back(std::move(oLine));
    }
    // Reached when the file is empty or holds only comments; iLine is then its last line, or 0.
    if (!bHeader)
        return m_fn_bFail(_strFile, iLine, std::string("expected the header line \"") + _szHeader + "\"");
    return true;
}

bool CSchemaReader::m_fn_bReadTables(Vzs_SSchema* _poSchema)
{
    std::vector<SLine> oLines;
    if (!m_fn_bReadLines(VZS_TABLE_LIST, g_szTableHeader, 3, &oLines))
        return false;
    // Ids and names are tracked apart, because either one alone may collide with an earlier line.
    std::set<int> oIds;
    std::set<std::string> oNames;
    for (const SLine& roLine : oLines)
    {
        Vzs_STable oTable;
        // Kept for m_fn_bCheckConstantNames, which runs after the file is closed and still names
        // this line.
        oTable.m_iLine = roLine.m_iLine;
        if (!fnParseInt(roLine.m_oFields[0], &oTable.m_iId) || oTable.m_iId < 1 || oTable.m_iId > g_iMaxTableId)
            return m_fn_bFail(VZS_TABLE_LIST, roLine.m_iLine, "table id '" + roLine.m_oFields[0] + "' is not 1 to 65535");
        if (!oIds.insert(oTable.m_iId).second)
            return m_fn_bFail(VZS_TABLE_LIST, roLine.m_iLine, "table id " + std::to_string(oTable.m_iId) + " is given twice");
        oTable.m_strName = roLine.m_oFields[1];
        if (!fnIsIdentifier(oTable.m_strName))
            return m_fn_bFail(VZS_TABLE_LIST, roLine.m_iLine, "table name '" + oTable.m_strName + "' is not made of letters, digits and '_'");
        // Table files live side by side: two names that differ only in case would share one.
        if (!oNames.insert(Basic_fnToLowerCopy(oTable.m_strName)).second)
            return m_fn_bFail(VZS_TABLE_LIST, roLine.m_iLine, "table name " + oTable.m_strName + " is given twice");
        oTable.m_strMeaning = roLine.m_oFields[2];
        // A meaning is required, here as for columns and keys: an empty last field is a fault.
        if (oTable.m_strMeaning.empty())
            return m_fn_bFail(VZS_TABLE_LIST, roLine.m_iLine, "table " + oTable.m_strName + " says nothing of what it holds");
        _poSchema->m_oTables.push_back(std::move(oTable));
    }
    // The lines may come in any order; from here on the tables go by id. The columns are read in
    // that order too, so with several faulty table files the one with the lowest table id is
    // reported.
    std::sort(_poSchema->m_oTables.begin(), _poSchema->m_oTables.end(),
              [](const Vzs_STable& _roA, const Vzs_STable& _roB) { return _roA.m_iId < _roB.m_iId; });
    return true;
}

// _poTable lies inside _roSchema. The names of all tables are already known, so a column may
// reference a later table or its own.
bool CSchemaReader::m_fn_bReadColumns(const Vzs_SSchema& _roSchema, Vzs_STable* _poTable)
{
    const std::string strFile = _poTable->m_strName + VZS_TABLE_FILE_EXTENSION;
    std::vector<SLine> oLines;
    if (!m_fn_bReadLines(strFile, g_szColumnHeader, 5, &oLines))
        return false;
    std::set<std::string> oNames;
    for (const SLine& roLine : oLines)
    {
        Vzs_SColumn oColumn;
        oColumn.m_iLine = roLine.m_iLine;
        const auto fnFail = [&](const std::string& _strReason) { return m_fn_bFail(strFile, roLine.m_iLine, _strReason); };
        if (!fnParseInt(roLine.m_oFields[0], &oColumn.m_iId) || oColumn.m_iId < 0)
            return fnFail("column id '" + roLine.m_oFields[0] + "' is not a number from 0");
        if (oColumn.m_iId > g_iMaxColumnId)
            return fnFail("column id " + std::to_string(oColumn.m_iId) + " is above 254 (255 names the whole table)");
        // The number of columns read so far is the only id accepted next, which keeps id and
        // vector index equal. After columns 0 and 1 the next must be 2: a 1 is reported as given
        // twice, a 4 as a gap after 1.
        const int iExpected = static_cast<int>(_poTable->m_oColumns.size());
        if (oColumn.m_iId < iExpected)
            return fnFail("column id " + std::to_string(oColumn.m_iId) + " is given twice");
        if (oColumn.m_iId > iExpected)
            return fnFail("column id " + std::to_string(oColumn.m_iId) + " follows " + std::to_string(iExpected - 1) +
                          ": ids are positions, fill the gap with spare_<id> int columns");
        oColumn.m_strName = roLine.m_oFields[1];
        if (!fnIsIdentifier(oColumn.m_strName))
            return fnFail("column name '" + oColumn.m_strName + "' is not made of letters, digits and '_'");
        // Unlike table names, column names are compared with their case, since no file is named
        // after them.
        if (!oNames.insert(oColumn.m_strName).second)
            return fnFail("column name " + oColumn.m_strName + " is given twice");
        // Type names are matched through Vzs_fnTypeName, so a new type needs an entry in
        // g_aeTypes, a case there, and a place in the message below.
        const auto itType = std::find_if(std::begin(g_aeTypes), std::end(g_aeTypes),
                                         [&](Vzs_EType _eType) { return roLine.m_oFields[2] == Vzs_fnTypeName(_eType); });
        if (itType == std::end(g_aeTypes))
            return fnFail("type '" + roLine.m_oFields[2] +
                          "' is none of int, float, string, bool, int8, int16, double, list_float, list_int");
        oColumn.m_eType = *itType;
        oColumn.m_strReferences = roLine.m_oFields[3];
        if (!oColumn.m_strReferences.empty())
        {
            // The name must match exactly, case included, because Vzs_fnCheckJoin later compares
            // it with the name of the next table.
            if (_roSchema.FindTable(oColumn.m_strReferences) == nullptr)
                return fnFail("foreign key " + oColumn.m_strName + " references " + oColumn.m_strReferences + ", which is no table");
            // The check goes by the references field and not by the name: any column that names a
            // table must hold int or list_int.
            if (oColumn.m_eType != Vzs_eType_Int && oColumn.m_eType != Vzs_eType_ListInt)
                return fnFail("foreign key " + oColumn.m_strName + " must hold int or list_int keys");
        }
        else if (oColumn.m_strName.rfind("fkID", 0) == 0)
            return fnFail("foreign key " + oColumn.m_strName + " names no table it references");
        // Only the start of the name is tested, so ID followed by anything passes. The rule is for
        // column 0 alone; other columns may begin with ID as well.
        if (oColumn.m_iId == 0 && (oColumn.m_strName.rfind("ID", 0) != 0 || oColumn.m_eType != Vzs_eType_Int))
            return fnFail("column 0 holds the keys: an int named ID...");
        oColumn.m_strMeaning = roLine.m_oFields[4];
        if (oColumn.m_strMeaning.empty())
            return fnFail("column " + oColumn.m_strName + " says nothing of what it holds");
        _poTable->m_oColumns.push_back(std::move(oColumn));
    }
    // Ids start at 0, so a table with any column has its key column, and an empty list is the one
    // case left.
    if (_poTable->m_oColumns.empty())
        return m_fn_bFail(strFile, 0, "the table has no key column");
    return true;
}

// Needs the tables in place, since each key names one. Keys stay in the order of their file.
bool CSchemaReader::m_fn_bReadKeys(Vzs_SSchema* _poSchema)
{
    std::vector<SLine> oLines;
    if (!m_fn_bReadLines(VZS_KEY_LIST, g_szKeyHeader, 4, &oLines))
        return false;
    // The pair is what must be unique: two tables may each have a key of the same name. Two names
    // for the same number within a table are accepted.
    std::set<std::pair<std::string, std::string>> oNames;
    for (const SLine& roLine : oLines)
    {
        Vzs_SKey oKey;
        oKey.m_iLine = roLine.m_iLine;
        oKey.m_strTable = roLine.m_oFields[0];
        oKey.m_strName = roLine.m_oFields[1];
        oKey.m_strMeaning = roLine.m_oFields[3];
        const auto fnFail = [&](const std::string& _strReason) { return m_fn_bFail(VZS_KEY_LIST, roLine.m_iLine, _strReason); };
        if (_poSchema->FindTable(oKey.m_strTable) == nullptr)
            return fnFail("'" + oKey.m_strTable + "' is no table");
        if (!fnIsIdentifier(oKey.m_strName))
            return fnFail("key name '" + oKey.m_strName + "' is not made of letters, digits and '_'");
        if (!oNames.emplace(oKey.m_strTable, oKey.m_strName).second)
            return fnFail("key " + oKey.m_strTable + "_" + oKey.m_strName + " is given twice");
        // Keys start at 1; 0 and negative numbers parse but are refused here.
        if (!fnParseInt(roLine.m_oFields[2], &oKey.m_iKey) || oKey.m_iKey < 1)
            return fnFail("key '" + roLine.m_oFields[2] + "' is not a positive number");
        if (oKey.m_strMeaning.empty())
            return fnFail("key " + oKey.m_strName + " says nothing of what it names");
        _poSchema->m_oKeys.push_back(std::move(oKey));
    }
    return true;
}

// A table file that tables.tsv does not list is a table nobody would see: refused.
bool CSchemaReader::m_fn_bCheckFiles(const Vzs_SSchema& _roSchema)
{
    std::error_code oError;
    for (const auto& roEntry : std::filesystem::directory_iterator(m_strFolder, oError))
    {
        const std::string strFile = roEntry.path().filename().string();
        // The two lists are passed over because they describe no table of their own, as are files
        // with another extension.
        if (roEntry.path().extension() != VZS_TABLE_FILE_EXTENSION || strFile == VZS_TABLE_LIST || strFile == VZS_KEY_LIST)
            continue;
        const std::string strName = roEntry.path().stem().string();
        // Compared with the case of the file name, so a file whose name differs from its table
        // only in case is refused.
        if (_roSchema.FindTable(strName) == nullptr)
            return m_fn_bFail(strFile, 0, "no table of " + std::string(VZS_TABLE_LIST) + " is named " + strName);
    }
    return true;
}

// Every generated constant has a name of its own: a table's name, table_column, table_key.
bool CSchemaReader::m_fn_bCheckConstantNames(const Vzs_SSchema& _roSchema)
{
    // Joining with '_' can make one name in two ways: table A with column B_C and table A_B with
    // column C both give A_B_C. A column and a key of the same name in one table collide too.
    std::map<std::string, std::string> oNames; // constant name -> where it comes from
    const auto fnAdd = [&](const std::string& _strName, const std::string& _strFile, int _iLine) {
        const std::string strWhere = _strFile + ":" + std::to_string(_iLine);
        // emplace leaves an existing entry alone, so itName still points to the first place, which
        // the message names beside the current one.
        const auto [itName, bNew] = oNames.emplace(_strName, strWhere);
        return bNew || m_fn_bFail(_strFile, _iLine, "the constant " + _strName + " is also made at " + itName->second);
    };
    // Tables are entered first, then columns, then keys, so a clash is reported at the later kind.
    for (const Vzs_STable& roTable : _roSchema.m_oTables)
        if (!fnAdd(roTable.m_strName, VZS_TABLE_LIST, roTable.m_iLine))
            return false;
    for (const Vzs_STable& roTable : _roSchema.m_oTables)
        for (const Vzs_SColumn& roColumn : roTable.m_oColumns)
            if (!fnAdd(roTable.m_strName + "_" + roColumn.m_strName, roTable.m_strName + VZS_TABLE_FILE_EXTENSION, roColumn.m_iLine))
                return false;
    for (const Vzs_SKey& roKey : _roSchema.m_oKeys)
        if (!fnAdd(roKey.m_strTable + "_" + roKey.m_strName, VZS_KEY_LIST, roKey.m_iLine))
            return false;
    return true;
}

bool CSchemaReader::m_fn_bRead(Vzs_SSchema* _poSchema)
{
    if (!m_fn_bReadTables(_poSchema))
        return false;
    // The references stay valid because m_oTables neither grows nor moves while the columns are
    // filled in.
    for (Vzs_STable& roTable : _poSchema->m_oTables)
        if (!m_fn_bReadColumns(*_poSchema, &roTable))
            return false;
    // && stops at the first failure, so the error string keeps that message. The name check comes
    // last because it needs tables, columns and keys complete.
    return m_fn_bReadKeys(_poSchema) && m_fn_bCheckFiles(*_poSchema) && m_fn_bCheckConstantNames(*_poSchema);
}

} // namespace

const char* Vzs_fnTypeName(Vzs_EType _eType)
{
    // Without a default label a compiler can warn when a new enumerator has no case here.
    switch (_eType)
    {
    case Vzs_eType_Int: return "int";
    case Vzs_eType_Float: return "float";
    case Vzs_eType_String: return "string";
    case Vzs_eType_Bool: return "bool";
    case Vzs_eType_Int8: return "int8";
    case Vzs_eType_Int16: return "int16";
    case Vzs_eType_Double: return "double";
    case Vzs_eType_ListFloat: return "list_float";
    case Vzs_eType_ListInt: return "list_int";
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}

// Exact, case-sensitive search from the front. The pointer leads into m_oColumns and is valid only
// until that vector changes; null means no such column.
const Vzs_SColumn* Vzs_STable::FindColumn(std::string_view _oName) const
{
    for (const Vzs_SColumn& roColumn : m_oColumns)
        if (roColumn.m_strName == _oName)
            return &roColumn;
    return nullptr;
}

// Works on names alone, so it can be used as soon as the table list is read, before any columns
// are. The pointer is valid until m_oTables changes.
const Vzs_STable* Vzs_SSchema::FindTable(std::string_view _oName) const
{
    for (const Vzs_STable& roTable : m_oTables)
        if (roTable.m_strName == _oName)
            return &roTable;
    return nullptr;
}

bool Vzs_fnReadSchema(const std::string& _strFolder, Vzs_SSchema* _poSchema, std::string* _pstrError)
{
    // Filled apart from the caller's schema, which is replaced only after every step succeeded and
    // keeps its old content otherwise.
    Vzs_SSchema oSchema;
    CSchemaReader oReader(_strFolder, _pstrError);
    if (!oReader.m_fn_bRead(&oSchema))
        return false;
    *_poSchema = std::move(oSchema);
    return true;
}

// Follows the join from table to table. "A.fk.B.name" needs a table A whose column fk references
// B, and a column name in B. Only the first fault is reported. _pstrReason must not be null and is
// left alone on success.
bool Vzs_fnCheckJoin(const Vzs_SSchema& _roSchema, std::string_view _oJoin, std::string* _pstrReason)
{
    // Pairs of (table, column); a last table alone is a whole-table step.
    const std::vector<std::string_view> oTokens = Basic_fnSplit(_oJoin, '.');
    const Vzs_SColumn* poStep = nullptr; // the foreign key the join stepped through
    std::string strStep;
    // Even positions hold tables and odd ones columns, hence the step of two.
    for (std::size_t i = 0; i < oTokens.size(); i += 2)
    {
        const Vzs_STable* poTable = _roSchema.FindTable(oTokens[i]);
        if (poTable == nullptr)
        {
            *_pstrReason = "no table is named " + std::string(oTokens[i]);
            return false;
        }
        // Not tested for the first table, which nothing leads to. From the second on, the column
        // before it must reference exactly this table; an empty reference means it was an ordinary
        // column.
        if (poStep != nullptr && poStep->m_strReferences != poTable->m_strName)
        {
            *_pstrReason = poStep->m_strReferences.empty()
                               ? strStep + " is no foreign key: the join cannot step into " + poTable->m_strName
                               : strStep + " points into " + poStep->m_strReferences + ", not " + poTable->m_strName;
            return false;
        }
        // An odd number of names ends on a table, as in "A.fk.B", with no column left to look up.
        if (i + 1 >= oTokens.size())
            return true;
        // Whether this column is a foreign key matters only if another table follows, so the last
        // column of a join may be an ordinary one.
        poStep = poTable->FindColumn(oTokens[i + 1]);
        strStep = poTable->m_strName + "." + std::string(oTokens[i + 1]);
        if (poStep == nullptr)
        {
            *_pstrReason = "table " + poTable->m_strName + " has no column " + std::string(oTokens[i + 1]);
            return false;
        }
    }
    return true;
}
