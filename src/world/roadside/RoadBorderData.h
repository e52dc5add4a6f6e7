// What the border builders of a stage share while it is built: the stage, the factors that
// scale the number of spectators, the weather and circuit flags, the build timers and the
// audience data (the spectator spots collected and the models they refer to), which goes to the
// audience controller at the end of the build.
#pragma once

#include "scene/Camera.h"
#include "scene/Node.h"
#include "world/scenery/RoadBorderAudience.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class AudienceAnim;
class CStageData;
class RoadBorderAudienceControler;

class RoadBorderData
{
public:
    RoadBorderData();
    ~RoadBorderData();
    RoadBorderData(const RoadBorderData&) = delete;
    RoadBorderData& operator=(const RoadBorderData&) = delete;

    void SetStageData(CStageData* _poStage) { m_poStage = _poStage; }
    CStageData* GetStageData() const { return m_poStage; }
    // The start monument's length (200 without one).
    float GetStartMonumentLength() const;
    // The profile length less the finish monument's (200 without one).
    float GetDistanceToFinish();
    bool HasFinishMonument() const;

    void StartTimer();
    void AddRoadTime();
    void AddIntersectionTime();

    bool AddAudienceRecord(const AudienceRecord& _roRecord);
    // The model id of a skin name: the one given before, or the next one (the model recorded
    // at that id).
    std::uint32_t GetAudienceObjectID(const std::string& _strSkinName, Scene_CNode* _poModel);
    // Hands the audience data over (the caller owns it) and starts anew.
    RoadBorderAudienceData* DetachAudienceData();
    RoadBorderAudienceData* GetAudienceData() const { return m_poAudienceData.get(); }

    // Makes the audience controller on a new node "AudienceControlerNode" under the parent and
    // hands it the audience data; none when the audience option is 0.
    RoadBorderAudienceControler* CreateAudienceNode(Scene_CNode* _poParent, Scene_CCamera* _poCamera, AudienceAnim* _poAnimSets,
                                                    CStageData* _poStage);
    void LogInfo() const;

    float m_fAudienceFactor = 1.0f;
    float m_fDensityFactor = 5.0f;
    bool m_bGoodWeather = true;
    bool m_bCircuit = false;
    std::uint32_t m_uiRoadTime = 0;
    std::uint32_t m_uiIntersectionTime = 0;

private:
    float m_fProfileLength = 0.0f;
    std::map<std::string, std::uint32_t> m_mapAudienceIds;
    std::unique_ptr<RoadBorderAudienceData> m_poAudienceData;
    CStageData* m_poStage = nullptr;
    std::uint32_t m_uiStartTick = 0;
};

// Installs the hooks through which the stage rebinds its audience (the controller, the kept
// animation sets) to the stage that takes over a built scene, and releases the kept sets at the end
// of the program. Every border data installs them.
void RoadBorderData_fnInstallStageHooks();

// Turns the spectator placeholders of a built subtree ("instance" = "spectator") into spots:
// of each run of 40 placeholders, counted from 0 in walk order, the first 10 x min(density, 4)
// become spots (no model, no side, not in front, calm, space 3). Every placeholder loses its
// "NiOptimizeKeep" tag.
void RoadBorderData_fnAddSceneSpectators(Scene_CObject* _poSubtree, int _iAudienceDensity, RoadBorderData& _roData);
