// printf-style formatting. Basic_fnFormat writes into a ring of 16 static buffers of 8192
// bytes: its result needs no freeing and stays valid for the next 15 calls, from any thread.
// Texts longer than 8191 characters are cut. The growing formatter has no length limit.
#pragma once

#include <cstdarg>
#include <string>

constexpr int BASIC_FORMAT_NUM_BUFFERS = 16;
constexpr int BASIC_FORMAT_BUFFER_SIZE = 8192;

const char* Basic_fnFormat(const char* _szFormat, ...) __attribute__((format(printf, 1, 2)));
const char* Basic_fnFormatV(const char* _szFormat, va_list _args) __attribute__((format(printf, 1, 0)));

// Formats through the ring and stores the buffer in *_pszHolder.
void Basic_fnFormatBuffer(const char** _pszHolder, const char* _szFormat, va_list _args)
    __attribute__((format(printf, 2, 0)));

// Formats through the ring (same limit) and assigns the text to *_pstrOut; nothing when null.
void Basic_fnFormatString(std::string* _pstrOut, const char* _szFormat, va_list _args)
    __attribute__((format(printf, 2, 0)));

// Assigns the text, of any length, to *_pstrOut.
void Basic_fnFormatToString(std::string* _pstrOut, const char* _szFormat, ...) __attribute__((format(printf, 2, 3)));
void Basic_fnFormatToStringV(std::string* _pstrOut, const char* _szFormat, va_list _args)
    __attribute__((format(printf, 2, 0)));

// The text, of any length, as a new string.
std::string Basic_fnFormatStd(const char* _szFormat, ...) __attribute__((format(printf, 1, 2)));

// Splits _szText in place at blanks and tabs. Stores at most *_piCount token pointers in
// _apToken and sets *_piCount to the number stored; returns the first token not stored, or
// null when every token was stored.
char* Basic_fnTokenize(char* _szText, int* _piCount, char** _apToken);

// A text meant to be written as it stands: "%%" becomes "%" and nothing else is interpreted.
// Texts that come from scripts or files are passed through this, never used as a format.
std::string Basic_fnLiteralText(const char* _szText);
