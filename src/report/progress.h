// Progress of a run: the messages that tell the front end where the analysis stands (a load
// case started or finished, the step and iteration of the cap solution). A stage hands each
// message, as a layout and its items, to the observer of the run; the run sequence supplies
// the observer that shows them, so the stages know nothing of where the messages go.
#pragma once

#include <span>

#include "report/report.h"

namespace terva::report {

class ProgressObserver {
public:
    // One message: the layout and the items it prints.
    virtual void message(const Layout& layout, std::span<const Item> items) = 0;

protected:
    ~ProgressObserver() = default;
};

// Hands a message to `observer`; a stage run without one (in a test) drops its messages.
template <typename... Args>
void progress(ProgressObserver* observer, const Layout& layout, const Args&... args) {
    if (observer == nullptr) return;
    if constexpr (sizeof...(Args) == 0) {
        observer->message(layout, {});
    } else {
        const Item items[] = {Item(args)...};
        observer->message(layout, std::span<const Item>(items));
    }
}

}  // namespace terva::report
