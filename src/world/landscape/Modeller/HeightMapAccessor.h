// DataAccessor: the terrain modellers' view of the grid's heights and compute states through an
// access domain (a rectangle of the grid). Coordinates are relative to the domain; whatever
// falls outside it is reported, writes are dropped and reads give 0.
#pragma once

// Where a vertex stands in a modelling run.
enum LandscapeComputeState
{
    LCS_NONE = 0,    // height not computed yet
    LCS_PENDING = 1, // queued by subdivide-and-displace, not computed yet
    LCS_DONE = 2,    // height final for the current pass
};

class DataAccessor
{
public:
    // Spans the whole grid of _iNumVertX x _iNumVertY vertices (x-major).
    DataAccessor(float* _pfHeights, int* _piStates, int _iNumVertX, int _iNumVertY);

    // Accepted when the domain lies inside the grid; otherwise reported and the domain kept.
    bool SetDomain(int _iOffSetX, int _iOffSetY, int _iSizeX, int _iSizeY);

    void SetHeight(int _iX, int _iY, float _fHeight);
    void AddHeight(int _iX, int _iY, float _fDelta);
    float GetHeight(int _iX, int _iY) const;
    void SetComputeState(int _iX, int _iY, int _iState);
    // LCS_NONE outside the domain.
    int GetComputeState(int _iX, int _iY) const;
    // Writes only where the state is LCS_NONE; the state stays as it was.
    void SetHeightIfNotComputed(int _iX, int _iY, float _fHeight);

    int GetSizeX() const { return m_iSizeX; }
    int GetSizeY() const { return m_iSizeY; }
    int GetOffsetX() const { return m_iOffsetX; }
    int GetOffsetY() const { return m_iOffsetY; }

private:
    // The element of (x, y) of the domain, or -1 after a report when it lies outside.
    long m_fn_lIndex(int _iX, int _iY) const;

    float* m_pfHeights;
    int* m_piStates;
    int m_iNumVertX;
    int m_iNumVertY;
    int m_iSizeX;
    int m_iSizeY;
    int m_iOffsetX = 0;
    int m_iOffsetY = 0;
};
