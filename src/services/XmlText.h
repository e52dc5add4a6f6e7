// Texts written into the XML messages and logs read by other programs (the game centre, the
// ladder log): every byte but a digit or a Latin letter as a numeric character reference.
#pragma once

#include <cstddef>

// The most an escaped byte takes ("&#255;").
constexpr std::size_t FN_XML_ESCAPE_MAX_BYTES = 6;

// Writes the text into _szOut of _uiOutSize bytes, 0-9, A-Z and a-z unchanged and any other
// byte as "&#%i;" with its value 0 to 255, terminated. A buffer of
// FN_XML_ESCAPE_MAX_BYTES bytes per byte of the text plus one always holds it; a smaller one
// is reported and holds the escaped bytes that fit whole.
void fn_vEscapeXmlText(const char* _szText, char* _szOut, std::size_t _uiOutSize);
