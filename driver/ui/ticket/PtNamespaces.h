// The namespaces of the print tickets and PrintCapabilities documents, with their default
// prefixes in the order the provider declares them. The Print Schema and XML Schema URIs are the
// published ones the print system uses; the maker's private inkjet namespace and the BPE schema
// namespace sit on a neutral schema host of ours (see the README's "Data of our own").
#pragma once

#include <string>

namespace kv::ticket {

inline constexpr char16_t kNsFramework[] = u"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
inline constexpr char16_t kNsSchemaInstance[] = u"http://www.w3.org/2001/XMLSchema-instance";
inline constexpr char16_t kNsSchema[] = u"http://www.w3.org/2001/XMLSchema";
inline constexpr char16_t kNsPrivate[] = u"http://schemas.kv-suite.example/printschema/inkjet/v200";
inline constexpr char16_t kNsKeywords[] = u"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
inline constexpr char16_t kNsBpe[] = u"http://schemas.kv-suite.example/schemas/2006/01/bpeschema";

struct PtDefaultNamespace {
    const char16_t* prefix;
    const char16_t* uri;
};

// "psf", "xsi", "xsd", "qyns200", "psk", "bpe", in this order.
inline constexpr PtDefaultNamespace kPtDefaultNamespaces[] = {
    {u"psf", kNsFramework}, {u"xsi", kNsSchemaInstance}, {u"xsd", kNsSchema},
    {u"qyns200", kNsPrivate}, {u"psk", kNsKeywords},     {u"bpe", kNsBpe},
};

}  // namespace kv::ticket
