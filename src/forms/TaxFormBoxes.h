#pragma once
// The controls of the tax-form pages, each placed into its parent at the given place and
// named when a name is given: the amount, check, text and date boxes, computed boxes
// (read-only, outside the tab order), the labels and frames of the spelled-out pages and
// the page pictures of the printed forms.

#include "core/FormLayout.h"

#include <QString>

namespace qx {

class TCheckBoxEdit;
class TDateEdit;
class TDollarEdit;
class TFilterEdit;
class TForm;
class TImage;
class TLabel;
class TMaskEdit;
class TPanel;
class TShape;
class TWinControl;

// 2 cent digits, 9 dollar digits, right-aligned, "-" allowed.
TDollarEdit* AddAmountBox(TComponent* owner, TWinControl* parent, const QString& name, TPlace at);
TCheckBoxEdit* AddCheckBox(TComponent* owner, TWinControl* parent, const QString& name, TPlace at);
// A text box taking validChars (TFilterEdit notation), at most maxLength characters.
TFilterEdit* AddTextBox(TComponent* owner, TWinControl* parent, const QString& name, const QString& validChars,
                        int maxLength, TPlace at);
TDateEdit* AddDateBox(TComponent* owner, TWinControl* parent, const QString& name, TPlace at);
// A computed text box that only shows a value.
TFilterEdit* AddShownBox(TComponent* owner, TWinControl* parent, const QString& name, TPlace at);
// A masked edit box (TMaskEdit mask notation), 20 pixels high.
TMaskEdit* AddMaskBox(TComponent* owner, TWinControl* parent, const QString& name, const QString& mask, TPlace at);
// Makes an edit box computed: read-only and outside the tab order.
void SetComputed(TWinControl& box);

TLabel* AddBoldLabel(TComponent* owner, TWinControl* parent, const QString& caption, TPlace at);
// A label with a frame around it.
TLabel* AddFramedLabel(TComponent* owner, TWinControl* parent, const QString& name, TPlace at);
// White text on a black panel, the look of the form's part headings.
TPanel* AddBlackCaption(TComponent* owner, TWinControl* parent, const QString& caption, TPlace at);
// A caption in the small type of the paper forms, wrapped onto as many lines as its text
// needs at at.Width, so that its rectangle ends where its text does.
TLabel* AddSmallCaption(TComponent* owner, TWinControl* parent, const QString& caption, TPlace at);
// A box of a spelled-out page: its frame and small caption (none when empty). Returns the
// first row below the caption, where the box's entries may start.
int AddCell(TComponent* owner, TWinControl* parent, const QString& caption, TPlace at);
// A rectangle outline.
TShape* AddFrame(TComponent* owner, TWinControl* parent, TPlace at);
// A silver rectangle covering a box the form leaves out.
TPanel* AddCover(TComponent* owner, TWinControl* parent, const QString& name, TPlace at);
// The picture of a page of the printed form from the image file fileName in the program
// folder; null, adding nothing, when the file is not there or not the program's own
// (CheckProgramFile).
TImage* AddPagePicture(TComponent* owner, TWinControl* parent, const QString& name, const QString& fileName,
                       TPlace at);

// Shows the company's name, address and city line in the form's labels of those names
// ("CompanyName" .. "ForeignZipCode"): the state and ZIP code for a domestic address, the
// country, province and postal code for a foreign one.
void ShowCompanyAddress(const TForm& form);
// The same in the form's computed text boxes "CompName" .. "CompForeignZipCode", laid over
// the printed boxes of the form's picture, which keep their text clear of the boxes' rules.
void ShowCompanyBoxes(const TForm& form);

} // namespace qx
