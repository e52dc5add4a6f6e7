// The mesh spline: evaluation, locators, layers of intervals, the joining of two paths and the
// payload of the scene's spline section.
#include "mesh/Spline.h"

#include "mesh/MeshChunk.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// Sub-chunks of the spline section.
constexpr unsigned int g_uiLengthChunk = 81;
constexpr unsigned int g_uiLayersChunk = 97;
constexpr unsigned int g_uiLocatorsChunk = 90;
constexpr unsigned int g_uiTypeLocatorsChunk = 96;
constexpr unsigned int g_uiTypeLocatorItem = 224;
// Inside a layer list: the layer, its interval list, an interval and its two ends.
constexpr unsigned int g_uiLayerItem = 1;
constexpr unsigned int g_uiLayerZonesChunk = 2;
constexpr unsigned int g_uiLayerZoneItem = 16;
constexpr unsigned int g_uiZoneStartChunk = 17;
constexpr unsigned int g_uiZoneEndChunk = 18;

// The six vertex arrays in the order they are written: the second curve's P2, B2, C2, then the
// first curve's P, B, C.
constexpr int g_iNumVertexArrays = 6;
// The place of an id here is also the index of its array in m_fn_vLoad and m_fn_vSave: 84 is at 0
// and stands for P2, 85 at 3 for P. The three lists must change together.
constexpr std::array<unsigned int, g_iNumVertexArrays> g_auiVertexChunks = {84, 86, 88, 85, 87, 89};

// The box of a load starts from these.
constexpr float g_fBoxStart = 10000.0f;

void fnWriteVectors(Chk_CSave& _roSave, unsigned int _uiId, const std::vector<Basic_CVector>& _vecVectors)
{
    std::vector<float> vecFloats;
    vecFloats.reserve(_vecVectors.size() * 3);
    for (const Basic_CVector& roVector : _vecVectors)
        vecFloats.insert(vecFloats.end(), {roVector.x, roVector.y, roVector.z});
    _roSave.vOpenChunk(_uiId);
    // The count written is that of the vectors, not of the floats: 2 vectors give a count of 2
    // followed by 6 floats.
    _roSave.vOpenArray(static_cast<unsigned int>(_vecVectors.size()));
    Msh_fnWriteFloats(_roSave, vecFloats.data(), static_cast<int>(vecFloats.size()));
    _roSave.vCloseArray();
    _roSave.vCloseChunk(_uiId);
}

// Reads a counted array of triples; false when the count cannot be true (counted on the reader).
bool fnReadVectors(Chk_CLoad& _roLoad, std::vector<Basic_CVector>* _pvecVectors)
{
    int iCount = 0;
    // Each element takes 12 bytes, three floats of 4. On failure the caller's vector is left as it
    // was.
    if (!Msh_fnOpenCountedArray(_roLoad, 12, &iCount, "spline vertices"))
        return false;
    // Replaces whatever the vector held, so a repeated chunk does not add to the earlier one.
    _pvecVectors->assign(static_cast<std::size_t>(iCount), Basic_CVector());
    for (Basic_CVector& roVector : *_pvecVectors)
    {
        roVector.x = Msh_fnReadFloat(_roLoad);
        roVector.y = Msh_fnReadFloat(_roLoad);
        roVector.z = Msh_fnReadFloat(_roLoad);
    }
    _roLoad.vCloseArray();
    return true;
}

} // namespace

// An order fit for std::sort even with values that are no numbers: those come after every number
// and are equal among themselves. So 3 is less than NaN, and NaN is less than nothing. With a
// plain comparison a single NaN would break the ordering std::sort requires.
bool Msh_fnFloatLess(float _fA, float _fB)
{
    if (std::isnan(_fA) || std::isnan(_fB))
        return !std::isnan(_fA) && std::isnan(_fB);
    return _fA - _fB < 0.0f;
}

// Limits the value before the cast, because converting a float outside the range of int is
// undefined. With limits 0 and 10, 3.9 gives 3, -2.5 gives 0 and 12 gives 10.
int Msh_fnTruncate(float _fValue, int _iMin, int _iMax)
{
    // Written as a negated comparison so that NaN, for which every such comparison is false, ends
    // here and gives the minimum.
    if (!(_fValue >= static_cast<float>(_iMin)))
        return _iMin;
    if (_fValue >= static_cast<float>(_iMax))
        return _iMax;
    return static_cast<int>(_fValue);
}

// --- Typed locators ------------------------------------------------------------------------

void Msh_CSplineTypeLocator::SetType(const char* _szType)
{
    if (_szType == nullptr)
    {
        VZ_REPORT("_szType!=NULL", "no type");
        return;
    }
    // An existing type is reported, yet still replaced below. A null type, by contrast, leaves the
    // old one in place.
    if (m_oType.m_fn_bIsSet())
        VZ_REPORT("m_szType==NULL", "reallocation");
    m_oType.m_fn_vSet(_szType);
}

// --- Layers --------------------------------------------------------------------------------

Msh_CSplineLayerZone* Msh_CSplineLayer::AddZone(const char* _szName)
{
    const int iCapacity = static_cast<int>(m_vecZones.capacity());
    // The capacity follows the growth rule of the item arrays. Only the owning pointers move when
    // the vector grows, so a zone returned earlier stays where it is.
    if (GetNumZones() == iCapacity)
        m_vecZones.reserve(static_cast<std::size_t>(Msh_TItemArray<Msh_CSplineLayerZone>::s_fn_iGrownCapacity(iCapacity)));
    m_vecZones.push_back(std::make_unique<Msh_CSplineLayerZone>(m_poScene));
    m_vecZones.back()->SetName(_szName);
    return m_vecZones.back().get();
}

Msh_CSplineLayerZone* Msh_CSplineLayer::GetZone(int _iIndex) const
{
    // The index is a position in the current order, so it may mean another zone after SortZones.
    if (_iIndex < 0 || _iIndex >= GetNumZones())
    {
        VZ_REPORT("iIndex<m_iNumZone", Basic_fnFormat("wrong index %d/%d", _iIndex, GetNumZones()));
        return nullptr;
    }
    return m_vecZones[static_cast<std::size_t>(_iIndex)].get();
}

// Orders by the start alone; the ends are not compared and overlapping zones are left alone. Zones
// with equal starts may come out in either order.
void Msh_CSplineLayer::SortZones()
{
    std::sort(m_vecZones.begin(), m_vecZones.end(),
              [](const auto& _poA, const auto& _poB) { return Msh_fnFloatLess(_poA->GetStart(), _poB->GetStart()); });
}

void Msh_CSplineLayer::AppendZones(const Msh_CSplineLayer& _roOther, float _fOffset)
{
    // Counted first: a layer appended to itself copies what it held.
    const int iNumZones = _roOther.GetNumZones();
    // Walked by index, since AddZone may move the vector's storage when both layers are the same.
    // The reference below is to the zone itself, which does not move.
    for (int i = 0; i < iNumZones; ++i)
    {
        const Msh_CSplineLayerZone& roOther = *_roOther.m_vecZones[static_cast<std::size_t>(i)];
        Msh_CSplineLayerZone* poZone = AddZone(roOther.GetName());
        // Both ends shift by the same amount, so the zone keeps its extent: 10 to 20 with an
        // offset of 100 becomes 110 to 120. The new zones go to the end, without sorting.
        poZone->SetStart(roOther.GetStart() + _fOffset);
        poZone->SetEnd(roOther.GetEnd() + _fOffset);
    }
}

void Msh_CSplineLayer::Load(Chk_CLoad& _roLoad)
{
    // Three nested levels are read: the layer's children, the array of zones, and the two ends of
    // each zone. Ends are told apart by id, so their order does not matter, and unknown ids are
    // passed over at each level.
    Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
        if (_uiId != g_uiLayerZonesChunk)
            return;
        Msh_fnReadChunkArray(
            _roLoad, "layer zones", [](int) {},
            [&](int) {
                // The zone is named by the description of its chunk, which has to be taken before
                // the children are read and another chunk becomes current.
                Msh_CSplineLayerZone* poZone = AddZone(_roLoad.szGetCurrentChunkDesc());
                Msh_fnReadChildren(_roLoad, [&](unsigned int _uiEnd) {
                    if (_uiEnd == g_uiZoneStartChunk)
                        poZone->SetStart(Msh_fnReadFloat(_roLoad));
                    else if (_uiEnd == g_uiZoneEndChunk)
                        poZone->SetEnd(Msh_fnReadFloat(_roLoad));
                });
            });
    });
}

void Msh_CSplineLayer::Save(Chk_CSave& _roSave) const
{
    _roSave.vOpenChunk(g_uiLayerZonesChunk);
    // The list is written even for a layer without zones, with a count of 0.
    _roSave.vOpenArray(static_cast<unsigned int>(GetNumZones()));
    for (const auto& poZone : m_vecZones)
    {
        _roSave.vOpenChunk(g_uiLayerZoneItem, poZone->GetName());
        // Copied to locals because the writer takes the address of its floats.
        const float fStart = poZone->GetStart();
        const float fEnd = poZone->GetEnd();
        Msh_fnWriteFloatsChunk(_roSave, g_uiZoneStartChunk, &fStart, 1);
        Msh_fnWriteFloatsChunk(_roSave, g_uiZoneEndChunk, &fEnd, 1);
        _roSave.vCloseChunk(g_uiLayerZoneItem);
    }
    _roSave.vCloseArray();
    _roSave.vCloseChunk(g_uiLayerZonesChunk);
}

bool Msh_CSplineLayer::operator==(const Msh_CSplineLayer& _roOther) const
{
    // Zones are compared by value through their pointers, in order: the same zones sorted
    // differently are not equal. Given both ends of each range, std::equal also returns false when
    // the counts differ.
    return m_oName == _roOther.m_oName &&
           std::equal(m_vecZones.begin(), m_vecZones.end(), _roOther.m_vecZones.begin(), _roOther.m_vecZones.end(),
                      [](const auto& _poA, const auto& _poB) { return *_poA == *_poB; });
}

// --- The spline ----------------------------------------------------------------------------

Msh_Spline::Msh_Spline(Msh_Scene* _poScene) : m_poScene(_poScene) {}

Msh_Spline::~Msh_Spline() = default;

// Keeps the rule the other methods index by: each of the six arrays has exactly m_iNumVerts
// entries. A change of count resets all vertices, so going from 10 to 12 does not keep the first
// 10.
void Msh_Spline::m_fn_vSetNumVertices(int _iNumVertices)
{
    if (_iNumVertices < 0)
    {
        VZ_REPORT("_iNumVertices>=0", Basic_fnFormat("wrong vertex count %d", _iNumVertices));
        _iNumVertices = 0;
    }
    // With an unchanged count the vertices are kept as they are, not reset.
    if (_iNumVertices == m_iNumVerts)
        return;
    for (std::vector<Basic_CVector>* pvecArray : {&m_vecP, &m_vecB, &m_vecC, &m_vecP2, &m_vecB2, &m_vecC2})
        pvecArray->assign(static_cast<std::size_t>(_iNumVertices), Basic_CVector());
    m_iNumVerts = _iNumVertices;
}

// Turns a position along the path into a vertex index and the fraction after it, every segment
// taking an equal share of 0..1. With 5 vertices, 0.625 gives 0.625 * 4 = 2.5: segment 2, fraction
// 0.5. A position of 1 gives the last vertex, 4, with fraction 0. Without vertices it returns
// false and leaves both outputs alone.
bool Msh_Spline::m_fn_bLocate(float _fT, int* _piSegment, float* _pfS) const
{
    if (m_iNumVerts == 0)
        return false;
    // Outside 0..1 (or no number) the path ends; nothing is read beyond its arrays.
    if (!(_fT >= 0.0f))
        _fT = 0.0f;
    if (_fT > 1.0f)
        _fT = 1.0f;
    const float fA = _fT * static_cast<float>(m_iNumVerts - 1);
    int iSegment = static_cast<int>(fA);
    // A count too large for a float to hold exactly may be rounded up in the product above; this
    // keeps the index inside the arrays.
    if (iSegment > m_iNumVerts - 1)
        iSegment = m_iNumVerts - 1;
    *_piSegment = iSegment;
    *_pfS = fA - static_cast<float>(iSegment);
    return true;
}

// Evaluates P + B*s + C*s*s on each curve asked for; either pointer may be null. With P 1, B 2, C
// 4 and s 0.5 a coordinate is 1 + 1 + 1 = 3. A spline without vertices leaves the outputs
// unwritten, so callers should set them beforehand.
void Msh_Spline::m_fn_vGetPoint(float _fT, Basic_CVector* _poSecond, Basic_CVector* _poFirst) const
{
    int i = 0;
    float fS = 0.0f;
    if (!m_fn_bLocate(_fT, &i, &fS))
        return;
    const float fS2 = fS * fS;
    if (_poSecond != nullptr)
        *_poSecond = m_vecP2[i] + m_vecB2[i] * fS + m_vecC2[i] * fS2;
    if (_poFirst != nullptr)
        *_poFirst = m_vecP[i] + m_vecB[i] * fS + m_vecC[i] * fS2;
}

// The y of the first curve only, by the same polynomial as m_fn_vGetPoint; the second curve plays
// no part.
float Msh_Spline::m_fn_fGetHeight(float _fT) const
{
    int i = 0;
    float fS = 0.0f;
    if (!m_fn_bLocate(_fT, &i, &fS))
        return 0.0f;
    // At exactly 1 the last vertex is taken as it stands, without its B and C terms.
    if (_fT == 1.0f)
        return m_vecP[static_cast<std::size_t>(m_iNumVerts - 1)].y;
    return m_vecP[i].y + fS * m_vecB[i].y + fS * fS * m_vecC[i].y;
}

// The derivative of the height by the fraction s, which is B + 2*C*s: with B 2, C 4 and s 0.5 it
// is 6. It is a rise per segment, not per unit of length as in m_fn_fGetVertexSlope.
float Msh_Spline::m_fn_fGetSlope(float _fT) const
{
    int i = 0;
    float fS = 0.0f;
    if (!m_fn_bLocate(_fT, &i, &fS))
        return 0.0f;
    if (_fT == 1.0f)
        return m_vecB[static_cast<std::size_t>(m_iNumVerts - 1)].y;
    return 2.0f * fS * m_vecC[i].y + m_vecB[i].y;
}

void Msh_Spline::m_fn_vGetTangents(float _fT, Basic_CVector* _poSecond, Basic_CVector* _poFirst) const
{
    int i = 0;
    float fS = 0.0f;
    if (!m_fn_bLocate(_fT, &i, &fS))
        return;
    // The direction comes from B alone. The fraction is not used, so the tangent is that of the
    // segment's start and stays the same until the next vertex.
    if (_poSecond != nullptr)
        _poSecond->m_fn_vNormalize(m_vecB2[i]);
    if (_poFirst != nullptr)
        _poFirst->m_fn_vNormalize(m_vecB[i]);
}

// The shared guard of the per-vertex getters: a wrong index is reported here, and they then return
// 0.
bool Msh_Spline::m_fn_bCheckVertex(int _iVertex) const
{
    if (_iVertex >= 0 && _iVertex < m_iNumVerts)
        return true;
    VZ_REPORT("_iVertex>=0&&_iVertex<m_iNumVerts", Basic_fnFormat("wrong vertex %d/%d", _iVertex, m_iNumVerts));
    return false;
}

float Msh_Spline::m_fn_fGetVertexSlope(int _iVertex) const
{
    if (!m_fn_bCheckVertex(_iVertex))
        return 0.0f;
    // The length is the divisor below. It is 0 after a release and until a load or an append sets
    // it.
    if (m_fLength == 0.0f)
    {
        VZ_REPORT("m_fLength!=0.0f", "spline without length: no slope");
        return 0.0f;
    }
    // B.y is the rise over one segment, and a segment is on average m_fLength / (m_iNumVerts - 1)
    // long. With 11 vertices, a length of 200 and a B.y of 3, the slope is 3 * 10 / 200 = 0.15.
    return m_vecB[_iVertex].y * static_cast<float>(m_iNumVerts - 1) / m_fLength;
}

float Msh_Spline::m_fn_fGetVertexWidth(int _iVertex) const
{
    if (!m_fn_bCheckVertex(_iVertex))
        return 0.0f;
    // The distance between the two curves at this vertex: points that differ by (3, 4, 0) are 5
    // apart.
    return (m_vecP2[_iVertex] - m_vecP[_iVertex]).m_fn_fNorme();
}

float Msh_Spline::m_fn_fGetVertexHeight(int _iVertex) const
{
    return m_fn_bCheckVertex(_iVertex) ? m_vecP[_iVertex].y : 0.0f;
}

void Msh_Spline::m_fn_vSetNumLocators(int _iNumLocators)
{
    // A count that is not positive is ignored, so this cannot clear the locators; m_fn_vRelease
    // does.
    if (_iNumLocators <= 0)
        return;
    if (!m_vecLocators.empty())
        VZ_REPORT("m_dfLocators == NULL", "reallocation");
    // Old locators are reported but then overwritten with zeros. The new entries count as locators
    // at once, and the caller fills them through m_fn_pfGetLocators.
    m_vecLocators.assign(static_cast<std::size_t>(_iNumLocators), 0.0f);
    m_iNumLocators = _iNumLocators;
}

float* Msh_Spline::m_fn_pfGetLocators()
{
    if (m_vecLocators.empty())
    {
        VZ_REPORT("m_dfLocators != NULL", "missing call m_fn_vSetNumLocators ");
        return nullptr;
    }
    // Points into the vector, so it is valid only until the locators are added to, replaced or
    // released. After m_fn_vAddLocator the storage may be longer than m_iNumLocators; entries past
    // that count are spare.
    return m_vecLocators.data();
}

float Msh_Spline::m_fn_fGetLocator(int _iIndex) const
{
    // Checked against the count and not the vector's size, which may include spare entries.
    if (_iIndex < 0 || _iIndex >= m_iNumLocators)
    {
        VZ_REPORT(_iIndex < 0 ? "_iIndex>=0" : "_iIndex<m_iNumLocators", Basic_fnFormat("wrong index %d", _iIndex));
        return 0.0f;
    }
    return m_vecLocators[static_cast<std::size_t>(_iIndex)];
}

void Msh_Spline::m_fn_vAddLocator(float _fPosition)
{
    // Here the size of the vector serves as capacity and m_iNumLocators as the count, so the count
    // must never exceed the size. Growing fills the spare entries with 0.
    const int iCapacity = static_cast<int>(m_vecLocators.size());
    if (m_iNumLocators == iCapacity)
        m_vecLocators.resize(static_cast<std::size_t>(Msh_TItemArray<float>::s_fn_iGrownCapacity(iCapacity)), 0.0f);
    m_vecLocators[static_cast<std::size_t>(m_iNumLocators++)] = _fPosition;
}

void Msh_Spline::m_fn_vSortLocators()
{
    // Sorted only up to the count; otherwise the spare zeros would mix with the real positions and
    // push some of them out of reach.
    std::sort(m_vecLocators.begin(), m_vecLocators.begin() + m_iNumLocators, Msh_fnFloatLess);
    // The typed locators have no spare entries, so the whole vector is sorted. Indices and
    // pointers to them obtained earlier may then refer to other locators.
    std::sort(m_vecTypeLocators.begin(), m_vecTypeLocators.end(),
              [](const Msh_CSplineTypeLocator& _roA, const Msh_CSplineTypeLocator& _roB) {
                  return Msh_fnFloatLess(_roA.GetPosition(), _roB.GetPosition());
              });
}

void Msh_Spline::m_fn_vSetNumTypeLocators(int _iNumTypeLocators)
{
    if (_iNumTypeLocators <= 0)
        return;
    if (!m_vecTypeLocators.empty())
        VZ_REPORT("m_dpoTypeLocators == NULL", "reallocation");
    std::vector<Msh_CSplineTypeLocator> vecRecords;
    vecRecords.reserve(static_cast<std::size_t>(_iNumTypeLocators));
    // Each record is a copy of one built with the scene. They have no type yet, so a first SetType
    // on them reports no reallocation.
    vecRecords.resize(static_cast<std::size_t>(_iNumTypeLocators), Msh_CSplineTypeLocator(m_poScene));
    m_vecTypeLocators = std::move(vecRecords);
}

int Msh_Spline::m_fn_iAddTypeLocator(float _fPosition, const char* _szType)
{
    const int iCapacity = static_cast<int>(m_vecTypeLocators.capacity());
    // Unlike the plain locators, the vector's own size is the count here, and only its capacity is
    // grown ahead.
    if (m_fn_iGetNumTypeLocators() == iCapacity)
        m_vecTypeLocators.reserve(static_cast<std::size_t>(Msh_TItemArray<float>::s_fn_iGrownCapacity(iCapacity)));
    m_vecTypeLocators.emplace_back(m_poScene);
    m_vecTypeLocators.back().SetPosition(_fPosition);
    // A null type is reported, but the locator stays in the list without a type and its index is
    // still returned.
    m_vecTypeLocators.back().SetType(_szType);
    return m_fn_iGetNumTypeLocators() - 1;
}

void Msh_Spline::m_fn_vSetTypeLocator(int _iIndex, float _fPosition, const char* _szType)
{
    Msh_CSplineTypeLocator* poLocator = m_fn_poGetTypeLocator(_iIndex);
    // The getter has already reported the wrong index, so nothing more is said here.
    if (poLocator == nullptr)
        return;
    poLocator->SetPosition(_fPosition);
    // Replacing a type that is already set works but is reported by SetType.
    poLocator->SetType(_szType);
}

Msh_CSplineTypeLocator* Msh_Spline::m_fn_poGetTypeLocator(int _iIndex)
{
    if (_iIndex < 0)
    {
        VZ_REPORT("iIndex>=0", "index must be positive");
        return nullptr;
    }
    if (_iIndex >= m_fn_iGetNumTypeLocators())
    {
        VZ_REPORT("iIndex<m_iNumTypeLocators", Basic_fnFormat("index too large %d/%d", _iIndex, m_fn_iGetNumTypeLocators()));
        return nullptr;
    }
    // The locators lie in the vector by value, so this pointer is lost when one is added and the
    // storage moves.
    return &m_vecTypeLocators[static_cast<std::size_t>(_iIndex)];
}

// No search for the name is made, so the same name twice gives two layers. The array owns the
// layer, and the pointer returned is only borrowed.
Msh_CSplineLayer* Msh_Spline::m_fn_poAddLayer(const char* _szName)
{
    auto poLayer = std::make_unique<Msh_CSplineLayer>(m_poScene);
    poLayer->SetName(_szName);
    return m_aoLayers.m_fn_poGet(m_aoLayers.m_fn_iAdd(std::move(poLayer)));
}

Msh_CSplineLayer* Msh_Spline::m_fn_poFindLayer(const char* _szName) const
{
    // A layer without a name never matches, not even a null name, so m_fn_vAppend makes a new
    // layer for each nameless one it takes over.
    for (const auto& poLayer : m_aoLayers)
        if (poLayer->GetName() != nullptr && _szName != nullptr && std::strcmp(poLayer->GetName(), _szName) == 0)
            return poLayer.get();
    return nullptr;
}

Msh_CSplineLayer* Msh_Spline::m_fn_poGetLayer(int _iLayer) const
{
    if (!m_aoLayers.m_fn_bIsValid(_iLayer))
    {
        VZ_REPORT("_iLayer<m_iNumLayer", Basic_fnFormat("layer incorrect %d>%d", _iLayer, m_fn_iGetNumLayers()));
        return nullptr;
    }
    return m_aoLayers.m_fn_poGet(_iLayer);
}

void Msh_Spline::m_fn_vSortAllZones()
{
    for (const auto& poLayer : m_aoLayers)
        poLayer->SortZones();
}

void Msh_Spline::m_fn_vComputeBox()
{
    // Minimum and maximum start crossed over so that the first vertex sets both: x values of -3
    // and 7 give -3 and 7. Without vertices the box stays crossed over, 10000 to -10000.
    m_oMin = Basic_CVector(g_fBoxStart, g_fBoxStart, g_fBoxStart);
    m_oMax = Basic_CVector(-g_fBoxStart, -g_fBoxStart, -g_fBoxStart);
    // Only the points of the first curve count; the second curve may lie outside the box.
    for (const Basic_CVector& roVertex : m_vecP)
    {
        m_oMin = Basic_CVector(std::min(m_oMin.x, roVertex.x), std::min(m_oMin.y, roVertex.y), std::min(m_oMin.z, roVertex.z));
        m_oMax = Basic_CVector(std::max(m_oMax.x, roVertex.x), std::max(m_oMax.y, roVertex.y), std::max(m_oMax.z, roVertex.z));
    }
}

// Brings the spline back to its empty state while keeping its scene, so it can be loaded or
// appended to again. m_fn_vLoad starts with it.
void Msh_Spline::m_fn_vRelease()
{
    m_aoLayers.m_fn_vClear();
    m_fLength = 0.0f;
    // Empties the six arrays and the count together; the loop after it asks for their memory to be
    // given back.
    m_fn_vSetNumVertices(0);
    for (std::vector<Basic_CVector>* pvecArray : {&m_vecP, &m_vecB, &m_vecC, &m_vecP2, &m_vecB2, &m_vecC2})
        pvecArray->shrink_to_fit();
    // The count is cleared along with the vector, as it is kept separately from the vector's size.
    m_iNumLocators = 0;
    m_vecLocators.clear();
    m_vecLocators.shrink_to_fit();
    m_vecTypeLocators.clear();
    m_vecTypeLocators.shrink_to_fit();
    m_oMin = Basic_CVector();
    m_oMax = Basic_CVector();
}

void Msh_Spline::m_fn_vReadLocators(Chk_CLoad& _roLoad)
{
    int iCount = 0;
    // When the count is refused, the locators already held are left in place.
    if (!Msh_fnOpenCountedArray(_roLoad, 4, &iCount, "spline locators"))
        return;
    // A second list replaces the first.
    m_vecLocators.assign(static_cast<std::size_t>(iCount), 0.0f);
    m_iNumLocators = iCount;
    Msh_fnReadFloats(_roLoad, m_vecLocators.data(), iCount);
    _roLoad.vCloseArray();
}

void Msh_Spline::m_fn_vReadTypeLocators(Chk_CLoad& _roLoad)
{
    Msh_fnReadChunkArray(
        _roLoad, "spline typed locators",
        [&](int _iCount) {
            // Cleared first, so that a second list replaces the first without the reallocation
            // report, and a count of 0 leaves none.
            m_vecTypeLocators.clear();
            m_fn_vSetNumTypeLocators(_iCount);
        },
        [&](int i) {
            Msh_CSplineTypeLocator& roLocator = m_vecTypeLocators[static_cast<std::size_t>(i)];
            // The position is the payload of the item's chunk, and the type is the chunk's
            // description, matching m_fn_vSave.
            roLocator.SetPosition(Msh_fnReadFloat(_roLoad));
            roLocator.SetType(_roLoad.szGetCurrentChunkDesc());
        });
}

void Msh_Spline::m_fn_vReadLayers(Chk_CLoad& _roLoad)
{
    // Layers add up over repeated lists, unlike both kinds of locators, which are replaced; hence
    // the reserve for the sum.
    Msh_fnReadChunkArray(
        _roLoad, "spline layers", [&](int _iCount) { m_fn_vReserveLayers(m_fn_iGetNumLayers() + _iCount); },
        [&](int) { m_fn_poAddLayer(_roLoad.szGetCurrentChunkDesc())->Load(_roLoad); });
}

void Msh_Spline::m_fn_vLoad(Chk_CLoad& _roLoad, int _bSkipVertices)
{
    // Everything held before is dropped, even if the load then fails.
    m_fn_vRelease();
    // The vertex arrays are read aside, and kept only when all six agree.
    std::array<std::vector<Basic_CVector>, g_iNumVertexArrays> avecArrays;
    // Records which arrays were read whole, since an array that is missing and one with no
    // vertices both have size 0.
    std::array<bool, g_iNumVertexArrays> abRead = {};
    Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
        switch (_uiId)
        {
        case g_uiLengthChunk: m_fLength = Msh_fnReadFloat(_roLoad); break;
        case g_uiLayersChunk: m_fn_vReadLayers(_roLoad); break;
        case g_uiLocatorsChunk: m_fn_vReadLocators(_roLoad); break;
        case g_uiTypeLocatorsChunk: m_fn_vReadTypeLocators(_roLoad); break;
        default:
        {
            const auto itChunk = std::find(g_auiVertexChunks.begin(), g_auiVertexChunks.end(), _uiId);
            // Ids that are not in the table are passed over. With _bSkipVertices the vertex chunks
            // are as well, while the length, layers and locators are still read.
            if (itChunk == g_auiVertexChunks.end() || _bSkipVertices != 0)
                break;
            const auto uiArray = static_cast<std::size_t>(itChunk - g_auiVertexChunks.begin());
            abRead[uiArray] = fnReadVectors(_roLoad, &avecArrays[uiArray]);
            break;
        }
        }
    });
    // Leaves the spline without vertices and with the box m_fn_vRelease set; what the other chunks
    // brought is kept.
    if (_bSkipVertices != 0 || _roLoad.miErrorCount != 0)
        return;

    const std::size_t uiCount = avecArrays[0].size();
    // Either all six arrays were read or none, and all have one size. A section without vertex
    // chunks therefore passes with 0 vertices, while five arrays of 20 and a missing sixth are
    // reported and dropped.
    const bool bAgree = std::all_of(abRead.begin(), abRead.end(), [&](bool _bRead) { return _bRead == abRead[0]; }) &&
                        std::all_of(avecArrays.begin(), avecArrays.end(),
                                    [&](const std::vector<Basic_CVector>& _vecArray) { return _vecArray.size() == uiCount; });
    if (!bAgree)
        VZ_REPORT("iNumVerts==m_iNumVerts", "spline vertex arrays disagree in count: the spline's geometry is dropped");
    else
    {
        m_iNumVerts = static_cast<int>(uiCount);
        // The indices follow g_auiVertexChunks: the second curve first, then the first.
        m_vecP2 = std::move(avecArrays[0]);
        m_vecB2 = std::move(avecArrays[1]);
        m_vecC2 = std::move(avecArrays[2]);
        m_vecP = std::move(avecArrays[3]);
        m_vecB = std::move(avecArrays[4]);
        m_vecC = std::move(avecArrays[5]);
    }
    m_fn_vComputeBox();
}

void Msh_Spline::m_fn_vSave(Chk_CSave& _roSave) const
{
    Msh_fnWriteFloatsChunk(_roSave, g_uiLengthChunk, &m_fLength, 1);
    // Empty lists of layers and locators are left out altogether, whereas the length and the six
    // vertex arrays are written even when empty.
    if (m_fn_iGetNumLayers() > 0)
    {
        _roSave.vOpenChunk(g_uiLayersChunk);
        _roSave.vOpenArray(static_cast<unsigned int>(m_fn_iGetNumLayers()));
        for (const auto& poLayer : m_aoLayers)
        {
            _roSave.vOpenChunk(g_uiLayerItem, poLayer->GetName());
            poLayer->Save(_roSave);
            _roSave.vCloseChunk(g_uiLayerItem);
        }
        _roSave.vCloseArray();
        _roSave.vCloseChunk(g_uiLayersChunk);
    }
    if (m_iNumLocators > 0)
    {
        _roSave.vOpenChunk(g_uiLocatorsChunk);
        _roSave.vOpenArray(static_cast<unsigned int>(m_iNumLocators));
        // Writes the counted locators only, not the spare entries behind them.
        Msh_fnWriteFloats(_roSave, m_vecLocators.data(), m_iNumLocators);
        _roSave.vCloseArray();
        _roSave.vCloseChunk(g_uiLocatorsChunk);
    }
    if (m_fn_iGetNumTypeLocators() > 0)
    {
        _roSave.vOpenChunk(g_uiTypeLocatorsChunk);
        _roSave.vOpenArray(static_cast<unsigned int>(m_fn_iGetNumTypeLocators()));
        for (const Msh_CSplineTypeLocator& roLocator : m_vecTypeLocators)
        {
            const float fPosition = roLocator.GetPosition();
            _roSave.vOpenChunk(g_uiTypeLocatorItem, roLocator.GetType());
            Msh_fnWriteFloats(_roSave, &fPosition, 1);
            _roSave.vCloseChunk(g_uiTypeLocatorItem);
        }
        _roSave.vCloseArray();
        _roSave.vCloseChunk(g_uiTypeLocatorsChunk);
    }
    // The same order as g_auiVertexChunks, as the loop pairs both by index.
    const std::array<const std::vector<Basic_CVector>*, g_iNumVertexArrays> apvecArrays = {&m_vecP2, &m_vecB2, &m_vecC2,
                                                                                        &m_vecP,  &m_vecB,  &m_vecC};
    for (int i = 0; i < g_iNumVertexArrays; ++i)
        fnWriteVectors(_roSave, g_auiVertexChunks[static_cast<std::size_t>(i)], *apvecArrays[static_cast<std::size_t>(i)]);
}

void Msh_Spline::m_fn_vAppend(const Msh_Spline& _roOther)
{
    // Inserting a vector's own range into itself is not allowed, and the loops below would run
    // over lists that they extend.
    if (&_roOther == this)
    {
        VZ_REPORT("_poOther!=this", "a spline is not appended to itself");
        return;
    }
    // A path without vertices brings nothing at all: its layers, locators and length are ignored
    // too.
    if (_roOther.m_iNumVerts == 0)
        return;

    // The other's first vertex takes the place of this one's last: both stand at the joint.
    const std::array<std::vector<Basic_CVector>*, g_iNumVertexArrays> apvecThis = {&m_vecP2, &m_vecB2, &m_vecC2,
                                                                                &m_vecP,  &m_vecB,  &m_vecC};
    const std::array<const std::vector<Basic_CVector>*, g_iNumVertexArrays> apvecOther = {
        &_roOther.m_vecP2, &_roOther.m_vecB2, &_roOther.m_vecC2, &_roOther.m_vecP, &_roOther.m_vecB, &_roOther.m_vecC};
    for (std::size_t i = 0; i < apvecThis.size(); ++i)
    {
        // Only a path that has vertices has a joint. With 5 vertices here and 4 in the other, the
        // result has 4 + 4 = 8; an empty path just takes over all 4.
        if (m_iNumVerts > 0)
            apvecThis[i]->pop_back();
        apvecThis[i]->insert(apvecThis[i]->end(), apvecOther[i]->begin(), apvecOther[i]->end());
    }
    m_iNumVerts = static_cast<int>(m_vecP.size());

    // Every position of the other path moves by this length, whether this path had locators of
    // its own or not.
    for (int i = 0; i < _roOther.m_iNumLocators; ++i)
        m_fn_vAddLocator(_roOther.m_vecLocators[static_cast<std::size_t>(i)] + m_fLength);
    for (const auto& poOtherLayer : _roOther.m_aoLayers)
    {
        // Layers are joined by name, so zones of one name's layer end up together, this path's
        // first.
        Msh_CSplineLayer* poLayer = m_fn_poFindLayer(poOtherLayer->GetName());
        if (poLayer == nullptr)
            poLayer = m_fn_poAddLayer(poOtherLayer->GetName());
        poLayer->AppendZones(*poOtherLayer, m_fLength);
    }
    // Added only now, because the locators and zones above are shifted by the old length. With
    // lengths 100 and 50, the other's locator at 20 lands at 120 and the total becomes 150.
    m_fLength += _roOther.m_fLength;
    m_fn_vComputeBox();
}
