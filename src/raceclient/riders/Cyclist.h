// IRC2_CCyclist: a rider as the race client shows him: his place on the road (a spline actor
// smoothed towards the race server's), what the race screens show of him (the cyclist-infos
// packet's values, rescaled on arrival), the choice of his animation from what he does and the
// terrain he rides on, his level of detail, his identity (names, team, time classification) and
// the answers the race screens ask of him (can he sprint, attack, how far behind the head).
//
// Cyclist.cpp holds his state and answers, CyclistAnimation.cpp his animation slots and choice.
#pragma once

#include "raceclient/world/SplineActor.h"
#include "scene/Node.h"
#include "scene/Point3.h"
#include "scene/RefObject.h"
#include "scene/Texture.h"

#include <string>
#include <vector>

class IRC2_CCyclistRace;
class IRC2_CGroup;
class IRC2_CTeam;


class Scene_CTexturingProperty;

// The values the cyclist-infos packet carries, in the order of its getters, as the client keeps
// them: percentages 0..100, the extra state without its offset of 5.
struct IRC2_SCyclistInfos
{
    int m_iAIAction = -1;
    int m_iNetAction = -1;
    int m_iSensation = -1;
    float m_fHeartRate = 0.0f;
    float m_fEnergy = 0.0f;
    float m_fBoost = 0.0f;
    float m_fCollapse = 0.0f;
    float m_fSprint = 0.0f;
    int m_iNumSupplies = -1;
    int m_bHandicap = -1;
    int m_bLeavingRelay = -1;
    int m_bTakingRelay = -1;
    int m_iSensationEstimate = -1;
    float m_fSensationProgress = 0.0f;
};

// The animation slots of a rider (indices of m_aiAnimCode).
enum IRC2_eAnimSlot
{
    IRC2_eAnimSlot_Count = 25,
    IRC2_eAnimSlot_State5 = 14,
    IRC2_eAnimSlot_Loop = 23,
    IRC2_eAnimSlot_Freewheel = 10,
};

// The terrain classes and the heart-rate classes of the animation choice.
enum IRC2_eTerrainClass
{
    IRC2_eTerrainClass_Descent = 0,
    IRC2_eTerrainClass_Flat = 1,
    IRC2_eTerrainClass_Climb = 2,
};

class IRC2_CCyclist : public IRC2_CSplineActor, public InRacePacket_CCyclistInfosSource
{
public:
    // The AI action types of a rider who is not on his bike in the race (the cameras and the
    // display pass over him).
    static constexpr int s_iActionOutOfRace1 = 20;
    static constexpr int s_iActionOutOfRace2 = 21;
    // The wheel's circumference (m).
    static constexpr float s_fWheelCircumference = 2.11f;
    // Action 5 shows its animation at most once in this many seconds.
    static constexpr float s_fState5Delay = 15.0f;
    static constexpr int s_iLoopCode = 58;
    static constexpr int s_iTimeTrialCode = 45;
    static constexpr int s_iNumAnimLists = 10;

    // A rider of the database (his key) at his pre-race index in a road stage, the finish at 0.
    IRC2_CCyclist(int _iID, int _iPreRaceIndex);
    // A rider of a stage (time trial or not), the finish at the spline position given.
    IRC2_CCyclist(bool _bTimeTrial, int _iID, int _iPreRaceIndex, float _fFinishPosition);
    ~IRC2_CCyclist() override;
    IRC2_CCyclist(const IRC2_CCyclist&) = delete;
    IRC2_CCyclist& operator=(const IRC2_CCyclist&) = delete;

    int m_fn_iGetID() const { return m_iID; }
    int m_fn_iGetPreRaceIndex() const { return m_iPreRaceIndex; }
    const IRC2_SCyclistInfos& m_fn_roGetInfos() const { return m_oInfos; }
    // Whether his AI action takes him out of what the cameras follow.
    bool m_fn_bIsOutOfRace() const
    {
        return m_oInfos.m_iAIAction == s_iActionOutOfRace1 || m_oInfos.m_iAIAction == s_iActionOutOfRace2;
    }

    // The riders right ahead and right behind him on the road, null at the ends.
    IRC2_CCyclist* m_fn_poGetCyclistAhead() const { return m_poCyclistAhead; }
    void m_fn_vSetCyclistAhead(IRC2_CCyclist* _poCyclist) { m_poCyclistAhead = _poCyclist; }
    IRC2_CCyclist* m_fn_poGetCyclistBehind() const { return m_poCyclistBehind; }
    void m_fn_vSetCyclistBehind(IRC2_CCyclist* _poCyclist) { m_poCyclistBehind = _poCyclist; }

    // Turns the wheels by the displayed speed over a frame, within (-2 pi, 2 pi).
    void m_fn_vTurnWheels(float _fDt);
    float m_fn_fGetWheelAngle() const { return m_fWheelAngle; }
    // His wheels' texture keys, from his team's equipment for the stage (the race world's wheel
    // buffers are stored under them).
    int m_fn_iGetFrontWheelKey() const { return m_iFrontWheelKey; }
    int m_fn_iGetRearWheelKey() const { return m_iRearWheelKey; }
    void m_fn_vSetWheelKeys(int _iFront, int _iRear)
    {
        m_iFrontWheelKey = _iFront;
        m_iRearWheelKey = _iRear;
    }
    void m_fn_vSetWheelAngle(float _fAngle) { m_fWheelAngle = _fAngle; }

    float m_fn_fGetState5Timer() const { return m_fState5Timer; }
    void m_fn_vSetState5Timer(float _fTimer) { m_fState5Timer = _fTimer; }
    float m_fn_fGetObservationCooldown() const { return m_fObservationCooldown; }
    void m_fn_vSetObservationCooldown(float _fCooldown) { m_fObservationCooldown = _fCooldown; }
    IRC2_CCyclist* m_fn_poGetObservedCyclist() const { return m_poObservedCyclist; }
    void m_fn_vSetObservedCyclist(IRC2_CCyclist* _poCyclist) { m_poObservedCyclist = _poCyclist; }
    // Bits of the marker groups shown above him this frame.
    int m_fn_iGetMarkerMask() const { return m_iMarkerMask; }
    void m_fn_vSetMarkerMask(int _iMask) { m_iMarkerMask = _iMask; }

    // --- Identity, set by the pre-race build ---
    IRC2_CCyclistRace* m_fn_poGetRace() const { return m_poRace; }
    void m_fn_vSetRace(IRC2_CCyclistRace* _poRace) { m_poRace = _poRace; }
    const std::string& m_fn_roGetName() const { return m_strName; }
    const std::string& m_fn_roGetFirstName() const { return m_strFirstName; }
    void m_fn_vSetNames(std::string _strFirstName, std::string _strName)
    {
        m_strFirstName = std::move(_strFirstName);
        m_strName = std::move(_strName);
    }
    IRC2_CTeam* m_fn_poGetTeam() const { return m_poTeam; }
    void m_fn_vSetTeam(IRC2_CTeam* _poTeam) { m_poTeam = _poTeam; }
    int m_fn_iGetIndexInTeam() const { return m_iIndexInTeam; }
    void m_fn_vSetIndexInTeam(int _iIndex) { m_iIndexInTeam = _iIndex; }
    IRC2_CGroup* m_fn_poGetGroup() const { return m_poGroup; }
    void m_fn_vSetGroup(IRC2_CGroup* _poGroup) { m_poGroup = _poGroup; }
    float m_fn_fGetModelScale() const { return m_fModelScale; }
    void m_fn_vSetModelScale(float _fScale) { m_fModelScale = _fScale; }
    int m_fn_iGetJerseyKind() const { return m_iJerseyKind; }
    void m_fn_vSetJerseyKind(int _iKind) { m_iJerseyKind = _iKind; }
    int m_fn_iGetShirtVariant() const { return m_iShirtVariant; }
    void m_fn_vSetShirtVariant(int _iVariant) { m_iShirtVariant = _iVariant; }
    const Scene_TPointer<Scene_CTexture>& m_fn_rspGetTexture() const { return m_spTexture; }
    void m_fn_vSetTexture(Scene_TPointer<Scene_CTexture> _spTexture);
    int m_fn_iGetNextSprintIndex() const { return m_iNextSprintIndex; }
    void m_fn_vSetNextSprintIndex(int _iIndex) { m_iNextSprintIndex = _iIndex; }
    float m_fn_fGetFinishPosition() const { return m_fFinishPosition; }
    // His race number (the first-stage important riders are chosen by it).
    int m_fn_iGetRaceNumber() const { return m_iRaceNumber; }
    void m_fn_vSetRaceNumber(int _iNumber) { m_iRaceNumber = _iNumber; }

    // --- Level of detail, set by the cyclist manager ---
    int m_fn_iGetLODLevel() const { return m_iLODLevel; }
    void m_fn_vSetLODLevel(int _iLevel) { m_iLODLevel = _iLevel; }
    int m_fn_iGetCrowdClass() const { return m_iCrowdClass; }
    void m_fn_vSetCrowdClass(int _iClass) { m_iCrowdClass = _iClass; }
    const Scene_CPoint3& m_fn_roGetWorldPosition() const { return m_oWorldPosition; }
    void m_fn_vSetWorldPosition(const Scene_CPoint3& _roPosition) { m_oWorldPosition = _roPosition; }
    // His stance on the road as the frame placed him (heading, pitch and roll).
    const Scene_CMatrix3& m_fn_roGetWorldRotation() const { return m_oWorldRotation; }
    void m_fn_vSetWorldRotation(const Scene_CMatrix3& _roRotation) { m_oWorldRotation = _roRotation; }
    // The lean he follows the bends with, and the roll of his model it gives at his speed.
    float m_fn_fGetLean() const { return m_afLean[0]; }
    float m_fn_fGetRoll() const { return m_afLean[1]; }
    void m_fn_vSetLean(float _fLean, float _fRoll)
    {
        m_afLean[0] = _fLean;
        m_afLean[1] = _fRoll;
    }
    // The displayed model node as a new reference (may be none).
    Scene_TPointer<Scene_CNode> m_fn_spGetNode() const { return m_spNode; }
    // Shows another model node: the old one is app-culled, the new one shown and brought to
    // the rider's animation time. The same node again changes nothing.
    void m_fn_vSetDisplayedNode(Scene_CNode* _poNode);

    // --- Animation (CyclistAnimation.cpp) ---
    int m_fn_iGetAnimCode(int _iSlot) const { return m_aiAnimCode[_iSlot]; }
    int m_fn_iGetTargetAnimCode() const { return m_iTargetAnimCode; }
    int m_fn_iGetCurrentAnimCode() const { return m_iCurrentAnimCode; }
    void m_fn_vSetCurrentAnimCode(int _iCode) { m_iCurrentAnimCode = _iCode; }
    int m_fn_iGetNextAnimCode() const { return m_iNextAnimCode; }
    void m_fn_vSetNextAnimCode(int _iCode) { m_iNextAnimCode = _iCode; }
    float m_fn_fGetAnimSpeedFactor() const { return m_fAnimSpeedFactor; }
    float m_fn_fGetAnimTime() const { return m_fAnimTime; }
    void m_fn_vSetAnimTime(float _fTime) { m_fAnimTime = _fTime; }
    // The animation time at which the current play started.
    float m_fn_fGetPlayStart() const { return m_fPlayStart; }
    void m_fn_vSetPlayStart(float _fTime) { m_fPlayStart = _fTime; }
    float m_fn_fGetClimbThreshold() const { return m_fClimbThreshold; }
    float m_fn_fGetDescentThreshold() const { return m_fDescentThreshold; }
    int m_fn_iGetTerrainClass() const { return m_iTerrainClass; }
    int m_fn_iGetHeartRateClass() const { return m_iHeartRateClass; }
    float m_fn_fGetSlope() const { return m_fSlope; }
    float m_fn_fGetStartTime() const { return m_fStartTime; }
    // Chooses the animation slot from the action, the AI action and the classes, and takes
    // its code as the target while the current code is the target.
    void m_fn_vUpdateAnimCode();
    // The terrain class (with the rider's thresholds) and the heart-rate class (bpm), each
    // with its hysteresis; a class that changes chooses the animation again.
    void m_fn_vSetSlope(float _fSlope);
    void m_fn_vSetHeartRateClass(float _fHeartRate);
    // Whether two codes may be cross-faded (none while option 3 is 0).
    static bool s_fn_bCanBlendAnimCode(int _iCode);
    // The ten shared candidate lists (rebuilt when option 3 or the time-trial flag changes).
    static const std::vector<int>& s_fn_roGetAnimList(int _iList);
    // list[(id x finish) mod size], the product truncated to 64 bits, its low 32 bits unsigned.
    static int s_fn_iPickAnimCode(const std::vector<int>& _roList, int _iID, float _fFinishPosition);

    // --- Answers of the race screens (Cyclist.cpp) ---
    bool m_fn_bIsFreewheeling(float _fPosition) const;
    bool m_fn_bIsInFinalSprint() const;
    bool m_fn_bCanSprint() const;
    bool m_fn_bCanFollowSprinter() const;
    bool m_fn_bCanAttack() const { return m_oInfos.m_fBoost > 5.0f; }
    float m_fn_fGetElapsedTime() const;
    float m_fn_fGetTimeGapToHead() const;
    int m_fn_iGetTimeClassificationRank();
    int m_fn_iGetTimeClassificationValue();
    float m_fn_fGetScore();
    // Reads the rank, value and score (all 0 in the first stage of a race).
    void m_fn_vReadTimeClassification();
    // Ends his observation, when he is making one.
    void m_fn_vStopObserve();
    // Ends his observation, then starts one of a rider of his group and of another team;
    // 1 when it started.
    int m_fn_bObserveCyclist(IRC2_CCyclist* _poTarget);

    // InRacePacket_CCyclistInfosSource.
    int m_fn_iGetAIAction() const override { return m_oInfos.m_iAIAction; }
    int m_fn_iGetNetAction() const override { return m_oInfos.m_iNetAction; }
    int m_fn_iGetSensation() const override { return m_oInfos.m_iSensation; }
    float m_fn_fGetHRValue() const override { return m_oInfos.m_fHeartRate; }
    float m_fn_fGetEnergy() const override { return m_oInfos.m_fEnergy; }
    float m_fn_fGetBoost() const override { return m_oInfos.m_fBoost; }
    float m_fn_fGetCollapse() const override { return m_oInfos.m_fCollapse; }
    float m_fn_fGetSprint() const override { return m_oInfos.m_fSprint; }
    int m_fn_iGetNumSupplies() const override { return m_oInfos.m_iNumSupplies; }
    int m_fn_bGetHandicap() const override { return m_oInfos.m_bHandicap; }
    int m_fn_bIsLeavingRelay() const override { return m_oInfos.m_bLeavingRelay; }
    int m_fn_bIsTakingRelay() const override { return m_oInfos.m_bTakingRelay; }
    int m_fn_iGetSensationEstimate() const override { return m_oInfos.m_iSensationEstimate; }
    float m_fn_fGetSensationProgress() const override { return m_oInfos.m_fSensationProgress; }
    void m_fn_vSetAIAction(int _iValue) override { m_oInfos.m_iAIAction = _iValue; }
    // A new action chooses the animation again; the same action changes nothing.
    void m_fn_vSetNetAction(int _iValue) override;
    void m_fn_vSetSensation(int _iValue) override { m_oInfos.m_iSensation = _iValue; }
    void m_fn_vSetHRValue(float _fValue) override { m_oInfos.m_fHeartRate = _fValue; }
    // The gauges arrive on a 0..7 scale and are kept as percentages.
    void m_fn_vSetEnergy(float _fValue) override { m_oInfos.m_fEnergy = _fValue * 100.0f / 7.0f; }
    void m_fn_vSetBoost(float _fValue) override { m_oInfos.m_fBoost = _fValue * 100.0f / 7.0f; }
    void m_fn_vSetCollapse(float _fValue) override { m_oInfos.m_fCollapse = _fValue * 100.0f / 7.0f; }
    void m_fn_vSetSprint(float _fValue) override { m_oInfos.m_fSprint = _fValue * 100.0f / 7.0f; }
    void m_fn_vSetNumSupplies(int _iValue) override { m_oInfos.m_iNumSupplies = _iValue; }
    void m_fn_vSetHandicap(int _bValue) override { m_oInfos.m_bHandicap = _bValue; }
    void m_fn_vSetLeavingRelay(int _bValue) override { m_oInfos.m_bLeavingRelay = _bValue; }
    void m_fn_vSetTakingRelay(int _bValue) override { m_oInfos.m_bTakingRelay = _bValue; }
    // The extra state travels with an offset of 5.
    void m_fn_vSetSensationEstimate(int _iValue) override { m_oInfos.m_iSensationEstimate = _iValue - 5; }
    void m_fn_vSetSensationProgress(float _fValue) override { m_oInfos.m_fSensationProgress = _fValue * 100.0f / 7.0f; }

private:
    // Fills the animation slots from the shared lists (built first when needed).
    void m_fn_vFillAnimSlots(bool _bTimeTrial);
    // The sprint test within k x the range of the next sprint.
    bool m_fn_bIsWithinSprintRange(float _fFactor) const;

    int m_iTimeClassificationRank = -1;
    int m_iTimeClassificationValue = -1;
    float m_fScore = -1.0f;
    float m_fModelScale = 1.0f;
    IRC2_SCyclistInfos m_oInfos;
    IRC2_CCyclistRace* m_poRace = nullptr;
    float m_fState5Timer = 0.0f;
    int m_iNextSprintIndex = 0;
    std::string m_strFirstName = "FirstPipo";
    std::string m_strName = "NamePipo";
    IRC2_CGroup* m_poGroup = nullptr;
    int m_iIndexInTeam = -1;
    IRC2_CTeam* m_poTeam = nullptr;
    int m_iID;
    int m_iPreRaceIndex;
    float m_fFinishPosition;
    int m_iRaceNumber = 0;
    IRC2_CCyclist* m_poCyclistAhead = nullptr;
    IRC2_CCyclist* m_poCyclistBehind = nullptr;
    Scene_TPointer<Scene_CTexture> m_spTexture;
    int m_iMarkerMask = 0;
    Scene_TPointer<Scene_CNode> m_spNode;
    int m_iLODLevel = 2147483647;
    int m_iJerseyKind = 0;
    int m_iShirtVariant = 0;
    int m_iCrowdClass = 4;
    Scene_CPoint3 m_oWorldPosition;
    Scene_CMatrix3 m_oWorldRotation;
    float m_afLean[2] = {};
    int m_iTargetAnimCode;
    int m_iCurrentAnimCode;
    int m_iNextAnimCode;
    float m_fWheelAngle = 0.0f;
    int m_iFrontWheelKey = 0;
    int m_iRearWheelKey = 0;
    float m_fAnimSpeedFactor;
    float m_fAnimTime = 0.0f;
    float m_fPlayStart = 0.0f;
    int m_aiAnimCode[IRC2_eAnimSlot_Count];
    float m_fSlope = 0.0f;
    float m_fClimbThreshold;
    float m_fDescentThreshold;
    float m_fStartTime = 0.0f;
    int m_iTerrainClass = IRC2_eTerrainClass_Flat;
    int m_iHeartRateClass = 0;
    IRC2_CCyclist* m_poObservedCyclist = nullptr;
    float m_fObservationCooldown = 0.0f;
};
