// Pieces of file paths written with either separator.
#pragma once

// The path up to and including its last '/' or '\'; "" when it has none. The result lives
// in one static buffer, valid until the next call.
const char* File_fnGetDirectoryPart(const char* _szPath);

// The path without its drive ("X:" and one separator) or its server prefix (two equal
// separators and the server name); any other path whole. Points into the path.
const char* File_fnSkipDrive(const char* _szPath);
