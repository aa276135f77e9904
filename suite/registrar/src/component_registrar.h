// Makes the video-on-demand vendor's player package under the application
// folder usable by the host: writes the class-root keys by which its
// components find their files, and calls each component's registration
// export. Does nothing while the vendor's own player program runs.
#pragma once

#include <string>

// `appFolder`: UTF-8 with "/" separators, as the path service gives it.
void RegisterPlayerComponents(const std::string& appFolder);
