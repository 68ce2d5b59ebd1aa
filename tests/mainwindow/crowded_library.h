#pragma once

#include "sidebar_library.h"

// The sidebar's library (SidebarLibrary) with everything a page can show, and texts long
// enough to run out of room in a small window:
//   alfa:   a long name and description, three design files (one with a long name), a connected
//   Gmail
//           account, a state with every section, a proposal, an error and queued material;
//           i-long (a long title) beside i-done, whose result has every section, with audio and
//           two screenshots;
//   gamma:  no state yet (AI on), so its page asks for material;
//   inbox:  i-mail, a mail with both addresses and a body, beside the other two;
//   home:   the answer to a question.
// The state, proposal, error and queue live in AppState only: publish() puts them there.
class CrowdedLibrary : public SidebarLibrary {
protected:
    void SetUp() override;

    // Gives AppState alfa's state, proposal, error and queue, as a finished update would.
    void publish();
};
