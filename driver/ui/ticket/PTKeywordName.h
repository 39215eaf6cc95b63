// The name of a Print Schema keyword or option: (local name, namespace URI), equal when both
// strings are equal, ordered by local name and then namespace URI.
#pragma once

#include <string>
#include <tuple>

namespace kv::ticket {

struct PTKeywordName {
    std::u16string localName;
    std::u16string namespaceUri;

    friend bool operator==(const PTKeywordName& a, const PTKeywordName& b) {
        return a.localName == b.localName && a.namespaceUri == b.namespaceUri;
    }
    friend bool operator!=(const PTKeywordName& a, const PTKeywordName& b) { return !(a == b); }
    friend bool operator<(const PTKeywordName& a, const PTKeywordName& b) {
        return std::tie(a.localName, a.namespaceUri) < std::tie(b.localName, b.namespaceUri);
    }
};

}  // namespace kv::ticket
