/*
 * Supplies the snapshot streams that the tests read back, and the preview window that shows them.
 * One route runs the real writer into memory; the other lays fields down one at a time through
 * NdrBytes, whose methods return the builder so that calls chain. The header helpers start a
 * hand-made stream in the current layout, while GenerationSnapshot writes a whole two-page stream
 * whose fields depend on the version. Page links are byte offsets, so a forward link is written as
 * zero and patched once the next page's place is known.
 */
#include "SnapshotFixture.h"

#include "report/engine/snapshot/NdrFormat.h"

#include <QBuffer>
#include <QtEndian>

#include <bit>

namespace qx::test {

std::unique_ptr<TFrmReportPreview> ShowPreview(TRvSystem& run, QIODevice& stream) {
  auto form = std::make_unique<TFrmReportPreview>(nullptr);
  // The form is given bare addresses, so run and stream must outlive the returned window.
  form->ReportSystem = &run;
  form->InputStream = &stream;
  form->InitFromRPSystem();
  form->Show();
  return form;
}

QByteArray ComposeSnapshot(const std::function<void(TRvNDRWriter&)>& draw) {
  // Declared before the writer so that it is destroyed after it; the writer holds its address.
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  TRvNDRWriter writer(nullptr);
  writer.StreamMode = smUser;
  writer.Stream = &buffer;
  // Lines go into the stream in drawing order instead of being held back and merged until the page
  // ends.
  writer.NoBufferLine = true;
  writer.OnPrint = [&](TComponent*) { draw(writer); };
  writer.Execute();
  return buffer.data();
}

NdrBytes& NdrBytes::B(int v) {
  Data.append(char(v));
  return *this;
}

NdrBytes& NdrBytes::W(int v) {
  char b[2];
  qToLittleEndian(std::uint16_t(v), b);
  Data.append(b, 2);
  return *this;
}

NdrBytes& NdrBytes::I(std::int32_t v) {
  char b[4];
  qToLittleEndian(v, b);
  Data.append(b, 4);
  return *this;
}

NdrBytes& NdrBytes::F(double v) { return I(std::bit_cast<std::int32_t>(float(v))); }

NdrBytes& NdrBytes::T(const QString& s) {
  if (s.size() < 192) {
    B(int(s.size()));
  } else {
    // Lengths from 192 up take two bytes, the first holding the high part on top of 0xC0: 300
    // becomes 0xC1 and 44. The scheme ends at 16383, where the first byte reaches 0xFF.
    B(0xC0 + int(s.size()) / 256);
    B(int(s.size()) % 256);
  }
  for (QChar c : s) W(c.unicode());
  return *this;
}

NdrBytes& NdrBytes::A(const QString& s) {
  B(int(s.size()));
  Data.append(s.toLatin1());
  return *this;
}

NdrBytes& NdrBytes::PatchI(qsizetype at, std::int32_t v) {
  // Overwrites in place and never grows the data, so four bytes must already exist at the offset.
  qToLittleEndian(v, Data.data() + at);
  return *this;
}

NdrBytes& NdrBytes::PatchW(qsizetype at, int v) {
  qToLittleEndian(std::uint16_t(v), Data.data() + at);
  return *this;
}

// The fields start at byte 12: three bytes for record code and version word, one length byte, and
// eight for the four UTF-16 letters of "Test". A different title in CurrentJobHeader would shift
// them.
qsizetype JobField(int field) { return 3 + 1 + 2 * 4 + field; }

NdrBytes CurrentJobHeader(int pageCount) {
  NdrBytes b;
  b.B(ndr::rcJobHeader).W(10000).T("Test");
  b.I(pageCount).I(1).I(9999).F(8.5).F(11).F(0).F(0).F(0).F(0);
  b.B(0).W(265).B(0).B(0).W(1).W(1).W(0).W(0).T("");
  return b;
}

void AppendPageHeader(NdrBytes& bytes, std::int32_t prev, std::int32_t next, int pageNo) {
  bytes.B(ndr::rcPageHeader).I(prev).I(next).I(pageNo).F(8.5).F(11).B(0).W(512);
}

QByteArray GenerationSnapshot(int version) {
  // Each flag switches one layout difference at its own version, so generations mix them: 2017 has
  // long lengths but still 16-bit counts and single-byte text.
  const bool ansi = version < 5130;
  const bool longLengths = version >= 2016;
  const bool int32Counts = version >= 2018;
  const bool paperInPage = version >= 2000;
  NdrBytes b;
  auto text = [&](const QString& s) {
    if (longLengths && s.size() >= 192) b.B(0xC0 + int(s.size()) / 256).B(int(s.size()) % 256);
    else b.B(int(s.size()));
    if (ansi) b.Data.append(s.toLatin1());
    else
      for (QChar c : s) b.W(c.unicode());
  };
  auto count = [&](int v) {
    if (int32Counts) b.I(v);
    else b.W(v);
  };
  // Only the general header code is followed by a version word; 1101 and 2009 are told apart by
  // the code alone.
  if (version == 1101) b.B(ndr::rcJobHeaderQ);
  else if (version == 2009) b.B(ndr::rcJobHeaderY);
  else b.B(ndr::rcJobHeader).W(version);
  if (version >= 2010) text("Old");
  count(2);
  count(1);
  count(9999);
  b.F(8.5).F(11).F(0.25).F(0.25).F(0.2).F(0.2).B(1);
  if (paperInPage) b.W(7).B(1).B(2);
  b.W(2).W(5).W(0).W(0);
  text("");
  auto pageHeader = [&](std::int32_t prev, int no, double width, double height) {
    const qsizetype at = b.Size();
    // The link to the next page is not known yet and stays 0 unless patched, as it does on the
    // last page.
    b.B(ndr::rcPageHeader).I(prev).I(0);
    count(no);
    if (paperInPage) b.F(width).F(height);
    else b.B(1);
    if (!ansi) b.B(no == 1 ? 1 : 0).W(7);
    return at;
  };
  const qsizetype first = pageHeader(0, 1, 8.5, 11);
  b.B(ndr::rcFontOld);
  text("Times New Roman");
  b.I(0).B(0);
  if (int32Counts) b.B(238);
  b.F(0.25).B(1).B(0).B(0).B(0);
  if (paperInPage) b.W(90);
  b.B(ndr::rcLeftText).F(1);
  text(QStringLiteral("Caf\u00e9"));
  b.F(2);
  b.B(ndr::rcLeftText).F(1);
  // 200 is past the limit of 192, so versions from 2016 write the length as 0xC0 and 200, older
  // ones as the single byte 200.
  text(QString(200, QLatin1Char('x')));
  b.F(2).B(ndr::rcEndPage);
  const qsizetype second = pageHeader(std::int32_t(first), 2, 11, 8.5);
  b.PatchI(first + ndr::page::NextPagePos, std::int32_t(second));
  b.B(ndr::rcFontHeight).F(0.125);
  if (paperInPage) b.F(3);
  b.B(ndr::rcLeftText).F(1);
  text("Two");
  b.F(2).B(ndr::rcEndPage);
  return b.Data;
}

} // namespace qx::test
