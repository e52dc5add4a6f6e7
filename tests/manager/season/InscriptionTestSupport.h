// Test support for the inscriptions: the career year of the inscriptions fixture under a career
// manager, seeded generators, the news rows written, and answers a test puts in place of the
// manager's (the maximum of teams in a race) or of a later rule (the wildcard sponsor points).
#pragma once

#include "../ManagerTestSupport.h"

#include "core/signal/Event.h"
#include "core/signal/Slot.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "manager/modes/GameManagerFactory.h"
#include "manager/season/GameProcess_InscriptionSeason.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Noon of a day of the fixture's year, 2007.
inline SystemTime fnDate(int _iMonth, int _iDay)
{
    SystemTime oDate;
    oDate.m_fn_vSetTimeUTC(SystemTime::s_fn_iMakeTime(2007, _iMonth, _iDay));
    return oDate;
}

// One row of DYN_news, as the inscriptions write them.
struct SNews
{
    int m_iText;
    int m_iObject;
    int m_iFlag;
    int m_iTeam;
    int m_iRace;
    int m_iPrivateTeam;
    std::vector<int> m_aiTeams;
};

// Answers a signal of one int argument with a fixed value while it lives, and records the
// arguments it was fired with; made after the manager, its answer is the signal's.
class CIntArgAnswer
{
public:
    CIntArgAnswer(Reg_CEvent<int(int)>* _poSignal, int _iValue) : m_iValue(_iValue)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CIntArgAnswer::m_fn_iAnswer);
        Reg_fnConnect(_poSignal, &m_oSlot);
    }
    int m_fn_iAnswer(int _iArg)
    {
        m_aiArgs.push_back(_iArg);
        return m_iValue;
    }
    std::vector<int> m_aiArgs;

private:
    int m_iValue;
    Reg_CSlot<int(int)> m_oSlot;
};

class InscriptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Basic_fnSRand(48);
        fn_poGetRandom()->m_fn_vSetSeed(48);
        m_poDatabase = fnLoadFixture("inscriptions");
        m_poManager = GM2_fnNewGameManager(GM2_eGameMode_Career, m_poDatabase.get());
    }

    int m_fn_iState(int _iTeam, int _iRace) { return RegFire2(GetInvitationState(), _iTeam, _iRace); }
    void m_fn_vSetState(int _iTeam, int _iRace, int _iState) { RegFire3(SetInvitationState(), _iTeam, _iRace, _iState); }
    void m_fn_vSetStates(const std::vector<int>& _aiTeams, int _iRace, int _iState)
    {
        for (int iTeam : _aiTeams)
            m_fn_vSetState(iTeam, _iRace, _iState);
    }
    // The teams holding the state for the race, in row order.
    std::vector<int> m_fn_aiTeamsInState(int _iRace, int _iState)
    {
        std::vector<int> aiTeams;
        DBS_CAccessor oTeam(m_poDatabase.get(), DYN_team_race_fkIDteam);
        DBS_CAccessor oRace(m_poDatabase.get(), DYN_team_race_fkIDrace);
        DBS_CAccessor oState(m_poDatabase.get(), DYN_team_race_fkIDinvitation_state);
        for (int i = 0; i < oTeam.GetNumRows(); ++i)
            if (oRace.iGet(EROW_Index, i) == _iRace && oState.iGet(EROW_Index, i) == _iState)
                aiTeams.push_back(oTeam.iGet(EROW_Index, i));
        return aiTeams;
    }
    int m_fn_iNumRows(int _iRace)
    {
        DBS_CAccessor oRace(m_poDatabase.get(), DYN_team_race_fkIDrace);
        int iCount = 0;
        for (int i = 0; i < oRace.GetNumRows(); ++i)
            iCount += oRace.iGet(EROW_Index, i) == _iRace ? 1 : 0;
        return iCount;
    }
    std::vector<SNews> m_fn_aoNews()
    {
        std::vector<SNews> aoNews;
        DBS_CDatabaseData* poDatabase = m_poDatabase.get();
        DBS_CAccessor oText(poDatabase, DYN_news_gene_i_formated_text);
        DBS_CAccessor oList(poDatabase, DYN_news_gene_li_teams);
        for (int i = 0; i < oText.GetNumRows(); ++i)
        {
            SNews oNews{oText.iGet(EROW_Index, i),
                        DBS_CAccessor(poDatabase, DYN_news_gene_i_formated_object).iGet(EROW_Index, i),
                        DBS_CAccessor(poDatabase, DYN_news_gene_i_flag).iGet(EROW_Index, i),
                        DBS_CAccessor(poDatabase, DYN_news_fkIDteam).iGet(EROW_Index, i),
                        DBS_CAccessor(poDatabase, DYN_news_fkIDrace).iGet(EROW_Index, i),
                        DBS_CAccessor(poDatabase, DYN_news_fkIDteam_private).iGet(EROW_Index, i),
                        {}};
            for (int j = 0; j < oList.GetListSize(EROW_Index, i); ++j)
                oNews.m_aiTeams.push_back(oList.iListGet(EROW_Index, i, j));
            aoNews.push_back(oNews);
        }
        return aoNews;
    }
    void m_fn_vSetInt(int _iColumn, int _iKey, int _iValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).iSet(EROW_Key, _iKey, _iValue);
    }
    void m_fn_vSetFloat(int _iColumn, int _iKey, float _fValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).fSet(EROW_Key, _iKey, _fValue);
    }
    int m_fn_iGetInt(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iKey); }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase;
    std::unique_ptr<GM2_CGameManager_Abstract> m_poManager;
    GM2_CGameProcess_InscriptionSeason m_oProcess;
};
