// The leaf controller of the tree wrapper's leaf geometry.
#include "world/scenery/ORV_LeafController.h"

#include "world/scenery/TreeKitHolder.h"

#include "core/basic/Assert.h"
#include "scene/Geometry.h"

#include <algorithm>

// Feeds one geometry's leaf table from the tree kit. SetTarget has to come first: it finds or
// creates the float array on the geometry and keeps a reference to it, and OnPreDisplay then
// overwrites the start of that array with the kit's current values. Without a table, a tree or a
// kit, the display step does nothing.
ORV_LeafController::ORV_LeafController(TreeKitHolder* _poTree) : m_poTree(_poTree) {}

ORV_LeafController::~ORV_LeafController() = default;

Scene_CTimeController* ORV_LeafController::CreateClone() const
{
    auto* poClone = new ORV_LeafController(m_poTree);
    // Kept only to be compared in SetTarget, never read through. The clone has no table until it
    // is aimed at a geometry.
    poClone->m_poSourceTable = m_spLeafTable.get();
    return poClone;
}

void ORV_LeafController::Update(float /*_fTime*/, Scene_CObject* /*_poTarget*/) {}

void ORV_LeafController::SetTarget(Scene_CObject* _poTarget)
{
    if (!TargetIsRequiredType(_poTarget))
        VZ_REPORT("IsKindOf(Geometry, pkTarget)", "ORV_LeafController::SetTarget on NOT Geometry Node !");
    Scene_CTimeController::SetTarget(_poTarget);
    m_spLeafTable = nullptr;
    if (_poTarget == nullptr)
        return;
    auto* poTable = dynamic_cast<Scene_CFloatsExtraData*>(_poTarget->GetExtraData(s_szLeafTable));
    if (poTable != nullptr && poTable == m_poSourceTable)
    {
        // A cloned geometry shares its source's extra data: it gets a table of its own.
        Scene_TPointer<Scene_CFloatsExtraData> spCopy = new Scene_CFloatsExtraData(s_szLeafTable, poTable->GetValue());
        _poTarget->RemoveExtraData(s_szLeafTable);
        _poTarget->AddExtraData(spCopy.get());
        poTable = spCopy.get();
    }
    if (poTable == nullptr)
    {
        poTable = new Scene_CFloatsExtraData(s_szLeafTable, std::vector<float>(s_uiLeafTableFloats, 0.0f));
        _poTarget->AddExtraData(poTable);
    }
    m_spLeafTable = poTable;
    // The swap happens at most once per clone: a table found on a later target is taken as it is.
    m_poSourceTable = nullptr;
}

void ORV_LeafController::OnPreDisplay()
{
    if (m_poTree == nullptr || !m_spLeafTable || m_poTree->GetKit() == nullptr)
        return;
    const std::vector<float>& rvecKit = m_poTree->GetKit()->GetLeafTable();
    // Starting from the present values keeps the tail: a kit table of 96 floats replaces the first
    // 96 of 128 and leaves the last 32 unchanged.
    std::vector<float> vecTable = m_spLeafTable->GetValue();
    // A longer kit table is cut at the array's end.
    std::copy_n(rvecKit.begin(), std::min(rvecKit.size(), vecTable.size()), vecTable.begin());
    m_spLeafTable->SetValue(vecTable);
}

bool ORV_LeafController::TargetIsRequiredType(const Scene_CObject* _poTarget) const
{
    return dynamic_cast<const Scene_CGeometry*>(_poTarget) != nullptr;
}
