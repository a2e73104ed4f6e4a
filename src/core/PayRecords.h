#pragma once
// The stored records of a client and of the shared tables, byte for byte as the files hold
// them: little-endian, natural alignment with zero padding, short strings as a length byte
// and Windows-1252 characters, Booleans as one byte. Each layout is pinned by static_asserts
// on its size and field offsets. One global buffer of each kind holds the current record.

#include "core/ShortString.h"

#include <cstddef>
#include <cstdint>

namespace qx {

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
static_assert(offsetof(FederalTaxData, MWagesOver) == 224);
static_assert(offsetof(FederalTaxData, HOHWagesOver) == 448);
static_assert(offsetof(FederalTaxData, ExemptionVal) == 672);
static_assert(offsetof(FederalTaxData, MaxFICATax) == 696);
static_assert(offsetof(FederalTaxData, MaxFUTATax) == 736);
static_assert(offsetof(FederalTaxData, MedExclWages) == 752);

// The paid preparer's details; kept in the settings store, never in a file.
struct PreparerData {
  ShortString<45> PrepName;
  ShortString<45> FirmName;
  ShortString<30> Address;
  ShortString<20> City;
  ShortString<2> State;
  ShortString<10> ZipCode;
  ShortString<12> PhoneNum;
  bool SelfEmp;
  ShortString<10> EIN;
  ShortString<9> PTIN;
  bool PrintDate;
  bool SignForm;
};

extern FederalTaxData FederalRec;
extern PreparerData PreparerRec;

} // namespace qx
