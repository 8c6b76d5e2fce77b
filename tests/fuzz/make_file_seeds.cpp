// Writes the seed inputs of the file readers' fuzzers: INI and JSON texts, a
// "hiscore.dat" of the layout the runner writes, and small ZIP archives made with
// libzip (stored and deflated entries, a folder, an unsafe name).
//   make_file_seeds <ini folder> <json folder> <hiscore folder> <zip folder>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
void Put(const std::string& folder, const char* name, const std::string& bytes) {
  const std::string path = folder + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string Le(int32_t v) {
  const uint32_t u = (uint32_t)v;
  return std::string{(char)(u & 0xFF), (char)(u >> 8 & 0xFF), (char)(u >> 16 & 0xFF), (char)(u >> 24 & 0xFF)};
}

std::string Archive(bool deflate) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* z = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  zip_source_keep(target);
  static const char* const kNames[] = {"a.txt", "dir/b.ini", "../up.txt"};
  static const char* const kBytes[] = {"alpha alpha alpha", "[s]\r\nk=\"v\"\r\n", "x"};
  zip_dir_add(z, "dir/", 0);
  for (int i = 0; i < 3; ++i) {
    zip_source_t* s = zip_source_buffer(z, kBytes[i], std::strlen(kBytes[i]), 0);
    const zip_int64_t index = zip_file_add(z, kNames[i], s, 0);
    zip_set_file_compression(z, (zip_uint64_t)index, deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
  }
  zip_close(z);
  zip_stat_t st;
  zip_source_stat(target, &st);
  std::string out((size_t)st.size, '\0');
  zip_source_open(target);
  zip_source_read(target, out.data(), st.size);
  zip_source_close(target);
  zip_source_free(target);
  zip_error_fini(&error);
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_file_seeds <ini> <json> <hiscore> <zip>\n");
    return 2;
  }
  Put(argv[1], "settings.ini", "\xEF\xBB\xBF; c\r\n[video]\r\nw=\"640\"\r\nh = 480 ; px\r\n[a b]\r\nk='q' x\r\nn=#c\r\n");
  Put(argv[1], "open.ini", "k=1\n[s]\nk=\n[t");
  Put(argv[2], "object.json", std::string("\x00", 1) + "{\"a\":[1,2.5,null,true,{\"b\":\"@@nan$$\"}],\"c\":\"@i64@10$i64$\"}");
  Put(argv[2], "parse.json", "\x01[{\"x\":-2147483649},\"@@-infinity$$\",1e308]");
  // After the machine key: the Base64 of {"hp":10} and its zero byte.
  Put(argv[2], "secure.json", "\x02eyJocCI6MTB9AA==");
  std::string scores = "HISC" + Le(0);
  for (int i = 1; i <= 10; ++i) {
    const std::string name = i == 3 ? "" : std::string((size_t)i, 'n');
    scores += Le((int32_t)name.size()) + name + std::string((4 - name.size() % 4) % 4, '\xF0') + Le(100 - i);
  }
  scores.replace(4, 4, Le((int32_t)scores.size()));
  Put(argv[3], "hiscore.dat", scores);
  Put(argv[4], "stored.zip", Archive(false));
  Put(argv[4], "deflated.zip", Archive(true));
  return 0;
}
