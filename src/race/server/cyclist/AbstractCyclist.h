// IRS2_CAbstractCyclist: one rider of the race server. It ties together the tactics' property
// store, the two packet interfaces through which the client sees the rider, the spline actor
// that places it on the road, its identity, characteristics and classifications, its body, its
// group and team, its order controllers and its decision state: the tactic the rules chose, the
// role it plays in the race (a state machine with minimum durations) and the action it rides
// this tick, which sets its body extents. IRS2_CNormalCyclist is the road-race rider.
//
// The position interface's setters belong to the client and only report here; the spline
// actor's line setter is reached through the actor (IRS2_CSplineActor::m_fn_vSetLine).
#pragma once

#include "race/common/AITypes.h"
#include "race/common/InRacePacket.h"
#include "race/server/kinds/ClassificationData.h"
#include "race/server/field/OrderController.h"
#include "race/server/field/PropertyManager.h"
#include "race/server/cyclist/SplineActor.h"
#include "race/server/field/StrategicGroup.h"

#include <limits>
#include <memory>
#include <string>

class AbstractCyclistPhysio;
class DBS_CDatabaseData;
class IRS2_CAbstractRace;
class IRS2_CSprint;
class IRS2_CGroupMemoryNode;
class IRS2_CPeloton;
class IRS2_CTeam;

// The effort scale: 0 rides at the bottom of the speed range of the place, 100 at its top,
// -300 stops.
constexpr float IRS2_CAbstractCyclist_MIN_POWER = 0.0f;
constexpr float IRS2_CAbstractCyclist_MAX_POWER = 100.0f;
constexpr float IRS2_CAbstractCyclist_STOP_POWER = -300.0f;
constexpr int MAX_SENSATIONS = 7;
// A duration without end.
constexpr float IRS2_CYCLIST_FOREVER = 3.4028235e38f;

// 1 for an attack, 2 for a counter-attack, 3 for a sprint, else 0.
int fn_iGetAttackLevel(int _iAction);

// The force kinds a rider sums each tick.
enum eForceType
{
    eForceType_Repulsion = 0,
    eForceType_Roll = 1,
    eForceType_Slope = 2,
    eForceType_OverTake = 3,
    eForceType_Resistance = 4,
    eForceType_TrajIdeale = 5,
    eForceType_Bordure = 6,
    eForceType_Count = 7,
};

// The factors whose product scales what a rider's effort costs his body.
enum ePowerCoeffType
{
    ePowerCoeffType_Wind = 0,
    ePowerCoeffType_Action = 1,
    ePowerCoeffType_Slope = 2,
    ePowerCoeffType_RefCarac = 3,
    ePowerCoeffType_CaFrotte = 4,
    ePowerCoeffType_Count = 5,
};

// The effort a power below the speed range's bottom reaches, and the highest power a speed is
// turned into.
constexpr float IRS2_CAbstractCyclist_MAX_POWER_FROM_SPEED = 160.0f;
// The speed of the stop power.
constexpr float IRS2_CAbstractCyclist_STOP_SPEED = -5.0f;

// The speeds of the speed range a kind of rider (0 road race, 1 time trial, 2 team time trial)
// has on the terrain alone: the slope and the sample tag (1 cobbles), before wind and capacity.
void IRS2_fnGetTerrainSpeedRange(int _iKind, int _iSampleTag, float _fSlope, float* _pfMinSpeed, float* _pfMaxSpeed);

// The progress a rider makes at a speed through a bend of a cornering value: nothing is lost
// below 25 km/h or in a gentle bend; above 40 km/h a sharp corner keeps a tenth of the excess.
float IRS2_fnGetCorneringSpeed(float _fCornering, float _fSpeed);
// The line on a road that widens: the same distance to the road's centre.
float IRS2_fnGetLineOnWiderRoad(float _fLine, float _fWidthBefore, float _fWidthAfter);

// A curve of the capacity worked out from one value (a characteristic, the adjusted mountain
// value), kept with the value it was worked out for; a key that is not a number never matches.
struct IRS2_SCurveMemo
{
    float m_fKey = std::numeric_limits<float>::quiet_NaN();
    float m_fCurve = 0.0f;
};

// Who a rider is: its database id and two names.
struct CIdAndNames
{
    int m_iID = -1;
    std::string m_strName1;
    std::string m_strName2;
};

// What a rider can do today: the twelve raw characteristics, the mountain value before the
// stage blend, and the twelve effective values (0..100).
struct IRS2_SCyclistCharacs
{
    static constexpr int s_iNumCharacs = 12;
    float m_afRaw[s_iNumCharacs] = {};
    float m_fRawMountainCopy = 0.0f;
    float m_fPlain = 0.0f;
    float m_fMountain = 0.0f;
    float m_fDownhill = 0.0f;
    float m_fSprint = 0.0f;
    float m_fAcceleration = 0.0f;
    float m_fHill = 0.0f;
    float m_fCobble = 0.0f;
    float m_fBaroudeur = 0.0f;
    float m_fTimeTrial = 0.0f;
    float m_fRecuperation = 0.0f;
    float m_fEndurance = 0.0f;
    float m_fResistance = 0.0f;
};

// A sensation a rider feels from a place of the race for a while.
struct IRS2_SSensation
{
    float m_fRemaining = 0.0f;
    float m_fStartPosition = 0.0f;
    int m_iType = eSensationType_Normal;
};

// The two groups a rider remembers.
enum eMemoryGroupType
{
    eMemoryGroupType_0 = 0,
    eMemoryGroupType_1 = 1,
    eMemoryGroupType_Count = 2,
};

class IRS2_CAbstractCyclist : public IRS2_CPropertyManager,
                              public InRacePacket_CPositionActor,
                              public InRacePacket_CCyclistInfosSource,
                              public IRS2_CSplineActor
{
public:
    // Kinds: 0 road race, 1 time trial, 2 team time trial.
    explicit IRS2_CAbstractCyclist(int _iKind);
    ~IRS2_CAbstractCyclist() override;

    // Reads who the rider is and what he can do today on a stage from the game database: names,
    // the twelve characteristics through the manager's rating services, moral, equipment, the
    // stage's terrain mix, a handicap row, the day feeling, clamped to 0..100. The flag plays
    // no part here.
    virtual void m_fn_vInitFromDatabase(int _iCyclistID, int _iStageID, int _iFlag);
    // The power the order slider (0..100) asks for.
    virtual float m_fn_fGetPowerForSlider(float _fSlider);
    // The power an effort of the effort scale costs (normal riders; the others ride it as is).
    float m_fn_fGetPowerForEffort(float _fPower);

    // --- Characteristics, day form and checkpoints -------------------------------------------
    // Draws the day feeling from the manager and scales the twelve effective values by it.
    void m_fn_vApplyDayFeelings();
    // A contender's form of the day: points over or under his own values for this stage, on the
    // climbs (hill and mountain) and, in a time trial, on the whole course (time trial and
    // plain too); what was given is kept for reading.
    void m_fn_vApplyFormOfTheDay(float _fPoints, bool _bTimeTrial);
    float m_fn_fGetFormOfTheDay() const { return m_fFormOfTheDay; }
    // A contender who cracks in the race for the lead rides the stage this many points lower
    // again on the same values.
    void m_fn_vApplyCrack(float _fPoints, bool _bTimeTrial);
    float m_fn_fGetCrack() const { return m_fCrack; }
    // A fall hurt the rider: the handicap row of the injury replaces some of his values from
    // now on, and the rider table keeps it.
    void m_fn_vApplyInjury(int _iLevel);
    // The rider's classifications of the race as the database holds them before the stage.
    void m_fn_vReadRaceClassification();
    // The same from the race's rows read once for all its riders.
    void m_fn_vReadRaceClassification(const IRS2_CRaceClassificationRows& _roRows);
    // Records the crossing of the next checkpoint when the new position is past it: its place
    // and time, bonuses, events, and the time trials' result rows.
    void m_fn_vCheckCheckpointCrossing(float _fNewPosition);
    // The record of the next checkpoint, null once the last is passed.
    IRS2_CSprint* m_fn_poGetNextCheckpoint() const;
    float m_fn_fGetDistanceToNextCheckpoint() const;
    // Whether the rider should contest the next checkpoint.
    bool m_fn_bShouldContestNextCheckpoint(IRS2_CAbstractRace* _poRace) const;

    // --- Power and speed ---------------------------------------------------------------------
    // The speeds of power 0 and power 100 at a place.
    void m_fn_vGetSpeedRange(float* _pfMinSpeed, float* _pfMaxSpeed, float _fSlope, float _fCapacity, float _fWindAction,
                             float _fWindExposure, int _iSampleTag) const;
    float m_fn_fGetSpeedForPower(float _fPower, float _fSlope, float _fCapacity, float _fWindAction, float _fWindExposure,
                                 int _iSampleTag) const;
    // The power of a speed in a range; with the cap a power above 160 becomes 160 and the
    // speed the one of 160 here.
    float m_fn_fGetPowerForSpeed(float* _pfSpeed, float _fMinSpeed, float _fMaxSpeed, int _bCap) const;
    float m_fn_fGetSpeedForPowerHere(float _fPower) const;
    float m_fn_fGetPowerForSpeedHere(float* _pfSpeed, int _bCap) const;
    // The speed another rider's speed means for this one: the same power, here.
    float m_fn_fTransportSpeed(const IRS2_CAbstractCyclist* _poOther, float _fSpeed) const;
    // The rating (near 0..100) that scales the top of the speed range at a position.
    float m_fn_fGetCapacity(float _fPosition) const;
    // The race spline's average slope behind the rider's place and its surface there (1 on
    // cobbles), read once for each place.
    float m_fn_fGetSlopeBehindHere() const;
    int m_fn_iGetSampleTagHere() const;
    // The wind across the road at a position: the side it blows from (1 or 0), the crosswind
    // angle and the wind speed.
    void m_fn_vGetWindAngle(float _fPosition, int* _piSide, float* _pfAngle, float* _pfWindSpeed) const;
    // The echelon factor at the rider's position: 0, or 0.8 towards the sheltered side.
    float m_fn_fGetBordureFactor() const;
    // Refreshes the five cost factors and their product.
    void m_fn_vUpdateCostFactor(float _fDt);
    // Samples capacity, exposures, wind action and attack power at a position.
    void m_fn_vUpdateEnvironment(float _fPosition);
    // The climb effort factor, 0.7..1.
    float m_fn_fGetClimbEffort() const;

    // --- Forces and motion -------------------------------------------------------------------
    // Sums the seven force kinds, refreshes the cost factor and the power spent.
    void m_fn_vUpdateForces(float _fDt);
    // One force kind (eForceType): longitudinal and lateral. Subclasses may replace the
    // propulsion's and the ideal line's kinds only (the time trialists keep their lanes): the
    // update calls this class's own computation for the others.
    virtual void m_fn_vComputeForce(int _iKind, float* _pfLong, float* _pfLat, float _fDt);
    // The propulsion, computed once per tick (the copies answer other riders asking).
    void m_fn_vComputeRollForce(float* _pfLong, float* _pfLat, float* _pfLongCopy, float* _pfLatCopy, float _fDt,
                                int _iDepth);
    // The spline actor's force: the sums of the last force update.
    void m_fn_vComputeForce(float* _pfLong, float* _pfLat, float _fDt) override;
    // Forgets the propulsion of the last tick (once per manager update).
    void m_fn_vClearRollCache() { m_bRollComputed = 0; }

    // The start state of every slot and of each loaded rider (identity, characteristics and
    // day feeling are kept); draws the duel level.
    void m_fn_vReset();
    void m_fn_vAttach(IRS2_CAbstractRace* _poRace, AbstractCyclistPhysio* _poPhysio);

    // --- Roles and actions ------------------------------------------------------------------
    // Applies the requested role once the current one's minimum duration has run out, through
    // the transition table; entering some roles sends sounds and queues events on the race.
    void m_fn_vUpdateRole(float _fDt);
    // Asks for a role at a power (times the factor) for a duration; refused while the rider
    // waits for its bike, unless it is the broom wagon.
    bool m_fn_bSetRole(int _eRoleType, IRS2_CAbstractCyclist* _poTarget, float _fPower, float _fDuration, float _fPowerFactor);
    bool m_fn_bSetRoleWithSlider(int _eRoleType, IRS2_CAbstractCyclist* _poTarget, float _fSlider, float _fDuration,
                                 float _fPowerFactor);
    // Rides an action this tick; the body takes the extents of the action it rode until now.
    void m_fn_vSetAction(int _eAction, IRS2_CAbstractCyclist* _poTarget, float _fValue, float _fParam1, float _fParam2,
                         float _fParam3, float _fParam4, float _fMinDuration, float _fDt);
    // The role a request turns into from the current role, and a role's minimum duration.
    static int s_fn_iGetRoleTransition(int _eRequested, int _eCurrent);
    static float s_fn_fGetRoleMinDuration(int _eRole);
    // The client's action for a rider's action, and its body extents (lateral half-width,
    // front, rear).
    static int s_fn_iGetClientAction(int _eAction);
    static void s_fn_vGetActionExtents(int _eAction, float* _pfLateral, float* _pfFront, float* _pfRear);

    // --- Sensations and day feeling -------------------------------------------------------
    void m_fn_vAddSensation(int _iType, float _fStartPosition);
    void m_fn_vAddRandomSensation(int _iType);
    void m_fn_vUpdateSensations(float _fDt);
    // The chance of an on-fire sensation when attacking (1) or relaying (0).
    float m_fn_fGetOnFireChance(int _bAttack) const;
    // Reveals the day feeling little by little as the race goes on and the rider suffers.
    void m_fn_vUpdateDayFeelingReveal(float _fDt);

    // --- Sprint trains and duels --------------------------------------------------------------
    // Joins the train of sprinters behind a rider, taking the place of a weaker follower.
    void m_fn_vJoinSprintTrain(IRS2_CAbstractCyclist* _poCyclist, int _iCpt);
    // Whether this rider beats another in a duel for a place.
    bool m_fn_bWinsDuel(const IRS2_CAbstractCyclist* _poOther) const;

    // --- Predicates ---------------------------------------------------------------------------
    bool m_fn_bIsAttacking() const;
    bool m_fn_bIsSprinting() const;
    bool m_fn_bHasEnergyToAttack() const;
    bool m_fn_bIsInTeamZone(float _fThreshold) const;
    bool m_fn_bIsNearNextCheckpoint(float _fZones) const;
    bool m_fn_bIsNearNextCheckpoint1() const { return m_fn_bIsNearNextCheckpoint(1.0f); }
    bool m_fn_bIsNearNextCheckpoint2() const { return m_fn_bIsNearNextCheckpoint(2.0f); }
    bool m_fn_bIsFlatFinishNext() const;
    bool m_fn_bIsNearFinishSprint() const;
    bool m_fn_bIsNearCheckpointNotFinish() const;
    bool m_fn_bIsNearHillFinish() const;
    bool m_fn_bIsNextCheckpointArrival() const;
    bool m_fn_bIsControllable() const;
    float m_fn_fGetGapToGroupHead() const override;
    float m_fn_fGetTimeGapToHead() const;
    // Whether the rider's leader-type mask meets the race's leaders, or its opportunists.
    bool m_fn_bHasProperty10Flag() const;
    bool m_fn_bHasProperty12Flag() const;

    // --- Memory groups ----------------------------------------------------------------------
    IRS2_CGroupMemoryNode* m_fn_poGetMemoryGroup(int _eMemoryGroupType) const;
    int m_fn_iGetMemoryGroupStateID(int _eMemoryGroupType) const;
    void m_fn_vLockMemoryGroupState(int _eMemoryGroupType, IRS2_CGroupMemoryNode* _poMemoryGroup);

    // --- Orders and timers ------------------------------------------------------------------
    void m_fn_vSetDebugOrder(int _iLeaderTypeMask, int _eTactic, float _fLockTime);
    void m_fn_vDecreaseTacticTimer(float _fDt);
    // The order shown for a current order of the controllers and an action (eNetAction).
    static int s_fn_iGetShownOrder(int _eOrder, int _eAction);

    // --- Spline actor -----------------------------------------------------------------------
    IRS2_CAbstractCyclist* m_fn_poAsCyclist() override { return this; }
    int m_fn_iGetRidingAction() const override { return m_eAction; }
    bool m_fn_bCanDraft() const override { return m_poRace && m_poPhysio; }

    // --- InRacePacket_CPositionActor ----------------------------------------------------------
    float m_fn_fGetSplinePosition() const override { return m_fSplinePosition; }
    float m_fn_fGetSplineSpeed() const override;
    float m_fn_fGetAcceleration() const override { return m_fAcceleration; }
    float m_fn_fGetLine() const override { return m_fLine; }
    void m_fn_vSetSplinePosition(float _fPosition) override;
    void m_fn_vSetSplineSpeed(float _fSpeed) override;
    void m_fn_vSetAcceleration(float _fAcceleration) override;
    void m_fn_vSetLine(float _fLine) override;

    // --- InRacePacket_CCyclistInfosSource -----------------------------------------------------
    int m_fn_iGetAIAction() const override;
    int m_fn_iGetNetAction() const override;
    int m_fn_iGetSensation() const override;
    float m_fn_fGetHRValue() const override;
    float m_fn_fGetEnergy() const override;
    float m_fn_fGetBoost() const override;
    float m_fn_fGetCollapse() const override;
    float m_fn_fGetSprint() const override;
    int m_fn_iGetNumSupplies() const override;
    int m_fn_bGetHandicap() const override;
    int m_fn_bIsLeavingRelay() const override;
    int m_fn_bIsTakingRelay() const override;
    int m_fn_iGetSensationEstimate() const override;
    float m_fn_fGetSensationProgress() const override;
    void m_fn_vSetAIAction(int _iValue) override;
    void m_fn_vSetNetAction(int _iValue) override;
    void m_fn_vSetSensation(int _iValue) override;
    void m_fn_vSetHRValue(float _fValue) override;
    void m_fn_vSetEnergy(float _fValue) override;
    void m_fn_vSetBoost(float _fValue) override;
    void m_fn_vSetCollapse(float _fValue) override;
    void m_fn_vSetSprint(float _fValue) override;
    void m_fn_vSetNumSupplies(int _iValue) override;
    void m_fn_vSetHandicap(int _bValue) override;
    void m_fn_vSetLeavingRelay(int _bValue) override;
    void m_fn_vSetTakingRelay(int _bValue) override;
    void m_fn_vSetSensationEstimate(int _iValue) override;
    void m_fn_vSetSensationProgress(float _fValue) override;

    // --- State --------------------------------------------------------------------------------
    int m_fn_iGetID() const { return m_oIdentity.m_iID; }
    // The rider's slot in the race's cyclist manager (0..199), -1 before the set-up gives one.
    int m_fn_iGetRaceIndex() const { return m_iRaceIndex; }
    void m_fn_vSetRaceIndex(int _iIndex) { m_iRaceIndex = _iIndex; }
    int m_fn_iGetKind() const { return m_iKind; }
    CIdAndNames& m_fn_roGetIdentity() { return m_oIdentity; }
    IRS2_SCyclistCharacs& m_fn_roGetCharacs() { return m_oCharacs; }
    const IRS2_SCyclistCharacs& m_fn_roGetCharacs() const { return m_oCharacs; }
    IRS2_CClassificationData& m_fn_roGetClassification() { return m_oClassification; }
    AbstractCyclistPhysio* m_fn_poGetPhysio() const { return m_poPhysio; }
    IRS2_CAbstractRace* m_fn_poGetRace() const { return m_poRace; }
    // The rider's order controllers (never null).
    IRS2_CCyclistInterface& m_fn_roGetOrderControllers() { return *m_poOrderControllers; }
    int m_fn_eGetRole() const { return m_eRole; }
    int m_fn_eGetRequestedRole() const { return m_eRequestedRole; }
    float m_fn_fGetRoleTimer() const { return m_fRoleTimer; }
    float m_fn_fGetEffortPower() const { return m_fEffortPower; }
    float m_fn_fGetEffortDuration() const { return m_fEffortDuration; }
    IRS2_CAbstractCyclist* m_fn_poGetRoleTarget() const { return m_poRoleTarget; }
    // The target of the role in force: the one it was entered with, or last asked for with it;
    // a newer request's target comes with its role, in the role update.
    IRS2_CAbstractCyclist* m_fn_poGetCurrentRoleTarget() const { return m_poCurrentRoleTarget; }
    int m_fn_eGetAction() const { return m_eAction; }
    IRS2_CAbstractCyclist* m_fn_poGetActionTarget() const { return m_poActionTarget; }
    // The action's value (its power, or the line it asks for) and its four distance parameters.
    float m_fn_fGetActionValue() const { return m_fActionValue; }
    float m_fn_fGetActionParam(int _iIndex) const { return m_afActionParams[_iIndex & 3]; }
    float m_fn_fGetActionTimer() const { return m_fActionTimer; }
    float m_fn_fGetActionMinDuration() const { return m_fActionMinDuration; }
    float m_fn_fGetAttackRepeatTimer() const { return m_fAttackRepeatTimer; }
    int m_fn_eGetTactic() const { return m_eTactic; }
    void m_fn_vSetTactic(int _eTactic) { m_eTactic = _eTactic; }
    // The multiplier of the rider's power its decision asks for.
    float m_fn_fGetTacticEffortFactor() const { return m_fTacticEffortFactor; }
    void m_fn_vSetTacticEffortFactor(float _fFactor) { m_fTacticEffortFactor = _fFactor; }
    IRS2_CAbstractCyclist* m_fn_poGetDecisionTarget() const { return m_poDecisionTarget; }
    void m_fn_vSetDecisionTarget(IRS2_CAbstractCyclist* _poTarget) { m_poDecisionTarget = _poTarget; }
    void m_fn_vSetDecisionLockTime(float _fTime) { m_fDecisionLockTime = _fTime; }
    void m_fn_vSetDecisionLocked(int _iLocked) { m_iDecisionLocked = _iLocked; }
    IRS2_SStrategicGroupMember& m_fn_roGetStrategicGroupMember() { return m_oStrategicGroup; }
    // Whether a role was asked for since the flag was last cleared (the tactics' per-tick mark).
    int m_fn_iGetRoleSet() const { return m_bRoleSet; }
    void m_fn_vClearRoleSet() { m_bRoleSet = 0; }
    // The index in the position-sorted order of the race, 0 for its leader.
    int m_fn_iGetPlace() const { return m_iPlace; }
    void m_fn_vSetPlace(int _iPlace) { m_iPlace = _iPlace; }
    // The player's aggressiveness order, and the raise-arms salute the rider makes.
    int m_fn_iGetAggressiveness() const { return m_iAggressiveness; }
    void m_fn_vSetAggressiveness(int _iAggressiveness) { m_iAggressiveness = _iAggressiveness; }
    int m_fn_iGetSaluting() const { return m_bSaluting; }
    void m_fn_vSetSaluting(int _bSaluting) { m_bSaluting = _bSaluting; }
    int m_fn_iGetLeaderTypeMask() const { return m_iLeaderTypeMask; }
    // The day's ratings (0..1) by eRatingType and the rider's rank in each, 0 for the best.
    static constexpr int s_iNumRatings = 5;
    float m_fn_fGetRating(int _eRatingType) const { return m_afRatings[_eRatingType]; }
    void m_fn_vSetRating(int _eRatingType, float _fRating) { m_afRatings[_eRatingType] = _fRating; }
    // Ranks also count the sixth, the rank that follows the five ratings.
    static constexpr int s_iNumRatingRanks = 6;
    int m_fn_iGetRatingRank(int _eRatingType) const { return m_aiRatingRanks[_eRatingType]; }
    void m_fn_vSetRatingRank(int _eRatingType, int _iRank) { m_aiRatingRanks[_eRatingType] = _iRank; }
    void m_fn_vSetLeaderTypeMask(int _iMask) { m_iLeaderTypeMask = _iMask; }
    float m_fn_fGetDecisionLockTime() const { return m_fDecisionLockTime; }
    int m_fn_iGetDecisionLocked() const { return m_iDecisionLocked; }
    int m_fn_iGetDuelLevel() const { return m_iDuelLevel; }
    void m_fn_vSetDuelLevel(int _iLevel) { m_iDuelLevel = _iLevel; }
    int m_fn_iGetNumSensations() const { return m_iNumSensations; }
    const IRS2_SSensation& m_fn_roGetSensation(int _iIndex) const { return m_aoSensations[_iIndex]; }
    int m_fn_iGetShownSensation() const { return m_eShownSensation; }
    int m_fn_iGetDayFeelings() const { return m_iDayFeelings; }
    void m_fn_vSetDayFeelings(int _iDayFeelings) { m_iDayFeelings = _iDayFeelings; }
    int m_fn_iGetShownDayFeeling() const { return m_iShownDayFeeling; }
    float m_fn_fGetRevealIndicator() const { return m_fRevealIndicator; }
    float m_fn_fGetHardEffortTime() const { return m_fHardEffortTime; }
    float m_fn_fGetAttackTimer() const { return m_fAttackTimer; }
    void m_fn_vSetAttackTimer(float _fTimer) { m_fAttackTimer = _fTimer; }
    float m_fn_fGetSprintTimer() const { return m_fSprintTimer; }
    void m_fn_vSetSprintTimer(float _fTimer) { m_fSprintTimer = _fTimer; }
    // The road this rider rode in breakaways ahead of the main group.
    float m_fn_fGetEscapeDistance() const { return m_fEscapeDistance; }
    void m_fn_vAddEscapeDistance(float _fDistance) { m_fEscapeDistance += _fDistance; }
    // The relay sharing of breakaways: the time this rider took relays at their front, and his
    // share of the time the breakaways' passengers sat on.
    float m_fn_fGetEscapeRelayTime() const { return m_fEscapeRelayTime; }
    void m_fn_vAddEscapeRelayTime(float _fTime) { m_fEscapeRelayTime += _fTime; }
    float m_fn_fGetEscapeTime() const { return m_fEscapeTime; }
    void m_fn_vAddEscapeTime(float _fTime) { m_fEscapeTime += _fTime; }
    // A "raton" sits on in breakaways: more than 40 s in relay company, and his relays fell
    // short of half of it or by more than 100 s.
    bool m_fn_bIsRaton() const;
    // How well the rider can take relays now: his capacity, effort and energy, his place near
    // the group's head and the relay action he rides; 0 in a collapse.
    float m_fn_fGetRelayStrength() const;
    // The rules' verdict on the rider's share of the relays: whether it was given, and whether he
    // refuses to relay.
    void m_fn_vSetRelayVerdict(bool _bRefuses) { m_iRelayVerdict = _bRefuses ? 3 : 1; }
    bool m_fn_bHasRelayVerdict() const { return (m_iRelayVerdict & 1) != 0; }
    bool m_fn_bRefusesToRelay() const { return (m_iRelayVerdict & 2) != 0; }
    // The group turns the rider's action into another one directly: target, value, parameters
    // and timers stay those of the action he rode.
    void m_fn_vOverwriteAction(int _eAction) { m_eAction = _eAction; }
    // Queues an event of this rider on the race (position and id as arguments 0 and 1).
    void m_fn_vQueueEvent(int _iType, int _iSubType, int _iCyclistID);
    int m_fn_iGetProtectorCount() const { return m_iProtectorCount; }
    void m_fn_vSetProtectorCount(int _iCount) { m_iProtectorCount = _iCount; }
    float m_fn_fGetProtectorTimer() const { return m_fProtectorTimer; }
    void m_fn_vSetProtectorTimer(float _fTimer) { m_fProtectorTimer = _fTimer; }
    // How many teammates protect this rider while his group protects him, kept with the timer.
    int m_fn_iGetNumProtectCyclists() const { return m_iNumProtectCyclists; }
    void m_fn_vSetNumProtectCyclists(int _iCount) { m_iNumProtectCyclists = _iCount; }
    IRS2_CPeloton* m_fn_poGetGroup() const { return m_poGroup; }
    // The manager's bookkeeping: the group, its distance to the main group (-1 without one,
    // positive ahead of it) and the place of its head.
    void m_fn_vSetGroup(IRS2_CPeloton* _poGroup, int _iGroupDistance, int _iGroupHeadPlace);
    int m_fn_iGetGroupDistance() const { return m_iGroupDistance; }
    // The rider's place from the head of its group.
    int m_fn_iGetPlaceInGroup() const { return m_iPlaceInGroup; }
    void m_fn_vSetPlaceInGroup(int _iPlace) { m_iPlaceInGroup = _iPlace; }
    // What the group's refill leaves with the rider: the mean road width of the riders up to
    // him and the gap of the line ahead.
    float m_fn_fGetAverageWidth() const { return m_fAverageWidth; }
    void m_fn_vSetAverageWidth(float _fWidth) { m_fAverageWidth = _fWidth; }
    float m_fn_fGetLineGap() const { return m_fLineGap; }
    void m_fn_vSetLineGap(float _fGap) { m_fLineGap = _fGap; }
    IRS2_CTeam* m_fn_poGetTeam() const { return m_poTeam; }
    void m_fn_vSetTeam(IRS2_CTeam* _poTeam) { m_poTeam = _poTeam; }
    int m_fn_iGetOverrideRow() const { return m_iOverrideRow; }
    void m_fn_vSetOverrideRow(int _iRow) { m_iOverrideRow = _iRow; }
    int m_fn_iGetNextCheckpoint() const { return m_iNextCheckpoint; }
    void m_fn_vSetNextCheckpoint(int _iIndex) { m_iNextCheckpoint = _iIndex; }
    float m_fn_fGetCurrentPower() const { return m_fCurrentPower; }
    void m_fn_vSetCurrentPower(float _fPower) { m_fCurrentPower = _fPower; }
    float m_fn_fGetStartTime() const { return m_fStartTime; }
    void m_fn_vSetStartTime(float _fTime) { m_fStartTime = _fTime; }
    float m_fn_fGetForceX() const { return m_fForceX; }
    float m_fn_fGetForceY() const { return m_fForceY; }
    float m_fn_fGetCostFactor() const { return m_fCostFactor; }
    void m_fn_vSetCostFactor(float _fCostFactor) { m_fCostFactor = _fCostFactor; }
    float m_fn_fGetCostFactorOf(int _ePowerCoeffType) const;
    float m_fn_fGetCurrentCapacity() const { return m_fCapacity; }
    void m_fn_vSetCurrentCapacity(float _fCapacity) { m_fCapacity = _fCapacity; }
    float m_fn_fGetWindAction() const { return m_fWindAction; }
    float m_fn_fGetWindExposure() const { return m_fWindExposure; }
    float m_fn_fGetAeroExposure() const { return m_fAeroExposure; }
    void m_fn_vSetAeroExposure(float _fExposure) { m_fAeroExposure = _fExposure; }
    float m_fn_fGetAttackPower() const { return m_fAttackPower; }
    float m_fn_fGetCornering() const { return m_fCornering; }
    void m_fn_vSetCornering(float _fCornering) { m_fCornering = _fCornering; }
    float m_fn_fGetPlaceInGroupFactor() const { return m_fPlaceInGroupFactor; }
    float m_fn_fGetPacingCoefficient() const { return m_fPacingCoefficient; }
    void m_fn_vSetPacingCoefficient(float _fCoefficient) { m_fPacingCoefficient = _fCoefficient; }
    int m_fn_iGetLockWish() const { return m_bLockWish; }
    int m_fn_iGetGroupHeadPlace() const { return m_iGroupHeadPlace; }
    // The stage's relief (STA_stage), read with the characteristics.
    int m_fn_iGetStageRelief() const { return m_iStageRelief; }
    void m_fn_vSetStageRelief(int _iRelief) { m_iStageRelief = _iRelief; }

protected:
    // Sends a sound event with this rider's id.
    void m_fn_vSendSound(int _iSound) const;
    // What a client packet shows of a rider that has not started or has finished: nothing.
    bool m_fn_bShowsNothing() const { return m_eAction == eAI_Action_RaceNotStarted || m_eAction == eAI_Action_EndOfRace; }

private:
    // --- Forces (AbstractCyclistForces.cpp) ---
    // This class's own computation of one force kind.
    void m_fn_vComputeOwnForce(int _iKind, float* _pfLong, float* _pfLat, float _fDt);

    // --- Characteristics (AbstractCyclistCharacs.cpp) ---
    // The equipment bonuses for the plain, the mountain and the time trial.
    void m_fn_vGetEquipmentBonuses(DBS_CDatabaseData* _poDatabase, int _iStageID, bool _bHumanTeam, float* _pfPlain,
                                   float* _pfMountain, float* _pfTimeTrial) const;
    void m_fn_vApplyOverrideRow(DBS_CDatabaseData* _poDatabase);
    // Points added to the values a form of the day or a crack acts on.
    void m_fn_vAddToDecidingValues(float _fPoints, bool _bTimeTrial);
    // The time trials' result rows of a crossing.
    void m_fn_vWriteTimeTrialCrossing(int _iCheckpoint, int _iTime) const;
    void m_fn_vWriteTeamTimeTrialCrossing(int _iCheckpoint, int _iTime) const;
    // --- Power (AbstractCyclistPower.cpp) ---
    // The capacity at a position of the road, read through another actor's memo of the road
    // (the rider who asks about his own place): the same road, kept where it is asked.
    float m_fn_fGetCapacityOnRoadOf(float _fPosition, const IRS2_CSplineActor* _poRoad) const;
    float m_fn_fGetNormalCapacityBase(float _fGradient) const;
    float m_fn_fGetTimeTrialCapacityBase(float _fGradient, float _fTimeTrial) const;
    // The mountain value, adjusted by the gradient on a stage of relief 4.
    float m_fn_fGetAdjustedMountain(float _fGradient) const;
    // The echelon loss of the speed range's wind factor at a position.
    float m_fn_fGetEchelonLoss(float _fSlope) const;
    void m_fn_vUpdatePlaceInGroupFactor();
    // --- Forces (AbstractCyclistForces.cpp) ---
    // Whether the rider's group has a relay line whose end rides the relay.
    bool m_fn_bGroupHasRelayLine() const;

    // The effects of entering a role.
    void m_fn_vOnRoleEntered(int _eRole);
    // The shown day feeling of each reveal.
    void m_fn_vReveal(int _iReveal);
    // Expires every sensation (they stay, counted).
    void m_fn_vExpireSensations();
    void m_fn_vRunSensationTriggers(float _fDt);
    float m_fn_fRandom() const;
    // Distance to the next checkpoint and its zone length; false after the last checkpoint.
    bool m_fn_bGetNextCheckpoint(float* _pfDistance, float* _pfZoneLength) const;

    IRS2_SStrategicGroupMember m_oStrategicGroup;
    int m_iKind;
    int m_iRaceIndex = -1;
    CIdAndNames m_oIdentity;
    IRS2_SCyclistCharacs m_oCharacs;
    IRS2_CClassificationData m_oClassification;
    // A rider starts towards the race's first checkpoint: with no index, no checkpoint would
    // ever be near before the first one is crossed, and a race whose only checkpoint is the
    // arrival would never see its finish sprint.
    int m_iNextCheckpoint = 0;
    IRS2_CAbstractRace* m_poRace = nullptr;
    AbstractCyclistPhysio* m_poPhysio = nullptr;
    int m_iDayFeelings = 0;
    float m_fFormOfTheDay = 0.0f;
    float m_fCrack = 0.0f;
    int m_iShownDayFeeling = 0;
    float m_fRevealIndicator = 0.0f;
    int m_iRevealThreshold = 25;
    float m_fHardEffortTime = 0.0f;
    int m_bOnFire = 0;
    float m_fAttackSensationCooldown = 0.0f;
    float m_fRelaySensationCooldown = 0.0f;
    float m_fRelayTime = 0.0f;
    int m_iNumSensations = 0;
    IRS2_SSensation m_aoSensations[MAX_SENSATIONS];
    int m_iOverrideRow = 0;
    IRS2_CPeloton* m_poGroup = nullptr;
    IRS2_CTeam* m_poTeam = nullptr;
    int m_iPlace = 0;
    int m_iPlaceInGroup = 0;
    float m_fAverageWidth = 0.0f;
    float m_fLineGap = 0.0f;
    float m_fCurrentPower = 0.0f;
    float m_fCapacity = 0.0f;
    int m_eShownSensation = eSensationType_Normal;
    float m_fCostFactor = 1.0f;
    float m_afCostFactors[ePowerCoeffType_Count] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    int m_bLockWish = 0;
    float m_fForceX = 0.0f;
    float m_fForceY = 0.0f;
    int m_bRollComputed = 0;
    float m_fRollLong = 0.0f;
    float m_fRollLat = 0.0f;
    // What the spline gives at the place last asked about (the force model asks many times a
    // tick, the rider moves once) and the wind angle at the place and wind last asked about.
    struct SPlaceMemo
    {
        const CRaceSpline* m_poSpline = nullptr;
        float m_fPosition = 0.0f;
        float m_fSlopeBehind = 0.0f;
        int m_iSampleTag = 0;
    };
    struct SWindMemo
    {
        const CRaceSpline* m_poSpline = nullptr;
        float m_fPosition = 0.0f;
        float m_fWindX = 0.0f;
        float m_fWindY = 0.0f;
        int m_iSide = 0;
        float m_fAngle = 0.0f;
        float m_fWindSpeed = 0.0f;
    };
    // The road's direction (x, y of the right border's tangent) at the place last asked about:
    // the motion step's sampling and the wind angle both read it after each move.
    struct SRoadDirection
    {
        const CRaceSpline* m_poSpline = nullptr;
        float m_fPosition = 0.0f;
        float m_fX = 0.0f;
        float m_fY = 0.0f;
    };
    const SRoadDirection& m_fn_roGetRoadDirectionAt(float _fPosition) const;
    // The place memo refreshed for the rider's place; null without a race spline.
    const SPlaceMemo* m_fn_poGetPlaceHere() const;
    // The wind's speed, whatever its angle to the road (0 without wind or race spline).
    float m_fn_fGetWindSpeed() const;
    // The last two speed ranges worked out, with every input they read (the arguments, the
    // echelon loss, the tiredness, physiology value 5, and the stage's relief), compared bit for
    // bit. Asked again with the same inputs, one answers without computing; any input that
    // differs computes it afresh.
    struct SSpeedRangeKey
    {
        float m_fSlope;
        float m_fCapacity;
        float m_fWindAction;
        float m_fWindExposure;
        float m_fEchelonLoss;
        float m_fTiredness;
        int m_iSampleTag;
        int m_iStageRelief;
    };
    static_assert(sizeof(SSpeedRangeKey) == 8 * sizeof(float), "the key is compared byte for byte: no padding");
    struct SSpeedRangeMemo
    {
        bool m_bKnown = false;
        SSpeedRangeKey m_oKey = {};
        float m_fMinSpeed = 0.0f;
        float m_fMaxSpeed = 0.0f;
    };
    mutable SSpeedRangeMemo m_aoSpeedRangeMemo[2];
    // The slot of the range used last.
    mutable int m_iLastSpeedRangeSlot = 0;
    // The terrain's part of the speed range for the slope (a number, with its sign) and the
    // surface last asked about.
    struct STerrainMemo
    {
        bool m_bKnown = false;
        float m_fSlope = 0.0f;
        int m_iSampleTag = 0;
        float m_fMinSpeed = 0.0f;
        float m_fMaxSpeed = 0.0f;
    };
    mutable STerrainMemo m_oTerrainMemo;
    // The capacity's climbing, flat and sprint curves for the values last asked about.
    mutable IRS2_SCurveMemo m_oClimbCurve;
    mutable IRS2_SCurveMemo m_oFlatCurve;
    mutable IRS2_SCurveMemo m_oSprintCurve;
    mutable SPlaceMemo m_oPlaceMemo;
    mutable SWindMemo m_oWindMemo;
    mutable SRoadDirection m_oRoadDirection;
    float m_fCornering = 0.0f;
    float m_fWindAction = 0.0f;
    float m_fWindExposure = 1.0f;
    float m_fAeroExposure = 0.5f;
    float m_fAttackPower = 120.0f;
    float m_fPacingCoefficient = 1.0f;
    int m_iStageID = 0;
    int m_iStageRelief = 0;
    std::unique_ptr<IRS2_CCyclistInterface> m_poOrderControllers;
    int m_iGroupDistance = -1;
    int m_iGroupHeadPlace = 0;
    int m_iLeaderTypeMask = 1024;
    float m_afRatings[5] = {};
    int m_aiRatingRanks[s_iNumRatingRanks] = {};
    int m_eTactic = eAI_Tactic_NotInitialized;
    float m_fDecisionLockTime = -3.4028235e38f;
    int m_iDecisionLocked = 0;
    float m_fDecisionDuration = 0.0f;
    IRS2_CAbstractCyclist* m_poDecisionTarget = nullptr;
    float m_fTacticEffortFactor = 1.0f;
    int m_iAggressiveness = 0;
    int m_bSaluting = 0;
    int m_eRole = eAI_Role_WaitingForStartRace;
    int m_eRequestedRole = eAI_Role_WaitingForStartRace;
    float m_fRoleTimer = 0.0f;
    float m_fEffortPower = 0.0f;
    float m_fEffortDuration = IRS2_CYCLIST_FOREVER;
    IRS2_CAbstractCyclist* m_poRoleTarget = nullptr;
    IRS2_CAbstractCyclist* m_poCurrentRoleTarget = nullptr;
    int m_bRoleSet = 0;
    int m_eAction = eAI_Action_WaitingForStartRace;
    float m_fActionValue = 0.0f;
    float m_fActionMinDuration = IRS2_CYCLIST_FOREVER;
    float m_fActionTimer = IRS2_CYCLIST_FOREVER;
    float m_fAttackRepeatTimer = 0.0f;
    IRS2_CAbstractCyclist* m_poActionTarget = nullptr;
    float m_afActionParams[4] = {};
    float m_fStartTime = 0.0f;
    float m_fPlaceInGroupFactor = 1.0f;
    float m_fAttackTimer = 0.0f;
    float m_fSprintTimer = 0.0f;
    int m_iDuelLevel = 0;
    int m_iProtectorCount = 0;
    float m_fEscapeDistance = 0.0f;
    float m_fEscapeRelayTime = 0.0f;
    float m_fEscapeTime = 0.0f;
    int m_iRelayVerdict = 0;
    int m_iNumProtectCyclists = 0;
    float m_fProtectorTimer = 0.0f;
    IRS2_CGroupMemoryNode* m_apoMemoryGroup[eMemoryGroupType_Count] = {};
    int m_aiMemoryGroupStateID[eMemoryGroupType_Count] = {-1, -1};
};

// The road-race rider.
class IRS2_CNormalCyclist : public IRS2_CAbstractCyclist
{
public:
    IRS2_CNormalCyclist() : IRS2_CAbstractCyclist(0) {}
};

// The power of a time trialist's pacing: how much of the race is done against how tired he is.
// A rider on his schedule rides 100; one fresher than his progress asks pushes on, up to
// IRS2_PACING_MAX_POWER; one more tired eases off, down to 0.
constexpr float IRS2_PACING_MAX_POWER = 110.0f;
float IRS2_fnGetPacingPower(const IRS2_CAbstractCyclist* _poCyclist);
// Whether a power is one the pacing can give: a number within 0..IRS2_PACING_MAX_POWER.
bool IRS2_fnIsPacingPower(float _fPower);

// Effort percentages: of what the rider sustains (times x, at most 100), the same adjusted by
// his capacity within his group, 100 x clamped to 100.
float fn_fGetNormalPowerPercent(const IRS2_CAbstractCyclist* _poCyclist, float _fX);
float fn_fGetWeatherAdjustedPower(const IRS2_CAbstractCyclist* _poCyclist, float _fX);
float fn_fClampPercent(const IRS2_CAbstractCyclist* _poCyclist, float _fX);
