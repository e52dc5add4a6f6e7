// The scene optimiser's passes: they clean a built tree without changing what it draws. The
// stage runs them on the parts it built (Scene_fnOptimizeTree) before it merges static shapes;
// the merge itself tidies each merged shape with the last two passes.
//
// Every pass keeps an object that carries the "NiOptimizeKeep" extra data, and only removes or
// reshapes plain nodes (a level-of-detail or switch node's children are its meaning). Our scene
// graph has no multi-material nodes, so that pass of the original optimiser has no counterpart.
#pragma once

class Scene_CObject;
class Scene_CTriShape;

// The extra data that keeps an object from the passes that would remove it.
inline constexpr const char* Scene_szOptimizeKeep = "NiOptimizeKeep";

// Drops the trailing UV sets of each geometry that no map of the texturing property reaching it
// reads (geometry drawn by a named shader keeps every set: its shader may read them).
void Scene_fnRemoveExtraUVSets(Scene_CObject* _poObject);
// Makes every property of the tree equal to an earlier one of the tree the same object.
void Scene_fnRemoveDuplicateProperties(Scene_CObject* _poObject);
// Detaches the texturing properties that hold no texture at all.
void Scene_fnRemoveBadTexturingProperties(Scene_CObject* _poObject);
// Removes the plain nodes below the object left without children (children first, so a node
// whose children all went goes too).
void Scene_fnRemoveChildlessNodes(Scene_CObject* _poObject);
// Replaces each plain node below the object that has exactly one child, and nothing else of its
// own (properties, controllers, effects, extra data), by that child, its placement composed
// with the node's.
void Scene_fnRemoveSingleChildNodes(Scene_CObject* _poObject);
// Moves the children of sibling plain nodes that are alike (placement, properties, flags, no
// controllers, effects nor extra data) into the first of them and removes the others.
void Scene_fnMergeSiblingNodes(Scene_CObject* _poObject);
// Orders the children of each plain node so that those with the same texturing property follow
// each other (groups in the order of their first child; the order inside a group kept).
void Scene_fnSortByTexturingProperty(Scene_CObject* _poObject);
// Removes the triangles of a shape that name one vertex twice.
void Scene_fnRemoveDegenerateTriangles(Scene_CTriShape* _poShape);
// Joins the vertices of a shape that are equal in every array into the first of them; the
// triangles follow and the vertices no triangle uses any more go.
void Scene_fnCollapseDuplicateVertices(Scene_CTriShape* _poShape);

// The passes in the order the stage runs them: UV sets, duplicate and bad properties; then, for
// a node, childless and single-child nodes, sibling nodes and the texturing order.
void Scene_fnOptimizeTree(Scene_CObject* _poObject);
