// DBS_CCondition: the constants of comparisons, the children of operators, and the evaluation
// of a node for one row of the base table. The children a node adds from its query's pool are
// made beside the pool (Query.cpp).
#include "database/Condition.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/Storage.h"

#include <cstring>

// Evaluates a tree of conditions against one row of the base table. A node is either an operator
// over child nodes or a leaf that compares a cell, reached through its join, with a stored
// constant. A leaf's join has to be in place before Setup, which checks the constant's type
// against the joined column, and SetListIndex may then narrow the leaf to one list element.
// Evaluate walks the tree recursively and hands leaves to m_fn_bCompare. Child nodes are held by
// plain pointer and are not deleted here; the text constant belongs to the node and is freed with
// it.
DBS_CCondition::DBS_CCondition(DBS_CQuery* _poQuery, DBS_CDatabase* _poDatabase)
    : m_poDatabase(_poDatabase), m_poQuery(_poQuery), m_oJoin(_poDatabase)
{
    Reset();
}

DBS_CCondition::~DBS_CCondition() { DBS_CStorage::FreeArray(m_szValue); }

// Empties the whole subtree, children first, and then forgets them. The child array stays
// allocated, so a reused node fills it again from index 0. The null after the free matters because
// szSet and the destructor both hand this pointer on to the storage.
void DBS_CCondition::Reset()
{
    m_eConditionType = ECONDITIONTYPE_None;
    m_eDataType = EDATATYPE_Unknown;
    m_iValue = 0;
    m_fValue = 0.0f;
    m_iListIndex = 0;
    DBS_CStorage::FreeArray(m_szValue);
    m_szValue = nullptr;
    // A node may be listed among its own children; skipping it keeps the recursion from never
    // ending.
    for (int i = 0; i < m_iNumConditions; ++i)
        if (m_dpoConditions[i] != this)
            m_dpoConditions[i]->Reset();
    m_iNumConditions = 0;
}

void DBS_CCondition::SetDatabase(DBS_CDatabase* _poDatabase)
{
    m_poDatabase = _poDatabase;
    m_oJoin.SetDatabase(_poDatabase);
}

DBS_CCondition* DBS_CCondition::GetCondition(int _iIndex) const
{
    return _iIndex >= 0 && _iIndex < m_iNumConditions ? m_dpoConditions[_iIndex] : nullptr;
}

void DBS_CCondition::iSet(std::int32_t _iValue)
{
    VZ_CHECK(DBS_DataType::IsInt(m_eDataType), "DBS : Bad parameters !");
    m_iValue = _iValue;
}

void DBS_CCondition::fSet(float _fValue)
{
    VZ_CHECK(DBS_DataType::IsFloat(m_eDataType), "DBS : Bad parameters !");
    m_fValue = _fValue;
}

// A null text is stored as the empty text. The old pointer goes into the copy and the returned one
// replaces it, so the result must be kept.
void DBS_CCondition::szSet(const char* _szValue)
{
    VZ_CHECK(m_eDataType == EDATATYPE_String, "DBS : Bad parameters !");
    m_szValue = DBS_CStorage::CopyString(m_szValue, _szValue != nullptr ? _szValue : "");
}

// Call after Setup, which sets the element type this turns into the list type. For example, Setup
// with an integer type on a ListInt column, then index 2, compares each row's third element.
void DBS_CCondition::SetListIndex(int _iListIndex)
{
    VZ_CHECK(_iListIndex >= 0, "wrong list index");
    if (DBS_DataType::IsInt(m_eDataType))
        m_eDataType = EDATATYPE_ListInt;
    else if (DBS_DataType::IsFloat(m_eDataType))
        m_eDataType = EDATATYPE_ListFloat;
    else
        VZ_REPORT("0", "not a list");
    m_iListIndex = _iListIndex;
}

DBS_CCondition* DBS_CCondition::AddCondition(DBS_CCondition* _poCondition)
{
    if (!VZ_CHECK(_poCondition != nullptr, "null condition") ||
        !VZ_CHECK(m_iNumConditions < DBS_MAX_CONDITION, Basic_fnFormat("DBS_MAX_CONDITION too small %d", DBS_MAX_CONDITION)))
        return nullptr;
    // The array is made at full size for the first child, so leaves carry none and adding never
    // moves it.
    if (m_dpoConditions == nullptr)
        m_dpoConditions = std::make_unique<DBS_CCondition*[]>(DBS_MAX_CONDITION);
    m_dpoConditions[m_iNumConditions++] = _poCondition;
    return _poCondition;
}

void DBS_CCondition::Setup(ECONDITIONTYPE _eType, std::int32_t _eDataType, std::int32_t _iValue, float _fValue,
                           const char* _szValue)
{
    m_fValue = _fValue;
    m_eConditionType = _eType;
    m_eDataType = _eDataType;
    m_iValue = _iValue;
    // szSet checks m_eDataType, so the type must already be assigned above.
    if (_eDataType == EDATATYPE_String)
        szSet(_szValue);
    // A count compares the number the join yields for a row, so there is no column type to match.
    if (_eDataType == EDATATYPE_Count)
        return;
    const std::int32_t iJoinType = m_oJoin.GetDataType();
    const char* szColumn = m_oJoin.GetLength() > 0 ? m_oJoin.GetDataDesc() : nullptr;
    if (szColumn == nullptr)
        szColumn = "";
    VZ_CHECK(m_eDataType != EDATATYPE_String || iJoinType == EDATATYPE_String, Basic_fnFormat("%s not a string", szColumn));
    // An integer constant also fits a list of integers, since SetListIndex picks the element
    // later; the float check below works alike.
    VZ_CHECK(!DBS_DataType::IsInt(m_eDataType) || DBS_DataType::IsInt(iJoinType) || iJoinType == EDATATYPE_ListInt,
             Basic_fnFormat("%s not a int", szColumn));
    VZ_CHECK(!DBS_DataType::IsFloat(m_eDataType) || DBS_DataType::IsFloat(iJoinType) || iJoinType == EDATATYPE_ListFloat,
             Basic_fnFormat("%s not a float", szColumn));
}

namespace {

template <class T>
bool fnCompare(ECONDITIONTYPE _eType, T _xValue, T _xConstant)
{
    switch (_eType)
    {
    case ECONDITIONTYPE_Equal: return _xValue == _xConstant;
    case ECONDITIONTYPE_Different: return _xValue != _xConstant;
    case ECONDITIONTYPE_LessThan: return _xValue < _xConstant;
    case ECONDITIONTYPE_GreaterThan: return _xValue > _xConstant;
    case ECONDITIONTYPE_LessOrEqual: return _xValue <= _xConstant;
    case ECONDITIONTYPE_GreaterOrEqual: return _xValue >= _xConstant;
    default: return false;
    }
}

} // namespace

bool DBS_CCondition::m_fn_bCompare(int _iRowIndex)
{
    DBS_CCell oCell;
    const DBS_CCell* poCell = m_oJoin.GetCell(_iRowIndex, EROW_Index, oCell);
    // Without a returned cell, the reads below go to the local one.
    if (poCell == nullptr)
        poCell = &oCell;
    std::int32_t iValue = 0;
    double dValue = 0.0;
    const char* szValue = nullptr;
    if (DBS_DataType::IsInt(m_eDataType))
        iValue = poCell->iGet();
    else if (DBS_DataType::IsFloat(m_eDataType))
        dValue = poCell->dGet();
    else if (m_eDataType == EDATATYPE_String)
        szValue = poCell->szGet();
    else if (m_eDataType == EDATATYPE_ListInt)
        iValue = poCell->iListGet(m_iListIndex);
    else if (m_eDataType == EDATATYPE_ListFloat)
        dValue = poCell->fListGet(m_iListIndex);
    else if (m_eDataType == EDATATYPE_Count)
        iValue = m_oJoin.GetCount(_iRowIndex, EROW_Index);
    else
    {
        VZ_REPORT("0", "no condition");
        return false;
    }
    const bool bInteger = DBS_DataType::IsInt(m_eDataType) || m_eDataType == EDATATYPE_ListInt || m_eDataType == EDATATYPE_Count;
    if (m_eConditionType == ECONDITIONTYPE_BitAnd)
    {
        if (!VZ_CHECK(bInteger, "no condition"))
            return false;
        // True when at least one bit is shared: 6 & 3 gives 2 and passes, 4 & 3 gives 0 and fails.
        return (iValue & m_iValue) != 0;
    }
    if (bInteger)
        return fnCompare(m_eConditionType, iValue, m_iValue);
    if (szValue != nullptr)
    {
        const int iOrder = std::strcmp(szValue, m_szValue != nullptr ? m_szValue : "");
        // The order is reduced to -1, 0 or 1 and compared with 0: "abc" against "abd" gives -1, so
        // LessThan holds and GreaterOrEqual does not.
        return fnCompare(m_eConditionType, (iOrder > 0) - (iOrder < 0), 0);
    }
    // Widening a float to double is exact, so a Float cell holding the same value as the constant
    // still compares equal.
    return fnCompare(m_eConditionType, dValue, static_cast<double>(m_fValue));
}

bool DBS_CCondition::Evaluate(int _iRowIndex)
{
    switch (m_eConditionType)
    {
    case ECONDITIONTYPE_Or:
        for (int i = 0; i < m_iNumConditions; ++i)
            if (m_dpoConditions[i] != this && m_dpoConditions[i]->Evaluate(_iRowIndex))
                return true;
        // An operator without children accepts the row, for Or as for And, so an empty condition
        // filters nothing out.
        return m_iNumConditions == 0;
    case ECONDITIONTYPE_And:
        for (int i = 0; i < m_iNumConditions; ++i)
            if (m_dpoConditions[i] != this && !m_dpoConditions[i]->Evaluate(_iRowIndex))
                return false;
        return true;
    case ECONDITIONTYPE_Equal:
    case ECONDITIONTYPE_Different:
    case ECONDITIONTYPE_LessThan:
    case ECONDITIONTYPE_GreaterThan:
    case ECONDITIONTYPE_LessOrEqual:
    case ECONDITIONTYPE_GreaterOrEqual:
    case ECONDITIONTYPE_BitAnd: return m_fn_bCompare(_iRowIndex);
    // A node just reset has type None and ends here, rejecting the row until Setup gives it a
    // type.
    default: VZ_REPORT("0", "no condition"); return false;
    }
}
