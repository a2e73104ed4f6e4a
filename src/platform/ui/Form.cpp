#include "platform/ui/Form.h"

#include "platform/ui/Application.h"
#include "platform/ui/CaptionRoom.h"
#include "platform/ui/EventBridge.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace qx {
namespace {

// Window-system events of a form's top-level widget: the close box asks the form.
class FormCloseFilter : public QObject {
public:
  FormCloseFilter(TForm* form, QObject* parent) : QObject(parent), Form(form) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close || !event->spontaneous()) return false;
    event->ignore();
    Form->SystemCloseRequest();
    return true;
  }

private:
  TForm* Form;
};

// The first visible, enabled button below parent that matches.
TButton* FindButton(const TWinControl& parent, const std::function<bool(const TButton&)>& matches) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(parent.ControlAt(i));
    if (!child) continue;
    if (auto* button = dynamic_cast<TButton*>(child); button && button->CanFocus() && matches(*button)) return button;
    if (TButton* inner = FindButton(*child, matches)) return inner;
  }
  return nullptr;
}

// The tab stops below parent in tab order: each container's controls by TabOrder
// (placement order among equals), a container's own controls after it.
void CollectTabStops(const TWinControl& parent, std::vector<TWinControl*>& stops) {
  std::vector<TWinControl*> children;
  for (int i = 0; i < parent.ControlCount(); ++i)
    if (auto* child = dynamic_cast<TWinControl*>(parent.ControlAt(i))) children.push_back(child);
  std::stable_sort(children.begin(), children.end(),
                   [](const TWinControl* a, const TWinControl* b) { return a->TabOrder < b->TabOrder; });
  for (TWinControl* child : children) {
    if (child->TabStop && child->CanFocus() && (child->Widget()->focusPolicy() & Qt::TabFocus))
      stops.push_back(child);
    CollectTabStops(*child, stops);
  }
}

// A form settles a focus change in a few steps; handlers that keep throwing the focus
// back and forth between each other are stopped after this many.
constexpr int MaxFocusSteps = 32;

// Windows' frame: 11 pixels of border on each side, a 23-pixel caption, a 20-pixel menu bar.
constexpr int FrameBorder = 11;
constexpr int CaptionHeight = 23;
constexpr int MenuBarHeight = 20;

// The factor a scroll box's page shrinks by: the window's, or a little more where the page
// fitted the box across (or down) and would otherwise outgrow it, since the box's bars keep
// their size while the box shrinks. oldSize is the box's size before it was scaled.
double PageFactor(const TScrollBox& box, QSize oldSize, double factor) {
  const QSize page = box.PageExtent();
  const QSize room = box.PageRoom(oldSize, page);
  const bool fitsAcross = page.width() <= room.width(), fitsDown = page.height() <= room.height();
  const QSize scaledPage(fitsAcross ? 0 : ScaledPixels(page.width(), factor),
                         fitsDown ? 0 : ScaledPixels(page.height(), factor));
  const QSize scaledRoom = box.PageRoom({box.Width(), box.Height()}, scaledPage);
  if (fitsAcross && page.width() > 0) factor = std::min(factor, double(scaledRoom.width()) / page.width());
  if (fitsDown && page.height() > 0) factor = std::min(factor, double(scaledRoom.height()) / page.height());
  return factor;
}

// Scales each control below parent, a scroll box's page by its own factor.
void ScaleControls(TWinControl& parent, double factor) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl& c = *parent.ControlAt(i);
    const QSize oldSize(c.Width(), c.Height());
    c.ChangeScale(factor);
    if (auto* box = dynamic_cast<TScrollBox*>(&c)) ScaleControls(*box, PageFactor(*box, oldSize, factor));
    else if (auto* inner = dynamic_cast<TWinControl*>(&c)) ScaleControls(*inner, factor);
  }
  if (auto* box = dynamic_cast<TScrollBox*>(&parent)) box->FitContents();
}

// Fonts measure in whole pixels, and parts of some controls keep their size (a check box's
// mark, a drop-down list's button), so a caption of a scaled window may come out a little
// short of room: its font then shrinks on, a tenth of a point at a time, until the caption
// fits (by at most a fifth).
void KeepCaptionsWhole(TWinControl& parent) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl& c = *parent.ControlAt(i);
    TFont font = c.Font();
    const double smallest = font.Size * 0.8;
    while (!CaptionsFit(*c.Widget()) && font.Size - 0.1 >= smallest) {
      font.Size -= 0.1;
      c.SetFont(font);
    }
    if (auto* inner = dynamic_cast<TWinControl*>(&c)) KeepCaptionsWhole(*inner);
  }
}

} // namespace

TForm::TForm(TComponent* owner) : TWinControl(owner, new QWidget(nullptr, Qt::Window)) {
  QWidget* top = Widget();
  top->installEventFilter(new FormCloseFilter(this, top));
  top->setFocusPolicy(Qt::NoFocus);
  Layout = new QVBoxLayout(top);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  ClientArea = new QWidget(top);
  ClientArea->setObjectName("ClientArea");
  ClientArea->installEventFilter(new detail::EventBridge(this, ClientArea));
  Layout->addWidget(ClientArea, 1);
  SetFont(TFont{});
  ApplyWindowFlags();
}

TForm::~TForm() {
  if (OnDestroy) RunHandler([&] { OnDestroy(this); });
  if (ModalLoop) ModalLoop->quit();
  DestroyComponents(); // controls first: their widgets live inside the form's widget
}

QWidget* TForm::ContainerWidget() const { return ClientArea; }

void TForm::SetCaption(const QString& caption) {
  TWinControl::SetCaption(caption);
  Widget()->setWindowTitle(caption);
}

void TForm::SetBorderStyle(TBorderStyle style) {
  Border = style;
  ApplyWindowFlags();
  ApplyGeometry();
}

void TForm::SetBorderIcons(bool shown) {
  IconsShown = shown;
  ApplyWindowFlags();
}

void TForm::ApplyWindowFlags() {
  QWidget* top = Widget();
  const bool wasVisible = top->isVisible();
  Qt::WindowFlags flags = Qt::Window;
  switch (Border) {
  case TBorderStyle::bsNone:
    flags |= Qt::FramelessWindowHint;
    break;
  case TBorderStyle::bsDialog:
  case TBorderStyle::bsToolWindow:
    flags = Qt::Dialog | Qt::WindowTitleHint;
    if (IconsShown) flags |= Qt::WindowCloseButtonHint;
    break;
  case TBorderStyle::bsSingle:
    flags |= Qt::WindowTitleHint;
    if (IconsShown) flags |= Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    break;
  case TBorderStyle::bsSizeable:
    if (!IconsShown) flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    break;
  }
  top->setWindowFlags(flags);
  if (wasVisible) top->show();
}

int TForm::NonClientWidth() const { return Border == TBorderStyle::bsNone ? 0 : 2 * FrameBorder; }

int TForm::NonClientHeight() const {
  const int menu = MenuRef ? MenuBarHeight : 0;
  return Border == TBorderStyle::bsNone ? menu : 2 * FrameBorder + CaptionHeight + menu;
}

void TForm::SetClientSize(int width, int height) {
  SetBounds(Left(), Top(), width + NonClientWidth(), height + NonClientHeight());
}

void TForm::ApplyGeometry() {
  int w = Width(), h = Height();
  if (OnCanResize && Widget()->isVisible() && (w != AppliedSize.width() || h != AppliedSize.height())) {
    int askedW = w, askedH = h;
    if (!OnCanResize(this, askedW, askedH)) {
      KeepSize(AppliedSize.width(), AppliedSize.height());
      return;
    }
    w = askedW, h = askedH;
    KeepSize(w, h);
  }
  const TSizeConstraints& c = Constraints;
  if (c.MinWidth) w = std::max(w, c.MinWidth);
  if (c.MaxWidth) w = std::min(w, c.MaxWidth);
  if (c.MinHeight) h = std::max(h, c.MinHeight);
  if (c.MaxHeight) h = std::min(h, c.MaxHeight);
  const int menuBar = MenuRef ? MenuRef->MenuBar()->sizeHint().height() : 0;
  const int clientW = std::max(0, w - NonClientWidth());
  const int clientH = std::max(0, h - NonClientHeight());
  QWidget* top = Widget();
  const QSize size(clientW, clientH + menuBar);
  if (Border != TBorderStyle::bsSizeable)
    top->setFixedSize(size);
  else
    top->resize(size);
  ClientArea->setFixedSize(clientW, clientH);
  AppliedSize = QSize(w, h);
  if (Border != TBorderStyle::bsSizeable || Position == TPosition::poDesigned) top->move(Left(), Top());
}

void TForm::SetMenu(TMainMenu* menu) {
  if (MenuRef) Layout->removeWidget(MenuRef->MenuBar());
  MenuRef = menu;
  if (menu) Layout->insertWidget(0, menu->MenuBar());
  ApplyGeometry();
}

void TForm::CenterOnScreen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  const QSize size = Widget()->frameGeometry().size();
  // The form's place is where the window now stands, so that a later change of size (a
  // window shrunk to print its picture and grown back, say) keeps it there.
  const QPoint place(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
  SetBounds(place.x(), place.y(), Width(), Height());
  Widget()->move(place);
}

void TForm::Show() {
  QWidget* top = Widget();
  if (Position == TPosition::poScreenCenter) CenterOnScreen();
  if (TestDriver* driver = TestDriver::Active()) driver->FormShown(*this);
  top->show();
  top->raise();
  top->activateWindow();
  AlignControls();
  if (OnShow) RunHandler([&] { OnShow(this); });
  // A scaled form keeps its captions whole, also those that OnShow filled in.
  if (Shrunk) KeepCaptionsWhole(*this);
}

void TForm::Hide() {
  QWidget* top = Widget();
  if (!top->isVisible()) return;
  top->hide();
  if (OnHide) RunHandler([&] { OnHide(this); });
}

void TForm::ShowBlockingOthers() {
  Widget()->setWindowModality(Qt::ApplicationModal);
  Show();
}

bool TForm::BlocksOthers() const {
  return Widget()->isVisible() && Widget()->windowModality() == Qt::ApplicationModal;
}

bool TForm::Showing() const { return Widget()->isVisible(); }

TModalResult TForm::ShowModal() {
  const TActiveControlChangePause pause; // the form beneath does not follow this one's focus
  Result = mrNone;
  ModalState = true;
  Closing = false;
  Widget()->setWindowModality(Qt::ApplicationModal);
  Show();
  if (TestDriver* driver = TestDriver::Active()) {
    if (ModalState) driver->RunModalHandler(*this);
    if (ModalState) SetModalResult(mrCancel); // the handler left it open: closed by the box
  } else if (ModalState) {
    QEventLoop loop;
    ModalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    ModalLoop = nullptr;
  }
  ModalState = false;
  Widget()->setWindowModality(Qt::NonModal);
  return Result;
}

bool TForm::CloseQueryAllows() {
  bool canClose = true;
  if (OnCloseQuery) RunHandler([&] { OnCloseQuery(this, canClose); });
  return canClose;
}

void TForm::SetModalResult(TModalResult result) {
  Result = result;
  if (!ModalState || result == mrNone || Closing) return;
  // Closing a modal form: ask, then hide and leave the modal loop.
  if (!CloseQueryAllows()) {
    Result = mrNone;
    return;
  }
  // While OnClose runs the form is closing: a result it sets is kept, not a new close.
  Closing = true;
  TCloseAction action = TCloseAction::caHide;
  // A close handler that fails (its checks refused the entries) keeps the form open.
  if (OnClose && !RunHandler([&] { OnClose(this, action); })) action = TCloseAction::caNone;
  if (action == TCloseAction::caNone) {
    Closing = false;
    Result = mrNone;
    return;
  }
  Hide();
  ModalState = false;
  if (ModalLoop) ModalLoop->quit();
  if (action == TCloseAction::caFree) Release();
}

void TForm::Close() {
  if (ModalState) {
    SetModalResult(Result == mrNone ? mrCancel : Result);
    return;
  }
  if (Closing || !CloseQueryAllows()) return;
  TCloseAction action = TCloseAction::caHide;
  if (OnClose && !RunHandler([&] { OnClose(this, action); })) action = TCloseAction::caNone;
  if (action == TCloseAction::caNone) return;
  Closing = true;
  Hide();
  Closing = false;
  if (Application && Application->MainForm == this) {
    Application->Terminate();
    return;
  }
  if (action == TCloseAction::caFree) Release();
}

void TForm::SystemCloseRequest() { Close(); }

bool TForm::DialogKey(int key, TWinControl* focused) {
  TButton* button = nullptr;
  if (key == VK_ESCAPE) {
    button = FindButton(*this, [](const TButton& b) { return b.Cancel; });
  } else if (key == VK_RETURN) {
    button = dynamic_cast<TButton*>(focused);
    if (!button) button = FindButton(*this, [](const TButton& b) { return b.Default(); });
  }
  if (!button) return false;
  button->Click();
  return true;
}

void TForm::SelectNext(TWinControl* current, bool forward) {
  std::vector<TWinControl*> stops;
  CollectTabStops(*this, stops);
  if (stops.empty()) return;
  const auto at = std::find(stops.begin(), stops.end(), current);
  const int count = int(stops.size());
  int index = at == stops.end() ? (forward ? -1 : count) : int(at - stops.begin());
  index = (index + (forward ? 1 : count - 1)) % count;
  stops[std::size_t(index)]->SetFocus();
}

TWinControl* TForm::FocusedControl() const {
  for (QWidget* w = Widget()->focusWidget(); w && w != Widget(); w = w->parentWidget()) {
    const auto* bridge = w->findChild<detail::EventBridge*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bridge) continue;
    auto* control = dynamic_cast<TWinControl*>(bridge->Target());
    return control == this ? nullptr : control;
  }
  return nullptr;
}

void TForm::FocusArrived() {
  if (SettlingFocus) return; // looked at again once the running handler returns
  SettlingFocus = true;
  bool exited = false;
  for (int step = 0; step < MaxFocusSteps; ++step) {
    TWinControl* focused = FocusedControl();
    TWinControl* active = ActiveControl();
    if (!focused || focused == active) break;
    if (active && !exited) {
      exited = true;
      RunHandler([&] { active->DoExit(); });
      continue; // the check may have taken the focus back
    }
    Active = focused;
    ActiveWidget = focused->Widget();
    exited = false;
    RunHandler([&] { Screen.ActiveControlChanged(focused); });
    RunHandler([&] { focused->DoEnter(); });
  }
  SettlingFocus = false;
}

void TForm::Release() {
  QTimer::singleShot(0, Widget(), [this] { delete this; });
}

void ScaleForm(TForm& form, int width, int height, int percent) {
  if (percent < 100) {
    const double factor = percent / 100.0;
    ScaleControls(form, factor);
    width = ScaledPixels(width, factor);
    height = ScaledPixels(height, factor);
    form.Shrunk = true;
  }
  form.SetClientSize(width, height);
}

} // namespace qx
