#include "platform/ui/Theme.h"

#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

#include <array>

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
  const char* DisabledText;
};

// Our own palettes. "Cyan Dusk": a cool slate-teal frame with light input fields and
// a cyan selection, readable on any monitor.
constexpr std::array<Theme, 1> Themes = {{
    {"Cyan Dusk", "#2f4f5a", "#e8f6f8", "#f4fbfc", "#dcecef", "#0f2328", "#3c6470", "#eefafb", "#1fb3c8", "#ffffff",
     "#dff5f8", "#8aa7ae"},
}};

} // namespace

bool ApplyWindowTheme(const QString& name) {
  for (const Theme& t : Themes) {
    if (name != QLatin1String(t.Name)) continue;
    QApplication::setStyle(QStyleFactory::create("Fusion"));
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
    p.setColor(QPalette::PlaceholderText, QColor(t.DisabledText));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(t.DisabledText));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(t.DisabledText));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(t.DisabledText));
    QApplication::setPalette(p);
    return true;
  }
  ShowMessage("Style '" + name + "' not found.");
  return false;
}

} // namespace qx
