// MaterialBuffer: gathers draw chains by material during a pass and runs them material by
// material when the pass ends, so that each material is set once.
#pragma once

#include "gui/draw/Batch.h"
#include "gui/draw/Command.h"

#include <cstdint>
#include <vector>

class MultiAPI_CDevice;
class MultiAPI_CMaterial;

class MaterialBuffer : public MultiAPI_CBatch
{
public:
    // Room for _iMaterials materials and five times as many display slots. A count of 32 or
    // less is reported ("Bad parameter.") and 33 is used.
    MaterialBuffer(MultiAPI_CDevice* _poDevice, int _iMaterials);

    // Opens a pass; a buffer already begun is reported and emptied.
    void m_fn_vBegin();
    // Runs what was gathered and closes the pass; reported when it was not begun.
    void m_fn_vEnd();
    // Queues a chain under its material: the first chain of a material takes a slot that sets
    // the material, each chain one that runs it. False, nothing queued, when the buffer is not
    // begun or has no room left (the caller then draws the chain itself).
    bool m_fn_bAdd(MultiAPI_CMaterial* _poMaterial, MultiAPI_CCommand* _poChain);
    // Runs every material's slots (the device's flag reads 0 meanwhile), gives the materials
    // their free slot mark (-1) back and empties the buffer.
    void m_fn_vFlush();

    bool m_fn_bIsBegun() const { return m_iNumMaterials >= 0; }
    int m_fn_iGetNumMaterials() const { return m_iNumMaterials; }
    int m_fn_iGetNumSlots() const { return m_iNumSlots; }

private:
    struct SEntry
    {
        MultiAPI_CMaterial* m_poMaterial;
        std::int32_t m_iSlot; // the slot that sets the material, head of its chain
        std::int32_t m_iLast; // the last slot of its chain
    };

    MultiAPI_CDevice* m_poDevice;
    std::vector<SEntry> m_vecEntries;
    std::vector<MultiAPI_CCommand> m_vecSlots;
    std::int32_t m_iNumMaterials = -1; // -1 while not begun
    std::int32_t m_iNumSlots = -1;
};
