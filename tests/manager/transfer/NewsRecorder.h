// Test support of the transfer rules' news: recording answers to CreateNews and to the setters
// the rules call, as the news service would answer them (a news row dated the next day), and
// to StoreWeeklyMoral.
#pragma once

#include "core/signal/Slot.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A news item as the recording answers saw it.
struct SRecordedNews
{
    int m_iKey, m_iType, m_iText, m_iObject, m_iFlag;
    int m_iSenderType = 0, m_iSender = 0, m_iField10 = 0, m_iField25 = 0;
};

class CNewsRecorder
{
public:
    // The news rows go to the database the pointer holds, dated the day after the date the
    // test holds.
    CNewsRecorder(const std::unique_ptr<DBS_CDatabaseData>& _roDatabase, const int& _riToday)
        : m_roDatabase(_roDatabase), m_riToday(_riToday)
    {
        GM2_fnConnectAnswer(CreateNews(), m_oCreateNewsSlot, this, &CNewsRecorder::m_fn_iCreateNews);
        GM2_fnConnectAnswer(SetNewsSender(), m_oSenderSlot, this, &CNewsRecorder::m_fn_iSetSender);
        GM2_fnConnectAnswer(SetNewsField10(), m_oField10Slot, this, &CNewsRecorder::m_fn_iSetField10);
        GM2_fnConnectAnswer(SetNewsField25(), m_oField25Slot, this, &CNewsRecorder::m_fn_iSetField25);
        GM2_fnConnectAnswer(StoreWeeklyMoral(), m_oMoralSlot, this, &CNewsRecorder::m_fn_iStoreWeeklyMoral);
    }

    static constexpr int s_iDay = 86400;

    std::vector<SRecordedNews> m_aoNews;
    std::vector<int> m_aiMoralStored;

private:
    int m_fn_iCreateNews(int _iType, int _iText, int _iObject, int _iFlag)
    {
        const int iNews = DBS_CAccessor(m_roDatabase.get(), DYN_news).AddRow(EROW_Key, 0);
        DBS_CAccessor(m_roDatabase.get(), DYN_news_gene_i_date).iSet(EROW_Key, iNews, m_riToday + s_iDay);
        m_aoNews.push_back({iNews, _iType, _iText, _iObject, _iFlag});
        return iNews;
    }
    SRecordedNews& m_fn_roNews(int _iNews)
    {
        for (SRecordedNews& roNews : m_aoNews)
            if (roNews.m_iKey == _iNews)
                return roNews;
        ADD_FAILURE() << "no news " << _iNews;
        static SRecordedNews s_oNone{};
        return s_oNone;
    }
    int m_fn_iSetSender(int _iNews, int _iType, int _iSender)
    {
        m_fn_roNews(_iNews).m_iSenderType = _iType;
        m_fn_roNews(_iNews).m_iSender = _iSender;
        return 0;
    }
    int m_fn_iSetField10(int _iNews, int _iValue) { return m_fn_roNews(_iNews).m_iField10 = _iValue, 0; }
    int m_fn_iSetField25(int _iNews, int _iValue) { return m_fn_roNews(_iNews).m_iField25 = _iValue, 0; }
    int m_fn_iStoreWeeklyMoral(int _iCyclist) { return m_aiMoralStored.push_back(_iCyclist), 0; }

    const std::unique_ptr<DBS_CDatabaseData>& m_roDatabase;
    const int& m_riToday;
    Reg_CSlot<int(int, int, int, int)> m_oCreateNewsSlot;
    Reg_CSlot<int(int, int, int)> m_oSenderSlot;
    Reg_CSlot<int(int, int)> m_oField10Slot;
    Reg_CSlot<int(int, int)> m_oField25Slot;
    Reg_CSlot<int(int)> m_oMoralSlot;
};
