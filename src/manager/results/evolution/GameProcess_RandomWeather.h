// GM2_CGameProcess_RandomWeather ("Random Weather"): draws each stage's weather and temperature
// when the stage is prepared. The weather follows the stage's weather value plus noise, the
// temperature class a fixed table by weather and month, the temperature a value within that
// class shifted by the stage's offset; early in the year a cold rainy stage may turn to snow.
#pragma once

#include "manager/base/GameProcess.h"

class CRandom;
class DBS_CDatabaseData;

class GM2_CGameProcess_RandomWeather : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_RandomWeather();

    void m_fn_vOnPrepareStage(int _iStage);

private:
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oPrepareStageSlot;
};

// The weathers, by increasing weather value; snow replaces rain in cold early-season stages.
enum GM2_EWeather
{
    GM2_eWeather_Dry = 1,
    GM2_eWeather_Cloudy = 2,
    GM2_eWeather_RainLikely = 3,
    GM2_eWeather_Rain = 4,
    GM2_eWeather_Snow = 5,
};

// The weather (1 to 4) of a stage whose weather value plus noise is _fValue.
int GM2_fnGetWeatherOfValue(float _fValue);
// The temperature class (1 to 7) that the draw _fDraw in [0, 100] picks for the weather (1 to
// 4) and the month (1 to 10); 0 with a report for a weather or month outside the table.
int GM2_fnGetTemperatureClass(int _iWeather, int _iMonth, float _fDraw);
// A temperature of the class [_iLow, _iHigh], before the stage's offset: the low end plus a
// draw in [0, high], capped at the high end, so the high end comes up most often.
int GM2_fnDrawClassTemperature(int _iLow, int _iHigh, CRandom& _roRandom);
// The whole draw for one stage: writes its weather and temperature. False, with a report and
// nothing written, for an unknown stage or a stage outside the months that have weather.
bool GM2_fnDrawStageWeather(DBS_CDatabaseData* _poDatabase, int _iStage, CRandom& _roRandom);
