// IRS2_CAbstractCyclistManager: the race's managed cyclists (at most 200) with their bodies, kept
// in creation order and in the order of the last sort, the road groups and the group memory,
// and the whole-field tools: sorting, the start grid, moving the field and setting its energy.
// The managers of each race kind derive from it and own the cyclist, body and group objects.
#pragma once

class AbstractCyclistPhysio;
class CRaceSpline;
class IRS2_CAbstractCyclist;
class IRS2_CAbstractRace;
class IRS2_CGroupMemoryGraph;
class IRS2_CPeloton;
class IRS2_CSplineActor;

// What the field can be sorted by, each in decreasing order of a rider's value.
enum eSortCriterium
{
    eSortCriterium_Position = 0,
    eSortCriterium_Leader = 1,
    eSortCriterium_Puncher = 2,
    eSortCriterium_Sprinter = 3,
    eSortCriterium_AttackPosition = 4,
    eSortCriterium_Random = 5,
    eSortCriterium_Count = 6,
};

// The race object hears of each new order of the field.
class IRS2_CCyclistOrderListener
{
public:
    virtual ~IRS2_CCyclistOrderListener() = default;
    virtual void m_fn_vOnCyclistsSorted() = 0;
};

class IRS2_CAbstractCyclistManager
{
public:
    static constexpr int MAX_MANAGED_CYCLISTS = 200;
    // The start grid: riders per row and the depth of a row.
    static constexpr int s_iGridColumns = 7;
    static constexpr float s_fGridRowDepth = 1.6f;

    explicit IRS2_CAbstractCyclistManager(IRS2_CAbstractRace* _poRace = nullptr) : m_poRace(_poRace) {}
    IRS2_CAbstractCyclistManager(const IRS2_CAbstractCyclistManager&) = delete;
    IRS2_CAbstractCyclistManager& operator=(const IRS2_CAbstractCyclistManager&) = delete;
    virtual ~IRS2_CAbstractCyclistManager() = default;

    // Empties the managed list (the cyclist objects are the race kind's to reset).
    virtual void m_fn_vInit();
    // Cuts the field, in the order of the last position sort, into road groups; the count.
    virtual int m_fn_iFormGroups(float) { return 0; }
    // The cyclist object and the body of a slot (0..199); null (reported) outside.
    virtual IRS2_CAbstractCyclist* m_fn_poGetCyclist(int _iIndex) = 0;
    virtual AbstractCyclistPhysio* m_fn_poGetPhysio(int _iIndex) = 0;
    // The riders still racing, counted at the last group formation.
    virtual int m_fn_iGetNumActiveCyclists() const { return m_iNumActiveCyclists; }
    // The road groups, from the head of the race back.
    virtual int m_fn_iGetNumGroups() = 0;
    virtual IRS2_CPeloton* m_fn_poGetGroup(int _iIndex) = 0;
    // The race's memory of its groups; none when the manager keeps none.
    virtual IRS2_CGroupMemoryGraph* m_fn_poGetGroupMemoryGraph() { return nullptr; }

    // Lists, in slot order, every slot whose cyclist has a race and a body.
    void m_fn_vRebuildManagedList();
    int m_fn_iGetNumCyclists() const { return m_iNumCyclists; }
    // The managed cyclists in creation order, and in the order of the last sort.
    IRS2_CAbstractCyclist* m_fn_poGetManagedCyclist(int _iIndex) const;
    IRS2_CAbstractCyclist* m_fn_poGetSortedCyclist(int _iIndex) const;

    // Sorts the field by a criterion, decreasing (increasing with the flag); each rider's place
    // is his index in the new order, and the order listener is told.
    void m_fn_vSort(int _eCriterium, int _bAscending);
    // Lays the field on the start grid behind the start line in a random order, then sorts it
    // by position and forms the groups.
    void m_fn_vPlaceOnStartGrid(const CRaceSpline& _roSpline);
    // Puts the leader at a percentage of the spline's length, the others keeping their gaps.
    void m_fn_vSetAllCyclistSplinePercentagePosition(float _fPercent);
    // Sets one energy (0 green, 1 supplies, 2 blue) of every rider.
    void m_fn_vSetAllCyclistEnergy(float _fValue, int _iEnergyKind);

    // One tick of every rider, in race order: role, forces, the body's charge, sensations and
    // motion.
    void m_fn_vUpdate(float _fDt);
    // The body's charge multipliers of a rider this tick: effort share, sprint, charge and
    // recovery.
    void m_fn_vGetPhysioModifiers(IRS2_CAbstractCyclist* _poCyclist, float* _pfEffort, float* _pfSprint, float* _pfCharge,
                                  float* _pfRecovery) const;
    // Every road group's riders find their neighbours among each other and the road's edges.
    void m_fn_vFindNeighboursInGroups(IRS2_CSplineActor* _poLeftEdge, IRS2_CSplineActor* _poRightEdge);
    // The road race's final sprint of a rider near the arrival; false for the other kinds.
    virtual bool m_fn_bRunFinalSprint(IRS2_CAbstractCyclist*, float) { return false; }

    void m_fn_vSetRace(IRS2_CAbstractRace* _poRace) { m_poRace = _poRace; }
    IRS2_CAbstractRace* m_fn_poGetRace() const { return m_poRace; }
    void m_fn_vSetOrderListener(IRS2_CCyclistOrderListener* _poListener) { m_poOrderListener = _poListener; }

protected:
    // Once every rider moved: the road race checks its sprint trains.
    virtual void m_fn_vCheckSprintTrains() {}
    // Sorts the last order again by a key (see the function); false, leaving the order as it
    // was, where the full sort must decide.
    bool m_fn_bSortFromLastOrder(float (*_fnKey)(const IRS2_CAbstractCyclist*), bool _bAscending);
    // A uniform draw in [0, 1) of the race's generator (the program's without a race).
    float m_fn_fRandom() const;

    IRS2_CAbstractRace* m_poRace;
    IRS2_CCyclistOrderListener* m_poOrderListener = nullptr;
    int m_iNumCyclists = 0;
    int m_iNumActiveCyclists = 0;
    IRS2_CAbstractCyclist* m_apoCyclists[MAX_MANAGED_CYCLISTS] = {};
    IRS2_CAbstractCyclist* m_apoSortedCyclists[MAX_MANAGED_CYCLISTS] = {};
};
