#pragma once
// Snapshots for the reader and renderer tests: composed by the snapshot writer, or built
// byte by byte for the older format generations and for damaged files.

#include "report/engine/renderers/RpRender.h"
#include "report/engine/snapshot/RpFiler.h"
#include "report/engine/windows/CustPreviewForm.h"

#include "fixtures/RecordingRender.h"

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

} // namespace qx::test
