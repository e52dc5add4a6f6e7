// Test support for training, camps and injuries: the training fixture with the common
// services (forms, characteristics, teams, dates), today's date, and recorders of the news,
// the withdrawals and the manager's characteristics that the rules ask for.
#pragma once

#include "../ManagerTestSupport.h"

#include "core/basic/Format.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "rules/ManagerSignals.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// A date of the fixture's year (2007) at noon, as the turns hand it over.
inline int fnDate(int _iMonth, int _iDay, int _iYear = 2007)
{
    return SystemTime::s_fn_iMakeTime(_iYear, _iMonth, _iDay);
}

inline SystemTime fnTurnDate(int _iMonth, int _iDay, int _iYear = 2007)
{
    SystemTime oDate;
    oDate.m_fn_vSetTimeUTC(fnDate(_iMonth, _iDay, _iYear));
    return oDate;
}

// Records the news calls as text ("CreateNews 5 883 884 1", "Sender 100 6 1" ...), answers the
// news keys 100, 101, ..., and records the withdrawals; answers the manager's characteristics
// with a set value.
class CRulesRecorder
{
public:
    CRulesRecorder()
    {
        m_oCreateNews.m_fn_vSetDelegate(this, &CRulesRecorder::m_fn_iCreateNews);
        Reg_fnConnect(CreateNews(), &m_oCreateNews);
        fnConnect3(SetNewsSender(), m_oSender, "Sender");
        fnConnect3(SetNewsPrivateTeam(), m_oPrivate, "Private");
        fnConnect2(SetNewsTeam(), m_oTeam, "Team");
        fnConnect2(SetNewsRace(), m_oRace, "Race");
        fnConnect2(SetNewsField10(), m_oField10, "Field10");
        fnConnect2(SetNewsField16(), m_oField16, "Field16");
        fnConnect2(SetNewsField17(), m_oField17, "Field17");
        fnConnect2(SetNewsField25(), m_oField25, "Field25");
        fnConnect2(AddNewsCyclist(), m_oCyclist, "Cyclist");
        fnConnect2(AddNewsCyclistToList2(), m_oCyclist2, "Cyclist2");
        m_oWithdraw.m_fn_vSetDelegate(this, &CRulesRecorder::m_fn_iWithdraw);
        Reg_fnConnect(fn_poEvent_WithdrawCyclist(), &m_oWithdraw);
        m_oManagerCarac.m_fn_vSetDelegate(this, &CRulesRecorder::m_fn_iGetManagerCarac);
        Reg_fnConnect(GetManagerCarac(), &m_oManagerCarac);
    }

    // The recorded calls since the last take.
    std::vector<std::string> m_fn_astrTake()
    {
        std::vector<std::string> astrCalls;
        astrCalls.swap(m_astrCalls);
        return astrCalls;
    }

    int m_iManagerCarac = 5;
    std::vector<std::string> m_astrWithdrawals;

private:
    // A setter slot that records its name and arguments.
    template <typename... TArgs>
    class CSetter
    {
    public:
        void m_fn_vBind(CRulesRecorder* _poOwner, const char* _szName)
        {
            m_poOwner = _poOwner;
            m_szName = _szName;
            m_oSlot.m_fn_vSetDelegate(this, &CSetter::m_fn_iRecord);
        }
        int m_fn_iRecord(TArgs... _args)
        {
            std::string strCall = m_szName;
            ((strCall += " " + std::to_string(_args)), ...);
            m_poOwner->m_astrCalls.push_back(strCall);
            return 0;
        }
        Reg_CSlot<int(TArgs...)> m_oSlot;

    private:
        CRulesRecorder* m_poOwner = nullptr;
        const char* m_szName = "";
    };

    void fnConnect3(Reg_CEvent<int(int, int, int)>* _poSignal, CSetter<int, int, int>& _roSetter, const char* _szName)
    {
        _roSetter.m_fn_vBind(this, _szName);
        Reg_fnConnect(_poSignal, &_roSetter.m_oSlot);
    }
    void fnConnect2(Reg_CEvent<int(int, int)>* _poSignal, CSetter<int, int>& _roSetter, const char* _szName)
    {
        _roSetter.m_fn_vBind(this, _szName);
        Reg_fnConnect(_poSignal, &_roSetter.m_oSlot);
    }
    int m_fn_iCreateNews(int _iKind, int _iText, int _iObject, int _iFlag)
    {
        m_astrCalls.push_back(Basic_fnFormat("CreateNews %d %d %d %d", _iKind, _iText, _iObject, _iFlag));
        return m_iNextNews++;
    }
    int m_fn_iWithdraw(int _iCyclist, int _iRace, int _iStage)
    {
        m_astrWithdrawals.push_back(Basic_fnFormat("%d %d %d", _iCyclist, _iRace, _iStage));
        return 0;
    }
    int m_fn_iGetManagerCarac(int, int) { return m_iManagerCarac; }

    std::vector<std::string> m_astrCalls;
    int m_iNextNews = 100;
    Reg_CSlot<int(int, int, int, int)> m_oCreateNews;
    CSetter<int, int, int> m_oSender;
    CSetter<int, int, int> m_oPrivate;
    CSetter<int, int> m_oTeam;
    CSetter<int, int> m_oRace;
    CSetter<int, int> m_oField10;
    CSetter<int, int> m_oField16;
    CSetter<int, int> m_oField17;
    CSetter<int, int> m_oField25;
    CSetter<int, int> m_oCyclist;
    CSetter<int, int> m_oCyclist2;
    Reg_CSlot<int(int, int, int)> m_oWithdraw;
    Reg_CSlot<int(int, int)> m_oManagerCarac;
};

// The fixture, its services and a run seed; the run log collects the reports.
class CTrainingFixture : public ::testing::Test
{
protected:
    CTrainingFixture() { CRandom_fnSetRunSeed(56); }
    ~CTrainingFixture() override { CRandom_fnClearRunSeed(); }

    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iKey); }
    float m_fn_fGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).fGet(EROW_Key, _iKey); }
    void m_fn_vSet(int _iColumn, int _iKey, int _iValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).iSet(EROW_Key, _iKey, _iValue);
    }
    void m_fn_vSetFloat(int _iColumn, int _iKey, float _fValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).fSet(EROW_Key, _iKey, _fValue);
    }
    // Sets the rider's training and race forms with the total their sum.
    void m_fn_vSetForms(int _iCyclist, float _fTraining, float _fRace)
    {
        m_fn_vSetFloat(DYN_cyclist_fitness_f_forme_training, _iCyclist, _fTraining);
        m_fn_vSetFloat(DYN_cyclist_fitness_f_forme_race, _iCyclist, _fRace);
        m_fn_vSetFloat(DYN_cyclist_fitness_f_forme, _iCyclist, _fTraining + _fRace);
    }
    // The reports written since the last call, counted.
    std::size_t m_fn_uiReports(const std::string& _strText)
    {
        return m_oLog.m_fn_uiCount(_strText);
    }

    LogCapture m_oLog;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("training");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    GM2_CGameManager_Common m_oCommon;
    CIntAnswer m_oToday{fn_poEvent_GetCurrentDate(), fnDate(5, 2)};
    CRulesRecorder m_oRecorder;
};
