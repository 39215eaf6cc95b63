#include "driver/gd/correction/tools/image_io.h"

#include <cstring>
#include <fstream>
#include <iterator>

#ifdef KV_HAVE_PNG
#include <png.h>
#endif

namespace kvcorrect {

namespace {

// The caller may pass a null error pointer when it does not need the message.
bool Fail(std::string* error, const char* what) {
  if (error != nullptr) *error = what;
  return false;
}

// The product is formed in 64 bits. The largest sides the readers can pass are about 2^31, so it
// cannot overflow.
bool SizeOk(std::int64_t w, std::int64_t h) { return w > 0 && h > 0 && w * h <= kMaxPixels; }

// Reads a decimal number of a PPM header, skipping white space and comments.
bool Number(const std::uint8_t* d, std::size_t size, std::size_t* pos, std::int64_t* value) {
  // White space and comments may alternate, so after each comment the search starts again and ends
  // only at another character or the end of the data.
  for (;;) {
    while (*pos < size && (d[*pos] == ' ' || d[*pos] == '\t' || d[*pos] == '\n' || d[*pos] == '\r')) ++*pos;
    if (*pos < size && d[*pos] == '#') {
      while (*pos < size && d[*pos] != '\n') ++*pos;
      continue;
    }
    break;
  }
  // At least one digit is required, so a sign or a letter fails here.
  if (*pos >= size || d[*pos] < '0' || d[*pos] > '9') return false;
  std::int64_t v = 0;
  while (*pos < size && d[*pos] >= '0' && d[*pos] <= '9') {
    v = v * 10 + (d[*pos] - '0');
    // The limit is tested after each digit, which keeps v far from overflow however many digits
    // follow.
    if (v > 1'000'000'000) return false;
    ++*pos;
  }
  *value = v;
  return true;
}

// The top byte is widened to unsigned before the shift, because a value of 128 or more shifted by
// 24 would not fit a signed int.
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Appends the lowest byte first, as BMP requires: 54 becomes the bytes 54, 0, 0, 0.
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
  v.push_back(static_cast<std::uint8_t>(x));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
}

}  // namespace

// The picture is written only after all checks have passed, so a failure leaves out unchanged.
bool ReadPpm(const std::uint8_t* d, std::size_t size, Picture* out, std::string* error) {
  if (size < 2 || d[0] != 'P' || d[1] != '6') return Fail(error, "not a binary PPM (P6)");
  std::size_t pos = 2;
  std::int64_t w, h, maxval;
  if (!Number(d, size, &pos, &w) || !Number(d, size, &pos, &h) || !Number(d, size, &pos, &maxval)) {
    return Fail(error, "PPM header incomplete");
  }
  if (pos >= size) return Fail(error, "PPM header incomplete");
  // Exactly one byte is skipped, since the pixel data may itself begin with bytes that look like
  // white space or a comment.
  ++pos;  // the single white-space byte after the maximum value
  if (!SizeOk(w, h)) return Fail(error, "PPM size out of range");
  if (maxval < 1 || maxval > 65535) return Fail(error, "PPM maximum value out of range");
  const int bytes = maxval > 255 ? 2 : 1;
  const std::uint64_t need = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * 3 * bytes;
  // pos is at most size here, so the subtraction cannot wrap.
  if (size - pos < need) return Fail(error, "PPM pixel data truncated");
  out->width = static_cast<int>(w);
  out->height = static_cast<int>(h);
  out->rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  for (std::size_t i = 0; i < out->rgb.size(); ++i) {
    // Two-byte samples are stored with the high byte first.
    const std::uint32_t v = bytes == 2 ? (d[pos + 2 * i] << 8) | d[pos + 2 * i + 1] : d[pos + i];
    // Scales to 0..255, rounding down: with a maximum of 15, a sample of 7 becomes 7 * 255 / 15 =
    // 119. Samples above the stated maximum become 255.
    out->rgb[i] = static_cast<std::uint8_t>(v >= static_cast<std::uint32_t>(maxval) ? 255 : v * 255 / maxval);
  }
  return true;
}

bool ReadBmp(const std::uint8_t* d, std::size_t size, Picture* out, std::string* error) {
  if (size < 54 || d[0] != 'B' || d[1] != 'M') return Fail(error, "not a BMP");
  const std::uint32_t offset = Le32(d + 10), header = Le32(d + 14);
  // Longer headers than 40 bytes are accepted, but only fields within the first 40 are read. The
  // sum is formed in 64 bits so that a huge header length cannot wrap.
  if (header < 40 || 14 + static_cast<std::uint64_t>(header) > size) return Fail(error, "BMP header not supported");
  const std::int32_t w = static_cast<std::int32_t>(Le32(d + 18));
  const std::int32_t rawH = static_cast<std::int32_t>(Le32(d + 22));
  const std::uint16_t planes = Le16(d + 26), bits = Le16(d + 28);
  const std::uint32_t compression = Le32(d + 30);
  if (planes != 1 || (bits != 24 && bits != 32)) return Fail(error, "BMP: only 24- and 32-bit pictures");
  if (compression != 0 && !(compression == 3 && bits == 32)) return Fail(error, "BMP: compressed pictures are not supported");
  if (rawH == INT32_MIN) return Fail(error, "BMP size out of range");
  // A negative height marks rows stored from the top down; a positive one means the bottom row
  // comes first.
  const bool topDown = rawH < 0;
  const std::int64_t h = topDown ? -static_cast<std::int64_t>(rawH) : rawH;
  if (!SizeOk(w, h)) return Fail(error, "BMP size out of range");
  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and occupy 16.
  const std::uint64_t stride = (static_cast<std::uint64_t>(w) * (bits / 8) + 3) & ~3ull;
  // The offset is compared first, because size - offset would wrap if it lay past the end.
  if (offset > size || size - offset < stride * static_cast<std::uint64_t>(h)) return Fail(error, "BMP pixel data truncated");
  out->width = w;
  out->height = static_cast<int>(h);
  out->rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  for (std::int64_t y = 0; y < h; ++y) {
    // For a bottom-up picture of 3 rows, output row 0 is read from stored row 2.
    const std::uint8_t* row = d + offset + stride * static_cast<std::uint64_t>(topDown ? y : h - 1 - y);
    std::uint8_t* o = &out->rgb[static_cast<std::size_t>(y) * w * 3];
    for (std::int32_t x = 0; x < w; ++x) {
      const std::uint8_t* p = row + static_cast<std::size_t>(x) * (bits / 8);
      // The file stores blue, green, red. In 32-bit pictures the fourth byte is skipped.
      o[3 * x] = p[2];
      o[3 * x + 1] = p[1];
      o[3 * x + 2] = p[0];
    }
  }
  return true;
}

#ifdef KV_HAVE_PNG
namespace {
// The input position for libpng's read callback; pos never exceeds size.
struct Reader {
  const std::uint8_t* data;
  std::size_t size, pos;
};
void ReadBytes(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  // Compares with the bytes that remain, so no sum can overflow. png_error does not return, which
  // keeps the copy below from running on short data.
  if (r->size - r->pos < n) png_error(png, "truncated");
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
}
void WriteBytes(png_structp png, png_bytep in, png_size_t n) {
  auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  v->insert(v->end(), in, in + n);
}
// The vector needs no flushing, but libpng must be given a function: with null it falls back on
// its own, which treats the I/O pointer as a FILE.
void Flush(png_structp) {}
// Failures are reported through the reader's result, not printed.
void Quiet(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped and the work goes on; only errors end it.
void QuietWarning(png_structp, png_const_charp) {}
}  // namespace

bool ReadPng(const std::uint8_t* data, std::size_t size, Picture* out, std::string* error) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return Fail(error, "not a PNG");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Quiet, QuietWarning);
  if (png == nullptr) return Fail(error, "PNG: no memory");
  png_infop info = png_create_info_struct(png);
  Reader r{data, size, 0};
  std::vector<png_bytep> rows;
  // Any later libpng error jumps back to this test with a non-zero value, so this branch cleans up
  // for all of them as well as for a failed info structure.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Fail(error, "PNG data damaged");
  }
  png_set_read_fn(png, &r, ReadBytes);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // The size comes from the file header, so it is checked before memory is reserved for it.
  if (!SizeOk(w, h)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Fail(error, "PNG size out of range");
  }
  // These requests bring the supported colour types to three bytes per pixel: 16-bit samples are
  // cut to 8, alpha is dropped, small depths are unpacked, and palette and grey become RGB. They
  // must come before png_read_update_info, which applies them to the row size tested next.
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_packing(png);
  png_set_palette_to_rgb(png);
  png_set_expand_gray_1_2_4_to_8(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  // Each row pointer below has room for exactly w * 3 bytes, so any other row length has to be
  // refused before reading.
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Fail(error, "PNG colour type not supported");
  }
  out->width = static_cast<int>(w);
  out->height = static_cast<int>(h);
  out->rgb.assign(static_cast<std::size_t>(w) * h * 3, 0);
  rows.resize(h);
  // The pointers lead into out->rgb, which must not be resized until the image is read.
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = &out->rgb[static_cast<std::size_t>(y) * w * 3];
  // Reading all rows in one call lets libpng handle interlaced files, whose passes visit the rows
  // several times.
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// WriteBytes appends the encoded data to out, which is emptied first. After a failure it may hold
// the beginning of a file, so its content counts only when the result is true.
bool WritePng(const Picture& p, std::vector<std::uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Quiet, QuietWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  out->clear();
  png_set_write_fn(png, out, WriteBytes, Flush);
  png_set_IHDR(png, info, p.width, p.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < p.height; ++y) {
    png_write_row(png, const_cast<png_bytep>(&p.rgb[static_cast<std::size_t>(y) * p.width * 3]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool HavePng() { return true; }
#else
bool ReadPng(const std::uint8_t*, std::size_t, Picture*, std::string* error) {
  return Fail(error, "PNG is not supported in this build");
}
bool WritePng(const Picture&, std::vector<std::uint8_t>*) { return false; }
bool HavePng() { return false; }
#endif

// The first bytes decide, not a file name. The length tests come first so that short or empty data
// is never read past its end; ReadPng then checks the full eight-byte signature.
bool ReadPicture(const std::uint8_t* data, std::size_t size, Picture* out, std::string* error) {
  if (size >= 2 && data[0] == 'P' && data[1] == '6') return ReadPpm(data, size, out, error);
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ReadBmp(data, size, out, error);
  if (size >= 8 && data[0] == 0x89 && data[1] == 'P') return ReadPng(data, size, out, error);
  return Fail(error, "not a PPM, BMP or PNG picture");
}

bool ReadPictureFile(const std::string& path, Picture* out, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return Fail(error, "cannot open the file");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return ReadPicture(bytes.data(), bytes.size(), out, error);
}

std::vector<std::uint8_t> WritePpm(const Picture& p) {
  const std::string header = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
  std::vector<std::uint8_t> out(header.begin(), header.end());
  out.insert(out.end(), p.rgb.begin(), p.rgb.end());
  return out;
}

std::vector<std::uint8_t> WriteBmp(const Picture& p) {
  // Rounds the row length up to a multiple of four. A picture 5 wide and 2 high has a stride of
  // 16, 32 bytes of data and a file of 86 bytes.
  const std::uint32_t stride = (static_cast<std::uint32_t>(p.width) * 3 + 3) & ~3u;
  const std::uint32_t data = stride * static_cast<std::uint32_t>(p.height);
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // The file size counts the 54 header bytes: 14 for the file header and 40 for the information
  // header. The pixel data offset is 54 for the same reason.
  Put32(out, 54 + data);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(p.width));
  Put32(out, static_cast<std::uint32_t>(p.height));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, data);
  // Horizontal and vertical resolution in pixels per metre, about 72 per inch.
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  // The height is written as a positive number, so the bottom row has to come first.
  for (int y = p.height - 1; y >= 0; --y) {
    const std::uint8_t* row = &p.rgb[static_cast<std::size_t>(y) * p.width * 3];
    for (int x = 0; x < p.width; ++x) {
      out.push_back(row[3 * x + 2]);
      out.push_back(row[3 * x + 1]);
      out.push_back(row[3 * x]);
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(p.width) * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

// The ending is compared exactly, so .PNG in capitals is refused. The picture is encoded before
// the file is opened, so an existing file is left alone when the name or the encoding fails.
bool WritePictureFile(const std::string& path, const Picture& p, std::string* error) {
  std::vector<std::uint8_t> bytes;
  auto ends = [&](const char* ext) {
    const std::size_t n = std::strlen(ext);
    return path.size() >= n && path.compare(path.size() - n, n, ext) == 0;
  };
  if (ends(".png")) {
    if (!WritePng(p, &bytes)) return Fail(error, "PNG cannot be written in this build");
  } else if (ends(".bmp")) {
    bytes = WriteBmp(p);
  } else if (ends(".ppm")) {
    bytes = WritePpm(p);
  } else {
    return Fail(error, "the output name must end in .png, .bmp or .ppm");
  }
  std::ofstream f(path, std::ios::binary);
  // A file that could not be opened is caught here too, because writing to a failed stream fails.
  if (!f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    return Fail(error, "cannot write the file");
  }
  return true;
}

}  // namespace kvcorrect
