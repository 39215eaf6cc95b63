/*
 * Looks up a paper in the print-mode XML file and returns the system ids of its qualities. The
 * firmware media id is first converted to the system id that the file uses, then the children of
 * the "printmode" element are walked until one carries that id. Its numbered quality attributes
 * are counted and, on request, copied out. Failed checks leave through the throwing macros and
 * become the return code at the end.
 */
#include "station/stationutil/ZULPrintModeInfo.h"

#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "common/ZULPrintMode.h"
#include "common/ZULXMLAccess.h"

#include <cwchar>
#include <cwctype>
#include <string>

namespace {

const char kFunction[] = "ZULGetPrintModeInfo";
constexpr int kArchitecture = sizeof(void*) == 8 ? ZULArch_x64 : ZULArch_x86;

// A decimal attribute value; false for an empty or non-numeric one.
bool ParseDecimal(const std::wstring& text, long& value) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    // Digits at the start are enough: "12abc" gives 12, while "abc" leaves end at the start of the
    // text and is refused.
    value = std::wcstol(text.c_str(), &end, 10);
    return end != text.c_str();
}

}  // namespace

int ZULGetPrintModeInfo(int32_t mediaIdFw, uint32_t* count, int32_t* qualityIds) {
    int result = ZULERROR_NO_ERROR;
    try {
        ZUL_CHECK_THROW(count != nullptr, ZULERROR_PARAMETER);
        int sysMediaId = 0;
        int code = ZULUtilConvertID(ZULConvertTypeMedia, ZULIdUnitFW, mediaIdFw, ZULIdUnitSystem, &sysMediaId);
        ZUL_CHECK_THROW_VALUE(code == ZULERROR_NO_ERROR, code, code);
        wchar_t path[1024] = {};
        code = ZULUtilGetModulePath(ZULModuleID_PrintModeFile, kArchitecture, ZULModuleKind_Module, 1, path);
        ZUL_CHECK_THROW_VALUE(code == ZULERROR_NO_ERROR, code, code);

        CXMLAccess xml;
        ZUL_CHECK_THROW(xml.SetDocumentURL(path), ZULERROR_SYSTEM);
        ZULComPtr<IXMLDOMNode> definition = ZULFirstElementByTag(xml, L"definition");
        ZUL_CHECK_THROW(definition.get() != nullptr, ZULERROR_SYSTEM);
        ZULComPtr<IXMLDOMElement> printmode(xml.FindChildElement(definition.get(), L"printmode"));
        ZUL_CHECK_THROW(printmode.get() != nullptr, ZULERROR_SYSTEM);

        ZULComPtr<IXMLDOMNode> child;
        printmode->get_firstChild(child.put());
        while (child.get()) {
            BSTR name = nullptr;
            child->get_nodeName(&name);
            // The walk also meets other node types, such as comments, which this name test passes
            // over. The name is compared before its string is freed.
            bool isDef = name && wcscmp(name, L"printmode_def") == 0;
            ::SysFreeString(name);
            if (isDef) {
                long mediaSysId = 0;
                // A definition lacking this attribute ends the whole search with an error, even if
                // a later one would match.
                ZUL_CHECK_THROW(ParseDecimal(xml.GetNodeAttribute(child.get(), L"media_sys_id"), mediaSysId),
                                ZULERROR_EMPTY_VALUE);
                if (mediaSysId == sysMediaId) {
                    ZULLogMessageW(3, __FILE__, __LINE__, kFunction, L"Match nSysMediaID=%d", sysMediaId);
                    uint32_t n = 0;
                    // Attributes are probed as quality_sys_id_01, quality_sys_id_02 and so on
                    // until one is empty. With 01, 02 and 04 present, n ends at 2 and 04 is not
                    // reached.
                    for (;; ++n) {
                        wchar_t attribute[32] = {};
                        _snwprintf(attribute, 31, L"%s_%02d", L"quality_sys_id", static_cast<int>(n + 1));
                        std::wstring value = xml.GetNodeAttribute(child.get(), attribute);
                        if (value.empty()) break;
                        // A null array makes this a counting pass; otherwise the caller must
                        // provide room for as many elements as that pass reported.
                        if (qualityIds) {
                            qualityIds[n] = static_cast<int32_t>(std::wcstol(value.c_str(), nullptr, 10));
                            ZULLogMessageW(3, __FILE__, __LINE__, kFunction, L"Set wstrQualityId=%s", value.c_str());
                        }
                    }
                    *count = n;
                    ZULLogMessageW(3, __FILE__, __LINE__, kFunction, L"out_unQualityNum=%d", static_cast<int>(n));
                    // Leaves the node walk, so the first definition of the paper wins.
                    break;
                }
            }
            // The sibling is fetched while child still holds its node; the move then replaces that
            // reference.
            ZULComPtr<IXMLDOMNode> next;
            child->get_nextSibling(next.put());
            child = std::move(next);
        }
    }
    ZUL_CATCH_RESULT(result, ZULERROR_UNEXPECTED)
    return result;
}
