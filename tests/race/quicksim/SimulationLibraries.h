// Formula libraries written per test for the full simulation: the five files of a relief with
// every formula the simulation looks up, each a constant.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

// Every formula name the five libraries of a relief hold, by library file.
inline const std::vector<std::vector<std::string>> g_vecLibFormulas = {
    {"AverageSpeed", "PreClassification", "Classification_Stage", "PreClassification_SmallGroups_GapLessThan10",
     "PreClassification_SmallGroups_GapMoreThan10", "Classification_Sprint_GapLessThan10",
     "Classification_Sprint_GapMoreThan10", "BaroudeurIA", "BreakAwayStartInPercent", "BreakAwayEndInPercent",
     "Classification_FlatCheckpoint", "Classification_MountainCheckpoint"},
    {"NumCyclists", "OtherCyclists", "GoodCyclists", "TeamateValue", "ProbaBase_Classic", "ProbaBase_LessThan10Stages",
     "ProbaBase_MoreThan10Stages", "TeamateWork_Classic", "TeamateWork_LessThan10Stages", "TeamateWork_MoreThan10Stages",
     "ProbaBaseToKeepLeaderShirt_LessThan10Stages", "ProbaBaseToKeepLeaderShirt_MoreThan10Stages",
     "TeamateWorkToKeepLeaderShirt_LessThan10Stages", "TeamateWorkToKeepLeaderShirt_MoreThan10Stages",
     "BreakAwaySplitProbability", "MaxTimeFromWhichLeaderShirtCantBeTaken",
     "DifferenceWithPelotonInSeconds_Group1_Classic", "DifferenceWithPelotonInSeconds_Group1_Race",
     "DifferenceWithPelotonInSeconds_Group2", "DifferenceWithPelotonInSeconds_Group3",
     "DifferenceWithPelotonInSeconds_LeaderShirtTaken_Group1", "DifferenceWithPelotonInSeconds_LeaderShirtTaken_Group2",
     "DifferenceWithPelotonInSeconds_LeaderShirtTaken_Group3", "ModifSprint"},
    {"NumCyclists", "Leaders", "Baroudeurs", "Leaders_CharacGapLessThan10", "Leaders_CharacGapMoreThan10",
     "Baroudeurs_CharacGapLessThan10", "Baroudeurs_CharacGapMoreThan10", "PuncherForce_GapLessThan10",
     "PuncherForce_GapMoreThan10", "PuncherSuccessProba", "DifferenceWithPelotonInSeconds"},
    {"ModifOnPreClassification", "ModifOnClassificationStage", "FractionInGrupetto", "TimeDiffGrupettoInSec",
     "FractionInFirstGroup", "NumGroups", "MinScoreDifferenceToCreateNewSmallGroup", "TimeDiffInterGroupSelector",
     "TimeDiffInterGroupInSec1", "TimeDiffInterGroupInSec2", "TimeDiffInterGroupInSec3", "TimeDiffGroupGroupSelector",
     "TimeDiffGroupGroupInSec1", "TimeDiffGroupGroupInSec2", "TimeDiffGroupGroupInSec3", "ModifSprintMassif",
     "ModifSprintIndiv", "PoissonPilote"},
    {"NumEvents", "EventType", "IsCyclistInjured", "ProbaToWithdrawInTour"},
};
inline const char* const g_aszLibFiles[] = {"Main", "BreakAway", "Punchers", "Peloton", "Events"};

// A formula's body that gives a constant.
inline std::string fnConstant(float _fValue)
{
    const std::string strValue = std::to_string(_fValue);
    return "<random min=\"" + strValue + "\" max=\"" + strValue + "\"/><operator type=\"add\"/>";
}

// Writes the five libraries of a relief: each formula a constant (45 for the average speed,
// 1 otherwise) unless a body is given for it, by "Library.Name" or by name; without the
// names left out; a library left out entirely is not written.
inline void fnWriteLibraries(const char* _szKeyword, const std::set<std::string>& _setLeftOut = {},
                             const std::map<std::string, std::string>& _mapBodies = {})
{
    std::filesystem::create_directories("GamePlay/Simu");
    for (int l = 0; l < 5; ++l)
    {
        const std::string strPath = std::string("GamePlay/Simu/") + _szKeyword + "_" + g_aszLibFiles[l] + ".xml";
        std::filesystem::remove(strPath);
        if (_setLeftOut.count(g_aszLibFiles[l]) != 0)
            continue;
        std::ofstream oFile(strPath, std::ios::binary);
        oFile << "<function_lib>";
        for (const std::string& strName : g_vecLibFormulas[l])
        {
            if (_setLeftOut.count(strName) != 0)
                continue;
            auto itBody = _mapBodies.find(std::string(g_aszLibFiles[l]) + "." + strName);
            if (itBody == _mapBodies.end())
                itBody = _mapBodies.find(strName);
            const std::string strBody =
                itBody != _mapBodies.end() ? itBody->second : fnConstant(strName == "AverageSpeed" ? 45.0f : 1.0f);
            oFile << "<function name=\"" << strName << "\">" << strBody << "</function>";
        }
        oFile << "</function_lib>";
    }
}

