// Rivers, their points and the `rivers` element of the stage file.
#include "stage/River.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/xml/XmlDocument.h"
#include "stage/StageXml.h"

#include <algorithm>

// Keeps the rivers of a stage in two levels: the network owns its rivers, and each river owns its
// points. Methods hand out raw pointers, which stay valid only until the item is removed. Reading
// goes through the same adding methods as editing, so read items take fresh ids and are announced
// to listeners, and one map collects file point ids with their new ids. Copies are built apart and
// take fresh ids too, but no listener is told of them.
STAGE_IMPLEMENT_RTTI(CRiverItem)
STAGE_IMPLEMENT_RTTI(CRiver)

CRiverItem* CRiverItem::s_fn_poGetByID(int _iID) { return CRoadItem_fnGetByID<CRiverItem>(CIDManager_eRiverPoints, _iID); }

CRiver* CRiver::s_fn_poGetByID(int _iID) { return CRoadItem_fnGetByID<CRiver>(CIDManager_eRivers, _iID); }

CRiverItem* CRiver::fnGetPointItem(int _iIndex) const
{
    // The check also guards the cast below, where a negative index would become a huge one.
    // fnGetPoint and fnGetPointID build on the null answered here.
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < fnGetNumPoints(), "index too large"))
        return nullptr;
    return m_vecPoints[static_cast<std::size_t>(_iIndex)].get();
}

bool CRiver::fnGetPoint(int _iIndex, float& _rfX, float& _rfY) const
{
    const CRiverItem* poPoint = fnGetPointItem(_iIndex);
    _rfX = poPoint != nullptr ? poPoint->fnGetPosition().x : 0.0f;
    _rfY = poPoint != nullptr ? poPoint->fnGetPosition().y : 0.0f;
    return poPoint != nullptr;
}

int CRiver::fnGetPointID(int _iIndex) const
{
    const CRiverItem* poPoint = fnGetPointItem(_iIndex);
    return poPoint != nullptr ? poPoint->fnGetID() : 0;
}

// Each call makes a new point; the search is for the neighbour only. With points 4 and 9,
// neighbour 4 puts the new one between them for _bAfter and in front of 4 otherwise.
CRiverItem* CRiver::fnFindOrAddPoint(int _iNeighbourID, bool _bAfter)
{
    auto poPoint = std::make_unique<CRiverItem>();
    poPoint->fnTakeNextFreeID();
    poPoint->fnSetRiverID(fnGetID());
    // Appending is the default. A neighbour that is not found leaves it in place, so if execution
    // goes on past the assertion, the point still goes in at the end.
    auto oWhere = m_vecPoints.end();
    if (_iNeighbourID != 0)
    {
        const auto oNeighbour = std::find_if(m_vecPoints.begin(), m_vecPoints.end(),
                                             [_iNeighbourID](const std::unique_ptr<CRiverItem>& _rpoPoint) {
                                                 return _rpoPoint->fnGetID() == _iNeighbourID;
                                             });
        const bool bFound = oNeighbour != m_vecPoints.end();
        VZ_ASSERT(bFound, Basic_fnFormat("River node %d not found", _iNeighbourID));
        if (bFound)
            oWhere = _bAfter ? oNeighbour + 1 : oNeighbour;
    }
    CRiverItem* poAdded = m_vecPoints.insert(oWhere, std::move(poPoint))->get();
    fnNotifyListeners3(poAdded);
    return poAdded;
}

void CRiver::fnRemovePoint(int _iPointID)
{
    const auto oPoint = std::find_if(m_vecPoints.begin(), m_vecPoints.end(),
                                     [_iPointID](const std::unique_ptr<CRiverItem>& _rpoPoint) {
                                         return _rpoPoint->fnGetID() == _iPointID;
                                     });
    if (oPoint == m_vecPoints.end())
    {
        VZ_REPORT("0", Basic_fnFormat("point not found %d", _iPointID));
        return;
    }
    // A local owner keeps the point alive past the erase: listeners get a valid pointer to a point
    // that is no longer in the list, and it is deleted on return.
    std::unique_ptr<CRiverItem> poRemoved = std::move(*oPoint);
    m_vecPoints.erase(oPoint);
    fnNotifyListeners2(poRemoved.get());
}

void CRiver::fnRemoveAllPoints()
{
    // Ids are collected first because fnRemovePoint erases from m_vecPoints, which would
    // invalidate a loop running over it.
    std::vector<int> vecIDs;
    for (const std::unique_ptr<CRiverItem>& rpoPoint : m_vecPoints)
        vecIDs.push_back(rpoPoint->fnGetID());
    for (const int iID : vecIDs)
        fnRemovePoint(iID);
}

void CRiver::fnRoundPosition()
{
    for (const std::unique_ptr<CRiverItem>& rpoPoint : m_vecPoints)
        rpoPoint->fnRoundPosition();
}

void CRiver::fnReadXml(const TiXmlElement& _roElement, std::map<int, int>& _rmapPointIDs)
{
    StageXml_fnReadFloat(_roElement, "altitude", &m_fAltitude, false);
    StageXml_fnReadFloat(_roElement, "width", &m_fWidth, false);
    StageXml_fnReadFloat(_roElement, "depth", &m_fDepth, false);
    for (TiXmlElement oPoint = _roElement.FirstChildElement("point"); oPoint; oPoint = oPoint.NextSiblingElement("point"))
    {
        Scene_CPoint3 oPosition;
        int iFileID = 0;
        // All three values are read before a point is made, so an element where one fails adds
        // nothing and uses up no id.
        if (!StageXml_fnReadFloat(oPoint, "x", &oPosition.x, true) || !StageXml_fnReadFloat(oPoint, "y", &oPosition.y, true) ||
            !StageXml_fnReadInt(oPoint, "ID", &iFileID, true))
            continue;
        CRiverItem* poPoint = fnFindOrAddPoint(0, true);
        poPoint->fnSetPosition(oPosition);
        _rmapPointIDs[iFileID] = poPoint->fnGetID();
    }
}

void CRiver::fnWriteXml(TiXmlElement& _roElement) const
{
    _roElement.SetAttribute("ID", fnGetID());
    // Written as whole numbers, and only when set.
    if (m_fAltitude != 0.0f)
        _roElement.SetAttribute("altitude", StageXml_fnTruncate(m_fAltitude));
    if (m_fWidth != 0.0f)
        _roElement.SetAttribute("width", StageXml_fnTruncate(m_fWidth));
    if (m_fDepth != 0.0f)
        _roElement.SetAttribute("depth", StageXml_fnTruncate(m_fDepth));
    for (const std::unique_ptr<CRiverItem>& rpoPoint : m_vecPoints)
    {
        TiXmlElement oPoint = _roElement.InsertNewChildElement("point");
        StageXml_fnSetFloat(oPoint, "x", rpoPoint->fnGetPosition().x);
        StageXml_fnSetFloat(oPoint, "y", rpoPoint->fnGetPosition().y);
        oPoint.SetAttribute("ID", rpoPoint->fnGetID());
    }
}

std::unique_ptr<CRiver> CRiver::fnClone() const
{
    auto poCopy = std::make_unique<CRiver>();
    // A river cannot be copied as a whole, since it holds its points by unique_ptr, so its parts
    // are copied one by one. The new id has to be taken before the loop, which stamps it into each
    // copied point.
    static_cast<IMovable&>(*poCopy) = *this;
    poCopy->m_fAltitude = m_fAltitude;
    poCopy->m_fWidth = m_fWidth;
    poCopy->m_fDepth = m_fDepth;
    poCopy->fnTakeNextFreeID();
    for (const std::unique_ptr<CRiverItem>& rpoPoint : m_vecPoints)
    {
        auto poPoint = std::make_unique<CRiverItem>(*rpoPoint);
        poPoint->fnTakeNextFreeID();
        poPoint->fnSetRiverID(poCopy->fnGetID());
        poCopy->m_vecPoints.push_back(std::move(poPoint));
    }
    return poCopy;
}

CRiver* CRiverNetwork::fnGetRiver(int _iIndex) const
{
    // One comparison covers both ends: cast to a 32-bit unsigned, -1 becomes 4294967295 and fails
    // the test.
    if (!VZ_CHECK(static_cast<unsigned>(_iIndex)<m_vecRivers.size(), "index too large"))
        return nullptr;
    return m_vecRivers[static_cast<std::size_t>(_iIndex)].get();
}

CRiver* CRiverNetwork::fnNewRiver()
{
    auto poRiver = std::make_unique<CRiver>();
    poRiver->fnTakeNextFreeID();
    CRiver* poAdded = m_vecRivers.emplace_back(std::move(poRiver)).get();
    fnNotifyListeners3(poAdded);
    return poAdded;
}

void CRiverNetwork::fnRemoveRiver(int _iRiverID)
{
    const auto oRiver = std::find_if(m_vecRivers.begin(), m_vecRivers.end(),
                                     [_iRiverID](const std::unique_ptr<CRiver>& _rpoRiver) {
                                         return _rpoRiver->fnGetID() == _iRiverID;
                                     });
    if (!VZ_CHECK(oRiver != m_vecRivers.end(), Basic_fnFormat("river %d not found", _iRiverID)))
        return;
    // The points go while the river is still alive, so their removals are announced before that of
    // the river, which is deleted on return.
    std::unique_ptr<CRiver> poRemoved = std::move(*oRiver);
    poRemoved->fnRemoveAllPoints();
    m_vecRivers.erase(oRiver);
    fnNotifyListeners2(poRemoved.get());
}

void CRiverNetwork::fnRoundPosition()
{
    for (const std::unique_ptr<CRiver>& rpoRiver : m_vecRivers)
        rpoRiver->fnRoundPosition();
}

void CRiverNetwork::fnReadXml(const TiXmlElement& _roElement, std::map<int, int>& _rmapPointIDs)
{
    // A river's ID attribute is not read, as fnNewRiver has already given a fresh id. The points
    // of all rivers share one map, where a repeated file id ends up at the later point.
    for (TiXmlElement oRiver = _roElement.FirstChildElement("river"); oRiver; oRiver = oRiver.NextSiblingElement("river"))
        fnNewRiver()->fnReadXml(oRiver, _rmapPointIDs);
}

void CRiverNetwork::fnWriteXml(TiXmlElement& _roParent) const
{
    TiXmlElement oRivers = _roParent.InsertNewChildElement("rivers");
    for (const std::unique_ptr<CRiver>& rpoRiver : m_vecRivers)
    {
        TiXmlElement oRiver = oRivers.InsertNewChildElement("river");
        rpoRiver->fnWriteXml(oRiver);
    }
}

void CRiverNetwork::fnCopyRivers(const CRiverNetwork& _roSource)
{
    // The copies go in without a notification, unlike in fnNewRiver. _roSource must be another
    // network, since appending to the list being walked would invalidate the loop.
    for (const std::unique_ptr<CRiver>& rpoRiver : _roSource.m_vecRivers)
        m_vecRivers.push_back(rpoRiver->fnClone());
}
