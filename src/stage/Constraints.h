// Terrain and forest constraints of a stage: discs on the map that hold the landscape at a
// height (or make sea) and that fill themselves with trees of a type. Each kind has a
// program-wide id registry of its own, which, unlike the road-item registries, never starts
// again at 1 once it has handed out ids.
#pragma once

#include "stage/Movable.h"

#include <map>
#include <memory>

class CConstraintRegistry
{
public:
    explicit CConstraintRegistry(const char* _szKind) : m_szKind(_szKind) {}

    // One above the highest id the registry has held.
    int fnGetNextFreeID();
    // Registers an item under an id, replacing any other (after a report of the duplicate).
    void fnRegister(int _iID, const void* _poItem);
    // Erases the entry of the id when it holds the item.
    void fnUnregister(int _iID, const void* _poItem);
    bool fnIsRegistered(int _iID) const { return m_mapItems.count(_iID) != 0; }
    // The item registered under the id; null, reported, when none is (the registry is unchanged).
    const void* fnFind(int _iID) const;
    const char* fnGetKind() const { return m_szKind; }

private:
    const char* m_szKind;
    std::map<int, const void*> m_mapItems;
    int m_iHighestID = 0;
};

// The base of both kinds: an id (0: none) in the registry of the kind.
class CConstraint : public IMovable
{
public:
    explicit CConstraint(CConstraintRegistry& _roRegistry) : m_roRegistry(_roRegistry) {}
    // A copy has no id until it is given one.
    CConstraint(const CConstraint& _roOther) : IMovable(_roOther), m_roRegistry(_roOther.m_roRegistry) {}
    CConstraint& operator=(const CConstraint&) = delete;
    ~CConstraint() override;

    int fnGetID() const { return m_iID; }
    // 0 is refused ("can not reset ID"); a constraint that has an id keeps it ("can not change
    // ID"); a taken id is reported as a duplicate and then taken over.
    void fnSetID(int _iID);
    int fnGetNextFreeID() const { return m_roRegistry.fnGetNextFreeID(); }
    void fnTakeNextFreeID() { fnSetID(fnGetNextFreeID()); }

private:
    CConstraintRegistry& m_roRegistry;
    int m_iID = 0;
};

// A disc of terrain held at its centre's height; radius in metres.
class CLandscapeConstraint : public CConstraint
{
public:
    CLandscapeConstraint();
    STAGE_DECLARE_RTTI

    static CConstraintRegistry& s_fn_roGetRegistry();

    float fnGetRadius() const { return m_fRadius; }
    void fnSetRadius(float _fRadius) { m_fRadius = _fRadius; }
    int fnGetSea() const { return m_iSea; }
    void fnSetSea(int _iSea) { m_iSea = _iSea; }

private:
    float m_fRadius = 0.0f;
    int m_iSea = 0;
};

// A disc of forest of one tree type; radius in metres.
class CForestConstraint : public CConstraint
{
public:
    CForestConstraint();
    STAGE_DECLARE_RTTI

    static CConstraintRegistry& s_fn_roGetRegistry();
    // The forest constraint of the id; null, reported, for an id no constraint holds.
    static CForestConstraint* s_fn_poFindByID(int _iID);

    // A constraint of the same disc and tree type, with a fresh id when this one has an id.
    std::unique_ptr<CForestConstraint> fnClone() const;

    float fnGetRadius() const { return m_fRadius; }
    void fnSetRadius(float _fRadius) { m_fRadius = _fRadius; }
    int fnGetTreeType() const { return m_iTreeType; }
    void fnSetTreeType(int _iTreeType) { m_iTreeType = _iTreeType; }

private:
    float m_fRadius = 0.0f;
    int m_iTreeType = 0;
};
