#pragma once
// The bar-code report components: objects of a report project that hold one bar-code symbol
// each, keep the control's bounds in step with the symbol, and print the symbol onto the
// page composer when their page prints. TDuzoBaseBarCode does the work; six small classes
// choose the symbology. The symbol object is the one place that holds position along the
// symbol, top, bar sizes, text and flags.

#include "report/components/RpBars.h"
#include "report/project/RvClass.h"
#include "report/project/RvData.h"

#include <memory>

namespace qx {

class TCanvasFont;

class TDuzoBaseBarCode : public TDuzoControl {
public:
  ~TDuzoBaseBarCode() override;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  TRPBarsBase& BarCode() const { return *FBarCode; }
  const TCanvasFont& Font() const { return *FFont; }
  // The readable line's font takes over the font's settings.
  void SetFont(const TCanvasFont& font);

  // Bounds. Left, Right and Center name the anchor along the symbol; Top is the symbol's.
  void SetLeft(double value) override;
  double GetTop() const override;
  void SetTop(double value) override;
  void SetWidth(double value) override;
  void SetHeight(double value) override;
  double Right() const { return GetLeft() + GetWidth(); }
  void SetRight(double value);
  double Center() const { return GetLeft() + GetWidth() / 2; }
  void SetCenter(double value);
  void Resize() override;

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  TPrintJustify BarCodeJustify() const { return FBarCode->BarCodeJustify(); }
  void SetBarCodeJustify(TPrintJustify value);
  double BarTop() const { return FBarCode->BarTop(); }
  void SetBarTop(double value);
  double BarWidth() const { return FBarCode->BarWidth(); }
  void SetBarWidth(double value) { SetAndResize(&TRPBarsBase::SetBarWidth, value); }
  double BarHeight() const { return FBarCode->BarHeight(); }
  void SetBarHeight(double value) { SetAndResize(&TRPBarsBase::SetBarHeight, value); }
  double WideFactor() const { return FBarCode->WideFactor(); }
  void SetWideFactor(double value) { SetAndResize(&TRPBarsBase::SetWideFactor, value); }
  bool UseChecksum() const { return FBarCode->UseChecksum(); }
  void SetUseChecksum(bool value) { SetAndResize(&TRPBarsBase::SetUseChecksum, value); }
  QString GetText() const override { return FBarCode->Text(); }
  // Filtered by the symbology.
  void SetText(const QString& value) override { SetAndResize(&TRPBarsBase::SetText, value); }
  bool PrintReadable() const { return FBarCode->PrintReadable(); }
  void SetPrintReadable(bool value) { FBarCode->SetPrintReadable(value); }
  bool PrintChecksum() const { return FBarCode->PrintChecksum(); }
  void SetPrintChecksum(bool value) { FBarCode->SetPrintChecksum(value); }
  bool PrintTop() const { return FBarCode->PrintTop(); }
  void SetPrintTop(bool value) { FBarCode->SetPrintTop(value); }
  TPrintJustify TextJustify() const { return FBarCode->TextJustify(); }
  void SetTextJustify(TPrintJustify value) { FBarCode->SetTextJustify(value); }
  TBarCodeRotation BarCodeRotation() const { return FBarCode->BarCodeRotation(); }
  void SetBarCodeRotation(TBarCodeRotation value) { FBarCode->SetBarCodeRotation(value); }
  // Data text printed in place of Text; empty prints the designed text.
  const QString& DataField() const { return FDataField; }
  void SetDataField(const QString& value) { FDataField = value; }
  // The view bare field names of DataField read; not owned.
  TDuzoBaseDataView* DataView() const { return FDataView; }
  void SetDataView(TDuzoBaseDataView* value) { FDataView = value; }
  // A view that is replaced must be replaced by a view.
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;

  void BeforeReport() override;
  void AfterReport() override;
  void PrintSelf(TBaseReport* report) override;

protected:
  // Takes over the symbol object the symbology class made.
  TDuzoBaseBarCode(TComponent* owner, std::unique_ptr<TRPBarsBase> barCode);

private:
  // Stores a value in the symbol, then fits the control to it.
  template <class Param, class Value> void SetAndResize(void (TRPBarsBase::*set)(Param), const Value& value) {
    ((*FBarCode).*set)(value);
    Resize();
  }
  // Moves the symbol from the control's place to the page for printing.
  void PlaceOnPage();

  QString FOldText;
  std::unique_ptr<TRPBarsBase> FBarCode;
  std::unique_ptr<TCanvasFont> FFont;
  bool FAutoSize = true;
  QString FDataField;
  TDuzoBaseDataView* FDataView = nullptr;
};

class TDuzoPostNetBarCode : public TDuzoBaseBarCode {
public:
  explicit TDuzoPostNetBarCode(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  // A POSTNET symbol is always 0.125 tall, whatever is assigned.
  void SetHeight(double value) override;
};

class TDuzoI2of5BarCode : public TDuzoBaseBarCode {
public:
  explicit TDuzoI2of5BarCode(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
};

class TDuzoCode39BarCode : public TDuzoBaseBarCode {
public:
  explicit TDuzoCode39BarCode(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  bool Extended() const { return Symbol().Extended(); }
  void SetExtended(bool value) { Symbol().SetExtended(value); }

private:
  TRPBarsCode39& Symbol() const { return static_cast<TRPBarsCode39&>(BarCode()); }
};

class TDuzoCode128BarCode : public TDuzoBaseBarCode {
public:
  explicit TDuzoCode128BarCode(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  TCodePage128 CodePage() const { return Symbol().CodePage(); }
  void SetCodePage(TCodePage128 value) { Symbol().SetCodePage(value); }
  bool Optimize() const { return Symbol().Optimize(); }
  void SetOptimize(bool value) { Symbol().SetOptimize(value); }

private:
  TRPBarsCode128& Symbol() const { return static_cast<TRPBarsCode128&>(BarCode()); }
};

class TDuzoUPCBarCode : public TDuzoBaseBarCode {
public:
  explicit TDuzoUPCBarCode(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
};

class TDuzoEANBarCode : public TDuzoBaseBarCode {
public:
  explicit TDuzoEANBarCode(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
};

// Registers the six components under the palette "BarCodes" and the module "RVCsBars"; the
// project component runs it with the group "RVCLBars".
void RegisterBarCodeComponents();

} // namespace qx
