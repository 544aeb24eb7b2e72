// SPDX-License-Identifier: MIT
#pragma once

namespace winlayer::detail {

// Run first, before the application object is made. The program's folder is a map folder that
// may have come from anywhere, and the current folder can be anything: neither may make the
// program run code. Qt's configuration and plugins then come from the system's Qt only (plus
// whatever QT_PLUGIN_PATH names: the user sets that on purpose), and with no session bus to be
// found none is started for the program. Standard streams that are closed or lead nowhere cannot
// end the program or receive what is meant for another file.
void lockDownStartUp();

} // namespace winlayer::detail
