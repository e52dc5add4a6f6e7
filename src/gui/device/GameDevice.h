// Gui_CGameDevice: the game's draw device. It carries out the command lists of the menus and
// the GUI on the 2D GPU path: textures loaded from ".dds" or ".tga" pictures and kept under
// growing ids (their pixels kept for texel reads), materials (blend, depth, cull, texture and
// the stage-0 operations), indexed lists of pre-transformed vertices and the screenshot. It
// acts on codes 3, 4, 5, 6, 9, 56, 61, 66, 71, 85, 101 (and, through the base, 103 and 106) and
// skips every other.
#pragma once

#include "gui/draw/Device.h"

#include "platform/gl/GpuDevice.h"

#include <cstdint>
#include <map>
#include <vector>

class Gui_CGameDevice : public MultiAPI_CDevice
{
public:
    Gui_CGameDevice();
    ~Gui_CGameDevice() override;

    // 4 when transformed, else 18 with normals or 2 without; plus 64 diffuse, 128 specular,
    // 256 per texture set. Transformed with normals is reported and gives 4 without the normal.
    std::int32_t m_fn_iGetVertexFormat(bool _bTransformed, bool _bNormals, bool _bDiffuse, bool _bSpecular,
                                       int _iTextureCount) override;
    std::int32_t m_fn_iGetVertexSize(std::int32_t _iFormat) override;

    // The GPU path drawing goes to (null: textures are kept, nothing is drawn). Textures loaded
    // before are given to it.
    void m_fn_vSetRenderer(Plat_CGpuDevice* _poGpu);
    Plat_CGpuDevice* m_fn_poGetRenderer() const { return m_poGpu; }

    // Frames the menus' drawing of a frame: the whole frame as viewport, depth test and write
    // with less-or-equal (the caches then read 1 and 2), no texture.
    void m_fn_vBegin2D();
    // Clears the depth (only) to 1.0, so that the 3D scene finds it empty.
    void m_fn_vEnd2D();

    std::int32_t m_fn_iGetCachedDepthMode() const { return m_iDepthMode; }
    std::int32_t m_fn_iGetCachedDepthFunction() const { return m_iDepthFunction; }
    // The pixels kept for a texture id (top row first), its size; null for an id not held.
    const std::uint32_t* m_fn_puiGetTexturePixels(std::int32_t _iId, int* _piWidth = nullptr, int* _piHeight = nullptr) const;
    Plat_HGpuTexture m_fn_hGetGpuTexture(std::int32_t _iId) const;
    int m_fn_iGetNumTextures() const { return static_cast<int>(m_oTextures.size()); }

protected:
    void m_fn_vRunCommand(MultiAPI_CCommand& _roCommand) override;

private:
    struct STexture
    {
        int m_iWidth = 0;
        int m_iHeight = 0;
        std::vector<std::uint32_t> m_vecPixels; // top row first
        Plat_HGpuTexture m_hGpu = 0;
    };

    void m_fn_vLoadTexture(MultiAPI_CTexture* _poTexture);
    // Reads the picture of a base name, ".dds" first, then ".tga"; false when neither gives one.
    bool m_fn_bReadPicture(const char* _szBaseName, STexture& _roTexture);
    void m_fn_vGetPixel(MultiAPI_CPixelQuery* _poQuery);
    void m_fn_vReleaseTexture(MultiAPI_CTexture* _poTexture);
    void m_fn_vSetCull(std::int32_t _iCull);
    void m_fn_vSetBlend(std::int32_t _iBlend);
    void m_fn_vSetDepth(const MultiAPI_CDepth& _roDepth);
    void m_fn_vSetStageOperations(std::int32_t _iColorWord, std::int32_t _iAlphaWord);
    void m_fn_vSetMaterial(const MultiAPI_CMaterial* _poMaterial);
    void m_fn_vDraw(const MultiAPI_CPrimitiveList* _poList);
    void m_fn_vSaveScreen();
    void m_fn_vUpload(STexture& _roTexture);
    void m_fn_vApplyDepth();

    Plat_CGpuDevice* m_poGpu = nullptr;
    std::int32_t m_iNextTextureId = 0;
    std::map<std::int32_t, STexture> m_oTextures;
    std::int32_t m_iDepthMode = 1;
    std::int32_t m_iDepthFunction = 2;
    Plat_EGpuStageOp m_eColorOp = Plat_EGpuStageOp::Modulate;
    Plat_EGpuStageOp m_eAlphaOp = Plat_EGpuStageOp::Modulate;
    bool m_bForeignListReported = false;
};
