// The parameter-table parser on arbitrary text, with keys taken from the input.
#include <cstdint>
#include <string>

#include "driver/gd/halftone/zamh_param.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ZamhParamKey key{0, 18, 6, 3, 9, 720, 360, 2};
    if (size >= 4) {
        key.media = data[0] % 80;
        key.document_key = data[1] % 30;
        key.input_kind = data[2] % 13;
        key.ink_set = data[3] % 3 == 0 ? 0 : 9;
    }
    // An exact-size copy, so that any read past the text is seen by the sanitizers.
    const std::string text(reinterpret_cast<const char*>(data), size);
    char* copy = new char[size ? size : 1];
    for (std::size_t i = 0; i < size; ++i) copy[i] = text[i];
    ZamhParamRow row{};
    ZamhTextSpan span{};
    ZamhParseParamTable(&row, &key, copy, size, &span);
    ZamhParamNames names{};
    ZamhReadParamNames(&names, copy, size);
    delete[] copy;
    return 0;
}
