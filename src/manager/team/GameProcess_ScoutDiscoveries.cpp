// What a scout finds out about a rider at the end of a mission: the verdict on his potential,
// the characteristics that become visible, his weather and temperature preferences, his
// decline age, his media traits, a limited characteristic, his favourite races and, on area
// missions, his type. Each finding depends on the scout's fame (1 to 4), the mission's weeks
// and draws of the game's generator; once found, a finding stays.
#include "manager/team/GameProcess_Scout.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ServiceSupport.h"

#include <vector>

namespace {

constexpr int g_iNumFames = 4;

// The verdict percentages (no future, to watch, promising, excellent) by rating class (7 or
// more, 5 or 6, 3 or 4, 2 or less) and fame 1 to 4.
constexpr float g_aaafPotentialPercentages[4][g_iNumFames][GM2_NUM_SCOUT_VERDICTS] = {
    {{15, 20, 30, 35}, {10, 15, 25, 50}, {5, 10, 20, 65}, {0, 5, 15, 80}},
    {{20, 25, 30, 25}, {15, 20, 45, 20}, {10, 15, 60, 15}, {6, 12, 70, 12}},
    {{25, 30, 25, 20}, {20, 45, 20, 15}, {15, 60, 15, 10}, {12, 70, 12, 6}},
    {{35, 30, 20, 15}, {50, 25, 15, 10}, {65, 20, 10, 5}, {80, 15, 5, 0}},
};
// Each week of the mission moves this much (per cent) onto the true verdict.
constexpr float g_fPercentPerWeek = 5.0f;

// A run of consecutive text ids.
struct STextRun
{
    int m_iFirst;
    int m_iCount;
};
// The ten texts of each verdict: seven, then three more.
constexpr STextRun g_aaoVerdictTexts[GM2_NUM_SCOUT_VERDICTS][2] = {
    {{1103, 7}, {1174, 3}},
    {{1110, 7}, {1178, 3}},
    {{1117, 7}, {1181, 3}},
    {{1124, 7}, {1184, 3}},
};
const char* const g_aszVerdictLogs[GM2_NUM_SCOUT_VERDICTS] = {"sans avenir", "a surveiller", "prometteur", "excellent"};

// The texts of each rider type 1 to 7.
constexpr STextRun g_aaoRiderTypeTexts[7][2] = {
    {{1131, 6}, {1187, 1}}, {{1137, 6}, {0, 0}}, {{1143, 6}, {1189, 1}}, {{1149, 7}, {0, 0}},
    {{1156, 6}, {0, 0}},    {{1162, 6}, {0, 0}}, {{1168, 6}, {0, 0}},
};

// By fame 1 to 4: the chances (per cent) of finding none, one, two or three characteristics
// in one trial.
constexpr float g_aafCaracChances[g_iNumFames][4] = {{45, 40, 15, 0}, {15, 55, 25, 5}, {5, 45, 40, 10}, {0, 35, 50, 15}};
// By fame: the chances of the right and of a wrong decline-age comment.
constexpr float g_aafDeclineChances[g_iNumFames][2] = {{30, 40}, {40, 20}, {60, 5}, {70, 1}};
// By fame: the weather base chance, the media chance, the limited-characteristic and
// favourite-races chance.
constexpr float g_afWeatherChances[g_iNumFames] = {50, 65, 80, 95};
constexpr float g_fWeatherPerTwoWeeks = 20.0f;
constexpr float g_afMediaChances[g_iNumFames] = {50, 60, 70, 80};
constexpr float g_afHiddenFactChances[g_iNumFames] = {40, 50, 60, 75};

// Weather needs two weeks; the decline age, the media and the other facts four.
constexpr int g_iWeatherWeeks = 2;
constexpr int g_iLongFindingWeeks = 4;

constexpr int g_iNumCaracs = 12;

// The row of the percentage table of a rating: 7 or more, 5 or 6, 3 or 4, 2 or less.
int fnRatingClass(int _iRating)
{
    return _iRating >= 7 ? 0 : _iRating >= 5 ? 1 : _iRating >= 3 ? 2 : 3;
}

// The true verdict of the rating gains the weeks' share, each other verdict loses a third of
// it (and may fall below 0).
void fnAdjustForWeeks(float _afPercentages[GM2_NUM_SCOUT_VERDICTS], int _iRating, int _iWeeks)
{
    const int iTrue = GM2_NUM_SCOUT_VERDICTS - 1 - fnRatingClass(_iRating);
    const float fShift = static_cast<float>(_iWeeks) * g_fPercentPerWeek;
    for (int i = 0; i < GM2_NUM_SCOUT_VERDICTS; ++i)
        _afPercentages[i] += i == iTrue ? fShift : -fShift / 3.0f;
}

bool fnIsFame(int _iFame)
{
    return _iFame >= 1 && _iFame <= g_iNumFames;
}

// A chance of the fame's table; 0 for a fame outside it.
float fnChance(const float _afChances[g_iNumFames], int _iFame)
{
    return fnIsFame(_iFame) ? _afChances[_iFame - 1] : 0.0f;
}

float fnDraw()
{
    return fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 100.0f);
}

// One text of two runs, drawn with the game's generator.
int fnDrawText(const STextRun (&_raoRuns)[2])
{
    const int iCount = _raoRuns[0].m_iCount + _raoRuns[1].m_iCount;
    const int iPick = fn_poGetRandom()->m_fn_iGetIntRange(0, iCount - 1);
    return iPick < _raoRuns[0].m_iCount ? _raoRuns[0].m_iFirst + iPick : _raoRuns[1].m_iFirst + iPick - _raoRuns[0].m_iCount;
}

// The characteristic flags of the record, in column order.
int fnCaracColumn(int _iCarac)
{
    return DYN_scouting_gene_i_charac_known_1 + _iCarac;
}

} // namespace

void GM2_CGameProcess_Scout::s_fn_vGetPotentialPercentages(int _iRating, int _iFame, int _iWeeks,
                                                           float _afPercentages[GM2_NUM_SCOUT_VERDICTS])
{
    // An unknown fame reads as the best rating class with fame 1.
    const bool bFame = fnIsFame(_iFame);
    if (!bFame)
        VZ_REPORT("0", "bad scout fame");
    const float* afBase = bFame ? g_aaafPotentialPercentages[fnRatingClass(_iRating)][_iFame - 1]
                                : g_aaafPotentialPercentages[0][0];
    for (int i = 0; i < GM2_NUM_SCOUT_VERDICTS; ++i)
        _afPercentages[i] = afBase[i];
    fnAdjustForWeeks(_afPercentages, _iRating, _iWeeks);
}

GM2_EScoutVerdict GM2_CGameProcess_Scout::s_fn_eChooseVerdict(const float _afPercentages[GM2_NUM_SCOUT_VERDICTS],
                                                              float _fDraw)
{
    float fRand = _fDraw;
    for (int i = 0; i < GM2_NUM_SCOUT_VERDICTS; ++i)
    {
        fRand -= _afPercentages[i];
        if (fRand <= 0.0f)
            return static_cast<GM2_EScoutVerdict>(GM2_eScoutVerdict_NoFuture + i);
    }
    VZ_REPORT("fRand <= 0", "Problem when choosing a scout comment according to probabilities");
    return GM2_eScoutVerdict_Excellent;
}

void GM2_CGameProcess_Scout::m_fn_vEstimatePotential(int _iRecord, int _iRating, int _iFame, int _iWeeks)
{
    s_fn_vLog("     * maj du potentiel");
    s_fn_vLog("       . reel = %d", _iRating);
    float afPercentages[GM2_NUM_SCOUT_VERDICTS];
    s_fn_vGetPotentialPercentages(_iRating, _iFame, 0, afPercentages);
    s_fn_vLog("       . probas avant ajustement(sans avenir -> futur grand) : %.2f, %.2f, %.2f, %.2f",
              static_cast<double>(afPercentages[0]), static_cast<double>(afPercentages[1]),
              static_cast<double>(afPercentages[2]), static_cast<double>(afPercentages[3]));
    fnAdjustForWeeks(afPercentages, _iRating, _iWeeks);
    s_fn_vLog("       . probas apr\xe8s ajustement(sans avenir -> futur grand) : %.2f, %.2f, %.2f, %.2f",
              static_cast<double>(afPercentages[0]), static_cast<double>(afPercentages[1]),
              static_cast<double>(afPercentages[2]), static_cast<double>(afPercentages[3]));
    const GM2_EScoutVerdict eVerdict = s_fn_eChooseVerdict(afPercentages, fnDraw());
    const int iVerdict = eVerdict - GM2_eScoutVerdict_NoFuture;
    s_fn_vLog("       . trouv\xe9 = %s", g_aszVerdictLogs[iVerdict]);
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor(poDatabase, DYN_scouting_gene_i_potential_text).iSet(EROW_Key, _iRecord, fnDrawText(g_aaoVerdictTexts[iVerdict]));
    DBS_CAccessor(poDatabase, DYN_scouting_gene_i_potential_verdict).iSet(EROW_Key, _iRecord, eVerdict);
}

int GM2_CGameProcess_Scout::s_fn_iCaracsOfDraw(int _iFame, float _fDraw)
{
    const float* afChances = g_aafCaracChances[fnIsFame(_iFame) ? _iFame - 1 : 0];
    float fBound = 0.0f;
    for (int iFound = 0; iFound < 4; ++iFound)
    {
        fBound += afChances[iFound];
        if (_fDraw <= fBound)
            return iFound;
    }
    return 0;
}

int GM2_CGameProcess_Scout::m_fn_iCountFoundCaracs(int _iFame, int _iWeeks)
{
    int iFound = 0;
    if (_iWeeks > 0)
    {
        if (!fnIsFame(_iFame))
            VZ_REPORT("0", "bad scout fame");
        for (int i = 0; i < _iWeeks; ++i)
            iFound += s_fn_iCaracsOfDraw(_iFame, fnDraw());
    }
    s_fn_vLog("     * nombre de caracs d\xe9" "couvertes : %d", iFound);
    return iFound;
}

void GM2_CGameProcess_Scout::m_fn_vRevealCaracs(int _iRecord, int _iCount)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oRider(poDatabase, DYN_scouting_fkIDcyclist);
    const int iRider = oRider.iGet(EROW_Key, _iRecord);
    // A characteristic any scout has seen on this rider is known to all.
    std::vector<int> aiHidden;
    for (int iCarac = 0; iCarac < g_iNumCaracs; ++iCarac)
    {
        DBS_CAccessor oKnown(poDatabase, fnCaracColumn(iCarac));
        bool bKnown = false;
        for (int i = 0; i < oRider.GetNumRows() && !bKnown; ++i)
            bKnown = oRider.iGet(EROW_Index, i) == iRider && oKnown.iGet(EROW_Index, i) == 1;
        if (!bKnown)
            aiHidden.push_back(iCarac);
    }
    // The mark tells the player something new: only a characteristic actually revealed sets it.
    for (int i = 0; i < _iCount && !aiHidden.empty(); ++i)
    {
        const auto itPick = aiHidden.begin() + fn_poGetRandom()->m_fn_iGetIntRange(0, static_cast<int>(aiHidden.size()) - 1);
        DBS_CAccessor(poDatabase, fnCaracColumn(*itPick)).iSet(EROW_Key, _iRecord, 1);
        aiHidden.erase(itPick);
        m_bNewDiscovery = 1;
    }
}

int GM2_CGameProcess_Scout::s_fn_iGetDeclineComment(int _iDeclineAge)
{
    if (_iDeclineAge <= 29)
        return GM2_SCOUT_DECLINE_EARLY;
    return _iDeclineAge <= 34 ? GM2_SCOUT_DECLINE_MIDDLE : GM2_SCOUT_DECLINE_LATE;
}

void GM2_CGameProcess_Scout::m_fn_vFindDeclineAge(int _iRecord, int _iDeclineAge, int _iFame, int _iWeeks)
{
    if (_iWeeks / g_iLongFindingWeeks < 1)
        return;
    s_fn_vLog("     * age de d\xe9" "clin");
    DBS_CAccessor oComment(GM2_fnGetDatabase(), DYN_scouting_gene_i_decline_age_comment);
    if (oComment.iGet(EROW_Key, _iRecord) > 0)
    {
        s_fn_vLog("       . d\xe9j\xe0 decouvert");
        return;
    }
    const float fRight = fnIsFame(_iFame) ? g_aafDeclineChances[_iFame - 1][0] : 0.0f;
    const float fWrong = fnIsFame(_iFame) ? g_aafDeclineChances[_iFame - 1][1] : 0.0f;
    const int iRight = s_fn_iGetDeclineComment(_iDeclineAge);
    const float fDraw = fnDraw();
    int iComment = 0;
    if (fDraw < fRight)
    {
        s_fn_vLog("       . bon commentaire");
        iComment = iRight;
    }
    else if (fDraw < fRight + fWrong)
    {
        s_fn_vLog("       . mauvais commentaire");
        // One of the two others, in their order.
        int aiOthers[2];
        int iNumOthers = 0;
        for (const int iOther : {GM2_SCOUT_DECLINE_EARLY, GM2_SCOUT_DECLINE_MIDDLE, GM2_SCOUT_DECLINE_LATE})
            if (iOther != iRight)
                aiOthers[iNumOthers++] = iOther;
        iComment = aiOthers[fn_poGetRandom()->m_fn_iGetIntRange(0, 1)];
    }
    else
        s_fn_vLog("       . pas trouv\xe9");
    if (iComment != 0)
        m_bNewDiscovery = 1;
    oComment.iSet(EROW_Key, _iRecord, iComment);
}

void GM2_CGameProcess_Scout::m_fn_vFindWeather(int _iRecord, int _iFame, int _iWeeks)
{
    if (_iWeeks / g_iWeatherWeeks < 1)
        return;
    s_fn_vLog("     * temperature et m\xe9t\xe9o");
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oWeather(poDatabase, DYN_scouting_gene_i_weather_known);
    DBS_CAccessor oTemperature(poDatabase, DYN_scouting_gene_i_temperature_known);
    const bool bWeather = oWeather.iGet(EROW_Key, _iRecord) != 0;
    const bool bTemperature = oTemperature.iGet(EROW_Key, _iRecord) != 0;
    if (bWeather)
        s_fn_vLog("       . m\xe9t\xe9o d\xe9j\xe0 decouverte");
    if (bTemperature)
        s_fn_vLog("       . temperature d\xe9j\xe0 decouverte");
    if (bWeather && bTemperature)
        return;
    const float fChance = static_cast<float>(_iWeeks / g_iWeatherWeeks) * g_fWeatherPerTwoWeeks +
                          fnChance(g_afWeatherChances, _iFame);
    if (!bWeather && fChance > fnDraw())
    {
        oWeather.iSet(EROW_Key, _iRecord, 1);
        s_fn_vLog("       . meteo trouv\xe9" "e !");
        m_bNewDiscovery = 1;
    }
    if (!bTemperature && fChance > fnDraw())
    {
        oTemperature.iSet(EROW_Key, _iRecord, 1);
        s_fn_vLog("       . temperature trouv\xe9" "e !");
        m_bNewDiscovery = 1;
    }
}

void GM2_CGameProcess_Scout::m_fn_vSearchFlag(int _iRecord, int _iColumn, float _fChance, const char* _szFound,
                                              const char* _szMissed)
{
    DBS_CAccessor oFlag(GM2_fnGetDatabase(), _iColumn);
    if (oFlag.iGet(EROW_Key, _iRecord) > 0)
    {
        s_fn_vLog("       . d\xe9j\xe0 decouvert");
        return;
    }
    if (_fChance > fnDraw())
    {
        oFlag.iSet(EROW_Key, _iRecord, 1);
        s_fn_vLog("%s", _szFound);
        m_bNewDiscovery = 1;
    }
    else
        s_fn_vLog("%s", _szMissed);
}

void GM2_CGameProcess_Scout::m_fn_vFindMedia(int _iRecord, int _iFame, int _iWeeks)
{
    if (_iWeeks / g_iLongFindingWeeks < 1)
        return;
    s_fn_vLog("     * m\xe9" "dias");
    const float fChance = fnChance(g_afMediaChances, _iFame);
    const struct
    {
        const char* m_szName;
        int m_iColumn;
    } aoTraits[] = {{"       . media", DYN_scouting_gene_i_media_known},
                    {"       . pro", DYN_scouting_gene_i_pro_known},
                    {"       . social", DYN_scouting_gene_i_social_known}};
    for (const auto& roTrait : aoTraits)
    {
        s_fn_vLog("%s", roTrait.m_szName);
        m_fn_vSearchFlag(_iRecord, roTrait.m_iColumn, fChance, "       . trouv\xe9 !", "       . rat\xe9 !");
    }
}

void GM2_CGameProcess_Scout::m_fn_vFindLimitedCarac(int _iRecord, int _iFame, int _iWeeks)
{
    if (_iWeeks / g_iLongFindingWeeks < 1)
        return;
    s_fn_vLog("     * carac limit\xe9" "e");
    m_fn_vSearchFlag(_iRecord, DYN_scouting_gene_i_limited_charac_known, fnChance(g_afHiddenFactChances, _iFame),
                     "       . trouv\xe9", "       . pas trouv\xe9");
}

void GM2_CGameProcess_Scout::m_fn_vFindFavouriteRaces(int _iRecord, int _iFame, int _iWeeks)
{
    if (_iWeeks / g_iLongFindingWeeks < 1)
        return;
    s_fn_vLog("     * courses favorites");
    m_fn_vSearchFlag(_iRecord, DYN_scouting_gene_i_favourite_races_known, fnChance(g_afHiddenFactChances, _iFame),
                     "       . trouv\xe9", "       . pas trouv\xe9");
}

void GM2_CGameProcess_Scout::m_fn_vFindRiderType(int _iRecord, int _iRiderType)
{
    if (_iRiderType < 1 || _iRiderType > 7)
        return;
    DBS_CAccessor(GM2_fnGetDatabase(), DYN_scouting_gene_i_rider_type_text)
        .iSet(EROW_Key, _iRecord, fnDrawText(g_aaoRiderTypeTexts[_iRiderType - 1]));
}
