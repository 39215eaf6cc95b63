// The language sections of the model's profile file: the entries of section "Language"
// ("<section>=<primary id>,<sub id>", hexadecimal, text after a second comma ignored) and the
// choice of the section for a user's language. Plain C++ in every build.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct LanguageEntry {
    std::wstring section;
    uint32_t primary = 0;
    uint32_t sub = 0;
};

// The entries of a section as the private-profile functions give it: "key=value" strings one
// after another, each ended by a zero, the list by a second zero (size in characters).
std::vector<LanguageEntry> ParseLanguageSection(const wchar_t* text, size_t size);

// The section to use for the language id (primary id its low 10 bits, sub id the bits above):
// the first entry matching both ids, else the primary id, else English (9), else the first;
// taken when its resource module exists (hasResDll), else the same choice for 1033, else the
// first entry whose module exists. -1 when none.
int ChooseLanguageSection(const std::vector<LanguageEntry>& entries, uint16_t languageId,
                          const std::function<bool(const LanguageEntry&)>& hasResDll);
