// Test support for the database engine: databases built from a short description, a text
// picture of a whole database to compare two of them, and file and folder helpers.
#pragma once

#include "database/Cell.h"
#include "database/Column.h"
#include "database/DatabaseData.h"
#include "database/TableData.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// Builds small databases for the tests and turns them into comparable text. A test describes its
// tables with STestTable and STestColumn, fnBuildDatabase creates them without rows, and rows are
// then added and filled by column position. fnDescribe walks tables, columns and rows in order, so
// two databases are equal for the tests when their texts are equal. The folder helpers move text
// forms between disk and a name-sorted map, which makes whole folders comparable with ==. RiderDb
// builds a fixed three-table database on top of this, whose helpers depend on the table and column
// order given in its fnBuild.
struct STestColumn
{
    const char* m_szName;
    EDATATYPE m_eType;
    // The column id; -1 for the column's position.
    int m_iId = -1;
};

// The id is the part that constants multiply by 256; the table's position comes from its place in
// the list passed to fnBuildDatabase.
struct STestTable
{
    const char* m_szName;
    int m_iTableId;
    std::vector<STestColumn> m_oColumns;
};

// Builds the tables of an empty database; column ids are the column positions unless given.
inline void fnBuildDatabase(DBS_CDatabaseData& _roDatabase, std::initializer_list<STestTable> _oTables)
{
    // Table ids may be sparse and in no order, so the largest is found before room for ids is
    // allocated: tables 12 and 55 need ids up to 55, though there are two tables.
    int iLargestId = 0;
    for (const STestTable& roTable : _oTables)
        iLargestId = std::max(iLargestId, roTable.m_iTableId);
    _roDatabase.AllocTableIds(iLargestId);
    _roDatabase.AllocTables(static_cast<int>(_oTables.size()));
    int i = 0;
    for (const STestTable& roDesc : _oTables)
    {
        DBS_CTableData* poTable = _roDatabase.GetTableData(i);
        poTable->SetName(roDesc.m_szName);
        _roDatabase.SetTableId(i, roDesc.m_iTableId);
        const int iNumColumns = static_cast<int>(roDesc.m_oColumns.size());
        // The test is >= 0, not > 0, because 0 is a valid explicit id; -1 falls back to the
        // position.
        auto fnId = [&](int _iColumn) {
            return roDesc.m_oColumns[_iColumn].m_iId >= 0 ? roDesc.m_oColumns[_iColumn].m_iId : _iColumn;
        };
        // Id slots run from 0 to the largest id, hence the + 1. In RiderDb the riders have six
        // columns but ids up to 19, which gives 20 slots.
        int iNumIds = 0;
        for (int c = 0; c < iNumColumns; ++c)
            iNumIds = std::max(iNumIds, fnId(c) + 1);
        poTable->AllocColumns(iNumColumns);
        poTable->AllocColumnIds(iNumIds);
        for (int c = 0; c < iNumColumns; ++c)
        {
            poTable->SetColumnName(c, roDesc.m_oColumns[c].m_szName);
            poTable->SetColumnDataType(c, roDesc.m_oColumns[c].m_eType);
            poTable->SetColumnId(c, fnId(c));
        }
        // Comes after the columns are named, typed and given ids, and before a caller adds the
        // first row.
        poTable->BuildKeyMap();
        ++i;
    }
}

// One of every column type after the key.
inline STestTable fnAllTypesTable(const char* _szName = "DYN_all", int _iTableId = 1)
{
    // fnFillAllTypesRow addresses these columns by position, so the order here and the numbers
    // there must change together.
    return {_szName,
            _iTableId,
            {{"IDall", EDATATYPE_Int},
             {"gene_i_int", EDATATYPE_Int},
             {"gene_f_float", EDATATYPE_Float},
             {"gene_sz_text", EDATATYPE_String},
             {"gene_b_flag", EDATATYPE_Bool},
             {"gene_i_small", EDATATYPE_Int8},
             {"gene_i_medium", EDATATYPE_Int16},
             {"gene_f_double", EDATATYPE_Double},
             {"gene_lf_floats", EDATATYPE_ListFloat},
             {"gene_li_ints", EDATATYPE_ListInt}}};
}

// Fills row _iRow of a table built by fnAllTypesTable with values derived from _iSeed.
inline void fnFillAllTypesRow(DBS_CTableData& _roTable, int _iRow, int _iSeed)
{
    // Column 0 is skipped: the key was set when the row was added.
    _roTable.GetColumn(1)->iSet(_iRow, _iSeed * 1000 - 7);
    // Steps of a quarter are exact in a float, so no rounding enters for small seeds.
    _roTable.GetColumn(2)->fSet(_iRow, _iSeed * 0.25f - 3.5f);
    // Seeds divisible by 3 give the empty text. The others carry byte 0xE9, which is not ASCII, so
    // text conversion is exercised. The temporary string lives until szSet returns.
    _roTable.GetColumn(3)->szSet(_iRow, (_iSeed % 3 == 0) ? "" : ("text " + std::to_string(_iSeed) + " \xe9t\xe9").c_str());
    _roTable.GetColumn(4)->iSet(_iRow, _iSeed % 2);
    _roTable.GetColumn(5)->iSet(_iRow, -_iSeed);
    _roTable.GetColumn(6)->iSet(_iRow, _iSeed * 300);
    // The + 3 keeps the divisor from being zero for seeds from 0 up. Most results, such as 1/3,
    // have no exact binary form and test full double precision.
    _roTable.GetColumn(7)->dSet(_iRow, 1.0 / (_iSeed + 3));
    // The size is set before the elements are written. Seed 4 gives the empty list here and four
    // integers (4, 3, 2, 1) in column 9; seed 5 gives (0) and the empty list.
    _roTable.GetColumn(8)->SetListSize(_iRow, _iSeed % 4);
    for (int i = 0; i < _iSeed % 4; ++i)
        _roTable.GetColumn(8)->fListSet(_iRow, i, i * 1.5f);
    _roTable.GetColumn(9)->SetListSize(_iRow, _iSeed % 5);
    for (int i = 0; i < _iSeed % 5; ++i)
        _roTable.GetColumn(9)->iListSet(_iRow, i, _iSeed - i);
}

// A text picture of a database: tables with name, id and row count, columns with name, id
// and type, and every cell (floats exactly, in hexadecimal).
inline std::string fnDescribe(DBS_CDatabase& _roDatabase)
{
    // This counts the id range, not the tables: a copy that lost an unused upper id would differ
    // here.
    std::string strText = "original tables " + std::to_string(_roDatabase.GetNumOriginalTables()) + "\n";
    DBS_CCell oCell;
    char acNumber[64];
    for (int t = 0; t < _roDatabase.GetNumTables(); ++t)
    {
        DBS_CTable* poTable = _roDatabase.GetTableByIndex(t);
        // The last number is the column id range, which can exceed the number of columns.
        strText += "table " + std::string(poTable->GetName()) + " id " + std::to_string(poTable->GetTableId()) +
                   " rows " + std::to_string(poTable->GetNumRows()) + " ids " +
                   std::to_string(poTable->GetNumOriginalColumns()) + "\n";
        for (int c = 0; c < poTable->GetNumColumns(); ++c)
            strText += "  column " + std::string(poTable->GetColumnName(c)) + " id " +
                       std::to_string(poTable->GetColumnId(c)) + " type " +
                       std::to_string(poTable->GetColumnDataType(c)) + "\n";
        for (int r = 0; r < poTable->GetNumRows(); ++r)
        {
            strText += "  ";
            for (int c = 0; c < poTable->GetNumColumns(); ++c)
            {
                // The column comes first, then the row. One cell object is reused for the whole
                // walk.
                poTable->GetCell(c, r, oCell);
                switch (poTable->GetColumnDataType(c))
                {
                case EDATATYPE_Float:
                case EDATATYPE_Double:
                    // Hexadecimal output loses no bit and shows -0 apart from 0, which a
                    // comparison with == would not. A float widens to double without change.
                    std::snprintf(acNumber, sizeof(acNumber), "%a", oCell.dGet());
                    strText += acNumber;
                    break;
                // The quotes keep an empty text visible.
                case EDATATYPE_String: strText += "'" + std::string(oCell.szGet()) + "'"; break;
                case EDATATYPE_ListFloat:
                case EDATATYPE_ListInt:
                    strText += "(";
                    for (int i = 0; i < oCell.GetListSize(); ++i)
                    {
                        if (poTable->GetColumnDataType(c) == EDATATYPE_ListFloat)
                            std::snprintf(acNumber, sizeof(acNumber), "%a,", oCell.fListGet(i));
                        else
                            std::snprintf(acNumber, sizeof(acNumber), "%d,", oCell.iListGet(i));
                        strText += acNumber;
                    }
                    strText += ")";
                    break;
                // Takes the integer and bool types, read as int.
                default: strText += std::to_string(oCell.iGet()); break;
                }
                strText += " | ";
            }
            strText += "\n";
        }
    }
    return strText;
}

inline std::vector<std::uint8_t> fnReadFileBytes(const std::string& _strName)
{
    // Stream buffer iterators read raw bytes and skip no white space. A file that cannot be opened
    // gives an empty vector, the same as an empty file.
    std::ifstream oFile(_strName, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

inline void fnWriteFileBytes(const std::string& _strName, const std::vector<std::uint8_t>& _oBytes)
{
    std::ofstream oFile(_strName, std::ios::binary | std::ios::trunc);
    oFile.write(reinterpret_cast<const char*>(_oBytes.data()), static_cast<std::streamsize>(_oBytes.size()));
}

// The files of a folder (no sub-folders), by name: the text form of databases and schemas.
using CFolder = std::map<std::string, std::string>;

inline void fnWriteFolder(const std::string& _strFolder, const CFolder& _oFiles)
{
    // An existing folder is kept along with files that _oFiles does not name, so tests that reuse
    // a folder name remove it first.
    std::filesystem::create_directories(_strFolder);
    for (const auto& [strName, strText] : _oFiles)
        fnWriteFileBytes(_strFolder + "/" + strName, std::vector<std::uint8_t>(strText.begin(), strText.end()));
}

inline CFolder fnReadFolder(const std::string& _strFolder)
{
    CFolder oFiles;
    // Throws when the folder does not exist. The listing order does not matter, as the map sorts
    // by name.
    for (const auto& roEntry : std::filesystem::directory_iterator(_strFolder))
    {
        const std::vector<std::uint8_t> oBytes = fnReadFileBytes(roEntry.path().string());
        oFiles[roEntry.path().filename().string()] = std::string(oBytes.begin(), oBytes.end());
    }
    return oFiles;
}

// Riders, their teams and their states, with the tables' ids and column ids of the game's
// schema: a column's id differs from its position, as in the game's files.
namespace RiderDb {

// Table id * 256 + column id, with 255 in the column part for the table as a whole. The column
// part is the id, not the position: CYCLIST_TEAM is 12 * 256 + 4 = 3076, while that column sits at
// position 2.
constexpr int CYCLIST = 12 * 256 + 255;
constexpr int CYCLIST_ID = 12 * 256 + 0;
constexpr int CYCLIST_NAME = 12 * 256 + 1;
constexpr int CYCLIST_TEAM = 12 * 256 + 4;
constexpr int CYCLIST_POTENTIAL = 12 * 256 + 9;
constexpr int CYCLIST_TOTAL = 12 * 256 + 10;
constexpr int CYCLIST_STATE = 12 * 256 + 19;
constexpr int TEAM = 55 * 256 + 255;
constexpr int TEAM_ID = 55 * 256 + 0;
constexpr int TEAM_NAME = 55 * 256 + 1;
constexpr int TEAM_BUDGET = 55 * 256 + 2;
constexpr int TEAM_LEADERS = 55 * 256 + 3;
constexpr int STATE = 105 * 256 + 255;
constexpr int STATE_ID = 105 * 256 + 0;
constexpr int STATE_CANRACE = 105 * 256 + 1;

// The three tables, empty but for the states 1 (none), 2 (injured), 3 (fit, may race) and
// 5 (retired).
inline void fnBuild(DBS_CDatabaseData& _roDatabase)
{
    fnBuildDatabase(_roDatabase,
                    {{"DYN_cyclist",
                      12,
                      {{"IDcyclist", EDATATYPE_Int, 0},
                       {"gene_sz_lastname", EDATATYPE_String, 1},
                       {"fkIDteam", EDATATYPE_Int, 4},
                       {"gene_i_potential", EDATATYPE_Int, 9},
                       {"gene_f_total", EDATATYPE_Float, 10},
                       {"fkIDcyclist_state", EDATATYPE_Int, 19}}},
                     {"DYN_team",
                      55,
                      {{"IDteam", EDATATYPE_Int},
                       {"gene_sz_name", EDATATYPE_String},
                       {"gene_f_budget", EDATATYPE_Float},
                       {"gene_li_leaders", EDATATYPE_ListInt}}},
                     {"STA_cyclist_state", 105, {{"IDcyclist_state", EDATATYPE_Int}, {"gene_b_canrace", EDATATYPE_Bool}}}});
    DBS_CTableData* poStates = _roDatabase.GetTableData(2);
    // The key is passed to AddRow, which returns the index to write to: key 5 lands at index 3,
    // since there is no state 4. State 3 alone gets a 1.
    for (int iState : {1, 2, 3, 5})
        poStates->GetColumn(1)->iSet(poStates->AddRow(EROW_Index, iState), iState == 3);
}

// Positions follow the order in fnBuild; reordering the tables there breaks both accessors.
inline DBS_CTableData* fnRiders(DBS_CDatabaseData& _roDatabase) { return _roDatabase.GetTableData(0); }
inline DBS_CTableData* fnTeams(DBS_CDatabaseData& _roDatabase) { return _roDatabase.GetTableData(1); }

// A team; its key.
inline int fnAddTeam(DBS_CDatabaseData& _roDatabase, const char* _szName, float _fBudget = 0.0f)
{
    DBS_CTableData* poTeams = fnTeams(_roDatabase);
    const int iRow = poTeams->AddRow(EROW_Index);
    poTeams->GetColumn(1)->szSet(iRow, _szName);
    poTeams->GetColumn(2)->fSet(iRow, _fBudget);
    // The key, not the row index, is what fnAddRider expects as its team.
    return poTeams->GetKeyFromIndex(iRow);
}

// A rider; his key.
inline int fnAddRider(DBS_CDatabaseData& _roDatabase, const char* _szName, int _iTeam, int _iPotential = 0,
                      float _fTotal = 0.0f, int _iState = 3)
{
    DBS_CTableData* poRiders = fnRiders(_roDatabase);
    const int iRow = poRiders->AddRow(EROW_Index);
    poRiders->GetColumn(1)->szSet(iRow, _szName);
    // A team's key as returned by fnAddTeam, stored without a check that the team exists; 0 means
    // none.
    poRiders->GetColumn(2)->iSet(iRow, _iTeam);
    poRiders->GetColumn(3)->iSet(iRow, _iPotential);
    poRiders->GetColumn(4)->fSet(iRow, _fTotal);
    // The default state, 3, is the one that may race.
    poRiders->GetColumn(5)->iSet(iRow, _iState);
    return poRiders->GetKeyFromIndex(iRow);
}

} // namespace RiderDb
