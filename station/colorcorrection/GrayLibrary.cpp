/*
 * Wraps the corrector in functions that return integer codes, so allocation failures caught here
 * come back as results and not as exceptions. Creation hands out a raw pointer that the caller
 * passes to the other calls and finally gives back to be deleted. Settings are stored and read
 * through a file interface that moves whole byte vectors, with the record at the front.
 */
#include "station/colorcorrection/GrayLibrary.h"

#include <new>

namespace fairholt {

int GavrilInit(const int* balance, const int* density, const int* gradation, CColorCorrector** handle) {
    if (balance == nullptr && density == nullptr && gradation == nullptr) return GAVRIL_ERR_NO_BLOCK;
    std::unique_ptr<CColorCorrector> cc;
    try {
        cc = std::make_unique<CColorCorrector>();
    } catch (const std::bad_alloc&) {
        return GAVRIL_ERR_BALANCE;
    }
    // Advanced before each step, so an allocation failure reports the block that was being
    // applied. A null block is skipped and its correction is never created.
    int stage = GAVRIL_ERR_BALANCE;
    try {
        if (balance != nullptr) cc->SetBalance(balance[0], balance[1], balance[2]);
        stage = GAVRIL_ERR_DENSITY;
        if (density != nullptr) cc->SetDensity(*density);
        stage = GAVRIL_ERR_GRADATION;
        // The block is interleaved per channel, so inputs start at 0, 6 and 12 and outputs at 3, 9
        // and 15.
        if (gradation != nullptr)
            cc->SetGradation(gradation + 0, gradation + 6, gradation + 12, gradation + 3, gradation + 9, gradation + 15);
    } catch (const std::bad_alloc&) {
        return stage;
    }
    // Ownership passes to the caller here; with a null handle pointer the corrector is destroyed
    // on return.
    if (handle != nullptr) *handle = cc.release();
    return GAVRIL_OK;
}

int GavrilDoEnhance(const CColorCorrector* handle, int count, const std::uint8_t* src, std::uint8_t* dst) {
    // Unusable arguments count as nothing to do: the result is OK and dst is not written.
    if (handle == nullptr || src == nullptr || dst == nullptr || count <= 0) return GAVRIL_OK;
    handle->Apply(src, dst, static_cast<std::size_t>(count));
    return GAVRIL_OK;
}

int GavrilExit(CColorCorrector* handle) {
    delete handle;  // the handle crosses the module boundary as a raw pointer
    return GAVRIL_OK;
}

// Reads the whole file, replaces its first 26 bytes and writes everything back, so a file that
// cannot be read is an error.
int GavrilColorBaseUpdate(const CColorCorrector* handle, int paperKind, CGrayFileAccess* file) {
    if (handle == nullptr || file == nullptr) return GAVRIL_OK;
    try {
        std::vector<std::uint8_t> bytes;
        if (!file->ReadAll(bytes)) return GAVRIL_ERR_UPDATE;
        // A file shorter than the record gets the whole record; longer files keep their tail.
        if (bytes.size() < kGrayDataSize) bytes.resize(kGrayDataSize, 0);
        MakeGrayRecord(*handle, paperKind, bytes.data());
        // A failed write is reported: otherwise the caller would say the settings were
        // applied with nothing stored.
        if (!file->WriteBack(bytes)) return GAVRIL_ERR_UPDATE;
    } catch (const std::bad_alloc&) {
        return GAVRIL_ERR_UPDATE;
    }
    return GAVRIL_OK;
}

int GavrilGetParameter(int* balance, int* density, int* gradation, CGrayFileAccess* file) {
    try {
        std::vector<std::uint8_t> bytes;
        if (file == nullptr || !file->ReadAll(bytes)) return GAVRIL_ERR_NO_RECORD;
        // Decoding goes into locals because ReadGrayRecord writes all its outputs, while callers
        // may pass null for those they do not want.
        int b[3], d, g[18];
        const bool present = ReadGrayRecord(bytes.data(), bytes.size(), b, &d, g);
        if (balance != nullptr)
            for (int i = 0; i < 3; ++i) balance[i] = b[i];
        if (density != nullptr) *density = d;
        if (gradation != nullptr)
            for (int i = 0; i < 18; ++i) gradation[i] = g[i];
        // The outputs already hold the defaults when no record was found.
        return present ? GAVRIL_OK : GAVRIL_ERR_NO_RECORD;
    } catch (const std::bad_alloc&) {
        return GAVRIL_ERR_READ_MEMORY;
    }
}

// An unreadable or too short file still returns OK and leaves *paperKind unchanged. The byte is
// signed, so 0xFF reads as -1.
int GavrilGetPaperKind(int* paperKind, CGrayFileAccess* file) {
    try {
        std::vector<std::uint8_t> bytes;
        if (file == nullptr || !file->ReadAll(bytes)) return GAVRIL_OK;
        // The kind byte alone: a file of fewer than 2 bytes has none.
        if (bytes.size() >= 2 && paperKind != nullptr) *paperKind = static_cast<std::int8_t>(bytes[1]);
    } catch (const std::bad_alloc&) {
        return GAVRIL_ERR_READ_MEMORY;
    }
    return GAVRIL_OK;
}

}  // namespace fairholt
