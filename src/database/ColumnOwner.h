// DBS_CColumnOwner: what a column needs of the table that owns it, seen from below: the
// table's name for the column's reports, the row count a column is sized for when it is typed,
// and the notification of every notified write of a non-local cell. The table data implements
// it, so that column storage depends on no table or database.
#pragma once

class DBS_CColumnOwner
{
public:
    virtual const char* GetName() const = 0;
    virtual int GetNumRows() const = 0;
    // Called after every notified write of a non-local column, with the column's index in the
    // table and the row written.
    virtual void OnCellChanged(int _iColumnIndex, int _iRowIndex) = 0;

protected:
    // Columns never own or delete their table.
    ~DBS_CColumnOwner() = default;
};
