// Result codes of the layer's Windows-shaped services, with the values the
// system's code compares against, written once for every service:
//   LStatus  a Windows error number (0 is success), as the registry answers;
//   HResult  a COM result (negative is failure), as shell links answer.
// A service that needs a code not listed here adds it here.
#pragma once

#include <cstdint>

namespace plat {

using LStatus = int32_t;
using HResult = int32_t;

// Windows error numbers.
inline constexpr LStatus ERROR_SUCCESS = 0;
inline constexpr LStatus ERROR_FILE_NOT_FOUND = 2;
inline constexpr LStatus ERROR_PATH_NOT_FOUND = 3;
inline constexpr LStatus ERROR_ACCESS_DENIED = 5;
inline constexpr LStatus ERROR_INVALID_HANDLE = 6;
inline constexpr LStatus ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr LStatus ERROR_BAD_FORMAT = 11;
inline constexpr LStatus ERROR_NOT_SUPPORTED = 50;
inline constexpr LStatus ERROR_DISK_FULL = 112;
inline constexpr LStatus ERROR_INVALID_PARAMETER = 87;
inline constexpr LStatus ERROR_BAD_PATHNAME = 161;
inline constexpr LStatus ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr LStatus ERROR_MORE_DATA = 234;
inline constexpr LStatus ERROR_NO_MORE_ITEMS = 259;
inline constexpr LStatus ERROR_BADDB = 1009;      // a damaged hive file
inline constexpr LStatus ERROR_CANTWRITE = 1013;  // a hive file that cannot be written
inline constexpr LStatus ERROR_KEY_DELETED = 1018;
inline constexpr LStatus ERROR_TIMEOUT = 1460;

// COM results.
inline constexpr HResult S_OK = 0;
inline constexpr HResult S_FALSE = 1;
inline constexpr HResult E_NOINTERFACE = static_cast<HResult>(0x80004002u);
inline constexpr HResult E_POINTER = static_cast<HResult>(0x80004003u);
inline constexpr HResult E_FAIL = static_cast<HResult>(0x80004005u);
inline constexpr HResult E_OUTOFMEMORY = static_cast<HResult>(0x8007000Eu);
inline constexpr HResult E_INVALIDARG = static_cast<HResult>(0x80070057u);
inline constexpr HResult CO_E_NOTINITIALIZED = static_cast<HResult>(0x800401F0u);

// Results of the Windows Media runtime (platform/wmvcore).
inline constexpr HResult NS_E_FILE_OPEN_FAILED = static_cast<HResult>(0xC00D001Du);
inline constexpr HResult NS_E_INVALID_REQUEST = static_cast<HResult>(0xC00D002Bu);
inline constexpr HResult ASF_E_NOTFOUND = static_cast<HResult>(0xC00D07F0u);
inline constexpr HResult NS_E_INVALID_INPUT_FORMAT = static_cast<HResult>(0xC00D0BB8u);
inline constexpr HResult NS_E_SDK_BUFFERTOOSMALL = static_cast<HResult>(0xC00D0BD3u);

// COM results of the component layer (platform/com).
inline constexpr HResult E_NOTIMPL = static_cast<HResult>(0x80004001u);
inline constexpr HResult E_UNEXPECTED = static_cast<HResult>(0x8000FFFFu);
inline constexpr HResult RPC_E_CHANGED_MODE = static_cast<HResult>(0x80010106u);
inline constexpr HResult DISP_E_UNKNOWNINTERFACE = static_cast<HResult>(0x80020001u);
inline constexpr HResult DISP_E_MEMBERNOTFOUND = static_cast<HResult>(0x80020003u);
inline constexpr HResult DISP_E_PARAMNOTFOUND = static_cast<HResult>(0x80020004u);
inline constexpr HResult DISP_E_TYPEMISMATCH = static_cast<HResult>(0x80020005u);
inline constexpr HResult DISP_E_UNKNOWNNAME = static_cast<HResult>(0x80020006u);
inline constexpr HResult DISP_E_NONAMEDARGS = static_cast<HResult>(0x80020007u);
inline constexpr HResult DISP_E_BADVARTYPE = static_cast<HResult>(0x80020008u);
inline constexpr HResult DISP_E_EXCEPTION = static_cast<HResult>(0x80020009u);
inline constexpr HResult DISP_E_OVERFLOW = static_cast<HResult>(0x8002000Au);
inline constexpr HResult DISP_E_BADPARAMCOUNT = static_cast<HResult>(0x8002000Eu);
inline constexpr HResult OLE_E_NOT_INPLACEACTIVE = static_cast<HResult>(0x80040010u);
inline constexpr HResult DV_E_DVASPECT = static_cast<HResult>(0x8004006Bu);
inline constexpr HResult CLASS_E_NOAGGREGATION = static_cast<HResult>(0x80040110u);
inline constexpr HResult CLASS_E_CLASSNOTAVAILABLE = static_cast<HResult>(0x80040111u);
inline constexpr HResult REGDB_E_CLASSNOTREG = static_cast<HResult>(0x80040154u);
inline constexpr HResult CONNECT_E_NOCONNECTION = static_cast<HResult>(0x80040200u);
inline constexpr HResult CONNECT_E_ADVISELIMIT = static_cast<HResult>(0x80040201u);
inline constexpr HResult CONNECT_E_CANNOTCONNECT = static_cast<HResult>(0x80040202u);
inline constexpr HResult SELFREG_E_TYPELIB = static_cast<HResult>(0x80040200u);
inline constexpr HResult SELFREG_E_CLASS = static_cast<HResult>(0x80040201u);
inline constexpr HResult CO_E_CLASSSTRING = static_cast<HResult>(0x800401F3u);
inline constexpr HResult CO_E_DLLNOTFOUND = static_cast<HResult>(0x800401F8u);
inline constexpr HResult CO_E_ERRORINDLL = static_cast<HResult>(0x800401F9u);

constexpr bool Succeeded(HResult hr) {
    return hr >= 0;
}
constexpr bool Failed(HResult hr) {
    return hr < 0;
}

// A Windows error number carried as a COM result (0x8007xxxx).
constexpr HResult HResultFromWin32(LStatus error) {
    return error <= 0
               ? error
               : static_cast<HResult>((static_cast<uint32_t>(error) & 0xFFFFu) | 0x80070000u);
}

// The Windows error number for the errno value of a failed file operation;
// `otherwise` for an errno with no closer number.
LStatus Win32ErrorFromErrno(int error, LStatus otherwise);

}  // namespace plat
