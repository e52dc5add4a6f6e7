// Msh_CFrame: one geometry set of a module seen per element: its faces and wedges and their
// counts. It owns nothing; the module rebuilds its frames whenever its geometry changes.
#pragma once

#include <cstdint>

struct Msh_SModuleGeometry;

class Msh_CFrame
{
public:
    Msh_CFrame(const Msh_SModuleGeometry* _poGeometry, int _iSet) : m_poGeometry(_poGeometry), m_iSet(_iSet) {}

    int GetNumElements() const;
    // The counts and arrays of an element; 0 and null after the report of an element out of
    // range, and null wedges while the module is compressed.
    int GetNumFaces(int _iElement) const;
    int GetNumWedges(int _iElement) const;
    const std::uint16_t* GetFaces(int _iElement) const;
    const std::uint8_t* GetWedges(int _iElement) const;

private:
    // The row index of the element, -1 after the report of one out of range.
    int m_fn_iCell(int _iElement) const;

    const Msh_SModuleGeometry* m_poGeometry;
    int m_iSet;
};
