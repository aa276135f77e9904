// The conversion descriptors kept by the charset functions. Closing them
// lets the next conversion of each direction bind afresh to the charset then
// in force, as at the start of a process; tests use it to start clean.
#pragma once

void CloseCharsetChannels();
