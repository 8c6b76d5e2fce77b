#pragma once
// Device shader blobs for tests: a GLSL program with the reflection tables the device
// layer reads (one constant buffer of uniforms, samplers by slot).
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace fxtest {

// A device blob: the program and one constant buffer of vec4-aligned float uniforms
// (name, component count), and samplers by slot.
inline std::vector<uint8_t> Blob(const std::string& program, const std::vector<std::pair<std::string, int>>& uniforms,
                                 const std::vector<std::string>& samplers = {}) {
  std::vector<uint8_t> b(52, 0);
  auto word = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  auto append = [&](const void* p, size_t n) {
    const size_t at = b.size();
    b.resize(at + n);
    std::memcpy(&b[at], p, n);
    return uint32_t(at);
  };
  std::vector<uint32_t> names;
  for (const auto& u : uniforms) names.push_back(append(u.first.c_str(), u.first.size() + 1));
  std::vector<uint32_t> samplerNames;
  for (const std::string& s : samplers) samplerNames.push_back(append(s.c_str(), s.size() + 1));
  if (!uniforms.empty()) {
    const uint32_t bufName = append("Globals", 8);
    const uint32_t buffers[5] = {bufName, 0, 0, 0, uint32_t(16 * uniforms.size())};
    word(4, 1);
    word(28, append(buffers, sizeof buffers));
    std::vector<uint32_t> table;
    for (size_t i = 0; i < uniforms.size(); ++i) {
      const uint32_t n = uint32_t(uniforms[i].second);
      const uint32_t u[8] = {names[i], 0, uint32_t(16 * i), 4 * n, 3, n, 1, 0};
      table.insert(table.end(), u, u + 8);
    }
    word(8, uint32_t(uniforms.size()));
    word(32, append(table.data(), table.size() * 4));
  }
  if (!samplers.empty()) {
    std::vector<uint32_t> table;
    for (size_t i = 0; i < samplers.size(); ++i) table.insert(table.end(), {samplerNames[i], uint32_t(i), 0});
    word(12, uint32_t(samplers.size()));
    word(36, append(table.data(), table.size() * 4));
  }
  word(24, uint32_t(program.size()));
  word(48, append(program.data(), program.size()));
  return b;
}

}  // namespace fxtest
