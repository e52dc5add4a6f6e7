// Test support for the roster rules: the rosters fixture under a game manager, which answers
// the roster, invitation, date and team signals, and small readers of what the rules wrote.
#pragma once

#include "../ManagerTestSupport.h"

#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/Roster.h"
#include "manager/modes/GameManagerFactory.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

// A date of the fixture's year (2007) at noon, as the turns hand it over.
inline SystemTime fnDate(int _iMonth, int _iDay, int _iYear = 2007)
{
    SystemTime oDate;
    oDate.m_fn_vSetTime(SystemTime::s_fn_iMakeTime(_iYear, _iMonth, _iDay));
    return oDate;
}

inline std::vector<int> fnRiders(const GM2_CRoster& _roRoster)
{
    return std::vector<int>(_roRoster.m_aiCyclists, _roRoster.m_aiCyclists + _roRoster.m_fn_iGetNumCyclists());
}

inline GM2_CRoster fnRoster(std::initializer_list<int> _aiRiders)
{
    GM2_CRoster oRoster;
    for (int iRider : _aiRiders)
        oRoster.m_fn_vAddCyclist(iRider);
    return oRoster;
}

// The sorted copy, for the comparisons where the order does not matter.
inline std::vector<int> fnSorted(std::vector<int> _aiValues)
{
    std::sort(_aiValues.begin(), _aiValues.end());
    return _aiValues;
}

class CRosterFixture : public ::testing::Test
{
protected:
    explicit CRosterFixture(int _iMode = 1) : m_poManager(GM2_fnNewGameManager(_iMode, m_poDatabase.get())) {}
    void TearDown() override { CRandom_fnClearRunSeed(); }

    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iKey); }
    float m_fn_fGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).fGet(EROW_Key, _iKey); }
    void m_fn_vSet(int _iColumn, int _iKey, int _iValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).iSet(EROW_Key, _iKey, _iValue);
    }
    void m_fn_vSetList(int _iColumn, int _iKey, std::initializer_list<int> _aiValues)
    {
        DBS_CAccessor oList(m_poDatabase.get(), _iColumn);
        oList.SetListSize(EROW_Key, _iKey, static_cast<int>(_aiValues.size()));
        int i = 0;
        for (int iValue : _aiValues)
            oList.iListSet(EROW_Key, _iKey, i++, iValue);
    }
    std::vector<int> m_fn_aiRoster(int _iRace, int _iTeam) { return fnRiders(RegFire2(GetRoster(), _iRace, _iTeam)); }
    void m_fn_vSetRoster(int _iRace, int _iTeam, std::initializer_list<int> _aiRiders)
    {
        RegFire3(SetRoster(), _iRace, _iTeam, fnRoster(_aiRiders));
    }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("rosters");
    std::unique_ptr<GM2_CGameManager_Abstract> m_poManager;
};
