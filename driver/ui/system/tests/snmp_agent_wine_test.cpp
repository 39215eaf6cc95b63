// The driver's SNMP device-id road against a real agent: the machine's snmpd (Debian's net-snmp
// agent, through Wine's Z: drive) serves the maker's device-id object on an unprivileged port of
// the loopback address, from a folder and a configuration of the test's own; the driver's WinSNMP
// session (over the emulated platform's WinSNMP library, which speaks UDP where Wine's is only
// stubs) asks for it. The agent runs under a watchdog script that stops it when the test removes
// its "running" file, or after 60 s whatever happens to the test.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/ui/system/SnmpDeviceId.h"
#include "driver/ui/system/WinSnmpSession.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/winsnmp/winsnmp_control.h"

namespace kv::driversystem {
namespace {

constexpr char kDeviceId[] = "MFG:QNTRA;CMD:QTL,REMOTE1;MDL:KV470;CLS:PRINTER;DES:KV470 large-format photo printer;RID:01;";
constexpr const wchar_t* kAgent = L"Z:\\usr\\sbin\\snmpd";

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadAll(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::wstring& path, const std::string& text)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out << text;
}

// A UDP port of the loopback address that nothing holds now.
WORD FreeLoopbackPort()
{
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof a;
    WORD port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    closesocket(s);
    return port;
}

// The objects the agent serves under the maker's subtree: the device-id object, an id longer than
// 255 bytes (a two-byte length in the answer) and an empty one; the agent caches what it is given,
// so each answer has an object of its own.
std::string LongId()
{
    std::string id = "MFG:QNTRA;CMD:QTL,REMOTE1;MDL:KV470;CLS:PRINTER;DES:";
    while (id.size() < 400) id += "KV470 large-format photo printer ";
    return id + ";";
}
constexpr char kLongIdOid[] = "1.3.6.1.4.1.64470.2.1.2.0";
constexpr char kEmptyOid[] = "1.3.6.1.4.1.64470.2.1.3.0";
constexpr char kUnservedOid[] = "1.3.6.1.4.1.64470.2.1.9.0";

// snmpd in a folder of its own under /tmp: its configuration, the pass script that answers the
// objects, its log and the watchdog.
class SnmpAgent {
public:
    bool Start(std::string& why)
    {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return why = "no Winsock", false;
        winsock_ = true;
        port_ = FreeLoopbackPort();
        if (port_ == 0) return why = "no free UDP port on 127.0.0.1", false;
        unix_ = "/tmp/kv-snmpagent-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64());
        dos_ = L"Z:" + std::wstring(unix_.begin(), unix_.end());
        for (auto& c : dos_)
            if (c == L'/') c = L'\\';
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(dos_ + L"\\persist"), error);
        if (error) return why = "cannot make " + unix_, false;
        WriteAll(dos_ + L"\\snmpd.conf",
                 "rocommunity public 127.0.0.1 .1.3.6.1.4.1.64470\n"
                 "pass .1.3.6.1.4.1.64470.2.1 /bin/sh " + unix_ + "/pass.sh\n");
        WriteAll(dos_ + L"\\pass.sh",
                 "[ \"$1\" = -g ] || exit 0\n"
                 "case $2 in\n"
                 ".1.3.6.1.4.1.64470.2.1.1.0) value='" + std::string(kDeviceId) + "' ;;\n"
                 ".1.3.6.1.4.1.64470.2.1.2.0) value='" + LongId() + "' ;;\n"
                 ".1.3.6.1.4.1.64470.2.1.3.0) value= ;;\n"
                 "*) exit 0 ;;\n"
                 "esac\n"
                 "printf '%s\\nstring\\n%s\\n' \"$2\" \"$value\"\n");
        WriteAll(dos_ + L"\\agent.sh",
                 "dir=$1\n"
                 "export SNMP_PERSISTENT_DIR=\"$dir/persist\" MIBS=\n"
                 "/usr/sbin/snmpd -f -C -c \"$dir/snmpd.conf\" -Lf \"$dir/snmpd.log\" udp:127.0.0.1:$2 &\n"
                 "agent=$!\n"
                 "i=0\n"
                 "while [ -e \"$dir/running\" ] && [ $i -lt 600 ] && kill -0 $agent 2>/dev/null; do sleep 0.1; i=$((i+1)); done\n"
                 "kill $agent 2>/dev/null\n"
                 "wait $agent\n"
                 ": > \"$dir/stopped\"\n");
        WriteAll(dos_ + L"\\running", "");
        const std::string command = "/bin/sh " + unix_ + "/agent.sh " + unix_ + " " + std::to_string(port_);
        std::wstring line(command.begin(), command.end());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // Wine starts a Unix program without a process handle: the files tell how it goes.
        if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            return why = "cannot start /bin/sh from Wine", false;
        if (process.hThread) CloseHandle(process.hThread);
        if (process.hProcess) CloseHandle(process.hProcess);
        started_ = true;
        // Ready when its log says it started (it opens its port first); gone when the watchdog
        // wrote "stopped" (a port another program took meanwhile, a configuration it refused).
        for (int i = 0; i < 300; ++i) {
            const std::string log = ReadAll(dos_ + L"\\snmpd.log");
            if (log.find("NET-SNMP version") != std::string::npos) return true;
            if (Exists(dos_ + L"\\stopped")) return why = "snmpd ended at once: " + log, false;
            Sleep(50);
        }
        return why = "snmpd did not start within 15 s: " + ReadAll(dos_ + L"\\snmpd.log"), false;
    }

    WORD Port() const { return port_; }

    ~SnmpAgent()
    {
        if (started_) {
            DeleteFileW((dos_ + L"\\running").c_str());
            for (int i = 0; i < 200 && !Exists(dos_ + L"\\stopped"); ++i) Sleep(50);
            EXPECT_TRUE(Exists(dos_ + L"\\stopped")) << "the agent did not stop";
        }
        if (!dos_.empty()) {
            std::error_code error;
            std::filesystem::remove_all(std::filesystem::path(dos_), error);
        }
        if (winsock_) WSACleanup();
    }

private:
    bool winsock_ = false, started_ = false;
    WORD port_ = 0;
    std::string unix_;
    std::wstring dos_;
};

class SnmpAgentRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The agent answers in real time: the driver polls for its answer on the real clock.
        ASSERT_EQ(KVPE_OK, KvPeClockReal());
        if (!Exists(kAgent)) {
            skip_ = "snmpd is not installed here (apt-get install snmpd): the SNMP road is not run against an agent";
            return;
        }
        agent_ = std::make_unique<SnmpAgent>();
        std::string why;
        if (!agent_->Start(why)) failure_ = why;
        KvWinSnmpSetAgentPort(agent_->Port());
    }
    static void TearDownTestSuite()
    {
        agent_.reset();
        KvWinSnmpSetAgentPort(161);
    }
    void SetUp() override
    {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        ASSERT_TRUE(failure_.empty()) << failure_;
    }
    // Every handle and descriptor of a request goes back to the library, and WinSNMP is ended.
    static void ExpectAllFreed()
    {
        EXPECT_EQ(0, KvWinSnmpLiveHandles());
        EXPECT_EQ(0, KvWinSnmpLiveDescriptors());
        EXPECT_EQ(0, KvWinSnmpStartups());
    }

    static inline std::unique_ptr<SnmpAgent> agent_;
    static inline std::string skip_, failure_;
};

TEST_F(SnmpAgentRoad, TheDeviceIdObjectIsReadFromTheAgent)
{
    const LONG sent = KvWinSnmpSentCount();
    std::unique_ptr<ISnmpSession> session = MakeWinSnmpSession();
    std::string id;
    ASSERT_TRUE(SnmpDeviceId(*session, "127.0.0.1", kDefaultDeviceIdOid, id));
    EXPECT_EQ(kDeviceId, id);
    EXPECT_EQ(sent + 1, KvWinSnmpSentCount());
    ExpectAllFreed();
    EXPECT_NE(nullptr, GetModuleHandleW(L"KvWinSnmp.dll")) << "the emulated platform's WinSNMP library served it";
    // A second request on the same session object starts over and reads the id again.
    ASSERT_TRUE(SnmpDeviceId(*session, "127.0.0.1", kDefaultDeviceIdOid, id));
    EXPECT_EQ(kDeviceId, id);
    ExpectAllFreed();
}

TEST_F(SnmpAgentRoad, ALongIdComesWhole)
{
    // Over 255 bytes: the agent's answer has a two-byte length. (The driver's setting
    // "DeviceIdOid" names the object; here another one.)
    std::string id;
    ASSERT_TRUE(SnmpDeviceId(*MakeWinSnmpSession(), "127.0.0.1", kLongIdOid, id));
    EXPECT_EQ(LongId(), id);
    ExpectAllFreed();
}

TEST_F(SnmpAgentRoad, AnObjectTheAgentDoesNotServeGivesNoId)
{
    // The agent answers v1's noSuchName (2) for an object outside what it serves: the GET is
    // answered, the id is not given.
    SnmpValue value;
    std::unique_ptr<ISnmpSession> session = MakeWinSnmpSession();
    ASSERT_EQ(kSnmpOk, SnmpGet(*session, "127.0.0.1", "public", kUnservedOid, value));
    EXPECT_EQ(2, value.errorStatus);
    std::string id = "left over";
    EXPECT_FALSE(SnmpDeviceId(*session, "127.0.0.1", kUnservedOid, id));
    EXPECT_TRUE(id.empty());
    ExpectAllFreed();
    // An empty string at the agent gives no id either, though its answer is read.
    ASSERT_EQ(kSnmpOk, SnmpGet(*session, "127.0.0.1", "public", kEmptyOid, value));
    EXPECT_EQ(0, value.errorStatus);
    EXPECT_EQ(kSnmpOctetString, value.syntax);
    EXPECT_TRUE(value.bytes.empty());
    EXPECT_FALSE(SnmpDeviceId(*session, "127.0.0.1", kEmptyOid, id));
    ExpectAllFreed();
}

}  // namespace
}  // namespace kv::driversystem
