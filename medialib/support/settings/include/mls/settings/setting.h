// CSetting and theSetting: the folders and file names of the media-library
// control. theSetting exists from the library's load; the control's start
// fills it once with Init(), and everything after reads its fields.
#pragma once

#include "platform/codepage.h"

class CSetting {
public:
    CSetting();
    virtual ~CSetting();
    CSetting(const CSetting&) = delete;
    CSetting& operator=(const CSetting&) = delete;

    // Fills the fields and creates the data folder, with its parent, when it
    // is missing (a failure is not reported: the store's files then fail to
    // save one by one).
    void Init();
    // The user's application-data folder; empty when it cannot be had.
    plat::WString GetAppDataFolder();

    // The application-data folder followed by "\zorbiant\Reelbox".
    plat::WString m_strDataFolder;
    // "Reelbox.ini", a bare name: the INI readers (profile_read.h) look for
    // it in the vendor's per-user folder.
    plat::WString m_strIniFile;
    // The data folder followed by "\MediaCache.xml".
    plat::WString m_strMediaCachePath;
};

extern CSetting theSetting;
