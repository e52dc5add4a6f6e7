// The children a condition adds, made from its query's pool: here, so that the condition's own
// code (Condition.cpp) needs nothing of its query.
#include "database/Condition.h"

#include "database/Query.h"

// Has the node's query make a new child and appends that child to this node. Each method first
// asks the query for a node of the wanted kind: an operator, a comparison reached by a description
// text, or one reached by an accessor. It then passes the node to AddCondition, whose answer it
// returns. When there is no query or the query answers null, the method returns null and
// AddCondition is not called. A full node is noticed only in that second step, after the child has
// been made.
DBS_CCondition* DBS_CCondition::AddOperatorCondition(ECONDITIONTYPE _eOperator)
{
    DBS_CCondition* poCondition = m_poQuery != nullptr ? m_poQuery->NewOperator(_eOperator) : nullptr;
    return poCondition != nullptr ? AddCondition(poCondition) : nullptr;
}

// The comparisons share one argument list, so the constants that do not belong to the value kind
// are filled with 0, 0.0f or null. With GreaterThan and 5, the query receives kind EDATATYPE_Int,
// then 5, 0.0f and null.
DBS_CCondition* DBS_CCondition::Add_iCondition(const char* _szDesc, ECONDITIONTYPE _eType, std::int32_t _iValue)
{
    DBS_CCondition* poCondition =
        m_poQuery != nullptr ? m_poQuery->NewConditionFromText(_szDesc, _eType, EDATATYPE_Int, _iValue, 0.0f, nullptr) : nullptr;
    return poCondition != nullptr ? AddCondition(poCondition) : nullptr;
}

DBS_CCondition* DBS_CCondition::Add_fCondition(const char* _szDesc, ECONDITIONTYPE _eType, float _fValue)
{
    DBS_CCondition* poCondition =
        m_poQuery != nullptr ? m_poQuery->NewConditionFromText(_szDesc, _eType, EDATATYPE_Float, 0, _fValue, nullptr) : nullptr;
    return poCondition != nullptr ? AddCondition(poCondition) : nullptr;
}

// The text pointer is handed to the query as it came, null included; nothing is tested here.
DBS_CCondition* DBS_CCondition::Add_szCondition(const char* _szDesc, ECONDITIONTYPE _eType, const char* _szValue)
{
    DBS_CCondition* poCondition =
        m_poQuery != nullptr ? m_poQuery->NewConditionFromText(_szDesc, _eType, EDATATYPE_String, 0, 0.0f, _szValue) : nullptr;
    return poCondition != nullptr ? AddCondition(poCondition) : nullptr;
}

// The integer is compared with the count of the reached row, not with a cell's value. The kind
// passed is 12, a constant declared outside EDATATYPE, which is why value kinds travel as plain
// integers.
DBS_CCondition* DBS_CCondition::Add_CountCondition(const char* _szDesc, ECONDITIONTYPE _eType, std::int32_t _iValue)
{
    DBS_CCondition* poCondition =
        m_poQuery != nullptr ? m_poQuery->NewConditionFromText(_szDesc, _eType, EDATATYPE_Count, _iValue, 0.0f, nullptr) : nullptr;
    return poCondition != nullptr ? AddCondition(poCondition) : nullptr;
}

// Differs from Add_iCondition only in where the join comes from: the caller's accessor takes the
// place of a text.
DBS_CCondition* DBS_CCondition::iAddCondition(const DBS_CAccessor& _roJoin, ECONDITIONTYPE _eType, std::int32_t _iValue)
{
    DBS_CCondition* poCondition =
        m_poQuery != nullptr ? m_poQuery->NewConditionFromAccessor(_roJoin, _eType, EDATATYPE_Int, _iValue, 0.0f, nullptr) : nullptr;
    return poCondition != nullptr ? AddCondition(poCondition) : nullptr;
}

DBS_CCondition* DBS_CCondition::fAddCondition(const DBS_CAccessor& _roJoin, ECONDITIONTYPE _eType, float _fValue)
{
    DBS_CCondition* poCondition =
        m_poQuery != nullptr ? m_poQuery->NewConditionFromAccessor(_roJoin, _eType, EDATATYPE_Float, 0, _fValue, nullptr) : nullptr;
    return poCondition != nullptr ? AddCondition(poCondition) : nullptr;
}

DBS_CCondition* DBS_CCondition::szAddCondition(const DBS_CAccessor& _roJoin, ECONDITIONTYPE _eType, const char* _szValue)
{
    DBS_CCondition* poCondition =
        m_poQuery != nullptr ? m_poQuery->NewConditionFromAccessor(_roJoin, _eType, EDATATYPE_String, 0, 0.0f, _szValue) : nullptr;
    return poCondition != nullptr ? AddCondition(poCondition) : nullptr;
}

// The accessor form of Add_CountCondition, with the same value kind 12 and the constant in the
// integer slot.
DBS_CCondition* DBS_CCondition::CountAddCondition(const DBS_CAccessor& _roJoin, ECONDITIONTYPE _eType, std::int32_t _iValue)
{
    DBS_CCondition* poCondition =
        m_poQuery != nullptr ? m_poQuery->NewConditionFromAccessor(_roJoin, _eType, EDATATYPE_Count, _iValue, 0.0f, nullptr) : nullptr;
    return poCondition != nullptr ? AddCondition(poCondition) : nullptr;
}
