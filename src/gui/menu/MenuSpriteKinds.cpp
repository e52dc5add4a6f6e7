// Graph, 3D and viewport sprites.
#include "gui/menu/MenuSpriteKinds.h"

#include "gui/draw3d/Anim.h"
#include "gui/draw3d/AnimInstance.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuKit.h"
#include "gui/menu/MenuReport.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/tools/Color.h"

#include <algorithm>
#include <cmath>

namespace {

// 16-bit indices reach this many ribbon vertices (3n - 2 of them for n points).
constexpr std::int32_t GRAPH_MAX_POINTS = 21845;
// Compared with the sine of the angle between two segments, so a turn of up to about 1.1 degrees
// towards the negative side still counts side 0 as the inner one.
constexpr float GRAPH_TURN = 0.02f;
// Compared with the raw cross product of two segments in squared pixels, not with an angle; at or
// below it the intersection is not computed, because it divides by that product.
constexpr float GRAPH_PARALLEL = 1e-6f;

// A position in screen pixels, or a direction or unit normal between two such positions.
struct SPoint
{
    float x;
    float y;
};

} // namespace

// Draws a curve through its points as a textured ribbon of constant width. The constructor links
// the fourth step of the draw chain to the list record, but leaves it as a None command, so
// nothing is sent until m_fn_vUpdate has built a ribbon and armed the step.
Menu_CSpriteGraph::Menu_CSpriteGraph(Menu_CEngine* _poEngine) : Menu_CSprite2DAbstract(_poEngine, Menu_eSprite_Graph)
{
    if (_poEngine != nullptr)
        m_oFormat.m_iRequestedFormat = _poEngine->m_fn_iGet2DFormat();
    MultiAPI_CCommand* poFinal = &m_aoCommands[MENU_SPRITE_DRAW_CHAIN + 3];
    m_fn_vSetDrawChain(poFinal);
    poFinal->m_fn_vSet(MultiAPI_ECommand_None, &m_oList, nullptr);
    m_oList.m_iStride = MULTIAPI_VERTEX2D_STRIDE;
    m_oList.m_poVertexFormat = &m_oFormat;
    m_afBounds[0] = m_afBounds[1] = m_afBounds[2] = m_afBounds[3] = 0.0f;
}

void Menu_CSpriteGraph::m_fn_vReset()
{
    m_fn_vClearData();
    Menu_CSprite2DAbstract::m_fn_vReset();
}

// Forgets the points but keeps the arrays and their capacity for the next curve. The bounds may
// stay stale here because the first point added afterwards overwrites all four. Disarming the
// final step stops the old ribbon from being sent again.
void Menu_CSpriteGraph::m_fn_vClearData()
{
    m_iNumPoints = 0;
    m_fn_poGetFinalStep()->code = MultiAPI_ECommand_None;
}

// Appends a point in data units; m_fn_vUpdate converts it to pixels. A refused point leaves the
// count and the bounds as they were, since both checks come before any change.
void Menu_CSpriteGraph::m_fn_vAddPoint(float _fX, float _fY)
{
    if (!VZ_CHECK(m_afX.size() == m_afY.size(), "graph data arrays are incorrect!"))
        return;
    if (!VZ_CHECK(m_iNumPoints < GRAPH_MAX_POINTS, "MenuEngine : Bad parameters"))
        return;
    // The first point sets both corners of the bounds. Starting from the zeros of the constructor
    // instead would wrongly take the origin into the bounds.
    if (m_iNumPoints == 0)
    {
        m_afBounds[0] = m_afBounds[2] = _fX;
        m_afBounds[1] = m_afBounds[3] = _fY;
    }
    else
    {
        m_afBounds[0] = std::min(m_afBounds[0], _fX);
        m_afBounds[1] = std::min(m_afBounds[1], _fY);
        m_afBounds[2] = std::max(m_afBounds[2], _fX);
        m_afBounds[3] = std::max(m_afBounds[3], _fY);
    }
    if (m_iNumPoints >= m_iPointCapacity)
    {
        // The + 2 lets the growth start from an empty array: 0 becomes 2, then 6, then 14. Both
        // arrays are resized together, which the size check at the top relies on; their size is
        // the capacity, and m_iNumPoints says how many entries count.
        m_iPointCapacity = 2 * m_iPointCapacity + 2;
        m_afX.resize(static_cast<std::size_t>(m_iPointCapacity), 0.0f);
        m_afY.resize(static_cast<std::size_t>(m_iPointCapacity), 0.0f);
    }
    m_afX[static_cast<std::size_t>(m_iNumPoints)] = _fX;
    m_afY[static_cast<std::size_t>(m_iNumPoints)] = _fY;
    ++m_iNumPoints;
}

// Sets the data window that is stretched over the container: the first corner goes to its bottom
// left, the second to its top right. Points outside the window land outside the container. A
// window without width or height is accepted here and refused by m_fn_vUpdate.
void Menu_CSpriteGraph::m_fn_vSetRange(float _fX0, float _fY0, float _fX1, float _fY1)
{
    m_afRange[0] = _fX0;
    m_afRange[1] = _fY0;
    m_afRange[2] = _fX1;
    m_afRange[3] = _fY1;
}

// Rebuilds the whole ribbon from the points, the data window and the container. Each segment
// becomes a quad of two triangles, and each inner point adds a triangle that closes the gap on the
// outer side of the turn. The final step is armed only at the end, once the vertex and index
// counts have proved right.
void Menu_CSpriteGraph::m_fn_vUpdate(float /*_fStep*/)
{
    MultiAPI_CCommand* poFinal = m_fn_poGetFinalStep();
    const std::int32_t n = m_iNumPoints;
    const float fRangeX = m_afRange[2] - m_afRange[0];
    const float fRangeY = m_afRange[3] - m_afRange[1];
    // Fewer than two points make no segment and disarm the step silently; the range is checked,
    // and reported, only when there is something to draw. It must not be zero because fnPoint
    // divides by it.
    if (n < 2 || !VZ_CHECK(fRangeX != 0.0f && fRangeY != 0.0f, "MenuEngine : Bad parameters"))
    {
        poFinal->code = MultiAPI_ECommand_None;
        return;
    }
    const float fPx = m_poContainer != nullptr ? m_poContainer->m_fn_fGetAbsoluteX() : 0.0f;
    const float fPy = m_poContainer != nullptr ? m_poContainer->m_fn_fGetAbsoluteY() : 0.0f;
    const float fCw = m_poContainer != nullptr ? m_poContainer->m_fn_fGetWidth() : 0.0f;
    const float fCh = m_poContainer != nullptr ? m_poContainer->m_fn_fGetHeight() : 0.0f;
    std::uint32_t uiColor = 0xFFFFFFFFu;
    m_fn_bGetColor(&uiColor);
    const float fHalf = m_fLineWidth / 2.0f;
    auto fnPoint = [&](std::int32_t i) {
        // Scales a data point into the container and flips y, as data counts upwards and the
        // screen downwards. With a range of 0 to 10, a height of 200 and a top at 50, the value
        // 2.5 gives (1 - 0.25) * 200 + 50 = 200.
        return SPoint{(m_afX[static_cast<std::size_t>(i)] - m_afRange[0]) / fRangeX * fCw + fPx,
                      (1.0f - (m_afY[static_cast<std::size_t>(i)] - m_afRange[1]) / fRangeY) * fCh + fPy};
    };
    // The unit normal of segment s (from point s to s + 1).
    auto fnNormal = [&](std::int32_t s) {
        const SPoint oA = fnPoint(s);
        const SPoint oB = fnPoint(s + 1);
        const float fDx = oB.x - oA.x;
        const float fDy = oB.y - oA.y;
        const float fLength = std::sqrt(fDx * fDx + fDy * fDy);
        // Two equal consecutive points have no direction; the zero normal avoids a division by
        // zero and collapses the ribbon's width there.
        return fLength > 0.0f ? SPoint{-fDy / fLength, fDx / fLength} : SPoint{0.0f, 0.0f};
    };
    // The two end points take two vertices each and the inner ones three: 2 + 3(n - 2) + 2 = 3n -
    // 2. The triangles are two per segment and one per inner point, 3n - 4 in all. Four points
    // give 10 vertices, 8 triangles and 24 indices.
    const std::size_t uiVertices = static_cast<std::size_t>(3 * n - 2);
    const std::size_t uiIndices = static_cast<std::size_t>(((n - 1) * 3 - 1) * 3);
    m_vecVertices.resize(uiVertices);
    m_vecIndices.resize(uiIndices);
    std::size_t uiV = 0;
    std::size_t uiI = 0;
    auto fnVertex = [&](SPoint _oPoint, std::int32_t _iPoint, float _fV) {
        // The u coordinate follows the point's number, not the distance along the curve: with five
        // points it is 0, 0.25, 0.5, 0.75 and 1, however far apart they lie. n is at least 2 here,
        // so the divisor is not zero.
        m_vecVertices[uiV] = {_oPoint.x, _oPoint.y, 0.1f, 1.0f, uiColor, static_cast<float>(_iPoint) / static_cast<float>(n - 1), _fV};
        return static_cast<std::uint16_t>(uiV++);
    };
    auto fnTriangle = [&](std::uint16_t _a, std::uint16_t _b, std::uint16_t _c) {
        // Indices that would not fit are not written but still counted, so that the check after
        // the loop sees the excess and disarms the step.
        if (uiI + 3 <= m_vecIndices.size())
        {
            m_vecIndices[uiI++] = _a;
            m_vecIndices[uiI++] = _b;
            m_vecIndices[uiI++] = _c;
        }
        else
            uiI += 3;
    };
    // Side 0 is left of the direction of travel (v 0), side 1 right (v 1).
    SPoint oNormal = fnNormal(0);
    SPoint oP = fnPoint(0);
    // The elements of a braced list are evaluated from left to right, so side 0 gets vertex 0 and
    // side 1 vertex 1.
    std::uint16_t auiStart[2] = {fnVertex({oP.x + oNormal.x * fHalf, oP.y + oNormal.y * fHalf}, 0, 0.0f),
                                 fnVertex({oP.x - oNormal.x * fHalf, oP.y - oNormal.y * fHalf}, 0, 1.0f)};
    // Each turn closes the segment from point j - 1 to point j. auiStart holds the two vertices
    // where that segment begins, auiEnd those where it ends, and auiNext those where the following
    // one begins.
    for (std::int32_t j = 1; j < n; ++j)
    {
        oP = fnPoint(j);
        const SPoint oIn = fnNormal(j - 1);
        std::uint16_t auiEnd[2];
        std::uint16_t auiNext[2];
        if (j == n - 1)
        {
            auiEnd[0] = fnVertex({oP.x + oIn.x * fHalf, oP.y + oIn.y * fHalf}, j, 0.0f);
            auiEnd[1] = fnVertex({oP.x - oIn.x * fHalf, oP.y - oIn.y * fHalf}, j, 1.0f);
        }
        else
        {
            const SPoint oOut = fnNormal(j);
            const SPoint oPrev = fnPoint(j - 1);
            const SPoint oNext = fnPoint(j + 1);
            const SPoint oD1 = {oP.x - oPrev.x, oP.y - oPrev.y};
            const SPoint oD2 = {oNext.x - oP.x, oNext.y - oP.y};
            // Positive when the path turns towards the normal, that is towards side 0, and
            // negative when it turns towards side 1.
            const float fCross = oD1.x * oD2.y - oD1.y * oD2.x;
            // Dividing by both lengths leaves the sine of the turn: steps of (10, 0) and (0, 10)
            // give 100 / 100 = 1. The floor of 1e-12 keeps the division defined when two
            // neighbouring points coincide.
            const float fTurn = fCross / std::max(std::sqrt((oD1.x * oD1.x + oD1.y * oD1.y) * (oD2.x * oD2.x + oD2.y * oD2.y)), 1e-12f);
            // The inner side of the turn meets at the intersection of its two offset edges.
            const int iInner = fTurn < -GRAPH_TURN ? 1 : 0;
            const float fSign = iInner == 0 ? 1.0f : -1.0f;
            // oA lies on the inner edge of the incoming segment and oB on that of the outgoing
            // one; the edges run along oD1 and oD2.
            const SPoint oA = {oPrev.x + fSign * oIn.x * fHalf, oPrev.y + fSign * oIn.y * fHalf};
            const SPoint oB = {oP.x + fSign * oOut.x * fHalf, oP.y + fSign * oOut.y * fHalf};
            // The value kept when the segments are nearly parallel: the plain offset of the point,
            // which is where the two edges practically coincide on a straight run.
            SPoint oMeet = {oP.x + fSign * oOut.x * fHalf, oP.y + fSign * oOut.y * fHalf};
            if (std::fabs(fCross) <= GRAPH_PARALLEL)
                VZ_REPORT("false", "segment presque paralleles!");
            else
            {
                // Solves oA + t * oD1 = oB + s * oD2 for t by crossing both sides with oD2. For
                // the points (0, 0), (10, 0), (10, 10) and a half width of 1, oA is (0, 1) and oB
                // is (9, 0), so t = 90 / 100 and the edges meet at (9, 1).
                const float fT = ((oB.x - oA.x) * oD2.y - (oB.y - oA.y) * oD2.x) / fCross;
                oMeet = {oA.x + fT * oD1.x, oA.y + fT * oD1.y};
            }
            const int iOuter = 1 - iInner;
            // The inner vertex is shared by both segments, while the outer side needs one vertex
            // per segment because their normals differ. This makes the three vertices per inner
            // point that uiVertices counts on.
            const std::uint16_t uiMeet = fnVertex(oMeet, j, static_cast<float>(iInner));
            const std::uint16_t uiOuterIn = fnVertex({oP.x - fSign * oIn.x * fHalf, oP.y - fSign * oIn.y * fHalf}, j, static_cast<float>(iOuter));
            const std::uint16_t uiOuterOut = fnVertex({oP.x - fSign * oOut.x * fHalf, oP.y - fSign * oOut.y * fHalf}, j, static_cast<float>(iOuter));
            auiEnd[iInner] = uiMeet;
            auiEnd[iOuter] = uiOuterIn;
            auiNext[iInner] = uiMeet;
            auiNext[iOuter] = uiOuterOut;
            fnTriangle(auiStart[0], auiStart[1], auiEnd[0]);
            fnTriangle(auiStart[1], auiEnd[1], auiEnd[0]);
            // Fills the wedge left open between the outer corners of the two segments, which gives
            // the join a flat, bevelled edge.
            fnTriangle(uiMeet, uiOuterIn, uiOuterOut);
            auiStart[0] = auiNext[0];
            auiStart[1] = auiNext[1];
            continue;
        }
        fnTriangle(auiStart[0], auiStart[1], auiEnd[0]);
        fnTriangle(auiStart[1], auiEnd[1], auiEnd[0]);
    }
    if (!VZ_CHECK(uiV == uiVertices, "zone dans les vertices") || !VZ_CHECK(uiI == uiIndices, "zone dans les faces"))
    {
        poFinal->code = MultiAPI_ECommand_None;
        return;
    }
    // The list only points into the member vectors, and a resize may move their storage, so the
    // pointers are set again at each update. The vectors must stay untouched until the list has
    // been sent.
    m_oList.m_pVertices = m_vecVertices.data();
    m_oList.m_iVertexCount = static_cast<std::int32_t>(uiVertices);
    m_oList.m_pui16Indices = m_vecIndices.data();
    m_oList.m_iIndexCapacity = static_cast<std::int32_t>(uiIndices);
    m_oList.m_iFirstIndex = 0;
    m_oList.SetPrimitiveCount(static_cast<std::int32_t>(uiIndices / 3));
    poFinal->m_fn_vSet(MultiAPI_ECommand_DrawPrimitiveList, &m_oList, nullptr);
}

void Menu_CSpriteGraph::m_fn_vDump()
{
    Log_fnPrintf("graph\n");
}

// Draws a mesh in the menu. The callback to this sprite sits between Begin3D and End3D, so that
// what it draws runs in 3D mode, and the states are reset afterwards for the sprites that follow.
// The chain refers to the sprite's own matrix and commands by address, so the object must not be
// moved.
Menu_CSprite3D::Menu_CSprite3D(Menu_CEngine* _poEngine) : Menu_CSprite(_poEngine, Menu_eSprite_3D)
{
    MultiAPI_CCommand* poChain = &m_aoCommands[MENU_SPRITE_DRAW_CHAIN];
    poChain[0].m_fn_vSet(MultiAPI_ECommand_SetWorldMatrix, &m_aoMatrices[MATRIX_FINAL], &poChain[1]);
    poChain[1].m_fn_vSet(MultiAPI_ECommand_Begin3D, nullptr, &poChain[2]);
    poChain[2].m_fn_vSet(MultiAPI_ECommand_Callback, static_cast<MultiAPI_CCallback*>(this), &poChain[3]);
    poChain[3].m_fn_vSet(MultiAPI_ECommand_End3D, nullptr, &poChain[4]);
    poChain[4].m_fn_vSet(MultiAPI_ECommand_ResetStates, nullptr, nullptr);
}

void Menu_CSprite3D::m_fn_vDraw()
{
    // A sprite that has no mesh, animation or device yet is skipped silently; an animation without
    // any level of detail is reported below.
    if (m_poMesh == nullptr || m_poMesh->m_fn_poGetAnim() == nullptr || m_poEngine == nullptr || m_poEngine->m_fn_poGetDevice() == nullptr)
        return;
    Draw3D_CAnim* poAnim = m_poMesh->m_fn_poGetAnim();
    if (!VZ_CHECK(poAnim->m_fn_iGetNumLOD() > 0, "Bad parameter."))
        return;
    // The level's list from its second node: the sprite's final matrix stays the world matrix.
    m_poEngine->m_fn_poGetDevice()->m_fn_vExecute(&poAnim->m_fn_poGetLOD(0)->m_fn_poGetDrawList()[1]);
}

// Replaces the previous rotation rather than adding to it. It reaches the screen when
// m_fn_vBuildFinal next combines the matrices.
void Menu_CSprite3D::m_fn_vRotate(float _fX, float _fY, float _fZ)
{
    Basic_fnSpriteRotation3D(&m_aoMatrices[MATRIX_RELATIVE], _fX, _fY, _fZ);
}

// Shows a mesh and ties its load and release lists to the sprite's creation and destruction
// chains. Null turns both chains into empty commands, so neither refers to the former mesh any
// longer.
void Menu_CSprite3D::m_fn_vSetMesh(Menu_CSpriteMesh* _poMesh)
{
    m_poMesh = _poMesh;
    if (_poMesh == nullptr)
    {
        m_aoCommands[MENU_SPRITE_CREATION_CHAIN].m_fn_vSet(MultiAPI_ECommand_None, nullptr, nullptr);
        m_aoCommands[MENU_SPRITE_DESTRUCTION_CHAIN].m_fn_vSet(MultiAPI_ECommand_None, nullptr, nullptr);
        return;
    }
    m_aoCommands[MENU_SPRITE_CREATION_CHAIN].m_fn_vSet(MultiAPI_ECommand_Execute, _poMesh->m_fn_poGetLoadChain(), nullptr);
    m_aoCommands[MENU_SPRITE_DESTRUCTION_CHAIN].m_fn_vSet(MultiAPI_ECommand_Execute, _poMesh->m_fn_poGetReleaseChain(), nullptr);
    // A mesh already in use is not loaded a second time. Without a device the load is left to the
    // creation chain, and the mesh is not marked as in use.
    if (_poMesh->m_fn_bIsInUse() || m_poEngine == nullptr || m_poEngine->m_fn_poGetDevice() == nullptr)
        return;
    m_poEngine->m_fn_poGetDevice()->m_fn_iCommand(MultiAPI_ECommand_Execute, _poMesh->m_fn_poGetLoadChain(), nullptr);
    _poMesh->m_fn_vSetInUse(true);
}

// Combines the matrices in a fixed order: the mesh's offset, scale, rotation, position, then the
// world. Scale and rotation come before the position so that they act about the mesh's origin and
// do not shift its place on the screen. From the second call on the result is also an input, so
// Basic_fnThen must accept the same matrix for both.
void Menu_CSprite3D::m_fn_vBuildFinal()
{
    Basic_CMatrix& roFinal = m_aoMatrices[MATRIX_FINAL];
    Basic_fnThen(&roFinal, m_aoMatrices[MATRIX_OFFSET], m_aoMatrices[MATRIX_SCALE]);
    Basic_fnThen(&roFinal, roFinal, m_aoMatrices[MATRIX_RELATIVE]);
    Basic_fnThen(&roFinal, roFinal, m_aoMatrices[MATRIX_POSITION]);
    Basic_fnThen(&roFinal, roFinal, m_aoMatrices[MATRIX_WORLD]);
}

// Changes only the x and y translation; the depth already in the matrix stays.
void Menu_CSprite3D::m_fn_vSetPosition(float _fX, float _fY)
{
    m_aoMatrices[MATRIX_POSITION].m[3][0] = _fX;
    m_aoMatrices[MATRIX_POSITION].m[3][1] = _fY;
}

void Menu_CSprite3D::m_fn_vSetScale(float _fX, float _fY)
{
    m_aoMatrices[MATRIX_SCALE].m[0][0] = _fX;
    m_aoMatrices[MATRIX_SCALE].m[1][1] = _fY;
}

namespace
{
// One past the last value of Menu_EAlign. On either axis it drops the mesh's own translation
// altogether, and the container's position on that axis is not used.
constexpr std::int32_t ALIGN_NONE = 6;

// Where the mesh's origin goes along one axis of the container, and its scale on that axis
// (given the container's scale, changed by the fitting modes). Shrinking (5) and unknown modes
// place as the start; a mesh without extent keeps the container's scale.
float fnPlace3D(std::int32_t _iAlign, float _fAbsolute, float _fHotSpot, float _fSize, float _fScale, float _fMin, float _fExtent,
                float* _pfScale)
{
    // The terms in _fMin make the mesh's edge, not its origin, meet the container. With a
    // container from 100 to 300, no hot spot, a scale of 2 and a mesh from -10 to 10, centring
    // gives 100 + (200 - 40) / 2 + 20 = 200, and the end gives 100 + 200 - 40 + 20 = 280, so that
    // the mesh stops at 300.
    switch (_iAlign)
    {
    case Menu_eAlign_Centre: return _fAbsolute + _fHotSpot + (_fSize - _fScale * _fExtent) * 0.5f - _fScale * _fMin;
    case Menu_eAlign_End: return _fAbsolute + _fHotSpot + _fSize - _fScale * _fExtent - _fScale * _fMin;
    case Menu_eAlign_Fit:
    case Menu_eAlign_FitAspect:
        if (VZ_CHECK(_fExtent != 0.0f, "A mesh without extent cannot be fitted to its container"))
            *_pfScale = _fSize / _fExtent;
        // Uses the fitted scale instead of _fScale, since the mesh's lower edge moves with the
        // scale it is drawn at. If the fit was refused, this is still the container's scale the
        // caller stored.
        return _fAbsolute + _fHotSpot - *_pfScale * _fMin;
    default: return _fAbsolute + _fHotSpot - _fScale * _fMin;
    }
}
} // namespace

// Places the mesh from the container's geometry and the mesh's bounds, rebuilds the final matrix,
// hands it to the device and draws. The order matters: the position and the scales must be stored
// before m_fn_vBuildFinal, and the matrix must be set before m_fn_vDraw.
void Menu_CSprite3D::m_fn_vUpdate(float /*_fStep*/)
{
    const Menu_ISpriteContainer* poContainer = m_poContainer;
    if (poContainer == nullptr || m_poMesh == nullptr)
    {
        // The flag limits the report to the first time, as this runs at each update.
        if (!m_bReportedUnplaced)
            VZ_REPORT(poContainer == nullptr ? "m_poContainer" : "m_poMesh", "A 3D sprite without container or mesh is not drawn");
        m_bReportedUnplaced = true;
        return;
    }
    const float s = poContainer->m_fn_fGetScale();
    float sx = s;
    float sy = s;
    const float W = m_poMesh->m_afMax[0] - m_poMesh->m_afMin[0];
    const float H = m_poMesh->m_afMax[1] - m_poMesh->m_afMin[1];
    Basic_CMatrix& roOffset = m_aoMatrices[MATRIX_OFFSET];
    const Draw3D_CAnimInstance* poInstance = m_poMesh->m_fn_poGetInstance();
    const Basic_CVector oTranslation = poInstance != nullptr ? poInstance->m_fn_roGetWorldMatrix().m_fn_oGetRow(3)
                                                             : Basic_CVector();
    // Written again at each update because the instance may have moved, and because the branches
    // below may clear it.
    roOffset.m_fn_vSetRow(3, oTranslation);

    const std::int32_t iAlignX = poContainer->m_fn_iGetAlignX();
    const std::int32_t iAlignY = poContainer->m_fn_iGetAlignY();
    const float fViewportHeight = m_poEngine != nullptr ? static_cast<float>(m_poEngine->m_fn_iGetViewportHeight()) : 0.0f;
    float X = 0.0f;
    if (iAlignX == ALIGN_NONE)
        roOffset.m_fn_vSetRow(3, Basic_CVector());
    else
        X = fnPlace3D(iAlignX, poContainer->m_fn_fGetAbsoluteX(), poContainer->m_fn_fGetHotSpotX(), poContainer->m_fn_fGetWidth(), s,
                      m_poMesh->m_afMin[0], W, &sx);
    // This start value serves ALIGN_NONE: it cancels the viewport's height further down and leaves
    // y at minus the container's height.
    float Y = fViewportHeight;
    if (iAlignY == ALIGN_NONE)
        roOffset.m_fn_vSetRow(3, Basic_CVector());
    else
        Y = fnPlace3D(iAlignY, poContainer->m_fn_fGetAbsoluteY(), poContainer->m_fn_fGetHotSpotY(), poContainer->m_fn_fGetHeight(), s,
                      m_poMesh->m_afMin[1], H, &sy);
    // One axis asking for it is enough to make both scales equal: 4 across and 2.5 down become 2.5
    // on both. An axis in another mode takes part with the container's scale.
    if (iAlignX == Menu_eAlign_FitAspect || iAlignY == Menu_eAlign_FitAspect)
        sx = sy = std::min(sx, sy);
    // The menus' 3D space counts y upwards from the bottom of the viewport.
    const float y = fViewportHeight - (poContainer->m_fn_fGetHeight() + Y);
    m_fn_vSetPosition(X, y);
    m_fn_vSetScale(sx, sy);
    if (s != 1.0f)
        m_aoMatrices[MATRIX_SCALE].m[2][2] = s;
    m_fn_vBuildFinal();
    // The chain set the final matrix of the previous update: the mesh is drawn under this one,
    // so that a sprite's first frame, or one after a move, is drawn where it is.
    if (m_poEngine != nullptr && m_poEngine->m_fn_poGetDevice() != nullptr)
        m_poEngine->m_fn_poGetDevice()->m_fn_iCommand(MultiAPI_ECommand_SetWorldMatrix, &m_aoMatrices[MATRIX_FINAL], nullptr);
    m_fn_vDraw();
}

void Menu_CSprite3D::m_fn_vDump()
{
    Log_fnPrintf("sprite 3D\n");
}

// Gives a 3D scene its own viewport inside the menu. The chain sets the viewport, clears its
// depth, enters 3D mode and calls the sprite back, then runs the restore steps.
Menu_CSpriteViewport::Menu_CSpriteViewport(Menu_CEngine* _poEngine) : Menu_CSprite(_poEngine, Menu_eSprite_Viewport)
{
    // A one-pixel viewport holds the place until m_fn_vUpdate reads the container.
    m_oViewport.x = 0;
    m_oViewport.y = 0;
    m_oViewport.m_iWidth = 1;
    m_oViewport.m_iHeight = 1;
    m_oViewport.m_iSpare = 0;
    m_oViewport.m_fScale = 1.0f;
    MultiAPI_CCommand* poChain = &m_aoCommands[MENU_SPRITE_DRAW_CHAIN];
    poChain[0].m_fn_vSet(MultiAPI_ECommand_SetViewport, &m_oViewport, &poChain[1]);
    poChain[1].m_fn_vSet(MultiAPI_ECommand_ClearViewportDepth, nullptr, &poChain[2]);
    poChain[2].m_fn_vSet(MultiAPI_ECommand_Begin3D, nullptr, &poChain[3]);
    poChain[3].m_fn_vSet(MultiAPI_ECommand_Callback, static_cast<MultiAPI_CCallback*>(this), &poChain[4]);
    // This empty step is the slot m_fn_vSetCallback fills. Its link to the restore steps must be
    // kept, or the rest of the menu would be drawn in the scene's viewport.
    poChain[4].m_fn_vSet(MultiAPI_ECommand_None, nullptr, &m_aoRestore[0]);
    // The engine's viewport, camera and projection come back after the draw.
    Menu_CViewport* poEngineViewport = _poEngine != nullptr ? _poEngine->m_fn_poGetViewportRecord() : nullptr;
    // Both pointers are read once, here: a projection the engine gets later is not restored by
    // this sprite. Where one is missing, its restore step becomes an empty command.
    void* pView = _poEngine != nullptr && _poEngine->m_fn_poGetProjection() != nullptr ? _poEngine->m_fn_poGetProjection()->m_fn_poGetViewPair() : nullptr;
    void* pProjection = _poEngine != nullptr && _poEngine->m_fn_poGetProjection() != nullptr ? _poEngine->m_fn_poGetProjection()->m_fn_poGetProjection() : nullptr;
    m_aoRestore[0].m_fn_vSet(MultiAPI_ECommand_SetViewport, poEngineViewport, &m_aoRestore[1]);
    m_aoRestore[1].m_fn_vSet(MultiAPI_ECommand_End3D, nullptr, &m_aoRestore[2]);
    m_aoRestore[2].m_fn_vSet(MultiAPI_ECommand_ResetStates, nullptr, &m_aoRestore[3]);
    m_aoRestore[3].m_fn_vSet(pView != nullptr ? MultiAPI_ECommand_SetView : MultiAPI_ECommand_None, pView, &m_aoRestore[4]);
    m_aoRestore[4].m_fn_vSet(pProjection != nullptr ? MultiAPI_ECommand_SetProjection : MultiAPI_ECommand_None, pProjection, nullptr);
}

// The list is executed by m_fn_vUpdate and is not copied, so it must outlive its use here. Null is
// refused and the former list stays.
void Menu_CSpriteViewport::m_fn_vSetSceneList(MultiAPI_CCommand* _poList)
{
    if (VZ_CHECK(_poList != nullptr, "MenuEngine : Bad parameter !"))
        m_poSceneList = _poList;
}

// Adds a callback that runs after the sprite's own and before the engine's viewport is restored,
// so it still draws into this one. Null is refused and leaves the slot as it was.
void Menu_CSpriteViewport::m_fn_vSetCallback(MultiAPI_CCallback* _poCallback)
{
    if (VZ_CHECK(_poCallback != nullptr, "MenuEngine : Bad parameter !"))
        m_aoCommands[MENU_SPRITE_DRAW_CHAIN + 4].m_fn_vSet(MultiAPI_ECommand_Callback, _poCallback, &m_aoRestore[0]);
}

// Refreshes the viewport record the chain points to, then executes the scene list if there is one.
// Without a container the last rectangle stays.
void Menu_CSpriteViewport::m_fn_vUpdate(float /*_fStep*/)
{
    if (m_poContainer != nullptr)
    {
        const Menu_ISpriteContainer& roContainer = *m_poContainer;
        const float fX = roContainer.m_fn_fGetHotSpotX() + roContainer.m_fn_fGetAbsoluteX();
        const float fY = roContainer.m_fn_fGetHotSpotY() + roContainer.m_fn_fGetAbsoluteY();
        float fWidth = roContainer.m_fn_fGetWidth();
        float fHeight = roContainer.m_fn_fGetHeight();
        // Every mode fills the container; the fit keeping the aspect makes it 4:3.
        if (roContainer.m_fn_iGetAlignX() == Menu_eAlign_FitAspect || roContainer.m_fn_iGetAlignY() == Menu_eAlign_FitAspect)
        {
            // The width takes the smaller side, so the result fits both ways: 400 by 200 becomes
            // 200 by 150, and 300 by 600 becomes 300 by 225.
            fWidth = std::min(fWidth, fHeight);
            fHeight = 0.75f * fWidth;
        }
        // Adding 0.5 before the cast rounds positive values to the nearest pixel: 10.6 becomes 11
        // and 10.4 becomes 10. The cast alone would cut both to 10.
        m_oViewport.x = static_cast<std::int32_t>(fX + 0.5f);
        m_oViewport.y = static_cast<std::int32_t>(fY + 0.5f);
        m_oViewport.m_iWidth = static_cast<std::int32_t>(fWidth + 0.5f);
        m_oViewport.m_iHeight = static_cast<std::int32_t>(fHeight + 0.5f);
    }
    if (m_poSceneList != nullptr && m_poEngine != nullptr && m_poEngine->m_fn_poGetDevice() != nullptr)
        m_poEngine->m_fn_poGetDevice()->m_fn_vExecute(m_poSceneList);
}

void Menu_CSpriteViewport::m_fn_vDump()
{
    Log_fnPrintf("viewport\n");
}
