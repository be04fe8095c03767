// vx-datagen OUTDIR [CONTACT_SHEET.png]: writes the game's data/ folder, the
// same bytes on every run, and optionally one PNG showing all pictures.
#include "assets/contact_sheet.h"
#include "assets/icon.h"
#include "assets/picture.h"
#include "assets/sheets.h"
#include "assets/sounds.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using datagen::Sheet;

// Binary mode keeps every byte as given. The stream is tested after close so that an error in the
// last flush counts too; a failed open also ends up as false.
bool writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  f.close();
  return bool(f);
}

// Stops at the first file that cannot be written and leaves the earlier ones on disk. The result
// is the exit code; exceptions pass through to main.
int run(const std::string& outDir, const std::string& contactPath) {
  std::filesystem::create_directories(outDir);
  auto fail = [](const std::string& path) {
    std::fprintf(stderr, "vx-datagen: cannot write %s\n", path.c_str());
    return 1;
  };

  std::vector<Sheet> sheets;
  // makeContactSheet finds the sheets by this order, so any change has to be made in both places.
  sheets.push_back({"font.dds", datagen::makeFontSheet()});
  sheets.push_back({"chara.dds", datagen::makeCharaSheet()});
  sheets.push_back({"bomb.dds", datagen::makeBombSheet()});
  sheets.push_back({"light.dds", datagen::makeLightSheet()});
  sheets.push_back({"circle.dds", datagen::makeCircleSheet()});
  sheets.push_back({"logo.bmp", datagen::makeLogoSheet()});
  for (const Sheet& s : sheets) {
    std::string path = outDir + "/" + s.file;
    // The extension picks the format: writeBmp drops alpha, writeDds keeps it.
    bool ok = s.file.ends_with(".bmp") ? datagen::writeBmp(s.picture, path) : datagen::writeDds(s.picture, path);
    if (!ok) return fail(path);
  }

  for (const datagen::SoundEffect& e : datagen::makeSoundEffects()) {
    std::string path = outDir + "/" + e.name + ".wav";
    if (!datagen::writeWav(e, path)) return fail(path);
  }

  for (int size : datagen::kIconSizes) {
    const std::string path = outDir + "/tomvela-" + std::to_string(size) + ".png";
    // The last argument keeps the alpha channel, which carries the clear corners of the icon.
    if (!datagen::writePng(datagen::makeIcon(size), path, true)) return fail(path);
  }

  if (!writeBytes(outDir + "/Stage1.mid", datagen::makeStageMusic())) return fail(outDir + "/Stage1.mid");

  // Settings shared with the tool and the ranking server.
  const std::string ranking =
      "[RANKING]\nHOST=localhost:8080\nP=7919\nQ=104729\nR=31\nS=1000003\nT=4099\n";
  if (!writeBytes(outDir + "/ranking.ini", ranking)) return fail(outDir + "/ranking.ini");

  // Uses the pictures still in memory. The path is taken as it stands, not placed under outDir.
  if (!contactPath.empty() && !datagen::writePng(datagen::makeContactSheet(sheets), contactPath)) return fail(contactPath);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: vx-datagen OUTDIR [CONTACT_SHEET.png]\n");
    return 2;
  }
  try {
    // Whatever run throws, such as FontFace finding no font, becomes a message and exit code 1;
    // code 2 is kept for a wrong argument count.
    return run(argv[1], argc > 2 ? argv[2] : "");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vx-datagen: %s\n", e.what());
    return 1;
  }
}
