// The online-TV service's player control, which both builds test for and
// the Castdeck build registers on demand.
#pragma once

// True when the AppID key opens for reading under the classes root and the
// programmatic id resolves to a class id.
bool IsOnlineControlRegistered();

// Registers what is missing before a Castdeck view is made: without the
// AppID key, the companion library registers itself; without a class for
// the programmatic id, the control file does. Both are loaded from the host
// program's folder only: a library of that name in the current folder, or
// anywhere else on a search path, would run its registration inside the
// host. False when the AppID key is still missing (the view cannot be
// made); a control that stays unresolved is no failure here.
bool EnsureOnlineControlRegistered();
