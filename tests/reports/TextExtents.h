#pragma once
// How far captured report texts reach: a text's width from the advances of its face at its
// size, and the texts that print over another text or past the page's margin.

#include "fixtures/ReportCapture.h"
#include "platform/gfx/FontModel.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace qx::test {

// A text's width in inches, from the advances of its face at its size.
inline double WidthOf(const QString& text, const CapturedText& at) {
  const auto face = FontFace::Resolve(at.Font, at.Bold, false, DEFAULT_PITCH);
  double units = 0;
  for (const QChar c : text) units += face->AdvanceUnits(c.unicode());
  return units / face->UnitsPerEm() * at.Size / 72;
}

// The box a text's ink may take: across, its width placed by its alignment; up and down,
// a capital's height above the baseline and a descender's depth below it.
struct TextBox {
  double Left, Right, Top, Bottom;
};

inline TextBox BoxOf(const CapturedText& t) {
  const double width = WidthOf(t.Text, t);
  const double left = t.Align == "right" ? t.X - width : t.Align == "center" ? t.X - width / 2 : t.X;
  const double em = t.Size / 72;
  return {left, left + width, t.Baseline - 0.72 * em, t.Baseline + 0.21 * em};
}

// The one text of texts that starts with prefix (a text cut to its room keeps its start); a
// test failure and an empty text when there is not exactly one.
inline CapturedText StartingWith(const std::vector<CapturedText>& texts, const QString& prefix) {
  std::vector<CapturedText> found;
  for (const CapturedText& t : texts)
    if (t.Text.startsWith(prefix)) found.push_back(t);
  if (found.size() != 1) {
    ADD_FAILURE() << '"' << prefix.toStdString() << "...\" is drawn " << found.size() << " times";
    return {};
  }
  return found.front();
}

// One line for each pair of texts whose boxes overlap and for each text that reaches past
// the margin at the page's edges; empty when every text keeps to its room.
inline QStringList CrowdedTexts(const ReportCapture& c, double margin = 0.25) {
  constexpr double Slack = 1e-3;  // the composer measures in whole device pixels
  QStringList faults;
  auto quoted = [](const CapturedText& t) { return '"' + t.Text + '"'; };
  for (int page = 1; page <= c.PageCount(); ++page) {
    const CapturedPage& paper = c.Pages[std::size_t(page - 1)];
    std::vector<std::pair<CapturedText, TextBox>> boxes;
    for (const CapturedText& t : c.OnPage(page))
      if (!t.Text.trimmed().isEmpty()) boxes.emplace_back(t, BoxOf(t));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const auto& [a, ab] = boxes[i];
      if (ab.Left < margin - Slack || ab.Right > paper.Width - margin + Slack)
        faults << QStringLiteral("page %1: %2 passes the margin").arg(page).arg(quoted(a));
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const auto& [b, bb] = boxes[j];
        if (ab.Left < bb.Right - Slack && bb.Left < ab.Right - Slack && ab.Top < bb.Bottom && bb.Top < ab.Bottom)
          faults << QStringLiteral("page %1: %2 meets %3").arg(page).arg(quoted(a), quoted(b));
      }
    }
  }
  return faults;
}

} // namespace qx::test
