#pragma once
// TFrm1094C: Form 1094-C for 2021, the transmittal of the employer's Forms 1095-C: Part I
// (the employer and the contact), Part II (totals, the aggregated group, the certifications),
// Part III (the monthly member information, a row for all 12 months and one per month) and
// Part IV (up to 30 other members of the aggregated group). Box 19, the authoritative
// transmittal, opens lines 20 to 22 and Part III; line 21 Yes opens Part IV.

#include "forms/TaxForm.h"

namespace qx {

class TCheckBoxEdit;
class TFilterEdit;
class TMaskEdit;

class TFrm1094C : public TTaxForm {
public:
  explicit TFrm1094C(TComponent* owner);
  ~TFrm1094C() override;

  TFilterEdit* CompFW3Contact;
  TFilterEdit* F1094CBox18;
  TCheckBoxEdit* F1094CBox19;
  TFilterEdit* F1094CBox20;
  TCheckBoxEdit* F1094CBox21Y;
  TCheckBoxEdit* F1094CBox21N;
  TBoxArray<TCheckBoxEdit> F1094CBox22; // 1..4
  // Part III, rows 0 (all 12 months) to 12.
  TBoxArray<TCheckBoxEdit> F1094CBoxaY, F1094CBoxaN, F1094CBoxd;
  TBoxArray<TFilterEdit> F1094CBoxb, F1094CBoxc, F1094CBoxe;
  // Part IV, members 1 to 30.
  TBoxArray<TFilterEdit> F1094CPIVName;
  TBoxArray<TMaskEdit> F1094CPIVEIN;
  QString InstructionPath;

  // Box 19 enables lines 21 and 22 and Part III, and Part IV with line 21 Yes.
  void F1094CBox19Change();
  // Part IV follows line 21 Yes.
  void F1094CBox21Change();
  void ValidateFields();
  std::vector<TFormReport> Reports() override;

protected:
  bool IsFramed(TWinControl& control) const override;
  void FormShow() override;
  void SaveBoxes() override;
  void ComputeLines() override {}
  void LoadBoxes() override;
  // No Calculate step: the boxes are saved and posted when the copy is chosen.
  void Calculate() override {}
  void Validate() override { ValidateFields(); }
  void BeforeRun() override;
  void BoxLeft(TWinControl&) override {}
  TWinControl* FirstBox() const override;
  TWinControl* LastBox() const override;
  void BtnHelpClick() override;

private:
  void BuildPartI();
  void BuildPartII();
  void BuildPartIII();
  void BuildPartIV();
  // Makes a and b a pair that clears each other, then runs after.
  void BindYesNo(TCheckBoxEdit& a, TCheckBoxEdit& b, std::function<void()> after);
};

extern TFrm1094C* Frm1094C;

} // namespace qx
