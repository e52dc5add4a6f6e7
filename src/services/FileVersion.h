// CFileVersion: the program's version texts, as the ladder log, the game centre and the
// scripts show them: the file version ("1.0.0.12") and the product name. Each is made once
// and kept for the run.
#pragma once

#include <string>
#include <string_view>

class CFileVersion
{
public:
    static const std::string& GetFileVersion();
    static const std::string& GetProductName();

    // A version written as comma-separated parts ("1, 0, 0, 12") as points ("1.0.0.12"), each
    // part trimmed of blanks; a text without a comma gives "".
    static std::string s_fn_strJoinParts(std::string_view _oRaw);
};
