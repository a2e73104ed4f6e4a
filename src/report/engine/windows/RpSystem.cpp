/*
 * Runs a report from the setup window to the finished output. Execute shows the setup, generates a
 * snapshot through a TRvNDRWriter, sends it to the printer, the preview, a renderer or a file, and
 * removes temporary storage at the end. The snapshot lives in the storage SystemFiler describes,
 * except when the snapshot file is itself the output. Each window is driven by an override handler
 * called with a mode for each stage of its life; a default handler is installed where none is set.
 * FAborted links the steps: once it is set, Execute does not go on to the next one.
 */
#include "report/engine/windows/RpSystem.h"

#include "report/engine/composer/RpPrinterDevice.h"
#include "report/engine/renderers/ReportDataFile.h"
#include "report/engine/renderers/RpRender.h"
#include "report/engine/renderers/RpRenderPreview.h"
#include "report/engine/renderers/RpRenderPrinter.h"
#include "report/engine/snapshot/RpFiler.h"
#include "report/engine/windows/RpFormPreview.h"
#include "report/engine/windows/RpFormSetup.h"
#include "report/engine/windows/RpFormStatus.h"

#include "platform/sys/FileOps.h"
#include "platform/sys/Folders.h"
#include "platform/sys/ReplacingFile.h"
#include "platform/sys/SharedFileDevice.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QBuffer>

#include <algorithm>

namespace qx {

namespace {

// The modeless preview is waited for in steps of this length, the status window's Ok in
// shorter ones.
constexpr int WaitStepMs = 250;
constexpr int StatusWaitStepMs = 25;

} // namespace

// ---- TSystemPrinter ----

void TSystemPrinter::SetTabShade(int value) { FTabShade = std::clamp(value, 0, 100); }

void TSystemPrinter::SetUnits(TPrintUnits value) {
  FUnits = value;
  // User units keep the factor already set; other units bring their own.
  if (value != unUser) FUnitsFactor = FactorOfUnits(value);
}

void TSystemPrinter::SetUnitsFactor(double value) {
  // Written as a negation so that NaN is refused along with zero and negative factors.
  if (!(value > 0)) return;
  FUnitsFactor = value;
  FUnits = UnitsOfFactor(value);
}

void TSystemPrinter::InitPrinter(TBaseReport& report) const {
  report.SetCopies(Copies);
  report.SetFirstPage(FirstPage);
  report.SetLastPage(LastPage);
  report.SetLineHeightMethod(LineHeightMethod);
  report.SetLinesPerInch(LinesPerInch);
  report.SetMarginBottom(MarginBottom);
  report.SetMarginLeft(MarginLeft);
  report.SetMarginRight(MarginRight);
  report.SetMarginTop(MarginTop);
  report.SetOrientation(Orientation);
  report.SetScaleX(ScaleX);
  report.SetScaleY(ScaleY);
  report.SetStatusFormat(StatusFormat);
  report.SetStatusText(StatusText);
  report.SetTabShade(FTabShade);
  report.SetTextBKMode(TextBKMode);
  report.Title = Title;
  report.SetUnits(FUnits);
  if (FUnits == unUser) report.SetUnitsFactor(FUnitsFactor);
  TRpPrinterDevice* printer = PrinterDeviceOrNil();
  // Collation and duplex are held back just when a printer device exists and is invalid; with no
  // device at all they are still passed on.
  if (!printer || !printer->InvalidPrinter()) {
    report.SetCollate(Collate);
    report.SetDuplex(Duplex);
  }
}

// ---- TSystemPreview ----

TSystemPreview::TSystemPreview() = default;

// Shadows and monochrome exclude each other. Whichever is asked for second is refused with a
// message and keeps its old value, so the first must be switched off before.
void TSystemPreview::SetMonochrome(bool value) {
  if (value && FShadowDepth > 0) {
    ShowMessage(Trans(QStringLiteral("Monochrome not allowed while shadows are in effect.\rChange ShadowDepth to 0 first")));
    return;
  }
  FMonochrome = value;
}

void TSystemPreview::SetShadowDepth(int value) {
  if (value > 0 && FMonochrome) {
    ShowMessage(Trans(QStringLiteral("Shadows not allowed while monochrome in effect.\rChange Monochrome to false first")));
    return;
  }
  FShadowDepth = value;
}

void TSystemPreview::SetZoomFactor(double value) { FZoomFactor = std::clamp(value, 10.0, 200.0); }

void TSystemPreview::InitPreview(TRvRenderPreview& preview) const {
  preview.GridHoriz = GridHoriz;
  preview.SetGridPen(GridPen);
  preview.GridVert = GridVert;
  preview.MarginMethod = MarginMethod;
  preview.MarginPercent = MarginPercent;
  preview.SetShadowDepth(FShadowDepth);
  preview.SetMonochrome(FMonochrome);
  preview.PageInc = PageInc;
  preview.RulerType = RulerType;
  preview.SetZoomFactor(FZoomFactor);
  preview.ZoomInc = ZoomInc;
}

// ---- TSystemFiler ----

TSystemFiler::TSystemFiler() = default;
TSystemFiler::~TSystemFiler() = default;

// A different stream replaces and frees the filer's own buffer; passing that same buffer back
// keeps it, since freeing it would leave FStream dangling.
void TSystemFiler::SetStream(QIODevice* stream) {
  if (stream != FMemoryStream.get()) FMemoryStream.reset();
  FStream = stream;
}

void TSystemFiler::ReleaseMemoryStream() {
  FMemoryStream.reset();
  FStream = nullptr;
}

void TSystemFiler::InitFiler(TBaseReport& report) {
  report.IgnoreRPTF = IgnoreRPTF;
  auto* writer = dynamic_cast<TRvNDRWriter*>(&report);
  if (!writer) return;
  writer->AccuracyMethod = AccuracyMethod;
  writer->FileName = FileName;
  writer->SetStatusFormat(StatusFormat);
  writer->SetStatusText(StatusText);
  if (StreamMode == smMemory) {
    // The writer fills the filer's own memory stream as if it were a caller's.
    auto buffer = std::make_unique<QBuffer>();
    buffer->open(QIODevice::ReadWrite);
    FMemoryStream = std::move(buffer);
    FStream = FMemoryStream.get();
    writer->StreamMode = smUser;
  } else {
    writer->StreamMode = StreamMode;
  }
  // Assigned after the branch, because the memory mode has just replaced FStream.
  writer->Stream = FStream;
}

// ---- TRvSystem ----

TRvSystem::TRvSystem(TComponent* owner) : TRPBaseComponent(owner) {}

TRvSystem::~TRvSystem() = default;

void TRvSystem::PreviewShowEvent(TComponent* sender) {
  if (OnPreviewShow) OnPreviewShow(sender);
}

// The form is a reference to the run's own field, so a handler can store its window there and find
// it again in the next mode. omFree follows also when showing or waiting throws; a failing
// omCreate gets no omFree.
void TRvSystem::RunWindowStep(const TRvSystemEvent& handler, TForm*& form) {
  handler(*this, omCreate, form);
  try {
    handler(*this, omShow, form);
    handler(*this, omWait, form);
  } catch (...) {
    handler(*this, omFree, form);
    throw;
  }
  handler(*this, omFree, form);
}

// Each run starts from the default destination and with the abort flag cleared, whatever the last
// run left. When the setup window is not allowed, the run goes on with those values.
void TRvSystem::ShowSetup() {
  ReportDest = DefaultDest;
  FAborted = false;
  if (!SystemSetups.Has(ssAllowSetup)) return;
  if (!OverrideSetup)
    OverrideSetup = [this](TRvSystem& run, TOverrideMode mode, TForm*& form) { DefaultOverrideSetup(run, mode, form); };
  RunWindowStep(OverrideSetup, FSetupForm);
}

void TRvSystem::CallStatus(TOverrideMode mode) {
  if (OverrideStatus) OverrideStatus(*this, mode, FStatusForm);
}

void TRvSystem::AssignReportEvents(TRvNDRWriter& writer) {
  writer.OnPrint = OnPrint;
  writer.OnPrintPage = OnPrintPage;
  writer.OnBeforePrint = OnBeforePrint;
  writer.OnAfterPrint = OnAfterPrint;
  writer.OnNewPage = OnNewPage;
  writer.OnNewColumn = OnNewColumn;
  writer.OnPrintHeader = OnPrintHeader;
  writer.OnPrintFooter = OnPrintFooter;
  writer.OnEndOfSection = OnEndOfSection;
  writer.OnDecodeImage = OnDecodeImage;
  writer.OnRenderPage = OnRenderPage;
  writer.OnRenderData = OnRenderData;
}

void TRvSystem::GenerateWithStatus(bool withStatus) {
  // Leaving before the flag is set keeps FAborted as ShowSetup cleared it, so Execute goes
  // straight to the output of an existing snapshot.
  if (SystemOptions.Has(soNoGenerate)) return;
  // Counts as aborted until the writer says otherwise, so a run that throws halfway stays marked.
  FAborted = true;
  if (withStatus) {
    if (!OverrideStatus)
      OverrideStatus = [this](TRvSystem& run, TOverrideMode mode, TForm*& form) { DefaultOverrideStatus(run, mode, form); };
    CallStatus(omCreate);
  }
  // With rdFile in the snapshot format the writer's file is the output itself, not the
  // filer's storage: the filer keeps its own name, so that its clean-up never deletes the
  // output (a temporary filer would otherwise delete the file just written).
  const bool snapshotIsOutput = ReportDest == rdFile && !FRenderObject && !DoNativeOutput;
  // That output holds the report's data: it is written beside its target with the access of
  // every file written from the report's client, and put in place once whole.
  ReplacingFile output;
  // Declared after the output file so that it is destroyed first, since it may hold a pointer to
  // that file.
  std::unique_ptr<TRvNDRWriter> writer;
  try {
    writer = std::make_unique<TRvNDRWriter>(Owner());
    // Set before the status window is shown, which attaches its label to this report; the Cancel
    // button also reaches the report through it.
    FBaseReport = writer.get();
    SystemPrinter.InitPrinter(*writer);
    SystemFiler.InitFiler(*writer);
    // These settings must follow InitFiler, which fills the same fields for the filer's storage.
    // Native output gets just its name here. With a renderer chosen nothing changes, and the
    // snapshot goes to the filer's storage for RenderToObject to convert.
    if (ReportDest == rdFile && !FRenderObject) {
      if (DoNativeOutput) {
        writer->SetOutputName(OutputFileName);
      } else {
        if (const FileStatus status = output.Open(OutputFileName, ReportDataFile()); !status)
          throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(OutputFileName, status.Reason));
        writer->StreamMode = smUser;
        writer->Stream = &output;
        writer->FileName = OutputFileName;
      }
    }
    AssignReportEvents(*writer);
    if (withStatus) CallStatus(omShow);
    writer->Execute();
    if (snapshotIsOutput)
      if (const FileStatus status = output.Commit(); !status)
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(OutputFileName, status.Reason));
    FStorageMacroData = writer->MacroData();
    FAborted = writer->Aborted();
  } catch (...) {
    // The writer may have named the file itself, since Execute clears the name for every mode but
    // smFile. Handing it back also after a failure lets CleanUp find a temporary file.
    if (writer && !snapshotIsOutput) SystemFiler.FileName = writer->FileName;
    writer.reset();
    FBaseReport = nullptr;
    if (withStatus) CallStatus(omFree);
    throw;
  }
  if (!snapshotIsOutput) SystemFiler.FileName = writer->FileName;
  writer.reset();
  FBaseReport = nullptr;
  if (withStatus) CallStatus(omFree);
}

// The caller must keep owned alive as long as the stream is used: it holds the memory copy or the
// opened file. For smUser it stays empty and the filer's stream itself is returned, rewound to its
// start.
QIODevice& TRvSystem::OpenSnapshotStream(std::unique_ptr<QIODevice>& owned) {
  switch (SystemFiler.StreamMode) {
  case smMemory: {
    auto copy = std::make_unique<QBuffer>();
    if (QIODevice* source = SystemFiler.Stream(); source && source->seek(0)) copy->setData(source->readAll());
    copy->open(QIODevice::ReadOnly);
    owned = std::move(copy);
    return *owned;
  }
  case smFile:
  case smTempFile: {
    auto file = std::make_unique<SharedFileDevice>();
    const FileStatus status = file->OpenForReading(SystemFiler.FileName);
    if (status.Result == FileResult::InUse)
      throw EInOutError(QStringLiteral("Cannot open file \"%1\". It is being written.").arg(SystemFiler.FileName));
    if (!status) throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(SystemFiler.FileName, status.Reason));
    owned = std::move(file);
    return *owned;
  }
  case smUser: break;
  }
  QIODevice* stream = SystemFiler.Stream();
  if (!stream) RaiseReportError(Trans(QStringLiteral("StreamMode is smUser but Stream is nil")));
  stream->seek(0);
  return *stream;
}

void TRvSystem::RenderToPrinter() {
  auto printer = std::make_unique<TRvRenderPrinter>(this);
  printer->OnDecodeImage = OnDecodeImage;
  printer->MacroData = FStorageMacroData;
  printer->OutputFileName = OutputFileName;
  // The file name takes precedence, so a stale name would hide the stream; Execute clears it for
  // every mode but smFile.
  if (!SystemFiler.FileName.isEmpty()) printer->Render(SystemFiler.FileName);
  else printer->Render(SystemFiler.Stream());
}

void TRvSystem::RenderToObject() {
  if (OverrideStatus && FStatusForm) CallStatus(omFree);
  // Declared before the release struct, so the renderer lets go of the stream before an owned one
  // is closed.
  std::unique_ptr<QIODevice> owned;
  QIODevice& stream = OpenSnapshotStream(owned);
  TRPRender& render = *FRenderObject;
  struct Release {
    TRPRender& Render;
    ~Release() { Render.SetNDRStream(nullptr); }
  } release{render};
  render.OutputFileName = OutputFileName;
  render.Render(&stream);
}

void TRvSystem::ShowPreview() {
  if (!OverridePreview)
    OverridePreview = [this](TRvSystem& run, TOverrideMode mode, TForm*& form) { DefaultOverridePreview(run, mode, form); };
  RunWindowStep(OverridePreview, FPreviewForm);
}

void TRvSystem::ShowOutput() {
  switch (ReportDest) {
  case rdPrinter: RenderToPrinter(); return;
  case rdPreview: ShowPreview(); return;
  // For the snapshot format nothing is left to write, since GenerateWithStatus already put that
  // file in place. Native output goes through the printer renderer.
  case rdFile:
    if (DoNativeOutput) RenderToPrinter();
    else if (FRenderObject) RenderToObject();
    else CallStatus(omFree);
    return;
  }
}

// Removes just what the run made for itself: its memory buffer or its temporary file. A named file
// and a user's stream stay.
void TRvSystem::CleanUp() {
  switch (SystemFiler.StreamMode) {
  case smMemory: SystemFiler.ReleaseMemoryStream(); break;
  case smTempFile:
    if (!SystemFiler.FileName.isEmpty()) DeleteFileIfExists(SystemFiler.FileName);
    break;
  case smFile:
  case smUser: break;
  }
}

// A cancelled setup returns before anything needs cleaning up. After that CleanUp runs on success
// and on failure alike, and it comes after ShowOutput because printing, previewing and rendering
// still read the snapshot.
void TRvSystem::Execute() {
  ShowSetup();
  if (FAborted) return;
  try {
    if (SystemFiler.StreamMode != smFile) SystemFiler.FileName.clear();
    else if (!SystemFiler.FileName.isEmpty()) SystemFiler.FileName = RunFilePath(SystemFiler.FileName);
    GenerateWithStatus(true);
    if (!FAborted) ShowOutput();
  } catch (...) {
    CleanUp();
    throw;
  }
  CleanUp();
}

// Generates without setup window, status window, output step or clean-up, so the snapshot stays in
// the filer's storage for the caller.
void TRvSystem::Generate() {
  if (SystemFiler.StreamMode == smFile && !SystemFiler.FileName.isEmpty())
    SystemFiler.FileName = RunFilePath(SystemFiler.FileName);
  GenerateWithStatus(false);
}

// ---- The default windows ----

void TRvSystem::DefaultOverrideSetup(TRvSystem& run, TOverrideMode mode, TForm*& form) {
  switch (mode) {
  case omCreate: {
    auto* setup = new TRPSetupForm(this);
    setup->SetCaption(run.TitleSetup);
    setup->ReportSystem = &run;
    form = setup;
    return;
  }
  case omShow: {
    auto* setup = dynamic_cast<TRPSetupForm*>(form);
    if (!setup) return;
    setup->PreviewSetup = false;
    if (setup->ShowModal() == mrCancel) run.SetAborted(true);
    return;
  }
  case omWait: return;
  case omFree:
    delete form;
    form = nullptr;
    return;
  }
}

void TRvSystem::DefaultOverrideStatus(TRvSystem& run, TOverrideMode mode, TForm*& form) {
  // Without soShowStatus no window is made, and the other modes have nothing to act on.
  if (!run.SystemOptions.Has(soShowStatus)) return;
  auto* status = dynamic_cast<TRpStatusForm*>(form);
  switch (mode) {
  case omCreate:
    status = new TRpStatusForm(this);
    status->SetCaption(run.TitleStatus);
    status->ReportSystem = &run;
    form = status;
    return;
  case omShow:
    if (!status) return;
    if (run.BaseReport()) run.BaseReport()->SetStatusLabel(status->StatusLabel);
    status->CancelButton->SetCaption(Trans(QStringLiteral("Cancel")));
    // Only this window takes input while the pages are generated: a report started from
    // another window now would write into the same snapshot.
    status->ShowBlockingOthers();
    return;
  case omWait:
    if (!status || !run.SystemOptions.Has(soWaitForOK)) return;
    status->CancelButton->SetCaption(Trans(QStringLiteral("Ok")));
    // From here the button ends the wait instead of aborting: CancelButtonClick sees mrOk and sets
    // FormClosed. Messages are processed in the loop so that the click can arrive, and BlockFor
    // keeps it from spinning.
    status->CancelButton->ModalResult = mrOk;
    status->FormClosed = false;
    while (!status->FormClosed) {
      if (Application) Application->ProcessMessages();
      BlockFor(StatusWaitStepMs);
    }
    return;
  case omFree:
    delete form;
    // ShowOutput may ask for omFree again after GenerateWithStatus did; with the field cleared the
    // second delete acts on null.
    form = nullptr;
    return;
  }
}

void TRvSystem::DefaultOverridePreview(TRvSystem& run, TOverrideMode mode, TForm*& form) {
  auto* preview = dynamic_cast<TDuzoPreviewForm*>(form);
  const bool modal = run.SystemOptions.Has(soPreviewModal);
  switch (mode) {
  case omCreate:
    preview = new TDuzoPreviewForm(this);
    preview->SetCaption(run.TitlePreview);
    preview->SetWidth(run.SystemPreview.FormWidth);
    preview->SetHeight(run.SystemPreview.FormHeight);
    preview->WindowState = run.SystemPreview.FormState;
    preview->ReportSystem = &run;
    preview->OnAfterPreviewPrint = OnAfterPreviewPrint;
    form = preview;
    return;
  case omShow:
    if (!preview) return;
    preview->RvRenderPrinter->MacroData = run.StorageMacroData();
    preview->RvRenderPreview->MacroData = run.StorageMacroData();
    preview->RvRenderPrinter->OnDecodeImage = OnDecodeImage;
    preview->RvRenderPreview->OnDecodeImage = OnDecodeImage;
    run.SystemPreview.InitPreview(*preview->RvRenderPreview);
    // The event comes after InitPreview so that its handler can override the system's preview
    // settings.
    if (run.OnPreviewSetup) run.OnPreviewSetup(preview->RvRenderPreview);
    preview->InputFileName = run.SystemFiler.FileName;
    preview->InputStream = run.SystemFiler.Stream();
    preview->InitFromRPSystem();
    if (modal) preview->ShowModal();
    else preview->Show();
    return;
  case omWait:
    // ShowModal has already waited. A modeless window must be waited for here, because Execute
    // cleans up the snapshot as soon as ShowPreview returns.
    if (!preview || modal) return;
    while (preview->Showing()) {
      BlockFor(WaitStepMs);
      if (Application) Application->ProcessMessages();
    }
    return;
  case omFree:
    // The file the window opened on the snapshot is closed before the run's clean-up may
    // delete the file.
    if (preview && (run.SystemFiler.StreamMode == smFile || run.SystemFiler.StreamMode == smTempFile))
      preview->RvRenderPreview->SetNDRStream(nullptr);
    delete form;
    form = nullptr;
    return;
  }
}

} // namespace qx
