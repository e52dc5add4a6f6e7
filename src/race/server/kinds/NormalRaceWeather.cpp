// The computer's riders' feelings of the day: a rider who likes the weather, the heat or the
// country of the race, is in form and is a fighter gets more chances to feel on fire.
#include "race/server/kinds/NormalRace.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "race/server/cyclist/AbstractCyclist.h"

#include <algorithm>

namespace {

// Whether a value is in a rider's list.
bool fnInList(DBS_CDatabaseData& _roDatabase, int _iList, int _iCyclist, int _iValue)
{
    DBS_CAccessor oList(&_roDatabase, _iList);
    for (int i = 0, n = oList.GetListSize(EROW_Key, _iCyclist); i < n; ++i)
        if (oList.iListGet(EROW_Key, _iCyclist, i) == _iValue)
            return true;
    return false;
}

// Whether a temperature lies in one of the ranges a rider's list names.
bool fnInTemperatures(DBS_CDatabaseData& _roDatabase, int _iList, int _iCyclist, int _iTemperature)
{
    DBS_CAccessor oList(&_roDatabase, _iList);
    DBS_CAccessor oMin(&_roDatabase, STA_temperature_class_gene_i_temperature_min);
    DBS_CAccessor oMax(&_roDatabase, STA_temperature_class_gene_i_temperature_max);
    for (int i = 0, n = oList.GetListSize(EROW_Key, _iCyclist); i < n; ++i)
    {
        const int iKey = oList.iListGet(EROW_Key, _iCyclist, i);
        // The minimum belongs to the range and the maximum does not, so a value on the border of
        // two adjoining ranges falls in the upper one only: 15 is outside 10 to 15 and inside 15
        // to 20.
        if (oMin.iGet(EROW_Key, iKey) <= _iTemperature && _iTemperature < oMax.iGet(EROW_Key, iKey))
            return true;
    }
    return false;
}

// The comparison is strict: 45 against 30, 45, 60 and 90 counts 1, not 2.
int fnCountAbove(float _fValue, std::initializer_list<float> _oSteps)
{
    int iCount = 0;
    for (const float fStep : _oSteps)
        if (_fValue > fStep)
            ++iCount;
    return iCount;
}

} // namespace

// Gives riders their sensations in two rounds of draws: three with a chance built from tastes,
// country, form and character, then a number set by form with a chance set by character alone.
// Outside simulation, riders not controlled by the computer are skipped.
void IRS2_CNormalRace::m_fn_vInitWeatherPreferences()
{
    DBS_CDatabaseData* poDatabase = s_fn_poGetDatabase();
    if (!poDatabase)
        return;
    DBS_CDatabaseData& roDatabase = *poDatabase;
    const int iStage = m_fn_iGetStageID();
    const int iWeather = roDatabase.Join(STA_stage_fkIDweather)->iGet(EROW_Key, iStage);
    const int iTemperature = roDatabase.Join(STA_stage_gene_i_temperature)->iGet(EROW_Key, iStage);
    const int iRaceCountry = roDatabase.Join(STA_race_fkIDcountry)->iGet(EROW_Key, m_fn_iGetRaceID());
    // Seven entries, one for each count from 0 to 6 that the six form steps below can give;
    // changing the steps means changing this table.
    static const float s_afFormChance[] = {0.0f, 1.0f, 3.0f, 6.0f, 15.0f, 25.0f, 40.0f};
    CRandomUnique* poRandom = m_fn_poGetRandom();
    for (int i = 0; i < m_oCyclistManager.m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_oCyclistManager.m_fn_poGetManagedCyclist(i);
        if (!m_fn_iIsSimulationOnly() && !poCyclist->m_fn_roGetOrderControllers().m_fn_bIsComputerControlled())
            continue;
        const int iID = poCyclist->m_fn_iGetID();
        const bool bLikedWeather = fnInList(roDatabase, DYN_cyclist_gene_li_weather_liked, iID, iWeather);
        const bool bHatedWeather = fnInList(roDatabase, DYN_cyclist_gene_li_weather_hated, iID, iWeather);
        const bool bLikedHeat = fnInTemperatures(roDatabase, DYN_cyclist_gene_li_temperature_liked, iID, iTemperature);
        const bool bHatedHeat = fnInTemperatures(roDatabase, DYN_cyclist_gene_li_temperature_hated, iID, iTemperature);
        // The check does not stop the rider from being treated. If a list contradicts itself, the
        // liking wins, as it is tested first below.
        VZ_CHECK(!(bLikedWeather && bHatedWeather), Basic_fnFormat("invalid weathers for cyclit %i", iID));
        VZ_CHECK(!(bLikedHeat && bHatedHeat), Basic_fnFormat("invalid temperatures for cyclit %i", iID));

        const float fForm = RegFire1(GetForme(), iID);
        // A form of 62 passes four of these steps and three of the next ones: it adds 15 to the
        // first chance and grants three draws in the second round.
        const int b = fnCountAbove(fForm, {15.0f, 30.0f, 45.0f, 60.0f, 75.0f, 90.0f});
        const int n = fnCountAbove(fForm, {30.0f, 45.0f, 60.0f, 90.0f});
        const float B = std::max(50.0f, poCyclist->m_fn_roGetCharacs().m_fBaroudeur);

        // The chance is a sum in percent. A rider at home who likes the heat, hates the weather
        // and has a form of 62 gets 10 + 5 - 20 + 15 = 10 before his character counts.
        float c = roDatabase.Join(DYN_cyclist_fkIDcountry)->iGet(EROW_Key, iID) == iRaceCountry ? 10.0f : 0.0f;
        c += bLikedHeat ? 5.0f : (bHatedHeat ? -20.0f : 0.0f);
        c += bLikedWeather ? 5.0f : (bHatedWeather ? -20.0f : 0.0f);
        c += s_afFormChance[b];
        c += 35.0f * Math_fnGetRatio(B, 50.0f, 85.0f);
        // The terms can add up to 95 or fall to -40, hence the bounds.
        c = std::clamp(c, 0.0f, 90.0f);
        for (int k = 0; k < 3; ++k)
            if (poRandom->m_fn_fGetFloatRange(0.0f, 100.0f) < c)
                poCyclist->m_fn_vAddRandomSensation(eSensationType_OnFire);

        // Three slopes that meet at their ends: 0 at 50, 30 at 65, 60 at 75 and 90 from 85 on.
        float a = 60.0f + 30.0f * Math_fnGetRatio(B, 75.0f, 85.0f);
        if (B < 65.0f)
            a = 30.0f * Math_fnGetRatio(B, 50.0f, 65.0f);
        else if (B < 75.0f)
            a = 30.0f + 30.0f * Math_fnGetRatio(B, 65.0f, 75.0f);
        // With a form of 30 or less there is no draw here at all; above 90 there are four.
        for (int k = 0; k < n; ++k)
            if (poRandom->m_fn_fGetFloatRange(0.0f, 100.0f) < a)
                poCyclist->m_fn_vAddRandomSensation(eSensationType_OnFire);
    }
}
