/*
 * Loads the generated pictures, sounds and music into plain structs for the tests, refusing input
 * whose header or sizes differ from the expected layout. Each reader takes the whole file as a
 * string, usually from readFile, and decodes its numbers with le32, le16 or be32. On failure it
 * sets error and returns at once; on success it leaves error as it was, so callers should pass in
 * an empty string. A failed Image has width 0, so loaded() is false, while a failed Wave or Midi
 * may be partly filled and only error tells.
 */
#include "assets/data_files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <zlib.h>

namespace datatest {

// Without VX_GAME_DIR the folder is looked up from the current directory, so the result depends on
// where the tests are started.
std::string dataDir() {
  const char* dir = std::getenv("VX_GAME_DIR");
  return std::string(dir ? dir : ".") + "/data";
}

std::string readFile(const std::string& path) {
  // Binary mode keeps the bytes as stored; a newline translation would shift offsets and break the
  // exact size checks in the readers.
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Reading past the end gives 0 instead of failing, so the readers compare sizes first and don't
// rely on this value.
uint32_t le32(const std::string& s, size_t at) {
  if (at + 4 > s.size()) return 0;
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
         uint32_t(uint8_t(s[at + 3])) << 24;
}

uint16_t le16(const std::string& s, size_t at) {
  if (at + 2 > s.size()) return 0;
  return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}

Image readDds(const std::string& b, std::string& error) {
  Image img;
  // 128 bytes are the 4-byte magic plus the 124-byte header, so the fixed offsets below are all in
  // range.
  if (b.size() < 128 || b.compare(0, 4, "DDS ") != 0) return error = "no DDS header", img;
  if (le32(b, 4) != 124) return error = "header size is not 124", img;
  if (le32(b, 8) != 0x100F) return error = "flags are not CAPS|HEIGHT|WIDTH|PITCH|PIXELFORMAT", img;
  const int h = int(le32(b, 12)), w = int(le32(b, 16));
  // A row has no padding: a width of 512 needs a pitch of 2048.
  if (le32(b, 20) != uint32_t(w) * 4) return error = "pitch is not width * 4", img;
  if (le32(b, 76) != 32) return error = "pixel format size is not 32", img;
  if (le32(b, 80) != 0x41) return error = "pixel format is not RGB with alpha", img;
  // With these masks the file's bytes run blue, green, red, alpha, so le32 yields 0xAARRGGBB, the
  // form Image stores, with no reordering.
  if (le32(b, 88) != 32 || le32(b, 92) != 0x00FF0000 || le32(b, 96) != 0x0000FF00 || le32(b, 100) != 0x000000FF ||
      le32(b, 104) != 0xFF000000)
    return error = "not A8R8G8B8", img;
  if (le32(b, 108) != 0x1000) return error = "caps are not TEXTURE", img;
  // Must match exactly, so mipmaps or trailing bytes are refused too: 512 x 512 needs 128 +
  // 1048576 bytes.
  if (b.size() != 128 + size_t(w) * h * 4) return error = "pixel data size does not match", img;
  img.width = w;
  img.height = h;
  for (size_t i = 0; i < size_t(w) * h; ++i) img.argb.push_back(le32(b, 128 + 4 * i));
  return img;
}

namespace {
// Has no range check, unlike le32: the caller must know that four bytes follow at this offset.
uint32_t be32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
         uint32_t(uint8_t(s[at + 2])) << 8 | uint32_t(uint8_t(s[at + 3]));
}
}  // namespace

Image readPng(const std::string& b, std::string& error) {
  Image img;
  if (b.size() < 8 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return error = "not a PNG", img;
  int width = 0, height = 0;
  std::string packed;
  // A chunk is a 4-byte length, a 4-byte type, the body and a 4-byte CRC, hence the 12 bytes
  // around each body. The CRC is stepped over, not compared.
  for (size_t at = 8; at + 12 <= b.size();) {
    const uint32_t length = be32(b, at);
    const std::string type = b.substr(at + 4, 4);
    if (at + 12 + length > b.size()) return error = "chunk past the end", img;
    const std::string body = b.substr(at + 8, length);
    if (type == "IHDR") {
      // The five bytes after the size are bit depth 8, colour type 6 (RGBA) and zero for
      // compression, filter method and interlace.
      if (length != 13 || body.compare(8, 5, std::string("\x08\x06\x00\x00\x00", 5)) != 0)
        return error = "not 8-bit RGBA", img;
      width = int(be32(body, 0));
      height = int(be32(body, 4));
    } else if (type == "IDAT") {
      // IDAT bodies are parts of one zlib stream, so they are joined before unpacking.
      packed += body;
    }
    at += 12 + length;
  }
  if (width <= 0 || height <= 0) return error = "no size", img;
  // Each row is one filter byte plus 4 bytes per pixel: a 48 x 48 icon unpacks to 193 * 48 = 9264
  // bytes.
  std::string raw(size_t(width * 4 + 1) * size_t(height), '\0');
  uLongf rawSize = uLongf(raw.size());
  // Too much data makes uncompress fail; too little succeeds but lowers rawSize, which the second
  // test catches.
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                 reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())) != Z_OK ||
      rawSize != raw.size())
    return error = "bad image data", img;
  img.argb.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    const size_t row = size_t(y) * size_t(width * 4 + 1);
    // Only filter 0 stores plain pixel values; other filters store differences from neighbouring
    // bytes, which this reader doesn't undo.
    if (raw[row] != 0) return error = "filtered row", Image{};
    for (int x = 0; x < width; ++x) {
      // The file holds red, green, blue, alpha, so channel 3 goes to the top byte.
      const auto c = [&](int i) { return uint32_t(uint8_t(raw[row + 1 + size_t(x) * 4 + size_t(i)])); };
      img.argb[size_t(y) * size_t(width) + size_t(x)] = c(3) << 24 | c(0) << 16 | c(1) << 8 | c(2);
    }
  }
  img.width = width;
  img.height = height;
  return img;
}

Image readBmp(const std::string& b, std::string& error) {
  Image img;
  if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return error = "no BMP header", img;
  const uint32_t offset = le32(b, 10);
  const int w = int(int32_t(le32(b, 18))), rawH = int(int32_t(le32(b, 22)));
  const int bpp = le16(b, 28);
  if (le16(b, 26) != 1 || (bpp != 24 && bpp != 32) || le32(b, 30) != 0) return error = "not 24/32-bit uncompressed", img;
  const int h = rawH < 0 ? -rawH : rawH;
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored
  // in 16.
  const size_t row = (size_t(w) * (bpp / 8) + 3) & ~size_t(3);
  if (b.size() < offset + row * h) return error = "pixel data too short", img;
  img.width = w;
  img.height = h;
  img.argb.resize(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    // A positive height means the bottom row comes first, so row 0 of the image is read from the
    // last stored row; a negative height means top-down order.
    const size_t start = offset + row * size_t(rawH < 0 ? y : h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const size_t p = start + size_t(x) * (bpp / 8);
      // Alpha is forced to opaque, even for 32-bit files, whose fourth byte is ignored.
      img.argb[size_t(y) * w + x] =
          0xFF000000u | uint32_t(uint8_t(b[p + 2])) << 16 | uint32_t(uint8_t(b[p + 1])) << 8 | uint8_t(b[p]);
    }
  }
  return img;
}

Wave readWav(const std::string& b, std::string& error) {
  Wave w;
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return error = "no RIFF WAVE", w;
  if (le32(b, 4) != b.size() - 8) return error = "RIFF size does not match the file", w;
  if (b.compare(12, 4, "fmt ") != 0 || le32(b, 16) != 16) return error = "first chunk is not a 16-byte fmt", w;
  w.format = le16(b, 20);
  w.channels = le16(b, 22);
  w.sampleRate = int(le32(b, 24));
  w.bitsPerSample = le16(b, 34);
  // Both fields can be derived from the others: 44100 Hz with 2 channels of 16 bits gives 4 bytes
  // per frame and 176400 per second.
  if (le32(b, 28) != uint32_t(w.sampleRate * w.channels * w.bitsPerSample / 8) ||
      le16(b, 32) != w.channels * w.bitsPerSample / 8)
    return error = "byte rate or block align inconsistent", w;
  if (b.compare(36, 4, "data") != 0) return error = "data chunk does not follow fmt", w;
  const uint32_t size = le32(b, 40);
  if (44 + size_t(size) != b.size()) return error = "data size does not match the file", w;
  for (size_t i = 0; i + 1 < size; i += 2) w.samples.push_back(int16_t(le16(b, 44 + i)));
  return w;
}

// Adds up the stretches between tempo changes, so tempos must be sorted by tick, as readMidi
// leaves them. With division 480, 500000 us from tick 0 and 250000 us from tick 960, tick 1440 is
// at 1.0 + 0.25 = 1.25 seconds.
double Midi::secondsAt(int tick) const {
  double seconds = 0.0;
  // Until the first tempo event MIDI's default applies: 500000 us per beat, or 120 beats per
  // minute.
  int lastTick = 0, usPerBeat = 500000;
  for (const auto& [t, us] : tempos) {
    if (t >= tick) break;
    seconds += double(t - lastTick) * usPerBeat / 1e6 / division;
    lastTick = t;
    usPerBeat = us;
  }
  return seconds + double(tick - lastTick) * usPerBeat / 1e6 / division;
}

Midi readMidi(const std::string& b, std::string& error) {
  Midi m;
  if (b.size() < 14 || b.compare(0, 4, "MThd") != 0 || be32(b, 4) != 6) return error = "no MThd header", m;
  m.format = uint8_t(b[8]) << 8 | uint8_t(b[9]);
  const int tracks = uint8_t(b[10]) << 8 | uint8_t(b[11]);
  m.division = uint8_t(b[12]) << 8 | uint8_t(b[13]);
  // A set top bit would mean SMPTE frame timing, which secondsAt can't convert.
  if (m.division <= 0 || m.division >= 0x8000) return error = "division is not ticks per beat", m;
  size_t pos = 14;
  for (int t = 0; t < tracks; ++t) {
    if (pos + 8 > b.size() || b.compare(pos, 4, "MTrk") != 0) return error = "missing MTrk", m;
    const size_t end = pos + 8 + be32(b, pos + 4);
    if (end > b.size()) return error = "track runs past the file", m;
    pos += 8;
    int tick = 0, status = 0;
    bool ended = false;
    // Start ticks of sounding notes by channel and pitch, oldest first; new for each track, so a
    // note can't be closed from another one.
    std::map<std::pair<int, int>, std::vector<int>> open;
    auto byte = [&]() -> int { return pos < end ? uint8_t(b[pos++]) : -1; };
    // Variable-length number, 7 bits per byte with the top bit set on all but the last: 0x81 0x48
    // gives 1 * 128 + 72 = 200. Gives -1 when the track ends first.
    auto varLen = [&]() {
      int v = 0, c;
      do {
        c = byte();
        if (c < 0) return -1;
        v = v << 7 | (c & 0x7F);
      } while (c & 0x80);
      return v;
    };
    while (pos < end && !ended) {
      const int delta = varLen();
      if (delta < 0) return error = "truncated delta", m;
      tick += delta;
      int c = byte();
      if (c < 0) return error = "truncated event", m;
      if (c == 0xFF) {
        const int type = byte(), len = varLen();
        if (len < 0 || pos + size_t(len) > end) return error = "bad meta event", m;
        if (type == 0x51 && len == 3) m.tempos.push_back({tick, int(uint8_t(b[pos]) << 16 | uint8_t(b[pos + 1]) << 8 | uint8_t(b[pos + 2]))});
        if (type == 0x2F) ended = true;
        pos += size_t(len);
        continue;
      }
      if (c == 0xF0 || c == 0xF7) {
        const int len = varLen();
        if (len < 0) return error = "bad sysex", m;
        // A length past the track's end stops the loop without an end-of-track event, which is
        // refused below.
        pos += size_t(len);
        continue;
      }
      int d1;
      if (c & 0x80) {
        status = c;
        d1 = byte();
      } else {
        if (!status) return error = "running status without status", m;
        // Running status: a byte below 0x80 is already the first data byte of another event with
        // the last status.
        d1 = c;
      }
      const int kind = status & 0xF0, ch = status & 0x0F;
      // Program change and channel pressure carry one data byte; reading a second would swallow
      // the next delta time.
      const int d2 = (kind == 0xC0 || kind == 0xD0) ? 0 : byte();
      if (d1 < 0 || d2 < 0) return error = "truncated channel event", m;
      if (kind == 0x90 && d2 > 0) open[{ch, d1}].push_back(tick);
      // A note-on with velocity 0 counts as a note-off. It closes the oldest open note of that
      // pitch, and one with nothing to close is ignored.
      if (kind == 0x80 || (kind == 0x90 && d2 == 0)) {
        auto& starts = open[{ch, d1}];
        if (!starts.empty()) {
          m.notes.push_back({t, ch, d1, starts.front(), tick});
          starts.erase(starts.begin());
        }
      }
    }
    if (!ended) return error = "track without end-of-track", m;
    for (auto& [key, starts] : open) m.unmatchedNoteOns += int(starts.size());
    m.trackEnds.push_back(tick);
    pos = end;
  }
  // Tempo events may come from several tracks, each in its own tick order, so the joined list is
  // sorted for secondsAt.
  std::sort(m.tempos.begin(), m.tempos.end());
  return m;
}

}  // namespace datatest
