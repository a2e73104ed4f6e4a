/*
 * Converts last year's client files to this year's format in three stages. Ok opens the prior
 * folder, lists its clients and copies the user's old settings; the user then selects files;
 * Transfer runs TransferData on each selected one. For each client, ConvertClient writes a new
 * company and employee pair into a private work folder, and the pair replaces this year's files
 * only if at least one employee was kept. The department and position lists are gathered during
 * that conversion and saved last. Errors travel as exceptions up to TransferData, which reports
 * them and lets the next client go on.
 */
#include "setup/PayTransfer.h"

#include "common/TabListBox.h"
#include "common/ToolBox.h"
#include "core/MsgWin.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayPriorYearRecords.h"
#include "core/PayRecords.h"
#include "platform/sys/Exception.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/ReplacingFile.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Registry.h"
#include "platform/sys/Win1252.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/StdCtrls.h"
#include "core/FormLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <tuple>
#include <unistd.h>

namespace qx {
namespace {

// The panel in the constructor is sized for these eight lines at 16 pixels each, 8 * 16 + 12 = 140
// high. A ninth line would need a taller panel and everything below it moved down.
const char* const InfoLines[] = {
    "This utility will transfer your 2020 data files to the new 2021 version format. In",
    "the  field   below,   enter  the  complete  path  to  your  2020  data files  (if it is",
    "different from the default  path), click Ok, select the files to be transferred and",
    "then click Transfer to begin the transfer process.",
    "Important Information",
    "For  best  results  and  greater  accuracy  of  the transferred data,  initiate the ",
    "Transfer process after the final payroll for  the  year  2020  has  been  posted.",
    "NOTE: Your 2020 data files will be unaffected by this process.",
};

const QString OverwriteWarning = TildeToLineBreak(
    "                          WARNING!~~Unchecking this box will cause the transfer process~to overwrite any client "
    "file with the same name as~the file being transferred.~~This may result in LOSS OF DATA, are you sure?");

// BtnOkClick leaves this name out of the list; the comparison is exact, upper and lower case
// included.
const QString ExcludedClient = QStringLiteral("KEM Payroll.C20");
const QString PriorClientMask = QStringLiteral("*.C20");

// Turns a file's error state into an exception, so that the handlers around the conversion can
// report the system's reason.
[[noreturn]] void Fail(const QFileDevice& file) { throw EInOutError(file.errorString()); }

// A short write counts as a failure too. Writes are buffered, so a full disk may show only when
// the buffer is flushed, which is why ConvertClient flushes and checks both files at the end.
void WriteRecord(QFileDevice& file, const void* record, qint64 size) {
  if (file.write(static_cast<const char*>(record), size) != size) Fail(file);
}

// Returns exactly size bytes or throws, so a partial record never reaches the conversion. A device
// error is told apart from a file that simply ends early, because the latter leaves no error text
// to show.
QByteArray ReadRecord(QFileDevice& file, qint64 size) {
  const QByteArray bytes = file.read(size);
  if (bytes.size() != size) {
    if (file.error() != QFileDevice::NoError) Fail(file);
    throw EInOutError(QFileInfo(file.fileName()).fileName() + " is shorter than one record");
  }
  return bytes;
}

// One text a line, Windows-1252, CR LF: the client's history lists, which take the
// permissions of its employee file when they are new.
void SaveLines(const QString& fileName, const QStringList& lines, const QString& employeeFile) {
  QByteArray bytes;
  for (const QString& line : lines) bytes += ToWin1252(line) + "\r\n";
  if (const FileStatus status = ReplaceFileWith(fileName, bytes, employeeFile); !status)
    throw EInOutError(status.Reason);
}

// The comparison is case-sensitive, so "Office" and "OFFICE" are both kept. Each call scans the
// whole list.
void AddOnce(QStringList& list, const QString& text) {
  if (!list.contains(text)) list.append(text);
}

// Case is ignored for the order, so texts that differ only in case end up next to each other, in
// no fixed order between themselves.
void SortTexts(QStringList& list) {
  std::sort(list.begin(), list.end(),
            [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
}

// The system's reason ends with a full stop here; one that has its own (a sentence that
// names the way out) gets no second.
void ShowTransferError(const QString& name, const QString& reason) {
  ShowAppMessage(TildeToLineBreak("The following error occured during the transfer of file~") + name +
                     TildeToLineBreak(":~") + reason +
                     (reason.endsWith('.') ? "" : "."),
                 AppTitle, MB_ICONSTOP);
}

// A value of last year's settings, or the default when it is missing or not a number.
int IntegerOr(const TRegistry& reg, const QString& name, int fallback) {
  try {
    return reg.ValueExists(name) ? reg.ReadInteger(name) : fallback;
  } catch (const std::exception&) {
    return fallback;
  }
}

} // namespace

TFrmTransfer::TFrmTransfer(TComponent* owner) : TForm(owner) {
  SetName("FrmTransfer");
  SetCaption("Quillex 2021 Transfer Utility");
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  HelpContext = 39;

  constexpr int margin = 8, width = 500;
  auto* info = new TPanel(this);
  info->SetParent(this);
  info->SetBounds(margin, margin, width, 8 * 16 + 12);
  info->SetColor(QColor(255, 255, 255));
  for (int i = 0; i < int(std::size(InfoLines)); ++i) AddLabel(this, info, InfoLines[i], {8, 6 + i * 16});
  int top = margin + 8 * 16 + 20;
  Path = new TEdit(this);
  Path->SetName("Path");
  Path->SetParent(this);
  Path->SetBounds(margin, top, width - 200, 21);
  BtnBrowse = AddButton(this, this, "BtnBrowse", "&Browse", {width - 190, top - 2});
  BtnOk = AddButton(this, this, "BtnOk", "&Ok", {width - 90, top - 2});
  top += 32;
  FileListBox = new TTabbedListBox(this);
  FileListBox->SetName("FileListBox");
  FileListBox->SetParent(this);
  FileListBox->SetBounds(margin, top, width - 200, 160);
  FileListBox->SetMultiSelect(true);
  FileListBox->SetEnabled(false);
  BtnSelectAll = AddButton(this, this, "BtnSelectAll", "Select &All", {width - 190, top, 182});
  BtnDeselectAll = AddButton(this, this, "BtnDeselectAll", "&Deselect All", {width - 190, top + 32, 182});
  BtnTransfer = AddButton(this, this, "BtnTransfer", "&Transfer", {width - 190, top + 64, 182});
  ChkNoOverwrite = AddCheck(this, this, "ChkNoOverwrite", "Do not overwrite files", {width - 190, top + 100, 182, 20});
  ChkNoOverwrite->SetChecked(true);
  Label3 = AddLabel(this, this, "* = Already transferred", {width - 190, top + 128});
  Label3->SetName("Label3");
  Label3->SetVisible(false);
  // The selection controls stay off until BtnOkClick has accepted a folder and filled the list.
  for (TButton* b : {BtnSelectAll, BtnDeselectAll, BtnTransfer}) b->SetEnabled(false);
  top += 170;
  BtnCancel = AddButton(this, this, "BtnCancel", "&Cancel", {width - 190, top});
  BtnHelp = AddButton(this, this, "BtnHelp", "&Help", {width - 90, top});
  StatusBar = new TStatusBar(this);
  StatusBar->SetName("StatusBar");
  StatusBar->SetParent(this);
  StatusBar->SetAlign(TAlign::alBottom);
  SetClientSize(width + 2 * margin, top + 25 + margin + 22);

  OnShow = [this](TForm*) { FormShow(); };
  OnClose = [this](TForm*, TCloseAction&) { FormClose(); };
  BtnBrowse->OnClick = [this](TComponent*) { BtnBrowseClick(); };
  BtnOk->OnClick = [this](TComponent*) { BtnOkClick(); };
  BtnCancel->OnClick = [this](TComponent*) { BtnCancelClick(); };
  BtnHelp->OnClick = [this](TComponent*) { BtnHelpClick(); };
  BtnSelectAll->OnClick = [this](TComponent*) { BtnSelectAllClick(); };
  BtnDeselectAll->OnClick = [this](TComponent*) { BtnDeselectAllClick(); };
  BtnTransfer->OnClick = [this](TComponent*) { BtnTransferClick(); };
  FileListBox->OnClick = [this](TComponent*) { FileListBoxClick(); };
  ChkNoOverwrite->OnClick = [this](TComponent*) { ChkNoOverwriteClick(); };
}

// PriorSettingsRoot has to be set before Ok is clicked, since TransferRegSettings builds its
// source keys from it. A path stored by an earlier session wins over the default folder.
void TFrmTransfer::FormShow() {
  PriorSettingsRoot = QStringLiteral("Software\\Quillex\\2020\\");
  TRegistry reg;
  if (reg.OpenKey(SettingsRoot + "Transfer", false)) Path->SetText(reg.ReadString("Path"));
  // Last year's program kept its clients in the same place under Documents.
  if (IsBlankText(Path->Text())) Path->SetText(DocumentsFolderPath() + "/Quillex/2020/Data/");
}

// Remembers the path however the form is closed, even if no client was transferred. A blank field
// is not stored, so the path saved earlier survives.
void TFrmTransfer::FormClose() {
  if (IsBlankText(Path->Text())) return;
  TRegistry reg;
  if (reg.OpenKey(SettingsRoot + "Transfer", true)) reg.WriteString("Path", Path->Text());
}

void TFrmTransfer::BtnBrowseClick() {
  QString folder = Path->Text();
  if (PickFolder("Select the location of your 2020 client files", folder)) Path->SetText(folder);
}

// All the checks come before any control is disabled, so after an exception the user can correct
// the path and click Ok again. Once a folder is accepted, the path controls are turned off: the
// list is filled once, and Prior stays on the folder it was filled from.
void TFrmTransfer::BtnOkClick() {
  if (IsBlankText(Path->Text())) throw ETransferException("Path to 2020 data files is missing");
  Path->SetText(AddTrailingPathDelimiter(Path->Text()));
  const QString folder = Path->Text().trimmed();
  // A link of another user's on the way is refused, naming it; a folder that cannot be
  // reached otherwise holds no files to list.
  if (!Prior.Open(folder) && Prior.WayRefused())
    throw ETransferException(Prior.RefusalText(folder, FileNeed::Read, errno));
  if (!Prior.IsOpen() || CountMatchingFiles(PriorFile(PriorClientMask)) == 0)
    throw ETransferException("2020 data files not found in specified location");
  for (TWinControl* c : std::initializer_list<TWinControl*>{Path, BtnBrowse, BtnOk}) c->SetEnabled(false);
  FileListBox->SetEnabled(true);
  FileListBox->SetFocus();
  BtnSelectAll->SetEnabled(true);
  Label3->SetVisible(true);
  // Hidden and system entries are listed as well as ordinary ones; the order is left to the file
  // system.
  const auto filters = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
  for (const QString& name : QDir(PriorFile({})).entryList({PriorClientMask}, filters, QDir::Unsorted)) {
    if (name == ExcludedClient) continue;
    // Only the last suffix is taken off: "North.East.C20" is looked up as "North.East.C21".
    // TransferData derives its target the same way, so the star and the overwrite test agree.
    const bool transferred = FileExists(DataFolder + QFileInfo(name).completeBaseName() + ".C21");
    // The star is only for display, and BtnTransferClick takes it off again before using the name.
    FileListBox->AddItem(transferred ? "*" + name : name);
  }
  // The settings are copied as soon as the folder is accepted, whether or not a client is
  // transferred afterwards.
  TransferRegSettings();
}

void TFrmTransfer::BtnCancelClick() { Close(); }

void TFrmTransfer::BtnHelpClick() { Application->HelpContext(HelpContext); }

// Derives the buttons and the status text from the selection alone, so it can be called at any
// time; SelectAll calls it once after changing all the items. With nothing selected, Transfer is
// off and the text reads " 0 files selected".
void TFrmTransfer::FileListBoxClick() {
  const int selected = FileListBox->SelCount();
  BtnSelectAll->SetEnabled(selected < FileListBox->ItemCount());
  BtnDeselectAll->SetEnabled(selected > 0);
  BtnTransfer->SetEnabled(selected > 0);
  StatusBar->SetSimpleText(selected == 1 ? QStringLiteral(" 1 file selected")
                                         : QString::asprintf(" %d files selected", selected));
}

// Only unchecking asks. No is the default button, and every answer but Yes checks the box again;
// if that runs this handler once more, the first line ends it.
void TFrmTransfer::ChkNoOverwriteClick() {
  if (ChkNoOverwrite->Checked()) return;
  if (ShowAppMessage(OverwriteWarning, AppTitle, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
    ChkNoOverwrite->SetChecked(true);
}

void TFrmTransfer::SelectAll(bool selected) {
  for (int i = 0; i < FileListBox->ItemCount(); ++i) FileListBox->SetSelected(i, selected);
  FileListBoxClick();
}

void TFrmTransfer::BtnSelectAllClick() { SelectAll(true); }
void TFrmTransfer::BtnDeselectAllClick() { SelectAll(false); }

// Runs once per opening of the form: the selection controls are disabled here and not enabled
// again, and Cancel comes back as Exit. The clients are handled one after another in list order.
void TFrmTransfer::BtnTransferClick() {
  for (TControl* c : std::initializer_list<TControl*>{BtnCancel, FileListBox, ChkNoOverwrite, Label3, BtnSelectAll,
                                                      BtnDeselectAll, BtnTransfer})
    c->SetEnabled(false);
  ShowWaitMessage(AppTitle, "Transferring files... please wait");
  Screen.SetCursor(TCursor::crHourGlass);
  // Closes the wait message and restores the cursor on every way out, an exception included.
  const auto done = qScopeGuard([] {
    CloseWaitMessage();
    Screen.SetCursor(TCursor::crDefault);
  });
  BlockFor(500);
  TransferredCount = 0;
  for (int i = 0; i < FileListBox->ItemCount(); ++i) {
    if (!FileListBox->Selected(i)) continue;
    QString name = FileListBox->Item(i);
    if (name.startsWith(u'*')) name.remove(0, 1);
    TransferData(name);
  }
  BlockFor(500);
  // Added to the selection text, as in " 3 files selected - 2 files transferred". The numbers
  // differ when a client was skipped, had no employee to keep or failed before its files were
  // replaced.
  StatusBar->SetSimpleText(StatusBar->SimpleText() + (TransferredCount == 1
                                                          ? QString::asprintf(" - %d file transferred", TransferredCount)
                                                          : QString::asprintf(" - %d files transferred", TransferredCount)));
  BtnCancel->SetEnabled(true);
  BtnCancel->SetCaption("E&xit");
  BtnCancel->SetDefault(true);
}

// Company first, then employees. A failure to open a file or to read or write the company record
// goes up to TransferData and ends this client; a failure inside the employee loop is reported
// here, and the employees already written are kept.
int TFrmTransfer::ConvertClient(const QString& name, QFileDevice& companyOut, QFileDevice& employeesOut) {
  const QString priorCompany = PriorFile(name);
  QFile companyIn(priorCompany);
  if (!companyIn.open(QIODevice::ReadOnly)) Fail(companyIn);
  // Only the first record of the company file is read; anything behind it is ignored.
  const CompanyData company =
      PriorCompanyToCurrent(TPriorRecord(ReadRecord(companyIn, PriorCompanyRecSize), PriorCompanyRecSize));
  WriteRecord(companyOut, &company, sizeof company);

  QFile employeesIn(SiblingFileName(priorCompany, ".P20"));
  if (!employeesIn.open(QIODevice::ReadOnly)) Fail(employeesIn);
  // Whole records only: with a record size of 1000, a file of 2500 bytes gives 2 records and the
  // last 500 bytes are not read.
  const qint64 records = employeesIn.size() / PriorEmployeeRecSize;
  int kept = 0;
  try {
    for (qint64 n = 0; n < records; ++n) {
      const TPriorRecord prior(ReadRecord(employeesIn, PriorEmployeeRecSize), PriorEmployeeRecSize);
      if (!IsValidEmployee(prior)) continue;
      // Numbers follow the employees kept, not their old positions: if records 1 and 3 are valid
      // and 2 is not, they become 1 and 2.
      const EmployeeData e = PriorEmployeeToCurrent(prior, kept + 1);
      WriteRecord(employeesOut, &e, sizeof e);
      // Counted only after a successful write, so the result never exceeds what was written. The
      // department and position below therefore come from kept employees only.
      ++kept;
      AddOnce(TransferDepartments, e.Department.Get());
      AddOnce(TransferPositions, e.Position.Get());
    }
  } catch (const std::exception& error) {
    // The employees written so far are kept, as with any client that has employees.
    ShowTransferError(name, QString::fromUtf8(error.what()));
  }
  // Whatever the way out of the loop, every employee counted is in the file before it is copied.
  for (QFileDevice* out : {&employeesOut, &companyOut})
    if (!out->flush()) Fail(*out);
  // Zero tells TransferData to leave this year's files alone.
  return kept;
}

// Handles one client from the overwrite test to the saved lists. Standard exceptions raised in the
// try block are shown and not passed on, so the loop in BtnTransferClick continues.
void TFrmTransfer::TransferData(const QString& name) {
  const QString base = DataFolder + QFileInfo(name).completeBaseName();
  const QString companyFile = base + ".C21", employeeFile = base + ".P21";
  // Skipped without a message and not counted. Only the company file is looked for; an employee
  // file on its own does not stop the transfer.
  if (FileExists(companyFile) && ChkNoOverwrite->Checked()) return;
  // The lists are shared members, and an earlier client's texts must not get into this one's.
  TransferDepartments.clear();
  TransferPositions.clear();
  // The new pair is written in a folder beside the targets that only this user may enter
  // (made new, with a name of its own), and goes away with it whatever happens: the copies
  // that replace this year's files read back what was written there, which nobody else can
  // have replaced or put a link in place of.
  QTemporaryDir work(DataFolder + "transfer-XXXXXX");
  // Named here: a file opened on a descriptor forgets its name.
  const QString companyTempName = work.filePath(QFileInfo(companyFile).fileName());
  const QString employeeTempName = work.filePath(QFileInfo(employeeFile).fileName());
  // Declared after the work folder so that they are destroyed, and thus closed, before the folder
  // is removed.
  QFile companyTemp, employeeTemp;
  const QString priorCompany = PriorFile(name);
  try {
    if (!work.isValid()) throw EInOutError(work.errorString());
    // Each takes the access of last year's file it comes from, as a copy of it would,
    // before its first byte.
    for (const auto& [temp, path, prior] :
         {std::tuple{&companyTemp, companyTempName, priorCompany},
          std::tuple{&employeeTemp, employeeTempName, SiblingFileName(priorCompany, ".P20")}}) {
      WrittenAccess access;
      // If last year's access can't be read, access keeps its default and the file is still made.
      if (ClientAccess from; ReadClientAccess(prior, true, from)) access.Client = from;
      const int fd = MakeFileWithAccess(path, access);
      if (fd < 0) throw EInOutError(FileRefusalText(path, FileNeed::Make, errno));
      // On success the QFile owns the descriptor and closes it. If the open fails, ownership has
      // not passed, so the descriptor is closed by hand.
      if (!temp->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        Fail(*temp);
      }
    }
    // With no employee kept, the client ends here without a message; the work folder goes away and
    // this year's files stay as they were.
    if (ConvertClient(name, companyTemp, employeeTemp) == 0) return;
    // This year's client is held while it is replaced, as every copy onto a client is.
    CopyFilesOrRaise({{companyTempName, companyFile}, {employeeTempName, employeeFile}});
    // Counted as soon as the pair is in place: a failure to save the lists below is reported but
    // does not take the count back.
    ++TransferredCount;
    SortTexts(TransferDepartments);
    SortTexts(TransferPositions);
    // The lists follow the copy because they take their permissions from this year's employee
    // file, which may not exist before it.
    SaveLines(base + ".Dep", TransferDepartments, employeeFile);
    SaveLines(base + ".Pos", TransferPositions, employeeFile);
  } catch (const std::exception& error) {
    ShowTransferError(name, QString::fromUtf8(error.what()));
  }
  TransferDepartments.clear();
  TransferPositions.clear();
}

// Copies each group only if its old key exists and its main value (path, preparer name or printer
// name) is not blank, so empty old settings don't replace newer ones. The Transferred flag is set
// last: if an exception ends the copy early, it is tried again next time.
void TFrmTransfer::TransferRegSettings() {
  TRegistry reg, prior;
  const QString transferKey = SettingsRoot + "Transfer";
  if (!reg.KeyExists(transferKey) && reg.OpenKey(transferKey, true)) reg.WriteBool("Transferred", false);
  // A key without the value counts as not yet transferred.
  if (reg.OpenKey(transferKey, false) && IntegerOr(reg, "Transferred", 0) != 0) return;

  if (prior.OpenKey(PriorSettingsRoot + "Backup", false)) {
    const QString path = prior.ReadString("Path");
    if (!IsBlankText(path) && reg.OpenKey(SettingsRoot + "Backup", true)) reg.WriteString("Path", path);
  }

  if (prior.OpenKey(PriorSettingsRoot + "Preparer", false)) {
    const char* const texts[] = {"PrepName", "FirmName", "Address", "City", "State", "ZipCode", "Phone", "EIN"};
    const char* const flags[] = {"SelfEmployed", "PrintDate", "SignForm"};
    QString ptin = prior.ReadString("PTIN");
    // An invalid number is written as blank, while the rest of the preparer's details are still
    // copied.
    if (!IsValidPTIN(ptin)) ptin.clear();
    if (!IsBlankText(prior.ReadString("PrepName")) && reg.OpenKey(SettingsRoot + "Preparer", true)) {
      for (const char* name : texts) reg.WriteString(name, prior.ReadString(name));
      reg.WriteString("PTIN", ptin);
      // Normalised to 0 or 1: a stored 5 becomes 1, and a missing or unreadable value becomes 0.
      for (const char* name : flags) reg.WriteInteger(name, IntegerOr(prior, name, 0) != 0 ? 1 : 0);
    }
  }

  if (prior.OpenKey(PriorSettingsRoot + "Printer", false) && !IsBlankText(prior.ReadString("Name")) &&
      reg.OpenKey(SettingsRoot + "Printer", true)) {
    for (const char* name : {"Name", "Paper", "Bin"}) reg.WriteString(name, prior.ReadString(name));
    reg.WriteInteger("Orientation", IntegerOr(prior, "Orientation", 0));
    reg.WriteBool("Collate", IntegerOr(prior, "Collate", 0) != 0);
    reg.WriteInteger("Duplex", IntegerOr(prior, "Duplex", 0));
    reg.WriteInteger("Copies", IntegerOr(prior, "Copies", 0));
  }

  // The key is opened again because reg may have moved to another group's key. The flag is set
  // even when nothing was found to copy, so the old settings are not searched again.
  if (reg.OpenKey(transferKey, true)) reg.WriteBool("Transferred", true);
}

} // namespace qx
