// The grass field's mesh pool: the grass root the meshes hang under, the meshes themselves
// (made as the view needs them, never destroyed during play) and the fill of one mesh with one
// block of a region's blades. Each frame the regions in view get a mesh per block; a region
// that keeps its meshes costs nothing.
#pragma once

#include "framework/grass/GrassEngine.h"
#include "framework/grass/GrassMesh.h"

#include "scene/Node.h"

#include <memory>
#include <vector>

class GrassMeshPool : public GrassEngine
{
public:
    GrassMeshPool();
    ~GrassMeshPool() override;

    // What a new mesh gets beside its data (the scene above gives it its program and wind).
    virtual void AttachMeshExtras(GrassMesh& _roMesh);

    Scene_CNode* GetRoot() const { return m_spGrassRoot.get(); }
    const std::vector<std::unique_ptr<GrassMesh>>& GetMeshes() const { return m_vecMeshes; }

protected:
    // A new mesh of 32768 vertices under the grass root, hidden, appended to the pool.
    GrassMesh& m_fn_roCreateMesh();
    // Writes the block's blades into the mesh and shows it; nothing for a region or block
    // that is not there, or a block larger than a mesh.
    void m_fn_vFillMesh(GrassMesh& _roMesh, int _iRegion, int _iBlock);
    // Hides the mesh and lets it go from its block.
    static void s_fn_vFreeMesh(GrassMesh& _roMesh);
    // Culls the regions, frees the meshes of the culled ones and gives every block in view a
    // mesh, making new ones when the pool runs short.
    void m_fn_vUpdateMeshes();

    Scene_TPointer<Scene_CNode> m_spGrassRoot;
    std::vector<std::unique_ptr<GrassMesh>> m_vecMeshes;
    std::uint8_t m_ucNormals = 1;
    std::uint8_t m_ucSharedIndices = 1;

private:
    // The triangles a mesh of that many quads draws: made by the first mesh, kept while a
    // mesh uses them.
    std::shared_ptr<const GrassMesh::Indices> m_fn_spGetIndices(int _iQuads);

    std::weak_ptr<const GrassMesh::Indices> m_wpSharedIndices;
};
