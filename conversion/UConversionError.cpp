/*
 * Keeps one constant table with a row per error kind and answers every question about a kind by
 * indexing it with the enumeration value. A compile-time check ties row order and row count to the
 * enumeration, so the lookups need no search or bounds test. ConversionError takes its short text
 * from the same table when it is built. The last two functions feed that constructor: one turns
 * whatever exception is in flight into a ConversionError, the other raises one for a record fault.
 */
#include "UConversionError.h"

#include <cstdint>
#include <iterator>
#include <new>
#include <system_error>
#include <utility>

#include "UPlatform.h"

namespace korvane {

namespace {

// A null `detail` or `detailAtEnd` means no such wording exists, but `text` must never be null,
// because LegacyText() makes a string_view of it directly.
struct KindEntry {
  ConversionErrorKind kind;
  ErrorSubject subject;
  const char* text;         // Windows-1252
  const char* detail;       // UTF-8; for the netlist's content only
  const char* detailAtEnd;  // the same when the file ended first
};

// Every kind of error, in the order of the enumeration: its subject and the
// short text the program has always given it.
constexpr KindEntry kKinds[] = {
    {ConversionErrorKind::PartWithoutComma, ErrorSubject::Netlist, "Copie \xE0 revoir",
     "ligne de composant sans virgule", "fin du fichier avant « *NETLIST »"},
    {ConversionErrorKind::PartWithOneComma, ErrorSubject::Netlist, "Copie \xE0 revoir 2",
     "ligne de composant avec une seule virgule", nullptr},
    {ConversionErrorKind::PartWithoutPackage, ErrorSubject::Netlist, "Copie \xE0 revoir 3",
     "ligne de composant sans « PACKAGE= »", nullptr},
    {ConversionErrorKind::NetHeaderWithoutComma, ErrorSubject::Netlist, "Copie \xE0 revoir 4",
     "en-tête de net sans virgule", nullptr},
    {ConversionErrorKind::PinWithoutComma, ErrorSubject::Netlist, "Copie \xE0 revoir 5",
     "ligne de broche sans virgule", "fin du fichier avant la ligne vide qui termine le dernier net"},
    {ConversionErrorKind::MissingPartList, ErrorSubject::Netlist, "Bad file type",
     "aucune ligne « *PARTLIST »",
     "fin du fichier avant « *PARTLIST » : ce n'est pas une netlist SDF d'ISIS"},
    {ConversionErrorKind::MissingNetList, ErrorSubject::Netlist, "Bad file type2",
     "aucune ligne « *NETLIST » après la liste des composants",
     "fin du fichier avant « *NETLIST »"},
    {ConversionErrorKind::ReadPastEnd, ErrorSubject::Netlist, "List index out of bounds",
     "lecture au-delà de la fin du fichier", nullptr},
    {ConversionErrorKind::SourceNotOpened, ErrorSubject::Source, "Cannot open file", nullptr, nullptr},
    {ConversionErrorKind::SourceNotAFile, ErrorSubject::Source, "Not a file", nullptr, nullptr},
    {ConversionErrorKind::SourceNotRead, ErrorSubject::Source, "Read error", nullptr, nullptr},
    {ConversionErrorKind::DestinationNotWritten, ErrorSubject::Destination, "Write error", nullptr, nullptr},
    {ConversionErrorKind::OutOfMemory, ErrorSubject::Program, "Out of memory", nullptr, nullptr},
    {ConversionErrorKind::CollatorMissing, ErrorSubject::Program, "Collator", nullptr, nullptr},
    {ConversionErrorKind::ComparisonFailed, ErrorSubject::Program, "CompareStringA", nullptr, nullptr},
    {ConversionErrorKind::ResourceRefused, ErrorSubject::Program, "Resource refused", nullptr, nullptr},
    {ConversionErrorKind::Unexpected, ErrorSubject::Program, "", nullptr, nullptr},
    {ConversionErrorKind::StrictWarnings, ErrorSubject::Warnings, "Warnings", nullptr, nullptr},
    {ConversionErrorKind::FootprintTableRow, ErrorSubject::FootprintTable, "Bad footprint table", nullptr, nullptr},
    {ConversionErrorKind::FootprintTableNotRead, ErrorSubject::FootprintTable, "Cannot read footprint table",
     nullptr, nullptr},
};

constexpr bool InEnumerationOrder() {
  for (std::size_t k = 0; k < std::size(kKinds); ++k) {
    if (static_cast<std::size_t>(kKinds[k].kind) != k) return false;
  }
  // The loop passes even when trailing rows are missing, so the count is compared too: the last
  // kind has value 19, which calls for 20 rows. A kind added after it must be named here instead.
  return static_cast<std::size_t>(ConversionErrorKind::FootprintTableNotRead) + 1 == std::size(kKinds);
}
static_assert(InEnumerationOrder(), "one row per kind, in the enumeration's order");

const KindEntry& EntryOf(ConversionErrorKind kind) noexcept { return kKinds[static_cast<std::size_t>(kind)]; }

// Building a string_view from a null pointer is undefined, so a row without a text gives an empty
// view here.
std::string_view OrEmpty(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace

ErrorSubject SubjectOf(ConversionErrorKind kind) noexcept { return EntryOf(kind).subject; }

std::string_view LegacyText(ConversionErrorKind kind) noexcept { return EntryOf(kind).text; }

std::string_view NetlistDetail(ConversionErrorKind kind) noexcept { return OrEmpty(EntryOf(kind).detail); }

// Kinds about anything but the netlist give an empty view. A netlist kind without its own wording,
// such as PartWithOneComma, falls back to the general one.
std::string_view NetlistDetailAtEnd(ConversionErrorKind kind) noexcept {
  const KindEntry& entry = EntryOf(kind);
  if (entry.subject != ErrorSubject::Netlist) return {};
  return entry.detailAtEnd ? entry.detailAtEnd : "fin du fichier inattendue";
}

// The base class is initialised first and only copies `detail`, so moving it into detail_
// afterwards is sound. For Unexpected, text() and detail() therefore hold the same words.
ConversionError::ConversionError(ConversionErrorKind kind, std::string detail, ErrorPlace place)
    : std::runtime_error(kind == ConversionErrorKind::Unexpected ? detail : std::string(LegacyText(kind))),
      kind_(kind),
      text_(std::runtime_error::what()),
      detail_(std::move(detail)),
      place_(std::move(place)) {}

// Rethrowing lets the handlers sort the exception by type. They go from specific to general: the
// first three types also derive from std::exception, whose handler would take them if it came
// earlier.
ConversionError CurrentExceptionAsError() {
  try {
    // With no exception being handled, this calls std::terminate.
    throw;
  } catch (const ConversionError& error) {
    return error;
  } catch (const std::bad_alloc&) {
    std::string limit = MemoryLimitText();
    return ConversionError(ConversionErrorKind::OutOfMemory,
                           "mémoire insuffisante" + (limit.empty() ? std::string() : " : " + limit));
  } catch (const std::system_error& error) {
    // The standard library's text is English and names no resource.
    return ConversionError(ConversionErrorKind::ResourceRefused,
                           "le système refuse une ressource au programme : " + ErrorCodeText(error.code()));
  } catch (const std::exception& error) {
    return ConversionError(ConversionErrorKind::Unexpected, error.what());
  } catch (...) {
    // Nothing here throws anything else; should a library, the conversion
    // still ends in an outcome rather than ending the program.
    return ConversionError(ConversionErrorKind::Unexpected, "exception inconnue");
  }
}

// The error carries no line number, so its line() stays 0. The excerpt is built from
// `fault.record` here, while the line it views must still exist.
void ThrowRecordError(const RecordFault& fault) {
  throw ConversionError(fault.kind, std::string(NetlistDetail(fault.kind)), {.excerpt = QuoteLine(fault.record)});
}

}  // namespace korvane
