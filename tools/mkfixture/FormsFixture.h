// Fill-in forms of the demo claim (Form.db and FormItem.db): a one-page sworn proof of loss
// with an item of every kind (the insured's address line typed by the adjuster, kept when the
// form is refilled), and a short advance payment request, locked, under the former policy number.
#pragma once

#include <string>
#include <vector>

#include "Fixture.h"

namespace fixture {

// Form ids (Form.db UniqueTransaction).
inline constexpr int kProofOfLossForm = 1;
inline constexpr int kAdvanceRequestForm = 2;

// Form.db rows of the two forms.
std::vector<Record> demoForms();

// FormItem.db rows of both forms, parents before children, ItemIndex given. The proof of loss:
// page and half-inch margins; a static logo bitmap; the title; ruled lines in device dots and
// in hundredths of an inch, solid and dotted; field boxes for the policy and the amounts with
// static captions and dynamic values (GET for texts and the date, GETMONEY for the amounts,
// CURRENCY and CURRENCYZERO over other items by name for the actual cash value and the net
// claim); the sworn statement as a block-justified static text; side notes turned 90 and 270
// degrees; an invisible dynamic text (the adjuster's file number, "LA-7731"); and a dynamic
// signature image. Entries are as the fill step stores them.
std::vector<Record> demoFormItems();

// Bitmap files (Windows BMP) of the demo form's logo and signature, and their base64 text.
std::string formLogoBitmap();
std::string formSignatureBitmap();
std::string base64Text(const std::string &bytes);

}  // namespace fixture
