// The stage places of a race: a depth-first search over the stages in race order, each trying its
// candidates in a drawn order, so that the same seed always gives the same plan.
#include "RouteGeography.h"

#include "core/tools/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

// Chooses a start town and a finish town or summit range for each stage of one race, so that road
// distances fit the stage lengths and consecutive stages join up. Vzr_fnPlanRace checks the
// country's towns, then hands over to a planner that lives for that one call. Its search recurses
// between two methods: one counts tries and remembers dead ends, the other lists candidates,
// writes one into the shared list of places and moves on to the next stage. A first pass allows
// long transfers over rest days, a second before any stage after the first.
constexpr double s_dEarthRadiusKm = 6371.0;
constexpr double s_dPi = 3.14159265358979323846;
// The searches give up after this many stages tried.
constexpr int s_iMostTries = 200000;
// An uphill time trial's pass: the second category or harder, with two kilometres of road at
// least before its foot (tenths of a kilometre).
constexpr int s_iRoadBeforeSummit = 20;
// A climb counts as at least this long (tenths of a kilometre) when the planner checks whether it
// fits an uphill time trial: one of 0.3 km takes up 0.5 km.
constexpr int s_iMinSection = 5;

// Days before the first of each month in a year of 365 days, January at index 0.
const int s_aiDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

enum EStage
{
    eStage_Road,     // from one town to another
    eStage_Summit,   // from a town to a summit finish
    eStage_Town,     // a time trial that starts and finishes in its town
    eStage_SummitTT, // a time trial from a town up to a summit
};

// The default takes in prologues and the plain, hilly and team time trials. A new kind that joins
// two places needs a case of its own here, or it would be planned as a ride that ends where it
// began.
EStage fnStageKind(Vzr_EKind _eKind)
{
    switch (_eKind)
    {
    case Vzr_eKind_Flat:
    case Vzr_eKind_Cobbled:
    case Vzr_eKind_Hilly: return eStage_Road;
    case Vzr_eKind_Mountain: return eStage_Summit;
    case Vzr_eKind_MountainTimeTrial: return eStage_SummitTT;
    default: return eStage_Town;
    }
}

// Whole kilometres for the refusal messages: 43.4 gives "43".
std::string fnKm(double _dKm)
{
    char szText[32];
    std::snprintf(szText, sizeof(szText), "%.0f", _dKm);
    return szText;
}

// One search over one race. It keeps references to the outline, the places and the random
// generator, so these must outlive it. Candidates are indices into the town list, which runs
// parallel to the list of town positions.
class CPlanner
{
public:
    CPlanner(const Vzr_SRaceOutline& _roRace, const Vzr_SPlaces& _roPlaces, int _iFixedStart, int _iFixedFinish,
             CRandomUnique& _roRandom)
        : m_roRace(_roRace), m_roPlaces(_roPlaces), m_iFixedStart(_iFixedStart), m_iFixedFinish(_iFixedFinish), m_roRandom(_roRandom)
    {
        for (const Vzr_SStageOutline& roStage : _roRace.m_vStages)
        {
            // The ranges whose passes can end the stage: second category or harder, and for a
            // time trial one short enough to leave road before its foot.
            std::vector<std::string> vRanges;
            for (const Vzr_SClimb& roClimb : _roPlaces.m_vClimbs)
            {
                const bool bPass = Vzr_fnGetCategory(roClimb.m_iLength, roClimb.m_fGradient) <= Vzr_eCategory_2;
                // A time trial of 12 km (120) leaves 120 - 20 = 100, so climbs of up to 10 km fit.
                // The other kinds skip this test.
                const bool bFits = roStage.m_eKind != Vzr_eKind_MountainTimeTrial ||
                                   std::max(roClimb.m_iLength, s_iMinSection) <= roStage.m_iLength - s_iRoadBeforeSummit;
                // A range is listed once however many of its climbs qualify, so a range with many
                // passes is no likelier to be drawn. Asking for its position here lets the search
                // call at() on the map without an exception.
                if (bPass && bFits && std::find(vRanges.begin(), vRanges.end(), roClimb.m_strRange) == vRanges.end() &&
                    _roPlaces.m_mapRanges.count(roClimb.m_strRange) != 0)
                    vRanges.push_back(roClimb.m_strRange);
            }
            m_vvRanges.push_back(std::move(vRanges));
        }
    }

    bool m_fn_bPlan(std::vector<Vzr_SStagePlaces>* _pvPlaces, std::string* _pstrError)
    {
        const std::size_t uiNumStages = m_roRace.m_vStages.size();
        if (uiNumStages == 0)
            return true;
        // A fixed pair of towns: their road must suit the stage, unless the race loops.
        if (m_iFixedStart >= 0 && m_iFixedFinish >= 0 && m_iFixedStart != m_iFixedFinish && uiNumStages == 1)
        {
            const double dRoad = m_fn_dRoad(m_iFixedStart, m_iFixedFinish);
            if (!Vzr_fnRoadSuits(dRoad, m_roRace.m_vStages[0].m_iLength))
            {
                *_pstrError = "race " + std::to_string(m_roRace.m_iKey) + ", stage 1 (" + fnKm(m_roRace.m_vStages[0].m_iLength / 10.0) +
                              " km): the road from " + m_roPlaces.m_vTowns[static_cast<std::size_t>(m_iFixedStart)] + " to " +
                              m_roPlaces.m_vTowns[static_cast<std::size_t>(m_iFixedFinish)] + " is " + fnKm(dRoad) +
                              " km, not within 25 % of the stage's length";
                return false;
            }
        }
        // First the transfers of the rest days only; then a transfer before any stage.
        for (int iPass = 0; iPass < 2; ++iPass)
        {
            m_bTransferAnywhere = iPass == 1;
            m_iTries = 0;
            // Dead ends found while transfers were restricted prove nothing once they are free, so
            // the second pass must start with an empty set and a fresh count of tries.
            m_setstrFailed.clear();
            m_vPlaces.assign(uiNumStages, Vzr_SStagePlaces());
            if (m_fn_bStage(0))
            {
                *_pvPlaces = m_vPlaces;
                return true;
            }
        }
        // Both passes failed. The message names the furthest stage the search reached and the last
        // start town it tried there; neither is reset between the passes.
        const Vzr_SStageOutline& roStage = m_roRace.m_vStages[m_uiDeepest];
        const double dLength = roStage.m_iLength / 10.0;
        const std::string strTown =
            m_iDeepestStart >= 0 ? m_roPlaces.m_vTowns[static_cast<std::size_t>(m_iDeepestStart)] : std::string("any town");
        *_pstrError = "race " + std::to_string(m_roRace.m_iKey) + ", stage " + std::to_string(m_uiDeepest + 1) + " (" + fnKm(dLength) +
                      " km): no " + (fnStageKind(roStage.m_eKind) == eStage_Road ? "town" : "range's summit") + " of country " +
                      std::to_string(m_roRace.m_iCountry) + " lies " + fnKm(dLength * (1.0 - VZR_ROAD_TOLERANCE)) + " to " +
                      fnKm(dLength * (1.0 + VZR_ROAD_TOLERANCE)) + " km by road from " + strTown +
                      ", and no plan of the race's stages avoids it";
        return false;
    }

private:
    double m_fn_dRoad(int _iFrom, int _iTo) const
    {
        return Vzr_fnRoadKm(m_roPlaces.m_vTownPositions[static_cast<std::size_t>(_iFrom)],
                            m_roPlaces.m_vTownPositions[static_cast<std::size_t>(_iTo)]);
    }

    void m_fn_vShuffle(std::vector<int>& _rvValues)
    {
        // Swaps each element, from the last down to the second, with one at a drawn index. A list
        // of n takes n - 1 draws, so a change in the number of candidates shifts what later draws
        // give.
        for (int i = static_cast<int>(_rvValues.size()) - 1; i > 0; --i)
            std::swap(_rvValues[static_cast<std::size_t>(i)], _rvValues[static_cast<std::size_t>(m_roRandom.m_fn_iGetIntRange(0, i))]);
    }

    // Where the stage before _uiStage finished.
    Vzr_SPosition m_fn_oFinish(std::size_t _uiStage) const
    {
        // Needs a stage index of 1 or more, and the places of the stage before already filled in.
        const Vzr_SStagePlaces& roBefore = m_vPlaces[_uiStage - 1];
        if (roBefore.m_iFinish >= 0)
            return m_roPlaces.m_vTownPositions[static_cast<std::size_t>(roBefore.m_iFinish)];
        return m_roPlaces.m_mapRanges.at(roBefore.m_strRange);
    }

    // Whether a rest day lies between the stage and the one before.
    bool m_fn_bRestDayBefore(std::size_t _uiStage) const
    {
        // Day numbers make the gap work across month ends: 30/6 is 151 + 30 = 181 and 2/7 is 181 +
        // 2 = 183, a difference of 2, so a day lies free between them. Consecutive days differ by
        // 1.
        const auto fnDay = [](const Vzr_SStageOutline& _roStage) { return s_aiDaysBefore[(_roStage.m_iMonth + 11) % 12] + _roStage.m_iDay; };
        return fnDay(m_roRace.m_vStages[_uiStage]) - fnDay(m_roRace.m_vStages[_uiStage - 1]) > 1;
    }

    // The towns the stage may start in, the likeliest first, and from which of them on the
    // race transfers.
    std::vector<int> m_fn_vStarts(std::size_t _uiStage, std::size_t* _puiFirstTransfer)
    {
        const int iNumTowns = static_cast<int>(m_roPlaces.m_vTowns.size());
        std::vector<int> vStarts;
        if (_uiStage == 0)
        {
            if (m_iFixedStart >= 0)
                vStarts.push_back(m_iFixedStart);
            else
                for (int i = 0; i < iNumTowns; ++i)
                    vStarts.push_back(i);
            // The opening stage has nothing to transfer from, so the transfer index is set past
            // the end of the list.
            m_fn_vShuffle(vStarts);
            *_puiFirstTransfer = vStarts.size();
            return vStarts;
        }
        // The town it finished in first, then the towns near it (or near the summit).
        const int iFinish = m_vPlaces[_uiStage - 1].m_iFinish;
        const Vzr_SPosition oFinish = m_fn_oFinish(_uiStage);
        std::vector<int> vNear;
        std::vector<int> vFar;
        int iNearest = -1;
        double dNearest = 0.0;
        for (int i = 0; i < iNumTowns; ++i)
        {
            const double dRoad = Vzr_fnRoadKm(oFinish, m_roPlaces.m_vTownPositions[static_cast<std::size_t>(i)]);
            if (iNearest < 0 || dRoad < dNearest)
            {
                iNearest = i;
                dNearest = dRoad;
            }
            // The town of the last finish is left out of both lists because it goes to the front
            // of the result by itself.
            if (i == iFinish)
                continue;
            (dRoad <= VZR_NEAR_KM ? vNear : vFar).push_back(i);
        }
        m_fn_vShuffle(vNear);
        // The far towns are shuffled even when they are not used afterwards, so the draws taken
        // here do not depend on whether a transfer is allowed.
        m_fn_vShuffle(vFar);
        if (iFinish >= 0)
            vStarts.push_back(iFinish);
        vStarts.insert(vStarts.end(), vNear.begin(), vNear.end());
        // A summit far from every town comes down to the nearest.
        if (vStarts.empty())
        {
            // Reached only after a summit finish, as a finish town would already be in the list.
            // iNearest is valid because Vzr_fnPlanRace refuses a country without towns. Erasing it
            // from the far list keeps it from being tried twice, and standing before the transfer
            // index it does not count as a transfer.
            vStarts.push_back(iNearest);
            std::erase(vFar, iNearest);
        }
        *_puiFirstTransfer = vStarts.size();
        if (m_bTransferAnywhere || m_fn_bRestDayBefore(_uiStage))
            vStarts.insert(vStarts.end(), vFar.begin(), vFar.end());
        return vStarts;
    }

    // Places this stage and those after it. True once the index runs past the last stage, when
    // m_vPlaces holds the complete plan; false when the candidates or the tries run out. Calls
    // answered from the failed set count as tries too.
    bool m_fn_bStage(std::size_t _uiStage)
    {
        if (_uiStage == m_vPlaces.size())
            return true;
        if (++m_iTries > s_iMostTries)
            return false;
        // What follows depends only on where the stage before finished: a place that failed
        // once fails again.
        std::string strKey;
        if (_uiStage > 0)
        {
            const Vzr_SStagePlaces& roBefore = m_vPlaces[_uiStage - 1];
            // Stage index 3 after a finish in town 12 gives "3T12", after a summit "3R" and the
            // range's name. The letter keeps towns and ranges apart. The first stage has no key,
            // as nothing comes before it.
            strKey = std::to_string(_uiStage) + (roBefore.m_iFinish >= 0 ? "T" + std::to_string(roBefore.m_iFinish) : "R" + roBefore.m_strRange);
            if (m_setstrFailed.count(strKey) != 0)
                return false;
        }
        if (m_fn_bStageFrom(_uiStage))
            return true;
        // A failure past the limit means the search gave up, not that the place leads nowhere, so
        // it must not be recorded as a dead end.
        if (!strKey.empty() && m_iTries <= s_iMostTries)
            m_setstrFailed.insert(strKey);
        return false;
    }

    bool m_fn_bStageFrom(std::size_t _uiStage)
    {
        const Vzr_SStageOutline& roStage = m_roRace.m_vStages[_uiStage];
        const EStage eKind = fnStageKind(roStage.m_eKind);
        std::size_t uiFirstTransfer = 0;
        const std::vector<int> vStarts = m_fn_vStarts(_uiStage, &uiFirstTransfer);
        for (std::size_t k = 0; k < vStarts.size(); ++k)
        {
            const int iStart = vStarts[k];
            // With ">=" the start is updated for each town tried at the deepest stage, so the
            // error message gets the last one.
            if (_uiStage >= m_uiDeepest)
            {
                m_uiDeepest = _uiStage;
                m_iDeepestStart = iStart;
            }
            // The reference stays valid through the recursion because m_vPlaces gets its full size
            // before the search and is not resized during it. Resetting the entry clears the
            // finish or range left by the start tried before.
            Vzr_SStagePlaces& roPlaces = m_vPlaces[_uiStage];
            roPlaces = Vzr_SStagePlaces();
            roPlaces.m_iStart = iStart;
            roPlaces.m_bTransfer = k >= uiFirstTransfer;
            const Vzr_SPosition& roStart = m_roPlaces.m_vTownPositions[static_cast<std::size_t>(iStart)];
            switch (eKind)
            {
            case eStage_Town:
                roPlaces.m_iFinish = iStart;
                if (m_fn_bStage(_uiStage + 1))
                    return true;
                break;
            case eStage_Road:
            {
                std::vector<int> vFinishes;
                const bool bLast = _uiStage + 1 == m_vPlaces.size();
                // The fixed finish applies to the last stage. If it is also the start, the race is
                // a loop and its length is not compared with any road; otherwise a road that does
                // not suit leaves no candidate, and the next start is tried.
                if (bLast && m_iFixedFinish >= 0)
                {
                    if (m_iFixedFinish == iStart || Vzr_fnRoadSuits(m_fn_dRoad(iStart, m_iFixedFinish), roStage.m_iLength))
                        vFinishes.push_back(m_iFixedFinish);
                }
                else
                    for (int i = 0; i < static_cast<int>(m_roPlaces.m_vTowns.size()); ++i)
                        if (i != iStart && Vzr_fnRoadSuits(m_fn_dRoad(iStart, i), roStage.m_iLength))
                            vFinishes.push_back(i);
                m_fn_vShuffle(vFinishes);
                for (int iFinish : vFinishes)
                {
                    roPlaces.m_iFinish = iFinish;
                    if (m_fn_bStage(_uiStage + 1))
                        return true;
                }
                break;
            }
            case eStage_Summit:
            case eStage_SummitTT:
            {
                std::vector<int> vRanges;
                const std::vector<std::string>& vNames = m_vvRanges[_uiStage];
                for (int i = 0; i < static_cast<int>(vNames.size()); ++i)
                {
                    const double dRoad = Vzr_fnRoadKm(roStart, m_roPlaces.m_mapRanges.at(vNames[static_cast<std::size_t>(i)]));
                    // A summit finish needs the road to the range to match the stage's length. An
                    // uphill time trial is too short for that, so its range just has to lie within
                    // VZR_NEAR_KM of the town.
                    if (eKind == eStage_Summit ? Vzr_fnRoadSuits(dRoad, roStage.m_iLength) : dRoad <= VZR_NEAR_KM)
                        vRanges.push_back(i);
                }
                m_fn_vShuffle(vRanges);
                for (int iRange : vRanges)
                {
                    // A summit finish: the next stage starts in a town near it.
                    roPlaces.m_iFinish = -1;
                    roPlaces.m_strRange = vNames[static_cast<std::size_t>(iRange)];
                    if (m_fn_bStage(_uiStage + 1))
                        return true;
                }
                break;
            }
            }
            // Without this, the remaining starts would still be walked through after the search
            // has given up.
            if (m_iTries > s_iMostTries)
                return false;
        }
        return false;
    }

    const Vzr_SRaceOutline& m_roRace;
    const Vzr_SPlaces& m_roPlaces;
    const int m_iFixedStart;
    const int m_iFixedFinish;
    CRandomUnique& m_roRandom;
    // For each stage, in race order, the names of the ranges that may end it.
    std::vector<std::vector<std::string>> m_vvRanges;
    std::vector<Vzr_SStagePlaces> m_vPlaces;
    bool m_bTransferAnywhere = false;
    int m_iTries = 0;
    std::set<std::string> m_setstrFailed;
    std::size_t m_uiDeepest = 0;
    int m_iDeepestStart = -1;
};

} // namespace

// Great-circle distance by the haversine formula. One degree of latitude comes to about 111.2 km.
// Longitudes either side of 180 degrees need no special care, as the squared sine repeats itself.
double Vzr_fnGreatCircleKm(const Vzr_SPosition& _roFrom, const Vzr_SPosition& _roTo)
{
    const double dRadians = s_dPi / 180.0;
    const double dLat1 = _roFrom.m_dLatitude * dRadians;
    const double dLat2 = _roTo.m_dLatitude * dRadians;
    const double dHalfLat = (dLat2 - dLat1) / 2.0;
    const double dHalfLon = (_roTo.m_dLongitude - _roFrom.m_dLongitude) * dRadians / 2.0;
    const double dA = std::sin(dHalfLat) * std::sin(dHalfLat) + std::cos(dLat1) * std::cos(dLat2) * std::sin(dHalfLon) * std::sin(dHalfLon);
    // Rounding can push the root slightly above 1 for places on opposite sides of the globe, where
    // asin would give NaN.
    return 2.0 * s_dEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(dA)));
}

double Vzr_fnRoadKm(const Vzr_SPosition& _roFrom, const Vzr_SPosition& _roTo)
{
    return Vzr_fnGreatCircleKm(_roFrom, _roTo) * VZR_ROAD_DETOUR;
}

// A stage of 1800 (180 km) accepts roads from 135 to 225 km, both ends included.
bool Vzr_fnRoadSuits(double _dRoadKm, int _iLength)
{
    const double dLength = _iLength / 10.0;
    return std::fabs(_dRoadKm - dLength) <= VZR_ROAD_TOLERANCE * dLength;
}

bool Vzr_fnPlanRace(const Vzr_SRaceOutline& _roRace, const Vzr_SPlaces& _roPlaces, int _iFixedStart, int _iFixedFinish,
                    CRandomUnique& _roRandom, std::vector<Vzr_SStagePlaces>* _pvPlaces, std::string* _pstrError)
{
    _pvPlaces->clear();
    // The search indexes both lists with the same number and relies on at least one town. The
    // output is cleared first and filled only on success, so a refusal leaves it empty.
    if (_roPlaces.m_vTownPositions.size() != _roPlaces.m_vTowns.size() || _roPlaces.m_vTowns.empty())
    {
        *_pstrError = "race " + std::to_string(_roRace.m_iKey) + ": country " + std::to_string(_roRace.m_iCountry) +
                      " has no town with its position";
        return false;
    }
    return CPlanner(_roRace, _roPlaces, _iFixedStart, _iFixedFinish, _roRandom).m_fn_bPlan(_pvPlaces, _pstrError);
}
