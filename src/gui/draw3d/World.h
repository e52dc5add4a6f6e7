// Draw3D_CWorld: a mesh-and-scene file drawn as placed, animated objects: an animation buffer of
// the file, built in a memory block of its own named after the file, and one animation instance
// per placement of the scene.
#pragma once

#include "gui/draw3d/AnimBuffer.h"
#include "gui/draw3d/AnimInstance.h"

#include <cstdint>
#include <memory>
#include <vector>

class Mem_CBlock;
class MultiAPI_CDevice;

class Draw3D_CWorld
{
public:
    // The buffer is built with _roArgs, its texture lists fixed to the textures. A null file
    // name is reported and gives an empty world.
    Draw3D_CWorld(const char* _szMSHFullName, MultiAPI_CDevice* _poDevice, std::int32_t _iMemoryBlockSize,
                  const Draw3D_SAnimBufferArgs& _roArgs);
    ~Draw3D_CWorld();
    Draw3D_CWorld(const Draw3D_CWorld&) = delete;
    Draw3D_CWorld& operator=(const Draw3D_CWorld&) = delete;

    Draw3D_CAnimBuffer* m_fn_poGetAnimBuffer() const { return m_poAnimBuffer.get(); }
    MultiAPI_CDevice* m_fn_poGetDevice() const { return m_poDevice; }
    Mem_CBlock* m_fn_poGetMemoryBlock() const { return m_poMemoryBlock.get(); }
    std::int32_t m_fn_iGetNumInstances() const { return m_iNumInstance; }
    // An instance; null, reported ("Bad parameter"), outside them.
    Draw3D_CAnimInstance* m_fn_poGetInstance(std::int32_t _iInstance);
    // One instance per placement the buffer's scene holds now, in its order (those before
    // are dropped): its animation at time 0, its matrix, its first level.
    void m_fn_vPlaceInstances();

    // The time of every instance.
    void m_fn_vSetTime(float _fTime);
    // Every module of every instance's animation is lit by the buffer's second light scene.
    void m_fn_vAssignSecondLightScene();
    // Sums over the instances.
    std::int32_t m_fn_iGetNumElements() const;
    std::int32_t m_fn_iGetNumFaces() const;
    std::int32_t m_fn_iGetNumWedges() const;

private:
    std::unique_ptr<Mem_CBlock> m_poMemoryBlock;
    MultiAPI_CDevice* m_poDevice;
    std::unique_ptr<Draw3D_CAnimBuffer> m_poAnimBuffer;
    std::int32_t m_iNumInstance = 0;
    std::vector<std::unique_ptr<Draw3D_CAnimInstance>> m_vecInstances;
};
