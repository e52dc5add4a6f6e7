// The bloc libraries: loading in fixed order, preparation, indexing and the builders' lookups.
#include "world/scenery/BlocManager.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "platform/FileSystem.h"
#include "render/HardDriveCache.h"
#include "scene/Optimize.h"
#include "scene/Stream.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/StageServices.h"
#include "stage/UserProperties.h"
#include "world/scenery/BlocPasses.h"
#include "world/scenery/StageBuilderUtils.h"

#include <cctype>

// Loads the bloc libraries when a manager is built, prepares their scene trees and answers the
// builders' lookups. Each loader reads a file through LoadLibrary, runs material passes, then
// flattens the blocs; roads, sprints and streets are also indexed by name prefix, while the border
// and finish line roots are kept whole. The lookups build a key from a road type, sprint kind or
// city size and search those indexes, so their keys must be spelled as in the prefix lists. The
// palette, the disk cache and the list of created blocs are program-wide, and InitResources has to
// set up the first two before a library is loaded.
const char* const CBlocManager::s_aszRoadTypes[CBlocManager::s_iNumRoadTypes] = {
    "Nationale", "Departementale", "Locale", "Speciale", "SmallRiver", "MediumRiver", "LargeRiver"};

namespace {

// One smart pointer shared by InitResources, LoadLibrary and GetTexturePalette; as a
// function-local static it exists from the first call, whatever the order of static
// initialisation.
Scene_TPointer<CDDSTexturePalette>& fnSharedPalette()
{
    static Scene_TPointer<CDDSTexturePalette> s_spPalette;
    return s_spPalette;
}

// The length test keeps the loop inside the name, and the casts are needed because std::tolower is
// undefined for negative char values. An empty prefix matches every name.
bool fnStartsWithNoCase(const std::string& _strName, const std::string& _strPrefix)
{
    if (_strName.size() < _strPrefix.size())
        return false;
    for (std::size_t i = 0; i < _strPrefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(_strName[i])) != std::tolower(static_cast<unsigned char>(_strPrefix[i])))
            return false;
    return true;
}

} // namespace

// ---- Program-wide resources ----------------------------------------------------------------

void CBlocManager::InitResources(const std::string& _strCacheFolder, const std::string& _strConfigFolder)
{
    // An existing cache is kept with its folders, whereas the palette below is replaced on every
    // call.
    if (GFHardDriveCache_fnGet() == nullptr)
    {
        // Registered before Initialize runs, so it stays the program's cache even when
        // initialisation fails, which is only reported.
        auto* poCache = new GFHardDriveCache(_strCacheFolder, _strConfigFolder, s_uiCacheSize);
        GFHardDriveCache_fnSet(poCache, &GFHardDriveCache::s_fn_vDelete);
        if (!poCache->Initialize())
            VZ_REPORT("bInit", "Unable to initialize the cache : no space on hard drive or unable to access path");
    }
    // The smart pointer takes the new palette before its raw pointer goes to the stage builder.
    fnSharedPalette() = new CDDSTexturePalette();
    StageBuilder_SetTexturePalette(fnSharedPalette().get());
}

GFHardDriveCache* CBlocManager::GetHDCache()
{
    GFHardDriveCache* m_poHDCache = GFHardDriveCache_fnGet();
    VZ_ASSERT(m_poHDCache, "The cache manager is not yet instantiated");
    return m_poHDCache;
}

// Once the stage builder's pointer differs from the shared one, the shared reference is dropped,
// and calls return null until InitResources makes a new palette.
Scene_TPointer<CDDSTexturePalette> CBlocManager::GetTexturePalette()
{
    // The stage builder's release lets the palette go at shutdown.
    if (StageBuilder_GetTexturePalette() != fnSharedPalette().get())
        fnSharedPalette() = nullptr;
    return fnSharedPalette();
}

std::vector<Scene_TPointer<Scene_CNode>>& CBlocManager::GetCreatedBlocs()
{
    // The list belongs to the program, not to one manager: destroying any manager releases every
    // bloc in it.
    static std::vector<Scene_TPointer<Scene_CNode>> s_vecCreated;
    return s_vecCreated;
}

// ---- Naming ---------------------------------------------------------------------------------

std::vector<std::string> CBlocManager::GetRoadPrefixes()
{
    // Gives 36 prefixes: "Pave", the 7 road types and 28 intersections.
    std::vector<std::string> vecPrefixes{"Pave"};
    for (int iFirst = 0; iFirst < s_iNumRoadTypes; ++iFirst)
    {
        vecPrefixes.emplace_back(s_aszRoadTypes[iFirst]);
        // Starting at iFirst lists each pair once, lower type first:
        // "intersection_Nationale_Locale" is there, "intersection_Locale_Nationale" is not.
        // GetIntersectionBloc depends on this order.
        for (int iSecond = iFirst; iSecond < s_iNumRoadTypes; ++iSecond)
            vecPrefixes.push_back(std::string("intersection_") + s_aszRoadTypes[iFirst] + "_" + s_aszRoadTypes[iSecond]);
    }
    return vecPrefixes;
}

const std::vector<std::string>& CBlocManager::GetSprintPrefixes()
{
    // These strings become the index keys, so they must equal, letter case included, the prefixes
    // in m_fn_vFillBannerKinds and the finish prefix followed by "a" to "d".
    static const std::vector<std::string> s_vecPrefixes{"DKM_",      "Depart_",   "Arrivee_a", "Arrivee_b",
                                                        "Arrivee_c", "Arrivee_d", "Ban_",      "departCLM_"};
    return s_vecPrefixes;
}

const std::vector<std::string>& CBlocManager::GetStreetPrefixes(bool _bPrepared)
{
    // A prepared library already holds the N and S corners that MakeCornerVariants makes, hence
    // the two lists. "street" also catches "streeta" and "streetb", which GetStreetBloc counts on.
    static const std::vector<std::string> s_vecPrepared{"corner90N", "corner45N", "corner135N", "corner90S",
                                                        "corner45S", "corner135S", "street"};
    static const std::vector<std::string> s_vecUnprepared{"corner90", "corner45", "corner135", "street"};
    return _bPrepared ? s_vecPrepared : s_vecUnprepared;
}

// ---- Preparation ----------------------------------------------------------------------------

Scene_TPointer<Scene_CObject> CBlocManager::LoadLibrary(const std::string& _strRelative)
{
    Scene_CStream oStream;
    // The palette and search path are set before Load so that they are in force while the file is
    // read.
    oStream.SetTexturePalette(fnSharedPalette().get());
    oStream.SetSearchPath(StageBuilder_GetDataPath());
    // The library constants are written with backslashes, so the separators are normalised before
    // the path is resolved.
    const std::string strPath = Plat_fnResolvePath(StageBuilder_GetDataPath() + Plat_fnNormalizeSeparators(_strRelative));
    if (!oStream.Load(strPath.c_str()) || oStream.GetObjectCount() == 0)
        return nullptr;
    // Only the first object is handed out; the returned smart pointer keeps it alive when the
    // local stream goes.
    return oStream.GetObjectAt(0);
}

// Asking changes the answer: the first call on an unmarked root returns false and marks it, the
// next returns true. Loaders therefore call it once and keep the result. Only the presence of the
// entry counts, not its value 0.
bool CBlocManager::IsPrepared(Scene_CNode* _poRoot)
{
    if (_poRoot->GetExtraData("PreProcess") != nullptr)
        return true;
    _poRoot->AddExtraData(new Scene_CIntegerExtraData("PreProcess", 0));
    return false;
}

void CBlocManager::IndexLibrary(Scene_CNode* _poRoot, const std::vector<std::string>& _vecPrefixes, BlocIndex& _roIndex)
{
    for (int i = 0; i < _poRoot->GetChildCount(); ++i)
    {
        Scene_CObject* poChild = _poRoot->GetAt(i);
        Scene_CNode* poBloc = poChild != nullptr ? poChild->AsNode() : nullptr;
        if (poBloc == nullptr)
            continue;
        // Blocs matching no prefix are still kept, under "default".
        std::string strKey = "default";
        for (const std::string& rstrPrefix : _vecPrefixes)
            if (fnStartsWithNoCase(poBloc->GetName(), rstrPrefix))
            {
                strKey = rstrPrefix;
                // The first match in list order wins, so a prefix that begins another one would
                // have to come after it.
                break;
            }
        // The key takes the list's spelling, not the bloc's, so a bloc named "STREETA" lands under
        // "street" and exact lookups work. Blocs sharing a prefix are all kept, and the index
        // holds its own reference to each.
        _roIndex.emplace(strKey, poBloc);
    }
}

void CBlocManager::FlattenBloc(Scene_CNode* _poBloc)
{
    StageBuilder_NodeCollector oCollector(_poBloc);
    // The bloc itself is never re-parented under itself, whatever it carries.
    _poBloc->Walk([&oCollector, _poBloc](Scene_CObject& _roObject) {
        if (Scene_CGeometry* poGeometry = _roObject.AsGeometry())
        {
            // The world placement becomes the local one because the geometry is about to leave the
            // parents that contributed to it.
            poGeometry->SetTranslate(poGeometry->GetWorldTranslate());
            poGeometry->SetRotate(poGeometry->GetWorldRotate());
            poGeometry->SetScale(poGeometry->GetWorldScale());
            // The parent's name has to be taken now, while the geometry still hangs under it.
            if (poGeometry->GetParent() != nullptr && poGeometry->GetName() == "Editable Poly")
                poGeometry->SetName(poGeometry->GetParent()->GetName());
            oCollector.Add(poGeometry);
        }
        else if (&_roObject != _poBloc && _roObject.GetExtraData("instance") != nullptr)
        {
            // The check avoids a second keep entry when the object already carries one.
            if (_roObject.GetExtraData(Scene_szOptimizeKeep) == nullptr)
                _roObject.AddExtraData(new Scene_CStringExtraData(Scene_szOptimizeKeep, Scene_szOptimizeKeep));
            oCollector.Add(&_roObject);
        }
        return true;
    });
    // Nodes are only collected during the walk and re-parented here, so the tree does not change
    // while it is being traversed.
    oCollector.Apply();
}

void CBlocManager::FlattenLibrary(Scene_CNode* _poRoot)
{
    // The children first: flattening changes nothing of the root's slots.
    std::vector<Scene_TPointer<Scene_CNode>> vecBlocs;
    // Empty slots and children that are not nodes are skipped and stay as they are.
    for (int i = 0; i < _poRoot->GetChildCount(); ++i)
        if (Scene_CObject* poChild = _poRoot->GetAt(i); poChild != nullptr && poChild->AsNode() != nullptr)
            vecBlocs.emplace_back(poChild->AsNode());
    for (const Scene_TPointer<Scene_CNode>& rspBloc : vecBlocs)
        FlattenBloc(rspBloc.get());
}

// ---- Construction ---------------------------------------------------------------------------

CBlocManager::CBlocManager(CStageData* _poStage)
{
    // A library that fails to load leaves its index empty or its root null, and the remaining ones
    // are still loaded.
    m_fn_vLoadRoads();
    m_fn_vLoadBorders();
    m_fn_vLoadFinishLine();
    m_fn_vLoadSprints();
    m_fn_vLoadStreets(s_szStreetLibrary, "Blocs/Roads/bloc_streets.nif", m_oStreetIndex);
    m_fn_vLoadStreets(s_szVillageStreetLibrary, "Blocs/Roads/bloc_streets_villages.nif", m_oVillageStreetIndex);
    // Without the city option or a stage, the village index and the city files stay empty.
    if (StageBuilder_GetGenerateOption(StageBuilder_eGenerate_City) != 0 && _poStage != nullptr)
        LoadTownLibraries(_poStage->fnGetKit());
}

void CBlocManager::m_fn_vLoadRoads()
{
    Log_fnText("loading Blocs/Roads/bloc_roads.nif...");
    Scene_TPointer<Scene_CObject> spLibrary = LoadLibrary(s_szRoadLibrary);
    Scene_CNode* poRoot = spLibrary ? spLibrary->AsNode() : nullptr;
    if (poRoot != nullptr)
    {
        // The material passes run on every load; only the flattening further down depends on the
        // prepared mark.
        ApplyShaderMapsForConfig(poRoot);
        FixRoadMaterialsTree(poRoot, FixRoadMaterials::eAsphalt);
        const bool bPrepared = IsPrepared(poRoot);
        IndexLibrary(poRoot, GetRoadPrefixes(), m_oRoadIndex);
        if (!bPrepared)
        {
            for (int iType = 0; iType < s_iNumRoadTypes; ++iType)
            {
                // The pieces of a road type lie under the bloc's "main" node, so that node's
                // children are flattened; a type without bloc or "main" is skipped. "Pave" has its
                // pieces directly beneath it.
                Scene_CNode* poBloc = m_fn_poFindInIndex(m_oRoadIndex, s_aszRoadTypes[iType]);
                Scene_CObject* poMain = poBloc != nullptr ? poBloc->GetChildByName("main") : nullptr;
                if (poMain != nullptr && poMain->AsNode() != nullptr)
                    FlattenLibrary(poMain->AsNode());
            }
            if (Scene_CNode* poPave = m_fn_poFindInIndex(m_oRoadIndex, "Pave"))
                FlattenLibrary(poPave);
        }
    }
    Log_fnText("loading Blocs/Roads/bloc_roads.nif ok");
}

void CBlocManager::m_fn_vLoadBorders()
{
    Log_fnText("loading Blocs/Roads/bloc_borders.nif...");
    Scene_TPointer<Scene_CObject> spLibrary = LoadLibrary(s_szBorderLibrary);
    // The member keeps the whole tree alive; borders are not indexed.
    m_spBorderRoot = spLibrary ? spLibrary->AsNode() : nullptr;
    const bool bSuccess = m_spBorderRoot.get() != nullptr;
    if (!bSuccess)
        VZ_REPORT("bSuccess", Basic_fnFormat("Border objects error: Unable to load file %s",
                                             (StageBuilder_GetDataPath() + s_szBorderLibrary).c_str()));
    else
    {
        AttachFixedFunctionShaders(m_spBorderRoot.get());
        ApplyShaderMaps(m_spBorderRoot.get());
        FlattenLibrary(m_spBorderRoot.get());
    }
    Log_fnText("loading Blocs/Roads/bloc_borders.nif ok");
}

void CBlocManager::m_fn_vLoadFinishLine()
{
    Log_fnText("loading Blocs/Roads/Finish_Line.nif...");
    m_spFinishLineRoot = LoadLibrary(s_szFinishLineLibrary);
    const bool bSuccess = m_spFinishLineRoot.get() != nullptr;
    if (!bSuccess)
        VZ_REPORT("bSuccess", Basic_fnFormat("Border objects error: Unable to load file %s",
                                             (StageBuilder_GetDataPath() + s_szFinishLineLibrary).c_str()));
    else
    {
        AttachFixedFunctionShaders(m_spFinishLineRoot.get());
        ApplyShaderMaps(m_spFinishLineRoot.get());
        if (Scene_CNode* poRoot = m_spFinishLineRoot->AsNode())
        {
            // User properties are read while the modelled hierarchy is still intact, before
            // flattening rearranges it.
            StageBuilder_ReadUserPropsTree(poRoot);
            FlattenLibrary(poRoot);
        }
    }
    Log_fnText("loading Blocs/Roads/Finish_Line.nif ok");
}

void CBlocManager::m_fn_vLoadSprints()
{
    Log_fnText("loading Blocs/Sprints/bloc_sprints.nif...");
    Scene_TPointer<Scene_CObject> spLibrary = LoadLibrary(s_szSprintLibrary);
    Scene_CNode* poRoot = spLibrary ? spLibrary->AsNode() : nullptr;
    if (poRoot != nullptr)
    {
        AttachFixedFunctionShaders(poRoot);
        ApplyShaderMaps(poRoot);
        const bool bPrepared = IsPrepared(poRoot);
        IndexLibrary(poRoot, GetSprintPrefixes(), m_oSprintIndex);
        // This is the only place the kinds are filled in, so without the sprint library
        // GetRoadBloc returns null for every kind.
        m_fn_vFillBannerKinds();
        if (!bPrepared)
        {
            // The time-trial start gantries stand 1.37 + 1.789 higher than modelled: moved through
            // their content, so that flattening keeps it.
            const Scene_CPoint3 oLift(0.0f, 1.37f + 1.789f, 0.0f);
            // Every time-trial gantry is raised, by 3.159 in total. A root already marked as
            // prepared skips this, so the lift is not added twice.
            const auto [oFirst, oLast] = m_oSprintIndex.equal_range("departCLM_");
            for (auto oIt = oFirst; oIt != oLast; ++oIt)
                for (int i = 0; i < oIt->second->GetChildCount(); ++i)
                    if (Scene_CObject* poChild = oIt->second->GetAt(i))
                        poChild->SetTranslate(poChild->GetTranslate() + oLift);
            FlattenLibrary(poRoot);
        }
    }
    Log_fnText("loading Blocs/Sprints/bloc_sprints.nif ok");
}

void CBlocManager::m_fn_vLoadStreets(const char* _szFile, const char* _szLogName, BlocIndex& _roIndex)
{
    Log_fnText(Basic_fnFormat("loading %s...", _szLogName));
    Scene_TPointer<Scene_CObject> spLibrary = LoadLibrary(_szFile);
    Scene_CNode* poRoot = spLibrary ? spLibrary->AsNode() : nullptr;
    if (poRoot != nullptr)
    {
        AttachFixedFunctionShaders(poRoot);
        ApplyShaderMapsForConfig(poRoot);
        // Read before indexing, because it selects the prefix list.
        const bool bPrepared = IsPrepared(poRoot);
        Log_fnText(Basic_fnFormat("bProcess=%d...", bPrepared ? 1 : 0));
        IndexLibrary(poRoot, GetStreetPrefixes(bPrepared), _roIndex);
        // Unprepared: the corner variants (not listed: the library root holds them), then flattened.
        if (!bPrepared)
        {
            // Needs the filled index, and comes before the flattening so that the corner clones
            // attached to the root are flattened too.
            MakeCornerVariants(_roIndex, poRoot, "", false);
            FlattenLibrary(poRoot);
        }
    }
    Log_fnText(Basic_fnFormat("loading %s ok", _szLogName));
}

void CBlocManager::m_fn_vFillBannerKinds()
{
    // Kinds that share a prefix share its blocs: all the "Ban_" kinds draw from the same set.
    static const std::pair<const char*, const char*> s_aoKinds[] = {
        {"start_clm", "departCLM_"},
        {"last_km", "DKM_"},
        {"mountain_last_km", "DKM_"},
        {"start", "Depart_"},
        {"mountain_hc", "Ban_"},
        {"mountain_1", "Ban_"},
        {"mountain_2", "Ban_"},
        {"mountain_3", "Ban_"},
        {"mountain_4", "Ban_"},
        {"sprint_bonif", "Ban_"},
        {"timetrial_split", "Ban_"},
        {"ladder_bonus", "Ban_"},
    };
    static const char* const s_aszFinishKinds[] = {
        "finish_classic", "finish_flatstage",  "finish_hillstage", "finish_mountainstage", "finish_mountain_hc", "finish_mountain_1",
        "finish_mountain_2", "finish_mountain_3", "finish_race",  "finish_itt_mountain",  "finish_itt",         "finish_ttt"};
    for (const auto& [szKind, szPrefix] : s_aoKinds)
        m_mapBannerKinds[szKind] = szPrefix;
    // The finish prefix alone is no index key; GetRoadBloc completes it with a gantry letter.
    for (const char* szKind : s_aszFinishKinds)
        m_mapBannerKinds[szKind] = m_strFinishPrefix;
}

// ---- Material passes -----------------------------------------------------------------------

void CBlocManager::ApplyShaderMaps(Scene_CObject* _poTree)
{
    ShaderMapSetter oPass{false};
    VisitNodes(_poTree, oPass);
}

void CBlocManager::ApplyShaderMapsForConfig(Scene_CObject* _poTree)
{
    // The cube map flag follows the configuration here, while ApplyShaderMaps passes false.
    ShaderMapSetter oPass{StageBuilder_IsCubeMapConfigured()};
    VisitNodes(_poTree, oPass);
}

void CBlocManager::AttachFixedFunctionShaders(Scene_CObject* _poTree)
{
    FixedFunctionShaderSetter oPass;
    VisitNodes(_poTree, oPass);
}

void CBlocManager::CorrectVertexColors(Scene_CObject* _poTree) { CorrectVertexColorsTree(_poTree); }

// ---- Lookups ----------------------------------------------------------------------------------

Scene_CNode* CBlocManager::m_fn_poFindInIndex(const BlocIndex& _roIndex, const std::string& _strKey) const
{
    // The comparison is exact, letter case included. When several blocs share the key, one of them
    // is returned; the raw pointer stays owned by the index.
    const auto oFound = _roIndex.find(_strKey);
    return oFound != _roIndex.end() ? oFound->second.get() : nullptr;
}

Scene_TPointer<Scene_CNode> CBlocManager::GetPaveBloc(int _iRoadType, bool _bPavement)
{
    // The pavement flag is tested first, so the road type is then ignored, even out of range.
    if (_bPavement)
        return m_fn_poFindInIndex(m_oRoadIndex, "Pave");
    if (_iRoadType < 0 || _iRoadType >= s_iNumRoadTypes)
        return nullptr;
    return m_fn_poFindInIndex(m_oRoadIndex, s_aszRoadTypes[_iRoadType]);
}

Scene_TPointer<Scene_CNode> CBlocManager::GetIntersectionBloc(int _iRoadType1, int _iRoadType2)
{
    if (_iRoadType1 < 0 || _iRoadType1 >= s_iNumRoadTypes || _iRoadType2 < 0 || _iRoadType2 >= s_iNumRoadTypes)
        return nullptr;
    const char* szFirst = s_aszRoadTypes[_iRoadType1];
    const char* szSecond = s_aszRoadTypes[_iRoadType2];
    // The search still runs after the report but finds nothing: types 2 and 0 give
    // "intersection_Locale_Nationale", a key GetRoadPrefixes never lists.
    if (_iRoadType1 > _iRoadType2)
        VZ_REPORT("_eRoadType1<=_eRoadType2", Basic_fnFormat("intersection does not exist %s/%s", szFirst, szSecond));
    return m_fn_poFindInIndex(m_oRoadIndex, std::string("intersection_") + szFirst + "_" + szSecond);
}

Scene_CNode* CBlocManager::GetRoadBloc(const std::string& _strSprintKind, int _iRoadType)
{
    // An unknown kind is inserted with an empty prefix, which matches no key, so the result is
    // null.
    std::string strPrefix = m_mapBannerKinds[_strSprintKind];
    if (strPrefix == m_strFinishPrefix)
    {
        static const char* const s_aszGantries[] = {"a", "b", "c", "d"};
        // Only four gantries exist: road type 5 is reported and gets "Arrivee_a", while type 2
        // gets "Arrivee_c".
        if (_iRoadType < 0 || _iRoadType > 3)
        {
            VZ_REPORT("falsex", "unknown roadtype");
            _iRoadType = 0;
        }
        strPrefix += s_aszGantries[_iRoadType];
    }
    const auto [oFirst, oLast] = m_oSprintIndex.equal_range(strPrefix);
    const std::size_t uiCount = static_cast<std::size_t>(std::distance(oFirst, oLast));
    // Returning here also keeps the modulo below from dividing by zero.
    if (uiCount == 0)
        return nullptr;
    auto oChosen = oFirst;
    // With 3 candidates a draw of 7 gives 7 % 3 = 1, the second bloc. Each draw advances the
    // manager's generator, so the order of calls influences later choices.
    std::advance(oChosen, static_cast<std::ptrdiff_t>(m_oRandom.m_fn_uiNext() % uiCount));
    return oChosen->second.get();
}

// An unknown kind yields an empty prefix and therefore false, and is added to the map on the way.
bool CBlocManager::IsFinishSprint(const std::string& _strSprintKind) { return m_mapBannerKinds[_strSprintKind] == m_strFinishPrefix; }

Scene_CNode* CBlocManager::GetStreetBloc(int _iCitySize, int _iVariant)
{
    static const char* const s_aszVariants[] = {"streeta", "street", "streetb"};
    if (_iVariant < 0 || _iVariant > 2)
        return nullptr;
    const BlocIndex& roIndex = _iCitySize < 3 ? m_oVillageStreetIndex : m_oStreetIndex;
    // All three variants are indexed under "street", so the full name tells them apart. Unlike the
    // indexing, this comparison respects letter case.
    const auto [oFirst, oLast] = roIndex.equal_range("street");
    for (auto oIt = oFirst; oIt != oLast; ++oIt)
        if (oIt->second->GetName() == s_aszVariants[_iVariant])
            return oIt->second.get();
    return nullptr;
}

// ---- Destruction --------------------------------------------------------------------------------

CBlocManager::~CBlocManager()
{
    Log_fnText("~CBlocManager");
    // The manager's own references go first, so that they do not count in the reference check on
    // the created blocs below.
    m_oVillageIndex.clear();
    m_oStreetIndex.clear();
    m_oVillageStreetIndex.clear();
    m_oSprintIndex.clear();
    m_oRoadIndex.clear();
    m_mapIsolatedBuildings.clear();
    m_mapBannerKinds.clear();
    m_vecVillageWeights.clear();
    for (CityBlocFile& roFile : m_aoCityFiles)
        roFile = CityBlocFile();
    m_spVillageRoot = nullptr;
    m_spBorderRoot = nullptr;
    m_spFinishLineRoot = nullptr;
    std::vector<Scene_TPointer<Scene_CNode>>& rvecCreated = GetCreatedBlocs();
    for (Scene_TPointer<Scene_CNode>& rspBloc : rvecCreated)
    {
        if (!rspBloc)
            continue;
        // The parent holds a reference of its own, so the bloc is detached before its count is
        // read.
        if (Scene_CNode* poParent = rspBloc->GetParent())
            poParent->DetachChild(rspBloc.get());
        // The list accounts for one reference; anything above means another holder remains. That
        // is only reported, and the list's reference is dropped all the same.
        if (rspBloc->GetRefCount() > 1)
            VZ_REPORT("0", Basic_fnFormat("ref count pb on object=%d", static_cast<int>(rspBloc->GetRefCount())));
        rspBloc = nullptr;
    }
    rvecCreated.clear();
}
