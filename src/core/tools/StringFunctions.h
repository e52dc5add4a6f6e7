// Text tools on character strings and standard strings: case changes, case-insensitive
// comparisons and searches, trimming, replacing. Case folding is that of the "C" locale: only
// the ASCII letters change, whatever the process locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Character strings, changed in place; nothing for a null pointer.
void Basic_fnStrLower(char* _szText);
void Basic_fnStrUpper(char* _szText);
// Equal after upper-casing both; false when either is null.
bool Basic_fnStrEqualNoCase(const char* _szA, const char* _szB);
// True when _szHaystack contains _szNeedle; false when either is null.
bool Basic_fnStrContains(const char* _szNeedle, const char* _szHaystack);

// A directory in its compared form: upper case, trailing "./" and ".\" pairs removed and one
// trailing '\' (texts of one character stay as they are, apart from the case).
std::string Basic_fnNormalizeDirectory(std::string_view _oDirectory);
// Both directories normalised; an empty first gives the second, a second that starts with '.'
// is appended to the first, any other non-empty second replaces the first, an empty second
// gives the first.
std::string Basic_fnJoinDirectories(std::string_view _oFirst, std::string_view _oSecond);
// Replaces every occurrence of the pattern inside a buffer of _uiCapacity bytes; stops before
// the text would reach _uiCapacity - 1 characters. Returns the number of replacements.
int Basic_fnStrReplaceAll(char* _szBuffer, std::size_t _uiCapacity, const char* _szPattern, const char* _szReplacement);

// Standard strings.
// The first, lower-cased, sorts before the second, lower-cased (bytes compared unsigned).
bool Basic_fnLessNoCase(const std::string& _roA, const std::string& _roB);
void Basic_fnToLower(std::string* _pstrText);
std::string Basic_fnToLowerCopy(std::string _strText);
void Basic_fnToUpper(std::string* _pstrText);
std::string Basic_fnToUpperCopy(std::string _strText);

// find on upper-cased copies of both: a position or std::string::npos.
std::size_t Basic_fnFindNoCase(std::string_view _oText, std::string_view _oPattern, std::size_t _uiFrom = 0);
std::size_t Basic_fnFindNoCase(std::string_view _oText, char _cPattern, std::size_t _uiFrom = 0);
// False when the text is shorter than the prefix or suffix.
bool Basic_fnStartsWithNoCase(std::string_view _oText, std::string_view _oPrefix);
bool Basic_fnEndsWithNoCase(std::string_view _oText, std::string_view _oSuffix);

// Each returns the number of replacements made.
int Basic_fnReplaceChar(std::string* _pstrText, char _cFrom, char _cTo);
int Basic_fnReplaceAll(std::string* _pstrText, std::string_view _oPattern, std::string_view _oReplacement);
int Basic_fnRemoveChar(std::string* _pstrText, char _c);

// Remove the leading / trailing run of one character, or of any character of a set.
void Basic_fnTrimLeft(std::string* _pstrText, char _c);
void Basic_fnTrimLeft(std::string* _pstrText, std::string_view _oSet);
void Basic_fnTrimRight(std::string* _pstrText, char _c);
void Basic_fnTrimRight(std::string* _pstrText, std::string_view _oSet);

// The fields of the text between separators, empty ones included: "a,,b" gives "a", "", "b";
// an empty text gives one empty field. The fields point into the text.
std::vector<std::string_view> Basic_fnSplit(std::string_view _oText, char _cSeparator);

// The text after the last '.'; "" when there is none or the text is at most one character long.
std::string Basic_fnGetExtension(const std::string& _roText);
