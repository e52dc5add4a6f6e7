// The race client's reads of the client database by key.
#include "raceclient/race/ClientData.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"

namespace {

// The accessor of a column at a key that a row holds; null otherwise (a missing key reported).
DBS_CAccessor* fnJoinAtKey(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iKey)
{
    // The column is checked before the join, so a null database or an absent table ends here
    // without a report.
    if (!IRC2_fnHasColumn(_poDatabase, _iColumn))
        return nullptr;
    DBS_CAccessor* poAccessor = _poDatabase->Join(_iColumn);
    if (!poAccessor)
        return nullptr;
    // Only a key that no row holds is reported, since the table itself exists. Callers may read by
    // key without a further check once they get an accessor.
    if (!poAccessor->IsKey(_iKey))
    {
        VZ_REPORT("IsKey(iKey)", Basic_fnFormat("no row of key %d for column %d", _iKey, _iColumn));
        return nullptr;
    }
    return poAccessor;
}

} // namespace

DBS_CDatabaseData* IRC2_fnGetClientDatabase()
{
    return RegFire0(fn_poEvent_GetClientDatabase());
}

bool IRC2_fnHasColumn(DBS_CDatabaseData* _poDatabase, int _iColumn)
{
    // A null database counts as one without the column, so callers need no null test of their own.
    return _poDatabase && _poDatabase->IsValidId(_iColumn);
}

int IRC2_fnGetIntByKey(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iKey)
{
    DBS_CAccessor* poAccessor = fnJoinAtKey(_poDatabase, _iColumn, _iKey);
    // A stored 0 and a missing row look the same to the caller.
    return poAccessor ? poAccessor->iGet(EROW_Key, _iKey) : 0;
}

int IRC2_fnGetFirstRowInt(DBS_CDatabaseData* _poDatabase, int _iColumn)
{
    if (!IRC2_fnHasColumn(_poDatabase, _iColumn))
        return 0;
    DBS_CAccessor* poAccessor = _poDatabase->Join(_iColumn);
    // The row is addressed by its index and not by a key, so the first row is read whatever its
    // key is; an empty table gives 0.
    return poAccessor && poAccessor->GetNumRows() > 0 ? poAccessor->iGet(EROW_Index, 0) : 0;
}

float IRC2_fnGetFloatByKey(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iKey)
{
    DBS_CAccessor* poAccessor = fnJoinAtKey(_poDatabase, _iColumn, _iKey);
    return poAccessor ? poAccessor->fGet(EROW_Key, _iKey) : 0.0f;
}

std::string IRC2_fnGetStringByKey(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iKey)
{
    DBS_CAccessor* poAccessor = fnJoinAtKey(_poDatabase, _iColumn, _iKey);
    const char* szValue = poAccessor ? poAccessor->szGet(EROW_Key, _iKey) : nullptr;
    // A null text becomes an empty string, because a std::string must not be built from a null
    // pointer. The result is the caller's own copy.
    return szValue ? szValue : "";
}
