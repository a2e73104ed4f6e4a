#pragma once
// The standard report components: a one-line text, a multi-line memo, a section that gives a
// script a drawing area, bitmap and metafile pictures, a shared font and a page-number reset,
// with their abstract bases and the memo's mail-merge items. They are objects of a report
// project and draw themselves onto the page composer when their page prints.

#include "report/project/RvClass.h"
#include "report/project/RvData.h"

#include "platform/gfx/GdiObjects.h"

#include <QIODevice>

#include <memory>

namespace qx {

class TGraphic;
class TMemoBuf;

// A font a project stores with its component: name, height, colour, pitch, character set and
// styles, as published properties.
class TDuzoFont : public TCanvasFont, public TPublished {
public:
  TDuzoFont() = default;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  void Assign(const TPublished& source) override;

  // Property accessors.
  std::int64_t GetCharset() const { return Charset(); }
  void SetCharsetValue(std::int64_t v) { SetCharset(int(v)); }
  std::int64_t GetColor() const { return Color(); }
  void SetColorValue(std::int64_t v) { SetColor(TColor(v)); }
  std::int64_t GetHeight() const { return Height(); }
  void SetHeightValue(std::int64_t v) { SetHeight(int(v)); }
  QString GetName() const { return Name(); }
  void SetNameValue(const QString& v) { SetName(v); }
  TFontPitch GetPitch() const { return Pitch(); }
  void SetPitchValue(TFontPitch v) { SetPitch(v); }
  std::int64_t GetSize() const { return Size(); }
  void SetSizeValue(std::int64_t v) { SetSize(int(v)); }
  // Bold, italic, underline and strike-out as bits 0 to 3.
  std::int64_t GetStyleBits() const;
  void SetStyleBits(std::int64_t bits);
};

enum TMatchSide : std::uint8_t { msWidth, msHeight, msBoth, msInside };

// A font that text components can follow instead of their own; it prints nothing.
class TDuzoFontMaster : public TDuzoComponent {
public:
  explicit TDuzoFontMaster(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  TDuzoFont* Font() const { return FFont.get(); }
  void SetFont(TDuzoFont* value);

private:
  std::unique_ptr<TDuzoFont> FFont;
};

// When it prints, the relative page number of the page printing becomes the start value.
class TDuzoPageNumInit : public TDuzoComponent {
public:
  explicit TDuzoPageNumInit(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  void PrintSelf(TBaseReport* report) override;
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;

  std::int64_t InitValue() const { return FInitValue; }
  void SetInitValue(std::int64_t value) { FInitValue = std::int32_t(value); }
  TDuzoBaseDataView* InitDataView() const { return FInitDataView; }
  void SetInitDataView(TDuzoBaseDataView* value) { FInitDataView = value; }
  const QString& InitDataField() const { return FInitDataField; }
  void SetInitDataField(const QString& value) { FInitDataField = value; }

private:
  std::int32_t FInitValue = 1;
  TDuzoBaseDataView* FInitDataView = nullptr;
  QString FInitDataField;
};

// The base of text components: font (or the font of a font master), justification, text and
// the OnGetText event.
class TDuzoCustomText : public TDuzoControl {
public:
  ~TDuzoCustomText() override;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  TDuzoFont* Font() const { return FFont.get(); }
  void SetFont(TDuzoFont* value);
  TDuzoFontMaster* FontMirror() const { return FFontMirror; }
  void SetFontMirror(TDuzoFontMaster* value) { FFontMirror = value; }
  // The font that prints and measures: the font master's when one is set.
  const TCanvasFont& SelectedFont() const;
  bool Truncate() const { return FTruncate; }
  void SetTruncate(bool value) { FTruncate = value; }
  TDuzoStringEvent* OnGetText() const { return FOnGetText.get(); }
  void SetOnGetText(TDuzoStringEvent* event) { FOnGetText.reset(event); }

  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;
  void SetFontAttr(TFontAttribute attr, const TCanvasFont& font) override;
  TCanvasFont* GetFontAttr(TFontAttribute attr) const override;
  void SetText(const QString& value) override;
  QString GetText() const override { return FText; }
  void SetFontJustify(TPrintJustify value) override { FFontJustify = value; }
  TPrintJustify GetFontJustify() const override { return FFontJustify; }
  void SetForeColor(TColor value) override { FFont->SetColor(value); }
  TColor GetForeColor() const override;

protected:
  explicit TDuzoCustomText(TComponent* owner);
  // The text after OnGetText had its say.
  QString DoGetText(const QString& text);

private:
  std::unique_ptr<TDuzoFont> FFont;
  TPrintJustify FFontJustify = pjLeft;
  QString FText;
  TDuzoFontMaster* FFontMirror = nullptr;
  std::unique_ptr<TDuzoStringEvent> FOnGetText;
  bool FTruncate = false;
};

// One line of text, its top edge at the control's top.
class TDuzoText : public TDuzoCustomText {
public:
  explicit TDuzoText(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  void PrintSelf(TBaseReport* report) override;
  bool PrintKeepsStoredValues() const override { return true; }
  // One line of the selected font: its size in points / 60.
  double GetHeight() const override;

  std::int64_t Rotation() const { return FRotation; }
  void SetRotation(std::int64_t value) { FRotation = std::int32_t(value); }
  // A text wider than the control prints smaller, on the same baseline, by the report
  // library's rule for a heading (RpFitText), instead of being cut by Truncate.
  bool ShrinkToFit() const { return FShrinkToFit; }
  void SetShrinkToFit(bool value) { FShrinkToFit = value; }

private:
  std::int32_t FRotation = 0;
  bool FShrinkToFit = false;
};

// The OnPrint event of a section: its script draws with Report.
class TDuzoPrintEvent : public TDuzoSimpleEvent {
public:
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  bool AllowSuspend() const override { return true; }
  void DefineParams(TDuzoModule& module) override { module.PushParam(&Report); }
  QString ParamSource() const override { return QStringLiteral("Report: TBaseReport"); }

  // Set just before the event runs.
  TBaseReport* Report = nullptr;
};

// A container whose OnPrint script draws in its area; the children print after it.
class TDuzoSection : public TDuzoContainerControl {
public:
  explicit TDuzoSection(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  bool GetDonePrinting() const override;
  void BeforePrint(TBaseReport* report) override;
  void PrintSelf(TBaseReport* report) override;

  bool WasteFit() const { return FWasteFit; }
  void SetWasteFit(bool value) { FWasteFit = value; }
  TDuzoPrintEvent* OnPrint() const { return FOnPrint.get(); }
  void SetOnPrint(TDuzoPrintEvent* event) { FOnPrint.reset(event); }

private:
  bool FWasteFit = false;
  std::unique_ptr<TDuzoPrintEvent> FOnPrint;
};

// A picture fitted into the control's rectangle, loaded for each print from a file or a
// data field; without a valid picture a grey box with both diagonals prints in its place.
class TDuzoBaseImage : public TDuzoControl {
public:
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  void PrintSelf(TBaseReport* report) override;
  void ChangeReference(TDuzoComponent* oldComponent, TDuzoComponent* newComponent) override;

  TMatchSide MatchSide() const { return FMatchSide; }
  void SetMatchSide(TMatchSide value) { FMatchSide = value; }
  const QString& FileLink() const { return FFileLink; }
  // Stored without surrounding blanks.
  void SetFileLink(const QString& value) { FFileLink = value.trimmed(); }
  const QString& DataField() const { return FDataField; }
  void SetDataField(const QString& value) { FDataField = value; }
  TDuzoBaseDataView* DataView() const { return FDataView; }
  void SetDataView(TDuzoBaseDataView* value) { FDataView = value; }

  // Loads the per-print picture; an invalid one is dropped.
  virtual void LoadFromStream(QIODevice& stream) = 0;
  // Nothing for an empty name or a file that does not exist.
  void LoadFromFile(const QString& fileName);
  // A picture of at least one pixel each way is loaded.
  virtual bool ImageValid() const = 0;
  virtual void UnloadImage() = 0;
  virtual int ImageWidth() const = 0;
  virtual int ImageHeight() const = 0;
  virtual void PrintImage(TBaseReport& report, double x1, double y1, double x2, double y2) = 0;
  virtual QString ImageName() const;
  virtual QString ImageFilter() const;

protected:
  explicit TDuzoBaseImage(TComponent* owner);

private:
  // Loads the picture of the data field or the file link; false for a null field.
  bool LoadPrintImage();

  TMatchSide FMatchSide = msWidth;
  QString FFileLink;
  QString FDataField;
  TDuzoBaseDataView* FDataView = nullptr;
};

// The designed picture of an image component as the project file stores it.
class TDuzoGraphic : public TPublished {
public:
  explicit TDuzoGraphic(std::unique_ptr<TGraphic> graphic);
  ~TDuzoGraphic() override;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  void DefineProperties(TDuzoFiler& filer) override;
  const TGraphic& Graphic() const { return *FGraphic; }
  // Replaces the picture by one of the same kind read from a file image (an image that does
  // not read leaves an empty picture); answers whether the bytes read.
  bool LoadFromBytes(const QByteArray& bytes);

private:
  std::unique_ptr<TGraphic> FGraphic;
};

// An image held as a graphic of the class's kind.
class TDuzoGraphicImage : public TDuzoBaseImage {
public:
  ~TDuzoGraphicImage() override;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  // The designed picture; never printed.
  TDuzoGraphic* Image() const { return FImage.get(); }
  // Copies the picture into a new graphic of the class's kind.
  void SetImage(TDuzoGraphic* value);

  void LoadFromStream(QIODevice& stream) override;
  void UnloadImage() override { FAltImage.reset(); }
  // The per-print picture when one is loaded, else the designed one.
  int ImageWidth() const override;
  int ImageHeight() const override;
  // A per-print picture of at least one pixel each way is loaded.
  bool ImageValid() const override;
  // An empty graphic of the class's kind.
  virtual std::unique_ptr<TGraphic> CreateGraphic() const = 0;

protected:
  explicit TDuzoGraphicImage(TComponent* owner);
  // Builds the designed picture; descendants call it from their constructors.
  void CreateImage();
  // The per-print picture; only while ImageValid.
  const TGraphic& PrintGraphic() const { return FAltImage->Graphic(); }

private:
  const TDuzoGraphic& CurrentImage() const { return FAltImage ? *FAltImage : *FImage; }

  std::unique_ptr<TDuzoGraphic> FImage;
  std::unique_ptr<TDuzoGraphic> FAltImage;
};

// A bitmap picture: BMP files, and JPEG and the other formats Qt reads.
class TDuzoBitmap : public TDuzoGraphicImage {
public:
  explicit TDuzoBitmap(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  void PrintImage(TBaseReport& report, double x1, double y1, double x2, double y2) override;
  QString ImageName() const override;
  QString ImageFilter() const override;
  std::unique_ptr<TGraphic> CreateGraphic() const override;
};

// A metafile picture. There is no metafile renderer here: a metafile measures 0 by 0, never
// counts as valid and prints its placeholder box; its bytes are kept for the project file.
class TDuzoMetaFile : public TDuzoGraphicImage {
public:
  explicit TDuzoMetaFile(TComponent* owner);
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  void PrintImage(TBaseReport& report, double x1, double y1, double x2, double y2) override;
  QString ImageName() const override;
  QString ImageFilter() const override;
  std::unique_ptr<TGraphic> CreateGraphic() const override;
};

// One token of a memo's text and the data text that replaces it when the memo prints.
class TDuzoMailMergeItem : public TPublished {
public:
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  void Assign(const TPublished& source) override;

  QString SearchToken() const { return FSearchToken; }
  void SetSearchToken(const QString& value) { FSearchToken = value; }
  QString ReplaceString() const { return FReplaceString; }
  void SetReplaceString(const QString& value) { FReplaceString = value; }
  bool CaseMatters() const { return FCaseMatters; }
  void SetCaseMatters(bool value) { FCaseMatters = value; }

private:
  QString FSearchToken;
  QString FReplaceString;
  bool FCaseMatters = false;
};

class TDuzoMailMergeList : public TDuzoPersistentList {
public:
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }
  TPublished* CreateItem(const QString& itemClass, TComponent* rootOwner) override;
};

// Multi-line text printed through a memo buffer, as many lines as fit in each print; what
// did not fit waits for the next print (the band prints again on a new page) unless the memo
// truncates. Its mail-merge items replace tokens by data texts when it is prepared.
class TDuzoMemo : public TDuzoCustomText {
public:
  explicit TDuzoMemo(TComponent* owner);
  ~TDuzoMemo() override;
  static const TDuzoClassInfo& StaticClass();
  const TDuzoClassInfo& ClassInfo() const override { return StaticClass(); }

  bool GetDonePrinting() const override;
  void BeforeReport() override;
  void AfterReport() override;
  void PrintSelf(TBaseReport* report) override;
  void InitPrintState() override;
  double HeightToPrint() const override;

  bool ExpandParent() const { return FExpandParent; }
  void SetExpandParent(bool value) { FExpandParent = value; }
  TDuzoMailMergeList* MailMergeItems() const { return FMailMergeItems.get(); }
  // Copies the given items.
  void SetMailMergeItems(TDuzoPersistentList* value);
  // The text is rich text whatever its start.
  bool ContainsRTF() const { return FContainsRTF; }
  void SetContainsRTF(bool value) { FContainsRTF = value; }

protected:
  // Loads the text into a new buffer and merges the mail-merge items; nothing while prepared.
  void PrepareMemo();
  void UnprepareMemo();
  // Nothing is left to print: no buffer, or every line of it printed.
  bool MemoEmpty() const;

private:
  std::uint8_t SaveAnchor = 0;
  bool FExpandParent = true;
  bool Prepared = false;
  std::unique_ptr<TMemoBuf> MemoBuf;
  std::unique_ptr<TDuzoMailMergeList> FMailMergeItems;
  bool FContainsRTF = false;
};

// Registers the standard components under the palette "Standard" and the module "RvCsStd";
// the project component runs it with the group "RVCL".
void RegisterStandardComponents();

} // namespace qx
