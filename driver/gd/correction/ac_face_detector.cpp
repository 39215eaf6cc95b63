// The face detector's shell: handle, configuration, the run, and the read-out of detections.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/gd/correction/ac_face_internal.h"

// Drives a face detector through a handle that owns a configuration and a detection list. Opening
// creates the list and fetches the cascades but drops any configuration, so one must be created
// afterwards before the setters and the run accept the handle. A run makes a grey copy of the
// chosen area, scans it and then looks for eyes, leaving results in area coordinates beside the
// area's offset. The read-outs add that offset, and the face read-out refits the box to the eyes
// when both were found.
std::int32_t AcDetectorOpen(AcFaceDetector* handle) {
  if (handle == nullptr) return -1;
  handle->config.reset();
  handle->list = std::make_unique<AcDetectionList>();
  handle->frontal = AcFrontalCascade();
  handle->profile = AcProfileCascade();
  handle->eyes = AcEyeCascade();
  return 0;
}

std::int32_t AcDetectorCreateConfig(AcFaceDetector* handle) {
  if (handle == nullptr) return -1;
  handle->config = std::make_unique<AcDetectorConfig>();
  return 0;
}

// Frees what the handle owns, not the handle itself; a null handle counts as already closed. A run
// after this returns -3.
std::int32_t AcDetectorClose(AcFaceDetector* handle) {
  if (handle == nullptr) return 0;
  handle->config.reset();
  handle->list.reset();
  return 0;
}

// Corners are inclusive and must lie in 0..319. Four -1 values clear the rectangle; a refused call
// leaves the former one in place.
std::int32_t AcDetectorSetSearchRect(AcFaceDetector* handle, int x0, int y0, int x1, int y1) {
  if (handle == nullptr || handle->config == nullptr) return -3;
  AcDetectorConfig& c = *handle->config;
  if (x0 == -1 && y0 == -1 && x1 == -1 && y1 == -1) {
    std::fill(c.search, c.search + 4, static_cast<std::int16_t>(-1));
    return 0;
  }
  for (int v : {x0, y0, x1, y1}) {
    if (v < 0 || v > 319) return -3;
  }
  if (x0 > x1 || y0 > y1) return -3;
  c.search[0] = static_cast<std::int16_t>(x0);
  c.search[1] = static_cast<std::int16_t>(y0);
  c.search[2] = static_cast<std::int16_t>(x1);
  c.search[3] = static_cast<std::int16_t>(y1);
  return 0;
}

std::int32_t AcDetectorSetImageArea(AcFaceDetector* handle, int width, int height, int left, int top, int right,
                                    int bottom) {
  if (handle == nullptr || handle->config == nullptr) return -3;
  AcDetectorConfig& c = *handle->config;
  // right and bottom are margins, so the stored corner is inclusive: width 320 with right 0 gives
  // x1 = 319.
  const int x0 = left, y0 = top, x1 = width - right - 1, y1 = height - bottom - 1;
  if (x0 >= 0 && y0 >= 0 && x1 >= 0 && y1 >= 0) {
    // These are differences of inclusive corners, one less than the pixel count: 19..319 means
    // 20..320 pixels. Comparing longer and shorter sides admits both landscape and portrait areas.
    const int a = x1 - x0, b = y1 - y0;
    const int longer = std::max(a, b), shorter = std::min(a, b);
    if (longer < 19 || longer > 319 || shorter < 19 || shorter > 239) return -3;
    c.area[0] = static_cast<std::int16_t>(x0);
    c.area[1] = static_cast<std::int16_t>(y0);
    c.area[2] = static_cast<std::int16_t>(x1);
    c.area[3] = static_cast<std::int16_t>(y1);
    return 0;
  }
  // This combination of arguments resets the area to -1, which makes the run take the whole image.
  if (left == -1 && top == -1 && right == width && bottom == height) {
    std::fill(c.area, c.area + 4, static_cast<std::int16_t>(-1));
    return 0;
  }
  return -3;
}

// Checks every setting before storing the first, so a refused call changes nothing. The limits
// also keep the values within the narrower fields they are cast to.
std::int32_t AcDetectorApply(AcFaceDetector* handle, const AcDetectorSettings& s) {
  if (handle == nullptr || handle->config == nullptr) return -1;
  if (s.maxFaces < 1 || s.maxFaces > 35) return -1;
  if (!(20 <= s.minSize && s.minSize <= s.maxSize && s.maxSize <= 240)) return -1;
  if ((s.viewFlags & 15) == 0) return -1;
  if (s.rotated < 0 || s.rotated > 2) return -1;
  if (s.cascades < 1 || s.cascades > 3) return -1;
  // The unsigned cast rejects negatives too: -1 becomes 4294967295, far above the limit.
  if (static_cast<std::uint32_t>(s.threshold) > 1000) return -1;
  if (static_cast<std::uint32_t>(s.workLimit) > 1000000) return -1;
  AcDetectorConfig& c = *handle->config;
  c.maxFaces = static_cast<std::uint8_t>(s.maxFaces);
  c.minSize = static_cast<std::uint8_t>(s.minSize);
  c.maxSize = static_cast<std::uint8_t>(s.maxSize);
  c.viewFlags = static_cast<std::uint8_t>(s.viewFlags & 0xFF);
  c.rotated = static_cast<std::uint8_t>(s.rotated);
  c.cascades = static_cast<std::uint8_t>(s.cascades);
  c.threshold = static_cast<std::uint16_t>(s.threshold);
  c.workLimit = static_cast<std::uint32_t>(s.workLimit);
  return 0;
}

std::int32_t AcDetectorRun(AcFaceDetector* handle, const AcDetectorImage* image) {
  if (handle == nullptr || handle->config == nullptr || handle->list == nullptr || image == nullptr ||
      image->pixels == nullptr || image->format < 1 || image->format > 4) {
    return -3;
  }
  AcDetectorConfig& c = *handle->config;
  AcDetectionList& list = *handle->list;
  const int x0 = c.area[0] < 0 ? 0 : c.area[0], y0 = c.area[1] < 0 ? 0 : c.area[1];
  int w, h;
  // The area was set without knowing this image, so its inclusive far corner is checked here.
  // Corners 10 and 109 give a width of 100.
  if (c.area[2] >= 0) {
    if (c.area[2] >= image->width) return -3;
    w = c.area[2] + 1 - x0;
  } else {
    w = image->width - x0;
  }
  if (c.area[3] >= 0) {
    if (c.area[3] >= image->height) return -3;
    h = c.area[3] + 1 - y0;
  } else {
    h = image->height - y0;
  }
  if (std::max(w, h) > 320 || std::min(w, h) > 240 || w < 20 || h < 20) return -3;
  // Both are cleared for each run; a stop left from the last one would otherwise decide this run's
  // result.
  c.workCount = 0;
  c.stop = 0;
  // Grey copy of the area: red weighs 798/1024, the others 113/1024 each.
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(w) * h);
  // Format 3 holds red in its third byte, formats 2 and 4 in their first; the fourth byte of
  // format 4 is ignored. Adding 512 rounds to nearest, and as the weights sum to 1024, white stays
  // 255.
  const int bpp = image->format == 1 ? 1 : image->format == 4 ? 4 : 3;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = image->pixels + static_cast<std::size_t>(y0 + y) * image->stride + static_cast<std::size_t>(x0) * bpp;
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = row + static_cast<std::size_t>(x) * bpp;
      int v;
      if (image->format == 1) v = p[0];
      else if (image->format == 3) v = ((p[1] + p[0]) * 113 + p[2] * 798 + 512) >> 10;
      else v = ((p[2] + p[1]) * 113 + p[0] * 798 + 512) >> 10;
      grey[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(std::min(v, 255));
    }
  }
  c.grey = grey.data();
  c.greyWidth = static_cast<std::uint16_t>(w);
  c.greyHeight = static_cast<std::uint16_t>(h);
  c.frontal = handle->frontal;
  c.profile = handle->profile;
  c.eyes = handle->eyes;
  c.scratch = AcCascadeScratch{};
  std::int32_t rc = AcScanFrame(&c, &list);
  // A scan result of -1 still gets the eye search and is reported as 0 below. An eye result of -4
  // replaces a scan result of 0 only.
  if (rc == 0 || rc == -1) {
    const std::int32_t eyes = AcFindEyes(&c, &list);
    if (rc == 0 && eyes == -4) rc = -4;
  }
  list.offsetX = x0;
  list.offsetY = y0;
  // grey points into a local vector that dies on return, so the pointer must not outlive the run.
  c.grey = nullptr;
  // A stop request outranks the scan's own result.
  if (c.stop == 1) return 1;
  if (c.stop == 2) return 2;
  if (rc == -1) return 0;
  if (rc == 0 || rc == -4 || rc == -3 || rc == -2 || rc == 1 || rc == 2) return rc;
  return -1;
}


// Turns the four points about (a, b), with c and s as cosine and sine times 1024. With c = 0, s =
// 1024 and centre (0, 0), point (10, 0) goes to (0, 10). Both old coordinates are read before
// either is overwritten.
void AcRotateCorners(std::int32_t p[4][2], std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t s) {
  for (int i = 0; i < 4; ++i) {
    const std::int64_t x = p[i][0], y = p[i][1];
    p[i][0] = static_cast<std::int32_t>((c * x - s * y + static_cast<std::int64_t>(b) * s + (1024 - c) * static_cast<std::int64_t>(a)) / 1024);
    p[i][1] = static_cast<std::int32_t>((c * y + s * x + static_cast<std::int64_t>(b) * (1024 - c) - static_cast<std::int64_t>(a) * s) / 1024);
  }
}

// Yields corners A top left, B bottom left, C top right, D bottom right. Rotations 1 and 2 tilt
// the box by 30 degrees either way, as 512/1024 and 887/1024 are its sine and cosine: for w = 100,
// rotation 1 puts C at x + 86, y - 50.
void AcDetectionCorners(const AcDetection& d, std::int32_t out[4][2]) {
  const std::int64_t x = d.x, y = d.y, w = d.w, h = d.h;
  std::int64_t A[2] = {x, y}, B[2], C[2], D[2];
  auto sh = [](std::int64_t v) { return v >> 10; };
  if (d.rotation == 1) {
    B[0] = x + sh(512 * h);
    B[1] = y + sh(887 * h);
    C[0] = x + sh(887 * w);
    C[1] = y - sh(512 * w);
    D[0] = C[0] + sh(512 * h);
    D[1] = C[1] + sh(887 * h);
  } else if (d.rotation == 2) {
    B[0] = x - sh(512 * h);
    B[1] = y + sh(887 * h);
    C[0] = x + sh(887 * w);
    C[1] = y + sh(512 * w);
    D[0] = C[0] - sh(512 * h);
    D[1] = C[1] + sh(887 * h);
  } else {
    B[0] = x;
    B[1] = y + h;
    C[0] = x + w;
    C[1] = y;
    D[0] = x + w;
    D[1] = y + h;
  }
  const std::int64_t* q[4] = {A, B, C, D};
  const std::int64_t* r[4] = {A, B, C, D};
  // Relabels the corners so that A to C runs along the face's own top edge, which the eye
  // alignment relies on. Mask 2 makes the right side the top, 4 the left side, 8 the bottom; the
  // lowest set bit wins.
  if ((d.viewMask & 1) == 0) {
    if (d.viewMask & 2) {
      r[0] = q[2]; r[1] = q[0]; r[2] = q[3]; r[3] = q[1];
    } else if (d.viewMask & 4) {
      r[0] = q[1]; r[1] = q[3]; r[2] = q[0]; r[3] = q[2];
    } else if (d.viewMask & 8) {
      r[0] = q[3]; r[1] = q[2]; r[2] = q[1]; r[3] = q[0];
    }
  }
  for (int i = 0; i < 4; ++i) {
    out[i][0] = static_cast<std::int32_t>(r[i][0]);
    out[i][1] = static_cast<std::int32_t>(r[i][1]);
  }
}

std::int32_t AcDetectorGetFaceCorners(const AcDetectionList* list, int index, std::int32_t c0[2], std::int32_t c1[2],
                                      std::int32_t c2[2], std::int32_t c3[2], std::int32_t* score) {
  if (list == nullptr || index < 0 || index >= list->count || !c0 || !c1 || !c2 || !c3 || !score) return -3;
  const AcDetection& d = list->detections[index];
  const std::int32_t* e = list->eyes[index];
  // A missing eye is filled with -1, so its first and last points have equal x. Both eyes are
  // needed for the fit.
  const bool eyes = e[0] != e[6] && e[8] != e[14];
  std::int64_t grow, ex1 = 0, ey1 = 0, ex2 = 0, ey2 = 0, mx = 0, my = 0, vx = 0, vy = 0, dist = 0;
  if (eyes) {
    // Each eye's centre is the midpoint of its first and last points.
    ex1 = (static_cast<std::int64_t>(e[0]) + e[6]) >> 1;
    ey1 = (static_cast<std::int64_t>(e[1]) + e[7]) >> 1;
    ex2 = (static_cast<std::int64_t>(e[8]) + e[14]) >> 1;
    ey2 = (static_cast<std::int64_t>(e[9]) + e[15]) >> 1;
    mx = (ex1 + ex2) >> 1;
    my = (ey1 + ey2) >> 1;
    vx = ex2 - ex1;
    vy = ey2 - ey1;
    // Multiplying by 4096 under the root keeps six fractional bits: eyes 40 apart give 2560, which
    // is 64 * 40.
    dist = AcIsqrt(static_cast<std::uint32_t>(std::min<std::int64_t>(4096 * (vx * vx + vy * vy), UINT32_MAX)));
    // Makes half the new side about 1.05 times the eye distance. With eyes 40 apart and w = 100,
    // grow is -7 and the side becomes 86.
    grow = (67 * dist - 2048LL * d.w + 2048) / 4096;
  } else {
    // Without eyes the box shrinks by a sixteenth of its width on each side: 160 becomes 140.
    grow = -(d.w >> 4);
  }
  AcDetection g = d;
  g.x = static_cast<std::int32_t>(d.x - grow);
  g.y = static_cast<std::int32_t>(d.y - grow);
  g.w = static_cast<std::int32_t>(d.w + 2 * grow);
  g.h = static_cast<std::int32_t>(d.h + 2 * grow);
  std::int32_t p[4][2];
  AcDetectionCorners(g, p);
  if (eyes) {
    const std::int64_t ux = p[2][0] - p[0][0], uy = p[2][1] - p[0][1];
    const std::int64_t f = AcIsqrt(static_cast<std::uint32_t>(std::min<std::int64_t>(4096 * (ux * ux + uy * uy), UINT32_MAX)));
    // s is 8 times the product of both lengths, so dot and cross product times 8192 over s give
    // cosine and sine times 1024. Zero, as when the eye centres coincide, would divide by zero, so
    // the turn is skipped.
    const std::int64_t s = (dist * f) >> 9;
    if (s != 0) {
      const std::int64_t cs = ((ux * vx + uy * vy) * 8192) / s, sn = ((ux * vy - uy * vx) * 8192) / s;
      AcRotateCorners(p, static_cast<std::int32_t>(mx), static_cast<std::int32_t>(my), static_cast<std::int32_t>(cs),
                      static_cast<std::int32_t>(sn));
    }
    // Shifts the box until the eye midpoint lies a quarter of the way down it. With the top edge
    // at 0 and the bottom at 80, the weights give (80 + 80) / 8 = 20.
    const std::int64_t dx = mx - (3LL * p[0][0] + 3LL * p[2][0] + p[1][0] + p[3][0]) / 8;
    const std::int64_t dy = my - (3LL * p[0][1] + 3LL * p[2][1] + p[1][1] + p[3][1]) / 8;
    for (auto& q : p) {
      q[0] = static_cast<std::int32_t>(q[0] + dx);
      q[1] = static_cast<std::int32_t>(q[1] + dy);
    }
  }
  const int order[4] = {0, 2, 1, 3};  // A, C, B, D
  std::int32_t* outs[4] = {c0, c1, c2, c3};
  for (int i = 0; i < 4; ++i) {
    outs[i][0] = p[order[i]][0] + list->offsetX;
    outs[i][1] = p[order[i]][1] + list->offsetY;
  }
  // Confidence 500 is raised by the hit count, with counts above 6 treated as 6: 3 hits score 700,
  // and 1000 is the highest.
  static constexpr std::int32_t kBonus[7] = {0, 0, 100, 200, 300, 400, 500};
  *score = d.confidence == 500 ? 500 + kBonus[std::clamp(d.hits, 0, 6)] : d.confidence;
  return 0;
}

std::int32_t AcDetectorGetEyes(const AcFaceDetector* handle, int index, std::int32_t out[16]) {
  if (handle == nullptr || handle->list == nullptr || out == nullptr || index < 0 || index >= handle->list->count) return -3;
  const std::int32_t* e = handle->list->eyes[index];
  for (int i = 0; i < 16; ++i) {
    // Index 0 or 8 holds the first value of the eye that i belongs to. A missing eye stays -1
    // without the offset, so callers can still recognise it.
    const bool missing = e[(i / 8) * 8] == -1;
    out[i] = missing ? -1 : e[i] + (i % 2 == 0 ? handle->list->offsetX : handle->list->offsetY);
  }
  return 0;
}
