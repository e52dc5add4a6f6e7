// vzroute: the season's races, stages and world-championship courses as vzdb sources, with a
// description file per stage, drawn from the calendar's outlines and a seed.
//
//   vzroute generate --seed <S> [--calendar <folder>] [--world <folder>] [--kits <file>] [--citymaps <folder>] <folder>
//   vzroute citymaps [--tables <folder>] <folder>
//
// README.md tells what the outlines hold and what is made of them.
#include "RouteGenerator.h"
#include "ToolOptions.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int fnUsage()
{
    std::fprintf(stderr, "usage: vzroute generate --seed <S> [--calendar <folder>] [--world <folder>] [--kits <file>] [--citymaps <folder>] [--map] <folder>\n"
                         "       vzroute citymaps [--tables <folder>] <folder>\n");
    return 2;
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    const std::vector<std::string> oArgs(_aszArgv + 1, _aszArgv + _iArgc);
    if (!oArgs.empty() && oArgs[0] == "citymaps")
        return Vzr_fnRunCityMaps(oArgs, VZROUTE_CITYMAPS);
    if (oArgs.empty() || oArgs[0] != "generate")
        return fnUsage();
    std::string strSeed;
    std::string strCalendar = VZROUTE_CALENDAR;
    std::string strWorld;
    std::string strKits = VZROUTE_KITS;
    std::string strCityMaps = VZROUTE_CITYMAPS;
    std::string strFolder;
    bool bMap = false;
    if (!Vzdb_fnReadToolOptions(oArgs, 1, {{"--seed", &strSeed}, {"--calendar", &strCalendar}, {"--world", &strWorld}, {"--kits", &strKits}, {"--citymaps", &strCityMaps}}, {{"--map", &bMap}},
                                &strFolder))
        return fnUsage();
    std::uint32_t uiSeed = 0;
    const char* szEnd = strSeed.data() + strSeed.size();
    const auto oResult = std::from_chars(strSeed.data(), szEnd, uiSeed);
    if (strFolder.empty() || strSeed.empty() || oResult.ec != std::errc() || oResult.ptr != szEnd)
        return fnUsage();

    std::string strError;
    Vzr_SCalendar oCalendar;
    if (!Vzr_fnReadCalendar(strCalendar, &oCalendar, &strError))
    {
        std::fprintf(stderr, "vzroute: %s; nothing was written\n", strError.c_str());
        return 1;
    }
    if (!Vzr_fnReadKits(strKits, &oCalendar.m_oKits, &strError))
    {
        std::fprintf(stderr, "vzroute: %s; nothing was written\n", strError.c_str());
        return 1;
    }
    if (!Vzr_fnReadCityMaps(strCityMaps, &oCalendar.m_oCityMaps, &strError))
    {
        std::fprintf(stderr, "vzroute: %s; nothing was written\n", strError.c_str());
        return 1;
    }
    Vzr_STeams oTeams;
    if (!strWorld.empty() && !Vzr_fnReadWorldTeams(strWorld, &oTeams, &strError))
    {
        std::fprintf(stderr, "vzroute: the world: %s; nothing was written\n", strError.c_str());
        return 1;
    }
    if (!Vzr_fnGenerate(oCalendar, uiSeed, oTeams, strFolder, &strError, bMap))
    {
        std::fprintf(stderr, "vzroute: %s; nothing was written\n", strError.c_str());
        return 1;
    }
    return 0;
}
