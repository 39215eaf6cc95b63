// Fuzz target of the profile location reader: outside text as a ticket's profile URI; the path
// and the stored name stay within their buffers and never hold a NUL, and the file URI written
// of a path reads back as that path.
#include <cstdlib>
#include <string_view>

#include "driver/ui/ticket/ProfilePath.h"
#include "driver/ui/ticket/XmlDom.h"

using namespace kv::ticket;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Text text = Utf8ToText(std::string_view(reinterpret_cast<const char*>(data), size));
    Text path;
    if (FileUrlToPath(text, path)) {
        if (path.empty() || path.size() >= kProfilePathChars || path.find(u'\0') != Text::npos) abort();
        Text again;
        if (!FileUrlToPath(PathToFileUrl(path), again) || again != path) abort();
    }
    ProfilePathParts parts = SplitProfilePath(text);
    if (parts.name.size() >= kProfilePartChars || parts.extension.size() >= kProfilePartChars || parts.drive.size() > 2) abort();
    Text name = ProfileFileNameOfLocation(text);
    if (name.size() >= kProfilePathChars) abort();
    return 0;
}
