// Rivers of a stage: polylines of points with an altitude, a width and a depth that the terrain
// modeller presses into the landscape, their ids and their `rivers` element of the stage file.
#pragma once

#include "stage/Movable.h"
#include "stage/RoadItem.h"

#include <map>
#include <memory>
#include <vector>

class TiXmlElement;

// One point of a river, with the id of the river that holds it.
class CRiverItem : public CRoadItem, public IMovable
{
public:
    CRiverItem() : CRoadItem(CIDManager_eRiverPoints) {}
    STAGE_DECLARE_RTTI

    static CRiverItem* s_fn_poGetByID(int _iID);

    int fnGetRiverID() const { return m_iRiverID; }
    void fnSetRiverID(int _iRiverID) { m_iRiverID = _iRiverID; }

private:
    int m_iRiverID = 0;
};

class CRiver : public CRoadItem, public IMovable
{
public:
    CRiver() : CRoadItem(CIDManager_eRivers) {}
    STAGE_DECLARE_RTTI

    static CRiver* s_fn_poGetByID(int _iID);

    int fnGetNumPoints() const { return static_cast<int>(m_vecPoints.size()); }
    // The position of point _iIndex; false (reported, 0 written) outside the river.
    bool fnGetPoint(int _iIndex, float& _rfX, float& _rfY) const;
    // The id of point _iIndex; 0 (reported) outside the river.
    int fnGetPointID(int _iIndex) const;
    // Point _iIndex; null (reported) outside the river.
    CRiverItem* fnGetPointItem(int _iIndex) const;
    // A new point with a fresh id, put after (_bAfter) or before the point with the neighbour
    // id, or appended for neighbour 0; the addition listeners are told.
    CRiverItem* fnFindOrAddPoint(int _iNeighbourID, bool _bAfter);
    // Takes out and deletes the point with that id; the removal listeners are told first.
    void fnRemovePoint(int _iPointID);
    void fnRemoveAllPoints();
    // Snaps every point.
    void fnRoundPosition() override;

    float fnGetAltitude() const { return m_fAltitude; }
    void fnSetAltitude(float _fAltitude) { m_fAltitude = _fAltitude; }
    float fnGetWidth() const { return m_fWidth; }
    void fnSetWidth(float _fWidth) { m_fWidth = _fWidth; }
    float fnGetDepth() const { return m_fDepth; }
    void fnSetDepth(float _fDepth) { m_fDepth = _fDepth; }

    // Reads a `river` element's values and points (file point id -> new id in _rmapPointIDs).
    void fnReadXml(const TiXmlElement& _roElement, std::map<int, int>& _rmapPointIDs);
    void fnWriteXml(TiXmlElement& _roElement) const;
    // A deep copy with fresh ids for the river and its points.
    std::unique_ptr<CRiver> fnClone() const;

private:
    std::vector<std::unique_ptr<CRiverItem>> m_vecPoints;
    float m_fAltitude = 0.0f;
    float m_fWidth = 0.0f;
    float m_fDepth = 0.0f;
};

class CRiverNetwork : public IMovable
{
public:
    // The network answers the base type record.
    int fnGetNumRivers() const { return static_cast<int>(m_vecRivers.size()); }
    // River _iIndex; null (reported) outside the network.
    CRiver* fnGetRiver(int _iIndex) const;
    // A new river with a fresh id, appended; the addition listeners are told.
    CRiver* fnNewRiver();
    // Removes and deletes the river with that id, its points first.
    void fnRemoveRiver(int _iRiverID);
    void fnRoundPosition() override;

    // Reads the `river` children of a `rivers` element.
    void fnReadXml(const TiXmlElement& _roElement, std::map<int, int>& _rmapPointIDs);
    // Appends a `rivers` element to _roParent.
    void fnWriteXml(TiXmlElement& _roParent) const;
    // Deep copies of every river of _roSource appended to this network.
    void fnCopyRivers(const CRiverNetwork& _roSource);

private:
    std::vector<std::unique_ptr<CRiver>> m_vecRivers;
};
