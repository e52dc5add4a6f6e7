// The rider model's level meshes: pieces welded into one skinned mesh per level.
#include "raceclient/riders/CyclistSkinning.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "raceclient/riders/CyclistManager.h"
#include "scene/ActorManager.h"
#include "scene/Node.h"
#include "scene/SkinInstance.h"
#include "scene/TriShapeData.h"

#include <cmath>

// Builds the merged, skinned meshes of the rider model, one for each level of detail. The tree is
// prepared first, so that its shapes carry the unique names listed here, and the pieces are then
// looked up by those names. The time-trial flag and the detail option choose the recipes and the
// matching level distances. Each recipe goes through its own merge, body first and rigid pieces
// after, and the result is attached to the model and handed to the caller's list. Recipes refer to
// pieces by their position in this table, so its order must not change without them.
const char* const IRC2_aszCyclistPieces[IRC2_eCyclistPiece_Count] = {
    "Pedalier/Editable Poly",       "Pedale_G/Editable Poly",       "Pedale_D/Editable Poly",     "LODGroup01/cycliste_LOD1",
    "LODGroup01/cycliste_LOD2",     "LODGroup01/cycliste_LOD3",     "LODGroup01/cycliste_LOD4",   "LODGroup01/cycliste_LOD5",
    "cadre_LOD_1/Editable Poly",    "cadre_LOD_2/Editable Mesh",    "cadre_LOD_3/Editable Mesh",  "Dummy_Velo/cadreCLM_LOD1",
    "Dummy_Velo/cadreCLM_LOD2",     "Casque_LOD1/Editable Poly",    "Casque_LOD2/Editable Mesh",  "casqueCLM_LOD1/Editable Poly",
    "casqueCLM_LOD2/Editable Mesh", "BidonDummy01/Bidon_LOD1",      "Bidon_LOD2/Editable Mesh",
};

namespace
{

// Marks an empty place in a recipe; the merge loop skips it.
constexpr int s_iNone = -1;
constexpr int s_iNumRecipePieces = 6;
// The rider-detail option among the game's options.
constexpr int s_iOptionRiderDetail = 5;

// A level mesh: the body, then up to six rigid pieces.
struct SRecipe
{
    // An index into the name table, as are the pieces: body 3 is "LODGroup01/cycliste_LOD1" and
    // piece 11 is "Dummy_Velo/cadreCLM_LOD1".
    int m_iBody;
    int m_aiPieces[s_iNumRecipePieces];
};
constexpr SRecipe s_oTimeTrialHigh = {3, {11, 15, 0, 1, 2, s_iNone}};
constexpr SRecipe s_oTimeTrialLow = {4, {12, 16, 0, s_iNone, s_iNone, s_iNone}};
// The A and B recipes differ only in the body, 3 or 4; their rigid pieces are the same.
constexpr SRecipe s_oRoadHighA = {3, {8, 13, 0, 1, 2, 17}};
constexpr SRecipe s_oRoadHighB = {4, {8, 13, 0, 1, 2, 17}};
constexpr SRecipe s_oRoad3 = {5, {9, 14, s_iNone, s_iNone, s_iNone, 18}};
constexpr SRecipe s_oRoad4 = {6, {10, 14, s_iNone, s_iNone, s_iNone, 18}};
constexpr SRecipe s_oRoad5 = {7, {s_iNone, s_iNone, s_iNone, s_iNone, s_iNone, s_iNone}};

// Brings a texture coordinate into the range from 0 up to but not including 1. fmod keeps the
// sign, so -0.25 needs the added 1 to become 0.75; 1.25 becomes 0.25, and exactly 1 becomes 0.
float fnWrap(float _f)
{
    float f = std::fmod(_f, 1.0f);
    if (f < 0.0f)
        f += 1.0f;
    // A value a hair below 0 comes back as 1 in single precision.
    return f >= 1.0f ? 0.0f : f;
}

} // namespace

// --- Merge ---

int IRC2_CSkinMerge::m_fn_iGetNumWeights(int _iBone) const
{
    return _iBone >= 0 && _iBone < m_fn_iGetNumBones() ? static_cast<int>(m_vecBones[static_cast<std::size_t>(_iBone)].m_vecWeights.size()) : 0;
}

// Called before anything is appended, so a refused geometry leaves the merge untouched. Triangles
// are counted as three indices each, and a total equal to a limit is already refused.
bool IRC2_CSkinMerge::m_fn_bFits(const Scene_CTriShapeData& _roData) const
{
    const int m_iVertexIndex = m_fn_iGetNumVertices();
    const int iNumVertices = _roData.GetVertexCount();
    const int m_iTriIndex = m_fn_iGetNumIndices();
    const int iNumTris = _roData.GetTriangleCount() * 3;
    return VZ_CHECK(m_iVertexIndex + iNumVertices < MAX_VERTICES, "out of bound") && VZ_CHECK(m_iTriIndex + iNumTris < MAX_TRIS, "out of bound");
}

// Finds the bone of a node, or adds one. A node already present keeps its first transform and the
// one passed in is ignored, which is why the body has to be merged before the pieces: a carrier
// added first would hold an identity transform in place of the body's own. Returns -1 when the
// table is full.
int IRC2_CSkinMerge::m_fn_iBone(Scene_CObject* _poNode, const Scene_CTransform& _roSkinToBone)
{
    for (std::size_t b = 0; b < m_vecBoneNodes.size(); ++b)
        if (m_vecBoneNodes[b] == _poNode)
            return static_cast<int>(b);
    if (!VZ_CHECK(m_fn_iGetNumBones() < MAX_BONES, "too many bones"))
        return -1;
    // Nodes and bones are pushed together, so the same index serves both vectors.
    m_vecBoneNodes.push_back(_poNode);
    Scene_CSkinData::SBone oBone;
    oBone.m_oSkinToBone = _roSkinToBone;
    m_vecBones.push_back(oBone);
    return m_fn_iGetNumBones() - 1;
}

// The bone index must be valid; both callers turn away -1 first. Once a bone is full, further
// weights for it are dropped.
void IRC2_CSkinMerge::m_fn_vAddWeight(int _iBone, int _iVertex, float _fWeight, const char* _szLimit, bool* _pbReported)
{
    std::vector<Scene_CSkinData::SVertexWeight>& rvecWeights = m_vecBones[static_cast<std::size_t>(_iBone)].m_vecWeights;
    if (static_cast<int>(rvecWeights.size()) >= MAX_VERTICES_PER_BONES)
    {
        // Reported once per geometry.
        if (!*_pbReported)
            VZ_REPORT(_szLimit, "too many data for bone");
        *_pbReported = true;
        return;
    }
    rvecWeights.push_back({static_cast<std::uint16_t>(_iVertex), _fWeight});
}

void IRC2_CSkinMerge::m_fn_vAppendData(const Scene_CTriShapeData& _roData, const Scene_CTransform& _roPlace)
{
    // Taken before the vertices are pushed, since it is the offset for this geometry's triangle
    // indices.
    const int iBase = m_fn_iGetNumVertices();
    const int iCount = _roData.GetVertexCount();
    // An attribute counts only if it has one entry per vertex. Otherwise defaults are pushed
    // below, which keeps all the vertex arrays the same length.
    const bool bNormals = static_cast<int>(_roData.m_vecNormals.size()) == iCount;
    const bool bFrames = static_cast<int>(_roData.m_vecBinormals.size()) == iCount && static_cast<int>(_roData.m_vecTangents.size()) == iCount;
    const bool bUVs = !_roData.m_vecUVSets.empty() && static_cast<int>(_roData.m_vecUVSets[0].size()) == iCount;
    // One geometry without binormals and tangents switches them off for the whole merged mesh.
    m_bHasBinormals = m_bHasBinormals && bFrames;
    const Scene_CMatrix3& roRotate = _roPlace.m_oRotate;
    for (int i = 0; i < iCount; ++i)
    {
        const auto u = static_cast<std::size_t>(i);
        m_vecPositions.push_back(_roPlace * _roData.m_vecPositions[u]);
        // Normals take the rotation only, not the translation, and are brought back to unit
        // length.
        m_vecNormals.push_back(bNormals ? (roRotate * _roData.m_vecNormals[u]).UnitVector() : Scene_CPoint3(0.0f, 0.0f, 1.0f));
        m_vecBinormals.push_back(bFrames ? roRotate * _roData.m_vecBinormals[u] : Scene_CPoint3());
        m_vecTangents.push_back(bFrames ? roRotate * _roData.m_vecTangents[u] : Scene_CPoint3());
        m_vecUVs.push_back(bUVs ? _roData.m_vecUVSets[0][u] : Scene_CTexCoord());
    }
    // With 100 vertices already merged, triangle (0, 1, 2) becomes (100, 101, 102).
    for (const std::array<std::uint16_t, 3>& roTriangle : _roData.GetTriangles())
        m_vecTriangles.push_back({static_cast<std::uint16_t>(roTriangle[0] + iBase), static_cast<std::uint16_t>(roTriangle[1] + iBase),
                                  static_cast<std::uint16_t>(roTriangle[2] + iBase)});
}

// Adds a skinned mesh with its own bones and weights. The vertices are copied without a transform
// because they are already in skin space, which the bones' transforms start from.
bool IRC2_CSkinMerge::m_fn_bAppendBody(Scene_CGeometry& _roBody)
{
    const auto* poData = dynamic_cast<const Scene_CTriShapeData*>(_roBody.GetModelData());
    Scene_CSkinInstance* poSkin = _roBody.GetSkinInstance();
    if (!VZ_CHECK(poData != nullptr && poSkin != nullptr && poSkin->IsValid(poData->GetVertexCount()),
                  Basic_fnFormat("the body '%s' is not a skinned triangle mesh", _roBody.GetName().c_str())))
        return false;
    if (!m_fn_bFits(*poData))
        return false;
    const int iBase = m_fn_iGetNumVertices();
    m_fn_vAppendData(*poData, Scene_CTransform());
    // The first body sets the root parent and its transform for the whole merge; later bodies only
    // add vertices and weights.
    if (!m_bHasBody)
    {
        m_bHasBody = true;
        m_poRootParent = poSkin->GetRootParent();
        m_oRootParentToSkin = poSkin->GetSkinData()->GetRootParentToSkin();
    }
    const std::vector<Scene_CSkinData::SBone>& rvecBones = poSkin->GetSkinData()->GetBones();
    bool bReported = false;
    for (std::size_t b = 0; b < rvecBones.size(); ++b)
    {
        // The merged index can differ from b when the bone table already holds other nodes.
        const int iBone = m_fn_iBone(poSkin->GetBones()[b], rvecBones[b].m_oSkinToBone);
        if (iBone < 0)
            continue;
        // Vertex numbers in the weights are local to the body, so they shift by iBase as the
        // triangles do.
        for (const Scene_CSkinData::SVertexWeight& roWeight : rvecBones[b].m_vecWeights)
            m_fn_vAddWeight(iBone, iBase + roWeight.m_usVertex, roWeight.m_fWeight, "m_aiNumData[iIndex]<MAX_VERTICES_PER_BONES", &bReported);
    }
    return true;
}

// Turns a rigid piece into skinned vertices that follow a single bone, its carrier, with weight 1.
// It changes nothing and returns false if the piece does not fit or a new carrier finds the bone
// table full.
bool IRC2_CSkinMerge::m_fn_bAppendPiece(Scene_CGeometry& _roPiece, Scene_CObject* _poCarrier)
{
    const auto* poData = dynamic_cast<const Scene_CTriShapeData*>(_roPiece.GetModelData());
    if (!VZ_CHECK(poData != nullptr && _poCarrier != nullptr, Basic_fnFormat("the piece '%s' has no triangles or no carrier", _roPiece.GetName().c_str())))
        return false;
    if (!m_fn_bFits(*poData))
        return false;
    // A carrier already among the bones keeps its transform: the piece's vertices, in the
    // carrier's space, are brought into that bone's bind space.
    Scene_CTransform oPlace = _roPiece.GetLocalTransform();
    int iBone = -1;
    for (std::size_t b = 0; b < m_vecBoneNodes.size(); ++b)
        if (m_vecBoneNodes[b] == _poCarrier)
            iBone = static_cast<int>(b);
    // The inverse cancels the bone's own transform when the mesh is skinned. If that transform
    // shifts by -1 and the piece sits at 0.2, the vertex is stored at 1.2 and comes out at 0.2
    // again.
    if (iBone >= 0)
        oPlace = m_vecBones[static_cast<std::size_t>(iBone)].m_oSkinToBone.Inverse() * oPlace;
    else
        iBone = m_fn_iBone(_poCarrier, Scene_CTransform());
    if (iBone < 0)
        return false;
    const int iBase = m_fn_iGetNumVertices();
    m_fn_vAppendData(*poData, oPlace);
    bool bReported = false;
    for (int j = 0; j < poData->GetVertexCount(); ++j)
        m_fn_vAddWeight(iBone, iBase + j, 1.0f, "m_aiNumData[iBoneIndex]<MAX_VERTICES_PER_BONES", &bReported);
    return true;
}

// Copies the merged arrays into new scene objects and leaves the merge as it was. Returns null
// when no vertices were added; without bones the shape has no skin instance. The caller must take
// hold of the returned object.
Scene_CTriShape* IRC2_CSkinMerge::m_fn_poBuild() const
{
    if (m_vecPositions.empty())
        return nullptr;
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices(m_vecPositions, m_vecNormals, {}, {m_vecUVs});
    // Set only if every merged geometry had binormals and tangents; otherwise the arrays hold zero
    // fillers.
    if (m_bHasBinormals)
    {
        poData->m_vecBinormals = m_vecBinormals;
        poData->m_vecTangents = m_vecTangents;
    }
    poData->SetTriangles(m_vecTriangles);
    auto* poShape = new Scene_CTriShape(poData);
    if (!m_vecBones.empty())
    {
        auto* poSkin = new Scene_CSkinData(m_oRootParentToSkin, m_vecBones);
        VZ_ASSERT(poSkin->IsValid(poData->GetVertexCount()), "a weight beyond the merged vertices");
        poShape->SetSkinInstance(new Scene_CSkinInstance(poSkin, m_poRootParent, m_vecBoneNodes));
    }
    return poShape;
}

// --- The model ---

void IRC2_fn_vPrepareCyclistTree(Scene_CObject* _poRoot)
{
    if (_poRoot == nullptr)
        return;
    _poRoot->Walk([](Scene_CObject& _roObject) {
        auto* poShape = dynamic_cast<Scene_CTriShape*>(&_roObject);
        if (poShape == nullptr)
            return true;
        if (poShape->GetParent() != nullptr)
        {
            // Shape names such as "Editable Poly" repeat within the model, so the parent's name is
            // put in front: under "Casque_LOD1" it becomes "Casque_LOD1/Editable Poly". A second
            // pass over the same tree would add the prefix again, and the lookup by name would
            // then fail.
            const std::string strOld = poShape->GetName();
            poShape->SetName(poShape->GetParent()->GetName() + "/" + strOld);
            Log_fnPrintf("\tnode '%s' is now '%s'\n", strOld.c_str(), poShape->GetName().c_str());
        }
        Scene_CGeometryData* poData = poShape->GetModelData();
        if (poData == nullptr)
            return true;
        for (std::vector<Scene_CTexCoord>& rvecUVs : poData->m_vecUVSets)
            for (Scene_CTexCoord& roUV : rvecUVs)
            {
                roUV.u = fnWrap(roUV.u);
                roUV.v = fnWrap(roUV.v);
                VZ_ASSERT(0.0f <= roUV.u && roUV.u <= 1.0f, "0.0f<=poUVs[i].x && poUVs[i].x<=1.0f");
                VZ_ASSERT(0.0f <= roUV.v && roUV.v <= 1.0f, "0.0f<=poUVs[i].y && poUVs[i].y<=1.0f");
            }
        // The coordinates were edited in place, so the data has to be told that they changed.
        poData->MarkAsChanged(Scene_CGeometryData::eTexCoords);
        return true;
    });
}

// Reads the detail option and passes it to the overload below, which can also be called with a
// chosen detail.
void IRC2_fn_vOptimizeCyclistSkinning(Scene_CActorManager& _roActor, std::vector<Scene_TPointer<Scene_CTriShape>>& _rvecMeshes, bool _bTimeTrial)
{
    IRC2_fn_vOptimizeCyclistSkinning(_roActor, _rvecMeshes, _bTimeTrial, static_cast<int>(RegFire1(GetOption(), s_iOptionRiderDetail)));
}

void IRC2_fn_vOptimizeCyclistSkinning(Scene_CActorManager& _roActor, std::vector<Scene_TPointer<Scene_CTriShape>>& _rvecMeshes, bool _bTimeTrial,
                                      int _iRiderDetail)
{
    Scene_CObject* poRoot = _roActor.GetModelRoot();
    if (poRoot == nullptr)
        return;
    // Must come before the lookup, since the table holds the prefixed names.
    IRC2_fn_vPrepareCyclistTree(poRoot);

    // Both arrays follow the order of the name table. A piece that was not found stays null and is
    // left out of the merges.
    Scene_CGeometry* apoGeom[IRC2_eCyclistPiece_Count] = {};
    Scene_CObject* apoCarrier[IRC2_eCyclistPiece_Count] = {};
    for (int iRefIndex = 0; iRefIndex < IRC2_eCyclistPiece_Count; ++iRefIndex)
    {
        Scene_CObject* poObject = poRoot->GetObjectByName(IRC2_aszCyclistPieces[iRefIndex]);
        apoGeom[iRefIndex] = poObject != nullptr ? poObject->AsGeometry() : nullptr;
        VZ_ASSERT(apoGeom[iRefIndex] != nullptr, Basic_fnFormat("could not find object '%s' in cyclist", IRC2_aszCyclistPieces[iRefIndex]));
        if (apoGeom[iRefIndex] != nullptr)
            apoCarrier[iRefIndex] = apoGeom[iRefIndex]->GetParent();
    }

    // Recipes run from the finest to the coarsest, and each set has one distance fewer than it has
    // recipes. Four recipes with 10, 20 and 40 use levels 0 to 3, so a key of 15 falls on level 1,
    // the second recipe. The distances are shared by the program, so the latest call decides them
    // for all riders.
    std::vector<const SRecipe*> vecRecipes;
    if (_bTimeTrial)
    {
        vecRecipes = {&s_oTimeTrialHigh, &s_oTimeTrialLow};
        IRC2_CCyclistManager::m_fn_vSetLodDistances({10.0f});
    }
    else if (_iRiderDetail == 2 || _iRiderDetail == 1)
    {
        vecRecipes = {_iRiderDetail == 2 ? &s_oRoadHighA : &s_oRoadHighB, &s_oRoad3, &s_oRoad4, &s_oRoad5};
        IRC2_CCyclistManager::m_fn_vSetLodDistances({10.0f, 20.0f, 40.0f});
    }
    else
    {
        // Any other detail value leaves out the high recipe and starts with the third body.
        vecRecipes = {&s_oRoad3, &s_oRoad4, &s_oRoad5};
        IRC2_CCyclistManager::m_fn_vSetLodDistances({20.0f, 40.0f});
    }

    for (const SRecipe* poRecipe : vecRecipes)
    {
        // A fresh merge per recipe, so bones and vertices do not carry over from one level to the
        // next.
        IRC2_CSkinMerge oMerge;
        if (apoGeom[poRecipe->m_iBody] != nullptr)
            oMerge.m_fn_bAppendBody(*apoGeom[poRecipe->m_iBody]);
        for (int iPiece : poRecipe->m_aiPieces)
            if (iPiece != s_iNone && apoGeom[iPiece] != nullptr)
                oMerge.m_fn_bAppendPiece(*apoGeom[iPiece], apoCarrier[iPiece]);
        Scene_TPointer<Scene_CTriShape> spMesh = oMerge.m_fn_poBuild();
        // A recipe that yields no mesh adds no entry, and the meshes after it move up one place in
        // the list.
        if (!spMesh)
            continue;
        // The number is the mesh's position in the caller's list, so it continues from any meshes
        // already there.
        spMesh->SetName(Basic_fnFormat("cycliste_merged%d", static_cast<int>(_rvecMeshes.size())));
        if (poRoot->AsNode() != nullptr)
            poRoot->AsNode()->AttachChild(spMesh.get());
        _rvecMeshes.push_back(spMesh);
    }
    // Run once after all the meshes are attached, so that the update takes them in as well.
    poRoot->Update(0.0f, false);
    Log_fnPrintf("cyclist skinning optimized!\n");
}
