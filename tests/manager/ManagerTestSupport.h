// Test support for the game manager: the fixture databases (vzdb sources beside the tests),
// a stand-in answer of the game mode, and a recorder of the processes that run.
#pragma once

#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "DatabaseText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// A database built from a fixture folder of tests/manager/fixtures.
// Midnight of a day, in local time and in UTC.
inline SystemTime fnLocalDate(int _iYear, int _iMonth, int _iDay)
{
    SystemTime oDate;
    oDate.m_fn_vSetTime(SystemTime::s_fn_iMakeTime(_iYear, _iMonth, _iDay));
    return oDate;
}

inline SystemTime fnDateUTC(int _iYear, int _iMonth, int _iDay)
{
    SystemTime oDate;
    oDate.m_fn_vSetTimeUTC(SystemTime::s_fn_iMakeTime(_iYear, _iMonth, _iDay));
    return oDate;
}

// One cell read or written by its row's key, and one cell of the game table's single row.
inline int fnGet(DBS_CDatabaseData& _roDatabase, int _iColumn, int _iKey)
{
    return DBS_CAccessor(&_roDatabase, _iColumn).iGet(EROW_Key, _iKey);
}

inline void fnSet(DBS_CDatabaseData& _roDatabase, int _iColumn, int _iKey, int _iValue)
{
    DBS_CAccessor(&_roDatabase, _iColumn).iSet(EROW_Key, _iKey, _iValue);
}

inline int fnGame(DBS_CDatabaseData& _roDatabase, int _iColumn)
{
    return DBS_CAccessor(&_roDatabase, _iColumn).iGet(EROW_Index, 0);
}

inline void fnSetGame(DBS_CDatabaseData& _roDatabase, int _iColumn, int _iValue)
{
    DBS_CAccessor(&_roDatabase, _iColumn).iSet(EROW_Index, 0, _iValue);
}

inline std::unique_ptr<DBS_CDatabaseData> fnLoadFixture(const std::string& _strName)
{
    const char* szRoot = std::getenv("VZV_SOURCE_DIR");
    const std::string strFolder = std::string(szRoot != nullptr ? szRoot : ".") + "/tests/manager/fixtures/" + _strName;
    auto poDatabase = std::make_unique<DBS_CDatabaseData>(nullptr);
    std::string strError;
    EXPECT_TRUE(Vzdb_fnReadFolder(strFolder, *poDatabase, &strError)) << strError;
    return poDatabase;
}

// Answers GetGameMode while it lives. Made after the manager, which answers the game mode
// itself (0 until its rule exists): the answer connected last is the signal's.
class CGameModeAnswer
{
public:
    explicit CGameModeAnswer(int _iMode) : m_iMode(_iMode)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CGameModeAnswer::m_fn_iGetGameMode);
        Reg_fnConnect(fn_poEvent_GetGameMode(), &m_oSlot);
    }
    int m_fn_iGetGameMode() const { return m_iMode; }

private:
    int m_iMode;
    Reg_CSlot<int()> m_oSlot;
};

// Answers GetDatabase, as the game object does, with the database the pointer holds when the
// signal fires (a test may load another one), while it lives.
class CDatabaseAnswer
{
public:
    explicit CDatabaseAnswer(const std::unique_ptr<DBS_CDatabaseData>& _roDatabase) : m_roDatabase(_roDatabase)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CDatabaseAnswer::m_fn_poGetDatabase);
        Reg_fnConnect(fn_poEvent_GetDatabase(), &m_oSlot);
    }
    DBS_CDatabaseData* m_fn_poGetDatabase() const { return m_roDatabase.get(); }

private:
    const std::unique_ptr<DBS_CDatabaseData>& m_roDatabase;
    Reg_CSlot<DBS_CDatabaseData*()> m_oSlot;
};

// Answers the local database while it lives.
class CLocalDatabaseAnswer
{
public:
    explicit CLocalDatabaseAnswer(DBS_CDatabaseData* _poLocal) : m_poLocal(_poLocal)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CLocalDatabaseAnswer::m_fn_poGet);
        Reg_fnConnect(GetLocalDatabase(), &m_oSlot);
    }
    DBS_CDatabaseData* m_fn_poGet() { return m_poLocal; }

private:
    DBS_CDatabaseData* m_poLocal;
    Reg_CSlot<DBS_CDatabaseData*()> m_oSlot;
};

// Answers a signal without arguments (the current year, the current date...) with a fixed
// value, as the manager's services will, while it lives.
class CIntAnswer
{
public:
    CIntAnswer(Reg_CEvent<int()>* _poSignal, int _iValue) : m_iValue(_iValue)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CIntAnswer::m_fn_iGet);
        Reg_fnConnect(_poSignal, &m_oSlot);
    }
    int m_fn_iGet() const { return m_iValue; }

private:
    int m_iValue;
    Reg_CSlot<int()> m_oSlot;
};

// Records, while it lives, the display names of the processes whose handlers log their start,
// and the reports written; the run log must be started (LogCapture).
class CProcessRecorder : public Log_CHook
{
public:
    CProcessRecorder() { m_poPrevious = Log_fnSetHook(this); }
    ~CProcessRecorder() override { Log_fnSetHook(m_poPrevious); }

    void m_fn_vFilter(std::string_view _oText) override
    {
        static constexpr std::string_view s_oStart = "starting process '";
        if (_oText.find("ASSERT !") != std::string_view::npos)
            m_astrReports.emplace_back(_oText);
        const std::size_t uiAt = _oText.find(s_oStart);
        if (uiAt == std::string_view::npos)
            return;
        const std::size_t uiName = uiAt + s_oStart.size();
        m_astrStarted.emplace_back(_oText.substr(uiName, _oText.find("'...", uiName) - uiName));
    }
    bool m_fn_bConsumed() const override { return false; }

    // The names recorded since the last call.
    std::vector<std::string> m_fn_astrTake()
    {
        std::vector<std::string> astrStarted;
        astrStarted.swap(m_astrStarted);
        return astrStarted;
    }

    std::vector<std::string> m_astrReports;

private:
    Log_CHook* m_poPrevious = nullptr;
    std::vector<std::string> m_astrStarted;
};
