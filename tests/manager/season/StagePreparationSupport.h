// Test support for the stage preparation, the inter-season, the world-championship course and
// the variant stages: the "stage_preparation" fixture, answers to the manager's signals those rules fire
// (rosters, team counts, ladder game, dates, the local database), and riders added with the
// characteristics a test scores them by.
#pragma once

#include "../ManagerTestSupport.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "rules/ManagerSignals.h"
#include "rules/Roster.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

// Answers the roster of a team-race row from its stored list, as the manager does, and the
// number of teams a race takes.
class CParticipationAnswers
{
public:
    CParticipationAnswers()
    {
        m_oRosterSlot.m_fn_vSetDelegate(this, &CParticipationAnswers::m_fn_oGetRosterRow);
        Reg_fnConnect(GetRosterRow(), &m_oRosterSlot);
        m_oMaxTeamsSlot.m_fn_vSetDelegate(this, &CParticipationAnswers::m_fn_iGetMaxTeamsInRace);
        Reg_fnConnect(GetMaxTeamsInRace(), &m_oMaxTeamsSlot);
    }
    GM2_CRoster m_fn_oGetRosterRow(int _iRow)
    {
        GM2_CRoster oRoster;
        DBS_CAccessor oList(RegFire0(fn_poEvent_GetDatabase()), DYN_team_race_gene_li_roster);
        for (int i = 0; i < oList.GetListSize(EROW_Key, _iRow); ++i)
            oRoster.m_fn_vAddCyclist(oList.iListGet(EROW_Key, _iRow, i));
        return oRoster;
    }
    int m_fn_iGetMaxTeamsInRace(int) { return m_iMaxTeams; }

    int m_iMaxTeams = 20;

private:
    Reg_CSlot<GM2_CRoster(int)> m_oRosterSlot;
    Reg_CSlot<int(int)> m_oMaxTeamsSlot;
};

// Answers a signal without arguments with a value the test may change.
class CSettableAnswer
{
public:
    CSettableAnswer(Reg_CEvent<int()>* _poSignal, int _iValue) : m_iValue(_iValue)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CSettableAnswer::m_fn_iGet);
        Reg_fnConnect(_poSignal, &m_oSlot);
    }
    int m_fn_iGet() const { return m_iValue; }

    int m_iValue;

private:
    Reg_CSlot<int()> m_oSlot;
};

// A rider's characteristic and its value.
using TPrepCarac = std::pair<GM2_ECarac, float>;

// Adds a rider to the team and the race with his total form and the characteristics given
// (every other one 0); answers his key.
inline int fnAddPrepRider(DBS_CDatabaseData* _poDatabase, int _iTeam, int _iRace, float _fForme,
                          std::initializer_list<TPrepCarac> _aoCaracs)
{
    const int iCyclist = DBS_CAccessor(_poDatabase, DYN_cyclist_IDcyclist).AddRow(EROW_Key, 0);
    DBS_CAccessor(_poDatabase, DYN_cyclist_fkIDteam).iSet(EROW_Key, iCyclist, _iTeam);
    DBS_CAccessor(_poDatabase, DYN_cyclist_fkIDrace).iSet(EROW_Key, iCyclist, _iRace);
    DBS_CAccessor(_poDatabase, DYN_cyclist_fitness_f_forme).fSet(EROW_Key, iCyclist, _fForme);
    for (const TPrepCarac& roCarac : _aoCaracs)
        DBS_CAccessor(_poDatabase, GM2_fnGetCaracColumn(roCarac.first)).fSet(EROW_Key, iCyclist, roCarac.second);
    return iCyclist;
}

// Appends the rider to the roster list of a team-race row.
inline void fnAddToRoster(DBS_CDatabaseData* _poDatabase, int _iTeamRaceRow, int _iCyclist)
{
    DBS_CAccessor oList(_poDatabase, DYN_team_race_gene_li_roster);
    const int iSize = oList.GetListSize(EROW_Key, _iTeamRaceRow);
    oList.SetListSize(EROW_Key, _iTeamRaceRow, iSize + 1);
    oList.iListSet(EROW_Key, _iTeamRaceRow, iSize, _iCyclist);
}
