// The leaf controller: on every leaf geometry a tree wrapper draws with the "TreeLeaf" program,
// it copies the tree kit's current leaf table into the geometry's "u_vLeafTable" just before
// the geometry is drawn, so that the program turns the leaf cards without any vertex written.
#pragma once

#include "scene/TimeController.h"
#include "scene/ValueExtraData.h"

class TreeKitHolder;

class ORV_LeafController : public Scene_CTimeController
{
public:
    static constexpr const char* s_szLeafTable = "u_vLeafTable";
    static constexpr std::size_t s_uiLeafTableFloats = 128;

    // On a tree wrapper (not owned) whose kit supplies the table.
    explicit ORV_LeafController(TreeKitHolder* _poTree);
    ~ORV_LeafController() override;

    // A controller on the same tree; once the clone's geometry aims it, it holds a table of its own.
    Scene_CTimeController* CreateClone() const override;
    // Nothing moves with time: the copy happens before display.
    void Update(float _fTime, Scene_CObject* _poTarget) override;
    // Takes the target's "u_vLeafTable" when it has a float array of that name, else hangs one of
    // 128 zeros on it. A target that is not a geometry is reported, and aimed at all the same.
    void SetTarget(Scene_CObject* _poTarget) override;
    // Copies the kit's current table to the start of the leaf table, never past its end.
    void OnPreDisplay() override;
    // Only geometry.
    bool TargetIsRequiredType(const Scene_CObject* _poTarget) const override;

    TreeKitHolder* GetTree() const { return m_poTree; }
    // The tree goes: the controller copies nothing more.
    void ForgetTree() { m_poTree = nullptr; }
    Scene_CFloatsExtraData* GetLeafTable() const { return m_spLeafTable.get(); }

private:
    Scene_TPointer<Scene_CFloatsExtraData> m_spLeafTable;
    TreeKitHolder* m_poTree;
    // In a clone, the table of the controller it was cloned from: the clone's geometry first
    // shares its source's extra data, and the clone swaps it for a copy of its own.
    const Scene_CFloatsExtraData* m_poSourceTable = nullptr;
};
