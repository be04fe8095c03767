/*
 * Loads a replay with one bounded read and words the reason when that fails. The failure and the
 * size stay together in the result, so the message needs no second look at the file.
 */
#include "game/records/replay_file.h"

#include "game/gameplay/play_field.h"

bool ReplayFile::readable() const {
  return failure == platform::ReadFailure::None && bytes.size() == kReplayFileSize;
}

ReplayFile readReplayFile(const std::string& path) {
  ReplayFile file;
  auto data = platform::readFile(path, kReplayFileSize, &file.failure);
  if (!data) return file;
  file.size = data->size();
  // A short file keeps its size for the message but leaves bytes empty, so readable() is false.
  if (file.size == kReplayFileSize) file.bytes = std::move(*data);
  return file;
}

std::string replayFileProblemJapanese(const ReplayFile& file) {
  const std::string replaySize = std::to_string(kReplayFileSize);
  switch (file.failure) {
    case platform::ReadFailure::Missing: return "ファイルが見つかりません";
    case platform::ReadFailure::NotAFile: return "普通のファイルではありません";
    case platform::ReadFailure::TooLarge:
      return "リプレイは " + replaySize + " バイトですが、このファイルはそれより大きいです";
    case platform::ReadFailure::Unreadable: return "ファイルを読めません";
    case platform::ReadFailure::None: break;
  }
  // A 10-byte file reads without failure and ends here.
  if (file.size != kReplayFileSize)
    return "リプレイは " + replaySize + " バイトですが、このファイルは " +
           std::to_string(file.size) + " バイトです";
  return {};
}
