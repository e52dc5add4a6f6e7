// The stage headline: the situation of a classified stage and the draw of its text.
#include "manager/results/media/StageHeadline.h"

#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/Database.h"
#include "gamedata/Schema.h"
#include "manager/results/results/ClassificationRows.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace {

// The rank of a rider who has left the race.
constexpr int s_iRankOut = 250;
// Riders within this many milliseconds of the winner count as one bunch.
constexpr int s_iBunchGap = 2000;

// The races and the country the headlines name by id.
constexpr int s_iRaceNationalTour = 25;
constexpr int s_iRaceClassic77 = 77;
constexpr int s_iRace87 = 87;
constexpr int s_iRace4 = 4;
constexpr int s_iNationalDayCountry = 3;

bool fn_bIsStageRaceClass(int _iClass)
{
    return _iClass == 21 || _iClass == 23 || _iClass == 25 || _iClass == 26 || _iClass == 27;
}

bool fn_bIsLowerClass(int _iClass)
{
    return _iClass == 22 || _iClass == 24 || _iClass == 28 || _iClass == 29 || _iClass == 30;
}

// The winner's time plus the bunch gap against the time at a position (from 1): a position past
// the ranked riders compares false.
bool fn_bBunchReaches(const GM2_SHeadlineStage& _roStage, int _iPosition)
{
    if (_iPosition < 1 || static_cast<std::size_t>(_iPosition) > _roStage.m_viTimes.size())
        return false;
    return static_cast<std::int64_t>(_roStage.m_viTimes[0]) + s_iBunchGap > _roStage.m_viTimes[static_cast<std::size_t>(_iPosition) - 1];
}

bool fn_bSoloAhead(const GM2_SHeadlineStage& _roStage, int _iPosition)
{
    if (_iPosition < 1 || static_cast<std::size_t>(_iPosition) > _roStage.m_viTimes.size())
        return false;
    return static_cast<std::int64_t>(_roStage.m_viTimes[0]) + s_iBunchGap < _roStage.m_viTimes[static_cast<std::size_t>(_iPosition) - 1];
}

// A flat stage's headline follows how it was won: its sprint situation when the bunch came in
// together (up to the 69th rider, or the last of a smaller field), a solo's when the winner came
// in more than 2 s before the fifth (alone or out of a small breakaway), the default otherwise.
int fn_iFlatStageSituation(const GM2_SHeadlineStage& _roStage, int _iSprintSituation)
{
    const int iNum = static_cast<int>(_roStage.m_viTimes.size());
    if (fn_bBunchReaches(_roStage, std::min(iNum, 69)))
        return _iSprintSituation;
    if (fn_bSoloAhead(_roStage, 5))
        return GM2_eHeadline_ClassicSolo;
    return GM2_eHeadline_Default;
}

} // namespace

int GM2_fnChooseHeadlineSituation(const GM2_SHeadlineStage& _roStage)
{
    const std::vector<int>& roTeams = _roStage.m_viTeams;
    const int iNum = static_cast<int>(roTeams.size());
    if (iNum < 2)
        return GM2_eHeadline_Default;
    // How many of positions 3 to 6 ride for the winner's team.
    int iTeamMates = 0;
    if (iNum >= 6)
        iTeamMates = static_cast<int>(std::count(roTeams.begin() + 2, roTeams.begin() + 6, roTeams[0]));

    // The team results come first, whatever the race.
    if (iNum >= 3 && roTeams[0] == roTeams[1] && roTeams[1] == roTeams[2])
        return GM2_eHeadline_TeamOneTwoThree;
    if (roTeams[0] == roTeams[1] && iTeamMates >= 2)
        return GM2_eHeadline_TeamDominates;
    if (roTeams[0] == roTeams[1])
        return GM2_eHeadline_TeamOneTwo;

    switch (_roStage.m_iRace)
    {
    case s_iRaceNationalTour:
        if (_roStage.m_bNationalDay && _roStage.m_iWinnerCountry == s_iNationalDayCountry)
            return GM2_eHeadline_NationalDay;
        if (_roStage.m_iPreviousLeader == _roStage.m_iLeader && _roStage.m_iLeader == _roStage.m_iWinner)
            return GM2_eHeadline_LeaderWinsAgain;
        return GM2_eHeadline_Default;
    case s_iRaceClassic77:
        if (fn_bBunchReaches(_roStage, 30))
            return GM2_eHeadline_ClassicBunch;
        if (fn_bSoloAhead(_roStage, 5))
            return GM2_eHeadline_ClassicSolo;
        return GM2_eHeadline_Default;
    case s_iRace87: return GM2_eHeadline_Race87;
    case s_iRace4: return GM2_eHeadline_Race4;
    default: break;
    }

    if (fn_bIsStageRaceClass(_roStage.m_iUCIClass))
    {
        if (_roStage.m_iValue == 1)
            return fn_iFlatStageSituation(_roStage, GM2_eHeadline_BunchSprint);
        if (_roStage.m_iValue == 4)
        {
            if (_roStage.m_iNumRaceRows > 0 && _roStage.m_iLeader == _roStage.m_iWinner &&
                _roStage.m_iPreviousLeader != _roStage.m_iWinner)
                return GM2_eHeadline_NewLeaderWins;
            return GM2_eHeadline_MountainStage;
        }
        return GM2_eHeadline_Default;
    }
    if (fn_bIsLowerClass(_roStage.m_iUCIClass) && _roStage.m_iValue == 1)
        return fn_iFlatStageSituation(_roStage, GM2_eHeadline_FlatStage);
    return GM2_eHeadline_Default;
}

int GM2_fnPickHeadlineText(DBS_CDatabase* _poDatabase, int _iSituation)
{
    DBS_CAccessor oTexts(_poDatabase, STA_headline_text_gene_li_texts);
    if (!oTexts.IsKey(_iSituation))
        return -1;
    const int iNumTexts = oTexts.GetListSize(EROW_Key, _iSituation);
    if (iNumTexts <= 0)
        return -1;
    return oTexts.iListGet(EROW_Key, _iSituation, Basic_fnRand() % iNumTexts);
}

int GM2_fnDrawHeadline(DBS_CDatabase* _poDatabase, int _iSituation)
{
    int iText = GM2_fnPickHeadlineText(_poDatabase, _iSituation);
    if (iText == -1 && _iSituation != GM2_eHeadline_Default)
        iText = GM2_fnPickHeadlineText(_poDatabase, GM2_eHeadline_Default);
    return iText == -1 ? 0 : iText;
}

GM2_SHeadlineStage GM2_fnReadHeadlineStage(DBS_CDatabase* _poDatabase, int _iStage, int _iWinner, int _iLeader,
                                           int _iPreviousLeader)
{
    GM2_SHeadlineStage stStage;
    stStage.m_iWinner = _iWinner;
    stStage.m_iLeader = _iLeader;
    stStage.m_iPreviousLeader = _iPreviousLeader;
    stStage.m_iRace = DBS_CAccessor(_poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    stStage.m_iUCIClass = DBS_CAccessor(_poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, stStage.m_iRace);
    stStage.m_iValue = DBS_CAccessor(_poDatabase, STA_stage_fkIDrelief).iGet(EROW_Key, _iStage);
    // A stage nobody won alone has no winner, and no winner's country.
    if (_iWinner > 0)
        stStage.m_iWinnerCountry = DBS_CAccessor(_poDatabase, DYN_cyclist_fkIDcountry).iGet(EROW_Key, _iWinner);

    const std::time_t iDate = DBS_CAccessor(_poDatabase, STA_stage_gene_i_computed_date).iGet(EROW_Key, _iStage);
    std::tm stDate{};
    if (localtime_r(&iDate, &stDate) != nullptr)
        stStage.m_bNationalDay = stDate.tm_mon == 6 && stDate.tm_mday == 14;

    DBS_CAccessor oTeam(_poDatabase, DYN_cyclist_fkIDteam);
    for (const GM2_SClassificationRow& roRow : GM2_fnSelectClassificationRows(_poDatabase, true, _iStage, 1))
    {
        if (roRow.m_iRank == s_iRankOut)
            continue;
        stStage.m_viTeams.push_back(oTeam.iGet(EROW_Key, roRow.m_iCyclist));
        stStage.m_viTimes.push_back(roRow.m_iValue);
    }
    for (const GM2_SClassificationRow& roRow : GM2_fnSelectClassificationRows(_poDatabase, false, stStage.m_iRace, 1))
    {
        if (roRow.m_iRank != s_iRankOut)
            ++stStage.m_iNumRaceRows;
    }
    return stStage;
}

int GM2_fnChooseHeadline(DBS_CDatabase* _poDatabase, int _iStage, int _iWinner, int _iLeader, int _iPreviousLeader)
{
    const GM2_SHeadlineStage stStage = GM2_fnReadHeadlineStage(_poDatabase, _iStage, _iWinner, _iLeader, _iPreviousLeader);
    return GM2_fnDrawHeadline(_poDatabase, GM2_fnChooseHeadlineSituation(stStage));
}
