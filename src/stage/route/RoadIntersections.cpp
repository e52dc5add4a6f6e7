// The crossings of a built network: pieces, ground triangles and the dressing's calls.
#include "stage/route/RoadIntersections.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "stage/Road.h"
#include "stage/RoadNetwork.h"
#include "stage/StageData.h"
#include "stage/route/RoadBuild.h"
#include "stage/route/RoadTables.h"

#include <cmath>
#include <numbers>
#include <set>

namespace {

// The shape W: the other road leaves to the left, square.
constexpr int g_iShapeW = 1;
// The crossing pieces run 40 across the crossing.
constexpr float g_fPieceLength = 40.0f;

} // namespace

Scene_CPoint3 RoadIntersections::fnLocalPoint(const CIntersection& _roIntersection, float _fX, float _fY, float _fTurn)
{
    Scene_CPoint3 oAlong = _roIntersection.fnGetDirection();
    oAlong.z = 0.0f;
    if (oAlong.SqrLength() < 1e-12f)
        oAlong = {0.0f, 1.0f, 0.0f};
    oAlong = oAlong.UnitVector();
    const float c = std::cos(_fTurn);
    const float s = std::sin(_fTurn);
    oAlong = {oAlong.x * c - oAlong.y * s, oAlong.x * s + oAlong.y * c, 0.0f};
    const Scene_CPoint3 oRight(oAlong.y, -oAlong.x, 0.0f);
    return _roIntersection.fnGetPosition() + oRight * _fX + oAlong * _fY;
}

void RoadIntersections::fnSetCrossingPairs(CIntersection& _roIntersection)
{
    const float W1 = RoadTables_fnGetRoadWidth(_roIntersection.fnGetRoad(0));
    const float W2 = RoadTables_fnGetRoadWidth(_roIntersection.fnGetRoad(1));
    _roIntersection.m_vecPairs.clear();
    _roIntersection.m_vecOtherPairs.clear();
    for (const float u : {-0.5f, 0.5f})
        _roIntersection.m_vecPairs.emplace_back(fnLocalPoint(_roIntersection, -W1 / 2.0f, g_fPieceLength * u),
                                                fnLocalPoint(_roIntersection, W1 / 2.0f, g_fPieceLength * u));
    // The other road turned by its shape: N (3) straight ahead, each step 45 degrees.
    const float fTurn = static_cast<float>(3 - _roIntersection.fnGetShape()) * std::numbers::pi_v<float> / 4.0f;
    const float fStep = _roIntersection.fnGetType() == CStageConstant_EIntersection_X ? 1.0f : 0.5f;
    for (float u = 0.5f - fStep; u <= 0.5f; u += fStep)
        _roIntersection.m_vecOtherPairs.emplace_back(fnLocalPoint(_roIntersection, -W2 / 2.0f, g_fPieceLength * u, fTurn),
                                                     fnLocalPoint(_roIntersection, W2 / 2.0f, g_fPieceLength * u, fTurn));
}

void RoadIntersections::fnAddGroundTriangles(const CIntersection& _roIntersection, std::vector<Scene_CPoint3>& _rvecTriangles)
{
    if (_roIntersection.m_vecPairs.size() < 2 || _roIntersection.m_vecOtherPairs.size() < 2)
        return;
    const Scene_CPoint3& P = _roIntersection.fnGetPosition();
    const Scene_CPoint3& A0 = _roIntersection.m_vecPairs[0].first;
    const Scene_CPoint3& B0 = _roIntersection.m_vecPairs[0].second;
    const Scene_CPoint3& A1 = _roIntersection.m_vecPairs[1].first;
    const Scene_CPoint3& B1 = _roIntersection.m_vecPairs[1].second;
    const Scene_CPoint3& C0 = _roIntersection.m_vecOtherPairs[0].first;
    const Scene_CPoint3& D0 = _roIntersection.m_vecOtherPairs[0].second;
    const Scene_CPoint3& C1 = _roIntersection.m_vecOtherPairs[1].first;
    const Scene_CPoint3& D1 = _roIntersection.m_vecOtherPairs[1].second;
    auto fnAdd = [&](const Scene_CPoint3& _roA, const Scene_CPoint3& _roB) {
        _rvecTriangles.insert(_rvecTriangles.end(), {_roA, P, _roB});
    };
    // Between an end corner _roMain of this road's piece and one _roOther of the other road's,
    // the ground is cut to the corner where the two pieces' edges meet, so that the ground
    // stays closed in the angle between the two roads (nothing is drawn there but the ground).
    // When the edges do not meet within both pieces, the straight line between the two corners.
    const Scene_CPoint3 oMainWay = A1 - A0;
    const Scene_CPoint3 oOtherWay = C1 - C0;
    auto fnAddCorner = [&](const Scene_CPoint3& _roMain, const Scene_CPoint3& _roOther) {
        const float fDenominator = oMainWay.x * oOtherWay.y - oMainWay.y * oOtherWay.x;
        if (std::fabs(fDenominator) > 1e-6f * oMainWay.Length() * oOtherWay.Length())
        {
            // _roMain + s * oMainWay = _roOther + t * oOtherWay, in the ground's plane.
            const Scene_CPoint3 d = _roOther - _roMain;
            const float s = (d.x * oOtherWay.y - d.y * oOtherWay.x) / fDenominator;
            const float t = (d.x * oMainWay.y - d.y * oMainWay.x) / fDenominator;
            // Within this road's piece (its corner at one end) and the other's (from one of its
            // ends at t = 0 back over its length).
            const float fTolerance = 1e-4f;
            const bool bInMain = (&_roMain == &A0 || &_roMain == &B0) ? s >= -fTolerance && s <= 1.0f + fTolerance
                                                                       : s >= -1.0f - fTolerance && s <= fTolerance;
            const bool bInOther = (&_roOther == &C1 || &_roOther == &D1) ? t <= fTolerance && t >= -1.0f - fTolerance
                                                                         : t >= -fTolerance && t <= 1.0f + fTolerance;
            if (bInMain && bInOther)
            {
                Scene_CPoint3 oMeet = _roMain + oMainWay * s;
                oMeet.z = P.z;
                fnAdd(_roMain, oMeet);
                fnAdd(oMeet, _roOther);
                return;
            }
        }
        fnAdd(_roMain, _roOther);
    };
    const int iShape = _roIntersection.fnGetShape();
    fnAdd(A0, B0);
    fnAdd(A1, B1);
    fnAdd(C1, D1);
    if (iShape > 3)
    {
        fnAddCorner(B0, D1);
        fnAddCorner(B1, C1);
    }
    else
    {
        fnAddCorner(A0, C1);
        fnAddCorner(A1, D1);
    }
    if (_roIntersection.fnGetType() == CStageConstant_EIntersection_X)
    {
        fnAdd(C0, D0);
        if (iShape <= 3)
        {
            fnAddCorner(B0, C0);
            fnAddCorner(B1, D0);
        }
    }
    else if (iShape > 3)
        fnAdd(A0, A1);
    else
        fnAdd(B0, B1);
}

void RoadIntersections::fnCheckRoundabout(CIntersection& _roIntersection, int _iRoad)
{
    if (_roIntersection.m_iRoundabout == 0)
        return;
    if (!CRoadNetwork::IsRoundaboutPair(_roIntersection.fnGetRoad(0), _roIntersection.fnGetRoad(1)))
    {
        _roIntersection.m_iRoundabout = 0;
        return;
    }
    if (_roIntersection.fnGetType() != CStageConstant_EIntersection_X || _roIntersection.fnGetShape() != g_iShapeW)
    {
        VZ_REPORT("iInterType==CStageConstant_EIntersection_X && iDirect==CStageConstant_EDirection_W",
                  Basic_fnFormat("Roundabout can't be  created on road %d", _iRoad));
        _roIntersection.m_iRoundabout = 0;
    }
}

void RoadIntersections::fnBuild(CStageData& _roStage, RoadIntersections_IDressing* _poDressing, std::vector<Scene_CPoint3>& _rvecTriangles)
{
    _rvecTriangles.clear();
    CRoadNetwork* poNetwork = _roStage.fnGetRoadNetwork();
    if (poNetwork == nullptr)
        return;
    std::set<int> setTreated;
    for (int i = 0; i < poNetwork->fnGetNumRoads(); ++i)
    {
        CRoadTemp* poTemp = CRoadTemp::s_fn_poGet(*poNetwork->fnGetRoad(i));
        if (poTemp == nullptr)
            continue;
        for (std::pair<CIntersection, int>& roRecord : poTemp->m_vecIntersections)
        {
            CIntersection& roIntersection = roRecord.first;
            fnCheckRoundabout(roIntersection, i);
            // Each crossing once, from the road of the lower type.
            const int iKey = std::min(roIntersection.fnGetPointID(0), roIntersection.fnGetPointID(1));
            if (roIntersection.fnGetRoad(0) > roIntersection.fnGetRoad(1) || setTreated.count(iKey) != 0)
                continue;
            fnSetCrossingPairs(roIntersection);
            fnAddGroundTriangles(roIntersection, _rvecTriangles);
            if (_poDressing != nullptr && roIntersection.m_iRoundabout == 0)
                _poDressing->fnPlaceBorders(_roStage, roIntersection);
            setTreated.insert(iKey);
            if (_poDressing != nullptr)
                _poDressing->fnPlaceBloc(_roStage, roIntersection);
        }
    }
}
