// Msh_Profile: the height profile of a stage, a scene built from the stage scene's spline that
// draws the course as a flat silhouette in the unit square (x along the course, y the
// exaggerated height, the cobbled stretches of the "PAVES" layer in a second column of the
// texture). The drawing layer builds one when a loaded scene has a path and no static mesh.
//
// The class also keeps builders the game itself never calls (a 3D ribbon of the road, start and
// finish markers, a ribbon seen from above, their material set), for the tools that make the
// menus' track pictures.
#pragma once

#include "core/file/File.h"

#include <memory>

class Mem_CBlock;
class Msh_CLight;
class Msh_Element;
class Msh_Mesh;
class Msh_Scene;
class Msh_Spline;

// The picture of the profile and of the ribbon seen from above.
constexpr const char* MSH_PROFILE_TEXTURE = "./Textures/box/profil.tga";
constexpr const char* MSH_TOP_RIBBON_TEXTURE = "./Textures/profile/profil_noir.tga";
// The name of the profile's mesh, and so of its animation.
constexpr const char* MSH_PROFILE_NAME = "Profile2D";
// The layer of the cobbled stretches.
constexpr const char* MSH_PAVED_LAYER = "PAVES";
// The files of the start and finish markers, and where the ribbon seen from above is saved.
constexpr const char* MSH_START_MARKER_FILE = "Gui/mesh/start_spline.msh";
constexpr const char* MSH_FINISH_MARKER_FILE = "Gui/mesh/end_spline.msh";
constexpr const char* MSH_TOP_RIBBON_FILE = "test.msh";

class Msh_Profile
{
public:
    explicit Msh_Profile(Mem_CBlock* _poMemoryBlock);
    ~Msh_Profile();
    Msh_Profile(const Msh_Profile&) = delete;
    Msh_Profile& operator=(const Msh_Profile&) = delete;

    // The spline stays its owner's.
    void SetSpline(const Msh_Spline* _poSpline) { m_poSpline = _poSpline; }
    // The sampling resolution n.
    void SetNumVertices(int _iNumVertices) { m_iNumVertices = _iNumVertices; }

    // Builds the "Profile2D" scene: one animation of one strip of 2n wedges and 2n − 2 faces, one
    // instance, no static mesh. Without spline, or with fewer than two samples (or more than
    // 16-bit faces can address), it reports and builds nothing.
    void Build();
    // The built scene, null when none; the profile keeps it.
    Msh_Scene* GetScene() const { return m_poScene.get(); }
    // Frees the built scene.
    void Release();
    // Saves the built scene plain, or compressed and then frees it; a missing name or scene is
    // reported (C_File_eError_OPEN).
    C_File_EError Save(const char* _szFilename);
    C_File_EError SaveAndRelease(const char* _szFilename);

    // A new scene of the five track materials and textures (grass, sand, cinder, start,
    // finish) and the light it returns.
    Msh_CLight* BuildMaterialSet();
    // Adds a mesh "Piste" to the scene of BuildMaterialSet: the road as a ribbon of three wedges
    // across per sample (second curve, raised centre, first curve) drawn with material
    // _iMaterialNumber − 1 and lit by light 0.
    void BuildTrack(int _iMaterialNumber);
    // The meshes become animations, and every animation after the first becomes a module
    // "piste" of the first, which alone remains.
    void MergeTrackAnimations();
    // Adds modules "depart" and "arrivee" to the first level of animation 0, copied from the
    // marker files, and places the modules at _iModuleIndex + 2 _iIndexStep and the one after it
    // at the spline's first two locators.
    void AddStartFinish(int _iModuleIndex, int _iIndexStep);
    // Builds a new scene holding the path seen from above as a flat ribbon along the first curve
    // (_bFirstCurve set) or the second, of a width 3 % of the course's extent; _afBox gets its
    // box (min x, y, z, max x, y, z), *_pfScale the ribbon's width over the road's at the end.
    // The scene is saved as "test.msh".
    void BuildTopRibbon(int _bFirstCurve, float* _afBox, float* _pfScale);

private:
    // The checks of the builders: a spline, at least two samples and at most _iMaxVertices.
    bool m_fn_bCheck(int _iMaxVertices) const;
    // A new scene of one material drawing texture 0 and one mesh "Profile2D" of one element of
    // 2n zeroed wedges strung by 2n − 2 faces; false after the reports of the checks.
    bool m_fn_bPrepareStrip();
    // H(0) + 5 (H(t) − H(0)).
    float m_fn_fExaggeratedHeight(float _fT) const;

    Mem_CBlock* m_poMemoryBlock;
    const Msh_Spline* m_poSpline = nullptr;
    int m_iNumVertices = 0;
    std::unique_ptr<Msh_Scene> m_poScene;
    // The mesh and element being built, in m_poScene.
    Msh_Mesh* m_poMesh = nullptr;
    Msh_Element* m_poElement = nullptr;
};
