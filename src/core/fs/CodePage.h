// FS_CCodePage: conversion between 8-bit texts in a code page and wide texts (UTF-32 here,
// where wchar_t is 32 bits), over our own tables.
#pragma once

#include <string>

// The code pages the game names.
constexpr int FS_CODEPAGE_ANSI = 0; // the system's ANSI code page: Windows-1252
constexpr int FS_CODEPAGE_1252 = 1252;
constexpr int FS_CODEPAGE_UTF8 = 65001;

class FS_CCodePage
{
public:
    explicit FS_CCodePage(int _iCodePage = FS_CODEPAGE_UTF8) : m_iCodePage(_iCodePage) {}

    // From the code page to wide characters. A code page we do not know prints one line to the
    // standard output and gives the empty text.
    void m_fn_vToWide(const char* _szText, std::wstring& _rstrOut) const;
    void m_fn_vToWideString(const std::string& _strText, std::wstring& _rstrOut) const;
    // From wide characters to the code page; a character the code page lacks becomes '?'.
    void m_fn_vToNarrow(const wchar_t* _szText, std::string& _rstrOut) const;
    void m_fn_vToNarrowString(const std::wstring& _strText, std::string& _rstrOut) const;

    int m_fn_iGetCodePage() const { return m_iCodePage; }

private:
    bool m_fn_bIsKnown() const;

    int m_iCodePage;
};
