// The transfer gameplay log ("Gameplay\Log\TRANSFERTS"): the lines the market writes about
// its decisions, most of them only in debug mode.
#pragma once

// Appends one line to the transfer log, in every mode.
void GM2_fnTransferLog(const char* _szFormat, ...) __attribute__((format(printf, 1, 2)));
// The same, only when the game runs in debug mode.
void GM2_fnTransferDebugLog(const char* _szFormat, ...) __attribute__((format(printf, 1, 2)));
