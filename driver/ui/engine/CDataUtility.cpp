// Command lines of the status-monitor utility programs (the file names come from the
// status-monitor module's information record; some utilities read a temporary parameter file
// instead of arguments) and the registration of two of them with the browser's low-rights
// elevation policy. Nothing here starts a process.
#include <cstring>

#include "driver/ui/common/DrvLog.h"
#include "driver/ui/engine/CData.h"

namespace kv::driverui {

using modeldata::RegRoot;
using modeldata::RegType;
using modeldata::RegView;

namespace {
constexpr std::uint16_t kKeyUtilityLibrary = 120;
constexpr char16_t kQuote[] = u"\"";
constexpr char16_t kLineBreak[] = u"\r\n";
constexpr char16_t kElevationPolicyKey[] = u"SOFTWARE\\Microsoft\\Internet Explorer\\Low Rights\\ElevationPolicy\\";
constexpr char16_t kMakerPrinterRoot[] = u"SOFTWARE\\Norda\\PRINTER";
// The policy key without its closing backslash.
Text PolicyKey() {
    Text k(kElevationPolicyKey);
    k.pop_back();
    return k;
}

// Appends within the capacity (terminator included); a piece that does not fit is cut.
struct BoundedLine {
    char16_t* buffer;
    std::size_t capacity;
    std::size_t length = 0;
    bool cut = false;
    void Append(const Text& piece) {
        for (char16_t c : piece) {
            if (length + 1 >= capacity) {
                cut = true;
                break;
            }
            buffer[length++] = c;
        }
        if (capacity) buffer[length] = 0;
    }
};

Text Decimal(std::uint32_t v) {
    Text t;
    do {
        t.insert(t.begin(), static_cast<char16_t>(u'0' + v % 10));
        v /= 10;
    } while (v);
    return t;
}

std::vector<std::uint8_t> Utf16Bytes(const Text& text, bool terminator) {
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    if (terminator) bytes.insert(bytes.end(), {0, 0});
    return bytes;
}
}  // namespace

int CData::QueryStatusMonitor(StatusMonitorRecord& record) {
    // The module of this build (the x86 build reads the 32-bit module's key, not the 64-bit one).
    Text module;
    if (!Flnx().GetStatusInfoModulePath(module) || module.empty()) {
        KV_DRV_LOG_CHECK("GetStatusInfoModulePath()", -1);
        return -1;
    }
    const int answer = engine_.QueryStatusMonitorRecord(module, Text(m_szPrinterName), Text(GetDriverName()), record);
    if (answer == -1) KV_DRV_LOG_CHECK("QueryStatusMonitorRecord() != -1", answer);
    return answer;
}

std::int16_t CData::BuildUtilityCommandLine(char16_t* buffer, std::size_t capacity, std::uint16_t code,
                                            const std::uint32_t* jobId) {
    if (!buffer || capacity == 0) return -1;
    StatusMonitorRecord info;
    const int answer = QueryStatusMonitor(info);
    if (answer == -1) return -1;
    if (answer == 0 || answer == 3) return 1;
    const std::int16_t done = answer == 2 ? 2 : info.kind == 1 ? 3 : 4;
    Text dir;
    if (!Flnx().GetDriverDirectory(dir)) {
        KV_DRV_LOG_CHECK("GetDriverDirectory()", -1);
        return -1;
    }
    if (!dir.empty() && dir.back() != u'\\') dir.push_back(u'\\');
    const Text printer(m_szPrinterName);
    const Text quotedPrinter = kQuote + printer + kQuote;
    if (code == 5) return done;
    // Codes without a parameter file write the buffer from the start.
    BoundedLine line{buffer, capacity};
    switch (code) {
    case 0:
    case 1:
        line.Append(dir + info.installerProgram + u" /I:" + kQuote + info.installArgument + kQuote);
        if (code == 1) line.Append(u" /NP");
        return done;
    case 6:
        line.Append(dir + info.statusModule);
        return done;
    case 9:
        line.Append(dir + info.readerProgram + u" /P " + quotedPrinter + u" /I");
        return done;
    case 2:
    case 3:
    case 7:
    case 8:
        break;
    default:
        // No utility has this code: nothing is built and no parameter file is made.
        return done;
    }
    if (code == 8 && info.kind == 1) return done;
    // The parameter file: created empty in the temporary folder, filled with UTF-16 text without
    // a byte-order mark or terminator; the started program owns its removal.
    Text file;
    if (!Host().CreateTempFile(u"qyi", file)) {
        KV_DRV_LOG_CHECK("CreateTempFile(qyi)", -1);
        return -1;
    }
    const Text quotedFile = kQuote + file + kQuote;
    Text parameters;
    if (code == 2) {
        Text library;
        bool inUse = false;
        if (!GetModulePathByKey(kKeyUtilityLibrary, library)) {
            KV_DRV_LOG_CHECK("GetModulePathByKey(utility library)", -1);
            return -1;
        }
        if (!engine_.QueryPrintManagerUse(library, printer, inUse)) {
            KV_DRV_LOG_CHECK("QueryPrintManagerUse()", -1);
            return -1;
        }
        if (inUse) {
            Text tool;
            if (!engine_.GetPrintManagerToolPath(library, tool)) {
                KV_DRV_LOG_CHECK("GetPrintManagerToolPath()", -1);
                return -1;
            }
            line.Append(tool + u" /STM /P:" + quotedPrinter);
            return done;
        }
        line.Append(dir + info.readerProgram + u" /FU " + quotedFile);
        parameters = u"/P " + quotedPrinter;
    } else if (code == 3) {
        line.Append(dir + info.program3 + u" /FU " + quotedFile);
        parameters = u"/P " + quotedPrinter;
        if (info.kind == 2) parameters += Text(kLineBreak) + u"/E";
    } else {
        line.Append(dir + info.monitorProgram + u" /MON /FU " + quotedFile);
        parameters = u"/P " + quotedPrinter + kLineBreak;
        if (jobId) parameters += u"/J " + Text(kQuote) + Decimal(*jobId) + kQuote;
        if (info.kind == 2) parameters += Text(kLineBreak) + u"/EPM " + kQuote + (code == 7 ? u"1" : u"0") + kQuote;
    }
    const std::vector<std::uint8_t> bytes = Utf16Bytes(parameters, false);
    if (!Host().WriteFileReplacing(file, bytes.data(), bytes.size())) {
        KV_DRV_LOG_CHECK("WriteFileReplacing(parameter file)", -1);
        return -1;
    }
    return done;
}

int CData::GetStatusMonitorProgram(char16_t* buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) return 0;
    StatusMonitorRecord info;
    if (QueryStatusMonitor(info) == -1) return 0;
    BoundedLine line{buffer, capacity < 260 ? capacity : 260};
    line.Append(info.monitorProgram);
    return 1;
}

int CData::RegisterElevationPolicy(int entry) {
    if (entry != 1 && entry != 2) return 0;
    if (!Host().RegKeyExists(RegRoot::LocalMachine, RegView::Native, PolicyKey())) return 1;
    Text infoFile;
    if (!Flnx().GetDataFilePath(infoFile) || infoFile.empty()) return 0;
    const std::size_t slash = infoFile.find_last_of(u"\\/");
    const Text folder = slash == Text::npos ? Text() : infoFile.substr(0, slash);
    Text program;
    if (entry == 1) {
        Text name;
        if (!GetPrePrintUtilityPath(name) || name.empty()) return 0;
        program = name.find_first_of(u"\\/") == Text::npos ? folder + u"\\" + name : name;
    } else {
        char16_t name[260] = {};
        if (!GetStatusMonitorProgram(name, 260) || name[0] == 0) return 0;
        program = Text(name);
    }
    const Text value = entry == 1 ? u"APP1" : u"APP2";
    RegType type = RegType::String;
    std::vector<std::uint8_t> stored;
    if (Host().RegRead(RegRoot::LocalMachine, RegView::Native, kMakerPrinterRoot, value, type, stored) == 0 && !stored.empty())
        return 1;
    Text guid;
    if (!engine_.CreateGuidText(guid) || guid.size() != 36) return 0;
    const Text key = Text(kElevationPolicyKey) + u"{" + guid + u"}";
    // Strings are stored with their terminator (REG_SZ data ends in a null).
    auto writeString = [&](const Text& k, const Text& name, const Text& text) {
        const std::vector<std::uint8_t> bytes = Utf16Bytes(text, true);
        return Host().RegWrite(RegRoot::LocalMachine, RegView::Native, k, name, RegType::String, bytes.data(), bytes.size(), true) == 0;
    };
    std::uint8_t policy[4] = {3, 0, 0, 0};
    if (!writeString(key, u"AppName", program) || !writeString(key, u"AppPath", folder) ||
        Host().RegWrite(RegRoot::LocalMachine, RegView::Native, key, u"Policy", RegType::Dword, policy, sizeof policy, true) != 0)
        return 0;
    return writeString(kMakerPrinterRoot, value, guid) ? 1 : 0;
}

}  // namespace kv::driverui
