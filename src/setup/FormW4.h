#pragma once
// TFrmW4: the 2021 Form W-4 laid over our own drawing of the form. It edits the
// employee's Step 1 data (name, SSN, address, filing status), the Step 2 to Step 4 entries
// and the extra withholding, against whoever opened it: the employee record (the employee
// form) or the new-employee dialog's controls, through one opener interface.

#include "platform/ui/Form.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>

namespace qx {

class TBitmapImage;
class TButton;
class TCheckBox;
class TScrollBox;
struct EmployeeData;

// The W-4 dialog was processed (cleared at each showing).
extern bool W4Processed;

// The Step 2 to Step 4 entries the employee record keeps.
struct W4Steps {
  bool Process = false;
  bool Box2c = false;
  std::int32_t Box3a = 0;
  std::int32_t Box3b = 0;
  std::int32_t Box3 = 0;
  double Box4a = 0;
  double Box4b = 0;

  static W4Steps Of(const EmployeeData& e);
  void StoreIn(EmployeeData& e) const;
};

class TFrmW4;

// Where the dialog's entries come from and go to.
class TW4Opener {
public:
  virtual ~TW4Opener() = default;
  // The Step 2 to Step 4 entries the dialog starts with.
  virtual W4Steps Steps() const = 0;
  // Fills the Step 1 fields and the extra withholding.
  virtual void LoadStep1(TFrmW4& w4) = 0;
  // Takes the processed entries.
  virtual void Store(TFrmW4& w4, const W4Steps& steps) = 0;
};

// Against EmployeeRec.
class TEmployeeRecordW4 : public TW4Opener {
public:
  W4Steps Steps() const override;
  void LoadStep1(TFrmW4& w4) override;
  void Store(TFrmW4& w4, const W4Steps& steps) override;
};

class TFrmW4 : public TForm {
public:
  TFrmW4(TComponent* owner, TW4Opener& opener);

  TScrollBox* ScrollBox1;
  TBitmapImage* FormW4; // the picture of the form
  TButton* BtnProcess;
  TButton* BtnCancel;
  std::array<TCheckBox*, 3> MaritalStatus{};
  QColor OldColor;

  // Raises EFieldException, after focusing the field, with the first check that fails.
  void ValidateW4Entries();
  // FW4Box3 := FW4Box3a + FW4Box3b.
  void UpdateStep3Total();
  void BtnProcessClick();
  void BtnCancelClick();
  // The entries as the dialog holds them.
  W4Steps Entries() const;

private:
  void FormShow();
  void AddFields();
  [[noreturn]] void Fail(const QString& name, const QString& message, bool scrollTop = false);

  TW4Opener& Opener;
};

// Copies the Step 1 fields and the extra withholding, controls named alike, between the
// W-4 dialog and the new-employee dialog.
void CopyW4Step1(const TForm& from, TForm& to);

// The 648 x 663 picture of the 2021 Form W-4 that the dialog's fields lie on.
void DrawFormW4Picture(TBitmapImage& image);

} // namespace qx
