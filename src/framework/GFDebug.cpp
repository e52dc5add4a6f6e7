// The debug overlay.
#include "framework/GFDebug.h"

#include "framework/GFDebugCamera.h"
#include "framework/GFDebugText.h"
#include "framework/TimeManager.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "render/GFContext.h"
#include "render/Renderer.h"
#include "render/ShaderLibrary.h"
#include "scene/Geometry.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/Pick.h"
#include "signals/FrameworkSignals.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// The slot drawing the lines of the overlay on every update of the debug camera.
Reg_CSlot<int(Scene_CCamera*)>& fnDrawSlot()
{
    // Function-local static, so it is built on first use and outlives a single overlay.
    // GFDebugCamera's signal is connected to this slot and not to the overlay; Init only points
    // the slot's delegate at the overlay it has just made.
    static Reg_CSlot<int(Scene_CCamera*)> s_oSlot;
    return s_oSlot;
}

// The last overlay made and not yet released.
GFDebug*& fnCurrentOverlay()
{
    // A plain pointer that owns nothing. Init sets it, and both Release and the destructor clear
    // it, but only when it still names the overlay that is going, so an older overlay cannot
    // switch off a newer one.
    static GFDebug* s_poOverlay = nullptr;
    return s_poOverlay;
}

// Splits 0xAARRGGBB into channels from 0 to 1. For 0xFFFF8000 the shifts give red 255, green 128,
// blue 0 and alpha 255, so the result is (1.0, 0.502, 0.0, 1.0).
Scene_CColor fnColor(unsigned _uiColor)
{
    return {static_cast<float>((_uiColor >> 16) & 0xFFu) / 255.0f, static_cast<float>((_uiColor >> 8) & 0xFFu) / 255.0f,
            static_cast<float>(_uiColor & 0xFFu) / 255.0f, static_cast<float>(_uiColor >> 24) / 255.0f};
}

// Axis 0 is x, 1 is y and any other index is z. With fnSetAxis it lets one circle routine serve
// several planes.
float fnAxis(const Scene_CPoint3& _roPoint, int _iAxis) { return _iAxis == 0 ? _roPoint.x : _iAxis == 1 ? _roPoint.y : _roPoint.z; }
void fnSetAxis(Scene_CPoint3& _roPoint, int _iAxis, float _fValue) { (_iAxis == 0 ? _roPoint.x : _iAxis == 1 ? _roPoint.y : _roPoint.z) = _fValue; }

// A unit vector across a direction: the direction crossed with the world axis it lies least
// along (the x axis for a null direction).
Scene_CPoint3 fnPerpendicular(const Scene_CPoint3& _roDirection)
{
    // Absolute values, because only the size of a component counts when looking for the axis
    // farthest from the direction, not its sign.
    const float fX = std::fabs(_roDirection.x);
    const float fY = std::fabs(_roDirection.y);
    const float fZ = std::fabs(_roDirection.z);
    // Taking the axis of the smallest component keeps the cross product well away from zero for
    // any direction with a length. On a tie x goes before y and y before z: (0, 0, 5) picks x, and
    // the cross product (0, 5, 0) becomes (0, 1, 0).
    const Scene_CPoint3 oAxis = fX <= fY && fX <= fZ ? Scene_CPoint3{1.0f, 0.0f, 0.0f}
                                : fY <= fZ           ? Scene_CPoint3{0.0f, 1.0f, 0.0f}
                                                     : Scene_CPoint3{0.0f, 0.0f, 1.0f};
    Scene_CPoint3 oPerpendicular = _roDirection.Cross(oAxis);
    // A length of 0 comes from a null direction, which has no perpendicular; a fixed unit vector
    // is returned so that callers have one in this case too.
    if (oPerpendicular.Unitize() == 0.0f)
        return {1.0f, 0.0f, 0.0f};
    return oPerpendicular;
}

// The process-wide text of the mouse position shown by picking.
GFDebugStringItem& fnMouseItem()
{
    // Allocated once and not deleted here, because Pick hands its address to the debug text
    // registry, and the item has to stay valid between calls.
    static GFDebugStringItem* const s_poItem = new GFDebugStringItem();
    return *s_poItem;
}

} // namespace

// Binds each slot to its handler without connecting any of them to a signal; that is left to Init,
// OnDebugMode and m_fn_vConnectHandlers. The slots hold this object's address, which is one reason
// why the overlay cannot be copied.
GFDebug::GFDebug()
{
    // The overlay is itself a slot through its base class, so this call binds the base;
    // m_fn_vConnectHandlers then connects "this" where the other handlers connect a member.
    m_fn_vSetDelegate(this, &GFDebug::OnRefreshTextures);
    m_oSetTextureSlot.m_fn_vSetDelegate(this, &GFDebug::OnSetTexture);
    m_oDrawSphereSlot.m_fn_vSetDelegate(this, &GFDebug::OnDrawSphere);
    m_oDrawCircleSlot.m_fn_vSetDelegate(this, &GFDebug::OnDrawCircle);
    m_oDrawLineSlot.m_fn_vSetDelegate(this, &GFDebug::OnDrawLine);
    m_oDrawArrowSlot.m_fn_vSetDelegate(this, &GFDebug::OnDrawArrow);
    m_oDrawTriangleSlot.m_fn_vSetDelegate(this, &GFDebug::OnDrawTriangle);
    m_oEmptyStepLinesSlot.m_fn_vSetDelegate(this, &GFDebug::OnEmptyStepLines);
    m_oEmptyFrameLinesSlot.m_fn_vSetDelegate(this, &GFDebug::OnEmptyFrameLines);
    m_oDebugModeSlot.m_fn_vSetDelegate(this, &GFDebug::OnDebugMode);
    m_oSetCameraSlot.m_fn_vSetDelegate(this, &GFDebug::OnSetCamera);
}

// Does the same as the last step of Release, for an overlay deleted without it. After Release the
// current pointer is already null or names another overlay, so nothing is done twice.
GFDebug::~GFDebug()
{
    if (fnCurrentOverlay() == this)
    {
        fnCurrentOverlay() = nullptr;
        fnDrawSlot().m_fn_vDisconnectAll();
    }
}

// The order matters: the draw slot gets its delegate before it is connected to the debug camera,
// and the debug camera receives its scene camera before that connection too, so the first update
// finds both ready.
GFDebug* GFDebug::Init(int _iFlag)
{
    // 1. and 2. The overlay and the slot drawing its lines.
    GFDebug* poDebug = new GFDebug();
    fnCurrentOverlay() = poDebug;
    // The slot is shared by the process, so making a second overlay turns the drawing over to that
    // one.
    fnDrawSlot().m_fn_vSetDelegate(poDebug, &GFDebug::DrawLines);
    // 3. The debug text.
    GFDebugTextRegistry::Get();
    // 4. The debug camera's scene camera, looking at the origin from above the -y side.
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    // Ten units back along y and ten up: the camera looks down at the origin at 45 degrees, with z
    // as the up direction.
    spCamera->SetTranslate({0.0f, -10.0f, 10.0f});
    spCamera->Update(0.0f, true);
    // Kept outside the check so that the call does not depend on how the check is built. A failure
    // is only reported, and Init goes on with the camera as it stands.
    const bool bRes = spCamera->LookAtWorldPoint({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    VZ_CHECK(bRes, "Erreur LookAtWorldPoint");
    Scene_CFrustum oFrustum;
    // The window is 0.8 wide and 0.6 high at the near distance of 1, a 4:3 picture with a vertical
    // opening of about 33 degrees (twice the arc tangent of 0.3). OnSetCamera leaves these values
    // alone.
    oFrustum.m_fLeft = -0.40000004f;
    oFrustum.m_fRight = 0.40000004f;
    oFrustum.m_fTop = 0.3f;
    oFrustum.m_fBottom = -0.3f;
    oFrustum.m_fNear = 1.0f;
    oFrustum.m_fFar = 2000.0f;
    oFrustum.m_bOrtho = false;
    spCamera->SetViewFrustum(oFrustum);
    spCamera->SetViewPort({0.0f, 1.0f, 1.0f, 0.0f});
    GFDebugCamera& roDebugCamera = GFDebugCamera::GetInstance();
    roDebugCamera.SetCamera(spCamera.get());
    spCamera->Update(0.0f, true);
    // 5. The lines drawn on every update of the debug camera.
    Reg_fnConnect(&roDebugCamera.GetOnUpdated(), &fnDrawSlot());
    // 6. Debug mode and the camera synchronisation.
    Reg_fnConnect(GFOnDebugMode(), &poDebug->m_oDebugModeSlot);
    // These two connections stay until Release, whatever the debug mode, since it is through the
    // first of them that the mode is switched on again.
    Reg_fnConnect(GFDebugSetCamera(), &poDebug->m_oSetCameraSlot);
    // 7. The drawing handlers at once when asked.
    if (_iFlag != 0)
        poDebug->m_fn_vConnectHandlers(false);
    return poDebug;
}

// Lets go of the scene objects first and the connections afterwards. An emptying signal arriving
// in between finds buffers without a line set, which s_fn_vEmpty accepts.
void GFDebug::Release()
{
    // 1. The debug text's strings and font (the registry stays).
    GFDebugText::ReleaseAll();
    // 2. to 3. The lines, the grid and its camera.
    m_kFrameLines = SLineBuffer();
    m_spVertexColorProperty = nullptr;
    for (int i = s_iGridSide - 1; i >= 0; --i)
        for (int j = s_iGridSide - 1; j >= 0; --j)
        {
            m_aakTextureCells[i][j].m_spTexturing = nullptr;
            m_aakTextureCells[i][j].m_spGeometry = nullptr;
        }
    // The scratch row still refers to the cells of the last row built (row 4), so clearing the
    // grid alone would keep those five geometries and their properties alive.
    for (int j = s_iGridSide - 1; j >= 0; --j)
        m_akScratchRow[j] = STextureCell();
    m_spRTScreenSpaceCamera = nullptr;
    m_kStepLines = SLineBuffer();
    // 4. Every connection: the lines are no longer drawn for this overlay.
    m_fn_vDisconnectHandlers();
    Reg_fnDisconnect(GFOnDebugMode(), &m_oDebugModeSlot);
    Reg_fnDisconnect(GFDebugSetCamera(), &m_oSetCameraSlot);
    if (fnCurrentOverlay() == this)
    {
        fnCurrentOverlay() = nullptr;
        fnDrawSlot().m_fn_vDisconnectAll();
    }
}

// ---- Connections ------------------------------------------------------------------------------

void GFDebug::m_fn_vConnectHandlers(bool _bWithEmptying)
{
    // The argument decides about the two emptying slots only. Without them added lines stay in
    // their buffer, except that DrawAndEmpty clears the step's, and a full buffer turns new lines
    // away.
    Reg_fnConnect(GFDebugDrawLine(), &m_oDrawLineSlot);
    Reg_fnConnect(GFDebugDrawArrow(), &m_oDrawArrowSlot);
    Reg_fnConnect(GFDebugDrawTriangle(), &m_oDrawTriangleSlot);
    Reg_fnConnect(GFDebugDrawCircle(), &m_oDrawCircleSlot);
    Reg_fnConnect(GFDebugDrawSphere(), &m_oDrawSphereSlot);
    Reg_fnConnect(GFDebugSetTexture(), &m_oSetTextureSlot);
    Reg_fnConnect(GFDebugRefreshTextures(), this);
    if (_bWithEmptying)
    {
        Reg_fnConnect(GFOnFixedStep(), &m_oEmptyStepLinesSlot);
        Reg_fnConnect(GFOnFrame(), &m_oEmptyFrameLinesSlot);
    }
}

// Takes off the emptying slots as well, so that one call undoes m_fn_vConnectHandlers with either
// argument. The debug mode and camera slots are not touched here; Release handles them itself.
void GFDebug::m_fn_vDisconnectHandlers()
{
    Reg_fnDisconnect(GFDebugDrawLine(), &m_oDrawLineSlot);
    Reg_fnDisconnect(GFDebugDrawArrow(), &m_oDrawArrowSlot);
    Reg_fnDisconnect(GFDebugDrawTriangle(), &m_oDrawTriangleSlot);
    Reg_fnDisconnect(GFDebugDrawCircle(), &m_oDrawCircleSlot);
    Reg_fnDisconnect(GFDebugDrawSphere(), &m_oDrawSphereSlot);
    Reg_fnDisconnect(GFDebugSetTexture(), &m_oSetTextureSlot);
    Reg_fnDisconnect(GFDebugRefreshTextures(), this);
    Reg_fnDisconnect(GFOnFixedStep(), &m_oEmptyStepLinesSlot);
    Reg_fnDisconnect(GFOnFrame(), &m_oEmptyFrameLinesSlot);
}

// Switches two things together: the debug camera's update, which leads to DrawLines, and the
// handlers that fill and empty the buffers. Lines already collected are not cleared when the mode
// goes off.
int GFDebug::OnDebugMode(int _iFlag)
{
    Reg_CSlot<int(float)>& roCameraUpdate = GFDebugCamera::GetInstance().GetUpdateSlot();
    if (_iFlag != 0)
    {
        // The debug camera moves, and so draws the lines, on every debug frame.
        {
            // The signal's mutex is held for the rebinding alone; the inner block ends before the
            // handlers are connected to the other signals.
            CMutexLock oLock(GFOnDebugFrame2()->m_fn_poGetMutex());
            roCameraUpdate.m_fn_vRebind(GFOnDebugFrame2(), true);
        }
        m_fn_vConnectHandlers(true);
        return 0;
    }
    // Without its update slot the debug camera is no longer driven by the debug frames, so the
    // lines are not drawn by that path either.
    roCameraUpdate.m_fn_vDisconnectAll();
    m_fn_vDisconnectHandlers();
    // Arrows are still collected outside debug mode once the program has its context.
    if (RegFire0(GFGetContext()) != nullptr)
        Reg_fnConnect(GFDebugDrawArrow(), &m_oDrawArrowSlot);
    return 0;
}

// Copies place, rotation and view port, but not the frustum, so the debug camera keeps the opening
// and depth range set by Init. A null camera on either side leaves things as they are.
int GFDebug::OnSetCamera(Scene_CCamera* _poCamera)
{
    Scene_CCamera* poDebugCamera = GFDebugCamera::GetInstance().GetCamera();
    if (_poCamera == nullptr || poDebugCamera == nullptr)
        return 0;
    // World values go into the camera's own transform, which gives the same view as long as the
    // debug camera has no parent that moves it. The Update below then carries them into its world
    // transform.
    poDebugCamera->SetTranslate(_poCamera->GetWorldTranslate());
    poDebugCamera->SetRotate(_poCamera->GetWorldRotate());
    poDebugCamera->SetViewPort(_poCamera->GetViewPort());
    poDebugCamera->Update(0.0f, true);
    return 0;
}

// ---- Line buffers -----------------------------------------------------------------------------

GFDebug::SLineBuffer& GFDebug::m_fn_roChooseBuffer()
{
    // The choice is made at the time of the signal: the same call lands in the frame's lines
    // inside a frame and in the step's outside it, and that decides which signal empties it.
    SLineBuffer& roBuffer = GFTimeManager::IsInFrame() != 0 ? m_kFrameLines : m_kStepLines;
    if (!roBuffer.m_spLines)
    {
        // 1. The arrays, allocated once.
        roBuffer.m_uwCapacity = s_uwCapacity;
        roBuffer.m_uwUsed = 0;
        // The arrays are created at full size, so the adding methods write by index and the
        // vertices do not have to grow. 8096 vertices hold 4048 separate lines, or 2023 triangles.
        auto* poData = new Scene_CLinesData();
        poData->SetVertices(std::vector<Scene_CPoint3>(s_uwCapacity), {}, std::vector<Scene_CColor>(s_uwCapacity));
        poData->SetConnections(std::vector<std::uint8_t>(s_uwCapacity, 0));
        poData->m_eConsistency = Scene_CGeometryData::eMutable;
        // 2. Their own colours, unlit.
        m_spVertexColorProperty = new Scene_CVertexColorProperty();
        m_spVertexColorProperty->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
        m_spVertexColorProperty->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
        // 3. and 4. The line set, nothing drawn yet.
        roBuffer.m_spLines = new Scene_CLines(poData);
        // The arrays already hold 8096 default vertices; an active count of 0 keeps them out of
        // the picture until something is added.
        poData->SetActiveVertexCount(0);
        roBuffer.m_spLines->AttachProperty(m_spVertexColorProperty.get());
        roBuffer.m_spLines->UpdateProperties();
    }
    return roBuffer;
}

// To be called after the vertices, the flags and m_uwUsed have been written, since it passes the
// used count on as the number of active vertices. Without the marks the renderer would have no
// notice that the arrays changed.
void GFDebug::m_fn_vMarkChanged(SLineBuffer& _roBuffer)
{
    Scene_CLinesData* poData = _roBuffer.m_spLines->GetLinesData();
    poData->SetActiveVertexCount(_roBuffer.m_uwUsed);
    // The connection flags are the segments' indices.
    poData->MarkAsChanged(Scene_CGeometryData::ePositions | Scene_CGeometryData::eColors | Scene_CGeometryData::eTriangles);
    _roBuffer.m_spLines->Update(0.0f, true);
}

// Answers false and writes nothing when two more vertices do not fit; OnDrawArrow relies on this
// to give up the head together with the shaft.
bool GFDebug::m_fn_bAddLine(SLineBuffer& _roBuffer, const Scene_CPoint3& _roA, const Scene_CPoint3& _roB, const Scene_CColor& _roColor)
{
    const int iUsed = _roBuffer.m_uwUsed;
    // Vertices iUsed and iUsed + 1 are written, so iUsed may be at most the capacity less 2: with
    // 8096, a line at 8094 still fits and one at 8095 is refused.
    if (iUsed >= _roBuffer.m_uwCapacity - 1)
        return false;
    Scene_CLinesData* poData = _roBuffer.m_spLines->GetLinesData();
    const std::size_t uiAt = static_cast<std::size_t>(iUsed);
    poData->m_vecPositions[uiAt] = _roA;
    poData->m_vecPositions[uiAt + 1] = _roB;
    poData->m_vecColors[uiAt] = poData->m_vecColors[uiAt + 1] = _roColor;
    // A flag joins a vertex to the one after it. Only the first vertex of the pair gets it; the
    // second keeps the cleared flag, so the line does not run on into the next shape. Two lines
    // use vertices 0 to 3 with flags set at 0 and 2.
    poData->SetConnection(iUsed, true);
    _roBuffer.m_uwUsed = static_cast<std::uint16_t>(iUsed + 2);
    m_fn_vMarkChanged(_roBuffer);
    return true;
}

bool GFDebug::m_fn_bAddTriangle(SLineBuffer& _roBuffer, const Scene_CPoint3& _roA, const Scene_CPoint3& _roB, const Scene_CPoint3& _roC,
                                const Scene_CColor& _roColor)
{
    // The outline takes four vertices, the first corner being repeated to close it. Flags at the
    // first three give the sides A-B, B-C and C-A, and the fourth stays clear to end the strip.
    const int iUsed = _roBuffer.m_uwUsed;
    // Stricter than the four vertices need: with a capacity of 8096 the last start accepted is
    // 8091.
    if (iUsed >= _roBuffer.m_uwCapacity - 4)
        return false;
    Scene_CLinesData* poData = _roBuffer.m_spLines->GetLinesData();
    const Scene_CPoint3* apoCorners[4] = {&_roA, &_roB, &_roC, &_roA};
    for (int i = 0; i < 4; ++i)
    {
        poData->m_vecPositions[static_cast<std::size_t>(iUsed + i)] = *apoCorners[i];
        poData->m_vecColors[static_cast<std::size_t>(iUsed + i)] = _roColor;
        if (i < 3)
            poData->SetConnection(iUsed + i, true);
    }
    _roBuffer.m_uwUsed = static_cast<std::uint16_t>(iUsed + 4);
    m_fn_vMarkChanged(_roBuffer);
    return true;
}

// Writes the points directly into the buffer instead of adding separate lines, so a circle needs
// one vertex a point and a single m_fn_vMarkChanged. A circle that does not fit is left out whole.
void GFDebug::m_fn_vAddCircle(const Scene_CPoint3& _roCentre, float _fRadius, const Scene_CColor& _roColor, int _iCosAxis, int _iSinAxis)
{
    // Nothing while the frame is post-processed.
    const GFContext* poContext = RegFire0(GFGetContext());
    if (poContext != nullptr && poContext->m_bPostProcessing)
        return;
    // The number of points grows with the radius: 10 gives 15 points and 100 gives 150, while a
    // radius below 6 gets the minimum of 8. The absolute value lets a negative radius work too.
    int iPoints = static_cast<int>(std::fabs(_fRadius * 1.5f));
    if (iPoints <= 8)
        iPoints = 8;
    SLineBuffer& roBuffer = m_fn_roChooseBuffer();
    // The test below also leaves room for the separator: with 15 points and 8096 vertices the
    // highest start accepted is 8080, which brings the used count to exactly 8096.
    const int iUsed = roBuffer.m_uwUsed;
    // A circle of as many points as the capacity never fits.
    if (iPoints >= roBuffer.m_uwCapacity || iUsed >= roBuffer.m_uwCapacity - iPoints)
        return;
    Scene_CLinesData* poData = roBuffer.m_spLines->GetLinesData();
    for (int i = 0; i < iPoints; ++i)
    {
        const float fAngle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(iPoints);
        // Starting from the centre keeps the third coordinate, the one neither axis touches, so
        // the circle lies in the plane through its centre.
        Scene_CPoint3 oPoint = _roCentre;
        fnSetAxis(oPoint, _iCosAxis, fnAxis(_roCentre, _iCosAxis) + _fRadius * std::cos(fAngle));
        fnSetAxis(oPoint, _iSinAxis, fnAxis(_roCentre, _iSinAxis) + _fRadius * std::sin(fAngle));
        poData->m_vecPositions[static_cast<std::size_t>(iUsed + i)] = oPoint;
        poData->m_vecColors[static_cast<std::size_t>(iUsed + i)] = _roColor;
        // No segment from the last point back to the first.
        if (i + 1 < iPoints)
            poData->SetConnection(iUsed + i, true);
    }
    // The vertex after the last point is left out, a separator.
    roBuffer.m_uwUsed = static_cast<std::uint16_t>(iUsed + iPoints + 1);
    m_fn_vMarkChanged(roBuffer);
}

// Keeps the line set and its arrays for the next lines and only resets the flags and counts. A
// buffer not used yet has no line set and is left alone.
void GFDebug::s_fn_vEmpty(SLineBuffer& _roBuffer)
{
    if (!_roBuffer.m_spLines)
        return;
    Scene_CLinesData* poData = _roBuffer.m_spLines->GetLinesData();
    // The adding methods only ever set flags, so old ones must be cleared here. Otherwise a
    // circle's flags would join up separate lines later written over the same vertices.
    poData->ClearConnections(poData->GetVertexCount());
    _roBuffer.m_uwUsed = 0;
    poData->SetActiveVertexCount(0);
    // Positions and colours need no mark: with no active vertex they are not drawn, and the next
    // shape added marks them itself.
    poData->MarkAsChanged(Scene_CGeometryData::eTriangles);
}

int GFDebug::OnEmptyStepLines(float)
{
    s_fn_vEmpty(m_kStepLines);
    return 0;
}

int GFDebug::OnEmptyFrameLines(float)
{
    s_fn_vEmpty(m_kFrameLines);
    return 0;
}

int GFDebug::OnDrawLine(const Scene_CPoint3* _poA, const Scene_CPoint3* _poB, unsigned _uiColor)
{
    if (_poA != nullptr && _poB != nullptr)
        m_fn_bAddLine(m_fn_roChooseBuffer(), *_poA, *_poB, fnColor(_uiColor));
    return 0;
}

// Uses up to ten vertices: two for the shaft and four for each of the two head triangles. The
// parts are added one by one, so in a nearly full buffer an arrow can end up with its shaft but
// not its whole head.
int GFDebug::OnDrawArrow(const Scene_CPoint3* _poA, const Scene_CPoint3* _poB, unsigned _uiColor)
{
    if (_poA == nullptr || _poB == nullptr)
        return 0;
    const Scene_CColor oColor = fnColor(_uiColor);
    SLineBuffer& roBuffer = m_fn_roChooseBuffer();
    // 1. The shaft.
    if (!m_fn_bAddLine(roBuffer, *_poA, *_poB, oColor))
        return 0;
    // 2. and 3. Two crossed triangles at the head, when the arrow has a length.
    const Scene_CPoint3 oD = *_poB - *_poA;
    // oP and oQ are unit vectors at right angles to the arrow and to each other, one for each head
    // triangle. Along x, oP is (0, 0, 1) and oQ is (0, 1, 0).
    const Scene_CPoint3 oP = fnPerpendicular(oD);
    Scene_CPoint3 oQ = oP.Cross(oD);
    oQ.Unitize();
    // Tested before the division by the length below; an arrow of 0.0001 or shorter keeps its
    // shaft only.
    const float fLength = oD.Length();
    if (fLength <= 0.0001f)
        return 0;
    // 4. and 5. A head of 8 % of the length.
    const float fHead = 0.08f * fLength;
    // The head's base lies this far behind the tip and reaches equally far to each side. From (0,
    // 0, 0) to (10, 0, 0) the head is 0.8, so the first triangle has its tip at x = 10 and its
    // base corners at (9.2, 0, 0.8) and (9.2, 0, -0.8).
    const Scene_CPoint3 oBack = oD * (fHead / fLength);
    const Scene_CPoint3& roB = *_poB;
    m_fn_bAddTriangle(roBuffer, roB, roB + oP * fHead - oBack, roB - oP * fHead - oBack, oColor);
    m_fn_bAddTriangle(roBuffer, roB, roB + oQ * fHead - oBack, roB - oQ * fHead - oBack, oColor);
    return 0;
}

int GFDebug::OnDrawTriangle(const Scene_CPoint3* _poA, const Scene_CPoint3* _poB, const Scene_CPoint3* _poC, unsigned _uiColor)
{
    if (_poA != nullptr && _poB != nullptr && _poC != nullptr)
        m_fn_bAddTriangle(m_fn_roChooseBuffer(), *_poA, *_poB, *_poC, fnColor(_uiColor));
    return 0;
}

int GFDebug::OnDrawCircle(const Scene_CPoint3* _poCentre, float _fRadius, unsigned _uiColor)
{
    // Cosine along x and sine along y: the circle lies flat, at the height of its centre.
    if (_poCentre != nullptr)
        m_fn_vAddCircle(*_poCentre, _fRadius, fnColor(_uiColor), 0, 1);
    return 0;
}

int GFDebug::OnDrawSphere(const Scene_CPoint3* _poCentre, float _fRadius, unsigned _uiColor)
{
    if (_poCentre == nullptr)
        return 0;
    // Three circles around the same centre, in the xy, xz and zy planes, stand for the sphere.
    // Each looks for room on its own; with a radius of 10 they take 3 x 16 = 48 vertices.
    const Scene_CColor oColor = fnColor(_uiColor);
    m_fn_vAddCircle(*_poCentre, _fRadius, oColor, 0, 1);
    m_fn_vAddCircle(*_poCentre, _fRadius, oColor, 0, 2);
    m_fn_vAddCircle(*_poCentre, _fRadius, oColor, 2, 1);
    return 0;
}

void GFDebug::m_fn_vDrawBuffer(SLineBuffer& _roBuffer, Scene_CCamera& _roCamera)
{
    Render_CRenderer* poRenderer = Render_CRenderer::GetCurrent();
    // Fewer than two vertices cannot make a segment, and leaving here avoids opening a frame for
    // nothing.
    if (!_roBuffer.m_spLines || _roBuffer.m_uwUsed <= 1 || poRenderer == nullptr)
        return;
    // Into the target in use, or a frame of the back buffer of their own.
    const bool bOwnFrame = !poRenderer->IsInFrame();
    if (bOwnFrame && !poRenderer->BeginFrame())
        return;
    // Whatever was opened here is closed here, and a frame or target opened by the caller is left
    // open. A target that cannot be opened skips the drawing, but the frame below is still ended.
    const bool bOwnTarget = !poRenderer->IsInTarget();
    if (!bOwnTarget || poRenderer->BeginUsingDefaultRenderTarget(0))
    {
        poRenderer->SetCameraData(_roCamera);
        poRenderer->SetPropertyState(&_roBuffer.m_spLines->GetPropertyState());
        poRenderer->RenderImmediate(*_roBuffer.m_spLines);
        // The state points into the line set, so it is taken back from the renderer once the lines
        // are drawn.
        poRenderer->SetPropertyState(nullptr);
        if (bOwnTarget)
            poRenderer->EndUsingRenderTarget();
    }
    if (bOwnFrame)
        poRenderer->EndFrame();
}

// Leaves both buffers as they are, so the same lines are drawn again on the next update unless an
// emptying signal came in between.
int GFDebug::DrawLines(Scene_CCamera* _poCamera)
{
    if (_poCamera == nullptr)
        return 0;
    m_fn_vDrawBuffer(m_kStepLines, *_poCamera);
    m_fn_vDrawBuffer(m_kFrameLines, *_poCamera);
    return 0;
}

// For drawing outside the debug camera's signal. With a null camera nothing is drawn, but the
// step's lines are still emptied.
void GFDebug::DrawAndEmpty(Scene_CCamera* _poCamera)
{
    GFDebug* poOverlay = fnCurrentOverlay();
    if (poOverlay == nullptr)
        return;
    poOverlay->DrawLines(_poCamera);
    s_fn_vEmpty(poOverlay->m_kStepLines);
}

// ---- The texture grid -------------------------------------------------------------------------

void GFDebug::m_fn_vBuildGrid()
{
    // 1. and 2. The camera of the grid.
    Render_CRenderer* poRenderer = Render_CRenderer::GetCurrent();
    if (!m_spRTScreenSpaceCamera)
    {
        m_spRTScreenSpaceCamera = new Scene_CScreenSpaceCamera();
        m_spRTScreenSpaceCamera->SetName("GFDebug::m_spRTScreenSpaceCamera");
        m_spRTScreenSpaceCamera->Update(0.0f, true);
    }
    // 3. A fifth of the frame a cell.
    const int iWidth = poRenderer != nullptr ? poRenderer->GetDevice().m_fn_iGetWidth() / s_iGridSide : 0;
    const int iHeight = poRenderer != nullptr ? poRenderer->GetDevice().m_fn_iGetHeight() / s_iGridSide : 0;
    // 4. The cells, row after row (a row runs down the screen's columns).
    for (int i = 0; i < s_iGridSide; ++i)
    {
        STextureCell akRow[s_iGridSide];
        for (int j = 0; j < s_iGridSide; ++j)
        {
            Scene_TPointer<Scene_CScreenGeometry> spGeometry = new Scene_CScreenGeometry();
            Scene_CScreenRect oRect;
            // The first index moves across the screen and the second down it: with cells of 384 x
            // 216, cell (1, 2) starts at left 384 and top 432.
            oRect.m_iLeft = i * iWidth;
            oRect.m_iTop = j * iHeight;
            oRect.m_iWidth = iWidth;
            oRect.m_iHeight = iHeight;
            oRect.m_oColor = {1.0f, 1.0f, 1.0f, 1.0f};
            spGeometry->m_vecRects.push_back(oRect);
            spGeometry->SetShaderName(s_szGridShader);
            spGeometry->SetName("ScreenAlignedQuad");
            Scene_TPointer<Scene_CTexturingProperty> spTexturing = new Scene_CTexturingProperty();
            spTexturing->m_eApply = Scene_CTexturingProperty::eReplace;
            spGeometry->AttachProperty(spTexturing.get());
            spGeometry->UpdateProperties();
            // The camera and the cell refer to the same geometry, so a map or a culling flag set
            // through m_aakTextureCells shows in what the camera renders.
            m_spRTScreenSpaceCamera->AddScreenGeometry(spGeometry.get());
            akRow[j] = {spGeometry, spTexturing};
        }
        for (int j = 0; j < s_iGridSide; ++j)
        {
            m_akScratchRow[j] = akRow[j];
            m_aakTextureCells[i][j] = m_akScratchRow[j];
        }
    }
    // 5.
    m_spRTScreenSpaceCamera->Update(0.0f, true);
}

// The grid is built by the first valid call, so a program that shows no textures does not pay for
// it. The indices are checked before that, as they go straight into the cell array.
int GFDebug::OnSetTexture(int _iRow, int _iColumn, Scene_CTexture* _poTexture)
{
    const bool bInGrid = _iRow >= 0 && _iRow < s_iGridSide && _iColumn >= 0 && _iColumn < s_iGridSide;
    if (!VZ_CHECK(bInGrid, Basic_fnFormat("GFDebug : no texture cell %d %d", _iRow, _iColumn)))
        return 0;
    if (!m_spRTScreenSpaceCamera)
        m_fn_vBuildGrid();
    Scene_CTextureMap oMap;
    // A null texture is accepted: it replaces the cell's map by an empty one, and the next refresh
    // hides the cell.
    oMap.m_spTexture = _poTexture;
    oMap.m_eFilter = Scene_CTextureMap::eNearest;
    m_aakTextureCells[_iRow][_iColumn].m_spTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    return 0;
}

// Works in two steps: it hides the cells without a texture, then draws the grid camera if the
// current renderer is in a target. It opens neither frame nor target of its own, unlike
// m_fn_vDrawBuffer.
int GFDebug::OnRefreshTextures(int)
{
    for (STextureCell (&rakRow)[s_iGridSide] : m_aakTextureCells)
        for (STextureCell& roCell : rakRow)
            if (roCell.m_spTexturing && roCell.m_spGeometry)
            {
                const Scene_CTextureMap* poBase = roCell.m_spTexturing->GetMap(Scene_CTexturingProperty::eBase);
                // Set both ways on each refresh, so a cell comes back as soon as it has a texture
                // again.
                roCell.m_spGeometry->SetAppCulled(poBase == nullptr || !poBase->m_spTexture);
            }
    if (!m_spRTScreenSpaceCamera)
        return 0;
    // Counted before the renderer is looked at, so the number also includes refreshes that came
    // outside a target.
    ++m_iGridDraws;
    if (Render_CRenderer* poRenderer = Render_CRenderer::GetCurrent(); poRenderer != nullptr && poRenderer->IsInTarget())
        poRenderer->RenderScreenSpace(*m_spRTScreenSpaceCamera);
    return 0;
}

// ---- Debugging utilities ----------------------------------------------------------------------

void GFDebug::DumpTexture(Scene_CTexture* _poTexture, const char* _szPath)
{
    if (_poTexture == nullptr)
        return;
    Render_CRenderer* poRenderer = Render_CRenderer::GetCurrent();
    // A missing renderer or path counts as a failed save and is reported like one; a null texture
    // has already returned without a word.
    const bool hrSave = poRenderer != nullptr && _szPath != nullptr && poRenderer->SaveTexture(*_poTexture, _szPath);
    VZ_CHECK(hrSave, "Unable to save texture!");
}

// Writes the object, then its children by recursion one level deeper. An object without a name
// gets no line, yet its children keep their depth, so the indentation may jump by more than one
// step.
void GFDebug::s_fn_vWriteTree(Scene_CObject* _poObject, std::FILE* _poFile, int _iDepth)
{
    if (_poObject == nullptr || _poFile == nullptr)
        return;
    // Two spaces a level, so depth 3 is indented by six; a negative depth counts as 0, as its
    // conversion to an unsigned size would give a huge length.
    const std::string strIndent(static_cast<std::size_t>(std::max(_iDepth, 0)) * 2u, ' ');
    if (!_poObject->GetName().empty())
        std::fprintf(_poFile, "%s%s\n", strIndent.c_str(), _poObject->GetName().c_str());
    if (Scene_CGeometry* poGeometry = _poObject->AsGeometry())
    {
        if (!poGeometry->GetShaderName().empty())
            std::fprintf(_poFile, "%sShader %s \n", strIndent.c_str(), poGeometry->GetShaderName().c_str());
        for (Scene_CDynamicEffect* poEffect : Scene_CNode::s_fn_vecGetEffectsReaching(*poGeometry))
        {
            // Effects that are not lights are passed over.
            const Scene_CLight* poLight = poEffect != nullptr ? poEffect->AsLight() : nullptr;
            if (poLight == nullptr)
                continue;
            const Scene_CPoint3& roColor = poLight->GetColor();
            std::fprintf(_poFile, "%sLight : %s --> %s  Color : %f %f %f\n", strIndent.c_str(),
                         poLight->GetName().empty() ? "Light hasnt a name" : poLight->GetName().c_str(),
                         poLight->GetType() == Scene_CLight::eDirectional ? "Directionnal" : "Point or spot", static_cast<double>(roColor.x),
                         static_cast<double>(roColor.y), static_cast<double>(roColor.z));
        }
    }
    if (Scene_CNode* poNode = _poObject->AsNode())
        for (int i = 0; i < poNode->GetChildCount(); ++i)
            s_fn_vWriteTree(poNode->GetAt(i), _poFile, _iDepth + 1);
}

// The file is opened, and an earlier one overwritten, before the object is looked at: a null
// object leaves an empty file.
void GFDebug::DumpScene(Scene_CObject* _poObject, const char* _szPath)
{
    std::FILE* poFile = _szPath != nullptr ? std::fopen(_szPath, "w") : nullptr;
    if (poFile == nullptr)
        return;
    s_fn_vWriteTree(_poObject, poFile, 0);
    std::fclose(poFile);
}

Scene_CGeometry* GFDebug::Pick(Scene_CCamera* _poCamera, Scene_CObject* _poRoot)
{
    // 1. and 2. The mouse, shown in the debug text.
    float afMouse[2] = {0.0f, 0.0f};
    RegFire1(GFGetMousePosition(), afMouse);
    const int iX = static_cast<int>(afMouse[0]);
    const int iY = static_cast<int>(afMouse[1]);
    GFDebugStringItem& roItem = fnMouseItem();
    roItem.m_strText = Basic_fnFormat("Mouse %d %d", iX, iY);
    // An id of -1 marks an item not yet registered, so it is registered once and later calls only
    // change its text. This comes before the null checks, so the position is shown even when there
    // is nothing to pick.
    if (roItem.m_iId == -1)
        GFDebugTextRegistry::Get()->Register(0, &roItem);
    if (_poCamera == nullptr || _poRoot == nullptr)
        return nullptr;
    // 3. The ray under the mouse.
    Render_CRenderer* poRenderer = Render_CRenderer::GetCurrent();
    // The size the ray is worked out from: the renderer's frame when there is one, otherwise the
    // window as its signals report it. A size of zero or less ends the picking before the ray is
    // asked for.
    const int iWidth = poRenderer != nullptr ? poRenderer->GetDevice().m_fn_iGetWidth() : RegFire0(GFGetWindowWidth());
    const int iHeight = poRenderer != nullptr ? poRenderer->GetDevice().m_fn_iGetHeight() : RegFire0(GFGetWindowHeight());
    Scene_CPoint3 oOrigin;
    Scene_CPoint3 oDirection;
    if (iWidth <= 0 || iHeight <= 0 || !_poCamera->WindowPointToRay(iX, iY, iWidth, iHeight, oOrigin, oDirection))
        return nullptr;
    // 4. The first geometry hit.
    Scene_CPick oPick;
    oPick.SetTarget(_poRoot);
    // The hits are asked for in sorted order because the loop below takes the first record that
    // has an object; front faces only, so surfaces turned away from the ray do not count.
    oPick.SetMode(Scene_CPick::eFindAllSorted);
    oPick.SetFrontOnly(true);
    if (!oPick.PickObjects(oOrigin, oDirection))
        return nullptr;
    for (const Scene_CPickRecord& roRecord : oPick.GetResults())
        if (roRecord.m_poObject != nullptr)
            return roRecord.m_poObject;
    return nullptr;
}
