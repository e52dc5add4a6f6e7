// Msh_Scene's building operations: a picture sprite map turned into a mesh that carries its
// sprites, static meshes turned into animations, and the axis modules of another scene.
#include "mesh/Scene.h"

#include "mesh/Animation.h"
#include "mesh/AnimationInstance.h"
#include "mesh/AnimationLod.h"
#include "mesh/Element.h"
#include "mesh/Module.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/Texture.h"

#include "picture/SpriteMap.h"
#include "picture/TgaPicture.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

#include <string>
#include <vector>

namespace {

// The blend modes of a sprite map's material: opaque, binary alpha and blended alpha.
constexpr int g_iOpaqueBlend = 1;
constexpr int g_iBinaryAlphaBlend = 2;
constexpr int g_iAlphaBlend = 3;

// The picture of a sprite map: the map's name ending in "tga" instead of its last three
// characters, in the folder.
std::string fnSpritePicturePath(const std::string& _strMapName, const char* _szFolder)
{
    // The last three characters give way to "tga", so with the folder "Gui" the name "menu.map"
    // gives "Gui/menu.tga". A name shorter than three characters is dropped whole and leaves
    // "Gui/tga". The folder must not be null, because a std::string is made from it.
    return std::string(_szFolder) + "/" + _strMapName.substr(0, _strMapName.size() >= 3 ? _strMapName.size() - 3 : 0) + "tga";
}

} // namespace

// Takes the sprite rectangles from the map stored with the picture's path and leaves all changes
// to the scene to BuildFromSpriteAreas, so a failure here leaves the scene untouched.
int Msh_Scene::BuildFromSpriteMap(int _iIndex, const char* _szMapName, const char* _szFolder,
                                  const char* _szTextureFolder)
{
    if (!VZ_CHECK(_szMapName != nullptr && _szFolder != nullptr && _szTextureFolder != nullptr, "wrong arg"))
        return 0;
    const std::string strPicture = fnSpritePicturePath(_szMapName, _szFolder);
    Pic_CTGA oReader;
    // The picture is probed before the sprite map is made from the same path, so a missing one is
    // reported and ends the call with 0. No picture information is wanted yet, hence the null last
    // argument.
    if (oReader.m_fn_eGetInfo(strPicture.c_str(), C_File_eLocation_PLAIN, nullptr) != Pic_eResult_OK)
    {
        VZ_REPORT("0", Basic_fnFormat("Spritemap %s is missing", strPicture.c_str()));
        return 0;
    }
    const Pic_CSpriteMap oMap(strPicture.c_str());
    std::vector<Pic_SQuad> vecAreas;
    // The rectangles are copied into one contiguous array, the form BuildFromSpriteAreas takes.
    for (int i = 0; i < oMap.m_fn_iGetNbQuads(); ++i)
        vecAreas.push_back(*oMap.m_fn_poGetQuad(i));
    return BuildFromSpriteAreas(_iIndex, _szMapName, _szFolder, _szTextureFolder, vecAreas.data(),
                                static_cast<int>(vecAreas.size()));
}

// Does the work for rectangles the caller supplies. Texture, material and mesh share the one
// index, and all three must exist beforehand.
int Msh_Scene::BuildFromSpriteAreas(int _iIndex, const char* _szMapName, const char* _szFolder,
                                    const char* _szTextureFolder, const Pic_SQuad* _aoAreas, int _iNumAreas)
{
    // A null array is accepted with a count of 0, since an empty vector's data() may be null.
    if (!VZ_CHECK(_szMapName != nullptr && _szFolder != nullptr && _szTextureFolder != nullptr &&
                      (_aoAreas != nullptr || _iNumAreas == 0),
                  "wrong arg"))
        return 0;
    const std::string strMapName = _szMapName;
    const std::string strPicture = fnSpritePicturePath(_szMapName, _szFolder);

    Pic_CTGA oReader;
    Pic_CLoadOptions oInfo;
    // Here the picture's information is kept: its depth chooses the blend mode, and its width and
    // height become wedge positions.
    if (oReader.m_fn_eGetInfo(strPicture.c_str(), C_File_eLocation_PLAIN, &oInfo) != Pic_eResult_OK)
    {
        VZ_REPORT("0", Basic_fnFormat("Spritemap %s is missing", strPicture.c_str()));
        return 0;
    }
    // All three items are looked up before the first one is changed, so a missing one returns 0
    // without leaving the others half set.
    Msh_Material* poMaterial = GetMaterial(_iIndex);
    Msh_Texture* poTexture = GetTexture(_iIndex);
    Msh_Mesh* poMesh = GetMesh(_iIndex);
    if (poMaterial == nullptr || poTexture == nullptr || poMesh == nullptr)
        return 0;

    poMaterial->SetTexture(_iIndex);
    // Alpha is looked at only in 32-bit pictures. A 24-bit one is opaque at once, while a 32-bit
    // one is binary or blended depending on what the reader finds in it.
    if (oInfo.m_uiBPP != 32)
        poMaterial->SetBlend(g_iOpaqueBlend);
    else if (oReader.m_fn_bHasBinaryAlpha(strPicture.c_str(), C_File_eLocation_PLAIN) != 0)
        poMaterial->SetBlend(g_iBinaryAlphaBlend);
    else
        poMaterial->SetBlend(g_iAlphaBlend);

    poTexture->SetNumFiles(1);
    // The texture folder is joined without a separator, unlike the picture's folder, so it must
    // bring its own final slash. The map name keeps its own ending here.
    poTexture->SetFile((std::string(_szTextureFolder) + strMapName).c_str(), 0);

    // Drops a dot and a three-letter ending: "menu.map" names the mesh "menu". A name of fewer
    // than four characters gives an empty name.
    poMesh->SetName(strMapName.substr(0, strMapName.size() >= 4 ? strMapName.size() - 4 : 0).c_str());
    Msh_Element* poElement = poMesh->GetElement(poMesh->AddElement());
    poElement->SetMaterial(_iIndex);
    // Per sprite, its top-left corner at the origin and its bottom-right one at the picture's
    // size.
    poElement->SetNumWedges(2 * _iNumAreas);
    for (int i = 0; i < _iNumAreas; ++i)
    {
        const Pic_SQuad& roArea = _aoAreas[i];
        // A fresh wedge for each sprite keeps the previous sprite's far corner out of this one's
        // first wedge. Sprite 3 fills wedges 6 and 7; in a 256 by 128 picture wedge 7 lies at
        // (256, 128), and only the texture coordinates tell the sprites apart.
        Msh_CWedge oWedge;
        oWedge.m_afUV[0] = roArea.m_fLeft;
        oWedge.m_afUV[1] = roArea.m_fTop;
        poElement->SetWedge(2 * i, oWedge);
        oWedge.m_afPosition[0] = static_cast<float>(oInfo.m_uiWidth);
        oWedge.m_afPosition[1] = static_cast<float>(oInfo.m_uiHeight);
        oWedge.m_afUV[0] = roArea.m_fRight;
        oWedge.m_afUV[1] = roArea.m_fBottom;
        poElement->SetWedge(2 * i + 1, oWedge);
    }
    poMesh->ComputeBoundingBox();
    return 1;
}

void Msh_Scene::MakeAnimationsFromMeshes()
{
    const int iNumMeshes = GetNumMeshes();
    // Without meshes nothing happens at all: animations already in the scene get no instance
    // either.
    if (iNumMeshes == 0)
        return;
    ReserveAnimations(iNumMeshes);
    ReserveAnimationInstances(iNumMeshes);
    for (int i = 0; i < iNumMeshes; ++i)
    {
        const Msh_Mesh& roMesh = *m_aoMeshes.m_fn_poGet(i);
        Msh_CAnimation& roAnimation = *GetAnimation(AddAnimation(roMesh.GetName()));
        roAnimation.ReserveLods(1);
        Msh_CAnimationLod& roLod = *roAnimation.GetLod(roAnimation.AddLod(0));
        roLod.SetBoundingBox(roMesh.GetMin(), roMesh.GetMax());
        roLod.IncrementNumFrames();
        roLod.ReserveModules(1);
        Msh_CModule& roModule = *roLod.GetModule(roLod.AddModule(roMesh.GetName()));
        roModule.SetFrameType(Msh_EFrameType_MESH);
        roModule.AddFrame(roMesh, nullptr);
        roModule.ComputeBoundingBox();
    }
    // An instance of every animation, those that were here before included.
    for (int i = 0; i < GetNumAnimations(); ++i)
    {
        // With 2 animations already present and 3 meshes, this adds 5 instances, so an animation
        // that had one before gets another.
        Msh_CAnimationInstance* poInstance = GetAnimationInstance(AddAnimationInstance());
        poInstance->SetAnimationIndex(i);
        poInstance->SetMatrix(GetAnimation(i)->GetMatrix());
    }
    // The meshes go last, because the loop above reads their names, boxes and geometry.
    m_aoMeshes.m_fn_vClear();
}

void Msh_Scene::MakeAnimationFromMeshSequence(const char* _szName, const char* _szModuleName, float _fFrameRate)
{
    const int iNumMeshes = GetNumMeshes();
    if (iNumMeshes == 0)
        return;
    ReserveAnimations(GetNumAnimations() + 1);
    Msh_CAnimation& roAnimation = *GetAnimation(AddAnimation(_szName));
    // The duration is the product of the two, as the exporters expect.
    roAnimation.SetDuration(static_cast<float>(iNumMeshes) * _fFrameRate);
    roAnimation.ReserveLods(1);
    Msh_CAnimationLod& roLod = *roAnimation.GetLod(roAnimation.AddLod(0));
    roLod.SetFrameRate(_fFrameRate);
    roLod.ReserveModules(1);
    Msh_CModule& roModule = *roLod.GetModule(roLod.AddModule(_szModuleName));
    roModule.SetFrameType(Msh_EFrameType_MESH);
    for (int i = 0; i < iNumMeshes; ++i)
    {
        const Msh_Mesh& roMesh = *m_aoMeshes.m_fn_poGet(i);
        roLod.SetBoundingBox(roMesh.GetMin(), roMesh.GetMax());
        // A mesh whose elements do not match the first ones is no frame: the level counts the
        // frames its module holds.
        if (roModule.AddFrame(roMesh, nullptr) != 0)
            roLod.IncrementNumFrames();
    }
    // Cleared only once the loop is done with its references into the array. The module's box is
    // computed afterwards, from what the module itself holds.
    m_aoMeshes.m_fn_vClear();
    roModule.ComputeBoundingBox();
}

void Msh_Scene::AddAxisFromScene(const Msh_Scene& _roOther)
{
    // The count is tested before animation 0 is asked for, and a missing animation or level ends
    // up as a null level, which the check below refuses before this scene is changed.
    const Msh_CAnimation* poSourceAnimation = _roOther.GetNumAnimations() > 0 ? _roOther.GetAnimation(0) : nullptr;
    const Msh_CAnimationLod* poSourceLod = poSourceAnimation != nullptr ? poSourceAnimation->GetLod(0) : nullptr;
    if (!VZ_CHECK(_roOther.GetNumTextures() > 0 && _roOther.GetNumMaterials() > 0 && poSourceLod != nullptr &&
                      poSourceLod->GetNumModules() > 0,
                  "the axis scene needs a texture, a material and an animation"))
        return;
    Msh_Texture* poOtherTexture = _roOther.GetTexture(0);
    const int iTexture = AddTexture(poOtherTexture->GetName(), 0);
    GetTexture(iTexture)->SetFile(poOtherTexture->GetFile(0), 0);
    const int iMaterial = AddMaterial(_roOther.GetMaterial(0)->GetName());
    // The material must use the index the texture got in this scene, not its index 0 in the other
    // one.
    GetMaterial(iMaterial)->SetTexture(iTexture);
    const Msh_CModule& roSource = *poSourceLod->GetModule(0);
    // Every level of detail gets the module, so the axis does not depend on which level is in use.
    // Empty slots of the array are skipped.
    for (const auto& poAnimation : m_aoAnimations)
        if (poAnimation != nullptr)
            for (int i = 0; i < poAnimation->GetNumLods(); ++i)
                poAnimation->GetLod(i)->AddAxisModule(roSource, iMaterial);
}
