// 3D worlds: a mesh scene file's animation buffer and one instance per placement of its scene.
#include "gui/draw3d/World.h"

#include "gui/draw3d/Report.h"
#include "mesh/AnimationInstance.h"
#include "mesh/Scene.h"

#include "core/basic/Format.h"
#include "core/memory/MemBlock.h"

namespace
{
// A null file name leaves an empty world; its memory block still needs a name.
constexpr const char* NO_FILE = "";

// Works on a copy, so the caller's arguments stay as they were. Any DLC_TexList_Images bit the
// caller set is dropped.
Draw3D_SAnimBufferArgs fnWorldArgs(const Draw3D_SAnimBufferArgs& _roArgs)
{
    Draw3D_SAnimBufferArgs oArgs = _roArgs;
    oArgs.m_i32bfTextureLists = DLC_TexList_Textures;
    return oArgs;
}
} // namespace

// Builds in order of dependence: the memory block, the buffer that is given that block, then the
// instances read from the buffer's scene. A null name is reported but construction goes on with an
// empty one, so later methods find a block and a buffer.
Draw3D_CWorld::Draw3D_CWorld(const char* _szMSHFullName, MultiAPI_CDevice* _poDevice, std::int32_t _iMemoryBlockSize,
                             const Draw3D_SAnimBufferArgs& _roArgs)
    : m_poDevice(_poDevice)
{
    Draw3D_fnHolds(_szMSHFullName != nullptr, "_szMSHFullName!=NULL", "3D Engine error : Null name for world MSH file.");
    const char* szName = _szMSHFullName != nullptr ? _szMSHFullName : NO_FILE;
    m_poMemoryBlock = std::make_unique<Mem_CBlock>(MEM_eBlockMode_WithFree, _iMemoryBlockSize, szName);
    // The buffer has reported a null name already.
    m_poAnimBuffer = std::make_unique<Draw3D_CAnimBuffer>(m_poMemoryBlock.get(), _poDevice, szName, fnWorldArgs(_roArgs));
    m_fn_vPlaceInstances();
}

Draw3D_CWorld::~Draw3D_CWorld()
{
    // Instances refer to the buffer and the buffer was given the block, so they are released in
    // that order. It is also the reverse of the order in which the header declares them, which
    // should be kept.
    m_vecInstances.clear();
    m_poAnimBuffer.reset();
    m_poMemoryBlock.reset();
}

// Can be called again after the scene's placements change. Pointers got earlier from
// m_fn_poGetInstance are then dangling, as the old instances are destroyed first.
void Draw3D_CWorld::m_fn_vPlaceInstances()
{
    m_vecInstances.clear();
    const Msh_Scene* poScene = m_poAnimBuffer->m_fn_poGetScene();
    // Without a scene or a material kit the count is 0, which also keeps the loop from using a
    // null poScene.
    m_iNumInstance = poScene != nullptr && m_poAnimBuffer->m_fn_poGetMaterialKit() != nullptr ? poScene->GetNumAnimationInstances() : 0;
    for (std::int32_t i = 0; i < m_iNumInstance; ++i)
    {
        const Msh_CAnimationInstance* poPlacement = poScene->GetAnimationInstance(i);
        auto poInstance = std::make_unique<Draw3D_CAnimInstance>(m_poAnimBuffer.get());
        poInstance->m_fn_vSetAnim(poPlacement->GetAnimationIndex(), 0.0f);
        poInstance->m_fn_vSetTime(0.0f);
        const float* afMatrix = poPlacement->GetMatrix();
        Basic_CMatrix* poWorld = poInstance->m_fn_poGetWorldMatrix();
        // The placement stores 16 floats row by row: element 12 lands in m[3][0], the start of the
        // position row.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                poWorld->m[r][c] = afMatrix[4 * r + c];
        // Level 0 clamped into the animation's levels: an animation without any is reported.
        const Draw3D_CAnim* poAnim = poInstance->m_fn_poGetAnim();
        // A null animation passes the check unreported and simply gets no level; only an animation
        // with no levels is reported.
        if (Draw3D_fnHolds(poAnim == nullptr || poAnim->m_fn_iGetNumLOD() > 0, "_iMin<=_iMax", "Bad parameter.") && poAnim != nullptr)
            poInstance->m_fn_vSetLod(0);
        // Added even when no level was set, so that the vector's size stays equal to
        // m_iNumInstance, the bound m_fn_poGetInstance checks against.
        m_vecInstances.push_back(std::move(poInstance));
    }
}

// The world keeps ownership of the instance it returns.
Draw3D_CAnimInstance* Draw3D_CWorld::m_fn_poGetInstance(std::int32_t _iInstance)
{
    if (!Draw3D_fnHolds(_iInstance >= 0 && _iInstance < m_iNumInstance, "_iInstance>=0&&_iInstance<m_iNumInstance", "Bad parameter"))
        return nullptr;
    return m_vecInstances[static_cast<std::size_t>(_iInstance)].get();
}

// m_fn_vPlaceInstances starts its instances at time 0, so the time has to be set again after it.
void Draw3D_CWorld::m_fn_vSetTime(float _fTime)
{
    for (auto& poInstance : m_vecInstances)
        poInstance->m_fn_vSetTime(_fTime);
}

// Goes through all levels of each animation, not just the current one, so the lighting holds when
// an instance changes level. Without a light kit nothing changes.
void Draw3D_CWorld::m_fn_vAssignSecondLightScene()
{
    const Draw3D_CLightKit* poKit = m_poAnimBuffer->m_fn_poGetLightKit();
    if (poKit == nullptr)
        return;
    for (auto& poInstance : m_vecInstances)
    {
        Draw3D_CAnim* poAnim = poInstance->m_fn_poGetAnim();
        // The null test belongs to the loop condition so that an instance without an animation is
        // skipped before its levels are counted.
        for (std::int32_t l = 0; poAnim != nullptr && l < poAnim->m_fn_iGetNumLOD(); ++l)
        {
            Draw3D_CLod* poLod = poAnim->m_fn_poGetLOD(l);
            for (std::int32_t m = 0; m < poLod->m_fn_iGetNumModules(); ++m)
                poLod->m_fn_poGetModule(m)->m_fn_vSetLightScene(&poKit->m_oSecondLightScene, false);
        }
    }
}

// Adds up what each instance reports for itself; an empty world gives 0.
std::int32_t Draw3D_CWorld::m_fn_iGetNumElements() const
{
    std::int32_t iSum = 0;
    for (auto it = m_vecInstances.rbegin(); it != m_vecInstances.rend(); ++it)
        iSum += (*it)->m_fn_iGetNumElements();
    return iSum;
}

std::int32_t Draw3D_CWorld::m_fn_iGetNumFaces() const
{
    std::int32_t iSum = 0;
    for (auto it = m_vecInstances.rbegin(); it != m_vecInstances.rend(); ++it)
        iSum += (*it)->m_fn_iGetNumFaces();
    return iSum;
}

std::int32_t Draw3D_CWorld::m_fn_iGetNumWedges() const
{
    std::int32_t iSum = 0;
    for (auto it = m_vecInstances.rbegin(); it != m_vecInstances.rend(); ++it)
        iSum += (*it)->m_fn_iGetNumWedges();
    return iSum;
}
