// Test support for the career journal and the career news, on the journal fixture: riders
// added with what the journal reads of them, the current date a test sets, the news services,
// and a generator that answers what the test queued.
#pragma once

#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "manager/base/GameManager_CommonNews.h"
#include "rules/ManagerSignals.h"
#include "support/LogCapture.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

// Answers the integer and float draws the test queued, in order; once a queue is empty, the
// lowest value of the range (0.0 for a float).
class CQueuedRandom : public CRandom
{
public:
    CQueuedRandom(std::vector<int> _aiInts = {}, std::vector<float> _afFloats = {})
        : m_aiInts(_aiInts.begin(), _aiInts.end()), m_afFloats(_afFloats.begin(), _afFloats.end())
    {
    }
    int m_fn_iGetIntRange(int _iMin, int _iMax) override
    {
        m_aoRanges.emplace_back(_iMin, _iMax);
        if (m_aiInts.empty())
            return _iMin;
        const int iValue = m_aiInts.front();
        m_aiInts.pop_front();
        return iValue;
    }
    float m_fn_fGetFloat() override
    {
        if (m_afFloats.empty())
            return 0.0f;
        const float fValue = m_afFloats.front();
        m_afFloats.pop_front();
        return fValue;
    }
    float m_fn_fGetFloatRange(float _fA, float _fB) override { return _fA + m_fn_fGetFloat() * (_fB - _fA); }

    // The ranges of the integer draws made.
    std::vector<std::pair<int, int>> m_aoRanges;

private:
    std::deque<int> m_aiInts;
    std::deque<float> m_afFloats;
};

// What the journal reads of a rider.
struct SJournalRider
{
    int m_iTeam = 2;
    float m_fValue = 300.0f;
    int m_iLeaderType = 0;
    int m_iProgramme = 0;
    int m_iInjury = 0;
    int m_iAge = 30;
    float m_fForm = 50.0f;
    float m_fMoral = 50.0f;
    int m_iMedia = 2;
};

constexpr int g_iJournalYear = 2008;

class CJournalFixture : public ::testing::Test
{
protected:
    CJournalFixture() { m_fn_vSetToday(2, 1); }

    DBS_CDatabaseData* m_fn_poDatabase() { return m_poDatabase.get(); }
    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iKey); }
    std::string m_fn_strGet(int _iColumn, int _iKey)
    {
        return DBS_CAccessor(m_poDatabase.get(), _iColumn).szGet(EROW_Key, _iKey);
    }
    void m_fn_vSet(int _iColumn, int _iKey, int _iValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).iSet(EROW_Key, _iKey, _iValue);
    }
    int m_fn_iEntry(int _iEntry) { return m_fn_iGet(DYN_journal_value_gene_i_value, _iEntry); }
    void m_fn_vSetEntry(int _iEntry, int _iValue) { m_fn_vSet(DYN_journal_value_gene_i_value, _iEntry, _iValue); }

    // Today is that day of the fixture's year (at noon).
    void m_fn_vSetToday(int _iDay, int _iMonth)
    {
        m_oToday.reset();
        m_oToday.emplace(fn_poEvent_GetCurrentDate(), SystemTime::s_fn_iMakeTime(g_iJournalYear, _iMonth, _iDay));
    }

    int m_fn_iAddRider(const SJournalRider& _roRider)
    {
        DBS_CDatabaseData* poDatabase = m_poDatabase.get();
        const int iCyclist = DBS_CAccessor(poDatabase, DYN_cyclist_IDcyclist).AddRow(EROW_Key, 0);
        m_fn_vSet(DYN_cyclist_fkIDteam, iCyclist, _roRider.m_iTeam);
        DBS_CAccessor(poDatabase, DYN_cyclist_gene_f_total_carac).fSet(EROW_Key, iCyclist, _roRider.m_fValue);
        m_fn_vSet(DYN_cyclist_fkIDtype_leader, iCyclist, _roRider.m_iLeaderType);
        m_fn_vSet(DYN_cyclist_fkIDspecialisation, iCyclist, _roRider.m_iProgramme);
        m_fn_vSet(DYN_cyclist_fkIDinjury, iCyclist, _roRider.m_iInjury);
        m_fn_vSet(DYN_cyclist_gene_i_age, iCyclist, _roRider.m_iAge);
        DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_forme).fSet(EROW_Key, iCyclist, _roRider.m_fForm);
        DBS_CAccessor(poDatabase, DYN_cyclist_gene_f_moral).fSet(EROW_Key, iCyclist, _roRider.m_fMoral);
        m_fn_vSet(DYN_cyclist_gene_i_press_media, iCyclist, _roRider.m_iMedia);
        return iCyclist;
    }
    // A rider of that value, the rest as SJournalRider has it.
    int m_fn_iAddValued(float _fValue, int _iTeam = 2, int _iInjury = 0, int _iLeaderType = 0)
    {
        SJournalRider oRider;
        oRider.m_fValue = _fValue;
        oRider.m_iTeam = _iTeam;
        oRider.m_iInjury = _iInjury;
        oRider.m_iLeaderType = _iLeaderType;
        return m_fn_iAddRider(oRider);
    }
    // A row of a table under the next free key, its columns given with their values.
    int m_fn_iAddRow(int _iTable, const std::vector<std::pair<int, int>>& _aoValues)
    {
        const int iKey = DBS_CAccessor(m_poDatabase.get(), _iTable).AddRow(EROW_Key, 0);
        for (const auto& [iColumn, iValue] : _aoValues)
            m_fn_vSet(iColumn, iKey, iValue);
        return iKey;
    }
    // A team-race row with its roster.
    int m_fn_iAddTeamRace(int _iTeam, int _iRace, int _iState, const std::vector<int>& _aiRoster)
    {
        const int iRow = m_fn_iAddRow(DYN_team_race, {{DYN_team_race_fkIDteam, _iTeam},
                                                      {DYN_team_race_fkIDrace, _iRace},
                                                      {DYN_team_race_fkIDinvitation_state, _iState}});
        DBS_CAccessor oRoster(m_poDatabase.get(), DYN_team_race_gene_li_roster);
        oRoster.SetListSize(EROW_Key, iRow, static_cast<int>(_aiRoster.size()));
        for (std::size_t i = 0; i < _aiRoster.size(); ++i)
            oRoster.iListSet(EROW_Key, iRow, static_cast<int>(i), _aiRoster[i]);
        return iRow;
    }
    std::vector<int> m_fn_aiList(int _iColumn, int _iKey)
    {
        DBS_CAccessor oList(m_poDatabase.get(), _iColumn);
        std::vector<int> aiValues;
        for (int i = 0; i < oList.GetListSize(EROW_Key, _iKey); ++i)
            aiValues.push_back(oList.iListGet(EROW_Key, _iKey, i));
        return aiValues;
    }
    std::vector<int> m_fn_aiNews() { return m_fn_aiKeys(DYN_news_IDnews); }
    std::vector<int> m_fn_aiKeys(int _iKeyColumn)
    {
        DBS_CAccessor oKey(m_poDatabase.get(), _iKeyColumn);
        std::vector<int> aiKeys;
        for (int i = 0; i < oKey.GetNumRows(); ++i)
            aiKeys.push_back(oKey.iGet(EROW_Index, i));
        return aiKeys;
    }
    std::size_t m_fn_uiReports() const { return m_oLog.m_fn_uiCount("ASSERT !"); }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("journal");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    CIntAnswer m_oYear{fn_poEvent_GetCurrentYear(), g_iJournalYear};
    CIntAnswer m_oMode{fn_poEvent_GetGameMode(), 1};
    std::optional<CIntAnswer> m_oToday;
    GM2_CGameManager_CommonNews m_oNews;
};
