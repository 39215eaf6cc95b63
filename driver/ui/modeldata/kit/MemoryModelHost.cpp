/*
 * Keeps profile files, registry keys and language answers in the host's public maps and works on
 * them with the result codes callers expect. Profile writes decode a file, edit its lines and
 * store new bytes; profile reads go through a parsed copy that is rebuilt once those bytes differ.
 * Registry operations combine two containers, values in `registry` and created keys in `keys`, and
 * a key counts as existing if either holds it or something below it. The registry service, key
 * reader and language manager handed out refer back to the host's own state, so the host must
 * outlive them.
 */
#include "driver/ui/modeldata/kit/MemoryModelHost.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kv::modeldata::test {

namespace {

// Carriage returns are trimmed along with blanks and tabs because the profile reader splits at
// line feeds alone. For a text of blanks only, the first loop runs to the end and the result is
// empty.
Text Trim(const Text& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t' || s[a] == u'\r')) ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t' || s[b - 1] == u'\r')) --b;
    return s.substr(a, b - a);
}

// Folds a to z and leaves other letters alone. It must fold the same letters as EqualNoCase: reads
// look keys up through Upper, writes find them through EqualNoCase, and a difference would make
// the two disagree on which line is meant.
Text Upper(const Text& a) {
    Text out = a;
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    return out;
}

// The index key of a section's key: both names in capitals, a line feed (in neither) between.
Text IndexKey(const Text& section, const Text& key) { return Upper(section) + u'\n' + Upper(key); }

bool EqualNoCase(const Text& a, const Text& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The text of a profile file: UTF-16LE after a byte-order mark FF FE, else one byte a character.
Text Decode(const std::vector<std::uint8_t>& bytes, bool& wide) {
    Text text;
    wide = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    if (wide) {
        // The low byte comes first, so 41 00 gives U+0041. The i + 1 test drops an odd last byte
        // instead of reading past the end.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
    } else {
        // Bytes are not combined, so the UTF-8 pair C3 A9 becomes two characters; Encode turns
        // them back into the same two bytes.
        for (std::uint8_t b : bytes) text.push_back(char16_t(b));
    }
    return text;
}

// Undoes Decode when given the flag Decode reported, so an edited file keeps its encoding and its
// byte-order mark. A narrow file gets the low byte of each character.
std::vector<std::uint8_t> Encode(const Text& text, bool wide) {
    std::vector<std::uint8_t> bytes;
    if (wide) {
        bytes = {0xFF, 0xFE};
        for (char16_t c : text) { bytes.push_back(std::uint8_t(c)); bytes.push_back(std::uint8_t(c >> 8)); }
    } else {
        for (char16_t c : text) bytes.push_back(std::uint8_t(c));
    }
    return bytes;
}

}  // namespace

bool MemoryModelHost::WriteProfileValue(const Text& file, const Text& section, const Text& key, const Text& value) {
    bool wide = false;
    auto it = files.find(file);
    // A missing file starts as empty text with wide still false, so writing to it creates a
    // one-byte file.
    Text text = it == files.end() ? Text() : Decode(it->second, wide);
    std::vector<Text> lines;
    // Text that ends in a line feed adds no empty last line, because pos then equals the size.
    // Otherwise each rewrite would make the file one line longer.
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find(u'\n', pos);
        if (end == Text::npos) end = text.size();
        Text line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        lines.push_back(line);
        pos = end + 1;
    }
    Text current;
    // Holds one of three things: npos while the section has not been seen, npos - 1 once the key's
    // line has been replaced, or else the index just after the section's last line so far. With
    // lines [A], x=1, [B], adding y to A finds 2 and inserts before [B].
    std::size_t sectionEnd = Text::npos;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Text line = Trim(lines[i]);
        if (!line.empty() && line[0] == u'[') {
            const auto close = line.find(u']');
            // A header without a closing bracket names the empty section, as it does in
            // ProfileLines, so reads and writes agree on where the lines below it belong.
            current = close == Text::npos ? Text() : line.substr(1, close - 1);
            if (EqualNoCase(current, section)) sectionEnd = i + 1;
            continue;
        }
        if (!EqualNoCase(current, section)) continue;
        sectionEnd = i + 1;
        const auto eq = line.find(u'=');
        if (eq != Text::npos && EqualNoCase(Trim(line.substr(0, eq)), key)) {
            // The line takes the caller's spelling of the key. The search stops at this first
            // match, which is also the line a read returns; later duplicates stay as they are.
            lines[i] = key + u"=" + value;
            sectionEnd = Text::npos - 1;
            break;
        }
    }
    if (sectionEnd == Text::npos) {
        lines.push_back(u"[" + section + u"]");
        lines.push_back(key + u"=" + value);
    } else if (sectionEnd != Text::npos - 1) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), key + u"=" + value);
    }
    Text out;
    // The line ends were stripped while splitting, so a file that had bare line feeds comes out
    // with carriage return and line feed throughout.
    for (const Text& l : lines) out += l + u"\r\n";
    files[file] = Encode(out, wide);
    return true;
}

// The profile file as the system reads it: ASCII or UTF-8 text, "[section]" lines and
// "key=value" lines, names compared without regard to case, surrounding blanks and one pair of
// quotes removed from values.
const MemoryModelHost::ParsedProfile& MemoryModelHost::ProfileLines(const Text& file,
                                                                   const std::vector<std::uint8_t>& bytes) {
    // Creates an empty entry for a file seen for the first time. The returned reference stays good
    // while other files are added, since map elements do not move, but its contents change when
    // this file is parsed again.
    ParsedProfile& parsed = parsedProfiles[file];
    // Comparing the whole contents catches changes made straight to `files`. A file without key
    // lines is parsed on each call, because an empty list also marks a new entry.
    if (!parsed.lines.empty() && parsed.bytes == bytes) return parsed;
    parsed.bytes = bytes;
    parsed.lines.clear();
    // The index must be emptied with the lines: emplace keeps an entry that is already there, so
    // an old one would go on pointing at a line number of the previous contents.
    parsed.index.clear();
    bool wide = false;
    const Text text = Decode(bytes, wide);
    Text current;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find(u'\n', pos);
        if (end == Text::npos) end = text.size();
        const Text line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == u';') continue;
        if (line[0] == u'[') {
            const auto close = line.find(u']');
            current = close == Text::npos ? Text() : line.substr(1, close - 1);
            continue;
        }
        const auto eq = line.find(u'=');
        if (eq == Text::npos) continue;
        Text v = Trim(line.substr(eq + 1));
        // Needs two characters, so that a value of one lone quote is kept. The value "a b" in
        // quotes loses them, while blanks inside the quotes survive because trimming came first.
        if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"') v = v.substr(1, v.size() - 2);
        parsed.lines.push_back({current, Trim(line.substr(0, eq)), v});
        // The first line of a key counts.
        parsed.index.emplace(IndexKey(current, parsed.lines.back().key), parsed.lines.size() - 1);
    }
    return parsed;
}

// On failure the value is left untouched. A key with nothing after its equals sign is found, and
// gives true with an empty value.
bool MemoryModelHost::ReadProfileString(const Text& file, const Text& section, const Text& key, Text& value) {
    auto it = files.find(file);
    if (it == files.end() || key.empty()) return false;
    const ParsedProfile& parsed = ProfileLines(file, it->second);
    const auto found = parsed.index.find(IndexKey(section, key));
    if (found == parsed.index.end()) return false;
    value = parsed.lines[found->second].value;
    return true;
}

namespace {
// Forwards to the host with the root fixed to LocalMachine, so what is written through the service
// is seen by direct reads and the other way round. Calls are logged before they are forwarded, so
// failed ones appear too; KeyExists is not logged.
class MemoryRegistryService : public IRegistryService {
public:
    explicit MemoryRegistryService(MemoryModelHost& host) : host_(host) {}
    long Read(RegView view, const Text& key, const Text& value, RegType& type, std::vector<std::uint8_t>& data) override {
        host_.service.calls.push_back(u"read " + key + u"|" + value);
        return host_.RegRead(RegRoot::LocalMachine, view, key, value, type, data);
    }
    long Write(RegView view, const Text& key, const Text& value, RegType type, const std::uint8_t* data, std::size_t size,
               bool create) override {
        host_.service.calls.push_back(u"write " + key + u"|" + value);
        return host_.RegWrite(RegRoot::LocalMachine, view, key, value, type, data, size, create);
    }
    long DeleteValue(RegView view, const Text& key, const Text& value) override {
        host_.service.calls.push_back(u"delete " + key + u"|" + value);
        // Returns before the registry is touched, so the value stays although the call is in the
        // log.
        if (host_.service.lacksDeleteValue) return 13;
        return host_.RegRemoveValue(RegRoot::LocalMachine, view, key, value);
    }
    bool KeyExists(RegView view, const Text& key) override { return host_.RegKeyExists(RegRoot::LocalMachine, view, key); }
    long CreateKey(RegView view, const Text& key, std::uint32_t& disposition) override {
        host_.service.calls.push_back(u"create " + key);
        return host_.RegKeyCreate(RegRoot::LocalMachine, view, key, disposition);
    }
    long DeleteKey(RegView view, const Text& key) override {
        host_.service.calls.push_back(u"deletekey " + key);
        return host_.RegKeyDelete(RegRoot::LocalMachine, view, key);
    }
    long QueryKeyCounts(RegView view, const Text& key, RegKeyCounts& counts) override {
        host_.service.calls.push_back(u"counts " + key);
        return host_.RegQueryKeyCounts(RegRoot::LocalMachine, view, key, counts);
    }
    long EnumSubKeys(RegView view, const Text& key, std::vector<Text>& names) override {
        host_.service.calls.push_back(u"enum " + key);
        return host_.RegEnumSubKeys(RegRoot::LocalMachine, view, key, names);
    }

private:
    MemoryModelHost& host_;
};
}  // namespace

namespace {
// Walks a list of names taken when the key was opened, so sub-keys added or deleted later do not
// shift the indexes during an enumeration.
class MemoryRegKeyReader : public IRegKeyReader {
public:
    // Counts the reader as open until its destructor runs; openKeys above zero therefore means
    // that a caller still holds a reader.
    MemoryRegKeyReader(std::vector<Text> subKeys, int& open) : subKeys_(std::move(subKeys)), open_(open) { ++open_; }
    ~MemoryRegKeyReader() override { --open_; }
    long EnumSubKey(std::uint32_t index, Text& name) override {
        if (index >= subKeys_.size()) return 259;  // ERROR_NO_MORE_ITEMS
        name = subKeys_[index];
        return 0;
    }

private:
    std::vector<Text> subKeys_;
    int& open_;
};
}  // namespace

// Derives sub-keys from full paths, as no tree is stored. For key A, the paths A\B\C and A\D give
// B and D, while AB\C is refused because a backslash must follow the key's own length.
std::vector<Text> MemoryModelHost::SubKeys(int root, int view, const Text& key) const {
    std::vector<Text> subKeys;
    auto take = [&](int r, int v, const Text& path) {
        // The length test must come before the look at path[key.size()]; it also leaves out the
        // key itself.
        if (r != root || v != view || path.size() <= key.size() + 1 || path.compare(0, key.size(), key) != 0 ||
            path[key.size()] != u'\\')
            return;
        const Text rest = path.substr(key.size() + 1);
        subKeys.push_back(rest.substr(0, rest.find(u'\\')));
    };
    for (const auto& entry : registry) take(std::get<0>(entry.first), std::get<1>(entry.first), std::get<2>(entry.first));
    for (const auto& k : keys) take(std::get<0>(k), std::get<1>(k), std::get<2>(k));
    // unique removes neighbours only, so the sort has to come first. A sub-key holding three
    // values is collected three times and listed once.
    std::sort(subKeys.begin(), subKeys.end());
    subKeys.erase(std::unique(subKeys.begin(), subKeys.end()), subKeys.end());
    return subKeys;
}

long MemoryModelHost::RegKeyCreate(RegRoot root, RegView view, const Text& key, std::uint32_t& disposition) {
    const int v = ViewOf(view);
    if (key.empty()) return 87;
    // Native in failView means that no view fails. It needs its own test because ViewOf maps
    // Native and View64 to the same number, and all 64-bit writes would fail without it.
    if (failView != RegView::Native && v == ViewOf(failView)) return 5;
    // Must be worked out before the inserts below, or the key would always be found. It is 2 for a
    // key that was there, even if only implied by a value beneath it, and 1 for a new one.
    disposition = KeyExists(int(root), v, key) ? 2 : 1;
    // As the registry does, every key on the way is made too.
    for (std::size_t slash = key.find(u'\\'); slash != Text::npos; slash = key.find(u'\\', slash + 1))
        keys.insert(RegKeyPath(int(root), v, key.substr(0, slash)));
    // The loop stops at the last backslash: for A\B\C it adds A and A\B, and this line adds the
    // full path.
    keys.insert(RegKeyPath(int(root), v, key));
    return 0;
}

long MemoryModelHost::RegKeyDelete(RegRoot root, RegView view, const Text& key) {
    const int v = ViewOf(view);
    if (key.empty()) return 87;
    if (failView != RegView::Native && v == ViewOf(failView)) return 5;
    if (!KeyExists(int(root), v, key)) return 2;
    // A key with sub-keys is refused, so a caller deleting a tree must work from the deepest keys
    // upwards.
    if (!SubKeys(int(root), v, key).empty()) return 5;
    // Both containers must let go of the key, since a value left in `registry` would keep it in
    // existence. A parent that existed only through this key disappears with it.
    keys.erase(RegKeyPath(int(root), v, key));
    for (auto it = registry.begin(); it != registry.end();)
        it = std::get<0>(it->first) == int(root) && std::get<1>(it->first) == v && std::get<2>(it->first) == key
                 ? registry.erase(it) : std::next(it);
    return 0;
}

// On failure the counts are left as they were. Values are counted for the exact key, not those
// below it, and failView is not consulted, so reading still works in a failing view.
long MemoryModelHost::RegQueryKeyCounts(RegRoot root, RegView view, const Text& key, RegKeyCounts& counts) {
    const int v = ViewOf(view);
    if (key.empty() || !KeyExists(int(root), v, key)) return 2;
    counts.subKeys = static_cast<std::uint32_t>(SubKeys(int(root), v, key).size());
    counts.values = 0;
    for (const auto& entry : registry)
        if (std::get<0>(entry.first) == int(root) && std::get<1>(entry.first) == v && std::get<2>(entry.first) == key)
            ++counts.values;
    return 0;
}

long MemoryModelHost::RegEnumSubKeys(RegRoot root, RegView view, const Text& key, std::vector<Text>& names) {
    const int v = ViewOf(view);
    if (key.empty() || !KeyExists(int(root), v, key)) return 2;
    names = SubKeys(int(root), v, key);
    return 0;
}

// A missing key gives a null pointer and no code, and leaves openKeys unchanged.
std::unique_ptr<IRegKeyReader> MemoryModelHost::RegOpenKeyForRead(RegRoot root, RegView view, const Text& key) {
    const int v = ViewOf(view);
    if (key.empty() || !KeyExists(int(root), v, key)) return nullptr;
    std::vector<Text> subKeys = SubKeys(int(root), v, key);
    return std::make_unique<MemoryRegKeyReader>(std::move(subKeys), openKeys);
}

std::unique_ptr<IRegistryService> MemoryModelHost::LoadRegistryService(const Text& modulePath) {
    if (!service.present || modulePath.empty()) return nullptr;
    // Recorded on a successful load only, so a refused one leaves the earlier path in place.
    service.path = modulePath;
    return std::make_unique<MemoryRegistryService>(*this);
}

namespace {
// Has no state of its own: the selection, printer handle and call log live in the host's
// `language`, so a second manager continues where the first stopped.
class MemoryLanguageManager : public ILanguageManager {
public:
    explicit MemoryLanguageManager(MemoryModelHost& host) : host_(host) {}
    long Initialize(const Text& driver, const Text& infoFile, const Text& printer, void* printerHandle) override {
        host_.language.calls.push_back(u"init " + driver + u"|" + infoFile + u"|" + printer);
        // Stored before the arguments are judged, so HoldsPrinter reports a handle even after an
        // Initialize that failed.
        host_.language.printerHandle = printerHandle;
        return driver.empty() || infoFile.empty() ? kHrInvalidArg : host_.language.initResult;
    }
    long GetLibraryPath(const Text& key, Text& path) override { return Path(u"path ", key, path); }
    long GetLibraryPath2(const Text& key, Text& path) override { return Path(u"path2 ", key, path); }
    // Size is in bytes, going in as the room available and coming out as the amount written or
    // needed. Text answers for kinds 4 and 7 are chosen first and copied at the end, after the
    // kinds with their own layout have returned.
    long GetInformation(int kind, const void* request, std::size_t requestSize, void* out, std::size_t& size) override {
        host_.language.calls.push_back(u"info " + Text(1, char16_t(u'0' + kind)));
        Text text;
        if (kind == 4) text = host_.language.watermarkFile;
        if (kind == 7) text = host_.language.region;
        if (kind == 3 && !request) {
            // Without a request: the 16-bit default language.
            if (!out || size < 2) return kHrInvalidArg;
            std::memcpy(out, &host_.language.languageId, 2);
            size = 2;
            return kHrOk;
        }
        if (kind == 3) {
            // Request: two pointers in 8-byte slots; answer: the language id and its name.
            if (!request || requestSize != 16 || !out || size < 2) return kHrInvalidArg;
            if (host_.language.requestResult != kHrOk) return host_.language.requestResult;
            std::uint16_t id = host_.language.languageId;
            std::memcpy(out, &id, 2);
            const Text& name = host_.language.languageName;
            // The check for two bytes above keeps size - 2 from wrapping round. With room for 10
            // bytes, (10 - 2) / 2 allows four characters, so English is cut to Engl and size
            // becomes 10; no terminator is written.
            const std::size_t n = std::min((size - 2) / 2, name.size());
            std::memcpy(static_cast<std::uint8_t*>(out) + 2, name.data(), n * 2);
            size = 2 + n * 2;
            return kHrOk;
        }
        if (kind == 1) {
            // The languages of the module, 16-bit values.
            const std::vector<std::uint16_t>& list = host_.language.languages;
            if (list.empty()) return kHrFail;
            const std::size_t bytes = list.size() * 2;
            // A caller may ask with no buffer first: three languages report 6 bytes and kHrFalse,
            // and a second call with that room gets the list.
            if (!out || size < bytes) {
                size = bytes;
                return kHrFalse;
            }
            std::memcpy(out, list.data(), bytes);
            size = bytes;
            return kHrOk;
        }
        // Must stand before the text answer: a buffer of exactly four bytes without a request is
        // what tells this number from the region text of the same kind.
        if (kind == 7 && !request && size == 4 && out) {
            std::memcpy(out, &host_.language.changeInPlace, 4);
            return kHrOk;
        }
        if (kind == 2) {
            if (host_.language.askedFails || !out || size < 2) return kHrFail;
            std::memcpy(out, &host_.language.asked, 2);
            size = 2;
            return kHrOk;
        }
        if (kind == 5) {
            if (!out || size < 2) return kHrInvalidArg;
            std::memcpy(out, &host_.language.current, 2);
            size = 2;
            return kHrOk;
        }
        if (text.empty()) return kHrFail;
        // The terminating zero is included, so a text of two characters needs 6 bytes.
        if (!out || size < (text.size() + 1) * 2) {
            size = (text.size() + 1) * 2;
            return kHrFalse;
        }
        std::memcpy(out, text.c_str(), (text.size() + 1) * 2);
        size = (text.size() + 1) * 2;
        return kHrOk;
    }

    long SelectLanguage(std::uint16_t language) override {
        const std::string number = std::to_string(language);
        host_.language.calls.push_back(u"select " + Text(number.begin(), number.end()));
        auto it = host_.language.pathsByLanguage.find(language);
        if (it == host_.language.pathsByLanguage.end()) return kHrFail;
        // Replaces the whole set of paths, so keys the new language lacks stop resolving. An
        // unknown language returns earlier and leaves paths and current alone.
        host_.language.paths = it->second;
        host_.language.current = language;
        return kHrOk;
    }

    long ChangeLanguage(std::uint16_t language) override {
        Log(u"change ", language);
        // Zero and positive results both count as success. Unlike SelectLanguage this also sets
        // `asked`, and it leaves the library paths unchanged.
        if (host_.language.changeResult >= 0) host_.language.current = host_.language.asked = language;
        return host_.language.changeResult;
    }
    long DestroyLangInformation() override {
        host_.language.calls.push_back(u"destroy");
        return host_.language.destroyResult;
    }
    bool HoldsPrinter() const override { return host_.language.printerHandle != nullptr; }
    long UpdateInstalledRegion(int always) override {
        Log(u"region ", always);
        return host_.language.forwardResult;
    }
    long UpdateShortcuts(const int* skipKinds, int count) override {
        // Logs -1 for a null list, which keeps it apart from a list given with a count of 0.
        Log(u"shortcuts ", skipKinds ? count : -1);
        return host_.language.forwardResult;
    }
    long RemoveShortcuts() override {
        host_.language.calls.push_back(u"remove");
        return host_.language.forwardResult;
    }
    long CreateLangInformation() override {
        host_.language.calls.push_back(u"create");
        return host_.language.forwardResult;
    }

private:
    void Log(const char16_t* call, long value) {
        const std::string number = std::to_string(value);
        host_.language.calls.push_back(call + Text(number.begin(), number.end()));
    }
    // Serves both library-path calls from the same map; they differ only in the log text. A
    // missing key leaves the caller's path untouched.
    long Path(const char16_t* call, const Text& key, Text& path) {
        host_.language.calls.push_back(call + key);
        auto it = host_.language.paths.find(key);
        if (it == host_.language.paths.end()) return kHrFail;
        path = it->second;
        return kHrOk;
    }
    MemoryModelHost& host_;
};
}  // namespace

std::unique_ptr<ILanguageManager> MemoryModelHost::CreateLanguageManager() {
    if (!language.available) return nullptr;
    return std::make_unique<MemoryLanguageManager>(*this);
}

}  // namespace kv::modeldata::test
