// Scene utilities: clones with geometry data of their own and the normals display.
#include "scene/GFScene.h"

#include "core/basic/Assert.h"
#include "scene/Lines.h"
#include "scene/VertexColorProperty.h"

#include <algorithm>

namespace {

// Works on whole trees through recursion or Walk: one part clones a tree and then separates its
// geometry data from the source, the other turns vertex frames into coloured line sets gathered
// under one new node. The line sets are built from data and world transforms as they stand at the
// call, so they do not follow later changes.
const Scene_CColor s_oNormalColor{0.0f, 1.0f, 0.0f, 1.0f};
const Scene_CColor s_oBinormalColor{1.0f, 0.0f, 0.0f, 1.0f};
const Scene_CColor s_oTangentColor{0.0f, 0.0f, 1.0f, 1.0f};

// The line set of one geometry, or null when it has no normals.
Scene_TPointer<Scene_CLines> fnMakeNormalLines(const Scene_CGeometry& _roGeometry)
{
    const Scene_CGeometryData* poData = _roGeometry.GetModelData();
    if (poData == nullptr || poData->m_vecNormals.empty())
        return nullptr;
    // The arrays are public and may differ in length; the shorter one bounds the loop.
    const std::size_t uiCount = std::min(poData->m_vecPositions.size(), poData->m_vecNormals.size());
    // Binormals and tangents are drawn only when both cover every vertex visited: with 3 vertices,
    // 3 tangents and 2 binormals, only the normals are shown.
    const bool bFrame = poData->m_vecBinormals.size() >= uiCount && poData->m_vecTangents.size() >= uiCount &&
                        !poData->m_vecBinormals.empty();
    std::vector<Scene_CPoint3> vecPoints;
    std::vector<Scene_CColor> vecColors;
    std::vector<std::uint8_t> vecFlags;
    // Positions, colours and flags must stay parallel, one entry per point. The flag is 1 on a
    // line's first point and 0 on its last, so a vertex with a full frame adds six points flagged
    // 1 0 1 0 1 0.
    const auto fnAddLine = [&](const Scene_CPoint3& _roFrom, const Scene_CPoint3& _roDirection, const Scene_CColor& _roColor) {
        vecPoints.push_back(_roFrom);
        vecPoints.push_back(_roFrom + _roDirection);
        vecColors.insert(vecColors.end(), 2, _roColor);
        vecFlags.push_back(1);
        vecFlags.push_back(0);
    };
    for (std::size_t i = 0; i < uiCount; ++i)
    {
        const Scene_CPoint3& roVertex = poData->m_vecPositions[i];
        fnAddLine(roVertex, poData->m_vecNormals[i], s_oNormalColor);
        if (bFrame)
        {
            fnAddLine(roVertex, poData->m_vecBinormals[i], s_oBinormalColor);
            fnAddLine(roVertex, poData->m_vecTangents[i], s_oTangentColor);
        }
    }
    auto* poLinesData = new Scene_CLinesData();
    poLinesData->SetVertices(std::move(vecPoints), {}, std::move(vecColors));
    poLinesData->SetConnections(std::move(vecFlags));
    Scene_TPointer<Scene_CLines> spLines = new Scene_CLines(poLinesData);
    spLines->SetRotate(_roGeometry.GetWorldRotate());
    spLines->SetTranslate(_roGeometry.GetWorldTranslate());
    // The vertex colours are taken as emissive, so the lines show their own colours whatever the
    // lighting.
    auto* poVertexColor = new Scene_CVertexColorProperty();
    poVertexColor->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
    poVertexColor->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
    spLines->AttachProperty(poVertexColor);
    return spLines;
}

} // namespace

void GFScene::DeepCopyGeometryData(Scene_CObject* _poObject)
{
    if (_poObject == nullptr)
        return;
    if (Scene_CGeometry* poGeometry = _poObject->AsGeometry())
    {
        poGeometry->DeepCopyGeometryData();
        return;
    }
    Scene_CNode* poNode = _poObject->AsNode();
    if (poNode == nullptr)
        return;
    // Child slots may be null, hence the test before descending.
    for (int i = 0; i < poNode->GetChildCount(); ++i)
    {
        // Held while visited.
        const Scene_TPointer<Scene_CObject> spChild = poNode->GetAt(i);
        if (spChild)
            DeepCopyGeometryData(spChild.get());
    }
}

void GFScene::Clone(Scene_TPointer<Scene_CObject>& _rspClone, const Scene_CObject* _poObject)
{
    Scene_TPointer<Scene_CObject> spClone = _poObject != nullptr ? _poObject->Clone() : nullptr;
    // Assigned before the check, so that a failure also clears whatever the caller's reference
    // held.
    _rspClone = spClone;
    if (!VZ_CHECK(spClone, "Probleme de clonage !"))
        return;
    // Until this step the clone's geometries share their data with the source.
    DeepCopyGeometryData(spClone.get());
}

Scene_TPointer<Scene_CNode> GFScene::CreateNormalsDisplay(Scene_CObject* _poObject)
{
    if (_poObject == nullptr)
        return nullptr;
    Scene_TPointer<Scene_CNode> spNormals = new Scene_CNode();
    spNormals->SetName("normals");
    _poObject->Walk([&](Scene_CObject& _roObject) {
        // Geometries without normals give a null line set and add no child, so the returned node
        // may be empty.
        if (const Scene_CGeometry* poGeometry = _roObject.AsGeometry())
            if (Scene_TPointer<Scene_CLines> spLines = fnMakeNormalLines(*poGeometry))
                spNormals->AttachChild(spLines.get());
        return true;
    });
    return spNormals;
}
