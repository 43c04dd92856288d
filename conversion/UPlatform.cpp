/*
 * Turns file faults and system error numbers into French text, and tells whether two paths lead to
 * one file, on top of the primitives each platform supplies. An error number first goes through
 * FileFaultOf, and the fault it gives indexes the text table. A number without a fault goes to
 * OtherSystemErrorText, which may come back here for UnknownSystemErrorText to print it. The table
 * is constant and no state is kept, so the calls may come in any order.
 */
#include "UPlatform.h"

// The half of the platform layer both systems share; UPlatformPosix.cpp and
// UPlatformWin32.cpp answer the system's own questions under it.

#include <cstddef>

namespace korvane {

namespace {

// Every error the file layer and the standard streams can meet, in the
// program's own words: the program speaks French whatever the system's
// language. In FileFault's order.
constexpr const char* kFileFaultTexts[] = {
    "fichier ou dossier introuvable",
    "permission refusée",
    "opération non permise",
    "système de fichiers en lecture seule",
    "plus de place sur le disque",
    "quota de disque dépassé",
    "nom de fichier trop long",
    "c'est un dossier",
    "un élément du chemin n'est pas un dossier",
    "le dossier n'est pas vide",
    "erreur d'entrée-sortie",
    "flux fermé",
    "fichier trop gros",
    "trop de liens symboliques à suivre (une boucle de liens ?)",
    "ressource occupée (un point de montage ?)",
    "un fichier de ce nom existe déjà",
    "tube fermé par le programme qui le lisait",
    "trop de fichiers ouverts par le programme",
    "trop de fichiers ouverts sur le système",
    "mémoire insuffisante",
    "fichier exécutable en cours d'utilisation",
    "les deux noms sont sur des systèmes de fichiers différents",
    "trop de liens vers ce fichier",
    "opération refusée par le système de fichiers",
    "périphérique absent",
    "périphérique inexistant",
    "aucun support dans le lecteur",
    "fichier trop grand pour être décrit",
    "ressource momentanément indisponible",
    "opération interrompue",
    "opération que ce système de fichiers ne permet pas",
    "attribut absent",
    "attribut trop grand",
    "liste d'attributs trop longue",
    "fonction absente de ce système",
    "fichier réseau devenu inaccessible (référence périmée)",
    "délai d'attente dépassé",
    "connexion absente",
    "connexion interrompue",
    "lien réseau coupé",
    "erreur de communication",
    "erreur d'entrée-sortie distante",
    "système de fichiers endommagé",
    "plus de verrou disponible",
    "interblocage évité",
    "plus de mémoire tampon disponible",
    "clé de chiffrement absente",
    "clé de chiffrement expirée",
    "clé de chiffrement révoquée",
    "opération annulée",
    "adresse incorrecte",
    "accès direct impossible",
    "support protégé en écriture",
    "fichier en lecture seule",
    "le fichier est ouvert par un autre programme",
    "le fichier est verrouillé par un autre programme",
    "le fichier est en cours de suppression",
    "nom de fichier incorrect",
    "nom de dossier incorrect",
    "fichier inaccessible (un lien d'un type inconnu ?)",
    "lien incorrect",
    "ressource occupée",
    "lecteur non prêt",
    "ressources système insuffisantes",
    "les deux noms sont sur des lecteurs différents",
    "fichier devenu inaccessible",
    "chemin réseau introuvable",
    "partage réseau introuvable",
    "partage réseau devenu inaccessible",
    "erreur réseau",
    "accès réseau refusé",
    "propriétaire impossible à donner",
    "liste d'accès incorrecte",
    "chiffrement impossible",
    "nom impossible à écrire en Unicode",
    "plus d'inode libre sur le système de fichiers : il y a de la place, mais plus pour un fichier de plus",
};
// Only the counts are compared: NoInodeLeft has to stay the last enumerator, and a new fault needs
// its text at the same position, as two swapped texts would still compile.
static_assert(std::size(kFileFaultTexts) == static_cast<std::size_t>(FileFault::NoInodeLeft) + 1,
              "one text for each file fault");

}  // namespace

// The index is not range-checked, so `fault` must be a declared enumerator. The pointer leads to a
// string literal, valid for the whole run and not to be freed.
const char* FileFaultText(FileFault fault) { return kFileFaultTexts[static_cast<std::size_t>(fault)]; }

// Null tells SystemErrorText to ask the platform instead. The optional is tested, not the fault in
// it: NotFound has the value 0 and still yields the first text.
const char* FileErrorText(int error) {
  std::optional<FileFault> fault = FileFaultOf(error);
  return fault ? FileFaultText(*fault) : nullptr;
}

std::string SystemErrorText(int error) {
  if (const char* text = FileErrorText(error)) return text;
  return OtherSystemErrorText(error);
}

// The number comes as text because each platform formats it its own way (Windows prints it
// unsigned). "5" and "abc" give "erreur système n° 5 (abc)"; with no words the parentheses go too.
std::string UnknownSystemErrorText(const std::string& number, const std::string& words) {
  std::string text = "erreur système n° " + number;
  if (!words.empty()) text += " (" + words + ")";
  return text;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  std::optional<FileIdentity> first = IdentifyFile(a);
  // Only `first` needs a test: if `b` cannot be identified, its empty optional differs from a
  // filled one. Without the test two missing paths would count as one file, since two empty
  // optionals are equal.
  return first && first == IdentifyFile(b);
}

}  // namespace korvane
