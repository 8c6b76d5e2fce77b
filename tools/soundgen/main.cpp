// soundgen <manifest folder> <output folder> [-j <threads>]
//
// Writes the placeholder audio of every sound of the asset manifest into the output
// folder, one file a sound (tools/gamedata's Manifest_SoundFile names it): a WAV file
// for a WAV sound, an Ogg Vorbis file for the others, synthesized from the sound's line
// (tools/soundgen/Synth.h). The folder is a cache: "soundgen.index" keeps each file's
// key and size, and a file whose sound's key is unchanged is left alone, so a run after
// an edit of the manifest makes only the sounds whose lines changed. Files of sounds no
// longer listed are removed.
//
// This program links the Vorbis encoder, which shares its symbol names with the
// runner's decoder: it links nothing of the runner.
// Exit code 0 on success, 1 when the manifest cannot be read or a file cannot be
// written, 2 for wrong arguments.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/gamedata/Manifest.h"
#include "tools/soundgen/Synth.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kIndexName = "soundgen.index";
// The lowest quality the encoder offers: placeholders need only be recognisable, and
// the encoding is most of the generator's time.
constexpr float kOggQuality = -0.1f;

struct Cached {
  uint64_t key = 0;
  uintmax_t size = 0;
};

// "<file> <key in hex> <size>" a line; anything else (a damaged index) is skipped, and
// its sounds are made again.
std::map<std::string, Cached> ReadIndex(const fs::path& path) {
  std::map<std::string, Cached> index;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string file, key;
    uintmax_t size = 0;
    if (!(fields >> file >> key >> size) || file[0] == '#') continue;
    char* end = nullptr;
    const uint64_t k = std::strtoull(key.c_str(), &end, 16);
    if (*end) continue;
    index[file] = Cached{k, size};
  }
  return index;
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  return !ec;
}

void Append(std::string* out, const unsigned char* bytes, long n) { out->append((const char*)bytes, (size_t)n); }

// Mono Ogg Vorbis. A fixed stream serial number: the same samples
// always give the same bytes.
bool EncodeOgg(const std::vector<float>& samples, int rate, std::string* out) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, rate, kOggQuality) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x4B57);

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) {
    Append(out, page.header, page.header_len);
    Append(out, page.body, page.body_len);
  }

  const size_t chunk = 4096;
  size_t done = 0;
  bool ended = false;
  while (!ended) {
    const size_t n = std::min(chunk, samples.size() - done);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, (int)n);
      std::memcpy(buffer[0], samples.data() + done, n * sizeof(float));
      vorbis_analysis_wrote(&vd, (int)n);
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) {
          Append(out, page.header, page.header_len);
          Append(out, page.body, page.body_len);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return true;
}

struct Job {
  const gamedata::ManifestSound* sound;
  std::string file;
  uint64_t key;
  int64_t frames;
  uintmax_t size = 0;
  bool ok = false;
};

void Make(const fs::path& folder, Job* job) try {
  const std::vector<float> samples = soundgen::Synth_Samples(*job->sound);
  std::string bytes;
  if (job->sound->kind == 101) {
    const std::vector<uint8_t> wav = soundgen::Synth_Wav(samples, soundgen::Synth_Rate(*job->sound));
    bytes.assign(wav.begin(), wav.end());
  } else if (!EncodeOgg(samples, soundgen::Synth_Rate(*job->sound), &bytes)) {
    return;
  }
  job->size = bytes.size();
  job->ok = WriteFile(folder / job->file, bytes);
} catch (const std::exception&) {
  job->ok = false;
}

int Usage() {
  std::fprintf(stderr, "usage: soundgen <manifest folder> <output folder> [-j <threads>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return Usage();
  int threads = (int)std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
  if (argc == 5) {
    if (std::strcmp(argv[3], "-j") != 0) return Usage();
    threads = std::atoi(argv[4]);
    if (threads < 1 || threads > 64) return Usage();
  }
  const auto start = std::chrono::steady_clock::now();
  gamedata::Manifest manifest;
  std::string error;
  if (!gamedata::Manifest_Read(argv[1], &manifest, &error)) {
    std::fprintf(stderr, "soundgen: %s\n", error.c_str());
    return 1;
  }
  const fs::path folder = argv[2];
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "soundgen: cannot make %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }

  const std::map<std::string, Cached> old = ReadIndex(folder / kIndexName);
  std::map<std::string, Cached> index;
  std::vector<Job> jobs;
  for (const gamedata::ManifestSound& s : manifest.sounds) {
    Job job{&s, gamedata::Manifest_SoundFile(s), soundgen::Synth_Key(s), soundgen::Synth_Frames(s)};
    auto it = old.find(job.file);
    std::error_code sizeError;
    const uintmax_t size = fs::file_size(folder / job.file, sizeError);
    if (it != old.end() && it->second.key == job.key && !sizeError && size == it->second.size) {
      index[job.file] = it->second;
    } else {
      jobs.push_back(job);
    }
  }

  // The longest first, so that no thread is left with a long track at the end.
  std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.frames > b.frames; });
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < std::min<int>(threads, (int)jobs.size()); ++t) {
    workers.emplace_back([&] {
      for (size_t i = next++; i < jobs.size(); i = next++) Make(folder, &jobs[i]);
    });
  }
  for (std::thread& w : workers) w.join();
  int failed = 0;
  for (const Job& job : jobs) {
    if (job.ok) {
      index[job.file] = Cached{job.key, job.size};
    } else {
      std::fprintf(stderr, "soundgen: %s: cannot write %s\n", job.sound->at.Where().c_str(), (folder / job.file).c_str());
      ++failed;
    }
  }

  // Only files of the folder itself, whatever a damaged index lists.
  for (const auto& [file, entry] : old) {
    if (index.count(file) || file.find('/') != std::string::npos || file == "." || file == "..") continue;
    if (fs::is_regular_file(folder / file, ec)) fs::remove(folder / file, ec);
  }
  std::string text = "# soundgen cache: <file> <key> <size>\n";
  for (const auto& [file, entry] : index) {
    char line[64];
    std::snprintf(line, sizeof line, " %016" PRIx64 " %ju\n", entry.key, entry.size);
    text += file + line;
  }
  std::string before;
  {
    std::ifstream in(folder / kIndexName, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    before = s.str();
  }
  if (text != before && !WriteFile(folder / kIndexName, text)) {
    std::fprintf(stderr, "soundgen: cannot write %s\n", (folder / kIndexName).c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("soundgen: %zu sounds, %zu made, %zu cached (%.2f s)\n", manifest.sounds.size(), jobs.size(),
              manifest.sounds.size() - jobs.size(), seconds);
  return failed ? 1 : 0;
}
