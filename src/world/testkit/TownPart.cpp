/*
 * Builds one node holding a grid of separate square shapes, each with its own vertex colours, turn
 * and scale. A colour property on the parent takes the colours as emissive, so the shapes show
 * without a light.
 */
#include "world/testkit/TownPart.h"

#include "scene/TriShape.h"
#include "scene/VertexColorProperty.h"

#include <algorithm>
#include <string>

Scene_TPointer<Scene_CNode> WorldTestkit_fnTownPart(int _iNumShapes, int _iPerRow)
{
    Scene_TPointer<Scene_CNode> spPart = new Scene_CNode();
    auto* poColors = new Scene_CVertexColorProperty();
    poColors->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
    poColors->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
    spPart->AttachProperty(poColors);
    // At least one shape per row keeps the divisions below valid. The row count rounds up: 10
    // shapes at 4 per row make 3 rows.
    const int iPerRow = std::max(_iPerRow, 1);
    const int iNumRows = (_iNumShapes + iPerRow - 1) / iPerRow;
    for (int i = 0; i < _iNumShapes; ++i)
    {
        const int iX = i % iPerRow;
        const int iY = i / iPerRow;
        // Red grows along the row, green from row to row, and blue steps through 0, 0.5 and 1. The
        // inner max avoids dividing by zero with a single column or row.
        const Scene_CColor oColor{static_cast<float>(iX) / static_cast<float>(std::max(iPerRow - 1, 1)),
                                  static_cast<float>(iY) / static_cast<float>(std::max(iNumRows - 1, 1)),
                                  static_cast<float>(i % 3) / 2.0f, 1.0f};
        auto* poData = new Scene_CTriShapeData();
        poData->SetVertices({{-0.8f, -0.8f, 0.0f}, {0.8f, -0.8f, 0.0f}, {0.8f, 0.8f, 0.0f}, {-0.8f, 0.8f, 0.0f}},
                            {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, std::vector<Scene_CColor>(4, oColor));
        poData->SetTriangles({{0, 1, 2}, {0, 2, 3}});
        poData->m_eConsistency = Scene_CGeometryData::eStatic;
        auto* poShape = new Scene_CTriShape(poData);
        poShape->SetName("house" + std::to_string(i));
        // Four per row stand at x = -3, -1, 1 and 3. The full grid is centred, so a part-filled
        // last row stays to the left.
        poShape->SetTranslate({2.0f * static_cast<float>(iX) - static_cast<float>(iPerRow - 1),
                               2.0f * static_cast<float>(iY) - static_cast<float>(iNumRows - 1), 0.0f});
        poShape->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(0.1f * static_cast<float>(i % 5)));
        poShape->SetScale(i % 2 == 0 ? 1.0f : 0.8f);
        spPart->AttachChild(poShape);
    }
    return spPart;
}
