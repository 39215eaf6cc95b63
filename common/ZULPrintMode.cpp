/*
 * Answers look-ups from the print-mode definition file, which every look-up loads anew, so nothing
 * is cached and no state is shared between calls. The public functions run their work inside
 * Guarded, which turns exceptions into result codes. Convert searches the listed definitions and,
 * for media only, falls back on the custom id ranges read by CustomRange. The paper-length
 * functions first convert their media id to the system unit and then let MaxLength search the
 * paper entries.
 */
#include "common/ZULPrintMode.h"

#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "common/ZULXMLAccess.h"

#include <cwchar>
#include <map>
#include <string>

namespace {

// Reads leading decimal digits and ignores the rest, so "12x" gives 12. Text without digits gives
// 0, which is why callers test required attributes for being empty first.
int Number(const std::wstring& text) { return static_cast<int>(wcstol(text.c_str(), nullptr, 10)); }

// Throws the path look-up's own code when the module list gives no path, and ZULERROR_SYSTEM when
// the document cannot be loaded, so code after this call can rely on a loaded document.
void Load(CXMLAccess& oPrintModeFile) {
    wchar_t strPrintModeFilePath[kZULPathBufferSize] = {};
    int nRetSub = ZULUtilGetModulePath(ZULModuleID_PrintModeFile, ZULArch_x64, ZULModuleKind_Module, ZULPath_Full,
                                       strPrintModeFilePath);
    ZUL_CHECK_THROW(nRetSub == ZULERROR_NO_ERROR, nRetSub);
    ZUL_CHECK_THROW(oPrintModeFile.SetDocumentURL(strPrintModeFilePath) != FALSE, ZULERROR_SYSTEM);
}

// The child of the first element of a section below the document element.
ZULComPtr<IXMLDOMElement> SectionChild(CXMLAccess& xml, const wchar_t* section, const wchar_t* child) {
    ZULComPtr<IXMLDOMNode> pHeadNodeList = ZULFirstElementByTag(xml, section);
    // A missing section and a missing child both throw here, so callers may use the returned
    // element without a null test.
    ZUL_CHECK_THROW(pHeadNodeList.get() != NULL, ZULERROR_SYSTEM);
    ZULComPtr<IXMLDOMElement> pElement(xml.FindChildElement(pHeadNodeList.get(), child));
    ZUL_CHECK_THROW(pElement.get() != NULL, ZULERROR_SYSTEM);
    return pElement;
}

// Calls the visitor with every direct child element of that name, in order; stops when it
// returns true.
template <class Visit>
void ForEachChild(IXMLDOMElement* parent, const wchar_t* name, Visit visit) {
    ZULComPtr<IXMLDOMNodeList> children;
    if (FAILED(parent->get_childNodes(children.put())) || !children) throw -1;
    long count = 0;
    children->get_length(&count);
    for (long i = 0; i < count; ++i) {
        ZULComPtr<IXMLDOMNode> child;
        if (FAILED(children->get_item(i, child.put())) || !child) throw -1;
        DOMNodeType type = NODE_INVALID;
        child->get_nodeType(&type);
        // White space and comments between elements are nodes of their own in the list and must be
        // passed over.
        if (type != NODE_ELEMENT) continue;
        ZULBstr childName;
        child->get_nodeName(childName.Out());
        if (wcscmp(childName.c_str(), name) != 0) continue;
        if (visit(child.get())) return;
    }
}

int CustomRange(int unit, int* first, int* last) {
    CXMLAccess oPrintModeFile;
    Load(oPrintModeFile);
    ZULComPtr<IXMLDOMElement> pElement = SectionChild(oPrintModeFile, L"definition", L"custom_media");
    // Unit 3 has no entry because custom ranges carry no htm_id. A media conversion from or to
    // unit 3 therefore works for listed media only, and ends with ZULERROR_PARAMETER once it needs
    // the range.
    std::map<int, std::wstring> oIdUnitAttrList = {{1, L"sys_id"}, {2, L"drv_id"}, {4, L"fw_id"}};
    auto itrSrcID = oIdUnitAttrList.find(unit);
    ZUL_CHECK_THROW(itrSrcID != oIdUnitAttrList.end(), ZULERROR_PARAMETER);
    for (const wchar_t* bound : {L"range_min", L"range_max"}) {
        bool isMin = wcscmp(bound, L"range_min") == 0;
        ForEachChild(pElement.get(), bound, [&](IXMLDOMNode* node) {
            std::wstring wstrId = oPrintModeFile.GetNodeAttribute(node, itrSrcID->second.c_str());
            ZUL_CHECK_THROW(wstrId.empty() == false, ZULERROR_EMPTY_VALUE);
            int value = Number(wstrId);
            // Either pointer may be null when the caller wants one bound only. The attribute is
            // still read and must not be empty.
            if (isMin && first) *first = value;
            if (!isMin && last) *last = value;
            // Returning false continues the walk, so if a bound element is repeated the last one
            // counts.
            return false;
        });
    }
    return ZULERROR_NO_ERROR;
}

int Convert(int kind, int sourceUnit, int id, int destinationUnit, int* out) {
    CXMLAccess oPrintModeFile;
    Load(oPrintModeFile);
    bool media = kind == ZULConvertTypeMedia;
    // Any kind other than media is looked up as quality, not refused.
    ZULComPtr<IXMLDOMElement> pElement = SectionChild(oPrintModeFile, L"definition", media ? L"media" : L"quality");
    std::map<int, std::wstring> oIdUnitAttrList = {{1, L"sys_id"}, {2, L"drv_id"}, {3, L"htm_id"}, {4, L"fw_id"}};
    auto itrSrcID = oIdUnitAttrList.find(sourceUnit);
    ZUL_CHECK_THROW(itrSrcID != oIdUnitAttrList.end(), ZULERROR_PARAMETER);
    auto itrDstID = oIdUnitAttrList.find(destinationUnit);
    ZUL_CHECK_THROW(itrDstID != oIdUnitAttrList.end(), ZULERROR_PARAMETER);
    bool found = false;
    ForEachChild(pElement.get(), media ? L"media_def" : L"quality_def", [&](IXMLDOMNode* node) {
        std::wstring wstrSrcId = oPrintModeFile.GetNodeAttribute(node, itrSrcID->second.c_str());
        ZUL_CHECK_THROW(wstrSrcId.empty() == false, ZULERROR_EMPTY_VALUE);
        // The source attribute is required on every definition visited, the destination attribute
        // only on the one that matches. The first match ends the walk.
        if (Number(wstrSrcId) != id) return false;
        std::wstring wstrDstId = oPrintModeFile.GetNodeAttribute(node, itrDstID->second.c_str());
        ZUL_CHECK_THROW(wstrDstId.empty() == false, ZULERROR_EMPTY_VALUE);
        if (out) *out = Number(wstrDstId);
        found = true;
        return true;
    });
    if (found) return ZULERROR_NO_ERROR;
    // Quality has no custom range, so an unlisted id is reported as -1 with a success code.
    // Callers have to test the value as well as the result.
    if (!media) {
        if (out) *out = -1;
        return ZULERROR_NO_ERROR;
    }
    // CustomRange leaves absent bounds untouched. Starting from 0 to -1 makes the range empty, so
    // a file without source bounds matches no id.
    int srcFirst = 0, srcLast = -1, dstFirst = 0, dstLast = -1;
    int nRetCustomMedia = CustomRange(sourceUnit, &srcFirst, &srcLast);
    ZUL_CHECK_THROW(nRetCustomMedia == ZULERROR_NO_ERROR, nRetCustomMedia);
    nRetCustomMedia = CustomRange(destinationUnit, &dstFirst, &dstLast);
    ZUL_CHECK_THROW(nRetCustomMedia == ZULERROR_NO_ERROR, nRetCustomMedia);
    // The position within the range is carried over. With a source range of 100 to 109 and a
    // destination range starting at 500, id 103 becomes 103 - 100 + 500 = 503, and id 110 gives
    // -1.
    if (out) *out = (id >= srcFirst && id <= srcLast) ? id - srcFirst + dstFirst : -1;
    return ZULERROR_NO_ERROR;
}

int MaxLength(int mediaSysId, int width, int* out) {
    CXMLAccess oPrintModeFile;
    Load(oPrintModeFile);
    ZULComPtr<IXMLDOMElement> pElement = SectionChild(oPrintModeFile, L"setting", L"paper_length");
    std::wstring wstrMaxLen = oPrintModeFile.GetAttribute(pElement.get(), L"default");
    ZUL_CHECK_THROW(wstrMaxLen.empty() == false, ZULERROR_EMPTY_VALUE);
    // The default is stored before the search and stays in place when no paper entry matches.
    if (out) *out = Number(wstrMaxLen);
    std::wstring wstrErrRange = oPrintModeFile.GetAttribute(pElement.get(), L"width_error_range");
    ZUL_CHECK_THROW(wstrErrRange.empty() == false, ZULERROR_EMPTY_VALUE);
    // Held as long long so that adding it to or taking it from the width below cannot overflow an
    // int.
    long long range = Number(wstrErrRange);
    ForEachChild(pElement.get(), L"paper", [&](IXMLDOMNode* node) {
        std::wstring media = oPrintModeFile.GetNodeAttribute(node, L"media_sys_id");
        std::wstring paperWidth = oPrintModeFile.GetNodeAttribute(node, L"width");
        // An entry without a media id applies to all media.
        if (!media.empty() && Number(media) != mediaSysId) return false;
        bool match = false;
        if (!paperWidth.empty()) {
            long long w = Number(paperWidth);
            // Both ends are included: width 1800 with a range of 10 accepts entries from 1790 to
            // 1810. An entry with a negative width never matches.
            match = w >= 0 && w >= static_cast<long long>(width) - range && w <= static_cast<long long>(width) + range;
        } else {
            // An entry without a width covers all widths of the media it names. One with neither
            // attribute matches nothing.
            match = !media.empty();
        }
        if (!match) return false;
        std::wstring length = oPrintModeFile.GetNodeAttribute(node, L"length");
        ZUL_CHECK_THROW(length.empty() == false, ZULERROR_EMPTY_VALUE);
        if (out) *out = Number(length);
        // The first matching entry in file order decides, so a narrow entry has to stand before a
        // more general one.
        return true;
    });
    return ZULERROR_NO_ERROR;
}

// Runs the body and hands whatever it throws to ZUL_CATCH_RESULT, with ZULERROR_UNEXPECTED for the
// unexpected. Convert, CustomRange and MaxLength report failure by throwing, so public functions
// call them through here.
template <class Body>
int Guarded(Body body) {
    int nResult = ZULERROR_NO_ERROR;
    try {
        nResult = body();
    }
    ZUL_CATCH_RESULT(nResult, ZULERROR_UNEXPECTED)
    return nResult;
}

}  // namespace

int ZULUtilConvertPrintModeID(int kind, int sourceUnit, int id, int destinationUnit, int* out) {
    return Guarded([&] { return Convert(kind, sourceUnit, id, destinationUnit, out); });
}

int ZULUtilConvertID(int kind, int sourceUnit, int id, int destinationUnit, int* out) {
    return ZULUtilConvertPrintModeID(kind, sourceUnit, id, destinationUnit, out);
}

// Shares its name with the id conversion above; the number of arguments selects the overload.
int ZULUtilConvertPrintModeID(int settingKind, int printerValue, int* out) {
    return Guarded([&] {
        const wchar_t* section = settingKind == ZULConvertTypeBuzzer ? L"buzzer"
                                 : settingKind == ZULConvertTypePowerSave ? L"power_save" : nullptr;
        ZUL_CHECK_THROW(section != NULL, ZULERROR_PARAMETER);
        // Entry elements are named after their section, so "buzzer" holds "buzzer_def" elements.
        std::wstring entry = std::wstring(section) + L"_def";
        // Set ahead of loading, so the output is -1 even if the file then fails to load. An
        // unknown setting kind throws earlier and leaves it untouched.
        if (out) *out = -1;
        CXMLAccess oPrintModeFile;
        Load(oPrintModeFile);
        ZULComPtr<IXMLDOMNode> definition = ZULFirstElementByTag(oPrintModeFile, L"definition");
        ZUL_CHECK_THROW(definition.get() != NULL, ZULERROR_SYSTEM);
        ZULComPtr<IXMLDOMElement> pElement(oPrintModeFile.FindChildElement(definition.get(), section));
        // A file without this section counts as having no such value: success with -1.
        // SectionChild would throw here, which is why the section is looked up by hand.
        if (!pElement) return ZULERROR_NO_ERROR;
        ForEachChild(pElement.get(), entry.c_str(), [&](IXMLDOMNode* node) {
            std::wstring fw = oPrintModeFile.GetNodeAttribute(node, L"fw_id");
            ZUL_CHECK_THROW(fw.empty() == false, ZULERROR_EMPTY_VALUE);
            if (Number(fw) != printerValue) return false;
            std::wstring sys = oPrintModeFile.GetNodeAttribute(node, L"sys_id");
            ZUL_CHECK_THROW(sys.empty() == false, ZULERROR_EMPTY_VALUE);
            if (out) *out = Number(sys);
            return true;
        });
        return ZULERROR_NO_ERROR;
    });
}

int ZULGetCustomMediaIdRange(int unit, int* first, int* last) {
    return Guarded([&] { return CustomRange(unit, first, last); });
}

int ZULUtilGetCustomMediaIDRange(int unit, int* first, int* last) { return ZULGetCustomMediaIdRange(unit, first, last); }

int ZULGetPaperMaxLength(int, int mediaDriverId, int width, int* out) {
    return Guarded([&] {
        // Convert succeeds with -1 for a media it does not find. MaxLength then still runs, and
        // can match entries that give only a width or fall back on the default.
        int sysId = -1;
        int nRetSub = Convert(ZULConvertTypeMedia, ZULIdUnitPrinterDriver, mediaDriverId, ZULIdUnitSystem, &sysId);
        ZUL_CHECK_THROW(nRetSub == ZULERROR_NO_ERROR, nRetSub);
        return MaxLength(sysId, width, out);
    });
}

int ZULUtilGetMaxPaperLength(int mediaFirmwareId, int width, int* out) {
    return Guarded([&] {
        int sysId = -1;
        int nRetSub = Convert(ZULConvertTypeMedia, ZULIdUnitFW, mediaFirmwareId, ZULIdUnitSystem, &sysId);
        ZUL_CHECK_THROW(nRetSub == ZULERROR_NO_ERROR, nRetSub);
        return MaxLength(sysId, width, out);
    });
}
