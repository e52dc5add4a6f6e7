// The geometry of the special pieces that replace a section of road: a monument (its border
// pairs from the monument's own curve file, or straight ones, and its ground area) and a bridge,
// tunnel or avalanche barrier (its tilted border pairs, ground areas and cover outline). The
// pieces themselves are placed by the world's road build; this part holds no scene node, so
// that the headless game gets the same border pairs. Main thread only.
#pragma once

#include "scene/Point3.h"
#include "stage/route/RoadBuilder.h"

#include <string>
#include <vector>

class TiXmlElement;

// Where a piece stands: the middle of its section (z the mean of the profile's ends), the unit
// horizontal direction from its begin to its end point, the horizontal distance between them
// and the climb over it.
struct RoadSpecialPieces_SFrame
{
    Scene_CPoint3 m_oMid;
    Scene_CPoint3 m_oDirection;
    float m_fDistance = 0.0f;
    float m_fClimb = 0.0f;
};

struct RoadSpecialPieces
{
    // Monument tables by kind 0 to 6 (0 for a kind outside).
    static float fnGetMonumentSectionLength(int _iKind);
    static float fnGetMonumentAlongOffset(int _iKind);
    static float fnGetMonumentLateralOffset(int _iKind);
    static float fnGetMonumentGroundWidth(int _iKind);
    static float fnGetMonumentGroundCentre(int _iKind);
    static bool fnHasMonumentRoadTextures(int _iKind);
    // Bridge tables by kind 0 to 17 (0 for a kind outside).
    static float fnGetBridgeLength(int _iKind);
    static float fnGetBridgeOriginOffset(int _iKind);
    static float fnGetTunnelWidth(int _iKind);
    static float fnGetBarrierOffset(int _iKind);
    static float fnGetCoverHeight(int _iKind);
    // A piece with a tunnel width or a barrier offset covers the road.
    static bool fnIsCovered(int _iKind) { return fnGetTunnelWidth(_iKind) != 0.0f || fnGetBarrierOffset(_iKind) != 0.0f; }

    // The frame of the section between two top-view points, with its profile.
    static RoadSpecialPieces_SFrame fnGetFrame(const Scene_CPoint3& _roBegin, const Scene_CPoint3& _roEnd,
                                               const std::vector<Scene_CPoint3>& _vecProfile);
    // Every point of the pairs turned from the piece's frame (y along the direction, x to its
    // right) into the world and moved to the origin.
    static void OrientPoints(const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection,
                             std::vector<RoadBuilder_tdPair>& _rvecPairs);

    // Reads the two curves of a monument file ("curve" elements of "point" x, y, z) as (left,
    // right) pairs. A file that does not load, not two curves, curves of different counts or
    // of 2 points or fewer are reported and answer false.
    static bool fnReadMonumentCurves(const std::string& _strFile, std::vector<RoadBuilder_tdPair>& _rvecPairs);
    // The "point" children (x, y, z) of a "curve" element, appended; false at a point that does
    // not read.
    static bool fnReadCurvePoints(const TiXmlElement& _roCurve, std::vector<Scene_CPoint3>& _rvecPoints);
    // Two curves of a file as (left, right) pairs, the left edge first: not two curves, curves
    // of different counts or of 2 points or fewer are reported (the file named) and answer false.
    static bool fnPairCurves(const std::vector<std::vector<Scene_CPoint3>>& _vecCurves, const std::string& _strFile,
                             std::vector<RoadBuilder_tdPair>& _rvecPairs);
    // The curves resampled about every 2 units along their middle line.
    static void fnSampleMonumentCurves(const std::vector<RoadBuilder_tdPair>& _vecPairs, std::vector<RoadBuilder_tdPair>& _rvecOut);
    // The border pairs of a monument of that kind over a road of that type, from the curve file
    // when it reads (an empty name or a bad file: straight borders), and its ground pairs.
    static void fnGetMonumentPairs(int _iKind, int _iRoadType, const RoadSpecialPieces_SFrame& _roFrame,
                                   const std::string& _strCurveFile, std::vector<RoadBuilder_tdPair>& _rvecBorders,
                                   std::vector<RoadBuilder_tdPair>& _rvecGround);
    // The border, ground-area and cover pairs of a bridge piece of that kind.
    static void fnGetBridgePairs(int _iKind, int _iRoadType, const RoadSpecialPieces_SFrame& _roFrame,
                                 std::vector<RoadBuilder_tdPair>& _rvecBorders, std::vector<RoadBuilder_tdPair>& _rvecAreas,
                                 std::vector<RoadBuilder_tdPair>& _rvecCover);
    // The placement of a bridge bloc: its origin, and whether it is turned round (the left
    // avalanche barrier, placed from the far end); the slope angle a and the heading.
    static Scene_CPoint3 fnGetBridgeOrigin(int _iKind, const RoadSpecialPieces_SFrame& _roFrame, bool& _rbTurned);
    static Scene_CPoint3 fnGetMonumentOrigin(int _iKind, const RoadSpecialPieces_SFrame& _roFrame);

    // The stems of the pieces' files ("Bruges", "Bridge000_80m").
    static std::string fnGetMonumentStem(int _iKind);
    static std::string fnGetBridgeStem(int _iKind);
    // The file names below the data folder.
    static std::string fnGetMonumentFile(int _iKind);            // "Blocs\\Monuments\\F\\F.nif"
    static std::string fnGetMonumentCurveFile(int _iKind);       // "Blocs\\Monuments\\F\\F.xml"
    static std::string fnGetBridgeFile(int _iKind, int _iRoadType); // "Blocs\\BridgesAndTunnels\\F_R.nif"
    static std::string fnGetBridgeRoadFile(int _iKind, int _iRoadType); // "Blocs\\Roads\\F_R_ROAD.nif"
};
