/*
 * Copies blocks field by field according to the version the caller states, so that later code can
 * read the newest layout without checking which fields exist. Each function fills a zeroed local
 * first and assigns it last, so input and output may be the same object.
 */
#include "driver/gd/bandout/block_normalize.h"

#include <cstring>

namespace kv::bandout {

// The leading copy relies on member order: a field placed before remoteRecord is read from callers
// of any version. Later fields are read only behind their version test, because an older caller's
// block may end before them.
void NormalizePrtStruct(const PRTSTRUCT& in, PRTSTRUCT* out)
{
    PRTSTRUCT n;
    std::memset(&n, 0, sizeof n);
    const unsigned v = in.version;
    // Version 1: everything up to the record pointer.
    std::memcpy(&n, &in, offsetof(PRTSTRUCT, remoteRecord));
    if (v >= 2) n.remoteRecord = in.remoteRecord;
    if (v >= 3) {
        n.colourMode2 = in.colourMode2;
        n.lengthInfo = in.lengthInfo;
    } else {
        n.colourMode2 = in.colourMode;
    }
    if (v >= 4) {
        n.value120 = in.value120;
        n.statusReply = in.statusReply;
        n.mediaOpt = in.mediaOpt;
        n.jobIdent = in.jobIdent;
    }
    if (v >= 5) n.trimInfo = in.trimInfo;
    if (v >= 6) n.outputOption = in.outputOption;
    if (v >= 7) {
        n.headInfo = in.headInfo;
        n.reserved176 = in.reserved176;
    }
    if (v >= 8) n.outputModule = in.outputModule;
    if (v >= 9) n.calibInfo = in.calibInfo;
    if (v >= 10) n.inkInfo = in.inkInfo;
    // Versions 11 to 99 count as version 10: a block stating 50 keeps its inkInfo, but its
    // countRef stays zero.
    if (v >= 100) {
        n.countRef = in.countRef;
        n.mediaClassCopy = in.mediaClassCopy;
        n.grayAdjust = in.grayAdjust;
    }
    n.version = kPrtStructVersion;
    *out = n;
}

void NormalizeMediaOpt(const PRTMediaOpt& in, PRTMediaOpt* out)
{
    PRTMediaOpt n;
    std::memset(&n, 0, sizeof n);
    std::memcpy(&n, &in, offsetof(PRTMediaOpt, item7));
    if (in.version >= 2) {
        n.item7 = in.item7;
        n.item8 = in.item8;
        n.item9 = in.item9;
    } else {
        // With all flag bits from 0 to 11 set (0xFFF), version 1 keeps 0x7F and version 2 keeps
        // 0x3FF. Bit 7 goes with item7, which version 1 lacks.
        n.flags &= 0x7Fu;
    }
    if (in.version >= 3) {
        n.mediaId = in.mediaId;
        // The stored version no longer tells whether the caller gave a media id, so this bit does;
        // WriteRemoteBlock tests it before using mediaId.
        n.flags |= 1u << 30;
    } else {
        n.flags &= 0x3FFu;
    }
    n.version = kMediaOptVersion;
    *out = n;
}

void NormalizeJobIdent(const PRTJobIdent& in, PRTJobIdent* out)
{
    PRTJobIdent n;
    std::memset(&n, 0, sizeof n);
    n.version = in.version;
    n.codes = in.codes;
    n.codeCount = in.codeCount;
    n.userText = in.userText;
    n.userLength = in.userLength;
    n.documentText = in.documentText;
    n.documentLength = in.documentLength;
    if (in.version >= 2) {
        n.hostData = in.hostData;
        n.hostLength = in.hostLength;
        n.host68 = in.host68;
        n.host72 = in.host72;
    } else {
        // A negative value makes WriteJobTexts send the JH command without host data.
        n.host68 = -1;
    }
    if (in.version >= 3) {
        n.hostField1 = in.hostField1;
        n.hostField1Length = in.hostField1Length;
        n.hostField2 = in.hostField2;
        n.hostField2Length = in.hostField2Length;
    }
    // The stored block carries version 3; a caller's version 0 still leaves the job texts out,
    // so the version the caller gave is kept when it is 0.
    n.version = in.version == 0 ? 0 : kJobIdentVersion;
    *out = n;
}

void NormalizeHtStruct(const HTSTRUCT& in, HTSTRUCT* out)
{
    HTSTRUCT n;
    std::memset(&n, 0, sizeof n);
    std::memcpy(&n, &in, offsetof(HTSTRUCT, inkWeight));
    if (in.version >= 2) n.inkWeight = in.inkWeight;
    if (in.version >= 3) {
        n.colourData = in.colourData;
        n.curveFile = in.curveFile;
        n.mode2Adjust = in.mode2Adjust;
    }
    if (in.version >= 100) n.lengthInfo = in.lengthInfo;
    n.version = kHtStructVersion;
    *out = n;
}

}  // namespace kv::bandout
