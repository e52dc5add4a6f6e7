// IRS2_CSplineActor: whatever occupies the road during a race (every cyclist, every race
// vehicle and the two road borders), placed in the road's own coordinates: a position along
// the race spline and a line across the road (0 one edge, 1 the other). It keeps the motion
// state, the body extents, the four nearest neighbours found each tick and the steering wish,
// and offers the geometry the force model, the groups and the tactics use: relative positions
// (cached per tick), contact distance, quadrant, the avoidance and overtaking pushes, drafting.
//
// IRS2_CSplineActorTable holds the actors of one race and the per-tick cache of their relative
// positions. The race owns it; actors register with the table current when they are built.
#pragma once

class CRaceSpline;
class IRS2_CAbstractCyclist;
class IRS2_CSplineActor;

enum eSplineActorType
{
    eSplineActorType_Cyclist = 0,
    eSplineActorType_Vehicle1 = 1,
    eSplineActorType_Vehicle2 = 2,
    eSplineActorType_Border = 3,
    eSplineActorType_Count = 4,
};

// Where a neighbour lies: its slot in the neighbour table.
enum eSplineActorQuadrant
{
    eSplineActorQuadrant_Line1Side = 0, // nearest on the line-1 side
    eSplineActorQuadrant_Line0Side = 1,
    eSplineActorQuadrant_Ahead = 2,
    eSplineActorQuadrant_Behind = 3,
    eSplineActorQuadrant_Self = 4,
    eSplineActorQuadrant_NumSlots = 4,
};

// How the actor steers (the wish the force model follows).
enum eSplineActorWish
{
    eSplineActorWish_Follow = 0,        // follow a cyclist at an offset
    eSplineActorWish_Power = 1,         // ride free at a wished power
    eSplineActorWish_FollowTarget = 2,  // follow a cyclist with dead zones
};

// Actors taking part in the relative-position cache.
constexpr int SPLINEACTOR_MAX_ACTORS = 256;
// A neighbour slot's distance and squared distance when it is empty.
constexpr float SPLINEACTOR_NO_NEIGHBOUR_DISTANCE = 200.0f;
constexpr float SPLINEACTOR_NO_CONTACT = 40000.0f;
// An actor nearer than this (squared contact distance) may become a neighbour.
constexpr float SPLINEACTOR_NEIGHBOUR_RANGE = 64.0f;
// Actors farther apart along the road than this are never in contact.
constexpr float SPLINEACTOR_CONTACT_SPAN = 8.0f;

class IRS2_CSplineActorTable
{
public:
    // Becomes the table new actors register with.
    IRS2_CSplineActorTable();
    // Detaches the actors still registered, so that none refers to it afterwards.
    ~IRS2_CSplineActorTable();
    IRS2_CSplineActorTable(const IRS2_CSplineActorTable&) = delete;
    IRS2_CSplineActorTable& operator=(const IRS2_CSplineActorTable&) = delete;

    // The table of the race being built or run; null when there is none.
    static IRS2_CSplineActorTable* s_fn_poGetCurrent() { return s_poCurrent; }

    // Forgets every cached relative position (once per tick, before the group pass).
    void m_fn_vClearRelativePositionCache();
    // One past the highest index in use.
    int m_fn_iGetNumActors() const { return m_iNumActors; }
    // The actor of an index, null for a free or invalid index.
    IRS2_CSplineActor* m_fn_poGetActor(int _iIndex) const;

    // The interaction weight of an actor of type a towards one of type b: a cyclist ignores
    // vehicles in its avoidance push, everything else pushes everything.
    static float s_fn_fGetTypeWeight(int _iTypeA, int _iTypeB);

private:
    friend class IRS2_CSplineActor;

    // The next free index, or -1 (reported) when the table is full.
    int m_fn_iRegister(IRS2_CSplineActor* _poActor);
    void m_fn_vUnregister(int _iIndex);
    // The cached pair of two indexes, if it was computed this tick.
    bool m_fn_bGetCached(int _iIndex, int _iOther, float* _pfLong, float* _pfLat) const;
    // Whether a pair of the index, neither of them a border, may be cached this tick.
    bool m_fn_bMayBeCached(int _iIndex) const { return m_auStoredTick[_iIndex] == m_uTick; }
    // Stores a pair and its opposite.
    void m_fn_vStore(int _iIndex, int _iOther, float _fLong, float _fLat);
    // A pair stored may answer differently from what the two actors' slots keep: they forget it.
    void m_fn_vForgetNeighbourOffsets(int _iIndex, int _iOther);
    // The pair of an actor with a border kept with the actor, if it was computed this tick.
    bool m_fn_bGetBorderPair(int _iIndex, int _iBorder, float* _pfLong, float* _pfLat) const;
    // Keeps a pair of an actor with a border with the actor; false when he has no room left.
    bool m_fn_bStoreBorderPair(int _iIndex, int _iBorder, float _fLong, float _fLat);

    static IRS2_CSplineActorTable* s_poCurrent;

    // One cached pair: valid while its tick mark is the table's current one, so that forgetting
    // every pair is a matter of moving the mark on.
    struct SPair
    {
        float m_fLong;
        float m_fLat;
        unsigned m_uTick;
    };

    IRS2_CSplineActor* m_apoActors[SPLINEACTOR_MAX_ACTORS];
    int m_iNumActors = 0;
    unsigned m_uTick = 1;
    // The outward searches run so far (each one's actors share its number).
    int m_iPassRun = 0;
    SPair m_aaoPairs[SPLINEACTOR_MAX_ACTORS][SPLINEACTOR_MAX_ACTORS];
    // The tick each index last had a pair stored: most have none, and need no look. Every
    // rider measures the borders every tick, so those pairs are kept with him instead.
    unsigned m_auStoredTick[SPLINEACTOR_MAX_ACTORS];
    bool m_abBorder[SPLINEACTOR_MAX_ACTORS];
};

class IRS2_CSplineActor
{
public:
    // The race spline every actor of the race lives on (one race at a time).
    static CRaceSpline* s_poSpline;

    // Extents are lateral half-widths towards line 1 and line 0, then front and rear, in metres.
    IRS2_CSplineActor(int _iType, float _fExtentLine1, float _fExtentLine0, float _fFrontExtent, float _fRearExtent);
    virtual ~IRS2_CSplineActor();
    IRS2_CSplineActor(const IRS2_CSplineActor&) = delete;
    IRS2_CSplineActor& operator=(const IRS2_CSplineActor&) = delete;

    // The forces of the tick, longitudinal and lateral.
    virtual void m_fn_vComputeForce(float* _pfLong, float* _pfLat, float _fDt) = 0;

    // What a cyclist tells the road model about itself; other actors answer these defaults.
    virtual IRS2_CAbstractCyclist* m_fn_poAsCyclist() { return nullptr; }
    // The rider's eAI_Action, -1 for an actor that is no cyclist.
    virtual int m_fn_iGetRidingAction() const { return -1; }
    // Whether the actor takes shelter behind others: a cyclist attached to a race and a body.
    virtual bool m_fn_bCanDraft() const { return false; }
    // How far the head of the actor's group is ahead of it; 0 without a group.
    virtual float m_fn_fGetGapToGroupHead() const { return 0.0f; }

    float m_fn_fGetSplineActorPosition() const { return m_fSplinePosition; }
    float m_fn_fGetSplineActorSpeed() const { return m_fSpeed; }
    float m_fn_fGetSplineActorAcceleration() const { return m_fAcceleration; }
    float m_fn_fGetSplineActorLine() const { return m_fLine; }
    void m_fn_vSetSplineActorPosition(float _fPosition) { m_fSplinePosition = _fPosition; }
    void m_fn_vSetSplineActorSpeed(float _fSpeed) { m_fSpeed = _fSpeed; }
    void m_fn_vSetSplineActorAcceleration(float _fAcceleration) { m_fAcceleration = _fAcceleration; }
    // Stores the line, reporting "wrong line" (and storing it all the same) outside 0..1.
    void m_fn_vSetLine(float _fLine);
    void m_fn_vSetExtents(float _fExtentLine1, float _fExtentLine0, float _fFrontExtent, float _fRearExtent);
    float m_fn_fGetExtentLine1() const { return m_fExtentLine1; }
    float m_fn_fGetExtentLine0() const { return m_fExtentLine0; }
    float m_fn_fGetFrontExtent() const { return m_fFrontExtent; }
    float m_fn_fGetRearExtent() const { return m_fRearExtent; }
    int m_fn_iGetActorIndex() const { return m_iActorIndex; }
    int m_fn_iGetActorType() const { return m_iActorType; }
    bool m_fn_bIsBorder() const { return m_iActorType == eSplineActorType_Border; }

    // Half the race spline's slope at the actor: the road gradient (0.05 on a 5 % climb).
    float m_fn_fGetHalfSlope() const;
    // The road at a place: its width, the race spline's slope and the sample's tag (0 without a
    // spline). The place last asked about is kept, each value read when first asked: the groups,
    // the neighbour search, the forces and the motion ask many times a tick about the place the
    // actor is at.
    float m_fn_fGetRoadWidthAt(float _fPosition) const;
    float m_fn_fGetSlopeAt(float _fPosition) const;
    int m_fn_iGetSampleTagAt(float _fPosition) const;
    // The road gradient at a place: half the spline's slope.
    float m_fn_fGetGradientAt(float _fPosition) const { return 0.5f * m_fn_fGetSlopeAt(_fPosition); }
    // How far along the race the actor is, 0 at the start line, 100 at the finish; not clamped.
    float m_fn_fGetRacePercentage() const;
    // The position of the finish on the race spline.
    static float m_fn_fGetEndOfRacePosition();
    // The position of the start line on the race spline.
    static float m_fn_fGetStartOfRacePosition();

    // Steering wishes: ride at a power, or follow a cyclist (not this actor) at an offset.
    void m_fn_vSetWishPower(float _fPower);
    void m_fn_vSetFollowWish(float _fPower, IRS2_CAbstractCyclist* _poCyclist, float _fLongOffset, float _fLatOffset);
    void m_fn_vSetFollowTarget(float _fPower, IRS2_CAbstractCyclist* _poCyclist, float _fLongOffset, float _fLatOffset,
                               float _fLongDeadZone, float _fLatDeadZone);
    int m_fn_iGetWishMode() const { return m_iWishMode; }
    float m_fn_fGetWishPower() const { return m_fWishPower; }
    IRS2_CAbstractCyclist* m_fn_poGetWishTarget() const { return m_poWishTarget; }
    float m_fn_fGetWishLongOffset() const { return m_fWishLongOffset; }
    float m_fn_fGetWishLatOffset() const { return m_fWishLatOffset; }
    float m_fn_fGetWishLongDeadZone() const { return m_fWishLongDeadZone; }
    float m_fn_fGetWishLatDeadZone() const { return m_fWishLatDeadZone; }
    // How far a follower is out of its wished place once a dead zone is allowed: the value moved
    // towards 0 by the zone, 0 within it.
    static float s_fn_fApplyDeadZone(float _fValue, float _fZone);

    // The other actor's offset from this one: along the road (ahead positive) and across it
    // (towards line 1 positive, metres), computed once per tick for a pair.
    void m_fn_vGetRelativePosition(IRS2_CSplineActor* _poOther, float* _pfLong, float* _pfLat);
    // The distance to another actor in units of the two bodies' combined extents: touching
    // bodies are at 1 (squared), 40000 when far apart.
    float m_fn_fGetSquaredContactDistance(IRS2_CSplineActor* _poOther);
    // The neighbour slot another actor falls in (eSplineActorQuadrant).
    int m_fn_iGetQuadrant(IRS2_CSplineActor* _poActor);

    // Empties the four neighbour slots.
    void m_fn_vClearNeighbours();
    // Keeps the other actor in its quadrant's slot when it is within reach and nearer than the
    // slot's actor; a border keeps the distance but never the actor.
    void m_fn_vOfferNeighbour(IRS2_CSplineActor* _poOther);
    // Fills the neighbour slots of actors in road order (the head first), each offered the
    // fixed actors (the borders) and then the actors within a body's reach behind it, in turn;
    // every pair within reach is measured for the tick, the head-most of the two measuring.
    // (Riders still in road order are searched outward from each rider, stopping where no
    // farther rider could be nearer than the slots already hold; the pairs it skips are
    // measured when asked, from the places the pass saw, with the same result.)
    static void s_fn_vFindNeighbours(IRS2_CSplineActor* const* _apoActors, int _iNumActors,
                                     IRS2_CSplineActor* const* _apoFixed, int _iNumFixed);
    // Offers each of two actors to the other, the first offer first.
    static void s_fn_vOfferEachOther(IRS2_CSplineActor* _poA, IRS2_CSplineActor* _poB);
    IRS2_CSplineActor* m_fn_poGetNeighbour(int _iQuadrant) const;
    // Where a slot's actor is from this one (the slot holds one): as m_fn_vGetRelativePosition
    // answers it.
    void m_fn_vGetNeighbourOffset(int _iQuadrant, float* _pfLong, float* _pfLat);
    // The contact distance of a slot, its square root taken when first asked.
    float m_fn_fGetNeighbourDistance(int _iQuadrant);
    float m_fn_fGetNeighbourSquaredDistance(int _iQuadrant) const;

    // The push away from the neighbours, smoothed with weight _fSmoothing (the time step).
    void m_fn_vComputeAvoidanceForce(float* _pfLong, float* _pfLat, float _fSmoothing);
    // The sideways push that takes a faster actor round the one ahead; the lateral output is
    // left alone without a neighbour ahead.
    void m_fn_vComputeOvertakeForce(float* _pfLong, float* _pfLat);
    // Strength of the avoidance push at a contact distance: 1.14 at 0, 1 in contact, 0 from 1.5.
    static float s_fn_fGetPushFactor(float _fDistance);
    // The shelter the actor finds behind others, smoothed with weight _fSmoothing (0 leaves it).
    float m_fn_fUpdateDraftFactor(float _fSmoothing);
    float m_fn_fGetDraftFactor() const { return m_fDraftFactor; }
    // Updates every actor of the current table in index order.
    static void s_fn_vUpdateAllDraftFactors(float _fSmoothing);

    // One motion step of an actor: its forces move its speed, position (slowed in bends) and
    // line; a rider then keeps clear of the other sprinters near a hill finish, records the
    // checkpoint he crossed and samples his place. Speed stays within 0..30, the line on the road.
    static void m_fn_vMove(IRS2_CSplineActor* _poActor, float _fDt);

protected:
    // Forgets the neighbours, the avoidance push and the shelter (a rider's reset).
    void m_fn_vResetRoadState();

    // Motion state.
    float m_fSplinePosition = 0.0f;
    float m_fSpeed = 0.0f;
    float m_fAcceleration = 0.0f;
    float m_fLine = 0.0f;

private:
    friend class IRS2_CSplineActorTable;

    // The contact distance and the quadrant of another actor at a known offset from this one.
    float m_fn_fGetSquaredContactDistanceAt(const IRS2_CSplineActor& _roOther, float _fLong, float _fLat) const;
    static int s_fn_iGetQuadrantAt(float _fLong, float _fLat);
    // An offer measured already (the other actor within reach along the road).
    void m_fn_vOfferNeighbourAt(IRS2_CSplineActor* _poOther, float _fLong, float _fLat);
    // Keeps the other actor in a slot when it is nearer than the slot's actor.
    void m_fn_vKeepNeighbour(IRS2_CSplineActor* _poOther, float _fSquared, int _iQuadrant);
    // The neighbour pass one offer at a time (any actors, any order).
    static void s_fn_vFindNeighboursPairwise(IRS2_CSplineActor* const* _apoActors, int _iNumActors,
                                             IRS2_CSplineActor* const* _apoFixed, int _iNumFixed);
    // The outward search, for riders of one table in road order that no pass of this tick saw.
    static bool s_fn_bCanSearchOutward(IRS2_CSplineActor* const* _apoActors, int _iNumActors);
    static void s_fn_vFindNeighboursOutward(IRS2_CSplineActor* const* _apoActors, int _iNumActors,
                                            IRS2_CSplineActor* const* _apoFixed, int _iNumFixed);
    // A pair the outward search left unmeasured, as the pass would have measured it.
    bool m_fn_bGetPassPair(const IRS2_CSplineActor* _poOther, float* _pfLong, float* _pfLat) const;
    // The pair computed from the actors' places, without the cache.
    void m_fn_vComputeRelativePosition(IRS2_CSplineActor* _poOther, float* _pfLong, float* _pfLat) const;
    // The road width at a position (0 without a spline).
    static float s_fn_fGetRoadWidth(float _fPosition);
    // The road width at the actor's own place.
    float m_fn_fGetRoadWidthHere() const;
    static bool s_fn_bIsValidQuadrant(int _iQuadrant);

    float m_fExtentLine1 = 0.0f;
    float m_fExtentLine0 = 0.0f;
    float m_fFrontExtent = 0.0f;
    float m_fRearExtent = 0.0f;
    float m_fAvoidanceLong = 0.0f;
    float m_fAvoidanceLat = 0.0f;
    int m_iActorIndex = -1;
    int m_iActorType = eSplineActorType_Cyclist;
    float m_fDraftFactor = 0.0f;
    IRS2_CSplineActor* m_apoNeighbours[eSplineActorQuadrant_NumSlots] = {};
    float m_afNeighbourDistance[eSplineActorQuadrant_NumSlots];
    float m_afNeighbourSquaredDistance[eSplineActorQuadrant_NumSlots];
    // The slots' actors where the outward search measured them, kept for the tick it ran in
    // (0: none). Any other way of filling a slot, and any pair stored with the actor in the
    // cache, drops them: the pair is then asked for again.
    float m_afNeighbourLong[eSplineActorQuadrant_NumSlots];
    float m_afNeighbourLat[eSplineActorQuadrant_NumSlots];
    unsigned m_uNeighbourOffsetTick = 0;
    int m_iWishMode = eSplineActorWish_Power;
    float m_fWishPower = 0.0f;
    IRS2_CAbstractCyclist* m_poWishTarget = nullptr;
    float m_fWishLongOffset = 0.0f;
    float m_fWishLatOffset = 0.0f;
    float m_fWishLongDeadZone = 0.0f;
    float m_fWishLatDeadZone = 0.0f;
    // What the last outward search saw of the actor: its tick and run, the actor's place in
    // road order and the first one behind beyond reach, its place and the road width there.
    unsigned m_uPassTick = 0;
    int m_iPassRun = 0;
    int m_iPassRank = 0;
    int m_iPassReachEnd = 0;
    float m_fPassPosition = 0.0f;
    float m_fPassLine = 0.0f;
    float m_fPassWidth = 0.0f;
    // The road at the place last asked about, and which of its values are read.
    struct SRoadMemo
    {
        const CRaceSpline* m_poSpline = nullptr;
        float m_fPosition = -1.0f;
        unsigned m_uKnown = 0;
        float m_fWidth = 0.0f;
        float m_fSlope = 0.0f;
        int m_iSampleTag = 0;
    };
    SRoadMemo& m_fn_roGetRoadMemo(float _fPosition) const;
    mutable SRoadMemo m_oRoadMemo;
    // The table the actor registered with; null once it is gone.
    IRS2_CSplineActorTable* m_poTable = nullptr;
    // The actor's pairs with the road borders this tick (the two borders of a race), as seen
    // from the actor: the pair cache holds them here.
    struct SBorderPair
    {
        int m_iBorder = -1;
        float m_fLong = 0.0f;
        float m_fLat = 0.0f;
        unsigned m_uTick = 0;
    };
    SBorderPair m_aoBorderPairs[2];
};

// A road border: an obstacle just outside the road that never moves.
class IRS2_CBorderActor : public IRS2_CSplineActor
{
public:
    explicit IRS2_CBorderActor(float _fLine);
    void m_fn_vComputeForce(float* _pfLong, float* _pfLat, float _fDt) override;
};
