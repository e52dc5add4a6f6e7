// The registry's lookups over the generated tables, and the check of a database against them.
#include "gamedata/Registry.h"

#include "database/Database.h"
#include "database/Table.h"

#include <set>

namespace {

// Answers lookups of tables and columns in the schema, by name or by number, and compares a
// database with that schema. The lookups scan the tables in order and give null when nothing
// matches. The check appends a readable line for each mismatch and carries on, so a single call
// reports as much as it can. It goes from the database to the schema first and, when completeness
// is asked for, back from the schema to what was not seen.
const char* fnTypeName(std::int32_t _eType)
{
    switch (_eType)
    {
    case EDATATYPE_Int: return "int";
    case EDATATYPE_Float: return "float";
    case EDATATYPE_String: return "string";
    case EDATATYPE_Bool: return "bool";
    case EDATATYPE_Int8: return "int8";
    case EDATATYPE_Int16: return "int16";
    case EDATATYPE_Double: return "double";
    case EDATATYPE_ListFloat: return "list_float";
    case EDATATYPE_ListInt: return "list_int";
    default: return "untyped";
    }
}

} // namespace

// The loop binds by reference because the address of the entry itself is returned; a copy would be
// gone on return.
const GD_STableInfo* GD_Registry::FindTable(std::string_view _oName)
{
    for (const GD_STableInfo& roTable : GD_fnSchemaTables())
        if (_oName == roTable.m_szName)
            return &roTable;
    return nullptr;
}

const GD_STableInfo* GD_Registry::GetTable(std::int32_t _iTableId)
{
    for (const GD_STableInfo& roTable : GD_fnSchemaTables())
        if (roTable.m_iId == _iTableId)
            return &roTable;
    return nullptr;
}

const GD_SColumnInfo* GD_Registry::FindColumn(const GD_STableInfo& _roTable, std::string_view _oName)
{
    for (int i = 0; i < _roTable.m_iNumColumns; ++i)
        if (_oName == _roTable.m_poColumns[i].m_szName)
            return &_roTable.m_poColumns[i];
    return nullptr;
}

// A column constant packs the table id above the low eight bits and the column's index within
// them: 0x0305 is column 5 of table 3, and gives null if that table has five columns or fewer.
const GD_SColumnInfo* GD_Registry::GetColumn(std::int32_t _iConstant)
{
    const GD_STableInfo* poTable = GetTable(_iConstant >> 8);
    const int iColumnId = _iConstant & 0xFF;
    // The mask keeps the index from being negative, so only the upper bound needs testing.
    return poTable != nullptr && iColumnId < poTable->m_iNumColumns ? &poTable->m_poColumns[iColumnId] : nullptr;
}

bool GD_Registry::CheckDatabase(DBS_CDatabase& _roDatabase, GD_ECheck _eCheck, std::vector<std::string>* _poProblems)
{
    // The caller's list may already hold entries; the result depends only on those added from here
    // on.
    const std::size_t uiBefore = _poProblems->size();
    std::set<std::int32_t> oTablesSeen;
    for (int t = 0; t < _roDatabase.GetNumTables(); ++t)
    {
        DBS_CTable& roTable = *_roDatabase.GetTableByIndex(t);
        const std::string strTable = std::string("table ") + roTable.GetName() + ": ";
        const GD_STableInfo* poInfo = GetTable(roTable.GetTableId());
        // Id and name must both agree. The string_view makes this a comparison of characters, not
        // of pointers.
        if (poInfo == nullptr || std::string_view(poInfo->m_szName) != roTable.GetName())
        {
            _poProblems->push_back(strTable + "id " + std::to_string(roTable.GetTableId()) + " is " +
                                   (poInfo != nullptr ? std::string("the id of ") + poInfo->m_szName : "no table id of the schema"));
            // The columns are not compared, and the table is not marked as seen, so a complete
            // check can also report the schema's table of that id as missing.
            continue;
        }
        oTablesSeen.insert(poInfo->m_iId);
        std::set<std::int32_t> oColumnsSeen;
        for (int c = 0; c < roTable.GetNumColumns(); ++c)
        {
            const std::int32_t iId = roTable.GetColumnId(c);
            const std::string strColumn = strTable + "column " + std::to_string(iId) + " " + roTable.GetColumnName(c);
            // The id comes from the database and serves as an index into the schema's columns,
            // hence both bounds.
            const GD_SColumnInfo* poColumn = iId >= 0 && iId < poInfo->m_iNumColumns ? &poInfo->m_poColumns[iId] : nullptr;
            if (poColumn == nullptr || std::string_view(poColumn->m_szName) != roTable.GetColumnName(c))
            {
                _poProblems->push_back(strColumn + " is " + (poColumn != nullptr ? std::string("named ") + poColumn->m_szName + " in the schema"
                                                                                  : std::string("no column of the schema")));
                continue;
            }
            // Marked before the type is compared, so a column of the wrong type is not reported as
            // missing as well.
            oColumnsSeen.insert(iId);
            if (roTable.GetColumnDataType(c) != poColumn->m_eType)
                _poProblems->push_back(strColumn + " is " + fnTypeName(roTable.GetColumnDataType(c)) + ", expected " + fnTypeName(poColumn->m_eType));
        }
        if (_eCheck == GD_eCheck_Complete)
            for (int c = 0; c < poInfo->m_iNumColumns; ++c)
                if (oColumnsSeen.count(c) == 0)
                    _poProblems->push_back(strTable + "column " + std::to_string(c) + " " + poInfo->m_poColumns[c].m_szName + " is missing");
    }
    // Tables absent from the database never enter the loop above, so they are looked for from the
    // schema's side.
    if (_eCheck == GD_eCheck_Complete)
        for (const GD_STableInfo& roTable : GD_fnSchemaTables())
            if (oTablesSeen.count(roTable.m_iId) == 0)
                _poProblems->push_back(std::string("table ") + roTable.m_szName + " is missing");
    return _poProblems->size() == uiBefore;
}
