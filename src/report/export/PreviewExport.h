#pragma once
// The preview window's exports: the snapshot it shows written as a PDF document or as HTML
// pages. Each export makes its own writer, configured as the preview wants it, plays the
// snapshot into the chosen file and frees the writer, also when writing fails (the error
// then propagates to the caller).

#include <QString>

class QIODevice;

namespace qx {

// The company named as the PDF document's author, creator and producer.
inline const QString PdfPublisher = QStringLiteral("Quillex Software");

// Ctrl+D: the snapshot as a PDF file; the title is the application's.
void ExportPreviewToPDF(QIODevice& snapshot, const QString& fileName, const QString& applicationTitle);

// Ctrl+H: the snapshot as HTML pages named after the file (Report.html: Report1.html ...),
// their pictures in the file's folder.
void ExportPreviewToHTML(QIODevice& snapshot, const QString& fileName);

// Hands both exports to the program's preview window; called once at start-up.
void RegisterPreviewExports();

} // namespace qx
