// The "News Career" process: the star riders' targets and the big races' favourites, announced
// in the news as the leaders' programmes of the season are drawn.
#include "manager/results/media/GameProcess_NewsCareer.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/results/media/JournalRows.h"

#include <algorithm>

namespace {

// Listens to four events and writes news about coming races, dated before the race starts. A star
// rider's target is handled at once: filters, a chance draw, then the news. Favourites take
// several calls: riders are added one at a time to a list per race, publishing turns the full
// lists into news, and clearing empties them. Publishing leaves the lists in place, so without a
// clear a second publish would announce the same races again. Both kinds of news draw from one
// generator, so the order of the draws decides what a given random sequence produces.
constexpr int s_iLastTargetMonth = 3;
// A star's chance of a target news grows from nothing at 380 to certainty at 410.
constexpr float s_fStarMinValue = 380.0f;
constexpr float s_fStarCertainValue = 410.0f;
constexpr float s_fFavouriteMinValue = 374.0f;
constexpr int s_aiFavouriteClasses[] = {25, 26};
constexpr int s_iNumFavourites = 3;

constexpr int s_iNewsKind = 1;
constexpr int s_iNewsSenderKind = 6;
constexpr int s_iTargetObjectMin = 888;
constexpr int s_iTargetObjectMax = 890;
constexpr int s_iFavouritesText = 924;
constexpr int s_iFavouritesObject = 921;

// The target texts and the second race by leader type; any other type takes the last row.
struct STargetNews
{
    int m_iLeaderType;
    int m_iTextMin;
    int m_iTextMax;
    int m_iSecondRace;
};
// Each row gives leader type, first and last text, and second race, where 0 means no second race.
// Type 15 draws from texts 894 to 895 and adds race 135; type 21 draws from 896 to 897 and adds
// none. The fallback row must stay last, because the lookup returns the final element when no type
// matches.
constexpr STargetNews s_aoTargetNews[] = {
    {15, 894, 895, 135}, {16, 894, 895, 25}, {17, 894, 895, 18}, {21, 896, 897, 0}, {22, 898, 899, 0}, {0, 891, 893, 0},
};

const STargetNews& fnTargetNews(int _iLeaderType)
{
    for (const STargetNews& roNews : s_aoTargetNews)
        if (roNews.m_iLeaderType == _iLeaderType)
            return roNews;
    return s_aoTargetNews[std::size(s_aoTargetNews) - 1];
}

// The day of the race's first stage; 0 for a race without stages.
int fnFirstDay(DBS_CDatabase* _poDatabase, int _iRace)
{
    const int iStage = DBS_CAccessor(_poDatabase, STA_race_fkIDfirst_stage).iGet(EROW_Key, _iRace);
    return iStage > 0 ? DBS_CAccessor(_poDatabase, STA_stage_gene_i_day).iGet(EROW_Key, iStage) : 0;
}

// The day of a news announcing a race that starts on that day: drawn among the days before,
// at most _iDaysBefore of them; day 0 for a race without a day.
int fnDrawNewsDay(CRandom& _roRandom, int _iRaceDay, int _iDaysBefore)
{
    // For a race on day 15 and 10 days before, the bounds are 5 and 14; on day 3 the lower bound
    // is raised from -7 to 0, giving 0 and 2. A race without a day returns before drawing, so it
    // does not advance the generator.
    return _iRaceDay >= 1 ? _roRandom.m_fn_iGetIntRange(std::max(_iRaceDay - _iDaysBefore, 0), _iRaceDay - 1) : 0;
}

int fnMakeDate(int _iDay, int _iMonth)
{
    return RegFire3(fn_poEvent_MakeDate(), _iDay, _iMonth, RegFire0(fn_poEvent_GetCurrentYear()));
}

// The date the news carries, written over the creation date.
void fnSetNewsDate(DBS_CDatabase* _poDatabase, int _iNews, int _iDate)
{
    // An id of 0 or less is no usable row key, so the date is not written.
    if (_iNews > 0)
        DBS_CAccessor(_poDatabase, DYN_news_gene_i_date).iSet(EROW_Key, _iNews, _iDate);
}

} // namespace

// Each slot is bound to its method before it is connected, so an event cannot reach a slot that
// has no target yet.
GM2_CGameProcess_NewsCareer::GM2_CGameProcess_NewsCareer()
{
    m_fn_vSetName("News Career");
    m_oStarRiderProgramSlot.m_fn_vBind(this, &GM2_CGameProcess_NewsCareer::m_fn_vNewsStarRiderProgram);
    Reg_fnConnect(NewsStarRiderProgram(), &m_oStarRiderProgramSlot);
    m_oAddFavouriteSlot.m_fn_vBind(this, &GM2_CGameProcess_NewsCareer::m_fn_vAddBigRaceFavourite);
    Reg_fnConnect(AddBigRaceFavourite(), &m_oAddFavouriteSlot);
    m_oPublishFavouritesSlot.m_fn_vBind(this, &GM2_CGameProcess_NewsCareer::m_fn_vPublishBigRaceFavourites);
    Reg_fnConnect(PublishBigRaceFavourites(), &m_oPublishFavouritesSlot);
    m_oClearFavouritesSlot.m_fn_vBind(this, &GM2_CGameProcess_NewsCareer::m_fn_vClearBigRaceFavourites);
    Reg_fnConnect(ClearBigRaceFavourites(), &m_oClearFavouritesSlot);
}

CRandom& GM2_CGameProcess_NewsCareer::m_fn_roRandom() const
{
    // A generator set from outside is held by plain pointer and not owned here, so it must stay
    // alive until it is replaced or reset to null.
    return m_poRandom != nullptr ? *m_poRandom : *fn_poGetRandom();
}

void GM2_CGameProcess_NewsCareer::m_fn_vNewsStarRiderProgram(int _iCyclist, int _iRace, int _iMonth)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // The month test stands outside the check, so a call for a later month is dropped as a normal
    // case, not treated as a failed check.
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the career news") || _iMonth > s_iLastTargetMonth)
        return;
    if (!VZ_CHECK(_iCyclist > 0 && _iRace > 0, "NewsStarRiderProgram: no rider or no race"))
        return;
    const int iTeam = DBS_CAccessor(poDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, _iCyclist);
    // Riders without a team, those of the two special teams and those of the player's own team get
    // no target news.
    if (iTeam == 0 || iTeam == DYN_team_LOOSER_TEAM || iTeam == DYN_team_YOUNG_FREE_RIDERS ||
        iTeam == GM2_fnJournalPlayerTeam(poDatabase))
        return;
    // A rider whose race day count is no longer zero is left out.
    if (DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_race_days).iGet(EROW_Key, _iCyclist) != 0)
        return;
    const float fValue = DBS_CAccessor(poDatabase, DYN_cyclist_gene_f_total_carac).fGet(EROW_Key, _iCyclist);
    if (fValue < s_fStarMinValue)
        return;
    CRandom& roRandom = m_fn_roRandom();
    // A value of 392 gives 12 / 30 = 0.4, and the clamp holds values above 410 at 1. At exactly
    // 380 the rider passes the minimum test but his chance is 0, which the strict comparison below
    // rejects for a draw of 0 or more.
    const float fChance =
        std::clamp((fValue - s_fStarMinValue) / (s_fStarCertainValue - s_fStarMinValue), 0.0f, 1.0f);
    if (!(roRandom.m_fn_fGetFloat() < fChance))
        return;

    const int iRaceDay = fnFirstDay(poDatabase, _iRace);
    // The draws run in a fixed order: chance, news day, object, text. Moving one changes the
    // results obtained from the same generator state.
    const int iNewsDay = fnDrawNewsDay(roRandom, iRaceDay, 10);
    const int iObject = roRandom.m_fn_iGetIntRange(s_iTargetObjectMin, s_iTargetObjectMax);
    const STargetNews& roNews = fnTargetNews(DBS_CAccessor(poDatabase, DYN_cyclist_fkIDtype_leader).iGet(EROW_Key, _iCyclist));
    const int iText = roRandom.m_fn_iGetIntRange(roNews.m_iTextMin, roNews.m_iTextMax);

    const int iNews = RegFire4(CreateNews(), s_iNewsKind, iText, iObject, 1);
    RegFire3(SetNewsSender(), iNews, s_iNewsSenderKind, 1);
    RegFire2(AddNewsRace(), iNews, _iRace);
    RegFire2(SetNewsField10(), iNews, _iCyclist);
    RegFire2(SetNewsTeam(), iNews, iTeam);
    // This field receives the date of the race itself, while the news is dated on the earlier
    // drawn day. Both use the same month and the current year.
    RegFire2(SetNewsField32(), iNews, fnMakeDate(iRaceDay, _iMonth));
    fnSetNewsDate(poDatabase, iNews, fnMakeDate(iNewsDay, _iMonth));
    if (roNews.m_iSecondRace != 0)
        RegFire2(AddNewsRace(), iNews, roNews.m_iSecondRace);
}

// The third argument is part of the event's signature and is left unnamed because the month plays
// no role in collecting favourites.
void GM2_CGameProcess_NewsCareer::m_fn_vAddBigRaceFavourite(int _iCyclist, int _iRace, int)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the career news"))
        return;
    if (!VZ_CHECK(_iCyclist > 0 && _iRace > 0, "AddBigRaceFavourite: no rider or no race"))
        return;
    const int iTeam = DBS_CAccessor(poDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, _iCyclist);
    if (RegFire1(fn_poEvent_IsHumanTeam(), iTeam) != 0)
        return;
    const int iClass = DBS_CAccessor(poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, _iRace);
    if (std::find(std::begin(s_aiFavouriteClasses), std::end(s_aiFavouriteClasses), iClass) ==
        std::end(s_aiFavouriteClasses))
        return;
    const float fValue = DBS_CAccessor(poDatabase, DYN_cyclist_gene_f_total_carac).fGet(EROW_Key, _iCyclist);
    // The limit is exclusive: a rider rated exactly 374 is not kept.
    if (!(fValue > s_fFavouriteMinValue))
        return;
    // The index operator inserts a null entry for a new race, and the next step fills it at once.
    // Publishing dereferences the lists without a null test, so no return may come between the
    // two.
    std::unique_ptr<GM2_CSortedList>& rpoList = m_oFavourites[_iRace];
    if (rpoList == nullptr)
        rpoList = std::make_unique<GM2_CSortedList>(s_iNumFavourites, 0);
    rpoList->m_fn_vInsert(_iCyclist, fValue);
}

void GM2_CGameProcess_NewsCareer::m_fn_vPublishBigRaceFavourites(int _iMonth)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the career news"))
        return;
    CRandom& roRandom = m_fn_roRandom();
    // The map is walked in ascending race id, which fixes which race gets which draws.
    for (const auto& [iRace, poList] : m_oFavourites)
    {
        // A race with fewer than three favourites is skipped before any draw, so it leaves the
        // random sequence untouched.
        if (poList->m_fn_iGetNum() != s_iNumFavourites)
            continue;
        const int iRaceDay = fnFirstDay(poDatabase, iRace);
        const int iNewsDay = fnDrawNewsDay(roRandom, iRaceDay, 5);
        // Text and object are drawn separately, each as an offset from its base, so their variants
        // combine freely.
        const int iText = s_iFavouritesText + roRandom.m_fn_iGetIntRange(0, 2);
        const int iObject = s_iFavouritesObject + roRandom.m_fn_iGetIntRange(0, 2);
        const int iNews = RegFire4(CreateNews(), s_iNewsKind, iText, iObject, 1);
        RegFire3(SetNewsSender(), iNews, s_iNewsSenderKind, 1);
        RegFire2(SetNewsRace(), iNews, iRace);
        RegFire2(SetNewsField32(), iNews, fnMakeDate(iRaceDay, _iMonth));
        // The count was checked above, so indices 0 to 2 all exist; the riders are added in the
        // list's own order.
        for (int i = 0; i < s_iNumFavourites; ++i)
            RegFire2(AddNewsCyclist(), iNews, poList->m_fn_iGetID(i));
        fnSetNewsDate(poDatabase, iNews, fnMakeDate(iNewsDay, _iMonth));
    }
}

// Destroys the lists along with their entries, so pointers obtained earlier from
// m_fn_poGetFavourites must not be used afterwards.
void GM2_CGameProcess_NewsCareer::m_fn_vClearBigRaceFavourites()
{
    m_oFavourites.clear();
}

// Uses find rather than the index operator, so asking about an unknown race adds no null entry.
// The list stays owned by the map.
const GM2_CSortedList* GM2_CGameProcess_NewsCareer::m_fn_poGetFavourites(int _iRace) const
{
    const auto itList = m_oFavourites.find(_iRace);
    return itList != m_oFavourites.end() ? itList->second.get() : nullptr;
}
