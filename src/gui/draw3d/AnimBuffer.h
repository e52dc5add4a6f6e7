// Draw3D_CAnimBuffer: the drawable form of one mesh-and-scene file. It loads the file into a
// Msh_Scene, turns the scene's static meshes into animations, and builds the scene's textures and
// materials (Draw3D_CMaterialKit) and one animation record per animation (Draw3D_CAnim). Nothing
// is drawn here: the buffer's command lists are handed to the draw device by its owner (a menu
// material kit), or executed at once when the buffer is built "now".
//
// So far the buffer builds what sprite-map scenes need: no light kit, no height profile, no
// compression buffer, and levels whose device lists are empty links.
#pragma once

#include "gui/draw/Command.h"
#include "gui/draw3d/Anim.h"
#include "gui/draw3d/MaterialKit.h"

#include <cstdint>
#include <memory>
#include <vector>

class Mem_CBlock;
class MultiAPI_CDevice;
class Msh_Scene;

// The buffer's arguments after the memory block, the device and the file name, in their order.
struct Draw3D_SAnimBufferArgs
{
    std::int32_t m_iTextureFormatMode = 0;
    std::int32_t m_iTextureKind = 0;
    // The scene skips the levels of detail below 3 - quality.
    std::int32_t m_iQuality = 3;
    // Whether the scene should hold materials (only for the warnings).
    std::int32_t m_bMaterialsExpected = 1;
    // A scene without animations: 1 makes one animation of its meshes in sequence.
    std::int32_t m_bMeshSequence = 0;
    // Executes the load lists at once, and the release lists at destruction.
    std::int32_t m_bBuildNow = 0;
    std::int32_t m_iMultiStage = 1;
    std::int32_t m_bTextureFlag = 1;
    std::int32_t m_i32bfStageFlags = 0x48;
    std::int32_t m_iPathMode = 1;
    std::int32_t m_bTransparencySorting = 1;
    std::int32_t m_bGlobalDecompression = 1;
    std::int32_t m_bLocalDecompression = 1;
    std::int32_t m_bReleaseGeometry = 1;
    // DLC_TexList_Textures and DLC_TexList_Images.
    std::int32_t m_i32bfTextureLists = DLC_TexList_Textures;
    std::int32_t m_bHeightTint = 0;
    float m_fHeightTintLevel = 0.0f;
    std::int32_t m_bDarkPrelight = 0;
};

class Draw3D_CAnimBuffer
{
public:
    // Loads the file and builds everything from it. A null file name is reported ("3D Engine
    // error : Null name for world MSH file."); it and an empty one give an empty buffer. A
    // missing or damaged file gives the mesh library's report and a buffer of what the scene
    // then holds (nothing).
    Draw3D_CAnimBuffer(Mem_CBlock* _poMemoryBlock, MultiAPI_CDevice* _poDevice, const char* _szMSHFileName,
                       const Draw3D_SAnimBufferArgs& _roArgs);
    ~Draw3D_CAnimBuffer();
    Draw3D_CAnimBuffer(const Draw3D_CAnimBuffer&) = delete;
    Draw3D_CAnimBuffer& operator=(const Draw3D_CAnimBuffer&) = delete;

    std::int32_t m_fn_iGetNumAnims() const { return m_iNumAnims; }
    // An animation record; null, reported ("Bad parameter."), outside them.
    Draw3D_CAnim* m_fn_poGetAnim(std::int32_t _iAnim);
    // The textures and materials; null for a buffer built without a file.
    Draw3D_CMaterialKit* m_fn_poGetMaterialKit() const { return m_poMaterialKit.get(); }
    Msh_Scene* m_fn_poGetScene() const { return m_poScene.get(); }
    const char* m_fn_szGetFileName() const;
    MultiAPI_CDevice* m_fn_poGetDevice() const { return m_poDevice; }
    // One link per animation, calling the animation's list, in animation order.
    MultiAPI_CCommand* m_fn_poGetLoadList() { return m_vecLoadList.empty() ? nullptr : m_vecLoadList.data(); }
    MultiAPI_CCommand* m_fn_poGetReleaseList() { return m_vecReleaseList.empty() ? nullptr : m_vecReleaseList.data(); }

private:
    MultiAPI_CDevice* m_poDevice;
    std::unique_ptr<Msh_Scene> m_poScene;
    std::unique_ptr<Draw3D_CMaterialKit> m_poMaterialKit;
    std::vector<std::unique_ptr<Draw3D_CAnim>> m_vecAnims;
    std::int32_t m_iNumAnims = 0;
    std::int32_t m_bBuildNow;
    std::vector<MultiAPI_CCommand> m_vecLoadList;
    std::vector<MultiAPI_CCommand> m_vecReleaseList;
};
