// vzroute: the season's races, stages and world-championship courses as vzdb sources, with a
// description file per stage, drawn from the calendar's outlines and a seed.
//
//   vzroute generate --seed <S> [--calendar <folder>] [--world <folder>] [--kits <file>] [--citymaps <folder>] [--no-map] <folder>
//   vzroute citymaps [--tables <folder>] <folder>
//   vzroute check [--calendar <folder>] <folder>
//
// README.md tells what the outlines hold and what is made of them.
#include "MapCheck.h"
#include "RouteGenerator.h"
#include "ToolOptions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int fnUsage()
{
    std::fprintf(stderr, "usage: vzroute generate --seed <S> [--calendar <folder>] [--world <folder>] [--kits <file>] [--citymaps <folder>] [--no-map] <folder>\n"
                         "       vzroute citymaps [--tables <folder>] <folder>\n"
                         "       vzroute check [--calendar <folder>] <folder>\n");
    return 2;
}

// Checks a generated season's map against the calendar's places: prints what it measured and
// each fault; 0 when there is none.
int fnCheck(const std::vector<std::string>& _oArgs)
{
    std::string strCalendar = VZROUTE_CALENDAR;
    std::string strFolder;
    if (!Vzdb_fnReadToolOptions(_oArgs, 1, {{"--calendar", &strCalendar}}, {}, &strFolder) || strFolder.empty())
        return fnUsage();
    std::string strError;
    Vzr_SCalendar oCalendar;
    Vzr_SMapCheck oCheck;
    if (!Vzr_fnReadCalendar(strCalendar, &oCalendar, &strError) || !Vzr_fnCheckMap(oCalendar, strFolder, &oCheck, &strError))
    {
        std::fprintf(stderr, "vzroute: %s\n", strError.c_str());
        return 1;
    }
    std::printf("%d stages; %d of %d point-to-point stages within a quarter of their length by road, the farthest off by %ld %%; "
                "%d transfers, the longest %d km\n",
                oCheck.m_iStages, oCheck.m_iWithin, oCheck.m_iPointToPoint, std::lround(oCheck.m_dWorst * 100.0), oCheck.m_iTransfers,
                oCheck.m_iLongestTransfer);
    std::printf("from a stage's finish to the next one's start: the next day %zu, 95 %% within %ld km, the farthest %ld km; "
                "after a rest day %zu, 95 %% within %ld km, the farthest %ld km\n",
                oCheck.m_vDayMoves.size(), std::lround(Vzr_fnQuantile(oCheck.m_vDayMoves, 0.95)),
                std::lround(Vzr_fnQuantile(oCheck.m_vDayMoves, 1.0)), oCheck.m_vRestMoves.size(),
                std::lround(Vzr_fnQuantile(oCheck.m_vRestMoves, 0.95)), std::lround(Vzr_fnQuantile(oCheck.m_vRestMoves, 1.0)));
    for (const std::string& strFault : oCheck.m_vFaults)
        std::printf("%s\n", strFault.c_str());
    return oCheck.m_vFaults.empty() ? 0 : 1;
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    const std::vector<std::string> oArgs(_aszArgv + 1, _aszArgv + _iArgc);
    if (!oArgs.empty() && oArgs[0] == "citymaps")
        return Vzr_fnRunCityMaps(oArgs, VZROUTE_CITYMAPS);
    if (!oArgs.empty() && oArgs[0] == "check")
        return fnCheck(oArgs);
    if (oArgs.empty() || oArgs[0] != "generate")
        return fnUsage();
    std::string strSeed;
    std::string strCalendar = VZROUTE_CALENDAR;
    std::string strWorld;
    std::string strKits = VZROUTE_KITS;
    std::string strCityMaps = VZROUTE_CITYMAPS;
    std::string strFolder;
    // The map is the default; "--map" is still understood, and "--no-map" draws the towns
    // from the countries' lists instead.
    bool bMap = false;
    bool bNoMap = false;
    if (!Vzdb_fnReadToolOptions(oArgs, 1, {{"--seed", &strSeed}, {"--calendar", &strCalendar}, {"--world", &strWorld}, {"--kits", &strKits}, {"--citymaps", &strCityMaps}},
                                {{"--map", &bMap}, {"--no-map", &bNoMap}}, &strFolder) ||
        (bMap && bNoMap))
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
    if (!Vzr_fnGenerate(oCalendar, uiSeed, oTeams, strFolder, &strError, !bNoMap))
    {
        std::fprintf(stderr, "vzroute: %s; nothing was written\n", strError.c_str());
        return 1;
    }
    return 0;
}
