// The news services: creating a news row with its defaults, its sender, its parameters and
// lists, and the deletion of the news the player may not see.
#include "manager/base/GameManager_CommonNews.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <algorithm>
#include <iterator>

namespace {

// A news row is dated the day after the current date.
constexpr int g_iSecondsPerDay = 86400;

// Where each sender type is written and the sender kind code it records; column 0 writes no
// sender.
struct SSenderType
{
    // Matched against the sender type passed to SetNewsSender. A type with no entry here is
    // reported and nothing is written.
    int m_iType;
    int m_iColumn;
    // Written to the sender kind column for each listed type, including those whose m_iColumn is
    // 0.
    int m_iKindCode;
};
// Sender type 2 with sender 40, for example, writes 40 to DYN_news_fkIDcyclist_sender and 129 to
// DYN_news_gene_i_sender_kind. Type 5 writes only 261 and leaves the sender columns as they were.
constexpr SSenderType g_aoSenderTypes[] = {
    {1, DYN_news_fkIDteam, 172},            // team
    {2, DYN_news_fkIDcyclist_sender, 129},  // cyclist
    {3, DYN_news_fkIDstaff_sender, 128},    // staff member
    {4, DYN_news_fkIDrace, 135},            // race
    {5, 0, 261},
    {6, 0, 91},
};

// The list columns and the report of a zero key appended to each.
struct SNewsList
{
    // The key of the lookup: m_fn_iAddToNewsList finds its entry by comparing this with its
    // template argument.
    int m_iColumn;
    const char* m_szBadKey;
};
// Each column that m_fn_iAddToNewsList is instantiated with needs an entry here, because the entry
// found is used without testing for the end of the table.
constexpr SNewsList g_aoNewsLists[] = {
    {DYN_news_gene_li_teams, "m_fn_vAddNewsTeam : Bad argument"},
    {DYN_news_gene_li_races, "m_fn_vAddNewsRace : Bad argument"},
    {DYN_news_gene_li_cyclists, "m_fn_vAddNewsCyclist : Bad argument"},
    {DYN_news_gene_li_cyclists_2, "m_fn_vAddNewsCyclistToList2 : Bad argument"},
};

// Key 0 is what CreateNews answers while news creation is off: no row to write.
bool fnIsNews(int _iNews)
{
    // CreateNews also answers 0 when there is no database or no row could be added, so this one
    // test lets a caller run its whole chain of setters after a failed creation.
    return _iNews != 0;
}

// Finds the row by its key, not its index, and does not test the key itself: callers filter out 0
// with fnIsNews first.
void fnSetInt(int _iColumn, int _iNews, int _iValue)
{
    DBS_CAccessor(GM2_fnGetDatabase(), _iColumn).iSet(EROW_Key, _iNews, _iValue);
}

} // namespace

// Each line ties one signal to its slot and to the method that answers it. The single-column
// setters and the list appenders are template instances, so the column in the angle brackets is
// what tells one service from another. The slots call back on this object.
GM2_CGameManager_CommonNews::GM2_CGameManager_CommonNews()
{
    using C = GM2_CGameManager_CommonNews;
    GM2_fnConnectAnswer(SetNewsEnabled(), m_oSetNewsEnabledSlot, this, &C::m_fn_iSetNewsEnabled);
    GM2_fnConnectAnswer(CreateNews(), m_oCreateNewsSlot, this, &C::m_fn_iCreateNews);
    GM2_fnConnectAnswer(SetNewsSender(), m_oSetNewsSenderSlot, this, &C::m_fn_iSetNewsSender);
    GM2_fnConnectAnswer(SetNewsField10(), m_oSetNewsField10Slot, this, &C::m_fn_iSetNewsColumn<DYN_news_gene_i_field_10>);
    GM2_fnConnectAnswer(SetNewsField16(), m_oSetNewsField16Slot, this, &C::m_fn_iSetNewsColumn<DYN_news_gene_i_field_16>);
    // This is the column that SetNewsSender fills for sender type 4, so on the same row the later
    // of the two calls wins. SetNewsTeam and sender type 1 share DYN_news_fkIDteam in the same
    // way.
    GM2_fnConnectAnswer(SetNewsRace(), m_oSetNewsRaceSlot, this, &C::m_fn_iSetNewsColumn<DYN_news_fkIDrace>);
    GM2_fnConnectAnswer(AddNewsRace(), m_oAddNewsRaceSlot, this, &C::m_fn_iAddToNewsList<DYN_news_gene_li_races>);
    GM2_fnConnectAnswer(SetNewsPrivateTeam(), m_oSetNewsPrivateTeamSlot, this, &C::m_fn_iSetNewsPrivateTeam);
    GM2_fnConnectAnswer(SetNewsTeam(), m_oSetNewsTeamSlot, this, &C::m_fn_iSetNewsColumn<DYN_news_fkIDteam>);
    GM2_fnConnectAnswer(SetNewsField6(), m_oSetNewsField6Slot, this, &C::m_fn_iSetNewsColumn<DYN_news_gene_i_field_6>);
    GM2_fnConnectAnswer(SetNewsField7(), m_oSetNewsField7Slot, this, &C::m_fn_iSetNewsColumn<DYN_news_gene_i_field_7>);
    GM2_fnConnectAnswer(SetNewsField8(), m_oSetNewsField8Slot, this, &C::m_fn_iSetNewsColumn<DYN_news_gene_i_field_8>);
    GM2_fnConnectAnswer(SetNewsField13(), m_oSetNewsField13Slot, this, &C::m_fn_iSetNewsColumn<DYN_news_gene_i_field_13>);
    GM2_fnConnectAnswer(SetNewsField14(), m_oSetNewsField14Slot, this, &C::m_fn_iSetNewsColumn<DYN_news_gene_i_field_14>);
    GM2_fnConnectAnswer(SetNewsSponsor(), m_oSetNewsSponsorSlot, this, &C::m_fn_iSetNewsColumn<DYN_news_gene_i_sponsor>);
    GM2_fnConnectAnswer(SetNewsField18(), m_oSetNewsField18Slot, this, &C::m_fn_iSetNewsColumn<DYN_news_gene_i_field_18>);
    GM2_fnConnectAnswer(SetNewsField37(), m_oSetNewsField37Slot, this, &C::m_fn_iSetNewsColumn<DYN_news_gene_i_field_37>);
    // Works on the same list column as AddNewsTeam: called after it, this drops the teams already
    // appended; called before it, the appended teams follow these values.
    GM2_fnConnectAnswer(SetNewsIntList(), m_oSetNewsIntListSlot, this, &C::m_fn_iSetNewsIntList);
    GM2_fnConnectAnswer(AddNewsTeam(), m_oAddNewsTeamSlot, this, &C::m_fn_iAddToNewsList<DYN_news_gene_li_teams>);
    GM2_fnConnectAnswer(SetNewsField3(), m_oSetNewsField3Slot, this, &C::m_fn_iSetNewsColumn<DYN_news_gene_i_field_3>);
    GM2_fnConnectAnswer(SetNewsField25(), m_oSetNewsField25Slot, this, &C::m_fn_iSetNewsColumn<DYN_news_gene_i_field_25>);
    GM2_fnConnectAnswer(SetNewsFloat(), m_oSetNewsFloatSlot, this, &C::m_fn_iSetNewsFloat);
    GM2_fnConnectAnswer(SetNewsField27(), m_oSetNewsField27Slot, this, &C::m_fn_iSetNewsColumn<DYN_news_gene_i_field_27>);
    GM2_fnConnectAnswer(SetNewsField28(), m_oSetNewsField28Slot, this, &C::m_fn_iSetNewsColumn<DYN_news_gene_i_field_28>);
    GM2_fnConnectAnswer(SetNewsText(), m_oSetNewsTextSlot, this, &C::m_fn_iSetNewsText);
    GM2_fnConnectAnswer(SetNewsField32(), m_oSetNewsField32Slot, this, &C::m_fn_iSetNewsColumn<DYN_news_gene_i_field_32>);
    GM2_fnConnectAnswer(AddNewsCyclist(), m_oAddNewsCyclistSlot, this, &C::m_fn_iAddToNewsList<DYN_news_gene_li_cyclists>);
    GM2_fnConnectAnswer(AddNewsCyclistToList2(), m_oAddNewsCyclistToList2Slot, this,
                        &C::m_fn_iAddToNewsList<DYN_news_gene_li_cyclists_2>);
    GM2_fnConnectAnswer(SetNewsField17(), m_oSetNewsField17Slot, this, &C::m_fn_iSetNewsColumn<DYN_news_gene_i_field_17>);
    GM2_fnConnectAnswer(SetNewsField42(), m_oSetNewsField42Slot, this, &C::m_fn_iSetNewsColumn<DYN_news_gene_i_field_42>);
    GM2_fnConnectAnswer(SetPlayerTeamNewsPrivate(), m_oSetPlayerTeamNewsPrivateSlot, this,
                        &C::m_fn_iSetPlayerTeamNewsPrivate);
}

int GM2_CGameManager_CommonNews::m_fn_iSetNewsEnabled(int _iFlag)
{
    // Any nonzero flag turns creation on. Rows that already exist are not touched.
    m_bEnabled = _iFlag;
    return 0;
}

int GM2_CGameManager_CommonNews::m_fn_iCreateNews(int _iType, int _iFormatedText, int _iFormatedObject, int _iFlag)
{
    // Tested before the arguments, so bad IDs are not reported while creation is off.
    if (!m_bEnabled)
        return 0;
    VZ_ASSERT(_iFormatedText != 0, "CreateNews : Bad formated ID");
    VZ_ASSERT(_iFormatedObject != 0, "CreateNews : Bad object formated ID");
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "CreateNews : no game database"))
        return 0;
    // The answer is a row index, for which 0 is valid, hence the test for a negative value. The
    // key handed to the caller is a different number and is read from the row next.
    const int iRow = DBS_CAccessor(poDatabase, DYN_news).AddRow(EROW_Index, 0);
    if (!VZ_CHECK(iRow >= 0, "CreateNews : no row added"))
        return 0;
    const int iNews = DBS_CAccessor(poDatabase, DYN_news_IDnews).iGet(EROW_Index, iRow);
    // Starting values of the new row, which is public: private flag 0 and private team 0. The
    // not-flag column is 0 only for a flag of exactly 1; a flag of 2 stores 2 in the flag column
    // and 1 in the not-flag column. With a current date of 1000000, the row is dated 1086400.
    const struct
    {
        int m_iColumn;
        int m_iValue;
    } aoDefaults[] = {
        {DYN_news_gene_i_formated_text, _iFormatedText},
        {DYN_news_gene_i_type, _iType},
        {DYN_news_gene_i_date, RegFire0(fn_poEvent_GetCurrentDate()) + g_iSecondsPerDay},
        {DYN_news_gene_i_formated_object, _iFormatedObject},
        {DYN_news_gene_i_not_flag, _iFlag != 1 ? 1 : 0},
        {DYN_news_gene_i_private, 0},
        {DYN_news_fkIDteam_private, 0},
        {DYN_news_gene_i_flag, _iFlag},
    };
    // The row is still addressed by the index AddRow gave; the later setters know only its key.
    for (const auto& roDefault : aoDefaults)
        DBS_CAccessor(poDatabase, roDefault.m_iColumn).iSet(EROW_Index, iRow, roDefault.m_iValue);
    return iNews;
}

int GM2_CGameManager_CommonNews::m_fn_iSetNewsSender(int _iNews, int _iSenderType, int _iSender)
{
    VZ_ASSERT(_iSender != 0, "m_fn_vSetNewsSender : Bad sender ID");
    VZ_ASSERT(_iSenderType >= 0, "m_fn_vSetNewsSender : Bad sender type");
    // The type is looked up before the news key is tested, so an unknown type is reported even
    // when the key is 0.
    const auto itType = std::find_if(std::begin(g_aoSenderTypes), std::end(g_aoSenderTypes),
                                     [_iSenderType](const SSenderType& _roType) { return _roType.m_iType == _iSenderType; });
    if (itType == std::end(g_aoSenderTypes))
    {
        VZ_ASSERT(false, "CreateNews : C'est quoi ce type de sender ???");
        return 0;
    }
    if (!fnIsNews(_iNews))
        return 0;
    if (itType->m_iColumn != 0)
        fnSetInt(itType->m_iColumn, _iNews, _iSender);
    // Written for types without a sender column too, since for them it is the only trace of the
    // sender.
    fnSetInt(DYN_news_gene_i_sender_kind, _iNews, itType->m_iKindCode);
    return 0;
}

// The column is a template argument so that every instance keeps the plain (int, int) signature
// its slot expects. Only the key is tested, not m_bEnabled: a row made before creation was
// switched off can still be filled.
template <int tiColumn>
int GM2_CGameManager_CommonNews::m_fn_iSetNewsColumn(int _iNews, int _iValue)
{
    if (fnIsNews(_iNews))
        fnSetInt(tiColumn, _iNews, _iValue);
    return 0;
}

int GM2_CGameManager_CommonNews::m_fn_iSetNewsPrivateTeam(int _iNews, int _iFlag, int _iTeam)
{
    if (!fnIsNews(_iNews))
        return 0;
    fnSetInt(DYN_news_gene_i_private, _iNews, _iFlag);
    // The team is forced to 0 when the flag is 0, whatever _iTeam holds.
    // m_fn_iSetPlayerTeamNewsPrivate looks only at this column, so a leftover team would get a
    // public row deleted.
    fnSetInt(DYN_news_fkIDteam_private, _iNews, _iFlag != 0 ? _iTeam : 0);
    return 0;
}

int GM2_CGameManager_CommonNews::m_fn_iSetNewsText(int _iNews, const char* _szText)
{
    // A null text is stored as an empty string.
    if (fnIsNews(_iNews))
        DBS_CAccessor(GM2_fnGetDatabase(), DYN_news_gene_sz_text).szSet(EROW_Key, _iNews, _szText != nullptr ? _szText : "");
    return 0;
}

int GM2_CGameManager_CommonNews::m_fn_iSetNewsFloat(int _iNews, float _fValue)
{
    if (fnIsNews(_iNews))
        DBS_CAccessor(GM2_fnGetDatabase(), DYN_news_gene_f_field).fSet(EROW_Key, _iNews, _fValue);
    return 0;
}

int GM2_CGameManager_CommonNews::m_fn_iSetNewsIntList(int _iNews, const int* _aiValues, int _iCount)
{
    // A null array is accepted only with a count of 0, which empties the list. The check precedes
    // the key test, so bad arguments are reported even for key 0.
    if (!VZ_CHECK(_iCount >= 0 && (_aiValues != nullptr || _iCount == 0),
                  Basic_fnFormat("SetNewsIntList : %d values at %p", _iCount, static_cast<const void*>(_aiValues))))
        return 0;
    if (!fnIsNews(_iNews))
        return 0;
    DBS_CAccessor oTeams(GM2_fnGetDatabase(), DYN_news_gene_li_teams);
    // The list is sized first so that each index written below exists.
    oTeams.SetListSize(EROW_Key, _iNews, _iCount);
    for (int i = 0; i < _iCount; ++i)
        oTeams.iListSet(EROW_Key, _iNews, i, _aiValues[i]);
    return 0;
}

// Unlike the column setters, this also tests m_bEnabled, so while creation is off it leaves even
// an existing row's list unchanged and reports no zero key.
template <int tiColumn>
int GM2_CGameManager_CommonNews::m_fn_iAddToNewsList(int _iNews, int _iKey)
{
    if (!m_bEnabled)
        return 0;
    const auto itList = std::find_if(std::begin(g_aoNewsLists), std::end(g_aoNewsLists),
                                     [](const SNewsList& _roList) { return _roList.m_iColumn == tiColumn; });
    VZ_ASSERT(_iKey != 0, itList->m_szBadKey);
    if (!fnIsNews(_iNews))
        return 0;
    DBS_CAccessor oList(GM2_fnGetDatabase(), tiColumn);
    // The old size is the index of the new last element: a list of 2 grows to 3 and the key goes
    // to index 2. Nothing looks for the key first, so adding it twice lists it twice.
    const int iSize = oList.GetListSize(EROW_Key, _iNews);
    oList.SetListSize(EROW_Key, _iNews, iSize + 1);
    oList.iListSet(EROW_Key, _iNews, iSize, _iKey);
    return 0;
}

int GM2_CGameManager_CommonNews::m_fn_iSetPlayerTeamNewsPrivate(int _iFlag)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "SetPlayerTeamNewsPrivate : no game database"))
        return 0;
    DBS_CAccessor oNews(poDatabase, DYN_news);
    if (_iFlag != 0)
    {
        oNews.DeleteAllRows();
        return 0;
    }
    // The player's team comes from the first row of the user table.
    const int iPlayerTeam = DBS_CAccessor(poDatabase, GAM_user_fkIDteam).iGet(EROW_Index, 0);
    DBS_CAccessor oPrivateTeam(poDatabase, DYN_news_fkIDteam_private);
    // The count is read once and the loop walks upwards, so it relies on row indices staying put
    // while rows are being deleted; DeleteNow comes only after the loop.
    const int iNumRows = oPrivateTeam.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
    {
        const int iTeam = oPrivateTeam.iGet(EROW_Index, i);
        // Team 0 marks a row private to nobody, which stays. With player team 5, rows of teams 0
        // and 5 are kept and a row of team 8 is deleted.
        if (iTeam != 0 && iTeam != iPlayerTeam)
            oNews.DeleteRow(i, EROW_Index);
    }
    oNews.DeleteNow();
    return 0;
}
