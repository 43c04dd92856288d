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

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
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
    {EACCES, "permission refus\xC3\xA9" "e"},
    {EPERM, "op\xC3\xA9ration non permise"},
    {EROFS, "syst\xC3\xA8me de fichiers en lecture seule"},
    {ENOSPC, "plus de place sur le disque"},
    {EDQUOT, "quota de disque d\xC3\xA9pass\xC3\xA9"},
    {ENAMETOOLONG, "nom de fichier trop long"},
    {EISDIR, "c'est un dossier"},
    {ENOTDIR, "un \xC3\xA9l\xC3\xA9ment du chemin n'est pas un dossier"},
    {ENOTEMPTY, "le dossier n'est pas vide"},
    {EIO, "erreur d'entr\xC3\xA9" "e-sortie"},
    {EBADF, "flux ferm\xC3\xA9"},
    {EFBIG, "fichier trop gros"},
    {ELOOP, "trop de liens symboliques \xC3\xA0 suivre (une boucle de liens ?)"},
    {EBUSY, "ressource occup\xC3\xA9" "e (un point de montage ?)"},
    {EEXIST, "un fichier de ce nom existe d\xC3\xA9j\xC3\xA0"},
    {EPIPE, "tube ferm\xC3\xA9 par le programme qui le lisait"},
    {EMFILE, "trop de fichiers ouverts par le programme"},
    {ENFILE, "trop de fichiers ouverts sur le syst\xC3\xA8me"},
    {ENOMEM, "m\xC3\xA9moire insuffisante"},
    {ETXTBSY, "fichier ex\xC3\xA9" "cutable en cours d'utilisation"},
    {EXDEV, "les deux noms sont sur des syst\xC3\xA8mes de fichiers diff\xC3\xA9rents"},
    {EMLINK, "trop de liens vers ce fichier"},
    {EINVAL, "op\xC3\xA9ration refus\xC3\xA9" "e par le syst\xC3\xA8me de fichiers"},
    {ENXIO, "p\xC3\xA9riph\xC3\xA9rique absent"},
    {ENODEV, "p\xC3\xA9riph\xC3\xA9rique inexistant"},
    {ENOMEDIUM, "aucun support dans le lecteur"},
    {EOVERFLOW, "fichier trop grand pour \xC3\xAAtre d\xC3\xA9" "crit"},
    {EAGAIN, "ressource momentan\xC3\xA9ment indisponible"},
    {EINTR, "op\xC3\xA9ration interrompue"},
    {ENOTSUP, "op\xC3\xA9ration que ce syst\xC3\xA8me de fichiers ne permet pas"},
    {ENODATA, "attribut absent"},
    {ERANGE, "attribut trop grand"},
    {E2BIG, "liste d'attributs trop longue"},
    {ENOSYS, "fonction absente de ce syst\xC3\xA8me"},
    {ESTALE, "fichier r\xC3\xA9seau devenu inaccessible (r\xC3\xA9" "f\xC3\xA9rence p\xC3\xA9rim\xC3\xA9" "e)"},
    {ETIMEDOUT, "d\xC3\xA9lai d'attente d\xC3\xA9pass\xC3\xA9"},
    {ENOTCONN, "connexion absente"},
    {ECONNRESET, "connexion interrompue"},
    {ENOLINK, "lien r\xC3\xA9seau coup\xC3\xA9"},
    {ECOMM, "erreur de communication"},
    {EREMOTEIO, "erreur d'entr\xC3\xA9" "e-sortie distante"},
    {EUCLEAN, "syst\xC3\xA8me de fichiers endommag\xC3\xA9"},
    {ENOLCK, "plus de verrou disponible"},
    {EDEADLK, "interblocage \xC3\xA9vit\xC3\xA9"},
    {ENOBUFS, "plus de m\xC3\xA9moire tampon disponible"},
    {ENOKEY, "cl\xC3\xA9 de chiffrement absente"},
    {EKEYEXPIRED, "cl\xC3\xA9 de chiffrement expir\xC3\xA9" "e"},
    {EKEYREVOKED, "cl\xC3\xA9 de chiffrement r\xC3\xA9voqu\xC3\xA9" "e"},
    {ECANCELED, "op\xC3\xA9ration annul\xC3\xA9" "e"},
    {EFAULT, "adresse incorrecte"},
    {ESPIPE, "acc\xC3\xA8s direct impossible"},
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
  return "erreur syst\xC3\xA8me n\xC2\xB0 " + std::to_string(error) + " (" + std::strerror(error) + ")";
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
