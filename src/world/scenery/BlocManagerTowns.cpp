// The town blocs of a stage's scenery kit: the village library and the three city files, their
// corner variants, slope limits and weighted lists, the choosers the town builders draw from,
// the isolated buildings, the podium and city-map listings.
#include "world/scenery/BlocManager.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/file/FileIterator.h"
#include "platform/FileSystem.h"
#include "scene/GFScene.h"
#include "scene/Stream.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/UserProperties.h"
#include "world/scenery/BlocPasses.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>

namespace {

// Loads the town buildings of one scenery kit and hands them out at random by town size.
// LoadTownLibraries must run first: it fills the village index and one index and weighted list per
// city file, turning the plain corners of an unprepared library into N and S pairs. ChooseBuilding
// and ChooseCornerBloc then read them, sizes 0 to 2 from the village library and 3 to 5 from a
// city file drawn by odds, sharing the generator m_oRandom. Isolated buildings are loaded on
// demand and kept by name; the listings read the data folder.
constexpr const char* g_aszCityFileNames[CBlocManager::s_iNumCityFiles] = {"bloc_buildings1", "bloc_buildings2", "bloc_buildings3"};

// The odds of city files 1 to 3 by city size 3 to 5.
constexpr float g_aafBuildingOdds[CBlocManager::s_iNumCitySizes][CBlocManager::s_iNumCityFiles] = {
    {0.7f, 0.3f, 0.0f}, {0.2f, 0.5f, 0.3f}, {0.1f, 0.4f, 0.5f}};
// Same layout as the building odds, the row being the city size minus 3. Size 3 takes its corners
// from the first file alone, while size 5 reaches the third file one time in ten.
constexpr float g_aafCornerOdds[CBlocManager::s_iNumCitySizes][CBlocManager::s_iNumCityFiles] = {
    {1.0f, 0.0f, 0.0f}, {0.8f, 0.2f, 0.0f}, {0.4f, 0.5f, 0.1f}};

// Null when the attribute is missing or holds another type, so callers can tell "not set" from a
// value of 0. The pointer refers to the attribute's own value and must not outlive it.
const std::int32_t* fnIntegerAttribute(const Scene_CObject& _roObject, const char* _szName)
{
    const auto* poData = dynamic_cast<const Scene_CIntegerExtraData*>(_roObject.GetExtraData(_szName));
    return poData != nullptr ? &poData->GetValue() : nullptr;
}

// Float counterpart of fnIntegerAttribute: an integer stored under the same name is refused by the
// cast and reads as missing.
const float* fnFloatAttribute(const Scene_CObject& _roObject, const char* _szName)
{
    const auto* poData = dynamic_cast<const Scene_CFloatExtraData*>(_roObject.GetExtraData(_szName));
    return poData != nullptr ? &poData->GetValue() : nullptr;
}

// Overwrites an existing float in place, so running it again on the same object changes the value
// without piling up attributes.
void fnSetFloatAttribute(Scene_CObject& _roObject, const char* _szName, float _fValue)
{
    if (auto* poData = dynamic_cast<Scene_CFloatExtraData*>(_roObject.GetExtraData(_szName)))
        poData->SetValue(_fValue);
    else
    {
        // Whatever the cast refused under this name goes first, so that the new float is the one
        // found by the next lookup.
        _roObject.RemoveExtraData(_szName);
        _roObject.AddExtraData(new Scene_CFloatExtraData(_szName, _fValue));
    }
}

// The file of the kit's village library or city file below the data folder.
std::string fnVillageFile(const std::string& _strKit) { return "Blocs\\Villages\\" + _strKit + "\\bloc_village_" + _strKit + ".nif"; }
// Takes the file index from 0, whereas the file names count from 1: index 0 of kit "x" gives
// "Blocs\Cities\x\bloc_buildings1_x.nif".
std::string fnCityFile(int _iFile, const std::string& _strKit)
{
    return "Blocs\\Cities\\" + _strKit + "\\" + g_aszCityFileNames[_iFile] + "_" + _strKit + ".nif";
}

// The passes every town library goes through, and whether it was prepared (logged).
bool fnPrepareTownLibrary(Scene_CNode* _poRoot)
{
    // These passes run on prepared and unprepared libraries alike. The flag returned afterwards
    // decides which further steps the two loaders add.
    CBlocManager::CorrectVertexColors(_poRoot);
    CBlocManager::AttachFixedFunctionShaders(_poRoot);
    CBlocManager::ApplyShaderMaps(_poRoot);
    const bool bPrepared = CBlocManager::IsPrepared(_poRoot);
    Log_fnText(Basic_fnFormat("bProcess=%d...", bPrepared ? 1 : 0));
    return bPrepared;
}

// A random index below _iCount from the manager's generator.
std::size_t fnDraw(CRandomUnique& _roRandom, std::size_t _uiCount)
{
    // The count must not be 0, as the modulo would divide by it; the callers test for an empty
    // choice before they draw.
    return static_cast<std::size_t>(_roRandom.m_fn_uiNext() % static_cast<std::uint32_t>(_uiCount));
}

// The entry of an index under a key drawn at random; null when there is none.
Scene_CNode* fnDrawFromKey(const CBlocManager::BlocIndex& _roIndex, const std::string& _strKey, CRandomUnique& _roRandom)
{
    // Several blocs may share a key, so the whole range is counted first and one position in it is
    // drawn.
    const auto [oFirst, oLast] = _roIndex.equal_range(_strKey);
    const std::size_t uiCount = static_cast<std::size_t>(std::distance(oFirst, oLast));
    if (uiCount == 0)
        return nullptr;
    // Each entry of the range has the same chance here; the priorities that weight the building
    // lists play no part.
    return std::next(oFirst, static_cast<std::ptrdiff_t>(fnDraw(_roRandom, uiCount)))->second.get();
}

// The data folder's path of a listing pattern, its separators normalised.
std::string fnDataPattern(const std::string& _strPattern) { return StageBuilder_GetDataPath() + Plat_fnNormalizeSeparators(_strPattern); }

} // namespace

// ---- Naming and weights ---------------------------------------------------------------------

const std::vector<std::string>& CBlocManager::GetVillagePrefixes(bool _bPrepared)
{
    // The spellings are the keys that MakeCornerVariants and the choosers look up later, so a
    // prefix changed here has to change there too. A prepared library already has its N and S
    // corners apart; an unprepared one has a single corner per angle and street class.
    static const std::vector<std::string> s_vecPrepared{
        "corner90N_primaire",   "corner45N_primaire",   "corner135N_primaire",   "corner90N_secondaire", "corner45N_secondaire",
        "corner135N_secondaire", "corner90S_primaire",  "corner45S_primaire",    "corner135S_primaire",  "corner90S_secondaire",
        "corner45S_secondaire", "corner135S_secondaire", "village_"};
    static const std::vector<std::string> s_vecUnprepared{"corner90_primaire",   "corner45_primaire",   "corner135_primaire",
                                                          "corner90_secondaire", "corner45_secondaire", "corner135_secondaire",
                                                          "village_"};
    return _bPrepared ? s_vecPrepared : s_vecUnprepared;
}

// City corners carry no "_primaire" or "_secondaire" suffix, unlike the village ones, which is why
// the city loader calls MakeCornerVariants once with an empty suffix.
std::vector<std::string> CBlocManager::GetCityPrefixes(bool _bPrepared)
{
    std::vector<std::string> vecPrefixes;
    if (_bPrepared)
        vecPrefixes = {"corner90N", "corner45N", "corner135N", "corner90S", "corner45S", "corner135S"};
    else
        vecPrefixes = {"corner90", "corner45", "corner135"};
    for (int n = 0; n < s_iNumBuildingSizes; ++n)
        vecPrefixes.push_back("building" + std::to_string(n) + "_");
    return vecPrefixes;
}

int CBlocManager::GetPriorityWeight(const Scene_CObject& _roBloc)
{
    // The weight halves with each priority step: 0 gives 16, 1 gives 8, 2 gives 4, 3 gives 2, and
    // 4 or more gives 1. A missing or negative priority counts as 0, the most frequent.
    const std::int32_t* piPriority = fnIntegerAttribute(_roBloc, "priority");
    const int iPriority = piPriority != nullptr ? std::max(*piPriority, 0) : 0;
    // Without the test for 4 and above, a priority of 5 would shift 16 down to 0 and drop the bloc
    // from the weighted lists altogether.
    return iPriority >= 4 ? 1 : 16 >> iPriority;
}

// ---- Preparation ----------------------------------------------------------------------------

void CBlocManager::MakeCornerVariants(BlocIndex& _roIndex, Scene_CNode* _poRoot, const std::string& _strSuffix, bool _bListed)
{
    // Degrees for the key names, paired with the same angle in radians for the rotation.
    static const std::pair<int, float> s_aoAngles[] = {
        {45, std::numbers::pi_v<float> / 4.0f}, {90, std::numbers::pi_v<float> / 2.0f}, {135, 3.0f * std::numbers::pi_v<float> / 4.0f}};
    for (const auto& [iAngle, fRadians] : s_aoAngles)
    {
        // For 90 degrees and the suffix "_primaire", the entries under "corner90_primaire" end up
        // under "corner90N_primaire" and "corner90S_primaire".
        const std::string strKey = "corner" + std::to_string(iAngle) + _strSuffix;
        const std::string strNorth = "corner" + std::to_string(iAngle) + "N" + _strSuffix;
        const std::string strSouth = "corner" + std::to_string(iAngle) + "S" + _strSuffix;
        // The corners are copied out of the index first, because the loop below adds entries to
        // that same index while it works through them.
        std::vector<Scene_TPointer<Scene_CNode>> vecCorners;
        const auto [oFirst, oLast] = _roIndex.equal_range(strKey);
        for (auto oIt = oFirst; oIt != oLast; ++oIt)
            vecCorners.push_back(oIt->second);
        for (const Scene_TPointer<Scene_CNode>& rspCorner : vecCorners)
        {
            // The N corner is the original bloc itself, filed under a new key and renamed; only
            // the S corner is a copy.
            _roIndex.emplace(strNorth, rspCorner);
            rspCorner->SetName(strNorth);
            Scene_TPointer<Scene_CObject> spClone;
            GFScene::Clone(spClone, rspCorner.get());
            Scene_TPointer<Scene_CNode> spSouth = spClone ? spClone->AsNode() : nullptr;
            // When the clone fails or is not a node, the N corner stays in the index without an S
            // partner.
            if (!spSouth)
                continue;
            // Hanging the copy under the library root lets the loader's later passes over that
            // root reach it too. Without a root it lives on through the index, and through the
            // created list if asked for.
            if (_poRoot != nullptr)
                _poRoot->AttachChild(spSouth.get());
            if (_bListed)
                GetCreatedBlocs().push_back(spSouth);
            // Turned by the angle towards the right of the road's way: the S corner stands on the
            // side opposite the N one (our Z rotation runs counter-clockwise).
            spSouth->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(-fRadians));
            _roIndex.emplace(strSouth, spSouth);
            spSouth->SetName(strSouth);
        }
        // With the plain key gone, lookups find the N and S keys alone, as in a prepared library.
        // A second call on the same index finds nothing to split.
        _roIndex.erase(strKey);
    }
}

void CBlocManager::ComputeSlopeLimit(Scene_CNode* _poBloc)
{
    // The limit comes from the building that reaches furthest along Y: 200 divided by that depth,
    // in hundredths of slope. A depth of 10 gives 20, a slope of 0.2, over which the ground rises
    // 2 units. World transforms are read here, so the tree must have been updated beforehand.
    if (_poBloc == nullptr)
        return;
    // A negative start marks that no building has been measured yet, and fails the test for a
    // positive depth after the loop.
    float fDeepest = -1.0f;
    // Pre-order, without going below a building.
    std::vector<Scene_CObject*> vecStack{_poBloc};
    while (!vecStack.empty())
    {
        Scene_CObject* poObject = vecStack.back();
        vecStack.pop_back();
        // Objects without the "building" attribute are merely passed through to their children.
        // One that has it is measured with everything below it as a single building, so a nested
        // building gets no measure of its own.
        if (poObject->GetExtraData("building") == nullptr)
        {
            // Children are pushed last to first, so that the stack gives them back in their own
            // order.
            if (Scene_CNode* poNode = poObject->AsNode())
                for (int i = poNode->GetChildCount() - 1; i >= 0; --i)
                    if (Scene_CObject* poChild = poNode->GetAt(i))
                        vecStack.push_back(poChild);
            continue;
        }
        // The two bounds start crossed over. If no vertex is met they stay so, and the building is
        // left out by the test after the walk.
        float fMinY = std::numeric_limits<float>::max();
        float fMaxY = std::numeric_limits<float>::lowest();
        poObject->Walk([&fMinY, &fMaxY](Scene_CObject& _roObject) {
            Scene_CGeometry* poGeometry = _roObject.AsGeometry();
            Scene_CGeometryData* poData = poGeometry != nullptr ? poGeometry->GetModelData() : nullptr;
            if (poData == nullptr)
                return true;
            for (const Scene_CPoint3& roVertex : poData->m_vecPositions)
            {
                // Vertices are brought to world space before comparing, since the parts of one
                // building may hang under nodes turned or placed differently.
                const float fY = (poGeometry->GetWorldRotate() * roVertex + poGeometry->GetWorldTranslate()).y;
                fMinY = std::min(fMinY, fY);
                fMaxY = std::max(fMaxY, fY);
            }
            return true;
        });
        if (fMinY > fMaxY)
            continue;
        // Each measured building keeps its own Y range as attributes, whereas the slope limit is
        // kept once, on the bloc.
        fnSetFloatAttribute(*poObject, "building_min", fMinY);
        fnSetFloatAttribute(*poObject, "building_max", fMaxY);
        fDeepest = std::max(fDeepest, fMaxY - fMinY);
    }
    // No building, or no depth: the limit stays as it was.
    if (!(fDeepest > 0.0f))
        return;
    // The cast drops the fraction: a depth of 12 gives 16.67, stored as 16, a slope of 0.16. The
    // cap is the largest float below 2 to the power 31, so a tiny depth cannot overflow the
    // integer.
    const std::int32_t iValue = static_cast<std::int32_t>(std::min(200.0f / fDeepest, 2147483520.0f));
    // A limit already on the bloc can be lowered but not raised: 15 stays 15 when the depth would
    // allow 20, and 30 becomes 20.
    if (auto* poLimit = dynamic_cast<Scene_CIntegerExtraData*>(_poBloc->GetExtraData("slope_max")))
        poLimit->SetValue(std::min(poLimit->GetValue(), iValue));
    else
    {
        // Anything but an integer under this name is replaced, as the readers look for an integer
        // only.
        _poBloc->RemoveExtraData("slope_max");
        _poBloc->AddExtraData(new Scene_CIntegerExtraData("slope_max", iValue));
    }
}

// ---- Loading ----------------------------------------------------------------------------------

void CBlocManager::LoadTownLibraries(const std::string& _strKit)
{
    // Each library is loaded on its own: one that fails leaves its root null, and the others are
    // still tried.
    m_fn_vLoadVillages(_strKit);
    for (int iFile = 0; iFile < s_iNumCityFiles; ++iFile)
        m_fn_vLoadCityFile(iFile, _strKit);
}

void CBlocManager::m_fn_vLoadVillages(const std::string& _strKit)
{
    Log_fnText("loading Blocs/Villages....");
    Scene_TPointer<Scene_CObject> spLibrary = LoadLibrary(fnVillageFile(_strKit));
    // A failed load, or a first object that is no node, leaves the root null and skips all the
    // filling below. The choosers then find no entries for the village sizes and return null.
    m_spVillageRoot = spLibrary ? spLibrary->AsNode() : nullptr;
    if (m_spVillageRoot)
    {
        Scene_CNode* poRoot = m_spVillageRoot.get();
        const bool bPrepared = fnPrepareTownLibrary(poRoot);
        if (!bPrepared)
        {
            poRoot->Update(0.0f);
            StageBuilder_ShowAll(poRoot);
            StageBuilder_SetAlphaTestRef(poRoot, 127);
            StageBuilder_ReadUserPropsTree(poRoot);
        }
        // The prefix list has to match the state of the library, since an unprepared one does not
        // have its corners split yet.
        IndexLibrary(poRoot, GetVillagePrefixes(bPrepared), m_oVillageIndex);
        if (!bPrepared)
        {
            // Primary and secondary streets have corners under different suffixes, so each needs
            // its own pass.
            MakeCornerVariants(m_oVillageIndex, poRoot, "_primaire", true);
            MakeCornerVariants(m_oVillageIndex, poRoot, "_secondaire", true);
            // The S corners have just been attached and turned, so the world transforms are
            // brought up to date before ComputeSlopeLimit reads them.
            poRoot->Update(0.0f);
            const auto [oFirst, oLast] = m_oVillageIndex.equal_range("village_");
            for (auto oIt = oFirst; oIt != oLast; ++oIt)
                ComputeSlopeLimit(oIt->second.get());
        }
        // Corners count here as well as village blocs. The highest slope limit is kept for
        // ChooseBuilding, which compares against it for equality; both sides compute it by the
        // same multiplication by 0.01, so the floats match exactly.
        for (const auto& [rstrKey, rspBloc] : m_oVillageIndex)
        {
            if (const std::int32_t* piSlope = fnIntegerAttribute(*rspBloc, "slope_max"))
                m_fVillageSlopeLimit = std::max(m_fVillageSlopeLimit, static_cast<float>(*piSlope) * 0.01f);
            const float* pfLength = fnFloatAttribute(*rspBloc, "length");
            const float* pfWidth = fnFloatAttribute(*rspBloc, "width");
            // A bloc needs both attributes to count. The length kept is the shortest met, while
            // the width is simply that of the last such bloc in index order.
            if (pfLength != nullptr && pfWidth != nullptr)
            {
                m_fVillageBlocLength = std::min(m_fVillageBlocLength, *pfLength);
                m_fVillageBlocWidth = *pfWidth;
            }
        }
        if (!bPrepared)
            FlattenLibrary(poRoot);
        const auto [oFirst, oLast] = m_oVillageIndex.equal_range("village_");
        // A bloc appears as many times as its weight, so a plain uniform draw from the list
        // respects the priorities. A bloc of priority 0 fills 16 places, one of priority 3 fills
        // 2.
        for (auto oIt = oFirst; oIt != oLast; ++oIt)
            m_vecVillageWeights.insert(m_vecVillageWeights.end(), static_cast<std::size_t>(GetPriorityWeight(*oIt->second)), oIt->second);
    }
    Log_fnText("loading Blocs/Villages/ ok");
}

void CBlocManager::m_fn_vLoadCityFile(int _iFile, const std::string& _strKit)
{
    CityBlocFile& roFile = m_aoCityFiles[static_cast<std::size_t>(_iFile)];
    Log_fnText(Basic_fnFormat("loading Blocs/Cities/bloc_buildings %d/%d....", _iFile + 1, s_iNumCityFiles));
    Scene_TPointer<Scene_CObject> spLibrary = LoadLibrary(fnCityFile(_iFile, _strKit));
    // On failure the file keeps an empty index and no counts, which ChooseBuilding and
    // ChooseCornerBloc answer with null when the odds draw this file.
    roFile.m_spRoot = spLibrary ? spLibrary->AsNode() : nullptr;
    if (roFile.m_spRoot)
    {
        Scene_CNode* poRoot = roFile.m_spRoot.get();
        const bool bPrepared = fnPrepareTownLibrary(poRoot);
        if (!bPrepared)
            StageBuilder_ReadUserPropsTree(poRoot);
        IndexLibrary(poRoot, GetCityPrefixes(bPrepared), roFile.m_oIndex);
        if (!bPrepared)
        {
            // After this step the corner keys read the same as in a prepared file, for instance
            // "corner45N" and "corner45S".
            MakeCornerVariants(roFile.m_oIndex, poRoot, "", true);
            FlattenLibrary(poRoot);
        }
        // Sizes are appended in rising order, so the buildings up to a given size are the first
        // entries of the weighted list. ChooseBuilding relies on this order.
        for (int iSize = 1; iSize <= s_iNumBuildingSizes; ++iSize)
        {
            const auto [oFirst, oLast] = roFile.m_oIndex.equal_range("building" + std::to_string(iSize) + "_");
            // One attribute shared by every bloc of the size.
            Scene_TPointer<Scene_CExtraData> spSize = new Scene_CIntegerExtraData("building size", iSize);
            std::int32_t iAdded = 0;
            for (auto oIt = oFirst; oIt != oLast; ++oIt)
            {
                if (!bPrepared)
                    oIt->second->AddExtraData(spSize.get());
                const int iWeight = GetPriorityWeight(*oIt->second);
                roFile.m_vecWeightedBuildings.insert(roFile.m_vecWeightedBuildings.end(), static_cast<std::size_t>(iWeight), oIt->second);
                iAdded += iWeight;
            }
            // One count is pushed per size even when it is 0, which keeps position 0 for size 1,
            // position 1 for size 2 and so on.
            roFile.m_vecCounts.push_back(iAdded);
        }
    }
    Log_fnText(Basic_fnFormat("loading Blocs/Cities/bloc_buildings %d/%d ok", _iFile + 1, s_iNumCityFiles));
}

// ---- Choosers ---------------------------------------------------------------------------------

int CBlocManager::m_fn_iDrawCityFile(int _iCitySize, bool _bCorners)
{
    // The size must be between 3 and 5 or the row lies outside the table; both callers refuse
    // other sizes first.
    const float(&rafOdds)[s_iNumCityFiles] = (_bCorners ? g_aafCornerOdds : g_aafBuildingOdds)[_iCitySize - 3];
    // The draw runs from 0 to 1 with both ends possible, hence the test below with "greater or
    // equal".
    const float fDraw = static_cast<float>(m_oRandom.m_fn_uiNext()) / static_cast<float>(m_oRandom.m_fn_uiGetMax());
    float fSum = 0.0f;
    for (int iFile = 0; iFile < s_iNumCityFiles; ++iFile)
    {
        // The odds are added up until they reach the draw. For buildings in size 4 the sums are
        // 0.2, 0.7 and 1.0, so a draw of 0.6 stops at 0.7 and returns index 1, the second file.
        fSum += rafOdds[iFile];
        if (fSum >= fDraw)
            return iFile;
    }
    VZ_REPORT("file<CStageConstant_NUM_CITY_FILE", "pb de random ?");
    // The rounding left the draw above the last sum: the last file with odds takes it.
    for (int iFile = s_iNumCityFiles - 1; iFile > 0; --iFile)
        if (rafOdds[iFile] > 0.0f)
            return iFile;
    return 0;
}

Scene_CNode* CBlocManager::ChooseBuilding(const Scene_CNode* _poAvoid, int _iCitySize, int _iLargestSize, float _fSlope)
{
    // Village sizes look at the slope and ignore the largest size; city sizes do the reverse. A
    // null result means there was nothing to draw or the size was out of range, and callers must
    // expect it.
    if (_iCitySize >= 0 && _iCitySize < 3)
    {
        std::vector<Scene_CNode*> vecCandidates;
        const auto [oFirst, oLast] = m_oVillageIndex.equal_range("village_");
        for (auto oIt = oFirst; oIt != oLast; ++oIt)
        {
            const std::int32_t* piSlope = fnIntegerAttribute(*oIt->second, "slope_max");
            const float fLimit = piSlope != nullptr ? static_cast<float>(*piSlope) * 0.01f : 0.0f;
            // A bloc without a limit fits any ground, and so does one whose limit equals the
            // library's highest. With a highest limit of 0.2 and a slope of 0.3, blocs of 0.2
            // remain and those of 0.1 are dropped.
            if (piSlope == nullptr || fLimit >= _fSlope || fLimit == m_fVillageSlopeLimit)
                vecCandidates.push_back(oIt->second.get());
        }
        if (vecCandidates.empty())
        {
            VZ_REPORT("0", "failed to choose village building");
            return nullptr;
        }
        std::size_t uiChosen = fnDraw(m_oRandom, vecCandidates.size());
        // Stepping to the next candidate avoids a repeat without a second draw. With a single
        // candidate the step wraps round to it, so the bloc to avoid can still be returned.
        if (vecCandidates[uiChosen] == _poAvoid)
            uiChosen = (uiChosen + 1) % vecCandidates.size();
        return vecCandidates[uiChosen];
    }
    if (_iCitySize < 0 || _iCitySize >= 3 + s_iNumCitySizes)
    {
        VZ_REPORT("iCitySize<CStageConstant_NUM_CITY_SIZE", "wrong city size");
        return nullptr;
    }
    const CityBlocFile& roFile = m_aoCityFiles[static_cast<std::size_t>(m_fn_iDrawCityFile(_iCitySize, false))];
    // A file that failed to load has no counts, so the limit becomes 0 and the sum below stays 0.
    const int iLargest = std::min(_iLargestSize, std::min(s_iNumBuildingSizes, static_cast<int>(roFile.m_vecCounts.size())));
    std::int64_t llSum = 0;
    // The sum is how many leading entries of the weighted list may be drawn. Counts of 32, 8 and 4
    // with a largest size of 2 give 40, which leaves the 4 entries of size 3 out of reach.
    for (int iSize = 0; iSize < iLargest; ++iSize)
        llSum += roFile.m_vecCounts[static_cast<std::size_t>(iSize)];
    if (llSum <= 0)
    {
        VZ_REPORT("0", "failed to choose building");
        return nullptr;
    }
    Scene_CNode* poChosen = nullptr;
    // The number of tries is bounded because the bloc to avoid may be the only one in reach; after
    // 64 draws it is returned all the same.
    for (int iDraw = 0; iDraw < 64; ++iDraw)
    {
        poChosen = roFile.m_vecWeightedBuildings[fnDraw(m_oRandom, static_cast<std::size_t>(llSum))].get();
        if (poChosen != _poAvoid)
            break;
    }
    return poChosen;
}

Scene_CNode* CBlocManager::ChooseCornerBloc(const std::string& _strKey, int _iCitySize)
{
    // Village keys need their street suffix, as in "corner90N_primaire", and city keys have none,
    // as in "corner90N". A key of the wrong kind finds nothing, is reported and gives null.
    if (_iCitySize >= 0 && _iCitySize < 3)
    {
        Scene_CNode* poCorner = fnDrawFromKey(m_oVillageIndex, _strKey, m_oRandom);
        if (poCorner == nullptr)
            VZ_REPORT("0", "failed to choose village corner");
        return poCorner;
    }
    if (_iCitySize < 0 || _iCitySize >= 3 + s_iNumCitySizes)
    {
        VZ_REPORT("iCitySize<CStageConstant_NUM_CITY_SIZE", "wrong city size");
        return nullptr;
    }
    // Only the drawn file is searched: if it lacks this corner the result is null, even when
    // another city file has one.
    const CityBlocFile& roFile = m_aoCityFiles[static_cast<std::size_t>(m_fn_iDrawCityFile(_iCitySize, true))];
    Scene_CNode* poCorner = fnDrawFromKey(roFile.m_oIndex, _strKey, m_oRandom);
    if (poCorner == nullptr)
        VZ_REPORT("0", "failed to choose building corner");
    return poCorner;
}

Scene_CNode* CBlocManager::GetCornerLodBloc(int _iCitySize, const std::string& _strName)
{
    const BlocIndex& roIndex = _iCitySize >= 3 ? m_oStreetIndex : m_oVillageStreetIndex;
    // The street corners are keyed without the village suffix: the longest key the name begins with.
    const BlocIndex::value_type* poBest = nullptr;
    // For the name "corner45N_primaire", both "corner45" and "corner45N" would fit and the longer
    // one wins. The "default" entry is passed over, so a name without a match gives null.
    for (const BlocIndex::value_type& roEntry : roIndex)
        if (roEntry.first != "default" && _strName.rfind(roEntry.first, 0) == 0 &&
            (poBest == nullptr || roEntry.first.size() > poBest->first.size()))
            poBest = &roEntry;
    return poBest != nullptr ? poBest->second.get() : nullptr;
}

// ---- Isolated buildings, podiums, city maps ----------------------------------------------------

Scene_CNode* CBlocManager::LoadIsolatedBuilding(const std::string& _strName)
{
    // A building is loaded and prepared once; later calls share the same node, which the map keeps
    // alive.
    if (const auto oFound = m_mapIsolatedBuildings.find(_strName); oFound != m_mapIsolatedBuildings.end())
        return oFound->second.get();
    // A palette of its own: a building's textures are not the libraries'.
    Scene_TPointer<CDDSTexturePalette> spPalette = new CDDSTexturePalette();
    Scene_CStream oStream;
    oStream.SetTexturePalette(spPalette.get());
    oStream.SetSearchPath(StageBuilder_GetDataPath());
    // The extension is added here, so the name is expected without it, with its folder in front.
    const std::string strPath =
        Plat_fnResolvePath(StageBuilder_GetDataPath() + Plat_fnNormalizeSeparators("Blocs\\IsolatedBuildings\\" + _strName + ".nif"));
    // Failures are not remembered: the next call for the same name tries the file again.
    if (!oStream.Load(strPath.c_str()) || oStream.GetObjectCount() == 0 || oStream.GetObjectAt(0)->AsNode() == nullptr)
        return nullptr;
    Scene_TPointer<Scene_CNode> spRoot = oStream.GetObjectAt(0)->AsNode();
    m_mapIsolatedBuildings[_strName] = spRoot;
    spRoot->Update(0.0f);
    FlattenBloc(spRoot.get());
    AttachFixedFunctionShaders(spRoot.get());
    ApplyShaderMaps(spRoot.get());
    spRoot->UpdateProperties();
    // The flattening and shader passes have changed the tree since the first update, so it is
    // updated once more before it is handed out.
    spRoot->Update(0.0f);
    return spRoot.get();
}

// Appends to the list it is given, each entry being the folder and the file joined by a backslash.
// Files lying directly in "IsolatedBuildings" are not listed, as only its folders are searched.
void CBlocManager::ListIsolatedBuildings(std::vector<std::string>& _rvecList)
{
    std::vector<std::string> vecFolders;
    StageBuilder_ListFolders(vecFolders, "Blocs\\IsolatedBuildings\\*");
    for (const std::string& rstrFolder : vecFolders)
    {
        std::vector<std::string> vecFiles;
        StageBuilder_ListFiles(vecFiles, "Blocs\\IsolatedBuildings\\" + rstrFolder + "\\*.nif");
        for (const std::string& rstrFile : vecFiles)
            _rvecList.push_back(rstrFolder + "\\" + rstrFile);
    }
}

// Unlike ListIsolatedBuildings, this replaces what the list held before, because
// StageBuilder_ListFiles assigns its result.
void CBlocManager::ListPodiums(std::vector<std::string>& _rvecList) { StageBuilder_ListFiles(_rvecList, "Blocs\\Podiums\\*.nif"); }

namespace {

// The one store behind GetCityMaps and ReleaseCityMaps, created on first use.
std::vector<std::vector<std::string>>& fnCityMaps()
{
    static std::vector<std::vector<std::string>> s_vecLists;
    return s_vecLists;
}

} // namespace

const std::vector<std::string>& CBlocManager::GetCityMaps(int _iCitySize)
{
    static const std::vector<std::string> s_vecNone;
    std::vector<std::vector<std::string>>& rvecLists = fnCityMaps();
    // The folders are read on the first call only. Six lists are stored even if the folders hold
    // no file, so an empty store means "not read yet" and not "no maps".
    if (rvecLists.empty())
    {
        // The position is the size asked for: 0 lists "Blocs/CityMap" itself, 1 "Locality", and so
        // on up to 5 for "Large".
        static const char* const s_aszFolders[] = {"", "Locality", "Village", "Small", "Medium", "Large"};
        for (const char* szFolder : s_aszFolders)
        {
            const std::string strFolder = *szFolder != '\0' ? std::string("Blocs/CityMap/") + szFolder : std::string("Blocs/CityMap");
            rvecLists.push_back(BlocFileList(fnDataPattern(strFolder + "/*.xml"), 0).m_vecFilenames);
        }
    }
    if (_iCitySize < 0 || _iCitySize >= static_cast<int>(rvecLists.size()))
        return s_vecNone;
    return rvecLists[static_cast<std::size_t>(_iCitySize)];
}

// The next GetCityMaps call reads the folders again, so this also picks up changed files.
// References returned earlier are no longer valid afterwards.
void CBlocManager::ReleaseCityMaps() { fnCityMaps().clear(); }

// ---- Listing -----------------------------------------------------------------------------------

BlocFileList::BlocFileList(const std::string& _strPath, int _iMode)
{
    std::size_t uiSeparator = _strPath.find_last_of('\\');
    if (uiSeparator == std::string::npos)
        uiSeparator = _strPath.find_last_of('/');
    const std::string strFolder = uiSeparator == std::string::npos ? std::string(".") : _strPath.substr(0, uiSeparator);
    const std::string strPattern = uiSeparator == std::string::npos ? _strPath : _strPath.substr(uiSeparator + 1);
    const std::string strResolved = Plat_fnResolvePath(Plat_fnNormalizeSeparators(strFolder));
    // Mode 1 lists folders, mode 2 files including those of subfolders, and other values the files
    // of the folder alone.
    const int iKind = _iMode == 1 ? FileIterator_eKind_Directories : _iMode == 2 ? FileIterator_eKind_FilesDeep : FileIterator_eKind_Files;
    const FileIterator oList((strResolved + "/" + strPattern).c_str(), iKind);
    for (int i = 0; i < oList.m_fn_iGetNumFile(); ++i)
    {
        const std::string strName = oList.m_fn_szGetFile(i);
        // A folder listing may contain the entries for the folder itself and its parent, which
        // callers would otherwise descend into.
        if (strName != "." && strName != "..")
            m_vecFilenames.push_back(strName);
    }
    // In folder mode no time is taken, and the member keeps its initial value.
    if (_iMode != 1)
        m_llLatestTime = oList.m_fn_llGetNewestWriteTime();
}

const std::string& BlocFileList::GetFilename(int _iIndex) const
{
    static const std::string s_strNone;
    // An index out of range on either side is reported and answered with an empty string. That
    // string is static, so the returned reference stays valid.
    if (_iIndex < 0)
    {
        VZ_REPORT("_iIndex>=0", Basic_fnFormat("Wrong File index %d", _iIndex));
        return s_strNone;
    }
    if (_iIndex >= static_cast<int>(m_vecFilenames.size()))
    {
        VZ_REPORT("_iIndex<(i32x)m_vecFilenames.size()", Basic_fnFormat("File index %d<%d", _iIndex, static_cast<int>(m_vecFilenames.size())));
        return s_strNone;
    }
    return m_vecFilenames[static_cast<std::size_t>(_iIndex)];
}

void StageBuilder_ListFiles(std::vector<std::string>& _rvecList, const std::string& _strPattern)
{
    // Replaces the caller's list, whereas StageBuilder_ListFolders adds to it.
    _rvecList = BlocFileList(fnDataPattern(_strPattern), 0).m_vecFilenames;
}

void StageBuilder_ListFolders(std::vector<std::string>& _rvecList, const std::string& _strPattern)
{
    const BlocFileList oList(fnDataPattern(_strPattern), 1);
    _rvecList.insert(_rvecList.end(), oList.m_vecFilenames.begin(), oList.m_vecFilenames.end());
}
