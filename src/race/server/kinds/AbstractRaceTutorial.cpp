// The race's side of a tutorial mission: the mission started, updated and asked which tactics
// it forbids, the riders' indexes by their keys, and the scenario's riders saved.
#include "race/server/kinds/AbstractRace.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/xml/XmlDocument.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/common/AITypes.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/events/TutorialMission.h"
#include "race/server/field/AbstractCyclistManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The physiology's value of the supplies left.
constexpr int PHYSIO_VALUE_SUPPLIES = 8;

// A float as text with up to 32 significant digits: it reads back to the same value.
std::string fnFloatText(float _fValue)
{
    // At most 32 digits plus a sign, a point and an exponent such as e-38 stay well under 64
    // characters, so nothing is cut. 0.1f, for example, is written as
    // 0.100000001490116119384765625.
    char acText[64];
    std::snprintf(acText, sizeof(acText), "%.32g", static_cast<double>(_fValue));
    return acText;
}

} // namespace

// The race keeps ownership of the mission: callers only borrow the pointer, and must expect null
// while no mission is held.
IRS2_CTutorialMission* IRS2_CAbstractRace::m_fn_poGetTutorialMission()
{
    if (!m_bTutorialMode)
        VZ_REPORT("m_bTutorialMode == truex", "you must be in tutorial mode");
    return m_poTutorialMission.get();
}

void IRS2_CAbstractRace::m_fn_vStartTutorialMission(const char* _szMissionName)
{
    m_bTutorialMode = 1;
    // The mission is stored before its scenario is loaded, so code that asks the race for it
    // during the load already finds it. A mission held from an earlier start is destroyed here,
    // and pointers to it die with it.
    m_poTutorialMission.reset(new IRS2_CTutorialMission(_szMissionName, this));
    m_poTutorialMission->m_fn_vLoadScenario();
}

void IRS2_CAbstractRace::m_fn_vUpdateTutorialMission(float _fDt)
{
    // The racing tick calls this on every pass, mission or not. It hands over the frame's unscaled
    // time, so the slow motion near the finish does not slow the mission down.
    if (m_poTutorialMission)
        m_poTutorialMission->m_fn_vUpdate(_fDt);
}

bool IRS2_CAbstractRace::m_fn_bForbidsTactic(int _eTactic)
{
    // Without a mission the test stops at the null pointer and no tactic is forbidden.
    return m_poTutorialMission && m_poTutorialMission->m_fn_bForbidsTactic(_eTactic);
}

// Reads back the race index that m_fn_vInitCyclistsAndTeams wrote: it first sets every rider's row
// to -1, then numbers the starters from 0. After that set-up, -1 means an unknown key, a rider who
// does not start, or no database.
int IRS2_CAbstractRace::m_fn_iGetCyclistIndexFromId(int _iCyclistID)
{
    DBS_CDatabaseData* poDatabase = s_fn_poGetDatabase();
    if (!poDatabase)
        return -1;
    DBS_CAccessor* poIndex = poDatabase->Join(DYN_cyclist_prerace_i_cyclist);
    return poIndex && poIndex->IsKey(_iCyclistID) ? poIndex->iGet(EROW_Key, _iCyclistID) : -1;
}

// Loads the scenario template, adds a ScenarioInfos element with one Cyclist child per rider, and
// saves the result under the scenario's own path. A refused name, or a template that cannot be
// loaded or has no root, ends the call with nothing written.
void IRS2_CAbstractRace::m_fn_vSaveScenarioInfos(const char* _szName)
{
    if (!IRS2_CTutorialMission::s_fn_bIsSafeScenarioName(_szName))
        return;
    TiXmlDocument oDocument((std::string(IRS2_CTutorialMission::s_szFolder) + IRS2_CTutorialMission::s_szTemplate).c_str());
    if (!oDocument.LoadFile())
        return;
    TiXmlElement oRoot = oDocument.RootElement();
    if (!oRoot)
        return;
    TiXmlElement oInfos = oRoot.InsertNewChildElement("ScenarioInfos");
    IRS2_CAbstractCyclistManager* poManager = m_fn_poGetCyclistManager();
    // Without a manager the loop does not run, and the file is still saved with an empty
    // ScenarioInfos.
    for (int i = 0; poManager && i < poManager->m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = poManager->m_fn_poGetCyclist(i);
        if (!poCyclist)
            continue;
        const AbstractCyclistPhysio* poPhysio = poCyclist->m_fn_poGetPhysio();
        TiXmlElement oCyclist = oInfos.InsertNewChildElement("Cyclist");
        oCyclist.SetAttribute("ID", poCyclist->m_fn_iGetID());
        // The second name goes to LastName and the first to FirstName: the numbering runs against
        // the order of the attributes.
        oCyclist.SetAttribute("LastName", poCyclist->m_fn_roGetIdentity().m_strName2.c_str());
        oCyclist.SetAttribute("FirstName", poCyclist->m_fn_roGetIdentity().m_strName1.c_str());
        // Floats go through fnFloatText, so a rider's place is not rounded on its way into the
        // file.
        oCyclist.SetAttribute("Position", fnFloatText(poCyclist->m_fn_fGetSplinePosition()).c_str());
        oCyclist.SetAttribute("Line", fnFloatText(poCyclist->m_fn_fGetLine()).c_str());
        // A rider without a physiology is written with zero energy and supplies, so each Cyclist
        // element carries the same attributes.
        oCyclist.SetAttribute("GreenEnergy", fnFloatText(poPhysio ? poPhysio->m_fn_fGetGreenEnergyPercent() : 0.0f).c_str());
        oCyclist.SetAttribute("Supplies", poPhysio ? poPhysio->m_fn_iGetValue(PHYSIO_VALUE_SUPPLIES) : 0);
        oCyclist.SetAttribute("BlueEnergy", fnFloatText(poPhysio ? poPhysio->m_fn_fGetBlueEnergyPercent() : 0.0f).c_str());
    }
    const std::string strPath = IRS2_CTutorialMission::s_fn_strGetScenarioPath(_szName);
    // The save happens inside the check's condition, so the macro must evaluate it in every build.
    // The method returns nothing, so its caller does not learn of a failed write.
    VZ_CHECK(oDocument.SaveFile(strPath.c_str()), Basic_fnFormat("could not write the scenario file %s", strPath.c_str()));
}
