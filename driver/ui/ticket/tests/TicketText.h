// Helpers of the print-ticket tests: ticket text built from fragments, in the namespaces of the
// provider.
#pragma once

#include <string>

#include "driver/ui/ticket/PtNamespaces.h"
#include "driver/ui/ticket/XmlDom.h"

namespace kv::ticket::test {

inline std::string Narrow(const std::u16string& s) { return TextToUtf8(s); }
inline std::u16string Wide(const std::string& s) { return Utf8ToText(s); }

inline const std::string kPsf = Narrow(kNsFramework);
inline const std::string kPsk = Narrow(kNsKeywords);
inline const std::string kPriv = Narrow(kNsPrivate);

// A PrintTicket with the usual psf/psk/xsi/xsd declarations around `body`.
inline std::u16string Ticket(const std::string& body, const std::string& extraDecl = "") {
    return Wide("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<psf:PrintTicket xmlns:psf=\"" + kPsf +
                "\" xmlns:psk=\"" + kPsk +
                "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"" +
                extraDecl + " version=\"1\">" + body + "</psf:PrintTicket>");
}

inline std::string Feature(const std::string& name, const std::string& option) {
    return "<psf:Feature name=\"psk:" + name + "\"><psf:Option name=\"psk:" + option + "\"/></psf:Feature>";
}

}  // namespace kv::ticket::test
