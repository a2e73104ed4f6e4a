// Writes a starting corpus for project_reader_fuzz: a page record with nested controls,
// references and an event, an LZW block, and a stored block; each file starts with the
// byte that selects its reader.

#include "report/project/RvCmHuff.h"
#include "report/project/RvFiler.h"

#include "ProjectFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// The reader byte goes before the data, so a complete write is one byte longer than data. The fuzz
// target takes that byte modulo 3: 0 reaches the LZW decoder and 2 the page reader.
bool Save(const QString& folder, const QString& name, char reader, const QByteArray& data) {
  QFile file(QDir(folder).filePath(name));
  return file.open(QIODevice::WriteOnly) && file.write(QByteArray(1, reader) + data) == data.size() + 1;
}

QByteArray PageRecord() {
  using namespace qx;
  test::TestProject project(nullptr);
  auto* page = new TDuzoPage(&project);
  page->SetName("Page1");
  page->Parameters()->Lines = QStringList{"A=1"};
  auto* box = new test::TestBox(page);
  box->SetParent(page);
  box->SetName("Box1");
  auto* text = new test::TestText(page);
  // The page owns the text but the box is its parent, which gives the record a control nested two
  // levels deep.
  text->SetParent(box);
  text->SetName("Text1");
  text->Text = "Report1";
  text->Count = -300000000;
  text->Styles = 3;
  auto* event = new TDuzoStringEvent;
  event->Body = "x";
  text->SetOnGetText(event);
  auto* item = new test::TestItem;
  item->Caption = "Line";
  item->Size = 3;
  text->Items.Add(item);
  auto* other = new test::TestText(page);
  other->SetParent(page);
  other->SetName("Text2");
  // The two texts refer to each other, so whichever is stored first names a component that comes
  // later in the record.
  other->SetMirror(text);
  text->Link = other;
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  TStreamHelper helper(buffer);
  TDuzoWriter writer(helper);
  writer.WriteComponent(*page, true);
  return buffer.data();
}

QByteArray Encoded(const QByteArray& data) {
  QBuffer in;
  // The data must be set before the buffer is opened, as QBuffer ignores setData while it is open.
  in.setData(data);
  in.open(QIODevice::ReadOnly);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  qx::LzwEncode(in, out);
  return out.data();
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: project_fuzz_seeds <corpus folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  qx::test::RegisterTestClasses();
  const QByteArray page = PageRecord();
  // The first failure stops the chain, and a folder that could not be made shows up here as a
  // failed Save. The text seed is 16 characters repeated 40 times, 640 bytes before encoding.
  const bool ok = Save(folder, "page", 2, page) && Save(folder, "lzw-page", 0, Encoded(page)) &&
                  Save(folder, "lzw-text", 0, Encoded(QByteArray("abcabcabcabcabcd").repeated(40)));
  return ok ? 0 : 1;
}
