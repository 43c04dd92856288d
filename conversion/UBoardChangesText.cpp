/*
 * Turns a board comparison's result into French text at three levels of detail: a line per change,
 * a summary by kind, and a bare total. The functions keep no state, reading only the report they
 * are given. The summary tallies the changes first, then words the tallies group by group, and
 * shares its wording of renumbered nets with callers that want that text alone.
 */
#include "UBoardChangesText.h"

#include <string_view>
#include <utility>
#include <vector>

#include "UText.h"

namespace korvane {

namespace {

// "1 composant ajouté", "0 composant ajouté", "2 composants ajoutés": 0 and
// 1 take the singular.
std::string Counted(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n <= 1 ? one : many);
}

// The decal of "TYPE@DECAL": after the first "@".
std::string_view Decal(std::string_view rest) {
  std::size_t at = rest.find('@');
  // Only the first "@" separates: "1k@A@B" gives "A@B", and text without one gives an empty decal.
  return at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
}

}  // namespace

std::string ChangeLine(const BoardChange& change) {
  const std::string subject = QuoteWhole(change.subject);
  const std::string before = QuoteWhole(change.before);
  const std::string after = QuoteWhole(change.after);
  switch (change.kind) {
    case BoardChange::Kind::PartAdded:
      return "composant ajouté : " + subject + " " + after;
    case BoardChange::Kind::PartRemoved:
      return "composant retiré : " + subject + " " + before;
    case BoardChange::Kind::PartChanged:
      return "composant changé : " + subject + " : " + before + " → " + after;
    case BoardChange::Kind::PinJoined:
      return "broche connectée : " + subject + " sur " + after;
    case BoardChange::Kind::PinLeft:
      return "broche déconnectée : " + subject + " de " + before;
    case BoardChange::Kind::PinMoved:
      return "broche déplacée : " + subject + " : " + before + " → " + after;
    case BoardChange::Kind::NetAdded:
      return "net ajouté : " + subject;
    case BoardChange::Kind::NetRemoved:
      return "net retiré : " + subject;
    case BoardChange::Kind::NetRenamed:
      // The subject is left out here, since the old and new names already say which net it is.
      return "net renommé : " + before + " → " + after;
  }
  // Reached only by a kind with no case above; without a default, compilers can warn when a new
  // kind is not handled.
  return {};
}

std::string ChangesSummary(const BoardChanges& report) {
  using Kind = BoardChange::Kind;
  // Indexed by the numeric value of the kind, so each value must stay below 9: adding a kind means
  // enlarging this array too.
  std::size_t count[9] = {};
  std::size_t decals = 0;
  for (const BoardChange& change : report.changes) {
    ++count[static_cast<int>(change.kind)];
    // A part whose type and decal both changed counts once, as a decal: "10k@RES40" to "4k7@RES60"
    // adds to decals, "10k@RES40" to "4k7@RES40" does not.
    if (change.kind == Kind::PartChanged && !SameBoardName(Decal(change.before), Decal(change.after))) ++decals;
  }
  auto n = [&](Kind kind) { return count[static_cast<int>(kind)]; };
  std::vector<std::string> items;
  // A group names its noun once: "2 composants ajoutés, 1 retiré".
  struct Item {
    std::size_t n;
    const char* one;
    const char* many;
    const char* nounOne;
    const char* nounMany;
  };
  auto group = [&](std::initializer_list<Item> group) {
    bool named = false;
    for (const Item& item : group) {
      // Skipped before the noun is used up, so with none added and one removed the text is still
      // "1 composant retiré".
      if (item.n == 0) continue;
      std::string text = named ? Counted(item.n, item.one, item.many)
                               : Counted(item.n, std::string(item.nounOne) + " " + item.one,
                                         std::string(item.nounMany) + " " + item.many);
      items.push_back(std::move(text));
      named = true;
    }
  };
  group({{n(Kind::PartAdded), "ajouté", "ajoutés", "composant", "composants"},
         {n(Kind::PartRemoved), "retiré", "retirés", "composant", "composants"}});
  group({{decals, "changée", "changées", "empreinte", "empreintes"}});
  // Cannot wrap below zero: decals grows only on changes also counted as PartChanged.
  group({{n(Kind::PartChanged) - decals, "changé", "changés", "type", "types"}});
  group({{n(Kind::PinJoined), "connectée", "connectées", "broche", "broches"},
         {n(Kind::PinLeft), "déconnectée", "déconnectées", "broche", "broches"},
         {n(Kind::PinMoved), "déplacée", "déplacées", "broche", "broches"}});
  group({{n(Kind::NetAdded), "ajouté", "ajoutés", "net", "nets"},
         {n(Kind::NetRemoved), "retiré", "retirés", "net", "nets"},
         {n(Kind::NetRenamed), "renommé", "renommés", "net", "nets"}});
  if (report.renumbered != 0) items.push_back(RenumberedNetsText(report.renumbered));
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

std::string RenumberedNetsText(std::size_t count) {
  return Counted(count, "net sans nom renuméroté", "nets sans nom renumérotés");
}

std::string ChangesCount(const BoardChanges& report) {
  // Renumbered nets alone still give this text, although the summary is then not empty.
  if (report.changes.empty()) return "aucun changement";
  return Counted(report.changes.size(), "changement", "changements");
}

}  // namespace korvane
