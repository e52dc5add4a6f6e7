// What a client rider and his group read of the race that shows them: its clock, its stage,
// its sprint points and the head of the race. The client race object (IRC2_CRace_Abstract)
// answers it with its own getters of the same names.
#pragma once

class CRaceSpline;
class IRC2_CCyclist;

class IRC2_CCyclistRace
{
public:
    virtual ~IRC2_CCyclistRace() = default;
    virtual float m_fn_fGetRaceTime() const = 0;
    virtual int m_fn_iGetStageID() const = 0;
    // The stage's kind of terrain (IRC2_eTerrainKind).
    virtual int m_fn_iGetTerrainKind() const = 0;
    // Non-zero in the first stage of a race, which has no time classification yet.
    virtual int m_fn_bIsFirstStage() const = 0;
    virtual const CRaceSpline* m_fn_poGetSpline() const = 0;
    virtual int m_fn_iGetNumSprints() const = 0;
    virtual float m_fn_fGetSprintPosition(int _iIndex) const = 0;
    virtual float m_fn_fGetSprintRange(int _iIndex) const = 0;
    // Whether the rider is the first of the first group.
    virtual bool m_fn_bIsHeadOfRace(const IRC2_CCyclist* _poCyclist) = 0;
    // The observations of rivals, where the race keeps them: a start answers 1 once the
    // observer observes the target.
    virtual bool m_fn_bKeepsObservations() const { return false; }
    virtual int m_fn_bStartObservation(IRC2_CCyclist* /*_poTarget*/, IRC2_CCyclist* /*_poObserver*/) { return 0; }
    virtual void m_fn_vEndObservation(IRC2_CCyclist* /*_poTarget*/, IRC2_CCyclist* /*_poObserver*/) {}
};
