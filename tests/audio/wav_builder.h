// RIFF WAVE files put together byte by byte, so tests can damage any part.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace wav {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void putId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A chunk with its header; odd bodies get their pad byte. size overrides
// the size the header claims.
inline Bytes chunk(const char* id, const Bytes& body, int64_t size = -1) {
  Bytes b;
  putId(b, id);
  put32(b, size < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(size));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
  return b;
}

// The 16-byte format record of an ordinary PCM file.
inline Bytes format(uint16_t channels = 1, uint32_t rate = 22050, uint16_t bits = 16,
                    uint16_t tag = 1) {
  Bytes b;
  uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  put16(b, tag);
  put16(b, channels);
  put32(b, rate);
  put32(b, rate * align);
  put16(b, align);
  put16(b, bits);
  return b;
}

inline Bytes form(const char* type, const Bytes& chunks, int64_t size = -1) {
  Bytes body;
  putId(body, type);
  body.insert(body.end(), chunks.begin(), chunks.end());
  return chunk("RIFF", body, size);
}

inline Bytes samples(size_t count, uint8_t first = 1) {
  Bytes b(count);
  for (size_t i = 0; i < count; ++i) b[i] = static_cast<uint8_t>(first + i);
  return b;
}

// An ordinary mono 16-bit file with the given sample bytes.
inline Bytes simple(const Bytes& data = samples(64)) {
  return form("WAVE", chunk("fmt ", format()) + chunk("data", data));
}

inline void write(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace wav
