#pragma once
// The floor of the report benchmarks: a report's pages taken apart into their drawing calls
// (texts with their fonts, rectangles and lines, page by page) and composed again by the
// snapshot writer straight from that list, with none of the report's own work.

#include "report/engine/composer/RpBase.h"
#include "report/engine/renderers/RpRender.h"
#include "report/engine/snapshot/RpFiler.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace qx::bench {

struct DrawOp {
  enum Kind { Page, Left, Center, Right, Rect, Move, Line } What;
  double X1, Y1, X2, Y2;
  QString Text, Font;
  double Size;
  bool Bold;
};

// Writes down the calls of every page played, or of the first MaxPages (0: all).
class OpRecorder : public TRPRender {
public:
  OpRecorder() : TRPRender(nullptr) {}
  std::vector<DrawOp> Ops;
  int MaxPages = 0;
  void BeginPage() override {
    ++Pages;
    Keep({DrawOp::Page, 0, 0, 0, 0, {}, {}, 0, false});
  }
  void LeftText(const QString& t, double x, double y) override { Text(DrawOp::Left, t, x, y); }
  void PrintSpaces(const QString& t, double x, double y, double) override { Text(DrawOp::Left, t, x, y); }
  void CenterText(const QString& t, double x, double y) override { Text(DrawOp::Center, t, x, y); }
  void RightText(const QString& t, double x, double y) override { Text(DrawOp::Right, t, x, y); }
  void Rectangle(double x1, double y1, double x2, double y2) override {
    Keep({DrawOp::Rect, x1, y1, x2, y2, {}, {}, 0, false});
  }
  void MoveTo(double x, double y) override { Keep({DrawOp::Move, x, y, 0, 0, {}, {}, 0, false}); }
  void LineTo(double x, double y) override { Keep({DrawOp::Line, x, y, 0, 0, {}, {}, 0, false}); }

private:
  void Keep(DrawOp op) {
    if (MaxPages == 0 || Pages <= MaxPages) Ops.push_back(std::move(op));
  }
  void Text(DrawOp::Kind kind, const QString& t, double x, double y) {
    const TSaveFont& f = Converter()->FontData();
    Keep({kind, x, y, 0, 0, t, f.Name, f.Size, f.Bold});
  }
  int Pages = 0;
};

// Composes a report with the snapshot writer into memory, over the writer's own page
// range; answers the snapshot.
inline QByteArray ComposeSnapshot(const std::function<void(TBaseReport&)>& draw) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  TRvNDRWriter writer(nullptr);
  writer.StreamMode = smUser;
  writer.Stream = &buffer;
  writer.OnPrint = [&](TComponent*) { draw(writer); };
  writer.Execute();
  return buffer.data();
}

// The drawing calls of the snapshot's first maxPages pages (0: of every page).
inline std::vector<DrawOp> RecordOps(QIODevice& snapshot, int maxPages = 0) {
  OpRecorder recorder;
  recorder.MaxPages = maxPages;
  snapshot.seek(0);
  recorder.SetNDRStream(&snapshot);
  recorder.RenderPage(0);
  recorder.SetNDRStream(nullptr);
  return recorder.Ops;
}
inline std::vector<DrawOp> RecordOps(const QByteArray& snapshot) {
  QByteArray bytes = snapshot;
  QBuffer input(&bytes);
  input.open(QIODevice::ReadOnly);
  return RecordOps(input);
}

// The number of pages the snapshot's header gives: the pages written.
inline int SnapshotPages(QIODevice& snapshot) {
  OpRecorder reader;
  snapshot.seek(0);
  TRPConverter converter(snapshot, reader);
  converter.ReadReportHeader();
  return converter.PageCount();
}

// The number of pages in the calls.
inline int PageCount(const std::vector<DrawOp>& ops) {
  int pages = 0;
  for (const DrawOp& op : ops) pages += op.What == DrawOp::Page ? 1 : 0;
  return pages;
}

// Draws the calls again: each page after the first on a new page, a font set only when it
// changes.
inline void ReplayOps(TBaseReport& w, const std::vector<DrawOp>& ops) {
  w.SetPen(clBlack, TPenStyle::psSolid, 5, TPenMode::pmCopy);
  QString font;
  double size = 0;
  bool bold = false;
  bool firstPage = true;
  for (const DrawOp& op : ops) {
    if (op.What >= DrawOp::Left && op.What <= DrawOp::Right && (op.Font != font || op.Size != size || op.Bold != bold)) {
      w.SetFont(op.Font, op.Size);
      w.SetBold(op.Bold);
      font = op.Font;
      size = op.Size;
      bold = op.Bold;
    }
    switch (op.What) {
    case DrawOp::Page:
      if (!firstPage) w.NewPage();
      firstPage = false;
      break;
    case DrawOp::Left: w.PrintXY(op.X1, op.Y1, op.Text); break;
    case DrawOp::Center: w.SetYPos(op.Y1); w.PrintCenter(op.Text, op.X1); break;
    case DrawOp::Right: w.SetYPos(op.Y1); w.PrintRight(op.Text, op.X1); break;
    case DrawOp::Rect: w.Rectangle(op.X1, op.Y1, op.X2, op.Y2); break;
    case DrawOp::Move: w.MoveTo(op.X1, op.Y1); break;
    case DrawOp::Line: w.LineTo(op.X1, op.Y1); break;
    }
  }
}

// The floor of a long run: the recorded pages composed straight into memory again and again
// until pages are written.
inline void ComposeRepeated(const std::vector<DrawOp>& ops, int pages) {
  const int each = PageCount(ops);
  if (each == 0) return;
  ComposeSnapshot([&](TBaseReport& w) {
    for (int done = 0; done < pages; done += each) {
      if (done > 0) w.NewPage();
      ReplayOps(w, ops);
    }
  });
}

} // namespace qx::bench
