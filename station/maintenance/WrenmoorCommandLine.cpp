/*
 * Turns a list of arguments into start values, changing only the fields for which a usable value
 * was given. Options and keywords are matched in upper case through WrenmoorUpper, while the
 * printer name is taken unchanged.
 */
#include "station/maintenance/WrenmoorCommandLine.h"

#include <cwchar>

std::wstring WrenmoorUpper(std::wstring text)
{
    for (wchar_t& c : text) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return text;
}

namespace {

// "%x" as the language id is read: leading blanks, an optional "0x", hexadecimal digits; an
// argument without any digit leaves the value as it was.
bool ReadHex(const std::wstring& text, int32_t& out)
{
    unsigned int value = 0;
    // "411" and "0x411" both give 1041. Reading stops at the first character that is no
    // hexadecimal digit, so "41z" gives 65.
    if (std::swscanf(text.c_str(), L"%x", &value) != 1) return false;
    out = static_cast<int32_t>(value);
    return true;
}

}  // namespace

void ParseWrenmoorCommandLine(const std::vector<std::wstring>& arguments, WrenmoorStartValues& values)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring option = WrenmoorUpper(arguments[i]);
        const bool known = option == L"/P" || option == L"/L" || option == L"/D" || option == L"/U";
        if (!known || i + 1 >= arguments.size()) continue;
        // The value is consumed whatever it looks like: in "/P /L 411" the printer name becomes
        // "/L", and "411" is then skipped as an unknown argument.
        const std::wstring& value = arguments[++i];
        if (option == L"/P") {
            values.PrinterName = value;
        } else if (option == L"/L") {
            ReadHex(value, values.LCID);
        } else if (option == L"/D") {
            // An unknown keyword leaves the earlier value in place, so the locale can still decide
            // if nothing else was given.
            const std::wstring order = WrenmoorUpper(value);
            if (order == L"YMD") values.DateFormat = 2;
            else if (order == L"MDY") values.DateFormat = 0;
            else if (order == L"DMY") values.DateFormat = 1;
        } else {
            const std::wstring unit = WrenmoorUpper(value);
            if (unit == L"METER") values.MeasureUnit = 0;
            else if (unit == L"INCH") values.MeasureUnit = 1;
        }
    }
}
