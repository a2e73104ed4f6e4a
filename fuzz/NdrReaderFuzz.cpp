// Fuzz target: any bytes handed to the snapshot reader either play or raise an exception of
// the program's family; nothing crashes, hangs, or reads or allocates without limit.

#include "report/engine/renderers/RpRender.h"
#include "report/engine/renderers/RpRenderCanvas.h"

#include "platform/gfx/Graphic.h"

#include <QBuffer>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// A canvas renderer on a small page image, at a low resolution so that drawing stays quick.
class SmallCanvasRender : public qx::TRvRenderCanvas {
public:
  SmallCanvasRender() : qx::TRvRenderCanvas(nullptr), Page(90, 110) {}
  qx::TCanvas& Canvas() override { return Page.Canvas(); }
  int GetXDPI() const override { return 10; }
  int GetYDPI() const override { return 10; }

private:
  qx::TBitmap Page;
};

class NullRender : public qx::TRPRender {
public:
  NullRender() : qx::TRPRender(nullptr) {}
};

void Play(qx::TRPRender& render, const QByteArray& bytes, int page) {
  QByteArray data = bytes;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  render.SetNDRStream(&buffer);
  try {
    render.RenderPage(page);
  } catch (const qx::Exception&) {
    // A damaged or foreign file is refused; that is the expected outcome.
  }
  render.SetNDRStream(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  NullRender all;
  Play(all, bytes, 0);
  NullRender selection;
  selection.Selection = QStringLiteral("2-3,ODD");
  Play(selection, bytes, 0);
  SmallCanvasRender canvas;
  Play(canvas, bytes, 2);
  return 0;
}
