// The classification tables' rows by owner: one index per table.
#include "rules/ClassificationOwnerIndex.h"

#include "database/Accessor.h"
#include "database/Database.h"
#include "gamedata/Schema.h"

#include <unordered_map>

namespace {

struct SOwnerIndex
{
    std::unordered_map<int, std::vector<int>> m_mapaiKeys;
    const DBS_CDatabase* m_poDatabase = nullptr;
    int m_iRows = -1; // -1: to build
    int m_iFirstKey = 0;
    int m_iLastKey = 0;
};

// The stage table's index, then the race table's.
SOwnerIndex g_aoIndex[2];

int fnKeyColumn(bool _bRace)
{
    return _bRace ? DYN_classification_race_vab5_ID : DYN_classification_stage_vab5_ID;
}

int fnOwnerColumn(bool _bRace)
{
    return _bRace ? DYN_classification_race_vab5_fkIDrace : DYN_classification_stage_vab5_fkIDstage;
}

// Whether the index still describes the table as a whole.
bool fnMatches(const SOwnerIndex& _roIndex, DBS_CDatabase* _poDatabase, DBS_CAccessor& _roKey)
{
    const int iRows = _roKey.GetNumRows();
    return _roIndex.m_iRows >= 0 && _roIndex.m_poDatabase == _poDatabase && _roIndex.m_iRows == iRows &&
           (iRows == 0 ||
            (_roIndex.m_iFirstKey == _roKey.iGet(EROW_Index, 0) && _roIndex.m_iLastKey == _roKey.iGet(EROW_Index, iRows - 1)));
}

void fnBuild(SOwnerIndex& _roIndex, DBS_CDatabase* _poDatabase, bool _bRace)
{
    DBS_CAccessor oKey(_poDatabase, fnKeyColumn(_bRace));
    DBS_CAccessor oOwner(_poDatabase, fnOwnerColumn(_bRace));
    _roIndex.m_mapaiKeys.clear();
    _roIndex.m_poDatabase = _poDatabase;
    _roIndex.m_iRows = oKey.GetNumRows();
    _roIndex.m_iFirstKey = _roIndex.m_iRows > 0 ? oKey.iGet(EROW_Index, 0) : 0;
    _roIndex.m_iLastKey = _roIndex.m_iRows > 0 ? oKey.iGet(EROW_Index, _roIndex.m_iRows - 1) : 0;
    for (int i = 0; i < _roIndex.m_iRows; ++i)
        _roIndex.m_mapaiKeys[oOwner.iGet(EROW_Index, i)].push_back(oKey.iGet(EROW_Index, i));
}

} // namespace

const std::vector<int>& GM2_CClassificationOwnerIndex::s_fn_raiGetKeys(DBS_CDatabase* _poDatabase, bool _bRace, int _iOwner)
{
    static const std::vector<int> s_aiNone;
    SOwnerIndex& roIndex = g_aoIndex[_bRace ? 1 : 0];
    DBS_CAccessor oKey(_poDatabase, fnKeyColumn(_bRace));
    DBS_CAccessor oOwner(_poDatabase, fnOwnerColumn(_bRace));
    for (int iAttempt = 0; iAttempt < 2; ++iAttempt)
    {
        if (!fnMatches(roIndex, _poDatabase, oKey))
            fnBuild(roIndex, _poDatabase, _bRace);
        const auto it = roIndex.m_mapaiKeys.find(_iOwner);
        if (it == roIndex.m_mapaiKeys.end())
            return s_aiNone;
        // Owners are written once, when a row is made: the first and last of the owner's keys
        // stand for the others.
        const int iFirst = it->second.front();
        const int iLast = it->second.back();
        if (oKey.IsKey(iFirst) && oOwner.iGet(EROW_Key, iFirst) == _iOwner && oKey.IsKey(iLast) &&
            oOwner.iGet(EROW_Key, iLast) == _iOwner)
            return it->second;
        // A row changed owner behind the index: it is built again.
        roIndex.m_iRows = -1;
    }
    return s_aiNone;
}

void GM2_CClassificationOwnerIndex::s_fn_vNoteAdded(DBS_CDatabase* _poDatabase, bool _bRace, int _iOwner, int _iKey)
{
    SOwnerIndex& roIndex = g_aoIndex[_bRace ? 1 : 0];
    DBS_CAccessor oKey(_poDatabase, fnKeyColumn(_bRace));
    const int iRows = oKey.GetNumRows();
    // Current before the row: as many rows but this one, this one last.
    if (roIndex.m_iRows < 0 || roIndex.m_poDatabase != _poDatabase || roIndex.m_iRows != iRows - 1 || iRows < 1 ||
        oKey.iGet(EROW_Index, iRows - 1) != _iKey || (roIndex.m_iRows > 0 && oKey.iGet(EROW_Index, 0) != roIndex.m_iFirstKey))
    {
        roIndex.m_iRows = -1;
        return;
    }
    roIndex.m_mapaiKeys[_iOwner].push_back(_iKey);
    roIndex.m_iRows = iRows;
    roIndex.m_iFirstKey = oKey.iGet(EROW_Index, 0);
    roIndex.m_iLastKey = _iKey;
}

void GM2_CClassificationOwnerIndex::s_fn_vInvalidate(bool _bRace)
{
    g_aoIndex[_bRace ? 1 : 0].m_iRows = -1;
}
