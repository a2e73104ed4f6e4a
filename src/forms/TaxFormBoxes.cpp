/*
 * Builds the controls of a tax-form page and fills the ones that show company data. The box,
 * panel, frame and picture builders mostly run through one placing helper, while plain labels come
 * from AddLabel; each builder then sets what its own kind needs and hands the control back for
 * further changes. Compound pieces such as a cell or a framed label add their frame first and then
 * the text on top of it. The two company routines look their controls up by name on the form, so
 * those controls must exist and be named before either is called.
 */
#include "forms/TaxFormBoxes.h"

#include "common/CheckBoxEdit.h"
#include "common/DateEdit.h"
#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/ToolBox.h"
#include "core/FormFields.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "platform/sys/ProgramFiles.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/StdCtrls.h"

#include <QWidget>

namespace qx {

namespace {

// A zero width or height keeps the size the new control already has, so a caller can give only a
// position. An empty name leaves the control unnamed, and a lookup by name will not find it.
template <class Control> Control* Place(Control* control, TWinControl* parent, const QString& name, TPlace at) {
  if (!name.isEmpty()) control->SetName(name);
  control->SetParent(parent);
  control->SetBounds(at.Left, at.Top, at.Width ? at.Width : control->Width(), at.Height ? at.Height : control->Height());
  return control;
}

constexpr int BoxHeight = 20;

} // namespace

// The place is passed by value, so filling in the default height here does not touch the caller's
// copy.
TDollarEdit* AddAmountBox(TComponent* owner, TWinControl* parent, const QString& name, TPlace at) {
  if (!at.Height) at.Height = BoxHeight;
  auto* box = Place(new TDollarEdit(owner), parent, name, at);
  box->SetDollarDigits(9);
  box->SetCentDigits(2);
  box->SetAlignment(TAlignment::taRightJustify);
  box->MinusKey = true;
  return box;
}

TCheckBoxEdit* AddCheckBox(TComponent* owner, TWinControl* parent, const QString& name, TPlace at) {
  if (!at.Width) at.Width = 18;
  if (!at.Height) at.Height = 18;
  return Place(new TCheckBoxEdit(owner), parent, name, at);
}

TFilterEdit* AddTextBox(TComponent* owner, TWinControl* parent, const QString& name, const QString& validChars,
                        int maxLength, TPlace at) {
  if (!at.Height) at.Height = BoxHeight;
  auto* box = Place(new TFilterEdit(owner), parent, name, at);
  box->SetValidChars(validChars);
  box->SetMaxLength(maxLength);
  return box;
}

// Typing is ruled out by SetComputed, and the text is set from code, as ShowCompanyBoxes does.
TFilterEdit* AddShownBox(TComponent* owner, TWinControl* parent, const QString& name, TPlace at) {
  TFilterEdit* box = AddTextBox(owner, parent, name, QStringLiteral("[]"), 0, at);
  SetComputed(*box);
  return box;
}

// Unlike the other boxes this one does not go through Place: the width is used as given, so a zero
// width is not replaced by the control's own, and the height in the place is ignored.
TMaskEdit* AddMaskBox(TComponent* owner, TWinControl* parent, const QString& name, const QString& mask, TPlace at) {
  auto* box = new TMaskEdit(owner);
  box->SetName(name);
  box->SetParent(parent);
  box->SetEditMask(mask);
  box->SetBounds(at.Left, at.Top, at.Width, 20);
  return box;
}

TDateEdit* AddDateBox(TComponent* owner, TWinControl* parent, const QString& name, TPlace at) {
  if (!at.Height) at.Height = BoxHeight;
  return Place(new TDateEdit(owner), parent, name, at);
}

// A control that is not a TEdit only loses its tab stop; the read-only state applies to edit boxes
// alone.
void SetComputed(TWinControl& box) {
  if (auto* edit = dynamic_cast<TEdit*>(&box)) edit->SetReadOnly(true);
  box.TabStop = false;
}

TLabel* AddBoldLabel(TComponent* owner, TWinControl* parent, const QString& caption, TPlace at) {
  TLabel* label = AddLabel(owner, parent, caption, at);
  TFont bold = label->Font();
  bold.Bold = true;
  label->SetFont(bold);
  return label;
}

// The place describes the area inside the frame, which is drawn 2 pixels outside it on each side:
// a place of 100, 50, 80 by 16 gives a frame at 98, 48 of 84 by 20 and a label at 103, 52. The
// label keeps its own size, since it is placed with zero width and height.
TLabel* AddFramedLabel(TComponent* owner, TWinControl* parent, const QString& name, TPlace at) {
  AddFrame(owner, parent, {at.Left - 2, at.Top - 2, at.Width + 4, at.Height + 4});
  auto* label = Place(new TLabel(owner), parent, name, {at.Left + 3, at.Top + 2, 0, 0});
  return label;
}

// The height in the place is ignored, because the text decides it. The label starts empty with
// automatic sizing off, so that it wraps at the given width instead of growing sideways.
TLabel* AddSmallCaption(TComponent* owner, TWinControl* parent, const QString& caption, TPlace at) {
  TLabel* label = AddLabel(owner, parent, QString(), at);
  label->SetAutoSize(false);
  label->SetWordWrap(true);
  // The small type is the window's own face at 6 points.
  const auto* window = dynamic_cast<const TControl*>(owner);
  // An owner that is not a control has no font to lend, so the label's own is used.
  TFont small = window ? window->Font() : label->Font();
  small.Size = 6;
  label->SetFont(small);
  label->SetCaption(caption);
  // The height must be measured last: it depends on the wrapping, the font and the caption set
  // above.
  label->SetBounds(at.Left, at.Top, at.Width, label->Widget()->heightForWidth(at.Width));
  return label;
}

// The caption starts 3 pixels inside the frame and stops 2 short of its right edge. For a cell at
// top 100 whose caption wraps to a height of 18, the caption runs from 103 and the result is 121;
// with no caption it is 101, just under the frame's top line. The height of the cell is not
// compared with that of the caption, so a long text in a low cell gives a row below the frame.
int AddCell(TComponent* owner, TWinControl* parent, const QString& caption, TPlace at) {
  AddFrame(owner, parent, at);
  if (caption.isEmpty()) return at.Top + 1;
  const TLabel* label = AddSmallCaption(owner, parent, caption, {at.Left + 3, at.Top + 3, at.Width - 5, 0});
  return label->Top() + label->Height();
}

TPanel* AddBlackCaption(TComponent* owner, TWinControl* parent, const QString& caption, TPlace at) {
  auto* panel = Place(new TPanel(owner), parent, {}, at);
  panel->SetColor(Qt::black);
  panel->SetAlignment(TAlignment::taLeftJustify);
  TFont font = panel->Font();
  font.Bold = true;
  font.Color = Qt::white;
  panel->SetFont(font);
  panel->SetCaption(caption);
  return panel;
}

TShape* AddFrame(TComponent* owner, TWinControl* parent, TPlace at) { return Place(new TShape(owner), parent, {}, at); }

TPanel* AddCover(TComponent* owner, TWinControl* parent, const QString& name, TPlace at) {
  auto* panel = Place(new TPanel(owner), parent, name, at);
  panel->SetBevelOuter(TBevelCut::bvNone);
  panel->SetColor(QColor(192, 192, 192));
  return panel;
}

// The file is checked before anything is created, so a null result leaves the parent as it was,
// and callers must be ready for null. Folder and file name are joined as they stand, with no
// separator added.
TImage* AddPagePicture(TComponent* owner, TWinControl* parent, const QString& name, const QString& fileName,
                       TPlace at) {
  if (!CheckProgramFile(ProgramFolder, fileName)) return nullptr;
  auto* image = Place(new TImage(owner), parent, name, at);
  image->SetPicture(ProgramFolder + fileName);
  return image;
}

// Labels take a single ampersand as the mark of a shortcut letter, so it is doubled in texts such
// as names and streets to appear as itself.
void ShowCompanyAddress(const TForm& form) {
  const CompanyData& c = CompanyRec;
  auto show = [&form](const char* name, const QString& text) { FormControl<TLabel>(form, name).SetCaption(text); };
  show("CompanyName", DoubleAmpersands(c.Name.Get()));
  show("CompanyTradeName", DoubleAmpersands(c.TradeName.Get()));
  show("CompanyAddress", DoubleAmpersands(c.Address.Get()));
  show("CompanySuiteNum", c.SuiteNum.Get());
  show("CompanyCity", DoubleAmpersands(c.City.Get()));
  // Both groups are written each time, the unused one with empty text, so that a company changed
  // from domestic to foreign leaves no old state or ZIP code on the form.
  const bool foreign = c.ForeignAdr;
  show("CompanyState", foreign ? QString() : c.State.Get());
  show("CompanyZipCode", foreign ? QString() : c.ZipCode.Get());
  show("ForeignCountry", foreign ? DoubleAmpersands(c.ForeignCountry.Get()) : QString());
  show("ForeignProvCo", foreign ? DoubleAmpersands(c.ForeignProvCo.Get()) : QString());
  show("ForeignZipCode", foreign ? DoubleAmpersands(c.ForeignZipCode.Get()) : QString());
}

// Edit boxes show an ampersand as it is, so the texts go in without the doubling that the labels
// of ShowCompanyAddress need.
void ShowCompanyBoxes(const TForm& form) {
  const CompanyData& c = CompanyRec;
  auto show = [&form](const char* name, const QString& text) { FormControl<TFilterEdit>(form, name).SetText(text); };
  show("CompName", c.Name.Get());
  show("CompTradeName", c.TradeName.Get());
  show("CompAddress", c.Address.Get());
  show("CompSuiteNum", c.SuiteNum.Get());
  show("CompCity", c.City.Get());
  const bool foreign = c.ForeignAdr;
  show("CompState", foreign ? QString() : c.State.Get());
  show("CompZipCode", foreign ? QString() : c.ZipCode.Get());
  show("CompForeignCountry", foreign ? c.ForeignCountry.Get() : QString());
  show("CompForeignProvCo", foreign ? c.ForeignProvCo.Get() : QString());
  show("CompForeignZipCode", foreign ? c.ForeignZipCode.Get() : QString());
}

} // namespace qx
