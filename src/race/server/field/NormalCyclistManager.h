// IRS2_CNormalCyclistManager: the road race's field: 200 road-race riders with their bodies,
// 200 road groups and the group memory. It cuts the field into groups every tick and runs each
// rider's tick: roles, forces, the body's charge, sensations and motion, and the sprint trains.
#pragma once

#include "race/server/field/AbstractCyclistManager.h"

#include <memory>

class CyclistNormalPhysio;
class IRS2_CNormalCyclist;

class IRS2_CNormalCyclistManager : public IRS2_CAbstractCyclistManager
{
public:
    // The largest group the race's main group is looked for among, and how far back its head
    // may ride.
    static constexpr int s_iMainGroupSize = 40;
    static constexpr int s_iMainGroupHeadPlace = 103;

    // Builds the riders, bodies and groups: the race's actor table must exist already.
    explicit IRS2_CNormalCyclistManager(IRS2_CAbstractRace* _poRace);
    ~IRS2_CNormalCyclistManager() override;

    // Empties the field, resets every rider slot and starts a new group memory.
    void m_fn_vInit() override;
    // Cuts the field (last position sort) into road groups; the number of groups.
    int m_fn_iFormGroups(float _fDt) override;
    IRS2_CAbstractCyclist* m_fn_poGetCyclist(int _iIndex) override;
    AbstractCyclistPhysio* m_fn_poGetPhysio(int _iIndex) override;
    int m_fn_iGetNumGroups() override { return m_iNumGroups; }
    IRS2_CPeloton* m_fn_poGetGroup(int _iIndex) override;
    IRS2_CGroupMemoryGraph* m_fn_poGetGroupMemoryGraph() override { return m_poGroupMemory.get(); }
    // The road-race rider of a slot, null (reported) outside 0..199.
    IRS2_CNormalCyclist* m_fn_poGetNormalCyclist(int _iIndex);
    CyclistNormalPhysio* m_fn_poGetNormalPhysio(int _iIndex);
    // The index of the main group of the last formation.
    int m_fn_iGetMainGroup() const { return m_iMainGroup; }


    // The gap between two riders that splits the field, on a sample of a tag and an average
    // slope behind, for the echelon intensity of the group the front rider is in.
    static float s_fn_fGetSplitGap(int _iSampleTag, float _fSlope, float _fEchelonIntensity);
    // The final sprint of a road-race rider within a zone of the arrival: his body's sprint
    // reserve pays for the effort, less behind a pilote he touches. False elsewhere.
    bool m_fn_bRunFinalSprint(IRS2_CAbstractCyclist* _poCyclist, float _fDt) override;

private:
    // The environment values of a group of the new formation.
    void m_fn_vComputeGroupEnvironment(IRS2_CPeloton& _roGroup) const;
    // Breaks the sprint-train links that no longer hold.
    void m_fn_vCheckSprintTrains() override;

    std::unique_ptr<IRS2_CNormalCyclist[]> m_poCyclists;
    std::unique_ptr<CyclistNormalPhysio[]> m_poPhysios;
    std::unique_ptr<IRS2_CPeloton[]> m_poGroups;
    int m_iNumGroups = 0;
    int m_iFormationValue = 0;
    int m_iMainGroup = 0;
    std::unique_ptr<IRS2_CGroupMemoryGraph> m_poGroupMemory;
};
