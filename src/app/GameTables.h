// Reading the game's tables by key where a database may lack the table: a small database (the
// sample's) may end before it.
#pragma once

#include "database/Accessor.h"
#include "database/DatabaseData.h"

#include <string>

// Whether the database holds the table.
inline bool App_fnHasTable(const DBS_CDatabaseData* _poDatabase, int _iTable)
{
    return _poDatabase != nullptr && (_iTable >> 8) <= _poDatabase->GetNumOriginalTables() && _poDatabase->GetTable(_iTable) != nullptr;
}

// A text of the table by key; "" when the table, the row or the text is missing.
inline std::string App_fnTextByKey(DBS_CDatabaseData* _poDatabase, int _iTable, int _iColumn, int _iKey)
{
    if (!App_fnHasTable(_poDatabase, _iTable))
        return std::string();
    DBS_CAccessor oAccessor(_poDatabase, _iColumn);
    if (!oAccessor.IsKey(_iKey))
        return std::string();
    const char* szText = oAccessor.szGet(EROW_Key, _iKey);
    return szText != nullptr ? szText : "";
}

// An integer of the table by key; 0 when the table or the row is missing.
inline int App_fnIntByKey(DBS_CDatabaseData* _poDatabase, int _iTable, int _iColumn, int _iKey)
{
    if (!App_fnHasTable(_poDatabase, _iTable))
        return 0;
    DBS_CAccessor oAccessor(_poDatabase, _iColumn);
    return oAccessor.IsKey(_iKey) ? oAccessor.iGet(EROW_Key, _iKey) : 0;
}
