// soundgen <manifest folder> <output folder> [-j <threads>]
//
// Writes the placeholder audio of every sound of the asset manifest into the output
// folder, one file a sound (tools/gamedata's Manifest_SoundFile names it): a WAV file
// for a WAV sound, an Ogg Vorbis file for the others, synthesized from the sound's line
// (tools/soundgen/Synth.h). The folder is a cache: "soundgen.index" keeps each file's
// key and size, and a file whose sound's key is unchanged is left alone, so a run after
// an edit of the manifest makes only the sounds whose lines changed. Files of sounds no
// longer listed are removed (tools/gencache keeps the cache).
//
// This program links the Vorbis encoder, which shares its symbol names with the
// runner's decoder: it links nothing of the runner.
// Exit code 0 on success, 1 when the manifest cannot be read or a file cannot be
// written, 2 for wrong arguments.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tools/gamedata/Manifest.h"
#include "tools/gencache/GenCache.h"
#include "tools/soundgen/Synth.h"

namespace fs = std::filesystem;

namespace {

// The lowest quality the encoder offers: placeholders need only be recognisable, and
// the encoding is most of the generator's time.
constexpr float kOggQuality = -0.1f;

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
  job->ok = gencache::WriteFile(folder / job->file, bytes);
} catch (const std::exception&) {
  job->ok = false;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  gamedata::Manifest manifest;
  fs::path folder;
  int threads = 0;
  if (const int code = gencache::Start("soundgen", argc, argv, &manifest, &folder, &threads); code >= 0) return code;

  gencache::Cache cache(folder, "soundgen");
  std::vector<Job> jobs;
  for (const gamedata::ManifestSound& s : manifest.sounds) {
    Job job{&s, gamedata::Manifest_SoundFile(s), soundgen::Synth_Key(s), soundgen::Synth_Frames(s)};
    if (!cache.Keep({job.file}, job.key)) jobs.push_back(job);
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
      cache.Made(job.file, job.key, job.size);
    } else {
      std::fprintf(stderr, "soundgen: %s: cannot write %s\n", job.sound->at.Where().c_str(), (folder / job.file).c_str());
      ++failed;
    }
  }

  if (!cache.Finish()) {
    std::fprintf(stderr, "soundgen: cannot write %s\n", cache.IndexPath().c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("soundgen: %zu sounds, %zu made, %zu cached (%.2f s)\n", manifest.sounds.size(), jobs.size(),
              manifest.sounds.size() - jobs.size(), seconds);
  return failed ? 1 : 0;
}
