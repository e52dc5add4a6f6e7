// Draw3D_CAnim: the drawable form of one animation of a mesh scene, as an animation buffer keeps
// it: its levels of detail, their modules and, per frame and element of a module, an element
// with its material and its vertices in the device's untransformed 24-byte layout. So far the
// levels hold what the menus read of them (sprite maps are built from the vertices); their
// device buffers and drawing lists are empty links.
#pragma once

#include "gui/draw/Command.h"
#include "gui/draw/Records.h"

#include <cstdint>
#include <memory>
#include <vector>

class Draw3D_CAnimBuffer;
class Draw3D_CMaterialKit;
class Msh_CAnimation;
class Msh_CAnimationLod;
class Msh_CModule;

// One indexed triangle list of a module frame.
class Draw3D_CElement
{
public:
    // The element _iElement of frame _iFrame of the module, its material taken from the kit.
    Draw3D_CElement(Msh_CModule& _roModule, int _iFrame, int _iElement, Draw3D_CMaterialKit& _roKit);

    // The kit's material, null when the scene names none it holds.
    MultiAPI_CMaterial* m_fn_poGetMaterial() const { return m_poMaterial; }
    std::int32_t m_fn_iGetNumVertices() const { return static_cast<std::int32_t>(m_vecVertices.size()); }
    const MultiAPI_CVertex2DUT* m_fn_poGetVertices() const { return m_vecVertices.data(); }
    const std::vector<std::uint16_t>& m_fn_rvecGetIndices() const { return m_vecIndices; }

private:
    MultiAPI_CMaterial* m_poMaterial = nullptr;
    std::vector<MultiAPI_CVertex2DUT> m_vecVertices;
    std::vector<std::uint16_t> m_vecIndices;
};

class Draw3D_CModule
{
public:
    Draw3D_CModule(Msh_CModule& _roModule, Draw3D_CMaterialKit& _roKit);

    // Elements of every frame, frame after frame.
    std::int32_t m_fn_iGetNumElements() const { return static_cast<std::int32_t>(m_vecElements.size()); }
    Draw3D_CElement* m_fn_poGetElement(std::int32_t _iElement);

private:
    std::vector<std::unique_ptr<Draw3D_CElement>> m_vecElements;
};

class Draw3D_CLod
{
public:
    Draw3D_CLod(Msh_CAnimationLod& _roLod, Draw3D_CMaterialKit& _roKit);

    std::int32_t m_fn_iGetNumModules() const { return static_cast<std::int32_t>(m_vecModules.size()); }
    Draw3D_CModule* m_fn_poGetModule(std::int32_t _iModule);
    MultiAPI_CCommand* m_fn_poGetLoadList() { return &m_oLoadList; }
    MultiAPI_CCommand* m_fn_poGetReleaseList() { return &m_oReleaseList; }

private:
    std::vector<std::unique_ptr<Draw3D_CModule>> m_vecModules;
    // Nothing to build on the device yet: links that do nothing.
    MultiAPI_CCommand m_oLoadList;
    MultiAPI_CCommand m_oReleaseList;
};

class Draw3D_CAnim
{
public:
    // Levels beyond 127 are reported ("Bad parameter.") and built all the same (the count is
    // kept whole).
    Draw3D_CAnim(Draw3D_CAnimBuffer* _poBuffer, Msh_CAnimation& _roAnimation, Draw3D_CMaterialKit& _roKit);

    Draw3D_CAnimBuffer* m_fn_poGetBuffer() const { return m_poBuffer; }
    const char* m_fn_szGetName() const { return m_szName; }
    float m_fn_fGetDuration() const { return m_fDuration; }
    // The attribute "halv_tq2_cullingdesc", null without one.
    const char* m_fn_szGetCullingDescription() const { return m_szCullingDescription; }
    std::int32_t m_fn_iGetNumLOD() const { return static_cast<std::int32_t>(m_vecLods.size()); }
    // A level; null, reported, outside them.
    Draw3D_CLod* m_fn_poGetLOD(std::int32_t _iLod);
    // One link per level, calling the level's list.
    MultiAPI_CCommand* m_fn_poGetLoadList() { return m_vecLoadList.empty() ? nullptr : m_vecLoadList.data(); }
    MultiAPI_CCommand* m_fn_poGetReleaseList() { return m_vecReleaseList.empty() ? nullptr : m_vecReleaseList.data(); }

    // The use counting of the worlds that place the animation: instances drawing it, whether
    // its lists are loaded, frames since it was last drawn. 0 at construction.
    std::int32_t m_iUseCount = 0;
    std::int8_t m_bLoaded = 0;
    std::int8_t m_iIdleFrames = 0;

private:
    Draw3D_CAnimBuffer* m_poBuffer;
    // The scene's texts, which live as long as the buffer's scene.
    const char* m_szName;
    const char* m_szCullingDescription;
    float m_fDuration;
    std::vector<std::unique_ptr<Draw3D_CLod>> m_vecLods;
    std::vector<MultiAPI_CCommand> m_vecLoadList;
    std::vector<MultiAPI_CCommand> m_vecReleaseList;
};
