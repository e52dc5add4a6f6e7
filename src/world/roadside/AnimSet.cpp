/*
 * Turns a skinned, animated character into ready-made still frames, so that showing it later needs
 * no skeleton. Load poses the model for each frame of each animation and wanted cross-fade,
 * deforms the mesh of every level of detail and stores one node per clothing variant in m_vAnim,
 * indexed by from, to, frame, level and variant; an animation's own loop sits where from equals
 * to. GetFrameAtTime turns a time and a distance into a frame and a level, and SampleFrame copies
 * that entry's looks and mesh onto the caller's node. Load has to succeed first: until then the
 * table has nothing to show and lookups give null or -1.
 */
#include "world/roadside/AnimSet.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/InstallationFiles.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "scene/ActorManager.h"
#include "scene/SkinInstance.h"
#include "scene/SourceTexture.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

// The group all baked geometry joins: here, the count of baked data alive.
int g_iGeometryGroupSize = 0;
bool g_bGeometryGroupMade = false;

constexpr std::uint32_t g_uiKeepAll = 127;

// Tests by opening the file, so one that exists but cannot be opened counts as missing.
bool AnimSet_fnCanRead(const std::string& _strFile)
{
    std::ifstream oFile(_strFile, std::ios::binary);
    return oFile.good();
}

// The first child of a node that is there (a node's child list may hold holes).
Scene_CObject* AnimSet_fnFirstChild(Scene_CObject* _poObject)
{
    Scene_CNode* poNode = _poObject != nullptr ? _poObject->AsNode() : nullptr;
    if (poNode == nullptr)
        return nullptr;
    for (int i = 0; i < poNode->GetChildCount(); ++i)
        if (poNode->GetAt(i) != nullptr)
            return poNode->GetAt(i);
    return nullptr;
}

} // namespace

AnimSet::AnimSet(CStageData* _poStage) : m_poStage(_poStage)
{
    VZ_ASSERT(_poStage != nullptr, "Bad stage data parameter for anim set");
}

// Gives back this set's share of the program-wide count; Load zeroes m_iNumBaked when it has
// already given it back.
AnimSet::~AnimSet() { g_iGeometryGroupSize -= m_iNumBaked; }

// Checks everything it can before baking, then fills the table; returns 1 on success and 0 on
// failure. A bad rate, count or transition time is reported and the value held before stays in
// use. The byte and vertex counters are optional and are added to, not reset, so a caller can
// total several sets.
int AnimSet::Load(const std::string& _strName, int _iNumAnims, float _fFps, float _fTransitionTime,
                  const std::vector<std::pair<int, int>>* _pvecTransitionPairs, std::uint64_t* _puiBytes, std::uint64_t* _puiVertices)
{
    if (VZ_CHECK(_fFps > 0.0f, "Bad fps to sample animations"))
        m_fFps = _fFps;
    if (VZ_CHECK(_iNumAnims > 0, "Bad number of anims"))
        m_iNumAnims = _iNumAnims;
    if (VZ_CHECK(_fTransitionTime >= 0.0f, "Bad transition time"))
        m_fTransitionTime = _fTransitionTime;
    if (m_iNumAnims <= 0)
        return 0;
    g_bGeometryGroupMade = true;

    // Both files are needed though the .kfm alone is passed to the loader below.
    for (const char* szExtension : {".nif", ".kfm"})
        if (!VZ_CHECK(AnimSet_fnCanRead(_strName + szExtension),
                      Basic_fnFormat("Cannot load anim set : file %s not found", (_strName + szExtension).c_str())))
        {
            File_fnNoteIfInstallationFile(_strName + szExtension, "crowd");
            return 0;
        }
    const std::string strActorFile = _strName + ".kfm";
    const Scene_TPointer<Scene_CActorManager> spActor = Scene_CActorManager::Create(strActorFile.c_str());
    if (!VZ_CHECK(spActor, Basic_fnFormat("Cannot load file %s", strActorFile.c_str())))
        return 0;
    Scene_CObject* poRoot = spActor->GetModelRoot();
    if (!VZ_CHECK(poRoot != nullptr, Basic_fnFormat("Character not found in file %s", strActorFile.c_str())))
        return 0;
    poRoot->Update(0.0f, true);
    poRoot->UpdateProperties();
    poRoot->Update(0.0f, true);

    std::vector<Scene_CControllerSequence*> vecSequences;
    // An animation's index is its sequence number in the file, so 0 up to the count must all
    // exist; one gap refuses the set before any baking.
    for (int i = 0; i < m_iNumAnims; ++i)
    {
        Scene_CControllerSequence* poSequence = spActor->GetSequence(static_cast<std::uint32_t>(i));
        if (!VZ_CHECK(poSequence != nullptr, Basic_fnFormat("Anim %d not found in file %s", i, strActorFile.c_str())))
            return 0;
        vecSequences.push_back(poSequence);
    }
    m_strName = _strName;

    // Clothing variants: "<name>_1.dds" on, up to the first missing one.
    m_vTextures.clear();
    // Numbering must have no gap: with _1, _2 and _4 on disk the set has two variants, index 0
    // being _1 and index 1 being _2.
    for (int i = 1; i <= s_iMaxTextures; ++i)
    {
        const std::string strTexture = Basic_fnFormat("%s_%d.dds", _strName.c_str(), i);
        if (!AnimSet_fnCanRead(strTexture))
            break;
        auto* poTexturing = new Scene_CTexturingProperty();
        Scene_CTextureMap oBase;
        oBase.m_spTexture = new Scene_CSourceTexture(strTexture);
        oBase.m_eClamp = Scene_CTextureMap::eClampST;
        oBase.m_eFilter = Scene_CTextureMap::eTrilinear;
        poTexturing->SetMap(Scene_CTexturingProperty::eBase, oBase);
        // The slots the stage's shader maps fill later stay empty.
        Scene_CTextureMap oEmpty;
        oEmpty.m_eClamp = Scene_CTextureMap::eClampST;
        oEmpty.m_eFilter = Scene_CTextureMap::eBilinear;
        for (int iSlot : {20, 21, 22})
            if (poTexturing->GetShaderMap(iSlot) == nullptr || poTexturing->GetShaderMap(iSlot)->m_spTexture)
                poTexturing->SetShaderMap(iSlot, oEmpty);
        m_vTextures.emplace_back(poTexturing);
    }
    // Not fatal here: baking goes on with a single variant that has no texture of its own.
    VZ_ASSERT(!m_vTextures.empty(), Basic_fnFormat("No texture found for character %s", _strName.c_str()));

    // Levels of detail.
    const std::string strTitle = std::filesystem::path(_strName).filename().string();
    std::vector<Scene_CObject*> vecLods;
    // Levels are found by the file title without its folders, such as Man_LOD1 and Man_LOD2 for a
    // set named crowd/Man. The first missing number ends the list, and level 1 is stored at index
    // 0.
    for (int n = 1; n <= s_iMaxLods; ++n)
    {
        Scene_CObject* poLod = poRoot->GetObjectByName(Basic_fnFormat("%s_LOD%d", strTitle.c_str(), n));
        if (poLod == nullptr)
            break;
        vecLods.push_back(poLod);
    }
    if (vecLods.empty())
    {
        // A model without named levels gets one level, the root's first child, which must itself
        // have a child to serve as the mesh.
        Scene_CObject* poFirst = AnimSet_fnFirstChild(poRoot);
        if (!VZ_CHECK(poFirst != nullptr && poFirst->AsNode() != nullptr && AnimSet_fnFirstChild(poFirst) != nullptr,
                      Basic_fnFormat("Mesh not found in file %s", strActorFile.c_str())))
            return 0;
        vecLods.push_back(poFirst);
    }
    const int iNumLods = static_cast<int>(vecLods.size());
    // Each level's mesh, checked once before anything is baked.
    std::vector<Scene_CGeometry*> vecMeshes;
    // The baking loop relies on these checks: it casts the data to tri-shape data without testing
    // it and calls the skin instance directly, so a check dropped here would turn a refused set
    // into a crash.
    for (int l = 0; l < iNumLods; ++l)
    {
        Scene_CObject* poChild = AnimSet_fnFirstChild(vecLods[static_cast<std::size_t>(l)]);
        Scene_CGeometry* poMesh = poChild != nullptr ? poChild->AsGeometry() : nullptr;
        if (!VZ_CHECK(poMesh != nullptr && dynamic_cast<Scene_CTriShape*>(poMesh) != nullptr,
                      Basic_fnFormat("LOD %d has no geometry in file %s", l + 1, strActorFile.c_str())))
            return 0;
        if (!VZ_CHECK(poMesh->GetSkinInstance() != nullptr, Basic_fnFormat("LOD %d has no skin instance in file %s", l + 1, strActorFile.c_str())))
            return 0;
        Scene_CGeometryData* poData = poMesh->GetModelData();
        if (!VZ_CHECK(poData != nullptr && poData->GetVertexCount() > 0,
                      Basic_fnFormat("LOD %d has no geometry data in file %s", l + 1, strActorFile.c_str())))
            return 0;
        if (!VZ_CHECK(dynamic_cast<Scene_CTriShapeData*>(poData) != nullptr,
                      Basic_fnFormat("LOD %d has no tri shape data in file %s", l + 1, strActorFile.c_str())))
            return 0;
        if (!VZ_CHECK(poMesh->GetSkinInstance()->IsValid(poData->GetVertexCount()),
                      Basic_fnFormat("LOD %d has no skin instance in file %s", l + 1, strActorFile.c_str())))
            return 0;
        vecMeshes.push_back(poMesh);
    }

    m_vecShared.assign(static_cast<std::size_t>(iNumLods), SShared());
    // Every from and to pair gets a slot, but a pair that is not baked keeps an empty frame list,
    // which the lookups read as a length of zero.
    m_vAnim.assign(static_cast<std::size_t>(m_iNumAnims), std::vector<std::vector<std::vector<Variants>>>(static_cast<std::size_t>(m_iNumAnims)));
    Scene_CActorManager& roActor = *spActor;
    // At least one variant is baked, so texture index 0 works even for a set without textures.
    const int iNumVariants = std::max(1, GetNumTextures());
    for (int iFrom = 0; iFrom < m_iNumAnims; ++iFrom)
    {
        const float fLength = vecSequences[static_cast<std::size_t>(iFrom)]->GetLength();
        for (int iTo = 0; iTo < m_iNumAnims; ++iTo)
        {
            int iNumFrames = 0;
            // The count is cut to a whole number, at least 1: 1.5 seconds at 15 frames a second
            // gives 22 frames. GetAnimLength later answers from that count, so the loop plays for
            // 22/15, about 1.47 seconds.
            if (iFrom == iTo)
                iNumFrames = std::max(1, static_cast<int>(fLength * m_fFps));
            else
            {
                // No list means every cross-fade is baked. With a list, the pair's order matters:
                // (0, 1) does not bring the fade from 1 back to 0.
                if (_pvecTransitionPairs != nullptr &&
                    std::find(_pvecTransitionPairs->begin(), _pvecTransitionPairs->end(), std::make_pair(iFrom, iTo)) == _pvecTransitionPairs->end())
                    continue;
                iNumFrames = m_fTransitionTime == 0.0f ? 0 : std::max(1, static_cast<int>(m_fTransitionTime * m_fFps));
            }
            auto& rvecFrames = m_vAnim[static_cast<std::size_t>(iFrom)][static_cast<std::size_t>(iTo)];
            rvecFrames.assign(static_cast<std::size_t>(iNumFrames), std::vector<Variants>(static_cast<std::size_t>(iNumLods)));
            for (int k = 0; k < iNumFrames; ++k)
            {
                // The pose of frame k.
                roActor.Reset();
                roActor.Update(0.0f);
                poRoot->Update(0.0f, false);
                float fTime = 0.0f;
                if (iFrom == iTo)
                {
                    roActor.ActivateSequence(static_cast<std::uint32_t>(iFrom), iFrom, false, 1.0f, 0.0f);
                    // Frames are spread evenly and stop short of the end, since the loop wraps to
                    // frame 0 there: four frames over 2 seconds sample 0, 0.5, 1.0 and 1.5.
                    fTime = static_cast<float>(k) * fLength / static_cast<float>(iNumFrames);
                }
                else
                {
                    // The target's weight stays above 0 and below 1, so no fade frame is a pure
                    // pose of either animation: three frames give it 1/5, 2/5 and 3/5.
                    const float fWeight = std::clamp(static_cast<float>(k + 1) / static_cast<float>(iNumFrames + 2), 0.0f, 1.0f);
                    roActor.ActivateSequence(static_cast<std::uint32_t>(iFrom), iFrom, true, 1.0f - fWeight, 0.0f);
                    roActor.ActivateSequence(static_cast<std::uint32_t>(iTo), iFrom, false, fWeight, 0.0f);
                    // All frames of one fade are posed at the same time; what changes from one to
                    // the next is the weights.
                    fTime = m_fTransitionTime;
                }
                roActor.Update(fTime);
                poRoot->Update(fTime, false);

                for (int l = 0; l < iNumLods; ++l)
                {
                    Scene_CGeometry& roMesh = *vecMeshes[static_cast<std::size_t>(l)];
                    const auto& roBind = static_cast<const Scene_CTriShapeData&>(*roMesh.GetModelData());
                    const int iNumVertices = roBind.GetVertexCount();
                    SShared& roShared = m_vecShared[static_cast<std::size_t>(l)];
                    // Colours, texture coordinates and triangles do not depend on the pose, so
                    // they are taken once per level, at its first baked frame, and used for all
                    // later ones.
                    if (!roShared.m_bMade)
                    {
                        roShared.m_bMade = true;
                        roShared.m_vecColors = roBind.m_vecColors.empty()
                                                   ? std::vector<Scene_CColor>(static_cast<std::size_t>(iNumVertices), Scene_CColor())
                                                   : roBind.m_vecColors;
                        VZ_ASSERT(roBind.m_vecUVSets.size() <= 1, "Warning: Should not have more than one UV coord in actor nif");
                        if (!roBind.m_vecUVSets.empty())
                            roShared.m_vecUVSets.push_back(roBind.m_vecUVSets.front());
                        roShared.m_vecTriangles = roBind.GetTriangles();
                        // Counted once per level: 16 bytes of colour and 8 per texture coordinate
                        // for each vertex, and three 2-byte indices per triangle. 100 vertices
                        // with one coordinate set and 150 triangles add 2400 + 900 = 3300.
                        if (_puiBytes != nullptr)
                            *_puiBytes += static_cast<std::uint64_t>(iNumVertices) * (16 + 8 * roShared.m_vecUVSets.size()) +
                                          roShared.m_vecTriangles.size() * 3 * 2;
                    }
                    std::vector<Scene_CPoint3> vecPositions(static_cast<std::size_t>(iNumVertices));
                    std::vector<Scene_CPoint3> vecNormals(roBind.m_vecNormals.empty() ? 0 : static_cast<std::size_t>(iNumVertices));
                    // The skin turns the bind pose into this frame's vertices, which are then
                    // fixed. A mesh without normals passes null for both normal arrays and bakes
                    // none.
                    roMesh.GetSkinInstance()->Deform(roBind.m_vecPositions.data(), vecNormals.empty() ? nullptr : roBind.m_vecNormals.data(),
                                                     iNumVertices, vecPositions.data(), vecNormals.empty() ? nullptr : vecNormals.data());
                    // Counted for every frame and level: 12 bytes for a position, 24 with a
                    // normal.
                    if (_puiBytes != nullptr)
                        *_puiBytes += static_cast<std::uint64_t>(iNumVertices) * (vecNormals.empty() ? 12 : 24);
                    if (_puiVertices != nullptr)
                        *_puiVertices += static_cast<std::uint64_t>(iNumVertices);

                    auto* poData = new Scene_CTriShapeData();
                    poData->SetVertices(std::move(vecPositions), std::move(vecNormals), roShared.m_vecColors, roShared.m_vecUVSets);
                    poData->SetTriangles(roShared.m_vecTriangles);
                    poData->m_uiCompressFlags = 0;
                    poData->m_uiKeepFlags = g_uiKeepAll;
                    poData->m_eConsistency = Scene_CGeometryData::eMutable;
                    // Both counts must move together, since the destructor subtracts the set's own
                    // from the shared one. They count meshes, one per frame and level, whatever
                    // the number of clothing variants.
                    ++g_iGeometryGroupSize;
                    ++m_iNumBaked;
                    auto* poShape = new Scene_CTriShape(poData);
                    poShape->SetName(roMesh.GetName());
                    poShape->SetShaderName(roMesh.GetShaderName());
                    poShape->SetMaterialName(roMesh.GetMaterialName());
                    const Scene_TPointer<Scene_CNode> spFrame = new Scene_CNode();
                    // The mesh's own looks (material, vertex colours, ...) go on the frame's node,
                    // where an actor's node takes them from.
                    for (const Scene_TPointer<Scene_CProperty>& rspProperty : roMesh.GetProperties())
                        if (rspProperty->GetType() != Scene_CProperty::eTexturing)
                            spFrame->AttachProperty(rspProperty.get());
                    spFrame->AttachChild(poShape);
                    BuildSlice_fnYield();
                    Variants& rvecVariants = rvecFrames[static_cast<std::size_t>(k)][static_cast<std::size_t>(l)];
                    for (int t = 0; t < iNumVariants; ++t)
                    {
                        Scene_TPointer<Scene_CObject> spClone = spFrame->Clone();
                        Scene_CNode* poClone = spClone->AsNode();
                        if (t < GetNumTextures())
                            poClone->AttachProperty(m_vTextures[static_cast<std::size_t>(t)].get());
                        // The clone is brought up to date after its texture is attached and before
                        // it is stored, as SampleFrame may hand it out as it is.
                        poClone->UpdateProperties();
                        poClone->UpdateEffects();
                        poClone->Update(0.0f, false);
                        rvecVariants.emplace_back(poClone);
                    }
                    roActor.Reset();
                }
            }
            // Each animation or transition baked is a slice of a build's work.
            RegFire1(BuildSlice(), "audience animations");
        }
        // An animation without a frame could not be shown: the set is refused.
        if (!VZ_CHECK(!m_vAnim[static_cast<std::size_t>(iFrom)][static_cast<std::size_t>(iFrom)].empty(),
                      Basic_fnFormat("Error in AnimSet.cpp code : anim %d has no frame in file %s. It will crash...", iFrom, _strName.c_str())))
        {
            m_vAnim.clear();
            // The share is given back before it is zeroed; with the zero, the destructor does not
            // subtract it a second time.
            g_iGeometryGroupSize -= m_iNumBaked;
            m_iNumBaked = 0;
            return 0;
        }
    }

    // The flash of a photographer: the right finger in the photo pose.
    if (_strName.find("Photo") != std::string::npos && spActor->GetSequence(2) != nullptr)
    {
        roActor.Reset();
        roActor.ActivateSequence(2, 2, false, 1.0f, 0.0f);
        roActor.Update(0.0f);
        // The root is updated after the pose is set so that the finger's world position read below
        // belongs to that pose. Without such a node the flash position stays as it was.
        poRoot->Update(0.0f, false);
        Scene_CObject* poFinger = poRoot->GetObjectByName("Bip01 R Finger0");
        if (poFinger != nullptr && poFinger->AsNode() != nullptr)
            m_oFlashPosition = poFinger->GetWorldTranslate();
    }
    roActor.Reset();
    return 1;
}

// Shows one table entry. A bad animation or texture index, or a fade that was not baked, gives
// null and leaves the node untouched, while the frame and level are clamped to what exists. With
// no node given, the caller gets the set's own baked node, which other callers share and must not
// be altered.
Scene_CNode* AnimSet::SampleFrame(Scene_CNode* _poNode, int _iFrom, int _iTo, int _iFrame, int _iTexture, int _iLod) const
{
    const int iSize = static_cast<int>(m_vAnim.size());
    if (_iFrom < 0 || _iFrom >= iSize || _iTo < 0 || _iTo >= iSize)
        return nullptr;
    const auto& rvecFrames = m_vAnim[static_cast<std::size_t>(_iFrom)][static_cast<std::size_t>(_iTo)];
    if (rvecFrames.empty())
        return nullptr;
    const auto& rvecLods = rvecFrames[static_cast<std::size_t>(std::clamp(_iFrame, 0, static_cast<int>(rvecFrames.size()) - 1))];
    if (rvecLods.empty())
        return nullptr;
    const Variants& rvecVariants = rvecLods[static_cast<std::size_t>(std::clamp(_iLod, 0, static_cast<int>(rvecLods.size()) - 1))];
    if (_iTexture < 0 || _iTexture >= static_cast<int>(rvecVariants.size()))
        return nullptr;
    Scene_CNode* poBaked = rvecVariants[static_cast<std::size_t>(_iTexture)].get();
    if (_poNode == nullptr)
        return poBaked;

    // The node takes the baked frame's properties where they differ.
    bool bChanged = false;
    for (const Scene_TPointer<Scene_CProperty>& rspProperty : poBaked->GetProperties())
    {
        Scene_CProperty* poOwn = _poNode->GetProperty(rspProperty->GetType());
        // Compared by identity: a variant's texturing property is one object attached to all its
        // frames, so a node that already has it skips the exchange.
        if (poOwn == rspProperty.get())
            continue;
        // The old property of that type goes first, so the new one takes its place instead of
        // joining it.
        if (poOwn != nullptr)
            _poNode->DetachProperty(poOwn);
        _poNode->AttachProperty(rspProperty.get());
        bChanged = true;
    }
    Scene_CObject* poOwnShape = _poNode->GetChildCount() > 0 ? _poNode->GetAt(0) : nullptr;
    Scene_CObject* poBakedShape = poBaked->GetAt(0);
    // The node keeps its own shape and just the mesh data is exchanged; a node whose first child
    // is not geometry gets the properties alone.
    if (poOwnShape != nullptr && poOwnShape->AsGeometry() != nullptr && poBakedShape != nullptr)
        poOwnShape->AsGeometry()->SetModelData(poBakedShape->AsGeometry()->GetModelData());
    if (bChanged)
        _poNode->UpdateProperties();
    _poNode->UpdateEffects();
    _poNode->Update(0.0f, false);
    return _poNode;
}

// Chooses the frame from the time and the level from the distance, then leaves the rest to
// SampleFrame. Times past the end wrap around, for fades as well, so a caller has to stop a fade
// itself, as Actor::Animate does.
Scene_CNode* AnimSet::GetFrameAtTime(Scene_CNode* _poNode, int _iFrom, int _iTo, float _fTime, int _iTexture, float _fDistance) const
{
    const int iSize = static_cast<int>(m_vAnim.size());
    if (!VZ_CHECK(_iFrom >= 0 && _iFrom < iSize, "Bad anim index") || !VZ_CHECK(_iTo >= 0 && _iTo < iSize, "Bad anim index"))
        return nullptr;
    const auto& rvecFrames = m_vAnim[static_cast<std::size_t>(_iFrom)][static_cast<std::size_t>(_iTo)];
    if (rvecFrames.empty())
        return nullptr;
    const int iNumFrames = static_cast<int>(rvecFrames.size());
    const float fLength = static_cast<float>(iNumFrames) / m_fFps;
    const float fTime = std::fmod(_fTime, fLength);
    // With 30 frames at 15 a second the length is 2 seconds; a time of 2.5 wraps to 0.5, which
    // gives 7.5 and so frame 7. A negative time gives a negative frame, which SampleFrame clamps
    // to 0.
    const int iFrame = static_cast<int>(static_cast<float>(iNumFrames) * fTime / fLength);
    int iLod = 0;
    const int iNumLods = static_cast<int>(rvecFrames[static_cast<std::size_t>(std::clamp(iFrame, 0, iNumFrames - 1))].size());
    // Level 0 holds up to a distance of 20; beyond it the other levels are spread up to 100. With
    // four levels, just past 20 gives 1, 60 gives 2 and 100 or more gives 3. With two levels,
    // everything past 20 gives 1.
    if (_fDistance > 20.0f && iNumLods >= 2)
    {
        const float fRatio = std::clamp((_fDistance - 20.0f) / 80.0f, 0.0f, 1.0f);
        iLod = static_cast<int>(1.0f + fRatio * static_cast<float>(iNumLods - 2));
    }
    return SampleFrame(_poNode, _iFrom, _iTo, iFrame, _iTexture, iLod);
}

float AnimSet::GetAnimLength(int _iFrom, int _iTo) const
{
    const int iFrames = GetNumFrames(_iFrom, _iTo);
    // A bad index gives -1 and a fade that was not baked gives 0, so callers can tell them apart;
    // Actor::Animate treats both as no fade.
    return iFrames < 0 ? -1.0f : static_cast<float>(iFrames) / m_fFps;
}

int AnimSet::GetNumFrames(int _iFrom, int _iTo) const
{
    const int iSize = static_cast<int>(m_vAnim.size());
    if (_iFrom < 0 || _iFrom >= iSize || _iTo < 0 || _iTo >= iSize)
        return -1;
    return static_cast<int>(m_vAnim[static_cast<std::size_t>(_iFrom)][static_cast<std::size_t>(_iTo)].size());
}

// Looks at an animation's own loop, not at fades. A bad animation index makes the frame count -1,
// so the range test below refuses every frame and the answer is -1 too.
int AnimSet::GetNumLods(int _iAnim, int _iFrame) const
{
    const int iFrames = GetNumFrames(_iAnim, _iAnim);
    if (_iFrame < 0 || _iFrame >= iFrames)
        return -1;
    return static_cast<int>(m_vAnim[static_cast<std::size_t>(_iAnim)][static_cast<std::size_t>(_iAnim)][static_cast<std::size_t>(_iFrame)].size());
}

void AnimSet_ReleaseGeometryGroup()
{
    // The count is left alone: it goes down as the sets that hold baked meshes are destroyed.
    g_bGeometryGroupMade = false;
}

int AnimSet_fnGetGeometryGroupSize() { return g_iGeometryGroupSize; }
