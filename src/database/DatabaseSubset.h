// DBS_CDatabaseSubset: a view of some tables of a source database, with some of their rows and
// columns (DBS_CTableSubset). It answers the database interface by its selection, so joins and
// queries work on it unchanged and see only the selected tables and rows; it holds no cells,
// and writing through it changes the source.
#pragma once

#include "database/Database.h"

class DBS_CTableSubset;

class DBS_CDatabaseSubset : public DBS_CDatabase
{
public:
    // With a table constant (0 or above), that table is selected with every column.
    DBS_CDatabaseSubset(DBS_CManager* _poManager, DBS_CDatabase* _poSource, int _iTableConst = -1);
    // The same on the source's manager.
    explicit DBS_CDatabaseSubset(DBS_CDatabase* _poSource, int _iTableConst = -1);
    ~DBS_CDatabaseSubset() override;

    EDATABASETYPE GetType() const override { return EDATABASETYPE_Subset; }
    int GetNumTables() const override { return m_iNumSelectedTables; }
    int GetNumAllocatedTables() const override { return m_iNumTables; }
    DBS_CTable* GetTableByIndex(int _iIndex) const override;
    int GetTableIndex(const char* _szName) const override;
    DBS_CTable* FindTable(const char* _szName) const override;
    int GetNumOriginalTables() const override;
    // Table subsets without parent; refused when tables are selected already.
    void AllocTables(int _iNumTables) override;

    DBS_CDatabase* GetSourceDatabase() const override { return m_poSourceDatabase; }
    // The source is being destroyed: its tables are gone, and nothing more can be selected.
    void DetachSource() { m_poSourceDatabase = nullptr; }

    // Selects the source table of that name; its position among the selected tables, -1 when
    // the source has no such table.
    int SelectTable(const char* _szTableName);
    // Selects the source table of a table constant unless it is selected; its position, -1
    // when it cannot be selected.
    int SelectTable(int _iTableConst);
    // Selects a column of an already selected table; its table data column index, -1 for none.
    int SelectColumn(int _iColumnConst);
    void SelectAllColumns(int _iTableConst);
    void SelectAllRows(int _iTableConst);
    // The selected table at that position; null (reported) beyond the last.
    DBS_CTableSubset* GetTableSubset(int _iTableIndex) const;
    // Empties the row selection of every selected table; column selections stay.
    void Clear();

private:
    // The selected table of a constant, after the checks every operation by constant makes.
    DBS_CTableSubset* m_fn_poSelectedTable(int _iConst, bool _bTableConst) const;

    DBS_CDatabase* m_poSourceDatabase;
    int m_iNumTables = 0;
    DBS_CTableSubset** m_dpoSelectedTables = nullptr;
    int m_iNumSelectedTables = 0;
};
