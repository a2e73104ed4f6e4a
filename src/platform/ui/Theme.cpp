#include "platform/ui/Theme.h"

#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <array>
#include <cmath>

namespace qx {
namespace {

struct Theme {
  const char* Name;
  const char* Window;
  const char* WindowText;
  const char* Base;
  const char* AlternateBase;
  const char* Text;
  const char* Button;
  const char* ButtonText;
  const char* Highlight;
  const char* HighlightedText;
  const char* ToolTipBase;
  const char* PlaceholderText;
  const char* DisabledButton;     // a disabled button lies flat on the window face
  const char* DisabledButtonText; // on DisabledButton
  const char* DisabledWindowText; // on Window
  const char* DisabledText;       // on Base
};

// Our own palettes. "Cyan Dusk": a cool slate-teal frame with light input fields and
// a cyan selection, readable on any monitor. Text and disabled text keep a contrast
// of at least 4.5:1 with what they are written on.
constexpr std::array<Theme, 1> Themes = {{
    {"Cyan Dusk", "#2f4f5a", "#e8f6f8", "#f4fbfc", "#dcecef", "#0f2328", "#3c6470", "#eefafb", "#1fb3c8", "#ffffff",
     "#dff5f8", "#8aa7ae", "#2f4f5a", "#b8cdd2", "#b8cdd2", "#5a6e73"},
}};

// The Windows sizes the forms' controls are laid out for: a 13-pixel check mark or radio
// dot with its caption 4 pixels beside it, and a list box's 17-pixel drop-down button inside
// a 2-pixel edge. Fusion's own are larger, and clip captions that fit on Windows.
constexpr int MarkSize = 13;
constexpr int MarkSpacing = 4;
constexpr int DropDownButton = 17;
constexpr int ComboEdge = 2;

// Fusion, with drop-down lists that open as a plain list in the input-field colours (dark
// text on the light base, as a list box shows them) rather than as a menu, which writes the
// input-field text colour on the dark window face; and with the Windows sizes above.
class ThemeStyle : public QProxyStyle {
public:
  ThemeStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
      return MarkSize;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
      return MarkSpacing;
    default:
      return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }
  // Fusion draws the mark of a check box or radio button on the input-field colour whether
  // it can be chosen or not, and the theme's light fields then look alike: one that cannot
  // lies flat on the window face instead, as a disabled button does, its mark in the
  // disabled text colour of its caption.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if ((element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) || !button ||
        (option->state & State_Enabled))
      return QProxyStyle::drawPrimitive(element, option, painter, widget);
    QStyleOptionButton flat(*button);
    flat.palette.setColor(QPalette::Base, option->palette.window().color());
    flat.palette.setColor(QPalette::Text, option->palette.windowText().color());
    QProxyStyle::drawPrimitive(element, &flat, painter, widget);
  }
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                       const QWidget* widget) const override {
    if (control == CC_ComboBox && (part == SC_ComboBoxArrow || part == SC_ComboBoxEditField)) {
      const QRect inside = option->rect.adjusted(ComboEdge, ComboEdge, -ComboEdge, -ComboEdge);
      const QRect button(inside.right() + 1 - DropDownButton, inside.top(), DropDownButton, inside.height());
      const QRect field(inside.left(), inside.top(), button.left() - inside.left(), inside.height());
      return visualRect(option->direction, option->rect, part == SC_ComboBoxArrow ? button : field);
    }
    return QProxyStyle::subControlRect(control, option, part, widget);
  }
};

double RelativeLuminance(const QColor& c) {
  const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

} // namespace

bool ApplyWindowTheme(const QString& name) {
  for (const Theme& t : Themes) {
    if (name != QLatin1String(t.Name)) continue;
    QApplication::setStyle(new ThemeStyle);
    QPalette p;
    p.setColor(QPalette::Window, QColor(t.Window));
    p.setColor(QPalette::WindowText, QColor(t.WindowText));
    p.setColor(QPalette::Base, QColor(t.Base));
    p.setColor(QPalette::AlternateBase, QColor(t.AlternateBase));
    p.setColor(QPalette::Text, QColor(t.Text));
    p.setColor(QPalette::Button, QColor(t.Button));
    p.setColor(QPalette::ButtonText, QColor(t.ButtonText));
    p.setColor(QPalette::Highlight, QColor(t.Highlight));
    p.setColor(QPalette::HighlightedText, QColor(t.HighlightedText));
    p.setColor(QPalette::ToolTipBase, QColor(t.ToolTipBase));
    p.setColor(QPalette::ToolTipText, QColor(t.Text));
    p.setColor(QPalette::PlaceholderText, QColor(t.PlaceholderText));
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(t.DisabledButton));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(t.DisabledWindowText));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(t.DisabledButtonText));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(t.DisabledText));
    QApplication::setPalette(p);
    return true;
  }
  ShowMessage("Style '" + name + "' not found.");
  return false;
}

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void UseReadableText(QPalette& palette, const QColor& background) {
  const QPalette theme = QApplication::palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const QColor light = theme.color(group, QPalette::WindowText), dark = theme.color(group, QPalette::Text);
    const QColor text = ContrastRatio(light, background) >= ContrastRatio(dark, background) ? light : dark;
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::Text, text);
  }
}

} // namespace qx
