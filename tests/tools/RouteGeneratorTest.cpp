// The season's calendar: the outlines of data/db/calendar made into races, stages, courses and
// stage files by the route generator, checked against what the rules need of them (the stage
// reader, the sprint-bonus rules, the database builder and the calendar's fixed races); and the
// outlines the reader refuses.
#include "MapCheck.h"
#include "RouteGenerator.h"

#include "DatabaseText.h"

#include "rules/BonusSprint.h"
#include "stage/Monument.h"
#include "stage/RoadNetwork.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/StageSprint.h"
#include "stage/route/RaceRoute.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>


namespace {

std::string fnSourceDir()
{
    const char* szSource = std::getenv("VZV_SOURCE_DIR");
    return szSource != nullptr ? szSource : ".";
}

std::string fnReadFile(const std::filesystem::path& _oPath)
{
    std::ifstream oFile(_oPath, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

// A table file of vzdb's text form: its rows as cells by column id.
std::vector<std::map<int, std::string>> fnReadTable(const std::filesystem::path& _oPath)
{
    std::ifstream oFile(_oPath, std::ios::binary);
    std::string strLine;
    std::vector<int> vIds;
    std::vector<std::map<int, std::string>> vRows;
    for (int iLine = 0; std::getline(oFile, strLine); ++iLine)
    {
        std::vector<std::string> vCells;
        std::string strCell;
        std::istringstream oStream(strLine);
        while (std::getline(oStream, strCell, '\t'))
            vCells.push_back(strCell);
        if (!strLine.empty() && strLine.back() == '\t')
            vCells.emplace_back();
        if (iLine == 0)
            for (const std::string& strId : vCells)
                vIds.push_back(std::atoi(strId.c_str()));
        else if (iLine > 1)
        {
            std::map<int, std::string> mapRow;
            for (std::size_t c = 0; c < vCells.size() && c < vIds.size(); ++c)
                mapRow[vIds[c]] = vCells[c];
            vRows.push_back(std::move(mapRow));
        }
    }
    return vRows;
}

int fnInt(const std::map<int, std::string>& _roRow, int _iColumn)
{
    return std::atoi(_roRow.at(_iColumn).c_str());
}

float fnFloat(const std::map<int, std::string>& _roRow, int _iColumn)
{
    return std::strtof(_roRow.at(_iColumn).c_str(), nullptr);
}

// The rules' number of a checkpoint type of the stage reader ("finish_ttt" and
// "finish_itt_mountain" trade places).
int fnRulesType(const std::string& _strType)
{
    for (int i = 1; i < STAGE_NUM_SPRINT_TYPES; ++i)
        if (_strType == StageSprint_fnGetTypeName(i))
            return i == 20 ? 19 : i == 19 ? 20 : i;
    return 0;
}

// The season made once, from the calendar's outlines and the full world's teams.
class RouteGeneratorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string strError;
        ASSERT_TRUE(Vzr_fnReadCalendar(fnSourceDir() + "/data/db/calendar", &s_oCalendar, &strError)) << strError;
        ASSERT_TRUE(Vzr_fnReadKits(fnSourceDir() + "/data/scenery/kits.tsv", &s_oCalendar.m_oKits, &strError)) << strError;
        ASSERT_TRUE(Vzr_fnReadCityMaps(fnSourceDir() + "/data/scenery/citymaps", &s_oCalendar.m_oCityMaps, &strError)) << strError;
        Vzr_STeams oTeams;
        ASSERT_TRUE(Vzr_fnReadWorldTeams(VZROUTE_WORLD, &oTeams, &strError)) << strError;
        // Made once for the whole suite, in a scratch folder of the suite's own (before the
        // suite, no test's folder exists yet): each test process makes its own.
        s_poSeasonFolder = std::make_unique<ScratchFolder>("route-season");
        s_strSeason = s_poSeasonFolder->m_fn_strGetPath() + "/season";
        ASSERT_TRUE(Vzr_fnGenerate(s_oCalendar, 1, oTeams, s_strSeason, &strError)) << strError;
        s_vRaces = fnReadTable(s_strSeason + "/STA_race.txt");
        s_vStages = fnReadTable(s_strSeason + "/STA_stage.txt");
        s_vCourses = fnReadTable(s_strSeason + "/STA_worldch_parcours.txt");
    }

    static void TearDownTestSuite() { s_poSeasonFolder.reset(); }

    const std::map<int, std::string>* m_fn_poRace(int _iKey) const
    {
        for (const auto& roRace : s_vRaces)
            if (fnInt(roRace, 0) == _iKey)
                return &roRace;
        return nullptr;
    }

    static std::unique_ptr<ScratchFolder> s_poSeasonFolder;
    static std::string s_strSeason;
    static Vzr_SCalendar s_oCalendar;
    static std::vector<std::map<int, std::string>> s_vRaces;
    static std::vector<std::map<int, std::string>> s_vStages;
    static std::vector<std::map<int, std::string>> s_vCourses;
};

std::unique_ptr<ScratchFolder> RouteGeneratorTest::s_poSeasonFolder;
std::string RouteGeneratorTest::s_strSeason;
Vzr_SCalendar RouteGeneratorTest::s_oCalendar;
std::vector<std::map<int, std::string>> RouteGeneratorTest::s_vRaces;
std::vector<std::map<int, std::string>> RouteGeneratorTest::s_vStages;
std::vector<std::map<int, std::string>> RouteGeneratorTest::s_vCourses;

TEST_F(RouteGeneratorTest, SeasonHoldsTheFixedRacesAndItsStagesAgreeWithTheirRaces)
{
    EXPECT_GE(s_vRaces.size(), 85u);
    EXPECT_LE(s_vRaces.size(), 100u);
    EXPECT_GE(s_vStages.size(), 240u);
    EXPECT_LE(s_vStages.size(), 270u);
    static const int s_aiFixed[] = {4,   5,   11,  12,  13,  15,  18,  19,  24,  25,  26,  28,  29,  30,  38,  39,
                                    42,  44,  49,  53,  57,  58,  63,  68,  73,  74,  75,  77,  78,  83,  84,  87,
                                    91,  92,  93,  100, 106, 110, 133, 135, 139, 145, 159, 160, 163, 168, 172, 173,
                                    175, 248, 293, 294, 295, 303, 304, 309, 311, 325, 342, 343, 354, 359, 381};
    for (int iRace : s_aiFixed)
        EXPECT_NE(m_fn_poRace(iRace), nullptr) << "race " << iRace;

    std::map<int, std::vector<const std::map<int, std::string>*>> mapStages;
    std::set<int> oKeys;
    for (const auto& roStage : s_vStages)
    {
        EXPECT_TRUE(oKeys.insert(fnInt(roStage, 0)).second);
        ASSERT_NE(m_fn_poRace(fnInt(roStage, 1)), nullptr) << "stage " << fnInt(roStage, 0);
        mapStages[fnInt(roStage, 1)].push_back(&roStage);
        EXPECT_FALSE(roStage.at(5).empty());
        EXPECT_NE(fnInt(roStage, 7), 3);
        EXPECT_GE(fnInt(roStage, 3), 1);
        EXPECT_LE(fnInt(roStage, 3), 10);
        const int iType = fnInt(roStage, 6);
        const float fGap = fnFloat(roStage, 15);
        if (iType != 1)
        {
            EXPECT_EQ(fGap, iType == 2 ? 0.0f : 20.0f) << "stage " << fnInt(roStage, 0);
        }
        if (iType == 1 && fGap != 20.0f)
        {
            EXPECT_EQ(fGap, 10.0f);
        }
        EXPECT_EQ(fnInt(roStage, 14) == 0, iType != 1) << "stage " << fnInt(roStage, 0);
    }
    for (const auto& roRace : s_vRaces)
    {
        const auto& vStages = mapStages[fnInt(roRace, 0)];
        ASSERT_FALSE(vStages.empty());
        EXPECT_EQ(fnInt(roRace, 20), static_cast<int>(vStages.size()));
        EXPECT_EQ(fnInt(roRace, 12), fnInt(*vStages.front(), 0));
        EXPECT_EQ(fnInt(roRace, 13), fnInt(*vStages.back(), 0));
        EXPECT_EQ(fnInt(roRace, 21) + fnInt(roRace, 22) + fnInt(roRace, 23), fnInt(roRace, 20));
        for (std::size_t i = 0; i < vStages.size(); ++i)
            EXPECT_EQ(fnInt(*vStages[i], 11), static_cast<int>(i) + 1);
    }
    // The default custom stage and the debug stage.
    const auto itFixed = std::find_if(s_vStages.begin(), s_vStages.end(), [](const auto& r) { return fnInt(r, 0) == 604; });
    ASSERT_NE(itFixed, s_vStages.end());
    EXPECT_EQ(fnInt(*itFixed, 1), 25);
    EXPECT_EQ(fnInt(*itFixed, 11), 10);
    EXPECT_EQ(itFixed->at(30), "top_france_grandtour_stage_10.xml");
    EXPECT_EQ(fnInt(*itFixed, 7), 4);
    EXPECT_EQ(fnInt(*itFixed, 6), 1);
    EXPECT_EQ(fnInt(*itFixed, 14), 4);
    EXPECT_EQ(fnFloat(*itFixed, 23), 1.0f);
    EXPECT_EQ(fnFloat(*itFixed, 15), 20.0f);
    const auto& roDebug = *m_fn_poRace(110);
    EXPECT_EQ(fnInt(roDebug, 12), 574);
    EXPECT_EQ(fnInt(roDebug, 13), 574);
}

// The grand tours and the major week-long tours dress their leaders in jerseys of their own,
// painted under the race's texture prefix: its name in plain letters, one prefix a race.
TEST_F(RouteGeneratorTest, MajorStageRacesHaveTheirOwnTexturePrefix)
{
    std::set<std::string> oPrefixes;
    int iWithPrefix = 0;
    for (const auto& roRace : s_vRaces)
    {
        const std::string strPrefix = roRace.count(30) != 0 ? roRace.at(30) : std::string();
        const int iClass = fnInt(roRace, 4);
        const bool bOwnJerseys = fnInt(roRace, 20) > 1 && (iClass == 20 || iClass == 21 || iClass == 23);
        EXPECT_EQ(!strPrefix.empty(), bOwnJerseys) << "race " << fnInt(roRace, 0);
        if (strPrefix.empty())
            continue;
        ++iWithPrefix;
        EXPECT_TRUE(oPrefixes.insert(strPrefix).second) << strPrefix;
        EXPECT_TRUE(std::all_of(strPrefix.begin(), strPrefix.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
            << strPrefix;
        EXPECT_NE(strPrefix.front(), '_');
        EXPECT_NE(strPrefix.back(), '_');
        EXPECT_EQ(strPrefix.find("__"), std::string::npos) << strPrefix;
    }
    EXPECT_GE(iWithPrefix, 3);
}

TEST_F(RouteGeneratorTest, GrandToursAndRacesOfTheProgrammesFallInTheirMonths)
{
    std::map<int, std::set<int>> mapMonths;
    std::map<int, std::set<std::pair<int, int>>> mapDays;
    std::map<int, std::map<int, int>> mapTypes;
    for (const auto& roStage : s_vStages)
    {
        mapMonths[fnInt(roStage, 1)].insert(fnInt(roStage, 3));
        mapDays[fnInt(roStage, 1)].emplace(fnInt(roStage, 3), fnInt(roStage, 2));
        ++mapTypes[fnInt(roStage, 1)][fnInt(roStage, 6) * 10 + fnInt(roStage, 7)];
        if (fnInt(roStage, 1) == 25 && fnInt(roStage, 3) == 7)
            mapTypes[-1][fnInt(roStage, 2)] = 1;
    }
    static const std::pair<int, std::vector<int>> s_aoMonths[] = {
        {1, {294, 295}}, {2, {304, 58, 303, 30, 354, 309, 293, 63}}, {3, {139, 133, 311, 78, 68, 77, 24, 39, 163, 42}},
        {4, {12, 173, 15, 87, 325, 75, 11, 13, 4, 145}}, {5, {135, 19, 91, 44, 106}}, {6, {5, 74, 84, 83, 73, 381}},
        {7, {25, 26, 342, 343}}, {8, {49, 93, 168, 38, 29, 28, 57}}, {9, {18, 359, 159, 160, 100, 175, 248}}, {10, {172, 53, 92}}};
    for (const auto& [iMonth, vRaces] : s_aoMonths)
        for (int iRace : vRaces)
            EXPECT_EQ(mapMonths[iRace].count(iMonth), 1u) << "race " << iRace << " in month " << iMonth;
    for (int iRace : {135, 25, 18})
    {
        EXPECT_EQ(fnInt(*m_fn_poRace(iRace), 20), 21);
        EXPECT_EQ(fnInt(*m_fn_poRace(iRace), 26), 9);
        EXPECT_EQ(mapTypes[iRace][21], 2) << "two individual time trials in race " << iRace;
        EXPECT_GE(mapTypes[iRace][14], 6) << "mountain stages in race " << iRace;
        // 21 stages in 23 days.
        const auto& oDays = mapDays[iRace];
        const int iFirst = oDays.begin()->first * 31 + oDays.begin()->second;
        const int iLast = oDays.rbegin()->first * 31 + oDays.rbegin()->second;
        EXPECT_TRUE(iLast - iFirst == 22 || iLast - iFirst == 22 + 31 - 30 || iLast - iFirst == 22 + 31 - 31) << iRace;
    }
    EXPECT_EQ(mapTypes[-1].count(14), 1u) << "a stage of the July tour on 14 July";
    EXPECT_EQ(fnInt(*m_fn_poRace(25), 3), 3);
    EXPECT_EQ(mapTypes[84][31], 1) << "race 84 is one team time trial";
    // The world championships come after 20 September.
    for (int iRace : {175, 248})
        for (const auto& [iMonth, iDay] : mapDays[iRace])
            EXPECT_TRUE(iMonth == 9 && iDay > 20) << iRace;
}

// Time trials over every relief: flat ones, hilly ones, and uphill ones that end on a summit
// of the second category or harder (with the summit's finish) in stage races of the mountains.
TEST_F(RouteGeneratorTest, TimeTrialsRideEveryRelief)
{
    std::map<int, int> mapReliefs;
    std::set<int> setiUphillRaces;
    for (const auto& roStage : s_vStages)
    {
        if (fnInt(roStage, 6) != 2)
            continue;
        const int iRelief = fnInt(roStage, 7);
        ++mapReliefs[iRelief];
        CStageData oStage;
        ASSERT_FALSE(oStage.fnLoadXml((s_strSeason + "/TQ_Stages/" + roStage.at(30)).c_str()));
        const std::string strFinish = oStage.fnGetSprints().back()->fnGetType();
        EXPECT_EQ(strFinish == "finish_itt_mountain", iRelief == 4) << roStage.at(30);
        if (iRelief != 4)
            continue;
        setiUphillRaces.insert(fnInt(roStage, 1));
        EXPECT_GT(fnFloat(roStage, 23), 0.0f) << roStage.at(30);
        // The road climbs to the finish: its last kilometres rise more than 300 m.
        EXPECT_GT(oStage.fnGetTotalClimb(), 300.0f) << roStage.at(30);
    }
    EXPECT_GE(mapReliefs[1], 20);
    EXPECT_EQ(mapReliefs[2], 3);
    EXPECT_EQ(mapReliefs[4], 2);
    EXPECT_EQ(setiUphillRaces, (std::set<int>{5, 168}));
}

// The weather value draws rain (50 and more after the day's draw of 30 either way) often in
// spring and seldom in summer; the season's rolls of honour list every race once.
TEST_F(RouteGeneratorTest, SummersAreDrierThanSpringsAndEveryRaceKeepsARollOfHonour)
{
    std::map<int, std::pair<double, int>> mapRain; // month: summed chance of rain, stages
    for (const auto& roStage : s_vStages)
    {
        const float fValue = fnFloat(roStage, 8);
        EXPECT_GE(fValue, 0.0f);
        EXPECT_LE(fValue, 100.0f);
        auto& [dChance, iStages] = mapRain[fnInt(roStage, 3)];
        dChance += std::clamp((fValue + 30.0 - 50.0) / 60.0, 0.0, 1.0);
        ++iStages;
    }
    const auto fnShare = [&](int _iMonth) { return mapRain[_iMonth].first / mapRain[_iMonth].second; };
    EXPECT_LT(fnShare(7), 0.2);
    EXPECT_LT(fnShare(8), 0.25);
    EXPECT_GT(fnShare(3), 0.35);
    EXPECT_GT(fnShare(4), 0.3);
    EXPECT_GT(fnShare(10), 0.3);

    std::map<int, int> mapListed;
    for (const auto& roRow : fnReadTable(s_strSeason + "/STA_palmares_race.txt"))
    {
        ++mapListed[fnInt(roRow, 2)];
        EXPECT_GE(fnInt(roRow, 1), 1);
        EXPECT_LE(fnInt(roRow, 1), 3);
        // The grand tours come first.
        const int iClass = fnInt(*m_fn_poRace(fnInt(roRow, 2)), 4);
        EXPECT_EQ(fnInt(roRow, 1) == 1, iClass == 20 || iClass == 21) << fnInt(roRow, 2);
    }
    EXPECT_EQ(mapListed.size(), s_vRaces.size());
    for (const auto& [iRace, iRows] : mapListed)
        EXPECT_EQ(iRows, 1) << iRace;
}

TEST_F(RouteGeneratorTest, BigRacesAreTheRacesOfTheTopLevelClasses)
{
    std::map<int, int> mapLevel;
    for (const auto& roClass : fnReadTable(fnSourceDir() + "/data/db/content/STA_UCI_class.txt"))
        mapLevel[fnInt(roClass, 0)] = fnInt(roClass, 11);
    std::set<int> oTopLevel;
    for (const auto& roRace : s_vRaces)
        if (mapLevel[fnInt(roRace, 4)] == 4)
            oTopLevel.insert(fnInt(roRace, 0));
    EXPECT_EQ(oTopLevel, (std::set<int>{5, 12, 18, 19, 25, 74, 91, 93, 133, 135, 139, 168, 359}));
}

TEST_F(RouteGeneratorTest, EveryStageFileLoadsAndMatchesItsRow)
{
    // file, length, type, relief, pavement, whether a mountain kit is due
    std::vector<std::tuple<std::string, float, int, int, bool, bool>> vFiles;
    for (const auto& roStage : s_vStages)
        vFiles.emplace_back(roStage.at(30), fnFloat(roStage, 12), fnInt(roStage, 6), fnInt(roStage, 7), fnInt(roStage, 25) == 1,
                            fnInt(roStage, 7) == 4);
    for (const auto& roCourse : s_vCourses)
    {
        vFiles.emplace_back(roCourse.at(5), fnFloat(roCourse, 6), 1, fnInt(roCourse, 7), false, false);
        vFiles.emplace_back(roCourse.at(15), fnFloat(roCourse, 16), 2, fnInt(roCourse, 17), false, false);
    }
    std::set<std::string> oKits;
    for (const auto& [strFile, fLength, iType, iRelief, bPavement, bMountain] : vFiles)
    {
        SCOPED_TRACE(strFile);
        LogCapture oLog;
        CStageData oStage;
        ASSERT_FALSE(oStage.fnLoadXml((s_strSeason + "/TQ_Stages/" + strFile).c_str()));
        EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !"));
        ASSERT_GE(oStage.fnGetNumSprint(), 1);
        EXPECT_LE(oStage.fnGetNumSprint(), 15);
        EXPECT_NEAR(oStage.fnGetSprints().back()->fnGetProfileDistance(), fLength * 100.0f, 1.0f);
        EXPECT_EQ(oStage.fnHasPavement(), bPavement);
        // The line's 4 to 8 points and a village every 15 km at most; a stage under 50 km loses
        // the bends its start and finish towns' streets and clearance would cover (up to 17 km of
        // road from a large town's end), a circuit those of its town but keeps three points.
        EXPECT_GE(oStage.fnGetNumWaypoints(), oStage.fnIsCircuit() ? 3 : (fLength < 50.0f ? 2 : 4));
        EXPECT_LE(oStage.fnGetNumWaypoints(), 8 + static_cast<int>(fLength / 15.0f));
        EXPECT_EQ(oStage.fnIsIndividualTimeTrial(), iType == 2);
        oKits.insert(oStage.fnGetKit());
        if (bMountain)
        {
            EXPECT_EQ(oStage.fnGetKit(), "alpine");
        }
        if (iType != 1)
            continue;
        // The commentary's triggers: one 10 km from the finish, one at each cobbled sector.
        std::map<std::string, int> oTriggers;
        for (const auto& rspSound : oStage.fnGetSounds())
        {
            ++oTriggers[rspSound->fnGetFile()];
            if (rspSound->fnGetFile() == "DixKm" && oStage.fnGetNumLaps() <= 1)
            {
                EXPECT_GE(rspSound->fnGetProfileDistance(), (fLength - 10.0f) * 100.0f - 1.0f);
                EXPECT_LT(rspSound->fnGetProfileDistance(), fLength * 100.0f);
            }
        }
        EXPECT_LE(oTriggers["DixKm"], 1);
        if (fLength > 15.0f && oStage.fnGetNumLaps() <= 1)
        {
            EXPECT_EQ(oTriggers["DixKm"], 1);
        }
        EXPECT_EQ(oTriggers["SecteurPave"] > 0, bPavement);
        EXPECT_LE(oTriggers.size(), 3u) << "PiedCol, SecteurPave and DixKm only";
        const float fClimb = oStage.fnGetTotalClimb() * static_cast<float>(std::max(1, oStage.fnGetNumLaps()));
        if (iRelief == 1)
            EXPECT_LT(fClimb, 1500.0f);
        else if (iRelief == 2)
        {
            EXPECT_GE(fClimb, 1500.0f);
            EXPECT_LE(fClimb, 3500.0f);
        }
        else
            EXPECT_GT(fClimb, 2500.0f);
    }
    EXPECT_EQ(oKits, (std::set<std::string>{"alpine", "mediterranean", "plain"})) << "every kit rides somewhere";
}

// A circuit's file holds one lap, and the race keeps a commentary trigger in the first lap (the
// reader repeats sprints, cobbles and camera marks per lap, never the triggers): the climbs' feet
// are said on the first pass, and "ten kilometres to go" only where the first lap is the last.
TEST_F(RouteGeneratorTest, ACircuitSaysItsClimbsFeetAndTenKilometresOnlyWhenItsOnlyLapIsTheLast)
{
    const auto fnTriggers = [](const std::string& _strFile, CStageData* _poStage) {
        LogCapture oLog;
        EXPECT_FALSE(_poStage->fnLoadXml(_strFile.c_str())) << _strFile;
        EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !")) << _strFile;
        std::multimap<std::string, float> oTriggers;
        for (const auto& rspSound : _poStage->fnGetSounds())
            oTriggers.emplace(rspSound->fnGetFile(), rspSound->fnGetProfileDistance());
        return oTriggers;
    };
    // The season's courses: many laps, so no ten-kilometre mark; a foot at each climb of the lap,
    // where the climb's place begins.
    for (const auto& roCourse : s_vCourses)
    {
        SCOPED_TRACE(roCourse.at(5));
        const auto itOutline = std::find_if(s_oCalendar.m_vCourses.begin(), s_oCalendar.m_vCourses.end(),
                                            [&roCourse](const Vzr_SCourseOutline& _roOutline) { return _roOutline.m_iKey == fnInt(roCourse, 0); });
        ASSERT_NE(itOutline, s_oCalendar.m_vCourses.end());
        CStageData oStage;
        const auto oTriggers = fnTriggers(s_strSeason + "/TQ_Stages/" + roCourse.at(5), &oStage);
        ASSERT_GT(oStage.fnGetNumLaps(), 1);
        EXPECT_EQ(oTriggers.count("DixKm"), 0u);
        EXPECT_EQ(oTriggers.count("PiedCol"), itOutline->m_vClimbs.size());
        for (auto [it, itEnd] = oTriggers.equal_range("PiedCol"); it != itEnd; ++it)
            EXPECT_TRUE(std::any_of(oStage.fnGetPlaceSections().begin(), oStage.fnGetPlaceSections().end(),
                                    [fAt = it->second](const CStageSection& _roPlace) { return std::abs(_roPlace.first - fAt) < 0.01f; }))
                << it->second;
    }
    // The same courses ridden as one long lap: the mark lies in the race's last ten kilometres.
    Vzr_SCalendar oOneLap = s_oCalendar;
    for (Vzr_SCourseOutline& roCourse : oOneLap.m_vCourses)
    {
        roCourse.m_iLap *= roCourse.m_iLaps;
        roCourse.m_iLaps = 1;
    }
    Vzr_STeams oTeams;
    std::string strError;
    ASSERT_TRUE(Vzr_fnReadWorldTeams(VZROUTE_WORLD, &oTeams, &strError));
    ASSERT_TRUE(Vzr_fnGenerate(oOneLap, 1, oTeams, "onelap", &strError)) << strError;
    for (const Vzr_SCourseOutline& roCourse : oOneLap.m_vCourses)
    {
        const std::string strFile = "onelap/TQ_Stages/top_worlds_" + std::to_string(roCourse.m_iKey) + "_road.xml";
        SCOPED_TRACE(strFile);
        CStageData oStage;
        const auto oTriggers = fnTriggers(strFile, &oStage);
        EXPECT_LE(oStage.fnGetNumLaps(), 1);
        ASSERT_EQ(oTriggers.count("DixKm"), 1u);
        const float fLength = static_cast<float>(roCourse.m_iLap) * 10.0f;
        EXPECT_GE(oTriggers.find("DixKm")->second, fLength - 1000.0f - 1.0f);
        EXPECT_LT(oTriggers.find("DixKm")->second, fLength);
        EXPECT_EQ(oTriggers.count("PiedCol"), roCourse.m_vClimbs.size());
    }
}

// A ladder game rides each stage's ladder file: the same road, its bonus sprints ladder
// checkpoints. A world-championship stage rides the course's file and has none.
TEST_F(RouteGeneratorTest, EveryStageOfItsOwnFileHasItsLadderFileWhoseBonusSprintsAreLadderCheckpoints)
{
    int iLadderSprints = 0;
    for (const auto& roStage : s_vStages)
    {
        SCOPED_TRACE(roStage.at(30));
        const auto& roRace = *m_fn_poRace(fnInt(roStage, 1));
        const bool bCourse = (fnInt(roRace, 4) == 12 || fnInt(roRace, 4) == 13) && fnInt(roStage, 11) == 1;
        if (bCourse)
        {
            EXPECT_EQ(roStage.at(31), "");
            continue;
        }
        ASSERT_EQ(roStage.at(31), "ladder_" + roStage.at(30));
        LogCapture oLog;
        CStageData oStage;
        CStageData oLadder;
        ASSERT_FALSE(oStage.fnLoadXml((s_strSeason + "/TQ_Stages/" + roStage.at(30)).c_str()));
        ASSERT_FALSE(oLadder.fnLoadXml((s_strSeason + "/TQ_Stages/" + roStage.at(31)).c_str()));
        EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !"));
        ASSERT_EQ(oLadder.fnGetNumSprint(), oStage.fnGetNumSprint());
        EXPECT_EQ(oLadder.fnGetTotalClimb(), oStage.fnGetTotalClimb());
        for (int i = 0; i < oStage.fnGetNumSprint(); ++i)
        {
            const auto& spSprint = oStage.fnGetSprints()[i];
            const auto& spLadder = oLadder.fnGetSprints()[i];
            EXPECT_EQ(spLadder->fnGetProfileDistance(), spSprint->fnGetProfileDistance());
            EXPECT_EQ(spLadder->fnGetType(), spSprint->fnGetType() == "sprint_bonif" ? "ladder_bonus" : spSprint->fnGetType());
            iLadderSprints += spLadder->fnGetType() == "ladder_bonus" ? 1 : 0;
        }
    }
    EXPECT_GT(iLadderSprints, 20) << "the stage races' bonus sprints are the ladder's checkpoints";
}

TEST_F(RouteGeneratorTest, EveryRulesFileLoadsAndRulesTheCheckpointsOfItsStages)
{
    std::filesystem::remove_all("Classifications");
    std::filesystem::copy(fnSourceDir() + "/data/Classifications", "Classifications", std::filesystem::copy_options::recursive);
    std::map<std::string, std::set<int>> mapUsed;
    for (const auto& roStage : s_vStages)
    {
        const auto& roRace = *m_fn_poRace(fnInt(roStage, 1));
        CStageData oStage;
        ASSERT_FALSE(oStage.fnLoadXml((s_strSeason + "/TQ_Stages/" + roStage.at(30)).c_str()));
        for (const auto& spSprint : oStage.fnGetSprints())
            mapUsed[roRace.at(32)].insert(fnRulesType(spSprint->fnGetType()));
    }
    int iRace = 1000;
    for (const auto& [strFile, oTypes] : mapUsed)
    {
        SCOPED_TRACE(strFile);
        LogCapture oLog;
        GM2_CBonusSprint oRules;
        oRules.m_fn_vLoadFile(++iRace, strFile.c_str());
        EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !"));
        for (int iType : oTypes)
        {
            EXPECT_FALSE(oRules.m_fn_roGetRules(iType).empty()) << "type " << iType;
        }
        for (int iType = 1; iType <= 20; ++iType)
            for (const GM2_SSprintBonus& roRule : oRules.m_fn_roGetRules(iType))
                EXPECT_LE(roRule.m_vBonus.size(), 20u);
    }
    // Every file a race names exists.
    for (const auto& roRace : s_vRaces)
        EXPECT_TRUE(std::filesystem::exists("Classifications/" + roRace.at(32))) << roRace.at(32);
}

TEST_F(RouteGeneratorTest, SeasonBuildsAgainstTheSchemaAndTheSameSeedGivesTheSameFiles)
{
    const std::string strBuild = std::string(VZDB_PATH) + " build " + s_strSeason + " season.cdb --schema " + fnSourceDir() + "/data/db/schema";
    EXPECT_EQ(std::system(strBuild.c_str()), 0);

    Vzr_STeams oTeams;
    std::string strError;
    ASSERT_TRUE(Vzr_fnReadWorldTeams(VZROUTE_WORLD, &oTeams, &strError));
    ASSERT_TRUE(Vzr_fnGenerate(s_oCalendar, 1, oTeams, "again", &strError)) << strError;
    std::size_t uiFiles = 0;
    for (const auto& oEntry : std::filesystem::recursive_directory_iterator(s_strSeason))
    {
        if (!oEntry.is_regular_file())
            continue;
        ++uiFiles;
        const auto oRelative = std::filesystem::relative(oEntry.path(), s_strSeason);
        EXPECT_EQ(fnReadFile(oEntry.path()), fnReadFile("again" / oRelative)) << oRelative;
    }
    EXPECT_GT(uiFiles, 250u);
    // Invited lists: the grand tours' and those of the classes the pre-process would fill.
    for (const auto& roRace : s_vRaces)
    {
        const int iClass = fnInt(roRace, 4);
        const std::string& strList = roRace.at(28);
        const auto uiTeams = strList == "()" ? 0 : std::count(strList.begin(), strList.end(), ',') + 1;
        if (iClass == 20 || iClass == 21)
            EXPECT_GE(uiTeams, 18) << fnInt(roRace, 0);
        else if ((iClass >= 12 && iClass <= 15) || iClass == 22)
            EXPECT_EQ(uiTeams, 0) << fnInt(roRace, 0);
        else
        {
            EXPECT_GE(uiTeams, 12) << fnInt(roRace, 0);
            EXPECT_LE(uiTeams, 19) << fnInt(roRace, 0);
        }
    }
    // The world courses: the first season's among them, and its stages in the races.
    EXPECT_GE(s_vCourses.size(), 6u);
    EXPECT_TRUE(std::any_of(s_vCourses.begin(), s_vCourses.end(), [](const auto& r) { return r.at(1) == "Varese"; }));
    for (const auto& roCourse : s_vCourses)
    {
        EXPECT_GE(fnFloat(roCourse, 6), 250.0f);
        EXPECT_LE(fnFloat(roCourse, 6), 270.0f);
    }
}

TEST(RouteClimbs, AreGradedByLengthAndGradient)
{
    EXPECT_EQ(Vzr_fnGetCategory(150, 7.5f), Vzr_eCategory_HC);
    EXPECT_EQ(Vzr_fnGetCategory(20, 4.0f), Vzr_eCategory_4);
}

// A calendar folder whose races file has one fault; the other files are sound.
TEST(RouteKits, TheTableNamesKitsByCountryAndRefusesABadLine)
{
    std::ofstream("kits.tsv") << "# kits\ncountry\tkit\ndefault\tfarm\nmountain\tpeaks\n3\tvines\n";
    Vzr_SKits oKits;
    std::string strError;
    ASSERT_TRUE(Vzr_fnReadKits("kits.tsv", &oKits, &strError)) << strError;
    EXPECT_EQ(oKits.m_strDefault, "farm");
    EXPECT_EQ(oKits.m_strMountain, "peaks");
    EXPECT_EQ(oKits.m_mapCountries, (std::map<int, std::string>{{3, "vines"}}));
    for (const char* szLine : {"3\tvines\n3\tfields", "x\tvines", "3\t../up", "3", "3\t"})
    {
        std::ofstream("kits.tsv") << "country\tkit\n" << szLine << "\n";
        EXPECT_FALSE(Vzr_fnReadKits("kits.tsv", &oKits, &strError)) << szLine;
        EXPECT_NE(strError.find("kits.tsv:"), std::string::npos) << strError;
    }
    EXPECT_FALSE(Vzr_fnReadKits("missing.tsv", &oKits, &strError));
}

TEST(RouteOutlines, ABadLineIsRefusedWithItsFileAndLine)
{
    struct SCase
    {
        const char* m_szStages;
        const char* m_szStart;
        const char* m_szReason;
    } const s_aoCases[] = {
        {"F0", "01/03", "length of 0 or less"},
        {"F-5", "01/03", "length of 0 or less"},
        {"M180/15", "01/03", "checkpoints"},
        {"F150", "01/11", "outside January to October"},
        {"F150 F160@01/03", "01/03", "two stages"},
        {"F150 F150", "31/10", "after October"},
        {"F150!Tower", "01/03", "no known monument"},
        {"F150!none", "01/03", "no known monument"},
        {"M150!Liege", "01/03", "no finish monument"},
        {"T30!ChampsElysees", "01/03", "no finish monument"},
        {"M150~", "01/03", "no loop"},
        {"F150~x", "01/03", "loop mark"},
        {"F150^Tower", "01/03", "starts at no known monument"},
        {"T30^Bruges", "01/03", "no road stage: no start monument"},
        {"F150^Bruges!ChampsElysees", "01/03", "monuments of different road types"},
        {"F150!Velodrome^Bruges", "01/03", "no known monument"},
    };
    for (const SCase& roCase : s_aoCases)
    {
        SCOPED_TRACE(roCase.m_szStages);
        std::filesystem::remove_all("bad");
        std::filesystem::create_directories("bad");
        std::ofstream("bad/places.tsv") << "country\tkind\tname\tlength\tgradient\trange\n3\ttown\tParis\t48.86\t2.35\n3\ttown\tLyon\t45.76\t4.84\n";
        std::ofstream("bad/courses.tsv") << "key\tname\tcountry\tlap\tlaps\tclimbs\ttimetrial\n";
        std::ofstream("bad/races.tsv") << "key\tname\tcountry\tclass\ttour\tkind\triders\trules\tstart\tfirst_stage\tstages\n"
                                       << "# a comment\n"
                                       << "1\tRace\t3\t25\t1\topen\t8\tstagerace.xml\t" << roCase.m_szStart << "\t-\t"
                                       << roCase.m_szStages << "\n";
        Vzr_SCalendar oCalendar;
        std::string strError;
        EXPECT_FALSE(Vzr_fnReadCalendar("bad", &oCalendar, &strError));
        EXPECT_NE(strError.find("bad/races.tsv:3: "), std::string::npos) << strError;
        EXPECT_NE(strError.find(roCase.m_szReason), std::string::npos) << strError;
    }
    std::ofstream("bad/races.tsv") << "key\tname\tcountry\tclass\ttour\tkind\triders\trules\tstart\tfirst_stage\tstages\n";
    std::ofstream("bad/places.tsv") << "country\tkind\tname\tlength\tgradient\trange\n3\tclimb\tMur\t1.0\t31\tAlps\n";
    Vzr_SCalendar oCalendar;
    std::string strError;
    EXPECT_FALSE(Vzr_fnReadCalendar("bad", &oCalendar, &strError));
    EXPECT_NE(strError.find("bad/places.tsv:2: "), std::string::npos) << strError;
}

// A place the map cannot put anywhere is refused with its file, line and name.
TEST(RouteOutlines, APlaceWithoutCoordinatesIsRefusedWithItsName)
{
    struct SCase
    {
        const char* m_szPlaces;
        const char* m_szWhere;
        const char* m_szReason;
    } const s_aoCases[] = {
        {"3\ttown\tParis\t48.86\t2.35\n3\ttown\tLyon\n", "places.tsv:3: ", "the town Lyon has no coordinates"},
        {"3\ttown\tParis\t48.86\n", "places.tsv:2: ", "the town Paris needs a latitude"},
        {"3\ttown\tParis\t48.86\tEast\n", "places.tsv:2: ", "the town Paris needs a latitude"},
        {"3\ttown\tParis\t98.86\t2.35\n", "places.tsv:2: ", "the town Paris needs a latitude"},
        {"3\ttown\tParis\t48.86\t2.35\n3\ttown\tParis\t48.86\t2.35\n", "places.tsv:3: ", "the town Paris is listed twice"},
        {"3\ttown\tParis\t48.86\t2.35\n3\tclimb\tCol du Galibier\t18.1\t6.9\tAlpes\n", "places.tsv:3: ",
         "the range Alpes of country 3 has no coordinates"},
        {"3\trange\tAlpes\n3\tclimb\tCol du Galibier\t18.1\t6.9\tAlpes\n", "places.tsv:2: ", "the range Alpes has no coordinates"},
        // A monument stands in a town placed before it.
        {"3\ttown\tParis\t48.86\t2.35\n3\tmonument\tTower\tParis\n", "places.tsv:3: ", "no monument is named Tower"},
        {"3\tmonument\tChampsElysees\tParis\n3\ttown\tParis\t48.86\t2.35\n", "places.tsv:2: ",
         "the monument ChampsElysees stands in Paris, which no \"town\""},
        {"3\ttown\tParis\t48.86\t2.35\n3\tmonument\tChampsElysees\tParis\n3\tmonument\tChampsElysees\tParis\n", "places.tsv:4: ",
         "stands in two towns"},
    };
    for (const SCase& roCase : s_aoCases)
    {
        SCOPED_TRACE(roCase.m_szPlaces);
        std::filesystem::remove_all("bad");
        std::filesystem::create_directories("bad");
        std::ofstream("bad/places.tsv") << "country\tkind\tname\tlength\tgradient\trange\n" << roCase.m_szPlaces;
        std::ofstream("bad/courses.tsv") << "key\tname\tcountry\tlap\tlaps\tclimbs\ttimetrial\n";
        std::ofstream("bad/races.tsv") << "key\tname\tcountry\tclass\ttour\tkind\triders\trules\tstart\tfirst_stage\tstages\n";
        Vzr_SCalendar oCalendar;
        std::string strError;
        EXPECT_FALSE(Vzr_fnReadCalendar("bad", &oCalendar, &strError));
        EXPECT_NE(strError.find(std::string("bad/") + roCase.m_szWhere), std::string::npos) << strError;
        EXPECT_NE(strError.find(roCase.m_szReason), std::string::npos) << strError;
    }
}

// A small map: Paris and Lille some 250 km apart by road, Chartres 97 km from Paris, Marseille
// and Toulon 62 km apart at the other end of the country; and Gent and Brugge, some 45 km apart.
void fnWriteMapCalendar(const std::string& _strFolder, const std::string& _strRaces)
{
    std::filesystem::remove_all(_strFolder);
    std::filesystem::create_directories(_strFolder);
    std::ofstream(_strFolder + "/places.tsv") << "country\tkind\tname\tlength\tgradient\trange\n"
                                              << "3\ttown\tParis\t48.86\t2.35\n3\ttown\tLille\t50.63\t3.06\n"
                                              << "3\ttown\tChartres\t48.45\t1.49\n3\ttown\tMarseille\t43.30\t5.37\n"
                                              << "3\ttown\tToulon\t43.12\t5.93\n4\ttown\tGent\t51.05\t3.72\n"
                                              << "4\ttown\tBrugge\t51.21\t3.22\n";
    std::ofstream(_strFolder + "/courses.tsv") << "key\tname\tcountry\tlap\tlaps\tclimbs\ttimetrial\n1\tVarese\t3\t18.3\t14\t-\t46.5\n";
    std::ofstream(_strFolder + "/races.tsv") << "key\tname\tcountry\tclass\ttour\tkind\triders\trules\tstart\tfirst_stage\tstages\n"
                                             << _strRaces;
}

// The season drawn without the map keeps its files whatever only the map reads: towns of the map
// alone between the drawn ones, a town the map leaves out, loop marks.
TEST(RouteMap, TheSeasonDrawnWithoutTheMapIgnoresWhatOnlyTheMapReads)
{
    Vzr_STeams oTeams;
    const std::string strRace = "1\tTour\t3\t25\t1\topen\t8\tstagerace.xml\t01/03\t-\t";
    fnWriteMapCalendar("drawn", strRace + "F150 F160 T20 F170\n");
    fnWriteMapCalendar("mapped", strRace + "F150~ F160 T20 F170~\n");
    std::ofstream("mapped/places.tsv") << "country\tkind\tname\tlength\tgradient\trange\n"
                                       << "3\tmaptown\tOrléans\t47.90\t1.90\n3\ttown\tParis\t48.86\t2.35\n"
                                       << "3\tmaptown\tReims\t49.26\t4.03\n3\ttown\tLille\t50.63\t3.06\n"
                                       << "3\ttown\tChartres\t48.45\t1.49\n3\ttown\tMarseille\t43.30\t5.37\n"
                                       << "3\tmaptown\tNice\t43.70\t7.27\n3\ttown\tToulon\t43.12\t5.93\n"
                                       << "3\tdrawtown\tAjaccio\t41.93\t8.74\n"
                                       << "4\ttown\tGent\t51.05\t3.72\n4\ttown\tBrugge\t51.21\t3.22\n";
    // The drawn season's list holds the town the map leaves out as a town of its own.
    std::ofstream("drawn/places.tsv", std::ios::app) << "3\ttown\tAjaccio\t41.93\t8.74\n";
    for (const char* szFolder : {"drawn", "mapped"})
    {
        Vzr_SCalendar oCalendar;
        std::string strError;
        ASSERT_TRUE(Vzr_fnReadCalendar(szFolder, &oCalendar, &strError)) << strError;
        ASSERT_TRUE(Vzr_fnGenerate(oCalendar, 5, oTeams, std::string(szFolder) + "-out", &strError, false)) << strError;
    }
    int iFiles = 0;
    for (const auto& oEntry : std::filesystem::recursive_directory_iterator("drawn-out"))
    {
        if (!oEntry.is_regular_file())
            continue;
        const std::filesystem::path oRelative = std::filesystem::relative(oEntry.path(), "drawn-out");
        EXPECT_EQ(fnReadFile(oEntry.path()), fnReadFile("mapped-out" / oRelative)) << oRelative;
        ++iFiles;
    }
    EXPECT_GT(iFiles, 4);
    // The map's towns are kept out of the drawn season.
    const std::string strStages = fnReadFile("mapped-out/STA_stage.txt");
    for (const char* szTown : {"Orl", "Reims", "Nice"})
        EXPECT_EQ(strStages.find(szTown), std::string::npos) << szTown;
}

// A stage no road between its possible towns suits is refused with the race, the stage and the
// towns named, and nothing is written.
TEST(RouteMap, AStageNoRoadBetweenItsTownsSuitsIsRefusedWithItsTowns)
{
    struct SCase
    {
        const char* m_szRace;
        std::vector<const char*> m_vNamed;
    } const s_aoCases[] = {
        // Longer than the longest road of the country.
        {"1\tRonde\t4\t25\t1\topen\t8\tstagerace.xml\t01/03\t-\tF50 F200\n",
         {"race 1, stage 2 (200.0 km)", "longer than any road between the towns of country 4", "Gent", "Brugge"}},
        // Much shorter than the shortest.
        {"1\tTour\t3\t25\t1\topen\t8\tstagerace.xml\t01/03\t-\tF20\n", {"race 1, stage 1 (20.0 km)", "much shorter", "Marseille", "Toulon"}},
        // A one-day race its name ties to two towns a road far shorter than the race: it keeps
        // its finish and starts elsewhere, and none of the country's roads to Chartres suits.
        {"1\tParis\xE2\x80\x93" "Chartres\t3\t29\t12\topen\t8\tclassic.xml\t01/03\t-\tF200\n",
         {"race 1, stage 1 (200.0 km)", "no road between the towns of country 3", "Paris \xE2\x80\x93 Chartres, 97 km"}},
        // One its start town ties to a town no road from which is near its length.
        {"1\tToulon\xE2\x80\x93Roubaix\t3\t29\t12\topen\t8\tclassic.xml\t01/03\t-\tF400\n",
         {"race 1, stage 1 (400.0 km)", "no road from Toulon", "Toulon \xE2\x80\x93 Marseille, 62 km"}},
        // A stage the day after one it cannot start within a day's transfer of: the only road of
        // 60 km lies between Marseille and Toulon, some 800 km from Paris and Lille.
        {"1\tTour\t3\t25\t1\topen\t8\tstagerace.xml\t01/03\t-\tF250 F60\n",
         {"race 1, stage 2 (60.0 km)", "within 250 km by road of where stage 1 can finish", "Paris \xE2\x80\x93 Marseille, 826 km",
          "rest day"}},
    };
    Vzr_STeams oTeams;
    for (const SCase& roCase : s_aoCases)
    {
        SCOPED_TRACE(roCase.m_szRace);
        fnWriteMapCalendar("map", roCase.m_szRace);
        Vzr_SCalendar oCalendar;
        std::string strError;
        ASSERT_TRUE(Vzr_fnReadCalendar("map", &oCalendar, &strError)) << strError;
        EXPECT_FALSE(Vzr_fnGenerate(oCalendar, 1, oTeams, "out", &strError, true));
        for (const char* szNamed : roCase.m_vNamed)
            EXPECT_NE(strError.find(szNamed), std::string::npos) << strError;
        EXPECT_FALSE(std::filesystem::exists("out"));
    }
}

// A stage starting or finishing at a monument does so in the monument's town on the map.
TEST(RouteMap, AStageAtAMonumentStartsOrFinishesInItsTown)
{
    struct SCase
    {
        const char* m_szStages;
        const char* m_szName; // the stage's name, as vzdb's text form writes it
    } const s_aoCases[] = {
        {"F250!ChampsElysees", "Lille \xE2\x80\x93 Paris"},
        {"F250^ChampsElysees", "Paris \xE2\x80\x93 Lille"},
        {"F100^ChampsElysees", "Paris \xE2\x80\x93 Chartres"},
    };
    Vzr_STeams oTeams;
    for (const SCase& roCase : s_aoCases)
    {
        SCOPED_TRACE(roCase.m_szStages);
        fnWriteMapCalendar("map", std::string("1\tTour\t3\t25\t1\topen\t8\tstagerace.xml\t01/03\t-\t") + roCase.m_szStages + "\n");
        std::ofstream("map/places.tsv", std::ios::app) << "3\tmonument\tChampsElysees\tParis\n";
        Vzr_SCalendar oCalendar;
        std::string strError;
        ASSERT_TRUE(Vzr_fnReadCalendar("map", &oCalendar, &strError)) << strError;
        // Whatever the seed.
        for (const std::uint32_t uiSeed : {1u, 2u, 3u, 4u})
        {
            std::filesystem::remove_all("out");
            ASSERT_TRUE(Vzr_fnGenerate(oCalendar, uiSeed, oTeams, "out", &strError)) << strError;
            const auto vStages = fnReadTable("out/STA_stage.txt");
            ASSERT_FALSE(vStages.empty());
            EXPECT_EQ(vStages.front().at(5), roCase.m_szName) << "seed " << uiSeed;
        }
    }
}

// A stage race whose next stage cannot start where the last finished carries the field over:
// on a rest day, however far, or by a transfer its stage file states, never longer than a day's
// (a stage the day after one that no such transfer reaches is refused, above).
TEST(RouteMap, AStageThatCannotStartWhereTheLastFinishedFollowsATransfer)
{
    struct SCase
    {
        const char* m_szStages;
        const char* m_szFrom; // the transfer's place; none for a stage that states none
        int m_iKm;
    } const s_aoCases[] = {
        // The second stage leaves from Chartres, 97 km from Paris, where the first can finish.
        {"F250 F100^Compiegne", "Paris", 97},
        // From Paris or Lille to Marseille or Toulon: some 800 km by road, on the rest day.
        {"F250 - F60", nullptr, 0},
    };
    Vzr_STeams oTeams;
    for (const SCase& roCase : s_aoCases)
    {
        SCOPED_TRACE(roCase.m_szStages);
        fnWriteMapCalendar("map", std::string("1\tTour\t3\t25\t1\topen\t8\tstagerace.xml\t01/03\t-\t") + roCase.m_szStages + "\n");
        std::ofstream("map/places.tsv", std::ios::app) << "3\tmonument\tCompiegne\tChartres\n";
        Vzr_SCalendar oCalendar;
        std::string strError;
        ASSERT_TRUE(Vzr_fnReadCalendar("map", &oCalendar, &strError)) << strError;
        std::filesystem::remove_all("out");
        ASSERT_TRUE(Vzr_fnGenerate(oCalendar, 1, oTeams, "out", &strError, true)) << strError;
        const std::string strFirst = fnReadFile("out/TQ_Stages/top_race1_stage_1.xml");
        const std::string strSecond = fnReadFile("out/TQ_Stages/top_race1_stage_2.xml");
        EXPECT_EQ(strFirst.find("<transfer"), std::string::npos);
        const std::size_t uiTransfer = strSecond.find("<transfer from=\"");
        EXPECT_EQ(uiTransfer != std::string::npos, roCase.m_szFrom != nullptr);
        if (uiTransfer == std::string::npos)
            continue;
        const std::string strFrom = strSecond.substr(uiTransfer + 16, strSecond.find('"', uiTransfer + 16) - uiTransfer - 16);
        EXPECT_EQ(strFrom, roCase.m_szFrom);
        EXPECT_EQ(std::atoi(strSecond.c_str() + strSecond.find("km=\"", uiTransfer) + 4), roCase.m_iKm);
    }
}

// The summit finishes of a stage race: two on consecutive days climb ranges within the field's
// reach of each other, so that no transfer longer than a day's carries it between them, and do
// not finish on one pass where the range has another; a rest day between them frees the second. Two ranges at the two ends of the country, whatever the
// seed; the season drawn without the map climbs the same passes.
TEST(RouteMap, SummitFinishesOnConsecutiveDaysClimbRangesWithinTheFieldsReach)
{
    Vzr_STeams oTeams;
    int iRestDayMoves = 0;
    for (const char* szStages : {"M150 M150", "M150 T20 Tm20", "M150 - M150"})
    {
        SCOPED_TRACE(szStages);
        const bool bRestDay = std::string(szStages).find('-') != std::string::npos;
        fnWriteMapCalendar("map", std::string("1\tTour\t3\t25\t1\topen\t8\tstagerace.xml\t01/03\t-\t") + szStages + "\n");
        // Each range with a valley town below it, some 80 and 40 km away by road.
        std::ofstream("map/places.tsv", std::ios::app) << "3\ttown\tGap\t44.56\t6.08\n3\ttown\tCharleville\t49.77\t4.72\n"
                                                        << "3\trange\tAlpes\t44.00\t6.20\n3\tclimb\tCol Sud\t12.0\t7.0\tAlpes\n"
                                                        << "3\tclimb\tCol Haut\t14.0\t7.5\tAlpes\n"
                                                        << "3\trange\tNord\t50.00\t4.50\n3\tclimb\tMont Nord\t8.0\t7.5\tNord\n";
        Vzr_SCalendar oCalendar;
        std::string strError;
        ASSERT_TRUE(Vzr_fnReadCalendar("map", &oCalendar, &strError)) << strError;
        for (const std::uint32_t uiSeed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
        {
            SCOPED_TRACE("seed " + std::to_string(uiSeed));
            std::vector<std::string> vSummits;
            for (const bool bMap : {true, false})
            {
                std::filesystem::remove_all("out");
                ASSERT_TRUE(Vzr_fnGenerate(oCalendar, uiSeed, oTeams, "out", &strError, bMap)) << strError;
                std::vector<std::string> vThese;
                for (const auto& roRow : fnReadTable("out/STA_stage.txt"))
                    for (const char* szSummit : {"Col Sud", "Col Haut", "Mont Nord"})
                        if (roRow.at(5).find(szSummit) != std::string::npos)
                            vThese.push_back(szSummit);
                ASSERT_EQ(vThese.size(), 2u);
                if (bMap)
                {
                    vSummits = vThese;
                    Vzr_SMapCheck oCheck;
                    ASSERT_TRUE(Vzr_fnCheckMap(oCalendar, "out", &oCheck, &strError)) << strError;
                    for (const std::string& strFault : oCheck.m_vFaults)
                        ADD_FAILURE() << strFault;
                    for (const double dKm : oCheck.m_vDayMoves)
                        EXPECT_LE(dKm, 250.0);
                }
                else
                {
                    EXPECT_EQ(vThese, vSummits);
                }
            }
            // The same range, and on it another pass where it has one (the Alpes two).
            const auto fnNorth = [](const std::string& _strSummit) { return _strSummit == "Mont Nord"; };
            if (!bRestDay)
            {
                EXPECT_EQ(fnNorth(vSummits.front()), fnNorth(vSummits.back()));
                if (std::string(szStages) == "M150 M150")
                {
                    EXPECT_TRUE(fnNorth(vSummits.front()) || vSummits.front() != vSummits.back());
                }
            }
            iRestDayMoves += fnNorth(vSummits.front()) != fnNorth(vSummits.back()) ? 1 : 0;
        }
    }
    // After the rest day the second summit is drawn among both ranges.
    EXPECT_GT(iRestDayMoves, 0);
}

// Where a season's stages start and finish, read back from their names ("Start – Finish",
// "Start – Pass", "Town, time trial", "Town – Pass, time trial") against the calendar's places.
struct SMapStage
{
    int m_iRace = 0;
    int m_iDayOfYear = 0;
    double m_dLength = 0.0;
    std::string m_strFile;
    const Vzr_SPoint* m_poStart = nullptr;
    const Vzr_SPoint* m_poFinish = nullptr;
    const Vzr_SPoint* m_poVia = nullptr; // the town a loop turns at ("Start – Via – Start")
    bool m_bSummit = false; // finishes on a pass, at its range's middle
    bool m_bLoop = false;   // finishes in its start town
};

const Vzr_SPoint* fnFindTown(const Vzr_SPlaces& _roPlaces, const std::string& _strName)
{
    const auto it = std::find(_roPlaces.m_vTowns.begin(), _roPlaces.m_vTowns.end(), _strName);
    return it == _roPlaces.m_vTowns.end() ? nullptr : &_roPlaces.m_vTownPoints[static_cast<std::size_t>(it - _roPlaces.m_vTowns.begin())];
}

const Vzr_SPoint* fnFindSummit(const Vzr_SPlaces& _roPlaces, const std::string& _strName)
{
    for (const Vzr_SClimb& roClimb : _roPlaces.m_vClimbs)
        if (roClimb.m_strName == _strName)
            return &_roPlaces.m_mapRanges.at(roClimb.m_strRange);
    return nullptr;
}

// The stages of a generated season by race, in their order; the world-championship courses left out.
std::map<int, std::vector<SMapStage>> fnReadMap(const Vzr_SCalendar& _roCalendar, const std::string& _strSeason)
{
    std::map<int, int> mapCountries;
    for (const Vzr_SRaceOutline& roRace : _roCalendar.m_vRaces)
        mapCountries[roRace.m_iKey] = roRace.m_iCountry;
    static constexpr int s_aiBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    std::map<int, std::vector<SMapStage>> mapRaces;
    for (const auto& roRow : fnReadTable(_strSeason + "/STA_stage.txt"))
    {
        std::string strName;
        std::string strReason;
        EXPECT_TRUE(Vzdb_fnUnescapeText(roRow.at(5), &strName, &strReason)) << strReason;
        if (strName.find(", road race") != std::string::npos || roRow.at(30).rfind("top_worlds_", 0) == 0)
            continue;
        SMapStage oStage;
        oStage.m_iRace = fnInt(roRow, 1);
        oStage.m_iDayOfYear = s_aiBefore[fnInt(roRow, 3) - 1] + fnInt(roRow, 2);
        oStage.m_dLength = fnFloat(roRow, 12);
        oStage.m_strFile = roRow.at(30);
        const Vzr_SPlaces& roPlaces = _roCalendar.m_mapPlaces.at(mapCountries.at(oStage.m_iRace));
        const std::size_t uiComma = strName.find(", ");
        const std::string strPlaces = uiComma != std::string::npos ? strName.substr(0, uiComma) : strName;
        const std::size_t uiDash = strPlaces.find(" \x96 ");
        const std::string strStart = strPlaces.substr(0, uiDash);
        oStage.m_poStart = fnFindTown(roPlaces, strStart);
        EXPECT_NE(oStage.m_poStart, nullptr) << strName;
        if (uiDash == std::string::npos)
            oStage.m_poFinish = oStage.m_poStart;
        else
        {
            std::string strFinish = strPlaces.substr(uiDash + 3);
            const std::size_t uiLastDash = strFinish.find(" \x96 ");
            if (uiLastDash != std::string::npos)
            {
                oStage.m_poVia = fnFindTown(roPlaces, strFinish.substr(0, uiLastDash));
                EXPECT_NE(oStage.m_poVia, nullptr) << strName;
                strFinish = strFinish.substr(uiLastDash + 3);
            }
            oStage.m_poFinish = fnFindTown(roPlaces, strFinish);
            if (oStage.m_poFinish == nullptr)
            {
                oStage.m_poFinish = fnFindSummit(roPlaces, strFinish);
                oStage.m_bSummit = true;
            }
            EXPECT_NE(oStage.m_poFinish, nullptr) << strName;
        }
        oStage.m_bLoop = oStage.m_poFinish == oStage.m_poStart;
        if (oStage.m_poStart != nullptr && oStage.m_poFinish != nullptr)
            mapRaces[oStage.m_iRace].push_back(oStage);
    }
    return mapRaces;
}

// The season's map, for the suite's seed and others: 95 % of the point-to-point stages at least
// ride a road (the great circle times the road factor) within a quarter of their length, and every
// stage of a stage race starts where the one before finished (below its summit, after a summit
// finish), or after a rest day, or after the transfer its file states, which on the day after a
// stage is no longer than a day's (250 km by road).
TEST_F(RouteGeneratorTest, StagesRideRoadsAsLongAsThemselvesAndFollowOnFromTheLastFinish)
{
    Vzr_STeams oTeams;
    std::string strError;
    ASSERT_TRUE(Vzr_fnReadWorldTeams(VZROUTE_WORLD, &oTeams, &strError)) << strError;
    for (const std::uint32_t uiSeed : {1u, 2u, 3u})
    {
        SCOPED_TRACE("seed " + std::to_string(uiSeed));
        // The suite's season is drawn without the map: each seed's map season of its own.
        const std::string strSeason = "map-season-" + std::to_string(uiSeed);
        ASSERT_TRUE(Vzr_fnGenerate(s_oCalendar, uiSeed, oTeams, strSeason, &strError, true)) << strError;
        int iPointToPoint = 0;
        int iWithin = 0;
        int iTransfers = 0;
        double dWorst = 0.0;
        double dFarthestMove = 0.0;
        for (const auto& [iRace, vStages] : fnReadMap(s_oCalendar, strSeason))
        {
            for (std::size_t i = 0; i < vStages.size(); ++i)
            {
                const SMapStage& roStage = vStages[i];
                SCOPED_TRACE(roStage.m_strFile);
                // A loop rides out to its turning town and back.
                if ((!roStage.m_bLoop || roStage.m_poVia != nullptr) && !roStage.m_bSummit)
                {
                    const double dRoad = roStage.m_poVia != nullptr ? Vzr_fnRoadKm(*roStage.m_poStart, *roStage.m_poVia) +
                                                                          Vzr_fnRoadKm(*roStage.m_poVia, *roStage.m_poFinish)
                                                                    : Vzr_fnRoadKm(*roStage.m_poStart, *roStage.m_poFinish);
                    const double dOff = std::fabs(dRoad - roStage.m_dLength) / roStage.m_dLength;
                    ++iPointToPoint;
                    iWithin += dOff <= 0.25 ? 1 : 0;
                    dWorst = std::max(dWorst, dOff);
                }
                const std::string strFile = fnReadFile(strSeason + "/TQ_Stages/" + roStage.m_strFile);
                const bool bTransfer = strFile.find("<transfer from=\"") != std::string::npos;
                iTransfers += bTransfer ? 1 : 0;
                if (i == 0)
                {
                    EXPECT_FALSE(bTransfer);
                    continue;
                }
                const SMapStage& roBefore = vStages[i - 1];
                const bool bRestDay = roStage.m_iDayOfYear - roBefore.m_iDayOfYear > 1;
                const double dFromFinish = Vzr_fnRoadKm(*roBefore.m_poFinish, *roStage.m_poStart);
                const bool bFollows = roBefore.m_bSummit ? dFromFinish <= 100.0 : roBefore.m_poFinish == roStage.m_poStart;
                EXPECT_TRUE(bFollows || bRestDay || bTransfer) << "stage " << i + 1 << " of race " << iRace;
                EXPECT_FALSE(bTransfer && (bFollows || bRestDay)) << "stage " << i + 1 << " of race " << iRace;
                // The day after a stage the field is carried no farther than a day's transfer.
                if (!bRestDay)
                {
                    EXPECT_LE(dFromFinish, 250.0) << "stage " << i + 1 << " of race " << iRace;
                    dFarthestMove = std::max(dFarthestMove, dFromFinish);
                }
            }
        }
        std::cout << "seed " << uiSeed << ": " << iWithin << " of " << iPointToPoint << " point-to-point stages within a quarter "
                  << "of their length, the farthest off by " << std::lround(dWorst * 100.0) << " %; " << iTransfers << " transfers; "
                  << "the next day's start at most " << std::lround(dFarthestMove) << " km by road from the last finish\n";
        EXPECT_GT(iPointToPoint, 150);
        EXPECT_GE(iWithin * 100, iPointToPoint * 95);
        // The route tool's own check finds the same.
        Vzr_SMapCheck oCheck;
        ASSERT_TRUE(Vzr_fnCheckMap(s_oCalendar, strSeason, &oCheck, &strError)) << strError;
        EXPECT_EQ(oCheck.m_iPointToPoint, iPointToPoint);
        EXPECT_EQ(oCheck.m_iWithin, iWithin);
        EXPECT_EQ(oCheck.m_iTransfers, iTransfers);
        for (const std::string& strFault : oCheck.m_vFaults)
            ADD_FAILURE() << strFault;
    }
}

// A stage file without its names (of towns, climbs and checkpoints) and its transfer, and the
// names of its climbs' checkpoints.
std::pair<std::string, std::vector<std::string>> fnProfileWithoutTowns(const std::string& _strFile)
{
    const std::string strProfile = std::regex_replace(_strFile, std::regex(R"re(    <transfer [^>]*>\n)re"), "");
    std::vector<std::string> vClimbs;
    const std::regex oClimb(R"re(<sprint type="(mountain_|finish_mountain|finish_itt_mountain)[^"]*" name="([^"]*)")re");
    for (auto it = std::sregex_iterator(strProfile.begin(), strProfile.end(), oClimb); it != std::sregex_iterator(); ++it)
        vClimbs.push_back((*it)[2].str());
    return {std::regex_replace(strProfile, std::regex(R"re( (city_)?name="[^"]*")re"), " name=\"\""), vClimbs};
}

// The map changes where the stages go and nothing else: the season drawn without it has, stage for
// stage, the same profile (its climbs among them), top view, roads, weather, row and ladder file,
// the same races and courses; only the towns and the transfers differ.
TEST_F(RouteGeneratorTest, TheMapMovesTheStagesTownsAndLeavesTheirProfilesAsDrawn)
{
    Vzr_STeams oTeams;
    std::string strError;
    ASSERT_TRUE(Vzr_fnReadWorldTeams(VZROUTE_WORLD, &oTeams, &strError)) << strError;
    for (const std::uint32_t uiSeed : {1u, 4u})
    {
        SCOPED_TRACE("seed " + std::to_string(uiSeed));
        // The suite's season is the map's.
        const std::string strMapped = uiSeed == 1 ? s_strSeason : "mapped-" + std::to_string(uiSeed);
        const std::string strDrawn = "drawn-" + std::to_string(uiSeed);
        if (uiSeed != 1)
        {
            ASSERT_TRUE(Vzr_fnGenerate(s_oCalendar, uiSeed, oTeams, strMapped, &strError, true)) << strError;
        }
        ASSERT_TRUE(Vzr_fnGenerate(s_oCalendar, uiSeed, oTeams, strDrawn, &strError, false)) << strError;
        for (const char* szTable : {"STA_race.txt", "STA_palmares_race.txt", "STA_worldch_parcours.txt", "_database.txt"})
            EXPECT_EQ(fnReadFile(strDrawn + "/" + szTable), fnReadFile(strMapped + "/" + szTable)) << szTable;
        // The rows: all but the name the same.
        const auto vDrawnRows = fnReadTable(strDrawn + "/STA_stage.txt");
        const auto vMappedRows = fnReadTable(strMapped + "/STA_stage.txt");
        ASSERT_EQ(vDrawnRows.size(), vMappedRows.size());
        int iRenamed = 0;
        for (std::size_t r = 0; r < vDrawnRows.size(); ++r)
        {
            std::map<int, std::string> mapDrawn = vDrawnRows[r];
            std::map<int, std::string> mapMapped = vMappedRows[r];
            iRenamed += mapDrawn.at(5) != mapMapped.at(5) ? 1 : 0;
            mapDrawn.erase(5);
            mapMapped.erase(5);
            EXPECT_EQ(mapDrawn, mapMapped) << vDrawnRows[r].at(30);
        }
        EXPECT_GT(iRenamed * 2, static_cast<int>(vDrawnRows.size()));
        // The stage files: the same, climbs and all, but for the towns and the transfers.
        int iFiles = 0;
        int iClimbs = 0;
        for (const auto& oEntry : std::filesystem::directory_iterator(strDrawn + "/TQ_Stages"))
        {
            const std::string strName = oEntry.path().filename().string();
            SCOPED_TRACE(strName);
            ASSERT_TRUE(std::filesystem::exists(strMapped + "/TQ_Stages/" + strName));
            const auto oDrawn = fnProfileWithoutTowns(fnReadFile(oEntry.path()));
            const auto oMapped = fnProfileWithoutTowns(fnReadFile(strMapped + "/TQ_Stages/" + strName));
            EXPECT_EQ(oDrawn.first, oMapped.first);
            EXPECT_EQ(oDrawn.second, oMapped.second);
            iClimbs += static_cast<int>(oDrawn.second.size());
            ++iFiles;
        }
        EXPECT_GT(iFiles, 500);
        EXPECT_GT(iClimbs, 500);
    }
}

// A text of a season's file replaced, the first of the texts given that the file holds.
void fnReplaceInFile(const std::string& _strFile, const std::vector<std::string>& _vFrom, const std::string& _strTo)
{
    std::string strText = fnReadFile(_strFile);
    for (const std::string& strFrom : _vFrom)
    {
        const std::size_t uiAt = strText.find(strFrom);
        if (uiAt == std::string::npos)
            continue;
        strText.replace(uiAt, strFrom.size(), _strTo);
        std::ofstream(_strFile, std::ios::binary) << strText;
        return;
    }
    ADD_FAILURE() << _strFile << " holds none of the texts";
}

// The map's check, shown a season whose stages were moved by hand: each fault named with its stage.
TEST(RouteMap, TheCheckNamesEachStageOffItsRoadOrAwayFromTheLastFinish)
{
    // As made, the first stage rides from Lille to Paris and the second from Chartres to Paris
    // after a transfer from Paris; or, a rest day between them, the second between Marseille and
    // Toulon.
    const char* const szTransfer = "F250 F100^Compiegne";
    const char* const szRestDay = "F250 - F60";
    struct SCase
    {
        const char* m_szWhat;
        const char* m_szStages;
        std::vector<std::string> m_vFrom; // texts of the file, the first it holds replaced...
        const char* m_szTo;               // ...by this
        const char* m_szFile;             // the file, its names as vzdb's text form writes them (UTF-8)
        std::vector<const char*> m_vFault; // what the one fault says; none for no fault
        int m_iTransfers;                 // the transfers the files state
    } const s_aoCases[] = {
        {"as made", szTransfer, {}, "", "", {}, 1},
        {"as made, with a rest day", szRestDay, {}, "", "", {}, 0},
        {"a stage off its road", szTransfer, {"Paris \xE2\x80\x93 ", "Lille \xE2\x80\x93 "}, "Marseille \xE2\x80\x93 ", "STA_stage.txt",
         {"race 1, stage 1 \"Marseille \xE2\x80\x93 ", "(250 km): its road is"}, 1},
        {"a stage starting away", szTransfer, {"<transfer from="}, "<moved from=", "TQ_Stages/top_race1_stage_2.xml",
         {"race 1, stage 2", "from where the stage before finished, with no transfer"}, 0},
        {"a transfer of the wrong length", szTransfer, {" km=\""}, " km=\"1", "TQ_Stages/top_race1_stage_2.xml",
         {"race 1, stage 2", "states a transfer of 1"}, 1},
        {"a town of no map", szTransfer, {"Paris \xE2\x80\x93 ", "Lille \xE2\x80\x93 "}, "Atlantis \xE2\x80\x93 ", "STA_stage.txt",
         {"race 1, stage 1", "no town or pass of its country"}, 1},
        // The rest day taken away: the second stage (key 2) is moved from 3 to 2 March.
        {"a start too far for the day after", szRestDay, {"\n2\t1\t3\t3\t"}, "\n2\t1\t2\t3\t", "STA_stage.txt",
         {"race 1, stage 2", "farther than a day's transfer (250 km)"}, 0},
    };
    for (const SCase& roCase : s_aoCases)
    {
        SCOPED_TRACE(roCase.m_szWhat);
        fnWriteMapCalendar("map", std::string("1\tTour\t3\t25\t1\topen\t8\tstagerace.xml\t01/03\t-\t") + roCase.m_szStages + "\n");
        std::ofstream("map/places.tsv", std::ios::app) << "3\tmonument\tCompiegne\tChartres\n";
        Vzr_SCalendar oCalendar;
        Vzr_STeams oTeams;
        std::string strError;
        ASSERT_TRUE(Vzr_fnReadCalendar("map", &oCalendar, &strError)) << strError;
        std::filesystem::remove_all("out");
        ASSERT_TRUE(Vzr_fnGenerate(oCalendar, 1, oTeams, "out", &strError)) << strError;
        if (!roCase.m_vFrom.empty())
            fnReplaceInFile(std::string("out/") + roCase.m_szFile, roCase.m_vFrom, roCase.m_szTo);
        Vzr_SMapCheck oCheck;
        ASSERT_TRUE(Vzr_fnCheckMap(oCalendar, "out", &oCheck, &strError)) << strError;
        std::string strFaults;
        for (const std::string& strFault : oCheck.m_vFaults)
            strFaults += strFault + "\n";
        EXPECT_EQ(oCheck.m_vFaults.size(), roCase.m_vFault.empty() ? 0u : 1u) << strFaults;
        for (const char* szSays : roCase.m_vFault)
            EXPECT_NE(strFaults.find(szSays), std::string::npos) << strFaults;
        EXPECT_EQ(oCheck.m_iStages, 2);
        EXPECT_EQ(oCheck.m_iTransfers, roCase.m_iTransfers);
        if (roCase.m_vFault.empty())
        {
            EXPECT_EQ(oCheck.m_iPointToPoint, 2);
            EXPECT_EQ(oCheck.m_iWithin, 2);
            // The second stage's start measured from the first's finish: 97 km from Paris to
            // Chartres the day after, some 800 km to the coast across the rest day.
            EXPECT_EQ(oCheck.m_iLongestTransfer, roCase.m_iTransfers != 0 ? 97 : 0);
            ASSERT_EQ(oCheck.m_vDayMoves.size() + oCheck.m_vRestMoves.size(), 1u);
            if (roCase.m_iTransfers != 0)
                EXPECT_NEAR(oCheck.m_vDayMoves.front(), 97.0, 1.0);
            else
                EXPECT_GT(oCheck.m_vRestMoves.front(), 700.0);
        }
    }
    // A season that is not there.
    Vzr_SMapCheck oCheck;
    Vzr_SCalendar oCalendar;
    std::string strError;
    EXPECT_FALSE(Vzr_fnCheckMap(oCalendar, "nowhere", &oCheck, &strError));
    EXPECT_NE(strError.find("nowhere/STA_stage.txt"), std::string::npos) << strError;
}

TEST(RouteTool, RefusesABadCalendarAndWritesNothing)
{
    std::filesystem::remove_all("bad");
    std::filesystem::create_directories("bad");
    std::ofstream("bad/places.tsv") << "country\tkind\tname\tlength\tgradient\trange\n";
    std::ofstream("bad/courses.tsv") << "key\tname\tcountry\tlap\tlaps\tclimbs\ttimetrial\n";
    std::ofstream("bad/races.tsv") << "key\tname\tcountry\tclass\ttour\tkind\triders\trules\tstart\tfirst_stage\tstages\n"
                                   << "1\tRace\t3\t25\t1\topen\t8\tstagerace.xml\t01/03\t-\tF0\n";
    const std::string strCommand = std::string(VZROUTE_PATH) + " generate --seed 1 --calendar bad out 2> refused.txt";
    EXPECT_NE(std::system(strCommand.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists("out"));
    EXPECT_NE(fnReadFile("refused.txt").find("races.tsv:2:"), std::string::npos);
}

} // namespace

namespace {

// Where waypoint _iWaypoint lies on the roads of a stage: (road, index) for every point that
// carries it.
std::vector<std::pair<const CRoad*, int>> fnWaypointPlaces(const CStageData& _roStage, int _iWaypoint)
{
    std::vector<std::pair<const CRoad*, int>> vPlaces;
    const int iID = _roStage.fnGetWaypoint(_iWaypoint)->fnGetID();
    for (const auto& rpoRoad : _roStage.fnGetRoadNetwork()->fnGetRoads())
        for (int i = 0; i < rpoRoad->fnGetNumNodes(); ++i)
            if (rpoRoad->fnGetNode(i)->fnGetWaypointID() == iID)
                vPlaces.emplace_back(rpoRoad.get(), i);
    return vPlaces;
}

// Every waypoint is a point of a road, and each two consecutive ones are neighbours on one road
// (or, once the towns are spliced in, follow each other on one road with only streets between).
void fnExpectOneRoadThroughTheWaypoints(const CStageData& _roStage, bool _bSpliced = false)
{
    for (int w = 0; w < _roStage.fnGetNumWaypoints(); ++w)
    {
        const auto vHere = fnWaypointPlaces(_roStage, w);
        ASSERT_FALSE(vHere.empty()) << "waypoint " << w;
        if (w + 1 == _roStage.fnGetNumWaypoints())
            break;
        const auto vNext = fnWaypointPlaces(_roStage, w + 1);
        bool bAdjacent = false;
        for (const auto& [poRoad, i] : vHere)
            for (const auto& [poNextRoad, j] : vNext)
            {
                if (poRoad != poNextRoad || i == j || (!_bSpliced && std::abs(i - j) != 1))
                    continue;
                bool bFree = true;
                for (int k = std::min(i, j) + 1; k < std::max(i, j); ++k)
                    bFree = bFree && poRoad->fnGetNode(k)->fnGetWaypointID() == 0;
                bAdjacent = bAdjacent || bFree;
            }
        EXPECT_TRUE(bAdjacent) << "waypoints " << w << " and " << w + 1;
    }
}

// The city maps of the tables written below the working folder, as the stage build finds them.
void fnWriteCityMapsHere()
{
    Vzr_SCityMaps oMaps;
    std::string strError;
    ASSERT_TRUE(Vzr_fnReadCityMaps(fnSourceDir() + "/data/scenery/citymaps", &oMaps, &strError)) << strError;
    ASSERT_TRUE(Vzr_fnWriteCityMaps(oMaps, "Blocs/CityMap", &strError)) << strError;
    StageBuilder_SetDataPath(std::filesystem::current_path().string());
}

} // namespace

TEST_F(RouteGeneratorTest, EveryStageFollowsOneRoadThroughItsTownsAndTakesItsCityMaps)
{
    fnWriteCityMapsHere();
    int iStages = 0;
    int iCrossings = 0;
    int iTurns = 0;
    for (const auto& oEntry : std::filesystem::directory_iterator(s_strSeason + "/TQ_Stages"))
    {
        SCOPED_TRACE(oEntry.path().filename().string());
        LogCapture oLog;
        Scene_TPointer<CStageData> spStage = new CStageData();
        ASSERT_FALSE(spStage->fnLoadXml(oEntry.path().string().c_str()));
        ++iStages;
        const CRoadNetwork& roNetwork = *spStage->fnGetRoadNetwork();
        ASSERT_GE(roNetwork.fnGetNumRoads(), 1);
        fnExpectOneRoadThroughTheWaypoints(*spStage);
        // Towns of kind 3 and more at both ends, their maps found by the reader; a start or a
        // finish at a monument is the monument's, no town.
        const int iLast = spStage->fnIsCircuit() ? 0 : spStage->fnGetNumWaypoints() - 1;
        int iEndTowns = 0;
        for (const int w : {0, iLast})
        {
            const CRoadPoint& roTown = *spStage->fnFindRoadPointOfWaypoint(spStage->fnGetWaypoint(w)->fnGetID());
            if (roTown.fnGetMonument() != 0)
            {
                EXPECT_EQ(roTown.fnGetCity(), 0);
                continue;
            }
            EXPECT_GE(roTown.fnGetCity(), 3) << w;
            EXPECT_FALSE(roTown.fnGetCityMap().empty()) << w;
            ++iEndTowns;
        }
        int iVillages = 0;
        bool bRoundabout = false;
        for (const auto& rpoRoad : roNetwork.fnGetRoads())
            for (const auto& rpoPoint : rpoRoad->fnGetPoints())
            {
                iVillages += rpoPoint->fnGetCity() == 1 || rpoPoint->fnGetCity() == 2;
                bRoundabout = bRoundabout || rpoPoint->fnGetRoundabout() != 0;
            }
        // A road stage of 150 km passes 3 to 10 villages, one every 15 to 40 km.
        const float fKm = spStage->GetProfileLength() / 100.0f;
        if (!spStage->fnIsCircuit() && fKm >= 140.0f && fKm <= 160.0f)
        {
            EXPECT_GE(iVillages, 3);
            EXPECT_LE(iVillages, 10);
        }
        EXPECT_LE(iVillages, static_cast<int>(fKm / 15.0f));
        iCrossings += roNetwork.fnGetNumRoads() == 2;
        iTurns += bRoundabout;
        EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !")) << oLog.m_fn_strText();

        // The towns spliced in: no report, the race still on its roads, the top view fits.
        spStage->fnGetRoadNetwork()->fnBuildCityMaps(*spStage);
        // Every town took its number: the start (and finish) and each village.
        EXPECT_EQ(roNetwork.fnGetCityMapCounter(), (spStage->fnIsCircuit() ? 1 : iEndTowns) + iVillages);
        for (const auto& rpoRoad : roNetwork.fnGetRoads())
            for (const auto& rpoPoint : rpoRoad->fnGetPoints())
                EXPECT_TRUE(rpoPoint->fnGetCity() == 0 || rpoPoint->fnGetCityGroup() != 0) << "a town left out";
        fnExpectOneRoadThroughTheWaypoints(*spStage, true);
        EXPECT_TRUE(spStage->fnFitTopViewToProfile());
        std::vector<Scene_CPoint3> vecLine;
        for (const auto& rpoWaypoint : spStage->fnGetWaypoints())
            vecLine.push_back(rpoWaypoint->fnGetPosition());
        EXPECT_TRUE(CStageData::fnFitPolylineLength(vecLine, spStage->GetProfileLength(), std::vector<bool>(vecLine.size(), false)))
            << "no piece of the top view is straighter than its profile";
        EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !")) << oLog.m_fn_strText();
    }
    // About one stage in three crosses a Nationale, some turning into it.
    EXPECT_GT(iCrossings, iStages / 6);
    EXPECT_LT(iCrossings, iStages / 2);
    EXPECT_GT(iTurns, 0);
}

TEST_F(RouteGeneratorTest, TheStartAndFinishTownsOfAStageStayApartOnceSpliced)
{
    fnWriteCityMapsHere();
    for (const auto& oEntry : std::filesystem::directory_iterator(s_strSeason + "/TQ_Stages"))
    {
        Scene_TPointer<CStageData> spStage = new CStageData();
        ASSERT_FALSE(spStage->fnLoadXml(oEntry.path().string().c_str()));
        if (spStage->fnIsCircuit())
            continue;
        SCOPED_TRACE(oEntry.path().filename().string() + " of " + std::to_string(spStage->GetProfileLength()));
        spStage->fnGetRoadNetwork()->fnBuildCityMaps(*spStage);
        // The box of every point of the first town's map (group 1) and of the last's (group 2).
        std::map<int, std::pair<Scene_CPoint3, Scene_CPoint3>> mapBoxes;
        for (const auto& rpoRoad : spStage->fnGetRoadNetwork()->fnGetRoads())
            for (const auto& rpoPoint : rpoRoad->fnGetPoints())
            {
                const Scene_CPoint3& P = rpoPoint->fnGetPosition();
                auto [itBox, bNew] = mapBoxes.try_emplace(rpoPoint->fnGetCityGroup(), P, P);
                itBox->second.first = {std::min(itBox->second.first.x, P.x), std::min(itBox->second.first.y, P.y), 0.0f};
                itBox->second.second = {std::max(itBox->second.second.x, P.x), std::max(itBox->second.second.y, P.y), 0.0f};
            }
        const int iFinish = mapBoxes.rbegin()->first;
        ASSERT_TRUE(mapBoxes.count(1) != 0 && iFinish > 1);
        const auto& roA = mapBoxes[1];
        const auto& roB = mapBoxes[iFinish];
        const bool bOverlap = roA.first.x < roB.second.x && roB.first.x < roA.second.x && roA.first.y < roB.second.y &&
                              roB.first.y < roA.second.y;
        EXPECT_FALSE(bOverlap);
    }
}

// Laid out as the stage build lays it (the towns' maps spliced in, the top view scaled to the
// profile), no plain road point of a stage stands within the clearance the build checks around
// every point of a town: a large town's map reaches a kilometre along the road and each of its
// points keeps 700 clear.
TEST_F(RouteGeneratorTest, EveryPlainRoadPointKeepsClearOfTheTownsOnceLaidOut)
{
    fnWriteCityMapsHere();
    int iStages = 0;
    for (const auto& oEntry : std::filesystem::directory_iterator(s_strSeason + "/TQ_Stages"))
    {
        if (oEntry.path().extension() != ".xml")
            continue;
        SCOPED_TRACE(oEntry.path().filename().string());
        LogCapture oLog;
        Scene_TPointer<CStageData> spStage = new CStageData();
        ASSERT_FALSE(spStage->fnLoadXml(oEntry.path().string().c_str()));
        RaceRoute_SStageBuild oBuild;
        RaceRoute::fnLayOutStage(*spStage, oBuild);
        spStage->fnCheckRoadPoints();
        EXPECT_FALSE(oLog.m_fn_bContains("to close from a city")) << oLog.m_fn_strText();
        ++iStages;
    }
    EXPECT_GT(iStages, 100);
}

TEST(RouteCityMaps, EveryMapLoadsCrossesItsTownAndRepeats)
{
    fnWriteCityMapsHere();
    std::size_t uiMaps = 0;
    std::map<std::string, int> mapPerFolder;
    for (const auto& oEntry : std::filesystem::recursive_directory_iterator("Blocs/CityMap"))
    {
        if (!oEntry.is_regular_file())
            continue;
        const std::string strPath = oEntry.path().string();
        SCOPED_TRACE(strPath);
        ++uiMaps;
        ++mapPerFolder[oEntry.path().parent_path().string()];
        LogCapture oLog;
        Scene_TPointer<CStageData> spMap = new CStageData();
        ASSERT_FALSE(spMap->fnLoadXml(strPath.c_str()));
        EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !")) << oLog.m_fn_strText();
        EXPECT_NEAR(spMap->GetProfileLength(), spMap->fnGetWaypointsLength(), 0.05f);
        // Road 0 runs from the first waypoint across the town.
        const CRoadNetwork& roRoads = *spMap->fnGetRoadNetwork();
        ASSERT_GE(roRoads.fnGetNumRoads(), 1);
        const CRoad& roRoad0 = *roRoads.fnGetRoad(0);
        EXPECT_EQ(roRoad0.fnGetNode(0)->fnGetPosition(), spMap->fnGetWaypoint(0)->fnGetPosition());
        EXPECT_EQ(roRoad0.fnGetNode(roRoad0.fnGetNumNodes() - 1)->fnGetPosition().x, -roRoad0.fnGetNode(0)->fnGetPosition().x);
        // A namesake in the kind's ordinary folder.
        const std::filesystem::path oKind = oEntry.path().parent_path().filename();
        EXPECT_TRUE(std::filesystem::exists("Blocs/CityMap" / oKind / oEntry.path().filename()));
        if (strPath.find("CityMap_Intersect_") == std::string::npos)
            continue;
        ASSERT_GE(roRoads.fnGetNumRoads(), 2);
        bool bCrossing = false;
        for (const auto& rpoPoint : roRoads.fnGetRoad(1)->fnGetPoints())
        {
            const CRoadPoint* poMatch = CRoadPoint::s_fn_poGetByID(rpoPoint->fnGetIntersectionID());
            bCrossing = bCrossing || (poMatch != nullptr && poMatch->fnGetRoadID() == roRoad0.fnGetID());
        }
        EXPECT_TRUE(bCrossing);
    }
    // Three maps at least in each folder: five kinds, their crossings, the finishes of four.
    EXPECT_EQ(mapPerFolder.size(), 5u * 3u + 4u);
    for (const auto& [strFolder, iMaps] : mapPerFolder)
        EXPECT_GE(iMaps, 3) << strFolder;

    // The same tables give the same files.
    Vzr_SCityMaps oMaps;
    std::string strError;
    ASSERT_TRUE(Vzr_fnReadCityMaps(fnSourceDir() + "/data/scenery/citymaps", &oMaps, &strError));
    ASSERT_TRUE(Vzr_fnWriteCityMaps(oMaps, "again", &strError));
    for (const auto& oEntry : std::filesystem::recursive_directory_iterator("Blocs/CityMap"))
    {
        if (!oEntry.is_regular_file())
            continue;
        EXPECT_EQ(fnReadFile(oEntry.path()), fnReadFile("again" / std::filesystem::relative(oEntry.path(), "Blocs/CityMap")));
    }
}

TEST(RouteCityMaps, ABadTableLineIsRefusedWithItsFileAndLine)
{
    const std::string strHeader = "name\tlength\tstreets\tcorners\tside\n";
    const std::string strGood = "A\t1000\t-\t-\tboth\nB\t1000\t-\t-\tboth\nC\t1000\t-\t-\tboth\n";
    struct SCase
    {
        const char* m_szLine;
        const char* m_szReason;
        const char* m_szKind = "Small"; // the table the line goes into
    };
    const SCase aoCases[] = {
        {"D\t150\t-\t-\tboth", "200 to 10000 m"},
        {"D\t3000\t-1200:left:300:90\t-\tboth", "m from the ends"},
        {"D\t3000\t-200:left:300:90\t-\tboth", "m from the ends"},
        {"D\t3000\t-1000:left:300:90,-650:right:300:90\t-\tboth", "apart at least"},
        {"D\t3000\t-700:left:100:90\t-\tboth", "250 to 1000 m long"},
        {"D\t3000\t-700:up:300:90\t-\tboth", "offset:left|right:length:angle"},
        {"D\t3000\t-700:left:300:10\t-\tboth", "20 to 160 degrees"},
        {"D\t3000\t-1000:left:300:90,700:right:300:90\t-\tboth", "one side street at most", "Village"},
        {"D\t1000\t-\tleft2\tboth", "left0, right0, left1 or right1", "Village"},
        {"D\t1000\t-\tleft0\tboth", "a locality's or a village's"},
        {"D\t1000\t-\t-\tabove", "both, left or right"},
        {"A\t1000\t-\t-\tboth", "given twice"},
        {"../D\t1000\t-\t-\tboth", "letters, digits"},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szLine);
        std::filesystem::create_directories("tables");
        for (const char* szKind : {"Locality", "Village", "Small", "Medium", "Large"})
            std::ofstream(std::string("tables/") + szKind + ".tsv", std::ios::binary)
                << strHeader << strGood << (std::string(szKind) == roCase.m_szKind ? std::string(roCase.m_szLine) + "\n" : "");
        Vzr_SCityMaps oMaps;
        std::string strError;
        EXPECT_FALSE(Vzr_fnReadCityMaps("tables", &oMaps, &strError));
        EXPECT_NE(strError.find(std::string("tables/") + roCase.m_szKind + ".tsv:5: "), std::string::npos) << strError;
        EXPECT_NE(strError.find(roCase.m_szReason), std::string::npos) << strError;
    }
}

// A stage whose outline names a start or a finish monument carries it on its start point, the
// first of the road the race leaves on, or on its finish point, the last of the road the finish
// is on, and that road is of the monument's road type; no other point has one.
TEST_F(RouteGeneratorTest, AStageStartingOrFinishingAtAMonumentCarriesItOnTheEndOfItsRoad)
{
    // (start or finish, monument)
    std::multiset<std::pair<bool, int>> oAsked;
    for (const Vzr_SRaceOutline& roRace : s_oCalendar.m_vRaces)
        for (const Vzr_SStageOutline& roStage : roRace.m_vStages)
        {
            if (roStage.m_iStartMonument != 0)
                oAsked.emplace(true, roStage.m_iStartMonument);
            if (roStage.m_iFinishMonument != 0)
                oAsked.emplace(false, roStage.m_iFinishMonument);
        }
    ASSERT_TRUE(std::any_of(oAsked.begin(), oAsked.end(), [](const std::pair<bool, int>& _roAsked) { return _roAsked.first; }));
    ASSERT_TRUE(std::any_of(oAsked.begin(), oAsked.end(), [](const std::pair<bool, int>& _roAsked) { return !_roAsked.first; }));
    std::multiset<std::pair<bool, int>> oFound;
    for (const auto& roEntry : std::filesystem::directory_iterator(s_strSeason + "/TQ_Stages"))
    {
        if (!roEntry.is_regular_file() || roEntry.path().extension() != ".xml")
            continue;
        std::ifstream oFile(roEntry.path());
        const std::string strText((std::istreambuf_iterator<char>(oFile)), std::istreambuf_iterator<char>());
        if (strText.find(" monument=\"") == std::string::npos)
            continue;
        SCOPED_TRACE(roEntry.path().filename().string());
        int iPoints = 0;
        for (std::size_t uiAt = strText.find(" monument=\""); uiAt != std::string::npos; uiAt = strText.find(" monument=\"", uiAt + 1))
        {
            ++iPoints;
            const int iMonument = std::atoi(strText.c_str() + uiAt + 11);
            ASSERT_GT(iMonument, 0);
            ASSERT_LT(iMonument, STAGE_NUM_MONUMENTS);
            const std::size_t uiPoint = strText.rfind("<point ", uiAt);
            const bool bStart = strText.substr(uiPoint, uiAt - uiPoint).find(" waypoint=\"1\"") != std::string::npos;
            // A stage's ladder file is a copy of its route.
            if (roEntry.path().filename().string().rfind("ladder_", 0) != 0)
                oFound.emplace(bStart, iMonument);
            const std::size_t uiRoad = strText.rfind("<road ", uiAt);
            ASSERT_NE(uiRoad, std::string::npos);
            if (bStart)
            {
                // The point opens its road.
                const std::size_t uiOpened = strText.find(">", uiRoad);
                EXPECT_EQ(strText.find_first_not_of(" \n", uiOpened + 1), uiPoint);
            }
            else
            {
                // The point closes its road.
                const std::size_t uiClose = strText.find("/>", uiAt);
                ASSERT_NE(uiClose, std::string::npos);
                EXPECT_EQ(strText.compare(strText.find_first_not_of(" \n", uiClose + 2), 7, "</road>"), 0);
            }
            const std::size_t uiType = strText.find(" type=\"", uiRoad);
            ASSERT_LT(uiType, uiAt);
            EXPECT_EQ(std::atoi(strText.c_str() + uiType + 7), g_aiMonumentRoadTypes[iMonument]);
        }
        EXPECT_LE(iPoints, 2) << "a start and a finish monument at most";
        // The file loads without a report.
        LogCapture oLog;
        CStageData oStage;
        ASSERT_FALSE(oStage.fnLoadXml(roEntry.path().string().c_str()));
        EXPECT_FALSE(oLog.m_fn_bContains("ASSERT !"));
    }
    EXPECT_EQ(oFound, oAsked);
}
