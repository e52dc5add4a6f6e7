// The player's team as the market sees it: whether a team's transfers are made in the menus, and
// whether the player's own are left to the market's rules.
#pragma once

// A team whose transfers a player makes in his menus. The player's team whose transfers are left
// to the market's rules (see below) is not one: it renews, lets go and signs as a computer team.
bool GM2_fnTransferIsHumanTeam(int _iTeam);
// Leaves the player's transfers to the market's rules, as the computer teams make theirs (a
// player who goes on without the transfer menus), or gives them back to the player.
void GM2_fnTransferSetPlayerRunByRules(bool _bByRules);
bool GM2_fnTransferIsPlayerRunByRules();
// The player's team: the team of the first user.
int GM2_fnTransferGetPlayerTeam();
