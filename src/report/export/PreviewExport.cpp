/*
 * Exports a preview's snapshot stream to a PDF or HTML file. Each export builds a short-lived
 * renderer, sets its options and then lets PrintRender do the work. RegisterPreviewExports passes
 * both functions to SetPreviewExports.
 */
#include "report/export/PreviewExport.h"

#include "report/export/RpRenderHTML.h"
#include "report/export/RpRenderPDF.h"

#include "report/engine/windows/CustPreviewForm.h"

#include <QFileInfo>

namespace qx {

void ExportPreviewToPDF(QIODevice& snapshot, const QString& fileName, const QString& applicationTitle) {
  TRvRenderPDF pdf(nullptr);
  pdf.SetDisplayName(QStringLiteral("Adobe Portable Document (PDF)"));
  pdf.FileExtension = QStringLiteral("*.pdf");
  pdf.EmbedFonts = false;
  pdf.ImageQuality = 90;
  pdf.MetafileDPI = 300;
  pdf.FontEncoding = feWinAnsiEncoding;
  pdf.DocInfo.Title = applicationTitle;
  // A title of "Demo" gives the subject "Demo Adobe Portable Document".
  pdf.DocInfo.Subject = applicationTitle + QStringLiteral(" Adobe Portable Document");
  pdf.DocInfo.Author = PdfPublisher;
  pdf.DocInfo.Creator = PdfPublisher;
  pdf.DocInfo.Producer = PdfPublisher;
  pdf.BufferDocument = true;
  pdf.DisableHyperlinks = false;
  pdf.PrintRender(&snapshot, fileName);
}

// A relative fileName resolves against the current directory: "out/a.html" under /work puts
// CacheDir at /work/out.
void ExportPreviewToHTML(QIODevice& snapshot, const QString& fileName) {
  TRvRenderHTML html(nullptr);
  html.SetDisplayName(QStringLiteral("Web Document (HTML)"));
  html.FileExtension = QStringLiteral("*.html;*.htm");
  html.ServerMode = false;
  html.UseBreakingSpaces = false;
  // The program folder may be read-only: pictures go beside the pages.
  html.CacheDir = QFileInfo(fileName).absolutePath();
  html.PrintRender(&snapshot, fileName);
}

// The order is PDF, then HTML; only the PDF function takes an application title.
void RegisterPreviewExports() { SetPreviewExports({&ExportPreviewToPDF, &ExportPreviewToHTML}); }

} // namespace qx
