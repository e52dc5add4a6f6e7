// The "Random Weather" process: the weather, temperature class and temperature of a stage.
#include "manager/results/evolution/GameProcess_RandomWeather.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ServiceSupport.h"

#include <algorithm>

namespace {

constexpr int g_iNumMonths = 10;
constexpr int g_iNumDrawnWeathers = 4;
constexpr int g_iNumClasses = 7;

// The weather value is shifted by a noise in [-30, 30] before it is cut into four weathers.
constexpr float g_fNoiseRange = 60.0f;
constexpr float g_fNoiseShift = 30.0f;
constexpr float g_fWeatherStep = 25.0f;

// Snow: a stage of at most this temperature, in this month or earlier, with rain, turns to
// snow when a draw in [0, 100] is at most the chance.
constexpr int g_iSnowMaxTemperature = 4;
constexpr int g_iSnowLastMonth = 4;
constexpr float g_fSnowChance = 5.0f;

// The percentage of each temperature class (1 to 7) by month (1 to 10) and weather (1 to 4);
// every row sums to 100.
constexpr int g_aaaiClassPercent[g_iNumMonths][g_iNumDrawnWeathers][g_iNumClasses] = {
    {{15, 50, 35, 0, 0, 0, 0}, {25, 50, 25, 0, 0, 0, 0}, {20, 80, 0, 0, 0, 0, 0}, {40, 60, 0, 0, 0, 0, 0}},
    {{15, 50, 35, 0, 0, 0, 0}, {25, 50, 25, 0, 0, 0, 0}, {20, 80, 0, 0, 0, 0, 0}, {40, 60, 0, 0, 0, 0, 0}},
    {{0, 20, 40, 40, 0, 0, 0}, {5, 25, 70, 0, 0, 0, 0}, {10, 40, 50, 0, 0, 0, 0}, {30, 70, 0, 0, 0, 0, 0}},
    {{0, 5, 40, 55, 0, 0, 0}, {0, 15, 50, 35, 0, 0, 0}, {5, 20, 75, 0, 0, 0, 0}, {15, 50, 35, 0, 0, 0, 0}},
    {{0, 0, 20, 60, 20, 0, 0}, {0, 0, 35, 65, 0, 0, 0}, {0, 10, 75, 15, 0, 0, 0}, {0, 0, 20, 75, 5, 0, 0}},
    {{0, 0, 0, 40, 60, 0, 0}, {0, 0, 0, 65, 35, 0, 0}, {0, 0, 35, 65, 0, 0, 0}, {0, 0, 45, 55, 0, 0, 0}},
    {{0, 0, 0, 0, 60, 30, 10}, {0, 0, 0, 35, 65, 0, 0}, {0, 0, 15, 70, 15, 0, 0}, {0, 0, 25, 75, 0, 0, 0}},
    {{0, 0, 0, 0, 60, 30, 10}, {0, 0, 0, 35, 65, 0, 0}, {0, 0, 15, 70, 15, 0, 0}, {0, 0, 25, 75, 0, 0, 0}},
    {{0, 0, 0, 60, 40, 0, 0}, {0, 0, 25, 75, 0, 0, 0}, {0, 10, 30, 50, 10, 0, 0}, {0, 20, 80, 0, 0, 0, 0}},
    {{0, 0, 40, 60, 0, 0, 0}, {0, 10, 90, 0, 0, 0, 0}, {0, 25, 75, 0, 0, 0, 0}, {0, 35, 65, 0, 0, 0, 0}},
};

bool fnIsWeatherMonth(int _iMonth)
{
    return _iMonth > 0 && _iMonth <= g_iNumMonths;
}

} // namespace

int GM2_fnGetWeatherOfValue(float _fValue)
{
    if (_fValue < g_fWeatherStep)
        return GM2_eWeather_Dry;
    if (_fValue < 2.0f * g_fWeatherStep)
        return GM2_eWeather_Cloudy;
    if (_fValue < 3.0f * g_fWeatherStep)
        return GM2_eWeather_RainLikely;
    return GM2_eWeather_Rain;
}

int GM2_fnGetTemperatureClass(int _iWeather, int _iMonth, float _fDraw)
{
    if (!VZ_CHECK(fnIsWeatherMonth(_iMonth), Basic_fnFormat(" No stage for this month : %d", _iMonth)))
        return 0;
    if (!VZ_CHECK(_iWeather >= GM2_eWeather_Dry && _iWeather <= GM2_eWeather_Rain,
                  Basic_fnFormat("Unknown weather : %d", _iWeather)))
        return 0;
    const int* aiPercent = g_aaaiClassPercent[_iMonth - 1][_iWeather - 1];
    float fDraw = _fDraw;
    for (int iClass = 1; iClass <= g_iNumClasses; ++iClass)
    {
        const int iPercent = aiPercent[iClass - 1];
        // A class of no share is never drawn, not even by a draw of exactly 0.
        if (iPercent > 0 && fDraw <= static_cast<float>(iPercent))
            return iClass;
        fDraw -= static_cast<float>(iPercent);
        VZ_ASSERT(fDraw >= 0.0f, Basic_fnFormat("Bad random : %f", static_cast<double>(fDraw)));
    }
    // Only rounding can pass every class of a row that sums to 100.
    return _iWeather + 1;
}

int GM2_fnDrawClassTemperature(int _iLow, int _iHigh, CRandom& _roRandom)
{
    // The draw in [0, high] has no sense for a class wholly below zero: such a class draws
    // within its own range.
    if (_iHigh < 0)
        return _roRandom.m_fn_iGetIntRange(std::min(_iLow, _iHigh), _iHigh);
    return std::min(_iLow + _roRandom.m_fn_iGetInt(static_cast<std::uint32_t>(_iHigh)), _iHigh);
}

bool GM2_fnDrawStageWeather(DBS_CDatabaseData* _poDatabase, int _iStage, CRandom& _roRandom)
{
    DBS_CAccessor oMonth(_poDatabase, STA_stage_gene_i_month);
    if (!VZ_CHECK(oMonth.IsKey(_iStage), Basic_fnFormat("no stage %d to draw the weather of", _iStage)))
        return false;

    const float fNoise = _roRandom.m_fn_fGetFloatRange(0.0f, g_fNoiseRange) - g_fNoiseShift;
    const float fValue = DBS_CAccessor(_poDatabase, STA_stage_gene_f_weather_value).fGet(EROW_Key, _iStage);
    int iWeather = GM2_fnGetWeatherOfValue(fValue + fNoise);

    const int iMonth = oMonth.iGet(EROW_Key, _iStage);
    const int iClass = GM2_fnGetTemperatureClass(iWeather, iMonth, _roRandom.m_fn_fGetFloatRange(0.0f, 100.0f));
    if (iClass == 0)
        return false;

    DBS_CAccessor oLow(_poDatabase, STA_temperature_class_gene_i_temperature_min);
    if (!VZ_CHECK(oLow.IsKey(iClass), Basic_fnFormat("no temperature class %d", iClass)))
        return false;
    const int iLow = oLow.iGet(EROW_Key, iClass);
    const int iHigh = DBS_CAccessor(_poDatabase, STA_temperature_class_gene_i_temperature_max).iGet(EROW_Key, iClass);
    // The stage's own offset comes after the cap and may leave the class's range.
    const int iTemperature =
        DBS_CAccessor(_poDatabase, STA_stage_gene_i_temperature_offset).iGet(EROW_Key, _iStage) +
        GM2_fnDrawClassTemperature(iLow, iHigh, _roRandom);

    const float fSnowDraw = _roRandom.m_fn_fGetFloatRange(0.0f, 100.0f);
    if (iTemperature <= g_iSnowMaxTemperature && iMonth <= g_iSnowLastMonth && iWeather == GM2_eWeather_Rain &&
        fSnowDraw <= g_fSnowChance)
        iWeather = GM2_eWeather_Snow;

    DBS_CAccessor(_poDatabase, STA_stage_fkIDweather).iSet(EROW_Key, _iStage, iWeather);
    DBS_CAccessor(_poDatabase, STA_stage_gene_i_temperature).iSet(EROW_Key, _iStage, iTemperature);
    return true;
}

GM2_CGameProcess_RandomWeather::GM2_CGameProcess_RandomWeather()
{
    m_fn_vSetName("Random Weather");
    GM2_BIND_HANDLER(m_oPrepareStageSlot, m_fn_vOnPrepareStage);
}

void GM2_CGameProcess_RandomWeather::m_fn_vOnPrepareStage(int _iStage)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (VZ_CHECK(poDatabase != nullptr, "no game database to draw the weather in") &&
        GM2_fnDrawStageWeather(poDatabase, _iStage, *fn_poGetRandom()))
        GM2_fnSynchronize(poDatabase);
    m_fn_vLogEnd();
}
