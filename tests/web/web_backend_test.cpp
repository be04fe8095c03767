// The web backend's own pieces, built natively: its BMP reader gives the
// texels SDL_image gives, its PNG writer writes what SDL_image reads back,
// its sound device counts plays on the play's clock and hands the page the
// samples, and the canvas gets the presented picture as opaque RGBA.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/picture_codec.h"
#include "platform/files.h"
#include "platform/headless/backend.h"
#include "platform/headless/clock.h"
#include "platform/render_device.h"
#include "platform/web/web_services.h"

extern "C" {
// Declared by hand with C linkage, so the linker won't notice a signature that differs from the
// definition. The sound functions with a parameter i take the index of a play; those with id take
// the number vxSoundPlaySamples returns.
const uint8_t* vxCanvasPixels();
int vxSoundPlays();
int vxSoundPlaySamples(int i);
int vxSoundPlaySlot(int i);
void vxSoundClearPlays();
const float* vxSoundSamples(int id);
int vxSoundFrames(int id);
int vxSoundChannels(int id);
int vxSoundRate(int id);
}

namespace {

// The ARGB texels SDL_image reads from the bytes, row after row.
std::vector<uint32_t> sdlTexels(const std::vector<uint8_t>& bytes, int& w, int& h) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  // The 1 hands rw over to SDL_image, which closes it even when loading fails.
  SDL_Surface* loaded = IMG_Load_RW(rw, 1);
  // An empty vector means the bytes could not be read; w and h then keep the caller's values.
  if (!loaded) return {};
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  w = argb->w;
  h = argb->h;
  std::vector<uint32_t> out(size_t(w) * h);
  // Copied row by row because a surface's pitch may be larger than its width times four.
  for (int y = 0; y < h; ++y)
    std::memcpy(&out[size_t(y) * w], static_cast<uint8_t*>(argb->pixels) + y * argb->pitch,
                size_t(w) * 4);
  SDL_FreeSurface(argb);
  return out;
}

// Stores v with its lowest byte first, the order BMP header fields use; the caller makes sure four
// bytes exist from at.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A BMP of width x height with a 40-byte info header; rows of 3-byte pixels
// padded to four bytes, the colour of (x, y) made from its place.
std::vector<uint8_t> bmp(int width, int height, bool topDown, uint16_t bits = 24,
                         uint32_t compression = 0) {
  // Rounds a row up to a multiple of four: width 3 has 9 bytes and takes 12, width 5 has 15 and
  // takes 16.
  const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
  // The pixels start at 54, after a 14-byte file header and the 40-byte info header.
  std::vector<uint8_t> b(54 + stride * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, uint32_t(b.size()));
  put32(b, 10, 54);
  put32(b, 14, 40);
  put32(b, 18, uint32_t(width));
  // A negative height marks rows stored from the top down.
  put32(b, 22, uint32_t(topDown ? -height : height));
  b[26] = 1;
  // Only the header follows bits and compression; the pixels stay plain 3-byte ones, which is
  // enough for the refusal cases.
  b[28] = uint8_t(bits);
  put32(b, 30, compression);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Bottom-up files store the last row first, so y = 0 of a two-row picture goes to row 1.
      const size_t row = size_t(topDown ? y : height - 1 - y);
      uint8_t* p = &b[54 + row * stride + size_t(x) * 3];
      // Pixel (2, 1) gets blue 87, green 93 and red 202. Unequal channels make a swapped order
      // show, and larger values wrap at 256.
      p[0] = uint8_t(40 * x + 7);   // blue
      p[1] = uint8_t(90 * y + 3);   // green
      p[2] = uint8_t(x * y + 200);  // red
    }
  return b;
}

// Its ASSERTs leave only this helper, so the calling test goes on to its next picture.
void expectSameAsSdl(const std::vector<uint8_t>& bytes, const std::string& what) {
  int w = 0, h = 0;
  const std::vector<uint32_t> want = sdlTexels(bytes, w, h);
  ASSERT_FALSE(want.empty()) << what;
  platform::LoadedImage got = platform::decodeBmpOrPng(bytes.data(), bytes.size(), false);
  ASSERT_TRUE(got) << what << ": " << got.error;
  ASSERT_EQ(got.pictureWidth, w) << what;
  ASSERT_EQ(got.pictureHeight, h) << what;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(got.texture->texel(x, y), want[size_t(y) * w + x]) << what << " at " << x << "," << y;
}

TEST(WebPictures, BmpTexelsAreSdlImagesOnes) {
  expectSameAsSdl(bmp(3, 2, false), "3 x 2 bottom-up, padded rows");
  expectSameAsSdl(bmp(5, 4, true), "5 x 4 top-down");
  expectSameAsSdl(bmp(1, 1, false), "one pixel");
  const char* game = std::getenv("VX_GAME_DIR");
  // Without VX_GAME_DIR the test fails rather than being skipped.
  ASSERT_NE(game, nullptr);
  auto logo = platform::readFile(std::string(game) + "/data/logo.bmp", 4 << 20);
  ASSERT_TRUE(logo);
  expectSameAsSdl(*logo, "the game's logo");
}

TEST(WebPictures, FormsItDoesNotReadAreRefusedWithAReason) {
  std::vector<uint8_t> cut = bmp(4, 4, false);
  // A 4 x 4 picture takes 54 + 4 * 12 = 102 bytes; the 97 left end inside its last row.
  cut.resize(cut.size() - 5);
  std::vector<uint8_t> header = bmp(2, 2, false);
  // Thirty bytes end just before the compression field.
  header.resize(30);
  // The PNG signature and the header of a 1 x 1 picture, ending before the header's checksum.
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                    'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0};
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool png;
  } cases[] = {
      {"32-bit pixels", bmp(2, 2, false, 32), false},
      {"run-length coded", bmp(2, 2, false, 24, 1), false},
      {"pixel rows cut short", cut, false},
      {"a header cut short", header, false},
      {"PNG", png, true},
  };
  for (const auto& c : cases) {
    platform::LoadedImage got = platform::decodeBmpOrPng(c.bytes.data(), c.bytes.size(), c.png);
    EXPECT_FALSE(got) << c.what;
    EXPECT_FALSE(got.error.empty()) << c.what;
  }
}

TEST(WebPictures, WrittenPngReadsBackWithEveryPixelAndAlpha) {
  // Larger than one stored deflate block, every channel varying.
  const int w = 300, h = 257;
  std::vector<uint32_t> argb(size_t(w) * h);
  // The multiplier is odd, so no two pixels are equal modulo 2^32. Alpha varies too, down to the
  // fully transparent pixel 0, so colours lost under a low alpha would show.
  for (size_t i = 0; i < argb.size(); ++i) argb[i] = uint32_t(i * 2654435761u);
  const std::string path =
      (std::filesystem::temp_directory_path() / ("vx-web-png-" + std::to_string(getpid()) + ".png"))
          .string();
  ASSERT_TRUE(platform::writePngFile(path, argb.data(), w, h));
  auto bytes = platform::readFile(path, 8 << 20);
  // Removed before the checks, so a failing comparison leaves no file behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(bytes);
  int rw = 0, rh = 0;
  EXPECT_EQ(sdlTexels(*bytes, rw, rh), argb);
  EXPECT_EQ(rw, w);
  EXPECT_EQ(rh, h);
  // A picture of zero width is refused.
  EXPECT_FALSE(platform::writePngFile(path, argb.data(), 0, h));
}

class WebSound : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::useHeadless();
    // The headless clock moves only when a test advances it, so play lengths can be checked to the
    // millisecond.
    platform::headlessClock().set(1000);
    ASSERT_TRUE(device.open());
  }
  void TearDown() override {
    device.close();
    // The list of plays is read through free functions and not through the fixture, so it is
    // emptied here, or the next test's counts would include these plays.
    vxSoundClearPlays();
  }
  platform::SoundDevice& device = platform::webSoundDevice();
};

TEST_F(WebSound, SamplesReachThePageAsFloatsOfTheirChannels) {
  // 16-bit stereo: two frames; 8-bit mono: three.
  const uint8_t stereo[] = {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x40, 0x00, 0x00};
  // Two 16-bit channels make a frame of 4 bytes, and 22050 frames a second make 88200 bytes.
  platform::WaveFormat f16{1, 2, 22050, 88200, 4, 16};
  platform::SoundBuffer* a = device.createBuffer(f16, stereo, sizeof stereo, "a.wav");
  const uint8_t mono[] = {0, 128, 255};
  platform::WaveFormat f8{1, 1, 11025, 11025, 1, 8};
  platform::SoundBuffer* b = device.createBuffer(f8, mono, sizeof mono, "b.wav");
  ASSERT_TRUE(a && b);
  device.play(a, 3);
  device.play(b, 4);
  ASSERT_EQ(vxSoundPlays(), 2);
  EXPECT_EQ(vxSoundPlaySlot(0), 3);
  // The sample numbers are looked up through the plays, as they need not equal the play's index.
  const int ia = vxSoundPlaySamples(0), ib = vxSoundPlaySamples(1);
  EXPECT_EQ(vxSoundChannels(ia), 2);
  EXPECT_EQ(vxSoundFrames(ia), 2);
  EXPECT_EQ(vxSoundRate(ia), 22050);
  const float* s = vxSoundSamples(ia);
  // The 16-bit values are little-endian and divided by 32768: 0x8000 is -32768 and gives -1,
  // 0x4000 is 16384 and gives 0.5.
  EXPECT_EQ(s[0], -1.0f);
  EXPECT_EQ(s[1], 32767.0f / 32768.0f);
  EXPECT_EQ(s[2], 0.5f);
  EXPECT_EQ(s[3], 0.0f);
  EXPECT_EQ(vxSoundFrames(ib), 3);
  // 8-bit samples are unsigned with silence at 128, so 0 gives -1 and 128 gives 0.
  EXPECT_EQ(vxSoundSamples(ib)[0], -1.0f);
  EXPECT_EQ(vxSoundSamples(ib)[1], 0.0f);
  device.release(a);
  device.release(b);
}

TEST_F(WebSound, ABufferPlaysForItsLengthOnThePlaysClock) {
  // 441 frames at 44100 Hz: 10 ms.
  std::vector<uint8_t> pcm(441 * 2, 0);
  platform::WaveFormat f{1, 1, 44100, 88200, 2, 16};
  platform::SoundBuffer* a = device.createBuffer(f, pcm.data(), pcm.size(), "a.wav");
  platform::SoundBuffer* dupe = device.duplicate(a);
  ASSERT_TRUE(a && dupe);
  EXPECT_FALSE(device.isPlaying(a));
  device.play(a, 0);
  EXPECT_TRUE(device.isPlaying(a));
  device.play(a, 0);  // still playing: not started again
  EXPECT_EQ(vxSoundPlays(), 1);
  platform::headlessClock().advance(9);
  EXPECT_TRUE(device.isPlaying(a));
  // Playing belongs to the single buffer: the duplicate is silent while its original sounds.
  EXPECT_FALSE(device.isPlaying(dupe));
  device.play(dupe, 1);
  ASSERT_EQ(vxSoundPlays(), 2);
  EXPECT_EQ(vxSoundPlaySamples(1), vxSoundPlaySamples(0)) << "a duplicate shares the samples";
  platform::headlessClock().advance(1);
  // Exactly 10 ms after its start the buffer counts as ended, while at 9 ms it still played.
  EXPECT_FALSE(device.isPlaying(a));
  // Kept from before the close, to ask for the samples by a number that was valid until then.
  const int id = vxSoundPlaySamples(0);
  device.release(dupe);
  device.release(a);
  // TearDown closes the device again, so a second close has to be harmless.
  device.close();
  EXPECT_EQ(vxSoundSamples(id), nullptr) << "a closed device keeps no samples";
  EXPECT_EQ(vxSoundFrames(id), 0);
}

TEST(WebCanvas, ThePresentedPictureReachesThePageAsOpaqueRgba) {
  std::unique_ptr<platform::Presenter> presenter;
  // Zero is the success result here.
  ASSERT_EQ(platform::openCanvasDisplay(platform::DisplayRequest{}, presenter), 0);
  std::vector<uint32_t> picture(size_t(platform::SCREEN_WIDTH) * platform::SCREEN_HEIGHT);
  // The top byte starts at zero, so the 255 expected below can't come from the source's alpha.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = 0x00123456u + uint32_t(i);
  const platform::PixelRect whole{0, 0, platform::SCREEN_WIDTH, platform::SCREEN_HEIGHT};
  ASSERT_TRUE(presenter->present(picture.data(), whole, whole));
  const uint8_t* rgba = vxCanvasPixels();
  // The first two pixels and the last show a shift or a wrong row length; pixel 1 is 0x123457 and
  // gives 0x12, 0x34, 0x57.
  for (size_t i : {size_t(0), size_t(1), picture.size() - 1}) {
    EXPECT_EQ(rgba[4 * i], uint8_t(picture[i] >> 16));
    EXPECT_EQ(rgba[4 * i + 1], uint8_t(picture[i] >> 8));
    EXPECT_EQ(rgba[4 * i + 2], uint8_t(picture[i]));
    EXPECT_EQ(rgba[4 * i + 3], 255);
  }
}

}  // namespace
