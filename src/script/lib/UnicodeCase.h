// Upper-casing of UTF-8 texts over our own table, so that the result never depends on the
// process locale (which stays "C"). The table covers the scripts the game's languages are
// written in: Latin (with its extensions), Greek and Cyrillic.
#pragma once

#include <string>
#include <string_view>

// The upper case of a code point; the code point itself when it has none in the table.
char32_t VM_fnToUpperCodePoint(char32_t _cCodePoint);

// The text with every character upper-cased, keeping the text's byte length: a character
// whose upper case takes another number of bytes (the dotless i, the long s), and a byte that
// is not well-formed UTF-8, stay as they are.
std::string VM_fnToUpperUtf8(std::string_view _oText);
