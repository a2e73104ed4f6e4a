#pragma once
// The stored records of a client and of the shared tables, byte for byte as the files hold
// them: little-endian, natural alignment with zero padding, short strings as a length byte
// and Windows-1252 characters, Booleans as one byte. Each layout is pinned by static_asserts
// on its size (here) and on every field offset (PayRecords.cpp). Alignment gaps and reserved
// spans are declared members (PadNNN, ReservedNNN, named by their offset), so no byte of a
// record is implicit and a record read and written back is byte-identical. One global buffer
// of each kind holds the current record.
//
// Arrays that the records number from 1 hold entry 1 at index 0; the comments name every
// array that starts elsewhere. Dates are "mm/dd/yyyy" short strings; a blank date is "  /  /    " or empty.

#include "common/ToolBox.h"
#include "core/ShortString.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace qx {

static_assert(std::endian::native == std::endian::little, "records are copied to files as they lie in memory");

constexpr int MaxPriorPeriods = 65; // posted pay periods kept in the history
constexpr int NumAmountGroups = 75; // AmountItem groups of an employee, Wages..DICompWages
constexpr int NumHistoryItems = 73; // groups kept per posted period, Wages..DisbEarnings

// One amount in its four columns: [0] current period, [1] month-to-date, [2] quarter-to-date,
// [3] year-to-date. (The column numbers 1..4 used in reports are these indexes plus one.)
using AmountItem = std::array<double, 4>;
static_assert(sizeof(AmountItem) == 32);

// Any implicit padding in a stored record is a layout error.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"

// The employer's record, record 1 of the client's ".C21" file. Per-state arrays are indexed
// by state number - 1.
struct CompanyData {
  // Identity and address
  ShortString<45> Name;
  ShortString<45> TradeName;
  ShortString<25> Address;
  ShortString<6> SuiteNum;
  ShortString<20> City;
  ShortString<2> State;
  ShortString<10> ZipCode;
  ByteBool ForeignAdr;                 // forms use the foreign fields in place of State and ZipCode
  ShortString<20> ForeignCountry;
  ShortString<15> ForeignProvCo;   // foreign province or county
  ShortString<10> ForeignZipCode;
  ShortString<50> CityStateZip;    // composed on save; never read back
  ShortString<12> PhoneNumber;     // ddd-ddd-dddd
  ShortString<12> FaxNumber;
  ShortString<40> EmailAddress;
  ShortString<10> FederalID;       // EIN, dd-ddddddd
  ShortString<4> FourCharID;
  ShortString<3> AccountID;        // company account in the direct-deposit file

  // Pay setup and per-state employer data
  std::uint8_t PayFrequencyFilter; // employees of the current period: 0 all, 1..4 one frequency
  ByteBool DepositStat;                // semiweekly depositor (Form 941)
  ShortString<16> StateID[StateCount];  // state employer ID
  ShortString<16> StateID2[StateCount]; // state unemployment account
  std::uint8_t Pad2185[7];
  double UnempTaxRate[StateCount]; // employer SUI rate %
  double UnempMaxWage[StateCount]; // employer SUI wage base
  double DisbTaxRate[StateCount];  // employer SDI rate %
  double DisbMaxWage[StateCount];  // employer SDI wage base
  std::int32_t CurrentState;       // the company's state number, 1..54
  ByteBool DirDeposit;                 // the company pays by direct deposit
  ByteBool IncludeTips;                // reported tips count in gross pay

  // Captions of the user-defined pay items, password and designee
  ShortString<20> UserEarnings1, UserEarnings2, UserEarnings3, UserEarnings4, UserEarnings5;
  ShortString<20> UserDeduct1, UserDeduct2, UserDeduct3, UserDeduct4, UserDeduct5;
  ShortString<20> UserLib1, UserLib2, UserLib3, UserLib4, UserLib5;
  ShortString<12> FilePassword;    // scrambled; empty means no password
  ByteBool Designee;                   // a third-party designee is named on the returns
  ShortString<20> DesigneeName;
  ShortString<12> DesigneePhone;
  ShortString<5> DesigneePIN;

  // Form 1094-C. The Part III columns hold row 0 (all twelve months) and rows 1..12 (January
  // to December) at their own indexes.
  ByteBool F1094CCorrect;
  ShortString<45> F1094CBox9;      // designated government entity: name
  ShortString<10> F1094CBox10;     // its EIN
  ShortString<25> F1094CBox11;     // its street address
  ShortString<20> F1094CBox12;     // its city
  ShortString<2> F1094CBox13;      // its state
  ShortString<10> F1094CBox14;     // its country and ZIP
  ShortString<30> F1094CBox15;     // its contact's name
  ShortString<12> F1094CBox16;     // its contact's phone
  ByteBool F1094CBox17;
  std::uint8_t Pad4459[1];
  std::int32_t F1094CBox18;        // Forms 1095-C submitted with this transmittal
  ByteBool F1094CBox19;                // authoritative transmittal
  std::uint8_t Pad4465[3];
  std::int32_t F1094CBox20;        // Forms 1095-C filed by or for the member
  ByteBool F1094CBox21Y;               // member of an aggregated group: yes
  ByteBool F1094CBox21N;               // no
  ByteBool F1094CBox22_[4];            // certifications A..D
  ByteBool F1094CBoxaY[13];            // (a) minimum essential coverage offered: yes
  ByteBool F1094CBoxaN[13];            // (a) no
  std::int32_t F1094CBoxb[13];     // (b) full-time employee count
  std::int32_t F1094CBoxc[13];     // (c) total employee count
  ByteBool F1094CBoxd[13];             // (d) aggregated group indicator
  std::uint8_t Pad4621[1];
  char16_t F1094CBoxe[13];         // (e) transition-relief indicator, blank when none
  ShortString<40> F1094CPIVName[30]; // other members of the aggregated group
  ShortString<10> F1094CPIVEIN[30];

  // Form 940 and its Schedule A
  ByteBool F940Type1, F940Type2, F940Type3, F940Type4; // amended, successor, no payments, final
  ShortString<2> F940StateCode;    // the one state where unemployment tax was paid
  ByteBool F940SchAChk1;               // multi-state employer
  ByteBool F940SchAChk2;               // credit-reduction state
  std::uint8_t Pad6217[7];
  double F940Amount[40];           // lines 1..18 (14..17 quarterly FUTA liability, 18 their total); 19..40 unused
  ByteBool F940Exempt1, F940Exempt2, F940Exempt3, F940Exempt4, F940Exempt5; // exempt payments 4a..4e
  ByteBool F940NoWages;
  ByteBool F940OverPay1;               // apply overpayment to the next return
  ByteBool F940OverPay2;               // refund the overpayment
  ByteBool F940States[53];             // Schedule A state boxes
  std::uint8_t Pad6605[3];
  double F940CRWages[53];          // FUTA taxable wages per Schedule A state
  double F940CRRate[53];           // credit-reduction rate
  double F940CRAmount[53];         // credit reduction
  double F940TCRAmount;            // total credit reduction

  // Quarter and Form 941
  std::int32_t CurrentQuarter;     // quarter 1..4 of the last posted pay date; 0 after Close Quarter
  ShortString<10> QuarterEndDate;
  std::uint8_t Pad7903[1];
  std::int32_t F941NumEmps;
  std::uint8_t Pad7908[4];
  double F941Amount[40];           // lines 1..40
  ByteBool F941ChkMark1, F941ChkMark2, F941ChkMark3, F941ChkMark4,
      F941ChkMark5, F941ChkMark6, F941ChkMark7, F941ChkMark8; // box 9 is F941ChkMark9 below
  ShortString<2> F941StateCode;    // carried over by the year-end transfer only
  ShortString<10> F941EndDate;     // final wages paid
  std::uint8_t Pad8254[2];

  // Form 944: the stored lines only
  double F944Amount13;
  double F944Amount15;
  double F944Amount17;
  double F944Amount20;
  std::uint8_t Reserved8288[8];
  double F944Amount22;
  std::uint8_t Reserved8304[8];
  double F944Amount24, F944Amount25, F944Amount26, F944Amount27;
  std::uint8_t Reserved8344[8];
  double F944Amount29, F944Amount30, F944Amount31, F944Amount32;
  std::uint8_t Reserved8384[8];
  double F944Amount34;
  std::uint8_t Reserved8400[8];
  double F944Amount36, F944Amount37, F944Amount38;
  ByteBool F944ChkMark2;
  ByteBool F944ChkMark3;
  ByteBool F944ChkMark6;
  ShortString<10> F944EndDate;     // final wages paid
  std::uint8_t Pad8446[2];

  // Schedule B: the quarter's federal liability by day of month 1..31; entry 32 is the month total
  double TaxLibMonth1[32];
  double TaxLibMonth2[32];
  double TaxLibMonth3[32];
  double TaxLibQtr;                // liability of the quarter

  // Form W-3
  ShortString<10> FW3CtrlNum;      // box a
  ByteBool FW3ChkMark[13];             // box b, kind of payer and employer
  ShortString<4> FW3EstNumber;     // box d
  ShortString<10> FW3OtherID;      // box h
  double FW3Amount[12];            // boxes 1..12 (9 unused)
  ShortString<30> FW3Box13;        // third-party sick pay use
  std::uint8_t Pad9391[1];
  double FW3Box14;                 // income tax withheld by the sick-pay payer
  double FW3Box16;                 // state wages
  double FW3Box17;                 // state income tax
  double FW3Box18;                 // local wages
  double FW3Box19;                 // local income tax
  ShortString<30> FW3Contact;      // blank: the form shows SignerName

  // Current pay period
  ShortString<10> PayDateFrom;
  ShortString<10> PayDateTo;
  ShortString<10> PayDate;         // check date; blanked by posting
  std::int32_t StartChkNum;        // 0: checks are not numbered
  std::int32_t LastChkNum;         // last check number given out this period
  ByteBool PayrollPosted;              // no unposted payroll exists
  std::uint8_t Pad9505[7];

  // Check printing positions, in the check report's unit
  double vpFullName, hpFullName;
  double vpAddress1, hpAddress1;
  double vpAddress2, hpAddress2;
  double vpCheckDate, hpCheckDate;
  double vpAmount, hpAmount;
  double vpAmountText, hpAmountText;
  ByteBool PrintStub;
  std::uint8_t Pad9609[7];
  double vpCheckStub, hpCheckStub;

  // Check generator: checks on blank stock with bank data and a MICR line
  ByteBool GenerateChk;
  std::uint8_t CheckPos;           // 0 top, 1 middle, 2 bottom of the page
  ShortString<40> BankName;
  ShortString<40> BankAddress1;
  ShortString<40> BankAddress2;
  ShortString<15> BankFraction;
  std::uint8_t Pad9773[3];
  std::int32_t ChkNumPos;          // check number on the MICR line: 1 before routing, 2 after account
  ShortString<9> BankRtn;
  ShortString<20> AccountNum;
  std::uint8_t Pad9811[1];

  // Monthly figures and the posted pay periods (slot s at index s - 1)
  std::int32_t LastPostedMonth;    // 1..12
  double StateTaxMonth[3];         // state income tax withheld per month of the quarter
  std::int32_t EmpCountMonth[3];   // employees paid per month of the quarter
  std::int32_t PPPCount;           // slots in use, 0..MaxPriorPeriods
  ShortString<10> PPPDateFrom[MaxPriorPeriods];
  ShortString<10> PPPDateTo[MaxPriorPeriods];
  ShortString<10> PPPPayDate[MaxPriorPeriods];

  // Signer and later additions
  ShortString<30> SignerName;
  ShortString<20> SignerTitle;
  ByteBool PrintDate;                  // print the date beside the signature
  ByteBool SignForm;                   // print the signer's name in the signature box
  std::uint8_t Pad12055[1];
  double F941_Amount[8];           // Form 941 lines 41..48 (index 0 = line 41)
  double F944_Amount[9];           // Form 944 lines 39..47 (index 0 = line 39)
  std::uint8_t Reserved12192[184];
  std::int32_t F941COBRANum;       // individuals given COBRA premium assistance
  std::int32_t F944COBRANum;
  std::uint8_t Reserved12384[802];
  ByteBool F941ChkMark9;
  std::uint8_t Reserved13187[29];
};
static_assert(sizeof(CompanyData) == 13216);

// One employee, a record of the client's ".P21" file.
struct EmployeeData {
  // Personal and employment data
  std::int32_t EmployeeNum;
  ShortString<15> FirstName;
  ShortString<18> LastName;
  ShortString<3> Suffix;
  ShortString<40> EmpFullName;     // composed on save
  ShortString<30> Address;
  ShortString<20> City;
  ShortString<2> State;            // home address
  ShortString<10> ZipCode;
  ShortString<35> EmpCityStateZip; // composed on save
  ShortString<2> StateName;        // work-state code
  std::uint8_t Pad189[3];
  std::int32_t StateRecNum;        // work state's record in the state file (= state number)
  ShortString<6> CityName;         // city tax name
  std::uint8_t Pad203[1];
  std::int32_t CityRecNum;         // record in the city file; 1 is "NONE"
  ShortString<12> PhoneNumber;
  std::uint8_t Pad221[1];
  char16_t Gender;                 // u'F', u'M' or a blank
  ShortString<11> SocSecNum;       // ddd-dd-dddd
  std::uint8_t Reserved236[12];
  ShortString<20> Department;
  ShortString<20> Position;
  ByteBool UnionEmp;
  ShortString<10> DateOfBirth;
  ShortString<10> DateHired;
  ShortString<10> DatePromoted;
  ShortString<10> DateOfRaise;
  ShortString<10> DateReviewed;
  ShortString<10> DateNextRev;
  ShortString<10> DateSuspend;
  ShortString<10> DateSuspEnds;
  ShortString<10> DateResigned;
  std::uint8_t Pad390[2];
  std::int32_t EmployeeAge;        // for Form 1095-C: 2020 - birth year, 0 without a valid birth date
  std::uint8_t Pad396[4];
  double CurrSalary;
  double InitSalary;
  double PrevSalary;
  double AmtOfRaise;
  double EstRaise;
  double ActualRaise;
  ByteBool Deceased;                   // not paid
  ShortString<60> Comment1;
  ShortString<60> Comment2;
  std::uint8_t Frequency;          // 1 weekly, 2 biweekly, 3 semimonthly, 4 monthly
  ByteBool Single, Married, HOH;       // filing status
  ByteBool Salaried;

  // Rates, withholding settings and the current period's hours
  double RegularRate;              // hourly rate, or salary per period
  double OverTimeRate;             // 0: no overtime
  ShortString<20> OtherRateDesc;
  std::uint8_t Pad613[3];
  double OtherRate;                // 0: none
  double StdRegTime;               // standard hours (or days) per week, taken when none are entered
  double StdOverTime;
  double VactAccrued;              // vacation hours accrued for the year
  double SickAccrued;
  double Plan401kPct;              // deferrals, % of wages
  double Plan403bPct;
  double Plan408k6Pct;
  double Plan457bPct;
  double IRASimplePct;
  std::int32_t FedWithAllow;       // allowances of a Form W-4 before 2020
  std::uint8_t Pad700[4];
  double FedAddTax;                // additional withholding per period
  std::int32_t StWithAllow;
  std::uint8_t Pad716[4];
  double StAddTax;
  double StStdDeduct;              // additional annual state deduction
  std::int32_t CityWithAllow;
  std::uint8_t Pad740[4];
  double CityAddTax;
  double CityStdDeduct;
  double RegularTime;              // hours of the current period
  double OverTime;
  double OtherTime;
  double HolidayTime;
  double VacationTime;
  double SickTime;
  ByteBool GTLIAutoCalc;               // compute the group-term life cost
  std::uint8_t Pad809[7];
  double GTLIFaceAmt;              // group-term life coverage
  double GTLIEmpPmt;               // part of its cost the employee pays
  std::int32_t CheckNumber;        // check of the current period
  ByteBool FedExempt;                  // exempt from federal taxable wages
  ByteBool FICAExempt;
  ByteBool MedExempt;
  ByteBool FUTAExempt;
  ByteBool StateExempt;                // exempt from state taxable wages
  ByteBool UnempExempt;
  ByteBool DisbExempt;
  ByteBool FedWithExempt;              // exempt from federal withholding
  ByteBool StWithExempt;
  std::uint8_t Pad845[3];
  std::int32_t WeeksWorked;        // in the quarter, for the state unemployment reports
  ByteBool DirDeposit;
  ShortString<17> BankAcctNum;
  ShortString<9> BankRouting;
  ShortString<15> EmployeeID;      // in the direct-deposit file
  ShortString<8> AccountType;      // "Checking" or "Savings"
  std::uint8_t Pad906[6];

  // The amount groups, in group order 0..74; groups 0..72 are also the history items.
  AmountItem Wages;
  AmountItem OverTimePay;
  AmountItem HolidayPay;
  AmountItem VacationPay;
  AmountItem SickPay;
  AmountItem OtherTimePay;
  AmountItem Bonus;
  AmountItem Tips;                 // reported tips
  AmountItem DepCareBen;           // dependent care benefits
  AmountItem FringeBen;
  AmountItem GTLIAmount;           // group-term life cost
  AmountItem UserPay1, UserPay2, UserPay3, UserPay4, UserPay5;
  AmountItem GrossWages;
  AmountItem FICATax;              // employee social security
  AmountItem TPSPFICATax;          // social security on third-party sick pay
  AmountItem FederalTax;           // federal income tax withheld
  AmountItem MedicareTax;
  AmountItem AddMedEarnings;       // wages subject to additional Medicare
  AmountItem AddMedicareTax;
  AmountItem TPSPMedicareTax;
  AmountItem StateTax;
  AmountItem CityTax;
  AmountItem UnempTax;             // employee state unemployment
  AmountItem DisbTax;              // employee state disability
  AmountItem HealthIns;
  AmountItem PensionPlans;         // retirement deferrals together
  AmountItem UserDeduct1, UserDeduct2, UserDeduct3, UserDeduct4, UserDeduct5;
  AmountItem TotalDeduct;
  AmountItem NetPay;
  AmountItem FICALib;              // employer social security
  AmountItem MedicareLib;
  AmountItem FUTALib;
  AmountItem UnempLib;
  AmountItem DisbLib;
  AmountItem UserLib1, UserLib2, UserLib3, UserLib4, UserLib5;
  AmountItem TotalLib;
  AmountItem AllocatedTip;
  AmountItem HoursPaid;
  AmountItem DaysPaid;
  AmountItem OverTimePaid;         // hours
  AmountItem HolidayPaid;
  AmountItem VacationPaid;
  AmountItem SickTimePaid;
  AmountItem OtherTimePaid;
  AmountItem Plan401k;
  AmountItem Plan403b;
  AmountItem Plan408k6;
  AmountItem Plan457b;
  AmountItem IRASimple;
  AmountItem NonQualPlan;
  AmountItem CafePlan;
  AmountItem FedEarnings;          // taxable wages
  AmountItem StateEarning;
  AmountItem CityEarnings;
  AmountItem FICAEarnings;
  AmountItem MedEarnings;
  AmountItem FUTAEarnings;
  AmountItem TPSPGross;            // third-party sick pay
  AmountItem TPSPTaxable;
  AmountItem UnempEarning;
  AmountItem DisbEarnings;         // last history item
  AmountItem UICompWages;          // compensable wages, not kept in the history
  AmountItem DICompWages;

  // The fifteen user items: 1..5 earnings, 6..10 deductions, 11..15 liabilities
  double UserAmount[15];           // amount, or percentage or multiplier when an action is set
  std::uint8_t UserAction[15];     // 0 fixed, 1 % regular wages, 2 % gross, 3 x regular hours,
                                   // 4 x total hours, 5 % net pay, 6 % federal wages, 7 % Medicare wages
  ByteBool UserTaxExemp[10];           // items 1..10 are pre-tax
  ByteBool UserCafePlan[5];            // items 6..10 (index 0 = item 6) are cafeteria plans
  ByteBool UserTaxDefr[5];             // items 6..10 (index 0 = item 6) are tax-deferred
  std::uint8_t Pad3467[5];
  double UserMaxAmt[15];           // annual maximum
  // Recurring amounts per period
  double RDepCareBen;
  double RFringeBen;
  double RGTLIAmount;
  double RUserPay1, RUserPay2, RUserPay3, RUserPay4, RUserPay5;
  double RHealthIns;
  double RUserDeduct1, RUserDeduct2, RUserDeduct3, RUserDeduct4, RUserDeduct5;
  double RUserLib1, RUserLib2, RUserLib3, RUserLib4, RUserLib5;
  double RNonQualPlan;

  // Form W-2
  ShortString<10> FW2CtrlNum;      // box d, composed on save
  std::uint8_t Reserved3763[21];
  ShortString<2> FW2Box12Code1, FW2Box12Code2, FW2Box12Code3, FW2Box12Code4; // box 12a..12d
  std::uint8_t Pad3796[4];
  double FW2Box12Amt1, FW2Box12Amt2, FW2Box12Amt3, FW2Box12Amt4;
  ByteBool FW2Box13Chk1;               // statutory employee
  ByteBool FW2Box13Chk2;               // retirement plan
  ByteBool FW2Box13Chk3;               // third-party sick pay
  ShortString<10> FW2Box14Desc1, FW2Box14Desc2, FW2Box14Desc3; // box 14, other
  std::uint8_t Pad3868[4];
  double FW2Box14Amt1, FW2Box14Amt2, FW2Box14Amt3;
  ShortString<2> FW2Box15Text;     // second state's code
  ShortString<11> FW2StateID2;     // second state's employer ID
  std::uint8_t Pad3911[1];
  double FW2Box16Amt;              // second state's wages
  double FW2Box17Amt;              // second state's income tax
  double FW2Box18Amt;              // second locality's wages
  double FW2Box19Amt;              // second locality's income tax
  ShortString<6> FW2Box20Text;     // second locality's name

  // Form W-4 of 2020 and later
  ByteBool FW4Process;                 // such a W-4 is on file: withholding uses steps 2..4
  ByteBool FW4Box2c;                   // multiple jobs
  std::uint8_t Pad3953[3];
  std::int32_t FW4Box3a;           // qualifying children, whole dollars
  std::int32_t FW4Box3b;           // other dependents, whole dollars
  std::int32_t FW4Box3;            // step 3 total, subtracted from the annual tax
  double FW4Box4a;                 // other income
  double FW4Box4b;                 // deductions
  std::uint8_t Reserved3984[1];

  // Form 1095-C. Lines 14..17 hold row 0 (all twelve months) and rows 1..12 (January to
  // December) at their own indexes; covered individual i (1 is the employee) is at i - 1.
  ByteBool F1095CVoid;
  ByteBool F1095CCorrect;
  ShortString<2> F1095CPSM;        // plan start month
  ShortString<2> F1095CBox14_[13]; // offer of coverage code
  std::uint8_t Pad4029[3];
  double F1095CBox15_[13];         // employee required contribution
  ShortString<2> F1095CBox16_[13]; // section 4980H safe harbor code
  ShortString<20> F1095CBox17_[13]; // ZIP code
  ByteBool F1095CCovInd;               // self-insured coverage: Part III is filled
  ShortString<40> F1095CBoxa[13];  // covered individual's name
  ShortString<11> F1095CBoxb[13];  // SSN
  ShortString<10> F1095CBoxc[13];  // date of birth
  ByteBool F1095CBoxd[13];             // covered all 12 months
  ByteBool F1095CBoxe[13][12];         // [individual - 1][month - 1]: covered that month
  std::uint8_t Pad5450[6];

  // Posted pay-period history: slot s at index s - 1
  std::int32_t PPPCheckNumber[MaxPriorPeriods];
  std::uint8_t Pad5716[4];
  double PPPAmount[NumHistoryItems][MaxPriorPeriods]; // [item][slot - 1]: current column when posted
  std::uint8_t Reserved43680[1160];

  // Amount group g (0..NumAmountGroups - 1), Wages to DICompWages in record order.
  AmountItem& AmountGroup(int g);
  const AmountItem& AmountGroup(int g) const;
};
static_assert(sizeof(EmployeeData) == 44840);

// One state's withholding table and employee rates; record n of "QUILLEX.ST" is state number n.
// Tables are annual; a row's columns are wages over, but not over, tax on the lower bound and
// rate % on the excess; rows 1..12 at indexes 0..11.
struct StateTaxData {
  ShortString<2> StateCode;
  std::uint8_t Pad3[1];
  std::int32_t StateNum;           // 1..54, equal to the record number
  double S_Over[12];               // single
  double S_ButNotOver[12];
  double S_TaxAmount[12];
  double S_TaxRate[12];
  double M_Over[12];               // married
  double M_ButNotOver[12];
  double M_TaxAmount[12];
  double M_TaxRate[12];
  double UnempTaxRate;             // employee state unemployment rate %
  double UnempMaxWage;
  double BaseWages;                // weekly wage that makes a week count as worked
  double DisbTaxRate;              // employee state disability rate %
  double DisbMaxWage;
  ByteBool MinusFedTax;                // annual federal withholding comes off state wages first
  ByteBool WholeDollar;                // round withholding to whole dollars
  std::uint8_t Pad818[6];
  double WithValue;                // annual value of one allowance
  double TaxCredit1;               // flat annual credit, single
  double TaxCredit2;               // married
  double TaxCreditPer1;            // credit per allowance, single
  double TaxCreditPer2;            // married
  double MinStdDeduct1;            // single
  double MinStdDeduct2;            // married
  double MaxStdDeduct1;
  double MaxStdDeduct2;
  double StdDeductPct1;            // standard deduction, % of wages, single
  double StdDeductPct2;            // married
  ByteBool Allow401k;                  // the deferral is pre-tax; otherwise added back to state wages
  ByteBool Allow403b;
  ByteBool Allow408k6;
  ByteBool Allow457b;
  ByteBool AllowIRASimp;
  ByteBool AllowCafPlan;
  std::uint8_t Pad918[2];
};
static_assert(sizeof(StateTaxData) == 920);

// One city's withholding table, a record of "QUILLEX.CIT"; record 1 is "NONE". Rows 1..10 at
// indexes 0..9, columns as in StateTaxData.
struct CityTaxData {
  ShortString<6> CityName;
  std::uint8_t Pad7[1];
  double S_Over[10];               // single
  double S_ButNotOver[10];
  double S_TaxAmount[10];
  double S_TaxRate[10];
  double M_Over[10];               // married
  double M_ButNotOver[10];
  double M_TaxAmount[10];
  double M_TaxRate[10];
  double WithValue;                // annual value of one allowance
  double TaxCredit1;               // flat credit, single
  double TaxCredit2;               // married
  double TaxCreditPer1;            // credit per allowance, single
  double TaxCreditPer2;            // married
  double MinStdDeduct1;
  double MinStdDeduct2;
  double MaxStdDeduct1;
  double MaxStdDeduct2;
  std::int32_t StdDeductPct1;      // whole % of annual wages, single; below 1 means none
  std::int32_t StdDeductPct2;      // married
  ByteBool Allow401k;                  // the deferral is pre-tax; otherwise added back to city wages
  ByteBool Allow403b;
  ByteBool Allow408k6;
  ByteBool Allow457b;
  ByteBool AllowIRASimp;
  ByteBool AllowCafPlan;
  std::uint8_t Pad734[2];
};
static_assert(sizeof(CityTaxData) == 736);

// The federal withholding table and payroll tax constants: 95 doubles, 760 bytes.
// The bracket columns hold rows 1..7 at indexes 0..6.
struct FederalTaxData {
  double SWagesOver[7];
  double SWagesNotOver[7];
  double STaxAmount[7];
  double STaxRate[7];
  double MWagesOver[7];
  double MWagesNotOver[7];
  double MTaxAmount[7];
  double MTaxRate[7];
  double HOHWagesOver[7];
  double HOHWagesNotOver[7];
  double HOHTaxAmount[7];
  double HOHTaxRate[7];
  double ExemptionVal;
  double FICARate;
  double MaxFICAWages;
  double MaxFICATax;
  double MedicareRate;
  double MaxMedicareWages;
  double FUTARate;
  double MaxFUTAWages;
  double MaxFUTATax;
  double MedSurcharge;
  double MedExclWages;
};
static_assert(sizeof(FederalTaxData) == 760);

#pragma GCC diagnostic pop

// The paid preparer's details; kept in the settings store, never in a file.
struct PreparerData {
  ShortString<45> PrepName;
  ShortString<45> FirmName;
  ShortString<30> Address;
  ShortString<20> City;
  ShortString<2> State;
  ShortString<10> ZipCode;
  ShortString<12> PhoneNum;
  ByteBool SelfEmp;
  ShortString<10> EIN;
  ShortString<9> PTIN;
  ByteBool PrintDate;
  ByteBool SignForm;
};

// The field name of amount group g ("Wages", "DICompWages").
const char* AmountGroupName(int g);

extern CompanyData CompanyRec;   // the open client's company record
extern EmployeeData EmployeeRec; // the employee read last
extern StateTaxData StateRec;    // the state selected last
extern CityTaxData CityRec;      // the city selected last
extern FederalTaxData FederalRec;
extern PreparerData PreparerRec;

} // namespace qx
