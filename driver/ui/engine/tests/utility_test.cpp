// Utility command lines from the status-monitor module's record (codes 0-9, parameter files made
// only where a utility reads one) and the browser elevation-policy entries.
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

using modeldata::RegRoot;
using modeldata::RegType;
using modeldata::RegView;
using modeldata::test::kDriverFolder;
using modeldata::test::kPrinter;

Text FileText(const std::vector<std::uint8_t>& bytes) {
    Text t;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) t.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return t;
}

class Utility : public EngineTest {
protected:
    void SetUp() override {
        data = w.Make();
        ASSERT_TRUE(data);
        printer = u"\"" + kPrinter + u"\"";
    }
    // The code's line, result and parameter file (none: no file was made).
    struct Built {
        std::int16_t result;
        Text line;
        bool file;
        Text fileText;
    };
    Built Build(std::uint16_t code, const std::uint32_t* job = nullptr) {
        char16_t buffer[261];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        buffer[260] = 0;
        const int before = w.model.tempFiles;
        Built b{data->BuildUtilityCommandLine(buffer, 260, code, job), Text(buffer), w.model.tempFiles != before, {}};
        if (b.file) b.fileText = FileText(w.model.files[u"C:\\temp\\qyi" + Text(1, char16_t(u'0' + before)) + u".tmp"]);
        return b;
    }
    Text printer;
};

TEST_F(Utility, CommandLinesByCode) {
    const Text dir = kDriverFolder;
    const Text file0 = u"\"C:\\temp\\qyi0.tmp\"";
    const std::uint32_t job = 42;
    struct Case { std::uint16_t code; const std::uint32_t* job; std::uint32_t kind; std::int16_t result; Text line; bool file; Text fileText; };
    const Text untouched(260, u'#');
    const Case cases[] = {
        {0, nullptr, 2, 4, dir + u"Setup.exe /I:\"QYINST\"", false, {}},
        {1, nullptr, 1, 3, dir + u"Setup.exe /I:\"QYINST\" /NP", false, {}},
        {5, nullptr, 2, 4, untouched, false, {}},
        {6, nullptr, 2, 4, dir + u"StatusPr.dll", false, {}},
        {9, nullptr, 2, 4, dir + u"Reader.exe /P " + printer + u" /I", false, {}},
        {3, nullptr, 2, 4, dir + u"Utility.exe /FU " + file0, true, u"/P " + printer + u"\r\n/E"},
        {3, nullptr, 1, 3, dir + u"Utility.exe /FU " + file0, true, u"/P " + printer},
        {7, &job, 1, 3, dir + u"Monitor.exe /MON /FU " + file0, true, u"/P " + printer + u"\r\n/J \"42\""},
        {7, nullptr, 1, 3, dir + u"Monitor.exe /MON /FU " + file0, true, u"/P " + printer + u"\r\n"},
        {7, nullptr, 2, 4, dir + u"Monitor.exe /MON /FU " + file0, true, u"/P " + printer + u"\r\n\r\n/EPM \"1\""},
        {8, &job, 2, 4, dir + u"Monitor.exe /MON /FU " + file0, true, u"/P " + printer + u"\r\n/J \"42\"\r\n/EPM \"0\""},
        {8, nullptr, 1, 3, untouched, false, {}},
        {4, nullptr, 2, 4, untouched, false, {}},
        {10, nullptr, 2, 4, untouched, false, {}},
        {2, nullptr, 2, 4, dir + u"Reader.exe /FU " + file0, true, u"/P " + printer},
    };
    for (const Case& c : cases) {
        w.model.tempFiles = 0;
        w.model.files.erase(u"C:\\temp\\qyi0.tmp");
        w.engine.statusRecord.kind = c.kind;
        const Built b = Build(c.code, c.job);
        EXPECT_EQ(b.result, c.result) << "code " << c.code << " kind " << c.kind;
        EXPECT_EQ(b.line, c.line) << "code " << c.code << " kind " << c.kind;
        EXPECT_EQ(b.file, c.file) << "code " << c.code << " kind " << c.kind;
        EXPECT_EQ(b.fileText, c.fileText) << "code " << c.code << " kind " << c.kind;
    }
}

TEST_F(Utility, PrintManagerModuleAnswersAndFailures) {
    w.engine.printManagerInUse = true;
    Built b = Build(2);
    EXPECT_EQ(b.result, 4);
    EXPECT_EQ(b.line, w.engine.printManagerTool + u" /STM /P:" + printer) << "the tool path, not the driver folder";
    EXPECT_TRUE(b.file) << "the file is still made";
    EXPECT_EQ(b.fileText, u"");
    w.engine.utilityLibrary = false;
    EXPECT_EQ(Build(2).result, -1);
    // The module's answers.
    struct Case { int answer; std::int16_t result; };
    for (Case c : {Case{0, 1}, Case{3, 1}, Case{-1, -1}, Case{2, 2}}) {
        w.engine.statusAnswer = c.answer;
        EXPECT_EQ(Build(0).result, c.result) << c.answer;
    }
    // A line longer than the buffer is cut, terminated within the capacity.
    w.engine.statusAnswer = 1;
    w.engine.statusRecord.installArgument = Text(400, u'x');
    char16_t small[16];
    std::fill(std::begin(small), std::end(small), u'#');
    EXPECT_EQ(data->BuildUtilityCommandLine(small, 10, 0, nullptr), 4);
    EXPECT_EQ(Text(small).size(), 9u);
}

TEST_F(Utility, ElevationPolicyEntriesWithTerminatedStrings) {
    const Text policy = u"SOFTWARE\\Microsoft\\Internet Explorer\\Low Rights\\ElevationPolicy";
    EXPECT_EQ(data->RegisterElevationPolicy(2), 1) << "no policy key: nothing to do";
    EXPECT_EQ(w.engine.guids, 0);
    EXPECT_EQ(data->RegisterElevationPolicy(3), 0);
    std::uint32_t disposition = 0;
    ASSERT_EQ(w.model.RegKeyCreate(RegRoot::LocalMachine, RegView::Native, policy, disposition), 0);
    ASSERT_EQ(data->RegisterElevationPolicy(2), 1);
    RegType type{};
    std::vector<std::uint8_t> guid, name, path, rule;
    ASSERT_EQ(w.model.RegRead(RegRoot::LocalMachine, RegView::Native, u"SOFTWARE\\Norda\\PRINTER", u"APP2", type, guid), 0);
    ASSERT_EQ(guid.size(), 37u * 2) << "the GUID and its terminator";
    EXPECT_EQ(guid[72], 0);
    EXPECT_EQ(guid[73], 0);
    const Text key = policy + u"\\{" + FileText(guid).substr(0, 36) + u"}";
    ASSERT_EQ(w.model.RegRead(RegRoot::LocalMachine, RegView::Native, key, u"AppName", type, name), 0);
    EXPECT_EQ(FileText(name), Text(u"Monitor.exe") + u'\0');
    ASSERT_EQ(w.model.RegRead(RegRoot::LocalMachine, RegView::Native, key, u"AppPath", type, path), 0);
    EXPECT_EQ(path.back(), 0);
    ASSERT_EQ(w.model.RegRead(RegRoot::LocalMachine, RegView::Native, key, u"Policy", type, rule), 0);
    EXPECT_EQ(rule, (std::vector<std::uint8_t>{3, 0, 0, 0}));
    // A second registration finds the stored GUID and writes nothing.
    const auto values = w.model.registry.size();
    EXPECT_EQ(data->RegisterElevationPolicy(2), 1);
    EXPECT_EQ(w.model.registry.size(), values);
    EXPECT_EQ(w.engine.guids, 1);
    // Entry 1 needs the pre-print utility, which the KV470 data set does not name.
    EXPECT_EQ(data->RegisterElevationPolicy(1), 0);
}

}  // namespace
}  // namespace kv::driverui::test
