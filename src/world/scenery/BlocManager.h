// CBlocManager: the bloc libraries a stage scene is built from. Loads them in a fixed order,
// prepares them (materials, shader maps, flattening), indexes every bloc under the naming prefix
// it matches and answers the road, pavement, intersection, banner and street lookups of the
// builders. Also holds the program-wide disk cache handle and the shared texture palette, made
// once by InitResources and outliving every manager.
#pragma once

#include "core/tools/Random.h"
#include "scene/Node.h"
#include "world/scenery/DDSTexturePalette.h"

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

class CStageData;
class Scene_CTriShape;
class GFHardDriveCache;

class CBlocManager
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
    ~CBlocManager();
    CBlocManager(const CBlocManager&) = delete;
    CBlocManager& operator=(const CBlocManager&) = delete;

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

    // Town variants of road blocs (BlocManagerVariants.cpp), each cloned once, named after its
    // combination, attached to the library root and listed among the created blocs.
    // The bloc of that name under the root; with a town side its "_city", "_leftcity" or
    // "_rightcity" variant. None (reported "bloc %s not found") without the country bloc.
    static Scene_TPointer<Scene_CNode> FindRoadBloc(Scene_CNode* _poRoot, const std::string& _strName, bool _bLeftTown,
                                                    bool _bRightTown);
    // A variant whose bank quarters L0 ("berge_xy"), R0 ("berge_Xy"), L1 ("berge_xY") and R1
    // ("berge_XY") are town or country, split by the intersection direction (0 SW to 6 SE).
    static Scene_TPointer<Scene_CNode> FindQuarterBloc(Scene_CNode* _poRoot, const std::string& _strName, bool _bL0, bool _bR0,
                                                       bool _bL1, bool _bR1, int _iDirection);
    // Town asphalt on the town sides (the banks of the country sides keep theirs) and town
    // markings on the asphalt.
    static void SetupRoadTextures(Scene_CObject* _poNode, bool _bLeftTown, bool _bRightTown, bool _bL0, bool _bR0, bool _bL1,
                                  bool _bR1);
    // Removes the transition pieces, or with _bKeepOnly everything else.
    static void SetupTransitions(Scene_CObject* _poNode, bool _bKeepOnly);
    // Copies the bank pieces of the source's country sides under the target, each placed as
    // the node holding it (the source itself without a reference).
    static void SetupRiverBanks(Scene_CNode* _poSource, Scene_CNode* _poTarget, bool _bLeftTown, bool _bRightTown, bool _bL0,
                                bool _bR0, bool _bL1, bool _bR1, Scene_CNode* _poReference = nullptr);

    // Town blocs (BlocManagerTowns.cpp). The city sizes the city files serve (3 to 5) and the files.
    static constexpr int s_iNumCitySizes = 3;
    static constexpr int s_iNumCityFiles = 3;
    static constexpr int s_iNumBuildingSizes = 8;
    // One city file of the kit: its index, its blocs of building size 1 first, then 2, and so
    // on, each repeated by its priority weight, and the count of each size in that list.
    struct CityBlocFile
    {
        BlocIndex m_oIndex;
        std::vector<Scene_TPointer<Scene_CNode>> m_vecWeightedBuildings;
        std::vector<std::int32_t> m_vecCounts;
        Scene_TPointer<Scene_CNode> m_spRoot;
    };
    static const std::vector<std::string>& GetVillagePrefixes(bool _bPrepared);
    static std::vector<std::string> GetCityPrefixes(bool _bPrepared);
    // How many times a bloc enters a weighted list: by its "priority" 0 (or none) 16, 1 8,
    // 2 4, 3 2, 4 and above 1; a negative priority counts as 0.
    static int GetPriorityWeight(const Scene_CObject& _roBloc);
    // The blocs under "corner<angle><suffix>" become "corner<angle>N<suffix>", each with a
    // clone "corner<angle>S<suffix>" turned by the corner's angle about the vertical; the old
    // key goes.
    static void MakeCornerVariants(BlocIndex& _roIndex, Scene_CNode* _poRoot, const std::string& _strSuffix, bool _bListed);
    // A village bloc's `slope_max` from its deepest building ("building" nodes, which get their
    // "building_min" and "building_max"): 200 / depth, kept when smaller or without depth.
    static void ComputeSlopeLimit(Scene_CNode* _poBloc);
    // Loads the village library and the three city files of a kit.
    void LoadTownLibraries(const std::string& _strKit);
    // A building for a town: from the village library below city size 3, whose `slope_max`
    // covers the slope; from a city file drawn by the size from 3, of a building size not above
    // the largest (clamped to 8). Another than _poAvoid when there is one. None without
    // candidate or for a wrong city size, reported.
    Scene_CNode* ChooseBuilding(const Scene_CNode* _poAvoid, int _iCitySize, int _iLargestSize, float _fSlope);
    // A corner bloc under a key ("corner90N_primaire"), from the village library or a city file.
    Scene_CNode* ChooseCornerBloc(const std::string& _strKey, int _iCitySize);
    // The low-detail twin of a corner bloc: from the town streets' corners from city size 3,
    // else the village streets'.
    Scene_CNode* GetCornerLodBloc(int _iCitySize, const std::string& _strName);
    // An isolated building ("Folder\name" below "Blocs\IsolatedBuildings\", without ".nif"),
    // loaded once and kept by the manager; none when the file does not load (tried again the next
    // time).
    Scene_CNode* LoadIsolatedBuilding(const std::string& _strName);
    // "Folder\file.nif" of every building of every folder of the isolated buildings.
    static void ListIsolatedBuildings(std::vector<std::string>& _rvecList);
    // The podium files of "Blocs\Podiums\".
    static void ListPodiums(std::vector<std::string>& _rvecList);
    // The city maps of a city size (0 the city-map folder itself, 1 to 5 their folders), listed
    // on the first request for the whole program; empty for another size.
    static const std::vector<std::string>& GetCityMaps(int _iCitySize);
    // Forgets the listed city maps (listed again on the next request).
    static void ReleaseCityMaps();
    const CityBlocFile& GetCityFile(int _iFile) const { return m_aoCityFiles[static_cast<std::size_t>(_iFile)]; }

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
    Scene_TPointer<Scene_CNode> m_spVillageRoot;
    std::array<CityBlocFile, s_iNumCityFiles> m_aoCityFiles;

private:
    void m_fn_vLoadRoads();
    void m_fn_vLoadBorders();
    void m_fn_vLoadFinishLine();
    void m_fn_vLoadSprints();
    void m_fn_vLoadStreets(const char* _szFile, const char* _szLogName, BlocIndex& _roIndex);
    void m_fn_vFillBannerKinds();
    void m_fn_vLoadVillages(const std::string& _strKit);
    void m_fn_vLoadCityFile(int _iFile, const std::string& _strKit);
    // The city file for a city size of 3 to 5 drawn by the buildings' or the corners' odds.
    int m_fn_iDrawCityFile(int _iCitySize, bool _bCorners);
    Scene_CNode* m_fn_poFindInIndex(const BlocIndex& _roIndex, const std::string& _strKey) const;
};

// Splits the bank pieces of a bloc into the quarters "berge_XY", "berge_xy", "berge_xY" and
// "berge_Xy" by the intersection direction (0 SW, 1 W, 2 NW, 3 N, 4 NE, 5 E, 6 SE), hung under
// the bloc; a shape lying in one quarter is renamed and moved, not copied.
void StageBuilder_SplitRiverBanks(Scene_CNode* _poBloc, int _iDirection);
// A clone of the shape holding only the listed triangles (re-indexed in list order) and the
// vertices they use, in their order in the shape.
Scene_TPointer<Scene_CTriShape> StageBuilder_ExtractTriangles(const Scene_CTriShape* _poShape, const std::vector<int>& _vecTriangles);

// A folder listing: the path's last separator parts folder and pattern ("Blocs\Podiums\*.nif").
// Mode 0 files (with their latest modification time), 1 folders, 2 files of the folder and of
// every folder below; names sorted ignoring case.
class BlocFileList
{
public:
    BlocFileList(const std::string& _strPath, int _iMode);
    int GetCount() const { return static_cast<int>(m_vecFilenames.size()); }
    // Name _iIndex; an index outside is reported and answers an empty name.
    const std::string& GetFilename(int _iIndex) const;
    std::int64_t GetLatestTime() const { return m_llLatestTime; }

    std::vector<std::string> m_vecFilenames;

private:
    std::int64_t m_llLatestTime = 0;
};
// The files (folders) matching the pattern below the data folder; ListFiles empties the list first.
void StageBuilder_ListFiles(std::vector<std::string>& _rvecList, const std::string& _strPattern);
void StageBuilder_ListFolders(std::vector<std::string>& _rvecList, const std::string& _strPattern);
