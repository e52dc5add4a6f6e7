// The batched wheels of the riders.
#include "raceclient/riders/WheelBuffer.h"

#include "raceclient/race/ClientContext.h"
#include "scene/Quaternion.h"
#include "scene/SourceTexture.h"
#include "scene/TexturingProperty.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

namespace
{

// Given to every vertex once, in the constructor. m_fn_vAdd moves positions only, so the normals
// do not turn with the wheels.
const Scene_CPoint3 s_oNormal(0.0f, 0.0f, 1.0f);

Scene_CColor fnGrey()
{
    Scene_CColor oColor;
    oColor.r = 0.5f;
    oColor.g = 0.5f;
    oColor.b = 0.5f;
    oColor.a = 1.0f;
    return oColor;
}

} // namespace

// Swaps the extension and looks on disk: "wheel.tga" becomes "wheel.dds" if that file exists. A
// name that already ends in ".dds" comes back unchanged.
std::string IRC2_CWheelBuffer::s_fn_strChooseTexture(const std::string& _strFile)
{
    std::filesystem::path oTwin(_strFile);
    oTwin.replace_extension(".dds");
    std::error_code oError;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    if (oTwin.string() != _strFile && std::filesystem::is_regular_file(oTwin, oError))
        return oTwin.string();
    return _strFile;
}

// Allocates room for all copies up front, with fixed texture coordinates, normals, colours and
// triangles, so that a frame only has to rewrite positions. A null or empty template leaves the
// capacity at 0, and such a buffer takes no wheel.
IRC2_CWheelBuffer::IRC2_CWheelBuffer(const Scene_CTriShape* _poTemplate, int _iMaxCopies, const std::string& _strTexture)
{
    const Scene_CTriShapeData* poTemplate = _poTemplate != nullptr ? _poTemplate->GetTriData() : nullptr;
    m_spData = new Scene_CTriShapeData;
    m_spShape = new Scene_CTriShape(m_spData.get());
    m_spShape->SetName("objectbuffer" + std::to_string(IRC2_fnGetClientContext().m_iWheelBufferCounter++));
    const int iVertices = poTemplate != nullptr ? poTemplate->GetVertexCount() : 0;
    if (iVertices > 0)
    {
        // 16-bit indices reach 65536 vertices: a template of 300 fits 65536 / 300 = 218 times, the
        // highest index being 65399. The clamp also turns a negative request into 0.
        const int iFit = (std::numeric_limits<std::uint16_t>::max() + 1) / iVertices;
        m_iMaxCopies = std::clamp(_iMaxCopies, 0, iFit);
        m_vecTemplatePositions = poTemplate->m_vecPositions;
        m_iTemplateTriangles = poTemplate->GetTriangleCount();
    }
    const std::size_t uiTotal = static_cast<std::size_t>(m_iMaxCopies) * static_cast<std::size_t>(iVertices);
    std::vector<std::vector<Scene_CTexCoord>> vecUVs;
    // A set whose size differs from the vertex count is left out, as the repeated copies would no
    // longer line up with the vertices.
    if (poTemplate != nullptr && !poTemplate->m_vecUVSets.empty() && static_cast<int>(poTemplate->m_vecUVSets[0].size()) == iVertices)
    {
        vecUVs.emplace_back();
        for (int k = 0; k < m_iMaxCopies; ++k)
            vecUVs[0].insert(vecUVs[0].end(), poTemplate->m_vecUVSets[0].begin(), poTemplate->m_vecUVSets[0].end());
    }
    m_spData->SetVertices(std::vector<Scene_CPoint3>(uiTotal), std::vector<Scene_CPoint3>(uiTotal, s_oNormal),
                          std::vector<Scene_CColor>(uiTotal, fnGrey()), std::move(vecUVs));
    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    for (int k = 0; k < m_iMaxCopies && poTemplate != nullptr; ++k)
        for (const auto& roTriangle : poTemplate->GetTriangles())
        {
            std::array<std::uint16_t, 3> aTriangle{};
            // Copy k owns the vertices from k * iVertices on: with 300 vertices, index 5 of copy 2
            // becomes 605. The limit on copies keeps the cast from losing bits.
            for (std::size_t i = 0; i < 3; ++i)
                aTriangle[i] = static_cast<std::uint16_t>(roTriangle[i] + k * iVertices);
            vecTriangles.push_back(aTriangle);
        }
    m_spData->SetTriangles(std::move(vecTriangles));
    m_spData->m_eConsistency = Scene_CGeometryData::eVolatile;

    Scene_TPointer<Scene_CTexturingProperty> spTexturing = new Scene_CTexturingProperty;
    Scene_CTextureMap oBase;
    oBase.m_spTexture = new Scene_CSourceTexture(s_fn_strChooseTexture(_strTexture));
    oBase.m_eFilter = Scene_CTextureMap::eTrilinear;
    spTexturing->SetMap(Scene_CTexturingProperty::eBase, oBase);
    m_spShape->AttachProperty(spTexturing.get());
    // Sets the active counts to 0, so the unfilled positions are not drawn before the first frame.
    m_fn_vFinish(0.0f);
    m_spShape->UpdateProperties();
}

// Only the counters go back; the shape keeps its last active counts until m_fn_vFinish.
void IRC2_CWheelBuffer::m_fn_vReset()
{
    m_iNumVertices = 0;
    m_iNumIndices = 0;
    m_iNumCopies = 0;
}

void IRC2_CWheelBuffer::m_fn_vAdd(const Scene_CTransform& _roWorld)
{
    // The capacity test is what keeps the writes below inside the positions, which never grow.
    if (m_iNumCopies >= m_iMaxCopies || m_spShape->GetAppCulled())
        return;
    const std::size_t uiFirst = static_cast<std::size_t>(m_iNumVertices);
    for (std::size_t i = 0; i < m_vecTemplatePositions.size(); ++i)
        m_spData->m_vecPositions[uiFirst + i] = _roWorld * m_vecTemplatePositions[i];
    m_iNumVertices += static_cast<int>(m_vecTemplatePositions.size());
    m_iNumIndices += 3 * m_iTemplateTriangles;
    ++m_iNumCopies;
}

// Hands this frame's counts to the shape, so copies left over from a fuller frame stay beyond the
// active range. It must follow the last m_fn_vAdd, or later wheels are missing from both counts
// and bound.
void IRC2_CWheelBuffer::m_fn_vFinish(float _fTime)
{
    m_spData->SetActiveVertexCount(m_iNumVertices);
    m_spData->SetActiveTriangleCount(m_iNumIndices / 3);
    m_spData->MarkAsChanged(Scene_CGeometryData::ePositions);
    Scene_CBound oBound;
    // Limited to the vertices filled this frame; stale positions behind them would stretch the
    // bound.
    oBound.ComputeFromPoints(m_spData->m_vecPositions.data(), m_iNumVertices);
    m_spShape->SetFixedBound(oBound);
    m_spShape->Update(_fTime);
}

void IRC2_fn_vAddRiderWheels(IRC2_CWheelBuffer* _poFront, IRC2_CWheelBuffer* _poRear, const Scene_CTransform& _roRider,
                             const Scene_CTransform& _roFrontPlace, const Scene_CTransform& _roRearPlace, float _fWheelAngle, int _iCrowdClass)
{
    if (_iCrowdClass != 0 && _iCrowdClass != 1)
        return;
    Scene_CTransform oTurn;
    if (_iCrowdClass == 0)
        oTurn.m_oRotate = Scene_CQuaternion::s_fn_oFromAngleAxis(_fWheelAngle, Scene_CPoint3(1.0f, 0.0f, 0.0f)).ToRotation();
    // Read from right to left: the wheel turns about its own centre, moves to its place on the
    // bike, then follows the rider. Putting the turn elsewhere would swing the wheel around
    // another origin.
    if (_poFront != nullptr)
        _poFront->m_fn_vAdd(_roRider * _roFrontPlace * oTurn);
    if (_poRear != nullptr)
        _poRear->m_fn_vAdd(_roRider * _roRearPlace * oTurn);
}
