// FS_CPath, the program's path value: one generic text with '/' separators, an optional root
// name (a drive "c:" or a share "//server") and root directory, built from what callers give
// (Windows paths included) by one grammar and checked name by name. A text the grammar refuses
// is logged and gives the empty path. Beside it, the text forms of the same grammar and the
// comparisons of paths with texts.
#pragma once

#include "core/fs/PathNameCheck.h"

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

class FS_CPath
{
public:
    // Walks the elements of a path: the root name, "/" for the root directory, then each name.
    class CIterator
    {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string*;
        using reference = const std::string&;

        const std::string& operator*() const { return (*m_poElements)[m_uiIndex]; }
        const std::string* operator->() const { return &(*m_poElements)[m_uiIndex]; }
        CIterator& operator++()
        {
            ++m_uiIndex;
            return *this;
        }
        CIterator& operator--()
        {
            --m_uiIndex;
            return *this;
        }
        bool operator==(const CIterator& _roOther) const { return m_uiIndex == _roOther.m_uiIndex; }

    private:
        friend class FS_CPath;
        CIterator(std::shared_ptr<const std::vector<std::string>> _poElements, std::size_t _uiIndex)
            : m_poElements(std::move(_poElements)), m_uiIndex(_uiIndex)
        {
        }
        std::shared_ptr<const std::vector<std::string>> m_poElements;
        std::size_t m_uiIndex;
    };

    FS_CPath() = default;
    // Built with the native check.
    FS_CPath(const std::string& _strText);
    FS_CPath(const char* _szText);
    FS_CPath(const std::string& _strText, FS_NameCheck _pfnCheck);
    FS_CPath(const char* _szText, FS_NameCheck _pfnCheck);
    // A path of the system, taken as it is (no check).
    explicit FS_CPath(const std::filesystem::path& _oPath);

    // Replaces the path by _szText built with the native check.
    void m_fn_vConstructFromText(const char* _szText);

    // The generic text.
    const std::string& m_fn_strGetString() const { return m_strPath; }
    // The generic text with '\' separators; the two give the same text.
    std::string m_fn_strGetNativeFileString() const;
    std::string m_fn_strGetNativeDirectoryString() const;

    // The last element: "b" of a/b, "/" of c:/, "c:" of c:.
    std::string m_fn_strGetLeaf() const;
    // "x:" or "//name", or empty.
    std::string m_fn_strGetRootName() const;
    // "/" or empty.
    std::string m_fn_strGetRootDirectory() const;
    // The path without its last element: a/b of a/b/c, / of /a, empty for a.
    FS_CPath m_fn_oGetBranchPath() const;
    FS_CPath m_fn_oGetRootPath() const;
    // Everything after the root.
    FS_CPath m_fn_oGetRelativePath() const;

    bool m_fn_bIsEmpty() const { return m_strPath.empty(); }
    bool m_fn_bIsComplete() const;
    bool m_fn_bHasRootPath() const;
    bool m_fn_bHasRootName() const;
    bool m_fn_bHasRootDirectory() const;
    bool m_fn_bHasRelativePath() const;
    bool m_fn_bHasLeaf() const { return !m_strPath.empty(); }
    bool m_fn_bHasBranchPath() const;

    // Removes every name/.. pair; the empty result is ".".
    void m_fn_vNormalize();

    // Appends the other path's elements (they were checked when it was built).
    FS_CPath& operator/=(const FS_CPath& _roOther);
    FS_CPath operator/(const FS_CPath& _roOther) const;

    // Element by element, as texts; a path that begins the other is less.
    bool operator<(const FS_CPath& _roOther) const;
    bool operator==(const FS_CPath& _roOther) const;

    CIterator begin() const;
    CIterator end() const;

    // The root path of a rooted path, else its first name.
    std::string m_fn_strGetFirstElement() const;
    // The relative path of a rooted path, else the path without its first name.
    FS_CPath m_fn_oWithoutFirstElement() const;
    // The path that leads from this one to _roOther ("." when they are equal).
    FS_CPath m_fn_oRelativeTo(const FS_CPath& _roOther) const;

    // The program-wide default check (the portable name check at start).
    static bool s_fn_bSetDefaultNameCheck(FS_NameCheck _pfnCheck);
    static FS_NameCheck s_fn_pfnGetDefaultNameCheck();

private:
    static FS_CPath s_fn_oFromGeneric(std::string _strGeneric);
    std::vector<std::string> m_fn_vecGetElements() const;
    void m_fn_vBuild(const std::string& _strText, FS_NameCheck _pfnCheck);

    std::string m_strPath;
};

// The generic form of a text by the same grammar and the native check, without any failure:
// a refused name ends the text, a syntax error skips to the next element.
std::string FS_fnCheckedPathString(const std::string& _strText);
std::string FS_fnCheckedPathStringC(const char* _szText);

// Compares the generic text with _szText without regard to case; 0 when equal.
int FS_fnPathEqualsNoCase(const FS_CPath& _roPath, const char* _szText);

// Byte-wise comparisons as unsigned characters: -1, 0 or 1.
int FS_fnCompare(const std::string& _strA, const std::string& _strB);
int FS_fnCompare(const FS_CPath& _roA, const std::string& _strB);
int FS_fnCompare(const std::string& _strA, const FS_CPath& _roB);
// The same without regard to case.
int FS_fnCompareNoCase(const FS_CPath& _roA, const FS_CPath& _roB);

// The first _uiCount characters, the last _uiCount, and _uiCount after the first _uiSkip; each
// clipped to the text.
std::string FS_fnLeft(const std::string& _strText, std::size_t _uiCount);
std::string FS_fnRight(const std::string& _strText, std::size_t _uiCount);
std::string FS_fnMid(const std::string& _strText, std::size_t _uiSkip, std::size_t _uiCount);
