// The switch of the typed-read check, its intended-conversion marks and its report.
#include "database/AccessTypeCheck.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/Column.h"
#include "database/DataType.h"
#include "database/Table.h"

// Holds the switch and the count of live intended-conversion marks that the inline check tests
// before each typed read, and reports a read whose kind differs from that of an integer or float
// column.
bool DBS_AccessTypeCheck::g_bOn = false;
int DBS_AccessTypeCheck::g_iNumIntended = 0;

void DBS_fnSetAccessTypeCheck(bool _bOn)
{
#ifdef VZV_ACCESS_TYPE_CHECK
    DBS_AccessTypeCheck::g_bOn = _bOn;
#else
    (void)_bOn;
#endif
}

// Marks are counted, so they may nest: with two alive, the end of the inner one leaves 1 and reads
// stay unreported until the outer one ends too.
DBS_CIntendedConversion::DBS_CIntendedConversion() { ++DBS_AccessTypeCheck::g_iNumIntended; }
DBS_CIntendedConversion::~DBS_CIntendedConversion() { --DBS_AccessTypeCheck::g_iNumIntended; }

void DBS_AccessTypeCheck::ReportMismatch(const DBS_CCell& _roCell, std::int32_t _iReadBaseType, const char* _szJoin)
{
    // A cell reached through a whole table has no column, so there is no type to compare.
    if (_roCell.m_poColumn == nullptr)
        return;
    // Other kinds (texts, lists) read as numbers are refused by the column itself.
    const std::int32_t iColumnBaseType = DBS_DataType::GetBaseType(_roCell.m_poColumn->GetDataType());
    if (iColumnBaseType == _iReadBaseType || (iColumnBaseType != EDATATYPE_Int && iColumnBaseType != EDATATYPE_Float))
        return;
    VZ_REPORT("GetBaseType(column type)==read type",
              Basic_fnFormat("%s read of the %s column %s on join %s (mark an intended conversion)",
                             _iReadBaseType == EDATATYPE_Int ? "integer" : "float", iColumnBaseType == EDATATYPE_Int ? "integer" : "float",
                             _roCell.m_poColumn->GetName(), _szJoin));
}
