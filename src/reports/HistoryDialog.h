#pragma once
// Building blocks of the dialogs that run the reports over the posted pay periods: the
// dialog frame (a fixed dialog border without icons, Tahoma 8, keys previewed, centred,
// with a border of 8 pixels round its client area), controls placed on it, the group of
// the two pay-date lists, and the report-run components bound to their drawing procedure.

#include "platform/ui/Form.h"

#include <QString>

#include <functional>

namespace qx {

class TComboBox;
class TEnterAsTab;
class TGroupBox;
class TLabel;
class TRvSystem;

// Sets up form as such a dialog with a client area of width x height inside its border.
// Enter moves to the next control; escapeCloses makes Esc close it as well.
TEnterAsTab* SetUpHistoryDialog(TForm& form, const QString& caption, int width, int height, bool escapeCloses);

// Places control in parent; on the form itself, inside the border.
void PlaceControl(TWinControl* parent, TControl* control, int left, int top, int width, int height);
template <class T> T* Place(TWinControl* parent, T* control, int left, int top, int width, int height) {
  PlaceControl(parent, control, left, top, width, height);
  return control;
}

TGroupBox* NewGroupBox(TForm& form, TWinControl* parent, const QString& caption, int left, int top, int width,
                       int height);
TLabel* NewLabel(TForm& form, TWinControl* parent, const QString& caption, int left, int top);
// A drop-down list of the pay dates of the posted periods.
TComboBox* NewPayDateList(TForm& form, TWinControl* parent, int left, int top);

// The "Payroll Pay Dates" group with its From and To lists, the To label and list at
// toLabelLeft and toListLeft.
struct PayDateRange {
  TGroupBox* Group;
  TLabel* LblFrom;
  TComboBox* From;
  TLabel* LblTo;
  TComboBox* To;
};
PayDateRange NewPayDateRange(TForm& form, int top, int width, int toLabelLeft, int toListLeft);
// Fills both lists and selects the lines of the slots first and last.
void ShowPayDateRange(const PayDateRange& range, int first, int last);

// A report-run component of the form, set up as its name in the component table says,
// drawing with print.
TRvSystem* NewReportComponent(TForm& form, const QString& name, std::function<void(TComponent* sender)> print);

} // namespace qx
