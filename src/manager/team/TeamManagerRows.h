// What the team manager's files share: the player's rows, the teams the rules leave out, the
// news they publish and the team lists they walk in an order of their own.
#pragma once

#include "core/signal/Event.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"

#include <algorithm>
#include <vector>

namespace GM2_TeamManager {

// Every news of the team manager is of this kind.
constexpr int g_iNewsKind = 5;
// The sender of the news the game itself sends (sender kind 6 ignores the id).
constexpr int g_iSenderGame = 6;
constexpr int g_iSenderTeam = 1;

constexpr int g_iFirstDivision = 10;
constexpr int g_iSecondDivision = 11;

// The player is the first row of the user table and his manager the first row of the managers.
constexpr int g_iPlayerRow = 0;

// The pseudo teams (riders without a team, young riders) are no team of the rules.
inline bool fnIsPseudoTeam(int _iTeam)
{
    return _iTeam == DYN_team_LOOSER_TEAM || _iTeam == DYN_team_YOUNG_FREE_RIDERS;
}

// The player's team (0 when he has none).
inline int fnGetPlayerTeam(DBS_CDatabaseData* _poDatabase)
{
    return DBS_CAccessor(_poDatabase, GAM_user_fkIDteam).iGet(EROW_Index, g_iPlayerRow);
}

// A news of the team manager's kind; its key, 0 when none was made.
inline int fnCreateNews(int _iText, int _iObject, int _iLast)
{
    return RegFire4(CreateNews(), g_iNewsKind, _iText, _iObject, _iLast);
}

// A news sent by a team, shown only to another team.
inline int fnCreatePrivateTeamNews(int _iText, int _iObject, int _iLast, int _iSender, int _iPrivateTo)
{
    const int iNews = fnCreateNews(_iText, _iObject, _iLast);
    RegFire3(SetNewsSender(), iNews, g_iSenderTeam, _iSender);
    RegFire3(SetNewsPrivateTeam(), iNews, 1, _iPrivateTo);
    return iNews;
}

// The keys of the team rows that pass the filter, ordered by a value of theirs: largest first
// when descending, else smallest first; rows of equal values keep their table order.
template <typename TValue, typename TFilter>
std::vector<int> fnSortedTeams(DBS_CDatabaseData* _poDatabase, TValue _fnValue, bool _bDescending, TFilter _fnKeep)
{
    struct SEntry
    {
        int m_iTeam;
        float m_fValue;
    };
    std::vector<SEntry> aoEntries;
    DBS_CAccessor oKeys(_poDatabase, DYN_team_IDteam);
    const int iNumTeams = oKeys.GetNumRows();
    for (int i = 0; i < iNumTeams; ++i)
    {
        const int iTeam = oKeys.iGet(EROW_Index, i);
        if (_fnKeep(iTeam))
            aoEntries.push_back({iTeam, static_cast<float>(_fnValue(iTeam))});
    }
    std::stable_sort(aoEntries.begin(), aoEntries.end(), [_bDescending](const SEntry& _roA, const SEntry& _roB) {
        return _bDescending ? _roA.m_fValue > _roB.m_fValue : _roA.m_fValue < _roB.m_fValue;
    });
    std::vector<int> aiTeams;
    for (const SEntry& roEntry : aoEntries)
        aiTeams.push_back(roEntry.m_iTeam);
    return aiTeams;
}

} // namespace GM2_TeamManager
