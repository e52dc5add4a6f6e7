// The tutorial missions: their table, the scenario reader and the scripted step, and the
// race's scenario writer.
#include "race/server/events/TutorialMission.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/xml/XmlDocument.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/common/AITypes.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Turns a mission name into an index, which selects the forbidden tactics and the scripted step,
// and applies the XML scenario of the same name to the field. Loading and stepping both find their
// riders by id through the race on each call, so no rider pointer is kept between calls. They
// share the step timer: a load fills it, so the next update with a positive frame time runs the
// step at once. Without a race the timer still runs, but no rider is touched.
constexpr float STEP_PERIOD = 1.0f;
// The players' riders follow at this slider once placed.
constexpr float PLAYER_FOLLOW_SLIDER = 65.0f;
// The second mission's riders and the mark past which the attacker goes.
constexpr int MISSION_2_FOLLOWER_ID = 13;
constexpr int MISSION_2_ATTACKER_ID = 1455;
constexpr float MISSION_2_ATTACK_MARK = 20348.0f;
constexpr float MISSION_2_ATTACK_LOCK = 10.0f;
// The tactics no mission lets the computer's riders choose.
const int s_aiBaseForbidden[] = {eAI_Tactic_Attack, eAI_Tactic_WarnRaton, eAI_Tactic_Harden, eAI_Tactic_MetsLeFeuAuBitume,
                                 eAI_Tactic_AttackPositionAlone};

// A number of a scenario attribute: an absent one reads as 0; one that is not a number, or not
// a finite one, is reported and read as 0.
double fnReadNumber(const TiXmlElement& _roElement, const char* _szName, int _iID)
{
    if (!_roElement.Attribute(_szName))
        return 0.0;
    double dValue = 0.0;
    // The query has to come first, because it fills dValue, which isfinite then tests.
    if (!VZ_CHECK(_roElement.QueryDoubleAttribute(_szName, &dValue) == TIXML_SUCCESS && std::isfinite(dValue),
                  Basic_fnFormat("scenario attribute %s of cyclist %d is not a number", _szName, _iID)))
        return 0.0;
    return dValue;
}

} // namespace

IRS2_CTutorialMission::IRS2_CTutorialMission(const char* _szMissionName, IRS2_CAbstractRace* _poRace)
    : m_poRace(_poRace), m_strName(_szMissionName ? _szMissionName : "")
{
    // Every mission starts from the base set; the additions below use zero-based indices, so [1]
    // belongs to Mission_2 and [3] to Mission_4.
    for (std::set<int>& rsetForbidden : m_asetForbiddenTactics)
        rsetForbidden.insert(std::begin(s_aiBaseForbidden), std::end(s_aiBaseForbidden));
    m_asetForbiddenTactics[1].insert(eAI_Tactic_AttackCounter);
    m_asetForbiddenTactics[3].insert(eAI_Tactic_TrainReturn);

    // The order gives the index (Mission_3 is 2), and the index also selects the tactic set and
    // the scripted step. The table needs eMission_Number names, since the search reads that many.
    static const char* const s_aszNames[eMission_Number] = {"Mission_1", "Mission_2", "Mission_3", "Mission_4", "Mission_5"};
    m_iMissionIndex = 0;
    int i = 0;
    while (i < eMission_Number && m_strName != s_aszNames[i])
        ++i;
    // An unknown name keeps index 0 and so the first mission's tactics, but m_strName is
    // unchanged: the loader still looks for a file of the unknown name.
    if (i < eMission_Number)
        m_iMissionIndex = i;
    else
        VZ_REPORT("i!=eMission_Number-1", "mission name not found, There won't be any AI");
}

bool IRS2_CTutorialMission::m_fn_bForbidsTactic(int _eTactic) const
{
    // The constructor keeps the index within 0..eMission_Number - 1, so it needs no check here.
    return m_asetForbiddenTactics[m_iMissionIndex].count(_eTactic) != 0;
}

void IRS2_CTutorialMission::m_fn_vUpdate(float _fDt)
{
    m_fStepTimer += _fDt;
    // The comparison is strict: from 0, with frames of 0.25 s, the fourth brings the timer to
    // exactly 1.0 and the step runs on the fifth.
    if (!(m_fStepTimer > STEP_PERIOD))
        return;
    // What gathered beyond the second is dropped: a long frame runs the step once.
    m_fStepTimer = 0.0f;
    // Counts for every mission, including those that have no scripted action.
    ++m_iNumSteps;
    if (m_iMissionIndex == 1 && m_poRace)
        s_fn_vStepMission2(*m_poRace);
}

void IRS2_CTutorialMission::s_fn_vStepMission2(IRS2_CAbstractRace& _roRace)
{
    IRS2_CAbstractCyclistManager* poManager = _roRace.m_fn_poGetCyclistManager();
    const int iFollower = _roRace.m_fn_iGetCyclistIndexFromId(MISSION_2_FOLLOWER_ID);
    const int iAttacker = _roRace.m_fn_iGetCyclistIndexFromId(MISSION_2_ATTACKER_ID);
    if (!poManager || iFollower < 0 || iAttacker < 0)
        return;
    IRS2_CAbstractCyclist* A = poManager->m_fn_poGetCyclist(iFollower);
    IRS2_CAbstractCyclist* B = poManager->m_fn_poGetCyclist(iAttacker);
    if (!A || !B)
        return;
    // A reference, so the copies below change the rider's own characteristics. They are repeated
    // at each step, which overwrites whatever else changed these eight fields in between; the
    // source rider is only read.
    IRS2_SCyclistCharacs& roTo = A->m_fn_roGetCharacs();
    const IRS2_SCyclistCharacs& roFrom = B->m_fn_roGetCharacs();
    roTo.m_fPlain = roFrom.m_fPlain;
    roTo.m_fMountain = roFrom.m_fMountain;
    roTo.m_fDownhill = roFrom.m_fDownhill;
    roTo.m_fAcceleration = roFrom.m_fAcceleration;
    roTo.m_fHill = roFrom.m_fHill;
    roTo.m_fBaroudeur = roFrom.m_fBaroudeur;
    roTo.m_fEndurance = roFrom.m_fEndurance;
    roTo.m_fResistance = roFrom.m_fResistance;
    // Renewed every second while he is past the mark.
    if (B->m_fn_fGetSplinePosition() > MISSION_2_ATTACK_MARK)
        B->m_fn_vSetDebugOrder(B->m_fn_iGetLeaderTypeMask(), eAI_Tactic_Attack, MISSION_2_ATTACK_LOCK);
}

bool IRS2_CTutorialMission::s_fn_bIsSafeScenarioName(const char* _szName)
{
    // Null and empty are ruled out before strstr reads the text; a false result also keeps the
    // loop from dereferencing a null pointer.
    bool bSafe = _szName && *_szName && std::strstr(_szName, "..") == nullptr;
    for (const char* p = _szName; bSafe && *p; ++p)
    {
        // Without the cast, bytes above 0x7F would be negative where char is signed and fail the
        // 0x20 test, refusing accented names.
        const unsigned char c = static_cast<unsigned char>(*p);
        bSafe = c >= 0x20 && c != 0x7F && c != '/' && c != '\\' && c != ':';
    }
    return VZ_CHECK(bSafe, Basic_fnFormat("scenario name \"%s\" refused: it must name a file of the tutorial folder",
                                          _szName ? _szName : "(null)"));
}

std::string IRS2_CTutorialMission::s_fn_strGetScenarioPath(const std::string& _strName)
{
    // Only joins the parts, "Mission_1" giving "./Tutorial/Mission_1.xml"; the name has to pass
    // s_fn_bIsSafeScenarioName beforehand, as m_fn_vLoadScenario ensures.
    return std::string(s_szFolder) + _strName + ".xml";
}

void IRS2_CTutorialMission::m_fn_vLoadScenario()
{
    // Set ahead of the early returns, so the step is due again even when no scenario could be
    // read.
    m_fStepTimer = STEP_PERIOD;
    Log_fnPrintf("loading %s\n", m_strName.c_str());
    // The mission name comes from the local database: it names a file of the tutorial folder
    // or nothing is read.
    if (!s_fn_bIsSafeScenarioName(m_strName.c_str()))
        return;
    TiXmlDocument oDocument(s_fn_strGetScenarioPath(m_strName).c_str());
    if (!oDocument.LoadFile())
    {
        VZ_REPORT("falsex", Basic_fnFormat("Failed to load tutorial xml file %s", m_strName.c_str()));
        return;
    }
    IRS2_CAbstractCyclistManager* poManager = m_poRace ? m_poRace->m_fn_poGetCyclistManager() : nullptr;
    const TiXmlElement oRoot = oDocument.RootElement();
    for (TiXmlElement oInfos = oRoot.FirstChildElement("ScenarioInfos"); oInfos; oInfos = oInfos.NextSiblingElement("ScenarioInfos"))
        for (TiXmlElement oCyclist = oInfos.FirstChildElement("Cyclist"); oCyclist; oCyclist = oCyclist.NextSiblingElement("Cyclist"))
        {
            int iID = 0;
            // Without an ID attribute the rider is looked up as id 0.
            oCyclist.Attribute("ID", &iID);
            // An absent attribute is applied as 0 rather than skipped: a Cyclist without
            // GreenEnergy has his green energy set to 0.
            const float fPosition = static_cast<float>(fnReadNumber(oCyclist, "Position", iID));
            const float fLine = static_cast<float>(fnReadNumber(oCyclist, "Line", iID));
            const float fGreen = static_cast<float>(fnReadNumber(oCyclist, "GreenEnergy", iID));
            const float fSupplies = static_cast<float>(fnReadNumber(oCyclist, "Supplies", iID));
            const float fBlue = static_cast<float>(fnReadNumber(oCyclist, "BlueEnergy", iID));
            // Without a race each entry gets -1, and is reported and skipped.
            const int iIndex = m_poRace ? m_poRace->m_fn_iGetCyclistIndexFromId(iID) : -1;
            if (!VZ_CHECK(iIndex >= 0, "Cyclist not found"))
                continue;
            IRS2_CAbstractCyclist* poCyclist = poManager ? poManager->m_fn_poGetCyclist(iIndex) : nullptr;
            if (!poCyclist)
                continue;
            poCyclist->m_fn_vSetSplineActorPosition(fPosition);
            // A line outside the road is reported and kept, as the scenario says.
            poCyclist->IRS2_CSplineActor::m_fn_vSetLine(fLine);
            if (AbstractCyclistPhysio* poPhysio = poCyclist->m_fn_poGetPhysio())
            {
                poPhysio->m_fn_vSetEnergy(fGreen, ePhysioEnergy_Green);
                poPhysio->m_fn_vSetEnergy(fSupplies, ePhysioEnergy_Supplies);
                poPhysio->m_fn_vSetEnergy(fBlue, ePhysioEnergy_Blue);
            }
            // Only the riders who can be controlled are given a role here, after their position
            // and energies are set.
            if (poCyclist->m_fn_bIsControllable())
                poCyclist->m_fn_bSetRoleWithSlider(eAI_Role_Follower, nullptr, PLAYER_FOLLOW_SLIDER, IRS2_CYCLIST_FOREVER, 1.0f);
        }
}

// --- The race's side ------------------------------------------------------------------------------

void IRS2_fnDeleteTutorialMission(IRS2_CTutorialMission* _poMission)
{
    // Defined where the class is complete, so callers can destroy a mission with only a forward
    // declaration; null does nothing.
    delete _poMission;
}
