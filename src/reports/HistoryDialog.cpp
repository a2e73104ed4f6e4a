/*
 * Builds the history dialogs in code instead of from a stored form. The frame is set up by
 * SetUpHistoryDialog, and the controls made by the New functions pass through PlaceControl, which
 * alone knows about the border. Each component is handed the form when constructed, and nothing
 * here deletes one.
 */
#include "reports/HistoryDialog.h"

#include "reports/History.h"
#include "reports/ReportForms.h"

#include "common/EnterAsTab.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/StdCtrls.h"
#include "report/engine/windows/RpSystem.h"

namespace qx {

namespace {

// Used for both the client size and the offset of controls on the form; the two must agree for the
// margins to be even.
constexpr int BorderWidth = 8;

} // namespace

TEnterAsTab* SetUpHistoryDialog(TForm& form, const QString& caption, int width, int height, bool escapeCloses) {
  form.SetCaption(caption);
  form.SetBorderStyle(TBorderStyle::bsDialog);
  form.SetBorderIcons(false);
  form.Position = TPosition::poScreenCenter;
  form.KeyPreview = true;
  TFont font;
  font.Name = QStringLiteral("Tahoma");
  font.Size = 8;
  form.SetFont(font);
  // The border counts on both sides: a width of 300 gives a client width of 316.
  form.SetClientSize(width + 2 * BorderWidth, height + 2 * BorderWidth);
  auto* enterAsTab = new TEnterAsTab(&form);
  enterAsTab->EnterAsTabKey = true;
  enterAsTab->EscapeAsClose = escapeCloses;
  enterAsTab->SetParentForm(&form);
  return enterAsTab;
}

void PlaceControl(TWinControl* parent, TControl* control, int left, int top, int width, int height) {
  // Only direct children of the form are shifted. A group box placed at 0 lands at 8, while a
  // label at 13 inside it stays 13 from the box's own edge.
  const int border = dynamic_cast<TForm*>(parent) ? BorderWidth : 0;
  control->SetParent(parent);
  control->SetBounds(left + border, top + border, width, height);
}

TGroupBox* NewGroupBox(TForm& form, TWinControl* parent, const QString& caption, int left, int top, int width,
                       int height) {
  auto* box = Place(parent, new TGroupBox(&form), left, top, width, height);
  box->SetCaption(caption);
  return box;
}

TLabel* NewLabel(TForm& form, TWinControl* parent, const QString& caption, int left, int top) {
  auto* label = Place(parent, new TLabel(&form), left, top, 0, 13);
  label->SetCaption(caption);
  return label;
}

TComboBox* NewPayDateList(TForm& form, TWinControl* parent, int left, int top) {
  auto* list = Place(parent, new TComboBox(&form), left, top, 105, 21);
  // The user can pick a line but not type one, so the text keeps the form that CheckPayDateRange
  // cuts its date from.
  list->SetStyle(TComboBoxStyle::csDropDownList);
  return list;
}

PayDateRange NewPayDateRange(TForm& form, int top, int width, int toLabelLeft, int toListLeft) {
  PayDateRange range;
  // The group comes first because it is the parent of the labels and lists, whose positions are
  // measured from it.
  range.Group = NewGroupBox(form, &form, QStringLiteral("Payroll Pay Dates"), 0, top, width, 57);
  range.LblFrom = NewLabel(form, range.Group, QStringLiteral("From"), 13, 28);
  range.From = NewPayDateList(form, range.Group, 45, 20);
  range.LblTo = NewLabel(form, range.Group, QStringLiteral("To"), toLabelLeft, 28);
  range.To = NewPayDateList(form, range.Group, toListLeft, 20);
  range.From->TabOrder = 0;
  range.To->TabOrder = 1;
  return range;
}

void ShowPayDateRange(const PayDateRange& range, int first, int last) {
  FillPayDateList(*range.From);
  FillPayDateList(*range.To);
  range.From->SetItemIndex(first - 1);
  range.To->SetItemIndex(last - 1);
}

TRvSystem* NewReportComponent(TForm& form, const QString& name, std::function<void(TComponent* sender)> print) {
  auto* component = new TRvSystem(&form);
  ConfigureReportComponent(*component, name);
  // The procedure is stored here and runs only when the report is executed, so anything it
  // captures by reference must still exist then.
  component->OnPrint = std::move(print);
  return component;
}

} // namespace qx
