#pragma once
// The HTML writer: a renderer that writes one HTML file per page of a snapshot, every text
// and box an absolutely positioned block, pictures as JPEG files, filled areas and lines as
// stretched one-colour GIF images, with a small script for paging between the files.

#include "report/engine/renderers/RpRender.h"

#include <QFile>
#include <QString>

#include <memory>
#include <set>

namespace qx {

class TRvRenderHTML : public TRPRenderStream {
public:
  explicit TRvRenderHTML(TComponent* owner);
  ~TRvRenderHTML() override;

  // The folder of the picture files; empty means the current working folder.
  QString CacheDir;
  bool ServerMode = false;
  bool UseBreakingSpaces = false;
  // The page file pattern the page script pages through ("Report{%PAGENO%}.html").
  QString PageURL;

  QString Template() const;
  // An empty text restores the built-in template; raises EReportPrinter when the text lacks
  // the "{%Report%}" or "</HEAD>" tag.
  void SetTemplate(const QString& text);

  // Writes every page of the snapshot to its own file: base + page number + extension.
  void PrintRender(QIODevice* stream, const QString& outputFileName) override;

  // The 2 by 2 GIF89a image of one colour (78 bytes).
  static QByteArray CreateColorGif(TColor color);
  // Inches to HTML pixels (96 per inch), rounded.
  static int HtmlPixels(double inches);
  // RRGGBB in upper case; a system colour resolved to its RGB value.
  static QString HtmlColor(TColor color);

  // ---- Callbacks ----
  void BeginDocument() override;
  void BeginPage() override;
  void EndPage() override;
  void EndDocument() override;
  void LeftText(const QString& text, double x, double y) override;
  void CenterText(const QString& text, double x, double y) override;
  void RightText(const QString& text, double x, double y) override;
  void PrintSpaces(const QString& text, double x, double y, double width) override;
  void PrintJustifiedWord(double& x, double& y, const QString& text, double width) override;
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void Rectangle(double x1, double y1, double x2, double y2) override;
  void FillRect(const TRect& rect) override;
  void PrintBitmapRect(double x1, double y1, double x2, double y2, const TBitmap& bitmap) override;
  void StretchDraw(const TRect& rect, const TGraphic& graphic) override;

private:
  enum class Align { Left, Center, Right };
  void SetDefaultTemplate();
  // The page files' base name and extension from the output file name.
  void SplitOutputName(QString& base, QString& extension) const;
  QString ExpandTags(const QString& text) const;
  void WritePageScript();
  void WriteDiv(const QString& html, double x, double y, double width, double height, Align align);
  QString HtmlFontStyle() const;
  // The text with "&", "<" and ">" escaped and blanks as the mode wants, linked when a
  // hyperlink is active.
  QString HtmlText(const QString& text) const;
  QString WithLink(const QString& html) const;
  void PrintColorBox(double x, double y, double width, double height, TColor color);
  QString NewCacheFileName(const QString& extension);
  QString ImageSource(const QString& fileName) const;
  void PlaceImage(const QImage& image, double x, double y, double width, double height);
  double TextWidth(const QString& text) const;
  void CloseStreams();

  double ffMaxY = 0;
  int FOffsetX = 0;
  int FOffsetY = 0;
  QString FTemplateHead;
  QString FTemplatePost;
  QString FTemplatePre;
  int FLastFileNameIndex = 0;
  std::unique_ptr<ReplacingFile> FPageFile;
  QString FPageFolder;             // where the page files go; the colour images go beside them
  std::set<TColor> FGifsWritten;   // colour images written in this export
  double CurrX = 0;                // where the last line ended, inches
  double CurrY = 0;
};

} // namespace qx
