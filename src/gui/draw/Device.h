// MultiAPI_CDevice: the renderer-independent draw device of the menu layer. Owners build
// chains of MultiAPI_CCommand records and hand a chain to m_fn_vExecute; an implementation
// carries out the codes it acts on and skips the others. The base walks the chains (nested
// lists and callbacks included), sends single commands, and owns the viewport, the rendering
// defaults, the default material, the cursor quad, the matrix stack and the picture loader.
#pragma once

#include "gui/draw/Batch.h"
#include "gui/draw/Command.h"
#include "gui/draw/Records.h"

#include "core/memory/MemBlock.h"
#include "picture/TgaPicture.h"

#include <cstdint>
#include <memory>

class Basic_CMatrixStack;

// Nested lists (code 106) deeper than this are a chain that leads back to itself.
constexpr int MULTIAPI_MAX_NESTING = 64;
constexpr int MULTIAPI_MATRIX_STACK_SIZE = 16;

// Fog-like rendering defaults no menu reads: colour, mode, near, far, density.
struct MultiAPI_CRenderDefaults
{
    std::uint32_t m_uiColor = 0xFFAAAAAA;
    std::int32_t m_iMode = 5;
    float m_fNear = 10.0f;
    float m_fFar = 500.0f;
    float m_fDensity = 0.4f;
};

class MultiAPI_CDevice
{
public:
    // Viewport 640 × 480, "Multi API Memory Block" (16 MB), the picture loader, the 16-matrix
    // stack and the cursor quad; no material or transparent buffer.
    MultiAPI_CDevice();
    virtual ~MultiAPI_CDevice();
    MultiAPI_CDevice(const MultiAPI_CDevice&) = delete;
    MultiAPI_CDevice& operator=(const MultiAPI_CDevice&) = delete;

    // The format code of a vertex layout.
    virtual std::int32_t m_fn_iGetVertexFormat(bool _bTransformed, bool _bNormals, bool _bDiffuse, bool _bSpecular,
                                               int _iTextureCount) = 0;
    // Bytes per vertex of a format.
    virtual std::int32_t m_fn_iGetVertexSize(std::int32_t _iFormat) = 0;
    // A colour of hue, lightness and saturation as 0xAARRGGBB; -1 where the device has none.
    virtual std::int32_t m_fn_iHlsToRgb(float, float, float) { return -1; }
    // The display adapters and the modes of one.
    virtual int m_fn_iGetAdapterCount() { return 0; }
    virtual int m_fn_iGetModeCount(int) { return 0; }
    // An operation of one argument no device of the menus relies on.
    virtual void m_fn_vSlot7(std::int32_t) {}
    // Fills what the device carries out; the base answers what every device of the menus does
    // (one stage; multiply, add, opaque and alpha blends; select, modulate and keep).
    virtual void m_fn_vGetCaps(MultiAPI_CDeviceCaps* _poCaps) { *_poCaps = MultiAPI_CDeviceCaps(); }
    // Operations of one argument no device of the menus relies on; the 3D layer may ask the
    // eleventh for the current view state, into the record it passes.
    virtual void m_fn_vSlot9(void*) {}
    virtual void m_fn_vSlot10(void*) {}
    virtual void m_fn_vGetViewState(void*) {}
    virtual void m_fn_vSlot12(void*) {}
    virtual void m_fn_vSlot13(void*) {}
    // Bit 0 of the flags; false, reported, while the flags are not set yet.
    bool m_fn_bIsFullScreen() const;
    // An operation of ten arguments and one of none that the game's device accepts without effect.
    virtual std::int32_t m_fn_iSlot15(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                      std::int32_t, std::int32_t, std::int32_t, std::int32_t)
    {
        return 1;
    }
    virtual void m_fn_vSlot16() {}
    // Walks the chain from _poFirst: each record is carried out in turn (code 106 runs its
    // nested chain first, 103 calls its object), then its next. A nested chain deeper than
    // MULTIAPI_MAX_NESTING and a chain whose next links come back round are reported and cut.
    virtual void m_fn_vExecute(MultiAPI_CCommand* _poFirst);
    // Sends one command: runs a copy of {code, data, next} so that a callback sending commands
    // of its own never overwrites the record being run; what the device wrote into the copy's
    // data (code 42) is then in m_fn_poGetCommand()'s data. Returns 0.
    int m_fn_iCommand(std::int32_t _iCode, void* _pData, MultiAPI_CCommand* _poNext);

    // Sets the cursor quad's side to 32 × width / 800 pixels.
    void m_fn_vResizeCursor(int _iScreenWidth);

    MultiAPI_CCommand* m_fn_poGetCommand() { return &m_oCommand; }
    Menu_CViewport* m_fn_poGetViewport() { return &m_oViewport; }
    MultiAPI_CRenderDefaults* m_fn_poGetRenderDefaults() { return &m_oRenderDefaults; }
    MultiAPI_CMaterial* m_fn_poGetDefaultMaterial() { return &m_oDefaultMaterial; }
    MultiAPI_CPrimitiveList* m_fn_poGetCursorQuad() { return &m_oCursorQuad; }
    MultiAPI_CVertex2D* m_fn_poGetCursorVertices() { return m_aoCursorVertices; }
    Mem_CBlock* m_fn_poGetMemoryBlock() { return &m_oMemoryBlock; }
    Basic_CMatrixStack* m_fn_poGetMatrixStack() { return m_poMatrixStack; }
    Pic_CTGA* m_fn_poGetPictureLoader() { return &m_oPictureLoader; }

    std::uint32_t m_fn_uiGetFlags() const { return m_uibfFlags; }
    void m_fn_vSetFlags(std::uint32_t _uiFlags) { m_uibfFlags = _uiFlags; }
    bool m_fn_b3DStateActive() const { return m_b3DState != 0; }
    // How finely the 3D layer's imposters follow a viewer going round them: a picture is
    // rendered again once the viewing angle has moved by 0.94 / steps radians.
    std::int32_t m_fn_iGetImposterSteps() const { return m_iImposterSteps; }
    void m_fn_vSet3DStateActive(bool _bActive) { m_b3DState = _bActive ? 1 : 0; }
    // 0 while the material buffer flushes, 1 otherwise.
    std::int32_t m_fn_iGetMaterialBufferFlag() const { return m_iMaterialBufferFlag; }
    void m_fn_vSetMaterialBufferFlag(std::int32_t _iFlag) { m_iMaterialBufferFlag = _iFlag; }
    // Hands the device batching objects it deletes with itself.
    void m_fn_vSetMaterialBuffer(std::unique_ptr<MultiAPI_CBatch> _poBuffer) { m_poMaterialBuffer = std::move(_poBuffer); }
    void m_fn_vSetTransparentBuffer(std::unique_ptr<MultiAPI_CBatch> _poBuffer) { m_poTransparentBuffer = std::move(_poBuffer); }

protected:
    // Carries out one record of a code other than 103 and 106; codes the device does not act
    // on are skipped silently.
    virtual void m_fn_vRunCommand(MultiAPI_CCommand& _roCommand) = 0;

private:
    void m_fn_vExecuteChain(MultiAPI_CCommand* _poFirst, int _iDepth);
    void m_fn_vBuildCursorQuad();

    MultiAPI_CCommand m_oCommand;
    Menu_CViewport m_oViewport;
    MultiAPI_CRenderDefaults m_oRenderDefaults;
    MultiAPI_CMaterial m_oDefaultMaterial;
    MultiAPI_CPrimitiveList m_oCursorQuad;
    MultiAPI_CVertexFormat m_oCursorFormat;
    MultiAPI_CVertex2D m_aoCursorVertices[4] = {};
    std::uint16_t m_aui16CursorIndices[6] = {};
    Mem_CBlock m_oMemoryBlock;
    Basic_CMatrixStack* m_poMatrixStack = nullptr;
    Pic_CTGA m_oPictureLoader;
    std::unique_ptr<MultiAPI_CBatch> m_poMaterialBuffer;
    std::int32_t m_iMaterialBufferFlag = 1;
    std::unique_ptr<MultiAPI_CBatch> m_poTransparentBuffer;
    std::uint32_t m_uibfFlags = 0xFFFFFFFFu; // -1 until the implementation sets it; bit 0 full screen
    std::int32_t m_b3DState = 0;
    std::int32_t m_iImposterSteps = 1;
};
