// The end of a stage build's scene work: the registered blocs cleaned by the scene optimiser's
// passes, then sibling tri-shapes that can be drawn together merged into larger shapes within
// 16-bit counts (for very large parts only within cells of the ground, so that culling still
// works); and the vertex statistics of a stage by kind, for the logs.
#pragma once

#include <string>
#include <vector>

class Scene_CNode;
class Scene_CObject;
class Scene_CTriShape;

// The most vertices, and the most triangles, a merged shape holds.
inline constexpr int StageBuilder_iMaxMergedVertices = 32766;
inline constexpr int StageBuilder_iMaxMergedTriangles = 32766;
// The side of a merge cell; a shape's cell is its world-bound centre's x and y divided by it,
// truncated toward zero.
inline constexpr float StageBuilder_fMergeCellSize = 1000.0f;

struct World_SBuiltStage;

// Optimises the built stage's blocs registered whole, firing the "optimize" progress for each,
// then those registered by cell, and empties both lists.
void World_fnOptimizeBlocs(World_SBuiltStage& _roBuilt);
// The optimiser's passes over the object, then, for a node, the merge.
void StageBuilder_OptimizeNode(Scene_CObject* _poObject, bool _bByCell);
// Merges the compatible tri-shape children of every plain node of the tree, children first.
// Without _bByCell shapes whose data another sibling shares are left alone; with it only shapes
// of one cell merge.
void StageBuilder_MergeStaticShapes(Scene_CNode* _poNode, bool _bByCell);
// Whether two shapes can be drawn as one: alike data flags and arrays, the same texturing (or
// the same base file, ignoring case, and both or neither with a glow map), and neither named
// with the "ABV" prefix.
bool StageBuilder_CanMergeShapes(const Scene_CTriShape& _roA, const Scene_CTriShape& _roB);
// Joins the batch into its first shape, which gets new data in its parent's space and loses its
// own placement; a batch of one is answered unchanged.
Scene_CTriShape* StageBuilder_MergeShapes(const std::vector<Scene_CTriShape*>& _vecBatch);
// "Vertices: " then, per kind of the children of the object "stage" below the root in name
// order, "<kind>:<count> "; empty without a "stage".
std::string StageBuilder_GetStageStatistics(Scene_CObject* _poRoot);
// Adds the vertex count of every geometry of the tree.
void StageBuilder_CountVertices(Scene_CObject* _poTree, int& _riCounter);
