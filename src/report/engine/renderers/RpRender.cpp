// The renderer base, the file-writing renderer and the render registry.

#include "report/engine/renderers/RpRender.h"

#include "report/engine/renderers/ReportDataFile.h"

#include "platform/sys/Rounding.h"
#include "platform/sys/Win1252.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <numbers>

namespace qx {

namespace {

// Bit n stands for destination kind n, the number GetDestination answers.
constexpr std::uint8_t PrinterKind = 1 << 0;
constexpr std::uint8_t PreviewKind = 1 << 1;

// A null pointer means that no renderer is registered: the first registration creates the list and
// the last removal drops it.
std::unique_ptr<std::vector<TRenderEntry>>& Registry() {
  static std::unique_ptr<std::vector<TRenderEntry>> registry;
  return registry;
}

} // namespace

// ---- Registry ----

void RegisterRender(const QString& displayName, TRPRender* render) {
  auto& registry = Registry();
  if (!registry) registry = std::make_unique<std::vector<TRenderEntry>>();
  registry->push_back({displayName, render});
}

void UnregisterRender(const QString&, TRPRender* render) {
  auto& registry = Registry();
  if (!registry) return;
  // Matched by object, so an entry is found even when the caller passes another name.
  std::erase_if(*registry, [render](const TRenderEntry& e) { return e.Render == render; });
  if (registry->empty()) registry.reset();
}

std::vector<TRenderEntry> ListActiveRenders() {
  std::vector<TRenderEntry> list;
  if (const auto& registry = Registry())
    for (const TRenderEntry& e : *registry)
      if (e.Render->Active()) list.push_back(e);
  return list;
}

// Two renderers named PDF and HTML with patterns *.pdf and *.htm give "PDF|*.pdf|HTML|*.htm".
QString RenderSaveFilter() {
  QStringList parts;
  for (const TRenderEntry& e : ListActiveRenders())
    parts << e.DisplayName + QLatin1Char('|') + e.Render->GetFileExtension();
  return parts.join(QLatin1Char('|'));
}

bool RenderRegistryExists() { return Registry() != nullptr; }

// ---- TRPRender ----

TRPRender::TRPRender(TComponent* owner) : TRpComponent(owner) { RegisterRender(FDisplayName, this); }

TRPRender::~TRPRender() {
  UnregisterRender(FDisplayName, this);
  ReleaseInternalStream();
}

// Registration appends, so a renamed renderer moves to the end of the format list.
void TRPRender::SetDisplayName(const QString& name) {
  UnregisterRender(FDisplayName, this);
  FDisplayName = name;
  RegisterRender(FDisplayName, this);
}

void TRPRender::ReleaseInternalStream() {
  // Only a pointer to the renderer's own file is cleared, before that file is freed; a caller's
  // stream stays set.
  if (FInternalStream && FNDRStream == FInternalStream.get()) FNDRStream = nullptr;
  FInternalStream.reset();
}

void TRPRender::SetNDRStream(QIODevice* stream) {
  // Handing back the internal stream itself keeps it open; any other value, null included, closes
  // it.
  if (FInternalStream && stream != FInternalStream.get()) ReleaseInternalStream();
  FNDRStream = stream;
}

// The range test comes before the shift. The initial mask 0x1F plays kind 1; after
// AllowPrinterOnly it is 0x1D, and kind 1 is skipped.
bool TRPRender::Skipping() const {
  const int kind = GetDestination();
  return kind < 0 || kind > 7 || (FValidDestinations & (1u << kind)) == 0;
}

int TRPRender::ToDevicePixels(double pixels) {
  return std::clamp(RoundHalfEven(pixels), -MaxDevicePixels, MaxDevicePixels);
}

int TRPRender::XI2D(double pos) const { return ToDevicePixels(InchesToPixels(pos, XDPI())); }

int TRPRender::YI2D(double pos) const { return ToDevicePixels(InchesToPixels(pos, YDPI())); }

// A null argument replays the stream already set; the file is opened only when there is none.
void TRPRender::Render(QIODevice* stream) {
  if (FRendering) return;
  if (stream) SetNDRStream(stream);
  if (!FNDRStream) {
    auto file = std::make_unique<QFile>(InputFileName);
    if (!file->open(QIODevice::ReadOnly))
      throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(InputFileName, file->errorString()));
    // Stored only once open, and kept after the playback, so RenderPage can play further pages
    // from it.
    FInternalStream = std::move(file);
    FNDRStream = FInternalStream.get();
  }
  RenderPage(0);
}

void TRPRender::Render(const QString& inputFileName) {
  InputFileName = inputFileName;
  // Without this, Render would find the earlier stream still set and never open the new file.
  SetNDRStream(nullptr);
  Render(static_cast<QIODevice*>(nullptr));
}

void TRPRender::PrintRender(QIODevice* stream, const QString& outputFileName) {
  OutputFileName = outputFileName;
  Render(stream);
}

void TRPRender::RenderPage(int pageNum) {
  // A nested playback would move the stream under the running one.
  if (!FNDRStream || FRendering) return;
  // Its destructor also runs when Generate throws; otherwise FRendering would stay true and block
  // every later playback.
  struct Playback {
    TRPRender& R;
    ~Playback() {
      R.FConverter = nullptr;
      R.FRendering = false;
    }
  } playback{*this};
  FRendering = true;
  TRPConverter converter(*FNDRStream, *this);
  // SetHyperlink and AdvancePos reach the player through this pointer, which is valid only during
  // this call because the converter is a local.
  FConverter = &converter;
  converter.Generate(pageNum, 0);
}

// Changes only the two low bits: 0x1F becomes 0x1E, and kinds 2 to 4 keep their setting.
void TRPRender::AllowPreviewOnly() { FValidDestinations = (FValidDestinations & ~PrinterKind) | PreviewKind; }

void TRPRender::AllowPrinterOnly() { FValidDestinations = (FValidDestinations & ~PreviewKind) | PrinterKind; }

void TRPRender::AllowAll() { FValidDestinations |= PrinterKind | PreviewKind; }

void TRPRender::SetHyperlink(const QString& link) {
  if (FConverter) FConverter->SetHyperlink(link);
}

void TRPRender::PrintImageRect(double x1, double y1, double x2, double y2, QIODevice& imageStream,
                               const QString& imageType) {
  if (!OnDecodeImage) return;
  TBitmap bitmap;
  OnDecodeImage(this, imageStream, imageType, bitmap);
  PrintBitmapRect(x1, y1, x2, y2, bitmap);
}

// The next record starts right after these bytes, so an override must consume exactly size bytes
// as well.
void TRPRender::PrintDataStream(QIODevice& stream, qint64 size) {
  if (size > 0) stream.seek(stream.pos() + size);
}

// For " a b  c " first is 1 and last is 6, which gives 3. In an all-blank text last falls below
// first, and the count is 0.
int TRPRender::InnerSpaceCount(const QString& text) {
  const qsizetype first = [&] {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    return i;
  }();
  qsizetype last = text.size() - 1;
  while (last >= first && text[last] == QLatin1Char(' ')) --last;
  int count = 0;
  for (qsizetype i = first; i <= last; ++i)
    if (text[i] == QLatin1Char(' ')) ++count;
  return count;
}

// "ab cd" becomes "a b c d" and gaps grows by 2; the blank already there is not counted. The
// caller sets the starting value of gaps.
QString TRPRender::LetterSpaced(const QString& text, int& gaps) {
  QString spaced;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (i > 0 && text[i] != QLatin1Char(' ') && text[i - 1] != QLatin1Char(' ')) {
      spaced += QLatin1Char(' ');
      ++gaps;
    }
    spaced += text[i];
  }
  return spaced;
}

// "  one two" yields "  one" and leaves " two". Repeated calls use up the text; the answer is
// empty only when the text was, since a rest of blanks comes back whole.
QString TRPRender::ExtractWord(QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
  while (i < text.size() && text[i] != QLatin1Char(' ')) ++i;
  const QString word = text.left(i);
  text.remove(0, i);
  return word;
}

QString TRPRender::ExtractSpaces(QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
  const QString spaces = text.left(i);
  text.remove(0, i);
  return spaces;
}

// Without a running player the text counts as unrotated.
void TRPRender::AdvancePos(double& x, double& y, double width) const {
  const int rotation = FConverter ? FConverter->FontData().Rotation : 0;
  if (rotation == 0) {
    x += width;
    return;
  }
  const double radians = rotation * std::numbers::pi / 180.0;
  x += std::cos(radians) * width;
  // Y grows down the page, so a positive angle climbs: at 90 degrees a width of 2 takes 2 off y
  // and leaves x practically unchanged.
  y -= std::sin(radians) * width;
}

// ---- TRPRenderStream ----

TRPRenderStream::~TRPRenderStream() = default;

void TRPRenderStream::SetOutputStream(QIODevice* stream) {
  FOutputStream = stream;
  ActiveStream = stream;
}

// An empty text returns before the stream check, so it passes even without an output stream.
void TRPRenderStream::WriteText(const QString& text) {
  if (text.isEmpty()) return;
  if (!ActiveStream) throw EInOutError(QStringLiteral("The renderer has no output stream."));
  const QByteArray bytes = ToWin1252(text);
  // A partial write counts as a failure too, not only an error result.
  if (ActiveStream->write(bytes) != bytes.size())
    throw EInOutError(QStringLiteral("Cannot write the output: %1").arg(ActiveStream->errorString()));
}

void TRPRenderStream::WriteTextFmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // vasprintf reads %s arguments as UTF-8; WriteText then converts the result to the ANSI code
  // page.
  const QString text = QString::vasprintf(format, args);
  va_end(args);
  WriteText(text);
}

// The line end is added before the call, so an empty text still writes an empty line.
void TRPRenderStream::WriteLine(const QString& text) { WriteText(text + QStringLiteral("\r\n")); }

void TRPRenderStream::WriteLineFmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const QString text = QString::vasprintf(format, args);
  va_end(args);
  WriteLine(text);
}

void TRPRenderStream::ReleaseStreams() {
  // The output and active pointers let go of the owned file before it is freed.
  if (FOwnedStream && FOutputStream == FOwnedStream.get()) SetOutputStream(nullptr);
  FOwnedStream.reset();
  // Also detaches a stream set by the caller, without freeing it.
  SetOutputStream(nullptr);
  ReleaseInternalStream();
}

void TRPRenderStream::InitFileStream(const QString& fileName) {
  auto file = std::make_unique<ReplacingFile>();
  if (FileStatus status = file->Open(fileName, ReportDataFile()); !status)
    throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, status.Reason));
  // Replaces and frees an earlier owned file; the next line then points the output at the new one.
  // A failed Open has thrown before this, leaving the earlier output in place.
  FOwnedStream = std::move(file);
  SetOutputStream(FOwnedStream.get());
}

// The file stays owned and remains the output stream after the commit, until ReleaseStreams or
// another InitFileStream.
FileStatus TRPRenderStream::CommitFileStream() {
  if (!FOwnedStream) return {};
  return FOwnedStream->Commit();
}

} // namespace qx
