// The framework's exceptions. As in the class library the window kit was
// written for, they are thrown by pointer and caught as `CException*`;
// `Delete` releases one (the invalid-argument exception is a single shared
// object, so releasing it does nothing).
#pragma once

namespace plat::fw {

class CException {
public:
    virtual ~CException() = default;
    // Frees an exception that was made for one throw; shared ones stay.
    virtual void Delete() {}
};

// A bad argument: a string or array that would grow past its largest
// length, an index outside an array.
class CInvalidArgException : public CException {};

// Throws the shared invalid-argument exception.
[[noreturn]] void AfxThrowInvalidArgException();

}  // namespace plat::fw
