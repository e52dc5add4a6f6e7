// vzsimcal: simulates seeded one-day road stages of each relief on the profiles world with the
// quick simulation's formula libraries, and prints what the libraries are tuned by.
//
//   vzsimcal [--stages <N>] [--seed <S>] [--world <folder>] [--content <folder>]
//            [--libraries <folder>] [--season <folder>] [--work <folder>]
//
// The exit status is 1 when a stage fails a check (a report, a rider recorded twice or never,
// a time out of bounds), 2 on a wrong command line.
#include "SimCalibration.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int fnUsage()
{
    std::fprintf(stderr, "usage: vzsimcal [--stages <N>] [--seed <S>] [--world <folder>] [--content <folder>]\n"
                         "                [--libraries <folder>] [--season <folder>] [--work <folder>]\n");
    return 2;
}

bool fnParse(const std::string& _strText, unsigned* _puiValue)
{
    const char* szEnd = _strText.data() + _strText.size();
    const auto oResult = std::from_chars(_strText.data(), szEnd, *_puiValue);
    return !_strText.empty() && oResult.ec == std::errc() && oResult.ptr == szEnd;
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    Vzsc_SSettings oSettings;
    oSettings.m_strWorld = VZSIMCAL_WORLD;
    oSettings.m_strContent = VZSIMCAL_CONTENT;
    oSettings.m_strLibraries = VZSIMCAL_LIBRARIES;
    oSettings.m_strWork = "vzsimcal.work";
    oSettings.m_strStages = VZSIMCAL_SEASON;
    unsigned uiStages = 300, uiSeed = 1;
    const std::vector<std::string> vecArgs(_aszArgv + 1, _aszArgv + _iArgc);
    for (std::size_t i = 0; i < vecArgs.size(); i += 2)
    {
        if (i + 1 >= vecArgs.size())
            return fnUsage();
        const std::string& strValue = vecArgs[i + 1];
        if (vecArgs[i] == "--stages" ? !fnParse(strValue, &uiStages)
            : vecArgs[i] == "--seed"  ? !fnParse(strValue, &uiSeed)
                                      : false)
            return fnUsage();
        if (vecArgs[i] == "--world")
            oSettings.m_strWorld = strValue;
        else if (vecArgs[i] == "--content")
            oSettings.m_strContent = strValue;
        else if (vecArgs[i] == "--libraries")
            oSettings.m_strLibraries = strValue;
        else if (vecArgs[i] == "--season")
            oSettings.m_strStages = strValue;
        else if (vecArgs[i] == "--work")
            oSettings.m_strWork = strValue;
        else if (vecArgs[i] != "--stages" && vecArgs[i] != "--seed")
            return fnUsage();
    }

    Vzsc_CCalibration oCalibration(oSettings);
    if (!oCalibration.m_fn_bIsReady())
    {
        std::fprintf(stderr, "vzsimcal: %s\n", oCalibration.m_fn_strGetError().c_str());
        return 1;
    }
    int iFaults = 0;
    for (int r = 0; r < Vzsc_eRelief_Count; ++r)
    {
        Vzsc_SSummary oSummary;
        for (unsigned s = 0; s < uiStages; ++s)
            oSummary.m_fn_vAdd(oCalibration.m_fn_oRunStage(r, uiSeed * 100000u + static_cast<unsigned>(r) * 10000u + s));
        std::printf("%s", oSummary.m_fn_strReport(g_aszCalibrationReliefs[r]).c_str());
        iFaults += oSummary.m_iFaults;
    }
    return iFaults == 0 ? 0 : 1;
}
