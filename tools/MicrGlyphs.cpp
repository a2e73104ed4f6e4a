/*
 * Turns a text file of glyph headers and picture rows into MicrGlyph records, refusing the file at
 * the first fault. A header line opens a glyph, and the rows after it go to the newest one in the
 * vector. A glyph's row count and ink can be judged only once it is finished, so checkComplete
 * runs at the next header and again after the last line.
 */
#include "MicrGlyphs.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace qx {

namespace {

// Runs before the row is stored, so the glyph's first row sets the width that later rows must
// match.
void CheckRow(const MicrGlyph& glyph, const std::string& row, const std::string& where) {
  if (row.find_first_not_of("X.") != std::string::npos)
    throw std::runtime_error(where + ": a picture row holds only X and .");
  if (row.empty() || row.size() > std::size_t(MicrMaxColumns))
    throw std::runtime_error(where + ": a picture row is 1 to " + std::to_string(MicrMaxColumns) +
                             " squares wide");
  if (!glyph.Rows.empty() && row.size() != glyph.Rows.front().size())
    throw std::runtime_error(where + ": the rows of " + glyph.Name + " differ in width");
}

} // namespace

std::vector<MicrGlyph> ReadMicrGlyphs(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot open");
  std::vector<MicrGlyph> glyphs;
  std::set<std::string> names;
  std::set<char> chars;
  auto checkComplete = [&](const std::string& where) {
    // The first header has no glyph before it to check.
    if (glyphs.empty()) return;
    const MicrGlyph& last = glyphs.back();
    if (last.Rows.size() != std::size_t(MicrRows))
      throw std::runtime_error(where + ": " + last.Name + " needs " + std::to_string(MicrRows) + " rows");
    bool ink = false;
    for (const std::string& row : last.Rows) ink = ink || row.find('X') != std::string::npos;
    if (!ink) throw std::runtime_error(where + ": " + last.Name + " is empty");
  };
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = path + ":" + std::to_string(number);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "glyph") {
      checkComplete(where);
      MicrGlyph glyph;
      if (!(words >> glyph.Name)) throw std::runtime_error(where + ": a glyph needs a name");
      if (!names.insert(glyph.Name).second) throw std::runtime_error(where + ": " + glyph.Name + " given twice");
      for (std::string c; words >> c;) {
        if (c.size() != 1) throw std::runtime_error(where + ": not a single character: " + c);
        // The set spans the whole file, so a character repeated within one glyph is refused as
        // well.
        if (!chars.insert(c[0]).second) throw std::runtime_error(where + ": " + c + " printed by two glyphs");
        glyph.Chars.push_back(c[0]);
      }
      if (glyph.Chars.empty()) throw std::runtime_error(where + ": " + glyph.Name + " names no character");
      glyphs.push_back(std::move(glyph));
      continue;
    }
    // A tenth row is refused here, so checkComplete can only find too few rows.
    if (glyphs.empty() || glyphs.back().Rows.size() == std::size_t(MicrRows))
      throw std::runtime_error(where + ": a picture row outside a glyph");
    CheckRow(glyphs.back(), line, where);
    glyphs.back().Rows.push_back(line);
  }
  if (in.bad()) throw std::runtime_error(path + ": read error");
  // No header follows the last glyph, so it is checked here.
  checkComplete(path + ":" + std::to_string(number));
  if (glyphs.empty()) throw std::runtime_error(path + ": no glyph");
  return glyphs;
}

} // namespace qx
