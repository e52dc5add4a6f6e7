// Scene utilities the stage builders and the game share: clones whose geometry data is their
// own, deep copies of geometry data under a node, and the normals display (a line set showing
// each vertex's normal, binormal and tangent). Precaching for the renderer is the renderer's
// (render/ScenePrecache.h).
#pragma once

#include "scene/Node.h"

namespace GFScene {

// Gives every geometry of the tree its own copy of its geometry data, so that changing the tree
// leaves the trees it was cloned from unchanged. Nothing for null.
void DeepCopyGeometryData(Scene_CObject* _poObject);

// A clone of the object whose geometries have their own data. A missing object or clone is
// reported ("Probleme de clonage !") and leaves the out reference null.
void Clone(Scene_TPointer<Scene_CObject>& _rspClone, const Scene_CObject* _poObject);

// A node named "normals" holding, for every geometry with normals below the object, a line set
// at the geometry's world rotation and translation: per vertex v a green line from v to v + N,
// and with binormals and tangents a red one to v + B and a blue one to v + T. Null for null.
Scene_TPointer<Scene_CNode> CreateNormalsDisplay(Scene_CObject* _poObject);

} // namespace GFScene
