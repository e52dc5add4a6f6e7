// Test support: records every news the rules create and what its setters say, in place of the
// news service, while it lives.
#pragma once

#include "core/signal/Event.h"
#include "core/signal/Slot.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <vector>

// The first four members are filled by position in m_fn_iCreate, so their order matters.
// m_iPrivate starts at -1, so that a setter never called differs from one called with 0.
struct SRecordedNews
{
    int m_iKind = 0;
    int m_iText = 0;
    int m_iObject = 0;
    int m_iLast = 0;
    int m_iSenderKind = 0;
    int m_iSender = 0;
    int m_iPrivate = -1;
    int m_iPrivateTeam = 0;
    int m_iTeam = 0;
    int m_iRace = 0;
    int m_iField10 = 0;
};

class CNewsRecorder
{
public:
    // The slots are bound to this object's address, so a recorder must stay where it was built.
    CNewsRecorder()
    {
        GM2_fnConnectAnswer(CreateNews(), m_oCreateSlot, this, &CNewsRecorder::m_fn_iCreate);
        GM2_fnConnectAnswer(SetNewsSender(), m_oSenderSlot, this, &CNewsRecorder::m_fn_iSender);
        GM2_fnConnectAnswer(SetNewsPrivateTeam(), m_oPrivateSlot, this, &CNewsRecorder::m_fn_iPrivate);
        GM2_fnConnectAnswer(SetNewsTeam(), m_oTeamSlot, this, &CNewsRecorder::m_fn_iTeam);
        GM2_fnConnectAnswer(SetNewsRace(), m_oRaceSlot, this, &CNewsRecorder::m_fn_iRace);
        GM2_fnConnectAnswer(SetNewsField10(), m_oField10Slot, this, &CNewsRecorder::m_fn_iField10);
    }
    // In order of creation. A test may clear it between cases, after which the keys start at 1
    // again.
    std::vector<SRecordedNews> m_aoNews;

private:
    // News keys start at 1: 0 is no news. A news another service made (a game manager's own)
    // is not recorded.
    SRecordedNews& m_fn_roNews(int _iNews)
    {
        // Every setter comes through here, so an unknown key lands in m_oOther and cannot write
        // outside the list. Key 1 is index 0.
        if (_iNews < 1 || _iNews > static_cast<int>(m_aoNews.size()))
            return m_oOther;
        return m_aoNews[static_cast<std::size_t>(_iNews - 1)];
    }
    int m_fn_iCreate(int _iKind, int _iText, int _iObject, int _iLast)
    {
        // The size after the insertion is the key: the first news returns 1, the second 2.
        m_aoNews.push_back({_iKind, _iText, _iObject, _iLast});
        return static_cast<int>(m_aoNews.size());
    }
    // Calling a setter twice for one news overwrites the first values, so the entry holds the last
    // state. The return value is a plain 0.
    int m_fn_iSender(int _iNews, int _iKind, int _iSender)
    {
        m_fn_roNews(_iNews).m_iSenderKind = _iKind;
        m_fn_roNews(_iNews).m_iSender = _iSender;
        return 0;
    }
    int m_fn_iPrivate(int _iNews, int _iPrivate, int _iTeam)
    {
        m_fn_roNews(_iNews).m_iPrivate = _iPrivate;
        m_fn_roNews(_iNews).m_iPrivateTeam = _iTeam;
        return 0;
    }
    int m_fn_iTeam(int _iNews, int _iTeam)
    {
        m_fn_roNews(_iNews).m_iTeam = _iTeam;
        return 0;
    }
    int m_fn_iRace(int _iNews, int _iRace)
    {
        m_fn_roNews(_iNews).m_iRace = _iRace;
        return 0;
    }
    int m_fn_iField10(int _iNews, int _iValue)
    {
        m_fn_roNews(_iNews).m_iField10 = _iValue;
        return 0;
    }

    // Shared by all news not recorded here; its contents mean nothing and no test can read it.
    SRecordedNews m_oOther;
    Reg_CSlot<int(int, int, int, int)> m_oCreateSlot;
    Reg_CSlot<int(int, int, int)> m_oSenderSlot;
    Reg_CSlot<int(int, int, int)> m_oPrivateSlot;
    Reg_CSlot<int(int, int)> m_oTeamSlot;
    Reg_CSlot<int(int, int)> m_oRaceSlot;
    Reg_CSlot<int(int, int)> m_oField10Slot;
};
