/*
 * Decodes printer replies held in a caller's byte buffer, using fixed offsets from the start or
 * the end. The functions share no state and don't call one another, so a refusal is noticed only
 * if the caller tests for it separately. Multi-byte numbers are read low byte first.
 */
#include "driver/statusmonitor/interface/AppletAnswers.h"

#include <cstring>

int IsParamError(const uint8_t* answer, size_t length) {
    static const uint8_t kNa[] = {0x3A, 0x4E, 0x41, 0x3B, 0x0C};
    static const uint8_t kBusy[] = {0x3A, 0x42, 0x55, 0x53, 0x59, 0x3B, 0x0C};
    if (answer == nullptr) return 0;
    // The length test must come first, or the subtraction would point before the buffer.
    if (length >= sizeof(kNa) && std::memcmp(answer + length - sizeof(kNa), kNa, sizeof(kNa)) == 0) return 1;
    if (length >= sizeof(kBusy) && std::memcmp(answer + length - sizeof(kBusy), kBusy, sizeof(kBusy)) == 0) return 1;
    return 0;
}

int CheckVersion(const uint8_t* answer, size_t length, uint32_t* dataId, bool expansion) {
    if (answer == nullptr || dataId == nullptr || length < 3) return 0;
    switch (answer[length - 3]) {
    case 0x08: *dataId = expansion ? 2 : 3; break;
    case 0x09: *dataId = expansion ? 5 : 6; break;
    case 0x10: *dataId = expansion ? 7 : 8; break;
    case 0x11: *dataId = expansion ? 9 : 10; break;
    case 0x12: *dataId = expansion ? 11 : 12; break;
    case 0x13: *dataId = expansion ? 13 : 14; break;
    case 0x29:
        if (!expansion) *dataId = 4;
        break;
    default:
        // The result is still 1 here, so a caller reading expansion data must set the id
        // beforehand.
        if (!expansion) *dataId = 1;
        break;
    }
    return 1;
}

int GetData(uint8_t* buffer, uint32_t* size, const uint8_t* answer, size_t length, size_t sizeOffset,
            size_t dataOffset) {
    if (answer == nullptr || size == nullptr || sizeOffset + 2 > length) return 0;
    const uint32_t bytes = static_cast<uint32_t>(answer[sizeOffset] | answer[sizeOffset + 1] << 8);
    // Checking dataOffset first keeps the unsigned subtraction from wrapping; with length 20 and
    // dataOffset 15, at most 5 bytes pass.
    if (dataOffset > length || bytes > length - dataOffset) return 0;  // not within the answer
    if (*size < bytes) {
        *size = bytes;
        return 0;
    }
    // A null buffer learns the size only when *size starts too small, for example 0.
    if (buffer == nullptr) return 0;
    if (bytes != 0) std::memcpy(buffer, answer + dataOffset, bytes);
    return 1;
}

int GetDataEx(uint8_t* buffer, uint32_t* size, const uint8_t* answer, size_t length) {
    if (size == nullptr || *size < 128 || buffer == nullptr || answer == nullptr || length < 21 + 128) return 0;
    *size = 128;
    std::memcpy(buffer, answer + 21, 128);
    return 1;
}

bool ExpansionBlockCount(const uint8_t* answer, size_t length, uint32_t& count) {
    // Offset 16 is the last byte read, hence 17; on false, count is untouched.
    if (answer == nullptr || length < 17) return false;
    count = static_cast<uint32_t>(answer[15] | answer[16] << 8);
    return true;
}

ExpansionArea ExpansionAreaOf(uint32_t expansionId) {
    // Block ranges are inclusive and contiguous: id 2 covers 145 to 152, 8 blocks or 1024 bytes.
    static const ExpansionArea kAreas[10] = {{0, 0},     {1, 144},   {145, 152}, {153, 176}, {177, 184},
                                             {185, 224}, {225, 232}, {233, 240}, {241, 248}, {249, 256}};
    return expansionId < 10 ? kAreas[expansionId] : ExpansionArea{};
}
