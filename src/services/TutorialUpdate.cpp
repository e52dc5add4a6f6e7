// The tutorial missions' start situations carried over from last year's files.
#include "services/TutorialUpdate.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/xml/XmlDocument.h"
#include "services/BuildInfo.h"

#include <string>

namespace {

// Carries riders' start attributes from last year's mission files into this year's, one numbered
// pair at a time. Both files are loaded through fnLoadMission, the riders are walked side by side,
// and only this year's file is saved. A failure ends its own mission only, and running the tool
// again on the same files copies the same values.
constexpr int g_iNumMissions = 6;
const char* const g_aszRiderAttributes[] = {"Position", "Line", "GreenEnergy", "Supplies", "BlueEnergy"};

// Loads a mission; false when it is missing (said) or does not parse (reported).
bool fnLoadMission(TiXmlDocument& _roDocument, const std::string& _strPath)
{
    // A missing file is only logged, while one that does not parse goes through VZ_CHECK.
    if (!fn_bFileExists(_strPath.c_str()))
    {
        Log_fnText("Tutorial update: " + _strPath + " is missing: its mission is skipped");
        return false;
    }
    return VZ_CHECK(_roDocument.LoadFile(_strPath.c_str()),
                    Basic_fnFormat("Tutorial update: %s does not load (%s): its mission is skipped", _strPath.c_str(),
                                   _roDocument.ErrorDesc()));
}

} // namespace

void fn_vTutorialUpdateFromLastYear(const char* _szFolder)
{
    // A null folder becomes an empty prefix, so the files are looked for in the current directory.
    const std::string strFolder = _szFolder != nullptr ? _szFolder : "";
    for (int iMission = 1; iMission <= g_iNumMissions; ++iMission)
    {
        const std::string strCurrent = Basic_fnFormat("%sMission_%d.xml", strFolder.c_str(), iMission);
        const std::string strLastYear = Basic_fnFormat("%sMission_%d_lastyear.xml", strFolder.c_str(), iMission);
        TiXmlDocument oCurrent;
        TiXmlDocument oLastYear;
        // When this year's file fails, last year's is not loaded.
        if (!fnLoadMission(oCurrent, strCurrent) || !fnLoadMission(oLastYear, strLastYear))
            continue;
        TiXmlElement oRider = oCurrent.RootElement().FirstChildElement("ScenarioInfos").FirstChildElement();
        TiXmlElement oLastRider = oLastYear.RootElement().FirstChildElement("ScenarioInfos").FirstChildElement();
        int iNumRiders = 0;
        // Riders are matched by position, not by identity: with 8 this year and 6 last year, the
        // first 6 are updated and the other 2 stay as they are.
        for (; oRider && oLastRider; oRider = oRider.NextSiblingElement(), oLastRider = oLastRider.NextSiblingElement())
        {
            // The texts are copied as written: no number is read or printed again.
            for (const char* szAttribute : g_aszRiderAttributes)
                if (const char* szValue = oLastRider.Attribute(szAttribute))
                    oRider.SetAttribute(szAttribute, szValue);
            ++iNumRiders;
        }
        if (!VZ_CHECK(oCurrent.SaveFile(strCurrent.c_str()), Basic_fnFormat("Tutorial update: %s could not be saved", strCurrent.c_str())))
            continue;
        Log_fnText(Basic_fnFormat("Tutorial update: %s took the start of %d riders from %s", strCurrent.c_str(), iNumRiders,
                                  strLastYear.c_str()));
    }
}
