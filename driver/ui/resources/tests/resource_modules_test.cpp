// The resource modules of the driver, loaded as data files as the property sheets load them:
// every bitmap, icon, cursor, picture, template and text the sheets ask for is there, with the
// sizes, colour depths, control classes and styles the sheets rely on.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include "tests/uidriver/SheetDriver.h"

#include "driver/ui/sheets/BalloonTexts.h"
#include "layers/driverinstall/module_names.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Loads the driver's resource modules as data and compares what they hold with tables of what the
// sheets use. ResourceModule hands out raw bytes and strings, TemplateReader parses the bytes of a
// dialog template into a Template keyed by control id, and ExpectControls matches that against
// ControlRow tables in both directions, so a missing control and an extra one are both reported.
// One test creates the dialogs as real windows to check positions, which the parsed templates do
// not keep. The last tests take the control ids from the templates, ask the balloon code for text
// ids and look those up in the module.
class ResourceModule {
public:
    // Loaded as data, the module runs no DllMain and resolves no imports, so a 64-bit test can
    // open a 32-bit module. A failed load leaves a null handle, which each test checks through
    // get() before going on.
    explicit ResourceModule(const wchar_t* name)
        : module_(LoadLibraryExW((kv::uidriver::ProgramFolder() + name).c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~ResourceModule() {
        if (module_) FreeLibrary(module_);
    }
    HMODULE get() const { return module_; }
    // The bytes of a resource, empty when it is missing.
    std::vector<BYTE> Bytes(int id, LPCWSTR type) const {
        // The handle must not be null here: FindResourceW would then search the test program's own
        // resources and could give a misleading answer.
        HRSRC info = FindResourceW(module_, MAKEINTRESOURCEW(id), type);
        if (!info) return {};
        HGLOBAL data = LoadResource(module_, info);
        const BYTE* p = static_cast<const BYTE*>(LockResource(data));
        // The locked pointer leads into the mapped module and dies with it, so the bytes are
        // copied out. There is no matching unlock or free for a resource.
        return p ? std::vector<BYTE>(p, p + SizeofResource(module_, info)) : std::vector<BYTE>{};
    }
    std::wstring String(int id) const {
        const wchar_t* text = nullptr;
        // With a buffer size of 0, LoadStringW stores a pointer to the text inside the module
        // instead of copying it. That text has no terminating zero, so the returned length is
        // needed to build the string. A missing id returns 0 and becomes an empty string.
        const int n = LoadStringW(module_, id, reinterpret_cast<wchar_t*>(&text), 0);
        return n > 0 ? std::wstring(text, n) : std::wstring();
    }

private:
    HMODULE module_;
};

const wchar_t* CommonModuleName() { return kv::layers::modules::kTaviskimg; }

// The 68 bitmaps drawn with the transparent colour 0xC6C3C6.
const int kMaskIds[] = {5297, 3100, 3101, 3106, 3111, 3116, 3150, 3151, 3156, 3161, 3166, 3200, 3201, 3206, 3211,
                        3216, 3250, 3251, 3256, 3261, 3266, 3300, 3301, 3306, 3311, 3316, 3350, 3351, 3356, 3361,
                        3366, 3400, 3401, 3411, 4050, 4051, 4061, 3500, 3501, 3506, 3511, 3516, 3550, 3551, 3556,
                        3561, 3566, 3600, 3601, 3606, 3611, 3616, 3650, 3651, 3656, 3661, 3666, 4000, 3450, 3451,
                        3456, 3461, 3466, 4070, 4071, 4076, 4081, 4086};

// 63 ids: 12 listed, 11 from 2362, 34 from 2630 and 6 from 5281. The colour previews 5293 to 5296
// are left out because they get stricter checks of their own, and 5297 because it stands in
// kMaskIds.
std::vector<int> PageAndDialogBitmaps() {
    std::vector<int> ids = {2355, 5040, 5290, 5291, 5292, 5298, 5299, 5800, 5801, 5287, 5288, 5289};
    for (int id = 2362; id <= 2372; ++id) ids.push_back(id);
    for (int id = 2630; id <= 2663; ++id) ids.push_back(id);
    for (int id = 5281; id <= 5286; ++id) ids.push_back(id);
    return ids;
}

TEST(ResourceModules, CommonModuleHoldsThePagesBitmapsAndTheCircleCursor) {
    ResourceModule common(CommonModuleName());
    ASSERT_NE(common.get(), nullptr) << "the common resource module loads as a data file";
    std::set<int> mask(std::begin(kMaskIds), std::end(kMaskIds));
    // The set drops duplicates, so an id entered twice in kMaskIds would bring the size below 68.
    ASSERT_EQ(mask.size(), 68u);
    std::vector<int> ids = PageAndDialogBitmaps();
    ids.insert(ids.end(), std::begin(kMaskIds), std::end(kMaskIds));
    for (int id : ids) {
        const std::vector<BYTE> bmp = common.Bytes(id, RT_BITMAP);
        // A bitmap resource has no file header; its bytes start directly with the info header. The
        // size check must come before the cast, or the fields would be read past the end.
        ASSERT_GE(bmp.size(), sizeof(BITMAPINFOHEADER)) << "bitmap " << id << " is missing";
        const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(bmp.data());
        if (mask.count(id)) {
            EXPECT_GT(h->biBitCount, 8) << "bitmap " << id << " is drawn over 8 bits on 0xC6C3C6";
        }
        EXPECT_GT(h->biWidth, 0) << id;
    }
    // A positive biHeight means the bottom row is stored first. Code that walks the pixels
    // directly depends on this, and on 24 bits meaning three bytes to a pixel.
    for (int id = 5293; id <= 5296; ++id) {
        const std::vector<BYTE> bmp = common.Bytes(id, RT_BITMAP);
        ASSERT_FALSE(bmp.empty()) << id;
        const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(bmp.data());
        EXPECT_EQ(h->biBitCount, 24) << "colour preview " << id;
        EXPECT_GT(h->biHeight, 0) << "colour preview " << id << " is bottom-up";
    }
    const std::vector<BYTE> circle = common.Bytes(5297, RT_BITMAP);
    ASSERT_FALSE(circle.empty());
    EXPECT_EQ(reinterpret_cast<const BITMAPINFOHEADER*>(circle.data())->biWidth, 151);
    EXPECT_FALSE(common.Bytes(5279, RT_GROUP_CURSOR).empty()) << "cursor 5279 of the colour circle";
    // Size 0 x 0 without LR_DEFAULTSIZE loads the cursor at its stored size. It is not loaded as
    // shared, so the test has to destroy it.
    HCURSOR cursor = static_cast<HCURSOR>(LoadImageW(common.get(), MAKEINTRESOURCEW(5279), IMAGE_CURSOR, 0, 0, 0));
    EXPECT_NE(cursor, nullptr);
    if (cursor) DestroyCursor(cursor);
    // A listed bitmap is drawn with the mask colour at its corner; others with 0x808000.
    HBITMAP listed = static_cast<HBITMAP>(LoadImageW(common.get(), MAKEINTRESOURCEW(3100), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    // LR_CREATEDIBSECTION keeps the bitmap's own pixel format. Without it the colours could be
    // converted to the screen's depth, and the exact comparisons below could fail on a display
    // with fewer colours.
    HBITMAP plain = static_cast<HBITMAP>(LoadImageW(common.get(), MAKEINTRESOURCEW(2362), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(listed, nullptr);
    ASSERT_NE(plain, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, listed);
    // 0xC6C3C6 in decimal: 0xC6 is 198 and 0xC3 is 195.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(198, 195, 198));
    SelectObject(dc, plain);
    // A COLORREF is stored as 0x00BBGGRR, so 0x808000 is blue 128, green 128 and red 0.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 128, 128));
    // Both bitmaps must be out of the device context before they are deleted; DeleteObject fails
    // on a bitmap that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(listed);
    DeleteObject(plain);
}

TEST(ResourceModules, UiModuleHoldsIconBalloonMarkAndWatermarkPictures) {
    ResourceModule ui(L"Taviskres32.dll");
    ASSERT_NE(ui.get(), nullptr);
    EXPECT_FALSE(ui.Bytes(920, RT_GROUP_ICON).empty()) << "icon 920 of the main page";
    const std::vector<BYTE> mark = ui.Bytes(16151, RT_BITMAP);
    ASSERT_FALSE(mark.empty());
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(mark.data());
    EXPECT_EQ(h->biWidth, 24);
    EXPECT_EQ(h->biHeight, 26);
    for (int i = 0; i < 4; ++i) {
        // These pictures are stored under the custom resource type 16000 as whole bitmap files.
        // Unlike RT_BITMAP resources they keep the 14-byte file header, so they start with "BM"
        // and the info header follows at byte 14.
        const std::vector<BYTE> picture = ui.Bytes(16001 + i, MAKEINTRESOURCEW(16000));
        ASSERT_GT(picture.size(), 54u) << "built-in watermark picture " << 16001 + i;
        EXPECT_EQ(picture[0], 'B');
        EXPECT_EQ(picture[1], 'M');
        // The first field of the DIB header is its own size; 40 is a BITMAPINFOHEADER, with 32-bit
        // width and height.
        EXPECT_EQ(*reinterpret_cast<const DWORD*>(picture.data() + 14), 40u) << "its DIB header from byte 14";
    }
    EXPECT_TRUE(ui.Bytes(16005, MAKEINTRESOURCEW(16000)).empty()) << "one picture per built-in watermark";
}

TEST(ResourceModules, SheetTextsStandAsTheSheetsShowThem) {
    ResourceModule ui(L"Taviskres32.dll");
    ASSERT_NE(ui.get(), nullptr);
    // The texts are compared character by character, line breaks and double spaces included. The
    // [%s] in 2274 has to stay as it is, since a setting's name is put in there.
    const std::map<int, std::wstring> texts = {
        {14999, L"Version"},
        {2882, L"Auto Select"},
        {8025, L"Error"},
        {14998, L"MS Shell Dlg 2"},
        {2600, L"Same as Paper Size"},
        {2274, L"Reduce/Enlarge is selected.\nTo enabe the [%s] setting, Reduce/Enlarge will be canceled, and Output "
               L"Paper setting will be changed to \"Same as Paper  Size\"."},
        {2278, L"Double-Sided Printing is not available with the selected setting.\nDouble-Sided Printing setting is canceled."},
        {2201, L"High Image Quality"},  // shared with the settings interface
        {17302, L"Auto Expand"},
    };
    for (const auto& [id, text] : texts) EXPECT_EQ(ui.String(id), text) << "string " << id;
    // String gives an empty result for an id that is not in the module, so L"" here means absent.
    for (int id : {14990, 1503}) EXPECT_EQ(ui.String(id), L"") << "string " << id << " is not in the English module";
    for (int id : {18000, 18014, 18033, 18201}) EXPECT_NE(ui.String(id), L"") << "print-ticket text " << id;
}

// --- Dialog templates -----------------------------------------------------------------------

struct TemplateItem {
    // The full style word, with the general window bits such as WS_CHILD and WS_VISIBLE beside the
    // bits of the control's class.
    DWORD style;
    std::wstring cls;
    std::wstring text;
};
struct Template {
    DWORD style = 0;
    // In dialog units, which depend on the dialog's font, not in pixels.
    short cx = 0, cy = 0;
    std::wstring caption;
    // Keyed by control id, so of two controls with the same id the later one replaces the earlier.
    // An unnumbered static with id 0xFFFFFFFF is kept under -1.
    std::map<int, TemplateItem> items;
};

// Reads a DLGTEMPLATEEX (windres writes the extended form for DIALOGEX).
class TemplateReader {
public:
    explicit TemplateReader(const std::vector<BYTE>& b) : b_(b) {}
    bool Read(Template& t) {
        // The fixed part of the extended header takes 26 bytes. It starts with version 1 and the
        // signature 0xFFFF; a template in the older form fails here. The two Word calls also move
        // the position past these fields, so their order counts.
        if (b_.size() < 26 || Word() != 1 || Word() != 0xFFFF) return false;
        Dword();  // help id
        Dword();  // extended style
        t.style = Dword();
        const int count = Word();
        // The x and y position of the dialog, which the tests do not use.
        Word();
        Word();
        t.cx = static_cast<short>(Word());
        t.cy = static_cast<short>(Word());
        SzOrOrd();  // menu
        SzOrOrd();  // class
        t.caption = SzOrOrd();
        // The font block exists only when the style asks for a font. It holds the size, the
        // weight, one byte each for italic and character set, and the face name. If it were left
        // unread, the controls after it would be read from the wrong place.
        if (t.style & (DS_SETFONT | DS_SHELLFONT)) {
            Word();
            Word();
            pos_ += 2;
            SzOrOrd();
        }
        for (int i = 0; i < count; ++i) {
            // Each control entry starts on a 4-byte boundary counted from the start of the
            // template: position 61 moves up to 64, and 64 stays.
            pos_ = (pos_ + 3) & ~std::size_t{3};
            // 24 bytes are the fixed part of an entry: help id, extended style, style, four 16-bit
            // coordinates and the id.
            if (pos_ + 24 > b_.size()) return false;
            Dword();
            Dword();
            TemplateItem item;
            item.style = Dword();
            // Skips x, y, width and height. Positions are checked on real windows in the layout
            // test instead.
            pos_ += 8;
            const int id = static_cast<int>(Dword());
            item.cls = SzOrOrd();
            item.text = SzOrOrd();
            // Skips the creation data, whose length comes first. Word moves pos_ past the length,
            // and since C++17 the right side is evaluated before pos_ is read for the addition, so
            // both the length and the data are skipped. With a length of 6, the position moves on
            // by 8 in total.
            pos_ += Word();
            t.items[id] = item;
        }
        // Word hands out zeros past the end but keeps advancing, so a template cut short leaves
        // pos_ beyond the size and is refused here.
        return pos_ <= b_.size();
    }

private:
    WORD Word() {
        // Low byte first: the bytes 34 12 give 0x1234.
        WORD v = pos_ + 2 <= b_.size() ? static_cast<WORD>(b_[pos_] | b_[pos_ + 1] << 8) : 0;
        pos_ += 2;
        return v;
    }
    DWORD Dword() {
        // The low half is read in a statement of its own because the operands of | have no fixed
        // order of evaluation. The high half is widened to DWORD before the shift; as a promoted
        // int, a value such as 0xFFFF would overflow.
        const DWORD lo = Word();
        return lo | DWORD{Word()} << 16;
    }
    std::wstring SzOrOrd() {
        // The first word decides the form: 0 is an empty field, 0xFFFF announces a number in the
        // next word, and anything else is already the first character of a text.
        const WORD first = Word();
        if (first == 0) return L"";
        if (first == 0xFFFF) {
            // The numbers are the predefined window classes, turned into names so that the tables
            // can use one spelling for both forms. Menu, caption and item text fields pass through
            // here too; a number outside this list, such as an icon's id, gives "#atom".
            switch (Word()) {
                case 0x80: return L"Button";
                case 0x81: return L"Edit";
                case 0x82: return L"Static";
                case 0x83: return L"ListBox";
                case 0x85: return L"ComboBox";
                default: return L"#atom";
            }
        }
        std::wstring s(1, static_cast<wchar_t>(first));
        // Stops at the terminating zero, which is consumed, or at the end of the data. The next
        // field then starts right after the text.
        while (pos_ + 2 <= b_.size()) {
            const WORD c = Word();
            if (!c) break;
            s += static_cast<wchar_t>(c);
        }
        return s;
    }
    // A reference, so the bytes must outlive the reader. The tests pass the result of Bytes
    // straight into a temporary reader and call Read in the same expression, which keeps the bytes
    // alive until Read returns.
    const std::vector<BYTE>& b_;
    std::size_t pos_ = 0;
};

// One expected control. A bit in mask that is missing from value must be clear in the template:
// {5545, L"Edit", ES_MULTILINE, 0} asks for a single-line edit. A bit in value but not in mask
// could not match. Bits outside mask are left unchecked, so a row pins down just what the page
// depends on.
struct ControlRow {
    int id;
    const wchar_t* cls;
    DWORD mask;   // the style bits that are checked
    DWORD value;  // their value
};

// The controls of the main page as the page uses them.
const ControlRow kMainPage[] = {
    {2100, L"Button", 0xF, BS_GROUPBOX},
    {2102, L"Static", 0xF, SS_LEFT},
    {2103, L"ComboBox", 0x3 | CBS_OWNERDRAWFIXED, CBS_DROPDOWNLIST},
    {2105, L"Static", 0xF, SS_LEFT},
    {2106, L"ComboBox", 0x3 | CBS_OWNERDRAWFIXED, CBS_DROPDOWNLIST},
    {2111, L"Static", 0xF, SS_LEFT},
    {5063, L"Button", 0xF, BS_AUTORADIOBUTTON},
    {5064, L"Button", 0xF, BS_AUTORADIOBUTTON},
    {5065, L"Button", 0xF, BS_AUTORADIOBUTTON},
    {2114, L"Button", 0xF, BS_PUSHBUTTON},
    {2123, L"Static", 0xF, SS_LEFT},
    {2124, L"ComboBox", 0x3 | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS},
    {2125, L"Button", 0xF, BS_AUTOCHECKBOX},
    {2127, L"Button", 0xF, BS_PUSHBUTTON},
    {2176, L"ComboBox", 0x3, CBS_DROPDOWNLIST},
    {2177, L"msctls_trackbar32", TBS_VERT, TBS_HORZ},
    {2178, L"Static", 0xF, SS_LEFT},
    {2179, L"Static", 0xF, SS_LEFT},
    {2180, L"Static", 0xF, SS_CENTER},
    {2181, L"Static", 0xF, SS_RIGHT},
    {2500, L"Button", 0xF, BS_GROUPBOX},
    {2501, L"Button", 0xF, BS_OWNERDRAW},
    {2502, L"Button", 0xF, BS_AUTORADIOBUTTON},
    {2503, L"Button", 0xF, BS_AUTORADIOBUTTON},
    {2506, L"Button", 0xF, BS_GROUPBOX},
    {2508, L"Static", 0xF, SS_LEFT},
    {2509, L"Edit", ES_NUMBER, ES_NUMBER},
    {2510, L"msctls_updown32", UDS_SETBUDDYINT | UDS_AUTOBUDDY, UDS_SETBUDDYINT | UDS_AUTOBUDDY},
    {2507, L"Button", 0xF, BS_OWNERDRAW},
    {2511, L"Button", 0xF, BS_AUTOCHECKBOX},
    {2512, L"Button", 0xF, BS_AUTOCHECKBOX},
    {2170, L"Button", 0xF, BS_PUSHBUTTON},
    {2171, L"Button", 0xF, BS_PUSHBUTTON},
    {2172, L"Button", 0xF, BS_PUSHBUTTON},
    {2147, L"Static", 0x1F, SS_ETCHEDHORZ},
    {2845, L"Static", 0xF, SS_LEFT},
    {2846, L"ComboBox", 0x3, CBS_DROPDOWNLIST},
    {2148, L"Button", 0xF, BS_PUSHBUTTON},
    {2175, L"Static", 0xF, SS_RIGHT},
};

// The low four bits of a static's style are a number, not separate flags: SS_LEFT is 0, SS_CENTER
// 1 and SS_RIGHT 2. They are therefore compared together under 0xF.
const ControlRow kVersionPage[] = {
    {31100, L"Button", 0xF, BS_GROUPBOX},
    {31104, L"Static", 0xF, SS_CENTER},
    {31105, L"Static", 0xF, SS_CENTER},
};


// The dialogs' controls as their dialogs use them (ids, classes and the styles that matter).
constexpr DWORD kButtonKind = 0xF;
// TBS_HORZ is 0, so the trackbar row really asks for TBS_VERT to be clear. The button kinds are
// numbers in the low four bits as well, and BS_DEFPUSHBUTTON marks the button that Enter presses,
// here 5022.
const ControlRow kQualityDialog[] = {
    {5011, L"Static", 0xF, SS_LEFT},           {5012, L"Button", kButtonKind, BS_OWNERDRAW},
    {5013, L"Button", kButtonKind, BS_AUTOCHECKBOX}, {5014, L"msctls_trackbar32", TBS_VERT, TBS_HORZ},
    {5015, L"Static", 0xF, SS_CENTER},         {5016, L"Static", 0xF, SS_CENTER},
    {5017, L"Static", 0xF, SS_CENTER},         {5018, L"Static", 0xF, SS_CENTER},
    {5019, L"Static", 0xF, SS_CENTER},         {5022, L"Button", kButtonKind, BS_DEFPUSHBUTTON},
    {5023, L"Button", kButtonKind, BS_PUSHBUTTON}, {5024, L"Button", kButtonKind, BS_PUSHBUTTON},
};
// The kind of a static needs five bits once etched lines are involved: SS_ETCHEDHORZ is 0x10,
// which a mask of 0xF would read as 0, the same as SS_LEFT. Hence 0x1F for drawn and etched
// statics.
const ControlRow kCurrentSettings[] = {
    {2961, L"Static", 0x1F, SS_OWNERDRAW},
    {2962, L"Button", kButtonKind, BS_AUTOCHECKBOX},
    {2963, L"Button", kButtonKind, BS_PUSHBUTTON},
};
// The two edits differ on purpose: 5404 has to be a single line, so ES_MULTILINE is in its mask
// but not in its value, while 5406 takes several lines and needs ES_WANTRETURN so that Enter
// starts a new line instead of pressing the default button 5410.
const ControlRow kFavorites[] = {
    {5401, L"Static", 0xF, SS_LEFT},
    {5402, L"ListBox", LBS_NOTIFY | LBS_EXTENDEDSEL, LBS_NOTIFY | LBS_EXTENDEDSEL},
    {5403, L"Static", 0xF, SS_LEFT},
    {5404, L"Edit", ES_AUTOHSCROLL | ES_MULTILINE, ES_AUTOHSCROLL},
    {5405, L"Static", 0xF, SS_LEFT},
    {5406, L"Edit", ES_MULTILINE | ES_WANTRETURN, ES_MULTILINE | ES_WANTRETURN},
    {5407, L"Static", 0xF, SS_LEFT},
    {5408, L"Button", kButtonKind, BS_OWNERDRAW},
    {5409, L"SysListView32", LVS_TYPEMASK, LVS_REPORT},
    {5410, L"Button", kButtonKind, BS_DEFPUSHBUTTON},
    {5411, L"Button", kButtonKind, BS_PUSHBUTTON},
    {5412, L"Button", kButtonKind, BS_PUSHBUTTON},
    {5413, L"Button", kButtonKind, BS_PUSHBUTTON},
};
// An owner-drawn list with CBS_HASSTRINGS still stores the text of its items, so the dialog can
// read it back. Without that bit the list would hold just a data value for each item.
const ControlRow kPhysicalPaper[] = {
    {5503, L"ComboBox", 0x3 | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS},
    {5504, L"Button", kButtonKind, BS_DEFPUSHBUTTON},
    {5505, L"Button", kButtonKind, BS_PUSHBUTTON},
};
// The automatic source choice's defaults: the paper-type list and the owner-drawn paper-size list.
const ControlRow kAutoBinDefault[] = {
    {6504, L"Static", 0xF, SS_LEFT},
    {6505, L"ComboBox", 0x3 | CBS_OWNERDRAWFIXED, CBS_DROPDOWNLIST},
    {6506, L"Static", 0xF, SS_LEFT},
    {6507, L"ComboBox", 0x3 | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS},
    {6501, L"Button", kButtonKind, BS_DEFPUSHBUTTON},
    {6502, L"Button", kButtonKind, BS_PUSHBUTTON},
    {6503, L"Button", kButtonKind, BS_PUSHBUTTON},
};
// Hidden controls carry no WS_VISIBLE; the width is chosen from the roll widths (5563).
const ControlRow kUserPaper[] = {
    {5541, L"Static", 0xF | WS_VISIBLE, SS_LEFT | WS_VISIBLE},
    {5542, L"ListBox", LBS_NOTIFY | LBS_OWNERDRAWFIXED, LBS_NOTIFY | LBS_OWNERDRAWFIXED},
    {5543, L"Static", WS_VISIBLE, 0},
    {5564, L"Static", WS_VISIBLE, WS_VISIBLE},
    {5544, L"Static", 0xF, SS_LEFT},
    {5545, L"Edit", ES_MULTILINE, 0},
    {5562, L"Button", kButtonKind | WS_VISIBLE, BS_AUTOCHECKBOX},
    {5546, L"Static", WS_VISIBLE, 0},
    {5565, L"Static", WS_VISIBLE, WS_VISIBLE},
    {5547, L"Edit", WS_VISIBLE, 0},
    {5548, L"msctls_updown32", WS_VISIBLE, 0},
    {5549, L"Static", WS_VISIBLE, 0},
    {5563, L"ComboBox", 0x3 | WS_VISIBLE, CBS_DROPDOWNLIST | WS_VISIBLE},
    {5550, L"Static", 0xF, SS_LEFT},
    {5551, L"Edit", WS_VISIBLE, WS_VISIBLE},
    {5552, L"msctls_updown32", WS_VISIBLE, WS_VISIBLE},
    {5553, L"Static", WS_VISIBLE, WS_VISIBLE},
    {5554, L"Button", kButtonKind, BS_GROUPBOX},
    {5555, L"Button", kButtonKind, BS_AUTORADIOBUTTON},
    {5556, L"Button", kButtonKind, BS_AUTORADIOBUTTON},
    {5557, L"Button", kButtonKind, BS_PUSHBUTTON},
    {5558, L"Button", kButtonKind, BS_PUSHBUTTON},
    {5559, L"Button", kButtonKind, BS_DEFPUSHBUTTON},
    {5560, L"Button", kButtonKind, BS_PUSHBUTTON},
    {5561, L"Button", kButtonKind, BS_PUSHBUTTON},
};
// Rows with WS_VISIBLE in the mask but not in the value are controls that have to exist and start
// out hidden: 6770 to 6774 and 6900 to 6902. Making one of them visible in the template fails the
// test.
const ControlRow kPrinterInformation[] = {
    {6751, L"Button", kButtonKind, BS_GROUPBOX},  {6752, L"Static", 0xF, SS_LEFT},
    {6753, L"ComboBox", 0x3, CBS_DROPDOWNLIST},   {6754, L"Button", kButtonKind, BS_PUSHBUTTON},
    {6766, L"Button", kButtonKind, BS_GROUPBOX},  {6767, L"Static", 0xF, SS_LEFT},
    {6768, L"ComboBox", 0x3, CBS_DROPDOWNLIST},   {6769, L"Button", kButtonKind, BS_PUSHBUTTON},
    {6755, L"Button", kButtonKind, BS_GROUPBOX},  {6756, L"Button", kButtonKind, BS_AUTOCHECKBOX},
    {6757, L"Button", kButtonKind, BS_GROUPBOX},  {6758, L"Static", 0xF, SS_LEFT},
    {6759, L"Edit", ES_NUMBER, ES_NUMBER},        {6760, L"Button", kButtonKind, BS_PUSHBUTTON},
    {6761, L"Static", 0xF, SS_LEFT},              {6762, L"Static", 0xF, SS_LEFT},
    {6770, L"Button", kButtonKind | WS_VISIBLE, BS_GROUPBOX},
    {6771, L"Static", WS_VISIBLE, 0},             {6772, L"Static", WS_VISIBLE, 0},
    {6773, L"Static", WS_VISIBLE, 0},             {6774, L"Static", WS_VISIBLE, 0},
    {6900, L"Static", WS_VISIBLE, 0},             {6901, L"Static", WS_VISIBLE, 0},
    {6902, L"Static", WS_VISIBLE, 0},
    {6763, L"Button", kButtonKind, BS_DEFPUSHBUTTON}, {6764, L"Button", kButtonKind, BS_PUSHBUTTON},
    {6765, L"Button", kButtonKind, BS_PUSHBUTTON},
};

// Colour correction 5060, by kind of control: its ids (5061-5187 without 5069).
std::vector<ControlRow> ColorCorrectionRows() {
    std::vector<ControlRow> rows;
    // Turns a list of ids that share a class and style into one row each. The order of the rows
    // does not matter, because ExpectControls looks the controls up by id.
    auto add = [&](std::initializer_list<int> ids, const wchar_t* cls, DWORD mask, DWORD value) {
        for (int id : ids) rows.push_back({id, cls, mask, value});
    };
    add({5061, 5158}, L"Button", kButtonKind | WS_VISIBLE, BS_GROUPBOX | WS_VISIBLE);
    // The hidden size marker, and the graphics and text group of driver ICM (advanced).
    add({5120, 5142}, L"Button", kButtonKind | WS_VISIBLE, BS_GROUPBOX);
    add({5062, 5063, 5064, 5065, 5073, 5074, 5076, 5077, 5159, 5160}, L"Button", kButtonKind, BS_AUTORADIOBUTTON);
    add({5072, 5075, 5122, 5124, 5132, 5141, 5143, 5151, 5185}, L"Button", kButtonKind, BS_AUTOCHECKBOX);
    // Pictures, the marker, the swatches, the sign buttons and the preview pictures are drawn by the dialog.
    add({5068, 5078, 5099, 5106, 5113, 5121, 5123, 5125, 5161, 5162, 5163, 5186, 5082, 5088, 5094, 5101, 5108, 5115, 5181},
        L"Button", kButtonKind, BS_OWNERDRAW);
    add({5187}, L"Button", kButtonKind, BS_PUSHBUTTON);
    add({5128}, L"Button", kButtonKind, BS_DEFPUSHBUTTON);
    add({5129}, L"Button", kButtonKind, BS_PUSHBUTTON);
    add({5067, 5071, 5080, 5127, 5131, 5134, 5136, 5138, 5145, 5147, 5149, 5153, 5155, 5157}, L"ComboBox", 0x3, CBS_DROPDOWNLIST);
    add({5084, 5090, 5096, 5103, 5110, 5117, 5182}, L"msctls_trackbar32", TBS_VERT, TBS_HORZ);
    // ES_NUMBER must be clear because it accepts digits only and would refuse the minus sign.
    add({5083, 5089, 5095, 5102, 5109, 5116, 5174, 5177, 5180}, L"Edit", ES_MULTILINE | ES_NUMBER, 0);  // "-7" is typed
    add({5140}, L"Edit", ES_MULTILINE | ES_READONLY, ES_MULTILINE | ES_READONLY);
    // The two up-down controls differ in direction: 5175 needs UDS_HORZ for left and right arrows,
    // while 5178 must not have it and points up and down.
    add({5175}, L"msctls_updown32", UDS_HORZ, UDS_HORZ);
    add({5178}, L"msctls_updown32", UDS_HORZ, 0);
    add({5164}, L"Static", 0x1F, SS_OWNERDRAW);
    add({5150}, L"Static", 0x1F, SS_ETCHEDHORZ);
    add({5066, 5070, 5079, 5081, 5085, 5086, 5087, 5091, 5092, 5093, 5097, 5098, 5100, 5104, 5105, 5107, 5111, 5112, 5114,
         5118, 5119, 5126, 5130, 5133, 5135, 5137, 5139, 5144, 5146, 5148, 5152, 5154, 5156, 5173, 5176, 5179, 5183, 5184},
        L"Static", 0xF, SS_LEFT);
    add({5165, 5166, 5167, 5168, 5169, 5170, 5171, 5172}, L"Static", 0xF, SS_CENTER);
    return rows;
}

// Compares in both directions: each row must have its control, and each control must have its row.
// A missing control ends this function through ASSERT_NE, so the later rows and the search for
// extra controls are skipped, but the calling test goes on.
void ExpectControls(const Template& t, int templateId, const ControlRow* rows, std::size_t count) {
    std::set<int> expected;
    for (std::size_t i = 0; i < count; ++i) {
        const ControlRow& r = rows[i];
        expected.insert(r.id);
        auto it = t.items.find(r.id);
        ASSERT_NE(it, t.items.end()) << "template " << templateId << " lacks control " << r.id;
        // Class names are compared without regard to case, as Windows itself treats them, so a
        // template that spells out "BUTTON" matches too.
        EXPECT_EQ(_wcsicmp(it->second.cls.c_str(), r.cls), 0) << "class " << std::string(it->second.cls.begin(), it->second.cls.end()) << " of control " << r.id << " of template " << templateId;
        EXPECT_EQ(it->second.style & r.mask, r.value) << "style of control " << r.id << " of template " << templateId;
        EXPECT_TRUE(it->second.style & WS_CHILD) << r.id;
    }
    // An unnumbered static would show up here as control -1, so even plain labels need an id and a
    // row in the table.
    for (const auto& [id, item] : t.items) EXPECT_TRUE(expected.count(id)) << "template " << templateId << " has control " << id << " the page does not use";
}

TEST(ResourceModules, TemplatesCarryTheControlsOfTheirPages) {
    ResourceModule ui(L"Taviskres32.dll");
    ASSERT_NE(ui.get(), nullptr);
    Template main, version, balloon;
    ASSERT_TRUE(TemplateReader(ui.Bytes(900, RT_DIALOG)).Read(main)) << "template 900";
    ASSERT_TRUE(TemplateReader(ui.Bytes(31108, RT_DIALOG)).Read(version)) << "template 31108";
    ASSERT_TRUE(TemplateReader(ui.Bytes(16150, RT_DIALOG)).Read(balloon)) << "template 16150";

    EXPECT_EQ(main.caption, L"Main");
    EXPECT_TRUE(main.style & WS_CHILD) << "a property page";
    ExpectControls(main, 900, kMainPage, std::size(kMainPage));
    EXPECT_EQ(main.items[2172].text, L"Start KV470 Printer Maintenance Tool");
    EXPECT_EQ(main.items[5065].text, L"No Color Adjustment");

    EXPECT_EQ(version.caption, L"Version Information");
    EXPECT_EQ(version.cx, 240);
    EXPECT_EQ(version.cy, 219);
    ExpectControls(version, 31108, kVersionPage, std::size(kVersionPage));

    EXPECT_EQ(balloon.cx, 126);
    EXPECT_EQ(balloon.cy, 48);
    EXPECT_TRUE(balloon.style & WS_POPUP);
    // WS_CAPTION consists of WS_BORDER and WS_DLGFRAME, so the test fails if either kind of frame
    // is present.
    EXPECT_FALSE(balloon.style & (WS_CAPTION | WS_BORDER)) << "a borderless pop-up";
}

// The dialogs: modal pop-ups with a caption (the current-settings window a tool window beside
// the sheet), each holding exactly the controls its dialog uses.
TEST(ResourceModules, DialogTemplatesCarryTheControlsOfTheirDialogs) {
    ResourceModule ui(L"Taviskres32.dll");
    ASSERT_NE(ui.get(), nullptr);
    struct Case {
        int id;
        const wchar_t* caption;
        const ControlRow* rows;
        std::size_t count;
    };
    const Case cases[] = {
        {5010, L"Quality Options", kQualityDialog, std::size(kQualityDialog)},
        {2960, L"Current settings", kCurrentSettings, std::size(kCurrentSettings)},
        {5400, L"Save/Delete Favorite Setting", kFavorites, std::size(kFavorites)},
        {5500, L"Paper Loaded in the Printer", kPhysicalPaper, std::size(kPhysicalPaper)},
        {5540, L"User Defined Paper Size", kUserPaper, std::size(kUserPaper)},
        {6750, L"Printer Information", kPrinterInformation, std::size(kPrinterInformation)},
        {6500, L"Auto Select Settings", kAutoBinDefault, std::size(kAutoBinDefault)},
    };
    // Has to stay alive and unchanged for the rest of the test: the last entry of all keeps a
    // pointer to its rows.
    const std::vector<ControlRow> colorCorrection = ColorCorrectionRows();
    std::set<int> colorIds;
    // insert reports whether the id was new, so an id given to two kinds of control is caught
    // here. ExpectControls would not notice it, since it keeps the ids in a set.
    for (const ControlRow& r : colorCorrection) EXPECT_TRUE(colorIds.insert(r.id).second) << "row " << r.id << " twice";
    // The range has 127 ids and 5069 is the one gap, so the table must hold 126 different ids.
    // This catches an id forgotten in the table even before the template is read.
    for (int id = 5061; id <= 5187; ++id) EXPECT_EQ(colorIds.count(id), id == 5069 ? 0u : 1u) << "control " << id;
    const Case all[] = {cases[0], cases[1], cases[2], cases[3], cases[4], cases[5], cases[6],
                        {5060, L"Color Correction", colorCorrection.data(), colorCorrection.size()}};
    for (const Case& c : all) {
        Template t;
        ASSERT_TRUE(TemplateReader(ui.Bytes(c.id, RT_DIALOG)).Read(t)) << "template " << c.id;
        EXPECT_EQ(t.caption, c.caption) << "template " << c.id;
        EXPECT_TRUE(t.style & WS_POPUP) << "template " << c.id;
        // WS_CAPTION is two bits, so the whole value is compared; a plain border sets one of them
        // and would pass a simple test for non-zero.
        EXPECT_EQ(t.style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION)) << "template " << c.id;
        ExpectControls(t, c.id, c.rows, c.count);
    }
}

// Each dialog laid out as its template gives it: every visible control lies inside the client
// area (5120 is the one control kept below it). Written as PNGs for people to judge the layouts;
// the dialogs' own code fills them at run time.
INT_PTR CALLBACK PlainDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST(ResourceModules, DialogLayoutsStayInsideTheirDialogs) {
    ResourceModule ui(L"Taviskres32.dll");
    ASSERT_NE(ui.get(), nullptr);
    // Registers the trackbar, up-down and list-view classes. CreateDialogParamW fails when a
    // template names a class that is not registered.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    for (int id : {5010, 2960, 5400, 5500, 5540, 6750, 5060, 6500}) {
        // Creating a dialog needs the module for its template alone, so a module loaded as data
        // will do. The dialog is modeless, so the call returns at once and the test can inspect
        // the window without a message loop.
        HWND dialog = CreateDialogParamW(ui.get(), MAKEINTRESOURCEW(id), nullptr, PlainDialog, 0);
        ASSERT_NE(dialog, nullptr) << "template " << id;
        RECT client{};
        GetClientRect(dialog, &client);
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            // Looks at the control's own style bit. IsWindowVisible would also depend on the
            // dialog, which may not be shown yet, and could then skip the very controls to be
            // checked. Hidden controls, 5120 among them, may lie anywhere.
            if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) continue;
            RECT r{};
            GetWindowRect(child, &r);
            // GetWindowRect gives screen coordinates. The rectangle is converted as two points to
            // the dialog's client area, whose top left corner is 0, 0.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            // The right and bottom edges lie one past the last pixel, so a control may end exactly
            // at the client size.
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
                << "control " << GetDlgCtrlID(child) << " of template " << id << " leaves the dialog";
        }
        ShowWindow(dialog, SW_SHOW);
        EXPECT_TRUE(kv::uidriver::CaptureScreen(dialog, L"template_" + std::to_wstring(id)));
        // Destroyed before the next template is opened, so that one dialog does not cover another
        // in the pictures.
        DestroyWindow(dialog);
    }
}

TEST(ResourceModules, EveryBalloonOfTheMainPageHasItsText) {
    ResourceModule ui(L"Taviskres32.dll");
    ASSERT_NE(ui.get(), nullptr);
    Template main;
    ASSERT_TRUE(TemplateReader(ui.Bytes(900, RT_DIALOG)).Read(main));
    // A balloon's text can depend on the state of the page. One context keeps the defaults and the
    // other sets both flags, so the texts of either state are looked up.
    kv::driverui::BalloonContext plain, other;
    other.colourWindowShown = true;
    other.rollSource = true;
    int texts = 0;
    for (const auto& [id, item] : main.items)
        for (const auto* context : {&plain, &other}) {
            const int text = kv::driverui::GetBalloonTextId(900, id, *context);
            // 0 means the control has no balloon in this context, which is allowed.
            if (!text) continue;
            ++texts;
            EXPECT_NE(ui.String(text), L"") << "balloon text " << text << " of control " << id;
        }
    // Guards against an empty success: if the lookup returned 0 throughout, the loop would check
    // nothing and still pass. A control that has a text in both contexts counts twice.
    EXPECT_GE(texts, 10) << "the main page's controls have balloons";
    for (int kind = 2; kind <= 16; ++kind)
        if (const int description = kv::driverui::InkDescriptionId(kind)) {
            // Reached only for kinds that have a description; an id of 0 marks a kind without one.
            EXPECT_NE(ui.String(description), L"") << "ink description " << description;
        }
}

// The automatic source choice's dialog: both lists explain themselves with a text of the module.
TEST(ResourceModules, TheBalloonsOfTheAutomaticSourceDialogHaveTheirTexts) {
    ResourceModule ui(L"Taviskres32.dll");
    ASSERT_NE(ui.get(), nullptr);
    Template dialog;
    ASSERT_TRUE(TemplateReader(ui.Bytes(6500, RT_DIALOG)).Read(dialog));
    std::map<int, int> balloons;
    for (const auto& [id, item] : dialog.items)
        if (const int text = kv::driverui::GetBalloonTextId(6500, id, kv::driverui::BalloonContext{})) {
            balloons[id] = text;
            EXPECT_NE(ui.String(text), L"") << "balloon text " << text << " of control " << id;
        }
    // Compared as a whole map, so the test also fails when a label or button of the dialog gains a
    // balloon, not just when one of the two lists loses its text or gets another.
    EXPECT_EQ(balloons, (std::map<int, int>{{6505, 6550}, {6507, 6551}}));
}

}  // namespace
