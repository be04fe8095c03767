/*
 * Stands in for a sound device by keeping lists instead of making sound. Buffers made by
 * createBuffer or duplicate belong to the device's live list until release deletes them, while the
 * records of creations and plays stay. Whether a buffer counts as playing is a flag that play,
 * setPlaying and stopAll change; no time passes here.
 */
#include "platform/headless/sound_device.h"

#include <algorithm>

namespace platform {

bool HeadlessSoundDevice::open() {
  opened = !openFails;
  return opened;
}

void HeadlessSoundDevice::close() { opened = false; }

SoundBuffer* HeadlessSoundDevice::createBuffer(const WaveFormat& format, const uint8_t* data,
                                               size_t size, const std::string& name) {
  // Refused requests leave no trace in created or live.
  if (!opened || !isPlayableFormat(format, size)) return nullptr;
  auto* b = new HeadlessSoundBuffer;
  b->name = name;
  b->format = format;
  b->samples = keepSamples ? std::make_shared<const std::vector<uint8_t>>(data, data + size)
                           : std::make_shared<const std::vector<uint8_t>>();
  created.push_back(name);
  live.push_back(b);
  return b;
}

SoundBuffer* HeadlessSoundDevice::duplicate(SoundBuffer* original) {
  auto* from = static_cast<HeadlessSoundBuffer*>(original);
  if (!from) return nullptr;
  auto* b = new HeadlessSoundBuffer;
  b->name = from->name;
  b->format = from->format;
  // The copy shares the original's samples, so they outlive the release of either one.
  b->samples = from->samples;
  b->isDuplicate = true;
  live.push_back(b);
  return b;
}

void HeadlessSoundDevice::play(SoundBuffer* buffer, int slot) {
  auto* b = static_cast<HeadlessSoundBuffer*>(buffer);
  // A buffer still playing is not started again, and the request is not recorded.
  if (!b || b->playing) return;
  // The name is copied because the record outlasts the buffer: after a release its pointer must
  // not be followed, yet playedNames still works.
  plays.push_back({slot, b, b->name, b->isDuplicate});
  b->playing = holdPlays;
}

bool HeadlessSoundDevice::isPlaying(SoundBuffer* buffer) {
  auto* b = static_cast<HeadlessSoundBuffer*>(buffer);
  return b && b->playing;
}

void HeadlessSoundDevice::release(SoundBuffer* buffer) {
  auto* b = static_cast<HeadlessSoundBuffer*>(buffer);
  if (!b) return;
  // Taken off the list before the delete, since stopAll writes to whatever live holds.
  live.erase(std::remove(live.begin(), live.end(), b), live.end());
  ++releases;
  delete b;
}

void HeadlessSoundDevice::setPlaying(SoundBuffer* buffer, bool playing) {
  if (auto* b = static_cast<HeadlessSoundBuffer*>(buffer)) b->playing = playing;
}

void HeadlessSoundDevice::stopAll() {
  for (HeadlessSoundBuffer* b : live) b->playing = false;
}

std::vector<std::string> HeadlessSoundDevice::playedNames() const {
  std::vector<std::string> names;
  for (const Play& p : plays) names.push_back(p.name);
  return names;
}

HeadlessSoundDevice& headlessSoundDevice() {
  static HeadlessSoundDevice d;
  return d;
}

}  // namespace platform
