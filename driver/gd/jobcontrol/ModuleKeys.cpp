/*
 * Maps a module code to a key name through a fixed table, reads that key from a driver-information
 * file and, for all but two codes, joins the value to that file's folder. GetModuleFilePath builds
 * on ReadModuleKey, which builds on ModuleKeyName; a failure comes back as 0 or null. The text
 * source is passed in as a function, so these rules do not depend on Windows, and
 * SystemProfileReader supplies the Windows source.
 */
#include "driver/gd/jobcontrol/ModuleKeys.h"

#include <array>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kv::jobcontrol {

namespace {

struct ModuleKey {
    std::uint16_t code;
    const char16_t* key;
};
// The codes have gaps (3 to 5, for one), so a code is not an index into the table. The key names
// are looked up in the file as spelled here; correcting an odd spelling would change which key is
// read.
constexpr ModuleKey kModuleKeys[] = {
    {1, u"SplResourceModule64"}, {2, u"UserIFModule"}, {6, u"CompressModule"}, {7, u"OutputModule"},
    {10, u"OutputModule95"}, {11, u"QtlGenModule"}, {12, u"PtnGenModule"}, {13, u"NameDBModuleP"},
    {14, u"NameDBModuleI"}, {16, u"DrvPageModule"}, {17, u"PrnPageModule"}, {19, u"CMTableData"},
    {20, u"ColorTransModule"}, {21, u"PrnMonoModule"}, {22, u"DrvMonoModule"}, {24, u"Form3Module"},
    {25, u"HelpFile"}, {26, u"HelpFileS"}, {27, u"IMMDModule64"}, {28, u"JobConModule"}, {29, u"CfgFileI"},
    {30, u"DatFileI"}, {31, u"UcfFileI"}, {32, u"WatFileI"}, {33, u"ReplayModuleI"}, {34, u"OutputModuleI"},
    {35, u"UIModuleI64"}, {36, u"UIRESModuleI64"}, {37, u"UIRES2ModuleI64"}, {38, u"UtilModuleI"},
    {39, u"DispMsgModule"}, {40, u"PrnInfoModuleI"}, {41, u"PrnInfo2ModuleI"}, {42, u"PrnModelIDI"},
    {43, u"UMDModule"}, {44, u"LangIDI"}, {45, u"STMModuleI"}, {46, u"STM2ModuleI"}, {47, u"ModelNameI"},
    {48, u"ICMCheckSumI"}, {49, u"ProgressMeterI"}, {50, u"ExeNameI"}, {51, u"ManualSetData"},
    {52, u"StampMarkData"}, {53, u"MNLFile"}, {54, u"STMFile"}, {55, u"TagData"}, {56, u"RAWHandlerModule"},
    {57, u"PrePrnI"}, {58, u"PreviewUII"}, {59, u"PrePrnJobConI"}, {60, u"PrePrnUMRI"}, {61, u"PrePrnIMMDI"},
    {62, u"PrePrnOutputI"}, {65, u"MWModule"}, {66, u"HalftoneEngineModule"}, {67, u"OutPutResource"},
    {68, u"WaterMarkDialog"}, {69, u"InkDispControl"}, {70, u"OutPutResouceNum"}, {71, u"PreviewUI2I"},
    {72, u"InfFileNameI"}, {73, u"UlvexModuleI64"}, {74, u"QYWSRUN"}, {75, u"QYWSENV"}, {76, u"QYWSTMS"},
    {77, u"QYWSRCV"}, {79, u"UMDModule95"}, {80, u"FreePaperData"}, {81, u"FRPFile"},
    {82, u"UserIFModuleHighEnd"}, {83, u"UMDModuleNT4"}, {85, u"StampResourceModule64"}, {86, u"StampMarkDll"},
    {87, u"IMMDMonoModule"}, {88, u"NameDBModuleMonoP"}, {89, u"OutputModuleI_DORV3"}, {93, u"EventLogI"},
    {94, u"StampSpec"}, {95, u"UlvexModule"}, {96, u"LocalizeFileI"}, {97, u"SAInstI"}, {98, u"SADatI"},
    {100, u"RyxPLPTI"}, {101, u"RyxPrflI"}, {102, u"RyxAPII"}, {103, u"RyxPShareI"}, {104, u"RyxPSAgentI"},
    {105, u"RyxAPIX"}, {106, u"D4PacketI"}, {107, u"DevIDNCT"}, {108, u"StatusNCT"}, {109, u"RyxRcvCTO"},
    {110, u"TolvRES"}, {111, u"TolvOKA0164"}, {112, u"Vantry0164"}, {113, u"NXTPGEXT"},
    {114, u"DevEscapeForYotEntryModule"}, {115, u"RedEyeModule"}, {116, u"ArcRedEyeModule"},
    {117, u"LMWModuleI"}, {118, u"AutoMonoMode"}, {119, u"RyxAPII32"}, {120, u"ZULCommonUtility"},
};
// Guards against an entry lost or added by accident. A repeated code would pass, and the earlier
// entry would win.
static_assert(sizeof kModuleKeys / sizeof kModuleKeys[0] == 104, "the table holds 104 module codes");

constexpr char16_t kSection[] = u"User Mode Printer Driver Information";

}  // namespace

const char16_t* ModuleKeyName(std::uint16_t code)
{
    for (const ModuleKey& k : kModuleKeys)
        if (k.code == code) return k.key;
    return nullptr;
}

std::int32_t ReadModuleKey(std::uint16_t code, const std::u16string& driverInfoPath, std::u16string* value,
                           const ProfileReader& reader)
{
    const char16_t* key = ModuleKeyName(code);
    if (key == nullptr || value == nullptr) return 0;
    // "Error" is handed over as the default, so a missing key comes back as that text and is
    // recognised below.
    std::u16string text = reader(kSection, key, u"Error", driverInfoPath);
    // Leaves room for a terminating null in a 260-character buffer.
    if (text.size() >= kModulePathChars) text.resize(kModulePathChars - 1);
    *value = text;
    // The text is stored before this test, so after a missing key the caller's string holds
    // "Error". An empty value counts as present.
    return text != u"Error" ? 1 : 0;
}

std::int32_t GetModuleFilePath(std::uint16_t code, const std::u16string& driverInfoPath, std::u16string* path,
                               const ProfileReader& reader)
{
    if (path == nullptr) return 0;
    // Reading into a local keeps the "Error" text out of the caller's path on failure.
    std::u16string value;
    if (ReadModuleKey(code, driverInfoPath, &value, reader) == 0) return 0;
    // These values are returned before the path checks, so they need no backslash in the
    // driver-information path.
    if (code == 113 || code == 118) {
        *path = value;
        return 1;
    }
    const std::size_t slash = driverInfoPath.rfind(u'\\');
    if (driverInfoPath.empty() || driverInfoPath.size() >= kModulePathChars || slash == std::u16string::npos) return 0;
    // The backslash is kept: "C:\drv\info.ini" with the value "a.dll" gives "C:\drv\a.dll".
    std::u16string full = driverInfoPath.substr(0, slash + 1) + value;
    // An overlong path is cut, not refused, and the result is still 1.
    if (full.size() >= kModulePathChars) full.resize(kModulePathChars - 1);
    *path = full;
    return 1;
}

#ifdef _WIN32
ProfileReader SystemProfileReader()
{
    return [](const std::u16string& section, const std::u16string& key, const std::u16string& fallback,
              const std::u16string& file) {
        wchar_t buffer[kModulePathChars] = {};
        auto w = [](const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); };
        // The count returned leaves out the terminating null, and a value too long for the buffer
        // arrives cut to 259 characters.
        const DWORD n = GetPrivateProfileStringW(w(section), w(key), w(fallback), buffer, kModulePathChars, w(file));
        return std::u16string(reinterpret_cast<const char16_t*>(buffer), n);
    };
}
#endif

}  // namespace kv::jobcontrol
