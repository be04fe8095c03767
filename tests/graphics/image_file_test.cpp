// The picture loader on files made here byte by byte: every format read,
// and damaged files refused without a crash.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/graphics/texture.h"
#include "platform/image_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Overwrites four bytes, lowest first, and does not grow the buffer: b must already hold at + 4
// bytes. 0x11223344 is stored as 44 33 22 11.
void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
// Lowest byte first; bits above the sixteenth are dropped.
void append16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void append32(Bytes& b, uint32_t v) {
  append16(b, v & 0xFFFF);
  append16(b, v >> 16);
}

// The pixel format part of a DDS header. dds() writes the fields in this order from offset 80, so
// the initialisers below depend on it.
struct DdsFormat {
  uint32_t pfFlags, fourCC, bits, r, g, b, a;
};
// DDS pixel format flags. RGBA is the RGB flag with 0x1 added, which says the alpha mask counts.
constexpr uint32_t RGB = 0x40, RGBA = 0x41, FOURCC = 0x4;
// Puts the first letter in the lowest byte, so put32 writes the letters in reading order. The
// casts to uint8_t keep a negative char from filling the upper bits.
constexpr uint32_t code(const char* s) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}
// The names run from the highest bits to the lowest, while the file holds the lowest byte first:
// 0x80112233 lies there as 33 22 11 80.
const DdsFormat A8R8G8B8{RGBA, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
const DdsFormat X8R8G8B8{RGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
const DdsFormat R8G8B8{RGB, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0};
const DdsFormat R5G6B5{RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
const DdsFormat A1R5G5B5{RGBA, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
const DdsFormat A4R4G4B4{RGBA, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
// Compressed formats are known by their four letters, so bit count and masks stay 0.
const DdsFormat DXT1{FOURCC, code("DXT1"), 0, 0, 0, 0, 0};
const DdsFormat DXT3{FOURCC, code("DXT3"), 0, 0, 0, 0, 0};
const DdsFormat DXT5{FOURCC, code("DXT5"), 0, 0, 0, 0, 0};

// Builds a file from a 128-byte head, the 4-byte mark and a 124-byte header, followed by the data
// as given. The length of data is not checked against w and h, which lets the tests make files
// with too few pixels.
Bytes dds(uint32_t w, uint32_t h, const DdsFormat& f, const Bytes& data) {
  Bytes b(128, 0);
  std::memcpy(b.data(), "DDS ", 4);
  put32(b, 4, 124);
  // Says that the caps, height, width and pixel format fields are filled in.
  put32(b, 8, 0x1 | 0x2 | 0x4 | 0x1000);
  put32(b, 12, h);
  put32(b, 16, w);
  put32(b, 20, 12345);  // a wrong pitch: not trusted
  // The size of the pixel format part, which starts at this field.
  put32(b, 76, 32);
  put32(b, 80, f.pfFlags);
  put32(b, 84, f.fourCC);
  put32(b, 88, f.bits);
  put32(b, 92, f.r);
  put32(b, 96, f.g);
  put32(b, 100, f.b);
  put32(b, 104, f.a);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes words16(std::initializer_list<uint32_t> v) {
  Bytes b;
  for (uint32_t x : v) append16(b, x);
  return b;
}
Bytes words32(std::initializer_list<uint32_t> v) {
  Bytes b;
  for (uint32_t x : v) append32(b, x);
  return b;
}
Bytes repeat(const Bytes& block, int n) {
  Bytes b;
  for (int i = 0; i < n; ++i) b.insert(b.end(), block.begin(), block.end());
  return b;
}

// DXT blocks: colour endpoints red and blue, all indices 0 (the first).
const Bytes RED_COLOUR_BLOCK = words16({0xF800, 0x001F, 0, 0});
// Alpha takes four bits a texel, 16 texels in 8 bytes, ahead of the colour half. 8 of 15 widens to
// 8 * 17 = 136, or 0x88.
Bytes dxt3Block() {  // every alpha 8 of 15
  Bytes b = words16({0x8888, 0x8888, 0x8888, 0x8888});
  b.insert(b.end(), RED_COLOUR_BLOCK.begin(), RED_COLOUR_BLOCK.end());
  return b;
}
// Two endpoint bytes, then six bytes holding 16 indices of three bits. Index 0 selects the first
// endpoint, so the whole block has alpha 0x40.
Bytes dxt5Block() {  // alpha endpoints 0x40 and 0x10, all indices 0
  Bytes b = {0x40, 0x10, 0, 0, 0, 0, 0, 0};
  b.insert(b.end(), RED_COLOUR_BLOCK.begin(), RED_COLOUR_BLOCK.end());
  return b;
}

// A 24-bit bottom-up BMP of w x h with the given top-down ARGB rows.
Bytes bmp24(int w, int h, const std::vector<uint32_t>& px) {
  // BMP rows are padded to a multiple of four bytes: 3 pixels take 9 bytes and are stored in 12,
  // while 640 pixels take 1920 and need no padding.
  const int stride = (w * 3 + 3) / 4 * 4;
  // A 14-byte file header and a 40-byte info header; the pixels start right after them, at 54.
  Bytes b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, uint32_t(54 + stride * h));
  put32(b, 10, 54);
  put32(b, 14, 40);
  put32(b, 18, uint32_t(w));
  put32(b, 22, uint32_t(h));
  b[26] = 1;
  b[28] = 24;
  put32(b, 34, uint32_t(stride * h));
  // A positive height in the header means the bottom row is stored first, so the rows are written
  // backwards.
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t p = px[size_t(y) * w + x];
      // Blue, green, red; the alpha byte is dropped.
      b.push_back(uint8_t(p));
      b.push_back(uint8_t(p >> 8));
      b.push_back(uint8_t(p >> 16));
    }
    for (int i = w * 3; i < stride; ++i) b.push_back(0);
  }
  return b;
}

// A file that cannot be opened gives an empty result, not an error.
Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The process number keeps test programs running side by side from sharing a file. It follows the
// extension, so a path ends like "pic.png4321".
std::string tempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / (name + std::to_string(getpid()))).string();
}

// Writes the picture with the platform's PNG writer and reads the bytes back, so cases built on it
// exercise the writer as well as the decoder.
Bytes png(int w, int h, const std::vector<uint32_t>& px) {
  const std::string path = tempPath("pic.png");
  EXPECT_TRUE(platform::writePngFile(path, px.data(), w, h));
  Bytes b = readFile(path);
  std::filesystem::remove(path);
  return b;
}

// A file and what it must decode to. The texture sides are the picture's rounded up to a power of
// two, as 6 x 5 becomes 8 x 8.
struct Good {
  const char* name;
  Bytes file;
  int pictureWidth, pictureHeight, textureWidth, textureHeight;
  std::vector<uint32_t> picture;  // top-down; empty: every texel `fill`
  uint32_t fill;
};

void expectImage(const Good& g) {
  SCOPED_TRACE(g.name);
  platform::LoadedImage img = platform::decodeImage(g.file.data(), g.file.size());
  // Stops before the texture is used when decoding failed; the size checks below likewise stop
  // before texels are read.
  ASSERT_TRUE(img) << img.error;
  EXPECT_EQ(img.pictureWidth, g.pictureWidth);
  EXPECT_EQ(img.pictureHeight, g.pictureHeight);
  ASSERT_EQ(img.texture->width(), g.textureWidth);
  ASSERT_EQ(img.texture->height(), g.textureHeight);
  for (int y = 0; y < g.textureHeight; ++y)
    for (int x = 0; x < g.textureWidth; ++x) {
      uint32_t want = 0;  // outside the picture: transparent black
      if (x < g.pictureWidth && y < g.pictureHeight)
        want = g.picture.empty() ? g.fill : g.picture[size_t(y) * g.pictureWidth + x];
      ASSERT_EQ(img.texture->texel(x, y), want) << "texel " << x << "," << y;
    }
}

TEST(ImageFile, ReadsEveryFormatIntoAPaddedTexture) {
  // The expected pictures: argb for formats that store alpha, and opaque, the same colours with
  // alpha 0xFF, for those that do not. X8R8G8B8 is given the argb words, so its unused top byte
  // must be ignored.
  const std::vector<uint32_t> argb = {0x80112233, 0xFF445566, 0x00778899, 0xFFAABBCC,
                                      0x01020304, 0xFEFDFCFB};
  const std::vector<uint32_t> opaque = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC,
                                        0xFF020304, 0xFFFDFCFB};
  // Three bytes a pixel, blue first, with rows of 9 bytes and no padding between them, unlike the
  // BMP.
  Bytes rgb24;
  for (uint32_t p : argb) rgb24.insert(rgb24.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
  // For R5G6B5, 0x8410 holds 16, 32 and 16: 16 * 255 / 31 rounds to 0x84 and 32 * 255 / 63 to
  // 0x82. The DXT1 picture of 6 x 5 needs 2 x 2 blocks, and the red those blocks hold beyond its
  // edges must not reach the texture.
  const Good cases[] = {
      {"A8R8G8B8", dds(3, 2, A8R8G8B8, words32({0x80112233, 0xFF445566, 0x00778899, 0xFFAABBCC,
                                                  0x01020304, 0xFEFDFCFB})),
       3, 2, 4, 2, argb, 0},
      {"X8R8G8B8", dds(3, 2, X8R8G8B8, words32({0x80112233, 0xFF445566, 0x00778899, 0xFFAABBCC,
                                                  0x01020304, 0xFEFDFCFB})),
       3, 2, 4, 2, opaque, 0},
      {"R8G8B8", dds(3, 2, R8G8B8, rgb24), 3, 2, 4, 2, opaque, 0},
      // 5 and 6-bit channels widen as round(v * 255 / max).
      {"R5G6B5", dds(2, 2, R5G6B5, words16({0xF800, 0x07E0, 0x001F, 0x8410})), 2, 2, 2, 2,
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF848284}, 0},
      {"A1R5G5B5", dds(2, 1, A1R5G5B5, words16({0xFC00, 0x001F})), 2, 1, 2, 1,
       {0xFFFF0000, 0x000000FF}, 0},
      {"A4R4G4B4", dds(2, 1, A4R4G4B4, words16({0xF00F, 0x8F00})), 2, 1, 2, 1,
       {0xFF0000FF, 0x88FF0000}, 0},
      {"DXT1", dds(6, 5, DXT1, repeat(RED_COLOUR_BLOCK, 4)), 6, 5, 8, 8, {}, 0xFFFF0000},
      {"DXT3", dds(4, 4, DXT3, dxt3Block()), 4, 4, 4, 4, {}, 0x88FF0000},
      {"DXT5", dds(4, 4, DXT5, dxt5Block()), 4, 4, 4, 4, {}, 0x40FF0000},
      {"BMP", bmp24(3, 2, opaque), 3, 2, 4, 2, opaque, 0},
      {"PNG", png(3, 2, argb), 3, 2, 4, 2, argb, 0},
  };
  for (const Good& g : cases) expectImage(g);
}

TEST(ImageFile, ScreenSizedBmpBecomes1024By512) {
  std::vector<uint32_t> px(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) px[y * 640 + x] = 0xFF000000u | uint32_t(x) << 8 | uint32_t(y % 256);
  const Bytes file = bmp24(640, 480, px);
  // The 384 columns on the right and 32 rows below the picture must be transparent black.
  expectImage({"logo", file, 640, 480, 1024, 512, px, 0});
}

TEST(ImageFile, DamagedFilesAreRefused) {
  // 4 x 4 texels of four bytes need exactly these 64 bytes, so taking one away makes the file too
  // short.
  const Bytes goodDds = dds(4, 4, A8R8G8B8, Bytes(64, 0xFF));
  // Copies the good file and changes one header field, at the offsets dds() uses, so the rest of
  // the file stays as it was.
  auto patched = [&](size_t at, uint32_t v) {
    Bytes b = goodDds;
    put32(b, at, v);
    return b;
  };
  const Bytes goodBmp = bmp24(4, 4, std::vector<uint32_t>(16, 0xFF123456));
  // The same for the BMP: offset 18 is the width and 22 the height.
  auto patchedBmp = [&](size_t at, uint32_t v) {
    Bytes b = goodBmp;
    put32(b, at, v);
    return b;
  };
  const Bytes goodPng = png(4, 4, std::vector<uint32_t>(16, 0xFF123456));
  Bytes hugePng = goodPng;
  // PNG numbers have their highest byte first, so this turns each side from 4 into 0x7F000004.
  for (int i : {16, 20}) hugePng[i] = 0x7F;  // 2^31-ish sides in the IHDR
  // The first n bytes; n must not exceed the size of b.
  auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); };

  // Sizes here are chosen to miss by little or to overflow. DXT1 at 8 x 8 needs four blocks and
  // gets three; DXT5 gets 15 bytes of 16. Sides of 2^32 - 1 multiplied in 32 bits would wrap round
  // to 1 and look like a tiny picture.
  struct Bad {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"three bytes", {'D', 'D', 'S'}},
      {"magic only", {'D', 'D', 'S', ' '}},
      {"header cut short", cut(goodDds, 100)},
      {"header size 100", patched(4, 100)},
      {"no width flag", patched(8, 0x1 | 0x2 | 0x1000)},
      {"width 0", patched(16, 0)},
      {"width 5000", patched(16, 5000)},
      {"height 2^31", patched(12, 0x80000000u)},
      {"width and height 2^32-1", [&] { Bytes b = patched(12, 0xFFFFFFFF); put32(b, 16, 0xFFFFFFFF); return b; }()},
      {"pixel format size 0", patched(76, 0)},
      {"pixels cut short", cut(goodDds, goodDds.size() - 1)},
      {"DXT1 cut short", dds(8, 8, DXT1, repeat(RED_COLOUR_BLOCK, 3))},
      {"DXT5 cut short", dds(4, 4, DXT5, Bytes(15, 0))},
      {"unknown compression", dds(4, 4, {FOURCC, code("ATI2"), 0, 0, 0, 0, 0}, Bytes(16, 0))},
      {"blue-first masks", dds(1, 1, {RGBA, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000}, Bytes(4, 0))},
      {"8-bit luminance", dds(1, 1, {0x20000, 0, 8, 0xFF, 0, 0, 0}, Bytes(1, 0))},
      {"BMP header only", cut(goodBmp, 14)},
      {"BMP pixels cut short", cut(goodBmp, 60)},
      {"BMP width 100000", patchedBmp(18, 100000)},
      {"BMP height -2^31", patchedBmp(22, 0x80000000u)},
      {"BMP width 0", patchedBmp(18, 0)},
      {"BMP 13 bits per pixel", [&] { Bytes b = goodBmp; b[28] = 13; return b; }()},
      {"PNG signature only", cut(goodPng, 8)},
      {"PNG cut in its data", cut(goodPng, goodPng.size() - 20)},
      {"PNG huge sides", hugePng},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
  };
  for (const Bad& b : cases) {
    platform::LoadedImage img = platform::decodeImage(b.file.data(), b.file.size());
    EXPECT_FALSE(img) << b.name;
    // A refusal must also say why.
    EXPECT_FALSE(img.error.empty()) << b.name;
  }
}

TEST(ImageFile, TextureLoadFailsWithItsErrorForMissingAndDamagedFiles) {
  EXPECT_THROW(Texture("no/such/file.dds", FILTER_POINT), TextureLoadError);
  const std::string path = tempPath("damaged.dds");
  // The temporary stream closes at the end of the statement, so the bytes are on disk before
  // Texture opens the file.
  std::ofstream(path, std::ios::binary) << "DDS damaged";
  EXPECT_THROW(Texture(path.c_str(), FILTER_POINT), TextureLoadError);
  const Bytes good = dds(2, 2, A8R8G8B8, words32({1, 2, 3, 4}));
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(good.data()), std::streamsize(good.size()));
  Texture t(path.c_str(), FILTER_POINT);
  ASSERT_NE(t.texture, nullptr);
  // The fourth word, from the last column of the last row.
  EXPECT_EQ(t.texture->texel(1, 1), 4u);
  t.release();
  // release() must clear the pointer as well as let the texture go.
  EXPECT_EQ(t.texture, nullptr);
  std::filesystem::remove(path);
  try {
    Texture("no/such/file.dds", FILTER_POINT);
  } catch (const TextureLoadError& e) {
    EXPECT_STREQ(e.what(), "DDSファイルががが");
  }
}

// A picture file is read only as far as its header allows: a file longer
// than the largest such picture, or one that is no regular file at all,
// is refused unread with a reason.
TEST(ImageFile, AFileIsReadOnlyUpToWhatItsHeaderAllows) {
  const std::string folder = tempPath("pictures");
  std::filesystem::create_directories(folder);
  auto write = [&](const std::string& name, const Bytes& b) {
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  };
  const Bytes good = dds(2, 2, A8R8G8B8, words32({1, 2, 3, 4}));
  const uint64_t limit = platform::pictureFileLimit(good.data(), good.size());
  // The head plus twice the pixel bytes: 128 + 32 = 160, while the good file itself has 144.
  EXPECT_EQ(limit, 128u + 2 * 2 * 4 * 2);
  Bytes longest = good;
  // Filled with zeros up to exactly the limit: bytes after the pixels are accepted that far, and
  // one more is refused.
  longest.resize(limit, 0);
  Bytes tooLong = longest;
  tooLong.push_back(0);
  write("longest.dds", longest);
  write("too-long.dds", tooLong);
  const std::vector<uint32_t> px = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
  Bytes picture = png(2, 2, px);
  // A PNG's length depends on its compression, so the limit is only required to leave room for
  // this file.
  EXPECT_GE(platform::pictureFileLimit(picture.data(), picture.size()), picture.size());
  write("good.png", picture);
  // A header that gives no size allows only itself.
  const Bytes junk(4096, 'x');
  EXPECT_EQ(platform::pictureFileLimit(junk.data(), platform::kPictureHeadBytes),
            platform::kPictureHeadBytes);
  std::filesystem::create_directory(folder + "/folder.dds");
#ifndef _WIN32
  // Opening a pipe for reading normally waits for a writer, and none comes here: a loader that
  // simply opened it would hang the test.
  ASSERT_EQ(mkfifo((folder + "/fifo.dds").c_str(), 0600), 0);
  // Reading this never reaches an end. The link also checks that the kind of file is judged by
  // what the link leads to.
  std::filesystem::create_symlink("/dev/zero", folder + "/zero.dds");
#endif

  EXPECT_TRUE(platform::loadImageFile(folder + "/longest.dds"));
  EXPECT_TRUE(platform::loadImageFile(folder + "/good.png"));
  struct Bad {
    const char* name;
    const char* reason;
  };
  std::vector<Bad> bad = {Bad{"too-long.dds", "too large"}, Bad{"folder.dds", "not a regular file"},
                          Bad{"missing.dds", "no such file"}};
#ifndef _WIN32
  bad.push_back(Bad{"fifo.dds", "not a regular file"});
  bad.push_back(Bad{"zero.dds", "not a regular file"});
#endif
  for (const Bad& b : bad) {
    platform::LoadedImage img = platform::loadImageFile(folder + "/" + b.name);
    EXPECT_FALSE(img) << b.name;
    // The reason needs to be only a part of the error text, so wording around it may change.
    EXPECT_NE(img.error.find(b.reason), std::string::npos) << b.name << ": " << img.error;
  }
  // Removes the link itself, not the device it points to.
  std::filesystem::remove_all(folder);
}

}  // namespace
