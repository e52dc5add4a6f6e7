// Draw3D_CAnimBuffer: the drawable form of one mesh-and-scene file. It loads the file into a
// Msh_Scene (or, for a file that holds only a course's path, the height profile drawn from it),
// turns the scene's static meshes into animations, and builds the scene's textures and materials
// (Draw3D_CMaterialKit), its light kit (Draw3D_CLightKit) and one animation record per animation
// (Draw3D_CAnim). Nothing is drawn here: the buffer's command lists are handed to the draw device
// by its owner (a menu material kit, a 3D world), or executed at once when the buffer is built
// "now".
#pragma once

#include "gui/draw/Command.h"
#include "gui/draw/Records.h"
#include "gui/draw3d/Anim.h"
#include "gui/draw3d/LightKit.h"
#include "gui/draw3d/MaterialKit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Draw3D_CProgress;
class Mem_CBlock;
class MultiAPI_CDevice;
class Msh_Profile;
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
    // Follows the loading and building; may be null. The caller's, not the buffer's.
    Draw3D_CProgress* m_poProgress = nullptr;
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
    // error : Null name for world MSH file."); it and an empty one give an empty buffer (no kits).
    // A missing or damaged file gives the mesh library's report and a buffer of what the scene
    // then holds. A file whose path has a length and which has no static mesh is drawn as the
    // path's height profile of 1000 vertices.
    Draw3D_CAnimBuffer(Mem_CBlock* _poMemoryBlock, MultiAPI_CDevice* _poDevice, const char* _szMSHFileName,
                       const Draw3D_SAnimBufferArgs& _roArgs);
    ~Draw3D_CAnimBuffer();
    Draw3D_CAnimBuffer(const Draw3D_CAnimBuffer&) = delete;
    Draw3D_CAnimBuffer& operator=(const Draw3D_CAnimBuffer&) = delete;

    std::int32_t m_fn_iGetNumAnims() const { return m_iNumAnims; }
    // An animation record; null, reported ("Bad parameter."), outside them.
    Draw3D_CAnim* m_fn_poGetAnim(std::int32_t _iAnim);
    // The textures and materials, and the lights; null for a buffer built without a file.
    Draw3D_CMaterialKit* m_fn_poGetMaterialKit() const { return m_poMaterialKit.get(); }
    Draw3D_CLightKit* m_fn_poGetLightKit() const { return m_poLightKit.get(); }
    // The scene drawn: the file's, or the profile's when the file became a profile.
    Msh_Scene* m_fn_poGetScene() const { return m_poScene; }
    // The profile builder when the file became a height profile, else null.
    Msh_Profile* m_fn_poGetProfile() const { return m_poProfile.get(); }
    // The shared decompression buffer, when one was asked and the scene has compressed modules.
    Draw3D_CCompressionBuffer* m_fn_poGetCompressionBuffer() const { return m_poCompressionBuffer.get(); }
    // The file's name, also for a profile (whose scene has none); empty without a file.
    const char* m_fn_szGetFileName() const { return m_strFileName.c_str(); }
    MultiAPI_CDevice* m_fn_poGetDevice() const { return m_poDevice; }
    // One link per animation, calling the animation's list, in animation order.
    MultiAPI_CCommand* m_fn_poGetLoadList() { return m_vecLoadList.empty() ? nullptr : m_vecLoadList.data(); }
    MultiAPI_CCommand* m_fn_poGetReleaseList() { return m_vecReleaseList.empty() ? nullptr : m_vecReleaseList.data(); }

    // What the modules and elements are built with.
    std::int32_t m_fn_bGetGlobalDecompression() const { return m_bGlobalDecompression; }
    std::int32_t m_fn_bGetLocalDecompression() const { return m_bLocalDecompression; }
    std::int32_t m_fn_bGetTransparencySorting() const { return m_bTransparencySorting; }
    // The caller's observer of the building, null without one.
    Draw3D_CProgress* m_fn_poGetProgress() const { return m_poProgress; }

    // The index of the first animation named exactly so (case counts); -1 with a warning.
    std::int32_t m_fn_iGetAnimIndex(const char* _szName) const;
    // The same through the scene's own look-up, reported as an assertion.
    std::int32_t m_fn_iFindAnimIndex(const char* _szName) const;
    // Every animation (the last first) is lit by the first light scene of another buffer.
    void m_fn_vAssignLightSceneFrom(Draw3D_CAnimBuffer* _poAnimbuffer);
    // Use counting once a frame: counts cleared, the animations drawn acquired, then a step.
    void m_fn_vClearUseCounts();
    void m_fn_vIdleStep();

private:
    // The scene's file loaded, and replaced by its profile when it is one.
    void m_fn_vLoadScene(const char* _szMSHFileName);
    void m_fn_vBuildCompressionBuffer();

    Mem_CBlock* m_poMemoryBlock;
    MultiAPI_CDevice* m_poDevice;
    std::string m_strFileName;
    // The file's scene, null once its profile replaced it; m_poScene points at the one drawn.
    std::unique_ptr<Msh_Scene> m_poFileScene;
    std::unique_ptr<Msh_Profile> m_poProfile;
    Msh_Scene* m_poScene = nullptr;
    std::unique_ptr<Draw3D_CMaterialKit> m_poMaterialKit;
    std::unique_ptr<Draw3D_CLightKit> m_poLightKit;
    std::vector<std::unique_ptr<Draw3D_CAnim>> m_vecAnims;
    std::int32_t m_iNumAnims = 0;
    std::unique_ptr<Draw3D_CCompressionBuffer> m_poCompressionBuffer;
    std::int32_t m_bBuildNow;
    std::int32_t m_bGlobalDecompression;
    std::int32_t m_bLocalDecompression;
    std::int32_t m_bTransparencySorting;
    Draw3D_CProgress* m_poProgress;
    std::vector<MultiAPI_CCommand> m_vecLoadList;
    std::vector<MultiAPI_CCommand> m_vecReleaseList;
};
