#pragma once
// The MICR E-13B characters as drawn in data/fonts/micr-e13b.txt: a picture of filled
// squares of the E-13B grid per glyph, and the characters that print it. Read by the font
// generator, and by the tests that compare the font's rendering with the pictures.

#include <string>
#include <vector>

namespace qx {

// The E-13B grid: every character is this many squares high, each square this many inches.
inline constexpr int MicrRows = 9;
inline constexpr int MicrMaxColumns = 7;
inline constexpr double MicrSquareInches = 0.013;
// Each character advances this much at 10 points, centred in it (0.9 em).
inline constexpr double MicrPitchInches = 0.125;
inline constexpr double MicrPointSize = 10;

struct MicrGlyph {
  std::string Name;
  std::vector<char> Chars;
  std::vector<std::string> Rows;  // top row first, "X" filled

  int Columns() const { return int(Rows.front().size()); }
  bool Filled(int column, int row) const { return Rows[std::size_t(row)][std::size_t(column)] == 'X'; }
};

// Reads and checks the whole file: every picture MicrRows rows of one width from 1 to
// MicrMaxColumns, of "X" and "." only, with at least one filled square; every glyph name
// and character given once. Throws std::runtime_error naming the file and line.
std::vector<MicrGlyph> ReadMicrGlyphs(const std::string& path);

} // namespace qx
