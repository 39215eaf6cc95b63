// The option syntax of the status-monitor programs, shared by the command line and the
// parameter files: "/KEY", optionally followed by a value.
//
// A key ends at the first digit, double quote, slash, blank, tab, carriage return or line feed
// (keys are cut to 79 characters). Decimal digits after the key (blanks may stand between) give
// the value's length: exactly that many characters after the next double quote are the value,
// whatever they hold, and the quote that closes them does not open a quoted section. Without a
// length the value is the text between the first pair of quotes after the key. Outside an
// option a double quote toggles a quoted section in which a slash starts no option.
//
// A value of more than 259 characters, or a length whose opening quote never comes, ends the
// walk: that option and every later one are not found. A quoted value without its closing
// quote ends at the line's end, and the next line is read as options again.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t kStmOptionValueMax = 259;  // characters of one value
constexpr size_t kStmOptionKeyMax = 79;     // characters of one key

// The n-th option (from 0) of the text: its key and value, and the value's length (0 for an
// option without a value); -1 with both empty when there is none.
int StmGetOption(const wchar_t* text, size_t size, int n, std::wstring& key, std::wstring& value);

// A walk over the options in one pass (StmGetOption starts from the text's beginning each time).
struct StmOptionCursor {
    size_t pos = 0;       // where the next option is looked for
    bool quoted = false;  // inside a quoted section outside any option
    bool done = false;    // the walk ended (no option, or one that ends it)
};

// The option after the cursor, as StmGetOption gives the next n, and the cursor moved past it;
// -1 with both texts empty when there is none.
int StmNextOption(const wchar_t* text, size_t size, StmOptionCursor& cursor, std::wstring& key, std::wstring& value);

// ASCII case-insensitive comparison of whole texts.
bool StmKeyIs(const std::wstring& key, const wchar_t* name);
