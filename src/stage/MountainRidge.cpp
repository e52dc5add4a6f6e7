// Mountain ridges, their summits and flanks, and the `mountain_ridges` element.
#include "stage/MountainRidge.h"

#include "core/basic/Assert.h"
#include "core/xml/XmlDocument.h"
#include "stage/StageXml.h"

#include <algorithm>

namespace {

// The `point` child of a ridge element, when it has all three coordinates.
bool fnReadRidgePoint(const TiXmlElement& _roElement, Scene_CPoint3& _roPoint)
{
    // The element is tested as a boolean, so a missing `point` ends here with _roPoint untouched.
    const TiXmlElement oPoint = _roElement.FirstChildElement("point");
    if (!oPoint)
        return false;
    // The coordinates are read into a local and copied out once the three have succeeded; a point
    // with x and y but no z therefore leaves the caller's value as it was.
    Scene_CPoint3 oRead;
    if (!StageXml_fnReadFloat(oPoint, "x", &oRead.x, true) || !StageXml_fnReadFloat(oPoint, "y", &oRead.y, true) ||
        !StageXml_fnReadFloat(oPoint, "z", &oRead.z, true))
        return false;
    _roPoint = oRead;
    return true;
}

// Counterpart of fnReadRidgePoint: it writes the three coordinates that the reader insists on, so
// a written point can be read back.
void fnWriteRidgePoint(TiXmlElement& _roElement, const Scene_CPoint3& _roPoint)
{
    TiXmlElement oPoint = _roElement.InsertNewChildElement("point");
    StageXml_fnSetFixed(oPoint, "x", _roPoint.x);
    StageXml_fnSetFixed(oPoint, "y", _roPoint.y);
    StageXml_fnSetFixed(oPoint, "z", _roPoint.z);
}

// Scaling works in the plan of the map, leaving the height alone: (3, 4, 5) by 2 gives (6, 8, 5).
Scene_CPoint3 fnScaled(const Scene_CPoint3& _roPoint, float _fFactor)
{
    return {_roPoint.x * _fFactor, _roPoint.y * _fFactor, _roPoint.z};
}

} // namespace

// Each line defines the class's GetRTTI with a function-local static record, so a class has one
// record at a constant address, named by the class name as spelled here. A class that declares the
// record in the header needs its line here to link.
STAGE_IMPLEMENT_RTTI(CMountainRidgeSide)
STAGE_IMPLEMENT_RTTI(CMountainRidgeTop)
STAGE_IMPLEMENT_RTTI(CMountainRidge)
STAGE_IMPLEMENT_RTTI(CMountainRidgeNetwork)

void CMountainRidgeSide::fnScale(float _fFactor) { fnSetPosition(fnScaled(fnGetPosition(), _fFactor)); }

// The copy constructor brings over position and listeners, but also the owner pointer. That is
// cleared, since the copy hangs under no summit until the caller, such as the summit's fnClone,
// sets the new owner.
std::unique_ptr<CMountainRidgeSide> CMountainRidgeSide::fnClone() const
{
    auto poCopy = std::make_unique<CMountainRidgeSide>(*this);
    poCopy->m_poOwner = nullptr;
    return poCopy;
}

void CMountainRidgeSide::fnReadXml(const TiXmlElement& _roElement)
{
    Scene_CPoint3 oPoint;
    // fnSetPosition tells the position listeners, so a successful read is heard as a move; a
    // failed one is silent.
    if (fnReadRidgePoint(_roElement, oPoint))
        fnSetPosition(oPoint);
}

void CMountainRidgeSide::fnWriteXml(TiXmlElement& _roElement) const { fnWriteRidgePoint(_roElement, fnGetPosition()); }

void CMountainRidgeTop::fnGetSides(CMountainRidgeSide*& _rpoSide0, CMountainRidgeSide*& _rpoSide1) const
{
    _rpoSide0 = m_poSide0.get();
    _rpoSide1 = m_poSide1.get();
}

// Shared by both sides: the slot is passed by reference and takes ownership of the new flank. The
// assignment comes before the notification, so an addition listener already finds the flank
// through fnGetSides. The returned pointer is borrowed and lasts until the slot is replaced or
// reset.
CMountainRidgeSide* CMountainRidgeTop::m_fn_poCreateSide(std::unique_ptr<CMountainRidgeSide>& _rpoSide)
{
    _rpoSide = std::make_unique<CMountainRidgeSide>(this);
    fnNotifyListeners3(_rpoSide.get());
    return _rpoSide.get();
}

CMountainRidgeSide* CMountainRidgeTop::fnCreateSide0() { return m_fn_poCreateSide(m_poSide0); }

CMountainRidgeSide* CMountainRidgeTop::fnCreateSide1() { return m_fn_poCreateSide(m_poSide1); }

void CMountainRidgeTop::fnRemoveSides()
{
    for (std::unique_ptr<CMountainRidgeSide>* ppoSide : {&m_poSide0, &m_poSide1})
        if (*ppoSide != nullptr)
        {
            // The listeners are told before the reset, while the flank still exists and still
            // hangs in its slot; after the reset the pointer they were given is dead.
            fnNotifyListeners2(ppoSide->get());
            ppoSide->reset();
        }
}

void CMountainRidgeTop::fnScale(float _fFactor)
{
    // The summit moves first, then its flanks, each through fnSetPosition, so position listeners
    // of a summit with two flanks are called in three rounds. During the first round the flanks
    // still have their old places.
    fnSetPosition(fnScaled(fnGetPosition(), _fFactor));
    if (m_poSide0 != nullptr)
        m_poSide0->fnScale(_fFactor);
    if (m_poSide1 != nullptr)
        m_poSide1->fnScale(_fFactor);
}

std::unique_ptr<CMountainRidgeTop> CMountainRidgeTop::fnClone() const
{
    // The summit owns its flanks through unique_ptr and so has no copy constructor; the copy
    // starts empty and is filled part by part.
    auto poCopy = std::make_unique<CMountainRidgeTop>(nullptr);
    // Assigning the base part copies the position and the three listener lists without going
    // through fnSetPosition, so nobody is told.
    static_cast<IMovable&>(*poCopy) = *this;
    if (m_poSide0 != nullptr)
    {
        poCopy->m_poSide0 = m_poSide0->fnClone();
        // The flank's clone comes without owner and has to be pointed at the new summit, or its
        // fnGetTop would return null.
        poCopy->m_poSide0->m_poOwner = poCopy.get();
    }
    if (m_poSide1 != nullptr)
    {
        poCopy->m_poSide1 = m_poSide1->fnClone();
        poCopy->m_poSide1->m_poOwner = poCopy.get();
    }
    return poCopy;
}

void CMountainRidgeTop::fnReadXml(const TiXmlElement& _roElement)
{
    Scene_CPoint3 oPoint;
    if (!fnReadRidgePoint(_roElement, oPoint))
        return;
    // The position is set before the flanks are created, so a listener told of a new flank can
    // already read where its summit stands.
    fnSetPosition(oPoint);
    // The flank is created first and read afterwards: addition listeners see it at the origin, and
    // its coordinates arrive as a later position change.
    if (const TiXmlElement oSide0 = _roElement.FirstChildElement("side0"))
        fnCreateSide0()->fnReadXml(oSide0);
    if (const TiXmlElement oSide1 = _roElement.FirstChildElement("side1"))
        fnCreateSide1()->fnReadXml(oSide1);
}

void CMountainRidgeTop::fnWriteXml(TiXmlElement& _roElement) const
{
    fnWriteRidgePoint(_roElement, fnGetPosition());
    // A missing flank writes no element, and the reader then leaves that slot empty.
    if (m_poSide0 != nullptr)
    {
        TiXmlElement oSide = _roElement.InsertNewChildElement("side0");
        m_poSide0->fnWriteXml(oSide);
    }
    if (m_poSide1 != nullptr)
    {
        TiXmlElement oSide = _roElement.InsertNewChildElement("side1");
        m_poSide1->fnWriteXml(oSide);
    }
}

CMountainRidgeTop* CMountainRidge::fnGetPoint(int _iIndex) const
{
    // The cast to unsigned covers both ends in one test: -1 becomes a huge number and fails like
    // an index past the end. On an empty ridge each index fails.
    if (!VZ_CHECK(static_cast<unsigned>(_iIndex)<m_vecPoints.size(), "index too large"))
        return nullptr;
    return m_vecPoints[static_cast<std::size_t>(_iIndex)].get();
}

bool CMountainRidge::fnIsFirstPoint(const CMountainRidgeTop* _poTop) const
{
    // The test for emptiness comes first because front() of an empty vector is undefined. In a
    // ridge of one summit, that summit is both first and last.
    return !m_vecPoints.empty() && m_vecPoints.front().get() == _poTop;
}

bool CMountainRidge::fnIsLastPoint(const CMountainRidgeTop* _poTop) const
{
    return !m_vecPoints.empty() && m_vecPoints.back().get() == _poTop;
}

CMountainRidgeTop* CMountainRidge::fnNewPoint()
{
    // The summit is in the list before the listeners hear of it, so they can find it through the
    // ridge, still at the origin.
    CMountainRidgeTop* poTop = m_vecPoints.emplace_back(std::make_unique<CMountainRidgeTop>(this)).get();
    fnNotifyListeners3(poTop);
    return poTop;
}

CMountainRidgeTop* CMountainRidge::fnAddTop(const CMountainRidgeTop* _poRef, int _iWhere)
{
    if (_poRef == nullptr)
        return fnNewPoint();
    auto iter = std::find_if(m_vecPoints.begin(), m_vecPoints.end(),
                             [_poRef](const std::unique_ptr<CMountainRidgeTop>& _rpoTop) { return _rpoTop.get() == _poRef; });
    if (!VZ_CHECK(iter != m_vecPoints.end(), "MountainRidgeTop non trouv\xe9"))
        return nullptr;
    // insert places before its iterator, so stepping on by one means "after": with summits A, B
    // and reference A, 1 gives A, new, B and 0 gives new, A, B. Stepping past the last summit
    // gives end(), which appends.
    if (_iWhere == 1)
        ++iter;
    // The new summit is taken from the iterator that insert returns, because iter itself is
    // invalid once the vector has changed.
    CMountainRidgeTop* poTop = m_vecPoints.insert(iter, std::make_unique<CMountainRidgeTop>(this))->get();
    fnNotifyListeners3(poTop);
    return poTop;
}

void CMountainRidge::fnRemovePoint(CMountainRidgeTop* _poTop)
{
    const auto iter = std::find_if(m_vecPoints.begin(), m_vecPoints.end(),
                                   [_poTop](const std::unique_ptr<CMountainRidgeTop>& _rpoTop) { return _rpoTop.get() == _poTop; });
    if (!VZ_CHECK(iter != m_vecPoints.end(), "MountainRidgeTop non trouv\xe9"))
        return;
    // Ownership moves to a local so that the summit outlives its place in the list. Its flanks go
    // first, then its slot, then the removal listeners are told: they see the ridge without the
    // summit but may still read it. It is destroyed on return, so listeners must not keep the
    // pointer.
    std::unique_ptr<CMountainRidgeTop> poRemoved = std::move(*iter);
    poRemoved->fnRemoveSides();
    m_vecPoints.erase(iter);
    fnNotifyListeners2(poRemoved.get());
}

void CMountainRidge::fnRemoveAllPoints()
{
    // The pointers are gathered first because fnRemovePoint erases from m_vecPoints, which would
    // break a loop running over that vector.
    std::vector<CMountainRidgeTop*> vecTops;
    for (const std::unique_ptr<CMountainRidgeTop>& rpoTop : m_vecPoints)
        vecTops.push_back(rpoTop.get());
    for (CMountainRidgeTop* poTop : vecTops)
        fnRemovePoint(poTop);
}

void CMountainRidge::fnRoundPosition()
{
    // Summits use the IMovable version, which snaps their own x and y; the flank points and the
    // ridge's own position keep their values.
    for (const std::unique_ptr<CMountainRidgeTop>& rpoTop : m_vecPoints)
        rpoTop->fnRoundPosition();
}

void CMountainRidge::fnReadXml(const TiXmlElement& _roElement)
{
    StageXml_fnReadFloat(_roElement, "width", &m_fWidth, false);
    // From the first summit on, every element is a summit, whatever its name.
    for (TiXmlElement oTop = _roElement.FirstChildElement("mountain_top"); oTop; oTop = oTop.NextSiblingElement())
        fnNewPoint()->fnReadXml(oTop);
}

void CMountainRidge::fnWriteXml(TiXmlElement& _roElement) const
{
    _roElement.SetAttribute("width", StageXml_fnTruncate(m_fWidth));
    // Summits are written in list order, and the reader appends them in file order, so the chain
    // keeps its sequence.
    for (const std::unique_ptr<CMountainRidgeTop>& rpoTop : m_vecPoints)
    {
        TiXmlElement oTop = _roElement.InsertNewChildElement("mountain_top");
        rpoTop->fnWriteXml(oTop);
    }
}

std::unique_ptr<CMountainRidge> CMountainRidge::fnClone() const
{
    auto poCopy = std::make_unique<CMountainRidge>();
    // Takes position and listeners silently; the width and the summits belong to the ridge itself
    // and are copied separately below.
    static_cast<IMovable&>(*poCopy) = *this;
    poCopy->m_fWidth = m_fWidth;
    for (const std::unique_ptr<CMountainRidgeTop>& rpoTop : m_vecPoints)
    {
        std::unique_ptr<CMountainRidgeTop> poTop = rpoTop->fnClone();
        // The cloned summit has no owner yet; it gets the new ridge before joining its list, and
        // no addition listener is told.
        poTop->m_poOwner = poCopy.get();
        poCopy->m_vecPoints.push_back(std::move(poTop));
    }
    return poCopy;
}

CMountainRidge* CMountainRidgeNetwork::fnGetMountainRidge(int _iIndex) const
{
    if (!VZ_CHECK(static_cast<unsigned>(_iIndex)<m_vecMountainRidges.size(), "index too large"))
        return nullptr;
    return m_vecMountainRidges[static_cast<std::size_t>(_iIndex)].get();
}

CMountainRidge* CMountainRidgeNetwork::fnNewMountainRidge()
{
    // Unlike a summit, a ridge holds no pointer back to its network.
    CMountainRidge* poRidge = m_vecMountainRidges.emplace_back(std::make_unique<CMountainRidge>()).get();
    fnNotifyListeners3(poRidge);
    return poRidge;
}

void CMountainRidgeNetwork::fnRemoveMountainRidge(CMountainRidge* _poRidge)
{
    const auto iter = std::find_if(m_vecMountainRidges.begin(), m_vecMountainRidges.end(),
                                   [_poRidge](const std::unique_ptr<CMountainRidge>& _rpoRidge) { return _rpoRidge.get() == _poRidge; });
    if (!VZ_CHECK(iter != m_vecMountainRidges.end(), "MountainRidge non trouv\xe9"))
        return;
    // Same order as for a summit: the local keeps the ridge alive while its summits are removed
    // one by one, each with its own notices, and until the network's removal listeners have been
    // told.
    std::unique_ptr<CMountainRidge> poRemoved = std::move(*iter);
    poRemoved->fnRemoveAllPoints();
    m_vecMountainRidges.erase(iter);
    fnNotifyListeners2(poRemoved.get());
}

void CMountainRidgeNetwork::fnRoundPosition()
{
    for (const std::unique_ptr<CMountainRidge>& rpoRidge : m_vecMountainRidges)
        rpoRidge->fnRoundPosition();
}

void CMountainRidgeNetwork::fnReadXml(const TiXmlElement& _roElement)
{
    // Ridges are appended to those already held; nothing is cleared first.
    for (TiXmlElement oRidge = _roElement.FirstChildElement("mountain_ridge"); oRidge;
         oRidge = oRidge.NextSiblingElement("mountain_ridge"))
        fnNewMountainRidge()->fnReadXml(oRidge);
}

// Takes the parent and makes the `mountain_ridges` element itself, whereas fnReadXml expects that
// element directly. An empty network still writes the element, without children.
void CMountainRidgeNetwork::fnWriteXml(TiXmlElement& _roParent) const
{
    TiXmlElement oRidges = _roParent.InsertNewChildElement("mountain_ridges");
    for (const std::unique_ptr<CMountainRidge>& rpoRidge : m_vecMountainRidges)
    {
        TiXmlElement oRidge = oRidges.InsertNewChildElement("mountain_ridge");
        rpoRidge->fnWriteXml(oRidge);
    }
}

// The clones go straight into the list, so this network's addition listeners hear nothing, while
// the copies carry the listeners of their originals. _roSource has to be another network, since
// its list is walked while this one grows.
void CMountainRidgeNetwork::fnCopyMountainRidges(const CMountainRidgeNetwork& _roSource)
{
    for (const std::unique_ptr<CMountainRidge>& rpoRidge : _roSource.m_vecMountainRidges)
        m_vecMountainRidges.push_back(rpoRidge->fnClone());
}
