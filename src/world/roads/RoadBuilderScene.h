// The scene of one road section: the blocs of the bloc library cloned and bent along the
// section's splines (RoadBuilder). The road surface as a chain of 40-unit modules, the rows of
// village buildings with their dark low-detail footprints, the town buildings in runs of 6-unit
// modules, and the street pieces along a town side. Every operation checks its inputs, reports
// a missing bloc, child or extra data and leaves that piece out. Main thread only.
#pragma once

#include "scene/Node.h"
#include "stage/route/RoadBuilder.h"

#include <string>
#include <vector>

class BlocDeformer;
class RoadBlocLibrary;

// What a village row asks of the chooser (handed through to it).
struct RoadBuilder_SBuildingRequest
{
    float m_fSectionLength = 0.0f;
    float m_fRemainingLength = 0.0f;
    float m_fOffset = 0.0f;
    int m_iSide = 0;
};

class RoadBuilderScene
{
public:
    // The largest vertex count of one low-detail shape (a multiple of 4 that fits 16 bits).
    static constexpr int s_iMaxLowDetailVertices = 65532;

    // The road surface of the section: modules of the road-type bloc's "loop" (straight) or
    // "loop_High" (bends), "Pave" modules in the cobbled ranges of a Locale road, each bent over
    // its stretch and hung under the road node, its transition pieces under the transition node
    // (either node may be null); the modules' border pairs go to the section's area list.
    static void fnBuildModules(RoadBuilder& _roBuilder, Scene_CNode* _poRoad, Scene_CNode* _poTransition,
                               RoadBlocLibrary& _roLibrary, int _iRoadType, bool _bLeftTown, bool _bRightTown,
                               int _iTownKind);
    // A row of village buildings along one side (_iSide 0 left, else right), stretched to fill
    // it between the two free lengths, their footprints into the section's strip points and a
    // low-detail shape each under _poLowDetail. Only with the `city` option.
    static void fnBuildBuildingRow(RoadBuilder& _roBuilder, Scene_CNode* _poDetailed, Scene_CNode* _poLowDetail,
                                   RoadBlocLibrary& _roLibrary, RoadBuilder_SBuildingRequest& _roRequest,
                                   float _fLateralOffset, float _fStartOffset, float _fEndOffset, int _iSide);
    // Town buildings of 1 to 8 modules in runs with one-module gaps, the sizes limited by the
    // slope, drawn from the road mesh builder's generator. Only with the `city` option.
    static void fnBuildTownBuildings(RoadBuilder& _roBuilder, Scene_CNode* _poParent, RoadBlocLibrary& _roLibrary,
                                     int _iTownKind, int _iModuleIndex, float _fLateralOffset, float _fStartOffset,
                                     float _fEndOffset, int _iSide);
    // The dark low-detail shape of a list of quads (4 points each) under the parent; a list that
    // is empty or not of whole quads is reported ("bad quads to create City Lod"), its whole
    // quads kept. More than s_iMaxLowDetailVertices points make several shapes.
    static void fnBuildLowDetailMesh(Scene_CNode* _poParent, const std::vector<Scene_CPoint3>& _vecQuads);
    // The street pieces along one side of a town section: "streeta", "street" repeated,
    // "streetb". Only with the `city` option.
    static void fnBuildStreetBlocs(RoadBuilder& _roBuilder, Scene_CNode* _poParent, int _iTownKind,
                                   RoadBlocLibrary& _roLibrary, int _iModuleIndex, float _fLateralOffset,
                                   float _fStartOffset, float _fEndOffset, int _iSide, bool _bSidewalk);

    // Hangs the children of a bent clone under the parent one by one, the clone's placement
    // composed into each.
    static void fnAttachParts(Scene_CNode& _roParent, Scene_CNode& _roClone);
    // The road's slope at a profile parameter: the profile's climb over the centre's run.
    static float fnGetSlope(const RoadBuilder& _roBuilder, float _u);

private:
    // The near and far edges of a side and its free lengths, exchanged on the right side.
    struct SSide
    {
        const TQ_Spline* m_poNear;
        const TQ_Spline* m_poFar;
        float m_fStartOffset;
        float m_fEndOffset;
        float m_fLength;
        float m_fCentreLength;
        bool m_bRight;
        // The fraction of the section at that distance from the side's free start (counted
        // from the section's end on the right side).
        float fnFraction(float _fAlong) const
        {
            const float t = (_fAlong + m_fStartOffset) / m_fCentreLength;
            return m_bRight ? 1.0f - t : t;
        }
    };
    static SSide m_fn_oSide(const RoadBuilder& _roBuilder, float _fStartOffset, float _fEndOffset, int _iSide);
    // A clone of the bloc with geometry of its own (timer 1), null when it cannot be made.
    static Scene_TPointer<Scene_CNode> m_fn_spClone(const Scene_CNode& _roBloc);
    // The largest and smallest absolute slopes at the middles of n pieces.
    static void m_fn_vSlopes(const RoadBuilder& _roBuilder, int _iPieces, float& _rfLargest, float& _rfSmallest);
};
