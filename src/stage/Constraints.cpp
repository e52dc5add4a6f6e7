// Landscape and forest constraints and their registries.
#include "stage/Constraints.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

#include <limits>

// Gives constraints their ids and finds them again by id, with one registry for each kind. fnSetID
// enters a constraint and its destructor withdraws it; the registry holds plain pointers and owns
// nothing. The highest id never goes down, so a freed id is not offered again: after 1, 2 and 3,
// removing 3 still makes 4 the next.
int CConstraintRegistry::fnGetNextFreeID()
{
    if (!m_mapItems.empty() && m_mapItems.rbegin()->first > m_iHighestID)
        m_iHighestID = m_mapItems.rbegin()->first;
    // One more than the largest int would overflow. The 0 returned instead means "no id", and
    // fnSetID refuses it.
    if (!VZ_CHECK(m_iHighestID < std::numeric_limits<int>::max(), "no free ID left"))
        return 0;
    // The id is not reserved: a second call before any registration returns the same number.
    return m_iHighestID + 1;
}

void CConstraintRegistry::fnRegister(int _iID, const void* _poItem)
{
    m_mapItems[_iID] = _poItem;
    if (_iID > m_iHighestID)
        m_iHighestID = _iID;
}

const void* CConstraintRegistry::fnFind(int _iID) const
{
    const auto oEntry = m_mapItems.find(_iID);
    if (!VZ_CHECK(oEntry != m_mapItems.end(), Basic_fnFormat("%s constraint: can not find ID %d", m_szKind, _iID)))
        return nullptr;
    return oEntry->second;
}

void CConstraintRegistry::fnUnregister(int _iID, const void* _poItem)
{
    const auto oEntry = m_mapItems.find(_iID);
    // After a duplicate id the entry belongs to the later constraint, so the destruction of the
    // earlier one must not erase it.
    if (oEntry != m_mapItems.end() && oEntry->second == _poItem)
        m_mapItems.erase(oEntry);
}

CConstraint::~CConstraint()
{
    if (m_iID != 0)
        m_roRegistry.fnUnregister(m_iID, this);
}

void CConstraint::fnSetID(int _iID)
{
    if (!VZ_CHECK(_iID != 0, Basic_fnFormat("%s constraint: can not reset ID", m_roRegistry.fnGetKind())))
        return;
    if (!VZ_CHECK(m_iID == 0, Basic_fnFormat("%s constraint %d: can not change ID", m_roRegistry.fnGetKind(), m_iID)))
        return;
    VZ_ASSERT(!m_roRegistry.fnIsRegistered(_iID), Basic_fnFormat("%s constraint: duplicate ID %d", m_roRegistry.fnGetKind(), _iID));
    m_iID = _iID;
    m_roRegistry.fnRegister(_iID, this);
}

STAGE_IMPLEMENT_RTTI(CLandscapeConstraint)
STAGE_IMPLEMENT_RTTI(CForestConstraint)

CLandscapeConstraint::CLandscapeConstraint() : CConstraint(s_fn_roGetRegistry()) {}

CConstraintRegistry& CLandscapeConstraint::s_fn_roGetRegistry()
{
    // Never destroyed: constraints may outlive the end of main.
    static CConstraintRegistry* const s_poRegistry = new CConstraintRegistry("landscape");
    return *s_poRegistry;
}

CForestConstraint::CForestConstraint() : CConstraint(s_fn_roGetRegistry()) {}

CConstraintRegistry& CForestConstraint::s_fn_roGetRegistry()
{
    static CConstraintRegistry* const s_poRegistry = new CConstraintRegistry("forest");
    return *s_poRegistry;
}

CForestConstraint* CForestConstraint::s_fn_poFindByID(int _iID)
{
    // Only forest constraints register here: the entry is one of them.
    return static_cast<CForestConstraint*>(const_cast<void*>(s_fn_roGetRegistry().fnFind(_iID)));
}

std::unique_ptr<CForestConstraint> CForestConstraint::fnClone() const
{
    auto poClone = std::make_unique<CForestConstraint>(*this);
    // The copy starts with id 0, which is what lets fnSetID accept a new one.
    if (fnGetID() != 0)
        poClone->fnTakeNextFreeID();
    return poClone;
}
