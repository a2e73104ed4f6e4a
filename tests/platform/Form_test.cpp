#include "platform/gfx/Graphic.h"
#include "platform/sys/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/BitmapImage.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/CaptionRoom.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ToolBar.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QStyleOptionMenuItem>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>

namespace qx {
namespace {

class TFrmSample : public TForm {
public:
  explicit TFrmSample(TComponent* owner) : TForm(owner) {
    SetClientSize(300, 200);
    BtnOk = new TButton(this);
    BtnOk->SetParent(this);
    BtnOk->ModalResult = mrOk;
    BtnFail = new TButton(this);
    BtnFail->SetParent(this);
    BtnFail->OnClick = [](TComponent*) {
      throw Exception(TildeToLineBreak("Field is missing.~Enter it in ") + "PAYROL~1.");
    };
  }
  TButton* BtnOk;
  TButton* BtnFail;
};

TEST(Form, ModalHandlerPressesButtonsAndTheResultReturns) {
  TestDriver driver;
  driver.OnModal("TFrmSample", [](TForm& f) { static_cast<TFrmSample&>(f).BtnOk->Click(); });
  TFrmSample form(Application);
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_FALSE(form.Widget()->isVisible());
  EXPECT_EQ(driver.ShownForms, std::vector<QString>{"TFrmSample"});
}

TEST(Form, TheProgramCanClearTheCheckedRadioButtonOfAGroup) {
  TForm form(Application);
  auto* first = new TRadioButton(&form);
  first->SetParent(&form);
  auto* second = new TRadioButton(&form);
  second->SetParent(&form);
  int clicks = 0;
  second->OnClick = [&](TComponent*) { ++clicks; };
  second->SetChecked(true);
  EXPECT_FALSE(first->Checked());
  second->SetChecked(false); // none checked, and no click for clearing
  EXPECT_FALSE(second->Checked());
  EXPECT_EQ(clicks, 1);
  first->SetChecked(true); // the group stays exclusive
  second->SetChecked(true);
  EXPECT_FALSE(first->Checked());
}

TEST(Form, AListBoxTakingTheFocusSelectsNothing) {
  TestDriver driver;
  TForm form(Application);
  auto* list = new TListBox(&form);
  list->SetParent(&form);
  list->SetBounds(10, 10, 100, 100);
  list->AddItems({"AK", "AL", "AR"});
  int clicks = 0;
  list->OnClick = [&](TComponent*) { ++clicks; };
  form.Show();
  QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason); // as when Tab or showing the window brings it
  QCoreApplication::sendEvent(list->Widget(), &focusIn);
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_EQ(clicks, 0);
  list->SetItemIndex(2);
  EXPECT_EQ(list->ItemIndex(), 2);
  list->SetItemIndex(-1);
  EXPECT_EQ(list->ItemIndex(), -1);
  form.Close();
}

TEST(Form, ExceptionInAHandlerShowsAStopBoxWithItsLineBreaksAndKeepsTheFormOpen) {
  TestDriver driver;
  Application->Title = "Quillex 2021";
  driver.OnModal("TFrmSample", [](TForm& f) {
    auto& s = static_cast<TFrmSample&>(f);
    s.BtnFail->Click();
    EXPECT_TRUE(s.IsModal());
    s.BtnOk->Click();
  });
  TFrmSample form(Application);
  EXPECT_EQ(form.ShowModal(), mrOk);
  ASSERT_EQ(driver.Boxes.size(), 1u);
  // The program's own text broke its line as it was raised; the name put into it is shown as it is.
  EXPECT_EQ(driver.Boxes[0].Text, "Field is missing.\rEnter it in PAYROL~1.");
  EXPECT_EQ(driver.Boxes[0].Caption, "Quillex 2021");
  EXPECT_EQ(driver.Boxes[0].Flags, MB_ICONSTOP);
}

TEST(Form, CloseQueryVetoKeepsAModalFormOpen) {
  TestDriver driver;
  int asked = 0;
  driver.OnModal("TFrmSample", [&](TForm& f) {
    auto& s = static_cast<TFrmSample&>(f);
    s.BtnOk->Click();
    EXPECT_EQ(s.ModalResult(), mrNone);
    EXPECT_TRUE(s.IsModal());
    s.OnCloseQuery = nullptr;
    s.BtnOk->Click();
  });
  TFrmSample form(Application);
  form.OnCloseQuery = [&](TForm*, bool& canClose) {
    ++asked;
    canClose = false;
  };
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(asked, 1);
}

TEST(Form, OnCloseMayChangeTheResultOfAModalForm) {
  TestDriver driver;
  driver.OnModal("TFrmSample", [](TForm& f) { static_cast<TFrmSample&>(f).BtnOk->Click(); });
  TFrmSample form(Application);
  form.OnClose = [](TForm* f, TCloseAction&) { f->SetModalResult(mrCancel); };
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_FALSE(form.IsModal());
}

TEST(Form, ModalFormWithoutHandlerIsRecordedAndCancelled) {
  TestDriver driver;
  TFrmSample form(Application);
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_EQ(driver.UnexpectedForms, std::vector<QString>{"TFrmSample"});
}

TEST(Form, OuterSizeAndClientAreaFollowTheWindowsFrame) {
  TForm form(Application);
  form.SetBorderStyle(TBorderStyle::bsSingle);
  TMainMenu menu(&form);
  form.SetMenu(&menu);
  form.SetClientSize(628, 450);
  EXPECT_EQ(form.Width(), 650);
  EXPECT_EQ(form.Height(), 515);
  EXPECT_EQ(form.ClientWidth(), 628);
  EXPECT_EQ(form.ClientHeight(), 450);
}

TEST(Form, ACentredFormKeepsItsPlaceWhenItsSizeChangesAndComesBack) {
  for (const TBorderStyle border : {TBorderStyle::bsDialog, TBorderStyle::bsSizeable}) {
    SCOPED_TRACE(int(border));
    TForm form(Application);
    form.SetBorderStyle(border);
    form.Position = TPosition::poScreenCenter;
    form.SetClientSize(400, 300);
    form.Show();
    const QRect shown = form.Widget()->frameGeometry();
    const QPoint place(form.Left(), form.Top());
    EXPECT_EQ(place, shown.topLeft());
    const int height = form.Height();
    form.SetHeight(height - 120);
    EXPECT_EQ(form.Widget()->frameGeometry().topLeft(), shown.topLeft());
    form.SetHeight(height);
    EXPECT_EQ(form.Widget()->frameGeometry(), shown);
    EXPECT_EQ(QPoint(form.Left(), form.Top()), place);
    form.Close();
  }
}

TEST(Form, RefusedResizeKeepsTheSize) {
  TestDriver driver;
  TFrmSample form(Application);
  form.OnCanResize = [](TForm*, int&, int&) { return false; };
  form.Show();
  const int width = form.Width();
  form.SetWidth(width + 100);
  EXPECT_EQ(form.Width(), width);
  form.Close();
}

TEST(Form, AlignedChildrenFillTheClientAreaInWindowsOrder) {
  TForm form(Application);
  form.SetClientSize(400, 300);
  auto* top = new TPanel(&form);
  top->SetParent(&form);
  top->SetHeight(37);
  top->SetAlign(TAlign::alTop);
  auto* bottom = new TPanel(&form);
  bottom->SetParent(&form);
  bottom->SetHeight(20);
  bottom->SetAlign(TAlign::alBottom);
  auto* client = new TPanel(&form);
  client->SetParent(&form);
  client->SetAlign(TAlign::alClient);
  EXPECT_EQ(top->Width(), 400);
  EXPECT_EQ(bottom->Top(), 280);
  EXPECT_EQ(client->Top(), 37);
  EXPECT_EQ(client->Height(), 300 - 37 - 20);
}

// A tool bar lines up what is put on it in order, each control at its own width, whatever
// alignment the control brings: a status panel takes its turn in the row instead of lining
// the bottom over the buttons, and a button made wider moves the ones after it.
TEST(ToolBar, LinesUpItsControlsInTheOrderTheyWerePut) {
  TForm form(Application);
  form.SetClientSize(400, 300);
  auto* bar = new TToolBar(&form);
  bar->SetParent(&form);
  auto add = [&](TControl* control, int width) {
    control->SetBounds(0, 0, width, 25);
    control->SetParent(bar);
    return control;
  };
  TControl* first = add(new TSpeedButton(&form), 25);
  bar->AddSeparator();
  TControl* status = add(new TStatusBar(&form), 120);
  TControl* last = add(new TSpeedButton(&form), 40);
  EXPECT_EQ(bar->Top(), 0);
  EXPECT_EQ(bar->Width(), 400);
  const struct {
    TControl* Control;
    int Left;
  } row[] = {{first, 2}, {status, 2 + 25 + 8}, {last, 2 + 25 + 8 + 120}};
  for (const auto& item : row) {
    EXPECT_EQ(item.Control->Widget()->geometry(), QRect(item.Left, 2, item.Control->Width(), 25));
    EXPECT_EQ(item.Control->Align() == TAlign::alBottom, item.Control == status);
  }
  first->SetWidth(30);
  EXPECT_EQ(last->Widget()->x(), 2 + 30 + 8 + 120);
}

// A disabled speed button, caption or glyph, reads plainly fainter than an enabled one, in
// the platform's own colours and in the program's theme.
TEST(SpeedButton, ADisabledButtonDrawsFainter) {
  const QPalette platformPalette = QApplication::palette();
  const QString platformStyle = QApplication::style()->name();
  // How far the strongest pixel of the button stands out from its face.
  const auto strongest = [](TSpeedButton& button) {
    const QImage image = button.Widget()->grab().toImage();
    const int face = qGray(image.pixel(1, 1));
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) most = std::max(most, std::abs(qGray(image.pixel(x, y)) - face));
    return most;
  };
  for (const bool themed : {false, true}) {
    SCOPED_TRACE(themed ? "themed" : "platform");
    if (themed) {
      ASSERT_TRUE(ApplyWindowTheme("Cyan Dusk"));
    }
    TForm form(Application);
    form.SetClientSize(200, 60);
    auto* button = new TSpeedButton(&form);
    button->SetParent(&form);
    button->SetBounds(10, 10, 80, 25);
    button->SetCaption("Print All");
    form.Show();
    const int enabled = strongest(*button);
    button->SetEnabled(false);
    EXPECT_LT(strongest(*button), enabled / 2);
  }
  QApplication::setStyle(QStyleFactory::create(platformStyle));
  QApplication::setPalette(platformPalette);
}

// A check box or radio button that cannot be chosen reads plainly fainter than one that
// can, checked or not, in the program's theme: its mark as well as its caption.
TEST(ButtonControls, ADisabledChoiceDrawsFainter) {
  const QPalette platformPalette = QApplication::palette();
  const QString platformStyle = QApplication::style()->name();
  ASSERT_TRUE(ApplyWindowTheme("Cyan Dusk"));
  // How far the control's pixels stand out from the face it lies on, all summed.
  const auto ink = [](const TControl& control) {
    const QImage image = control.Widget()->grab().toImage();
    const int face = qGray(image.pixel(image.width() - 1, image.height() - 1));
    long long sum = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) sum += std::abs(qGray(image.pixel(x, y)) - face);
    return sum;
  };
  TForm form(Application);
  form.SetClientSize(200, 60);
  auto* check = new TCheckBox(&form);
  auto* radio = new TRadioButton(&form);
  for (TButtonControl* choice : std::initializer_list<TButtonControl*>{check, radio}) {
    choice->SetParent(&form);
    choice->SetBounds(10, choice == check ? 10 : 30, 80, 17);
    choice->SetCaption("Printer");
  }
  form.Show();
  for (TButtonControl* choice : std::initializer_list<TButtonControl*>{check, radio})
    for (const bool checked : {false, true}) {
      SCOPED_TRACE(testing::Message() << (choice == check ? "check box" : "radio button")
                                      << (checked ? ", checked" : ""));
      choice->SetEnabled(true);
      choice->SetChecked(checked);
      const long long enabled = ink(*choice);
      choice->SetEnabled(false);
      EXPECT_LT(ink(*choice), enabled * 2 / 3);
    }
  QApplication::setStyle(QStyleFactory::create(platformStyle));
  QApplication::setPalette(platformPalette);
}

// A scroll box sized and filled before its form is shown scrolls only the way its contents
// overflow, and a bar one way takes its room from the other.
TEST(Form, AScrollBoxFilledBeforeShowingScrollsOnlyWhereItsContentsOverflow) {
  const struct {
    int Right, Bottom;
    bool Across, Down;
  } cases[] = {{745, 300, false, false}, {700, 480, false, true}, {790, 200, true, false},
               {745, 480, true, true}, {790, 300, true, true}, {750, 305, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Right << "x" << c.Bottom);
    TForm form(Application);
    form.SetClientSize(800, 400);
    auto* box = new TScrollBox(&form);
    box->SetParent(&form);
    box->SetBounds(0, 0, 750, 305);
    auto* content = new TPanel(&form);
    content->SetParent(box);
    content->SetBounds(0, 0, c.Right, c.Bottom);
    box->FitContents();
    form.Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(TControlScrollBar(*box, TScrollBarKind::sbHorizontal).IsScrollBarVisible(), c.Across);
    EXPECT_EQ(TControlScrollBar(*box, TScrollBarKind::sbVertical).IsScrollBarVisible(), c.Down);
    form.Close();
  }
}

// At every scaling setting a form shrinks whole: controls that meet still meet, a page that
// fitted its scroll box across still does, a picture shows whole at its control's smaller
// size, and a caption that filled its label fits once the form is shown.
TEST(Form, ScalingShrinksTheWholeFormAtEverySetting) {
  for (int percent = 85; percent < 100; ++percent) {
    SCOPED_TRACE(testing::Message() << percent << " %");
    TForm form(Application);
    auto place = [](TControl* c, TWinControl* parent, int left, int top, int width, int height) {
      c->SetParent(parent);
      c->SetBounds(left, top, width, height);
      return c;
    };
    TControl* left = place(new TEdit(&form), &form, 10, 10, 75, 21);
    TControl* right = place(new TEdit(&form), &form, 85, 10, 75, 21);
    auto* box = static_cast<TScrollBox*>(place(new TScrollBox(&form), &form, 0, 40, 400, 200));
    const int bar = TControlScrollBar(*box, TScrollBarKind::sbVertical).Size();
    TControl* wide = place(new TEdit(&form), box, 0, 0, 400 - bar, 21); // the page's width, a bar beside it
    place(new TPanel(&form), box, 0, 380, 20, 20);                      // and a page taller than the box
    auto* picture = static_cast<TBitmapImage*>(place(new TBitmapImage(&form), box, 0, 30, 0, 0));
    picture->Bitmap().SetSize(200, 100);
    QImage& image = picture->Bitmap().Image();
    image.fill(Qt::white);
    for (int y = 0; y < 100; ++y)
      for (int x = 180; x < 200; ++x) image.setPixel(x, y, qRgb(0, 0, 0)); // a black strip at the right
    picture->PictureChanged();
    auto* caption = new TLabel(&form); // as wide and high as its text
    caption->SetParent(&form);
    caption->SetCaption("Total liability for the quarter");
    const QSize text(caption->Width(), caption->Height());
    caption->SetAutoSize(false);
    caption->SetBounds(170, 10, text.width(), text.height());
    ScaleForm(form, 400, 250, percent);
    form.Show();
    QCoreApplication::processEvents();

    EXPECT_EQ(left->Left() + left->Width(), right->Left());
    EXPECT_LE(wide->Left() + wide->Width(), static_cast<QAbstractScrollArea*>(box->Widget())->viewport()->width());
    EXPECT_NEAR(picture->Width(), 200 * percent / 100.0, 1);
    const QImage shown = picture->Widget()->grab().toImage();
    EXPECT_LT(qGray(shown.pixel(shown.width() - 2, shown.height() / 2)), 128) << "the picture's right edge is cut";
    EXPECT_GT(qGray(shown.pixel(shown.width() / 2, shown.height() / 2)), 128);
    EXPECT_TRUE(CaptionsFit(*caption->Widget())) << caption->Font().Size << " pt";
    form.Close();
  }
}

TEST(Form, KeysArriveInWindowsOrderWithPreviewFirst) {
  TestDriver driver;
  TFrmSample form(Application);
  form.Show();
  std::vector<QString> order;
  form.KeyPreview = true;
  form.OnKeyDown = [&](TComponent*, int& key, TShiftState) { order.push_back("form down " + QString::number(key)); };
  form.OnKeyPress = [&](TComponent*, QChar& c) { order.push_back(QString("form press ") + c); };
  form.BtnOk->OnKeyDown = [&](TComponent*, int& key, TShiftState) { order.push_back("down " + QString::number(key)); };
  form.BtnOk->OnKeyPress = [&](TComponent*, QChar& c) {
    order.push_back(QString("press ") + c);
    c = QChar(); // swallowed: the button must not see it
  };
  form.BtnOk->OnKeyUp = [&](TComponent*, int& key, TShiftState) { order.push_back("up " + QString::number(key)); };
  TestDriver::PressKey(*form.BtnOk, 'A', ssShift);
  const std::vector<QString> expected = {"form down 65", "down 65", "form press A", "press A", "up 65"};
  EXPECT_EQ(order, expected);
  form.Close();
}

TEST(Form, KeyDownHandlerCanSwallowTheKey) {
  TestDriver driver;
  TFrmSample form(Application);
  form.Show();
  bool pressed = false;
  form.BtnOk->OnKeyDown = [](TComponent*, int& key, TShiftState) {
    if (key == VK_RETURN) key = 0;
  };
  form.BtnOk->OnKeyPress = [&](TComponent*, QChar&) { pressed = true; };
  TestDriver::PressKey(*form.BtnOk, VK_RETURN);
  EXPECT_FALSE(pressed);
  form.Close();
}

TEST(Form, EnterClicksTheFocusedOrDefaultButtonAndEscTheCancelButton) {
  TestDriver driver;
  TForm form(Application);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  auto* panel = new TPanel(&form); // buttons inside a container count too
  panel->SetParent(&form);
  std::vector<QString> clicks;
  const auto button = [&](const QString& name) {
    auto* b = new TButton(&form);
    b->SetParent(panel);
    b->OnClick = [&clicks, name](TComponent*) { clicks.push_back(name); };
    return b;
  };
  TButton* other = button("other");
  button("default")->SetDefault(true);
  button("cancel")->Cancel = true;
  form.Show();
  TestDriver::PressKey(*edit, VK_RETURN);
  TestDriver::PressKey(*edit, VK_ESCAPE);
  TestDriver::PressKey(*other, VK_RETURN);
  TestDriver::PressKey(*edit, VK_RETURN, ssCtrl); // with a modifier it is no dialog key
  EXPECT_EQ(clicks, (std::vector<QString>{"default", "cancel", "other"}));
  form.Close();
}

TEST(Form, WithoutBorderIconsADialogHasNoCloseBox) {
  TForm form(Application);
  form.SetBorderStyle(TBorderStyle::bsDialog);
  EXPECT_TRUE(form.Widget()->windowFlags() & Qt::WindowCloseButtonHint);
  form.SetBorderIcons(false);
  EXPECT_FALSE(form.Widget()->windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(Form, MenuItemClickRunsItsHandlerOnlyWhenEnabled) {
  TForm form(Application);
  TMainMenu menu(&form);
  auto* file = menu.Add(new TMenuItem(&form));
  auto* exit = file->Add(new TMenuItem(&form));
  int clicks = 0;
  exit->OnClick = [&](TComponent*) { ++clicks; };
  exit->Click();
  exit->SetEnabled(false);
  exit->Click();
  EXPECT_EQ(clicks, 1);
}

// Exposes what a menu hands the style for one of its entries.
class MenuProbe : public QMenu {
public:
  QStyleOptionMenuItem OptionFor(QAction* action) {
    addAction(action);
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    return option;
  }
};

TEST(Form, MenuSeparatorKeepsItsCaptionButDrawsNoText) {
  TForm form(Application);
  TMainMenu menu(&form);
  auto* file = menu.Add(new TMenuItem(&form));
  auto* line = file->Add(new TMenuItem(&form));
  line->SetCaption("-");
  MenuProbe probe;
  QStyleOptionMenuItem option = probe.OptionFor(line->Action());
  EXPECT_EQ(option.menuItemType, QStyleOptionMenuItem::Separator);
  EXPECT_TRUE(option.text.isEmpty());
  EXPECT_EQ(line->Caption(), "-");
  // A separator given a caption again becomes an item that shows it.
  line->SetCaption("&Open");
  option = probe.OptionFor(line->Action());
  EXPECT_EQ(option.menuItemType, QStyleOptionMenuItem::Normal);
  EXPECT_EQ(option.text, "&Open");
}

} // namespace
} // namespace qx

namespace qx {
namespace {

TEST(Label, AReferenceReadsNullOnceTheLabelIsGone) {
  auto form = std::make_unique<TForm>(Application);
  auto* kept = new TLabel(form.get());
  auto* freed = new TLabel(form.get());
  const TControlRef<TLabel> keptRef = kept;
  const TControlRef<TLabel> freedRef = freed;
  const TControlRef<TLabel> none = nullptr;
  delete freed;
  EXPECT_EQ(keptRef.Get(), kept);
  EXPECT_EQ(freedRef.Get(), nullptr);
  EXPECT_EQ(none.Get(), nullptr);
  form.reset();  // the owner takes its controls with it
  EXPECT_EQ(keptRef.Get(), nullptr);
}

// Pixels of a label's text: those that stand out from the background.
int InkOf(TLabel& label) {
  const QImage image = label.Widget()->grab().toImage();
  const int background = qGray(image.pixel(0, 0));
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += std::abs(qGray(image.pixel(x, y)) - background) > 64;
  return ink;
}

TEST(Label, BoldTextReachesQtBoldAndDrawsHeavier) {
  TForm form(Application);
  for (const int points : {8, 18}) {
    SCOPED_TRACE(points);
    TFont font;  // the forms' Tahoma
    font.Size = points;
    int ink[2] = {};
    for (const bool bold : {false, true}) {
      auto* label = new TLabel(&form);
      label->SetParent(&form);
      font.Bold = bold;
      label->SetFont(font);
      label->SetCaption("Quillex");
      EXPECT_EQ(label->Widget()->font().bold(), bold);
      EXPECT_EQ(QFontInfo(label->Widget()->font()).bold(), bold);
      ink[bold] = InkOf(*label);
    }
    EXPECT_GT(ink[true], ink[false] * 5 / 4);
  }
}

TEST(Label, NarrowFaceNamesDrawInTheNarrowFaceTheReportsUse) {
  TForm form(Application);
  for (const char* name : {"Helvetica Narrow", "Tax Font"}) {
    SCOPED_TRACE(name);
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    TFont font;
    font.Name = name;
    label->SetFont(font);
    EXPECT_EQ(QFontInfo(label->Widget()->font()).family(), "Liberation Sans Narrow");
    EXPECT_EQ(label->Font().Name, name);
  }
}

// A label given a size keeps it once auto-sizing is off, whichever was set first; one
// placed at its text's size keeps the text's size, in the font it has when auto-sizing goes
// off; an empty auto-sized label is a blank wide and a line high.
TEST(Label, AutoSizeOffKeepsTheSizeAskedForInEitherOrder) {
  TForm form(Application);
  TFont big;
  big.Size = 12;
  const QFontMetrics bigMetrics(QFont(QStringLiteral("Tahoma"), 12));
  const struct {
    const char* Case;
    std::function<void(TLabel&)> Build;
    QSize Expected;
  } cases[] = {
      {"bounds first",
       [](TLabel& l) {
         l.SetBounds(10, 18, 250, 13);
         l.SetAutoSize(false);
       },
       {250, 13}},
      {"auto-sizing off first",
       [](TLabel& l) {
         l.SetAutoSize(false);
         l.SetBounds(10, 18, 250, 13);
       },
       {250, 13}},
      {"at its own size, then a larger font",
       [&](TLabel& l) {
         l.SetBounds(10, 18, l.Width(), l.Height());
         l.SetFont(big);
         l.SetAutoSize(false);
       },
       {bigMetrics.horizontalAdvance(u' '), bigMetrics.height()}},
      {"empty and auto-sized", [&](TLabel& l) { l.SetFont(big); },
       {bigMetrics.horizontalAdvance(u' '), bigMetrics.height()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    c.Build(*label);
    EXPECT_EQ(QSize(label->Width(), label->Height()), c.Expected);
    EXPECT_EQ(label->Widget()->size(), c.Expected);
  }
}

// A path too long for its label loses its middle to "…" and keeps its start and its last
// names within the label's width; in a larger font too, and whole again once the label is wide
// enough.
TEST(Label, APathEllipsisShortensALongPathInItsMiddle) {
  TForm form(Application);
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  label->SetAutoSize(false);
  label->SetBounds(0, 0, 150, 16);
  label->ShowAccelChar = false;
  label->SetEllipsisPosition(TEllipsisPosition::epPathEllipsis);
  const QString path = "/home/jane.doe/Payroll clients kept apart/A & B Hardware";
  label->SetCaption(path);
  const QLabel& shown = *static_cast<QLabel*>(label->Widget());
  TFont big;
  big.Size = 12;
  for (const TFont& font : {TFont(), big}) {
    SCOPED_TRACE(font.Size);
    label->SetFont(font);
    EXPECT_TRUE(shown.text().startsWith("/home") && shown.text().endsWith("Hardware")) << shown.text().toStdString();
    EXPECT_TRUE(shown.text().contains(u'…'));
    EXPECT_LE(shown.fontMetrics().horizontalAdvance(shown.text()), 150);
  }
  label->SetWidth(shown.fontMetrics().horizontalAdvance(path) + 4);
  EXPECT_EQ(shown.text(), path);
  EXPECT_EQ(label->Caption(), path);
}

TEST(Edit, TypedKeysPassTheKeyPressFilterAndTheCharCase) {
  TestDriver driver;
  TForm form(Application);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  edit->SetMaxLength(5);
  edit->SetCharCase(TEditCharCase::ecUpperCase);
  edit->OnKeyPress = [](TComponent*, QChar& c) {
    if (c == '-') c = QChar();     // dropped
    else if (c == '_') c = QChar('x'); // changed
  };
  int changes = 0;
  edit->OnChange = [&](TComponent*) { ++changes; };
  form.Show();
  TestDriver::Focus(*edit);
  TestDriver::TypeText(*edit, "a-b_cdef");
  EXPECT_EQ(edit->Text(), "ABXCD");
  EXPECT_EQ(changes, 5);
  form.Close();
}

} // namespace
} // namespace qx
