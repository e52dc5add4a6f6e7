// Small utilities of the stage builder: texts, a tick stopwatch, an empty bounding box ready to
// grow, the release of the shader library and the collector that re-parents the objects of a
// bloc under it.
#pragma once

#include "scene/Node.h"

#include <cstdint>
#include <string>
#include <vector>

// The last _iCount characters of the text (the whole text when shorter); the first ones.
std::string StageBuilder_RightString(int _iCount, const std::string& _strText);
std::string StageBuilder_LeftString(int _iCount, const std::string& _strText);
// Decimal text, without leading zeros.
std::string StageBuilder_UInt64ToString(std::uint64_t _uiValue);

// The stopwatch: Start keeps the tick count (milliseconds); Accumulate adds the ticks since
// then to the total and answers them.
void StageBuilder_TickStart();
std::uint32_t StageBuilder_TickAccumulate(std::uint32_t& _ruiTotal);

// A box whose minimum corner is the largest float and maximum corner the lowest.
struct StageBuilder_SBoundingBox
{
    Scene_CPoint3 m_oMin;
    Scene_CPoint3 m_oMax;
};
void StageBuilder_InitBoundingBox(StageBuilder_SBoundingBox& _roBox);

// Unregisters the shader library and forgets it, when it was started.
void StageBuilder_ReleaseShaderLibrary();

// Gathers objects of a bloc to hang them directly under it: made on the bloc (its translation
// zeroed, updated); Apply attaches the gathered objects in order, gives the bloc the identity
// rotation, updates it and removes its childless nodes.
class StageBuilder_NodeCollector
{
public:
    explicit StageBuilder_NodeCollector(Scene_CNode* _poNode);
    void Add(Scene_CObject* _poObject) { m_vecObjects.emplace_back(_poObject); }
    void Apply();
    const std::vector<Scene_TPointer<Scene_CObject>>& GetObjects() const { return m_vecObjects; }

private:
    Scene_TPointer<Scene_CNode> m_spNode;
    std::vector<Scene_TPointer<Scene_CObject>> m_vecObjects;
};
