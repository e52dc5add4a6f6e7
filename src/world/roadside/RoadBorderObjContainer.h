// The border objects of one kind of place, bound to the models of the border bloc libraries (one
// template per skin), and the selection that draws, for one road, which objects and skins it
// shows and in which row each stands.
#pragma once

#include "scene/Node.h"
#include "world/roadside/RoadBorderObject.h"

#include <map>
#include <string>

class CRandomUnique;
class RoadBorderData;

// One skin of an object: a copy of the object bound to its model node and, for continuous runs,
// to the begin and end pieces of the same skin.
class RoadBorderObjectTemplate : public RoadBorderObject
{
public:
    explicit RoadBorderObjectTemplate(const RoadBorderObject& _roObject) : RoadBorderObject(_roObject) {}

    Scene_TPointer<Scene_CNode> m_spModel;
    Scene_TPointer<Scene_CNode> m_spBeginModel;
    Scene_TPointer<Scene_CNode> m_spEndModel;
    std::string m_strNodeName;
    std::string m_strSkinName;
    std::uint32_t m_uiAudienceModelId = 0;
};

using RoadBorderObjectMap = std::map<std::string, Scene_TPointer<RoadBorderObject>>;
using RoadBorderModelMap = std::multimap<std::string, Scene_TPointer<RoadBorderObjectTemplate>>;

// What a selection keeps of one kind for one road: the objects, their templates, the number of
// ranks of the kind and the rank of every ranked object.
struct RoadBorderRankedStage
{
    RoadBorderObjectMap m_oTemplateMap;
    RoadBorderModelMap m_oModelMap;
    unsigned m_uiNumRang = 0;
    std::map<std::string, int> m_oRankMap;
};

class RoadBorderObjContainer
{
public:
    // Reads a border template file: its generic objects, then its objects (those of another kit
    // or of the other weather left out). False, with the container empty, when the file cannot
    // be read or has no "border_blocks" root.
    bool LoadXml(const char* _szPath, const char* _szKit, const RoadBorderData* _poData, bool _bKeep = false);
    // Makes the templates from the children of a library root whose names begin with an
    // object's model name. Always true.
    bool LinkModels(Scene_CNode* _poRoot, RoadBorderData* _poData, bool _bKeep = false);

    const RoadBorderObjectMap& GetObjects() const { return m_oTemplateMap; }
    const RoadBorderModelMap& GetModels() const { return m_oModelMap; }

    // Walks the objects of a ranked stage by priority (from 1 when some object has it, else
    // from the smallest), objects of one priority in name order.
    static RoadBorderObjectMap::const_iterator BeginByPriority(const RoadBorderObjectMap& _roMap);
    static RoadBorderObjectMap::const_iterator NextByPriority(const RoadBorderObjectMap& _roMap, RoadBorderObjectMap::const_iterator _itCurrent);
    // The rank of an object in the stage, -1 when it has none.
    static int FindTemplateIndex(const RoadBorderRankedStage& _roStage, const std::string& _strName);

private:
    RoadBorderObjectMap m_oTemplateMap;
    RoadBorderModelMap m_oModelMap;
    RoadBorderObjectMap m_oGenericMap;
};

class RoadBorderObjSelection
{
public:
    static constexpr int s_iNoKind = eRoadBorderKind_Count;

    explicit RoadBorderObjSelection(const RoadBorderObjContainer* _poContainers) : m_poContainers(_poContainers) {}

    // Draws and ranks the objects of that kind for the road; the kind selected last is given as
    // it was drawn. Null for a kind out of range.
    const RoadBorderRankedStage* Select(int _iKind);
    int GetKind() const { return m_iKind; }

private:
    void m_fn_vFilter(const RoadBorderObjContainer& _roContainer, CRandomUnique& _roRandom);
    void m_fn_vRank(CRandomUnique& _roRandom);

    const RoadBorderObjContainer* m_poContainers;
    int m_iKind = s_iNoKind;
    RoadBorderObjectMap m_oFilterObjects;
    RoadBorderModelMap m_oFilterModels;
    RoadBorderRankedStage m_oStage;
};

// The ranks a kind of place has room for: field 5, locality 1, village 1, small city 3, medium
// city 4, large city 5.
unsigned RoadBorder_fnGetNumRanks(int _iKind);

// The generator of the selections' draws, made afresh for every stage build.
void RoadBorderObjContainer_InitRandom();
void RoadBorderObjContainer_ReleaseRandom();
CRandomUnique* RoadBorderObjContainer_GetRandom();
