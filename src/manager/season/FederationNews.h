// The news that the cycling federation sends to the player alone (the world championships'
// course, the variants of the races).
#pragma once

// Creates the news (its type, text and object templates), from the federation, private to the
// player's team; answers its key for the setters of the rest of the row.
int GM2_fnPostFederationNews(int _iType, int _iFormatedText, int _iFormatedObject);
