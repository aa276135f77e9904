// Names of this user's objects in namespaces that every user of the machine
// shares (shared memory in /dev/shm, abstract sockets, ...).
//
// A name built from the user id alone can be taken by another local user
// first. Every such name therefore carries a random part that only this
// user can read: it is made once, kept in the user's private runtime folder
// (file "names.key", mode 0600) and read by all of the user's processes that
// share that folder, so they meet under the same names while no other user
// can know them in advance.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The user's random name part: 32 lower-case hexadecimal digits.
std::string PerUserNamePart();

// "vxt-<uid>-<random part>-<word>" for an object named `word` (path
// separators in `word` become '_'). Callers still check that an object they
// open under such a name belongs to them.
std::string PerUserObjectName(std::string_view word);

}  // namespace plat
