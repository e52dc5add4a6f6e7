// CBlocManager: the bloc libraries a stage scene is built from. Loads them in a fixed order,
// prepares them (materials, shader maps, flattening), indexes every bloc under the naming prefix
// it matches and answers the road, pavement, intersection, banner and street lookups of the
// builders. Also holds the program-wide disk cache handle and the shared texture palette, made
// once by InitResources and outliving every manager.
#pragma once

#include "core/tools/Random.h"
#include "scene/Node.h"
#include "stage/BlocManager.h"
#include "world/scenery/DDSTexturePalette.h"

#include <limits>
#include <map>
#include <string>
#include <vector>

class CStageData;
class GFHardDriveCache;

class CBlocManager : public CBlocManagerBase
{
public:
    // An ordered multimap from naming prefix to the blocs indexed under it.
    using BlocIndex = std::multimap<std::string, Scene_TPointer<Scene_CNode>>;

    // The quota of the disk cache made by InitResources.
    static constexpr std::uint32_t s_uiCacheSize = 536870912u;
    // The road types in order, as the road-type table names them.
    static constexpr int s_iNumRoadTypes = 7;
    static const char* const s_aszRoadTypes[s_iNumRoadTypes];
    // The library files below the data folder.
    static constexpr const char* s_szRoadLibrary = "Blocs\\Roads\\bloc_roads.nif";
    static constexpr const char* s_szBorderLibrary = "Blocs\\Borders\\bloc_borders.nif";
    static constexpr const char* s_szFinishLineLibrary = "Blocs\\BOrders\\Finish_Line.nif";
    static constexpr const char* s_szSprintLibrary = "Blocs\\Sprints\\bloc_sprints.nif";
    static constexpr const char* s_szStreetLibrary = "Blocs\\Roads\\bloc_streets.nif";
    static constexpr const char* s_szVillageStreetLibrary = "Blocs\\Roads\\bloc_streets_villages.nif";

    // Once at start: the disk cache on the two folders (when there is none yet), then a new
    // shared texture palette.
    static void InitResources(const std::string& _strCacheFolder, const std::string& _strConfigFolder);
    // The disk cache; reported when InitResources has not made it.
    static GFHardDriveCache* GetHDCache();
    // The shared palette (null before InitResources).
    static Scene_TPointer<CDDSTexturePalette> GetTexturePalette();
    // The blocs made at run time by cloning, released by the destructor.
    static std::vector<Scene_TPointer<Scene_CNode>>& GetCreatedBlocs();

    // The prefixes each library is indexed with, in order.
    static std::vector<std::string> GetRoadPrefixes();
    static const std::vector<std::string>& GetSprintPrefixes();
    static const std::vector<std::string>& GetStreetPrefixes(bool _bPrepared);

    // Loads and prepares every library (the stage gives the kit of its village and city blocs).
    explicit CBlocManager(CStageData* _poStage);
    ~CBlocManager() override;

    // The bloc of a road type (0 to 6), or of the cobbles with the pavement flag; null when absent.
    Scene_TPointer<Scene_CNode> GetPaveBloc(int _iRoadType, bool _bPavement);
    // The intersection of two road types, the lower first (the other order is reported and
    // finds nothing).
    Scene_TPointer<Scene_CNode> GetIntersectionBloc(int _iRoadType1, int _iRoadType2);
    // A banner of a sprint kind drawn among its prefix's blocs (finish gantries by road type
    // 0 to 3: "a" to "d"); the library's own node, null when there is none.
    Scene_CNode* GetRoadBloc(const std::string& _strSprintKind, int _iRoadType);
    bool IsFinishSprint(const std::string& _strSprintKind);
    // The street piece "streeta", "street" or "streetb" (variants 0 to 2): village streets below
    // city size 3, town streets from 3.
    Scene_CNode* GetStreetBloc(int _iCitySize, int _iVariant);

    // The material passes (BlocPasses.cpp).
    static void ApplyShaderMaps(Scene_CObject* _poTree);
    static void ApplyShaderMapsForConfig(Scene_CObject* _poTree);
    static void AttachFixedFunctionShaders(Scene_CObject* _poTree);
    static void CorrectVertexColors(Scene_CObject* _poTree);

    // A bloc's geometry (and "instance" objects) hung directly under it, placed as they were.
    static void FlattenBloc(Scene_CNode* _poBloc);
    static void FlattenLibrary(Scene_CNode* _poRoot);
    // Indexes the children of a root under the first prefix each matches, ignoring letter case
    // (keys as the list writes them), else under "default".
    static void IndexLibrary(Scene_CNode* _poRoot, const std::vector<std::string>& _vecPrefixes, BlocIndex& _roIndex);
    // Whether a root is prepared ("PreProcess"); an unprepared one is marked in memory.
    static bool IsPrepared(Scene_CNode* _poRoot);
    // A library below the data folder through the shared palette; null when it does not load.
    static Scene_TPointer<Scene_CObject> LoadLibrary(const std::string& _strRelative);

    const BlocIndex& GetRoadIndex() const { return m_oRoadIndex; }
    const BlocIndex& GetSprintIndex() const { return m_oSprintIndex; }
    const BlocIndex& GetStreetIndex() const { return m_oStreetIndex; }
    const BlocIndex& GetVillageStreetIndex() const { return m_oVillageStreetIndex; }
    const std::map<std::string, std::string>& GetBannerKinds() const { return m_mapBannerKinds; }

    // The village and city libraries come with the town blocs; their indexes are empty here.
    CRandomUnique m_oRandom{1};
    BlocIndex m_oVillageIndex;
    BlocIndex m_oStreetIndex;
    BlocIndex m_oVillageStreetIndex;
    BlocIndex m_oSprintIndex;
    BlocIndex m_oRoadIndex;
    Scene_TPointer<Scene_CNode> m_spBorderRoot;
    Scene_TPointer<Scene_CObject> m_spFinishLineRoot;
    const std::string m_strFinishPrefix = "Arrivee_";
    std::map<std::string, Scene_TPointer<Scene_CNode>> m_mapIsolatedBuildings;
    std::map<std::string, std::string> m_mapBannerKinds;
    float m_fVillageSlopeLimit = 0.0f;
    float m_fVillageBlocLength = std::numeric_limits<float>::max();
    float m_fVillageBlocWidth = 0.0f;
    std::vector<Scene_TPointer<Scene_CNode>> m_vecVillageWeights;

private:
    void m_fn_vLoadRoads();
    void m_fn_vLoadBorders();
    void m_fn_vLoadFinishLine();
    void m_fn_vLoadSprints();
    void m_fn_vLoadStreets(const char* _szFile, const char* _szLogName, BlocIndex& _roIndex);
    void m_fn_vFillBannerKinds();
    Scene_CNode* m_fn_poFindInIndex(const BlocIndex& _roIndex, const std::string& _strKey) const;

    CStageData* m_poStage;
};
