/*
 * Checks how numeric flags turn into a message box's buttons, icon, default and answer, and how a
 * folder is chosen. One test compares the computed style with a table. Others put up real Qt boxes
 * through WatchBox, which reads the box and presses a button from a timer while the call under
 * test is still waiting. The rest declare a TestDriver first, which stands in for the person:
 * answers are queued before the call, and the boxes it met are examined afterwards.
 */
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace qx {
namespace {

TEST(Dialogs, FlagValuesGiveButtonsIconAndDefault) {
  using S = MessageBoxStyle;
  struct Case {
    unsigned Flags;
    // Both false means a box with OK alone.
    bool OkCancel, YesNo;
    S::Icon Icon;
    int Default;
  };
  // The flags are sums: 1 or 4 picks the buttons, 16, 32, 48 or 64 the icon, and 256 moves the
  // default to the second button. So 292 = 256 + 32 + 4 is a Yes/No question that defaults to No.
  // 48 is also 32 + 16, yet gives Warning, so the icon part has to be compared as a whole and not
  // bit by bit.
  const Case cases[] = {
      {0, false, false, S::None, IDOK},           {1, true, false, S::None, IDOK},
      {16, false, false, S::Stop, IDOK},          {33, true, false, S::Question, IDOK},
      {36, false, true, S::Question, IDYES},      {48, false, false, S::Warning, IDOK},
      {64, false, false, S::Information, IDOK},   {68, false, true, S::Information, IDYES},
      {289, true, false, S::Question, IDCANCEL},  {292, false, true, S::Question, IDNO},
      {305, true, false, S::Warning, IDCANCEL},   {308, false, true, S::Warning, IDNO},
  };
  for (const Case& c : cases) {
    const S s = StyleOfFlags(c.Flags);
    EXPECT_EQ(s.OkCancel, c.OkCancel) << c.Flags;
    EXPECT_EQ(s.YesNo, c.YesNo) << c.Flags;
    EXPECT_EQ(s.IconKind, c.Icon) << c.Flags;
    EXPECT_EQ(s.DefaultAnswer, c.Default) << c.Flags;
  }
}

// What a person sees of a real box (no test driver is active).
struct SeenBox {
  QMessageBox::StandardButtons Buttons;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QMessageBox::StandardButton Default = QMessageBox::NoButton;
  QString Text;
  QString Caption;
};

// Runs show, which puts up a box; press acts on the box while it is up.
SeenBox WatchBox(const std::function<void()>& show, const std::function<void(QMessageBox&)>& press) {
  SeenBox seen;
  bool wasUp = false;
  // Set before show(), which does not return until the box is closed; the timer fires inside the
  // box's own event loop.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    wasUp = true;
    // Copied before press, which normally closes the box. The text comes from the label inside it,
    // so it is what is displayed.
    seen = {box->standardButtons(), box->icon(), box->standardButton(box->defaultButton()),
            box->findChild<QLabel*>("qt_msgbox_label")->text(), box->windowTitle()};
    press(*box);
  });
  show();
  // EXPECT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(wasUp);
  return seen;
}

void PressDefault(QMessageBox& box) { box.defaultButton()->click(); } // what Enter does

// The box must have this button: button() gives null for one its flags did not ask for.
std::function<void(QMessageBox&)> Pressing(QMessageBox::StandardButton which) {
  return [which](QMessageBox& box) { box.button(which)->click(); };
}

TEST(Dialogs, RealBoxShowsTheButtonsIconAndDefaultOfItsFlags) {
  using B = QMessageBox;
  struct Case {
    unsigned Flags;
    B::StandardButtons Buttons;
    B::Icon Icon;
    B::StandardButton Default;
    int DefaultAnswer;
  };
  const Case cases[] = {
      {0, B::Ok, B::NoIcon, B::Ok, IDOK},
      {1, B::Ok | B::Cancel, B::NoIcon, B::Ok, IDOK},
      {16, B::Ok, B::Critical, B::Ok, IDOK},
      {33, B::Ok | B::Cancel, B::Question, B::Ok, IDOK},
      {36, B::Yes | B::No, B::Question, B::Yes, IDYES},
      {48, B::Ok, B::Warning, B::Ok, IDOK},
      {64, B::Ok, B::Information, B::Ok, IDOK},
      {68, B::Yes | B::No, B::Information, B::Yes, IDYES},
      {289, B::Ok | B::Cancel, B::Question, B::Cancel, IDCANCEL},
      {292, B::Yes | B::No, B::Question, B::No, IDNO},
      {305, B::Ok | B::Cancel, B::Warning, B::Cancel, IDCANCEL},
      {308, B::Yes | B::No, B::Warning, B::No, IDNO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Flags);
    int answer = 0;
    const SeenBox seen = WatchBox([&] { answer = MessageBox("Delete?", "Quillex 2021", c.Flags); }, PressDefault);
    EXPECT_EQ(seen.Buttons, c.Buttons);
    EXPECT_EQ(seen.Icon, c.Icon);
    EXPECT_EQ(seen.Default, c.Default);
    EXPECT_EQ(seen.Caption, "Quillex 2021");
    EXPECT_EQ(answer, c.DefaultAnswer);
  }
}

TEST(Dialogs, RealBoxAnswersTheButtonPressedAndCancelWhenClosed) {
  struct Case {
    unsigned Flags;
    std::function<void(QMessageBox&)> Press;
    int Answer;
  };
  // No row expects its box's default answer, so returning the default regardless would fail: 36
  // defaults to Yes but No is pressed.
  const Case cases[] = {
      {36, Pressing(QMessageBox::No), IDNO},
      {292, Pressing(QMessageBox::Yes), IDYES},
      {305, Pressing(QMessageBox::Ok), IDOK},
      {1, [](QMessageBox& box) { box.close(); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Flags);
    int answer = 0;
    WatchBox([&] { answer = MessageBox("Replace?", "Quillex 2021", c.Flags); }, c.Press);
    EXPECT_EQ(answer, c.Answer);
  }
}

TEST(Dialogs, RealBoxesBreakLinesAtCarriageReturns) {
  // A lone \r is one break and \r\n together is also one, so the pair must not become two.
  SeenBox seen = WatchBox([] { MessageBox("Unable to delete.\r\rYou cannot.\r\nDone", "Quillex 2021", 16); },
                          Pressing(QMessageBox::Ok));
  EXPECT_EQ(seen.Text, "Unable to delete.\n\nYou cannot.\nDone");
  seen = WatchBox([] { ShowMessage("Unable to run Quillex!\r\n\r\nThis program will not run"); },
                  Pressing(QMessageBox::Ok));
  EXPECT_EQ(seen.Text, "Unable to run Quillex!\n\nThis program will not run");
}

TEST(Dialogs, DriverAnswersChoicesFromItsQueueAndRecordsEveryBox) {
  TestDriver driver;
  driver.Answer(IDNO);
  EXPECT_EQ(MessageBox("Delete?", "Quillex 2021", 292), IDNO);
  EXPECT_EQ(MessageBox("Saved", "Quillex 2021", 0), IDOK); // OK-only boxes need no answer
  ShowMessage("plain");
  ASSERT_EQ(driver.Boxes.size(), 3u);
  EXPECT_EQ(driver.Boxes[0].Text, "Delete?");
  EXPECT_EQ(driver.Boxes[0].Flags, 292u);
  EXPECT_TRUE(driver.Boxes[2].Plain);
  // 292 defaults to No anyway; this shows that the answer came from the queue.
  EXPECT_TRUE(driver.Unexpected.empty());
}

TEST(Dialogs, UnansweredChoiceIsUnexpectedAndTakesTheDefault) {
  TestDriver driver;
  EXPECT_EQ(MessageBox("Replace?", "Quillex 2021", 289), IDCANCEL);
  ASSERT_EQ(driver.Unexpected.size(), 1u);
  EXPECT_EQ(driver.Unexpected[0].Text, "Replace?");
}

TEST(Dialogs, FolderBrowseTakesTheDriversChoiceOrCancels) {
  TestDriver driver;
  driver.ChooseFolder("/tmp/backup");
  QString folder = "/start";
  EXPECT_TRUE(BrowseForFolder("Select folder", folder));
  EXPECT_EQ(folder, "/tmp/backup");
  // The single queued choice is used up, so this call counts as cancelled and must leave folder as
  // it was.
  EXPECT_FALSE(BrowseForFolder("Select folder", folder));
  EXPECT_EQ(folder, "/tmp/backup");
}

} // namespace
} // namespace qx
