// The About window: its title label, the memory figures it reads, and the web-site link.

#include "setup/PayAbout.h"

#include "common/LblEffct.h"
#include "core/PayGlobals.h"
#include "fixtures/ProgramState.h"
#include "fixtures/TestHome.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"

#include <QFile>
#include <gtest/gtest.h>

namespace qx {
namespace {

// Opens the About window over a made-up memory file and checks its captions, its title's look and
// its link. MemInfo writes the file and points QUILLEX_MEMINFO at it, so it has to be called
// before Run, which builds the form and shows it modally while the handler looks at it. TearDown
// removes the variable, so no later test reads the made-up figures, and fails the test on any box
// or form the driver did not expect.
class AboutTest : public testing::Test {
protected:
  void SetUp() override { test::ResetProgramState(); }
  void TearDown() override {
    qunsetenv("QUILLEX_MEMINFO");
    EXPECT_TRUE(Driver.Unexpected.empty());
    EXPECT_TRUE(Driver.UnexpectedForms.empty());
  }
  // Points the memory figures at a file holding text; a null text names a missing file.
  static void MemInfo(const char* text) {
    const QString path = test::TestHome() + "/meminfo";
    QFile::remove(path);
    // With a null text the old file is already gone and the variable still names its path, so the
    // form finds nothing to read.
    if (text) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(text);
    }
    qputenv("QUILLEX_MEMINFO", path.toUtf8());
  }
  TModalResult Run(const std::function<void(TFrmAbout&)>& handler) {
    Driver.OnModal("TFrmAbout", [&](TForm& f) { handler(static_cast<TFrmAbout&>(f)); });
    TFrmAbout form(Application);
    return form.ShowModal();
  }

  TestDriver Driver;
};

TEST_F(AboutTest, ShowsTitleVersionAndTheMemoryFigures) {
  // FreeRes shows the share in use, not the share free: 4078576 of 16314304 kB available is 25%,
  // so the caption is 75%. Without a MemAvailable line it falls back to 0%, even if MemFree is
  // given.
  const struct {
    const char* MemInfo;
    const char* PhysMem;
    const char* FreeRes;
  } cases[] = {
      {"MemTotal:       16314304 kB\nMemFree:         1000000 kB\nMemAvailable:    4078576 kB\n", "16,314,304 KB",
       "75%"},
      {"MemTotal:    1024 kB\nMemFree:    1024 kB\n", "1,024 KB", "0%"}, // a kernel without MemAvailable
      {"MemTotal:    999 kB\nMemAvailable:    0 kB\n", "999 KB", "100%"},
      {nullptr, " KB", "0%"}, // nothing to read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.PhysMem);
    MemInfo(c.MemInfo);
    Run([&](TFrmAbout& f) {
      EXPECT_EQ(f.LblProductName->Caption(), "Quillex 2021");
      EXPECT_EQ(f.LblVersion->Caption(), "Version 2021.05-X64");
      EXPECT_EQ(f.PhysMem->Caption(), c.PhysMem);
      EXPECT_EQ(f.FreeRes->Caption(), c.FreeRes);
    });
  }
}

TEST_F(AboutTest, TheTitleIsBoldTahomaInBlackOverAFourPixelGreyShadow) {
  // The form is never shown here: the title has these properties from construction on.
  TFrmAbout form(Application);
  const TLabelEffect& title = *form.LblProductName;
  EXPECT_EQ(title.Font().Name, "Tahoma");
  EXPECT_TRUE(title.Font().Bold);
  EXPECT_EQ(title.Font().Size, 18); // 24 pixels
  EXPECT_EQ(title.ColourFace(), clBlack);
  EXPECT_EQ(title.EffectStyle(), TEffectStyle::esCustom);
  EXPECT_EQ(title.DepthHighlight(), 0);
  EXPECT_EQ(title.DepthShadow(), 4);
  EXPECT_EQ(title.DirectionShadow(), TEffectDirection::edDownRight);
  EXPECT_EQ(title.ColourShadow(), clGray);
  EXPECT_EQ(title.AnimationTimer(), nullptr);
}

TEST_F(AboutTest, TheWebSiteLinkOpensTheHomePageAndCloses) {
  MemInfo(nullptr);
  EXPECT_NE(Run([](TFrmAbout& f) { TestDriver::Click(*f.LblWebSite); }), mrOk);
  EXPECT_EQ(Driver.OpenedAddresses, std::vector<QString>{TFrmAbout::HomePageAddress});
}

} // namespace
} // namespace qx
