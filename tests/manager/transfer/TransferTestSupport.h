// Test support of the transfer market: the transfer_offers fixture as the game database, team 5 as
// the player's, 2007 as the current year, a current date and a season end the test sets, and
// the reports made while the test runs.
#pragma once

#include "core/signal/Event.h"
#include "platform/CodePage.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "manager/transfer/AffiliationTable.h"
#include "support/LogCapture.h"

#include <climits>
#include <fstream>
#include <sstream>

constexpr int g_iTransferYear = 2007;
constexpr int g_iHumanTeam = 5;

class TransferTest : public ::testing::Test
{
protected:
    // The transfer_offers fixture, or another one of the transfer market's.
    explicit TransferTest(const char* _szFixture = "transfer_offers") : TransferTest(fnLoadFixture(_szFixture)) {}
    // A database the test built.
    explicit TransferTest(std::unique_ptr<DBS_CDatabaseData> _poDatabase)
        : m_poDatabase(std::move(_poDatabase)), m_oDatabaseAnswer(m_poDatabase),
          m_oYear(fn_poEvent_GetCurrentYear(), g_iTransferYear)
    {
        // Each test a new game: no rider reported yet.
        GM2_fnForgetRankReports();
        m_oHumanSlot.m_fn_vSetDelegate(this, &TransferTest::m_fn_iIsHumanTeam);
        Reg_fnConnect(fn_poEvent_IsHumanTeam(), &m_oHumanSlot);
        m_oDateSlot.m_fn_vSetDelegate(this, &TransferTest::m_fn_iGetCurrentDate);
        Reg_fnConnect(fn_poEvent_GetCurrentDate(), &m_oDateSlot);
        m_oSeasonEndSlot.m_fn_vSetDelegate(this, &TransferTest::m_fn_iIsAfterSeasonEnd);
        Reg_fnConnect(fn_poEvent_IsAfterSeasonEnd(), &m_oSeasonEndSlot);
    }

    int m_fn_iIsHumanTeam(int _iTeam) { return _iTeam == g_iHumanTeam ? 1 : 0; }
    int m_fn_iGetCurrentDate() { return m_iToday; }
    int m_fn_iIsAfterSeasonEnd(int _iDate) { return _iDate >= m_iSeasonEnd ? 1 : 0; }

    int m_fn_iGet(int _iColumn, int _iKey) { return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iKey); }
    float m_fn_fGet(int _iColumn, int _iKey)
    {
        return DBS_CAccessor(m_poDatabase.get(), _iColumn).fGet(EROW_Key, _iKey);
    }
    void m_fn_vSet(int _iColumn, int _iKey, int _iValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).iSet(EROW_Key, _iKey, _iValue);
    }
    void m_fn_vSetFloat(int _iColumn, int _iKey, float _fValue)
    {
        DBS_CAccessor(m_poDatabase.get(), _iColumn).fSet(EROW_Key, _iKey, _fValue);
    }
    // The four ranks of a rider (types 5, 6, 1 and 4).
    void m_fn_vSetRanks(int _iCyclist, int _iRank5, int _iRank6, int _iRank1, int _iRank4)
    {
        m_fn_vSet(DYN_cyclist_gene_i_rank_type_5, _iCyclist, _iRank5);
        m_fn_vSet(DYN_cyclist_gene_i_rank_type_6, _iCyclist, _iRank6);
        m_fn_vSet(DYN_cyclist_gene_i_rank_type_1, _iCyclist, _iRank1);
        m_fn_vSet(DYN_cyclist_gene_i_rank_type_4, _iCyclist, _iRank4);
    }

    // The reports made since the last call.
    std::vector<std::string> m_fn_astrTakeReports()
    {
        std::vector<std::string> astrReports;
        astrReports.swap(m_oReports.m_astrReports);
        return astrReports;
    }
    // Whether exactly one report was made since the last call, and it holds the text.
    ::testing::AssertionResult m_fn_bReportedOnce(const std::string& _strText)
    {
        const std::vector<std::string> astrReports = m_fn_astrTakeReports();
        if (astrReports.size() != 1)
            return ::testing::AssertionFailure() << astrReports.size() << " reports, expected one with: " << _strText;
        if (astrReports.front().find(_strText) == std::string::npos)
            return ::testing::AssertionFailure() << "report \"" << astrReports.front() << "\" lacks: " << _strText;
        return ::testing::AssertionSuccess();
    }

    // The transfer log written in the test's folder.
    static std::string m_fn_strTransferLog()
    {
        std::ifstream oFile("Gameplay/Log/TRANSFERTS.log", std::ios::binary);
        std::stringstream oText;
        oText << oFile.rdbuf();
        return Plat_fnUtf8ToCp1252(oText.str());
    }

    LogCapture m_oLog;
    CProcessRecorder m_oReports;
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase;
    CDatabaseAnswer m_oDatabaseAnswer;
    CIntAnswer m_oYear;
    int m_iToday = SystemTime::s_fn_iMakeTime(g_iTransferYear, 7, 1);
    int m_iSeasonEnd = SystemTime::s_fn_iMakeTime(g_iTransferYear, 10, 20);
    Reg_CSlot<int(int)> m_oHumanSlot;
    Reg_CSlot<int()> m_oDateSlot;
    Reg_CSlot<int(int)> m_oSeasonEndSlot;
};
