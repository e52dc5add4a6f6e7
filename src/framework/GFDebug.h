// GFDebug: the framework's debug overlay. Through the debug signals (GFDebugDrawLine,
// GFDebugDrawArrow, GFDebugDrawTriangle, GFDebugDrawCircle, GFDebugDrawSphere, GFDebugSetTexture,
// GFDebugRefreshTextures) any code adds coloured lines to the 3D view and shows textures in a
// 5 x 5 grid, without a pointer to the overlay. Lines go into one of two buffers of fixed
// capacity: the frame's (drawing from the frame signals, emptied on GFOnFrame) or the step's
// (emptied on GFOnFixedStep); both are drawn whenever the debug camera is updated, which
// happens on every GFOnDebugFrame2 while debug mode is on. The overlay also makes the debug
// camera's scene camera, keeps it where the camera given by GFDebugSetCamera is, and makes the
// debug text registry. Beside it: a texture and a scene written to files, and picking under
// the mouse.
#pragma once

#include "core/signal/Slot.h"
#include "scene/Camera.h"
#include "scene/Lines.h"
#include "scene/ScreenSpaceCamera.h"
#include "scene/TexturingProperty.h"
#include "scene/VertexColorProperty.h"

#include <cstdint>
#include <cstdio>

class Scene_CGeometry;
class Scene_CObject;
class Scene_CPoint3;
class Scene_CTexture;

// The base slot answers GFDebugRefreshTextures.
class GFDebug : public Reg_CSlot<int(int)>
{
public:
    static constexpr int s_iGridSide = 5;
    static constexpr std::uint16_t s_uwCapacity = 8096;
    static constexpr const char* s_szGridShader = "FullScreenQuad";

    // A buffer of lines: its line set (made on first use), capacity and used vertex count.
    struct SLineBuffer
    {
        Scene_TPointer<Scene_CLines> m_spLines;
        std::uint16_t m_uwCapacity = 0;
        std::uint16_t m_uwUsed = 0;
    };
    // A cell of the texture grid: its rectangle and the texturing property showing the texture.
    struct STextureCell
    {
        Scene_TPointer<Scene_CScreenGeometry> m_spGeometry;
        Scene_TPointer<Scene_CTexturingProperty> m_spTexturing;
    };

    // Makes the overlay, its debug camera's scene camera and the debug text registry, and
    // connects the debug mode and the camera synchronisation; with a non-zero flag the drawing
    // and texture handlers too (without debug mode).
    static GFDebug* Init(int _iFlag);
    // Lets the overlay's objects and the debug text's strings and font go and disconnects
    // everything; the caller deletes the overlay afterwards.
    void Release();
    ~GFDebug() override;
    GFDebug(const GFDebug&) = delete;
    GFDebug& operator=(const GFDebug&) = delete;

    // Both buffers drawn with the camera (those of fewer than two vertices left out).
    int DrawLines(Scene_CCamera* _poCamera);

    // The handlers (the signals' arguments; colours 0xAARRGGBB).
    int OnDrawLine(const Scene_CPoint3* _poA, const Scene_CPoint3* _poB, unsigned _uiColor);
    int OnDrawArrow(const Scene_CPoint3* _poA, const Scene_CPoint3* _poB, unsigned _uiColor);
    int OnDrawTriangle(const Scene_CPoint3* _poA, const Scene_CPoint3* _poB, const Scene_CPoint3* _poC, unsigned _uiColor);
    int OnDrawCircle(const Scene_CPoint3* _poCentre, float _fRadius, unsigned _uiColor);
    int OnDrawSphere(const Scene_CPoint3* _poCentre, float _fRadius, unsigned _uiColor);
    // A cell outside the grid is reported and the texture ignored.
    int OnSetTexture(int _iRow, int _iColumn, Scene_CTexture* _poTexture);
    int OnRefreshTextures(int);
    int OnSetCamera(Scene_CCamera* _poCamera);
    int OnEmptyStepLines(float);
    int OnEmptyFrameLines(float);
    int OnDebugMode(int _iFlag);

    // The texture's first level as a TGA picture (nothing for a null texture; a failure is
    // reported "Unable to save texture!").
    static void DumpTexture(Scene_CTexture* _poTexture, const char* _szPath);
    // The object's tree as text (names, programs and lights of geometry; children one level
    // deeper). Nothing when the file cannot be opened.
    static void DumpScene(Scene_CObject* _poObject, const char* _szPath);
    static void s_fn_vWriteTree(Scene_CObject* _poObject, std::FILE* _poFile, int _iDepth);
    // The geometry under the mouse seen through the camera, or null; the mouse position is
    // shown in the debug text ("Mouse x y").
    static Scene_CGeometry* Pick(Scene_CCamera* _poCamera, Scene_CObject* _poRoot);
    // The lines drawn with the camera, then the step's emptied (the last overlay made, if any).
    static void DrawAndEmpty(Scene_CCamera* _poCamera);

    const SLineBuffer& GetStepLines() const { return m_kStepLines; }
    const SLineBuffer& GetFrameLines() const { return m_kFrameLines; }
    const STextureCell& GetCell(int _iRow, int _iColumn) const { return m_aakTextureCells[_iRow][_iColumn]; }
    Scene_CScreenSpaceCamera* GetGridCamera() const { return m_spRTScreenSpaceCamera.get(); }
    // How many times the grid was drawn.
    int GetGridDrawCount() const { return m_iGridDraws; }

private:
    GFDebug();
    // The buffer the current signal draws into (the frame's inside a frame), made if needed.
    SLineBuffer& m_fn_roChooseBuffer();
    bool m_fn_bAddLine(SLineBuffer& _roBuffer, const Scene_CPoint3& _roA, const Scene_CPoint3& _roB, const Scene_CColor& _roColor);
    bool m_fn_bAddTriangle(SLineBuffer& _roBuffer, const Scene_CPoint3& _roA, const Scene_CPoint3& _roB, const Scene_CPoint3& _roC,
                           const Scene_CColor& _roColor);
    // A circle in a plane: the two axes its cosine and sine run along.
    void m_fn_vAddCircle(const Scene_CPoint3& _roCentre, float _fRadius, const Scene_CColor& _roColor, int _iCosAxis, int _iSinAxis);
    void m_fn_vMarkChanged(SLineBuffer& _roBuffer);
    static void s_fn_vEmpty(SLineBuffer& _roBuffer);
    void m_fn_vDrawBuffer(SLineBuffer& _roBuffer, Scene_CCamera& _roCamera);
    void m_fn_vBuildGrid();
    void m_fn_vConnectHandlers(bool _bWithEmptying);
    void m_fn_vDisconnectHandlers();

    Reg_CSlot<int(int, int, Scene_CTexture*)> m_oSetTextureSlot;
    Reg_CSlot<int(const Scene_CPoint3*, float, unsigned)> m_oDrawSphereSlot;
    Reg_CSlot<int(const Scene_CPoint3*, float, unsigned)> m_oDrawCircleSlot;
    Reg_CSlot<int(const Scene_CPoint3*, const Scene_CPoint3*, unsigned)> m_oDrawLineSlot;
    Reg_CSlot<int(const Scene_CPoint3*, const Scene_CPoint3*, unsigned)> m_oDrawArrowSlot;
    Reg_CSlot<int(const Scene_CPoint3*, const Scene_CPoint3*, const Scene_CPoint3*, unsigned)> m_oDrawTriangleSlot;
    Reg_CSlot<int(float)> m_oEmptyStepLinesSlot;
    Reg_CSlot<int(float)> m_oEmptyFrameLinesSlot;
    Reg_CSlot<int(int)> m_oDebugModeSlot;
    Reg_CSlot<int(Scene_CCamera*)> m_oSetCameraSlot;
    Scene_TPointer<Scene_CVertexColorProperty> m_spVertexColorProperty;
    SLineBuffer m_kStepLines;
    SLineBuffer m_kFrameLines;
    Scene_TPointer<Scene_CScreenSpaceCamera> m_spRTScreenSpaceCamera;
    STextureCell m_akScratchRow[s_iGridSide];
    STextureCell m_aakTextureCells[s_iGridSide][s_iGridSide];
    int m_iGridDraws = 0;
};
