// Mountain ridges of a stage: chains of summits, each with up to two flank points, that the
// terrain modeller raises in the landscape, and their `mountain_ridges` element of the stage
// file. Ridges and their points carry no id.
#pragma once

#include "stage/Movable.h"

#include <memory>
#include <vector>

class TiXmlElement;
class CMountainRidge;
class CMountainRidgeTop;

// What summits and flanks share: scaling, copying and their elements.
class CMountainRidgeItem : public IMovable
{
public:
    // Multiplies x and y (never z) by _fFactor.
    virtual void fnScale(float _fFactor) = 0;
    virtual void fnReadXml(const TiXmlElement& _roElement) = 0;
    // Fills the item's element (made by the caller: `mountain_top`, `side0` or `side1`).
    virtual void fnWriteXml(TiXmlElement& _roElement) const = 0;
};

// A flank point of a summit.
class CMountainRidgeSide : public CMountainRidgeItem
{
public:
    explicit CMountainRidgeSide(CMountainRidgeTop* _poOwner) : m_poOwner(_poOwner) {}
    STAGE_DECLARE_RTTI

    // The summit the flank belongs to.
    CMountainRidgeTop* fnGetTop() const { return m_poOwner; }
    void fnScale(float _fFactor) override;
    // Same position and listeners, no owner.
    std::unique_ptr<CMountainRidgeSide> fnClone() const;
    // Reads the `point` child of a `side0` or `side1` element; a point without all three
    // coordinates leaves the side at (0, 0, 0).
    void fnReadXml(const TiXmlElement& _roElement) override;
    void fnWriteXml(TiXmlElement& _roElement) const override;

private:
    friend class CMountainRidgeTop;
    CMountainRidgeTop* m_poOwner;
};

class CMountainRidgeTop : public CMountainRidgeItem
{
public:
    explicit CMountainRidgeTop(CMountainRidge* _poOwner) : m_poOwner(_poOwner) {}
    STAGE_DECLARE_RTTI

    CMountainRidge* fnGetOwner() const { return m_poOwner; }
    void fnGetSides(CMountainRidgeSide*& _rpoSide0, CMountainRidgeSide*& _rpoSide1) const;
    // A new side at (0, 0, 0) in place of the old one; the addition listeners are told.
    CMountainRidgeSide* fnCreateSide0();
    CMountainRidgeSide* fnCreateSide1();
    // Deletes both sides (side0 first), telling the removal listeners of each.
    void fnRemoveSides();
    // Scales the summit and its sides.
    void fnScale(float _fFactor) override;
    // Same position and listeners, no owner; the copy owns copies of the sides.
    std::unique_ptr<CMountainRidgeTop> fnClone() const;
    // Reads a `mountain_top` element: a summit whose `point` lacks a coordinate stays at the
    // origin and reads no side.
    void fnReadXml(const TiXmlElement& _roElement) override;
    void fnWriteXml(TiXmlElement& _roElement) const override;

private:
    friend class CMountainRidge;
    CMountainRidgeSide* m_fn_poCreateSide(std::unique_ptr<CMountainRidgeSide>& _rpoSide);

    std::unique_ptr<CMountainRidgeSide> m_poSide0;
    std::unique_ptr<CMountainRidgeSide> m_poSide1;
    CMountainRidge* m_poOwner;
};

class CMountainRidge : public IMovable
{
public:
    STAGE_DECLARE_RTTI

    int fnGetNumPoints() const { return static_cast<int>(m_vecPoints.size()); }
    // Summit _iIndex; null (reported) outside the ridge.
    CMountainRidgeTop* fnGetPoint(int _iIndex) const;
    bool fnIsFirstPoint(const CMountainRidgeTop* _poTop) const;
    bool fnIsLastPoint(const CMountainRidgeTop* _poTop) const;
    // A new summit at the end of the ridge; the addition listeners are told.
    CMountainRidgeTop* fnNewPoint();
    // A new summit after (_iWhere 1) or before (otherwise) _poRef, or at the end when _poRef is
    // null; a _poRef that is not a summit of this ridge is reported and adds nothing (null).
    CMountainRidgeTop* fnAddTop(const CMountainRidgeTop* _poRef, int _iWhere);
    // Deletes a summit and its sides; the removal listeners are told.
    void fnRemovePoint(CMountainRidgeTop* _poTop);
    void fnRemoveAllPoints();
    void fnRoundPosition() override;

    float fnGetWidth() const { return m_fWidth; }
    void fnSetWidth(float _fWidth) { m_fWidth = _fWidth; }

    void fnReadXml(const TiXmlElement& _roElement);
    void fnWriteXml(TiXmlElement& _roElement) const;
    std::unique_ptr<CMountainRidge> fnClone() const;

private:
    std::vector<std::unique_ptr<CMountainRidgeTop>> m_vecPoints;
    float m_fWidth = 10000.0f;
};

class CMountainRidgeNetwork : public IMovable
{
public:
    STAGE_DECLARE_RTTI

    int fnGetNumMountainRidges() const { return static_cast<int>(m_vecMountainRidges.size()); }
    // Ridge _iIndex; null (reported) outside the network.
    CMountainRidge* fnGetMountainRidge(int _iIndex) const;
    // A new ridge appended; the addition listeners are told.
    CMountainRidge* fnNewMountainRidge();
    // Deletes a ridge and its summits; the removal listeners are told.
    void fnRemoveMountainRidge(CMountainRidge* _poRidge);
    void fnRoundPosition() override;

    // Reads the `mountain_ridge` children of a `mountain_ridges` element.
    void fnReadXml(const TiXmlElement& _roElement);
    // Appends a `mountain_ridges` element to _roParent.
    void fnWriteXml(TiXmlElement& _roParent) const;
    // Deep copies of every ridge of _roSource appended to this network.
    void fnCopyMountainRidges(const CMountainRidgeNetwork& _roSource);

private:
    std::vector<std::unique_ptr<CMountainRidge>> m_vecMountainRidges;
};
