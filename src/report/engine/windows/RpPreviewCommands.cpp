/*
 * Carries out what the user asks for in a preview: scrolling across page ends, printing again and
 * saving. Printing and rendering to a file lend the snapshot stream to a renderer for one call,
 * and a small local struct takes it back in its destructor, so a cancelled window or an exception
 * cannot leave the renderer holding it. The streams are borrowed and are not closed here.
 */
#include "report/engine/windows/RpPreviewCommands.h"

#include "report/engine/renderers/ReportDataFile.h"
#include "report/engine/renderers/RpRender.h"
#include "report/engine/renderers/RpRenderPreview.h"
#include "report/engine/renderers/RpRenderPrinter.h"
#include "report/engine/windows/RpFormSetup.h"

#include "platform/sys/SharedFileDevice.h"

#include "platform/ui/Keys.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>

namespace qx {

namespace {

// Runs a step with the hourglass shown, putting the cursor back however it ends.
class HourGlass {
public:
  HourGlass() : Saved(Screen.Cursor()) { Screen.SetCursor(TCursor::crHourGlass); }
  ~HourGlass() { Screen.SetCursor(Saved); }
  HourGlass(const HourGlass&) = delete;
  HourGlass& operator=(const HourGlass&) = delete;

private:
  TCursor Saved;
};

void RenderPrinterOnce(TRvRenderPrinter& printer, QIODevice* inputStream) {
  printer.Render(printer.NDRStream() ? printer.NDRStream() : inputStream);
}

} // namespace

bool PreviewScrollKey(TScrollBox& box, TRvRenderPreview& preview, int key, TShiftState shift) {
  TControlScrollBar vert(box, TScrollBarKind::sbVertical);
  TControlScrollBar horz(box, TScrollBarKind::sbHorizontal);
  const int page = preview.CurrentPage();
  const bool hasNext = page < preview.Pages();
  const bool plain = shift == 0 || shift == ssCtrl;
  switch (key) {
  case VK_PRIOR:
    if (!plain) return false;
    // Page Up turns back a page only from the very top. At 300 with a box 400 high it first goes
    // to 0, and the next press shows the end of the previous page.
    if (vert.Position() == 0 && page > 1) {
      preview.RenderPage(page - 1);
      vert.SetPosition(vert.Range() - 1);
    } else {
      vert.SetPosition(std::max(0, vert.Position() - box.Height()));
    }
    return true;
  case VK_NEXT: {
    if (!plain) return false;
    const int wanted = vert.Position() + box.Height();
    // At 500 with a box 400 high and a range of 1000 the key asks for position 900; from 600 it
    // would reach 1000, so the next page opens at its top.
    if (wanted >= vert.Range()) {
      if (hasNext) {
        preview.RenderPage(page + 1);
        vert.SetPosition(0);
      } else {
        vert.SetPosition(vert.Range() - 1);
      }
    } else {
      vert.SetPosition(wanted);
    }
    return true;
  }
  case VK_END:
    if (!plain) return false;
    vert.SetPosition(vert.Range() - 1);
    return true;
  case VK_HOME:
    if (!plain) return false;
    vert.SetPosition(0);
    return true;
  case VK_UP: {
    if (!plain) return false;
    const int wanted = vert.Position() - vert.Increment;
    // Up turns as soon as less than one increment is left: at 5 with an increment of 8 the
    // previous page is shown at its end. On page 1 it stops at 0.
    if (wanted >= 0) {
      vert.SetPosition(wanted);
    } else {
      vert.SetPosition(0);
      if (page > 1) {
        preview.RenderPage(page - 1);
        vert.SetPosition(vert.Range());
      }
    }
    return true;
  }
  case VK_DOWN: {
    if (!plain) return false;
    const int wanted = std::min(vert.Position() + vert.Increment, vert.Range() - 1);
    vert.SetPosition(wanted);
    // A position that reads back lower than the one just set means the bar has reached its end,
    // which is the sign to turn the page.
    if (vert.Position() < wanted && hasNext) {
      preview.RenderPage(page + 1);
      vert.SetPosition(0);
    }
    return true;
  }
  case VK_LEFT:
  case VK_RIGHT: {
    if (shift != ssCtrl && shift != (ssCtrl | ssShift)) return false;
    const int step = shift == ssCtrl ? horz.Increment : box.Width();
    const int wanted = horz.Position() + (key == VK_LEFT ? -step : step);
    // The inner maximum keeps the upper bound from being -1 with an empty range, since std::clamp
    // needs its bounds in order.
    horz.SetPosition(std::clamp(wanted, 0, std::max(0, horz.Range() - 1)));
    return true;
  }
  default: return false;
  }
}

bool PrintPreviewedSnapshot(TForm& window, TRvSystem* run, TSystemSetups setups, TRvRenderPrinter& printer,
                            TRvRenderPreview& preview, QIODevice* inputStream) {
  printer.SetNDRStream(preview.NDRStream());
  printer.SetPages(preview.Pages());
  struct Release {
    TRvRenderPrinter& Printer;
    ~Release() { Printer.SetNDRStream(nullptr); }
  } release{printer};
  if (setups.Has(ssAllowPreviewSetup)) {
    TModalResult result = mrNone;
    {
      // The enclosing block destroys the window before any printing starts; its result is carried
      // out of it.
      TRPSetupForm setup(&window);
      setup.PreviewSetup = true;
      setup.ReportSystem = run;
      setup.FilePrinter = &printer;
      result = setup.ShowModal();
    }
    printer.IgnoreFileSettings = true;
    if (result != mrOk) return false;
  }
  if (printer.MaxCopies() <= 1 && printer.Copies >= 2) {
    // The driver makes one copy per job: the job is sent once for each copy asked for.
    const int copies = printer.Copies;
    // Each job must ask for one copy, or a request for 3 would be multiplied again.
    printer.Copies = 1;
    for (int i = 0; i < copies; ++i) RenderPrinterOnce(printer, inputStream);
  } else {
    RenderPrinterOnce(printer, inputStream);
  }
  return true;
}

void SaveSnapshotAs(QIODevice& stream, const QString& fileName, int filterIndex) {
  HourGlass hourGlass;
  struct Restore {
    QIODevice& Stream;
    qint64 Position;
    ~Restore() { Stream.seek(Position); }
  } restore{stream, stream.pos()};
  auto readError = [&stream] {
    return EInOutError(QStringLiteral("The report file cannot be read: %1").arg(stream.errorString()));
  };
  if (!stream.seek(0)) throw readError();
  if (filterIndex <= 1) {
    bool readFailed = false;
    const FileStatus status = WriteStreamToFile(stream, fileName, ReportDataFile(), readFailed);
    // A failure to read the snapshot is reported as such before the status is examined, whose
    // messages speak of the target file.
    if (readFailed) throw readError();
    if (status.Result == FileResult::InUse)
      throw EInOutError(QStringLiteral("Cannot replace file \"%1\". It is open to be read.").arg(fileName));
    if (!status) throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, status.Reason));
    return;
  }
  const std::vector<TRenderEntry> renders = ListActiveRenders();
  // Filter 1 is the snapshot copy, so filter 2 is renders[0]; unlike the setup window's list there
  // is no native format in between. An index past the list saves nothing.
  const int index = filterIndex - 2;
  if (index >= int(renders.size())) return;
  TRPRender& render = *renders[std::size_t(index)].Render;
  struct Release {
    TRPRender& Render;
    ~Release() { Render.SetNDRStream(nullptr); }
  } release{render};
  render.OutputFileName = fileName;
  render.Render(&stream);
}

} // namespace qx
