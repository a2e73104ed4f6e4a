#pragma once
// Windows virtual-key codes, the numbers key handlers receive and compare against.

#include <Qt>

namespace qx {

constexpr int VK_BACK = 8;
constexpr int VK_TAB = 9;
constexpr int VK_RETURN = 13;
constexpr int VK_SHIFT = 16;
constexpr int VK_CONTROL = 17;
constexpr int VK_MENU = 18;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_PRIOR = 33;
constexpr int VK_NEXT = 34;
constexpr int VK_END = 35;
constexpr int VK_HOME = 36;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;
constexpr int VK_INSERT = 45;
constexpr int VK_DELETE = 46;
constexpr int VK_ADD = 107;
constexpr int VK_SUBTRACT = 109;
constexpr int VK_F1 = 112; // F2..F12 follow

// Windows code of a Qt key (0 when the key has none); letters and digits keep their ASCII codes.
int WindowsKeyCode(int qtKey);
// Qt key of a Windows code (0 when none).
int QtKeyCode(int windowsKey);
// Qt modifiers of a shift state (ssShift, ssAlt, ssCtrl).
Qt::KeyboardModifiers QtModifiers(unsigned shift);

} // namespace qx
