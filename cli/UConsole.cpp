/*
 * Turns the error number of a failed read into one exception, shared by both platforms'
 * StandardInput::Read.
 */
#include "UConsole.h"

#include "UConversionError.h"
#include "UPlatform.h"

namespace korvane {

void ThrowStandardInputNotRead(int error) {
  throw ConversionError(ConversionErrorKind::SourceNotRead,
                        "erreur de lecture de l'entrée standard : " + SystemErrorText(error));
}

}  // namespace korvane
