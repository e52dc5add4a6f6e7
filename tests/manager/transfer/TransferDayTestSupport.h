// Test support of the daily transfer steps: the transfer_day fixture as the game database, team
// 5 as the player's, 2007 as the current year, a current date, month and season end the test
// sets, recording answers of the settled, unsettled and badly-taken signals and of the news
// services, the reports made while the test runs, and helpers adding offer rows.
#pragma once

#include "core/basic/Options.h"
#include "core/tools/Random.h"
#include "rules/ManagerSignals.h"
#include "manager/base/SolvedOffer.h"
#include "manager/transfer/CyclistOffer.h"
#include "manager/transfer/TransferTestSupport.h"

#include <algorithm>
#include <map>

constexpr int g_iDayYear = g_iTransferYear;
constexpr int g_iPlayerTeam = g_iHumanTeam;
constexpr int g_iNoDate = INT_MAX;
constexpr int g_iOneDay = 86400;

// A news item as the recording news services saw it.
struct SRecordedNews
{
    int m_iType = 0, m_iText = 0, m_iObject = 0, m_iFlag = 0;
    int m_iSenderType = 0, m_iSender = 0, m_iTeam = 0;
    std::map<int, int> m_aiFields; // setter number -> value
    std::vector<int> m_aiCyclists;
};

class TransferDayTest : public TransferTest
{
protected:
    TransferDayTest() : TransferDayTest(fnLoadFixture("transfer_day")) {}
    explicit TransferDayTest(std::unique_ptr<DBS_CDatabaseData> _poDatabase) : TransferTest(std::move(_poDatabase))
    {
        // During the day turn the current date is the day before the one the steps handle.
        m_iToday = m_iTurn - g_iOneDay;
        fnAnswer(fn_poEvent_GetCurrentMonth(), m_oMonthSlot, &TransferDayTest::m_fn_iGetCurrentMonth);
        fnAnswer(TransferOfferSolved(), m_oSolvedSlot, &TransferDayTest::m_fn_iSolved);
        fnAnswer(TransferOfferUnsolved(), m_oUnsolvedSlot, &TransferDayTest::m_fn_iUnsolved);
        fnAnswer(TransferOfferBadlyTaken(), m_oBadlyTakenSlot, &TransferDayTest::m_fn_iBadlyTaken);
        fnAnswer(CreateNews(), m_oCreateNewsSlot, &TransferDayTest::m_fn_iCreateNews);
        fnAnswer(SetNewsSender(), m_oSenderSlot, &TransferDayTest::m_fn_iSetSender);
        fnAnswer(SetNewsTeam(), m_oTeamSlot, &TransferDayTest::m_fn_iSetTeam);
        fnAnswer(AddNewsCyclist(), m_oCyclistSlot, &TransferDayTest::m_fn_iAddCyclist);
        fnField<6>(SetNewsField6(), 0);
        fnField<10>(SetNewsField10(), 1);
        fnField<25>(SetNewsField25(), 2);
        fnField<27>(SetNewsField27(), 3);
        fnField<42>(SetNewsField42(), 4);
        fn_poGetRandom()->m_fn_vSetSeed(51);
    }
    ~TransferDayTest() override { Basic_fnSetOption(Basic_eOption_Debug, 0); }

    // Moves the day turn to a date of 2007.
    void m_fn_vSetTurn(int _iMonth, int _iDay)
    {
        m_iTurn = m_fn_iDate(_iMonth, _iDay);
        m_iToday = m_iTurn - g_iOneDay;
    }

    template <typename TSignature, typename TMethod>
    void fnAnswer(Reg_CEvent<TSignature>* _poSignal, Reg_CSlot<TSignature>& _roSlot, TMethod _pfnAnswer)
    {
        _roSlot.m_fn_vSetDelegate(this, _pfnAnswer);
        Reg_fnConnect(_poSignal, &_roSlot);
    }
    template <int N> int m_fn_iSetField(int _iNews, int _iValue)
    {
        m_aoNews.at(_iNews - 1).m_aiFields[N] = _iValue;
        return 0;
    }
    template <int N> void fnField(Reg_CEvent<int(int, int)>* _poSignal, int _iSlot)
    {
        fnAnswer(_poSignal, m_aoFieldSlots[_iSlot], &TransferDayTest::m_fn_iSetField<N>);
    }

    int m_fn_iGetCurrentMonth()
    {
        SystemTime oDate;
        oDate.m_fn_vSetTimeUTC(m_iToday);
        return oDate.m_fn_iGetMonth();
    }
    int m_fn_iSolved(const SSolvedOffer& _roOffer)
    {
        m_aoSolved.push_back(_roOffer);
        return 0;
    }
    int m_fn_iUnsolved(CCyclistOffer* _poOffer)
    {
        m_aoEvents.push_back({'U', _poOffer->m_iCyclist});
        return 0;
    }
    int m_fn_iBadlyTaken(int _iCyclist)
    {
        m_aoEvents.push_back({'B', _iCyclist});
        return 0;
    }
    int m_fn_iCreateNews(int _iType, int _iText, int _iObject, int _iFlag)
    {
        SRecordedNews oNews;
        oNews.m_iType = _iType;
        oNews.m_iText = _iText;
        oNews.m_iObject = _iObject;
        oNews.m_iFlag = _iFlag;
        m_aoNews.push_back(oNews);
        return static_cast<int>(m_aoNews.size());
    }
    int m_fn_iSetSender(int _iNews, int _iType, int _iSender)
    {
        m_aoNews.at(_iNews - 1).m_iSenderType = _iType;
        m_aoNews.at(_iNews - 1).m_iSender = _iSender;
        return 0;
    }
    int m_fn_iSetTeam(int _iNews, int _iTeam)
    {
        m_aoNews.at(_iNews - 1).m_iTeam = _iTeam;
        return 0;
    }
    int m_fn_iAddCyclist(int _iNews, int _iCyclist)
    {
        m_aoNews.at(_iNews - 1).m_aiCyclists.push_back(_iCyclist);
        return 0;
    }

    static int m_fn_iDate(int _iMonth, int _iDay) { return SystemTime::s_fn_iMakeTime(g_iDayYear, _iMonth, _iDay); }

    // Whether one of the reports holds the text.
    static bool m_fn_bReportedIn(const std::vector<std::string>& _raoReports, const std::string& _strText)
    {
        return std::any_of(_raoReports.begin(), _raoReports.end(),
                           [&](const std::string& _roReport) { return _roReport.find(_strText) != std::string::npos; });
    }
    // Whether a report made since the last call holds the text; takes the reports.
    bool m_fn_bReported(const std::string& _strText) { return m_fn_bReportedIn(m_fn_astrTakeReports(), _strText); }

    // Adds a row to a table and gives its key.
    int m_fn_iAddRow(int _iKeyColumn)
    {
        DBS_CAccessor oKey(m_poDatabase.get(), _iKeyColumn);
        const int iRow = oKey.AddRow(EROW_Index, 0);
        return oKey.iGet(EROW_Index, iRow);
    }
    // A search list of a team: status offered, rider type, affiliation index, activation
    // date, riders counted.
    int m_fn_iAddList(int _iTeam, int _iStatus, int _iActivation, int _iCount, int _iRenewal = 0)
    {
        const int iList = m_fn_iAddRow(DYN_search_list_IDsearch_list);
        m_fn_vSet(DYN_search_list_fkIDteam, iList, _iTeam);
        m_fn_vSet(DYN_search_list_fkIDstatut, iList, _iStatus);
        m_fn_vSet(DYN_search_list_gene_i_rider_type, iList, 1);
        m_fn_vSet(DYN_search_list_gene_i_affiliation, iList, 1);
        m_fn_vSet(DYN_search_list_gene_i_activation_date, iList, _iActivation);
        m_fn_vSet(DYN_search_list_gene_i_signature_date, iList, g_iNoDate);
        m_fn_vSet(DYN_search_list_gene_i_renewal, iList, _iRenewal);
        m_fn_vSet(DYN_search_list_gene_i_riders_counted, iList, _iCount);
        return iList;
    }
    // An offer of a list to a rider at a position, with its contact and decision dates.
    int m_fn_iAddOffer(int _iList, int _iPosition, int _iCyclist, int _iContact, int _iDecision, float _fSalary = 5000,
                       int _iLength = 2)
    {
        const int iOffer = m_fn_iAddRow(DYN_transfer_team_to_cyclist_IDtransfer_team_to_cyclist);
        m_fn_vSet(DYN_transfer_team_to_cyclist_fkIDsearch_list, iOffer, _iList);
        m_fn_vSet(DYN_transfer_team_to_cyclist_gene_i_position, iOffer, _iPosition);
        m_fn_vSet(DYN_transfer_team_to_cyclist_fkIDcyclist, iOffer, _iCyclist);
        m_fn_vSet(DYN_transfer_team_to_cyclist_gene_i_contact_date, iOffer, _iContact);
        m_fn_vSet(DYN_transfer_team_to_cyclist_gene_i_decision_date, iOffer, _iDecision);
        m_fn_vSetFloat(DYN_transfer_team_to_cyclist_finan_f_salary, iOffer, _fSalary);
        m_fn_vSet(DYN_transfer_team_to_cyclist_gene_i_length, iOffer, _iLength);
        return iOffer;
    }
    // A buy-out row for an offer: amount, asked price, accepted flag and the three dates.
    int m_fn_iAddBuyOut(int _iOffer, float _fAmount, float _fAsked, int _iAccepted, int _iSend, int _iTemporary,
                        int _iFinal)
    {
        const int iBuyOut = m_fn_iAddRow(DYN_transfer_team_to_team_IDtransfer_team_to_team);
        m_fn_vSetFloat(DYN_transfer_team_to_team_finan_f_amount, iBuyOut, _fAmount);
        m_fn_vSet(DYN_transfer_team_to_team_fkIDtransfer_team_to_cyclist, iBuyOut, _iOffer);
        m_fn_vSet(DYN_transfer_team_to_team_gene_i_temporary_answer_date, iBuyOut, _iTemporary);
        m_fn_vSet(DYN_transfer_team_to_team_gene_i_final_answer_date, iBuyOut, _iFinal);
        m_fn_vSet(DYN_transfer_team_to_team_gene_i_send_date, iBuyOut, _iSend);
        m_fn_vSetFloat(DYN_transfer_team_to_team_finan_f_asked_price, iBuyOut, _fAsked);
        m_fn_vSet(DYN_transfer_team_to_team_gene_i_accepted, iBuyOut, _iAccepted);
        m_fn_vSet(DYN_transfer_team_to_cyclist_fkIDtransfer_team_to_team, _iOffer, iBuyOut);
        return iBuyOut;
    }
    // Clears the fixture's offer tables, for a test that builds its own.
    void m_fn_vClearOffers()
    {
        for (int iKeyColumn : {DYN_search_list_IDsearch_list, DYN_transfer_team_to_cyclist_IDtransfer_team_to_cyclist,
                               DYN_transfer_team_to_team_IDtransfer_team_to_team})
            DBS_CAccessor(m_poDatabase.get(), iKeyColumn).DeleteAllRows();
    }

    // The date of the day turn: 10 July 2007 (m_iToday, the current date, is the day before).
    int m_iTurn = m_fn_iDate(7, 10);
    std::vector<SSolvedOffer> m_aoSolved;
    // 'U' unsolved, 'B' badly taken, with the rider, in firing order.
    std::vector<std::pair<char, int>> m_aoEvents;
    std::vector<SRecordedNews> m_aoNews;

    Reg_CSlot<int()> m_oMonthSlot;
    Reg_CSlot<int(const SSolvedOffer&)> m_oSolvedSlot;
    Reg_CSlot<int(CCyclistOffer*)> m_oUnsolvedSlot;
    Reg_CSlot<int(int)> m_oBadlyTakenSlot;
    Reg_CSlot<int(int, int, int, int)> m_oCreateNewsSlot;
    Reg_CSlot<int(int, int, int)> m_oSenderSlot;
    Reg_CSlot<int(int, int)> m_oTeamSlot;
    Reg_CSlot<int(int, int)> m_oCyclistSlot;
    Reg_CSlot<int(int, int)> m_aoFieldSlots[5];
};
