#pragma once

// The change report's texts (UTF-8), for the converter and the window alike.

#include <cstddef>
#include <string>

#include "UBoardChange.h"

namespace korvane {

// One change, as a script may read it:
//   "composant ajouté : C9 100n@CAP10"
//   "composant retiré : R7 10k@RES40"
//   "composant changé : R3 : 10k@RES40 → 4k7@RES40"
//   "broche connectée : C9.1 sur GND"
//   "broche déconnectée : R7.1 de VCC"
//   "broche déplacée : U1.3 : SDA → SCL"
//   "net ajouté : SCL", "net retiré : #00012", "net renommé : SDA → I2C_SDA"
std::string ChangeLine(const BoardChange& change);

// "2 composants ajoutés, 1 retiré, 1 empreinte changée, 3 broches
// déplacées", "3 nets sans nom renumérotés" last; "" when nothing changed
// and nothing was renumbered.
std::string ChangesSummary(const BoardChanges& changes);

// "1 net sans nom renuméroté", "3 nets sans nom renumérotés".
std::string RenumberedNetsText(std::size_t count);

// "1 changement", "12 changements", "aucun changement": the renumbered nets
// are not changes.
std::string ChangesCount(const BoardChanges& changes);

}  // namespace korvane
