// The route generator: stage rows and description files drawn from the outlines, the race and
// course rows around them, and the writing of it all as vzdb sources.
#include "RouteGenerator.h"

#include "LadderStages.h"
#include "Roads.h"

#include "DatabaseText.h"
#include "core/tools/Random.h"
#include "gamedata/Registry.h"
#include "stage/Monument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

namespace {

// Relief codes of the stage table (no stage uses 3: the rules count it apart).
constexpr int s_iReliefFlat = 1;
constexpr int s_iReliefHilly = 2;
constexpr int s_iReliefMountain = 4;

// Total climb of a road stage by relief, in metres: under the first bound on flat roads,
// between the two on hilly ones, over the last in the mountains.
constexpr double s_dFlatMaxClimb = 1500.0;
constexpr double s_dHillyMinClimb = 1500.0;
constexpr double s_dHillyMaxClimb = 3500.0;
constexpr double s_dMountainMinClimb = 2500.0;

// Kilometres as the tenths lengths are counted in.
constexpr int fnTenths(int _iKm)
{
    return _iKm * 10;
}

// Profile sections are 0.5 to 5 km long (tenths of a kilometre here).
constexpr int s_iMinSection = 5;
constexpr int s_iMaxSection = 50;
// Ten kilometres, in the profile's tenths of a kilometre.
constexpr int s_iTenKilometres = 100;

// The classes whose stage races dress their leaders in jerseys of their own: the grand tours and
// the week-long tours the press follows most.
const std::set<int> s_oOwnJerseyClasses = {20, 21, 23};

// The race's texture prefix: its name in ASCII letters and digits, words joined by '_' ("Tour de
// Romandie" gives "Tour_de_Romandie"). Names are Windows-1252: accented letters lose their accent.
std::string fnTexturePrefix(const std::string& _strName)
{
    std::string strPrefix;
    bool bGap = false;
    for (const char c : _strName)
    {
        const char cPlain = Vzdb_fnPlainLetter(c);
        if (cPlain == '\0')
        {
            bGap = !strPrefix.empty();
            continue;
        }
        if (bGap)
            strPrefix += '_';
        bGap = false;
        strPrefix += cPlain;
    }
    return strPrefix;
}

// Monthly mean temperature of a race in central Europe, January first.
constexpr int s_aiMonthTemperature[] = {5, 7, 11, 14, 18, 22, 25, 25, 21, 16, 10, 6};
// Monthly mean weather value of a race in southern and central Europe, January first: the
// day's weather is rain from 50 on, after a draw of 30 either way, so about one stage in two
// is wet in March, one in eight in July.
constexpr int s_aiMonthWetness[] = {45, 46, 47, 44, 38, 32, 27, 29, 36, 44, 46, 46};

// Texts for the stage file: XML escapes on Windows-1252 bytes.
std::string fnXmlText(const std::string& _strText) { return Vzr_fnXmlText(_strText); }

// Tenths of a kilometre as kilometres with one decimal.
std::string fnKm(int _iTenths)
{
    return std::to_string(_iTenths / 10) + "." + std::to_string(_iTenths % 10);
}

// A value with one decimal (slopes, altitudes).
std::string fnOneDecimal(double _dValue)
{
    const long lTenths = std::lround(_dValue * 10.0);
    std::string strOut = lTenths < 0 ? "-" : "";
    const long lAbs = std::labs(lTenths);
    return strOut + std::to_string(lAbs / 10) + "." + std::to_string(lAbs % 10);
}

// A slope as the file writes it, to a tenth of a percent.
float fnRoundTenth(float _fValue)
{
    return static_cast<float>(std::lround(_fValue * 10.0f)) / 10.0f;
}

// The shortest text that reads back to the float, as vzdb writes floats.
std::string fnFloat(float _fValue)
{
    char acBuffer[32];
    const auto oResult = std::to_chars(acBuffer, acBuffer + sizeof(acBuffer), _fValue);
    return std::string(acBuffer, oResult.ptr);
}

int fnDraw(CRandomUnique& _roRandom, int _iMin, int _iMax)
{
    return _roRandom.m_fn_iGetIntRange(_iMin, _iMax);
}

float fnDrawFloat(CRandomUnique& _roRandom, float _fMin, float _fMax)
{
    return _roRandom.m_fn_fGetFloatRange(_fMin, _fMax);
}

template <typename T>
void fnShuffle(CRandomUnique& _roRandom, std::vector<T>& _rvValues)
{
    for (int i = static_cast<int>(_rvValues.size()) - 1; i > 0; --i)
        std::swap(_rvValues[static_cast<std::size_t>(i)], _rvValues[static_cast<std::size_t>(fnDraw(_roRandom, 0, i))]);
}

// The checkpoint names of the stage reader by category, climbs and summit finishes.
const char* fnClimbSprint(Vzr_ECategory _eCategory)
{
    static const char* const s_aszNames[] = {"mountain_hc", "mountain_1", "mountain_2", "mountain_3", "mountain_4"};
    return s_aszNames[_eCategory];
}

const char* fnSummitFinish(Vzr_ECategory _eCategory)
{
    // A summit finish is third category at the least.
    static const char* const s_aszNames[] = {"finish_mountain_hc", "finish_mountain_1", "finish_mountain_2",
                                             "finish_mountain_3", "finish_mountain_3"};
    return s_aszNames[_eCategory];
}

// One piece of a profile: a section and the marks written before and after it.
struct SPiece
{
    int m_iLength = 0;
    float m_fSlope = 0.0f;
    bool m_bRolling = true; // a sprint or a split may follow it
    std::vector<std::string> m_vBefore;
    std::vector<std::string> m_vAfter;
};

// A profile being laid out, with the running altitude and total climb as the reader counts them.
class CProfile
{
public:
    CProfile(CRandomUnique& _roRandom, double _dStartAltitude) : m_roRandom(_roRandom), m_dAltitude(_dStartAltitude) {}

    // A stretch of undulating road: pieces alternately up and down at about the amplitude,
    // never below sea level.
    void m_fn_vRolling(int _iLength, float _fAmplitude)
    {
        while (_iLength > 0)
        {
            int iPiece = std::min(_iLength, fnDraw(m_roRandom, 15, s_iMaxSection));
            if (_iLength - iPiece < s_iMinSection)
                iPiece = _iLength;
            if (iPiece > s_iMaxSection)
                iPiece = _iLength - s_iMinSection;
            const float fSlope = _fAmplitude * fnDrawFloat(m_roRandom, 0.7f, 1.3f);
            m_bUp = !m_bUp || m_dAltitude - fSlope * iPiece * 1.0 < 20.0;
            m_fn_vAdd(iPiece, m_bUp ? fSlope : -fSlope, true);
            _iLength -= iPiece;
        }
    }

    // A climb of that length and mean gradient, split into sections around the mean; the gain is
    // kept.
    void m_fn_vClimb(int _iLength, float _fGradient)
    {
        const int iNumPieces = (_iLength + s_iMaxSection - 1) / s_iMaxSection;
        const double dGain = _iLength * static_cast<double>(_fGradient);
        double dDone = 0.0;
        int iLeft = _iLength;
        for (int i = 0; i < iNumPieces; ++i)
        {
            const int iPiece = i + 1 == iNumPieces ? iLeft : iLeft / (iNumPieces - i);
            float fSlope = _fGradient + (i % 2 == 0 ? 1.0f : -1.0f) * fnDrawFloat(m_roRandom, 0.0f, 1.2f);
            if (i + 1 == iNumPieces)
                fSlope = static_cast<float>((dGain - dDone) / iPiece);
            fSlope = std::clamp(fSlope, 0.5f, 30.0f);
            m_fn_vAdd(iPiece, fSlope, false);
            dDone += iPiece * static_cast<double>(fnRoundTenth(fSlope));
            iLeft -= iPiece;
        }
    }

    // A descent losing about that height.
    void m_fn_vDescent(double _dHeight)
    {
        int iLength = m_fn_iDescentLength(_dHeight);
        const float fSlope = static_cast<float>(_dHeight / iLength);
        while (iLength > 0)
        {
            int iPiece = std::min(iLength, s_iMaxSection);
            if (iLength - iPiece > 0 && iLength - iPiece < s_iMinSection)
                iPiece = iLength - s_iMinSection;
            m_fn_vAdd(iPiece, -fSlope, false);
            iLength -= iPiece;
        }
    }

    // Descents run at about 6 %, in tenths of a kilometre.
    static int m_fn_iDescentLength(double _dHeight) { return std::max(s_iMinSection, static_cast<int>(std::lround(_dHeight / 6.0))); }

    void m_fn_vAdd(int _iLength, float _fSlope, bool _bRolling)
    {
        SPiece oPiece;
        oPiece.m_iLength = _iLength;
        oPiece.m_fSlope = fnRoundTenth(_fSlope);
        oPiece.m_bRolling = _bRolling;
        const double dSlope = std::min(oPiece.m_fSlope, 30.0f) / 100.0;
        if (dSlope > 0.0)
            m_dClimb += dSlope * _iLength * 100.0;
        m_dAltitude += dSlope * _iLength * 100.0;
        m_iLength += _iLength;
        m_vPieces.push_back(std::move(oPiece));
    }

    void m_fn_vBefore(const std::string& _strMark, std::size_t _uiPiece) { m_vPieces[_uiPiece].m_vBefore.push_back(_strMark); }
    void m_fn_vAfterLast(const std::string& _strMark) { m_vPieces.back().m_vAfter.push_back(_strMark); }
    std::size_t m_fn_uiNumPieces() const { return m_vPieces.size(); }
    int m_fn_iLength() const { return m_iLength; }
    double m_fn_dClimb() const { return m_dClimb; }

    // Puts the marks after the rolling piece that ends first at or beyond each distance.
    void m_fn_vPlaceAlong(const std::vector<std::pair<int, std::string>>& _vMarks)
    {
        std::size_t uiNext = 0;
        int iPos = 0;
        for (SPiece& roPiece : m_vPieces)
        {
            iPos += roPiece.m_iLength;
            if (uiNext < _vMarks.size() && roPiece.m_bRolling && iPos >= _vMarks[uiNext].first && &roPiece != &m_vPieces.back())
                roPiece.m_vAfter.push_back(_vMarks[uiNext++].second);
        }
    }

    // Puts a mark after the first piece that ends at or within _iDistance of the profile's end
    // (never after the last piece); nothing on a profile no longer than that.
    void m_fn_vMarkFromEnd(int _iDistance, const std::string& _strMark)
    {
        int iPos = 0;
        for (std::size_t i = 0; i + 1 < m_vPieces.size() && m_iLength > _iDistance; ++i)
        {
            iPos += m_vPieces[i].m_iLength;
            if (iPos >= m_iLength - _iDistance)
            {
                m_vPieces[i].m_vAfter.push_back(_strMark);
                return;
            }
        }
    }

    int m_fn_iNumPlaced(const std::string& _strNeedle) const
    {
        int iCount = 0;
        for (const SPiece& roPiece : m_vPieces)
            for (const std::string& strMark : roPiece.m_vAfter)
                iCount += strMark.find(_strNeedle) != std::string::npos;
        return iCount;
    }

    std::string m_fn_strXml() const
    {
        std::string strXml;
        for (const SPiece& roPiece : m_vPieces)
        {
            for (const std::string& strMark : roPiece.m_vBefore)
                strXml += "        " + strMark + "\n";
            strXml += "        <section length=\"" + fnKm(roPiece.m_iLength) + "\" slope=\"" + fnOneDecimal(roPiece.m_fSlope) + "\"/>\n";
            for (const std::string& strMark : roPiece.m_vAfter)
                strXml += "        " + strMark + "\n";
        }
        return strXml;
    }

    std::vector<SPiece>& m_fn_rvPieces() { return m_vPieces; }

private:
    CRandomUnique& m_roRandom;
    std::vector<SPiece> m_vPieces;
    double m_dAltitude;
    double m_dClimb = 0.0;
    int m_iLength = 0;
    bool m_bUp = false;
};

// A commentary trigger: the race's commentator says one of the sentences filed under the name
// when the followed rider passes the mark.
std::string fnTrigger(const char* _szType, const char* _szFile)
{
    return "<sound type=\"" + std::string(_szType) + "\" file=\"" + _szFile + "\"/>";
}

std::string fnSprint(const char* _szType, const std::string& _strName)
{
    return "<sprint type=\"" + std::string(_szType) + "\" name=\"" + fnXmlText(_strName) + "\"/>";
}

std::string fnPlaceBegin(const std::string& _strName, float _fSlope)
{
    return "<place_begin name=\"" + fnXmlText(_strName) + "\" info_averageslope=\"" + fnOneDecimal(_fSlope) + "\"/>";
}

// The season on the map: where each stage of a race starts and finishes.

// A stage after a summit finish starts in a town this close (by road) to the range's middle.
constexpr double s_dNearRangeKm = 100.0;
// A point-to-point stage's road between its towns is within this share of its length.
constexpr double s_dLengthTolerance = 0.25;
// What the layout weighs a way through a race by: each transfer first, then the kilometres of
// the transfers, then a road stage that misses the range of its hills; a draw of less than one
// chooses among the ways that weigh the same.
constexpr double s_dTransferWeight = 100000.0;
constexpr double s_dOffTheHillsWeight = 2.0;

// Where one stage starts and finishes on the map, and how the field got to its start.
struct SLeg
{
    int m_iStart = -1;       // the start town (its index in the country's towns)
    int m_iFinish = -1;      // the finish town; -1 where the stage finishes on a summit
    int m_iVia = -1;         // the town a loop turns at
    std::string m_strRange;  // the range of a summit finish
    // A stage that does not start where the one before finished: where the field comes from
    // (a town or a range) and the road between, in km; empty after a rest day or for the first stage.
    std::string m_strTransferFrom;
    int m_iTransferKm = 0;
};

// The shapes of stage the layout tells apart.
enum EShape
{
    eShape_Road,         // from a town to another (or back to it, a named loop)
    eShape_Summit,       // from a town to a summit of a range
    eShape_TimeTrial,    // around one town
    eShape_SummitTrial,  // from a town up to a summit of a range close by
};

EShape fnShape(Vzr_EKind _eKind)
{
    switch (_eKind)
    {
    case Vzr_eKind_Mountain: return eShape_Summit;
    case Vzr_eKind_MountainTimeTrial: return eShape_SummitTrial;
    case Vzr_eKind_Prologue:
    case Vzr_eKind_TimeTrial:
    case Vzr_eKind_HillyTimeTrial:
    case Vzr_eKind_TeamTimeTrial: return eShape_TimeTrial;
    default: return eShape_Road;
    }
}

// Whether a stage of that outline can finish on the climb's summit: a mountain stage on a pass
// of the second category or harder, an uphill time trial too, with two kilometres of road at
// least before its foot.
bool fnCanFinishOn(const Vzr_SClimb& _roClimb, const Vzr_SStageOutline& _roOutline)
{
    if (Vzr_fnGetCategory(_roClimb.m_iLength, _roClimb.m_fGradient) > Vzr_eCategory_2)
        return false;
    return _roOutline.m_eKind != Vzr_eKind_MountainTimeTrial || std::max(_roClimb.m_iLength, s_iMinSection) <= _roOutline.m_iLength - fnTenths(2);
}

bool fnWithinLength(double _dRoadKm, int _iLength)
{
    const double dLength = _iLength / 10.0;
    return std::fabs(_dRoadKm - dLength) <= s_dLengthTolerance * dLength;
}

// Whether a stage of that length can reach a place that far by road: a mountain stage winds
// over the range's passes on its way to the summit, so its start may lie anywhere closer.
bool fnWithinReach(double _dRoadKm, int _iLength)
{
    return _dRoadKm <= (1.0 + s_dLengthTolerance) * _iLength / 10.0;
}

// A name of the data for a message (UTF-8).
std::string fnShown(const std::string& _strName) { return Vzdb_fnEscapeText(_strName); }

int fnDayOfYear(int _iDay, int _iMonth)
{
    static constexpr int s_aiBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    return s_aiBefore[_iMonth - 1] + _iDay;
}

// Lays the stages of one race out on its country's map: a point-to-point stage rides between
// towns whose road is within a quarter of its length, a mountain stage from a town within its
// reach of a range (it winds over the range's passes to the summit), a time trial around one
// town (an uphill one to a range close by); each stage starts where the one before finished
// (after a summit, in a town below the range), save the first, one after a rest day (a
// transfer day) and, where no way through the race keeps to that, a stage whose leg carries
// the transfer, no longer than a day's without a rest day before the stage. The range of each
// stage's climbs is the one its profile draws (_vRanges, empty for a stage without climbs): a
// summit finish lies on it, and a hilly or flat stage rides past it where its towns allow.
class CLayout
{
public:
    CLayout(const Vzr_SRaceOutline& _roRace, const Vzr_SPlaces& _roPlaces, const std::vector<std::string>& _vRanges, CRandomUnique& _roRandom)
        : m_roRace(_roRace), m_roPlaces(_roPlaces), m_vRanges(_vRanges), m_roRandom(_roRandom)
    {
    }

    bool m_fn_bLayOut(std::vector<SLeg>* _pvLegs, std::string* _pstrError)
    {
        const std::size_t uiNumStages = m_roRace.m_vStages.size();
        m_fn_vNamedTowns();
        for (std::size_t i = 0; i < uiNumStages; ++i)
            if (!m_fn_bCanBeLaidOut(i, _pstrError))
                return false;
        // The lightest way through the race, stage by stage: for each way a stage can go, the
        // lightest way to it from the ways of the stage before.
        std::vector<std::vector<SWay>> vvWays(uiNumStages);
        for (std::size_t i = 0; i < uiNumStages; ++i)
        {
            vvWays[i] = m_fn_vWays(i);
            if (vvWays[i].empty())
            {
                const Vzr_SStageOutline& roOutline = m_roRace.m_vStages[i];
                *_pstrError = m_fn_strStage(i) + ": no way on the map of country " + std::to_string(m_roRace.m_iCountry) + " suits it";
                for (const int iMonument : {roOutline.m_iStartMonument, roOutline.m_iFinishMonument})
                    if (m_fn_iMonumentTown(iMonument) >= 0)
                        *_pstrError += std::string(iMonument == roOutline.m_iStartMonument ? ", from " : ", to ") + g_MonumentFileNames[iMonument] +
                                       " in " + fnShown(m_fn_strTown(m_fn_iMonumentTown(iMonument)));
                return false;
            }
            if (i == 0)
                continue;
            // The lightest way of the stage before to each of its finishes.
            std::map<int, std::size_t> mapBest;
            for (std::size_t w = 0; w < vvWays[i - 1].size(); ++w)
            {
                const auto it = mapBest.find(vvWays[i - 1][w].m_iFinish);
                if (it == mapBest.end() || vvWays[i - 1][w].m_dWeight < vvWays[i - 1][it->second].m_dWeight)
                    mapBest[vvWays[i - 1][w].m_iFinish] = w;
            }
            // A way no way of the stage before reaches within a day's transfer (without a rest
            // day) stays out of reach: it weighs infinitely much.
            bool bReached = false;
            for (SWay& roWay : vvWays[i])
            {
                double dBest = std::numeric_limits<double>::infinity();
                for (const auto& [iFinish, uiWay] : mapBest)
                {
                    const double dWeight = vvWays[i - 1][uiWay].m_dWeight + m_fn_dTransferWeight(i, iFinish, roWay.m_oLeg.m_iStart);
                    if (dWeight < dBest)
                    {
                        dBest = dWeight;
                        roWay.m_uiBefore = uiWay;
                    }
                }
                roWay.m_dWeight += dBest;
                bReached = bReached || std::isfinite(roWay.m_dWeight);
            }
            if (!bReached)
            {
                *_pstrError = m_fn_strStage(i) + ": no way of it on the map of country " + std::to_string(m_roRace.m_iCountry) +
                              " starts within " + std::to_string(static_cast<int>(VZR_MAX_DAY_TRANSFER_KM)) +
                              " km by road of where stage " + std::to_string(i) + " can finish, the day before (" +
                              m_fn_strNearestTransfer(vvWays[i - 1], vvWays[i]) + "): a longer transfer needs a rest day";
                return false;
            }
        }
        const auto itLast = std::min_element(vvWays.back().begin(), vvWays.back().end(),
                                             [](const SWay& a, const SWay& b) { return a.m_dWeight < b.m_dWeight; });
        _pvLegs->assign(uiNumStages, SLeg());
        std::size_t uiWay = static_cast<std::size_t>(itLast - vvWays.back().begin());
        for (std::size_t i = uiNumStages; i-- > 0;)
        {
            const SWay& roWay = vvWays[i][uiWay];
            SLeg& roLeg = (*_pvLegs)[i];
            roLeg = roWay.m_oLeg;
            if (i > 0)
            {
                const int iFinish = vvWays[i - 1][roWay.m_uiBefore].m_iFinish;
                if (!m_fn_bFollows(i, iFinish, roLeg.m_iStart))
                {
                    roLeg.m_strTransferFrom = iFinish < m_fn_iNumTowns() ? m_fn_strTown(iFinish) : m_fn_strRange(iFinish);
                    roLeg.m_iTransferKm = static_cast<int>(std::lround(Vzr_fnRoadKm(m_fn_roPlace(iFinish), m_fn_roTown(roLeg.m_iStart))));
                }
                uiWay = roWay.m_uiBefore;
            }
        }
        return true;
    }

private:
    const Vzr_SPoint& m_fn_roTown(int _iTown) const { return m_roPlaces.m_vTownPoints[static_cast<std::size_t>(_iTown)]; }
    const std::string& m_fn_strTown(int _iTown) const { return m_roPlaces.m_vTowns[static_cast<std::size_t>(_iTown)]; }
    int m_fn_iNumTowns() const { return static_cast<int>(m_roPlaces.m_vTowns.size()); }

    int m_fn_iTown(const std::string& _strName) const
    {
        const auto it = std::find(m_roPlaces.m_vTowns.begin(), m_roPlaces.m_vTowns.end(), _strName);
        return it == m_roPlaces.m_vTowns.end() ? -1 : static_cast<int>(it - m_roPlaces.m_vTowns.begin());
    }

    // A one-day race named after its towns ("Start–Finish", "Start–Via–Finish") rides between
    // them when the country's list holds them; where their road is not within a quarter of the
    // race's length (an old name, two towns close together) it finishes in the named town and
    // starts wherever the length reaches.
    void m_fn_vNamedTowns()
    {
        if (m_roRace.m_vStages.size() != 1)
            return;
        const std::string& strName = m_roRace.m_strName;
        const std::size_t uiFirst = strName.find('\x96');
        const std::size_t uiLast = strName.rfind('\x96');
        if (uiFirst != std::string::npos)
            m_iNamedStart = m_fn_iTown(strName.substr(0, uiFirst));
        if (uiLast != std::string::npos)
            m_iNamedFinish = m_fn_iTown(strName.substr(uiLast + 1));
        const Vzr_SStageOutline& roOutline = m_roRace.m_vStages.front();
        if (m_iNamedStart >= 0 && m_iNamedFinish >= 0 && m_iNamedStart != m_iNamedFinish && fnShape(roOutline.m_eKind) == eShape_Road &&
            !roOutline.m_bLoop && !fnWithinLength(Vzr_fnRoadKm(m_fn_roTown(m_iNamedStart), m_fn_roTown(m_iNamedFinish)), roOutline.m_iLength))
            m_iNamedStart = -1;
    }

    bool m_fn_bLoop() const { return m_iNamedStart >= 0 && m_iNamedStart == m_iNamedFinish; }

    // The ranges the stage can finish on the summit of: the one its profile climbs, else any
    // with a pass it can finish on.
    std::vector<std::string> m_fn_vSummitRanges(std::size_t _uiStage) const
    {
        if (!m_vRanges[_uiStage].empty())
            return {m_vRanges[_uiStage]};
        const Vzr_SStageOutline& roOutline = m_roRace.m_vStages[_uiStage];
        std::vector<std::string> vRanges;
        for (const Vzr_SClimb& roClimb : m_roPlaces.m_vClimbs)
            if (fnCanFinishOn(roClimb, roOutline) && std::find(vRanges.begin(), vRanges.end(), roClimb.m_strRange) == vRanges.end())
                vRanges.push_back(roClimb.m_strRange);
        return vRanges;
    }

    std::string m_fn_strStage(std::size_t _uiStage) const
    {
        return "race " + std::to_string(m_roRace.m_iKey) + ", stage " + std::to_string(_uiStage + 1) + " (" +
               fnKm(m_roRace.m_vStages[_uiStage].m_iLength) + " km)";
    }

    // Refuses a stage that no two of its possible places suit: longer than any road between
    // them, or much shorter than the shortest; the stage and the places named.
    bool m_fn_bCanBeLaidOut(std::size_t _uiStage, std::string* _pstrError) const
    {
        const Vzr_SStageOutline& roOutline = m_roRace.m_vStages[_uiStage];
        const EShape eShape = fnShape(roOutline.m_eKind);
        if (eShape == eShape_TimeTrial || (eShape == eShape_Road && m_fn_bLoop()))
            return true;
        // A loop rides out to its turning town and back.
        const double dLegs = roOutline.m_bLoop ? 2.0 : 1.0;
        const std::string strCountry = "country " + std::to_string(m_roRace.m_iCountry);
        if (eShape == eShape_SummitTrial)
        {
            for (const std::string& strRange : m_fn_vSummitRanges(_uiStage))
                for (int t = 0; t < m_fn_iNumTowns(); ++t)
                    if (Vzr_fnRoadKm(m_fn_roTown(t), m_roPlaces.m_mapRanges.at(strRange)) <= s_dNearRangeKm)
                        return true;
            *_pstrError = m_fn_strStage(_uiStage) + ": no town of " + strCountry + " lies within " +
                          std::to_string(static_cast<int>(s_dNearRangeKm)) + " km by road of a range with a pass it can climb";
            return false;
        }
        // The pairs of places the stage may ride between, by road.
        struct SPair
        {
            int m_iStart;
            std::string m_strFinish;
            double m_dKm;
        };
        std::vector<SPair> vPairs;
        for (int s = 0; s < m_fn_iNumTowns(); ++s)
        {
            if (m_iNamedStart >= 0 && s != m_iNamedStart)
                continue;
            if (eShape == eShape_Summit)
            {
                for (const std::string& strRange : m_fn_vSummitRanges(_uiStage))
                    vPairs.push_back({s, strRange, Vzr_fnRoadKm(m_fn_roTown(s), m_roPlaces.m_mapRanges.at(strRange))});
                continue;
            }
            for (int f = 0; f < m_fn_iNumTowns(); ++f)
                if (f != s && (m_iNamedFinish < 0 || f == m_iNamedFinish || roOutline.m_bLoop))
                    vPairs.push_back({s, m_fn_strTown(f), dLegs * Vzr_fnRoadKm(m_fn_roTown(s), m_fn_roTown(f))});
        }
        if (vPairs.empty())
        {
            *_pstrError = m_fn_strStage(_uiStage) + ": " + strCountry + " has no " +
                          (eShape == eShape_Summit ? "range with a pass for it" : "second town");
            return false;
        }
        const auto fnLess = [](const SPair& a, const SPair& b) { return a.m_dKm < b.m_dKm; };
        const SPair& roLongest = *std::max_element(vPairs.begin(), vPairs.end(), fnLess);
        const SPair& roShortest = *std::min_element(vPairs.begin(), vPairs.end(), fnLess);
        const auto fnPair = [&](const SPair& _roPair) {
            return fnShown(m_fn_strTown(_roPair.m_iStart)) + " \xE2\x80\x93 " + fnShown(_roPair.m_strFinish) + ", " +
                   std::to_string(static_cast<int>(std::lround(_roPair.m_dKm))) + " km";
        };
        const std::string strBetween = m_iNamedStart >= 0 ? "from " + fnShown(m_fn_strTown(m_iNamedStart))
                                                          : "between the towns" + std::string(eShape == eShape_Summit ? " and passes" : "") +
                                                                " of " + strCountry;
        const double dLength = roOutline.m_iLength / 10.0;
        if (eShape != eShape_Summit && roLongest.m_dKm < (1.0 - s_dLengthTolerance) * dLength)
        {
            *_pstrError = m_fn_strStage(_uiStage) + ": longer than any road " + strBetween + " (the longest, " + fnPair(roLongest) + ")";
            return false;
        }
        if (roShortest.m_dKm > (1.0 + s_dLengthTolerance) * dLength)
        {
            *_pstrError = m_fn_strStage(_uiStage) + ": much shorter than any road " + strBetween + " (the shortest, " + fnPair(roShortest) + ")";
            return false;
        }
        const SPair& roNearest = *std::min_element(vPairs.begin(), vPairs.end(), [&](const SPair& a, const SPair& b) {
            return std::fabs(a.m_dKm - dLength) < std::fabs(b.m_dKm - dLength);
        });
        if (eShape != eShape_Summit && !fnWithinLength(roNearest.m_dKm, roOutline.m_iLength))
        {
            *_pstrError = m_fn_strStage(_uiStage) + ": no road " + strBetween + " is within a quarter of its length (the nearest, " +
                          fnPair(roNearest) + ")";
            return false;
        }
        return true;
    }

    // Whether the stage follows a rest day (a transfer day) or opens the race: it may start anywhere.
    bool m_fn_bStartsAnywhere(std::size_t _uiStage) const
    {
        if (_uiStage == 0)
            return true;
        const Vzr_SStageOutline& roBefore = m_roRace.m_vStages[_uiStage - 1];
        const Vzr_SStageOutline& roStage = m_roRace.m_vStages[_uiStage];
        return fnDayOfYear(roStage.m_iDay, roStage.m_iMonth) - fnDayOfYear(roBefore.m_iDay, roBefore.m_iMonth) > 1;
    }

    // The town a monument stands in on the map; -1 for none (or a monument the country does not place).
    int m_fn_iMonumentTown(int _iMonument) const
    {
        const auto it = m_roPlaces.m_mapMonumentTowns.find(_iMonument);
        return _iMonument <= 0 || it == m_roPlaces.m_mapMonumentTowns.end() ? -1 : m_fn_iTown(it->second);
    }

    // One way a stage can go: its leg, where it finishes (a town, or a range after the towns),
    // its weight with the lightest way to it, and that way among the stage before's.
    struct SWay
    {
        SLeg m_oLeg;
        int m_iFinish = 0;
        double m_dWeight = 0.0;
        std::size_t m_uiBefore = SIZE_MAX;
    };

    // The ranges that hold summit finishes, numbered after the towns.
    int m_fn_iRangePlace(const std::string& _strRange) const
    {
        const auto it = m_roPlaces.m_mapRanges.find(_strRange);
        return m_fn_iNumTowns() + static_cast<int>(std::distance(m_roPlaces.m_mapRanges.begin(), it));
    }

    const std::string& m_fn_strRange(int _iPlace) const
    {
        return std::next(m_roPlaces.m_mapRanges.begin(), _iPlace - m_fn_iNumTowns())->first;
    }

    const Vzr_SPoint& m_fn_roPlace(int _iPlace) const
    {
        return _iPlace < m_fn_iNumTowns() ? m_fn_roTown(_iPlace) : std::next(m_roPlaces.m_mapRanges.begin(), _iPlace - m_fn_iNumTowns())->second;
    }

    // Whether a stage starting in town _iStart follows on from the stage before, which finished
    // at place _iFinish: in that town, below that summit, or anywhere after a rest day.
    bool m_fn_bFollows(std::size_t _uiStage, int _iFinish, int _iStart) const
    {
        if (m_fn_bStartsAnywhere(_uiStage) || _iFinish == _iStart)
            return true;
        return _iFinish >= m_fn_iNumTowns() && Vzr_fnRoadKm(m_fn_roPlace(_iFinish), m_fn_roTown(_iStart)) <= s_dNearRangeKm;
    }

    // What a transfer from place _iFinish to town _iStart weighs before the stage: nothing where
    // the stage follows on, infinitely much where the road is longer than a day's transfer and
    // no rest day comes between.
    double m_fn_dTransferWeight(std::size_t _uiStage, int _iFinish, int _iStart) const
    {
        if (m_fn_bFollows(_uiStage, _iFinish, _iStart))
            return 0.0;
        const double dKm = Vzr_fnRoadKm(m_fn_roPlace(_iFinish), m_fn_roTown(_iStart));
        return dKm > VZR_MAX_DAY_TRANSFER_KM ? std::numeric_limits<double>::infinity() : s_dTransferWeight + dKm;
    }

    std::string m_fn_strPlace(int _iPlace) const { return fnShown(_iPlace < m_fn_iNumTowns() ? m_fn_strTown(_iPlace) : m_fn_strRange(_iPlace)); }

    // The shortest road from where a way of the stage before that the race can reach finishes
    // to where a way of the stage starts, for a message: "the nearest, Lille – Marseille, 781 km".
    std::string m_fn_strNearestTransfer(const std::vector<SWay>& _vBefore, const std::vector<SWay>& _vWays) const
    {
        int iFrom = -1;
        int iTo = -1;
        double dNearest = 0.0;
        for (const SWay& roBefore : _vBefore)
        {
            if (!std::isfinite(roBefore.m_dWeight))
                continue;
            for (const SWay& roWay : _vWays)
            {
                const double dKm = Vzr_fnRoadKm(m_fn_roPlace(roBefore.m_iFinish), m_fn_roTown(roWay.m_oLeg.m_iStart));
                if (iFrom < 0 || dKm < dNearest)
                {
                    iFrom = roBefore.m_iFinish;
                    iTo = roWay.m_oLeg.m_iStart;
                    dNearest = dKm;
                }
            }
        }
        if (iFrom < 0)
            return "no way of the stage before";
        return "the nearest, " + m_fn_strPlace(iFrom) + " \xE2\x80\x93 " + m_fn_strPlace(iTo) + ", " +
               std::to_string(static_cast<int>(std::lround(dNearest))) + " km";
    }

    // The ways the stage can go, each weighed by a draw of less than one (and the hills'
    // weight for a road stage that misses their range).
    std::vector<SWay> m_fn_vWays(std::size_t _uiStage)
    {
        const Vzr_SStageOutline& roOutline = m_roRace.m_vStages[_uiStage];
        const EShape eShape = fnShape(roOutline.m_eKind);
        const double dReach = (1.0 + s_dLengthTolerance) * roOutline.m_iLength / 10.0;
        std::vector<SWay> vWays;
        const auto fnAdd = [&](int _iStart, int _iFinish, int _iVia, const std::string& _strRange, double _dWeight) {
            SWay oWay;
            oWay.m_oLeg.m_iStart = _iStart;
            oWay.m_oLeg.m_iFinish = _strRange.empty() ? _iFinish : -1;
            oWay.m_oLeg.m_iVia = _iVia;
            oWay.m_oLeg.m_strRange = _strRange;
            oWay.m_iFinish = _strRange.empty() ? _iFinish : m_fn_iRangePlace(_strRange);
            oWay.m_dWeight = _dWeight + fnDrawFloat(m_roRandom, 0.0f, 0.999f);
            vWays.push_back(oWay);
        };
        const std::vector<std::string> vRanges =
            eShape == eShape_Summit || eShape == eShape_SummitTrial ? m_fn_vSummitRanges(_uiStage) : std::vector<std::string>();
        const Vzr_SPoint* poHills = eShape == eShape_Road && !m_vRanges[_uiStage].empty() ? &m_roPlaces.m_mapRanges.at(m_vRanges[_uiStage]) : nullptr;
        // A stage starting or finishing at a monument does so in its town.
        const int iStartTown = m_fn_iMonumentTown(roOutline.m_iStartMonument);
        const int iFinishTown = m_fn_iMonumentTown(roOutline.m_iFinishMonument);
        for (int s = 0; s < m_fn_iNumTowns(); ++s)
        {
            if ((m_iNamedStart >= 0 && s != m_iNamedStart) || (iStartTown >= 0 && s != iStartTown))
                continue;
            const Vzr_SPoint& roStart = m_fn_roTown(s);
            if (eShape == eShape_TimeTrial)
            {
                fnAdd(s, s, -1, std::string(), 0.0);
                continue;
            }
            if (eShape == eShape_Summit || eShape == eShape_SummitTrial)
            {
                for (const std::string& strRange : vRanges)
                {
                    const double dKm = Vzr_fnRoadKm(roStart, m_roPlaces.m_mapRanges.at(strRange));
                    if (eShape == eShape_Summit ? fnWithinReach(dKm, roOutline.m_iLength) : dKm <= s_dNearRangeKm)
                        fnAdd(s, -1, -1, strRange, 0.0);
                }
                continue;
            }
            // A race named "A–Via–A" rides a loop of its own: it keeps no distance.
            if (m_fn_bLoop())
            {
                if (iFinishTown < 0 || s == iFinishTown)
                    fnAdd(s, s, -1, std::string(), 0.0);
                continue;
            }
            // The finish town, or the town a loop turns at.
            const double dLegs = roOutline.m_bLoop ? 2.0 : 1.0;
            for (int f = 0; f < m_fn_iNumTowns(); ++f)
            {
                if (f == s || (m_iNamedFinish >= 0 && !roOutline.m_bLoop && f != m_iNamedFinish) ||
                    (iFinishTown >= 0 && (roOutline.m_bLoop ? s : f) != iFinishTown) ||
                    !fnWithinLength(dLegs * Vzr_fnRoadKm(roStart, m_fn_roTown(f)), roOutline.m_iLength))
                    continue;
                const bool bPastHills = poHills == nullptr ||
                                        dLegs * (Vzr_fnRoadKm(roStart, *poHills) + Vzr_fnRoadKm(*poHills, m_fn_roTown(f))) <= dReach;
                fnAdd(s, roOutline.m_bLoop ? s : f, roOutline.m_bLoop ? f : -1, std::string(), bPastHills ? 0.0 : s_dOffTheHillsWeight);
            }
        }
        return vWays;
    }

    const Vzr_SRaceOutline& m_roRace;
    const Vzr_SPlaces& m_roPlaces;
    const std::vector<std::string>& m_vRanges;
    CRandomUnique& m_roRandom;
    int m_iNamedStart = -1;
    int m_iNamedFinish = -1;
};

// The town nearest to the point a share of the way along the straight line between two places,
// the start and finish towns left out; -1 when the country has no other town.
int fnTownAlong(const Vzr_SPlaces& _roPlaces, const Vzr_SPoint& _roFrom, const Vzr_SPoint& _roTo, double _dShare, int _iStart,
                int _iFinish)
{
    const Vzr_SPoint oPoint{_roFrom.m_dLatitude + (_roTo.m_dLatitude - _roFrom.m_dLatitude) * _dShare,
                            _roFrom.m_dLongitude + (_roTo.m_dLongitude - _roFrom.m_dLongitude) * _dShare};
    int iBest = -1;
    double dBest = 0.0;
    for (int t = 0; t < static_cast<int>(_roPlaces.m_vTowns.size()); ++t)
    {
        if (t == _iStart || t == _iFinish)
            continue;
        const double dKm = Vzr_fnGreatCircleKm(oPoint, _roPlaces.m_vTownPoints[static_cast<std::size_t>(t)]);
        if (iBest < 0 || dKm < dBest)
        {
            iBest = t;
            dBest = dKm;
        }
    }
    return iBest;
}

// What one stage is made of and what its rows say.
struct SStage
{
    int m_iKey = 0;
    int m_iRace = 0;
    int m_iNumber = 0;
    int m_iDay = 0;
    int m_iMonth = 0;
    std::string m_strName;
    int m_iType = 1;
    int m_iRelief = s_iReliefFlat;
    int m_iLength = 0; // tenths of a kilometre
    int m_iSupplies = 0;
    float m_fGap = 0.0f;
    float m_fMountain = 0.0f;
    float m_fUphillSprint = 0.0f;
    bool m_bPavement = false;
    int m_iWeather = 1;
    float m_fWeatherValue = 0.0f;
    float m_fWind = 0.0f;
    float m_fWindDirection = 0.0f;
    int m_iTemperature = 0;
    int m_iTemperatureOffset = 0;
    std::string m_strFile;
    std::string m_strXml;
    std::string m_strFinishTown; // the finish town, empty for a summit finish
    // The finish town of the season drawn without the map, where the next stage's draws start
    // from in both seasons; empty for a summit finish.
    std::string m_strDrawnFinish;
    // The range the stage's climbs were drawn from; empty for a stage without climbs.
    std::string m_strClimbRange;
};

// The world-championship course rows.
struct SCourse
{
    const Vzr_SCourseOutline* m_poOutline = nullptr;
    SStage m_oRoad;
    SStage m_oTimeTrial;
};

class CRoutes
{
public:
    CRoutes(const Vzr_SCalendar& _roCalendar, std::uint32_t _uiSeed, const Vzr_STeams& _roTeams, bool _bMap)
        : m_roCalendar(_roCalendar), m_roTeams(_roTeams), m_oStageRandom(static_cast<int>(_uiSeed * 2654435761u + 187u)),
          m_oWeatherRandom(static_cast<int>(_uiSeed * 2654435761u + 215u)),
          m_oTeamRandom(static_cast<int>(_uiSeed * 2654435761u + 55u)),
          m_oCourseRandom(static_cast<int>(_uiSeed * 2654435761u + 216u)),
          m_oRoadRandom(static_cast<int>(_uiSeed * 2654435761u + 143u)),
          m_oMapRandom(static_cast<int>(_uiSeed * 2654435761u + 61u)), m_bMap(_bMap)
    {
    }

    bool m_fn_bMake(std::string* _pstrError);
    bool m_fn_bWrite(const std::string& _strFolder, std::string* _pstrError) const;

private:
    const Vzr_SPlaces* m_fn_poPlaces(int _iCountry, std::string* _pstrError) const;
    bool m_fn_bLayOutRace(const Vzr_SRaceOutline& _roRace, const std::vector<std::string>& _vRanges, std::vector<SLeg>* _pvLegs,
                          std::string* _pstrError);
    bool m_fn_bMakeRace(const Vzr_SRaceOutline& _roRace, const std::vector<SLeg>& _vLegs, std::vector<SStage>* _pvStages,
                        std::string* _pstrError);
    bool m_fn_bDrawnRanges(const Vzr_SRaceOutline& _roRace, std::vector<std::string>* _pvRanges, std::string* _pstrError);
    bool m_fn_bMakeStage(const Vzr_SRaceOutline& _roRace, const Vzr_SStageOutline& _roOutline, SStage* _poStage,
                         const SLeg& _roLeg, const std::string& _strStart, std::string* _pstrError);
    bool m_fn_bRoadProfile(const Vzr_SRaceOutline& _roRace, const Vzr_SStageOutline& _roOutline, const Vzr_SPlaces& _roPlaces,
                           const SLeg& _roLeg, SStage* _poStage, std::string* _pstrStart, std::string* _pstrProfile,
                           std::string* _pstrError);
    bool m_fn_bTimeTrialProfile(const Vzr_SRaceOutline& _roRace, const Vzr_SStageOutline& _roOutline, const Vzr_SPlaces& _roPlaces,
                                const std::string& _strTown, SStage* _poStage, std::string* _pstrProfile, std::string* _pstrError);
    bool m_fn_bMakeCourse(const Vzr_SCourseOutline& _roOutline, SCourse* _poCourse, std::string* _pstrError);
    void m_fn_vWeather(int _iCountry, SStage* _poStage);
    // The top view and the roads (Roads.cpp): the line drawn from _roRandom, the towns and
    // roads from the generator of the roads.
    std::string m_fn_strTop(int _iLength, CRandomUnique& _roRandom, bool _bCircuit, const Vzr_SStageTowns& _roTowns);
    // The `other` element naming the stage's scenery kit: the mountain kit on mountain stages,
    // else the country's.
    std::string m_fn_strOther(int _iCountry, bool _bMountain) const;
    std::vector<int> m_fn_vDrawTeams(const Vzr_SRaceOutline& _roRace);
    // The passes a summit finish of a stage race may be drawn from: those of the ranges within
    // the field's reach of the race's last summit finish (m_strSummitRange), else those of the
    // nearest range; all of them after a rest day.
    std::vector<const Vzr_SClimb*> m_fn_vWithinReach(const Vzr_SPlaces& _roPlaces, const std::vector<const Vzr_SClimb*>& _vPasses) const;

    const Vzr_SCalendar& m_roCalendar;
    const Vzr_STeams& m_roTeams;
    CRandomUnique m_oStageRandom;
    CRandomUnique m_oWeatherRandom;
    CRandomUnique m_oTeamRandom;
    CRandomUnique m_oCourseRandom;
    CRandomUnique m_oRoadRandom;
    // The map's layout draws from a generator of its own, so that the stages' profiles, the
    // weather and the roads draw on the map what they draw without it.
    CRandomUnique m_oMapRandom;
    std::vector<SStage> m_vStages;
    std::map<int, std::vector<int>> m_mapRaceTeams;
    std::vector<SCourse> m_vCourses;
    // Whether the stages are laid out on the map; without, their towns are drawn from the
    // country's list (m_vDrawTowns) and the finishing town a one-day race's name gives
    // ("Start–Finish") is kept here, empty for none.
    bool m_bMap = false;
    std::string m_strWantedFinish;
    // The range of the race's last summit finish since its start or its last rest day (empty for
    // none), and the field's reach from it in km: a day's transfer, and the length of each road
    // stage since (a time trial takes it nowhere). The next summit finish of the race is drawn
    // within that reach. Ranges alone (no town) decide it, so that the season drawn without the
    // map draws the same climbs.
    std::string m_strSummitRange;
    double m_dSummitReachKm = 0.0;
    // The passes the race's mountain stages made so far finish on.
    std::set<std::string> m_setSummitsFinished;
};

const Vzr_SPlaces* CRoutes::m_fn_poPlaces(int _iCountry, std::string* _pstrError) const
{
    const auto itPlaces = m_roCalendar.m_mapPlaces.find(_iCountry);
    if (itPlaces == m_roCalendar.m_mapPlaces.end() || itPlaces->second.m_vTowns.size() < 2)
    {
        *_pstrError = "country " + std::to_string(_iCountry) + " has fewer than two towns in places.tsv";
        return nullptr;
    }
    return &itPlaces->second;
}

std::vector<const Vzr_SClimb*> CRoutes::m_fn_vWithinReach(const Vzr_SPlaces& _roPlaces, const std::vector<const Vzr_SClimb*>& _vPasses) const
{
    const auto itFrom = _roPlaces.m_mapRanges.find(m_strSummitRange);
    if (itFrom == _roPlaces.m_mapRanges.end() || _vPasses.empty())
        return _vPasses;
    const auto fnKm = [&](const Vzr_SClimb* _poClimb) { return Vzr_fnRoadKm(itFrom->second, _roPlaces.m_mapRanges.at(_poClimb->m_strRange)); };
    double dNearest = fnKm(_vPasses.front());
    for (const Vzr_SClimb* poClimb : _vPasses)
        dNearest = std::min(dNearest, fnKm(poClimb));
    const double dReach = std::max(dNearest, m_dSummitReachKm);
    std::vector<const Vzr_SClimb*> vKept;
    for (const Vzr_SClimb* poClimb : _vPasses)
        if (fnKm(poClimb) <= dReach)
            vKept.push_back(poClimb);
    return vKept;
}

bool CRoutes::m_fn_bLayOutRace(const Vzr_SRaceOutline& _roRace, const std::vector<std::string>& _vRanges, std::vector<SLeg>* _pvLegs,
                               std::string* _pstrError)
{
    const Vzr_SPlaces* poPlaces = m_fn_poPlaces(_roRace.m_iCountry, _pstrError);
    if (poPlaces == nullptr)
    {
        *_pstrError = "race " + std::to_string(_roRace.m_iKey) + ": " + *_pstrError;
        return false;
    }
    return CLayout(_roRace, *poPlaces, _vRanges, m_oMapRandom).m_fn_bLayOut(_pvLegs, _pstrError);
}

// The top view: a winding line of 4 to 8 points as long as the stage or, for a circuit, a
// loop as long as the lap; its waypoints and roads with their towns.
std::string CRoutes::m_fn_strTop(int _iLength, CRandomUnique& _roRandom, bool _bCircuit, const Vzr_SStageTowns& _roTowns)
{
    const int iNumPoints = std::clamp(4 + _iLength / fnTenths(60), 4, 8);
    // Profile units: 100 a kilometre.
    const double dLength = _iLength * 10.0;
    std::vector<std::pair<double, double>> vPoints;
    if (_bCircuit)
    {
        // A convex loop: no half turn, no point on another.
        const double dRadius = dLength / (2.0 * iNumPoints * std::sin(M_PI / iNumPoints));
        for (int i = 0; i < iNumPoints; ++i)
        {
            const double dAngle = (i + fnDrawFloat(_roRandom, -0.2f, 0.2f)) * 2.0 * M_PI / iNumPoints;
            const double dScale = fnDrawFloat(_roRandom, 0.9f, 1.1f);
            vPoints.emplace_back(dRadius * dScale * std::cos(dAngle), dRadius * dScale * std::sin(dAngle));
        }
        const auto oFirst = vPoints.front();
        for (auto& [dX, dY] : vPoints)
        {
            dX -= oFirst.first;
            dY -= oFirst.second;
        }
    }
    else
    {
        const double dStep = dLength / (iNumPoints - 1);
        // A heading of its own, turns of 10 to 60 degrees either way: on the map too, so that its
        // towns and roads are those of the season drawn without it.
        double dHeading = fnDraw(_roRandom, 0, 359) * M_PI / 180.0;
        double dX = 0.0;
        double dY = 0.0;
        for (int i = 0; i < iNumPoints; ++i)
        {
            vPoints.emplace_back(dX, dY);
            const double dSide = fnDraw(_roRandom, 0, 1) == 0 ? -1.0 : 1.0;
            dHeading += dSide * fnDraw(_roRandom, 10, 60) * M_PI / 180.0;
            dX += dStep * std::cos(dHeading);
            dY += dStep * std::sin(dHeading);
        }
    }
    return Vzr_fnTopAndRoads(vPoints, _bCircuit, _roTowns, m_roCalendar.m_oCityMaps, m_oRoadRandom);
}

bool CRoutes::m_fn_bRoadProfile(const Vzr_SRaceOutline& _roRace, const Vzr_SStageOutline& _roOutline,
                                const Vzr_SPlaces& _roPlaces, const SLeg& _roLeg, SStage* _poStage,
                                std::string* _pstrStart, std::string* _pstrProfile, std::string* _pstrError)
{
    const bool bStageRace = _roRace.m_vStages.size() > 1;
    const bool bMountain = _roOutline.m_eKind == Vzr_eKind_Mountain;
    const bool bHilly = _roOutline.m_eKind == Vzr_eKind_Hilly;
    const bool bCobbled = _roOutline.m_eKind == Vzr_eKind_Cobbled;
    // The climbs the relief asks for: passes of the second category and above in the
    // mountains, short hills on hilly roads, a fourth-category rise at most on flat ones. On the
    // map too: the layout put the stage where the range its climbs are drawn from lies.
    std::vector<const Vzr_SClimb*> vCandidates;
    for (const Vzr_SClimb& roClimb : _roPlaces.m_vClimbs)
    {
        const Vzr_ECategory eCategory = Vzr_fnGetCategory(roClimb.m_iLength, roClimb.m_fGradient);
        const double dGain = roClimb.m_iLength * static_cast<double>(roClimb.m_fGradient);
        if ((bMountain && eCategory <= Vzr_eCategory_2) ||
            (bHilly && eCategory >= Vzr_eCategory_2 && dGain <= 600.0) || (!bMountain && !bHilly && eCategory == Vzr_eCategory_4 && dGain <= 150.0))
            vCandidates.push_back(&roClimb);
    }
    // Without the map the stage has no places: its towns are drawn below.
    const Vzr_SPoint oNowhere;
    const Vzr_SPoint& roStartPoint = m_bMap ? _roPlaces.m_vTownPoints[static_cast<std::size_t>(_roLeg.m_iStart)] : oNowhere;
    // The far end of the way: the finish, or the town a loop turns at.
    const Vzr_SPoint& roFinishPoint = !m_bMap                 ? oNowhere
                                      : _roLeg.m_iVia >= 0    ? _roPlaces.m_vTownPoints[static_cast<std::size_t>(_roLeg.m_iVia)]
                                      : _roLeg.m_iFinish >= 0 ? _roPlaces.m_vTownPoints[static_cast<std::size_t>(_roLeg.m_iFinish)]
                                                              : _roPlaces.m_mapRanges.at(_roLeg.m_strRange);
    if (bMountain)
        vCandidates = m_fn_vWithinReach(_roPlaces, vCandidates);
    if (bMountain && vCandidates.empty())
    {
        *_pstrError = "race " + std::to_string(_roRace.m_iKey) + ": country " + std::to_string(_roRace.m_iCountry) +
                      " has no pass for a mountain stage in places.tsv";
        return false;
    }
    for (int iAttempt = 0; iAttempt < 40; ++iAttempt)
    {
        // The climbs of one range, drawn among the ranges that have some.
        std::vector<const Vzr_SClimb*> vClimbs;
        if (!vCandidates.empty())
        {
            const std::string strRange = vCandidates[static_cast<std::size_t>(fnDraw(m_oStageRandom, 0, static_cast<int>(vCandidates.size()) - 1))]->m_strRange;
            for (const Vzr_SClimb* poClimb : vCandidates)
                if (poClimb->m_strRange == strRange)
                    vClimbs.push_back(poClimb);
        }
        fnShuffle(m_oStageRandom, vClimbs);
        vClimbs.resize(std::min<std::size_t>(vClimbs.size(), static_cast<std::size_t>(bCobbled ? 0 : _roOutline.m_iClimbs)));
        // The hardest climb last: a mountain stage finishes on its top; on the hardest the race
        // has not finished on yet where it climbs one, so that a race whose summit finishes
        // keep to one range does not finish on one pass day after day.
        std::stable_sort(vClimbs.begin(), vClimbs.end(), [](const Vzr_SClimb* a, const Vzr_SClimb* b) {
            return a->m_iLength * a->m_fGradient < b->m_iLength * b->m_fGradient;
        });
        if (bMountain)
        {
            const auto itNew = std::find_if(vClimbs.rbegin(), vClimbs.rend(),
                                            [&](const Vzr_SClimb* _poClimb) { return m_setSummitsFinished.count(_poClimb->m_strName) == 0; });
            if (itNew != vClimbs.rend())
                std::rotate(std::prev(itNew.base()), itNew.base(), vClimbs.end());
        }
        const auto fnFixed = [&] {
            int iFixed = 0;
            for (std::size_t i = 0; i < vClimbs.size(); ++i)
            {
                iFixed += std::max(vClimbs[i]->m_iLength, s_iMinSection);
                if (!(bMountain && i + 1 == vClimbs.size()))
                    iFixed += CProfile::m_fn_iDescentLength(vClimbs[i]->m_iLength * static_cast<double>(vClimbs[i]->m_fGradient));
            }
            return iFixed;
        };
        // Climbs that the stage cannot hold with room to ride between them go, the easiest first.
        while (!vClimbs.empty() && fnFixed() > _roOutline.m_iLength * 7 / 10)
            vClimbs.erase(vClimbs.begin());
        if (bMountain && vClimbs.empty())
        {
            *_pstrError = "race " + std::to_string(_roRace.m_iKey) + ": a mountain stage of " + fnKm(_roOutline.m_iLength) +
                          " km cannot hold a pass of country " + std::to_string(_roRace.m_iCountry);
            return false;
        }
        double dGain = 0.0;
        for (const Vzr_SClimb* poClimb : vClimbs)
            dGain += poClimb->m_iLength * static_cast<double>(poClimb->m_fGradient);
        const int iRolling = _roOutline.m_iLength - fnFixed();
        const int iNumGaps = static_cast<int>(vClimbs.size()) + (bMountain ? 0 : 1);
        const double dTarget = bMountain ? std::max(3200.0, dGain + 600.0) : bHilly ? 2300.0 : 600.0;
        // Half the rolling road rises: the amplitude that brings the total to the target.
        const float fAmplitude = static_cast<float>(std::clamp((dTarget - dGain) / (iRolling * 50.0) * 100.0, 0.3, 4.0));

        const double dStartAltitude = bMountain ? fnDraw(m_oStageRandom, 200, 700) : fnDraw(m_oStageRandom, 10, 250);
        CProfile oProfile(m_oStageRandom, dStartAltitude);
        std::vector<int> vGaps(static_cast<std::size_t>(iNumGaps), 0);
        int iLeft = iRolling;
        for (int i = 0; i < iNumGaps; ++i)
        {
            const int iGap = i + 1 == iNumGaps ? iLeft : std::max(s_iMinSection, iLeft * fnDraw(m_oStageRandom, 70, 130) / (100 * (iNumGaps - i)));
            vGaps[static_cast<std::size_t>(i)] = iGap;
            iLeft -= iGap;
        }
        // Without the map: where the stage before finished, or a town drawn, to a town drawn (or
        // the one the race's name gives). On the map the towns of the leg, the draws made all the same.
        const std::vector<std::string>& vTowns = _roPlaces.m_vDrawTowns;
        std::string strStart = *_pstrStart;
        if (strStart.empty())
            strStart = vTowns[static_cast<std::size_t>(fnDraw(m_oStageRandom, 0, static_cast<int>(vTowns.size()) - 1))];
        std::string strFinish = m_strWantedFinish;
        while (strFinish.empty() || (strFinish == strStart && m_strWantedFinish.empty()))
            strFinish = vTowns[static_cast<std::size_t>(fnDraw(m_oStageRandom, 0, static_cast<int>(vTowns.size()) - 1))];
        const std::string strDrawnFinish = strFinish;
        if (m_bMap)
        {
            strStart = _roPlaces.m_vTowns[static_cast<std::size_t>(_roLeg.m_iStart)];
            strFinish = _roLeg.m_iFinish >= 0 ? _roPlaces.m_vTowns[static_cast<std::size_t>(_roLeg.m_iFinish)] : std::string();
        }

        std::string strFinishType = bStageRace ? (bHilly ? "finish_hillstage" : "finish_flatstage") : "finish_classic";
        std::string strFinishName = strFinish;
        for (std::size_t i = 0; i <= vClimbs.size(); ++i)
        {
            if (i < static_cast<std::size_t>(iNumGaps) && vGaps[i] > 0)
            {
                const std::size_t uiFirst = oProfile.m_fn_uiNumPieces();
                if (bCobbled && i == 0)
                {
                    // Cobbled sectors of 1 to 3 km in the second half of the stage.
                    const int iFlat = vGaps[i] / 2;
                    oProfile.m_fn_vRolling(iFlat, fAmplitude);
                    int iRest = vGaps[i] - iFlat;
                    while (iRest > 0)
                    {
                        const int iRoad = std::min(iRest, fnDraw(m_oStageRandom, 40, 120));
                        oProfile.m_fn_vRolling(iRoad, fAmplitude);
                        iRest -= iRoad;
                        if (iRest < 2 * s_iMinSection + 10)
                        {
                            if (iRest > 0)
                                oProfile.m_fn_vRolling(iRest, fAmplitude);
                            break;
                        }
                        const int iSector = std::min(iRest - 2 * s_iMinSection, fnDraw(m_oStageRandom, 10, 30));
                        oProfile.m_fn_vAdd(iSector, fnDrawFloat(m_oStageRandom, -0.5f, 0.8f), false);
                        oProfile.m_fn_vBefore("<pavement_begin/>", oProfile.m_fn_uiNumPieces() - 1);
                        oProfile.m_fn_vBefore(fnTrigger("pavement", "SecteurPave"), oProfile.m_fn_uiNumPieces() - 1);
                        oProfile.m_fn_vAfterLast("<pavement_end/>");
                        iRest -= iSector;
                    }
                }
                else
                    oProfile.m_fn_vRolling(vGaps[i], fAmplitude);
                if (i == 0)
                {
                    oProfile.m_fn_vBefore(fnPlaceBegin(strStart, 0.0f), uiFirst);
                    oProfile.m_fn_rvPieces()[uiFirst].m_vAfter.insert(oProfile.m_fn_rvPieces()[uiFirst].m_vAfter.begin(), "<place_end/>");
                }
            }
            if (i == vClimbs.size())
                break;
            const Vzr_SClimb& roClimb = *vClimbs[i];
            const Vzr_ECategory eCategory = Vzr_fnGetCategory(roClimb.m_iLength, roClimb.m_fGradient);
            const int iLength = std::max(roClimb.m_iLength, s_iMinSection);
            const std::size_t uiFirst = oProfile.m_fn_uiNumPieces();
            oProfile.m_fn_vClimb(iLength, roClimb.m_fGradient * roClimb.m_iLength / iLength);
            oProfile.m_fn_vBefore(fnTrigger("climb", "PiedCol"), uiFirst);
            oProfile.m_fn_vBefore(fnPlaceBegin(roClimb.m_strName, roClimb.m_fGradient), uiFirst);
            oProfile.m_fn_vAfterLast("<place_end/>");
            if (bMountain && i + 1 == vClimbs.size())
            {
                strFinishType = bStageRace ? fnSummitFinish(eCategory) : "finish_classic";
                strFinishName = roClimb.m_strName;
                _poStage->m_fMountain = eCategory == Vzr_eCategory_HC ? 1.0f : eCategory == Vzr_eCategory_1 ? 0.9f : 0.8f;
            }
            else
            {
                oProfile.m_fn_vAfterLast(fnSprint(fnClimbSprint(eCategory), roClimb.m_strName));
                oProfile.m_fn_vDescent(roClimb.m_iLength * static_cast<double>(roClimb.m_fGradient));
            }
        }
        // Intermediate sprints in the towns along the road, evenly spread: each in the town
        // nearest to its share of the way.
        const int iNumSprints = Vzr_fnGetNumSprints(_roOutline.m_eKind, _roOutline.m_iLength, static_cast<int>(_roRace.m_vStages.size()));
        std::vector<std::pair<int, std::string>> vSprints;
        for (int k = 1; k <= iNumSprints; ++k)
        {
            const std::string& strDrawn = vTowns[static_cast<std::size_t>(fnDraw(m_oStageRandom, 0, static_cast<int>(vTowns.size()) - 1))];
            if (!m_bMap)
            {
                vSprints.emplace_back(_roOutline.m_iLength * k / (iNumSprints + 1), fnSprint("sprint_bonif", strDrawn));
                continue;
            }
            // A loop's way out, then back.
            const double dShare = static_cast<double>(k) / (iNumSprints + 1);
            const int iTown = fnTownAlong(_roPlaces, roStartPoint, roFinishPoint, _roLeg.m_iVia < 0 ? dShare : 1.0 - std::fabs(1.0 - 2.0 * dShare),
                                          _roLeg.m_iStart, _roLeg.m_iFinish);
            const std::string& strTown = _roPlaces.m_vTowns[static_cast<std::size_t>(iTown >= 0 ? iTown : _roLeg.m_iStart)];
            vSprints.emplace_back(_roOutline.m_iLength * k / (iNumSprints + 1), fnSprint("sprint_bonif", strTown));
        }
        oProfile.m_fn_vPlaceAlong(vSprints);
        std::vector<SPiece>& rvPieces = oProfile.m_fn_rvPieces();
        // The finishing town spans the last stretch of road; a summit finish is the climb's.
        if (!bMountain && rvPieces.back().m_bRolling && rvPieces.back().m_vBefore.empty())
        {
            rvPieces.back().m_vBefore.push_back(fnPlaceBegin(strFinish, rvPieces.back().m_fSlope));
            rvPieces.back().m_vAfter.push_back(fnSprint(strFinishType.c_str(), strFinishName));
            rvPieces.back().m_vAfter.push_back("<place_end/>");
        }
        else
            oProfile.m_fn_vAfterLast(fnSprint(strFinishType.c_str(), strFinishName));

        oProfile.m_fn_vMarkFromEnd(s_iTenKilometres, fnTrigger("distance", "DixKm"));
        const double dClimb = oProfile.m_fn_dClimb();
        const bool bFits = bMountain ? dClimb > s_dMountainMinClimb + 100.0
                           : bHilly  ? dClimb > s_dHillyMinClimb + 100.0 && dClimb < s_dHillyMaxClimb - 100.0
                                     : dClimb < s_dFlatMaxClimb - 100.0;
        if (!bFits || oProfile.m_fn_iLength() != _roOutline.m_iLength ||
            oProfile.m_fn_iNumPlaced("sprint_bonif") != iNumSprints)
            continue;
        _poStage->m_bPavement = bCobbled;
        _poStage->m_strName = strStart + " \x96 " +
                              (_roLeg.m_iVia >= 0 ? _roPlaces.m_vTowns[static_cast<std::size_t>(_roLeg.m_iVia)] + " \x96 " : std::string()) +
                              strFinishName;
        _poStage->m_strFinishTown = bMountain ? std::string() : strFinish;
        _poStage->m_strDrawnFinish = bMountain ? std::string() : strDrawnFinish;
        _poStage->m_strClimbRange = vClimbs.empty() ? std::string() : vClimbs.front()->m_strRange;
        if (bMountain)
            m_setSummitsFinished.insert(strFinishName);
        _poStage->m_fUphillSprint = bHilly ? fnDrawFloat(m_oStageRandom, 0.3f, 0.5f) : 0.0f;
        if (bHilly)
            _poStage->m_fMountain = fnDrawFloat(m_oStageRandom, 0.2f, 0.4f);
        // Ten seconds split a bunch sprint on flat roads; elsewhere the field breaks up.
        _poStage->m_fGap = bMountain || bHilly ? 20.0f : 10.0f;
        *_pstrStart = strStart;
        *_pstrProfile = "        <start altitude=\"" + fnOneDecimal(dStartAltitude) + "\"/>\n" + oProfile.m_fn_strXml();
        return true;
    }
    *_pstrError = "race " + std::to_string(_roRace.m_iKey) + ": no profile of " + fnKm(_roOutline.m_iLength) +
                  " km meets the total climb of its relief";
    return false;
}

bool CRoutes::m_fn_bTimeTrialProfile(const Vzr_SRaceOutline& _roRace, const Vzr_SStageOutline& _roOutline,
                                     const Vzr_SPlaces& _roPlaces, const std::string& _strTown, SStage* _poStage, std::string* _pstrProfile,
                                     std::string* _pstrError)
{
    const bool bTeam = _roOutline.m_eKind == Vzr_eKind_TeamTimeTrial;
    const bool bHilly = _roOutline.m_eKind == Vzr_eKind_HillyTimeTrial;
    const bool bMountain = _roOutline.m_eKind == Vzr_eKind_MountainTimeTrial;
    // An uphill time trial ends on a pass of the second category or harder, with two kilometres
    // of road at least before its foot (on the map, the layout starts it below that pass's range).
    const Vzr_SClimb* poSummit = nullptr;
    if (bMountain)
    {
        std::vector<const Vzr_SClimb*> vCandidates;
        for (const Vzr_SClimb& roClimb : _roPlaces.m_vClimbs)
            if (fnCanFinishOn(roClimb, _roOutline))
                vCandidates.push_back(&roClimb);
        vCandidates = m_fn_vWithinReach(_roPlaces, vCandidates);
        if (vCandidates.empty())
        {
            *_pstrError = "race " + std::to_string(_roRace.m_iKey) + ": country " + std::to_string(_roRace.m_iCountry) +
                          " has no pass a mountain time trial of " + fnKm(_roOutline.m_iLength) + " km can climb";
            return false;
        }
        poSummit = vCandidates[static_cast<std::size_t>(fnDraw(m_oStageRandom, 0, static_cast<int>(vCandidates.size()) - 1))];
        _poStage->m_strClimbRange = poSummit->m_strRange;
    }
    const double dStartAltitude = bMountain ? fnDraw(m_oStageRandom, 200, 700) : fnDraw(m_oStageRandom, 10, 250);
    CProfile oProfile(m_oStageRandom, dStartAltitude);
    const int iClimb = poSummit != nullptr ? std::max(poSummit->m_iLength, s_iMinSection) : 0;
    const int iRolling = _roOutline.m_iLength - iClimb;
    // Hills of 2 to 3.5 % on a hilly course, a gently undulating road otherwise.
    oProfile.m_fn_vRolling(iRolling, bHilly ? fnDrawFloat(m_oStageRandom, 2.0f, 3.5f) : fnDrawFloat(m_oStageRandom, 0.3f, 0.9f));
    // The splits lie on the road before the climb.
    const int iNumSplits = Vzr_fnGetNumSprints(_roOutline.m_eKind, _roOutline.m_iLength, 2);
    std::vector<std::pair<int, std::string>> vSplits;
    for (int k = 1; k <= iNumSplits; ++k)
        vSplits.emplace_back(iRolling * k / (iNumSplits + 1), fnSprint("timetrial_split", _strTown));
    oProfile.m_fn_vPlaceAlong(vSplits);
    oProfile.m_fn_vBefore(fnPlaceBegin(_strTown, 0.0f), 0);
    oProfile.m_fn_rvPieces()[0].m_vAfter.insert(oProfile.m_fn_rvPieces()[0].m_vAfter.begin(), "<place_end/>");
    if (poSummit != nullptr)
    {
        const std::size_t uiFirst = oProfile.m_fn_uiNumPieces();
        oProfile.m_fn_vClimb(iClimb, poSummit->m_fGradient * poSummit->m_iLength / iClimb);
        oProfile.m_fn_vBefore(fnPlaceBegin(poSummit->m_strName, poSummit->m_fGradient), uiFirst);
        oProfile.m_fn_vAfterLast("<place_end/>");
        oProfile.m_fn_vAfterLast(fnSprint("finish_itt_mountain", poSummit->m_strName));
        const Vzr_ECategory eCategory = Vzr_fnGetCategory(poSummit->m_iLength, poSummit->m_fGradient);
        _poStage->m_fMountain = eCategory == Vzr_eCategory_HC ? 1.0f : eCategory == Vzr_eCategory_1 ? 0.9f : 0.8f;
    }
    else
        oProfile.m_fn_vAfterLast(fnSprint(bTeam ? "finish_ttt" : "finish_itt", _strTown));
    if (bHilly)
        _poStage->m_fMountain = fnDrawFloat(m_oStageRandom, 0.2f, 0.4f);
    _poStage->m_iType = bTeam ? 3 : 2;
    _poStage->m_iRelief = bMountain ? s_iReliefMountain : bHilly ? s_iReliefHilly : s_iReliefFlat;
    _poStage->m_fGap = bTeam ? 20.0f : 0.0f;
    _poStage->m_strName = poSummit != nullptr ? _strTown + " \x96 " + poSummit->m_strName + ", time trial"
                          : _strTown + (bTeam                                        ? ", team time trial"
                                        : _roOutline.m_eKind == Vzr_eKind_Prologue ? ", prologue"
                                                                                   : ", time trial");
    // A stage after a summit finish starts elsewhere.
    _poStage->m_strFinishTown = poSummit != nullptr ? std::string() : _strTown;
    *_pstrProfile = std::string("        <start altitude=\"") + fnOneDecimal(dStartAltitude) + "\"" +
                    (bTeam ? "" : " itt=\"1\"") + "/>\n" + oProfile.m_fn_strXml();
    return true;
}

void CRoutes::m_fn_vWeather(int _iCountry, SStage* _poStage)
{
    // The southern hemisphere's summer falls in the European winter.
    const bool bSouthernHemisphere = _iCountry == 20;
    int iTemperature = bSouthernHemisphere ? 27 - (_poStage->m_iMonth - 1) * 2 : s_aiMonthTemperature[_poStage->m_iMonth - 1];
    static const std::set<int> s_oSouth = {1, 2, 12, 6, 29};
    static const std::set<int> s_oNorth = {4, 5, 7, 8, 10, 13, 30, 38};
    if (s_oSouth.count(_iCountry) != 0)
        iTemperature += 3;
    else if (s_oNorth.count(_iCountry) != 0)
        iTemperature -= 2;
    if (_poStage->m_iRelief == s_iReliefMountain)
        iTemperature -= 4;
    _poStage->m_iTemperature = iTemperature;
    _poStage->m_iTemperatureOffset = fnDraw(m_oWeatherRandom, 3, 6);
    // The weather value: the higher, the wetter (the day's draw adds 30 either way; 50 and more
    // is rain). Summers are dry, winter and spring wetter; the northern countries and the
    // mountains a little wetter than the rest.
    const int iSeasonMonth = bSouthernHemisphere ? (_poStage->m_iMonth + 5) % 12 + 1 : _poStage->m_iMonth;
    int iWetness = s_aiMonthWetness[iSeasonMonth - 1];
    if (s_oNorth.count(_iCountry) != 0)
        iWetness += 5;
    if (_poStage->m_iRelief == s_iReliefMountain)
        iWetness += 5;
    const int iValue = std::clamp(iWetness + fnDraw(m_oWeatherRandom, -15, 15), 0, 100);
    _poStage->m_fWeatherValue = static_cast<float>(iValue);
    // Until the day's draw, the weather the value stands for.
    _poStage->m_iWeather = std::clamp(1 + iValue / 25, 1, 4);
    _poStage->m_fWind = static_cast<float>(fnDraw(m_oWeatherRandom, 0, 40));
    _poStage->m_fWindDirection = static_cast<float>(fnDraw(m_oWeatherRandom, 0, 359));
}

bool CRoutes::m_fn_bMakeStage(const Vzr_SRaceOutline& _roRace, const Vzr_SStageOutline& _roOutline, SStage* _poStage,
                              const SLeg& _roLeg, const std::string& _strStart, std::string* _pstrError)
{
    const Vzr_SPlaces* poPlaces = m_fn_poPlaces(_roRace.m_iCountry, _pstrError);
    if (poPlaces == nullptr)
    {
        *_pstrError = "race " + std::to_string(_roRace.m_iKey) + ": " + *_pstrError;
        return false;
    }
    _poStage->m_iRace = _roRace.m_iKey;
    _poStage->m_iDay = _roOutline.m_iDay;
    _poStage->m_iMonth = _roOutline.m_iMonth;
    _poStage->m_iLength = _roOutline.m_iLength;
    std::string strProfile;
    // Without the map the stage starts where the stage before finished (_strStart), where the
    // name of a one-day race says, or in a town drawn; on the map it starts where its leg does,
    // and makes the draws of the season drawn without the map all the same, so that each
    // generator draws what it draws there.
    std::string strStart = _strStart;
    m_strWantedFinish.clear();
    if (_roRace.m_vStages.size() == 1)
    {
        // A one-day race named after its towns ("Start–Finish", "Start–Via–Finish") rides
        // between them when the country's list holds them.
        const std::string& strName = _roRace.m_strName;
        const std::size_t uiFirst = strName.find('\x96');
        const std::size_t uiLast = strName.rfind('\x96');
        const auto fnIsTown = [&](const std::string& _strTown) {
            return std::find(poPlaces->m_vDrawTowns.begin(), poPlaces->m_vDrawTowns.end(), _strTown) != poPlaces->m_vDrawTowns.end();
        };
        if (uiFirst != std::string::npos && fnIsTown(strName.substr(0, uiFirst)))
            strStart = strName.substr(0, uiFirst);
        if (uiLast != std::string::npos && fnIsTown(strName.substr(uiLast + 1)))
            m_strWantedFinish = strName.substr(uiLast + 1);
    }
    switch (_roOutline.m_eKind)
    {
    case Vzr_eKind_Prologue:
    case Vzr_eKind_TimeTrial:
    case Vzr_eKind_HillyTimeTrial:
    case Vzr_eKind_MountainTimeTrial:
    case Vzr_eKind_TeamTimeTrial:
    {
        const std::vector<std::string>& vTowns = poPlaces->m_vDrawTowns;
        if (strStart.empty())
            strStart = vTowns[static_cast<std::size_t>(fnDraw(m_oStageRandom, 0, static_cast<int>(vTowns.size()) - 1))];
        _poStage->m_strDrawnFinish = strStart;
        if (m_bMap)
            strStart = poPlaces->m_vTowns[static_cast<std::size_t>(_roLeg.m_iStart)];
        if (!m_fn_bTimeTrialProfile(_roRace, _roOutline, *poPlaces, strStart, _poStage, &strProfile, _pstrError))
            return false;
        if (_poStage->m_strFinishTown.empty())
            _poStage->m_strDrawnFinish.clear();
        break;
    }
    default:
        _poStage->m_iType = 1;
        _poStage->m_iRelief = _roOutline.m_eKind == Vzr_eKind_Mountain ? s_iReliefMountain
                              : _roOutline.m_eKind == Vzr_eKind_Hilly  ? s_iReliefHilly
                                                                       : s_iReliefFlat;
        if (!m_fn_bRoadProfile(_roRace, _roOutline, *poPlaces, _roLeg, _poStage, &strStart, &strProfile, _pstrError))
            return false;
        // Feeding zones: two on shorter stages, up to four on the longest.
        _poStage->m_iSupplies = _roOutline.m_iLength < fnTenths(180) ? 2 : _roOutline.m_iLength < fnTenths(230) ? 3 : 4;
        break;
    }
    m_fn_vWeather(_roRace.m_iCountry, _poStage);
    const bool bMountain = _roOutline.m_eKind == Vzr_eKind_Mountain || _roOutline.m_eKind == Vzr_eKind_MountainTimeTrial;
    // A stage that does not start where the one before finished says where the field comes from.
    const std::string strTransfer = _roLeg.m_strTransferFrom.empty() ? std::string()
                                    : "    <transfer from=\"" + fnXmlText(_roLeg.m_strTransferFrom) + "\" km=\"" +
                                          std::to_string(_roLeg.m_iTransferKm) + "\"/>\n";
    _poStage->m_strXml = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<stage>\n    <version name=\"3\"/>\n" + strTransfer +
                         "    <profile>\n" + strProfile + "    </profile>\n" + m_fn_strTop(_roOutline.m_iLength, m_oStageRandom, false,
                                    {strStart, _poStage->m_strFinishTown, _roOutline.m_eKind == Vzr_eKind_Cobbled, _roOutline.m_iFinishMonument,
                                     _roOutline.m_iStartMonument}) +
                         m_fn_strOther(_roRace.m_iCountry, bMountain) + "</stage>\n";
    return true;
}

bool CRoutes::m_fn_bMakeCourse(const Vzr_SCourseOutline& _roOutline, SCourse* _poCourse, std::string* _pstrError)
{
    const Vzr_SPlaces* poPlaces = m_fn_poPlaces(_roOutline.m_iCountry, _pstrError);
    if (poPlaces == nullptr)
    {
        *_pstrError = "course " + std::to_string(_roOutline.m_iKey) + ": " + *_pstrError;
        return false;
    }
    _poCourse->m_poOutline = &_roOutline;
    std::vector<const Vzr_SClimb*> vClimbs;
    double dGain = 0.0;
    int iFixed = 0;
    for (const std::string& strName : _roOutline.m_vClimbs)
    {
        const auto itClimb = std::find_if(poPlaces->m_vClimbs.begin(), poPlaces->m_vClimbs.end(),
                                          [&](const Vzr_SClimb& _roClimb) { return _roClimb.m_strName == strName; });
        if (itClimb == poPlaces->m_vClimbs.end())
        {
            *_pstrError = "course " + std::to_string(_roOutline.m_iKey) + ": no climb \"" + strName + "\" in its country";
            return false;
        }
        vClimbs.push_back(&*itClimb);
        dGain += itClimb->m_iLength * static_cast<double>(itClimb->m_fGradient);
        iFixed += std::max(itClimb->m_iLength, s_iMinSection) + CProfile::m_fn_iDescentLength(itClimb->m_iLength * static_cast<double>(itClimb->m_fGradient));
    }
    if (iFixed > _roOutline.m_iLap * 7 / 10)
    {
        *_pstrError = "course " + std::to_string(_roOutline.m_iKey) + ": its climbs do not fit in a lap";
        return false;
    }
    const int iLaps = _roOutline.m_iLaps;
    const bool bHilly = !vClimbs.empty();
    const std::string& strCity = _roOutline.m_strName;
    // The road race: the total climb of all laps meets the course's relief.
    SStage& roRoad = _poCourse->m_oRoad;
    for (int iAttempt = 0;; ++iAttempt)
    {
        if (iAttempt == 40)
        {
            *_pstrError = "course " + std::to_string(_roOutline.m_iKey) + ": no lap meets the total climb of its relief";
            return false;
        }
        const double dTarget = (bHilly ? 2300.0 : 600.0) / iLaps;
        const int iRolling = _roOutline.m_iLap - iFixed;
        const float fAmplitude = static_cast<float>(std::clamp((dTarget - dGain) / (iRolling * 50.0) * 100.0, 0.2, 4.0));
        const double dStartAltitude = fnDraw(m_oCourseRandom, 50, 400);
        CProfile oProfile(m_oCourseRandom, dStartAltitude);
        oProfile.m_fn_vRolling(iRolling / 2, fAmplitude);
        oProfile.m_fn_vBefore(fnPlaceBegin(strCity, 0.0f), 0);
        oProfile.m_fn_rvPieces()[0].m_vAfter.insert(oProfile.m_fn_rvPieces()[0].m_vAfter.begin(), "<place_end/>");
        for (const Vzr_SClimb* poClimb : vClimbs)
        {
            const std::size_t uiFirst = oProfile.m_fn_uiNumPieces();
            const int iLength = std::max(poClimb->m_iLength, s_iMinSection);
            oProfile.m_fn_vClimb(iLength, poClimb->m_fGradient * poClimb->m_iLength / iLength);
            oProfile.m_fn_vBefore(fnTrigger("climb", "PiedCol"), uiFirst);
            oProfile.m_fn_vBefore(fnPlaceBegin(poClimb->m_strName, poClimb->m_fGradient), uiFirst);
            oProfile.m_fn_vAfterLast("<place_end/>");
            oProfile.m_fn_vAfterLast(fnSprint(fnClimbSprint(Vzr_fnGetCategory(poClimb->m_iLength, poClimb->m_fGradient)), poClimb->m_strName));
            oProfile.m_fn_vDescent(poClimb->m_iLength * static_cast<double>(poClimb->m_fGradient));
        }
        oProfile.m_fn_vRolling(_roOutline.m_iLap - oProfile.m_fn_iLength(), fAmplitude);
        oProfile.m_fn_vAfterLast(fnSprint("finish_classic", strCity));
        // The file holds one lap, and the race keeps a commentary trigger where the file puts
        // it, in the first lap (only sprints, cobbles and camera marks are repeated per lap):
        // ten kilometres from the end of that lap is ten from the finish on a race of one lap
        // only. The climbs' feet are said on the first pass.
        if (iLaps == 1)
            oProfile.m_fn_vMarkFromEnd(s_iTenKilometres, fnTrigger("distance", "DixKm"));
        const double dClimb = oProfile.m_fn_dClimb() * iLaps;
        if (oProfile.m_fn_iLength() != _roOutline.m_iLap ||
            (bHilly ? dClimb <= s_dHillyMinClimb + 100.0 || dClimb >= s_dHillyMaxClimb - 100.0 : dClimb >= s_dFlatMaxClimb - 100.0))
            continue;
        roRoad.m_strXml = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<stage>\n    <version name=\"3\"/>\n    <profile>\n"
                          "        <circuit loop=\"" + std::to_string(iLaps) + "\"/>\n        <start altitude=\"" +
                          fnOneDecimal(dStartAltitude) + "\"/>\n" + oProfile.m_fn_strXml() + "    </profile>\n" +
                          m_fn_strTop(_roOutline.m_iLap, m_oCourseRandom, true, {strCity, strCity, false}) + m_fn_strOther(_roOutline.m_iCountry, false) +
                          "</stage>\n";
        break;
    }
    roRoad.m_strName = strCity + ", road race";
    roRoad.m_strFile = "top_worlds_" + std::to_string(_roOutline.m_iKey) + "_road.xml";
    roRoad.m_iLength = _roOutline.m_iLap * iLaps;
    roRoad.m_iType = 1;
    roRoad.m_iRelief = bHilly ? s_iReliefHilly : s_iReliefFlat;
    roRoad.m_fGap = bHilly ? 20.0f : 10.0f;
    roRoad.m_iSupplies = 4;
    roRoad.m_fMountain = bHilly ? 0.3f : 0.0f;
    roRoad.m_fUphillSprint = bHilly ? 0.3f : 0.0f;
    roRoad.m_fWindDirection = static_cast<float>(fnDraw(m_oCourseRandom, 0, 359));

    SStage& roTimeTrial = _poCourse->m_oTimeTrial;
    Vzr_SStageOutline oTimeTrial;
    oTimeTrial.m_eKind = Vzr_eKind_TimeTrial;
    oTimeTrial.m_iLength = _roOutline.m_iTimeTrial;
    std::string strProfile;
    Vzr_SRaceOutline oRace;
    oRace.m_iCountry = _roOutline.m_iCountry;
    if (!m_fn_bTimeTrialProfile(oRace, oTimeTrial, *poPlaces, strCity, &roTimeTrial, &strProfile, _pstrError))
        return false;
    roTimeTrial.m_strXml = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<stage>\n    <version name=\"3\"/>\n    <profile>\n" +
                           strProfile + "    </profile>\n" + m_fn_strTop(oTimeTrial.m_iLength, m_oCourseRandom, false, {strCity, strCity, false}) +
                           m_fn_strOther(_roOutline.m_iCountry, false) + "</stage>\n";
    roTimeTrial.m_strName = strCity + ", time trial";
    roTimeTrial.m_strFile = "top_worlds_" + std::to_string(_roOutline.m_iKey) + "_itt.xml";
    roTimeTrial.m_iLength = oTimeTrial.m_iLength;
    roTimeTrial.m_iType = 2;
    roTimeTrial.m_iRelief = s_iReliefFlat;
    return true;
}

std::vector<int> CRoutes::m_fn_vDrawTeams(const Vzr_SRaceOutline& _roRace)
{
    std::vector<int> vTeams;
    if (_roRace.m_eInvitation == Vzr_eInvitation_Closed)
    {
        // Every first-division team, and second-division teams up to 22.
        vTeams = m_roTeams.m_vFirstDivision;
        std::vector<int> vOthers = m_roTeams.m_vSecondDivision;
        fnShuffle(m_oTeamRandom, vOthers);
        for (int iTeam : vOthers)
            if (vTeams.size() < 22)
                vTeams.push_back(iTeam);
    }
    else if (_roRace.m_eInvitation == Vzr_eInvitation_Open)
    {
        // As the pre-process fills an empty list: 12 to 19 teams of both divisions.
        vTeams = m_roTeams.m_vFirstDivision;
        vTeams.insert(vTeams.end(), m_roTeams.m_vSecondDivision.begin(), m_roTeams.m_vSecondDivision.end());
        fnShuffle(m_oTeamRandom, vTeams);
        vTeams.resize(std::min<std::size_t>(vTeams.size(), static_cast<std::size_t>(fnDraw(m_oTeamRandom, 12, 19))));
    }
    std::sort(vTeams.begin(), vTeams.end());
    return vTeams;
}

// The stages of a race, each starting, in the season drawn without the map, where the one
// before finished; on the map, where its leg does.
bool CRoutes::m_fn_bMakeRace(const Vzr_SRaceOutline& _roRace, const std::vector<SLeg>& _vLegs, std::vector<SStage>* _pvStages,
                             std::string* _pstrError)
{
    std::string strStart;
    m_strSummitRange.clear();
    m_setSummitsFinished.clear();
    for (std::size_t i = 0; i < _roRace.m_vStages.size(); ++i)
    {
        const Vzr_SStageOutline& roOutline = _roRace.m_vStages[i];
        // A rest day (a transfer day) takes the field anywhere.
        const int iDays = i == 0 ? 0
                                 : fnDayOfYear(roOutline.m_iDay, roOutline.m_iMonth) -
                                       fnDayOfYear(_roRace.m_vStages[i - 1].m_iDay, _roRace.m_vStages[i - 1].m_iMonth);
        if (iDays > 1)
            m_strSummitRange.clear();
        SStage oStage;
        oStage.m_iNumber = static_cast<int>(i) + 1;
        if (!m_fn_bMakeStage(_roRace, roOutline, &oStage, _vLegs[i], strStart, _pstrError))
            return false;
        if (oStage.m_strFinishTown.empty() && !oStage.m_strClimbRange.empty())
        {
            m_strSummitRange = oStage.m_strClimbRange;
            m_dSummitReachKm = VZR_MAX_DAY_TRANSFER_KM;
        }
        else if (fnShape(roOutline.m_eKind) == eShape_Road)
            m_dSummitReachKm += roOutline.m_iLength / 10.0;
        strStart = oStage.m_strDrawnFinish;
        _pvStages->push_back(std::move(oStage));
    }
    return true;
}

// The ranges the race's stages climb, as the season drawn without the map draws them: its
// stages made on copies of the generators, which are left as they were.
bool CRoutes::m_fn_bDrawnRanges(const Vzr_SRaceOutline& _roRace, std::vector<std::string>* _pvRanges, std::string* _pstrError)
{
    const CRandomUnique oStageRandom = m_oStageRandom;
    const CRandomUnique oWeatherRandom = m_oWeatherRandom;
    const CRandomUnique oRoadRandom = m_oRoadRandom;
    m_bMap = false;
    std::vector<SStage> vStages;
    const bool bMade = m_fn_bMakeRace(_roRace, std::vector<SLeg>(_roRace.m_vStages.size()), &vStages, _pstrError);
    m_bMap = true;
    m_oStageRandom = oStageRandom;
    m_oWeatherRandom = oWeatherRandom;
    m_oRoadRandom = oRoadRandom;
    for (const SStage& roStage : vStages)
        _pvRanges->push_back(roStage.m_strClimbRange);
    return bMade;
}

bool CRoutes::m_fn_bMake(std::string* _pstrError)
{
    for (const Vzr_SCourseOutline& roCourse : m_roCalendar.m_vCourses)
    {
        SCourse oCourse;
        if (!m_fn_bMakeCourse(roCourse, &oCourse, _pstrError))
            return false;
        m_vCourses.push_back(std::move(oCourse));
    }
    const auto itVarese = std::find_if(m_vCourses.begin(), m_vCourses.end(),
                                       [](const SCourse& _roCourse) { return _roCourse.m_poOutline->m_strName == "Varese"; });
    if (itVarese == m_vCourses.end())
    {
        *_pstrError = "courses.tsv: no course named \"Varese\", the course of the first season";
        return false;
    }

    // Stage keys: the races that name their first key keep it, the others take the free keys
    // from 1 in file order.
    std::set<int> oUsed;
    for (const Vzr_SRaceOutline& roRace : m_roCalendar.m_vRaces)
    {
        for (std::size_t i = 0; roRace.m_iFirstStage > 0 && i < roRace.m_vStages.size(); ++i)
        {
            if (!oUsed.insert(roRace.m_iFirstStage + static_cast<int>(i)).second)
            {
                *_pstrError = "race " + std::to_string(roRace.m_iKey) + ": stage key " +
                              std::to_string(roRace.m_iFirstStage + static_cast<int>(i)) + " is another race's";
                return false;
            }
        }
    }
    int iNextKey = 1;
    for (const Vzr_SRaceOutline& roRace : m_roCalendar.m_vRaces)
    {
        // On the map the race is laid out on the ranges its drawn stages climb.
        std::vector<SLeg> vLegs(roRace.m_vStages.size());
        std::vector<std::string> vRanges;
        if (m_bMap && (!m_fn_bDrawnRanges(roRace, &vRanges, _pstrError) || !m_fn_bLayOutRace(roRace, vRanges, &vLegs, _pstrError)))
            return false;
        std::vector<SStage> vStages;
        if (!m_fn_bMakeRace(roRace, vLegs, &vStages, _pstrError))
            return false;
        for (std::size_t i = 0; i < roRace.m_vStages.size(); ++i)
        {
            const Vzr_SStageOutline& roOutline = roRace.m_vStages[i];
            SStage& oStage = vStages[i];
            // Same generators, same draws: the stage climbs what the layout was made for.
            if (m_bMap && oStage.m_strClimbRange != vRanges[i])
            {
                *_pstrError = "race " + std::to_string(roRace.m_iKey) + ", stage " + std::to_string(i + 1) + ": its climbs on the map (" +
                              fnShown(oStage.m_strClimbRange) + ") are not those it was laid out for (" + fnShown(vRanges[i]) + ")";
                return false;
            }
            if (roRace.m_iFirstStage > 0)
                oStage.m_iKey = roRace.m_iFirstStage + static_cast<int>(i);
            else
            {
                while (oUsed.count(iNextKey) != 0)
                    ++iNextKey;
                oStage.m_iKey = iNextKey++;
            }
            oStage.m_strFile = !roOutline.m_strFile.empty()
                                   ? roOutline.m_strFile
                                   : "top_race" + std::to_string(roRace.m_iKey) + "_stage_" + std::to_string(oStage.m_iNumber) + ".xml";
            // The world championships ride the first season's course.
            const SStage* poCourseStage = roRace.m_iClass == 12 ? &itVarese->m_oRoad : roRace.m_iClass == 13 ? &itVarese->m_oTimeTrial : nullptr;
            if (poCourseStage != nullptr && i == 0)
            {
                oStage.m_strName = poCourseStage->m_strName;
                oStage.m_strFile = poCourseStage->m_strFile;
                oStage.m_iLength = poCourseStage->m_iLength;
                oStage.m_iRelief = poCourseStage->m_iRelief;
                oStage.m_fGap = poCourseStage->m_fGap;
                oStage.m_iSupplies = poCourseStage->m_iSupplies;
                oStage.m_fMountain = poCourseStage->m_fMountain;
                oStage.m_fUphillSprint = poCourseStage->m_fUphillSprint;
                oStage.m_bPavement = false;
                oStage.m_strXml.clear();
            }
            m_vStages.push_back(std::move(oStage));
        }
        m_mapRaceTeams[roRace.m_iKey] = m_fn_vDrawTeams(roRace);
    }
    std::set<std::string> oFiles;
    for (const SStage& roStage : m_vStages)
    {
        if (!roStage.m_strXml.empty() && !oFiles.insert(roStage.m_strFile).second)
        {
            *_pstrError = "the stage file " + roStage.m_strFile + " is named twice";
            return false;
        }
    }
    return true;
}

// The cells of one row by column id; the columns left out take their empty value.
using CRowCells = std::map<int, std::string>;

std::string fnEmptyCell(EDATATYPE _eType)
{
    if (_eType == EDATATYPE_String)
        return "";
    return _eType == EDATATYPE_ListFloat || _eType == EDATATYPE_ListInt ? "()" : "0";
}

// A table file in vzdb's text form, its columns those of the schema.
std::string fnTableText(const char* _szTable, const std::vector<CRowCells>& _vRows)
{
    const GD_STableInfo* poTable = GD_Registry::FindTable(_szTable);
    std::string strText;
    for (int c = 0; c < poTable->m_iNumColumns; ++c)
        strText += (c > 0 ? "\t" : "") + std::to_string(poTable->m_poColumns[c].m_iId) + ":" + Vzdb_fnTypeName(poTable->m_poColumns[c].m_eType);
    strText += "\n";
    for (int c = 0; c < poTable->m_iNumColumns; ++c)
        strText += std::string(c > 0 ? "\t_" : "_") + poTable->m_poColumns[c].m_szName;
    strText += "\n";
    for (const CRowCells& roRow : _vRows)
    {
        for (int c = 0; c < poTable->m_iNumColumns; ++c)
        {
            const auto itCell = roRow.find(poTable->m_poColumns[c].m_iId);
            strText += (c > 0 ? "\t" : "") + (itCell != roRow.end() ? itCell->second : fnEmptyCell(poTable->m_poColumns[c].m_eType));
        }
        strText += "\n";
    }
    return strText;
}

std::string fnList(const std::vector<int>& _vValues)
{
    std::string strText = "(";
    for (std::size_t i = 0; i < _vValues.size(); ++i)
        strText += (i > 0 ? "," : "") + std::to_string(_vValues[i]);
    return strText + ")";
}

// Noon of the day, in seconds since 1970 UTC.
int fnNoon(int _iDay, int _iMonth)
{
    std::tm oTime{};
    oTime.tm_year = 2007 - 1900;
    oTime.tm_mon = _iMonth - 1;
    oTime.tm_mday = _iDay;
    oTime.tm_hour = 12;
    return static_cast<int>(timegm(&oTime));
}

bool CRoutes::m_fn_bWrite(const std::string& _strFolder, std::string* _pstrError) const
{
    std::vector<CRowCells> vStageRows;
    std::map<int, std::vector<const SStage*>> mapRaceStages;
    for (const SStage& roStage : m_vStages)
    {
        mapRaceStages[roStage.m_iRace].push_back(&roStage);
        vStageRows.push_back({{0, std::to_string(roStage.m_iKey)},
                              {1, std::to_string(roStage.m_iRace)},
                              {2, std::to_string(roStage.m_iDay)},
                              {3, std::to_string(roStage.m_iMonth)},
                              {4, std::to_string(fnNoon(roStage.m_iDay, roStage.m_iMonth))},
                              {5, Vzdb_fnEscapeText(roStage.m_strName)},
                              {6, std::to_string(roStage.m_iType)},
                              {7, std::to_string(roStage.m_iRelief)},
                              {8, fnFloat(roStage.m_fWeatherValue)},
                              {9, fnFloat(roStage.m_fWind)},
                              {10, fnFloat(roStage.m_fWindDirection)},
                              {11, std::to_string(roStage.m_iNumber)},
                              {12, fnFloat(static_cast<float>(roStage.m_iLength) / 10.0f)},
                              {14, std::to_string(roStage.m_iSupplies)},
                              {15, fnFloat(roStage.m_fGap)},
                              {16, "1"},
                              {20, std::to_string(roStage.m_iWeather)},
                              {21, std::to_string(roStage.m_iTemperature)},
                              {22, std::to_string(roStage.m_iTemperatureOffset)},
                              {23, fnFloat(roStage.m_fMountain)},
                              {24, fnFloat(roStage.m_fUphillSprint)},
                              {25, roStage.m_bPavement ? "1" : "0"},
                              {30, Vzdb_fnEscapeText(roStage.m_strFile)}});
        // A stage of its own file has its ladder file (a course's stage rides the course's).
        if (!roStage.m_strXml.empty())
            vStageRows.back()[31] = Vzdb_fnEscapeText(Vzr_fnLadderFileName(roStage.m_strFile));
    }
    std::vector<CRowCells> vRaceRows;
    for (const Vzr_SRaceOutline& roRace : m_roCalendar.m_vRaces)
    {
        const std::vector<const SStage*>& vStages = mapRaceStages.at(roRace.m_iKey);
        int aiRelief[5] = {};
        for (const SStage* poStage : vStages)
            ++aiRelief[poStage->m_iRelief];
        vRaceRows.push_back({{0, std::to_string(roRace.m_iKey)},
                             {1, Vzdb_fnEscapeText(roRace.m_strName)},
                             {2, Vzdb_fnEscapeText(roRace.m_strName)},
                             {3, std::to_string(roRace.m_iCountry)},
                             {4, std::to_string(roRace.m_iClass)},
                             {5, "1"},
                             {12, std::to_string(vStages.front()->m_iKey)},
                             {13, std::to_string(vStages.back()->m_iKey)},
                             {20, std::to_string(vStages.size())},
                             {21, std::to_string(aiRelief[s_iReliefFlat])},
                             {22, std::to_string(aiRelief[s_iReliefHilly])},
                             {23, std::to_string(aiRelief[s_iReliefMountain])},
                             {25, "6"},
                             {26, std::to_string(roRace.m_iRiders)},
                             {28, fnList(m_mapRaceTeams.at(roRace.m_iKey))},
                             {30, vStages.size() > 1 && s_oOwnJerseyClasses.count(roRace.m_iClass) != 0
                                      ? fnTexturePrefix(roRace.m_strName)
                                      : std::string()},
                             {32, Vzdb_fnEscapeText(roRace.m_strRules)},
                             {37, roRace.m_eInvitation == Vzr_eInvitation_Open ? "0.5" : roRace.m_eInvitation == Vzr_eInvitation_Closed ? "1" : "0"},
                             {39, std::to_string(roRace.m_iTourType)}});
    }
    // Every race keeps a roll of honour: the grand tours first (category 1), then the
    // classes the press follows most and the world championships (2), then the rest (3).
    std::vector<CRowCells> vPalmaresRows;
    for (const Vzr_SRaceOutline& roRace : m_roCalendar.m_vRaces)
    {
        static const std::set<int> s_oGrandTours = {20, 21};
        static const std::set<int> s_oMajor = {12, 13, 22, 23};
        const int iCategory = s_oGrandTours.count(roRace.m_iClass) != 0 ? 1 : s_oMajor.count(roRace.m_iClass) != 0 ? 2 : 3;
        vPalmaresRows.push_back({{0, std::to_string(vPalmaresRows.size() + 1)},
                                 {1, std::to_string(iCategory)},
                                 {2, std::to_string(roRace.m_iKey)}});
    }
    std::vector<CRowCells> vCourseRows;
    for (const SCourse& roCourse : m_vCourses)
    {
        const SStage& roRoad = roCourse.m_oRoad;
        const SStage& roTimeTrial = roCourse.m_oTimeTrial;
        vCourseRows.push_back({{0, std::to_string(roCourse.m_poOutline->m_iKey)},
                               {1, Vzdb_fnEscapeText(roCourse.m_poOutline->m_strName)},
                               {2, std::to_string(roCourse.m_poOutline->m_iCountry)},
                               {3, "0"},
                               {4, Vzdb_fnEscapeText(roRoad.m_strName)},
                               {5, roRoad.m_strFile},
                               {6, fnFloat(static_cast<float>(roRoad.m_iLength) / 10.0f)},
                               {7, std::to_string(roRoad.m_iRelief)},
                               {8, fnFloat(roRoad.m_fGap)},
                               {9, std::to_string(roRoad.m_iSupplies)},
                               {10, fnFloat(roRoad.m_fMountain)},
                               {11, fnFloat(roRoad.m_fUphillSprint)},
                               {13, fnFloat(roRoad.m_fWindDirection)},
                               {14, Vzdb_fnEscapeText(roTimeTrial.m_strName)},
                               {15, roTimeTrial.m_strFile},
                               {16, fnFloat(static_cast<float>(roTimeTrial.m_iLength) / 10.0f)},
                               {17, std::to_string(roTimeTrial.m_iRelief)},
                               {18, "0"},
                               {19, "0"}});
    }

    // Everything is made before the first file is written.
    std::map<std::filesystem::path, std::string> mapFiles;
    const std::filesystem::path oFolder(_strFolder);
    mapFiles[oFolder / VZDB_TABLE_LIST] = "# The season's races, stages, world-championship courses and rolls of honour (vzroute).\n"
                                          "75\tSTA_palmares_race\n166\tSTA_race\n187\tSTA_stage\n216\tSTA_worldch_parcours\n";
    mapFiles[oFolder / "STA_palmares_race.txt"] = fnTableText("STA_palmares_race", vPalmaresRows);
    mapFiles[oFolder / "STA_race.txt"] = fnTableText("STA_race", vRaceRows);
    mapFiles[oFolder / "STA_stage.txt"] = fnTableText("STA_stage", vStageRows);
    mapFiles[oFolder / "STA_worldch_parcours.txt"] = fnTableText("STA_worldch_parcours", vCourseRows);
    for (const SStage& roStage : m_vStages)
        if (!roStage.m_strXml.empty())
        {
            mapFiles[oFolder / "TQ_Stages" / roStage.m_strFile] = roStage.m_strXml;
            mapFiles[oFolder / "TQ_Stages" / Vzr_fnLadderFileName(roStage.m_strFile)] = Vzr_fnLadderDescription(roStage.m_strXml);
        }
    for (const SCourse& roCourse : m_vCourses)
    {
        mapFiles[oFolder / "TQ_Stages" / roCourse.m_oRoad.m_strFile] = roCourse.m_oRoad.m_strXml;
        mapFiles[oFolder / "TQ_Stages" / roCourse.m_oTimeTrial.m_strFile] = roCourse.m_oTimeTrial.m_strXml;
    }
    std::error_code oError;
    std::filesystem::create_directories(oFolder / "TQ_Stages", oError);
    if (oError)
    {
        *_pstrError = "cannot make the folder " + (oFolder / "TQ_Stages").string() + ": " + oError.message();
        return false;
    }
    for (const auto& [oPath, strText] : mapFiles)
    {
        std::ofstream oFile(oPath, std::ios::binary | std::ios::trunc);
        oFile << strText;
        if (!oFile.flush())
        {
            *_pstrError = "cannot write " + oPath.string();
            return false;
        }
    }
    return true;
}

} // namespace

bool Vzr_fnReadWorldTeams(const std::string& _strWorldFolder, Vzr_STeams* _poTeams, std::string* _pstrError)
{
    const std::string strPath = _strWorldFolder + "/DYN_team.txt";
    std::ifstream oFile(strPath, std::ios::binary);
    std::string strTypes;
    std::string strNames;
    if (!oFile || !std::getline(oFile, strTypes) || !std::getline(oFile, strNames))
    {
        *_pstrError = strPath + ": cannot be read";
        return false;
    }
    const auto fnFields = [](const std::string& _strLine) {
        std::vector<std::string> vFields;
        std::string strField;
        std::istringstream oStream(_strLine);
        while (std::getline(oStream, strField, '\t'))
            vFields.push_back(strField);
        return vFields;
    };
    const std::vector<std::string> vNames = fnFields(strNames);
    const auto fnColumn = [&](const char* _szName) {
        return static_cast<std::size_t>(std::find(vNames.begin(), vNames.end(), _szName) - vNames.begin());
    };
    const std::size_t uiKey = fnColumn("_IDteam");
    const std::size_t uiDivision = fnColumn("_fkIDdivision");
    const std::size_t uiState = fnColumn("_fkIDteam_state");
    const std::size_t uiNational = fnColumn("_gene_b_national");
    if (std::max({uiKey, uiDivision, uiState, uiNational}) >= vNames.size())
    {
        *_pstrError = strPath + ": the team key, division, state or national flag column is missing";
        return false;
    }
    *_poTeams = Vzr_STeams();
    std::string strLine;
    while (std::getline(oFile, strLine))
    {
        const std::vector<std::string> vCells = fnFields(strLine);
        if (vCells.size() != vNames.size())
            continue;
        const int iKey = std::atoi(vCells[uiKey].c_str());
        // The pseudo teams of teamless and young riders ride no race.
        if (iKey == 61 || iKey == 62 || vCells[uiState] != "1" || vCells[uiNational] != "0")
            continue;
        if (vCells[uiDivision] == "10")
            _poTeams->m_vFirstDivision.push_back(iKey);
        else if (vCells[uiDivision] == "11")
            _poTeams->m_vSecondDivision.push_back(iKey);
    }
    return true;
}

std::string CRoutes::m_fn_strOther(int _iCountry, bool _bMountain) const
{
    const Vzr_SKits& roKits = m_roCalendar.m_oKits;
    const auto itKit = roKits.m_mapCountries.find(_iCountry);
    const std::string& rstrKit = _bMountain ? roKits.m_strMountain : itKit != roKits.m_mapCountries.end() ? itKit->second : roKits.m_strDefault;
    return "    <other>\n        <kit name=\"" + rstrKit + "\"/>\n    </other>\n";
}

bool Vzr_fnGenerate(const Vzr_SCalendar& _roCalendar, std::uint32_t _uiSeed, const Vzr_STeams& _roTeams,
                    const std::string& _strFolder, std::string* _pstrError, bool _bMap)
{
    CRoutes oRoutes(_roCalendar, _uiSeed, _roTeams, _bMap);
    return oRoutes.m_fn_bMake(_pstrError) && oRoutes.m_fn_bWrite(_strFolder, _pstrError);
}
