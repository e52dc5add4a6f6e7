// The section record's set-up: control points, the profile with its flat ends, the pavement
// ranges and the module chain of the road surface; the road mesh builder's generator.
#include "stage/route/RoadBuilder.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"
#include "stage/route/RoadTables.h"

#include <algorithm>
#include <cmath>

namespace {

// The bend threshold of a module: cos(45 degrees).
const float s_fBendCosine = std::cos(0.25f * 3.14159265358979f);

// The seed of the road mesh builder's generator: fixed, so that a stage is dressed the same way
// every time.
constexpr int s_iRandomSeed = 1;
CRandom* g_poRandom = nullptr;

} // namespace

float RoadBuilder::GetRoadWidth() const { return RoadTables_fnGetRoadWidth(m_iRoadType); }
float RoadBuilder::GetSurfaceWidth() const { return RoadTables_fnGetSurfaceWidth(m_iRoadType); }

void RoadBuilder::fnSetControlPoints(const std::vector<Scene_CPoint3>& _vecPoints)
{
    m_vecControlPoints = _vecPoints;
    for (Scene_CPoint3& roPoint : m_vecControlPoints)
        roPoint.z = 0.0f;
}

float RoadBuilder::m_fn_fTransitionLength(int _iCornerA, int _iCornerB, int _iTownKind, float _fEndDistance)
{
    float fLength = 20.0f;
    float fClamp = 0.3f;
    if (_iTownKind >= 3)
        fLength = std::max(RoadTables_fnGetTownTransition(_iCornerA), RoadTables_fnGetTownTransition(_iCornerB));
    else if (_iTownKind == 1 || _iTownKind == 2)
    {
        // A 45-degree corner of a village keeps no flat piece of its own.
        const int iA = _iCornerA == 1 ? 0 : _iCornerA;
        const int iB = _iCornerB == 1 ? 0 : _iCornerB;
        fLength = std::max(RoadTables_fnGetVillageTransition(iA), RoadTables_fnGetVillageTransition(iB));
        if (_iCornerA == 2 || _iCornerA == 3 || _iCornerB == 2 || _iCornerB == 3)
            fClamp = 0.7f;
    }
    fLength += 30.0f;
    if (fLength >= fClamp * _fEndDistance)
        fLength = fClamp * _fEndDistance;
    return fLength;
}

void RoadBuilder::fnSetProfile(const std::vector<Scene_CPoint3>& _vecPoints, bool _bStartTransition,
                               bool _bEndTransition, int _iStartCornerA, int _iEndCornerA, int _iStartCornerB,
                               int _iEndCornerB, int _iTownKind)
{
    m_vecProfilePoints.clear();
    // Without two points there is no end segment to measure a flat piece on.
    if (!VZ_CHECK(_vecPoints.size() >= 2, "road must have at least 2 points"))
    {
        m_vecProfilePoints = _vecPoints;
        return;
    }
    const std::size_t uiLast = _vecPoints.size() - 1;
    float fStart = 0.0f;
    if (_bStartTransition)
    {
        fStart = m_fn_fTransitionLength(_iStartCornerA, _iStartCornerB, _iTownKind,
                                        (_vecPoints[1] - _vecPoints[0]).Length());
        m_vecProfilePoints.push_back(_vecPoints.front());
    }
    const std::size_t uiFirstGiven = m_vecProfilePoints.size();
    m_vecProfilePoints.insert(m_vecProfilePoints.end(), _vecPoints.begin(), _vecPoints.end());
    float fEnd = 0.0f;
    if (_bEndTransition)
    {
        fEnd = m_fn_fTransitionLength(_iEndCornerA, _iEndCornerB, _iTownKind,
                                      (_vecPoints[uiLast] - _vecPoints[uiLast - 1]).Length());
        m_vecProfilePoints.push_back(_vecPoints.back());
    }
    if (!_bStartTransition && !_bEndTransition)
        return;

    const float fDistance = _vecPoints.back().y - _vecPoints.front().y;
    const float fScale = fDistance != 0.0f ? (fDistance - fEnd - fStart) / fDistance : 0.0f;
    if (!VZ_CHECK(fScale > 0.0f, "negative scale"))
        return;
    // The given points are squeezed between the flat pieces; the repeated ends keep their place.
    for (std::size_t i = 0; i <= uiLast; ++i)
    {
        Scene_CPoint3& roPoint = m_vecProfilePoints[uiFirstGiven + i];
        roPoint.y = roPoint.y * fScale + fStart;
    }
}

bool RoadBuilder::fnIsInPavement(float _fFraction) const
{
    return std::any_of(m_vecPavementFractions.begin(), m_vecPavementFractions.end(), [_fFraction](const RoadBuilder_tdRange& _roRange) {
        return _roRange.first <= _fFraction && _fFraction < _roRange.second;
    });
}

void RoadBuilder::fnSetPavementBound(float _fFraction, float _fValue, int _iWhich)
{
    for (RoadBuilder_tdRange& roRange : m_vecPavementFractions)
    {
        if (roRange.first <= _fFraction && _fFraction < roRange.second)
        {
            (_iWhich == 1 ? roRange.first : roRange.second) = _fValue;
            return;
        }
    }
}

std::vector<RoadBuilder_SModule> RoadBuilder::fnLayoutModules()
{
    std::vector<RoadBuilder_SModule> vecModules;
    if (!VZ_CHECK(HasSplines(), "section without splines"))
        return vecModules;
    const TQ_Spline& roCentre = GetSpline(eSpline_Centre);
    const int n = std::max(1, static_cast<int>(std::lround(m_fCentreLength / 40.0f)));
    const float fN = static_cast<float>(n);
    std::vector<float> vecParameters;
    roCentre.SampleByLength(0.0f, 1.0f, n + 1, vecParameters);

    bool bWasCobbled = false;
    for (int D = 0; D < n; ++D)
    {
        RoadBuilder_SModule oModule;
        oModule.m_fStartParameter = vecParameters[static_cast<std::size_t>(D)];
        oModule.m_fEndParameter = vecParameters[static_cast<std::size_t>(D) + 1];
        const Scene_CPoint3 oStart = roCentre.GetTangent(oModule.m_fStartParameter);
        const Scene_CPoint3 oEnd = roCentre.GetTangent(oModule.m_fEndParameter);
        const Scene_CPoint3 oMiddle = roCentre.GetTangent(0.5f * (oModule.m_fStartParameter + oModule.m_fEndParameter));
        const float c = std::min({oStart.Dot(oEnd), oMiddle.Dot(oStart), oMiddle.Dot(oEnd)});
        oModule.m_bBend = !(c > s_fBendCosine);

        const float fD = static_cast<float>(D);
        if (m_iRoadType == 2)
            oModule.m_bCobbled = fnIsInPavement((fD + 0.5f) / fN);
        else if (fnIsInPavement((fD + 0.01f) / fN))
            fnSetPavementBound((fD + 0.01f) / fN, fD / fN, 0);
        else if (fnIsInPavement((fD + 0.99f) / fN))
            fnSetPavementBound((fD + 0.99f) / fN, (fD + 1.0f) / fN, 1);

        // The ranges follow the modules' ends where the cobbles begin and end.
        if (oModule.m_bCobbled && !bWasCobbled)
            fnSetPavementBound((fD + 0.5f) / fN, fD / fN, 1);
        else if (!oModule.m_bCobbled && bWasCobbled && D > 0)
            fnSetPavementBound((fD - 0.5f) / fN, (fD + 1.0f) / fN, 0);
        bWasCobbled = oModule.m_bCobbled;
        vecModules.push_back(oModule);
    }
    return vecModules;
}

CRandom* RoadBuilder_InitRandom()
{
    // One left from an earlier call was never released: deleted, then reported.
    if (g_poRandom != nullptr)
    {
        delete g_poRandom;
        g_poRandom = nullptr;
        VZ_REPORT("m_poRandom==NULL", "unique random error");
    }
    g_poRandom = new CRandomUnique(s_iRandomSeed);
    return g_poRandom;
}

CRandom* RoadBuilder_fnGetRandom() { return g_poRandom; }

void RoadBuilder_fnDeleteRandom()
{
    delete g_poRandom;
    g_poRandom = nullptr;
}

void RoadBuilder::fnAddMark(int _iKind, float _fFraction, bool _bCircuit)
{
    switch (_iKind)
    {
    case 0:
        // A circuit's start line is its finish gantry: only its place is kept.
        if (!_bCircuit)
            m_vecMarks.push_back({"start", _fFraction});
        m_fStartFraction = _fFraction;
        break;
    case 1:
        m_vecMarks.push_back({"start_clm", _fFraction});
        m_fStartFraction = _fFraction;
        break;
    case 2:
        m_vecMarks.push_back({"last_km", _fFraction});
        break;
    case 3:
        m_vecMarks.push_back({"mountain_last_km", _fFraction});
        break;
    default:
        VZ_REPORT("false", "case not implemented");
        break;
    }
}
