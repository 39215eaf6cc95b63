// The print-ticket provider as the print system uses it, under Wine: Tavisk64.dll / Tavisk32.dll
// loaded by name, its class factory through DllGetClassObject, a provider bound to an installed
// KV470 queue, and the ten operations on MSXML 6.0 documents (Wine's print-ticket service never
// asks a driver's provider, so the test is the client).
#include <windows.h>
#include <winspool.h>
#include <prntvpt.h>

#include <initguid.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <random>
#include <thread>
#include <vector>

#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "driver/ui/ticket/PtNamespaces.h"
#include "driver/ui/ticket/XmlDom.h"
#include "driver/ui/ticket/com/PrintTicketProviderApi.h"
#include "driver/ui/ticket/tests/CapabilityTable.h"
#include "driver/ui/ticket/tests/KV470Capabilities.h"
#include "layers/driverinstall/driver_install.h"
#include "layers/driverinstall/module_names.h"
#include "platform/handles.h"

namespace kv::ticket {
namespace {

using modeldata::test::DosPath;
using modeldata::test::ModuleFolder;
using platform::ComPtr;

// The same name goes to the driver installation and to LoadLibraryW, both with ModuleFolder() in
// front, so the queue is installed with the file whose exports are called here.
constexpr const wchar_t* kConfigModule = kv::layers::modules::kTavisk;

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using CanUnloadFn = HRESULT(STDAPICALLTYPE*)();
using DevQueryFn = BOOL(WINAPI*)(void*);

// The cast relies on wchar_t being a 16-bit UTF-16 unit, as it is on Windows. The text must end in
// a null character.
std::wstring Wide(const char16_t* s) { return std::wstring(reinterpret_cast<const wchar_t*>(s)); }
// Lossy on purpose of comparison and messages: each unit from 128 up turns into one '?', so two
// different non-ASCII texts can narrow to the same string.
std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s.push_back(c < 128 ? static_cast<char>(c) : '?');
    return s;
}

// The body is pasted in as it is, without escaping, so callers pass well-formed markup that uses
// only the prefixes bound here or declares its own. OutsideInputTheProviderRefuses cuts the XML
// declaration off by its exact length, so a change to that text has to be made there too.
std::wstring TicketText(const std::wstring& body) {
    return L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket xmlns:psf=\"" + Wide(kNsFramework) +
           L"\" xmlns:psk=\"" + Wide(kNsKeywords) +
           L"\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           L"version=\"1\">" +
           body + L"</psf:PrintTicket>";
}
// Both names get the psk prefix, so this cannot ask for an option from a private namespace.
std::wstring Feature(const std::wstring& name, const std::wstring& option) {
    return L"<psf:Feature name=\"psk:" + name + L"\"><psf:Option name=\"psk:" + option + L"\"/></psf:Feature>";
}
// The number is not limited here: Copies(40000) writes a value that the signed 16-bit dmCopies of
// a DEVMODE cannot hold, which is what the conflict tests want.
std::wstring Copies(int n) {
    return L"<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">" +
           std::to_wstring(n) + L"</psf:Value></psf:ParameterInit>";
}

// Each call gives a new document, which matters because validation and ConvertDevModeToPrintTicket
// write into the one they are given. A text that fails to parse is reported as a test failure, but
// the document is still returned, without content.
ComPtr<IXMLDOMDocument2> Document(const std::wstring& text) {
    ComPtr<IXMLDOMDocument2> doc;
    EXPECT_EQ(CoCreateInstance(CLSID_KvDOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_KvIXMLDOMDocument2, doc.put_void()), S_OK);
    if (!doc) return doc;
    // With async off, loadXML has finished parsing when it returns, so its result and the tree can
    // be used at once.
    doc->put_async(VARIANT_FALSE);
    doc->put_resolveExternals(VARIANT_FALSE);
    BSTR b = SysAllocString(text.c_str());
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(doc->loadXML(b, &ok), S_OK) << Narrow(text);
    SysFreeString(b);
    EXPECT_EQ(ok, VARIANT_TRUE) << Narrow(text);
    return doc;
}

// A null document and a failed get_xml both give an empty text, so a later search for expected
// markup fails instead of crashing. The BSTR belongs to the caller and is freed after the copy.
std::wstring Xml(IXMLDOMDocument2* doc) {
    BSTR b = nullptr;
    if (!doc || FAILED(doc->get_xml(&b)) || !b) return L"";
    std::wstring s(b, SysStringLen(b));
    SysFreeString(b);
    return s;
}

// The size has to cover the private part behind the DEVMODEW as well, and that many bytes must be
// readable. sizeof(DEVMODEW) would drop the driver's own settings from a comparison.
std::vector<BYTE> Bytes(const DEVMODEW* dm, ULONG size) {
    const BYTE* b = reinterpret_cast<const BYTE*>(dm);
    return std::vector<BYTE>(b, b + size);
}
// Clears one bit so that DEVMODEs can be compared before and after a trip through a ticket; both
// sides have to go through it. In little-endian order bit 19 of the word at 460 lies in its third
// byte, 460 + 2 = 462, as 0x08. The word ends at 464, so shorter buffers are left alone.
std::vector<BYTE> WithoutTicketFlag(std::vector<BYTE> dm) {
    if (dm.size() >= 464) dm[462] &= static_cast<BYTE>(~0x08);  // bit 0x80000 of the word at 460
    return dm;
}
// Reads by byte offset into the DEVMODEW layout: 76 is dmOrientation and 86 is dmCopies. There is
// no bounds check, so tests assert the size first.
short Short(const std::vector<BYTE>& dm, std::size_t at) {
    short v = 0;
    std::memcpy(&v, dm.data() + at, 2);
    return v;
}

// The queue, its driver and the loaded module are shared by the whole suite, while each test opens
// its own printer handle and enters COM anew. Tests get providers from Provider() and send tickets
// through ToDevMode(), which starts from the DEVMODE the queue itself holds.
class ProviderCom : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps the queue and driver names of two test runs on the same machine
        // apart.
        queue_ = L"KV470 Tickets " + std::to_wstring(GetCurrentProcessId());
        driver_ = queue_ + L" Driver";
        // Nothing is asserted in this function: a failed installation or load stays in install_
        // and module_, and SetUp() reports it for each test.
        install_ = new layers::DriverInstall(queue_, driver_, DosPath(KV_DRIVERDATA_DIR), ModuleFolder() + kConfigModule,
                                             L"TAV470.INI", modeldata::test::PackageFiles());
        module_ = LoadLibraryW((ModuleFolder() + kConfigModule).c_str());
    }
    static void TearDownTestSuite() {
        delete install_;
        install_ = nullptr;
        // The driver goes last, since the spooler refuses to delete one that a queue still uses.
        DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(driver_.c_str()));
        // The module stays loaded: the spooler's own copy and this one share nothing.
    }
    void SetUp() override {
        ASSERT_TRUE(install_->Ok()) << Narrow(install_->Error());
        ASSERT_NE(module_, nullptr);
        // The test thread is a single-threaded apartment; the threads of
        // FourThreadsWithOwnProvidersGiveTheSerialResults choose the multithreaded one instead.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        getClassObject_ = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module_, "DllGetClassObject"));
        canUnload_ = reinterpret_cast<CanUnloadFn>(GetProcAddress(module_, "DllCanUnloadNow"));
        ASSERT_NE(getClassObject_, nullptr);
        ASSERT_NE(canUnload_, nullptr);
        HANDLE h = nullptr;
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(queue_.c_str()), &h, nullptr));
        printer_.reset(h);
    }
    // The ComPtr locals of a test body are released before this runs, so COM is left only after
    // them. A ComPtr kept as a fixture member would be released after CoUninitialize, so
    // interfaces stay out of the members.
    void TearDown() override { CoUninitialize(); }

    // Gives a null pointer when the factory or the provider cannot be made, so callers check it
    // before use. With bind it also attaches the provider to the suite's queue, which the
    // conversions in these tests count on; VersionsBindingAndNamespace passes false to do the
    // binding itself. The factory is released on return, leaving the provider as the only
    // reference.
    ComPtr<IPrintTicketProvider> Provider(bool bind = true) {
        ComPtr<IClassFactory> factory;
        EXPECT_EQ(getClassObject_(CLSID_KvPrintTicketProvider, IID_IClassFactory, factory.put_void()), S_OK);
        ComPtr<IPrintTicketProvider> p;
        if (!factory) return p;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPrintTicketProvider, p.put_void()), S_OK);
        if (p && bind) {
            SHIMOPTS shim;
            DWORD flags = 0;
            INT count = 0;
            BSTR* ns = nullptr;
            EXPECT_EQ(p->BindPrinter(printer_.get(), 1, &shim, &flags, &count, &ns), S_OK);
            // The caller owns both levels, each BSTR and the array that holds them. If binding
            // fails before writing its results, count is still 0 and ns null, so nothing is freed.
            for (INT i = 0; i < count; ++i) SysFreeString(ns[i]);
            CoTaskMemFree(ns);
        }
        return p;
    }
    // Ticket -> DEVMODE against the queue's own DEVMODE.
    HRESULT ToDevMode(IPrintTicketProvider* p, const std::wstring& ticket, std::vector<BYTE>& out) {
        std::vector<BYTE> in = QueueDevMode();
        auto doc = Document(ticket);
        ULONG size = 0;
        DEVMODEW* dm = nullptr;
        // Size and DEVMODE come back separately: the provider allocates the result, and the caller
        // frees it with CoTaskMemFree. If QueueDevMode() came back empty, the size passed is 0,
        // which the provider answers with E_INVALIDARG, so the S_OK check of the test shows it.
        HRESULT hr = p->ConvertPrintTicketToDevMode(doc.get(), static_cast<ULONG>(in.size()),
                                                    reinterpret_cast<DEVMODEW*>(in.data()), &size, &dm);
        // Cleared after the call, so a failed conversion leaves an empty vector and not the bytes
        // of an earlier one.
        out.clear();
        if (dm) {
            out = Bytes(dm, size);
            CoTaskMemFree(dm);
        }
        return hr;
    }
    // The first GetPrinterW call fails by design and only reports the size needed; the second
    // fills the buffer. An empty vector means that the queue could not be read or has no DEVMODE.
    std::vector<BYTE> QueueDevMode() {
        DWORD needed = 0;
        GetPrinterW(printer_.get(), 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        if (!needed || !GetPrinterW(printer_.get(), 2, buffer.data(), needed, &needed)) return {};
        auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
        if (!p2->pDevMode) return {};
        // pDevMode points into the local buffer, so the bytes are copied out before it goes. The
        // length is the public part plus the driver's private part, for a KV470 DEVMODE 220 + 796
        // = 1016.
        return Bytes(p2->pDevMode, p2->pDevMode->dmSize + p2->pDevMode->dmDriverExtra);
    }

    static std::wstring queue_, driver_;
    static layers::DriverInstall* install_;
    static HMODULE module_;
    GetClassObjectFn getClassObject_ = nullptr;
    CanUnloadFn canUnload_ = nullptr;
    platform::UniquePrinter printer_;
};
std::wstring ProviderCom::queue_, ProviderCom::driver_;
layers::DriverInstall* ProviderCom::install_ = nullptr;
HMODULE ProviderCom::module_ = nullptr;

// First the exports and the class and interface checks, then the module's lifetime:
// DllCanUnloadNow must say S_FALSE while a provider or a server lock exists, and S_OK once both
// are gone. A reference leaked in the first half would spoil every S_OK in the second.
TEST_F(ProviderCom, ExportsAndFactoryCases) {
    EXPECT_NE(GetProcAddress(module_, "DevQueryPrintEx"), nullptr);
    auto devQuery = reinterpret_cast<DevQueryFn>(GetProcAddress(module_, "DevQueryPrintEx"));
    ASSERT_NE(devQuery, nullptr);
    EXPECT_TRUE(devQuery(nullptr));

    struct Case {
        const char* what;
        const GUID* clsid;
        const GUID* iid;
        HRESULT expected;
    } cases[] = {
        {"class factory", &CLSID_KvPrintTicketProvider, &IID_IClassFactory, S_OK},
        {"unknown", &CLSID_KvPrintTicketProvider, &IID_IUnknown, S_OK},
        {"another class", &IID_IClassFactory, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
        {"another interface", &CLSID_KvPrintTicketProvider, &IID_IPrintTicketProvider, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        // Starts as a non-null dummy, so a null afterwards proves that the failing call wrote it.
        // COM requires the out pointer to be cleared on failure.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(getClassObject_(*c.clsid, *c.iid, &out), c.expected) << c.what;
        if (c.expected == S_OK) {
            ASSERT_NE(out, nullptr) << c.what;
            static_cast<IUnknown*>(out)->Release();
        } else {
            EXPECT_EQ(out, nullptr) << c.what;
        }
    }
    EXPECT_EQ(canUnload_(), S_OK) << "no object left behind";

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(getClassObject_(CLSID_KvPrintTicketProvider, IID_IClassFactory, factory.put_void()), S_OK);
    ComPtr<IUnknown> p;
    // The request names IID_IUnknown, the only interface COM allows with an outer object, so the
    // refusal can only be about aggregation and not about the interface.
    EXPECT_EQ(factory->CreateInstance(factory.get(), IID_IUnknown, p.put_void()), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, p.put_void()), E_NOINTERFACE);
    EXPECT_FALSE(p);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintTicketProvider, p.put_void()), S_OK);
    // The factory has to go first; otherwise S_FALSE on the next line might come from it and not
    // from the provider.
    factory.reset();
    EXPECT_EQ(canUnload_(), S_FALSE) << "a live provider keeps the module";
    p.reset();
    EXPECT_EQ(canUnload_(), S_OK);
    ASSERT_EQ(getClassObject_(CLSID_KvPrintTicketProvider, IID_IClassFactory, factory.put_void()), S_OK);
    // The lock has to outlive the factory it was set through. It is taken off below through a
    // second factory, which shows that the count belongs to the module and not to one object.
    factory->LockServer(TRUE);
    factory.reset();
    EXPECT_EQ(canUnload_(), S_FALSE);
    ASSERT_EQ(getClassObject_(CLSID_KvPrintTicketProvider, IID_IClassFactory, factory.put_void()), S_OK);
    factory->LockServer(FALSE);
    factory.reset();
    EXPECT_EQ(canUnload_(), S_OK);
}

// Each row spoils one argument and leaves the others usable, so an E_INVALIDARG points to that
// argument alone.
TEST_F(ProviderCom, ArgumentFaultsOfTheOperations) {
    auto p = Provider();
    ASSERT_TRUE(p);
    auto ticket = Document(TicketText(L""));
    std::vector<BYTE> dm = QueueDevMode();
    // 220 is the size of the public DEVMODEW. The rows with 200 and 100 bytes rely on the real
    // DEVMODE being larger, so that only the stated count is too short.
    ASSERT_GE(dm.size(), 220u);
    auto* pdm = reinterpret_cast<DEVMODEW*>(dm.data());
    ULONG size = 0;
    DEVMODEW* out = nullptr;
    INT* versions = nullptr;
    INT count = 0;
    SHIMOPTS shim;
    DWORD flags;
    BSTR* ns = nullptr;
    ComPtr<IXMLDOMDocument2> caps;
    // The calls run while the table is being filled, from top to bottom, and the loop below only
    // compares stored results. The rows share the same out variables, so the checks after the loop
    // speak for all the rows together.
    struct Case {
        const char* what;
        HRESULT got;
        HRESULT expected;
    } cases[] = {
        {"versions without array", p->GetSupportedVersions(printer_.get(), nullptr, &count), E_INVALIDARG},
        {"versions without count", p->GetSupportedVersions(printer_.get(), &versions, nullptr), E_INVALIDARG},
        {"bind without options", p->BindPrinter(printer_.get(), 1, nullptr, &flags, &count, &ns), E_INVALIDARG},
        {"namespace without out", p->QueryDeviceNamespace(nullptr), E_INVALIDARG},
        {"to DEVMODE without ticket", p->ConvertPrintTicketToDevMode(nullptr, static_cast<ULONG>(dm.size()), pdm, &size, &out), E_INVALIDARG},
        {"to DEVMODE size 0", p->ConvertPrintTicketToDevMode(ticket.get(), 0, pdm, &size, &out), E_INVALIDARG},
        {"to DEVMODE without DEVMODE", p->ConvertPrintTicketToDevMode(ticket.get(), 100, nullptr, &size, &out), E_INVALIDARG},
        {"to DEVMODE without out", p->ConvertPrintTicketToDevMode(ticket.get(), static_cast<ULONG>(dm.size()), pdm, nullptr, &out), E_INVALIDARG},
        {"to DEVMODE short size", p->ConvertPrintTicketToDevMode(ticket.get(), 200, pdm, &size, &out), E_INVALIDARG},
        {"to ticket size 0", p->ConvertDevModeToPrintTicket(0, pdm, ticket.get()), E_INVALIDARG},
        {"to ticket without DEVMODE", p->ConvertDevModeToPrintTicket(100, nullptr, ticket.get()), E_INVALIDARG},
        {"to ticket without ticket", p->ConvertDevModeToPrintTicket(static_cast<ULONG>(dm.size()), pdm, nullptr), E_INVALIDARG},
        {"to ticket short size", p->ConvertDevModeToPrintTicket(100, pdm, ticket.get()), E_INVALIDARG},
        {"capabilities without out", p->GetPrintCapabilities(nullptr, nullptr), E_INVALIDARG},
        {"validate without ticket", p->ValidatePrintTicket(nullptr), E_INVALIDARG},
        {"bind version 2", p->BindPrinter(printer_.get(), 2, &shim, &flags, &count, &ns), static_cast<HRESULT>(0x80040001)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_EQ(Xml(ticket.get()).find(L"Feature"), std::wstring::npos) << "a refused call leaves the ticket untouched";
    // No refused conversion may hand out a DEVMODE, which nobody here would free.
    EXPECT_EQ(out, nullptr);
}

TEST_F(ProviderCom, VersionsBindingAndNamespace) {
    // Left unbound, so the version query is shown to work before BindPrinter, the order in which a
    // client has to choose the version it binds with.
    auto p = Provider(false);
    ASSERT_TRUE(p);
    INT* versions = nullptr;
    INT count = 0;
    ASSERT_EQ(p->GetSupportedVersions(printer_.get(), &versions, &count), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(versions[0], 1);
    CoTaskMemFree(versions);
    SHIMOPTS shim;
    DWORD flags = 7;
    BSTR* ns = nullptr;
    ASSERT_EQ(p->BindPrinter(printer_.get(), 1, &shim, &flags, &count, &ns), S_OK);
    // The order of the two namespaces is part of the check: the private one comes first, and
    // QueryDeviceNamespace below must name the same one.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::wstring(ns[0]), Wide(kNsPrivate));
    EXPECT_EQ(std::wstring(ns[1]), Wide(kNsBpe));
    EXPECT_EQ(shim, PTSHIM_DEFAULT);
    for (INT i = 0; i < count; ++i) SysFreeString(ns[i]);
    CoTaskMemFree(ns);
    BSTR device = nullptr;
    ASSERT_EQ(p->QueryDeviceNamespace(&device), S_OK);
    EXPECT_EQ(std::wstring(device), Wide(kNsPrivate));
    SysFreeString(device);
}

// The chain is ticket, DEVMODE, ticket, DEVMODE, and the two DEVMODEs must agree in every byte
// except the flag that WithoutTicketFlag() clears. Private settings are covered as well as public
// ones.
TEST_F(ProviderCom, RoundTripsThroughTicketsAndDevModes) {
    auto p = Provider();
    ASSERT_TRUE(p);
    std::vector<BYTE> mine;
    ASSERT_EQ(ToDevMode(p.get(), TicketText(Feature(L"PageOrientation", L"Landscape") + Copies(6)), mine), S_OK);
    ASSERT_EQ(mine.size(), 1016u);
    // 2 is DMORIENT_LANDSCAPE, and the 6 below is the number of copies asked for.
    EXPECT_EQ(Short(mine, 76), 2);
    EXPECT_EQ(Short(mine, 86), 6);
    // The ticket to be written into already holds a feature. ConvertDevModeToPrintTicket adds to
    // the document it is given, so PageScaling must still be there afterwards.
    auto ticket = Document(TicketText(L"<psf:Feature name=\"psk:PageScaling\"><psf:Option name=\"psk:None\"/></psf:Feature>"));
    ASSERT_EQ(p->ConvertDevModeToPrintTicket(static_cast<ULONG>(mine.size()), reinterpret_cast<DEVMODEW*>(mine.data()), ticket.get()), S_OK);
    std::wstring text = Xml(ticket.get());
    EXPECT_NE(text.find(L"<psf:Option name=\"psk:Landscape\""), std::wstring::npos) << Narrow(text);
    EXPECT_NE(text.find(L"PageDevmodeSnapshot"), std::wstring::npos) << Narrow(text);
    EXPECT_NE(text.find(L"psk:PageScaling"), std::wstring::npos) << "unknown keywords survive: " << Narrow(text);
    std::vector<BYTE> back;
    ASSERT_EQ(ToDevMode(p.get(), text, back), S_OK);
    EXPECT_EQ(WithoutTicketFlag(back), WithoutTicketFlag(mine));
}

// The application's destination profile through the installed provider: the DEVMODE a ticket
// naming it makes carries the application's flag, and the ticket written from that DEVMODE names
// psk:Application again (not DriverConfiguration) with the file URI of the profile the settings
// hold in the system's colour directory, which converts to the same DEVMODE. A profile that is not
// installed there is not one the settings can use: they keep their own output profile, and that
// is the location written back.
TEST_F(ProviderCom, ApplicationProfileRoundTrip) {
    auto p = Provider();
    ASSERT_TRUE(p);
    const std::wstring profile =
        L"<psf:Feature name=\"psk:PageDestinationColorProfile\"><psf:Option name=\"psk:Application\">"
        L"<psf:ScoredProperty name=\"psk:DestinationColorProfileURI\"><psf:ParameterRef name=\"psk:PageDestinationColorProfileURI\"/>"
        L"</psf:ScoredProperty></psf:Option></psf:Feature>"
        L"<psf:ParameterInit name=\"psk:PageDestinationColorProfileURI\"><psf:Value xsi:type=\"xsd:string\">"
        L"file:///D:/Profiles/Gallery%20Matte.icc</psf:Value></psf:ParameterInit>";
    // Validation may change its document, so this one is used for nothing else and the conversion
    // below parses the text again.
    auto asked = Document(TicketText(profile));
    EXPECT_EQ(p->ValidatePrintTicket(asked.get()), S_PT_NO_CONFLICT);
    std::vector<BYTE> dm;
    ASSERT_EQ(ToDevMode(p.get(), TicketText(profile), dm), S_OK);
    ASSERT_EQ(dm.size(), 1016u);
    DWORD icm = 0;
    // Offset 748 lies behind the 220 public bytes, so this is a field of the driver's private
    // part. It is copied out with memcpy because the byte buffer promises no DWORD alignment.
    std::memcpy(&icm, dm.data() + 748, 4);
    EXPECT_NE(icm & 0x200, 0u) << "the application's profile";
    auto back = Document(TicketText(L""));
    // Written into an empty ticket, so whatever is found below comes from the DEVMODE and not from
    // the request.
    ASSERT_EQ(p->ConvertDevModeToPrintTicket(static_cast<ULONG>(dm.size()), reinterpret_cast<DEVMODEW*>(dm.data()), back.get()), S_OK);
    const std::wstring text = Xml(back.get());
    // MSXML writes the document indented: read it back with our own reader.
    XmlDocument written;
    ASSERT_EQ(written.Load(std::u16string(text.begin(), text.end())), XmlParseError::None);
    const test::QualifiedName chosen = test::OptionOf(written, {Narrow(Wide(kNsKeywords)), "PageDestinationColorProfile"});
    EXPECT_EQ(chosen.local, "Application") << Narrow(text);
    const std::string compact = Narrow(text);
    const std::string at = "<psf:ParameterRef name=\"psk:PageDestinationColorProfileURI\"/>";
    EXPECT_NE(compact.find(at), std::string::npos) << compact;
    const std::string location = "<psf:Value xsi:type=\"xsd:string\">file:///C:/windows/system32/spool/drivers/color/";
    const auto init = compact.find("<psf:ParameterInit name=\"psk:PageDestinationColorProfileURI\">");
    ASSERT_NE(init, std::string::npos) << compact;
    // The search starts at the parameter's own element, so an equal value earlier in the document
    // is not taken for this one.
    EXPECT_NE(compact.find(location, init), std::string::npos) << compact.substr(init, 300);
    // The directory directly followed by the closing tag would be a location without a file name.
    // The name itself is not checked, since it depends on the profile the settings hold.
    EXPECT_EQ(compact.find(location + "</psf:Value>", init), std::string::npos) << "a file name: " << compact.substr(init, 300);
    std::vector<BYTE> again;
    ASSERT_EQ(ToDevMode(p.get(), text, again), S_OK);
    EXPECT_EQ(WithoutTicketFlag(again), WithoutTicketFlag(dm));
}

TEST_F(ProviderCom, CapabilitiesOfTheQueue) {
    auto p = Provider();
    ASSERT_TRUE(p);
    ComPtr<IXMLDOMDocument2> caps;
    // Without a ticket the capabilities are those of the bound queue; the end of the test asks
    // again with one.
    ASSERT_EQ(p->GetPrintCapabilities(nullptr, caps.put()), S_OK);
    ASSERT_TRUE(caps);
    std::wstring text = Xml(caps.get());
    EXPECT_NE(text.find(L"<psf:PrintCapabilities xmlns:psf=\"" + Wide(kNsFramework) + L"\" xmlns:xsi="), std::wstring::npos) << Narrow(text);
    EXPECT_NE(text.find(L"version=\"1\""), std::wstring::npos);
    for (const wchar_t* part : {L"psk:PageOrientation", L"psk:DocumentCollate", L"psk:PageICMRenderingIntent",
                                L"qyns200:PageFixRedEye", L"psk:JobCopiesAllDocuments", L"qyns200:PageDevmodeSnapshot"})
        EXPECT_NE(text.find(part), std::wstring::npos) << Narrow(part) << " in " << Narrow(text);
    // The declarations of the root, in order, then the version.
    std::wstring head = L"<psf:PrintCapabilities";
    // The expected root is built from kPtDefaultNamespaces, so a changed order or an added
    // namespace in that table changes the expectation too. The match is literal: one space between
    // attributes and no line break.
    for (const auto& ns : kPtDefaultNamespaces) head += L" xmlns:" + Wide(ns.prefix) + L"=\"" + Wide(ns.uri) + L"\"";
    head += L" version=\"1\">";
    EXPECT_NE(text.find(head), std::wstring::npos) << Narrow(text);
    // With a ticket.
    auto ticket = Document(TicketText(Feature(L"PageOrientation", L"Landscape")));
    ComPtr<IXMLDOMDocument2> caps2;
    EXPECT_EQ(p->GetPrintCapabilities(ticket.get(), caps2.put()), S_OK);
}

// The capability table of the installed default KV470 queue: every option of every feature its
// capabilities offer, asked alone, comes back from the DEVMODE it made, except the conflicts the
// queue's settings resolve (KV470Capabilities.h); bins, borderless, N-up and papers are the KV470's.
TEST_F(ProviderCom, EveryOfferedOptionAskedAloneComesBack) {
    auto p = Provider();
    ASSERT_TRUE(p);
    ComPtr<IXMLDOMDocument2> capsDoc;
    ASSERT_EQ(p->GetPrintCapabilities(nullptr, capsDoc.put()), S_OK);
    const std::wstring capsText = Xml(capsDoc.get());
    XmlDocument caps;
    ASSERT_EQ(caps.Load(std::u16string(capsText.begin(), capsText.end())), XmlParseError::None);
    const std::vector<test::OfferedOption> offered = test::OfferedOptions(caps);
    // Checks the offered list itself first. The loop below covers only what was offered, so an
    // option missing from the capabilities would otherwise go unnoticed.
    test::ExpectKV470Choices(offered);
    const std::string extra = test::ExtraDeclarations(caps);
    for (const test::OfferedOption& o : offered) {
        SCOPED_TRACE(o.feature.local + " / " + o.option.local);
        const std::u16string ticket16 = test::Ticket(o.ticketBody, extra);
        const std::wstring ticket(ticket16.begin(), ticket16.end());
        std::vector<BYTE> dm;
        ASSERT_EQ(ToDevMode(p.get(), ticket, dm), S_OK) << o.ticketBody;
        // An empty ticket again: an option found in it can only have come through the DEVMODE.
        auto back = Document(TicketText(L""));
        ASSERT_EQ(p->ConvertDevModeToPrintTicket(static_cast<ULONG>(dm.size()), reinterpret_cast<DEVMODEW*>(dm.data()), back.get()), S_OK);
        const std::wstring backText = Xml(back.get());
        XmlDocument written;
        ASSERT_EQ(written.Load(std::u16string(backText.begin(), backText.end())), XmlParseError::None);
        const test::QualifiedName got = test::OptionOf(written, o.feature);
        // Validation gets a document of its own, because resolving a conflict rewrites the ticket.
        auto asked = Document(ticket);
        const HRESULT validation = p->ValidatePrintTicket(asked.get());
        // A listed conflict is held to three things: the option must not survive, validation must
        // report a resolution, and the replacement must be the listed one. A conflict that no
        // longer occurs therefore fails as well, which keeps the list up to date.
        if (const test::KV470Conflict* c = test::FindKV470Conflict(o.feature.local, o.option.local)) {
            EXPECT_FALSE(got == o.option) << "listed as resolved (" << c->why << ") but it stands";
            EXPECT_EQ(validation, S_PT_CONFLICT_RESOLVED) << c->why;
            EXPECT_EQ(got.local, c->becomes) << c->why;
        } else {
            EXPECT_EQ(got, o.option) << "came back as " << got.Text() << "\n" << o.ticketBody;
            EXPECT_EQ(validation, S_PT_NO_CONFLICT) << o.ticketBody;
        }
    }
}

TEST_F(ProviderCom, ValidationResolvesConflicts) {
    auto p = Provider();
    ASSERT_TRUE(p);
    // The last column is markup that must be in the ticket after validation, so a resolution has
    // to be written into the document and not merely reported: 40000 copies become 9999, and
    // ReverseLandscape becomes Portrait. The first row shows that a valid ticket keeps its 2
    // copies.
    struct Case {
        const char* what;
        std::wstring body;
        HRESULT expected;
        const wchar_t* after;
    } cases[] = {
        {"offered", Feature(L"PageOrientation", L"Landscape") + Copies(2), S_PT_NO_CONFLICT, L">2</psf:Value>"},
        {"40000 copies", Copies(40000), S_PT_CONFLICT_RESOLVED, L">9999</psf:Value>"},
        {"never offered", Feature(L"PageOrientation", L"ReverseLandscape"), S_PT_CONFLICT_RESOLVED, L"psk:Portrait"},
    };
    for (const Case& c : cases) {
        auto ticket = Document(TicketText(c.body));
        EXPECT_EQ(p->ValidatePrintTicket(ticket.get()), c.expected) << c.what;
        std::wstring text = Xml(ticket.get());
        EXPECT_NE(text.find(c.after), std::wstring::npos) << c.what << ": " << Narrow(text);
    }
}

TEST_F(ProviderCom, OutsideInputTheProviderRefuses) {
    auto p = Provider();
    ASSERT_TRUE(p);
    std::vector<BYTE> out;
    // A document type declaration (MSXML under Wine loads it whatever ProhibitDTD says).
    std::wstring withDtd = L"<?xml version=\"1.0\"?><!DOCTYPE psf:PrintTicket [<!ENTITY e \"x\">]>" +
                           TicketText(L"").substr(std::wstring(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>").size());
    // Document() expects the load to succeed, so the refusal below comes from the provider and not
    // from the parser.
    auto dtd = Document(withDtd);
    std::vector<BYTE> in = QueueDevMode();
    ULONG size = 0;
    DEVMODEW* dm = nullptr;
    EXPECT_EQ(p->ConvertPrintTicketToDevMode(dtd.get(), static_cast<ULONG>(in.size()), reinterpret_cast<DEVMODEW*>(in.data()), &size, &dm),
              E_PRINTTICKET_FORMAT);
    EXPECT_EQ(p->ValidatePrintTicket(dtd.get()), E_PRINTTICKET_FORMAT);
    // Well formed and in the right namespace; only the local name of the root is wrong.
    auto wrongRoot = Document(L"<psf:PrintCapabilities xmlns:psf=\"" + Wide(kNsFramework) + L"\"/>");
    EXPECT_EQ(p->ValidatePrintTicket(wrongRoot.get()), E_PRINTTICKET_FORMAT);

    // A DEVMODE that ends at a page nothing may read, with sizes that claim more.
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    // Two adjacent pages, the second made unreadable. Data placed to end exactly at the border
    // turns a read of even one byte too many into an access violation, where an ordinary heap
    // buffer might hide it.
    BYTE* pages = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * si.dwPageSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + si.dwPageSize, si.dwPageSize, PAGE_NOACCESS, &old));
    std::vector<BYTE> mine;
    ASSERT_EQ(ToDevMode(p.get(), TicketText(Feature(L"PageOrientation", L"Landscape")), mine), S_OK);
    ASSERT_EQ(mine.size(), 1016u);
    BYTE* at = pages + si.dwPageSize - 300;
    std::memcpy(at, mine.data(), 300);  // dmSize 220 + dmDriverExtra 796 claimed, 300 there
    auto ticket = Document(TicketText(Feature(L"PageOrientation", L"Landscape")));
    // The byte count is honest here and the DEVMODE is not: 300 bytes are passed, but its own
    // fields claim 220 + 796 = 1016. The provider has to compare the two before it touches the
    // private part.
    EXPECT_EQ(p->ConvertPrintTicketToDevMode(ticket.get(), 300, reinterpret_cast<DEVMODEW*>(at), &size, &dm), E_INVALIDARG);
    EXPECT_EQ(p->ConvertDevModeToPrintTicket(300, reinterpret_cast<DEVMODEW*>(at), ticket.get()), E_INVALIDARG);
    // With 60 bytes before the border, dmSize at offset 68 already lies in the unreadable page, so
    // the count must be checked before any size field is read.
    EXPECT_EQ(p->ConvertPrintTicketToDevMode(ticket.get(), 60, reinterpret_cast<DEVMODEW*>(pages + si.dwPageSize - 60), &size, &dm),
              E_INVALIDARG) << "shorter than its header";
    // A public DEVMODE (no private part) with a byte count that claims more than is there: only
    // what the DEVMODE claims itself is read.
    WORD noExtra = 0;
    // Offset 70 is dmDriverExtra. With 0 there the DEVMODE claims 220 bytes, which fit into the
    // 300 present, while the calls below pass 1016, 716 more than can be read.
    std::memcpy(at + 70, &noExtra, 2);
    ASSERT_EQ(p->ConvertPrintTicketToDevMode(ticket.get(), 1016, reinterpret_cast<DEVMODEW*>(at), &size, &dm), S_OK);
    ASSERT_NE(dm, nullptr);
    // The orientation comes from the ticket, and a conversion from a purely public DEVMODE still
    // succeeds.
    EXPECT_EQ(dm->dmOrientation, 2);
    CoTaskMemFree(dm);
    EXPECT_EQ(p->ConvertDevModeToPrintTicket(1016, reinterpret_cast<DEVMODEW*>(at), ticket.get()), S_OK);
    // MEM_RELEASE frees the whole reservation and requires a size of 0.
    VirtualFree(pages, 0, MEM_RELEASE);
}

// The providers are separate, but the module, the printer handle and the queue are shared, so
// state kept between calls inside the module would show up as a result that differs from the
// serial one. Here the DEVMODEs are compared in full, ticket flag included.
TEST_F(ProviderCom, FourThreadsWithOwnProvidersGiveTheSerialResults) {
    const std::wstring tickets[4] = {
        TicketText(Feature(L"PageOrientation", L"Landscape") + Copies(3)),
        TicketText(Feature(L"DocumentCollate", L"Uncollated") + Copies(9)),
        TicketText(Copies(40000)),
        TicketText(Feature(L"PageOrientation", L"Portrait")),
    };
    std::vector<BYTE> serial[4], parallel[4];
    {
        auto p = Provider();
        for (int i = 0; i < 4; ++i) ASSERT_EQ(ToDevMode(p.get(), tickets[i], serial[i]), S_OK);
    }
    // Preset to a failure, so a thread that gets no provider is reported instead of passing
    // unnoticed.
    HRESULT results[4] = {E_FAIL, E_FAIL, E_FAIL, E_FAIL};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            // COM is entered per thread. The inner block releases the provider before
            // CoUninitialize.
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            {
                auto p = Provider();
                // Five rounds make it likelier that the threads overlap. Each result replaces the
                // one before, so the last round is the one compared.
                for (int k = 0; k < 5 && p; ++k) results[i] = ToDevMode(p.get(), tickets[i], parallel[i]);
            }
            CoUninitialize();
        });
    // Each thread writes only its own slot, and the slots are read only after all the joins, so no
    // lock is needed.
    for (auto& t : threads) t.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(results[i], S_OK) << i;
        EXPECT_EQ(parallel[i], serial[i]) << i;
    }
}

// Every element of a tree, in document order.
void Elements(XmlNode* n, std::vector<XmlNode*>& out) {
    for (std::size_t i = 0; i < n->ChildCount(); ++i) {
        XmlNode* c = n->Child(i);
        if (!c->IsElement()) continue;
        // An element is added before its descendants, and the starting node is not added itself.
        // Called on the document node, this puts the root element at index 0, which Mutate()
        // relies on.
        out.push_back(c);
        Elements(c, out);
    }
}

// One seeded structural change of a ticket: an element removed, moved, renamed, or a name or
// namespace declaration changed.
void Mutate(XmlDocument& doc, std::mt19937& rng) {
    std::vector<XmlNode*> all;
    Elements(doc.Node(), all);
    // With the root alone there is nothing to pick, and the remainder below would divide by zero.
    if (all.size() < 2) return;
    // With 5 elements the remainder is 0 to 3, so the index runs from 1 to 4.
    XmlNode* e = all[1 + rng() % (all.size() - 1)];  // never the root
    switch (rng() % 6) {
    case 0: e->Parent()->RemoveChild(e); break;
    case 1: {
        // The target may be any element, the root included.
        XmlNode* to = all[rng() % all.size()];
        to->AppendChild(e);  // refused when `to` lies inside `e`
        break;
    }
    case 2: e->SetName(rng() % 2 ? u"psf:Option" : u"psk:Feature"); break;
    case 3: e->SetAttribute(u"name", rng() % 2 ? u"psk:PageOrientation" : u"zz:Unbound"); break;
    // Binds psk to another namespace for this element and what lies inside it, so names that still
    // look like keywords no longer are.
    case 4: e->SetAttribute(u"xmlns:psk", u"urn:rebound"); break;
    default: e->SetAttribute(u"name", u"psk:Landscape"); break;
    }
}

// The answers a damaged ticket may get. The exact one depends on the mutation, so the test only
// rules out codes outside this set, for example E_UNEXPECTED or E_POINTER.
bool Expected(HRESULT hr) {
    return hr == S_OK || hr == S_PT_NO_CONFLICT || hr == S_PT_CONFLICT_RESOLVED || hr == static_cast<HRESULT>(E_PRINTTICKET_FORMAT) ||
           hr == E_FAIL || hr == E_INVALIDARG;
}

TEST_F(ProviderCom, SeededStructuralMutationsOfRealTickets) {
    auto p = Provider();
    ASSERT_TRUE(p);
    std::vector<BYTE> mine;
    ASSERT_EQ(ToDevMode(p.get(), TicketText(Feature(L"PageOrientation", L"Landscape") + Copies(4)), mine), S_OK);
    auto written = Document(TicketText(Feature(L"PageScaling", L"None")));
    ASSERT_EQ(p->ConvertDevModeToPrintTicket(static_cast<ULONG>(mine.size()), reinterpret_cast<DEVMODEW*>(mine.data()), written.get()), S_OK);
    // Two different starting points: a ticket the provider wrote itself, with its snapshot, and a
    // handmade one with too many copies and a feature nested in an unknown one.
    const std::wstring seeds[] = {Xml(written.get()),
                                  TicketText(Feature(L"DocumentCollate", L"Collated") + Copies(40000) +
                                             L"<psf:Feature name=\"psk:Outer\"><psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Portrait\"/></psf:Feature></psf:Feature>")};
    // A fixed seed makes every run use the same mutations, so a failure can be repeated. Another
    // call to rng anywhere in the loop shifts all the later rounds.
    std::mt19937 rng(470);
    std::vector<BYTE> queue = QueueDevMode();
    int converted = 0;
    for (int round = 0; round < 60; ++round) {
        // The seeds take turns, 30 rounds each, and every round starts from the unchanged text.
        const std::wstring& seed = seeds[round % 2];
        XmlDocument doc;
        ASSERT_EQ(doc.Load(std::u16string(seed.begin(), seed.end())), XmlParseError::None);
        // One to three mutations, each applied to the tree the previous one left.
        for (int k = 0, n = 1 + static_cast<int>(rng() % 3); k < n; ++k) Mutate(doc, rng);
        std::u16string text = doc.Serialize();
        std::wstring wtext(text.begin(), text.end());
        ComPtr<IXMLDOMDocument2> ticket;
        // Document() is not used here because it counts a failed load as a test failure, and a
        // mutation may well produce text that MSXML rejects.
        ASSERT_EQ(CoCreateInstance(CLSID_KvDOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_KvIXMLDOMDocument2, ticket.put_void()), S_OK);
        ticket->put_async(VARIANT_FALSE);
        BSTR b = SysAllocString(wtext.c_str());
        VARIANT_BOOL ok = VARIANT_FALSE;
        ticket->loadXML(b, &ok);
        SysFreeString(b);
        if (ok != VARIANT_TRUE) continue;  // MSXML refused the mutation itself
        ULONG size = 0;
        DEVMODEW* dm = nullptr;
        HRESULT hr = p->ConvertPrintTicketToDevMode(ticket.get(), static_cast<ULONG>(queue.size()),
                                                    reinterpret_cast<DEVMODEW*>(queue.data()), &size, &dm);
        EXPECT_TRUE(Expected(hr)) << std::hex << hr << " " << Narrow(wtext);
        if (hr == S_OK) {
            ASSERT_NE(dm, nullptr);
            // However the ticket was damaged, an accepted one gives a full KV470 DEVMODE of 1016
            // bytes.
            EXPECT_EQ(size, 1016u);
            ++converted;
            // The DEVMODE goes back into the ticket, and the ticket reads again.
            HRESULT back = p->ConvertDevModeToPrintTicket(size, dm, ticket.get());
            EXPECT_TRUE(Expected(back)) << std::hex << back;
            std::wstring again = Xml(ticket.get());
            XmlDocument reread;
            EXPECT_EQ(reread.Load(std::u16string(again.begin(), again.end())), XmlParseError::None) << Narrow(again);
            // Stricter than the check on the first conversion: once the provider has written into
            // the ticket, reading it must succeed outright.
            EXPECT_EQ(ToDevMode(p.get(), again, mine), S_OK) << Narrow(again);
        }
        // Freed only here, because the DEVMODE is still needed for writing back into the ticket. A
        // failed conversion may leave it null.
        if (dm) CoTaskMemFree(dm);
        // Validation runs after a refused conversion too. After a successful one it sees the
        // ticket as the provider has rewritten it.
        HRESULT v = p->ValidatePrintTicket(ticket.get());
        EXPECT_TRUE(Expected(v)) << std::hex << v << " " << Narrow(wtext);
    }
    // Without this floor the loop would also pass if every ticket were refused, and the checks
    // inside the S_OK branch would never run.
    EXPECT_GT(converted, 10) << "most mutations still make tickets";
}

}  // namespace
}  // namespace kv::ticket
