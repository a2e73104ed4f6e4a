#include "setup/PayFederal.h"

#include "common/DollarEdit.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "platform/sys/Exception.h"
#include "platform/sys/FileOps.h"
#include "platform/sys/FilePermissions.h"
#include "platform/sys/ReplacingFile.h"
#include "platform/sys/SharedFile.h"
#include "platform/ui/StdCtrls.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace qx {
namespace {

[[noreturn]] void RaiseFileError(const QString& action, const QString& path, const FileStatus& status) {
  throw EInOutError("Unable to " + action + " " + path + ": " + status.Reason);
}

// The money edit's digits before and after the point, and "$" before the bracket limits.
struct Display {
  int Dollars;
  int Cents;
  bool Currency;
};
constexpr Display BracketLimit{12, 0, true};
constexpr Display TaxAmount{12, 2, false};
constexpr Display Percent{2, 2, false};
constexpr Display Allowance{6, 0, false};
constexpr Display WageBase{9, 0, false};
constexpr Display WageLimit{12, 0, false};

struct BracketColumn {
  const char* Name;
  FederalRowEdits TFrmFederal::*Edits;
  double (FederalTaxData::*Values)[FederalTableRows];
  Display Shown;
};

// Four columns per filing status: single, married, head of household.
constexpr BracketColumn BracketColumns[] = {
    {"SWagesOver", &TFrmFederal::SWagesOver, &FederalTaxData::SWagesOver, BracketLimit},
    {"SWagesNotOver", &TFrmFederal::SWagesNotOver, &FederalTaxData::SWagesNotOver, BracketLimit},
    {"STaxAmount", &TFrmFederal::STaxAmount, &FederalTaxData::STaxAmount, TaxAmount},
    {"STaxRate", &TFrmFederal::STaxRate, &FederalTaxData::STaxRate, Percent},
    {"MWagesOver", &TFrmFederal::MWagesOver, &FederalTaxData::MWagesOver, BracketLimit},
    {"MWagesNotOver", &TFrmFederal::MWagesNotOver, &FederalTaxData::MWagesNotOver, BracketLimit},
    {"MTaxAmount", &TFrmFederal::MTaxAmount, &FederalTaxData::MTaxAmount, TaxAmount},
    {"MTaxRate", &TFrmFederal::MTaxRate, &FederalTaxData::MTaxRate, Percent},
    {"HOHWagesOver", &TFrmFederal::HOHWagesOver, &FederalTaxData::HOHWagesOver, BracketLimit},
    {"HOHWagesNotOver", &TFrmFederal::HOHWagesNotOver, &FederalTaxData::HOHWagesNotOver, BracketLimit},
    {"HOHTaxAmount", &TFrmFederal::HOHTaxAmount, &FederalTaxData::HOHTaxAmount, TaxAmount},
    {"HOHTaxRate", &TFrmFederal::HOHTaxRate, &FederalTaxData::HOHTaxRate, Percent},
};
constexpr int ColumnsPerStatus = 4;
const char* const ColumnHeadings[ColumnsPerStatus] = {"Wages Over", "But Not Over", "Tax Amount", "Rate %"};

// The payroll tax constants, laid out in rows of a rate column (0) and a wages column (1).
// The two derived maxima have no edit.
struct ConstantField {
  const char* Name;
  TDollarEdit* TFrmFederal::*Edit;
  double FederalTaxData::*Value;
  Display Shown;
  int Row;
  int Column;
};

constexpr ConstantField ConstantFields[] = {
    {"ExemptionVal", &TFrmFederal::ExemptionVal, &FederalTaxData::ExemptionVal, Allowance, 0, 1},
    {"FICARate", &TFrmFederal::FICARate, &FederalTaxData::FICARate, Percent, 1, 0},
    {"MaxFICAWages", &TFrmFederal::MaxFICAWages, &FederalTaxData::MaxFICAWages, WageBase, 1, 1},
    {"MedicareRate", &TFrmFederal::MedicareRate, &FederalTaxData::MedicareRate, Percent, 2, 0},
    {"MaxMedicareWages", &TFrmFederal::MaxMedicareWages, &FederalTaxData::MaxMedicareWages, WageLimit, 2, 1},
    {"FUTARate", &TFrmFederal::FUTARate, &FederalTaxData::FUTARate, Percent, 3, 0},
    {"MaxFUTAWages", &TFrmFederal::MaxFUTAWages, &FederalTaxData::MaxFUTAWages, WageBase, 3, 1},
    {"MedSurcharge", &TFrmFederal::MedSurcharge, &FederalTaxData::MedSurcharge, Percent, 4, 0},
    {"MedExclWages", &TFrmFederal::MedExclWages, &FederalTaxData::MedExclWages, WageLimit, 5, 1},
};
const char* const ConstantRowCaptions[] = {
    "Value of One (1) Withholding Allowance", "F.I.C.A.:", "Medicare:", "F.U.T.A.:", "Medicare Tax Surcharge:",
    "Subject to wages in excess of:"};

// Layout at 100 %, in pixels.
constexpr int EditWidth = 104, EditHeight = 21, ColumnPitch = 110, RowPitch = 24;
constexpr int GroupWidth = 476, GroupHeight = 212, Margin = 8;
constexpr int FormWidth = 2 * GroupWidth + 3 * Margin, FormHeight = 2 * GroupHeight + 84;

TLabel* AddLabel(TComponent* owner, TWinControl* parent, const QString& caption, int left, int top) {
  auto* label = new TLabel(owner);
  label->SetParent(parent);
  label->SetBounds(left, top, 0, 0);
  label->SetCaption(caption);
  return label;
}

TDollarEdit* AddEdit(TComponent* owner, TWinControl* parent, const QString& name, Display shown, int left, int top) {
  auto* edit = new TDollarEdit(owner);
  edit->SetName(name);
  edit->SetParent(parent);
  edit->SetBounds(left, top, EditWidth, EditHeight);
  edit->SetDollarDigits(shown.Dollars);
  edit->SetCentDigits(shown.Cents);
  edit->SetCurrency(shown.Currency);
  return edit;
}

TGroupBox* AddGroup(TComponent* owner, TWinControl* parent, const QString& caption, int left, int top) {
  auto* group = new TGroupBox(owner);
  group->SetParent(parent);
  group->SetBounds(left, top, GroupWidth, GroupHeight);
  group->SetCaption(caption);
  return group;
}

} // namespace

TFrmFederal::TFrmFederal(TComponent* owner) : TForm(owner) {
  SetName("FrmFederal");
  SetCaption("Federal Withholding Tax Rates Tables and Payroll Processig Information for Calendar Year 2021");
  SetBorderStyle(TBorderStyle::bsDialog);
  Position = TPosition::poScreenCenter;
  FormCreate();
  OnShow = [this](TForm*) { FormShow(); };
}

void TFrmFederal::FormCreate() {
  GrpSingle = AddGroup(this, this, "Single Withholding Tax Rate Table:", Margin, Margin);
  GrpMarried = AddGroup(this, this, "Married Withholding Tax Rate Table:", 2 * Margin + GroupWidth, Margin);
  GrpHOH = AddGroup(this, this, "Head of Household Withholding Tax Rate Table:", Margin, 2 * Margin + GroupHeight);
  GrpPayrollTaxes = AddGroup(this, this, "Payroll Taxes:", 2 * Margin + GroupWidth, 2 * Margin + GroupHeight);

  TGroupBox* const statusGroups[] = {GrpSingle, GrpMarried, GrpHOH};
  for (int status = 0; status < 3; ++status) {
    TGroupBox* group = statusGroups[status];
    for (int column = 0; column < ColumnsPerStatus; ++column) {
      const BracketColumn& c = BracketColumns[status * ColumnsPerStatus + column];
      const int left = 32 + column * ColumnPitch;
      AddLabel(this, group, ColumnHeadings[column], left, 20);
      for (int row = 0; row < FederalTableRows; ++row) {
        if (column == 0) AddLabel(this, group, QString::number(row + 1), 12, 40 + row * RowPitch);
        (this->*c.Edits)[std::size_t(row)] =
            AddEdit(this, group, QString(c.Name) + QString::number(row + 1), c.Shown, left, 38 + row * RowPitch);
      }
    }
  }

  constexpr int ConstantsLeft = 250;
  AddLabel(this, GrpPayrollTaxes, "Rate %", ConstantsLeft, 20);
  AddLabel(this, GrpPayrollTaxes, "Wages", ConstantsLeft + ColumnPitch, 20);
  for (int row = 0; row < int(std::size(ConstantRowCaptions)); ++row)
    AddLabel(this, GrpPayrollTaxes, ConstantRowCaptions[row], 12, 42 + row * 28);
  for (const ConstantField& f : ConstantFields)
    this->*f.Edit =
        AddEdit(this, GrpPayrollTaxes, f.Name, f.Shown, ConstantsLeft + f.Column * ColumnPitch, 40 + f.Row * 28);

  const int noteTop = 3 * Margin + 2 * GroupHeight;
  TLabel* noteHeading = AddLabel(this, this, "NOTE:", Margin, noteTop);
  TFont bold = noteHeading->Font();
  bold.Bold = true;
  noteHeading->SetFont(bold);
  LblNote = AddLabel(this, this,
                     "The fields on this form are used internally by the program. They are not user editable and are "
                     "displayed for informational purposes only.",
                     Margin + 48, noteTop);
  BtnClose = new TButton(this);
  BtnClose->SetName("BtnClose");
  BtnClose->SetParent(this);
  BtnClose->SetBounds(FormWidth - Margin - 90, noteTop + 24, 90, 25);
  BtnClose->SetCaption("Close");
  BtnClose->Cancel = true;
  BtnClose->OnClick = [this](TComponent*) { BtnCloseClick(); };

  ScaleForm(*this, FormWidth, FormHeight, ScalingPct);
}

void TFrmFederal::FormShow() {
  FederalRecordToForm(*this);
  // Shown for information only: nothing takes the focus by Tab or accepts typing.
  for (const BracketColumn& c : BracketColumns)
    for (TDollarEdit* edit : this->*c.Edits) {
      edit->SetReadOnly(true);
      edit->TabStop = false;
    }
  for (const ConstantField& f : ConstantFields) {
    (this->*f.Edit)->SetReadOnly(true);
    (this->*f.Edit)->TabStop = false;
  }
  BtnClose->SetFocus();
}

void TFrmFederal::BtnCloseClick() { Close(); }

void MakeFederalTableIfMissing(const QString& path) {
  WorkingFile::RemoveLeftBehind(path); // what a start killed while it made the table left
  // An empty table is taken for one that a start of this user's left unwritten; another
  // user's is theirs to remove, and the reading open refuses it, naming them.
  const QFileInfo found(path);
  const bool empty = IsPlainFile(path) && found.size() == 0 && found.ownerId() == FileSystemUser();
  if (!empty && !IsAbsent(path)) return;
  // Written under a working name of its own and put in place only once it is whole on the
  // disk; it serves every clerk, whatever this clerk's umask. A working file removed before it
  // was put in place (another start of this clerk's took it, in the moment after it was made,
  // for one left behind; or another user of the folder) is made again.
  static const FederalTaxData zero{};
  constexpr int Attempts = 3;
  FileStatus written;
  for (int attempt = 0; attempt < Attempts && (attempt == 0 || written.Error == ENOENT); ++attempt) {
    ReplacingFile table;
    if (const FileStatus made = table.Open(path); !made) RaiseFileError("create", path, made);
    written = table.ShareLikeItsFolder();
    if (written && table.write(reinterpret_cast<const char*>(&zero), sizeof zero) != qint64(sizeof zero))
      written = {FileResult::Failed, table.errorString()};
    if (written) written = table.Commit(empty ? ReplacingFile::Existing::Replace : ReplacingFile::Existing::Keep);
  }
  // EEXIST: another start put its table there first, and that one is read.
  if (!written && written.Error != EEXIST) RaiseFileError("write", path, written);
}

void FederalRecordToForm(TFrmFederal& form) {
  const FederalTaxData& f = FederalRec;
  for (const BracketColumn& c : BracketColumns)
    for (int row = 0; row < FederalTableRows; ++row)
      (form.*c.Edits)[std::size_t(row)]->SetValue((f.*c.Values)[row]);
  for (const ConstantField& c : ConstantFields) (form.*c.Edit)->SetValue(f.*c.Value);
}

void TFrmFederal::LoadFromFile() {
  MakeFederalTableIfMissing(FederalFileName);
  // Every clerk may make files in a shared program folder: only a plain file is the table.
  SharedFile table;
  FileStatus status =
      table.Open(FederalFileName, FileAccess::Read, FileSharing::DenyNone, FileCreation::OpenExisting, FileKind::Plain);
  if (!status) RaiseFileError("open", FederalFileName, status);
  std::int64_t size = 0;
  status = table.Size(size);
  FederalTaxData record;
  const QString damage =
      status ? TRecordSet::TableLengthText(FederalFileName, size, int(sizeof record), 1) : QString();
  if (!damage.isEmpty()) throw EInOutError(damage);
  if (status) status = table.ReadAt(0, &record, sizeof record);
  if (!status) RaiseFileError("read", FederalFileName, status);
  FederalRec = record;
}

} // namespace qx
