// The frame scan over the grey image (reduced copy, full-resolution tiles, turned copies) and
// the eye search inside frontal detections.
#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/gd/correction/ac_face_internal.h"
#include "driver/gd/correction/ac_tables.h"

namespace {

// Finds faces in the grey image and then eyes inside the frontal ones. AcScanFrame decides whether
// the image is dark, scans a reduced copy, full-resolution tiles and, if asked, copies turned by
// 30 degrees, then merges the results into the list. The sub-scans share the configuration's
// integral image, store and known regions, so each one's store is copied out by TakeStore before
// the next scan resets it. AcFindEyes works on that finished list and the dark flag: it resamples
// a detection into a 60 x 66 patch, lets PickEyes choose the eye boxes there, and maps them back
// to the frame.
std::int32_t Scale16(std::int64_t v) { return static_cast<std::int32_t>((v * 1638 + 512) >> 10); }

// The stored detections with hits into out (at most room), shifted and with a rotation.
int TakeStore(AcDetectorConfig* c, AcDetection* out, int room, std::int32_t dx, std::int32_t dy, bool scale,
              std::int32_t rotation, bool setRotation, bool registerKnown) {
  int n = 0;
  for (int i = 0; i < c->storeCount && n < room; ++i) {
    AcDetection d = c->store[i];
    if (d.hits <= 0) continue;
    if (scale) {
      d.x = Scale16(d.x);
      d.y = Scale16(d.y);
      d.w = Scale16(d.w);
      d.h = Scale16(d.h);
    }
    d.x += dx;
    d.y += dy;
    if (setRotation) d.rotation = rotation;
    if (registerKnown && d.hits > 5) {
      d.hits = 6;
      AcAddKnownRegion(c, d.x, d.y, d.w, d.h);
    }
    out[n++] = d;
  }
  return n;
}

// Scans the whole frame turned by 30 degrees and reduced by 0.625 in one step. The results are in
// full-resolution pixels of the turned frame, counted from the corner of its bounding box;
// ScanRotated turns them back.
int ScanRotatedDownscaled(AcDetectorConfig* c, int a, AcDetection* out, int room) {
  const std::int64_t W = c->greyWidth, H = c->greyHeight;
  // Bounding box of the turned, reduced frame: 567680 is 887 * 640 and 327680 is 512 * 640, that
  // is cosine and sine of 30 degrees times 0.625, in 2^20ths.
  const int tw = static_cast<int>((W * 567680 + H * 327680) >> 20), th = static_cast<int>((H * 567680 + W * 327680) >> 20);
  // The even case ends one column earlier so that x0..x1 spans exactly tw columns: 10 gives -5..4,
  // 11 gives -5..5.
  const int x0 = -(tw >> 1), x1 = (tw >> 1) - ((tw & 1) == 0 ? 1 : 0);
  const int y0 = -(th >> 1), y1 = (th >> 1) - ((th & 1) == 0 ? 1 : 0);
  // Sine and cosine carry the factor 1638 / 1024 as well (512 * 1638 and 887 * 1638), so one
  // destination pixel steps about 1.6 source pixels.
  const std::int64_t total = AcIntegralRotated(c->grey, c->greyWidth, c->greyHeight, 0, 0, c->greyWidth - 1,
                                               c->greyHeight - 1, x0, y0, x1, y1, a == 1 ? -838656 : 838656, 1452906,
                                               c->dark, &c->integral);
  if (total == 0) return 0;
  c->storeCount = 0;
  const std::int32_t maxW = (c->maxSize * 640 + 512) >> 10, minW = std::max(20, (c->minSize * 640 + 512) >> 10);
  const std::int32_t rc = AcScanRegion(c, 0, 0, maxW, minW, 0, 0, a);
  // Regions of earlier scans are dropped before TakeStore adds this one's, so ScanRotated sees
  // sizes from this turn.
  c->known.clear();
  if (rc != 0) return 0;
  return TakeStore(c, out, room, 0, 0, true, a, true, true);
}

// Scans the turned frame at full resolution in four quadrants around its centre. The search
// rectangle limits the source pixels used, not the destination tiles.
int ScanRotatedTiles(AcDetectorConfig* c, int a, std::int32_t maxW, std::int32_t minW, AcDetection* out, int room) {
  const std::int64_t W = c->greyWidth, H = c->greyHeight;
  int sx0 = 0, sy0 = 0, sx1 = c->greyWidth - 1, sy1 = c->greyHeight - 1;
  if (c->search[0] != -1) {
    sx0 = std::max<int>(0, c->search[0]);
    sx1 = std::min<int>(c->greyWidth - 1, c->search[2]);
    sy0 = std::max<int>(0, c->search[1]);
    sy1 = std::min<int>(c->greyHeight - 1, c->search[3]);
  }
  if (sx0 >= sx1 || sy0 >= sy1) return 0;
  const int hw = static_cast<int>(((H * 512 + W * 887) >> 11) & 32767), hh = static_cast<int>(((W * 512 + H * 887) >> 10) >> 1);
  const std::int32_t sin20 = a == 1 ? -524288 : 524288, cos20 = 908288;
  int n = 0;
  for (int i = 0; i < 4 && n < room; ++i) {
    const bool odd = (i & 1) != 0, low = i > 1;
    // Neighbouring quadrants both cover -17..17 around the centre, 35 columns, so a window of up
    // to 34 pixels lies whole in at least one. ox moves tile columns to the bounding box's origin,
    // and left tells the scan how much the previous tile covered.
    const int dx0 = odd ? -17 : -hw, dx1 = odd ? hw : 17, ox = odd ? hw - 17 : 0, left = odd ? 34 : 0;
    const int dy0 = low ? -17 : -hh, dy1 = low ? hh : 17, oy = low ? hh - 17 : 0, top = low ? 34 : 0;
    if (AcIntegralRotated(c->grey, c->greyWidth, c->greyHeight, sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, sin20, cos20,
                          c->dark, &c->integral) == 0) {
      continue;
    }
    c->storeCount = 0;
    const std::int32_t mx = std::min<std::int32_t>(c->maxSize, maxW);
    std::int32_t mn = std::max<std::int32_t>(c->minSize, minW);
    if (mn == 20) mn = 0;
    if (AcScanRegion(c, ox, oy, mx, mn, top, left, a) == 0) n += TakeStore(c, out + n, room - n, ox, oy, false, a, true, false);
  }
  return n;
}

// Runs both turned scans for direction a, then turns the results back into the frame and compacts
// them in place. The box keeps its own width and height; only its top-left corner is moved.
int ScanRotated(AcDetectorConfig* c, int a, AcDetection* out, int room) {
  if (room <= 0) return 0;
  int n = ScanRotatedDownscaled(c, a, out, room);
  std::int32_t maxW = 34, minW = 0;
  // A face found in the reduced copy narrows the tile scan to between half and one and a half
  // times its height: 20 gives 10..30, while from 23 on the upper limit stays 34.
  if (!c->known.empty()) {
    const std::int32_t hk = c->known.back().h;
    maxW = hk < 23 ? (hk * 3) >> 1 : 34;
    minW = hk >> 1;
  }
  n += ScanRotatedTiles(c, a, maxW, minW, out + n, room - n);
  if (n == 0) return 0;
  const std::int64_t W = c->greyWidth, H = c->greyHeight;
  const std::int64_t f = a == 1 ? -512 : 512;
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    AcDetection d = out[i];
    // Coordinates relative to the turned frame's centre are rotated about it, and 512 * W and 512
    // * H add half the frame in 1024ths. In a 320 x 240 frame, turned position (198, 183) becomes
    // (0, 0) and lands on pixel (160, 120).
    const std::int64_t x = d.x - ((H * 512 + W * 887) >> 11), y = d.y - ((H * 887 + W * 512) >> 11);
    const std::int64_t Y = 887 * y + 512 * H + f * x, X = 887 * x + 512 * W - f * y;
    bool drop;
    // Each test uses the corner that reaches furthest on its side. For a == 1 the width runs right
    // and up and the height right and down, so the top-right corner is highest and the
    // bottom-right one furthest right; for the other turn the top-left is highest and the
    // bottom-left furthest left.
    if (a == 1) drop = X < 0 || Y - 512LL * d.w < 0 || Y + 887LL * d.h >= H * 1024 || X + 512LL * d.h + 887LL * d.w >= W * 1024;
    else drop = Y < 0 || X - 512LL * d.h < 0 || X + 887LL * d.w >= W * 1024 || Y + 887LL * d.h + 512LL * d.w >= H * 1024;
    if (drop) continue;
    d.x = static_cast<std::int32_t>(X >> 10);
    d.y = static_cast<std::int32_t>(Y >> 10);
    out[kept++] = d;
  }
  return kept;
}

}  // namespace

std::int32_t AcScanFrame(AcDetectorConfig* c, AcDetectionList* list) {
  const int W = c->greyWidth, H = c->greyHeight;
  // 1. Dark test on every second row from the bottom, every second column.
  std::int64_t count = 0;
  for (int y = H - 1; y >= 0; y -= 2) {
    for (int x = 0; x < W; x += 2) count += c->grey[static_cast<std::size_t>(y) * W + x] < 70;
  }
  // The samples are about a quarter of the pixels, hence the shift by 2. At 320 x 240 there are
  // 19200, and the image counts as dark when more than 5760 are below 70.
  c->dark = 100 * count > 30 * ((static_cast<std::int64_t>(W) * H) >> 2);
  c->storeCount = 0;
  c->known.clear();
  AcDetection frame[35];
  int n = 0;
  // 3. Large faces on a copy reduced by 0.625.
  const int sw = (W * 640 + 512) >> 10, sh = (H * 640 + 512) >> 10;
  AcIntegralDownscaled(c->grey, W, H, sw, sh, c->dark, &c->integral);
  // Limits in reduced pixels: 240 becomes 150, while 20 becomes 13 and is raised to 20, about 32
  // pixels in the frame. Smaller faces are left to the tiles.
  const std::int32_t maxW = (c->maxSize * 640 + 512) >> 10, minW = std::max(20, (c->minSize * 640 + 512) >> 10);
  std::int32_t rc = AcScanRegion(c, 0, 0, maxW, minW, 0, 0, 0);
  // A result of -1 does not end the frame scan; the tiles still run. Any other nonzero code is
  // handed to the caller.
  if (rc != 0 && rc != -1) return rc;
  c->known.clear();
  if (rc == 0) n = TakeStore(c, frame, 35, 0, 0, true, 0, false, true);
  // 5. Small faces on four overlapping quarters.
  std::int32_t tileMax = 63, tileMin = 0;
  // The last known region sets the tile window range: a height of 50 gives 25 up to 63, since 75
  // exceeds the cap.
  if (!c->known.empty()) {
    const std::int32_t hk = c->known.back().h;
    tileMin = hk >> 1;
    if (((hk * 3) >> 1) < 63) tileMax = (hk * 3) >> 1;
  }
  const int tw = W >> 1, th = H >> 1;
  if (H > 3 && W > 3 && tw > 0 && th > 0) {
    // Stopping at H - 3 prevents a third, one-row tile when H is odd: 241 rows step by 120, and
    // 240 is already past the limit.
    for (int ty = 0; ty < H - 3; ty += th) {
      for (int tx = 0; tx < W - 3; tx += tw) {
        const int top = ty == 0 ? 0 : 34, left = tx == 0 ? 0 : 34;
        // The first tile reaches 34 pixels into the second where the frame has room. At width 320
        // they are columns 0..193 and 160..319.
        const int width = tx + tw + 34 < W ? tw + 34 : tw, height = ty + th + 34 < H ? th + 34 : th;
        int l = tx, r = tx + width - 1, t = ty, b = ty + height - 1;
        if (c->search[0] != -1) {
          l = std::max<int>(c->search[0], tx);
          r = std::min<int>(tx + width - 1, c->search[2]);
          t = std::max<int>(c->search[1], ty);
          b = std::min<int>(ty + height - 1, c->search[3]);
          if (l >= r || t >= b) continue;
        }
        AcIntegralTile(c->grey, W, H, l, t, r - l + 1, b - t + 1, c->dark, &c->integral);
        c->storeCount = 0;
        std::int32_t mn = std::max<std::int32_t>(c->minSize, tileMin);
        if (mn == 20) mn = 0;
        rc = AcScanRegion(c, l, t, std::min<std::int32_t>(c->maxSize, tileMax), mn, top, left, 0);
        if (rc != 0 && rc != -1) return rc;
        if (rc == 0 && n < c->maxFaces) n += TakeStore(c, frame + n, std::min<int>(c->maxFaces, 35) - n, l, t, false, 0, false, false);
      }
    }
  }
  // 6. Faces turned by 30 degrees.
  if (c->rotated == 1 || c->rotated == 2) {
    int m = n;
    m += ScanRotated(c, 1, frame + m, 35 - m);
    const int k = ScanRotated(c, 2, frame + m, 35 - m);
    n = std::min<int>(c->maxFaces, m + k);
  }
  // 7. Merge what the sub-scans found.
  std::memcpy(c->store, frame, sizeof(AcDetection) * static_cast<std::size_t>(n));
  c->storeCount = n;
  int left = n;
  if (n > 1) {
    left = AcMergeRotatedDetections(c->store, n);
    if (left > 1) left = AcSuppressNested(c, left);
  }
  // Merging marks absorbed detections with zero hits and leaves them in place, so the list is
  // filled by skipping those.
  list->count = 0;
  for (int i = 0; i < c->storeCount && list->count < 35; ++i) {
    if (c->store[i].hits > 0) list->detections[list->count++] = c->store[i];
  }
  return left <= 0 ? -1 : 0;
}

namespace {

// Chooses up to two eye boxes in patch pixels; an eye not found keeps -1 in its eight values.
void PickEyes(AcDetectorConfig* w, std::int32_t boxes[16]) {
  for (int i = 0; i < 16; ++i) boxes[i] = -1;
  AcScanContext ctx;
  ctx.integral = &w->integral;
  ctx.maxWindow = 18;
  ctx.minWindow = 10;
  ctx.pass = 3;
  w->storeCount = 0;
  if (AcScanScales(w, &ctx) != 0 || w->storeCount == 0) return;
  AcDetection d[35];
  int n = 0;
  for (int i = 0; i < w->storeCount; ++i) {
    if (w->store[i].hits <= 0) continue;
    d[n] = w->store[i];
    d[n].x >>= 6;
    d[n].y >>= 6;
    d[n].w >>= 6;
    d[n].h >>= 6;
    ++n;
  }
  auto centreRow = [](const AcDetection& e) { return e.y + e.h / 2; };
  auto centreCol = [](const AcDetection& e) { return e.x + e.w / 2; };
  // More hits win; on a tie, the box whose centre is nearer row 20.
  auto better = [&](int cand, int best) {
    if (best < 0) return true;
    if (d[cand].hits != d[best].hits) return d[cand].hits > d[best].hits;
    return std::abs(centreRow(d[cand]) - 20) < std::abs(centreRow(d[best]) - 20);
  };
  int first = -1;
  for (int i = 0; i < n; ++i) {
    if (centreRow(d[i]) <= 30 && better(i, first)) first = i;
  }
  if (first < 0) return;
  const bool firstRight = centreCol(d[first]) >= 30;
  int second = -1;
  for (int i = 0; i < n; ++i) {
    if (i == first || centreRow(d[i]) > 30) continue;
    const int l = d[i].x, r = d[i].x + d[i].w, fl = d[first].x, fr = d[first].x + d[first].w;
    // The second eye may not have a side edge inside the first one's columns, must lie in the
    // other half of the patch, and must be at least twice as far across as up or down: 24 columns
    // apart allows 12 rows.
    if ((l > fl && l < fr) || (r > fl && r < fr)) continue;
    if (firstRight ? centreCol(d[i]) > 30 : centreCol(d[i]) < 30) continue;
    if (std::abs(centreCol(d[i]) - centreCol(d[first])) < 2 * std::abs(centreRow(d[i]) - centreRow(d[first]))) continue;
    if (better(i, second)) second = i;
  }
  auto write = [&](const AcDetection& e, bool right) {
    std::int32_t* b = boxes + (right ? 8 : 0);
    const std::int32_t v[8] = {e.x, e.y, e.x, e.y + e.h, e.x + e.w, e.y, e.x + e.w, e.y + e.h};
    std::memcpy(b, v, sizeof v);
  };
  write(d[first], firstRight);
  if (second >= 0) write(d[second], centreCol(d[second]) > 29);
}

}  // namespace

// Returns 0 when at least one frontal detection was searched, even if no eye was found, -1 when
// there was none or no eye cascade, and -4 when the cascade cannot be prepared.
std::int32_t AcFindEyes(AcDetectorConfig* c, AcDetectionList* list) {
  if (c->eyes == nullptr) {
    for (int i = 0; i < list->count; ++i) std::fill(list->eyes[i], list->eyes[i] + 16, -1);
    return -1;
  }
  // A separate configuration keeps the frame scan's store, scratch and integral image untouched.
  AcDetectorConfig w;
  w.greyWidth = 60;
  w.greyHeight = 66;
  w.dark = c->dark;
  w.maxFaces = 35;
  w.viewFlags = 1;
  w.threshold = 0;
  w.frontal = c->frontal;
  w.profile = c->profile;
  w.eyes = c->eyes;
  if (AcBuildCascade(&w, c->eyes) != 0) return -4;
  w.scratch.optional = 0;
  std::vector<std::uint8_t> patch(60 * 66, 0);
  w.grey = patch.data();
  const std::int32_t* R = ac_tables::kReciprocal;
  const int W = c->greyWidth, H = c->greyHeight;
  int searched = 0;
  for (int i = 0; i < list->count; ++i) {
    std::fill(list->eyes[i], list->eyes[i] + 16, -1);
    w.storeCount = 0;
    w.known.clear();
    AcDetection& d = list->detections[i];
    if (d.pass != 0 || d.w <= 0 || d.h <= 0) continue;
    ++searched;
    std::int32_t corners[4][2];
    AcDetectionCorners(d, corners);
    const std::int64_t ax = corners[0][0], ay = corners[0][1], cx0 = corners[2][0], cy0 = corners[2][1];
    // The patch starts at corner A, so the added height extends it past the bottom of the box.
    const std::int64_t h2 = d.h + ((static_cast<std::int64_t>(d.h) * R[10] + 16384) >> 15);
    // (ux, uy) is the direction from A to C in 1024ths and the row direction is perpendicular to
    // it, so the patch is upright however the face is turned. Column and row steps are in 2^20ths
    // of a pixel: with C 120 pixels right of A, colX is 2097152, two pixels per column.
    const std::int64_t ux = ((cx0 - ax) * 1024) / d.w, uy = ((cy0 - ay) * 1024) / d.w;
    const std::int64_t cw = (static_cast<std::int64_t>(d.w) * 1024) / 60, ch = (h2 * 1024) / 66;
    const std::int64_t colX = cw * ux, colY = cw * uy, rowX = -ch * uy, rowY = ch * ux;
    // A fresh patch per detection: pixels whose source lies outside stay 0.
    std::fill(patch.begin(), patch.end(), 0);
    for (int j = 0; j < 66; ++j) {
      for (int k = 0; k < 60; ++k) {
        const std::int64_t X = 64 * ax + ((k * colX + j * rowX) >> 14), Y = 64 * ay + ((k * colY + j * rowY) >> 14);
        const std::int64_t px = X >> 6, py = Y >> 6;
        // Interpolation reads the next column and the next row, so the last ones cannot be a
        // starting point.
        if (!(0 < px && px < W - 1 && 0 < py && py < H - 1)) continue;
        const std::uint8_t* p = c->grey + py * W + px;
        const int fx = static_cast<int>(X & 63), fy = static_cast<int>(Y & 63);
        const int t = p[0] * (64 - fx) + p[1] * fx, b = p[W] * (64 - fx) + p[W + 1] * fx;
        patch[static_cast<std::size_t>(j) * 60 + k] = static_cast<std::uint8_t>((64 * t + fy * (b - t)) >> 12);
      }
    }
    AcIntegralTile(patch.data(), 60, 66, 0, 0, 60, 66, c->dark, &w.integral);
    std::int32_t boxes[16];
    PickEyes(&w, boxes);
    const bool none = boxes[0] == -1 && boxes[8] == -1;
    // The corners were already taken with the old mask, so this changes only what later readers of
    // the detection see.
    if (d.viewMask == 8 && d.hits == 6 && none) d.viewMask = 1;
    for (int e = 0; e < 2; ++e) {
      if (boxes[8 * e] == -1) continue;
      for (int q = 0; q < 4; ++q) {
        const std::int64_t px = boxes[8 * e + 2 * q], py = boxes[8 * e + 2 * q + 1];
        // The same steps lead back to the frame, with half a unit added for rounding: with two
        // pixels per column, patch column 15 is 30 pixels from A.
        list->eyes[i][8 * e + 2 * q] = static_cast<std::int32_t>(ax + ((py * rowX + px * colX + 524288) >> 20));
        list->eyes[i][8 * e + 2 * q + 1] = static_cast<std::int32_t>(ay + ((py * rowY + px * colY + 524288) >> 20));
      }
    }
  }
  return searched > 0 ? 0 : -1;
}
