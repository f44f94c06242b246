// The claim field catalogue: the named claim values a fill-in form asks for while it is filled
// for printing. A name is first offered to the family routine of the form (chosen by its
// description, FormFamilyValues.h), then looked up in the catalogue: the claims row, the
// insured names, the dates, the coverage terms and totals of the form estimates, and the
// contacts of the claim's phone book.
//
// Names are matched upper-cased (a to z only) and whole, blanks included. Multi-line values are
// composed blocks returned in PValue, lines joined with CR LF, or ", " on one line. A phone-book
// role that no contact holds leaves its line unresolved; the rest of the form fills as usual.
// Reads the claims row where it stands and moves the global estimate table onto the form
// estimates it looks up. UI thread only.
#pragma once

#include "forms/FormFillCallback.h"

#include <string>

namespace forms {

// The catalogue as a fill callback. A line the user edited (its bit in Integers[2]) returns at
// once with everything untouched; otherwise the line's bit in Integers[0] becomes Resolved.
void GetClaimFormFieldValue(const std::string &FieldName, const std::string &Description, int LineIndex,
                            std::string &Value, std::optional<std::string> &PValue, bool &Resolved,
                            TFormIntegers &Integers, TFormLogicals &Logicals, TFormReals &Reals, QFont &Font);

// The primary, secondary and other insured's names (the empty ones left out) joined with " & ".
void JoinInsuredNames(bool LastFirst, std::string &Text);

// The user setting that chooses the issuing party of the forms: 0 the carrier, any other value
// the adjusting company. No setting reads as the carrier.
inline constexpr const char *kFormsChoicePartyKey = "Forms-Choice-Party";

}  // namespace forms
