// The tax-form windows' pages: scrolled to their top-left and bottom-right ends, each shows
// the matching corner of its page (pictures and the boxes laid over them), as shown on the
// screen the tests run on. Scrolled to the start, the picture of the printed form's first
// page (on the windows that show one) shows whole across, clear of the scroll bar, and
// begins above the form's title row, so that no printed line is cut at its top.

#include "TaxFormFixture.h"

#include "fixtures/PagePictures.h"
#include "fixtures/SampleRecords.h"
#include "forms/Form1094C.h"
#include "forms/Form1095C.h"
#include "forms/Form940.h"
#include "forms/Form941.h"
#include "forms/Form944.h"
#include "forms/FormW2.h"
#include "forms/FormW3.h"
#include "forms/PayNJUDI.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>

namespace qx {
namespace {

// The page of a scroll box: everything shown in it, in the box's page coordinates.
QRect PageOf(const TScrollBox& box) {
  QRect page;
  for (int i = 0; i < box.ControlCount(); ++i)
    if (const TControl& c = *box.ControlAt(i); c.Visible()) page |= c.Widget()->geometry();
  return page;
}

// The picture at the top of the page.
const TImage* TopPicture(const TScrollBox& box) {
  const TImage* top = nullptr;
  for (int i = 0; i < box.ControlCount(); ++i)
    if (const auto* image = dynamic_cast<const TImage*>(box.ControlAt(i)); image && image->Visible())
      if (!top || image->Top() < top->Top()) top = image;
  return top;
}

// The number of rows at the top of the image with nothing printed on them.
int BlankRowsAtTop(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) return y;
  return image.height();
}

// Scrolls both ways to the start (or the end) and gives back the part of the page in view.
QRect InView(TScrollBox& box, bool toEnd) {
  for (TScrollBarKind kind : {TScrollBarKind::sbHorizontal, TScrollBarKind::sbVertical}) {
    TControlScrollBar bar(box, kind);
    bar.SetPosition(toEnd ? bar.Range() : 0);
  }
  const QWidget* viewport = static_cast<const QScrollArea*>(box.Widget())->viewport();
  return QRect(box.ContainerWidget()->mapFrom(viewport, QPoint(0, 0)), viewport->size());
}

class TaxFormPagesTest : public test::TaxFormTest {
public:
  // Shows the window and scrolls its page (the scroll box boxName) to both ends.
  template <class Form> void ScrollToEnds(const char* className, const char* boxName) {
    SCOPED_TRACE(className);
    Driver.OnModal(className, [boxName](TForm& form) {
      QApplication::processEvents();
      auto* box = dynamic_cast<TScrollBox*>(form.FindComponent(boxName));
      ASSERT_NE(box, nullptr);
      const QRect page = PageOf(*box);
      ASSERT_FALSE(page.isEmpty());
      const QRect start = InView(*box, false);
      EXPECT_TRUE(start.contains(page.topLeft()))
          << "top-left " << page.left() << "," << page.top() << " not in view from " << start.left() << ","
          << start.top();
      const QRect end = InView(*box, true);
      EXPECT_TRUE(end.contains(page.bottomRight()))
          << "bottom-right " << page.right() << "," << page.bottom() << " not in view; the view ends at "
          << end.right() << "," << end.bottom();
      const TImage* picture = TopPicture(*box);
      if (!picture) return; // a page spelled out in controls
      const QRect across = picture->Widget()->geometry();
      EXPECT_LE(across.right(), start.right()) << picture->Name().toStdString() << " ends at " << across.right()
                                               << ", under the scroll bar; the view ends at " << start.right();
      const QImage image = static_cast<const QLabel*>(picture->Widget())->pixmap().toImage();
      EXPECT_GE(BlankRowsAtTop(image), 2) << picture->Name().toStdString() << " cuts a printed line at its top";
    });
    Form form(Application);
    form.ShowModal();
  }
};

TEST_F(TaxFormPagesTest, EachPageScrollsToEveryEdge) {
  test::InstallPagePictures();
  Open(test::SmallCompany(), {test::ProcessedEmployee(1, 1000)});
  using Run = void (TaxFormPagesTest::*)(const char*, const char*);
  const struct {
    Run Show;
    const char* Class;
    const char* Box;
  } windows[] = {
      {&TaxFormPagesTest::ScrollToEnds<TFrm941>, "TFrm941", "ScrollBox"},
      {&TaxFormPagesTest::ScrollToEnds<TFrm944>, "TFrm944", "ScrollBox"},
      {&TaxFormPagesTest::ScrollToEnds<TFrmNJUDI>, "TFrmNJUDI", "ScrollBox1"},
      {&TaxFormPagesTest::ScrollToEnds<TFrm940>, "TFrm940", "ScrollBox"},
      {&TaxFormPagesTest::ScrollToEnds<TFrm1094C>, "TFrm1094C", "ScrollBox"},
      {&TaxFormPagesTest::ScrollToEnds<TFrm1095C>, "TFrm1095C", "ScrollBox"},
      {&TaxFormPagesTest::ScrollToEnds<TFrmW2>, "TFrmW2", "ScrollBox"},
      {&TaxFormPagesTest::ScrollToEnds<TFrmW3>, "TFrmW3", "ScrollBox"},
  };
  for (const auto& w : windows) (this->*w.Show)(w.Class, w.Box);
}

} // namespace
} // namespace qx
