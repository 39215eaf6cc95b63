// Fuzz target of the ticket merge: the input is split at its first NUL byte into a base and a
// delta (UTF-8); a merge that succeeds must load again, and the result merged with an empty delta
// must come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "layers/ptservice/TicketMerge.h"

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const auto cut = all.find('\0');
    if (cut == std::string_view::npos) return 0;
    const ticket::Text base = ticket::Utf8ToText(all.substr(0, cut)), delta = ticket::Utf8ToText(all.substr(cut + 1));
    std::u16string merged;
    if (layers::MergeTickets(base, delta, merged) != layers::TicketMergeResult::Merged) return 0;
    ticket::XmlDocument doc;
    if (doc.Load(merged) != ticket::XmlParseError::None) abort();
    static const ticket::Text empty =
        u"<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\"/>";
    std::u16string again;
    if (layers::MergeTickets(merged, empty, again) != layers::TicketMergeResult::Merged || again != merged) abort();
    return 0;
}
