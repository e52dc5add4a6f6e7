// Test support for the leader rules: riders added to a fixture with the characteristics a
// test ranks them by, and a generator whose draws the test scripts.
#pragma once

#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <utility>
#include <vector>

// A rider's characteristic and its value.
using TCarac = std::pair<GM2_ECarac, float>;

// Adds a rider (the first free key) to the team, with his country, total characteristic and
// the characteristics given (every other one 0); answers his key.
inline int fnAddRider(DBS_CDatabaseData* _poDatabase, int _iTeam, int _iCountry, float _fTotal,
                      const std::vector<TCarac>& _aoCaracs)
{
    const int iCyclist = DBS_CAccessor(_poDatabase, DYN_cyclist_IDcyclist).AddRow(EROW_Key, 0);
    DBS_CAccessor(_poDatabase, DYN_cyclist_fkIDteam).iSet(EROW_Key, iCyclist, _iTeam);
    DBS_CAccessor(_poDatabase, DYN_cyclist_fkIDcountry).iSet(EROW_Key, iCyclist, _iCountry);
    DBS_CAccessor(_poDatabase, DYN_cyclist_gene_f_total_carac).fSet(EROW_Key, iCyclist, _fTotal);
    for (const TCarac& roCarac : _aoCaracs)
        DBS_CAccessor(_poDatabase, GM2_fnGetCaracColumn(roCarac.first)).fSet(EROW_Key, iCyclist, roCarac.second);
    return iCyclist;
}

// Every characteristic of the ranking scores at one value.
inline std::vector<TCarac> fnAllCaracs(float _fValue)
{
    std::vector<TCarac> aoCaracs;
    for (GM2_ECarac eCarac : {eCarac_Mountain, eCarac_Hill, eCarac_Recuperation, eCarac_Endurance, eCarac_Resistance,
                              eCarac_Plain, eCarac_Sprint, eCarac_TimeTrial, eCarac_Cobble, eCarac_Baroudeur})
        aoCaracs.emplace_back(eCarac, _fValue);
    return aoCaracs;
}

// Draws what the test scripted, in order: unit floats for the float draws (a range draw is
// scaled from it), integers for the range draws. Running out of script fails the test.
class CScriptedRandom : public CRandom
{
public:
    explicit CScriptedRandom(const std::vector<float>& _afUnits, const std::vector<int>& _aiInts = {})
        : m_afUnits(_afUnits.begin(), _afUnits.end()), m_aiInts(_aiInts.begin(), _aiInts.end())
    {
    }

    float m_fn_fGetFloat() override
    {
        ++m_iNumDraws;
        if (m_afUnits.empty())
        {
            ADD_FAILURE() << "a float draw that the test did not script";
            return 0.0f;
        }
        const float fUnit = m_afUnits.front();
        m_afUnits.pop_front();
        return fUnit;
    }
    float m_fn_fGetFloatRange(float _fA, float _fB) override { return _fA + m_fn_fGetFloat() * (_fB - _fA); }
    int m_fn_iGetIntRange(int _iMin, int _iMax) override
    {
        ++m_iNumDraws;
        if (m_aiInts.empty())
        {
            ADD_FAILURE() << "an integer draw in " << _iMin << ".." << _iMax << " that the test did not script";
            return _iMin;
        }
        const int iValue = m_aiInts.front();
        m_aiInts.pop_front();
        EXPECT_TRUE(iValue >= _iMin && iValue <= _iMax) << iValue << " outside " << _iMin << ".." << _iMax;
        return iValue;
    }

    int m_iNumDraws = 0;

private:
    std::deque<float> m_afUnits;
    std::deque<int> m_aiInts;
};
