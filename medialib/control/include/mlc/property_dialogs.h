// The media tree's property dialogs: small modal dialogs, filled once when
// they open, that show facts about a local media file or playlist entry,
// the local files or a category, a song of the music charts, and a
// download. Each is built on a dialog template of the control's resources
// (258 to 261, see medialib/control/local/res). The opener constructs one on
// its stack, sets its members, calls DoModal and ignores the result.
// Borrowed records are read only while the dialog is open, on the window
// thread that owns them.
#pragma once

#include <cstdint>

#include "mlr/store_records.h"
#include "platform/framework/fw_dialog.h"

class CMediaTreeList;

inline constexpr uint32_t kDialogOnlineFileProperty = 258;
inline constexpr uint32_t kDialogLocalMediaProperty = 259;
inline constexpr uint32_t kDialogGeneraProperty = 260;
inline constexpr uint32_t kDialogMusicFileProperty = 261;

// A local media file or playlist entry: name, size, duration, path, and a
// button that shows the file in the shell's file browser.
class CDlgPropertyLocalMedia : public plat::fw::CDialog {
public:
    CDlgPropertyLocalMedia() : CDialog(kDialogLocalMediaProperty) {}
    BOOL OnInitDialog() override;

    tagLocalMedia* m_pLocalMedia = nullptr;  // borrowed

protected:
    void OnLocateFile();
    DECLARE_MESSAGE_MAP()
};

// The local files or a category: texts the opener prepares.
class CDlgPropertyLocalMediaGenera : public plat::fw::CDialog {
public:
    CDlgPropertyLocalMediaGenera() : CDialog(kDialogGeneraProperty) {}
    BOOL OnInitDialog() override;

    plat::fw::CString m_strName;
    plat::fw::CString m_strSize;
    plat::fw::CString m_strContents;  // "%d 个文件， %d 个分类"
};

// A song of the music charts: texts the opener copies from the song.
class CDlgPropertyMusicFile : public plat::fw::CDialog {
public:
    CDlgPropertyMusicFile() : CDialog(kDialogMusicFileProperty) {}
    BOOL OnInitDialog() override;

    plat::fw::CString m_strFileName;
    plat::fw::CString m_strFileSize;  // empty: "未知"
    plat::fw::CString m_strArtist;    // empty: "未知"
};

// A download; without a record the labels keep their template texts, and
// without the tree window the locate button does nothing.
class CDlgPropertyOnlineFile : public plat::fw::CDialog {
public:
    explicit CDlgPropertyOnlineFile(CMediaTreeList* tree)
        : CDialog(kDialogOnlineFileProperty), m_pTree(tree) {}
    BOOL OnInitDialog() override;

    tagChannelDownload* m_pDownload = nullptr;  // borrowed

protected:
    void OnLocateFile();
    DECLARE_MESSAGE_MAP()

private:
    CMediaTreeList* m_pTree;  // borrowed
};
