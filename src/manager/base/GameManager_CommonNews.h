// GM2_CGameManager_CommonNews: the news services. A rule publishes news by firing CreateNews,
// which answers the new row's key in DYN_news, then the setters with that key to fill the
// row's parameters; the menus list the rows. The object answers those signals for as long as
// it exists (the manager owns it) and keeps the switch that turns news creation off.
//
// While news creation is off, CreateNews makes no row and answers 0, and every setter leaves
// a news key of 0 alone: the rules publish into nothing, and no news row is ever overwritten.
#pragma once

#include "core/signal/Slot.h"

class GM2_CGameManager_CommonNews
{
public:
    // Binds and connects the 31 answers.
    GM2_CGameManager_CommonNews();
    GM2_CGameManager_CommonNews(const GM2_CGameManager_CommonNews&) = delete;
    GM2_CGameManager_CommonNews& operator=(const GM2_CGameManager_CommonNews&) = delete;

    // The key of a new row dated tomorrow; 0 (no row) while news creation is off.
    int m_fn_iCreateNews(int _iType, int _iFormatedText, int _iFormatedObject, int _iFlag);
    // Sender types: 1 team, 2 cyclist, 3 staff member, 4 race; 5 and 6 only record their kind.
    int m_fn_iSetNewsSender(int _iNews, int _iSenderType, int _iSender);
    // Private to the team while the flag is set, else public.
    int m_fn_iSetNewsPrivateTeam(int _iNews, int _iFlag, int _iTeam);
    int m_fn_iSetNewsText(int _iNews, const char* _szText);
    int m_fn_iSetNewsFloat(int _iNews, float _fValue);
    // Replaces the team list with the _iCount keys.
    int m_fn_iSetNewsIntList(int _iNews, const int* _aiValues, int _iCount);
    // Deletes every news row (flag set) or those private to another team than the player's.
    int m_fn_iSetPlayerTeamNewsPrivate(int _iFlag);
    int m_fn_iSetNewsEnabled(int _iFlag);

    // 0 switches news creation off; the developer's switches file sets it.
    int m_bEnabled = 1;

private:
    // Writes the value into one integer column of the news row (the team, race, sponsor and
    // numbered parameter setters).
    template <int tiColumn>
    int m_fn_iSetNewsColumn(int _iNews, int _iValue);
    // Appends the key to one list column of the news row (nothing while news creation is off).
    template <int tiColumn>
    int m_fn_iAddToNewsList(int _iNews, int _iKey);

    // The slots, in the order they are connected.
    Reg_CSlot<int(int)> m_oSetNewsEnabledSlot;
    Reg_CSlot<int(int, int, int, int)> m_oCreateNewsSlot;
    Reg_CSlot<int(int, int, int)> m_oSetNewsSenderSlot;
    Reg_CSlot<int(int, int)> m_oSetNewsField10Slot;
    Reg_CSlot<int(int, int)> m_oSetNewsField16Slot;
    Reg_CSlot<int(int, int)> m_oSetNewsRaceSlot;
    Reg_CSlot<int(int, int)> m_oAddNewsRaceSlot;
    Reg_CSlot<int(int, int, int)> m_oSetNewsPrivateTeamSlot;
    Reg_CSlot<int(int, int)> m_oSetNewsTeamSlot;
    Reg_CSlot<int(int, int)> m_oSetNewsField6Slot;
    Reg_CSlot<int(int, int)> m_oSetNewsField7Slot;
    Reg_CSlot<int(int, int)> m_oSetNewsField8Slot;
    Reg_CSlot<int(int, int)> m_oSetNewsField13Slot;
    Reg_CSlot<int(int, int)> m_oSetNewsField14Slot;
    Reg_CSlot<int(int, int)> m_oSetNewsSponsorSlot;
    Reg_CSlot<int(int, int)> m_oSetNewsField18Slot;
    Reg_CSlot<int(int, int)> m_oSetNewsField37Slot;
    Reg_CSlot<int(int, const int*, int)> m_oSetNewsIntListSlot;
    Reg_CSlot<int(int, int)> m_oAddNewsTeamSlot;
    Reg_CSlot<int(int, int)> m_oSetNewsField3Slot;
    Reg_CSlot<int(int, int)> m_oSetNewsField25Slot;
    Reg_CSlot<int(int, float)> m_oSetNewsFloatSlot;
    Reg_CSlot<int(int, int)> m_oSetNewsField27Slot;
    Reg_CSlot<int(int, int)> m_oSetNewsField28Slot;
    Reg_CSlot<int(int, const char*)> m_oSetNewsTextSlot;
    Reg_CSlot<int(int, int)> m_oSetNewsField32Slot;
    Reg_CSlot<int(int, int)> m_oAddNewsCyclistSlot;
    Reg_CSlot<int(int, int)> m_oAddNewsCyclistToList2Slot;
    Reg_CSlot<int(int, int)> m_oSetNewsField17Slot;
    Reg_CSlot<int(int, int)> m_oSetNewsField42Slot;
    Reg_CSlot<int(int)> m_oSetPlayerTeamNewsPrivateSlot;
};
