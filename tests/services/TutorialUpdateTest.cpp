/*
 * Writes small mission files into a folder, runs the update from last year once over that folder
 * and reads the riders' attributes back. The update pairs Mission_N.xml with
 * Mission_N_lastyear.xml and carries the start values over by the riders' order, not by their ids.
 * One call covers all the cases, so a mission that is missing or malformed must be logged and
 * passed over without stopping those after it.
 */
#include "services/TutorialUpdate.h"
#include "core/xml/XmlDocument.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A mission whose riders have the given start, one element each.
void fnWriteMission(const std::string& _strPath, int _iNumRiders, const char* _szEnergy)
{
    std::ofstream oFile(_strPath);
    oFile << "<Tutorial><ScenarioInfos>";
    for (int i = 0; i < _iNumRiders; ++i)
        oFile << "<Cyclist ID=\"" << i << "\" Position=\"" << i << ".5\" Line=\"0.25\" GreenEnergy=\"" << _szEnergy
              << "\" Supplies=\"3\" BlueEnergy=\"" << _szEnergy << "\"/>";
    oFile << "</ScenarioInfos></Tutorial>";
}

// Gives one value per rider in the order of the document, with "-" for a rider without the
// attribute. The list therefore has as many entries as there are riders, and a lost attribute
// shows up at its own place.
std::vector<std::string> fnAttribute(const std::string& _strPath, const char* _szName)
{
    TiXmlDocument oDocument;
    EXPECT_TRUE(oDocument.LoadFile(_strPath.c_str())) << _strPath;
    std::vector<std::string> astrValues;
    for (TiXmlElement oRider = oDocument.RootElement().FirstChildElement("ScenarioInfos").FirstChildElement(); oRider;
         oRider = oRider.NextSiblingElement())
        astrValues.push_back(oRider.Attribute(_szName) != nullptr ? oRider.Attribute(_szName) : "-");
    return astrValues;
}

} // namespace

TEST(TutorialUpdate, LastYearsRidersGiveTheirStartToTheFirstRidersOfThisYear)
{
    fs::create_directories("Tutorial");
    // Mission 1: 8 riders last year, 10 now; mission 2: its last year's file is malformed;
    // mission 3: only this year's; mission 4: last year's rider lacks an attribute.
    fnWriteMission("Tutorial/Mission_1.xml", 10, "100");
    // Two riders fewer than this year. The pairing ends with the shorter list, and the last two
    // riders of this year keep their "100".
    fnWriteMission("Tutorial/Mission_1_lastyear.xml", 8, "42.125");
    fnWriteMission("Tutorial/Mission_2.xml", 2, "100");
    // The two elements are never closed, so the parser refuses the document and mission 2 has to
    // stay as it was.
    std::ofstream("Tutorial/Mission_2_lastyear.xml") << "<Tutorial><ScenarioInfos>";
    fnWriteMission("Tutorial/Mission_3.xml", 2, "100");
    fnWriteMission("Tutorial/Mission_4.xml", 1, "100");
    std::ofstream("Tutorial/Mission_4_lastyear.xml") << "<Tutorial><ScenarioInfos><Cyclist GreenEnergy=\"7\"/></ScenarioInfos></Tutorial>";

    LogCapture oLog;
    fn_vTutorialUpdateFromLastYear("Tutorial/");

    // Eight values from last year, then two that no rider of last year could replace.
    std::vector<std::string> astrExpected(8, "42.125");
    astrExpected.insert(astrExpected.end(), 2, "100");
    EXPECT_EQ(fnAttribute("Tutorial/Mission_1.xml", "GreenEnergy"), astrExpected);
    EXPECT_EQ(fnAttribute("Tutorial/Mission_1.xml", "BlueEnergy"), astrExpected);
    // The riders' other attributes stay.
    EXPECT_EQ(fnAttribute("Tutorial/Mission_1.xml", "ID")[9], "9");

    EXPECT_EQ(fnAttribute("Tutorial/Mission_2.xml", "GreenEnergy"), (std::vector<std::string>{"100", "100"}));
    EXPECT_EQ(fnAttribute("Tutorial/Mission_3.xml", "GreenEnergy"), (std::vector<std::string>{"100", "100"}));
    // Attributes are carried over one by one: the "7" is taken, while "Supplies", which last
    // year's rider does not have, keeps this year's "3" instead of being emptied or removed.
    EXPECT_EQ(fnAttribute("Tutorial/Mission_4.xml", "GreenEnergy"), (std::vector<std::string>{"7"}));
    EXPECT_EQ(fnAttribute("Tutorial/Mission_4.xml", "Supplies"), (std::vector<std::string>{"3"}));

    const std::string strLog = oLog.m_fn_strText();
    EXPECT_TRUE(oLog.m_fn_bContains("Tutorial/Mission_2_lastyear.xml does not load")) << strLog;
    EXPECT_TRUE(oLog.m_fn_bContains("Tutorial/Mission_3_lastyear.xml is missing")) << strLog;
    // No file of mission 6 was written at all. The report shows that the update goes through
    // mission numbers of its own and does not stop at the first gap.
    EXPECT_TRUE(oLog.m_fn_bContains("Tutorial/Mission_6.xml is missing")) << strLog;
}
