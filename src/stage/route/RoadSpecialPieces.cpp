// Monument and bridge geometry: tables, curve files, border, ground and cover pairs.
#include "stage/route/RoadSpecialPieces.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/xml/XmlDocument.h"
#include "stage/Monument.h"
#include "stage/RoadNames.h"
#include "stage/Spline.h"
#include "stage/StageXml.h"
#include "stage/route/RoadTables.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace {

// Length of the road section that each monument kind takes up, indexed by kind. Kind 0 has length
// 0, so fnGetMonumentPairs works out no straight borders and no ground for it.
constexpr std::array<float, STAGE_NUM_MONUMENTS> s_afMonumentLength = {0.0f, 268.0f, 840.0f, 320.0f, 500.0f, 320.0f, 192.0f};
// How far the origin of the monument's own coordinates lies before the middle of the section. Half
// the length (134 of 268) puts that origin at the section's begin; 0, as for kinds 3 and 4, puts
// it at the middle. A changed length must therefore be matched here.
constexpr std::array<float, STAGE_NUM_MONUMENTS> s_afMonumentAlong = {0.0f, 134.0f, 420.0f, 0.0f, 0.0f, 160.0f, 96.0f};
// Sideways distance from the origin of the monument's coordinates to the road's axis, positive to
// the right; only kind 3 has its road off the origin.
constexpr std::array<float, STAGE_NUM_MONUMENTS> s_afMonumentLateral = {0.0f, 0.0f, 0.0f, 180.0f, 0.0f, 0.0f, 0.0f};
// The ground the stage build leaves to each monument, across its road: the causeway's flats and
// shallows are the monument's own, so that the landscape does not show through them.
constexpr std::array<float, STAGE_NUM_MONUMENTS> s_afMonumentGround = {0.0f, 328.0f, 228.0f, 360.0f, 500.0f, 240.0f, 192.0f};
// Shifts the ground strip sideways from the road's axis. For kind 6 the strip of 192 centred on 66
// reaches from -30 to 162, so nearly all of it lies right of the road.
constexpr std::array<float, STAGE_NUM_MONUMENTS> s_afMonumentGroundCentre = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 66.0f};
constexpr std::array<bool, STAGE_NUM_MONUMENTS> s_abMonumentTextures = {true, true, true, true, true, false, true};

// Distance from the middle of the section back to the bloc's origin, measured along the slope by
// fnGetBridgeOrigin.
constexpr std::array<float, STAGE_NUM_BRIDGE_KINDS> s_afBridgeOrigin = {0.0f,  30.0f, 40.0f, 30.0f, 30.0f, 30.0f,
                                                                        64.0f, 60.0f, 40.0f, 40.0f, 40.0f, 80.0f,
                                                                        40.0f, 60.0f, 40.0f, 60.0f, 40.0f, 30.0f};
// Widening of a tunnel and of an avalanche barrier by road type.
constexpr std::array<float, RoadTables_iNumRoadTypes> s_afTunnelFactor = {1.43f, 1.18f, 1.0f, 0.8f, 1.0f, 1.0f, 1.0f};
// Multiplies the 6.5 base width: road type 0 gives 1.3 * 6.5 = 8.45, type 3 gives 0.73 * 6.5 =
// 4.745.
constexpr std::array<float, RoadTables_iNumRoadTypes> s_afBarrierFactor = {1.3f, 1.0f, 1.0f, 0.73f, 1.0f, 1.0f, 1.0f};
constexpr float s_fTunnelWidth = 6.5f;
constexpr float s_fCoverHeight = 4.139f;

// Bounds-checked table read: the sign is tested before the cast, since a negative index would turn
// into a huge unsigned one. Outside the table the answer is T{}, that is 0 or false, which callers
// take as "has none".
template <typename T, std::size_t N>
T fnEntry(const std::array<T, N>& _roTable, int _iIndex)
{
    return _iIndex >= 0 && static_cast<std::size_t>(_iIndex) < N ? _roTable[static_cast<std::size_t>(_iIndex)] : T{};
}

// A type outside the table takes the name of type 0, so a file name can be built for every input;
// the two stem lookups below do the same.
const char* fnRoadTypeName(int _iRoadType)
{
    return _iRoadType >= 0 && _iRoadType < STAGE_NUM_ROAD_TYPES ? g_RoadTypeNames[_iRoadType] : g_RoadTypeNames[0];
}

const char* fnMonumentStem(int _iKind)
{
    return _iKind >= 0 && _iKind < STAGE_NUM_MONUMENTS ? g_MonumentFileNames[_iKind] : g_MonumentFileNames[0];
}

const char* fnBridgeStem(int _iKind)
{
    return _iKind >= 0 && _iKind < STAGE_NUM_BRIDGE_KINDS ? g_BridgeFileNames[_iKind] : g_BridgeFileNames[0];
}

// Turns a point of the piece's frame by the slope: about the negative x axis by a.
Scene_CPoint3 fnTilt(const Scene_CPoint3& _roPoint, float _a)
{
    // A positive angle lifts the points ahead (y > 0) and lowers those behind, keeping their
    // distance from the origin. With a climb of 10 over 100, (0, 100, 0) becomes about (0, 99.5,
    // 9.95).
    const float c = std::cos(_a);
    const float s = std::sin(_a);
    return {_roPoint.x, _roPoint.y * c - _roPoint.z * s, _roPoint.y * s + _roPoint.z * c};
}

// The slope of a piece's section: the angle its far end rises by.
float fnSlope(const RoadSpecialPieces_SFrame& _roFrame)
{
    // A section whose end points coincide counts as level, which also avoids the division by zero.
    return _roFrame.m_fDistance > 0.0f ? std::atan(_roFrame.m_fClimb / _roFrame.m_fDistance) : 0.0f;
}

} // namespace

float RoadSpecialPieces::fnGetMonumentSectionLength(int _iKind) { return fnEntry(s_afMonumentLength, _iKind); }
float RoadSpecialPieces::fnGetMonumentAlongOffset(int _iKind) { return fnEntry(s_afMonumentAlong, _iKind); }
float RoadSpecialPieces::fnGetMonumentLateralOffset(int _iKind) { return fnEntry(s_afMonumentLateral, _iKind); }
float RoadSpecialPieces::fnGetMonumentGroundWidth(int _iKind) { return fnEntry(s_afMonumentGround, _iKind); }
float RoadSpecialPieces::fnGetMonumentGroundCentre(int _iKind) { return fnEntry(s_afMonumentGroundCentre, _iKind); }
bool RoadSpecialPieces::fnHasMonumentRoadTextures(int _iKind) { return fnEntry(s_abMonumentTextures, _iKind); }

float RoadSpecialPieces::fnGetBridgeLength(int _iKind)
{
    return _iKind >= 0 && _iKind < STAGE_NUM_BRIDGE_KINDS ? g_afBridgeLengths[_iKind] : 0.0f;
}
float RoadSpecialPieces::fnGetBridgeOriginOffset(int _iKind) { return fnEntry(s_afBridgeOrigin, _iKind); }
// Kinds 3 and 7 are the tunnels. The 0 for the others is also the test for "not a tunnel" in
// fnGetBridgePairs and fnIsCovered.
float RoadSpecialPieces::fnGetTunnelWidth(int _iKind) { return _iKind == 3 || _iKind == 7 ? s_fTunnelWidth : 0.0f; }
float RoadSpecialPieces::fnGetBarrierOffset(int _iKind)
{
    // The sign carries the side: positive puts the wall on the right of the road, negative on the
    // left. A negative offset also makes fnGetBridgeOrigin place the bloc from its far end, so the
    // sign must not be dropped.
    return _iKind == 4 ? s_fTunnelWidth : _iKind == 5 ? -s_fTunnelWidth : 0.0f;
}
float RoadSpecialPieces::fnGetCoverHeight(int _iKind)
{
    // These must stay the same kinds that have a tunnel width or a barrier offset, or a cover
    // would be built with no height.
    return _iKind == 3 || _iKind == 4 || _iKind == 5 || _iKind == 7 ? s_fCoverHeight : 0.0f;
}

RoadSpecialPieces_SFrame RoadSpecialPieces::fnGetFrame(const Scene_CPoint3& _roBegin, const Scene_CPoint3& _roEnd,
                                                       const std::vector<Scene_CPoint3>& _vecProfile)
{
    RoadSpecialPieces_SFrame oFrame;
    oFrame.m_oMid = (_roBegin + _roEnd) * 0.5f;
    // The height comes from the profile alone; the z of the two points is not used. It is the mean
    // of the profile's ends, not its height halfway: ends at 100 and 110 give 105 and a climb of
    // 10, whatever lies between.
    oFrame.m_oMid.z = _vecProfile.empty() ? 0.0f : (_vecProfile.front().z + _vecProfile.back().z) * 0.5f;
    oFrame.m_fClimb = _vecProfile.empty() ? 0.0f : _vecProfile.back().z - _vecProfile.front().z;
    Scene_CPoint3 oStep = _roEnd - _roBegin;
    // Clearing z makes both the distance and the direction horizontal; the climb is kept apart and
    // comes back in as a slope angle.
    oStep.z = 0.0f;
    oFrame.m_fDistance = oStep.Length();
    // Coincident points have no direction, so +y stands in and the direction keeps its unit
    // length, which OrientPoints relies on.
    oFrame.m_oDirection = oFrame.m_fDistance > 0.0f ? oStep * (1.0f / oFrame.m_fDistance) : Scene_CPoint3(0.0f, 1.0f, 0.0f);
    return oFrame;
}

void RoadSpecialPieces::OrientPoints(const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection,
                                     std::vector<RoadBuilder_tdPair>& _rvecPairs)
{
    // Local y runs along the direction, local x to its right.
    const Scene_CPoint3 oRight(_roDirection.y, -_roDirection.x, 0.0f);
    // The direction must be a unit vector, or the piece would be scaled. Example: along (1, 0) the
    // right is (0, -1), so local (2, 10, 1) at origin (100, 50, 5) lands on (110, 48, 6). Local z
    // is only added, so any tilt has to be applied before this turn.
    const Scene_CPoint3 oAlong(_roDirection.x, _roDirection.y, 0.0f);
    auto fnTurn = [&](const Scene_CPoint3& _roPoint) {
        return _roOrigin + oRight * _roPoint.x + oAlong * _roPoint.y + Scene_CPoint3(0.0f, 0.0f, _roPoint.z);
    };
    for (RoadBuilder_tdPair& roPair : _rvecPairs)
    {
        roPair.first = fnTurn(roPair.first);
        roPair.second = fnTurn(roPair.second);
    }
}

bool RoadSpecialPieces::fnReadMonumentCurves(const std::string& _strFile, std::vector<RoadBuilder_tdPair>& _rvecPairs)
{
    TiXmlDocument oDocument(_strFile.c_str());
    if (!oDocument.LoadFile())
    {
        // A file that cannot be opened is passed over without a report and only answers false; a
        // file that opens but does not parse is reported.
        if (oDocument.ErrorId() != TIXML_ERROR_OPENING_FILE)
            VZ_REPORT("oDocument.LoadFile()", Basic_fnFormat("monument curves %s: %s", _strFile.c_str(), oDocument.ErrorDesc()));
        return false;
    }
    std::vector<std::vector<Scene_CPoint3>> vecCurves;
    for (TiXmlElement oCurve = oDocument.RootElement().FirstChildElement(); oCurve; oCurve = oCurve.NextSiblingElement())
    {
        if (std::string(oCurve.Value()) != "curve")
            continue;
        // A curve is added to the list before its points are read, so an empty one still counts
        // towards the two. One unreadable point gives up the whole file; the caller's pairs are
        // untouched, because only fnPairCurves writes to them, after its checks.
        if (!fnReadCurvePoints(oCurve, vecCurves.emplace_back()))
            return false;
    }
    return fnPairCurves(vecCurves, _strFile, _rvecPairs);
}

bool RoadSpecialPieces::fnReadCurvePoints(const TiXmlElement& _roCurve, std::vector<Scene_CPoint3>& _rvecPoints)
{
    for (TiXmlElement oPoint = _roCurve.FirstChildElement(); oPoint; oPoint = oPoint.NextSiblingElement())
    {
        if (std::string(oPoint.Value()) != "point")
            continue;
        // The file's numbers always have a point for decimals, whatever the locale.
        Scene_CPoint3 oValue;
        const bool bRead = StageXml_fnReadFloat(oPoint, "x", &oValue.x, true) && StageXml_fnReadFloat(oPoint, "y", &oValue.y, true) &&
                           StageXml_fnReadFloat(oPoint, "z", &oValue.z, true);
        // Points read before the bad one stay in the vector, so after false its content is to be
        // thrown away.
        if (!bRead)
            return false;
        _rvecPoints.push_back(oValue);
    }
    return true;
}

bool RoadSpecialPieces::fnPairCurves(const std::vector<std::vector<Scene_CPoint3>>& _vecCurves, const std::string& _strFile,
                                     std::vector<RoadBuilder_tdPair>& _rvecPairs)
{
    const char* szName = _strFile.c_str();
    // This check has to come first: the next ones index both curves.
    if (!VZ_CHECK(_vecCurves.size() == 2, Basic_fnFormat("monument %s does not have 2 curves", szName)))
        return false;
    if (!VZ_CHECK(_vecCurves[0].size() == _vecCurves[1].size(), Basic_fnFormat("monument %s does not have symetric curves", szName)))
        return false;
    if (!VZ_CHECK(_vecCurves[0].size() > 2, "spline too short"))
        return false;
    const std::vector<Scene_CPoint3>& P = _vecCurves[0];
    const std::vector<Scene_CPoint3>& Q = _vecCurves[1];
    // Positive when the second curve starts to the left of the first one's opening segment. With P
    // from (0, 0) to (0, 10) and Q starting at (-3, 0), z is 0 * 0 - 10 * -3 = 30, so Q is the
    // left edge. The order of the curves in the file thus does not matter, but both must run the
    // same way, as their points are paired by index.
    const bool bSecondLeft = (P[1] - P[0]).Cross(Q[0] - P[0]).z > 0.0f;
    const std::vector<Scene_CPoint3>& rvecLeft = bSecondLeft ? Q : P;
    const std::vector<Scene_CPoint3>& rvecRight = bSecondLeft ? P : Q;
    for (std::size_t i = 0; i < P.size(); ++i)
        _rvecPairs.emplace_back(rvecLeft[i], rvecRight[i]);
    return true;
}

void RoadSpecialPieces::fnSampleMonumentCurves(const std::vector<RoadBuilder_tdPair>& _vecPairs, std::vector<RoadBuilder_tdPair>& _rvecOut)
{
    std::vector<Scene_CPoint3> vecLeft, vecRight, vecMiddle;
    for (const RoadBuilder_tdPair& roPair : _vecPairs)
    {
        vecLeft.push_back(roPair.first);
        vecRight.push_back(roPair.second);
        vecMiddle.push_back((roPair.first + roPair.second) * 0.5f);
    }
    // The three splines are built from equally many points in the same order, so one parameter
    // gives matching places on the left edge, the right edge and the middle.
    const TQ_Spline oLeft(3, 0.0f, vecLeft);
    const TQ_Spline oRight(3, 0.0f, vecRight);
    const TQ_Spline oMiddle(3, 0.0f, vecMiddle);
    // One sample for about every 2 units: a middle line of 101 gives 51. One shorter than 3 units
    // gives fewer than 2 samples and leaves the output empty.
    const int n = static_cast<int>(std::lround(oMiddle.GetLength(0.0f, 1.0f) / 2.0f));
    if (n < 2)
        return;
    std::vector<float> vecParameters;
    oMiddle.SampleByLength(0.0f, 1.0f, n, vecParameters);
    // The spacing is even along the middle line only; in a bend the outer edge's points lie
    // further apart than the inner edge's.
    for (const float t : vecParameters)
        _rvecOut.emplace_back(oLeft.GetPoint(t), oRight.GetPoint(t));
}

void RoadSpecialPieces::fnGetMonumentPairs(int _iKind, int _iRoadType, const RoadSpecialPieces_SFrame& _roFrame,
                                           const std::string& _strCurveFile, std::vector<RoadBuilder_tdPair>& _rvecBorders,
                                           std::vector<RoadBuilder_tdPair>& _rvecGround)
{
    const float S = fnGetMonumentSectionLength(_iKind);
    std::vector<RoadBuilder_tdPair> vecBorders;
    std::vector<RoadBuilder_tdPair> vecCurves;
    if (!_strCurveFile.empty() && fnReadMonumentCurves(_strCurveFile, vecCurves))
    {
        fnSampleMonumentCurves(vecCurves, vecBorders);
        // Moves the file's coordinates so that the middle of the section becomes the origin, about
        // which the tilt and the turn work. For kind 1, y from 0 to 268 becomes -134 to 134.
        const Scene_CPoint3 oShift(-fnGetMonumentLateralOffset(_iKind), -fnGetMonumentAlongOffset(_iKind), 0.0f);
        for (RoadBuilder_tdPair& roPair : vecBorders)
        {
            roPair.first += oShift;
            roPair.second += oShift;
        }
    }
    else
    {
        // Straight borders with one pair about every 2 units: S = 268 gives 134 pairs spaced 268 /
        // 133, about 2.015, so the first falls on -134 and the last on 134. The n >= 2 in the loop
        // keeps the n - 1 below from being zero.
        const int n = static_cast<int>(S / 2.0f);
        const float W = RoadTables_fnGetSurfaceWidth(_iRoadType);
        for (int i = 0; n >= 2 && i < n; ++i)
        {
            const float y = static_cast<float>(i) * S / static_cast<float>(n - 1) - S / 2.0f;
            vecBorders.emplace_back(Scene_CPoint3(-W / 2.0f, y, 0.0f), Scene_CPoint3(W / 2.0f, y, 0.0f));
        }
    }
    // The piece follows its section's climb about its middle, as the roads it joins do at its
    // ends: laid flat at the middle's height it would stand a step above or below them.
    const float a = fnSlope(_roFrame);
    const auto fnTiltPairs = [a](std::vector<RoadBuilder_tdPair>& _rvecPairs) {
        for (RoadBuilder_tdPair& roPair : _rvecPairs)
        {
            roPair.first = fnTilt(roPair.first, a);
            roPair.second = fnTilt(roPair.second, a);
        }
    };
    // Tilt first, then turn: fnTilt works on local y and z about the section's middle, and would
    // tilt about the wrong axis and point once the pairs are in world coordinates.
    fnTiltPairs(vecBorders);
    OrientPoints(_roFrame.m_oMid, _roFrame.m_oDirection, vecBorders);
    _rvecBorders.insert(_rvecBorders.end(), vecBorders.begin(), vecBorders.end());

    const float G = fnGetMonumentGroundWidth(_iKind);
    const int m = static_cast<int>(S / 10.0f);
    // The borders are already appended here; a monument with no ground or a section shorter than
    // 10 simply adds no ground pairs.
    if (G == 0.0f || m < 1)
        return;
    const float M = fnGetMonumentGroundCentre(_iKind);
    // The ground reaches 0.1 past each end of the section, so it overlaps what joins it there.
    const float A = S / 2.0f + 0.1f;
    std::vector<RoadBuilder_tdPair> vecGround;
    for (int i = 0; i <= m; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(m);
        // Runs from the far end (+A) back to the begin (-A), the opposite order to the straight
        // borders. Kind 6 with S = 192 gives m = 19, hence 20 pairs from y = 96.1 to -96.1.
        const float y = (1.0f - 2.0f * t) * A;
        vecGround.emplace_back(Scene_CPoint3(M - G / 2.0f, y, 0.0f), Scene_CPoint3(M + G / 2.0f, y, 0.0f));
    }
    fnTiltPairs(vecGround);
    OrientPoints(_roFrame.m_oMid, _roFrame.m_oDirection, vecGround);
    _rvecGround.insert(_rvecGround.end(), vecGround.begin(), vecGround.end());
}

void RoadSpecialPieces::fnGetBridgePairs(int _iKind, int _iRoadType, const RoadSpecialPieces_SFrame& _roFrame,
                                         std::vector<RoadBuilder_tdPair>& _rvecBorders, std::vector<RoadBuilder_tdPair>& _rvecAreas,
                                         std::vector<RoadBuilder_tdPair>& _rvecCover)
{
    const float L = fnGetBridgeLength(_iKind);
    const float dz = _roFrame.m_fClimb;
    const float a = _roFrame.m_fDistance > 0.0f ? std::atan(dz / _roFrame.m_fDistance) : 0.0f;
    const float W = RoadTables_fnGetSurfaceWidth(_iRoadType);
    const int n = static_cast<int>(L / 2.0f);
    std::vector<RoadBuilder_tdPair> vecBorders;
    for (int i = 0; n >= 2 && i < n; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        const float y = L * t - L / 2.0f;
        // The length L is measured along the slope, so y shrinks by cos(a) while z spreads the
        // climb evenly about the middle. A length of 80 climbing 8 over 79.6 gives y from -39.8 to
        // 39.8 and z from -4 to 4. As z is set here, these pairs must not go through fnTilt as
        // well.
        const float z = dz * (t - 0.5f);
        vecBorders.emplace_back(Scene_CPoint3(-W / 2.0f, y * std::cos(a), z), Scene_CPoint3(W / 2.0f, y * std::cos(a), z));
    }
    OrientPoints(_roFrame.m_oMid, _roFrame.m_oDirection, vecBorders);
    _rvecBorders.insert(_rvecBorders.end(), vecBorders.begin(), vecBorders.end());

    // The factor tables below are indexed directly, so a road type outside them has to become 0
    // first.
    const int iType = _iRoadType >= 0 && _iRoadType < RoadTables_iNumRoadTypes ? _iRoadType : 0;
    const float h = fnGetCoverHeight(_iKind);
    const float A = L / 2.0f;
    const float B = fnGetBarrierOffset(_iKind);
    const float fTunnel = fnGetTunnelWidth(_iKind);
    // Takes the pairs by value, tilts and turns that copy and appends it. The cover has points
    // above the road, so it needs the full rotation rather than the border's separate y and z.
    auto fnAppend = [&](std::vector<RoadBuilder_tdPair>& _rvecTo, std::vector<RoadBuilder_tdPair> _vecPairs) {
        for (RoadBuilder_tdPair& roPair : _vecPairs)
        {
            roPair.first = fnTilt(roPair.first, a);
            roPair.second = fnTilt(roPair.second, a);
        }
        OrientPoints(_roFrame.m_oMid, _roFrame.m_oDirection, _vecPairs);
        _rvecTo.insert(_rvecTo.end(), _vecPairs.begin(), _vecPairs.end());
    };
    if (fTunnel == 0.0f && B != 0.0f)
    {
        // The sign of B is taken out of the width and kept in fWall, which mirrors the wall to the
        // left for kind 5.
        const float w = std::fabs(s_afBarrierFactor[static_cast<std::size_t>(iType)] * B);
        const float fWall = B < 0.0f ? -1.0f : 1.0f;
        fnAppend(_rvecAreas, {{{-w / 2 - 0.1f, -A - 0.1f, 0.0f}, {w / 2 + 0.1f, -A - 0.1f, 0.0f}},
                              {{-w / 2 - 0.1f, A + 0.1f, 0.0f}, {w / 2 + 0.1f, A + 0.1f, 0.0f}}});
        // Each pair runs up the wall from foot to top instead of across the road. For kind 4 on
        // road type 0 (w = 8.45) it goes from x = 4.125, z = -0.1 to x = 4.625, z = 4.239, leaning
        // outwards.
        fnAppend(_rvecCover, {{{fWall * (w / 2 - 0.1f), -A + 0.1f, -0.1f}, {fWall * (w / 2 + 0.4f), -A + 0.1f, h + 0.1f}},
                              {{fWall * (w / 2 - 0.1f), A - 0.1f, -0.1f}, {fWall * (w / 2 + 0.4f), A - 0.1f, h + 0.1f}}});
    }
    else if (fTunnel != 0.0f)
    {
        const float w = s_afTunnelFactor[static_cast<std::size_t>(iType)] * fTunnel;
        const float l = -(w / 2 + 0.1f);
        const float r = w / 2 + 0.1f;
        // Four cross-sections in road order: on the ground just outside the entrance, up to the
        // roof 0.9 further in, level to the other end, and down again. A tunnel adds cover pairs
        // but no areas; a piece with neither tunnel nor barrier adds neither.
        fnAppend(_rvecCover, {{{l, -(A + 0.1f), 0.0f}, {r, -(A + 0.1f), 0.0f}},
                              {{l, 0.8f - A, h + 0.1f}, {r, 0.8f - A, h + 0.1f}},
                              {{l, A - 0.8f, h + 0.1f}, {r, A - 0.8f, h + 0.1f}},
                              {{l, A + 0.1f, 0.0f}, {r, A + 0.1f, 0.0f}}});
    }
}

Scene_CPoint3 RoadSpecialPieces::fnGetBridgeOrigin(int _iKind, const RoadSpecialPieces_SFrame& _roFrame, bool& _rbTurned)
{
    const float fHorizontal = _roFrame.m_fDistance;
    Scene_CPoint3 s = _roFrame.m_oDirection * fHorizontal + Scene_CPoint3(0.0f, 0.0f, _roFrame.m_fClimb);
    // Unit vector up the slope, so that offsets are measured along the bridge itself and not along
    // its shadow on the ground. A section of no extent falls back to the plain direction.
    s = s.Length() > 0.0f ? s.UnitVector() : _roFrame.m_oDirection;
    const Scene_CPoint3 oOrigin = _roFrame.m_oMid - s * fnGetBridgeOriginOffset(_iKind);
    _rbTurned = fnGetBarrierOffset(_iKind) < 0.0f;
    // A turned bloc starts one bridge length further along the slope, at its far end; the caller
    // has to turn it round, since only the flag is returned.
    return _rbTurned ? oOrigin + s * fnGetBridgeLength(_iKind) : oOrigin;
}

Scene_CPoint3 RoadSpecialPieces::fnGetMonumentOrigin(int _iKind, const RoadSpecialPieces_SFrame& _roFrame)
{
    // The same offsets, tilt and turn as the curve borders get in fnGetMonumentPairs, so the model
    // and its borders stay together; change both alike. The second point only fills the pair that
    // OrientPoints expects and is dropped.
    std::vector<RoadBuilder_tdPair> vecOrigin{
        {fnTilt({-fnGetMonumentLateralOffset(_iKind), -fnGetMonumentAlongOffset(_iKind), 0.0f}, fnSlope(_roFrame)), Scene_CPoint3()}};
    OrientPoints(_roFrame.m_oMid, _roFrame.m_oDirection, vecOrigin);
    return vecOrigin.front().first;
}

std::string RoadSpecialPieces::fnGetMonumentStem(int _iKind) { return fnMonumentStem(_iKind); }
std::string RoadSpecialPieces::fnGetBridgeStem(int _iKind) { return fnBridgeStem(_iKind); }

std::string RoadSpecialPieces::fnGetMonumentFile(int _iKind)
{
    const std::string strStem = fnMonumentStem(_iKind);
    // The stem names both the folder and the file in it; the curve file below differs only in its
    // extension.
    return "Blocs/Monuments/" + strStem + "/" + strStem + ".nif";
}

std::string RoadSpecialPieces::fnGetMonumentCurveFile(int _iKind)
{
    const std::string strStem = fnMonumentStem(_iKind);
    return "Blocs/Monuments/" + strStem + "/" + strStem + ".xml";
}

std::string RoadSpecialPieces::fnGetBridgeFile(int _iKind, int _iRoadType)
{
    return std::string("Blocs/BridgesAndTunnels/") + fnBridgeStem(_iKind) + "_" + fnRoadTypeName(_iRoadType) + ".nif";
}

std::string RoadSpecialPieces::fnGetBridgeRoadFile(int _iKind, int _iRoadType)
{
    // Same stem and road type as fnGetBridgeFile, but in the roads folder and with the _ROAD
    // suffix, so each combination of kind and road type has its own pair of files.
    return std::string("Blocs/Roads/") + fnBridgeStem(_iKind) + "_" + fnRoadTypeName(_iRoadType) + "_ROAD.nif";
}
