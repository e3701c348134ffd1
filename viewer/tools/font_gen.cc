// Build-time tool: finds the 8x8, 8x14 and 8x16 code page 437 glyph tables
// in a VGA BIOS ROM image and writes them out as a C++ source file, so that
// tabview carries its fonts and needs no font file at run time.
//
//   font_gen ROM_IMAGE OUTPUT.cc
//
// A table is recognised by properties every code page 437 font has: glyphs
// 0x00 and 0x20 are blank, 0xDB is a full block, 0xDF is an upper half block
// and 0xDC its exact complement (the lower half block).  Exits non-zero, and
// writes nothing, when a table is missing.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

bool AllEqual(const uint8_t* p, int n, uint8_t v) {
  for (int i = 0; i < n; ++i)
    if (p[i] != v) return false;
  return true;
}

bool LooksLikeTable(const std::vector<uint8_t>& rom, size_t at, int h) {
  const uint8_t* t = rom.data() + at;
  auto glyph = [&](int c) { return t + c * h; };
  if (!AllEqual(glyph(0x00), h, 0) || !AllEqual(glyph(0x20), h, 0)) return false;
  if (!AllEqual(glyph(0xDB), h, 0xFF)) return false;
  const uint8_t* upper = glyph(0xDF);
  const uint8_t* lower = glyph(0xDC);
  int rows = 0;
  while (rows < h && upper[rows] == 0xFF) ++rows;
  if (rows == 0 || rows == h || !AllEqual(upper + rows, h - rows, 0)) return false;
  for (int r = 0; r < h; ++r)
    if (static_cast<uint8_t>(~upper[r]) != lower[r]) return false;
  // A real font draws letters: 'A' and 'a' are not blank and differ.
  if (AllEqual(glyph('A'), h, 0) || AllEqual(glyph('a'), h, 0)) return false;
  for (int r = 0; r < h; ++r)
    if (glyph('A')[r] != glyph('a')[r]) return true;
  return false;
}

// Offset of the first table of glyph height h, if any.
std::optional<size_t> FindTable(const std::vector<uint8_t>& rom, int h) {
  const size_t size = 256u * h;
  for (size_t at = 0; at + size <= rom.size(); ++at)
    if (LooksLikeTable(rom, at, h)) return at;
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: font_gen ROM_IMAGE OUTPUT.cc\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "font_gen: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> rom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  std::string out =
      "// Generated at build time by font_gen from the VGA BIOS ROM image\n"
      "// of Debian's vgabios package (LGPL-2.1).  Do not edit.\n"
      "#include \"core/pc_font.h\"\n\nnamespace tabview {\nnamespace {\n";
  const int heights[] = {8, 14, 16};
  for (int h : heights) {
    std::optional<size_t> at = FindTable(rom, h);
    if (!at) {
      std::fprintf(stderr, "font_gen: no 8x%d code page 437 table in %s\n", h, argv[1]);
      return 1;
    }
    out += "const uint8_t kGlyphs8x" + std::to_string(h) + "[" + std::to_string(256 * h) + "] = {";
    for (int i = 0; i < 256 * h; ++i) {
      if (i % 16 == 0) out += "\n   ";
      char b[8];
      std::snprintf(b, sizeof b, " 0x%02X,", rom[*at + i]);
      out += b;
    }
    out += "\n};\n";
  }
  out +=
      "}  // namespace\n\n"
      "const PcFont kFont8x8 = {8, kGlyphs8x8};\n"
      "const PcFont kFont8x14 = {14, kGlyphs8x14};\n"
      "const PcFont kFont8x16 = {16, kGlyphs8x16};\n\n"
      "}  // namespace tabview\n";

  std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o << out;
    if (!o) {
      std::fprintf(stderr, "font_gen: cannot write %s\n", tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "font_gen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
