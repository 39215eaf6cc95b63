/*
 * Finds the string id of the help text for a control of a dialog template, and builds the text
 * shown for an ink. GetBalloonTextId asks ConditionalText first, for texts that follow a setting,
 * and then searches the fixed rows of kTables. The ink functions form a second chain: a code
 * becomes a kind, the kind selects a key and a description id, and ComposeInkBalloonText joins the
 * loaded description and the name. No state is kept between calls; the settings arrive in
 * BalloonContext, and 0 or an empty string means there is no text.
 */
#include "driver/ui/sheets/BalloonTexts.h"

#include <initializer_list>

#include "driver/ui/common/SafeString.h"

namespace kv::driverui {

namespace {

struct Row { int control; int text; };

// Texts that depend on nothing but the control.
struct TemplateTable { int templateId; std::initializer_list<Row> rows; };

// Controls may share a text: 5082 and 5083 both give 5313. Controls that ConditionalText decides
// are left out here, so a 0 from there stays 0 after the search. The row lists live as long as
// this static array; a copied TemplateTable would still point at the same rows.
const TemplateTable kTables[] = {
    {900, {{2103, 2400}, {2106, 2401}, {2109, 2402}, {2112, 2403}, {2113, 2404}, {2118, 2406}, {2119, 2407},
           {2122, 2408}, {2125, 2410}, {2126, 2411}, {2127, 2412}, {2128, 2413}, {2129, 2414}, {2148, 2428},
           {2149, 2429}, {2150, 2430}, {2154, 2433}, {2155, 2435}, {2163, 2438}, {2164, 2439}, {2165, 2440}}},
    {901, {{2502, 2700}, {2503, 2701}, {2504, 2702}, {2505, 2703}, {2509, 2704}, {2510, 2704}, {2511, 2705},
           {2512, 2706}, {2518, 2709}, {2519, 2710}, {2520, 2711}, {2522, 2712}, {2523, 2712}, {2525, 2713},
           {2526, 2714}, {2527, 2715}, {2528, 2716}, {2529, 2717}, {2531, 2718}, {2532, 2719}, {2533, 2720},
           {2534, 2721}, {2536, 2722}, {2537, 2723}, {2538, 2724}, {2539, 2725}, {2541, 2726}, {2542, 2727},
           {2544, 2730}, {2545, 2731}, {2546, 2732}, {2549, 2735}, {2550, 2736}, {2552, 2737}, {2554, 2739}}},
    {902, {{2800, 2930}, {2804, 2931}, {2808, 2932}, {2812, 2933}, {2816, 2934}, {2820, 2935}, {2824, 2936},
           {2828, 2937}, {2832, 2938}, {2839, 2939}, {2842, 2940}, {2846, 2941}, {2848, 2942}, {2852, 2944},
           {2853, 2945}}},
    {2960, {{2962, 5000}, {2963, 5001}}},
    {5010, {{5013, 5045}, {5014, 5046}}},
    {5060, {{5062, 5300}, {5063, 5301}, {5064, 5302}, {5065, 5303}, {5067, 5304}, {5071, 5305}, {5072, 5306},
            {5073, 5307}, {5074, 5308}, {5075, 5309}, {5076, 5310}, {5077, 5311}, {5080, 5312}, {5082, 5313},
            {5083, 5313}, {5084, 5314}, {5088, 5315}, {5089, 5315}, {5090, 5316}, {5094, 5317}, {5095, 5317},
            {5096, 5318}, {5101, 5319}, {5102, 5319}, {5103, 5320}, {5108, 5321}, {5109, 5321}, {5110, 5322},
            {5115, 5323}, {5116, 5323}, {5117, 5324}, {5122, 5325}, {5124, 5326}, {5127, 5327}, {5128, 5328},
            {5131, 5329}, {5132, 5330}, {5134, 5331}, {5145, 5331}, {5153, 5331}, {5136, 5332}, {5147, 5332},
            {5155, 5332}, {5138, 5333}, {5149, 5333}, {5157, 5333}, {5140, 5334}, {5141, 5335}, {5143, 5336},
            {5151, 5337}, {5159, 5338}, {5160, 5339}, {5174, 5340}, {5175, 5340}, {5177, 5341}, {5178, 5341},
            {5180, 5342}, {5181, 5342}, {5182, 5343}, {5185, 5344}, {5187, 5345}}},
    {5400, {{5402, 5480}, {5404, 5481}, {5406, 5482}, {5408, 5483}, {5409, 5484}, {5410, 5485}, {5411, 5486},
            {5412, 5487}}},
    {5500, {{5503, 5510}}},
    {5540, {{5542, 5650}, {5545, 5651}, {5547, 5652}, {5548, 5652}, {5551, 5653}, {5552, 5653}, {5555, 5654},
            {5556, 5655}, {5557, 5656}, {5558, 5657}, {5562, 5658}, {5563, 5659}}},
    {5700, {{5706, 5810}}},
    {5810, {{5812, 5830}, {5813, 5831}, {5814, 5832}, {5815, 5833}}},
    {5850, {{5852, 5930}, {5853, 5931}, {5863, 5939}}},
    {5960, {{5964, 6020}, {5965, 6021}, {5966, 6022}, {5967, 6023}, {5968, 6027}, {5969, 6024}, {5970, 6025},
            {5971, 6026}}},
    {6050, {{6052, 6120}, {6054, 6121}, {6056, 6122}, {6059, 6123}, {6060, 6123}, {6063, 6124}, {6064, 6125}}},
    {6150, {{6151, 6200}, {6152, 6201}, {6153, 6202}, {6154, 6203}, {6155, 6204}, {6157, 6205}, {6158, 6206},
            {6159, 6207}, {6160, 6208}, {6163, 6209}, {6164, 6210}, {6169, 6211}, {6170, 6212}, {6174, 6213},
            {6175, 6214}, {6176, 6215}, {6177, 6216}, {6178, 6217}, {6198, 6218}}},
    {6230, {{6285, 6370}, {6293, 6371}}},
    {6400, {{6405, 6430}, {6406, 6431}, {6407, 6431}, {6412, 6432}, {6413, 6433}}},
    {6500, {{6505, 6550}, {6507, 6551}}},
    {6750, {{6753, 6790}, {6754, 6791}, {6756, 6792}, {6760, 6793}, {6768, 6794}, {6769, 6795}}},
};

// Texts chosen by a setting.
int ConditionalText(int templateId, int control, const BalloonContext& c) {
    // 0 means "not decided here", and the caller then goes on to the fixed table.
    switch (templateId) {
        case 900:
            if (control == 2114) return c.colourWindowShown ? 2431 : 2405;
            if (control == 2124) return c.rollSource ? 2432 : 2409;
            return 0;
        case 901:
            if (control == 2515) return c.rollSource ? 2728 : 2707;
            if (control == 2517) return c.rollSource ? 2729 : 2708;
            return 0;
        case 5850: {
            const bool three = c.layoutMode == 3;
            if (control == 5855) return three ? 5935 : 5932;
            if (control == 5856) return three ? 5936 : 5933;
            if (control == 5857) return three ? 5937 : 5934;
            // Only layout mode 3 has a text for 5858. In other modes the 0 falls through to the
            // table, which has no row for it either, so the control shows none.
            if (control == 5858) return three ? 5938 : 0;
            return 0;
        }
        case 6050:
            if (control == 6072) return c.capability100000 ? 6127 : 0;
            if (control == 6073) return c.capability100000 ? 6128 : 0;
            return 0;
        case 6400:
            if (control >= 6480 && control <= 6484) {
                const int k = control - 6480;
                // The count caps the offset, so controls past the count share one text. With a
                // count of 3, controls 6480 to 6482 give 6490 to 6492, and 6483 and 6484 both give
                // 6493. A count of 0 gives 6490 for all five.
                return 6490 + (k < c.modelCount6400 ? k : c.modelCount6400);
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace

int GetBalloonTextId(int templateId, int controlId, const BalloonContext& context) {
    const int table = templateId == 909 ? 902 : templateId;  // 909 shares 902's texts
    // A conditional text wins over a table row, so a row added for such a control takes effect
    // only where the condition yields 0.
    if (const int id = ConditionalText(table, controlId, context)) return id;
    for (const TemplateTable& t : kTables) {
        if (t.templateId != table) continue;
        for (const Row& r : t.rows)
            if (r.control == controlId) return r.text;
        // Each template id stands in kTables once, so a control missing from its rows cannot turn
        // up further on.
        return 0;
    }
    return 0;
}

// Codes 1 to 15 become kinds 2 to 16, so code 1 is kind 2 with the key "BK". Kind 1 does not come
// from here.
int InkCodeToKind(int code) { return code >= 1 && code <= 15 ? code + 1 : 0; }

std::string GetInkKey(int kind) {
    switch (kind) {
        case 2: return "BK";
        case 3: return "CY";
        case 4: return "MA";
        case 5: return "YE";
        case 6: return "LC";
        case 7: return "LM";
        case 8: return "DY";
        case 9: return "PK";
        case 10: return "MK";
        case 11: return "LK";
        case 12: return "RD";
        case 13: return "BL";
        // Kinds 1 and 14 share a key, so a key cannot be turned back into one kind.
        case 1:
        case 14: return "CL";
        case 15: return "LLK";
        case 16: return "OR";
        default: return "";
    }
}

int InkDescriptionId(int kind) {
    // Indexed by kind, with 17 entries for kinds 0 to 16; the range check below must grow with the
    // list. The ids do not rise with the kind: kind 9 gives 2422 and kind 10 gives 2421.
    static const int kIds[] = {0, 0, 2415, 2416, 2417, 2418, 2419, 2420, 0, 2422, 2421, 2423, 2425, 2426, 2427, 2424, 2434};
    return kind >= 0 && kind <= 16 ? kIds[kind] : 0;
}

std::wstring ComposeInkBalloonText(const std::wstring& description, const std::wstring& name) {
    const std::wstring usedName = name.size() < 2 ? std::wstring() : name;
    std::wstring text = description.substr(0, kInkBalloonChars - 1);
    if (!text.empty() && !usedName.empty()) text += L' ';
    text += usedName;
    // The limit leaves room for the terminator, so 79 characters remain. A description of 70 and a
    // name of 12 make 83 with the space; the cut keeps the first 8 characters of the name.
    if (text.size() > kInkBalloonChars - 1) {
        text.resize(kInkBalloonChars - 1);
        DebugBreakIfEnabled();
    }
    return text;
}

}  // namespace kv::driverui
