#pragma once

namespace wbapp {

class Session;

// Shows the running session to the page (window.waybound.state), or none with null.
void PublishSession(const Session* session);

}  // namespace wbapp
