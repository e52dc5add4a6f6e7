/*
 * Loads roadside objects from XML, binds them to the scene nodes that model them, and draws for
 * one road which objects and skins appear and at which rank. LoadXml has to run before LinkModels,
 * which compares node names with the loaded objects, and both before a selection reads the
 * container. Select filters the objects by frequency, skin count and group, then gives the
 * survivors a rank by weighted draw. The selections share one generator, which has to be
 * initialised before the first draw.
 */
#include "world/roadside/RoadBorderObjContainer.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/Random.h"
#include "core/xml/XmlDocument.h"
#include "world/roadside/RoadBorderData.h"
#include "world/roadside/RoadBorderRandom.h"

#include <vector>

namespace {

// Null until RoadBorderObjContainer_InitRandom has run and again after the release; Select draws
// nothing while it is null.
std::unique_ptr<CRandomUnique> s_poRandom;

const unsigned s_auiNumRanks[eRoadBorderKind_Count] = {5, 1, 1, 3, 4, 5};

bool fnStartsWith(const std::string& _strText, const std::string& _strPrefix)
{
    // compare limits the count to the length of the text, so a text shorter than the prefix is
    // simply unequal. An empty prefix matches every text.
    return _strText.compare(0, _strPrefix.size(), _strPrefix) == 0;
}

} // namespace

unsigned RoadBorder_fnGetNumRanks(int _iKind)
{
    if (_iKind < 0 || _iKind >= eRoadBorderKind_Count)
        return 0;
    return s_auiNumRanks[_iKind];
}

bool RoadBorderObjContainer::LoadXml(const char* _szPath, const char* _szKit, const RoadBorderData* _poData, bool _bKeep)
{
    if (!_bKeep)
    {
        // The models go too, because they are copies of the old objects; LinkModels has to run
        // again after such a load. Clearing comes before the file is opened, so a failed load
        // leaves nothing stale, whereas with _bKeep the earlier contents survive a failure.
        m_oTemplateMap.clear();
        m_oModelMap.clear();
        m_oGenericMap.clear();
    }
    TiXmlDocument oDocument;
    if (!oDocument.LoadFile(_szPath))
        return false;
    const TiXmlElement oRoot = oDocument.RootElement();
    if (!oRoot || std::string(oRoot.Value()) != "border_blocks")
        return false;

    for (TiXmlElement oGeneric = oRoot.FirstChildElement("generic_object"); oGeneric; oGeneric = oGeneric.NextSiblingElement("generic_object"))
    {
        const char* szName = oGeneric.Attribute("name");
        if (!VZ_CHECK(szName != nullptr, Basic_fnFormat("Border blocks Xml error : generic object without a name (line %d)", oGeneric.LineNum())))
            continue;
        Scene_TPointer<RoadBorderObject> spObject = new RoadBorderObject();
        // emplace keeps the first entry of a name: a later generic with the same name is ignored,
        // also when the first came from an earlier file loaded with _bKeep.
        if (spObject->ReadXml(oGeneric, _szKit, true))
            m_oGenericMap.emplace(szName, spObject);
    }

    // Without road data the weather counts as good. The bit tested below is that of the opposite
    // weather, so an object with no weather constraint passes in either case.
    const bool bGoodWeather = _poData == nullptr || _poData->m_bGoodWeather;
    const std::uint32_t uiOtherWeather = bGoodWeather ? RoadBorderObject::eConstraint_WeatherBad : RoadBorderObject::eConstraint_WeatherGood;
    for (TiXmlElement oElement = oRoot.FirstChildElement("object"); oElement; oElement = oElement.NextSiblingElement("object"))
    {
        Scene_TPointer<RoadBorderObject> spObject;
        if (const char* szInherit = oElement.Attribute("inherit"))
        {
            // The generics were all read in the loop above, so an object may inherit from one that
            // stands after it in the file.
            const auto itGeneric = m_oGenericMap.find(szInherit);
            if (itGeneric == m_oGenericMap.end())
            {
                VZ_REPORT("Unknown generic object", Basic_fnFormat("Border blocks Xml error : Unknown generic object \"%s\"", szInherit));
                continue;
            }
            // Works on a copy, so the tags of this object override the inherited values without
            // changing the generic for the next one that inherits it.
            spObject = new RoadBorderObject(*itGeneric->second);
        }
        else
            spObject = new RoadBorderObject();
        if (spObject->ReadXml(oElement, _szKit, false) && !spObject->HasConstraint(uiOtherWeather))
            m_oTemplateMap.emplace(spObject->m_strName, spObject);
    }
    return true;
}

bool RoadBorderObjContainer::LinkModels(Scene_CNode* _poRoot, RoadBorderData* _poData, bool _bKeep)
{
    if (!_bKeep)
        m_oModelMap.clear();
    // No root is not an error: nothing is added, and m_fn_vFilter passes over objects that have no
    // template.
    if (_poRoot == nullptr)
        return true;
    for (int iChild = 0; iChild < _poRoot->GetChildCount(); ++iChild)
    {
        Scene_CObject* poChild = _poRoot->GetAt(iChild);
        if (poChild == nullptr || poChild->GetName().empty())
            continue;
        const std::string& strNodeName = poChild->GetName();
        // Every object is tried, since one node can serve several. A node "house_big_red" gives
        // the skin "big_red" to the model name "house_" and the skin "red" to "house_big_".
        for (const auto& [strName, spObject] : m_oTemplateMap)
        {
            if (!fnStartsWith(strNodeName, spObject->m_strModelName))
                continue;
            Scene_CNode* poNode = poChild->AsNode();
            if (poNode == nullptr)
                continue;
            // The template is a snapshot of the object; values written to the object afterwards do
            // not reach it.
            Scene_TPointer<RoadBorderObjectTemplate> spTemplate = new RoadBorderObjectTemplate(*spObject);
            spTemplate->m_spModel = poNode;
            spTemplate->m_strNodeName = strNodeName;
            spTemplate->m_strSkinName = strNodeName.substr(spObject->m_strModelName.size());
            if (spObject->m_ePlacement == RoadBorderObject::ePlacement_Audience && _poData != nullptr)
                spTemplate->m_uiAudienceModelId = _poData->GetAudienceObjectID(spTemplate->m_strSkinName, poNode);
            // A multimap keeps equal keys in insertion order, so the skins of an object stand in
            // the order of the library's children.
            m_oModelMap.emplace(strName, spTemplate);
        }
    }
    // The begin and end pieces of a skin are the nodes named as the piece followed by the skin.
    for (int iChild = 0; iChild < _poRoot->GetChildCount(); ++iChild)
    {
        Scene_CObject* poChild = _poRoot->GetAt(iChild);
        if (poChild == nullptr || poChild->AsNode() == nullptr)
            continue;
        const std::string& strNodeName = poChild->GetName();
        // Runs as a second pass because the piece may come before its main model among the
        // children. With the begin piece "fence_begin_" and the skin "red", the node has to be
        // named exactly "fence_begin_red"; if several nodes fit, the last one stays.
        for (auto& [strName, spTemplate] : m_oModelMap)
        {
            if (spTemplate->m_bHasBeginObject && fnStartsWith(strNodeName, spTemplate->m_strBeginObject) &&
                strNodeName.substr(spTemplate->m_strBeginObject.size()) == spTemplate->m_strSkinName)
                spTemplate->m_spBeginModel = poChild->AsNode();
            if (spTemplate->m_bHasEndObject && fnStartsWith(strNodeName, spTemplate->m_strEndObject) &&
                strNodeName.substr(spTemplate->m_strEndObject.size()) == spTemplate->m_strSkinName)
                spTemplate->m_spEndModel = poChild->AsNode();
        }
    }
    return true;
}

RoadBorderObjectMap::const_iterator RoadBorderObjContainer::BeginByPriority(const RoadBorderObjectMap& _roMap)
{
    auto itBest = _roMap.end();
    for (auto it = _roMap.begin(); it != _roMap.end(); ++it)
    {
        if (it->second->m_iPriority == 1)
            return it;
        // Compared as unsigned, so a negative priority becomes a huge number and comes last. The
        // strict comparison keeps the first name among equals.
        if (itBest == _roMap.end() || static_cast<unsigned>(it->second->m_iPriority) < static_cast<unsigned>(itBest->second->m_iPriority))
            itBest = it;
    }
    return itBest;
}

// Needs no state beyond the iterator, which must belong to the same map. With a:2, b:1 and c:2 the
// walk gives b, a, c and then end.
RoadBorderObjectMap::const_iterator RoadBorderObjContainer::NextByPriority(const RoadBorderObjectMap& _roMap, RoadBorderObjectMap::const_iterator _itCurrent)
{
    if (!VZ_CHECK(_itCurrent != _roMap.end(), "Border object error: Unvalid Iterator."))
        return _roMap.end();
    const unsigned uiPriority = static_cast<unsigned>(_itCurrent->second->m_iPriority);
    // Finishes the current priority first; names before the current one were already given, so the
    // search only looks onward.
    for (auto it = std::next(_itCurrent); it != _roMap.end(); ++it)
        if (static_cast<unsigned>(it->second->m_iPriority) == uiPriority)
            return it;
    // The next higher priority may belong to any name, so this search restarts at the beginning of
    // the map.
    auto itBest = _roMap.end();
    for (auto it = _roMap.begin(); it != _roMap.end(); ++it)
    {
        const unsigned uiOther = static_cast<unsigned>(it->second->m_iPriority);
        if (uiOther > uiPriority && (itBest == _roMap.end() || uiOther < static_cast<unsigned>(itBest->second->m_iPriority)))
            itBest = it;
    }
    return itBest;
}

int RoadBorderObjContainer::FindTemplateIndex(const RoadBorderRankedStage& _roStage, const std::string& _strName)
{
    const auto it = _roStage.m_oRankMap.find(_strName);
    return it == _roStage.m_oRankMap.end() ? -1 : it->second;
}

// The result points into this selection and is overwritten when another kind is selected. The
// containers are indexed by kind, so the array behind m_poContainers needs one entry for each.
const RoadBorderRankedStage* RoadBorderObjSelection::Select(int _iKind)
{
    if (!VZ_CHECK(_iKind >= 0 && _iKind < eRoadBorderKind_Count, Basic_fnFormat("Border objects error: unknown border kind %d", _iKind)) ||
        m_poContainers == nullptr)
        return nullptr;
    // Repeating a kind makes no new draw, so callers see the same objects and ranks. The initial
    // s_iNoKind equals the number of kinds and can never match a valid one.
    if (_iKind == m_iKind)
        return &m_oStage;
    CRandomUnique* poRandom = RoadBorderObjContainer_GetRandom();
    if (!VZ_CHECK(poRandom != nullptr, "unique random error"))
        return nullptr;
    m_fn_vFilter(m_poContainers[_iKind], *poRandom);
    // Has to be set before m_fn_vRank, which reads it to know how many affinities count.
    m_oStage.m_uiNumRang = RoadBorder_fnGetNumRanks(_iKind);
    m_fn_vRank(*poRandom);
    m_iKind = _iKind;
    return &m_oStage;
}

// Fills the two filter maps from the container. The order of the tests matters for the sequence of
// draws: an object without templates uses up none, while one with zero skins per street has
// already used one.
void RoadBorderObjSelection::m_fn_vFilter(const RoadBorderObjContainer& _roContainer, CRandomUnique& _roRandom)
{
    m_oFilterObjects.clear();
    m_oFilterModels.clear();
    const RoadBorderModelMap& roModels = _roContainer.GetModels();
    for (const auto& [strName, spObject] : _roContainer.GetObjects())
    {
        const auto oRange = roModels.equal_range(strName);
        const auto uiCount = static_cast<unsigned>(std::distance(oRange.first, oRange.second));
        if (uiCount == 0)
            continue;
        if (_roRandom.m_fn_fGetFloat() > spObject->m_fFrequencyStreet)
            continue;
        if (spObject->m_iSkinsPerStreet == 0)
            continue;
        m_oFilterObjects.emplace(strName, spObject);
        // The side is written to the container's own object, not to its templates, which were
        // copied earlier in LinkModels.
        if (spObject->HasConstraint(RoadBorderObject::eConstraint_OneSide))
            spObject->m_iChosenSide = (_roRandom.m_fn_uiNext() & 1) != 0 ? 1 : 2;

        // "max" is stored as -1 and becomes the largest unsigned value here, so all skins are
        // marked at once and the loop is skipped. Otherwise indices are drawn until enough
        // different ones are marked, for example 2 of 5; this ends because fewer are wanted than
        // exist.
        const auto uiWanted = static_cast<unsigned>(spObject->m_iSkinsPerStreet);
        std::vector<bool> vecMarked(uiCount, uiWanted >= uiCount);
        for (unsigned uiMarked = 0; uiMarked < uiWanted && uiWanted < uiCount;)
        {
            const unsigned uiIndex = _roRandom.m_fn_uiNext() % uiCount;
            if (!vecMarked[uiIndex])
            {
                vecMarked[uiIndex] = true;
                ++uiMarked;
            }
        }
        unsigned uiIndex = 0;
        for (auto it = oRange.first; it != oRange.second; ++it, ++uiIndex)
            if (vecMarked[uiIndex])
                m_oFilterModels.emplace(strName, it->second);
    }

    // One object per group: the others of the group are drawn out one by one.
    std::vector<std::string> vecGroups;
    for (const auto& [strName, spObject] : m_oFilterObjects)
        if (!spObject->m_strGroup.empty())
            vecGroups.push_back(spObject->m_strGroup);
    // A group with three members is listed three times, but the first pass leaves one member and
    // the others stop at once.
    for (const std::string& strGroup : vecGroups)
    {
        for (;;)
        {
            // Collected anew each round, since the erased object's iterator is no longer valid.
            std::vector<RoadBorderObjectMap::iterator> vecMembers;
            for (auto it = m_oFilterObjects.begin(); it != m_oFilterObjects.end(); ++it)
                if (it->second->m_strGroup == strGroup)
                    vecMembers.push_back(it);
            if (vecMembers.size() <= 1)
                break;
            const auto itOut = vecMembers[_roRandom.m_fn_uiNext() % vecMembers.size()];
            // The templates go first: the key used here lives in the map node that the next line
            // destroys.
            m_oFilterModels.erase(itOut->first);
            m_oFilterObjects.erase(itOut);
        }
    }
}

void RoadBorderObjSelection::m_fn_vRank(CRandomUnique& _roRandom)
{
    m_oStage.m_oTemplateMap.clear();
    m_oStage.m_oModelMap.clear();
    m_oStage.m_oRankMap.clear();
    // Limits the loops below to the size of the affinity array.
    const unsigned uiNumRanks = std::min<unsigned>(m_oStage.m_uiNumRang, RoadBorderObject::s_iNumRanks);
    for (const auto& [strName, spObject] : m_oFilterObjects)
    {
        const auto oRange = m_oFilterModels.equal_range(strName);
        if (oRange.first == oRange.second)
            continue;
        float fSum = 0.0f;
        for (unsigned uiRank = 0; uiRank < uiNumRanks; ++uiRank)
            fSum += spObject->m_afRankAffinity[uiRank];
        if (fSum > 0.0001f)
        {
            // Weighted draw over the ranks this kind has. With affinities 1, 3 and 0 and a draw of
            // 0.5 the target is 2: the running sum is 1 at rank 0 and 4 at rank 1, so rank 1 is
            // chosen.
            const float fTarget = _roRandom.m_fn_fGetFloat() * fSum;
            float fCumul = 0.0f;
            int iRank = -1;
            for (unsigned uiRank = 0; uiRank < uiNumRanks && iRank < 0; ++uiRank)
            {
                fCumul += spObject->m_afRankAffinity[uiRank];
                if (fCumul >= fTarget)
                    iRank = static_cast<int>(uiRank);
            }
            // Only negative weights can leave the draw beyond the sum: the object stays without
            // a rank.
            if (VZ_CHECK(iRank >= 0, Basic_fnFormat("Border objects error: Unvalid rang affinity defined for object %s", strName.c_str())))
                m_oStage.m_oRankMap[strName] = iRank;
        }
        else
        {
            // No weight in the ranks of this kind. An object with weight in a higher rank belongs
            // to larger places and is left out; one with no weight at all stays in the stage
            // without a rank, and FindTemplateIndex gives -1 for it.
            bool bOtherRanks = false;
            for (unsigned uiRank = uiNumRanks; uiRank < RoadBorderObject::s_iNumRanks; ++uiRank)
                bOtherRanks = bOtherRanks || spObject->m_afRankAffinity[uiRank] > 0.0001f;
            if (bOtherRanks)
                continue;
        }
        m_oStage.m_oTemplateMap.emplace(strName, spObject);
        for (auto it = oRange.first; it != oRange.second; ++it)
            m_oStage.m_oModelMap.emplace(strName, it->second);
    }
}

void RoadBorderObjContainer_InitRandom()
{
    // This generator is separate from the one RoadBorderObject_InitRandom sets up, so both have to
    // be initialised and released.
    RoadBorder_fnInitRandom(s_poRandom);
}

void RoadBorderObjContainer_ReleaseRandom()
{
    s_poRandom.reset();
}

CRandomUnique* RoadBorderObjContainer_GetRandom()
{
    return s_poRandom.get();
}
