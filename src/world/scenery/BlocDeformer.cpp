/*
 * Bends straight models onto a road, with local y running along it, x across it and z up. An Init
 * call sets the splines and the stretch or position, Deform maps one point with its frame, and
 * DeformGeometry and DeformChildren put whole models through it. Places along the road are
 * fractions of spline length, looked up separately on the centre line, which gives height and
 * slope, and on the guide, whose parameter serves both borders. The splines are held by pointer
 * and must outlive the deformer's use.
 */
#include "world/scenery/BlocDeformer.h"

#include "core/basic/Assert.h"
#include "core/signal/BuildSlice.h"
#include "scene/Geometry.h"
#include "scene/Node.h"
#include "scene/ValueExtraData.h"
#include "stage/Spline.h"

#include <algorithm>
#include <cmath>

// Start and end are fractions of the road's length, and an end before the start lays the bloc
// against the road's direction. _fLength is the model's own length in local y, which Deform
// stretches or squeezes onto that stretch.
void BlocDeformer::InitAlongRoad(float _fStart, float _fEnd, float _fLength, const TQ_Spline& _roCentre,
                                 const TQ_Spline& _roGuide, const TQ_Spline& _roLeft, const TQ_Spline& _roRight,
                                 float _fWidth, float _fLateralOffset, EDeformType _eDeformType)
{
    VZ_ASSERT(_eDeformType == EDeformType_ROAD || _eDeformType == EDeformType_BUILDING, "wrong deformation type");
    m_fWidth = _fWidth;
    m_fLength = _fLength;
    m_fStart = _fStart;
    m_fEnd = _fEnd;
    m_bReversed = _fEnd < _fStart;
    m_poGuide = &_roGuide;
    m_poLeft = &_roLeft;
    m_poRight = &_roRight;
    m_poCentre = &_roCentre;
    m_fLateralOffset = _fLateralOffset;
    m_eDeformType = _eDeformType;
    m_fBaseHeight = 0.0f;
    // A building keeps a level base, so one height serves all its points: the road's height at the
    // higher of the two ends.
    if (_eDeformType == EDeformType_BUILDING)
    {
        Scene_CPoint3 oPoint;
        const float fZStart = _roCentre.GetPoint(_roCentre.GetPointAtLength(_fStart, oPoint)).z;
        const float fZEnd = _roCentre.GetPoint(_roCentre.GetPointAtLength(_fEnd, oPoint)).z;
        m_fBaseHeight = std::max(fZStart, fZEnd);
    }
}

// Places an object around one position instead of over a stretch. Its length stays 0 because
// Deform measures local y in real units along the guide for this type. The direction has to be
// passed in, as equal start and end cannot tell it.
void BlocDeformer::InitObject(float _fPosition, bool _bReversed, const TQ_Spline& _roCentre, const TQ_Spline& _roGuide,
                              const TQ_Spline& _roLeft, const TQ_Spline& _roRight, float _fWidth, float _fLateralOffset,
                              EDeformType _eDeformType)
{
    VZ_ASSERT(_eDeformType == EDeformType_OBJECT, "wrong deformation type");
    m_fWidth = _fWidth;
    m_fLength = 0.0f;
    m_fStart = _fPosition;
    m_fEnd = _fPosition;
    m_bReversed = _bReversed;
    m_poGuide = &_roGuide;
    m_poLeft = &_roLeft;
    m_poRight = &_roRight;
    m_poCentre = &_roCentre;
    m_fLateralOffset = _fLateralOffset;
    m_eDeformType = _eDeformType;
    m_fBaseHeight = 0.0f;
}

// Builds the rotation for normals and other directions. It needs the same blend factor and
// parameters that placed the point, so that the frame matches the bent surface there.
Scene_CMatrix3 BlocDeformer::m_fn_oTurn(float _fE, float _fCentreParam, float _fGuideParam) const
{
    // The road's direction across the bloc, from the borders' directions.
    Scene_CPoint3 oDirection =
        m_poLeft->GetTangent(_fGuideParam) * (1.0f - _fE) + m_poRight->GetTangent(_fGuideParam) * _fE;
    if (m_bReversed)
        oDirection = -oDirection;
    oDirection.Unitize();
    // Local y turns to the road's direction in plan: our z rotation runs counter-clockwise.
    const float fHeading = std::atan2(oDirection.x, oDirection.y);
    // A road towards +x has a heading of a quarter turn, and the negated rotation takes local y
    // from (0, 1) to (1, 0).
    const Scene_CMatrix3 oHeading = Scene_CMatrix3::s_fn_oRotationZ(-fHeading);

    // Then the bloc leans with the centre line's slope, about the horizontal axis across the
    // road, so that local y climbs where the road climbs ahead of the bloc.
    const Scene_CPoint3 oSlope = m_poCentre->GetTangent(_fCentreParam);
    const float fPlan = std::hypot(oSlope.x, oSlope.y);
    Scene_CPoint3 oAcross(std::cos(fHeading), -std::sin(fHeading), 0.0f);
    // Negative when the bloc faces against the centre line, in which case a climb becomes a
    // descent. A rise of 1 in 10 pitches by about 5.7 degrees, or by -5.7 for a reversed bloc.
    const float fAhead = oSlope.x * std::sin(fHeading) + oSlope.y * std::cos(fHeading);
    const float fPitch = std::atan2(fAhead < 0.0f ? -oSlope.z : oSlope.z, fPlan);
    // The heading applies first, since the pitch axis is already given in the turned position.
    return Scene_CMatrix3::s_fn_oRotation(fPitch, oAcross) * oHeading;
}

// Works in place, and a failed check leaves the point and its vectors untouched. Binormal and
// tangent are turned only when a normal is passed too.
void BlocDeformer::Deform(Scene_CPoint3& _roPoint, Scene_CPoint3* _poNormal, Scene_CPoint3* _poBinormal,
                          Scene_CPoint3* _poTangent) const
{
    if (!VZ_CHECK(m_poGuide != nullptr && m_poLeft != nullptr && m_poRight != nullptr && m_poCentre != nullptr,
                  "deformer without road"))
        return;
    if (!VZ_CHECK(m_fWidth > 0.0f, "deformer of no width"))
        return;
    const float fL = m_poGuide->GetLength(0.0f, 1.0f);
    if (!VZ_CHECK(fL > 0.0f, "deformer along a guide of no length"))
        return;

    float fS = 0.0f;
    switch (m_eDeformType)
    {
    case EDeformType_ROAD:
    case EDeformType_BUILDING:
    {
        if (!VZ_CHECK(m_fLength > 0.0f, "deformer of no length"))
            return;
        // For a length of 10, y from -5 to 5 maps to 0 to 1, and points beyond are pressed onto
        // the end. With start 0.2 and end 0.4, y 2.5 gives 0.75 and so 0.35 along the road.
        const float fC = std::clamp(_roPoint.y / m_fLength + 0.5f, 0.0f, 1.0f);
        fS = (1.0f - fC) * m_fStart + fC * m_fEnd;
        break;
    }
    case EDeformType_OBJECT:
        // Dividing by the guide's length turns units into a fraction. Nothing is clamped here, so
        // an object near a road end can reach below 0 or above 1.
        fS = m_bReversed ? m_fStart - _roPoint.y / fL : m_fStart + _roPoint.y / fL;
        break;
    default:
        VZ_ASSERT(0, "c pas code");
        return;
    }

    Scene_CPoint3 oPoint;
    // One fraction generally means different parameters on two splines, so each gets its own
    // lookup.
    const float fCentreParam = m_poCentre->GetPointAtLength(fS, oPoint);
    const float fGuideParam = m_poGuide->GetPointAtLength(fS, oPoint);
    // 0 is the left border and 1 the right; values outside reach past the borders. With a width of
    // 8 and an offset of 1, x 1 lands in the middle.
    const float fE = (_roPoint.x - m_fLateralOffset) / m_fWidth + 0.5f;

    Scene_CPoint3 oResult = m_poLeft->GetPoint(fGuideParam) * (1.0f - fE) + m_poRight->GetPoint(fGuideParam) * fE;
    // Past a road end the point goes on straight. Using the left border's tangent for the whole
    // width keeps the overhanging cross-sections parallel. On a guide of 100, a fraction of 1.02
    // adds twice the tangent.
    if (fS < 0.0f)
        oResult = oResult - m_poLeft->GetTangent(0.0f) * (fL * (0.0f - fS));
    else if (fS > 1.0f)
        oResult = oResult + m_poLeft->GetTangent(1.0f) * (fL * (fS - 1.0f));
    // Replaces the height blended from the borders, so a cross-section stays level from side to
    // side.
    oResult.z = _roPoint.z + (m_eDeformType == EDeformType_BUILDING ? m_fBaseHeight : m_poCentre->GetPoint(fCentreParam).z);
    _roPoint = oResult;

    if (_poNormal == nullptr)
        return;
    const Scene_CMatrix3 oTurn = m_fn_oTurn(fE, fCentreParam, fGuideParam);
    *_poNormal = oTurn * *_poNormal;
    _poNormal->Unitize();
    if (_poBinormal != nullptr)
        *_poBinormal = oTurn * *_poBinormal;
    if (_poTangent != nullptr)
        *_poTangent = oTurn * *_poTangent;
}

namespace {

// Null when the attribute is missing or of another type, which keeps an absent value apart from a
// stored 0. The pointer leads into data held by the object.
const float* fnFloatAttribute(const Scene_CObject& _roObject, const char* _szName)
{
    const auto* poData = dynamic_cast<const Scene_CFloatExtraData*>(_roObject.GetExtraData(_szName));
    return poData != nullptr ? &poData->GetValue() : nullptr;
}

} // namespace

// Bakes the placement and the bend into the vertices, so running it twice on one geometry would
// bend it twice. It changes the deformer's type and base height while it works, so one deformer
// must not serve two geometries at the same time.
void BlocDeformer::DeformGeometry(Scene_CGeometry& _roGeometry)
{
    const EDeformType eType = m_eDeformType;
    const float fBaseHeight = m_fBaseHeight;
    const float* pfMin = fnFloatAttribute(_roGeometry, "building_min");
    const float* pfMax = fnFloatAttribute(_roGeometry, "building_max");
    if (pfMin != nullptr && pfMax != nullptr)
    {
        // The two ends are deformed while the original type still applies, so that their z is the
        // road's height there; after the switch both would return the old base height.
        Scene_CPoint3 oFront(0.0f, *pfMin, 0.0f);
        Scene_CPoint3 oBack(0.0f, *pfMax, 0.0f);
        Deform(oFront);
        Deform(oBack);
        m_fBaseHeight = std::max(oFront.z, oBack.z);
        m_eDeformType = EDeformType_BUILDING;
    }

    // Shared data is copied first, or every other geometry using it would be bent as well. The
    // pointer is fetched after the copy for the same reason.
    if (_roGeometry.GetModelData() != nullptr && _roGeometry.GetModelData()->GetRefCount() > 1)
        _roGeometry.DeepCopyGeometryData();
    if (Scene_CGeometryData* poData = _roGeometry.GetModelData())
    {
        // The placement goes into the vertices first.
        const Scene_CTransform& roLocal = _roGeometry.GetLocalTransform();
        for (Scene_CPoint3& roPosition : poData->m_vecPositions)
            roPosition = roLocal * roPosition;
        for (auto* pvecVectors : {&poData->m_vecNormals, &poData->m_vecBinormals, &poData->m_vecTangents})
            for (Scene_CPoint3& roVector : *pvecVectors)
                roVector = roLocal.m_oRotate * roVector;
        for (Scene_CPoint3& roNormal : poData->m_vecNormals)
            roNormal.Unitize();

        const std::size_t uiCount = poData->m_vecPositions.size();
        // Vectors are passed on only when there is one for each position, as the loop uses the
        // same index for all arrays.
        const bool bNormals = poData->m_vecNormals.size() == uiCount;
        const bool bFrames = bNormals && poData->m_vecBinormals.size() == uiCount && poData->m_vecTangents.size() == uiCount;
        for (std::size_t i = 0; i < uiCount; ++i)
        {
            // A long object bent along its road is many vertices: a stage build may stop among them.
            if (i % 256 == 0)
                BuildSlice_fnYield();
            Deform(poData->m_vecPositions[i], bNormals ? &poData->m_vecNormals[i] : nullptr,
                   bFrames ? &poData->m_vecBinormals[i] : nullptr, bFrames ? &poData->m_vecTangents[i] : nullptr);
        }
        poData->UpdateBound();
        poData->MarkAsChanged(Scene_CGeometryData::ePositions | Scene_CGeometryData::eNormals |
                              Scene_CGeometryData::eBinormalsTangents);
    }
    // The vertices already contain this placement, so leaving it set would apply it a second time.
    // It must come after the loops, which read it by reference.
    _roGeometry.SetScale(1.0f);
    _roGeometry.SetTranslate(Scene_CPoint3());
    _roGeometry.SetRotate(Scene_CMatrix3());

    // Restores the settings, so a geometry with building attributes does not affect the next one.
    m_eDeformType = eType;
    m_fBaseHeight = fBaseHeight;
}

// Handles direct children only: geometry is bent, an instance is moved and turned as a whole, and
// any other child receives just the node's rotation.
void BlocDeformer::DeformChildren(Scene_CNode& _roNode)
{
    for (int i = 0; i < _roNode.GetChildCount(); ++i)
    {
        Scene_CObject* poChild = _roNode.GetAt(i);
        if (poChild == nullptr)
            continue;
        // Hands the node's rotation down before it is cleared at the end.
        poChild->SetRotate(poChild->GetRotate() * _roNode.GetRotate());
        if (Scene_CGeometry* poGeometry = poChild->AsGeometry())
            DeformGeometry(*poGeometry);
        else if (poChild->GetExtraData("instance") != nullptr)
        {
            Scene_CPoint3 oPosition = poChild->GetTranslate();
            Scene_CPoint3 oDirection(1.0f, 0.0f, 0.0f);
            // The direction goes in as a normal, so Deform turns it along with the road while
            // moving the origin.
            Deform(oPosition, &oDirection);
            poChild->SetTranslate(oPosition);
            const float fAngle = std::atan2(oDirection.x, oDirection.y);
            poChild->SetRotate(poChild->GetRotate() * Scene_CMatrix3::s_fn_oRotationZ(-fAngle));
        }
    }
    _roNode.SetTranslate(Scene_CPoint3());
    _roNode.SetRotate(Scene_CMatrix3());
}
