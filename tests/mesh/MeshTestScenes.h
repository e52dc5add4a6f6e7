// Test support of the mesh library: a scene that holds every kind of item a mesh file carries,
// shared by the tests of damaged files and of the text sources.
#pragma once

#include "mesh/Actor.h"
#include "mesh/ActorSector.h"
#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Attribute.h"
#include "mesh/Curve.h"
#include "mesh/Element.h"
#include "mesh/InstanceGroup.h"
#include "mesh/Lattice.h"
#include "mesh/Light.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"
#include "mesh/Scene.h"
#include "mesh/Set.h"
#include "mesh/Spline.h"
#include "mesh/SplineZone.h"
#include "mesh/Texture.h"

#include <memory>

// Every kind of this file: textures (relative, plain, cube), materials of three stages, meshes
// with normals and lights, actor types and a sector of actors, the spline and its zone; with
// _bAnimations, lights, attributes, sets, curves, animations of MESH and MATRIX modules (one
// packed) and an instance group too.
inline void fnFillFuzzScene(Msh_Scene& _roScene, bool _bAnimations = false)
{
    Msh_Texture* poTexture = _roScene.GetTexture(_roScene.AddTexture("t", 0));
    poTexture->SetNumFiles(2);
    poTexture->SetFile("a.tga", 0);
    poTexture->SetFile("b.tga", 1);
    poTexture->SetCubeEnvironment();
    Msh_Material* poMaterial = _roScene.GetMaterial(_roScene.AddMaterial("m"));
    poMaterial->SetNumStages(3);
    for (int iFormat : {3, 7})
    {
        Msh_Mesh* poMesh = _roScene.GetMesh(_roScene.AddMesh("mesh"));
        poMesh->SetNumLights(1);
        Msh_Element* poElement = poMesh->GetElement(poMesh->AddElement());
        if (iFormat == 7)
            poElement->SetNormals();
        poElement->SetNumWedges(3);
        poElement->AddFace(0, 1, 2);
        poElement->AddFace(2, 1, 0);
    }
    _roScene.AddActorType("tree");
    Msh_CActorSector* poSector = _roScene.GetActorSector(_roScene.AddActorSector("s"));
    poSector->GetActor(poSector->AddActor())->SetName("a");
    poSector->SetRadius(1.0f);
    // The path with each of its lists, and its slope zone.
    Msh_Spline& roSpline = *_roScene.GetSpline();
    roSpline.m_fn_vSetNumVertices(2);
    roSpline.m_fn_vSetLength(100.0f);
    roSpline.m_fn_vAddLocator(10.0f);
    roSpline.m_fn_iAddTypeLocator(20.0f, "sprint");
    roSpline.m_fn_poAddLayer("PAVES")->AddZone("z")->SetEnd(50.0f);
    auto poZone = std::make_unique<Msh_CSplineZone>();
    poZone->m_fn_vAddMarker(0.0f, 0.5f);
    poZone->m_fn_vAddMarker(100.0f, 0.5f);
    _roScene.SetSplineZone(std::move(poZone));
    if (!_bAnimations)
        return;
    _roScene.GetLight(_roScene.AddLight("l"))->SetType(2);
    Msh_CAttribute* poAttribute = _roScene.GetAttribute(_roScene.AddAttribute("a"));
    poAttribute->SetString("s");
    poAttribute->SetNote("n");
    _roScene.GetSet(_roScene.AddSet("set"))->AddNode("node");
    Msh_CCurve* poCurve = _roScene.GetCurve(_roScene.AddCurve("c"));
    poCurve->SetNumControlVertices(1);
    poCurve->GetAttributes().AddIntAttribute("i", 1);
    // The meshes become animations of one MESH module each; one more holds a MATRIX module of
    // two frames.
    Msh_CAnimation* poRigid = _roScene.GetAnimation(_roScene.AddAnimation("rigid"));
    poRigid->AddFloatAttribute("f", 1.0f);
    Msh_CAnimationLod* poLod = poRigid->GetLod(poRigid->AddLod(0));
    poLod->SetNumFrames(2);
    Msh_CModule* poModule = poLod->GetModule(poLod->AddModule("wheel"));
    poModule->SetFrameType(Msh_EFrameType_MATRIX);
    poModule->InitMatrixModule(*_roScene.GetMesh(0));
    poModule->AddFrameMatrix(nullptr);
    poModule->AddFrameMatrix(nullptr);
    _roScene.MakeAnimationsFromMeshes();
    // The last animation packed; a group of the scene's own with a placed and a lattice instance.
    _roScene.GetAnimation(_roScene.GetNumAnimations() - 1)->Compress(8, 8, 4);
    Msh_CInstanceGroup* poGroup = _roScene.GetInstanceGroup(_roScene.AddInstanceGroup(nullptr));
    const int iReference = poGroup->AddReference("mesh");
    Msh_CInstance* poPlaced = poGroup->GetInstance(poGroup->AddInstance());
    poPlaced->SetType(Msh_EInstanceType_MATRIX);
    poPlaced->SetReferenceIndex(iReference);
    const int iBent = poGroup->AddInstance();
    Msh_CInstance* poInstance = poGroup->GetInstance(iBent);
    poInstance->SetType(Msh_EInstanceType_LATTICE);
    poInstance->SetReferenceIndex(iReference);
    poInstance->SetLevel(1);
    poInstance->GetLattice()->Init(2, 2, 2);
    poGroup->GetSector(poGroup->AddSector("sector"))->AddInstance(iBent);
}
