#include "station/machinecontrol/MCResource.h"

#include "common/ZULLog.h"
#include "station/machinecontrol/MCErrors.h"

namespace {
HMODULE g_resourceModule = nullptr;
}

void MCSetResourceModule(HMODULE module) { g_resourceModule = module; }

HMODULE MCGetResourceModule()
{
    if (g_resourceModule != nullptr) {
        return g_resourceModule;
    }
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&MCGetResourceModule), &self);
    return self;
}

int MCLoadCommandDefinitionXML(std::string& text)
{
    text.clear();
    HMODULE module = MCGetResourceModule();
    if (module == nullptr) {
        ZUL_LOG(1, "no resource module");
        return MCERROR_NOT_INITIALIZED;
    }
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(6000), L"XML");
    if (resource == nullptr) {
        ZUL_LOG(1, "command table resource missing");
        return MCERROR_NO_RESOURCE;
    }
    const DWORD size = SizeofResource(module, resource);
    HGLOBAL loaded = size == 0 ? nullptr : LoadResource(module, resource);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return MCERROR_NO_RESOURCE;
    }
    text.assign(static_cast<const char*>(data), size);
    // Resource data is padded; the document ends at its first zero byte, if any.
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        text.resize(zero);
    }
    return text.empty() ? MCERROR_NO_RESOURCE : MCERROR_NO_ERROR;
}
