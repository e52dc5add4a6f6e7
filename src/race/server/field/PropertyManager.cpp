// The tactics' property store.
#include "race/server/field/PropertyManager.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

bool IRS2_CPropertyManager::m_fn_bIsValidType(ePropertyType _eType)
{
    return VZ_CHECK(_eType >= 0 && _eType < ePropertyType_Count,
                    Basic_fnFormat("property type %d outside the store", static_cast<int>(_eType)));
}

// The flag is tested before it is set; in the other order the condition would always hold and the
// warning could not appear.
void IRS2_CPropertyManager::m_fn_vTouch(ePropertyType _eType, std::uint32_t _uiKind)
{
    std::uint32_t& ruiFlags = m_auiSetFlags[_eType];
    VZ_WARNING((ruiFlags & _uiKind) != 0, "value was not initialized");
    ruiFlags |= _uiKind;
}

// Reading can write: the first read of an unset slot stores zero and sets its flag, so the next
// read is silent. The kinds do not convert into each other, and a property written only as a float
// still reads 0 here.
int IRS2_CPropertyManager::m_fn_iGetProperty(ePropertyType _eType)
{
    if (!m_fn_bIsValidType(_eType))
        return 0;
    if ((m_auiSetFlags[_eType] & s_uiIntSet) == 0)
    {
        m_fn_vTouch(_eType, s_uiIntSet);
        m_aiValues[_eType] = 0;
    }
    return m_aiValues[_eType];
}

float IRS2_CPropertyManager::m_fn_fGetProperty(ePropertyType _eType)
{
    if (!m_fn_bIsValidType(_eType))
        return 0.0f;
    if ((m_auiSetFlags[_eType] & s_uiFloatSet) == 0)
    {
        m_fn_vTouch(_eType, s_uiFloatSet);
        m_afValues[_eType] = 0.0f;
    }
    return m_afValues[_eType];
}

IRS2_CAbstractCyclist* IRS2_CPropertyManager::m_fn_poGetCyclistProperty(ePropertyType _eType)
{
    if (!m_fn_bIsValidType(_eType))
        return nullptr;
    if ((m_auiSetFlags[_eType] & s_uiCyclistSet) == 0)
    {
        m_fn_vTouch(_eType, s_uiCyclistSet);
        m_apoCyclists[_eType] = nullptr;
    }
    return m_apoCyclists[_eType];
}

// The argument's type picks the slot, so a literal 0 lands in the integer slot and does not clear
// a rider.
void IRS2_CPropertyManager::m_fn_vSetProperty(ePropertyType _eType, int _iValue)
{
    if (!m_fn_bIsValidType(_eType))
        return;
    m_aiValues[_eType] = _iValue;
    m_auiSetFlags[_eType] |= s_uiIntSet;
}

void IRS2_CPropertyManager::m_fn_vSetProperty(ePropertyType _eType, float _fValue)
{
    if (!m_fn_bIsValidType(_eType))
        return;
    m_afValues[_eType] = _fValue;
    m_auiSetFlags[_eType] |= s_uiFloatSet;
}

// Storing null also sets the flag, so a later read yields none without the warning.
void IRS2_CPropertyManager::m_fn_vSetProperty(ePropertyType _eType, IRS2_CAbstractCyclist* _poCyclist)
{
    if (!m_fn_bIsValidType(_eType))
        return;
    m_apoCyclists[_eType] = _poCyclist;
    m_auiSetFlags[_eType] |= s_uiCyclistSet;
}

// Looks without touching: no flag is set and no unset slot is reported. A property with an integer
// and a rider written gives 1 | 4 = 5.
std::uint32_t IRS2_CPropertyManager::m_fn_uiGetSetFlags(ePropertyType _eType) const
{
    return m_fn_bIsValidType(_eType) ? m_auiSetFlags[_eType] : 0u;
}
