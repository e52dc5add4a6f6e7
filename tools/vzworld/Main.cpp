// vzworld: the world of a new game (teams, riders, contracts, staff, managers, sponsors and the
// player's user), drawn from a seed and the reference tables and written as vzdb sources.
//
//   vzworld generate --seed <S> --year <Y> --size full|small [--config <file>]
//                    [--content <folder or .cdb>] <folder>
//   vzworld generate --profiles --seed <S> [--teams <N>] [--riders <M>] [--types <t,t...>]
//                    [--level <0..1>] [--content <folder or .cdb>] <folder>
//
// README.md tells what the world holds and how a configuration file changes it.
#include "ToolOptions.h"
#include "WorldGenerator.h"
#include "WorldProfiles.h"

#include "core/basic/Assert.h"
#include "database/DatabaseData.h"
#include "platform/MessageBox.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int g_iNumReports = 0;

int fnUsage()
{
    std::fprintf(stderr, "usage: vzworld generate --seed <S> --year <Y> --size full|small [--config <file>]\n"
                         "                        [--content <folder or .cdb>] <folder>\n"
                         "       vzworld generate --profiles --seed <S> [--teams <N>] [--riders <M>] [--types <t,t...>]\n"
                         "                        [--level <0..1>] [--content <folder or .cdb>] <folder>\n");
    return 2;
}

template <typename T>
bool fnParse(const std::string& _strText, T* _pValue)
{
    const char* szEnd = _strText.data() + _strText.size();
    const auto oResult = std::from_chars(_strText.data(), szEnd, *_pValue);
    return !_strText.empty() && oResult.ec == std::errc() && oResult.ptr == szEnd;
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    // Every report of the engine reaches the terminal and is counted.
    Basic_fnSetAssertMode(Assert_eMode_MessageBox);
    Plat_fnSetMessageBoxHandler([](const char*, const char* _szText, unsigned) {
        ++g_iNumReports;
        std::string strText = _szText ? _szText : "";
        for (char& c : strText)
            if (c == '\n' || c == '\t')
                c = ' ';
        std::fprintf(stderr, "vzworld: report: %s\n", strText.c_str());
        return static_cast<int>(Plat_eAnswer_Ignore);
    });

    const std::vector<std::string> oArgs(_aszArgv + 1, _aszArgv + _iArgc);
    if (oArgs.empty() || oArgs[0] != "generate")
        return fnUsage();
    std::string strSeed;
    std::string strYear;
    std::string strSize;
    std::string strConfig;
    std::string strContent = VZWORLD_CONTENT;
    std::string strFolder;
    bool bProfiles = false;
    std::string strTeams;
    std::string strRiders;
    std::string strTypes;
    std::string strLevel;
    if (!Vzdb_fnReadToolOptions(oArgs, 1,
                                {{"--seed", &strSeed},
                                 {"--teams", &strTeams},
                                 {"--riders", &strRiders},
                                 {"--types", &strTypes},
                                 {"--level", &strLevel},
                                 {"--year", &strYear},
                                 {"--size", &strSize},
                                 {"--config", &strConfig},
                                 {"--content", &strContent}},
                                {{"--profiles", &bProfiles}}, &strFolder))
        return fnUsage();
    if (bProfiles)
    {
        // The profiles world has no year, size or configuration file of its own.
        Vzw_SProfiles oProfiles;
        if (strFolder.empty() || !strYear.empty() || !strSize.empty() || !strConfig.empty() ||
            !fnParse(strSeed, &oProfiles.m_uiSeed) || (!strTeams.empty() && !fnParse(strTeams, &oProfiles.m_iNumTeams)) ||
            (!strRiders.empty() && !fnParse(strRiders, &oProfiles.m_iRidersPerTeam)) ||
            (!strTypes.empty() && !Vzw_fnParseTypes(strTypes, &oProfiles.m_vecTypes)) ||
            (!strLevel.empty() && !fnParse(strLevel, &oProfiles.m_fLevel)))
            return fnUsage();
        std::string strError;
        DBS_CDatabaseData oReference(nullptr);
        if (!Vzw_fnLoadReference(strContent, oReference, &strError))
        {
            std::fprintf(stderr, "vzworld: the reference tables: %s\n", strError.c_str());
            return 1;
        }
        if (!Vzw_fnGenerateProfiles(oProfiles, oReference, strFolder, &strError, [] { return g_iNumReports; }))
        {
            std::fprintf(stderr, "vzworld: %s; nothing was written\n", strError.c_str());
            return 1;
        }
        return 0;
    }
    Vzw_SConfig oConfig;
    if (strSize == "full")
        oConfig = Vzw_fnDefaultConfig(Vzw_eSize_Full);
    else if (strSize == "small")
        oConfig = Vzw_fnDefaultConfig(Vzw_eSize_Small);
    else
        return fnUsage();
    if (strFolder.empty() || !fnParse(strSeed, &oConfig.m_uiSeed) || !fnParse(strYear, &oConfig.m_iYear))
        return fnUsage();

    std::string strError;
    if (!strConfig.empty() && !Vzw_fnReadConfig(strConfig, &oConfig, &strError))
    {
        std::fprintf(stderr, "vzworld: %s\n", strError.c_str());
        return 1;
    }
    DBS_CDatabaseData oReference(nullptr);
    if (!Vzw_fnLoadReference(strContent, oReference, &strError))
    {
        std::fprintf(stderr, "vzworld: the reference tables: %s\n", strError.c_str());
        return 1;
    }
    if (!Vzw_fnGenerate(oConfig, oReference, strFolder, &strError, [] { return g_iNumReports; }))
    {
        std::fprintf(stderr, "vzworld: %s; nothing was written\n", strError.c_str());
        return 1;
    }
    return 0;
}
