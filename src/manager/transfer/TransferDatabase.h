// The transfer rules' reads and writes of single cells of the game database (the answer of
// GetDatabase, asked anew at every access). Without a database a read gives the empty value
// and a write changes nothing, after a report.
#pragma once

#include "core/basic/Assert.h"
#include "database/Accessor.h"
#include "rules/ServiceSupport.h"

#include <string>

inline DBS_CDatabaseData* GM2_fnTransferDatabase()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    VZ_ASSERT(poDatabase != nullptr, "no game database for the transfer market");
    return poDatabase;
}

inline int GM2_fnTransferGetInt(int _iColumn, int _iKey)
{
    return DBS_CAccessor(GM2_fnTransferDatabase(), _iColumn).iGet(EROW_Key, _iKey);
}

inline float GM2_fnTransferGetFloat(int _iColumn, int _iKey)
{
    return DBS_CAccessor(GM2_fnTransferDatabase(), _iColumn).fGet(EROW_Key, _iKey);
}

inline std::string GM2_fnTransferGetText(int _iColumn, int _iKey)
{
    const char* szText = DBS_CAccessor(GM2_fnTransferDatabase(), _iColumn).szGet(EROW_Key, _iKey);
    return szText != nullptr ? szText : "";
}

inline void GM2_fnTransferSetInt(int _iColumn, int _iKey, int _iValue)
{
    DBS_CAccessor(GM2_fnTransferDatabase(), _iColumn).iSet(EROW_Key, _iKey, _iValue);
}

inline void GM2_fnTransferSetFloat(int _iColumn, int _iKey, float _fValue)
{
    DBS_CAccessor(GM2_fnTransferDatabase(), _iColumn).fSet(EROW_Key, _iKey, _fValue);
}
