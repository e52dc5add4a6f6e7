// The tactics tests' race and field.
#include "TacticsTestSupport.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/checkpoints/SprintList.h"
#include "race/server/field/AbstractCyclistManager.h"

#include <map>
#include <sstream>

// The test rules append to this list and read the target declared below it. Both are globals that
// outlive a test, so building a CTacticsField empties the one and nulls the other; a test must
// therefore set its target after constructing its field.
std::vector<int> g_vecRuleCalls;
IRS2_CAbstractCyclist* g_poRuleTarget = nullptr;

CTacticsField::CTacticsField(int _iNumCyclists, IRS2_SRaceArguments* _poArguments, const CTestRoute* _poRoute)
    : m_oCourse(fnBuildCourse(_poRoute ? *_poRoute : fnTestRoute(2000.0f)))
{
    IRS2_fnRegisterTactics();
    IRS2_SRaceArguments oArguments = fnRaceArguments(1, m_oCourse.m_poSpline.get());
    if (_poArguments)
    {
        // The caller's arguments are copied, so his struct stays as it was, and the spline is
        // replaced so that the race runs on this field's own course.
        oArguments = *_poArguments;
        oArguments.m_poSpline = m_oCourse.m_poSpline.get();
    }
    m_poRace = std::make_unique<CTacticsRace>(oArguments, &m_oManager);
    m_oManager.m_fn_vPopulate(m_poRace.get(), _iNumCyclists);
    m_poStrategy = std::make_unique<IRS2_CNormalStrategy>(*m_poRace);
    // Riders past the roster's capacity still exist in the manager, but get no team here.
    for (int i = 0; i < _iNumCyclists && i < IRS2_CTeam::s_iMaxCyclists; ++i)
    {
        // Listed as the race set-up lists them, and in the roster as the race order assigns it.
        m_oTeam.m_fn_vAddCyclist(&m_fn_roRider(i));
        m_oTeam.m_fn_vSetCyclist(i, &m_fn_roRider(i));
        m_fn_roRider(i).m_fn_vSetTeam(&m_oTeam);
    }
    g_vecRuleCalls.clear();
    g_poRuleTarget = nullptr;
}

CTacticsField::~CTacticsField()
{
    // A destructor's body runs before the members are destroyed, so the race, strategy and riders
    // still exist at this point.
    IRS2_fnUnregisterTactics();
}

IRS2_CPeloton& CTacticsField::m_fn_roAddGroup(const std::vector<int>& _vecRiders, int _iPlaceToPeloton, int _iIndex)
{
    IRS2_CPeloton& roGroup = m_oManager.m_fn_roAddGroup(_vecRiders, _iPlaceToPeloton);
    roGroup.m_iPlaceToPeloton = _iPlaceToPeloton;
    roGroup.m_iIndex = _iIndex;
    return roGroup;
}

CTestRoute fnTacticsProfileRoute(ETacticsProfile _eProfile, float _fPathLength)
{
    constexpr float RUN_OUT = 100.0f;
    std::vector<CTestRouteSlope> vecShares;
    switch (_eProfile)
    {
    case eTacticsProfile_Hill:
        // Each pair is a share of the path and a gradient, and a profile's shares sum to 1. On
        // 6000 the last hill runs from 4380 to 4860, leaving 1140 to the line.
        vecShares = {{0.25f, 0.0f}, {0.07f, 0.05f}, {0.18f, 0.0f}, {0.07f, 0.06f}, {0.16f, 0.0f}, {0.08f, 0.06f}, {0.19f, 0.0f}};
        break;
    case eTacticsProfile_Mountain:
        vecShares = {{0.2f, 0.0f}, {0.2f, 0.07f}, {0.1f, -0.05f}, {0.2f, 0.0f}, {0.3f, 0.08f}};
        break;
    case eTacticsProfile_Flat:
        vecShares = {{1.0f, 0.0f}};
        break;
    }
    std::vector<CTestRouteSlope> vecSlopes;
    for (const CTestRouteSlope& roShare : vecShares)
        vecSlopes.push_back({roShare.m_fLength * _fPathLength, roShare.m_fGradient});
    CTestRoute oRoute = fnProfileRoute(vecSlopes);
    // Added after the shares are scaled, so it stays 100 on a path of any length and shifts no
    // slope.
    oRoute.m_fLength += RUN_OUT;
    return oRoute;
}

int fnRankInField(const std::map<int, float>& _mapValues, int _iID)
{
    const auto itRider = _mapValues.find(_iID);
    if (itRider == _mapValues.end())
        return -1;
    int iRank = 0;
    // Equal values share a rank, and the rider never counts himself: 80, 75, 75, 70 rank 0, 1, 1,
    // 3.
    for (const auto& [iOther, fValue] : _mapValues)
        iRank += fValue > itRider->second ? 1 : 0;
    return iRank;
}

std::vector<int> fnUnaccountedStarters(IRS2_CAbstractRace& _roRace, int _iNumStarters, DBS_CDatabaseData& _roDatabase)
{
    const IRS2_CSprintList& roList = _roRace.m_fn_roGetSprintList();
    const int iNumSprints = roList.m_fn_iGetNumSprints();
    // The last sprint of the list is taken as the finish. With an empty list nobody counts as
    // arrived, and only withdrawn riders are accounted for.
    const IRS2_CSprint* poArrival = iNumSprints > 0 ? roList.m_fn_poGetSprint(iNumSprints - 1) : nullptr;
    std::map<int, int> mapArrived;
    for (int i = 0; poArrival != nullptr && i < poArrival->m_fn_iGetNumCyclistRecorded(); ++i)
        ++mapArrived[poArrival->m_fn_iGetCyclistID(i)];
    std::vector<int> vecUnaccounted;
    IRS2_CAbstractCyclistManager& roManager = *_roRace.m_fn_poGetCyclistManager();
    for (int i = 0; i < _iNumStarters; ++i)
    {
        const int iID = roManager.m_fn_poGetManagedCyclist(i)->m_fn_iGetID();
        const bool bWithdrawn = _roDatabase.Join(DYN_cyclist_race_b_withdrawal)->iGet(EROW_Key, iID) == 1;
        // Looking up an absent id yields 0. A rider recorded twice is listed even if he is
        // withdrawn.
        if (!(mapArrived[iID] == 1 || (mapArrived[iID] == 0 && bWithdrawn)))
            vecUnaccounted.push_back(iID);
    }
    return vecUnaccounted;
}

std::vector<std::string> fnTacticsReports(const std::string& _strLog)
{
    std::vector<std::string> vecReports;
    std::istringstream oLines(_strLog);
    for (std::string strLine; std::getline(oLines, strLine);)
        if (strLine.find("race/tactics/") != std::string::npos && strLine.find("ASSERT ! ") != std::string::npos)
            vecReports.push_back(strLine);
    return vecReports;
}
