// The company form: its checks in order, the state buttons, what showing it fills in,
// closing (posting the company and recomputing every employee's gross and net pay), the
// New Jersey report item, and a browse-only client.

#include "setup/PayCompany.h"

#include "common/DollarEdit.h"
#include "common/FilterEdit.h"
#include "common/StateEdit.h"
#include "common/TabListBox.h"
#include "common/ToolBox.h"
#include "core/CommandRegistry.h"
#include "core/PayDataModule.h"
#include "core/PayGlobals.h"
#include "core/PayRecords.h"
#include "core/RecordSet.h"
#include "core/StateList.h"
#include "fixtures/ClientFiles.h"
#include "fixtures/ProgramState.h"
#include "fixtures/SampleRecords.h"
#include "platform/sys/SharedFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestDriver.h"
#include "setup/SetupCommands.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace qx {
namespace {

// Drives the company form over real client files in a temporary folder and compares three places:
// the controls, the global CompanyRec and the records on disk. Open writes and opens a client,
// Show displays the form without waiting, and RunModal goes through the command table when a test
// needs the modal close. The constants are state numbers counted from 1, so the per-state arrays
// and list items are indexed with the number less 1.
constexpr int CA = 5, NJ = 33, WY = 54;

// A company that passes every check, its own state California.
CompanyData ValidCompany() { return test::ValidCompany(CA); }

// Column c (0..3) of an employee with every earnings item, tips, deductions and liabilities.
EmployeeData Earner(int number) {
  EmployeeData e{};
  e.EmployeeNum = number;
  for (std::size_t c = 0; c < 4; ++c) {
    // Differs for each employee and column, so a value posted to the wrong place is noticed:
    // employee 2 has 21, 22, 23 and 24.
    const double k = double(number * 10 + int(c) + 1);
    for (AmountItem* item : {&e.Wages, &e.OverTimePay, &e.HolidayPay, &e.VacationPay, &e.SickPay, &e.OtherTimePay,
                             &e.Bonus, &e.DepCareBen, &e.FringeBen, &e.UserPay1, &e.UserPay2, &e.UserPay3,
                             &e.UserPay4, &e.UserPay5})
      (*item)[c] = k;
    // Offset by 100 so that tips are never equal to one of the earnings items, and a sum that
    // wrongly takes or drops them differs.
    e.Tips[c] = 100 + k;
    e.TotalDeduct[c] = 3 * k;
    e.TotalLib[c] = 7; // not a sum of anything: the close leaves it alone
    // No sum of the parts can give -1, so this value left in the file means the close did not
    // recompute the record.
    e.GrossWages[c] = -1;
    e.NetPay[c] = -1;
  }
  return e;
}

// Shared by the plain tests and, through CompanyRules, by the table of checks. Each test gets its
// own folder, client and form, while the program's globals, the command table and the application
// title are reset or put back around it.
class CompanyFormTest : public testing::Test {
public:
  void SetUp() override {
    test::ResetProgramState();
    SavedTitle = std::exchange(Application->Title, "Quillex 2021");
    // The command table outlives a test. It has to start empty because the New Jersey report test
    // expects its menu item to be disabled until a command is registered.
    ClearCommands();
  }
  void TearDown() override {
    // The form goes before the client whose records it shows. The members are declared in the
    // order that gives the same sequence on plain destruction.
    Form.reset();
    Client.reset();
    ClearCommands();
    Application->Title = SavedTitle;
    EXPECT_TRUE(Driver.Unexpected.empty());
    EXPECT_TRUE(Driver.UnexpectedForms.empty());
  }

  // Writes the files before opening them, so a test that opens a second client first resets Form
  // and Client; otherwise the old client would still be open on the files being rewritten.
  void Open(const CompanyData& company, const std::vector<EmployeeData>& staff = {Earner(1)}) {
    test::WriteClient(EmployeeFile, company, staff);
    Client.emplace(EmployeeFile);
  }
  // The form shown without waiting, over the open client.
  TFrmCompany& Show() {
    Form = std::make_unique<TFrmCompany>(Application);
    Form->Show();
    Application->ProcessMessages(); // the window becomes active and takes the focus
    return *Form;
  }
  // The form shown modally through the command table, as the menus open it.
  void RunModal(const std::function<void(TFrmCompany&)>& handler) {
    RegisterSetupWindows();
    // Set before the command runs, because RunCommand shows the form modally and the handler is
    // what works it meanwhile. The checks on the stored files follow after the return.
    Driver.OnModal("TFrmCompany", [&](TForm& f) { handler(static_cast<TFrmCompany&>(f)); });
    ASSERT_TRUE(RunCommand("TFrmCompany", nullptr));
  }
  // Reads record n, counted from 1, straight from the file at (n - 1) * sizeof(Record), past the
  // client's own buffers. Tests thus see what was really posted and not what merely stands in
  // CompanyRec or EmployeeRec. A failed open, seek or read fails the test but still returns a
  // record, zeroed where nothing was read.
  template <class Record> Record Stored(const QString& path, int n) {
    QFile file(path);
    Record r{};
    EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.seek(qint64(n - 1) * qint64(sizeof r)) &&
                file.read(reinterpret_cast<char*>(&r), sizeof r) == qint64(sizeof r));
    return r;
  }
  CompanyData StoredCompany() { return Stored<CompanyData>(Dir.filePath("ACME.C21"), 1); }
  EmployeeData StoredEmployee(int n) { return Stored<EmployeeData>(EmployeeFile, n); }
  std::vector<QString> BoxTexts() const {
    std::vector<QString> texts;
    for (const ShownBox& b : Driver.Boxes) texts.push_back(b.Text);
    return texts;
  }

  TestDriver Driver;
  QTemporaryDir Dir;
  // Initialised from Dir, so it must stay declared after it.
  const QString EmployeeFile = Dir.filePath("ACME.P21");
  std::optional<test::OpenClient> Client;
  std::unique_ptr<TFrmCompany> Form;
  QString SavedTitle;
};

// ---- Checks ------------------------------------------------------------------------------

struct RuleCase {
  const char* Name;
  // Applied to a form that shows ValidCompany, so a case spells out only what differs from entries
  // that pass.
  std::function<void(TFrmCompany&)> Enter;
  const char* Message; // empty: the entries pass
  // Name of the control that must have the focus after the failure; not looked at when the entries
  // pass.
  const char* Field;
};

// GoogleTest finds this by argument lookup and prints the case's name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.Name; }

// Fills in the whole foreign address, so that a case can blank one field and be sure that no other
// foreign check fails first.
void Foreign(TFrmCompany& f) {
  f.ForeignAdr->SetChecked(true);
  f.ForeignCountry->SetText("Canada");
  f.ForeignProvCo->SetText("ON");
  f.ForeignZipCode->SetText("K1A0B1");
}
// Completes all three designee fields for the same reason: each case then spoils just one.
void WithDesignee(TFrmCompany& f) {
  f.Designee->SetChecked(true);
  f.DesigneeName->SetText("Dee");
  f.DesigneePhone->SetText("609-555-0101");
  f.DesigneePIN->SetText("12345");
}

// Listed in the order in which the form checks. Name becomes part of the test name, so it must be
// unique and hold only letters and digits.
const RuleCase RuleCases[] = {
    {"R1NameBlank", [](TFrmCompany& f) { f.Name->SetText("  "); }, "Company name is missing", "Name"},
    {"R1BeforeAllOthers",
     [](TFrmCompany& f) {
       // Three fields are at fault at once; the message must be the one for the name, which shows
       // that checking stops at the first failure.
       f.Name->SetText("");
       f.ZipCode->SetText("");
       f.StateID->SetText("");
     },
     "Company name is missing", "Name"},
    {"R2AddressBlank", [](TFrmCompany& f) { f.Address->SetText(""); }, "Address is missing", "Address"},
    {"R3CityBlank", [](TFrmCompany& f) { f.City->SetText(""); }, "City name is missing", "City"},
    {"R4NoState", [](TFrmCompany& f) { f.State->SetItemIndex(-1); }, "State name is missing", "State"},
    {"R5ZipFourDigits", [](TFrmCompany& f) { f.ZipCode->SetText("8540"); }, "Zip code is invalid", "ZipCode"},
    {"R5ZipTrailingDash", [](TFrmCompany& f) { f.ZipCode->SetText("08540-"); }, "Zip code is invalid", "ZipCode"},
    {"R6PhoneEmpty", [](TFrmCompany& f) { f.PhoneNumber->SetText(""); }, "Telephone number is invalid",
     "PhoneNumber"},
    {"R7UnassignedPrefix", [](TFrmCompany& f) { f.FederalID->SetText("07-1234567"); },
     "Federal I.D. number is invalid", "FederalID"},
    {"R8NoPeriod", [](TFrmCompany& f) { f.EmailAddress->SetText("a@b"); }, "E-mail address is invalid",
     "EmailAddress"},
    {"R8NoAtSign", [](TFrmCompany& f) { f.EmailAddress->SetText("pay.acme.com"); }, "E-mail address is invalid",
     "EmailAddress"},
    {"R9FourCharIDBlank", [](TFrmCompany& f) { f.FourCharID->SetText(""); },
     "Four character I.D. is missing\rPress F1 for help on this field", "FourCharID"},
    {"R10Country",
     [](TFrmCompany& f) {
       Foreign(f);
       f.ForeignCountry->SetText("");
     },
     "Foreign country name is missing", "ForeignCountry"},
    {"R11Province",
     [](TFrmCompany& f) {
       Foreign(f);
       f.ForeignProvCo->SetText(" ");
     },
     "Foreign county/province name is missing", "ForeignProvCo"},
    {"R12PostalCode",
     [](TFrmCompany& f) {
       Foreign(f);
       f.ForeignZipCode->SetText("");
     },
     "Foreign postal code is missing", "ForeignZipCode"},
    {"R13AccountID", [](TFrmCompany& f) { f.DirDeposit->SetChecked(true); }, "Company Account I.D. is missing",
     "AccountID"},
    {"R14DesigneeName",
     [](TFrmCompany& f) {
       WithDesignee(f);
       f.DesigneeName->SetText("");
     },
     "Designee name is missing", "DesigneeName"},
    {"R15DesigneePhone",
     [](TFrmCompany& f) {
       WithDesignee(f);
       f.DesigneePhone->SetText("");
     },
     "Designee phone number is invalid", "DesigneePhone"},
    {"R16DesigneePIN",
     [](TFrmCompany& f) {
       WithDesignee(f);
       f.DesigneePIN->SetText("1234");
     },
     "Designee PIN is invalid", "DesigneePIN"},
    {"R17NameWithoutTitle", [](TFrmCompany& f) { f.SignerName->SetText("Sam Smith"); }, "Signer title is missing",
     "SignerTitle"},
    {"R18SignWithoutName", [](TFrmCompany& f) { f.SignForm->SetChecked(true); }, "Signer name is missing.",
     "SignerName"},
    {"R19RateWithoutID",
     [](TFrmCompany& f) {
       f.StateID->SetText("");
       // Clears the wage base but not the stored unemployment rate, so rates alone ask for the
       // I.D. here.
       f.UnempMaxWage->SetValue(0);
       f.DisbTaxRate->SetValue(0.5);
     },
     "State I.D. number is missing", "StateID"},
    {"R20WageBaseWithoutID",
     [](TFrmCompany& f) {
       f.StateID->SetText("");
       // With the unemployment rate and wage base both 0, the disability wage base of 1000 is the
       // entry left to ask for the I.D.
       f.UnempTaxRate->SetValue(0);
       f.UnempMaxWage->SetValue(0);
       f.DisbMaxWage->SetValue(1000);
     },
     "State I.D. number is missing", "StateID"},
    // Entries that pass.
    {"AsStored", [](TFrmCompany&) {}, "", ""},
    {"ForeignWithoutStateOrZip",
     [](TFrmCompany& f) {
       Foreign(f);
       // No state and a three-character zip code would each fail in a domestic address; with the
       // foreign box checked neither is looked at.
       f.State->SetItemIndex(-1);
       f.ZipCode->SetText("K1A");
     },
     "", ""},
    {"EmptyEmail", [](TFrmCompany& f) { f.EmailAddress->SetText(""); }, "", ""},
    {"TitleWithoutName", [](TFrmCompany& f) { f.SignerTitle->SetText("Owner"); }, "", ""},
    {"FullDesigneeAndAccount",
     [](TFrmCompany& f) {
       WithDesignee(f);
       f.DirDeposit->SetChecked(true);
       f.AccountID->SetText("A1");
     },
     "", ""},
    {"NoRatesNoID",
     [](TFrmCompany& f) {
       f.StateID->SetText("");
       // Both have to go: either one left above 0 would make the blank I.D. an error.
       f.UnempTaxRate->SetValue(0);
       f.UnempMaxWage->SetValue(0);
     },
     "", ""},
};

class CompanyRules : public CompanyFormTest, public testing::WithParamInterface<RuleCase> {};

TEST_P(CompanyRules, FirstFailingCheckFocusesItsField) {
  Open(ValidCompany());
  TFrmCompany& form = Show();
  GetParam().Enter(form);
  const QString expected = GetParam().Message;
  try {
    // Both outcomes are checked. Returning normally is right only for a case with an empty
    // message, and a throw in such a case fails below, because the exception's text is then
    // compared with the empty string.
    form.ValidateFields();
    EXPECT_TRUE(expected.isEmpty()) << "passed; expected: " << expected.toStdString();
  } catch (const EFieldException& e) {
    EXPECT_EQ(e.message(), expected);
    ASSERT_NE(form.ActiveControl(), nullptr);
    // The form moves the focus itself before the exception arrives here; the test does nothing to
    // place it.
    EXPECT_EQ(form.ActiveControl()->Name(), GetParam().Field);
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, CompanyRules, testing::ValuesIn(RuleCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- State buttons -------------------------------------------------------------------------

TEST_F(CompanyFormTest, StateButtonsStopAtTheEndsAndAltKeysFollowThem) {
  CompanyData c = ValidCompany();
  // The first state, where First and Prior have nowhere to go. CurrentState counts from 1, so its
  // I.D. is StateID[0].
  c.CurrentState = 1;
  c.StateID[0] = "AK-1";
  c.StateID[1] = "AL-2";
  Open(c);
  TFrmCompany& form = Show();
  EXPECT_FALSE(form.BtnFirst->Enabled());
  EXPECT_FALSE(form.BtnPrior->Enabled());
  EXPECT_TRUE(form.BtnNext->Enabled());
  // Left unsaved on purpose: a key that got through to a disabled button would store it, and
  // CompanyRec would then no longer hold AK-1.
  form.StateID->SetText("AK-9");
  TestDriver::PressKey(*form.StateID, 'F', ssAlt);
  TestDriver::PressKey(*form.StateID, 'P', ssAlt);
  EXPECT_EQ(CompanyRec.CurrentState, 1); // nothing pressed: the entry is not even stored
  EXPECT_EQ(CompanyRec.StateID[0].Get(), "AK-1");
  EXPECT_EQ(form.StateID->Text(), "AK-9");

  TestDriver::PressKey(*form.StateID, 'N', ssAlt);
  EXPECT_EQ(CompanyRec.CurrentState, 2);
  EXPECT_EQ(CompanyRec.StateID[0].Get(), "AK-9"); // the state left was stored
  EXPECT_EQ(form.CurrentState->Text(), "AL");
  EXPECT_EQ(form.StateID->Text(), "AL-2");
  EXPECT_EQ(form.ActiveControl(), form.StateID);

  TestDriver::PressKey(*form.StateID, 'L', ssAlt);
  EXPECT_EQ(CompanyRec.CurrentState, WY);
  EXPECT_FALSE(form.BtnNext->Enabled());
  EXPECT_FALSE(form.BtnLast->Enabled());
  // Next is disabled on the last state, so its key must not carry CurrentState past 54, the end of
  // the list.
  TestDriver::PressKey(*form.StateID, 'N', ssAlt);
  EXPECT_EQ(CompanyRec.CurrentState, WY);
  TestDriver::PressKey(*form.StateID, 'P', ssAlt);
  EXPECT_EQ(CompanyRec.CurrentState, WY - 1);
  TestDriver::PressKey(*form.StateID, 'F', ssAlt);
  EXPECT_EQ(CompanyRec.CurrentState, 1);
  EXPECT_EQ(form.StateID->Text(), "AK-9");
  EXPECT_TRUE(Driver.Boxes.empty());
}

TEST_F(CompanyFormTest, LeavingAStateWithARateAndNoIDFailsAndStaysThere) {
  Open(ValidCompany());
  TFrmCompany& form = Show();
  // ValidCompany has a rate of 3.4 for California, so the state cannot be left without an I.D. The
  // refusal comes before anything is stored, and CompanyRec keeps the old number although the
  // field is blank.
  form.StateID->SetText("");
  TestDriver::Click(*form.BtnNext);
  ASSERT_EQ(BoxTexts(), std::vector<QString>{"The state I.D. number is missing"});
  EXPECT_EQ(Driver.Boxes[0].Flags, MB_ICONSTOP);
  EXPECT_EQ(CompanyRec.CurrentState, CA);
  EXPECT_EQ(form.CurrentState->Text(), "CA");
  EXPECT_EQ(CompanyRec.StateID[CA - 1].Get(), "123-4567"); // nothing stored
  EXPECT_EQ(form.UnempTaxRate->Value(), 3.4);
}

TEST_F(CompanyFormTest, TheNewJerseyItemShowsOnlyOnNewJerseyAlsoAfterPickingIt) {
  Open(ValidCompany());
  TFrmCompany& form = Show();
  EXPECT_FALSE(form.RuntheNJUIDIRateChangeUtility->Visible());
  Driver.OnModal("TFrmStateList", [](TForm& f) {
    auto& list = static_cast<TFrmStateList&>(f);
    list.StateListBox->SetItemIndex(NJ - 1);
    list.BtnOk->Click();
  });
  TestDriver::Click(*form.BtnList);
  EXPECT_EQ(CompanyRec.CurrentState, NJ);
  EXPECT_EQ(form.CurrentState->Text(), "NJ");
  EXPECT_TRUE(form.RuntheNJUIDIRateChangeUtility->Visible());
  // Cancelling the list leaves the state as it is.
  Driver.OnModal("TFrmStateList", [](TForm& f) { static_cast<TFrmStateList&>(f).BtnCancel->Click(); });
  TestDriver::Click(*form.BtnList);
  EXPECT_EQ(CompanyRec.CurrentState, NJ);
  // Moves from state 33 to 34, so the item must be hidden again by the buttons as well as by the
  // list.
  TestDriver::Click(*form.BtnNext);
  EXPECT_FALSE(form.RuntheNJUIDIRateChangeUtility->Visible());
}

// ---- Showing -------------------------------------------------------------------------------

TEST_F(CompanyFormTest, ANewJerseyCompanyWithoutAStatePaymentAddressGetsNewJerseys) {
  // Three cases: a blank address is filled in for New Jersey, an address already there is kept,
  // and a blank one stays blank for another state.
  struct {
    int State;
    QString Stored;
    QString Shown;
  } cases[] = {{NJ, "", NewJerseyFilingAddress},
               {NJ, "https://state.example", "https://state.example"},
               {CA, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.State);
    Form.reset();
    Client.reset();
    CompanyData company = ValidCompany();
    company.CurrentState = c.State;
    Open(company);
    // Has to be set before Show, since showing the form is what fills in the blank address.
    StatePaymentAddress = c.Stored;
    TFrmCompany& form = Show();
    EXPECT_EQ(StatePaymentAddress, c.Shown);
    EXPECT_EQ(form.URL_State->Text(), c.Shown);
    EXPECT_EQ(form.RuntheNJUIDIRateChangeUtility->Visible(), c.State == NJ);
  }
}

TEST_F(CompanyFormTest, ShowingFocusesWhatIsMissing) {
  // Opened for the payment addresses: they are marked and the flag is used up.
  Open(ValidCompany());
  // A global request read once: Show clears it, so the next time the form opens it takes its usual
  // focus.
  EPaySetupMode = true;
  TFrmCompany& form = Show();
  EXPECT_FALSE(EPaySetupMode);
  EXPECT_EQ(form.URL_EFTPS->Color(), QColor(Qt::yellow));
  EXPECT_EQ(form.URL_State->Color(), QColor(Qt::yellow));
  EXPECT_EQ(form.ActiveControl(), form.URL_EFTPS);
  Form.reset();
  Client.reset();

  CompanyData incomplete = ValidCompany();
  incomplete.FourCharID = "";
  Open(incomplete);
  TFrmCompany& incompleteForm = Show();
  // A blank FourCharID marks the setup as incomplete, yet the focus goes to TradeName and not to
  // the blank field.
  EXPECT_EQ(incompleteForm.ActiveControl(), incompleteForm.TradeName);
  Form.reset();
  Client.reset();

  incomplete.UnempMaxWage[CA - 1] = 0; // wins over the incomplete setup
  Open(incomplete);
  TFrmCompany& withoutWageBase = Show();
  EXPECT_EQ(withoutWageBase.ActiveControl(), withoutWageBase.UnempMaxWage);
}

TEST_F(CompanyFormTest, CheckBoxesEnableTheirFields) {
  CompanyData c = ValidCompany();
  // Starts checked while the other two boxes start unchecked, so the clicks below test both
  // directions: two groups become enabled and the account field becomes disabled.
  c.DirDeposit = true;
  Open(c);
  TFrmCompany& form = Show();
  EXPECT_TRUE(form.AccountID->Enabled());
  EXPECT_FALSE(form.DesigneeName->Enabled());
  EXPECT_FALSE(form.ForeignCountry->Enabled());
  TestDriver::Click(*form.Designee);
  TestDriver::Click(*form.ForeignAdr);
  TestDriver::Click(*form.DirDeposit);
  for (TWinControl* f : std::initializer_list<TWinControl*>{form.DesigneeName, form.DesigneePhone, form.DesigneePIN,
                                                            form.ForeignCountry, form.ForeignProvCo,
                                                            form.ForeignZipCode})
    EXPECT_TRUE(f->Enabled()) << f->Name().toStdString();
  EXPECT_FALSE(form.AccountID->Enabled());
}

// ---- Closing -------------------------------------------------------------------------------

TEST_F(CompanyFormTest, ClosingRecomputesGrossAndNetInEveryColumnByIncludeTips) {
  Open(ValidCompany(), {Earner(1), Earner(2), Earner(3)});
  // Puts the client on a record other than the first or last, so that the checks at the end of the
  // loop can tell whether the close, having gone through all three, came back to it.
  Client->Module.RSEmployee->SetCurrentRecord(2);
  Client->Module.RSEmployee->GetRec();
  // The last pass matters: tips added in the second must disappear again, which works only if
  // gross is built anew from its parts and not adjusted from the stored total.
  for (const bool includeTips : {false, true, false}) {
    SCOPED_TRACE(includeTips);
    RunModal([&](TFrmCompany& form) {
      form.IncludeTips->SetChecked(includeTips);
      form.TradeName->SetText("Acme");
      form.BtnClose->Click();
      EXPECT_FALSE(form.IsModal());
    });
    EXPECT_TRUE(Driver.Boxes.empty());
    EXPECT_EQ(bool(StoredCompany().IncludeTips), includeTips);
    EXPECT_EQ(StoredCompany().TradeName.Get(), "Acme");
    for (int n = 1; n <= 3; ++n) {
      const EmployeeData before = Earner(n), after = StoredEmployee(n);
      for (std::size_t c = 0; c < 4; ++c) {
        const double k = n * 10 + int(c) + 1;
        // 14 is the number of earnings items Earner sets to k. For employee 2 in the first column
        // k is 21: 14 * 21 = 294, with tips of 121 gross is 415, and net is 415 - 63 = 352.
        const double gross = 14 * k + (includeTips ? before.Tips[c] : 0);
        EXPECT_EQ(after.GrossWages[c], gross) << n << " column " << c + 1;
        EXPECT_EQ(after.NetPay[c], gross - 3 * k) << n << " column " << c + 1;
        EXPECT_EQ(after.TotalLib[c], 7);
      }
    }
    EXPECT_EQ(Client->Module.RSEmployee->CurrentRecord(), 2);
    EXPECT_EQ(EmployeeRec.EmployeeNum, 2);
  }
}

TEST_F(CompanyFormTest, ClosingWithAFaultyEntryKeepsTheFormOpenAndPostsNothing) {
  Open(ValidCompany());
  RunModal([&](TFrmCompany& form) {
    // A good change next to the faulty one, to show that the refused close does not post even the
    // entries that are in order.
    form.TradeName->SetText("Changed");
    form.EmailAddress->SetText("a@b");
    form.BtnClose->Click();
    EXPECT_TRUE(form.IsModal());
    // Lets pending messages run, so that the focus has settled before it is checked.
    Application->ProcessMessages();
    EXPECT_EQ(form.ActiveControl(), form.EmailAddress);
    EXPECT_EQ(StoredCompany().TradeName.Get(), "");
    // The employees are left alone too: the recomputation does not start until the company's
    // entries have passed.
    EXPECT_EQ(StoredEmployee(1).GrossWages[3], -1);
    form.EmailAddress->SetText("");
    form.BtnClose->Click();
    EXPECT_FALSE(form.IsModal());
  });
  EXPECT_EQ(BoxTexts(), std::vector<QString>{"E-mail address is invalid"});
  EXPECT_EQ(StoredCompany().TradeName.Get(), "Changed");
  EXPECT_EQ(StoredCompany().EmailAddress.Get(), "");
}

TEST_F(CompanyFormTest, ABrowseOnlyClientClosesTheFormWithoutWriting) {
  // Open is not used here because the company file must exist first, then be held by the other
  // copy, and only then be opened by the client, which finds it locked and becomes browse-only.
  test::WriteClient(EmployeeFile, ValidCompany(), {Earner(1)});
  SharedFile otherCopy; // holds the company file as another running copy does
  ASSERT_TRUE(otherCopy.Open(Dir.filePath("ACME.C21"), FileAccess::ReadWrite, FileSharing::DenyWrite));
  Client.emplace(EmployeeFile);
  ASSERT_TRUE(Client->Module.RSCompany->BrowseOnly());
  RunModal([&](TFrmCompany& form) {
    // Would fail the very first check. That the form closes without a box shows that a browse-only
    // client skips the checks as well as the writing.
    form.Name->SetText("");
    form.BtnClose->Click();
    EXPECT_FALSE(form.IsModal());
  });
  EXPECT_TRUE(Driver.Boxes.empty());
  EXPECT_EQ(StoredCompany().Name.Get(), "Acme Tools");
  EXPECT_EQ(StoredEmployee(1).GrossWages[0], -1);
}

// ---- New Jersey report ---------------------------------------------------------------------

TEST_F(CompanyFormTest, TheNewJerseyReportNeedsAPostedPayrollAndGetsTheShownRates) {
  CompanyData c = ValidCompany();
  c.CurrentState = NJ;
  c.StateID[NJ - 1] = "NJ-1";
  c.PayrollPosted = false;
  Open(c);
  TFrmCompany& form = Show();
  EXPECT_FALSE(form.RuntheNJUIDIRateChangeUtility->Enabled()); // nobody registered the report
  double rateSeen = 0;
  // Stands in for the report and notes the rate in CompanyRec at the moment it is run, which is
  // what the real one would find there.
  RegisterCommand("TFrmNJUIDIRA", [&](TComponent*) { rateSeen = CompanyRec.UnempTaxRate[NJ - 1]; });
  // A new form is shown after the registration, since the first one was shown while the command
  // was still unknown.
  Form.reset();
  TFrmCompany& shown = Show();
  ASSERT_TRUE(shown.RuntheNJUIDIRateChangeUtility->Enabled());
  // Entered in the control only. The report later sees 2.6825 in CompanyRec, so the click must
  // store the shown state before it runs the command.
  shown.UnempTaxRate->SetValue(2.6825);
  shown.RuntheNJUIDIRateChangeUtility->Click();
  ASSERT_EQ(BoxTexts(), std::vector<QString>{"You cannot run this report when there exists an unposted payroll"});
  EXPECT_EQ(Driver.Boxes[0].Flags, 16u);
  // Still 0: the refusal came before the command was run.
  EXPECT_EQ(rateSeen, 0);

  CompanyRec.PayrollPosted = true;
  shown.RuntheNJUIDIRateChangeUtility->Click();
  EXPECT_EQ(rateSeen, 2.6825);
  // The count is still the one from the refused click, so the second click ran the report without
  // a message.
  EXPECT_EQ(Driver.Boxes.size(), 1u);
}

} // namespace
} // namespace qx
