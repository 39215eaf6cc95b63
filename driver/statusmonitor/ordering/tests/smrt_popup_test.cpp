// The ink-ordering pop-up through the status module (PrSmrtTrelmoPopUp) for an emulated KV470:
// the pop-up record the ordering library's stand-in received (its entries' bytes and texts),
// filled from the launcher's data, from one status read or from the model's defaults; the offer
// check of the automatic offers; and what the library's answer leaves in the target key.
// The module keeps the first printer it serves, so every case here uses one printer.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using stmtest::TellvanePrinter;

std::string Pid() { return std::to_string(GetCurrentProcessId()); }

struct PopupPrinter {
    PopupPrinter()
        : printer(L"Sp", "KV470", "[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n",
                  "REGENTER = DRV, \"SMRT_TRELMO\", \"KvOrder.dll\"\r\n"
                  "REGPATH = INK, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\KV470 Tv Sp " + Pid() +
                      "\\InkOrder\"\r\nREGENTER = INK, \"InkTankType\", \"T1\"\r\n") {
        folder = printer.Folder();
        io = L"Software\\Norda\\" + printer.driver + L" IO_URL";
        wchar_t path[MAX_PATH] = {};
        if (GetTargetPrnKey(printer.Name(), false, path, MAX_PATH) != 0) AddTargetPrnKey(printer.Name(), false, path, MAX_PATH);
        target = path;
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, io.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        RegCloseKey(key);
    }
    ~PopupPrinter() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, io.c_str());
        if (!target.empty()) RegDeleteTreeW(HKEY_CURRENT_USER, target.c_str());  // the next printer's number
        DeleteFileW(Log().c_str());
        DeleteFileW(Ini().c_str());
    }
    std::wstring Log() const { return folder + L"\\KvOrder.log"; }
    std::wstring Ini() const { return folder + L"\\KvOrder.ini"; }
    // The library's answer, and whether it reports a replaced cartridge.
    void Answer(int answer, bool replaced) const {
        std::ofstream out(Ini().c_str(), std::ios::binary);
        out << answer << "\r\n";
        if (replaced) out << stmtest::Narrow(target) << "\r\n";
    }
    // The usage log switched on for the model: the module in the driver's data file, the
    // profile's STM_LOG, the serial id from the profile's status module; every write of the
    // counters lands in KvAppLog.log beside them.
    void EnableUsageLog() const {
        for (const wchar_t* module : {L"KvAppLog.dll", L"KvStmSerial.dll"}) stmtest::CopyBesideProgram(module, folder);
        std::ofstream((folder + L"\\KvAppLog.ini").c_str(), std::ios::binary) << "[Answers]\r\nDeviceID=KV470\r\n[Stored]\r\nCounters=\r\n";
        std::ofstream((folder + L"\\KvStmSerial.ini").c_str(), std::ios::binary) << "[Serial]\r\nCached=AB12C34567\r\n";
        const std::wstring vif =
            stmtest::DriverFolder() + L"\\KV470T_Sp_" + std::to_wstring(GetCurrentProcessId()) + L".INF";
        WritePrivateProfileStringW(L"CommonDrvInfo", L"AppLogModule", L"KvAppLog.dll", vif.c_str());
        WritePrivateProfileStringW(L"KV470", L"PrnDll", L"KvStmSerial.dll", printer.profile.c_str());
        WritePrivateProfileStringW(L"KV470", L"STM_LOG", L"1", printer.profile.c_str());
    }
    // The counters of the usage-log writes since the last call.
    std::vector<std::vector<int>> TakeCounters() const {
        const std::wstring path = folder + L"\\KvAppLog.log";
        std::ifstream in(path.c_str(), std::ios::binary);
        std::vector<std::vector<int>> writes;
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("IncrementMultiLog", 0) != 0 || line.find(':') == std::string::npos) continue;
            std::istringstream values(line.substr(line.find(':') + 1));
            std::vector<int> v;
            for (int x; values >> x;) v.push_back(x);
            writes.push_back(v);
        }
        in.close();
        DeleteFileW(path.c_str());
        return writes;
    }
    std::string TakeLog() const {
        std::ifstream in(Log().c_str(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        in.close();
        DeleteFileW(Log().c_str());
        return text.str();
    }
    INT_PTR PopUp(const IoParamInfo2* p) const {
        return TV_EXPORT(PrSmrtTrelmoPopUp)(printer.Name(), printer.driver.c_str(), L"USB001", L"KV470", p);
    }
    DWORD Value(const wchar_t* name, DWORD fallback = 0xFFFF) const {
        CStmRegKey key(HKEY_CURRENT_USER, target.c_str(), false, KEY_READ);
        return key.GetDWORD(name, fallback);
    }
    void Set(const wchar_t* name, DWORD value) const {
        CStmRegKey key(HKEY_CURRENT_USER, target.c_str(), true);
        key.SetDWORD(name, value);
    }
    TellvanePrinter printer;
    std::wstring folder, io, target;
};

// The lines the stand-in wrote, by their first field (the entries as "IoIcInfo<n>").
std::map<std::string, std::vector<std::string>> Lines(const std::string& log) {
    std::map<std::string, std::vector<std::string>> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream f(line);
        std::string field;
        while (std::getline(f, field, '\t')) fields.push_back(field);
        if (fields.empty()) continue;
        std::string name = fields[0];
        if (name == "IoIcInfo" && fields.size() > 1) name += fields[1];
        out[name] = fields;
    }
    return out;
}

void SetInks(const char* printer, const std::vector<KvEmuInk>& inks) {
    for (size_t i = 0; i < inks.size(); ++i) KvEmuSetInk(printer, static_cast<uint32_t>(i), &inks[i]);
}

class SmrtPopUp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { p = new PopupPrinter(); }
    static void TearDownTestSuite() {
        delete p;
        p = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(p->printer.queue->Ok());
        KvEmuReset(p->printer.Ansi());
        // The cartridge flags in every reply: the genuine check reads them and asks no chip.
        KvEmuSetCartridgeFlags(p->printer.Ansi(), 0, 0, 1);
        p->TakeLog();
        DeleteFileW(p->Ini().c_str());
    }
    static PopupPrinter* p;
};
PopupPrinter* SmrtPopUp::p = nullptr;

TEST_F(SmrtPopUp, TheLaunchersDataFillsTheRecord) {
    // Six cartridges: code, level (hex), colour notification (decimal), condition (hex); a
    // condition of 5 reads as full, a pair that is no number as 0.
    const IoParamInfo2 data{L"MENU", L"320A00zz1E14", L"010203040506", L"050603070104", L"000005000100",
                            L"Black@PK,Cyan,,Yellow"};
    p->Answer(1, false);
    EXPECT_EQ(p->PopUp(&data), 1);
    const auto lines = Lines(p->TakeLog());
    ASSERT_EQ(lines.count("FY09TrelmoPopupW"), 1u);
    const auto& head = lines.at("IoSmrtInfo");
    ASSERT_EQ(head.size(), 5u);
    EXPECT_EQ(head[1], "MENU");
    EXPECT_EQ(head[2], "12");
    EXPECT_EQ(head[3], "6") << "the model's ink count";
    EXPECT_EQ(head[4], "1") << "the entries past the count stay zero";
    const struct {
        const char* bytes;  // nM1 nM2 nM4 nRem nNotyfyColor byCondition, two zero bytes
        const char* text;
    } want[] = {
        {"0500003201000000", "Black\\nPK"}, {"0600000A02000000", "Cyan"}, {"0300006403050000", ""},
        {"0700000004000000", "Yellow"},    {"0100001E05010000", ""},     {"0400001406000000", ""},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto found = lines.find("IoIcInfo" + std::to_string(i));
        ASSERT_NE(found, lines.end());
        const auto& e = found->second;
        ASSERT_EQ(e.size(), 6u);
        EXPECT_EQ(e[2], want[i].bytes);
        EXPECT_EQ(e[3], want[i].text);
        EXPECT_EQ(e[4], "0");
    }
    // "MENU" needs no offer check and changes nothing on answer 1.
    EXPECT_EQ(p->Value(L"InkOrderDisable"), 0xFFFFu);
    EXPECT_EQ(p->Value(L"SO_INKREPLACED"), 0u);
}

TEST_F(SmrtPopUp, WithoutCompleteDataTheStatusFillsTheRecord) {
    SetInks(p->printer.Ansi(), {{5, 40, 100}, {6, 3, 100}, {3, 77, 100}, {7, 0, 100}, {1, 100, 100}, {4, 55, 100}});
    KvEmuSetCartridgeFlags(p->printer.Ansi(), 0x2, 0x10, 1);  // another maker's in slot 1, a refilled one in 4
    const IoParamInfo2 partial{L"MENU", L"320A00001E14", L"", L"050603070104", L"000005000100", L"a,b,c,d,e,f"};
    p->Answer(1, false);
    EXPECT_EQ(p->PopUp(&partial), 1);
    const auto lines = Lines(p->TakeLog());
    ASSERT_EQ(lines.count("IoIcInfo0"), 1u);
    const int levels[] = {40, 3, 77, 0, 100, 55};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const std::string bytes = lines.at("IoIcInfo" + std::to_string(i))[2];
        EXPECT_EQ(std::stoi(bytes.substr(6, 2), nullptr, 16), levels[i]) << bytes;
        EXPECT_EQ(lines.at("IoIcInfo" + std::to_string(i))[3].find('|') != std::string::npos, true)
            << "the two lines of the cartridge's name";
    }
    // The empty slot reads as ink end (condition 2), the rest normal or low.
    EXPECT_EQ(lines.at("IoIcInfo3")[2].substr(10, 2), "02");
    // The library got the reply and the genuine bits of slots 1 and 4.
    EXPECT_EQ(lines.at("FY09TrelmoPopupW")[5], "status");
    EXPECT_EQ(lines.at("FY09TrelmoPopupW")[6], "18");
}

TEST_F(SmrtPopUp, WithoutAStatusTheModelsDefaultsFillTheRecord) {
    KvEmuQueueFault(p->printer.Ansi(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0);
    p->Answer(1, false);
    const IoParamInfo2 menu{L"MENU", L"", L"", L"", L"", L""};
    EXPECT_EQ(p->PopUp(&menu), 1);
    KvEmuClearFaults(p->printer.Ansi());
    const auto lines = Lines(p->TakeLog());
    ASSERT_EQ(lines.count("IoIcInfo0"), 1u) << "the menu needs no offer check";
    EXPECT_EQ(lines.at("FY09TrelmoPopupW")[5], "(null)");
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const std::string bytes = lines.at("IoIcInfo" + std::to_string(i))[2];
        EXPECT_EQ(bytes.substr(6, 2), "FF") << "no level";
        EXPECT_EQ(bytes.substr(10, 2), "FF") << "no condition";
        EXPECT_NE(bytes.substr(0, 2), "00") << "the default cartridge code";
    }
}

TEST_F(SmrtPopUp, AnAutomaticOfferOnlyWhenACartridgeIsBelowItsOrderLevel) {
    struct Case {
        const char* what;
        const wchar_t* mode;
        const wchar_t* levels;  // six hex pairs
        int answer;
        bool replaced;         // the library reports a replaced cartridge
        bool shown;
        DWORD orderLevel;      // every InkOrderLevel_ after the call
        DWORD disabled, purchased;
        int counter;           // the usage counter counted once (-1: none)
    };
    const std::vector<Case> cases{
        {"all at 50 per cent against order levels of 20", L"AUTO20", L"323232323232", 17553, false, false, 20, 0xFFFF,
         0xFFFF, -1},
        {"one at 15: ordered, every level down to the second threshold", L"AUTO20", L"32320F323232", 17553, false, true,
         10, 0xFFFF, 0xFFFF, 51},
        {"an empty cartridge is offered whatever the levels", L"AUTO10", L"323200323232", 17554, false, true, 20,
         0xFFFF, 1, 50},
        {"ordered at 0 per cent with a replaced cartridge", L"AUTO00", L"000000000000", 17553, true, true, 20, 1, 0, 51},
        {"once bought for an ink tank: no offer", L"AUTO05", L"000000000000", 17553, false, false, 20, 0xFFFF, 1, -1},
        {"another answer: nothing kept", L"AUTO20", L"0A0A0A0A0A0A", 5, false, true, 20, 0xFFFF, 0xFFFF, -1},
    };
    p->EnableUsageLog();
    p->TakeCounters();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 1; k <= 6; ++k) p->Set((L"InkOrderLevel_" + std::to_wstring(k)).c_str(), 20);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, p->target.c_str(), L"InkOrderDisable");
        RegDeleteKeyValueW(HKEY_CURRENT_USER, p->target.c_str(), L"SO_AlreadyPurchased");
        if (std::wstring(c.mode) == L"AUTO05") p->Set(L"SO_AlreadyPurchased", 1);
        p->Answer(c.answer, c.replaced);
        const IoParamInfo2 data{c.mode, c.levels, L"000000000000", L"050603070104", L"000000000000", L"a,b,c,d,e,f"};
        EXPECT_EQ(p->PopUp(&data), 1);
        const auto lines = Lines(p->TakeLog());
        EXPECT_EQ(lines.count("FY09TrelmoPopupW"), c.shown ? 1u : 0u);
        for (int k = 1; k <= 6; ++k) EXPECT_EQ(p->Value((L"InkOrderLevel_" + std::to_wstring(k)).c_str()), c.orderLevel);
        EXPECT_EQ(p->Value(L"InkOrderDisable"), c.disabled);
        EXPECT_EQ(p->Value(L"SO_AlreadyPurchased"), c.purchased);
        if (c.shown) {
            EXPECT_EQ(p->Value(L"SO_INKREPLACED"), 0u) << "cleared after the pop-up";
        }
        // One write of the status window's counters per call, with the one counted.
        const auto writes = p->TakeCounters();
        ASSERT_LE(writes.size(), 1u);
        for (const int counter : {50, 51}) {
            const int counted = writes.empty() || writes[0].size() <= 51 ? 0 : writes[0][static_cast<size_t>(counter)];
            EXPECT_EQ(counted, counter == c.counter ? 1 : 0) << "counter " << counter;
        }
    }
}

TEST_F(SmrtPopUp, NothingWithoutTheDriversOrderingKey) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, p->io.c_str());
    const IoParamInfo2 data{L"MENU", L"323232323232", L"000000000000", L"050603070104", L"000000000000", L"a"};
    EXPECT_EQ(p->PopUp(&data), 1);
    EXPECT_EQ(p->TakeLog(), "");
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, p->io.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegCloseKey(key);
}

}  // namespace
