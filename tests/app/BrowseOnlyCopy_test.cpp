// A second running copy of the program: another process holds the client and the shared
// state and city tables, so this copy opens them browse-only. Every window the program
// opens closes there without a message (but the notice of a held table as its window opens)
// and without writing (the held files keep every byte), also after the user changed an entry
// or moved to another record: nothing that cannot be recorded is tried. What is not the
// client's (the user's settings) is kept.

#include "app/ProgramEntry.h"
#include "common/DollarEdit.h"
#include "core/CommandRegistry.h"
#include "core/FormFields.h"
#include "core/PayDataModule.h"
#include "core/PayManual.h"
#include "core/RSNavigator.h"
#include "core/RecordSet.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/MainWindowCase.h"
#include "fixtures/OtherProcessHold.h"
#include "fixtures/SampleRecords.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"
#include "setup/PayCompany.h"
#include "setup/PayEmployee.h"
#include "setup/PayState.h"

#include <QCryptographicHash>
#include <QFile>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qx {
namespace {

QByteArray HashOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// What the user does in a window before leaving it.
using TUse = std::function<void(TForm&)>;

// Moves to the next record where the window has a navigator, then presses Esc. A window
// that Esc does not close is then closed as its title bar's close button closes it.
void MoveOnAndPressEsc(TForm& form) {
  if (auto* nav = dynamic_cast<TRSNavigator*>(form.FindComponent("RSNavigator")); nav && nav->NavBtnNext->Enabled())
    TestDriver::Click(*nav->NavBtnNext);
  TWinControl* focused = form.ActiveControl();
  TestDriver::PressKey(focused ? *focused : form, VK_ESCAPE);
}

// Types into a field of the window and presses its Close button.
template <class Window> TUse ChangeAndClose(const char* field) {
  return [field](TForm& form) {
    auto& window = static_cast<Window&>(form);
    FormControl<TEdit>(window, field).SetText("Changed here");
    TestDriver::Click(*window.BtnClose);
  };
}

class BrowseOnlyCopy : public test::MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    RegisterProgramCommands();
    // Opened by its menu command once a pay period is set; shown here as that command shows it.
    RegisterWindowRunner("TFrmManual", [] { return std::make_unique<TFrmManual>(Application)->ShowModal(); });
    test::WriteClient(Client, test::ValidCompany(5),
                      {test::ValidEmployee(1, "111-22-3333"), test::ValidEmployee(2, "222-33-4444")});
    FrmDataModule->OpenClientFile(Client); // makes the shared tables
    FrmDataModule->RSEmployee->CloseRecSet();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    Holds.clear();
    ClearCommands();
  }

  // Opens the client while another running copy holds these files.
  void OpenWhileHeld(const QStringList& held) {
    HeldFiles = held;
    for (const QString& file : held) {
      Holds.push_back(std::make_unique<test::OtherProcessHold>(file));
      ASSERT_TRUE(Holds.back()->Holding) << file.toStdString();
    }
    FrmDataModule->OpenClientFile(Client);
    ASSERT_TRUE(FileIsOpen);
    Driver.Boxes.clear(); // the browse-only notice
  }

  QStringList AllFiles() const { return {Client, SiblingFileName(Client, ".C21"), StateFileName, CityFileName}; }

  std::map<QString, QByteArray> Hashes() const {
    std::map<QString, QByteArray> hashes;
    for (const QString& file : AllFiles()) hashes[file] = HashOf(file);
    return hashes;
  }

  // Shows each window and uses it; each must then close, and no message box may appear
  // but the notice of a held table as its window opens.
  void ExpectEachClosesSilently(const std::vector<std::pair<QString, TUse>>& windows) {
    for (const auto& [name, use] : windows) {
      SCOPED_TRACE(name.toStdString());
      Driver.Boxes.clear();
      Driver.OnModal(name, use);
      EXPECT_NE(RunWindow(name), mrNone) << "the window stayed open";
      std::vector<ShownBox> boxes = Driver.Boxes;
      if (const auto table = HeldTableOf(name)) {
        ASSERT_FALSE(boxes.empty()) << "no notice of the held table";
        EXPECT_EQ(boxes.front().Text, TildeToLineBreak(TRecordSet::BrowseOnlyNotice(*table, true)));
        EXPECT_EQ(boxes.front().Flags, unsigned(MB_ICONINFORMATION));
        boxes.erase(boxes.begin());
      }
      for (const ShownBox& box : boxes) ADD_FAILURE() << "message: " << box.Text.toStdString();
    }
  }

  // The table a table window shows, while another copy holds it.
  std::optional<QString> HeldTableOf(const QString& window) const {
    const QString table = window == "TFrmState" ? StateFileName : window == "TFrmCity" ? CityFileName : QString();
    if (!table.isEmpty() && HeldFiles.contains(table)) return table;
    return std::nullopt;
  }

  const QString Client = DataFolder + "ACME.P21";
  std::vector<std::unique_ptr<test::OtherProcessHold>> Holds;
  QStringList HeldFiles;
};

TEST_F(BrowseOnlyCopy, EveryWindowClosesWithoutAMessageAndWritesNothing) {
  OpenWhileHeld(AllFiles());
  ASSERT_TRUE(FrmDataModule->RSEmployee->BrowseOnly());
  const auto before = Hashes();
  const QString address = "https://pay.example.com/";
  std::vector<std::pair<QString, TUse>> windows = {
      {"TFrmEmployee", ChangeAndClose<TFrmEmployee>("FirstName")},
      {"TFrmCompany",
       [&](TForm& form) {
         static_cast<TFrmCompany&>(form).URL_EFTPS->SetText(address);
         ChangeAndClose<TFrmCompany>("Name")(form);
       }},
  };
  const QStringList names = RegisteredWindowNames();
  ASSERT_TRUE(names.contains("TFrmEmployee") && names.contains("TFrm941") && names.contains("TFrmManual"));
  for (const QString& name : names) windows.emplace_back(name, MoveOnAndPressEsc);
  ExpectEachClosesSilently(windows);
  EXPECT_EQ(Hashes(), before);
  // The tax-payment addresses are this user's settings, not the client's: they are kept.
  EXPECT_EQ(FederalPaymentAddress.toStdString(), address.toStdString());
}

// Another copy holds only the shared tables (it has another client open): each table
// window says so as it opens, takes no typing and writes nothing, while this copy's own
// client stays writable. Once the other copy has let go, the next window takes the table
// for writing and records what is typed.
TEST_F(BrowseOnlyCopy, TableWindowsSayAnotherCopyHoldsTheTablesAndTakeThemOnceLetGo) {
  OpenWhileHeld({StateFileName, CityFileName});
  ASSERT_FALSE(FrmDataModule->RSEmployee->BrowseOnly());
  ASSERT_TRUE(FrmDataModule->RSState->BrowseOnly() && FrmDataModule->RSCity->BrowseOnly());
  const auto before = Hashes();
  const auto typeWages = [](const char* wages) {
    return [wages](TForm& form) {
      auto& window = static_cast<TFrmState&>(form);
      TestDriver::Focus(*window.BaseWages);
      TestDriver::TypeText(*window.BaseWages, wages);
      TestDriver::Click(*window.BtnClose);
    };
  };
  QString typed;
  ExpectEachClosesSilently({{"TFrmState",
                             [&](TForm& form) {
                               typeWages("250")(form);
                               typed = static_cast<TFrmState&>(form).BaseWages->Text();
                             }},
                            {"TFrmCity", MoveOnAndPressEsc}});
  EXPECT_EQ(typed.toStdString(), "0.00");
  EXPECT_EQ(Hashes(), before);

  Holds.clear();
  HeldFiles.clear();
  Driver.Boxes.clear();
  Driver.OnModal("TFrmState", typeWages("250"));
  EXPECT_NE(RunWindow("TFrmState"), mrNone);
  EXPECT_TRUE(Driver.Boxes.empty());
  TRecordSet& states = *FrmDataModule->RSState;
  ASSERT_FALSE(states.BrowseOnly());
  states.GetRec();
  EXPECT_EQ(StateRec.BaseWages, 250);
  EXPECT_NE(Hashes()[StateFileName], before.at(StateFileName));
}

} // namespace
} // namespace qx
