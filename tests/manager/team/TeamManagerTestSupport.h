// Test support for the team manager's rules: the team_managers fixture with the common services and
// the news answering, the game's dates, recorders of the signals the rules fire, and readers
// of the rows they write.
#pragma once

#include "core/signal/Slot.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "manager/base/GameManager_Common.h"
#include "manager/base/GameManager_CommonNews.h"
#include "rules/ManagerSignals.h"
#include "support/LogCapture.h"

#include <string>
#include <vector>

inline int fnNoon(int _iYear, int _iMonth, int _iDay)
{
    return SystemTime::s_fn_iMakeTime(_iYear, _iMonth, _iDay);
}

inline SystemTime fnDate(int _iYear, int _iMonth, int _iDay)
{
    SystemTime oDate;
    oDate.m_fn_vSetTimeUTC(fnNoon(_iYear, _iMonth, _iDay));
    return oDate;
}

// Answers the current date and year, as the manager does, from a date the test moves.
class CGameDateAnswer
{
public:
    CGameDateAnswer()
    {
        m_oDateSlot.m_fn_vSetDelegate(this, &CGameDateAnswer::m_fn_iGetDate);
        Reg_fnConnect(fn_poEvent_GetCurrentDate(), &m_oDateSlot);
        m_oYearSlot.m_fn_vSetDelegate(this, &CGameDateAnswer::m_fn_iGetYear);
        Reg_fnConnect(fn_poEvent_GetCurrentYear(), &m_oYearSlot);
    }
    int m_fn_iGetDate() const { return m_iDate; }
    int m_fn_iGetYear() const
    {
        SystemTime oDate;
        oDate.m_fn_vSetTimeUTC(m_iDate);
        return oDate.m_fn_iGetYear();
    }
    void m_fn_vSet(int _iYear, int _iMonth, int _iDay) { m_iDate = fnNoon(_iYear, _iMonth, _iDay); }

private:
    int m_iDate = fnNoon(2007, 5, 2);
    Reg_CSlot<int()> m_oDateSlot;
    Reg_CSlot<int()> m_oYearSlot;
};

// Counts the firings of a signal without arguments while it lives.
class CFireCounter
{
public:
    explicit CFireCounter(Reg_CEvent<int()>* _poSignal)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CFireCounter::m_fn_iCount);
        Reg_fnConnect(_poSignal, &m_oSlot);
    }
    int m_fn_iCount()
    {
        ++m_iCount;
        return 0;
    }
    int m_iCount = 0;

private:
    Reg_CSlot<int()> m_oSlot;
};

// Records the arguments of a signal of two integers while it lives.
class CPairRecorder
{
public:
    explicit CPairRecorder(Reg_CEvent<int(int, int)>* _poSignal)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CPairRecorder::m_fn_iRecord);
        Reg_fnConnect(_poSignal, &m_oSlot);
    }
    int m_fn_iRecord(int _iA, int _iB)
    {
        m_aoCalls.emplace_back(_iA, _iB);
        return 0;
    }
    std::vector<std::pair<int, int>> m_aoCalls;

private:
    Reg_CSlot<int(int, int)> m_oSlot;
};

// One news row as the tests look at it.
struct SNews
{
    int m_iText;
    int m_iObject;
    int m_iTeam;
    int m_iPrivate;
    int m_iPrivateTeam;
    int m_iSenderKind;
    int m_iLast;
};

// The team_managers game with the services the team manager's rules fire: the common services (human
// and national teams, dates, ranks), the news, the game's date, and the reports made.
struct STeamWorld
{
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("team_managers");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    GM2_CGameManager_Common m_oCommon;
    GM2_CGameManager_CommonNews m_oNews;
    CGameDateAnswer m_oDate;
    LogCapture m_oLog;
    CProcessRecorder m_oReports;

    DBS_CDatabaseData* m_fn_poDb() const { return m_poDatabase.get(); }
    int m_fn_iGet(int _iColumn, int _iKey) const { return DBS_CAccessor(m_fn_poDb(), _iColumn).iGet(EROW_Key, _iKey); }
    float m_fn_fGet(int _iColumn, int _iKey) const { return DBS_CAccessor(m_fn_poDb(), _iColumn).fGet(EROW_Key, _iKey); }
    void m_fn_vSet(int _iColumn, int _iKey, int _iValue) const
    {
        DBS_CAccessor(m_fn_poDb(), _iColumn).iSet(EROW_Key, _iKey, _iValue);
    }
    void m_fn_vSetFloat(int _iColumn, int _iKey, float _fValue) const
    {
        DBS_CAccessor(m_fn_poDb(), _iColumn).fSet(EROW_Key, _iKey, _fValue);
    }
    int m_fn_iNumRows(int _iTable) const { return DBS_CAccessor(m_fn_poDb(), _iTable).GetNumRows(); }
    // The keys of a table, in table order.
    std::vector<int> m_fn_aiKeys(int _iKeyColumn) const
    {
        DBS_CAccessor oKeys(m_fn_poDb(), _iKeyColumn);
        std::vector<int> aiKeys;
        for (int i = 0; i < oKeys.GetNumRows(); ++i)
            aiKeys.push_back(oKeys.iGet(EROW_Index, i));
        return aiKeys;
    }
    std::vector<SNews> m_fn_aoNews() const
    {
        std::vector<SNews> aoNews;
        for (int iNews : m_fn_aiKeys(DYN_news_IDnews))
            aoNews.push_back({m_fn_iGet(DYN_news_gene_i_formated_text, iNews), m_fn_iGet(DYN_news_gene_i_formated_object, iNews),
                              m_fn_iGet(DYN_news_fkIDteam, iNews), m_fn_iGet(DYN_news_gene_i_private, iNews),
                              m_fn_iGet(DYN_news_fkIDteam_private, iNews), m_fn_iGet(DYN_news_gene_i_sender_kind, iNews),
                              m_fn_iGet(DYN_news_gene_i_flag, iNews)});
        return aoNews;
    }
    // The news of one text.
    std::vector<SNews> m_fn_aoNewsOfText(int _iText) const
    {
        std::vector<SNews> aoNews;
        for (const SNews& roNews : m_fn_aoNews())
            if (roNews.m_iText == _iText)
                aoNews.push_back(roNews);
        return aoNews;
    }
};
