// Msh_Scene: the in-memory model of one mesh and scene file (".msh"): counted, growable arrays of
// owned items (textures, materials, sets, curves, static meshes, animations, actor types, actor
// sectors, lights, animation instances, attributes, cameras, instance groups) that refer to each other by index,
// read from a file, built by code or merged from other scenes.
//
// This header declares the scene alone: the items include it to reach their scene (its material
// count, its actor types), and the scene's own operations, which use the items, live in
// SceneItems.cpp (life cycle, adders and finders), SceneFile.cpp (the file), SceneMerge.cpp and
// SceneBuild.cpp (operations over the items), SceneDump.cpp (the text diagnostics). Besides its
// items a scene owns one spline (its path, Spline.h) and at most one spline zone (SplineZone.h).
#pragma once

#include "mesh/MeshArray.h"
#include "mesh/MeshText.h"

#include "core/file/File.h"

#include <memory>
#include <string>

class Chk_CLoad;
class Mem_CBlock;
class Msh_CActorSector;
class Msh_CActorType;
class Msh_CAnimation;
class Msh_CAnimationInstance;
class Msh_CAttribute;
class Msh_CCamera;
class Msh_CCurve;
class Msh_CInstanceGroup;
class Msh_CLight;
class Msh_CProgress;
class Msh_CSet;
class Msh_Material;
class Msh_Mesh;
class Msh_Spline;
class Msh_CSplineZone;
class Msh_Texture;

// The description of a mesh file's root chunk.
constexpr const char* MSH_FILE_DESCRIPTION = "Mesh export v1.0";
// The tail of the crowd files, whose transparent materials load with the crowd's blend mode.
constexpr const char* MSH_CROWD_FILE_TAIL = "PeopleAnims.msh";

class Msh_Scene
{
public:
    // An empty scene; the memory block is the chunk reader's and writer's.
    explicit Msh_Scene(Mem_CBlock* _poMemoryBlock);
    ~Msh_Scene();
    Msh_Scene(const Msh_Scene&) = delete;
    Msh_Scene& operator=(const Msh_Scene&) = delete;

    // Frees every item and the file name; the scene is empty and can be loaded again.
    void Release();

    // Reads a ".msh" file: 0, or the error of the file layer. A file whose framing or counts
    // cannot be true is refused whole: reported, the scene left empty with its file name, and
    // C_File_eError_OPEN.
    C_File_EError Load(const char* _szFileName, const char* _szFolder = nullptr);
    // Writes the scene, wrapped in one zlib stream when asked: 0, or the error of the file
    // layer (the old file is then left as it was).
    C_File_EError Save(const char* _szFileName, int _bCompress = 0);
    // Reads a ".msh" file as it is stored: Load without what it does once the sections are
    // read (no crowd blend, no instances), so that the file can be shown and written back.
    C_File_EError LoadAsStored(const char* _szFileName, const char* _szFolder = nullptr);
    // Loads the file into a temporary scene and merges it into this one; a load that fails
    // merges nothing and gives its error.
    C_File_EError LoadAndMerge(const char* _szFileName);
    // Adds the other scene's sets, instance groups, cameras, curves, lights, actor types and
    // sectors, textures, materials and animations, items matched by name and the indices they
    // hold translated to this scene's, and appends its spline to this one; then every animation orders its levels
    // of detail.
    void Merge(const Msh_Scene& _roOther);

    const char* GetFileName() const { return m_oFileName.m_fn_szGet(); }
    void SetPathMode(int _iPathMode) { m_iPathMode = _iPathMode; }
    int GetPathMode() const { return m_iPathMode; }
    // The folder put before the relative texture files by the last Load.
    const char* GetBaseFolder() const { return m_strBaseFolder.c_str(); }
    Mem_CBlock* GetMemoryBlock() const { return m_poMemoryBlock; }
    // The scene's path, never null while the scene lives.
    Msh_Spline* GetSpline() const { return m_poSpline.get(); }
    // Load then reads the spline's length, locators and layers but not its vertices.
    void SkipSplineGeometry() { m_bSkipSplineGeometry = 1; }
    // The spline zone, null when the scene has none; the scene takes the one it is given and
    // frees the one it held.
    Msh_CSplineZone* GetSplineZone() const { return m_poSplineZone.get(); }
    void SetSplineZone(std::unique_ptr<Msh_CSplineZone> _poSplineZone);
    void SetSkipInstanceGroupFiles(int _bSkip) { m_bSkipInstanceGroupFiles = _bSkip; }

    // Group files loading group files: the scene whose instance group loads this one (null for
    // a scene loaded by its owner); whether a file is being loaded by this scene or one of those
    // that load it; and how many scenes load this one.
    void SetLoadingParent(const Msh_Scene* _poParent) { m_poLoadingParent = _poParent; }
    bool IsLoadingFile(const char* _szFileName, const char* _szFolder) const;
    int GetLoadingDepth() const;

    // The base folder of relative texture files: path mode 2 takes the root folder, "/" and the
    // folder part of the file name without its drive; any other mode the given folder (when
    // there is one) followed at once by the folder part of the file name.
    static std::string MakeBaseFolder(int _iPathMode, const char* _szRootFolder, const char* _szFolder,
                                      const char* _szFileName);

    // Diagnostics, written to a text file: a readable description of every item, and one line
    // per mesh frame of every module of every animation with its face, wedge and element
    // counts. A texture without files is given "Null.tga" on the way. 0, or the error of the
    // file layer (which reports it).
    C_File_EError Dump(const char* _szFileName);
    C_File_EError DumpStatistics(const char* _szFileName);

    // Textures.
    int GetNumTextures() const { return m_aoTextures.m_fn_iGetCount(); }
    int AddTexture(const char* _szName, int _iTag);
    Msh_Texture* GetTexture(int _iTextureIndex) const;
    int FindTexture(const char* _szName) const;
    void SetNumTextures(int _iNumTextures);
    // Materials.
    int GetNumMaterials() const { return m_aoMaterials.m_fn_iGetCount(); }
    int AddMaterial(const char* _szName);
    Msh_Material* GetMaterial(int _iMaterialIndex) const;
    int FindMaterial(const char* _szName) const;
    void SetNumMaterials(int _iNumMaterials);
    // Static meshes.
    int GetNumMeshes() const { return m_aoMeshes.m_fn_iGetCount(); }
    int AddMesh(const char* _szName);
    Msh_Mesh* GetMesh(int _iMeshIndex) const;
    // n empty meshes in a scene without meshes (a second call is reported and replaces them).
    void SetNumMeshes(int _iNumMeshes);
    // Actor types.
    int GetNumActorTypes() const { return m_aoActorTypes.m_fn_iGetCount(); }
    int AddActorType(const char* _szName);
    Msh_CActorType* GetActorType(int _iIndex) const;
    int FindActorType(const char* _szName) const;
    void ReserveActorTypes(int _iCount);
    // Actor sectors.
    int GetNumActorSectors() const { return m_aoActorSectors.m_fn_iGetCount(); }
    int AddActorSector(const char* _szName);
    Msh_CActorSector* GetActorSector(int _iIndex) const;
    int FindActorSector(const char* _szName) const;
    void ReserveActorSectors(int _iCount);
    // Cameras.
    int GetNumCameras() const { return m_aoCameras.m_fn_iGetCount(); }
    int AddCamera(const char* _szName);
    Msh_CCamera* GetCamera(int _iIndex) const;
    void ReserveCameras(int _iCount);
    // Sets (a null name leaves the set unnamed).
    int GetNumSets() const { return m_aoSets.m_fn_iGetCount(); }
    int AddSet(const char* _szName);
    Msh_CSet* GetSet(int _iSetIndex) const;
    int FindSet(const char* _szName) const;
    void ReserveSets(int _iCount);
    // Curves.
    int GetNumCurves() const { return m_aoCurves.m_fn_iGetCount(); }
    int AddCurve(const char* _szName);
    Msh_CCurve* GetCurve(int _iCurveIndex) const;
    int FindCurve(const char* _szName) const;
    void ReserveCurves(int _iCount);
    // Animations.
    int GetNumAnimations() const { return m_aoAnimations.m_fn_iGetCount(); }
    int AddAnimation(const char* _szName);
    Msh_CAnimation* GetAnimation(int _iAnimationIndex) const;
    // The first animation of that name; -1 when none (a null name is reported).
    int FindAnimationByName(const char* _szName) const;
    // The first animation whose first module of its first level of detail has that name; -1
    // when none (a null name is reported).
    int FindAnimation(const char* _szName) const;
    void ReserveAnimations(int _iCount);
    // Gives up the animation without freeing it: its slot is emptied and the count drops by one
    // (callers detach the last one).
    std::unique_ptr<Msh_CAnimation> DetachAnimation(int _iAnimationIndex);
    // Lights.
    int GetNumLights() const { return m_aoLights.m_fn_iGetCount(); }
    int AddLight(const char* _szName);
    Msh_CLight* GetLight(int _iLightIndex) const;
    int FindLight(const char* _szName) const;
    void ReserveLights(int _iCount);
    // Animation instances.
    int GetNumAnimationInstances() const { return m_aoAnimationInstances.m_fn_iGetCount(); }
    int AddAnimationInstance();
    Msh_CAnimationInstance* GetAnimationInstance(int _iAnimationIndex) const;
    void ReserveAnimationInstances(int _iCount);
    // Instance groups (InstanceGroup.h), found by their file name.
    int GetNumInstanceGroups() const { return m_aoInstanceGroups.m_fn_iGetCount(); }
    int AddInstanceGroup(const char* _szFileName);
    Msh_CInstanceGroup* GetInstanceGroup(int _iInstanceGroupIndex) const;
    int FindInstanceGroup(const char* _szFileName) const;
    void ReserveInstanceGroups(int _iCount);
    // Builds every instance group from its file, found in _szBaseFolder, prelit with the light
    // (when one is given); a crowd group ("PeopleAnims.msh") first.
    void LoadInstanceGroupFiles(const char* _szBaseFolder, const Msh_CLight* _poLight);
    // Scene attributes.
    int GetNumAttributes() const { return m_aoAttributes.m_fn_iGetCount(); }
    int AddAttribute(const char* _szName);
    Msh_CAttribute* GetAttribute(int _iIndex) const;
    void ReserveAttributes(int _iCount);

    // The wedge format (WedgeFormat.h), as elements and modules use it.
    static int GetWedgeSize(int _iFormat);
    static int GetWedgeOffset(int _iFormat, int _iComponent);
    static unsigned char* GetWedgeComponent(unsigned char* _pWedge, int _iFormat, int _iComponent);
    static int HasWedgeFlag(int _iFormat, int _iMask);

    // Calls the progress observer's Step when it follows instance sectors (the instance groups'
    // builder calls this once per sector).
    void StepProgress();
    // Every static mesh recomputes its box from its wedges and moves to its centre; then every
    // animation recomputes the boxes of its levels of detail.
    void ComputeBoundingBoxes();
    // Frees the modules' wedges, and their faces when asked (kept for transparent materials
    // unless forced).
    void ReleaseGeometryBuffers(int _bForce, int _bReleaseFaces);
    // The packed wedges of every animation (Module.h): packing, unpacking, and the largest
    // element an unpacked frame holds, in bytes (0 without packed modules).
    void CompressGeometry(int _iXYZPrecision, int _iUVPrecision, int _iColorBits);
    void DecompressGeometry();
    int GetMaxDecompressedSize() const;
    // Turns every static mesh into an animation of one level and one module (the mesh its one
    // frame), then adds an instance of every animation; the meshes are gone.
    void MakeAnimationsFromMeshes();
    // Turns the static meshes, in order, into the frames of one animation at the frame rate
    // given; the meshes are gone and no instance is added.
    void MakeAnimationFromMeshSequence(const char* _szName, const char* _szModuleName, float _fFrameRate);
    // Adds the other scene's texture 0 and material 0, and to every level of detail of every
    // animation an "axis" module drawn with that material, made of the other scene's first
    // module.
    void AddAxisFromScene(const Msh_Scene& _roOther);
    // Every actor sector recomputes its sphere from its actors.
    void ComputeActorSectorBounds();
    // Makes texture, material and mesh _iIndex (which must exist) carry the sprites of the map
    // _szMapName: the picture folder/<map name ending in "tga"> is cut into its sprites, the
    // texture names the texture folder + the map name, and the mesh gets one element of the
    // material with two wedges per sprite. 1, or 0 when the picture is missing (reported).
    int BuildFromSpriteMap(int _iIndex, const char* _szMapName, const char* _szFolder, const char* _szTextureFolder);

    // Set by the owner before Load: the colours of the default prelight light.
    int m_bDarkPrelight = 0;
    // Set by the owner: the height mode of the prelight and its threshold.
    int m_bHeightTint = 0;
    float m_fHeightTintLevel = 0.0f;
    // Set by the owner: the first level of detail kept when animations are read.
    int m_iFirstLod = 0;
    // Set by the owner: the observer of the load, may be null.
    Msh_CProgress* m_poProgress = nullptr;

private:
    // Reads the file's sections into the scene; a damaged file is refused whole, as Load says.
    C_File_EError m_fn_eReadFile(const char* _szFileName, const char* _szFolder);
    // Reads the root chunk's sections; false when the reader met an error.
    bool m_fn_bReadSections(Chk_CLoad& _roLoad);
    // The path a file opens as, made absolute and plain, to compare files being loaded.
    static std::string s_fn_strOpenedPath(const char* _szFileName, const char* _szFolder);

    Mem_CBlock* m_poMemoryBlock;
    Msh_CText m_oFileName;
    int m_iPathMode = 1;
    int m_bSkipInstanceGroupFiles = 0;
    std::string m_strBaseFolder;
    Msh_TItemArray<Msh_Texture> m_aoTextures;
    Msh_TItemArray<Msh_Material> m_aoMaterials;
    Msh_TItemArray<Msh_CSet> m_aoSets;
    Msh_TItemArray<Msh_CCurve> m_aoCurves;
    Msh_TItemArray<Msh_Mesh> m_aoMeshes;
    Msh_TItemArray<Msh_CAnimation> m_aoAnimations;
    Msh_TItemArray<Msh_CActorType> m_aoActorTypes;
    Msh_TItemArray<Msh_CActorSector> m_aoActorSectors;
    Msh_TItemArray<Msh_CLight> m_aoLights;
    Msh_TItemArray<Msh_CAnimationInstance> m_aoAnimationInstances;
    Msh_TItemArray<Msh_CAttribute> m_aoAttributes;
    Msh_TItemArray<Msh_CCamera> m_aoCameras;
    std::unique_ptr<Msh_Spline> m_poSpline;
    int m_bSkipSplineGeometry = 0;
    std::unique_ptr<Msh_CSplineZone> m_poSplineZone;
    Msh_TItemArray<Msh_CInstanceGroup> m_aoInstanceGroups;
    const Msh_Scene* m_poLoadingParent = nullptr;
    // The path of the file the last Load opened (s_fn_strOpenedPath).
    std::string m_strOpenedPath;
};
