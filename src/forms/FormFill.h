// The form fill: every dynamic text and dynamic image of one form instance asks a value
// callback for each of its input lines and stores what comes back. Lines the user edited
// (bit n of Integer3) stay when the fill keeps user lines. Texts are cp1252. UI thread only.
#pragma once

#include "forms/FormFillCallback.h"
#include "platform/db/Table.h"

#include <cstdint>
#include <map>
#include <string>

namespace forms {

class TDrawPage;

// What a fill would store for one item, by its ItemIndex.
struct TFilledItem {
    bool Image = false;
    std::string Data;   // Text of a dynamic text; ImageData of a dynamic image
    std::string Font;   // texts only, as stored
    std::int32_t FontSize = 0;
    bool Bold = false, Italic = false, Underline = false, Strikeout = false;
};
using TFilledItems = std::map<std::int32_t, TFilledItem>;

// The filled values put on the loaded items of Root, as if they had been stored and read.
void ApplyFilledItems(TDrawPage &Root, const TFilledItems &Items);

// The hidden fill form: its two tables of the claim folder.
class TFillInFormForm {
public:
    TFillInFormForm();
    ~TFillInFormForm();
    TFillInFormForm(const TFillInFormForm &) = delete;
    TFillInFormForm &operator=(const TFillInFormForm &) = delete;

    db::TTable FormTable;       // FORM.DB
    db::TTable FormItemTable;   // FORMITEM.DB

    // Fills form FormId of the tables in DatabasePath. Every entry line keeps its position: a
    // kept line and a line the callback leaves unresolved keep their stored text. An item is
    // stored whenever any of its lines changed. A failed table operation ends the fill with the
    // silent database error after its box. With Into the changed items go there and nothing
    // is written.
    void FillForm(const std::string &DatabasePath, int FormId, bool KeepUserLines, TFormFillCallback Callback,
                  TFilledItems *Into = nullptr);
};

// A money entry as GETMONEY reads it: an amount in parentheses ("(1,234.50)") becomes
// "-1,234.50"; anything else stays as it is.
std::string MoneyEntry(const std::string &Value);

// The fill form of a running fill, or null.
extern TFillInFormForm *FillInFormForm;

// FillForm on the running fill form, or on one made for the call.
void FillInForm(const std::string &DatabasePath, int FormId, bool KeepUserLines, TFormFillCallback Callback,
                TFilledItems *Into = nullptr);

}  // namespace forms
