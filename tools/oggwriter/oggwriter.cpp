// oggwriter <output.ogg> <channels> <rate> <frames> [sine|ramp|silence] [frequency]
//
// Writes an Ogg Vorbis file of exactly <frames> frames (the final page's granule
// position says so), for test fixtures: a sine (default 440 Hz, half scale, the same on
// every channel), a slow ramp from -0.5 to 0.5, or silence.
// Exit code 0 on success, 1 when the file cannot be written, 2 for wrong arguments.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
bool WritePage(std::FILE* f, const ogg_page& page) {
  return std::fwrite(page.header, 1, (size_t)page.header_len, f) == (size_t)page.header_len &&
         std::fwrite(page.body, 1, (size_t)page.body_len, f) == (size_t)page.body_len;
}

float Sample(const char* wave, double frequency, long frame, long frames, int rate) {
  if (std::strcmp(wave, "silence") == 0) return 0.0f;
  if (std::strcmp(wave, "ramp") == 0) return frames > 1 ? (float)(-0.5 + (double)frame / (double)(frames - 1)) : 0.0f;
  return (float)(0.5 * std::sin(2.0 * 3.14159265358979323846 * frequency * (double)frame / rate));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: oggwriter <output.ogg> <channels> <rate> <frames> [sine|ramp|silence] [frequency]\n");
    return 2;
  }
  const int channels = std::atoi(argv[2]);
  const int rate = std::atoi(argv[3]);
  const long frames = std::atol(argv[4]);
  const char* wave = argc > 5 ? argv[5] : "sine";
  const double frequency = argc > 6 ? std::atof(argv[6]) : 440.0;
  if (channels < 1 || channels > 2 || rate < 8000 || rate > 192000 || frames < 0) {
    std::fprintf(stderr, "oggwriter: 1 or 2 channels, a rate of 8000 to 192000 and a frame count of 0 or more\n");
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::fprintf(stderr, "oggwriter: cannot write %s\n", argv[1]);
    return 1;
  }

  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) {
    std::fprintf(stderr, "oggwriter: the encoder refuses %d channels at %d Hz\n", channels, rate);
    std::fclose(f);
    return 1;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // A fixed serial number: the same arguments write the same bytes.
  ogg_stream_init(&os, 0x4B57);

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  bool ok = true;
  while (ok && ogg_stream_flush(&os, &page) != 0) ok = WritePage(f, page);

  long done = 0;
  bool ended = false;
  while (ok && !ended) {
    const long chunk = frames - done < 1024 ? frames - done : 1024;
    if (chunk <= 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, (int)chunk);
      for (long i = 0; i < chunk; ++i) {
        const float v = Sample(wave, frequency, done + i, frames, rate);
        for (int c = 0; c < channels; ++c) buffer[c][i] = v;
      }
      vorbis_analysis_wrote(&vd, (int)chunk);
      done += chunk;
    }
    while (ok && vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (ok && vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ok && ogg_stream_pageout(&os, &page) != 0) {
          ok = WritePage(f, page);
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
  if (std::fclose(f) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "oggwriter: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
