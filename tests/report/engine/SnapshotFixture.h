#pragma once
// Snapshots for the reader and renderer tests: composed by the snapshot writer, or built
// byte by byte for the older format generations and for damaged files; and a renderer that
// writes down every callback it receives.

#include "report/engine/CustPreviewForm.h"
#include "report/engine/RpFiler.h"
#include "report/engine/RpRender.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qx::test {

// Runs the snapshot writer over the drawing procedure and answers the stream.
QByteArray ComposeSnapshot(const std::function<void(TRvNDRWriter&)>& draw);

// The program's preview window showing the snapshot stream for the run.
std::unique_ptr<TFrmReportPreview> ShowPreview(TRvSystem& run, QIODevice& stream);

// Builds snapshot bytes field by field, little-endian.
class NdrBytes {
public:
  NdrBytes& B(int v);
  NdrBytes& W(int v);
  NdrBytes& I(std::int32_t v);
  NdrBytes& F(double v);
  // A text in the current format: length byte(s) and UTF-16LE code units.
  NdrBytes& T(const QString& s);
  // A text of the older formats: one length byte and single bytes.
  NdrBytes& A(const QString& s);
  // Writes an int32 at an earlier offset.
  NdrBytes& PatchI(qsizetype at, std::int32_t v);
  NdrBytes& PatchW(qsizetype at, int v);
  qsizetype Size() const { return Data.size(); }
  QByteArray Data;
};

// The current job header: version 10000, the title "Test", page count and range, a letter
// sheet without printer settings. JobField is where a field (ndr::job) of it lies.
NdrBytes CurrentJobHeader(int pageCount);
qsizetype JobField(int field);
// A current page header with the given links; the state dump is left to the caller.
void AppendPageHeader(NdrBytes& bytes, std::int32_t prev, std::int32_t next, int pageNo);

// A two-page snapshot written by the byte rules of one format generation: header "Q" for
// version 1101, "Y" for 2009, else "Z" and the version word. Page 1 sets a quarter-inch bold
// "Times New Roman" with the whole-font record (character set 238, rotation 90 where the
// generation stores them) and prints "Café" and a text of 200 "x" at (2, 1); page 2 sets
// the height to an eighth of an inch and prints "Two" at (2, 1). The job header holds the
// title "Old" (where stored), 2 pages, landscape, bin 7, collation, horizontal duplex
// (where stored), 2 copies and paper size 5; page 2 is 11 by 8.5 inches and portrait (where
// stored).
QByteArray GenerationSnapshot(int version);

// A renderer that writes down its callbacks ("LeftText 'Hello' 1 1"), with page starts
// ("BeginPage 3") and the player's font at each text. It counts 300 pixels per inch.
class RecordingRender : public TRPRender {
public:
  explicit RecordingRender(int destination = 0) : TRPRender(nullptr), Destination(destination) {}
  QStringList Log;
  // The entries starting with the prefix.
  QStringList Entries(const QString& prefix) const;
  // The pages begun, in order.
  std::vector<int> PagesPlayed() const;
  // Plays the snapshot bytes.
  void Play(const QByteArray& snapshot, int page = 0);

  int GetDestination() const override { return Destination; }
  void BeginDocument() override { Log << "BeginDocument"; }
  void EndDocument() override { Log << "EndDocument"; }
  void BeginPage() override;
  void EndPage() override { Log << "EndPage"; }
  void CenterText(const QString& t, double x, double y) override { Text("CenterText", t, x, y); }
  void LeftText(const QString& t, double x, double y) override { Text("LeftText", t, x, y); }
  void RightText(const QString& t, double x, double y) override { Text("RightText", t, x, y); }
  void PrintSpaces(const QString& t, double x, double y, double w) override;
  void Rectangle(double x1, double y1, double x2, double y2) override;
  void Ellipse(double x1, double y1, double x2, double y2) override;
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void Polyline(const std::vector<TInchPoint>& points) override;
  // Pictures as "PrintBitmapRect 1 1 2 2 3x2 ff0000": the corners, the size and the colour
  // of the top-left pixel.
  void PrintBitmap(double x, double y, double scaleX, double scaleY, const TBitmap& bitmap) override;
  void PrintBitmapRect(double x1, double y1, double x2, double y2, const TBitmap& bitmap) override;
  void PrintData(const QString& value) override { Log << "PrintData '" + value + "'"; }
  void PrintDataStream(QIODevice& stream, qint64 size) override;
  void SelectBin(const QString& name) override { Log << "SelectBin '" + name + "'"; }
  void PenChanged(const TPen& pen) override;
  void BrushChanged(const TBrush& brush) override;
  int GetXDPI() const override { return 300; }
  int GetYDPI() const override { return 300; }

private:
  void Text(const char* what, const QString& t, double x, double y);
  int Destination;
};

// A number as the log writes it.
QString LogNum(double v);

} // namespace qx::test
