// The joins of a database (DBS_CDatabase::Join, FindKey, GetNumRows of a description): declared
// with the database, built on accessors, which sit above it. The database holds its shared join
// but never makes, uses or frees an accessor itself.
#include "database/Accessor.h"
#include "database/Database.h"

namespace {

void fnFreeJoin(DBS_CAccessor* _poJoin) { delete _poJoin; }

// The shared join of the database, made on first use.
DBS_CAccessor& fnSharedJoin(std::unique_ptr<DBS_CAccessor, void (*)(DBS_CAccessor*)>& _rpoJoin, DBS_CDatabase* _poDatabase)
{
    if (_rpoJoin == nullptr)
        _rpoJoin = {new DBS_CAccessor(_poDatabase), fnFreeJoin};
    return *_rpoJoin;
}

} // namespace

DBS_CAccessor* DBS_CDatabase::Join(int _iC1, int _iC2, int _iC3, int _iC4, int _iC5, int _iC6, int _iC7, int _iC8)
{
    DBS_CAccessor& roJoin = fnSharedJoin(m_poJoin, this);
    roJoin.Join(_iC1, _iC2, _iC3, _iC4, _iC5, _iC6, _iC7, _iC8);
    return &roJoin;
}

DBS_CAccessor* DBS_CDatabase::Join(const char* _szDesc)
{
    DBS_CAccessor& roJoin = fnSharedJoin(m_poJoin, this);
    roJoin.Join(_szDesc);
    return &roJoin;
}

int DBS_CDatabase::FindKey(const char* _szDesc, const char* _szValue, EROW _eReturnType)
{
    DBS_CAccessor oJoin(this, _szDesc);
    return oJoin.szFind(_eReturnType, _szValue, 0);
}

int DBS_CDatabase::GetNumRows(const char* _szDesc)
{
    DBS_CAccessor oJoin(this, _szDesc);
    return oJoin.GetNumRows();
}
