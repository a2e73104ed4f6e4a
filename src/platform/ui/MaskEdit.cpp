#include "platform/ui/MaskEdit.h"

#include <QLineEdit>

namespace qx {
namespace {

// Characters with a meaning of their own in Qt's masks; as literals they are escaped.
constexpr QStringView QtMaskMeta = u"AaNnXx90DdHhBb#<>!\\[]{}";

// Qt's form of a Windows mask: the digit codes swap ("0" must be typed in Windows, "9" in
// Qt) and the blank character goes after ";".
QString QtMaskOf(const QString& mask) {
  const QStringList fields = mask.split(u';');
  const QString& body = fields.front();
  const QChar blank = fields.size() > 2 && !fields[2].isEmpty() ? fields[2].front() : QChar(u'_');
  QString qt;
  for (qsizetype i = 0; i < body.size(); ++i) {
    const QChar c = body[i];
    if (c == u'0') qt += u'9';
    else if (c == u'9') qt += u'0';
    else if (c == u'!') continue;
    else {
      const QChar literal = c == u'\\' && i + 1 < body.size() ? body[++i] : c;
      if (QtMaskMeta.contains(literal)) qt += u'\\';
      qt += literal;
    }
  }
  return qt + u';' + blank;
}

} // namespace

TMaskEdit::TMaskEdit(TComponent* owner) : TEdit(owner) {}

void TMaskEdit::SetEditMask(const QString& mask) {
  Mask = mask;
  LineEdit()->setInputMask(mask.isEmpty() ? QString() : QtMaskOf(mask));
}

// Qt's own text leaves the blanks out; what the user sees keeps them in place.
QString TMaskEdit::Text() const { return Mask.isEmpty() ? TEdit::Text() : LineEdit()->displayText(); }

} // namespace qx
