#include "platform/ui/Guard.h"

#include "platform/ui/Dialogs.h"

#include <stdexcept>

namespace ui {

void showFailure(const std::exception_ptr& failure)
{
    // A handler failing again while a failure's box is up (a paint under the box) is dropped:
    // one box at a time, never a cascade of them.
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    struct Reset {
        ~Reset() { showing = false; }
    } reset;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        if (*e.what())
            showError(e.what());
    } catch (...) {
        showError("Unexpected error.");
    }
}

}  // namespace ui
