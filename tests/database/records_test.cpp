/*
 * Checks the fixed byte layout of address, committee and information records by encoding into raw
 * bytes or filling them by hand, then reading them back. Text fields are a length byte followed by
 * their characters.
 */
#include "database/records.h"

#include <gtest/gtest.h>

namespace {

TEST(Records, EncodeThenDecodeGivesTheFieldsBackAtTheirOffsets) {
  AddressFields f;
  f.FirstName = "Lisa";
  f.MiddleName = "A.";
  f.LastName = "Murkowski";
  f.State = "AK";
  f.City = "Anchorage";
  f.Street = "510 L St., Suite 600";
  f.Zip = "99501";
  f.Job = 'S';
  f.Party = 'R';
  f.PhoneExt = "6665";
  f.District = 7;
  f.Married = ' ';
  f.Committees[0] = 1;
  f.Committees[21] = 300;
  AddressRecord r;
  EncodeAddressRecord(f, r);
  EXPECT_EQ(r.Bytes[0], 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r.Bytes[1]), 4), "Lisa");
  EXPECT_EQ(r.Bytes[59], 2);
  EXPECT_EQ(r.Bytes[60], 'A');
  EXPECT_EQ(r.Bytes[172], 'S');
  EXPECT_EQ(r.Bytes[173], 'R');
  EXPECT_EQ(r.Bytes[184], 7);
  EXPECT_EQ(r.Bytes[191], 1);
  EXPECT_EQ(r.Bytes[192], 0);
  EXPECT_EQ(r.Bytes[193], 0xFF);  // an unused slot is -1
  EXPECT_EQ(r.Bytes[194], 0xFF);
  // Slots are two bytes each, low byte first, starting at 191, so slot 21 sits at 191 + 2 * 21 =
  // 233. 300 is 0x012C, stored as 0x2C and then 1.
  EXPECT_EQ(r.Bytes[233], 300 & 0xFF);
  EXPECT_EQ(r.Bytes[234], 300 >> 8);
  AddressFields back = DecodeAddressRecord(r);
  EXPECT_EQ(back.Street, f.Street);
  EXPECT_EQ(back.LastName, "Murkowski");
  EXPECT_EQ(back.Committees, f.Committees);
}

TEST(Records, LengthByteAboveTheCapacityReadsOnlyTheField) {
  AddressRecord r;
  r.Bytes.fill('x');
  // The length byte claims 255 characters but State holds two, so the read must stop at "xx" and
  // not run into the neighbouring fields.
  r.Bytes[address_field::State.Offset] = 255;
  r.Bytes[address_field::Street.Offset] = 200;
  EXPECT_EQ(r.State(), "xx");
  EXPECT_EQ(r.Street().size(), 80u);
  CommitteeRecord c;
  c.Bytes.fill('n');
  c.Bytes[0] = 255;
  EXPECT_EQ(c.Name().size(), 80u);
}

TEST(Records, InformationLabelIsBytesOneAndTwoWhateverTheLength) {
  AddressRecord r;
  EncodeInformationRecord("26", r);
  EXPECT_EQ(InformationLabel(r), "26");
  r.Bytes[0] = 0;
  EXPECT_EQ(InformationLabel(r), "26");
  r.Bytes[0] = 1;
  EXPECT_EQ(InformationLabel(r), "26");
}

}  // namespace
