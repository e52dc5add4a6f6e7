// Draw3D_CMaterialKit: the draw-device form of a mesh scene's textures and materials. Each scene
// texture becomes a MultiAPI_CTexture and each scene material a MultiAPI_CMaterial (blend, depth,
// cull, alpha reference and texture stages chosen from the scene and from what the device says
// it carries out), with the two command lists that load and release the textures. The
// animation buffer that owns it hands the lists to its owner; nothing is loaded here.
#pragma once

#include "gui/draw/Command.h"
#include "gui/draw/Records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Draw3D_CAnimBuffer;
class Draw3D_CProgress;
class MultiAPI_CDevice;
class Msh_Scene;

// Stages a material has at most.
constexpr int DLC_TEX_MAX_STAGE = 4;
// Flag of a texture marked for dithering (every texture starts with it).
constexpr std::int32_t DLC_TexFlag_Dithering = 0x2000000;
// Bits of the texture load lists argument: device textures, images kept in memory.
constexpr std::int32_t DLC_TexList_Textures = 1;
constexpr std::int32_t DLC_TexList_Images = 2;
// The texture-format mode that gives each stage its own format.
constexpr std::int32_t DLC_TexFormat_PerStage = 16;
// The material flag of the blends that draw with alpha.
constexpr std::int32_t DLC_MatFlag_Alpha = 0x20;

// What the kit is built with (the animation buffer's arguments it reads).
struct Draw3D_SMaterialKitArgs
{
    std::int32_t m_iTextureFormatMode = 0;
    std::int32_t m_iTextureKind = 0;
    // Counts a step per texture and is stepped as each loads (its second one as each is
    // released); may be null.
    Draw3D_CProgress* m_poProgress = nullptr;
    std::int32_t m_iMultiStage = 1;
    std::int32_t m_bTextureFlag = 0;
    std::int32_t m_i32bfStageFlags = 0;
    std::int32_t m_i32bfTextureLists = DLC_TexList_Textures;
};

class Draw3D_CMaterialKit
{
public:
    // Builds the textures, materials and lists of the scene for the device.
    Draw3D_CMaterialKit(Draw3D_CAnimBuffer* _poBuffer, Msh_Scene& _roScene, MultiAPI_CDevice* _poDevice,
                        const Draw3D_SMaterialKitArgs& _roArgs);
    ~Draw3D_CMaterialKit();
    Draw3D_CMaterialKit(const Draw3D_CMaterialKit&) = delete;
    Draw3D_CMaterialKit& operator=(const Draw3D_CMaterialKit&) = delete;

    Draw3D_CAnimBuffer* m_fn_poGetBuffer() const { return m_poBuffer; }
    std::int32_t m_fn_iGetNumTextures() const { return m_iNbTextures; }
    std::int32_t m_fn_iGetNumMaterial() const { return m_iNbMaterials; }
    // The texture or material of an index; null, reported ("Bad parameter."), outside them.
    MultiAPI_CTexture* m_fn_poGetTexture(std::int32_t _iTexture);
    MultiAPI_CMaterial* m_fn_poGetMaterial(std::int32_t _iMaterial);
    // The chains that load and release every texture, for the device to execute.
    MultiAPI_CCommand* m_fn_poGetLoadList() { return m_vecLoadList.empty() ? nullptr : m_vecLoadList.data(); }
    MultiAPI_CCommand* m_fn_poGetReleaseList() { return m_vecReleaseList.empty() ? nullptr : m_vecReleaseList.data(); }
    // Makes one of the kit's textures a composition of a base picture and six tinted layers:
    // its files become the seven names given, its layer colours the 18 values (three per
    // layer). False, reported, for a texture that is not the kit's or a count that is not 7.
    bool m_fn_bSetLayers(MultiAPI_CTexture* _poTexture, const std::vector<std::string>& _astrNames, const float* _pfColours);
    // Sets (or clears) the dithering flag of every texture.
    void m_fn_vSetDithering(bool _bOn);

private:
    void m_fn_vBuildTextures(Msh_Scene& _roScene, const MultiAPI_CDeviceCaps& _roCaps, const Draw3D_SMaterialKitArgs& _roArgs);
    void m_fn_vBuildMaterial(Msh_Scene& _roScene, std::int32_t _iMaterial, const MultiAPI_CDeviceCaps& _roCaps,
                             const Draw3D_SMaterialKitArgs& _roArgs);

    Draw3D_CAnimBuffer* m_poBuffer;
    // Sized once: materials point at the textures' device handles.
    std::int32_t m_iNbTextures = 0;
    std::unique_ptr<MultiAPI_CTexture[]> m_aoTextures;
    std::int32_t m_iNbMaterials = 0;
    std::unique_ptr<MultiAPI_CMaterial[]> m_aoMaterials;
    // Per texture its full paths, and the pointers the texture record reads.
    std::vector<std::vector<std::string>> m_vecFileNames;
    std::vector<std::vector<const char*>> m_vecFileNamePointers;
    // Per texture the colours of its layers, when it is composed.
    std::vector<std::vector<float>> m_vecLayerColours;
    std::vector<MultiAPI_CCommand> m_vecLoadList;
    std::vector<MultiAPI_CCommand> m_vecReleaseList;
};
