// Record rewriting: each row is one record line and what it must become.

#include <gtest/gtest.h>

#include <string>

#include "UFileAsc.h"

namespace {

using korvane::ConversionError;

// Names the rewriting function a table row goes through. Rewrite has one case for each value, so a
// new operation needs a value here, a case there and rows in kRows.
enum class Op { Part, Net, Pin };

// One table row. The input is a C string and becomes a std::string on the way to Rewrite, so a row
// can't hold a NUL byte: the text would end there.
struct Row {
  Op op;
  const char* line;
  const char* expected;  // the result, or the error text when `fails`
  // Chooses what the test checks: when set, a ConversionError must come and its text is compared;
  // otherwise the returned string is compared.
  bool fails;
  const char* why;
};

// Runs one line through the function the row names. It catches nothing, so a ConversionError
// reaches the test, which the failing rows depend on.
std::string Rewrite(Op op, const std::string& line) {
  switch (op) {
    case Op::Part: return korvane::ConvertPartLine(line);
    case Op::Net: return korvane::ExtractNetName(line);
    case Op::Pin: return korvane::ConvertPinLine(line);
  }
  // Each case returns, so control gets here only with a value outside the enumeration.
  return {};
}

// For a part, the first comma becomes a space, the value ends at the second, and the package runs
// from after PACKAGE= to the next comma: "X,Y,PACKAGE=DIL06" gives X, Y and DIL06, hence "X
// Y@DIP6". For a pin, "U1234,PS,3" has commas at offsets 5 and 8; what precedes the first and what
// follows the second are joined by a dot. Literals are split after \xAC because the digits that
// follow would be read as part of the escape.
const Row kRows[] = {
    {Op::Part, "U3,74HC00,74HC00,PACKAGE=DIL14", "U3 74HC00@DIP14", false, "DIL+digit becomes DIP"},
    {Op::Part, "C1,100n,x,PACKAGE=DIP08,Z", "C1 100n@DIP8", false, "exact DIP08 loses its zero"},
    {Op::Part, "X,Y,PACKAGE=DIL06", "X Y@DIP6", false, "DIL06 -> DIP06 -> DIP6"},
    {Op::Part, "C2,1n,PACKAGE=DIL08", "C2 1n@DIP8", false, "DIL08 -> DIP8"},
    {Op::Part, "R1,1k,PACKAGE=", "R1 1k@", false, "empty package"},
    {Op::Part, "R1,PACKAGE=X,Y", "R1 PACKAGE=X@X", false, "PACKAGE= inside the value"},
    {Op::Part, "PACKAGE=X,Y,Z", "PACKAGE=X Y@X Y", false, "first comma never ends the package"},
    {Op::Part, "R1,a,PACKAGE=DIL", "R1 a@DIL", false, "DIL alone stays"},
    {Op::Part, "R1,a,PACKAGE=DILX4", "R1 a@DILX4", false, "no digit after DIL"},
    {Op::Part, "R1,a,PACKAGE=dil14", "R1 a@dil14", false, "lower case stays"},
    {Op::Part, "R1,a,PACKAGE=DIL1", "R1 a@DIP1", false, "four characters suffice"},
    {Op::Part, "R1,a,PACKAGE=DIP10", "R1 a@DIP10", false, "only DIP08/DIP06 are shortened"},
    {Op::Part, "R1,a,PACKAGE=DIP008", "R1 a@DIP008", false, "exact match only"},
    {Op::Part, "R1,a,x,PACKAGE=DIL08X,y", "R1 a@DIP08X", false, "DIP08X is not DIP08"},
    {Op::Part, " R 1 , v ,PACKAGE= P ", " R 1   v @ P ", false, "no trimming"},
    {Op::Part, "", "Copie \xE0 revoir", true, "empty line"},
    {Op::Part, "R1 10k", "Copie \xE0 revoir", true, "no comma"},
    {Op::Part, "R1,10k PACKAGE=X", "Copie \xE0 revoir 2", true, "one comma"},
    {Op::Part, "R1,10k,RES40", "Copie \xE0 revoir 3", true, "no PACKAGE="},
    {Op::Part, "R1,10k,package=X", "Copie \xE0 revoir 3", true, "PACKAGE= is case-sensitive"},
    {Op::Net, "GND,1,2", "GND", false, "name before the first comma"},
    {Op::Net, ",40", "", false, "empty name"},
    {Op::Net, "", "Copie \xE0 revoir 4", true, "empty line"},
    {Op::Net, "GND", "Copie \xE0 revoir 4", true, "no comma"},
    {Op::Pin, "R1,PS,2", "R1.2", false, "reference.pin"},
    {Op::Pin, "U1,IO,3,extra", "U1.3,extra", false, "later commas kept"},
    {Op::Pin, "R1,5", "", false, "single comma gives nothing"},
    {Op::Pin, "GND,GT", "", false, "terminal record"},
    {Op::Pin, ",,x", ".x", false, "empty reference"},
    {Op::Pin, "R1,,", "R1.", false, "empty pin"},
    {Op::Pin, "", "Copie \xE0 revoir 5", true, "empty line"},
    {Op::Pin, "R1", "Copie \xE0 revoir 5", true, "no comma"},
    // 8 to 16 bytes: both commas read from one mask of the line.
    {Op::Pin, "U1234,PS,3", "U1234.3", false, "the usual record"},
    {Op::Pin, "R1234,PS", "", false, "8 bytes, one comma"},
    {Op::Pin, ",,345678", ".345678", false, "8 bytes, commas first"},
    {Op::Pin, "U123456,PS,", "U123456.", false, "comma last"},
    {Op::Pin, "U1234567,PS,12,4", "U1234567.12,4", false, "16 bytes, a third comma"},
    {Op::Pin, "U12345678,PS,123", "U12345678.123", false, "16 bytes, second comma past the first eight"},
    {Op::Pin, "ABCDEFGHIJKLMN,P", "", false, "16 bytes, comma in the last byte"},
    {Op::Pin, "U1\xAC" "45,PS,3", "U1\xAC" "45.3", false, "0xAC is no comma"},
    {Op::Pin, "U12345678,PS,1234", "U12345678.1234", false, "17 bytes"},
    // From 8 bytes, a reference of up to 16 and a pin of up to 8 are
    // written a word at a time.
    {Op::Pin, "R1,P,12345678", "R1.12345678", false, "a pin of 8 bytes"},
    {Op::Pin, "R1,P,123456789", "R1.123456789", false, "a pin of 9"},
    {Op::Pin, "ABCDEFGHIJKLMNOP,PS,1", "ABCDEFGHIJKLMNOP.1", false, "a reference of 16 bytes"},
    {Op::Pin, "ABCDEFGHIJKLMNOPQ,PS,1", "ABCDEFGHIJKLMNOPQ.1", false, "a reference of 17"},
    {Op::Pin, "ABCDEFGHIJ,,", "ABCDEFGHIJ.", false, "an empty pin after a reference past 8 bytes"},
    {Op::Pin, "U1234567", "Copie \xE0 revoir 5", true, "8 bytes, no comma"},
    {Op::Pin, "U1234567-U123456", "Copie \xE0 revoir 5", true, "16 bytes, no comma"},
};

// Walks the whole table with EXPECT checks, which don't stop the test, so one run reports every
// row that gives a wrong result.
TEST(RecordRewriting, Table) {
  for (const Row& row : kRows) {
    // Adds the input and the reason to any failure below, since the checks themselves don't say
    // which row they belong to.
    SCOPED_TRACE(std::string(row.line) + " (" + row.why + ")");
    if (row.fails) {
      try {
        // The result is dropped on purpose: in a failing row only the exception counts.
        Rewrite(row.op, row.line);
        // Reached only if Rewrite returned normally. Without it, a row that should fail but
        // doesn't would pass unnoticed.
        ADD_FAILURE() << "no error raised";
      } catch (const ConversionError& error) {
        // The number at the end of the text tells which rule refused the line: for a part, none
        // for no comma, 2 for a single comma, 3 for no PACKAGE=; 4 is for nets and 5 for pins.
        EXPECT_EQ(error.text(), row.expected);
        // A record on its own stands at no line; it is quoted whole.
        EXPECT_EQ(error.subject(), korvane::ErrorSubject::Netlist);
        EXPECT_EQ(error.line(), 0u);
        // The expected excerpt comes from QuoteLine itself, so this checks that the error carries
        // the quoted line, not how quoting is done.
        EXPECT_EQ(error.excerpt(), korvane::QuoteLine(row.line));
      }
    } else {
      EXPECT_EQ(Rewrite(row.op, row.line), row.expected);
    }
  }
}

}  // namespace
