// Msh_Spline: the path through a scene (a stage's road) as a chain of quadratic segments for two
// curves side by side, with its length, point markers along it (locators), typed markers and
// named layers of intervals along it (the cobbles of "PAVES"). Every scene owns one; the height
// profile and the spline zone evaluate it by a fraction t of the path or by vertex.
//
// Segment i of a curve is P(s) = P[i] + s B[i] + s² C[i] for s in [0, 1); the fraction t maps
// to a = t (n − 1) in single precision, i = trunc(a), s = a − i. The coefficients come from the
// file; the spline never computes them.
#pragma once

#include "mesh/MeshArray.h"
#include "mesh/MeshText.h"

#include "core/tools/Basic3D.h"

#include <memory>
#include <vector>

class Chk_CLoad;
class Chk_CSave;
class Msh_Scene;

// trunc(_fValue) limited to _iMin.._iMax; _iMin for what is no number. The conversions of
// lengths and fractions that come from a file.
int Msh_fnTruncate(float _fValue, int _iMin, int _iMax);
// The order of the sorts along a path: a three-way comparison of the difference of two floats;
// what is no number goes after every number, so that the order stays strict.
bool Msh_fnFloatLess(float _fA, float _fB);

// A typed point marker: a position along the path and the kind of the mark.
class Msh_CSplineTypeLocator
{
public:
    explicit Msh_CSplineTypeLocator(Msh_Scene* _poScene = nullptr) : m_poScene(_poScene) {}

    float GetPosition() const { return m_fPosition; }
    void SetPosition(float _fPosition) { m_fPosition = _fPosition; }
    // Null while none was set.
    const char* GetType() const { return m_oType.m_fn_szGet(); }
    // Copies the text; a second type is reported and replaces the first; null is reported and
    // changes nothing.
    void SetType(const char* _szType);

    Msh_Scene* GetScene() const { return m_poScene; }
    bool operator==(const Msh_CSplineTypeLocator& _roOther) const
    {
        return m_fPosition == _roOther.m_fPosition && m_oType == _roOther.m_oType;
    }

private:
    Msh_Scene* m_poScene;
    float m_fPosition = 0.0f;
    Msh_CText m_oType;
};

// A named interval along the path, between two positions.
class Msh_CSplineLayerZone
{
public:
    explicit Msh_CSplineLayerZone(Msh_Scene* _poScene) : m_poScene(_poScene) {}

    const char* GetName() const { return m_oName.m_fn_szGet(); }
    void SetName(const char* _szName) { m_oName.m_fn_vSet(_szName); }
    float GetStart() const { return m_fStart; }
    void SetStart(float _fStart) { m_fStart = _fStart; }
    float GetEnd() const { return m_fEnd; }
    void SetEnd(float _fEnd) { m_fEnd = _fEnd; }

    Msh_Scene* GetScene() const { return m_poScene; }
    bool operator==(const Msh_CSplineLayerZone& _roOther) const
    {
        return m_oName == _roOther.m_oName && m_fStart == _roOther.m_fStart && m_fEnd == _roOther.m_fEnd;
    }

private:
    Msh_Scene* m_poScene;
    Msh_CText m_oName;
    float m_fStart = 0.0f;
    float m_fEnd = 0.0f;
};

// A named layer of intervals along the path ("PAVES": the cobbled stretches). These intervals
// have nothing to do with the slope zones of Msh_CSplineZone.
class Msh_CSplineLayer
{
public:
    explicit Msh_CSplineLayer(Msh_Scene* _poScene) : m_poScene(_poScene) {}

    const char* GetName() const { return m_oName.m_fn_szGet(); }
    void SetName(const char* _szName) { m_oName.m_fn_vSet(_szName); }

    int GetNumZones() const { return static_cast<int>(m_vecZones.size()); }
    // Appends an interval from 0 to 0 named _szName (null leaves it unnamed).
    Msh_CSplineLayerZone* AddZone(const char* _szName);
    // The interval of an index below the count; null after the report of another.
    Msh_CSplineLayerZone* GetZone(int _iIndex) const;
    // Orders the intervals by ascending start (not stable).
    void SortZones();
    // Appends copies of the other layer's intervals moved along the path by _fOffset.
    void AppendZones(const Msh_CSplineLayer& _roOther, float _fOffset);

    // Payload of the layer chunk 1 (its name is the chunk's description).
    void Load(Chk_CLoad& _roLoad);
    void Save(Chk_CSave& _roSave) const;

    Msh_Scene* GetScene() const { return m_poScene; }
    bool operator==(const Msh_CSplineLayer& _roOther) const;

private:
    Msh_Scene* m_poScene;
    Msh_CText m_oName;
    std::vector<std::unique_ptr<Msh_CSplineLayerZone>> m_vecZones;
};

class Msh_Spline
{
public:
    explicit Msh_Spline(Msh_Scene* _poScene);
    ~Msh_Spline();
    Msh_Spline(const Msh_Spline&) = delete;
    Msh_Spline& operator=(const Msh_Spline&) = delete;

    float m_fn_fGetLength() const { return m_fLength; }
    void m_fn_vSetLength(float _fLength) { m_fLength = _fLength; }

    int m_fn_iGetNumVertices() const { return m_iNumVerts; }
    // Another count frees the six arrays and makes six zeroed ones of n triples; the same count
    // does nothing.
    void m_fn_vSetNumVertices(int _iNumVertices);
    // The arrays of the first curve (P, B, C) and of the second (P2, B2, C2), n triples each.
    Basic_CVector* m_fn_poGetVertices() { return m_vecP.data(); }
    Basic_CVector* m_fn_poGetB() { return m_vecB.data(); }
    Basic_CVector* m_fn_poGetC() { return m_vecC.data(); }
    Basic_CVector* m_fn_poGetVertices2() { return m_vecP2.data(); }
    Basic_CVector* m_fn_poGetB2() { return m_vecB2.data(); }
    Basic_CVector* m_fn_poGetC2() { return m_vecC2.data(); }
    const Basic_CVector* m_fn_poGetVertices() const { return m_vecP.data(); }
    const Basic_CVector* m_fn_poGetVertices2() const { return m_vecP2.data(); }

    // Evaluation at the fraction t of the path (limited to 0..1). A spline without vertices gives
    // 0 and writes nothing.
    // The points of both curves at t; either output may be null.
    void m_fn_vGetPoint(float _fT, Basic_CVector* _poSecond, Basic_CVector* _poFirst) const;
    // y of the first curve at t; P[last].y at t = 1.
    float m_fn_fGetHeight(float _fT) const;
    // The derivative of y by the segment's parameter, 2 s C.y + B.y; B[last].y at t = 1.
    float m_fn_fGetSlope(float _fT) const;
    // The unit vectors of B2 and B of t's segment (not interpolated); an output whose vector has
    // no length is left as it was.
    void m_fn_vGetTangents(float _fT, Basic_CVector* _poSecond, Basic_CVector* _poFirst) const;
    // Per vertex: height change per unit of length, B.y (n − 1) / length (0 after the report of
    // a spline without length); the distance between the curves; the height.
    float m_fn_fGetVertexSlope(int _iVertex) const;
    float m_fn_fGetVertexWidth(int _iVertex) const;
    float m_fn_fGetVertexHeight(int _iVertex) const;

    // The box of the first curve's vertices, made by a load (from 10000 and -10000).
    const Basic_CVector& m_fn_roGetMin() const { return m_oMin; }
    const Basic_CVector& m_fn_roGetMax() const { return m_oMax; }

    // Locators: positions along the path.
    // n zeroed locators (n = 0 does nothing); replacing locators already there is reported.
    void m_fn_vSetNumLocators(int _iNumLocators);
    // The positions; null after the report of a spline that never had locators.
    float* m_fn_pfGetLocators();
    int m_fn_iGetNumLocators() const { return m_iNumLocators; }
    // The position of an index below the count; 0 after the report of another.
    float m_fn_fGetLocator(int _iIndex) const;
    void m_fn_vAddLocator(float _fPosition);
    // The locators ascending, and the typed locators by ascending position (not stable).
    void m_fn_vSortLocators();

    // Typed locators.
    int m_fn_iGetNumTypeLocators() const { return static_cast<int>(m_vecTypeLocators.size()); }
    // n empty records (n = 0 does nothing); replacing records already there is reported.
    void m_fn_vSetNumTypeLocators(int _iNumTypeLocators);
    // Appends a record; its index.
    int m_fn_iAddTypeLocator(float _fPosition, const char* _szType);
    void m_fn_vSetTypeLocator(int _iIndex, float _fPosition, const char* _szType);
    // The record of an index below the count; null after the report of another.
    Msh_CSplineTypeLocator* m_fn_poGetTypeLocator(int _iIndex);

    // Layers.
    int m_fn_iGetNumLayers() const { return m_aoLayers.m_fn_iGetCount(); }
    Msh_CSplineLayer* m_fn_poAddLayer(const char* _szName);
    // The first layer of exactly that name, null when none.
    Msh_CSplineLayer* m_fn_poFindLayer(const char* _szName) const;
    // The layer of an index below the count; null after the report of another.
    Msh_CSplineLayer* m_fn_poGetLayer(int _iLayer) const;
    void m_fn_vReserveLayers(int _iNumLayers) { m_aoLayers.m_fn_vReserve(_iNumLayers); }
    void m_fn_vSortAllZones();

    // Reads the payload of the spline section over what the spline held. Unless
    // _bSkipVertices, the six vertex arrays are read, and the box made of P; arrays that
    // disagree in count are reported and the geometry dropped.
    void m_fn_vLoad(Chk_CLoad& _roLoad, int _bSkipVertices);
    void m_fn_vSave(Chk_CSave& _roSave) const;
    // Frees everything: no vertex, locator, typed locator or layer, length 0.
    void m_fn_vRelease();
    // Joins the other path to the end of this one (scenes merged): its first vertex replaces
    // this one's last, its locators and intervals are moved by this length, and the lengths add
    // up. Nothing happens when the other has no vertex.
    void m_fn_vAppend(const Msh_Spline& _roOther);

    Msh_Scene* GetScene() const { return m_poScene; }

private:
    // The segment and its parameter at t, limited to the path; false without vertices.
    bool m_fn_bLocate(float _fT, int* _piSegment, float* _pfS) const;
    bool m_fn_bCheckVertex(int _iVertex) const;
    // The box of P, from 10000 and -10000.
    void m_fn_vComputeBox();
    void m_fn_vReadLocators(Chk_CLoad& _roLoad);
    void m_fn_vReadTypeLocators(Chk_CLoad& _roLoad);
    void m_fn_vReadLayers(Chk_CLoad& _roLoad);

    Basic_CVector m_oMin;
    Basic_CVector m_oMax;
    Msh_Scene* m_poScene;
    Msh_TItemArray<Msh_CSplineLayer> m_aoLayers;
    float m_fLength = 0.0f;
    int m_iNumVerts = 0;
    // The locators: the first m_iNumLocators of the array (its size is the capacity).
    int m_iNumLocators = 0;
    std::vector<float> m_vecLocators;
    std::vector<Msh_CSplineTypeLocator> m_vecTypeLocators;
    std::vector<Basic_CVector> m_vecP;
    std::vector<Basic_CVector> m_vecB;
    std::vector<Basic_CVector> m_vecC;
    std::vector<Basic_CVector> m_vecP2;
    std::vector<Basic_CVector> m_vecB2;
    std::vector<Basic_CVector> m_vecC2;
};
