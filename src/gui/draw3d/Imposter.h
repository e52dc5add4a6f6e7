// Draw3D_CImposter: what a module keeps to be drawn, far away, as one camera-facing quad
// textured with a picture of itself: the texture the picture is rendered into, the material and
// the quad (billboard) that show it, the camera and projection it is rendered through, and the
// viewer it was last rendered for. As the module's rendering callback it renders the picture
// for the viewer it was given.
#pragma once

#include "gui/draw/Command.h"
#include "gui/draw/Records.h"
#include "gui/draw3d/Camera.h"

#include "core/tools/Basic3D.h"

#include <cstdint>

class Draw3D_CModule;
class MultiAPI_CDevice;

class Draw3D_CImposter final : public MultiAPI_CCallback
{
public:
    Draw3D_CImposter(Draw3D_CModule* _poModule, MultiAPI_CDevice* _poDevice);
    Draw3D_CImposter(const Draw3D_CImposter&) = delete;
    Draw3D_CImposter& operator=(const Draw3D_CImposter&) = delete;

    // The viewer the next call renders for (camera-to-world), kept by the caller.
    void m_fn_vSetViewer(const Basic_CMatrix* _poViewer) { m_poViewer = _poViewer; }
    // Renders the picture for the viewer given, when one is given.
    void m_fn_vCallback() override;

    // 1 once a picture was rendered; 1 while a new one is due.
    std::int32_t m_bValid = 0;
    std::int32_t m_bDirty = 1;
    Draw3D_CCamera m_oCamera;
    Draw3D_CModule* m_poModule;
    MultiAPI_CDevice* m_poDevice;

    MultiAPI_CMaterial m_oMaterial;
    MultiAPI_CTexture m_oTexture;
    MultiAPI_CVertexFormat m_oVertexFormat;
    MultiAPI_CPrimitiveList m_oBillboard;
    MultiAPI_CVertex2DUT m_aoVertices[4] = {};
    std::uint16_t m_aui16Indices[6] = {0, 1, 2, 1, 3, 2};
    // The camera-to-world matrix of the viewer the picture was last rendered for.
    Basic_CMatrix m_oLastViewer;

    // What the rendering sends: the clear, the projection, the view, the identity world.
    MultiAPI_CClearRecord m_oClear;
    Basic_CMatrix m_oProjection;
    Draw3D_CViewPair m_oViewPair;
    Basic_CMatrix m_oIdentity;

private:
    const Basic_CMatrix* m_poViewer = nullptr;
    const char* m_apszFileNames[1];
};
