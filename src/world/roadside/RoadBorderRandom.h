// The generators of the border code: one per unit, made afresh for every stage build with the
// default seeding, so that a stage is dressed the same way on every build.
#pragma once

#include "core/basic/Assert.h"
#include "core/tools/Random.h"

#include <memory>

// Makes the unit's generator; one that still exists is deleted first, then reported.
inline void RoadBorder_fnInitRandom(std::unique_ptr<CRandomUnique>& _rpoRandom)
{
    if (_rpoRandom != nullptr)
    {
        _rpoRandom.reset();
        VZ_REPORT("m_poRandom==NULL", "unique random error");
    }
    _rpoRandom = std::make_unique<CRandomUnique>();
}
