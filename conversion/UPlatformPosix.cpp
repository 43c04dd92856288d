#include "UPlatform.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstring>

#include <locale.h>
#include <pthread.h>
#include <signal.h>

#include <sys/stat.h>

namespace korvane {

std::string_view PathSeparators() { return "/"; }

bool FileNamesIgnoreCase() { return false; }

bool IsExistingFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsExistingEntry(const std::string& path) {
  struct stat info {};
  return !path.empty() && (::lstat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR));
}

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

namespace {

// Every error the file layer and the standard streams can meet, in the
// program's own words: the program speaks French whatever the locale, and
// the C library speaks the locale's language, English when none is set.
// ENOTSUP and EOPNOTSUPP, EAGAIN and EWOULDBLOCK are one number on Linux:
// a table, not a switch, takes them both.
struct ErrorText {
  int error;
  const char* text;
};
constexpr ErrorText kErrorTexts[] = {
    {ENOENT, "fichier ou dossier introuvable"},
    {EACCES, "permission refusée"},
    {EPERM, "opération non permise"},
    {EROFS, "système de fichiers en lecture seule"},
    {ENOSPC, "plus de place sur le disque"},
    {EDQUOT, "quota de disque dépassé"},
    {ENAMETOOLONG, "nom de fichier trop long"},
    {EISDIR, "c'est un dossier"},
    {ENOTDIR, "un élément du chemin n'est pas un dossier"},
    {ENOTEMPTY, "le dossier n'est pas vide"},
    {EIO, "erreur d'entrée-sortie"},
    {EBADF, "flux fermé"},
    {EFBIG, "fichier trop gros"},
    {ELOOP, "trop de liens symboliques à suivre (une boucle de liens ?)"},
    {EBUSY, "ressource occupée (un point de montage ?)"},
    {EEXIST, "un fichier de ce nom existe déjà"},
    {EPIPE, "tube fermé par le programme qui le lisait"},
    {EMFILE, "trop de fichiers ouverts par le programme"},
    {ENFILE, "trop de fichiers ouverts sur le système"},
    {ENOMEM, "mémoire insuffisante"},
    {ETXTBSY, "fichier exécutable en cours d'utilisation"},
    {EXDEV, "les deux noms sont sur des systèmes de fichiers différents"},
    {EMLINK, "trop de liens vers ce fichier"},
    {EINVAL, "opération refusée par le système de fichiers"},
    {ENXIO, "périphérique absent"},
    {ENODEV, "périphérique inexistant"},
    {ENOMEDIUM, "aucun support dans le lecteur"},
    {EOVERFLOW, "fichier trop grand pour être décrit"},
    {EAGAIN, "ressource momentanément indisponible"},
    {EINTR, "opération interrompue"},
    {ENOTSUP, "opération que ce système de fichiers ne permet pas"},
    {ENODATA, "attribut absent"},
    {ERANGE, "attribut trop grand"},
    {E2BIG, "liste d'attributs trop longue"},
    {ENOSYS, "fonction absente de ce système"},
    {ESTALE, "fichier réseau devenu inaccessible (référence périmée)"},
    {ETIMEDOUT, "délai d'attente dépassé"},
    {ENOTCONN, "connexion absente"},
    {ECONNRESET, "connexion interrompue"},
    {ENOLINK, "lien réseau coupé"},
    {ECOMM, "erreur de communication"},
    {EREMOTEIO, "erreur d'entrée-sortie distante"},
    {EUCLEAN, "système de fichiers endommagé"},
    {ENOLCK, "plus de verrou disponible"},
    {EDEADLK, "interblocage évité"},
    {ENOBUFS, "plus de mémoire tampon disponible"},
    {ENOKEY, "clé de chiffrement absente"},
    {EKEYEXPIRED, "clé de chiffrement expirée"},
    {EKEYREVOKED, "clé de chiffrement révoquée"},
    {ECANCELED, "opération annulée"},
    {EFAULT, "adresse incorrecte"},
    {ESPIPE, "accès direct impossible"},
};

// The C library's own French text (Debian's libc-l10n), whatever the
// process's locale; empty where neither the texts nor a French locale are
// installed.
std::string LibraryFrenchText(int error) {
  static const locale_t french = [] {
    for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "fr_CA.UTF-8", "fr_BE.UTF-8", "fr_CH.UTF-8"}) {
      if (locale_t found = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name, nullptr)) return found;
    }
    return locale_t{};
  }();
  if (french == locale_t{}) return {};
  static const locale_t english = ::newlocale(LC_ALL_MASK, "C", nullptr);
  std::string text = ::strerror_l(error, french);
  // An untranslated text is the English one.
  if (english != locale_t{} && text == ::strerror_l(error, english)) return {};
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

const char* FileErrorText(int error) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.error == error) return entry.text;
  }
  return nullptr;
}

std::string SystemErrorText(int error) {
  if (const char* text = FileErrorText(error)) return text;
  std::string text = LibraryFrenchText(error);
  if (!text.empty()) return text;
  return "erreur système n° " + std::to_string(error) + " (" + std::strerror(error) + ")";
}

void IgnoreFileSizeLimitSignal() { ::signal(SIGXFSZ, SIG_IGN); }

std::thread StartWorkerThread(std::function<void()> work) {
  // The new thread starts with the mask of the one that makes it.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  std::thread thread;
  try {
    thread = std::thread(std::move(work));
  } catch (...) {
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    throw;
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread;
}

}  // namespace korvane
