#pragma once
// A form's picture and its printing: the client area drawn as it stands on the screen, and
// that picture printed on one page of the default printer, scaled to fit the page with its
// proportions kept. No printer setup and no report run take part.

#include "platform/sys/Exception.h"

#include <QImage>

namespace qx {

class TForm;

// The printer could not print the picture (no default printer, the spooler refused).
class EPrinter : public Exception {
public:
  using Exception::Exception;
};

// The client area of the form as it is drawn now.
QImage FormImage(const TForm& form);
// Prints FormImage(form) on the default printer; the document is titled with the caption.
void PrintFormImage(const TForm& form);

} // namespace qx
