/*
 * Translates key codes between Qt and Windows numbering, and shift states into Qt modifiers. Both
 * directions handle letters, digits, F1 to F12, plus and minus by rule, then fall back to scanning
 * one shared table.
 */
#include "platform/ui/Keys.h"

#include "platform/ui/Control.h"

#include <Qt>

#include <array>
#include <utility>

namespace qx {
namespace {

// Order matters where two Qt keys share a Windows code: QtKeyCode takes the first match, so VK_TAB
// gives Key_Tab, not Key_Backtab, and VK_RETURN gives Key_Return, not Key_Enter.
constexpr std::array<std::pair<int, int>, 20> KeyTable = {{
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},     {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},    {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},     {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},  {Qt::Key_Delete, VK_DELETE},
}};

} // namespace

int WindowsKeyCode(int qtKey) {
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) return qtKey;
  // Both sides number the function keys consecutively: F5 lies 4 past F1, which gives 112 + 4 =
  // 116.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return VK_F1 + (qtKey - Qt::Key_F1);
  if (qtKey == Qt::Key_Plus) return VK_ADD;
  if (qtKey == Qt::Key_Minus) return VK_SUBTRACT;
  for (const auto& [qt, vk] : KeyTable)
    if (qt == qtKey) return vk;
  return 0;
}

int QtKeyCode(int windowsKey) {
  if ((windowsKey >= '0' && windowsKey <= '9') || (windowsKey >= 'A' && windowsKey <= 'Z')) return windowsKey;
  // Accepts 112 to 123, the same twelve keys as the other direction.
  if (windowsKey >= VK_F1 && windowsKey < VK_F1 + 12) return Qt::Key_F1 + (windowsKey - VK_F1);
  if (windowsKey == VK_ADD) return Qt::Key_Plus;
  if (windowsKey == VK_SUBTRACT) return Qt::Key_Minus;
  for (const auto& [qt, vk] : KeyTable)
    if (vk == windowsKey) return qt;
  return 0;
}

Qt::KeyboardModifiers QtModifiers(unsigned shift) {
  Qt::KeyboardModifiers m;
  if (shift & ssShift) m |= Qt::ShiftModifier;
  if (shift & ssAlt) m |= Qt::AltModifier;
  if (shift & ssCtrl) m |= Qt::ControlModifier;
  return m;
}

} // namespace qx
