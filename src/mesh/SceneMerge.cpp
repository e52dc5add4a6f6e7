// Msh_Scene::Merge: another scene's items added to this one, matched by name, with the indices
// they hold translated to this scene's arrays.
#include "mesh/Scene.h"

#include "mesh/ActorSector.h"
#include "mesh/ActorType.h"
#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Camera.h"
#include "mesh/Curve.h"
#include "mesh/InstanceGroup.h"
#include "mesh/Light.h"
#include "mesh/Material.h"
#include "mesh/Module.h"
#include "mesh/Set.h"
#include "mesh/Spline.h"
#include "mesh/Texture.h"

#include <vector>

namespace {

// Every element of every module with geometry in the level draws with this scene's material of
// the other scene's index.
void fnTranslateMaterials(Msh_CAnimationLod& _roLod, const std::vector<int>& _vecMaterialIndex)
{
    for (int iModule = 0; iModule < _roLod.GetNumModules(); ++iModule)
    {
        Msh_CModule* poModule = _roLod.GetModule(iModule);
        if (poModule->GetNumMesh() == 0)
            continue;
        for (int e = 0; e < poModule->GetNumElements(); ++e)
        {
            const int iOther = poModule->GetMaterial(e);
            const bool bKnown = iOther >= 0 && iOther < static_cast<int>(_vecMaterialIndex.size());
            poModule->SetMaterial(e, bKnown ? _vecMaterialIndex[iOther] : -1, 1);
        }
    }
}

} // namespace

void Msh_Scene::Merge(const Msh_Scene& _roOther)
{
    // Sets: the set of the same name gets the other's nodes appended.
    for (const auto& poOther : _roOther.m_aoSets)
    {
        const char* szName = poOther->HasName() ? poOther->GetName() : nullptr;
        int iSet = FindSet(szName);
        if (iSet == -1)
            iSet = AddSet(szName);
        GetSet(iSet)->CopyFrom(*poOther);
    }

    // Instance groups: the group of the same file name (added when missing) takes the other's
    // sectors, references and instances.
    ReserveInstanceGroups(GetNumInstanceGroups() + _roOther.GetNumInstanceGroups());
    for (const auto& poOther : _roOther.m_aoInstanceGroups)
    {
        int iGroup = FindInstanceGroup(poOther->GetFileName());
        if (iGroup == -1)
            iGroup = AddInstanceGroup(poOther->GetFileName());
        GetInstanceGroup(iGroup)->Copy(*poOther, _roOther);
    }

    // Cameras, curves and lights: each is added and copied.
    ReserveCameras(GetNumCameras() + _roOther.GetNumCameras());
    for (const auto& poCamera : _roOther.m_aoCameras)
        GetCamera(AddCamera(poCamera->GetName()))->Copy(*poCamera);
    ReserveCurves(GetNumCurves() + _roOther.GetNumCurves());
    for (const auto& poCurve : _roOther.m_aoCurves)
        GetCurve(AddCurve(poCurve->GetName()))->CopyFrom(*poCurve);
    ReserveLights(GetNumLights() + _roOther.GetNumLights());
    for (const auto& poLight : _roOther.m_aoLights)
        GetLight(AddLight(poLight->GetName()))->CopyFrom(*poLight);

    // Actor types missing here, then the sectors, whose actors' type indices are translated by
    // the names of the types.
    for (const auto& poType : _roOther.m_aoActorTypes)
        if (FindActorType(poType->GetName()) == -1)
            AddActorType(poType->GetName());
    for (const auto& poSector : _roOther.m_aoActorSectors)
    {
        int iSector = FindActorSector(poSector->GetName());
        if (iSector == -1)
            iSector = AddActorSector(poSector->GetName());
        GetActorSector(iSector)->Copy(*poSector, _roOther);
    }

    // Textures missing here are added with their files, as their names after the base folder.
    // The other scene's texture indices map to this scene's for the materials below: a texture
    // without a name is its own.
    std::vector<int> vecTextureIndex(static_cast<std::size_t>(_roOther.GetNumTextures()), -1);
    for (int i = 0; i < _roOther.GetNumTextures(); ++i)
    {
        Msh_Texture& roOther = *_roOther.m_aoTextures.m_fn_poGet(i);
        int iTexture = FindTexture(roOther.GetName());
        if (iTexture == -1)
        {
            iTexture = AddTexture(roOther.GetName(), roOther.GetTag());
            Msh_Texture* poTexture = GetTexture(iTexture);
            if (roOther.IsCubeEnvironment() != 0)
                poTexture->SetCubeEnvironment();
            poTexture->SetNumFiles(roOther.GetNumFiles());
            for (int iFile = 0; iFile < roOther.GetNumFiles(); ++iFile)
                poTexture->SetFile(roOther.GetFile(iFile), iFile);
        }
        vecTextureIndex[i] = iTexture;
    }

    // Materials missing here are added with their stages, drawing this scene's textures; the
    // other scene's material indices map to this scene's for the animations below.
    std::vector<int> vecMaterialIndex(static_cast<std::size_t>(_roOther.GetNumMaterials()), -1);
    for (int i = 0; i < _roOther.GetNumMaterials(); ++i)
    {
        const Msh_Material* poOther = _roOther.m_aoMaterials.m_fn_poGet(i);
        vecMaterialIndex[i] = FindMaterial(poOther->GetName());
        if (vecMaterialIndex[i] != -1)
            continue;
        vecMaterialIndex[i] = AddMaterial(poOther->GetName());
        Msh_Material* poMaterial = GetMaterial(vecMaterialIndex[i]);
        poMaterial->CopyFrom(*poOther);
        for (int iStage = 0; iStage < poMaterial->GetNumStages(); ++iStage)
        {
            Msh_CMaterialStage* poStage = poMaterial->GetStage(iStage);
            const int iOtherTexture = poStage->GetTexture();
            poStage->SetTexture(iOtherTexture >= 0 && iOtherTexture < static_cast<int>(vecTextureIndex.size())
                                    ? vecTextureIndex[iOtherTexture]
                                    : -1);
        }
    }

    // The other path goes on from the end of this one.
    m_poSpline->m_fn_vAppend(*_roOther.m_poSpline);

    // Animations: one of the same name gains the other's levels of detail, unless both are one
    // level of the same level; otherwise the other is added as a copy.
    for (const auto& poOther : _roOther.m_aoAnimations)
    {
        if (poOther == nullptr)
            continue;
        const int iFound = poOther->GetName() != nullptr ? FindAnimationByName(poOther->GetName()) : -1;
        Msh_CAnimation* poFound = iFound != -1 ? GetAnimation(iFound) : nullptr;
        const bool bSameSingleLevel = poFound != nullptr && poFound->GetNumLods() == 1 && poOther->GetNumLods() == 1 &&
                                      poFound->GetLod(0)->GetLevel() == poOther->GetLod(0)->GetLevel();
        if (poFound != nullptr && !bSameSingleLevel)
        {
            for (int i = 0; i < poOther->GetNumLods(); ++i)
            {
                const Msh_CAnimationLod* poOtherLod = poOther->GetLod(i);
                Msh_CAnimationLod* poLod = poFound->GetLod(poFound->AddLod(poOtherLod->GetLevel()));
                poLod->Copy(*poOtherLod);
                fnTranslateMaterials(*poLod, vecMaterialIndex);
            }
        }
        else
        {
            Msh_CAnimation* poAnimation = GetAnimation(AddAnimation(poOther->GetName()));
            poAnimation->Copy(*poOther);
            for (int i = 0; i < poAnimation->GetNumLods(); ++i)
                fnTranslateMaterials(*poAnimation->GetLod(i), vecMaterialIndex);
        }
    }
    for (const auto& poAnimation : m_aoAnimations)
        if (poAnimation != nullptr)
            poAnimation->SortLods();
}
