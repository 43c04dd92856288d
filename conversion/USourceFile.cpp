/*
 * Turns failures to open, accept or read the source into ConversionErrors with French messages,
 * shared by both platform readers.
 */
#include "USourceFile.h"

#include "UConversionError.h"
#include "UPlatform.h"

namespace korvane {

// `error` is errno or GetLastError(), taken by the caller before another system call can overwrite
// it.
void ThrowSourceNotOpened(int error) {
  throw ConversionError(ConversionErrorKind::SourceNotOpened,
                        "impossible d'ouvrir le fichier source : " + SystemErrorText(error));
}

void ThrowSourceNotAFile(bool folder) {
  throw ConversionError(ConversionErrorKind::SourceNotAFile,
                        folder ? "la source est un dossier" : "la source n'est pas un fichier ordinaire");
}

void ThrowSourceNotRead(int error) {
  throw ConversionError(ConversionErrorKind::SourceNotRead,
                        "erreur de lecture du fichier source : " + SystemErrorText(error));
}

}  // namespace korvane
