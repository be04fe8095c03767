/*
 * Starts the game's services on the headless platform in a new temporary folder, and lets tests
 * hash, read or save the 640 by 480 picture. startServices comes first, then loadTextures, which
 * is a step of its own. The picture functions read the pixels of the global graphics and give 0 or
 * false while there are none.
 */
#include "support/headless_game.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "game/audio/sound_system.h"
#include "game/graphics/graphics.h"
#include "game/graphics/texture.h"
#include "game/input/input.h"
#include "game/shell/frame_timer.h"
#include "game/shell/services.h"
#include "game/shell/startup.h"
#include "platform/headless/backend.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace fs = std::filesystem;

namespace testing_support {
namespace {
std::string folder;

// A minimal PNG writer (stored deflate blocks), enough for a picture dump.
uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
  // Inverted on entry and exit, so an earlier result passed as crc carries the sum on over further
  // bytes.
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}
// Highest byte first, as PNG wants: 640 becomes 00 00 02 80.
void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  // The length counts the data alone, while the checksum covers type and data, hence the joined
  // body.
  put32(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32(out, crc32(body.data(), body.size()));
}
}  // namespace

bool startServices(std::string* why, DisplaySettings settings) {
  platform::useHeadless();
  const char* gameDir = std::getenv("VX_GAME_DIR");
  std::random_device seed;
  do {
    // create_directory gives false for a folder that already exists, so a name in use leads to
    // another try.
    folder = (fs::temp_directory_path() / ("vx-test-" + std::to_string(seed()))).string();
  } while (!fs::create_directory(folder));
  if (gameDir && fs::exists(fs::path(gameDir) / "data"))
#ifdef _WIN32
    // A copy: Windows lets only privileged users make symbolic links.
    fs::copy(fs::path(gameDir) / "data", fs::path(folder) / "data", fs::copy_options::recursive);
#else
    fs::create_symlink(fs::path(gameDir) / "data", fs::path(folder) / "data");
#endif

  ServiceOptions options;
  options.folder = folder;
  options.makeReplayFolder = true;
  options.display = settings;
  // These two override whatever the caller passed in settings.
  options.display.fullScreen = 0;
  options.display.vsyncWait = 0;
  // The picture sheets are loaded on their own (loadTextures), so a test
  // sees which part failed.
  options.initGame = false;
  // The leading :: picks the game's function, not this one. Only a failed Display step is reported
  // as false.
  if (::startServices(options).failed == ServiceStep::Display) {
    if (why) *why = "Graphics::init failed";
    return false;
  }
  return true;
}

bool loadTextures(std::string* why) {
  // A sheet that fails to load ends the process, which arrives here as an exception and becomes a
  // plain false.
  try {
    loadTextureSheets();
  } catch (const platform::ProcessExit&) {
    if (why) *why = "a picture sheet did not load (is the game data built?)";
    return false;
  }
  return true;
}

// Empty until startServices has run; the reference follows a later start to its new folder.
const std::string& workFolder() { return folder; }

uint64_t pictureHash() {
  const uint32_t* p = graphics ? graphics->pixels() : nullptr;
  if (!p) return 0;
  uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < 640 * 480; ++i) {
    // Bytes are taken by shifting, lowest first, so the hash does not depend on the machine's byte
    // order.
    for (int s = 0; s < 32; s += 8) {
      h ^= (p[i] >> s) & 0xFF;
      h *= 1099511628211ull;
    }
  }
  return h;
}

// Reads the files, not the loaded textures, relative to the working folder. A file that does not
// open adds nothing to the hash.
uint64_t sheetsHash() {
  uint64_t h = 1469598103934665603ull;
  for (const char* name : {"font.dds", "chara.dds", "bomb.dds", "light.dds", "circle.dds"}) {
    std::ifstream f(fs::path("data") / name, std::ios::binary);
    for (char c; f.get(c);) {
      // The cast keeps a byte above 127 from being sign-extended over the upper bits.
      h ^= static_cast<uint8_t>(c);
      h *= 1099511628211ull;
    }
  }
  return h;
}

uint32_t pixel(int x, int y) {
  const uint32_t* p = graphics ? graphics->pixels() : nullptr;
  // A point outside the picture gives 0, the same as having no picture.
  if (!p || x < 0 || y < 0 || x >= 640 || y >= 480) return 0;
  return p[y * 640 + x];
}

bool writePicture(const std::string& path) {
  const uint32_t* p = graphics ? graphics->pixels() : nullptr;
  if (!p) return false;
  std::vector<uint8_t> raw;
  for (int y = 0; y < 480; ++y) {
    // Each row starts with filter type 0, so raw holds 480 * (1 + 640 * 3) = 922080 bytes.
    raw.push_back(0);
    for (int x = 0; x < 640; ++x) {
      uint32_t c = p[y * 640 + x];
      raw.push_back(static_cast<uint8_t>(c >> 16));
      raw.push_back(static_cast<uint8_t>(c >> 8));
      raw.push_back(static_cast<uint8_t>(c));
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t pos = 0;
  while (pos < raw.size()) {
    // A stored block holds at most 65535 bytes, so the 922080 make 14 full blocks and a last one
    // of 4590, which alone carries the final flag 1. The length and its complement follow, low
    // byte first.
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    z.push_back(pos + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
    pos += n;
  }
  // Adler-32 of the uncompressed bytes, which closes the zlib stream, high byte first.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  put32(ihdr, 640);
  put32(ihdr, 480);
  // Eight bits a channel and colour type 2, which is RGB without alpha, matching the three bytes
  // written for each pixel.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(f);
}

}  // namespace testing_support
