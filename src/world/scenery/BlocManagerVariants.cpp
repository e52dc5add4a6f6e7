// Town variants of the road blocs: clones made once per combination of town sides or bank
// quarters, retextured with town asphalt and markings; the removal of transition pieces, the
// copy of country banks and the split of banks into quarters.
#include "world/scenery/BlocManager.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "scene/GFScene.h"
#include "scene/TexturingProperty.h"
#include "scene/TriShape.h"
#include "stage/StageBuilder.h"

#include <algorithm>

namespace {

// Makes town versions of road blocs on demand and keeps them under the library root. FindRoadBloc
// and FindQuarterBloc first look for a variant by its composed name; if there is none they clone
// the country bloc, attach the clone under that name so the next request finds it, and let
// SetupRoadTextures swap its textures. Quarter variants start from an intermediate clone whose
// banks StageBuilder_SplitRiverBanks has cut up. SetupTransitions and SetupRiverBanks work
// separately on blocs handed to them, and material and geometry names decide throughout what a
// piece is.
constexpr const char* g_aszRoadPrefixes[] = {"N_", "D_", "L_", "S1_", "S2_"};

// The search is limited to position 0, so the text is not scanned any further. An empty start
// matches everything.
bool fnStartsWith(const std::string& _strText, const std::string& _strStart) { return _strText.rfind(_strStart, 0) == 0; }

// The length is tested first; with a shorter text the subtraction would wrap round and compare
// would throw.
bool fnEndsWith(const std::string& _strText, const std::string& _strEnd)
{
    return _strText.size() >= _strEnd.size() && _strText.compare(_strText.size() - _strEnd.size(), _strEnd.size(), _strEnd) == 0;
}

// The road-type prefix a material name begins with; empty when none.
std::string fnRoadPrefix(const std::string& _strMaterial)
{
    // No prefix is the beginning of another, so the order of the table does not matter.
    for (const char* szPrefix : g_aszRoadPrefixes)
        if (fnStartsWith(_strMaterial, szPrefix))
            return szPrefix;
    return {};
}

// The part of a material name after its road-type prefix.
std::string fnAfterPrefix(const std::string& _strMaterial) { return _strMaterial.substr(fnRoadPrefix(_strMaterial).size()); }

// A bank is known by a geometry name ending in "berge_" or by a material such as "N_berge_ga".
// Once split, a piece is called "berge_XY" or the like and no longer matches by name, so from then
// on its material alone identifies it.
bool fnIsRiverBank(Scene_CGeometry& _roGeometry)
{
    const std::string& rstrMaterial = _roGeometry.GetMaterialName();
    return fnEndsWith(_roGeometry.GetName(), "berge_") ||
           (!fnRoadPrefix(rstrMaterial).empty() && fnStartsWith(fnAfterPrefix(rstrMaterial), "berge"));
}

// The bank sides and quarters, town (or country) by the caller's flags.
struct SSides
{
    // Whole sides, matched by the ending of the bank's material. FindRoadBloc sets these and
    // leaves the quarters clear, FindQuarterBloc does the opposite. The member order matters,
    // since SetupRoadTextures fills the structure by position.
    bool m_bLeft;
    bool m_bRight;
    // Quarters, matched by geometry name: L is negative x and R positive x, 0 is the first half
    // along the road and 1 the second, as StageBuilder_SplitRiverBanks cuts them.
    bool m_bL0;
    bool m_bR0;
    bool m_bL1;
    bool m_bR1;
};

// Whether a bank lies on a side whose flag is set: by its material for the left and right
// sides, by its quarter name for the quarters; every bank when the four quarter flags are set.
bool fnOnFlaggedSide(Scene_CGeometry& _roBank, const SSides& _roFlags)
{
    const std::string& rstrMaterial = _roBank.GetMaterialName();
    // "_ga" marks a left bank and "_dr" a right one.
    const bool bLeftBank = fnEndsWith(rstrMaterial, "_ga");
    const bool bRightBank = fnEndsWith(rstrMaterial, "_dr");
    // The ending matters only when a whole side is asked for. The report does not stop the test,
    // and the bank can still match by its quarter name.
    if ((_roFlags.m_bLeft || _roFlags.m_bRight) && !bLeftBank && !bRightBank)
        VZ_REPORT("0", "wrong material name");
    const std::string& rstrName = _roBank.GetName();
    // Capitals stand for the positive half: "berge_Xy" is positive x in the first half, hence R0.
    // The last condition also catches banks that were never split and so have no quarter name.
    return (_roFlags.m_bLeft && bLeftBank) || (_roFlags.m_bRight && bRightBank) || (_roFlags.m_bL0 && rstrName == "berge_xy") ||
           (_roFlags.m_bR0 && rstrName == "berge_Xy") || (_roFlags.m_bL1 && rstrName == "berge_xY") ||
           (_roFlags.m_bR1 && rstrName == "berge_XY") || (_roFlags.m_bL0 && _roFlags.m_bR0 && _roFlags.m_bL1 && _roFlags.m_bR1);
}

// A map of another texture keeping the old map's UV set, clamping and filtering (and its
// coordinate transform when asked).
Scene_CTextureMap fnRetextured(const Scene_CTextureMap& _roOld, const std::string& _strTexture, bool _bKeepTransform)
{
    Scene_CTextureMap oMap;
    oMap.m_spTexture = StageBuilder_LoadTexture(_strTexture).get();
    oMap.m_uiUVSet = _roOld.m_uiUVSet;
    oMap.m_eClamp = _roOld.m_eClamp;
    oMap.m_eFilter = _roOld.m_eFilter;
    // The base map asks for its transform to be kept. For the shader maps it is left out, and they
    // get the defaults of a new map.
    if (_bKeepTransform)
    {
        oMap.m_bHasTransform = _roOld.m_bHasTransform;
        oMap.m_fOffsetU = _roOld.m_fOffsetU;
        oMap.m_fOffsetV = _roOld.m_fOffsetV;
        oMap.m_fScaleU = _roOld.m_fScaleU;
        oMap.m_fScaleV = _roOld.m_fScaleV;
        oMap.m_fRotation = _roOld.m_fRotation;
    }
    return oMap;
}

// A shader map that holds a texture (a slot the list only grew through does not).
const Scene_CTextureMap* fnShaderMap(const Scene_CTexturingProperty& _roTexturing, int _iIndex)
{
    // Callers can thus test one pointer: a slot that is missing and a slot without a texture both
    // give null.
    const Scene_CTextureMap* poMap = _roTexturing.GetShaderMap(_iIndex);
    return poMap != nullptr && poMap->m_spTexture ? poMap : nullptr;
}

// The town marking of a country marking name ("marquage05" -> "marquage06"); empty for none.
std::string fnTownMarking(const std::string& _strMarking)
{
    // Several country markings share a town one. The town names "marquage06", "marquage10" and
    // "marquage20" are not in the left column, so a marking already changed is left alone the next
    // time.
    static const std::pair<const char*, const char*> s_aoMarkings[] = {
        {"marquage01", "marquage10"}, {"marquage02", "marquage10"}, {"marquage08", "marquage10"}, {"marquage04", "marquage20"},
        {"marquage05", "marquage06"}, {"marquage07", "marquage06"}, {"marquage19", "marquage06"}};
    for (const auto& [szCountry, szTown] : s_aoMarkings)
        if (fnStartsWith(_strMarking, szCountry))
            return szTown;
    return {};
}

std::string fnFileName(const std::string& _strPath)
{
    // Accepts either separator, as texture paths may be written with both.
    const std::size_t uiSlash = _strPath.find_last_of("/\\");
    return uiSlash == std::string::npos ? _strPath : _strPath.substr(uiSlash + 1);
}

// The retexturing of one road geometry (the texturing property is copied first: clones share
// their properties with the bloc they were made from).
void fnRetextureGeometry(Scene_CGeometry& _roGeometry, const SSides& _roSides)
{
    const std::string& rstrMaterial = _roGeometry.GetMaterialName();
    // Geometry whose material has no road prefix is not part of the road surface and keeps its
    // textures.
    const std::string strPrefix = fnRoadPrefix(rstrMaterial);
    if (strPrefix.empty())
        return;
    auto* poTexturing = dynamic_cast<Scene_CTexturingProperty*>(_roGeometry.GetProperty(Scene_CProperty::eTexturing));
    // Everything on the road that is not a bank becomes town asphalt; a bank does so only on a
    // flagged side.
    const bool bAsphalt = !fnIsRiverBank(_roGeometry) || fnOnFlaggedSide(_roGeometry, _roSides);
    if (poTexturing == nullptr)
        return;
    // All changes go to the copy. It is attached at the end if something changed, otherwise it is
    // dropped and the geometry goes on sharing the old property.
    Scene_TPointer<Scene_CTexturingProperty> spCopy = static_cast<Scene_CTexturingProperty*>(poTexturing->CreateClone());
    bool bChanged = false;
    if (bAsphalt)
    {
        // "S1_" and "S2_" share one town asphalt.
        const std::string strBase = "Blocs/Roads/" + strPrefix.substr(0, 1) + "2_asphalte_ville";
        if (const Scene_CTextureMap* poBase = spCopy->GetMap(Scene_CTexturingProperty::eBase))
        {
            // The old texture is held here because the next line replaces the map it came from,
            // and the glow test below still has to compare with it.
            const Scene_TPointer<Scene_CTexture> spCountry = poBase->m_spTexture;
            spCopy->SetMap(Scene_CTexturingProperty::eBase, fnRetextured(*poBase, strBase + "_d.dds", true));
            // Asphalt glows with its own base texture (it is drawn self-lit): the glow follows it.
            const Scene_CTextureMap* poGlow = spCopy->GetMap(Scene_CTexturingProperty::eGlow);
            // A glow map with a texture of its own is left as it is; only one that repeated the
            // country base is moved to the town base.
            if (poGlow != nullptr && spCountry && poGlow->m_spTexture == spCountry)
            {
                Scene_CTextureMap oGlow = *poGlow;
                oGlow.m_spTexture = spCopy->GetMap(Scene_CTexturingProperty::eBase)->m_spTexture;
                spCopy->SetMap(Scene_CTexturingProperty::eGlow, oGlow);
            }
            bChanged = true;
        }
        // Shader map 0 takes the "_n" texture and map 1 the "_s" texture. Slots the country bloc
        // did not fill stay empty.
        if (const Scene_CTextureMap* poNormal = fnShaderMap(*spCopy, 0))
        {
            spCopy->SetShaderMap(0, fnRetextured(*poNormal, strBase + "_n.dds", false));
            bChanged = true;
        }
        if (const Scene_CTextureMap* poSpecular = fnShaderMap(*spCopy, 1))
        {
            spCopy->SetShaderMap(1, fnRetextured(*poSpecular, strBase + "_s.dds", false));
            bChanged = true;
        }
    }
    // Markings are changed apart from the asphalt above, and only on materials whose name goes on
    // with "asphalte", so a bank keeps its own.
    if (fnStartsWith(rstrMaterial.substr(strPrefix.size()), "asphalte"))
        if (const Scene_CTextureMap* poMarking = fnShaderMap(*spCopy, 3))
            if (const auto* poSource = dynamic_cast<const Scene_CSourceTexture*>(poMarking->m_spTexture.get()))
            {
                const std::string strFile = fnFileName(poSource->GetFile());
                if (fnStartsWith(strFile, "N_") && strFile.size() > 8)
                {
                    // Cuts the 2 characters of "N_" in front and the 6 of "_d.dds" at the end.
                    // "N_marquage05_d.dds" has 18 characters, leaving the 10 of "marquage05",
                    // which leads to "Blocs/Roads/N_marquage06_d.dds". The length test above keeps
                    // the count from wrapping round.
                    const std::string strTown = fnTownMarking(strFile.substr(2, strFile.size() - 8));
                    if (!strTown.empty())
                    {
                        spCopy->SetShaderMap(3, fnRetextured(*poMarking, "Blocs/Roads/N_" + strTown + "_d.dds", false));
                        bChanged = true;
                    }
                }
            }
    if (bChanged)
        _roGeometry.AttachProperty(spCopy.get());
}

// A clone named _strName, attached to the root and listed among the created blocs.
Scene_TPointer<Scene_CNode> fnMakeVariant(Scene_CNode* _poRoot, const Scene_CNode& _roSource, const std::string& _strName)
{
    // The source is left unchanged. Null is returned, with nothing attached or listed, when the
    // clone fails or is not a node.
    Scene_TPointer<Scene_CObject> spCopy = _roSource.Clone(Scene_CObject::eCloneExact);
    Scene_TPointer<Scene_CNode> spVariant = spCopy ? spCopy->AsNode() : nullptr;
    if (!spVariant)
        return nullptr;
    // The name is what makes the variant reusable: fnFindNode finds it by this name under the root
    // on the next request.
    spVariant->SetName(_strName);
    _poRoot->AttachChild(spVariant.get());
    CBlocManager::GetCreatedBlocs().push_back(spVariant);
    return spVariant;
}

Scene_TPointer<Scene_CNode> fnFindNode(Scene_CNode* _poRoot, const std::string& _strName)
{
    // An object that has the name but is not a node counts as not found.
    Scene_CObject* poFound = _poRoot->GetObjectByName(_strName);
    return poFound != nullptr ? poFound->AsNode() : nullptr;
}

Scene_TPointer<Scene_CNode> fnFindCountryBloc(Scene_CNode* _poRoot, const std::string& _strName)
{
    // Used where the bloc is expected to be in the library, so a miss is reported; fnFindNode
    // stays silent because a missing variant is normal.
    Scene_TPointer<Scene_CNode> pkRoadBloc = fnFindNode(_poRoot, _strName);
    if (!pkRoadBloc)
        VZ_REPORT("pkRoadBloc", Basic_fnFormat("bloc %s not found", _strName.c_str()));
    return pkRoadBloc;
}

} // namespace

Scene_TPointer<Scene_CNode> CBlocManager::FindRoadBloc(Scene_CNode* _poRoot, const std::string& _strName, bool _bLeftTown,
                                                       bool _bRightTown)
{
    if (_poRoot == nullptr)
        return nullptr;
    // With no town on either side the country bloc itself is returned, not a copy, so a change
    // made to it shows wherever it is used.
    if (!_bLeftTown && !_bRightTown)
        return fnFindCountryBloc(_poRoot, _strName);
    // A bloc "x" becomes "x_city" with town on both sides, "x_leftcity" or "x_rightcity" with town
    // on one.
    const std::string strName = _strName + (_bLeftTown && _bRightTown ? "_city" : _bLeftTown ? "_leftcity" : "_rightcity");
    if (Scene_TPointer<Scene_CNode> spFound = fnFindNode(_poRoot, strName))
        return spFound;
    Scene_TPointer<Scene_CNode> spCountry = fnFindCountryBloc(_poRoot, _strName);
    if (!spCountry)
        return nullptr;
    Scene_TPointer<Scene_CNode> spVariant = fnMakeVariant(_poRoot, *spCountry, strName);
    // Textures are set up only on the call that creates the variant; later calls return it from
    // the lookup above.
    if (spVariant)
        SetupRoadTextures(spVariant.get(), _bLeftTown, _bRightTown, false, false, false, false);
    return spVariant;
}

Scene_TPointer<Scene_CNode> CBlocManager::FindQuarterBloc(Scene_CNode* _poRoot, const std::string& _strName, bool _bL0, bool _bR0,
                                                          bool _bL1, bool _bR1, int _iDirection)
{
    if (_poRoot == nullptr)
        return nullptr;
    // Four equal flags need no split: all set gives the "_city" variant and all clear the country
    // bloc, both through FindRoadBloc.
    if (_bL0 == _bR0 && _bL0 == _bL1 && _bL0 == _bR1)
        return FindRoadBloc(_poRoot, _strName, _bL0, _bL0);
    // The suffixes are added in a fixed order, L0, L1, R0, R1, so one combination has one name. L0
    // and R1 on a bloc "x" give "x_L0_R1".
    std::string strName = _strName;
    if (_bL0)
        strName += "_L0";
    if (_bL1)
        strName += "_L1";
    if (_bR0)
        strName += "_R0";
    if (_bR1)
        strName += "_R1";
    if (Scene_TPointer<Scene_CNode> spFound = fnFindNode(_poRoot, strName))
        return spFound;
    // The split bloc is made once and serves all mixed combinations of this bloc. The direction
    // counts only on that first call; later calls reuse the cut as it was made then.
    Scene_TPointer<Scene_CNode> spBase = fnFindNode(_poRoot, _strName + "_quarter");
    if (!spBase)
    {
        Scene_TPointer<Scene_CNode> spCountry = fnFindCountryBloc(_poRoot, _strName);
        if (!spCountry)
            return nullptr;
        spBase = fnMakeVariant(_poRoot, *spCountry, _strName + "_quarter");
        if (!spBase)
            return nullptr;
        StageBuilder_SplitRiverBanks(spBase.get(), _iDirection);
    }
    // The variant is a further clone, so the split base keeps its country textures for the next
    // combination.
    Scene_TPointer<Scene_CNode> spVariant = fnMakeVariant(_poRoot, *spBase, strName);
    if (spVariant)
        SetupRoadTextures(spVariant.get(), false, false, _bL0, _bR0, _bL1, _bR1);
    return spVariant;
}

void CBlocManager::SetupRoadTextures(Scene_CObject* _poNode, bool _bLeftTown, bool _bRightTown, bool _bL0, bool _bR0, bool _bL1,
                                     bool _bR1)
{
    // Works on the children of a node: a null pointer or a lone geometry is passed over without
    // effect.
    Scene_CNode* poNode = _poNode != nullptr ? _poNode->AsNode() : nullptr;
    if (poNode == nullptr)
        return;
    const SSides oSides{_bLeftTown, _bRightTown, _bL0, _bR0, _bL1, _bR1};
    for (int i = 0; i < poNode->GetChildCount(); ++i)
    {
        Scene_CObject* poChild = poNode->GetAt(i);
        if (poChild == nullptr)
            continue;
        // Child nodes are handled by the same call with the same flags, so geometry at any depth
        // is reached.
        if (poChild->AsNode() != nullptr)
            SetupRoadTextures(poChild, _bLeftTown, _bRightTown, _bL0, _bR0, _bL1, _bR1);
        else if (Scene_CGeometry* poGeometry = poChild->AsGeometry(); poGeometry != nullptr && !poGeometry->GetMaterialName().empty())
            fnRetextureGeometry(*poGeometry, oSides);
    }
}

void CBlocManager::SetupTransitions(Scene_CObject* _poNode, bool _bKeepOnly)
{
    // With _bKeepOnly false the transition pieces are removed; with true they are the only
    // geometry kept. Nodes are searched but stay in place, even if nothing is left in them.
    Scene_CNode* poNode = _poNode != nullptr ? _poNode->AsNode() : nullptr;
    if (poNode == nullptr)
        return;
    // The pieces are collected first and detached after the loop, as removing a child during the
    // loop could disturb the indices still to be visited.
    std::vector<Scene_CObject*> vecDetached;
    for (int i = 0; i < poNode->GetChildCount(); ++i)
    {
        Scene_CObject* poChild = poNode->GetAt(i);
        if (poChild == nullptr)
            continue;
        if (poChild->AsNode() != nullptr)
            SetupTransitions(poChild, _bKeepOnly);
        else if (Scene_CGeometry* poGeometry = poChild->AsGeometry())
        {
            // The road prefix is optional here: "N_transition" and "transition" are both
            // recognised.
            const bool bTransition = fnStartsWith(fnAfterPrefix(poGeometry->GetMaterialName()), "transition");
            if (bTransition != _bKeepOnly)
                vecDetached.push_back(poChild);
        }
    }
    for (Scene_CObject* poChild : vecDetached)
        poNode->DetachChild(poChild);
}

void CBlocManager::SetupRiverBanks(Scene_CNode* _poSource, Scene_CNode* _poTarget, bool _bLeftTown, bool _bRightTown, bool _bL0,
                                   bool _bR0, bool _bL1, bool _bR1, Scene_CNode* _poReference)
{
    if (_poSource == nullptr || _poTarget == nullptr)
        return;
    // The reference node supplies the placement of the copies; without one, the source itself
    // does.
    Scene_CNode* poReference = _poReference != nullptr ? _poReference : _poSource;
    for (int i = 0; i < _poSource->GetChildCount(); ++i)
    {
        Scene_CObject* poChild = _poSource->GetAt(i);
        if (poChild == nullptr)
            continue;
        if (Scene_CNode* poChildNode = poChild->AsNode())
        {
            // The child node becomes the reference for its own banks, while the target stays the
            // same, so banks from any depth end up directly under the target.
            SetupRiverBanks(poChildNode, _poTarget, _bLeftTown, _bRightTown, _bL0, _bR0, _bL1, _bR1, poChildNode);
            continue;
        }
        Scene_CGeometry* poGeometry = poChild->AsGeometry();
        if (poGeometry == nullptr || !fnIsRiverBank(*poGeometry))
            continue;
        const std::string& rstrMaterial = poGeometry->GetMaterialName();
        const std::string& rstrName = poGeometry->GetName();
        // Mirrors fnOnFlaggedSide with the flags reversed: a bank is taken when its side or
        // quarter is not town. With the left side country, a material ending in "_ga" qualifies.
        // When all four quarter flags are clear, the last condition takes every bank.
        const bool bCountry = (!_bLeftTown && fnEndsWith(rstrMaterial, "_ga")) || (!_bRightTown && fnEndsWith(rstrMaterial, "_dr")) ||
                              (!_bL0 && rstrName == "berge_xy") || (!_bR0 && rstrName == "berge_Xy") ||
                              (!_bL1 && rstrName == "berge_xY") || (!_bR1 && rstrName == "berge_XY") ||
                              (!_bL0 && !_bR0 && !_bL1 && !_bR1);
        if (!bCountry)
            continue;
        Scene_TPointer<Scene_CObject> spCopy;
        GFScene::Clone(spCopy, poGeometry);
        if (!spCopy)
            continue;
        // The copy leaves its parent node behind, so it takes over that node's rotation and
        // position in place of its own.
        spCopy->SetRotate(poReference->GetRotate());
        spCopy->SetTranslate(poReference->GetTranslate());
        _poTarget->AttachChild(spCopy.get());
    }
}

Scene_TPointer<Scene_CTriShape> StageBuilder_ExtractTriangles(const Scene_CTriShape* _poShape, const std::vector<int>& _vecTriangles)
{
    // Builds a new shape from the chosen triangles and the vertices they use; the given shape and
    // its data are not changed. Null is returned when there is no shape or it has no triangle
    // data.
    Scene_CTriShapeData* poSource = _poShape != nullptr ? _poShape->GetTriData() : nullptr;
    if (poSource == nullptr)
        return nullptr;
    const std::vector<std::array<std::uint16_t, 3>>& rvecTriangles = poSource->GetTriangles();
    const int iNumVertices = poSource->GetVertexCount();
    // Holds -1 for a vertex not used and 0 for one marked as used, until the numbering pass below
    // writes the final indices. Triangle numbers out of range are ignored.
    std::vector<int> vecNewIndex(static_cast<std::size_t>(iNumVertices), -1);
    for (int iTriangle : _vecTriangles)
        if (iTriangle >= 0 && iTriangle < static_cast<int>(rvecTriangles.size()))
            for (std::uint16_t uiVertex : rvecTriangles[static_cast<std::size_t>(iTriangle)])
                if (uiVertex < iNumVertices)
                    vecNewIndex[uiVertex] = 0;
    // The used vertices in their order in the shape.
    std::vector<int> vecUsed;
    // Numbers the marked vertices from 0 upwards. For a single triangle (7, 2, 5) the used list is
    // 2, 5, 7, and the triangle becomes (2, 0, 1).
    for (int i = 0; i < iNumVertices; ++i)
        if (vecNewIndex[static_cast<std::size_t>(i)] == 0)
        {
            vecNewIndex[static_cast<std::size_t>(i)] = static_cast<int>(vecUsed.size());
            vecUsed.push_back(i);
        }
    // Applies the same selection to each vertex array, so they stay in step. An array the shape
    // does not have is returned empty instead of being read out of bounds.
    const auto fnPick = [&vecUsed](const auto& _rvecValues) {
        std::remove_cvref_t<decltype(_rvecValues)> vecPicked;
        if (_rvecValues.empty())
            return vecPicked;
        for (int iVertex : vecUsed)
            vecPicked.push_back(_rvecValues[static_cast<std::size_t>(iVertex)]);
        return vecPicked;
    };
    // Starting from a clone keeps the concrete data type, and the replacing below does not touch
    // the data the original shape still uses.
    Scene_TPointer<Scene_CGeometryData> spCopy = poSource->CreateClone();
    auto* poData = static_cast<Scene_CTriShapeData*>(spCopy.get());
    std::vector<std::vector<Scene_CTexCoord>> vecUVSets;
    for (const std::vector<Scene_CTexCoord>& rvecSet : poSource->m_vecUVSets)
        vecUVSets.push_back(fnPick(rvecSet));
    poData->SetVertices(fnPick(poSource->m_vecPositions), fnPick(poSource->m_vecNormals), fnPick(poSource->m_vecColors),
                        std::move(vecUVSets));
    // Binormals and tangents are not among the arguments of SetVertices, so they are reduced
    // separately; otherwise they would keep the old vertex count.
    poData->m_vecBinormals = fnPick(poSource->m_vecBinormals);
    poData->m_vecTangents = fnPick(poSource->m_vecTangents);
    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    // Triangles keep the order of the list given, and their corners keep their order too, so the
    // facing does not change.
    for (int iTriangle : _vecTriangles)
        if (iTriangle >= 0 && iTriangle < static_cast<int>(rvecTriangles.size()))
        {
            std::array<std::uint16_t, 3> aTriangle = rvecTriangles[static_cast<std::size_t>(iTriangle)];
            for (std::uint16_t& ruiVertex : aTriangle)
                ruiVertex = static_cast<std::uint16_t>(vecNewIndex[ruiVertex]);
            vecTriangles.push_back(aTriangle);
        }
    poData->SetTriangles(std::move(vecTriangles));
    poData->SetActiveVertexCount(-1);
    poData->SetActiveTriangleCount(-1);
    // The clone brings along what the shape has besides its mesh, such as its material and
    // properties; the reduced data then takes the place of the mesh.
    Scene_TPointer<Scene_CObject> spShape = _poShape->Clone(Scene_CObject::eCloneExact);
    auto* poShape = static_cast<Scene_CTriShape*>(spShape.get());
    poShape->SetModelData(poData);
    return poShape;
}

void StageBuilder_SplitRiverBanks(Scene_CNode* _poBloc, int _iDirection)
{
    if (_poBloc == nullptr)
        return;
    // The banks are gathered before any cutting, because the loop below detaches shapes from the
    // tree. The smart pointers keep the shapes alive once they have lost their parent.
    std::vector<Scene_TPointer<Scene_CTriShape>> vecShapes;
    _poBloc->Walk([&vecShapes](Scene_CObject& _roObject) {
        if (_roObject.IsKindOf(Scene_CTriShape::s_oKind) && fnIsRiverBank(*_roObject.AsGeometry()))
            vecShapes.emplace_back(static_cast<Scene_CTriShape*>(&_roObject));
        return true;
    });
    // The order matches the group numbers computed below: 0 is right and second half, 1 left and
    // first, 2 left and second, 3 right and first.
    static const char* const s_aszQuarters[] = {"berge_XY", "berge_xy", "berge_xY", "berge_Xy"};
    std::vector<Scene_TPointer<Scene_CTriShape>> vecPieces;
    for (const Scene_TPointer<Scene_CTriShape>& rspShape : vecShapes)
    {
        Scene_CTriShapeData* poData = rspShape->GetTriData();
        if (poData == nullptr)
            continue;
        std::vector<int> avecGroups[4];
        const std::vector<std::array<std::uint16_t, 3>>& rvecTriangles = poData->GetTriangles();
        for (int iTriangle = 0; iTriangle < static_cast<int>(rvecTriangles.size()); ++iTriangle)
        {
            // The sums stand in for the triangle's centre: dividing by 3 would not change a sign,
            // and only signs are tested. A triangle is given whole to one quarter, so one that
            // crosses the dividing line is not cut.
            float fSumX = 0.0f;
            float fSumY = 0.0f;
            for (std::uint16_t uiVertex : rvecTriangles[static_cast<std::size_t>(iTriangle)])
                if (uiVertex < poData->GetVertexCount())
                {
                    fSumX += poData->m_vecPositions[uiVertex].x;
                    fSumY += poData->m_vecPositions[uiVertex].y;
                }
            // A sum of exactly 0 counts as left, and likewise as the first half in the tests
            // below.
            const bool bRight = fSumX > 0.0f;
            bool bSecond = false;
            // The direction chooses the line between the halves: y = x for 0 and 4, y = 0 for 1
            // and 5, y = -x for 2 and 6. Other values are reported for each triangle and leave
            // everything in the first half.
            switch (_iDirection)
            {
            case 0:
            case 4: bSecond = fSumY - fSumX > 0.0f; break;
            case 1:
            case 5: bSecond = fSumY > 0.0f; break;
            case 2:
            case 6: bSecond = fSumX + fSumY > 0.0f; break;
            default: VZ_REPORT("0", "not coded?"); break;
            }
            // With direction 0 and sums x = 3, y = 9, the triangle is right and, as 9 - 3 is
            // positive, in the second half: group 0, "berge_XY". Sums of -2 and -5 give left and
            // first half: group 1, "berge_xy".
            const int iGroup = bRight && bSecond ? 0 : !bRight && !bSecond ? 1 : bSecond ? 2 : 3;
            avecGroups[iGroup].push_back(iTriangle);
        }
        for (int iGroup = 0; iGroup < 4; ++iGroup)
        {
            if (avecGroups[iGroup].empty())
                continue;
            // A bank lying wholly in one quarter is used as it is and merely renamed, which saves
            // a copy of its mesh.
            Scene_TPointer<Scene_CTriShape> spPiece = static_cast<int>(avecGroups[iGroup].size()) == static_cast<int>(rvecTriangles.size())
                                                          ? rspShape
                                                          : StageBuilder_ExtractTriangles(rspShape.get(), avecGroups[iGroup]);
            if (!spPiece)
                continue;
            spPiece->SetName(s_aszQuarters[iGroup]);
            vecPieces.push_back(spPiece);
        }
        // The original goes in every case. If it serves as its own piece, vecPieces still holds it
        // and it is attached again below.
        if (Scene_CNode* poParent = rspShape->GetParent())
            poParent->DetachChild(rspShape.get());
    }
    // Attaching waits until all banks are cut, and puts the pieces directly under the bloc, where
    // SetupRoadTextures finds them by their quarter names.
    for (const Scene_TPointer<Scene_CTriShape>& rspPiece : vecPieces)
        _poBloc->AttachChild(rspPiece.get());
}
