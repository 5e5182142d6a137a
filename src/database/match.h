// The match test of a search: a record against the criteria.
#pragma once
#include "database/database_state.h"
#include "database/member_extras.h"
#include "database/records.h"

// True when the record meets every criterion in use: all used committees
// among its slots; marital status, party and job reject only the opposite
// letter; district and state exactly; first and last name whole, without
// regard to case (also of the accented letters). The last name is the
// record's or the extras' whole surname, the first name the record's or
// the extras' other first name (extras may be null).
bool MatchRecord(const AddressRecord& record, const MemberExtras* extras, const SearchCriteria& criteria);

// A byte as a capital for the name comparison.
uint8_t MatchCapital(uint8_t ch);
